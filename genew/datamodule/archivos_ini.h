#pragma once

#include <QString>

// The general data module's routines over INI files: values read from any file and section, and
// a value written into one.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosArchivosINI
{
public:
    // Profile files read and written as ArchivoPerfil (common/archivo_perfil.h) does. An empty
    // NombreArchivoINI is the configuration file (ArchivoINI of the services values; DAZEVE.INI
    // in the working folder before the start-up names it).
    //
    // The value of the first line named NombreCampo, in whatever section it stands;
    // ValorPorDefecto when there is none or it is empty. A file that cannot be read counts as
    // empty: never fails.
    static QString LeerValorArchivoINI(const QString &NombreArchivoINI, const QString &NombreCampo,
                                       const QString &ValorPorDefecto);
    // The value of NombreCampo in section NombreSeccion; ValorPorDefecto when absent or empty,
    // and when the file cannot be read.
    static QString LeerValorArchivoINI(const QString &NombreArchivoINI,
                                       const QString &NombreSeccion, const QString &NombreCampo,
                                       const QString &ValorPorDefecto);
    // Writes Valor as NombreCampo's value in NombreSeccion, keeping every other line of the file;
    // a new section goes at the end after a blank line. The file must exist: a missing or
    // unreadable file, or one that cannot be written, throws plat::Error naming it.
    static void GrabarValorArchivoINI(const QString &NombreArchivoINI, const QString &NombreSeccion,
                                      const QString &NombreCampo, const QString &Valor);
};
