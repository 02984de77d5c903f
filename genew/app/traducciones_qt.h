#pragma once

#include <QString>

// Qt's own texts in Spanish: the standard buttons and the standard dialogs ("Aceptar",
// "Cancelar", "Sí", "No", the font dialog...) read from Qt's translation qtbase_es.qm in Qt's
// translations folder. Installed once per application object; false when the file is missing
// or unreadable (the program goes on with Qt's English texts).
bool InstalarTraduccionesQt();
// The folder where the translation is looked for.
QString CarpetaTraduccionesQt();
