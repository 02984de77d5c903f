#pragma once

#include <QString>

// The one door to the assistant: the user's AI access level checked, then the chat opened on
// the attached files with an origin. Answer is the modal general chat's last page.
void ConsultarIA(const QString &AttachedFile, const QString &Opciones, QString &Answer);

// Installs ConsultarIA behind the main menu's item, the grids' question and the report
// preview's button.
void InstalarConsultaIA();
