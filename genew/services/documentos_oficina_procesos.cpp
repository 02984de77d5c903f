// The programs the office documents are handed to: LibreOffice for conversions, and the helpers
// that run a program to its end.
#include "documentos_oficina_internos.h"

#include "base/errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace documentos_oficina {

QString programaInstalado(const QString &Nombre)
{
    return QStandardPaths::findExecutable(Nombre);
}

ResultadoPrograma ejecutarPrograma(const QString &Programa, const QStringList &Argumentos,
                                   int Segundos, const QString &Descripcion)
{
    QProcess proceso;
    proceso.setProgram(Programa);
    proceso.setArguments(Argumentos);
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.start();
    if (!proceso.waitForStarted(30000))
        throw plat::Error(QStringLiteral("No se puede ejecutar ") + Descripcion +
                          QStringLiteral(": ") + proceso.errorString() + u'.');
    // The window keeps repainting while the program works; the user's input waits.
    const QDeadlineTimer limite{std::chrono::seconds(Segundos)};
    while (!proceso.waitForFinished(100)) {
        if (proceso.state() == QProcess::NotRunning)
            break;
        if (limite.hasExpired()) {
            proceso.kill();
            proceso.waitForFinished(5000);
            throw plat::Error(Descripcion + QStringLiteral(" no ha terminado en ") +
                              QString::number(Segundos) +
                              QStringLiteral(" segundos: se ha "
                                             "detenido."));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (proceso.exitStatus() != QProcess::NormalExit)
        throw plat::Error(Descripcion + QStringLiteral(" ha terminado de forma anormal."));
    ResultadoPrograma resultado;
    resultado.CodigoSalida = proceso.exitCode();
    resultado.Salida = QString::fromUtf8(proceso.readAllStandardOutput());
    resultado.Errores = QString::fromUtf8(proceso.readAllStandardError());
    return resultado;
}

QString convertirConLibreOffice(const QString &Archivo, const QString &Formato,
                                const QString &Carpeta)
{
    const QString soffice = programaInstalado(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        throw plat::Error(QStringLiteral("LibreOffice no está instalado en este equipo (no se "
                                         "encuentra el programa soffice): no se puede convertir "
                                         "el documento \"") +
                          QFileInfo(Archivo).fileName() + QStringLiteral("\"."));
    // One profile for the process, private to it: LibreOffice refuses to run twice on one profile.
    static QTemporaryDir perfil(QDir::tempPath() + QStringLiteral("/duvurov-libreoffice-XXXXXX"));
    if (!perfil.isValid())
        throw plat::Error(QStringLiteral("No se puede crear la carpeta temporal de LibreOffice."));
    const QFileInfo origen(Archivo);
    const ResultadoPrograma r =
        ejecutarPrograma(soffice,
                         {QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(perfil.path()).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"),
                          QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), Formato,
                          QStringLiteral("--outdir"), Carpeta, origen.absoluteFilePath()},
                         180, QStringLiteral("LibreOffice"));
    const QString convertido =
        QDir(Carpeta).filePath(origen.completeBaseName() + u'.' + Formato.section(u':', 0, 0));
    if (r.CodigoSalida != 0 || !QFile::exists(convertido))
        throw plat::Error(QStringLiteral("LibreOffice no ha podido convertir el documento \"") +
                          origen.fileName() + QStringLiteral("\" a ") + Formato.toUpper() +
                          (r.Errores.trimmed().isEmpty()
                               ? QStringLiteral(".")
                               : QStringLiteral(": ") + r.Errores.trimmed().left(300)));
    return convertido;
}

QByteArray leerArchivo(const QString &Ruta, const QString &Descripcion)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw plat::Error(QStringLiteral("No se puede ") + Descripcion + QStringLiteral(" \"") +
                          Ruta + QStringLiteral("\": ") + archivo.errorString() + u'.');
    return archivo.readAll();
}

} // namespace documentos_oficina
