#pragma once

#include <QString>
#include <QStringList>

// The machine the framework runs on and the files it finds there: the host name, the temporary
// folder, the structure and help files, batch files, and programs started and waited for. The
// services form's share of these (network address, network names, the DAZEVE.MAP list, file
// loading and the file dialog) is declared with the services form.

// The host name (at most 260 characters).
QString GetNombreEquipo();
// The system's temporary folder, ending with "/".
QString GetDirectorioTemporal();
// The folder of the program's files (structure files, samples, the help file): DirectorioPrograma
// when set; otherwise "share/duvurov" beside the executable's folder (bin/../share/duvurov, as
// installed and in the build tree) when it exists, else the executable's own folder.
// DirectorioTemporalWindows, or GetDirectorioTemporal while it is empty. Both end with a separator.
QString CarpetaProgramaEfectiva();
QString CarpetaTemporalEfectiva();
// GetArchivoDATABASETXT, the structure file, is kept with the structure files
// (services/estructuras.h).
// "DAZEVE.CHM" in the temporary folder, copied there from the program folder when missing; the
// program folder's copy when that copy fails.
QString GetArchivoAyudaCHM();

// Starts Programa with Argumentos (no shell reads them) and returns when it has ended, serving
// the application's events meanwhile. A program that cannot start is told as "Error de
// Creación del Proceso: " and the system's error number (2 not found, 13 not allowed to run).
void EjecutarProcesoYEsperar(const QString &Programa, const QStringList &Argumentos);
// Writes Texto as a batch file, a shell script here: its lines in the ANSI code page, each
// ended by a line feed, readable and runnable by the owner alone. A failure is told as "Error
// de Creación del Archivo (.bat). Motivo: " and the reason. Either way it then waits one second
// (Esperar). True when written.
bool CrearArchivoBat(const QString &Archivo, const QString &Texto);
// Valor rounded to the base currency's decimals (DecimalesMonedaBase).
double RedondearDecimalesDefecto(double Valor);

// For the services form and its tests: the address of the first adapter under CarpetaRed
// (one folder per adapter holding its "address" file, as /sys/class/net), in adapter-name
// order, with GetMACAddress's options.
QString GetMACAddressDeCarpeta(const QString &CarpetaRed, const QString &Opciones);
// The network name of LocalPath among the mounts listed in Montajes (lines of source, mount
// point, file-system type, ..., as /proc/self/mounts).
QString NombreUNCDeMontajes(const QString &LocalPath, const QString &Montajes);
