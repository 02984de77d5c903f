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
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace documentos_oficina {

const QString kMacrosDesactivadas = QStringLiteral(
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
    "oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>");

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

// --- LibreOffice's profile: no macro ever runs --------------------------------------------------
// The documents converted come from records and stored objects that anyone may have written, so
// the private profile is given, before LibreOffice first starts on it, the settings that stop
// every macro: DisableMacrosExecution (no Basic, no script, whatever the document's events ask)
// and the highest macro security level (3: only signed macros from trusted places, of which
// there are none). LibreOffice reads a profile's registrymodifications.xcu as the user's layer
// of its configuration and keeps what it finds there; the settings are written again, whole,
// whenever the file lacks them, so every conversion of the process runs under them.
void prepararPerfilSinMacros(const QString &Perfil)
{
    const QString archivo = Perfil + QStringLiteral("/user/registrymodifications.xcu");
    QFile actual(archivo);
    if (actual.open(QIODevice::ReadOnly) && actual.readAll().contains(kMacrosDesactivadas.toUtf8()))
        return;
    actual.close();
    QDir().mkpath(Perfil + QStringLiteral("/user"));
    QSaveFile xcu(archivo);
    const QByteArray texto =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                          "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n") +
        kMacrosDesactivadas.toUtf8() +
        QByteArrayLiteral("\n<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                          "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3"
                          "</value></prop></item>\n</oor:items>\n");
    if (!xcu.open(QIODevice::WriteOnly) || xcu.write(texto) != texto.size() || !xcu.commit())
        throw plat::Error(QStringLiteral("No se puede preparar la configuración de LibreOffice "
                                         "sin macros: ") +
                          xcu.errorString() + u'.');
}

QString perfilLibreOffice()
{
    // One profile for the process, private to it: LibreOffice refuses to run twice on one profile.
    static QTemporaryDir perfil(QDir::tempPath() + QStringLiteral("/duvurov-libreoffice-XXXXXX"));
    if (!perfil.isValid())
        throw plat::Error(QStringLiteral("No se puede crear la carpeta temporal de LibreOffice."));
    return perfil.path();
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
    const QString perfil = perfilLibreOffice();
    prepararPerfilSinMacros(perfil);
    const QFileInfo origen(Archivo);
    const ResultadoPrograma r =
        ejecutarPrograma(soffice,
                         {QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(perfil).toString(QUrl::FullyEncoded),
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
