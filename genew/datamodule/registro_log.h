#pragma once

#include <QString>

// The general data module's error log: one line per failed statement of the runners, written
// while the services unit names a log file.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosRegistroLog
{
public:
    // Appends the line "user|yyyy/mm/dd|hh:nn:ss:zzz|Datos" (line breaks of Datos as blanks) to
    // the run's log and writes the whole log to ArchivoLog; nothing while ArchivoLog is empty.
    // Throws plat::Error when the file cannot be written.
    static void RegistrarLog(const QString &Datos);
};
