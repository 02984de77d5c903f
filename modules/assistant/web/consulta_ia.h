#pragma once

#include <QString>

// The one door to the assistant: the user's AI access level checked, then the chat opened on
// the attached files with an origin. Answer is the modal general chat's last page.
//
// Levels (Servicios().NivelAccesoIA): "Total" may use every origin; "Consultas" only the
// questions about a grid's rows ("Origen:TOKTDBGrid") and about a report in preview
// ("Origen:TfGENEPREV"); "Ninguno" and any other text (a misspelt level) none: a level that is
// not known grants nothing.
//
// The general chat (no marker, or "Origen:General") is modal and hands back its last page; the
// other origins open as an MDI child of the main form (a window of their own when there is no
// MDI area) and return at once, with the attached files already uploaded, so that the caller
// may delete them. A refused request shows "Su nivel de acceso a la IA es insuficiente.
// Póngase en contacto con su Administrador." and leaves Answer untouched; a failure to create
// or show the window reaches the caller.
void ConsultarIA(const QString &AttachedFile, const QString &Opciones, QString &Answer);

// The origin an option text names: the first marker it holds, in the order grid, preview,
// full-access Transact-SQL, Transact-SQL; "Origen:General" when it holds none.
QString OrigenConsultaIA(const QString &Opciones);
// Whether the level lets the user ask from the origin of Opciones.
bool NivelAccesoIAPermite(const QString &Nivel, const QString &Opciones);

// Installs ConsultarIA behind the main menu's item and the report preview's button
// (HerramientasTeclas().ConsultarIA) and the grids' question (OnPreguntarIA).
void InstalarConsultaIA();
