// Backup and restore of a company's database.

#include "geneinic.h"
#include "servicios_maquina.h"

#include "common/valores_servicios.h"

#include "common/mensajes.h"
#include "datamodule/acceso_usuarios.h"

#include "base/clock.h"
#include "sql/catalog_backup.h"
#include "sql/identifiers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace copias_seguridad {

// The database named, or the active company's; empty after a warning when the name is not a
// plain identifier.
QString baseDatos(TfGENEINIC &Servicios_, const QString &NombreBaseDatos)
{
    const QString nombre = NombreBaseDatos.isEmpty()
                               ? Servicios_.DatabaseNameEmpresa(Servicios().EmpresaActual)
                               : NombreBaseDatos;
    // The active company's name passes the same check as a name given by the caller, because both
    // end up in a file name or in the catalog operations. "../otra" stops here.
    if (!plat::sql::isPlainIdentifier(nombre)) {
        MensajeAviso(QStringLiteral("El nombre de base de datos «%1» no es válido: solo puede "
                                    "tener letras, cifras y \"_\", y no puede empezar por una "
                                    "cifra.")
                         .arg(nombre));
        return QString();
    }
    return nombre;
}

// Closes the progress window however the operation ends.
struct ProgresoEncendido
{
    // The constructor shows nothing; the caller sends "ON" itself once this object exists. The
    // form is held by reference and must outlive it.
    explicit ProgresoEncendido(TfGENEINIC &Form)
        : form(Form)
    {}
    ~ProgresoEncendido() { form.MensajeProgreso(QStringLiteral("OFF"), {}, {}, {}); }
    TfGENEINIC &form;
};

} // namespace copias_seguridad

// Returns false when the name is refused, the folder dialog is cancelled or the folder fails its
// trial. A failure of the backup itself is not caught here: the exception goes on to the caller.
bool TfGENEINIC::DoBackupBaseDatos(const QString &NombreBaseDatos, const QString &Carpeta)
{
    const QString base = copias_seguridad::baseDatos(*this, NombreBaseDatos);
    if (base.isEmpty())
        return false;
    QString carpeta = Carpeta;
    // The dialog runs only when no folder was given, and its choice comes back in carpeta.
    if (carpeta.isEmpty() &&
        !ServiciosMaquina::DlgAbrirArchivo(
            QStringLiteral("Seleccione la carpeta destino para la Copia de Seguridad"), carpeta,
            QStringLiteral("Carpetas")))
        return false;
    // The folder is tried with a file of the program's own: permissions alone do not tell
    // (a read-only mount, a system folder).
    const QFileInfo destino(carpeta);
    QTemporaryFile prueba(QDir(carpeta).filePath(QStringLiteral(".dbb_prueba_XXXXXX")));
    // The trial file is created by open(), which runs only if the folder exists.
    if (!destino.isDir() || !prueba.open()) {
        MensajeAviso(QStringLiteral("No se puede hacer la copia de seguridad en la carpeta %1: no "
                                    "existe o no se puede escribir en ella.")
                         .arg(QDir::toNativeSeparators(carpeta)));
        return false;
    }
    // Removed now, not when the object dies at the end of the method, so that it is gone before
    // the backup starts.
    prueba.remove();
    // For base DEMO on 5 March 2024 at 09:07:03 the file is dbb_DEMO_20240305090703.bak. The time
    // comes from plat::now(), which a test can fix.
    const QString fichero = QDir(carpeta).filePath(
        QStringLiteral("dbb_") + base + u'_' +
        plat::now().toQDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
        QStringLiteral(".bak"));
    // Declared before "ON" so that "OFF" is sent even if the backup throws.
    const copias_seguridad::ProgresoEncendido progreso(*this);
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Copia de Seguridad de la Base de Datos"),
                    QString(), QStringLiteral("Generando...") + fichero);
    plat::sql::backupCatalog(Servicios().AjustesConexionSQL, base, fichero);
    return true;
}

// The user's right is checked first, before any dialog or question; then come the name, the file
// and the confirmation. The result is true only when the restore has returned without an
// exception.
bool TfGENEINIC::DoRestoreBaseDatos(const QString &NombreBaseDatos,
                                    const QString &NombreArchivoBackup)
{
    if (!Accesos().EsUsuarioConfigurador(Servicios().UsuarioActual))
        return false;
    const QString base = copias_seguridad::baseDatos(*this, NombreBaseDatos);
    if (base.isEmpty())
        return false;
    QString fichero = NombreArchivoBackup;
    if (fichero.isEmpty() && !ServiciosMaquina::DlgAbrirArchivo(
                                 QStringLiteral("Seleccione el archivo de backup para restaurar"),
                                 fichero, QStringLiteral("Archivos")))
        return false;
    QString respuesta;
    MensajePregunta(QStringLiteral("La base de datos %1 se va a sustituir por la copia de "
                                   "seguridad %2: se perderá todo lo grabado después de la copia. "
                                   "¿Desea continuar?")
                        .arg(base, QDir::toNativeSeparators(fichero)),
                    QStringLiteral("NO"), respuesta);
    // Only the exact answer "SI" goes on; an empty answer counts as a refusal.
    if (respuesta != QLatin1String("SI"))
        return false;
    // Created after the question, so a refused restore sends no "OFF" for a window that was not
    // opened.
    const copias_seguridad::ProgresoEncendido progreso(*this);
    MensajeProgreso(QStringLiteral("ON"),
                    QStringLiteral("Restauración de la Copia de Seguridad de la Base de Datos"),
                    QString(), QStringLiteral("Restaurando...") + fichero);
    plat::sql::restoreCatalog(Servicios().AjustesConexionSQL, base, fichero);
    return true;
}
