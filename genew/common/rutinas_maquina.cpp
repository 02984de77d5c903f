/*
 * Answers questions about the host: its name, its folders, a network adapter's address and the
 * network name behind a mounted path. It also starts programs and writes scripts. Folder results
 * pass through conSeparador, so callers can append a file name directly. Two settings read through
 * Servicios() override the program and temporary folders, and the help file lookup builds on both.
 * Failures to start a program or write a script reach the user through mensaje, not through an
 * exception.
 */
#include "rutinas_maquina.h"

#include "cp1252.h"
#include "numeros_fechas.h"
#include "rutinas_sistema.h"
#include "rutinas_texto.h"

#include "common/valores_servicios.h"

#include "base/presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

namespace rutinas_maquina {

// A trailing backslash counts as a separator too, so a folder given in that style is not given a
// second one.
QString conSeparador(const QString &Carpeta)
{
    return Carpeta.endsWith(u'/') || Carpeta.endsWith(u'\\') ? Carpeta : Carpeta + u'/';
}

void mensaje(const QString &Texto)
{
    plat::presenter().message(plat::Presenter::Kind::Information,
                              QCoreApplication::applicationName(), Texto);
}

// The system's number for a program that does not start: 2 missing, 13 not runnable.
int codigoArranque(const QString &Programa)
{
    // A bare name is looked up in the search path, while a name with a slash is tested as it
    // stands. When the lookup finds nothing the bare name is tested in the current folder, so a
    // file there that cannot be run gives 13 instead of 2.
    const QString ruta =
        Programa.contains(u'/') ? Programa : QStandardPaths::findExecutable(Programa);
    const QFileInfo info(ruta.isEmpty() ? Programa : ruta);
    if (!info.exists())
        return 2;
    if (info.isDir() || !info.isExecutable())
        return 13;
    // The file looks runnable, so the start failed for some other reason.
    return 1;
}

// A mount table's field, with its octal escapes ("\040" for a blank) read back.
QString campoMontaje(const QString &Campo)
{
    QString resultado;
    for (qsizetype i = 0; i < Campo.size(); ++i) {
        bool ok = false;
        // Three characters must follow the backslash, and they must read as octal; otherwise ok
        // stays false and the backslash is copied like any other character. For "\040" the code is
        // 32, a blank, and the index skips the three digits.
        const int codigo =
            Campo[i] == u'\\' && i + 3 < Campo.size() ? Campo.mid(i + 1, 3).toInt(&ok, 8) : 0;
        if (ok) {
            resultado += QChar(codigo);
            i += 3;
        } else {
            resultado += Campo[i];
        }
    }
    return resultado;
}

} // namespace rutinas_maquina

QString GetNombreEquipo()
{
    return QSysInfo::machineHostName().left(260);
}

QString GetDirectorioTemporal()
{
    return rutinas_maquina::conSeparador(QDir::tempPath());
}

QString CarpetaProgramaEfectiva()
{
    if (!Servicios().DirectorioPrograma.isEmpty())
        return rutinas_maquina::conSeparador(Servicios().DirectorioPrograma);
    // Installed, the program is <prefix>/bin/duvurov and its files are in <prefix>/share/duvurov.
    // The build tree has the same shape: every executable lies one folder below its top, where
    // the build copies the files. A program copied into a folder with its files finds them there.
    const QString ejecutable =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // cleanPath works on the text alone: "/usr/bin/../share/duvurov" becomes "/usr/share/duvurov".
    const QString compartida = QDir::cleanPath(ejecutable + QStringLiteral("/../share/duvurov"));
    return rutinas_maquina::conSeparador(QFileInfo(compartida).isDir() ? compartida : ejecutable);
}

QString CarpetaTemporalEfectiva()
{
    return Servicios().DirectorioTemporalWindows.isEmpty()
               ? GetDirectorioTemporal()
               : rutinas_maquina::conSeparador(Servicios().DirectorioTemporalWindows);
}

QString GetArchivoAyudaCHM()
{
    const QString nombre = QStringLiteral("DAZEVE.CHM");
    // An existing temporary copy wins without being compared with the program folder's file. The
    // copy is tried only when there is none.
    const QString temporal = RutaSistema(CarpetaTemporalEfectiva() + nombre);
    const QString programa = RutaSistema(CarpetaProgramaEfectiva() + nombre);
    if (QFileInfo::exists(temporal) || CopiarArchivo(programa, temporal))
        return temporal;
    return programa;
}

void EjecutarProcesoYEsperar(const QString &Programa, const QStringList &Argumentos)
{
    QProcess proceso;
    proceso.setProgram(RutaSistema(Programa));
    proceso.setArguments(Argumentos);
    // The child writes straight to this process's own output, so no pipe has to be read while
    // waiting. With the null device as input, a child that reads gets end of file instead of
    // blocking.
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.start();
    if (!proceso.waitForStarted(-1)) {
        rutinas_maquina::mensaje(QStringLiteral("Error de Creación del Proceso: %1")
                                     .arg(rutinas_maquina::codigoArranque(RutaSistema(Programa))));
        return;
    }
    // A short program may already have ended here, with its finished signal gone before anything
    // was connected. The state is therefore tested again after connecting: entering the loop for
    // an ended process would leave nothing to quit it.
    if (proceso.state() != QProcess::NotRunning) {
        QEventLoop bucle;
        QObject::connect(&proceso, &QProcess::finished, &bucle, &QEventLoop::quit);
        QObject::connect(&proceso, &QProcess::errorOccurred, &bucle, &QEventLoop::quit);
        if (proceso.state() != QProcess::NotRunning)
            bucle.exec();
    }
}

bool CrearArchivoBat(const QString &Archivo, const QString &Texto)
{
    QString contenido;
    for (const QString &linea : LineasDeTexto(Texto))
        contenido += linea + u'\n';
    // The text goes to a temporary file that replaces the target only at commit, so a failure in
    // any step of the chain leaves an earlier script untouched. Permissions are narrowed before
    // the text is written.
    QSaveFile archivo(RutaSistema(Archivo));
    const bool escrito = archivo.open(QIODevice::WriteOnly) &&
                         archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner) &&
                         archivo.write(TextoAAnsi(contenido)) >= 0 && archivo.commit();
    if (!escrito)
        rutinas_maquina::mensaje(QStringLiteral("Error de Creación del Archivo (.bat). Motivo: ") +
                                 archivo.errorString());
    Esperar(1000);
    return escrito;
}

double RedondearDecimalesDefecto(double Valor)
{
    return RedondearDecimales(Valor, Servicios().DecimalesMonedaBase);
}

QString GetMACAddressDeCarpeta(const QString &CarpetaRed, const QString &Opciones)
{
    QString direccion;
    const QDir red(CarpetaRed);
    for (const QString &adaptador :
         red.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        QFile archivo(red.filePath(adaptador + QStringLiteral("/address")));
        if (!archivo.open(QIODevice::ReadOnly))
            continue; // an adapter without a hardware address
        // Only the first six bytes are used of a longer address; a shorter one rules the adapter
        // out.
        const QStringList bytes =
            QString::fromLatin1(archivo.readAll()).trimmed().split(u':', Qt::SkipEmptyParts);
        if (bytes.size() < 6)
            continue;
        QStringList pares;
        bool cero = true;
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            const int valor = bytes[i].toInt(&ok, 16);
            // Stopping early leaves fewer than six pairs, which makes the test after the loop pass
            // over this adapter.
            if (!ok || valor < 0 || valor > 255)
                break;
            cero = cero && valor == 0;
            // Two digits, padded with zero: 13 becomes "0D".
            pares << QStringLiteral("%1").arg(valor, 2, 16, QLatin1Char('0')).toUpper();
        }
        if (pares.size() == 6 && !cero) {
            direccion = pares.join(u'-');
            break;
        }
    }
    // Only this option turns "nothing found" into twelve zeros; without it the answer is empty.
    if (Opciones.contains(QStringLiteral("SinSeparadores"))) {
        direccion.remove(u'-');
        if (direccion.isEmpty())
            direccion = QStringLiteral("000000000000");
    }
    return direccion;
}

QString NombreUNCDeMontajes(const QString &LocalPath, const QString &Montajes)
{
    const QString ruta = QDir::cleanPath(QFileInfo(RutaSistema(LocalPath)).absoluteFilePath());
    QString fuente, punto, tipo;
    for (const QString &linea : LineasDeTexto(Montajes)) {
        const QStringList campos = linea.split(u' ', Qt::SkipEmptyParts);
        if (campos.size() < 3)
            continue;
        const QString montaje = rutinas_maquina::campoMontaje(campos[1]);
        // The added slash keeps "/mnt/red" from claiming "/mnt/redes/x".
        const bool dentro =
            montaje == QLatin1String("/") || ruta == montaje || ruta.startsWith(montaje + u'/');
        // The last mount of the longest mount point wins, as the system resolves it.
        if (dentro && montaje.size() >= punto.size()) {
            fuente = rutinas_maquina::campoMontaje(campos[0]);
            punto = montaje;
            tipo = campos[2];
        }
    }
    static const QStringList tiposRed = {QStringLiteral("cifs"), QStringLiteral("smb3"),
                                         QStringLiteral("smbfs"), QStringLiteral("nfs"),
                                         QStringLiteral("nfs4")};
    // A local file system nested in a network mount wins by its longer mount point and ends here,
    // with the caller's text returned unchanged, backslashes included.
    if (punto.isEmpty() || !tiposRed.contains(tipo))
        return LocalPath;
    // For "/mnt/red/docs/a.txt" under "/mnt/red" the rest is "/docs/a.txt". A root mount keeps the
    // whole path, whose first slash is the separator needed.
    QString resto = ruta.mid(punto == QLatin1String("/") ? 0 : punto.size());
    if (fuente.endsWith(u'/') && resto.startsWith(u'/'))
        resto.remove(0, 1);
    return fuente + resto;
}
