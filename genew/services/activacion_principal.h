#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// The main form's standard activation (TfGENEINIC::MainFormActivateStandard) and a few view
// utilities of the services form.
//
// Activation, on every activation of a program's main form:
// 1. While the user's notices (NotificacionesUsuario) lack "Tema", the notice of the new look is
//    shown and "Tema," is recorded in the user's section of DAZEVE.INI, with the current look.
// 2. On the first activation only: the menu is arranged ("Lateral": the side menu is built and
//    the form's "ImagenLogotipo" moves right by the side panel's width), the form's published
//    "SetOpcionesMenu" runs, and the AI assistant's store is warmed up on a thread of its own.
// 3. MainFormActivated becomes true.
//
// The AI service key is never read from PARAGENE, which every user reads: it is the setting
// "ChatGPTAPIKey" of the section "Asistente IA" of DAZEVE.INI, a file readable by its owner
// only. A key still found in PARAGENE's CfgIAG is moved there once (and removed from the
// table) by MoverClaveIAAlArchivoINI. The warm-up uploads the structure files (Database.txt,
// Forgkeys.txt, DBFuncs.txt) to the outside service, so it runs only when the user turned
// "EnviarEstructurasIA" of that section to "SI"; otherwise nothing is sent.

namespace activacion_principal {

inline const QString kSeccionIA = QStringLiteral("Asistente IA");
inline const QString kClaveIA = QStringLiteral("ChatGPTAPIKey");
inline const QString kEnviarEstructurasIA = QStringLiteral("EnviarEstructurasIA");

// The warm-up of the assistant's store. The activation calls it on the main thread with the key,
// the model and the structure files' names; there it reads whatever else it needs (the service's
// address, where the files are) and gives back the work that then runs on a thread of its own and
// must touch no object of the main thread. Installed by the assistant's unit; nullptr (the
// default), or an empty work, sends nothing.
using TrabajoPrecalentamientoIA = std::function<void()>;
using PrecalentamientoIA = std::function<TrabajoPrecalentamientoIA(
    const QString &Clave, const QString &Modelo, const QStringList &Archivos)>;
void InstalarPrecalentamientoIA(PrecalentamientoIA Precalentamiento);

// Moves a clear "ChatGPTAPIKey=" line of CfgIAG (PARAGENE, the company's first row) to
// DAZEVE.INI and removes it from the table. True when a key was moved.
bool MoverClaveIAAlArchivoINI();
// The key as the activation reads it (from DAZEVE.INI), blanks and control characters trimmed.
QString ClaveIA();

// The addresses that a help video or a page of the name lists may open: http and https only.
bool EsDireccionWebPermitida(const QUrl &Direccion);
// How an address is opened (the desktop's default handler); tests replace it.
extern std::function<bool(const QUrl &)> AbrirDireccionWeb;

} // namespace activacion_principal
