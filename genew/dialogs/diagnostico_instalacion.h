#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// "Diagnóstico de la Instalación": the checks that the station and the database are set up the
// way the program needs them, run at start-up. The anomalies found are shown together in the
// detail text viewer. The window itself is never shown; the class only holds the checks.
//
// Groups (words of Opciones, found as contained texts) and the user's switches that govern them
// (lines "Clave=SI|NO" of OpcionesDiagnostico, read at start-up from the user's section of the
// configuration file; a switch is on unless it reads "NO"):
//   "Configuracion", switch DiagnosticoConfiguracionRegistro: the working folder can be written
//       by the program and not by other users; the configuration file, which keeps scrambled
//       passwords, cannot be read by other users. These anomalies may be repaired: the program
//       offers to take the other users' rights away.
//   "MotorBaseDatos":
//       switch DiagnosticoRealizacionBackupBD: every watched catalog has a backup of today or
//           yesterday under UbicacionArchivosCopia;
//       switch DiagnosticoPswMSSQL: the database server asks for a password at the login (not
//           under system authentication; nothing on SQLite, which has no logins);
//       switch DiagnosticoConfiguracionRegistro: the SQLite data folder's rights, as the
//           working folder's, and its catalogs cannot be read by other users.
// Rights that other users should not have are the one thing repaired: after the anomalies are
// shown the program offers to take those rights away. The rest is for the administrator.
class TfGENEDIAG
{
public:
    // One anomaly found in the rights of a file or folder, with the rights a repair takes away.
    struct DerechoExcesivo
    {
        QString Ruta;
        unsigned Quitar = 0; // permission bits (S_IWOTH, S_IROTH, ...)
    };

    // Runs the groups named in Opciones. True when nothing was found; otherwise the anomalies
    // are shown (Visor) with the title "Diagnóstico de la Instalación", the repair is offered
    // when some rights are too wide (default "NO"), and the answer is false (also after a
    // repair).
    bool DiagnosticoInstalacionOK(const QString &Opciones);

    // The anomaly text of the groups named in Opciones; empty when nothing was found. Fills
    // Reparables with the rights that a repair would take away.
    QString AnomaliasInstalacion(const QString &Opciones);

    // Takes the listed rights away; the paths that could not be changed are warned about.
    // True when every change was made.
    static bool RepararDerechos(const QList<DerechoExcesivo> &Derechos);

    // Where the anomalies are shown: the detail text viewer unless replaced.
    std::function<void(const QString &Texto, const QString &Titulo)> Visor;

    // What the last AnomaliasInstalacion found that a repair can mend.
    QList<DerechoExcesivo> Reparables;
};

// The newest backup of Catalogo in Carpeta and the folders below it: files named
// "<catalog>_*.bak" (the site's own backups) or "dbb_<catalog>_*.bak" (the program's), names
// compared without regard to case; links to folders are not followed. False when there is none.
bool UltimaCopiaSeguridad(const QString &Carpeta, const QString &Catalogo, QDateTime &Fecha);

// The catalogs whose backups are watched: the names of BasesDatos (separated by "·") in the
// configuration file; when it names none, the general database and the active company's.
QStringList BasesDatosVigiladas();

// Makes the services form's DiagnosticoInstalacionOK run these checks (the start-up calls it).
void InstalarDiagnosticoInstalacion();
