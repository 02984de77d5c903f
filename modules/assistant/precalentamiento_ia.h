#pragma once

#include <QString>
#include <QStringList>

// Installs the warm-up of the shared core store, which the main form's activation runs on a
// thread of its own when the user may use the assistant and allowed the structure files to be
// sent. The activation hands it the key, the model and the core files' names on the main thread;
// the warm-up reads there the service's address and authorities and where the files are, and its
// thread then works with those values only.
void InstalarPrecalentamientoNucleoIA();

// Where one of the assistant's files named by the program ("Database.txt", "Forgkeys.txt",
// "DBFuncs.txt") is: the first folder that holds it, of the program's folder, the structure
// files' folder and the working folder, its name compared without regard to case (the files were
// named on a system that ignores it: "Database.txt" is the structure folder's DATABASE.TXT). A
// name found nowhere gives its path in the program's folder, which the caller then reports as
// missing. Reads the run's settings: main thread only.
QString ArchivoProgramaIA(const QString &Nombre);
QStringList ArchivosProgramaIA(const QStringList &Nombres);
