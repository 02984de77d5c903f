/*
 * Inspects the machine's setup for file rights that are too wide, old or absent database backups
 * and a database login that needs no password, then reports what it finds in Spanish.
 * AnomaliasInstalacion runs the checks that the options text and the user's switches call for.
 * Each check appends its findings to a list of lines, and the checks of rights also record in
 * Reparables the path and the bits to take away. DiagnosticoInstalacionOK shows the resulting text
 * and, if the user agrees, hands Reparables to RepararDerechos, so the list must come from the run
 * just shown. Backup and password findings are only told, since they add nothing to Reparables.
 */
#include "diagnostico_instalacion.h"

#include "services/visor_texto.h"

#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "datamodule/archivos_ini.h"
#include "services/geneinic.h"
#include "services/servicios_estandar.h"

#include "base/clock.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "sql/connection.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace diagnostico_instalacion {

const QString kTitulo = QStringLiteral("Diagnóstico de la Instalación");

// A switch of the user's diagnostics: on unless it reads "NO".
bool activado(const char *Clave)
{
    const QString valor =
        GetValorOpcion(QString::fromLatin1(Clave), Servicios().OpcionesDiagnostico).trimmed();
    // An empty value counts as on, and " no " counts as off because blanks and case are ignored.
    return valor.compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}

// Reads the mode through stat, which follows symbolic links, so the rights are those of the
// target. On failure Modo keeps its earlier value, so callers must test the result first.
bool modo(const QString &Ruta, mode_t &Modo)
{
    struct stat datos = {};
    if (::stat(QFile::encodeName(Ruta).constData(), &datos) != 0)
        return false;
    Modo = datos.st_mode;
    return true;
}

// The checks of one folder: it exists and the program can write in it, other users cannot
// change it (a sticky folder, such as /tmp, keeps their files apart), and, when other users may
// enter it, the files that Secretos match cannot be read or changed by them.
void revisarCarpeta(const QString &Carpeta, const QString &Nombre, const QStringList &Secretos,
                    QStringList &Lineas, QList<TfGENEDIAG::DerechoExcesivo> &Reparables)
{
    const QString ruta = QDir::toNativeSeparators(Carpeta);
    mode_t carpeta = 0;
    // Without a folder none of the later checks has a subject, so this finding ends the function.
    if (!QFileInfo(Carpeta).isDir() || !modo(Carpeta, carpeta)) {
        Lineas.append(QStringLiteral("- La carpeta de %1 %2 no existe.").arg(Nombre, ruta));
        return;
    }
    // Rights alone do not tell (a read-only mount, an access list): a file is tried.
    QTemporaryFile prueba(QDir(Carpeta).filePath(QStringLiteral(".diagnostico_XXXXXX")));
    // A failed write is noted but does not end the checks: the folder may still be open to other
    // users.
    if (!prueba.open()) {
        Lineas.append(QStringLiteral("- El programa no puede escribir en la carpeta de %1 %2.")
                          .arg(Nombre, ruta));
    }
    prueba.remove();
    if ((carpeta & S_IWOTH) && !(carpeta & S_ISVTX)) {
        Lineas.append(QStringLiteral("- Cualquier usuario del equipo puede modificar la carpeta "
                                     "de %1 %2.")
                          .arg(Nombre, ruta));
        // Only the write bit for others is to be removed; their right to read or enter the folder
        // stays as it is.
        Reparables.append({Carpeta, S_IWOTH});
    }
    // Without the execute bit on the folder other users cannot reach the files inside, whatever
    // the files' own rights say.
    if (!(carpeta & S_IXOTH) || Secretos.isEmpty())
        return;
    // Hidden files are asked for explicitly, as entryInfoList leaves them out by default.
    // Subfolders are not searched.
    const QFileInfoList archivos =
        QDir(Carpeta).entryInfoList(Secretos, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &archivo : archivos) {
        mode_t derechos = 0;
        // A file that can no longer be read by stat, for instance one deleted since the listing,
        // is passed over without a line.
        if (!modo(archivo.filePath(), derechos) || !(derechos & (S_IROTH | S_IWOTH)))
            continue;
        Lineas.append(QStringLiteral("- Cualquier usuario del equipo puede leer el archivo %1.")
                          .arg(QDir::toNativeSeparators(archivo.filePath())));
        // Both bits are listed even when only one is set; clearing a bit that is already clear
        // changes nothing.
        Reparables.append({archivo.filePath(), S_IROTH | S_IWOTH});
    }
}

QString carpetaTrabajo()
{
    const QString trabajo = Servicios().DirectorioTrabajo;
    return trabajo.isEmpty() ? QDir::currentPath() : trabajo;
}

// The working folder and the configuration file, which keeps scrambled passwords.
void revisarConfiguracion(QStringList &Lineas, QList<TfGENEDIAG::DerechoExcesivo> &Reparables)
{
    const QString trabajo = carpetaTrabajo();
    const QFileInfo configuracion(Servicios().ArchivoINI);
    // When the configuration file lies in the working folder, its name goes to revisarCarpeta as a
    // secret and that pass covers it.
    const bool enTrabajo =
        !Servicios().ArchivoINI.isEmpty() && QDir(configuracion.absolutePath()) == QDir(trabajo);
    revisarCarpeta(trabajo, QStringLiteral("trabajo"),
                   enTrabajo ? QStringList{configuracion.fileName()} : QStringList(), Lineas,
                   Reparables);
    // Leaving here when the file was already covered keeps it from being reported and listed for
    // repair twice.
    if (enTrabajo || Servicios().ArchivoINI.isEmpty() || !configuracion.exists())
        return;
    mode_t carpeta = 0;
    mode_t archivo = 0;
    // Outside the working folder only the file is judged: its folder counts just for whether
    // others can get through it.
    if (modo(configuracion.absolutePath(), carpeta) && (carpeta & S_IXOTH) &&
        modo(configuracion.filePath(), archivo) && (archivo & (S_IROTH | S_IWOTH))) {
        Lineas.append(QStringLiteral("- Cualquier usuario del equipo puede leer el archivo %1.")
                          .arg(QDir::toNativeSeparators(configuracion.filePath())));
        Reparables.append({configuracion.filePath(), S_IROTH | S_IWOTH});
    }
}

// Days as people read them: one decimal, the Spanish way.
QString dias(double Dias)
{
    return plat::regional::formatFloat(QStringLiteral("0.0"), Dias);
}

// Compares the newest backup of each watched database with today's midnight. With no backup folder
// configured there is nothing to compare and nothing is reported.
void revisarCopias(QStringList &Lineas)
{
    const QString carpeta = DatosArchivosINI::LeerValorArchivoINI(
                                QString(), QStringLiteral("UbicacionArchivosCopia"), QString())
                                .trimmed();
    if (carpeta.isEmpty())
        return;
    const double hoy = plat::today().value();
    for (const QString &base : BasesDatosVigiladas()) {
        QDateTime fecha;
        if (!UltimaCopiaSeguridad(carpeta, base, fecha)) {
            Lineas.append(QStringLiteral("- La base de datos %1 no tiene ninguna copia de "
                                         "seguridad en la carpeta %2.")
                              .arg(base, QDir::toNativeSeparators(carpeta)));
            continue;
        }
        // A backup of today or yesterday is recent: today's midnight is at most a day after it.
        const double antiguedad = hoy - plat::DateTime::fromQDateTime(fecha).value();
        // A backup made yesterday at 18:00 gives 0.25 and one made today gives a negative number,
        // so neither is reported; one made two days ago at 18:00 gives 1.25 and is.
        if (antiguedad > 1.0) {
            Lineas.append(QStringLiteral("- La base de datos %1 no tiene copia de seguridad "
                                         "desde hace %2 días.")
                              .arg(base, dias(antiguedad)));
        }
    }
}

// A server that lets the program's login in without a password lets in anyone who knows the
// login's name. Under system authentication the system says who connects: nothing to check.
void revisarClave(QStringList &Lineas)
{
    if (Servicios().AutenticacionWindows)
        return;
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    if (!servicios || !servicios->DatabaseGeneral)
        return;
    // Three outcomes are possible: asked, not asked and unknown. Only a definite "not asked"
    // produces a line.
    std::optional<bool> pidio;
    try {
        pidio = servicios->DatabaseGeneral->Conexion().loginAskedForPassword();
    } catch (const std::exception &) {
        return; // a connection that cannot be opened is told by whoever needs it
    }
    if (pidio && !*pidio) {
        Lineas.append(QStringLiteral("- El servidor de base de datos no ha pedido contraseña "
                                     "para el usuario de la conexión. Una contraseña evitará "
                                     "accesos no deseados a los datos del sistema desde una "
                                     "aplicación externa."));
    }
}

QString bloque(const QString &Cabecera, const QStringList &Lineas)
{
    return Cabecera + CRLF + CRLF + Lineas.join(CRLF) + CRLF;
}

} // namespace diagnostico_instalacion

// Finds the newest backup of Catalogo under Carpeta, subfolders included. Fecha is written only
// when a file matches, so it means something only if the result is true.
bool UltimaCopiaSeguridad(const QString &Carpeta, const QString &Catalogo, QDateTime &Fecha)
{
    // For a catalog VENTAS the names sought are VENTAS_*.bak and dbb_VENTAS_*.bak.
    const QStringList patrones{Catalogo + QStringLiteral("_*.bak"),
                               QStringLiteral("dbb_") + Catalogo + QStringLiteral("_*.bak")};
    bool hallada = false;
    QDirIterator recorrido(Carpeta, patrones, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
    while (recorrido.hasNext()) {
        recorrido.next();
        // Age comes from the file's modification time, not from any date in its name, so copying a
        // backup without keeping its time makes it look newer.
        const QDateTime escrita = recorrido.fileInfo().lastModified();
        // The first match replaces whatever date the caller left in Fecha; without the hallada
        // test a later date already there would win.
        if (!hallada || escrita > Fecha)
            Fecha = escrita;
        hallada = true;
    }
    return hallada;
}

QStringList BasesDatosVigiladas()
{
    QStringList bases;
    const QString lista =
        DatosArchivosINI::LeerValorArchivoINI(QString(), QStringLiteral("BasesDatos"), QString());
    // Blank entries are dropped and the rest trimmed: "A· ·B" gives A and B.
    for (const QString &nombre : lista.split(u'·')) {
        if (!nombre.trimmed().isEmpty())
            bases.append(nombre.trimmed());
    }
    // A configured list replaces the general and current company databases; it is not added to
    // them.
    if (!bases.isEmpty())
        return bases;
    if (!Servicios().AliasBaseDatosGeneral.isEmpty())
        bases.append(Servicios().AliasBaseDatosGeneral);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    if (servicios && Servicios().EmpresaActual > 0)
        bases.append(servicios->DatabaseNameEmpresa(Servicios().EmpresaActual));
    return bases;
}

// Opciones is searched for the words Configuracion and MotorBaseDatos; with neither present no
// check runs and the text is empty, which the caller takes as a sound installation.
QString TfGENEDIAG::AnomaliasInstalacion(const QString &Opciones)
{
    using namespace diagnostico_instalacion;
    // Starting empty keeps findings of an earlier run from being repaired after this one.
    Reparables.clear();
    // This one switch governs the rights checks of both sections, the data folder's included.
    const bool derechos = activado("DiagnosticoConfiguracionRegistro");
    QString texto;
    if (Opciones.contains(QLatin1String("Configuracion")) && derechos) {
        QStringList lineas;
        revisarConfiguracion(lineas, Reparables);
        if (!lineas.isEmpty()) {
            texto = bloque(QStringLiteral("Las siguientes anomalías han sido detectadas en la "
                                          "configuración del equipo:"),
                           lineas);
        }
    }
    if (Opciones.contains(QLatin1String("MotorBaseDatos"))) {
        QStringList lineas;
        if (activado("DiagnosticoRealizacionBackupBD"))
            revisarCopias(lineas);
        if (activado("DiagnosticoPswMSSQL"))
            revisarClave(lineas);
        const QString datos = Servicios().AjustesConexionSQL.dataFolder();
        if (derechos && !datos.isEmpty()) {
            revisarCarpeta(datos, QStringLiteral("datos"), {QStringLiteral("*.sqlite*")}, lineas,
                           Reparables);
        }
        if (!lineas.isEmpty()) {
            if (!texto.isEmpty())
                texto += CRLF + CRLF;
            texto += bloque(QStringLiteral("Las siguientes anomalías han sido detectadas en la "
                                           "base de datos y deben ser reconfiguradas "
                                           "manualmente: "),
                            lineas);
        }
    }
    return texto;
}

// Returns false whenever something was found, even if the repair then succeeds: the result tells
// the state before the repair.
bool TfGENEDIAG::DiagnosticoInstalacionOK(const QString &Opciones)
{
    using namespace diagnostico_instalacion;
    const QString texto = AnomaliasInstalacion(Opciones);
    if (texto.isEmpty())
        return true;
    if (Visor)
        Visor(texto, kTitulo);
    else
        VisualizarDetalle(texto, kTitulo);
    if (!Reparables.isEmpty()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("¿Desea que la aplicación reconfigure la instalación "
                                       "\r\nintentando subsanar las anomalías detectadas?"),
                        QStringLiteral("NO"), respuesta);
        // Any answer other than SI leaves the rights untouched.
        if (respuesta == QLatin1String("SI")) {
            const plat::WaitCursor espera;
            RepararDerechos(Reparables);
        }
    }
    return false;
}

// Tries every entry even after one fails, then names all the failures in a single message. An
// empty list gives true.
bool TfGENEDIAG::RepararDerechos(const QList<DerechoExcesivo> &Derechos)
{
    QStringList fallidas;
    for (const DerechoExcesivo &derecho : Derechos) {
        struct stat datos = {};
        const QByteArray ruta = QFile::encodeName(derecho.Ruta);
        // The mode is read afresh so that only the listed bits change. The mask 07777 drops the
        // file type and keeps the special bits: a folder at 0777 losing 0002 becomes 0775, and a
        // file at 0644 losing 0006 becomes 0640.
        if (::stat(ruta.constData(), &datos) != 0 ||
            ::chmod(ruta.constData(), (datos.st_mode & 07777) & ~mode_t(derecho.Quitar)) != 0)
            fallidas.append(QDir::toNativeSeparators(derecho.Ruta));
    }
    if (!fallidas.isEmpty()) {
        MensajeAviso(QStringLiteral("No se han podido cambiar los permisos de: ") +
                     fallidas.join(QLatin1String(", ")) + u'.');
    }
    return fallidas.isEmpty();
}

void InstalarDiagnosticoInstalacion()
{
    InstalarDiagnostico([](const QString &Opciones) {
        // A new object serves each call, so the diagnosis needs no window or object kept alive
        // between calls.
        TfGENEDIAG diagnostico;
        return diagnostico.DiagnosticoInstalacionOK(Opciones);
    });
}
