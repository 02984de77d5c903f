#pragma once

// A print server of the test program's own: a CUPS scheduler (cupsd) started with a private
// configuration, spool and socket in a temporary folder, its queues on a device that keeps each
// job's bytes in a file of the folder Trabajos(). The program's print clients (Qt's printer list,
// lp) reach it through CUPS_SERVER, set for the whole process: the CUPS library reads it once, so
// one server serves every test of the program and stops when the program ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>

namespace servidor_cups_prueba {

class ServidorCUPS
{
public:
    // The program's server, started on first use.
    static ServidorCUPS &Unico()
    {
        static ServidorCUPS servidor;
        return servidor;
    }
    // Why the server could not start; empty when it serves.
    const QString &Motivo() const { return m_motivo; }

    ~ServidorCUPS()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(10000);
        }
    }

    // A raw queue (no filters: the device gets the job's bytes as sent); the server's default
    // queue when Predeterminada. With Resolucion (dots per inch) the queue describes a printer of
    // that resolution to its clients (a PPD of its own, still with no filters). False with the
    // reason in Error when lpadmin refused it.
    bool AnadirCola(const QString &Nombre, bool Predeterminada, QString &Error, int Resolucion = 0)
    {
        QStringList argumentos{QStringLiteral("-p"), Nombre, QStringLiteral("-v"),
                               QStringLiteral("prueba:") + Trabajos(), QStringLiteral("-E")};
        if (Resolucion > 0) {
            const QString modelo = QStringLiteral("modelo-%1.ppd").arg(Nombre);
            escribir(modelo,
                     QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n"
                                    "*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                                    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PRUEBA.PPD\"\n"
                                    "*Manufacturer: \"Prueba\"\n*Product: \"(Prueba)\"\n"
                                    "*ModelName: \"Prueba %1 ppp\"\n*ShortNickName: \"Prueba\"\n"
                                    "*NickName: \"Prueba %1 ppp\"\n*PSVersion: \"(3010.000) 0\"\n"
                                    "*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                                    "*DefaultColorSpace: Gray\n*FileSystem: False\n"
                                    "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
                                    "*TTRasterizer: Type42\n"
                                    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
                                    "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                    "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n"
                                    "*DefaultPageRegion: A4\n"
                                    "*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                    "*CloseUI: *PageRegion\n*DefaultImageableArea: A4\n"
                                    "*ImageableArea A4: \"0 0 595 842\"\n"
                                    "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n"
                                    "*OpenUI *Resolution: PickOne\n*DefaultResolution: %1dpi\n"
                                    "*Resolution %1dpi: \"<</HWResolution[%1 %1]>>setpagedevice\"\n"
                                    "*CloseUI: *Resolution\n")
                         .arg(Resolucion)
                         .toLatin1());
            argumentos << QStringLiteral("-P") << m_carpeta.filePath(modelo);
        }
        if (!ejecutar(QStringLiteral("lpadmin"), argumentos, Error))
            return false;
        return !Predeterminada ||
               ejecutar(QStringLiteral("lpadmin"), {QStringLiteral("-d"), Nombre}, Error);
    }

    // The folder where the device writes each finished job as "trabajo-<id>".
    QString Trabajos() const { return m_carpeta.filePath(QStringLiteral("trabajos")); }

    // Forgets the jobs written so far.
    void VaciarTrabajos()
    {
        QDir carpeta(Trabajos());
        for (const QString &archivo : carpeta.entryList(QDir::Files))
            carpeta.remove(archivo);
    }

    // The jobs written, in the order the server took them; waits (up to a minute) until there
    // are at least Esperados.
    QList<QByteArray> TrabajosEscritos(int Esperados)
    {
        QStringList nombres;
        for (int i = 0; i < 600; ++i) {
            nombres = QDir(Trabajos()).entryList({QStringLiteral("trabajo-*")}, QDir::Files);
            nombres.removeIf([](const QString &n) { return n.endsWith(QLatin1String(".tmp")); });
            if (nombres.size() >= Esperados)
                break;
            QThread::msleep(100);
        }
        std::sort(nombres.begin(), nombres.end(), [](const QString &a, const QString &b) {
            return a.mid(8).toInt() < b.mid(8).toInt();
        });
        QList<QByteArray> trabajos;
        for (const QString &nombre : nombres) {
            QFile archivo(QDir(Trabajos()).filePath(nombre));
            if (archivo.open(QIODevice::ReadOnly))
                trabajos.append(archivo.readAll());
        }
        return trabajos;
    }

private:
    ServidorCUPS()
    {
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")})
                .isEmpty()) {
            m_motivo = QStringLiteral("falta cupsd o lpadmin (scripts/install-deps)");
            return;
        }
        // The scheduler runs backends as its own user: the folders it writes are open to it.
        // It runs no program from a folder others may write to.
        QDir raiz(m_carpeta.path());
        for (const char *c : {"spool", "spool/tmp", "cache", "state", "trabajos", "bin/backend"})
            raiz.mkpath(QString::fromLatin1(c));
        for (const char *c : {"", "spool", "spool/tmp", "trabajos"})
            QFile::setPermissions(raiz.filePath(QString::fromLatin1(c)),
                                  QFileDevice::Permissions(0x7777));
        for (const char *c : {"bin", "bin/backend"})
            QFile::setPermissions(raiz.filePath(QString::fromLatin1(c)),
                                  QFileDevice::Permissions(0x7755));
        for (const char *c : {"daemon", "filter", "notifier", "cgi-bin", "monitor"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(c),
                        raiz.filePath(QStringLiteral("bin/") + QString::fromLatin1(c)));
        escribir(
            QStringLiteral("bin/backend/prueba"),
            "#!/bin/sh\n"
            "# Each job's bytes into a file of the folder the device names (prueba:/folder),\n"
            "# renamed to trabajo-<job> once complete.\n"
            "if [ $# -eq 0 ]; then echo 'direct prueba \"Unknown\" \"Archivo\"'; exit 0; fi\n"
            "umask 022\n"
            "carpeta=\"${DEVICE_URI#prueba:}\"\n"
            "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$carpeta/trabajo-$1.tmp\" &&\n"
            "  mv \"$carpeta/trabajo-$1.tmp\" \"$carpeta/trabajo-$1\"\n");
        QFile::setPermissions(raiz.filePath(QStringLiteral("bin/backend/prueba")),
                              QFileDevice::Permissions(0x7755));
        const QString socket = raiz.filePath(QStringLiteral("cups.sock"));
        escribir(QStringLiteral("cupsd.conf"),
                 QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                "    Order deny,allow\n  </Limit>\n</Policy>\n")
                     .arg(socket)
                     .toUtf8());
        escribir(QStringLiteral("cups-files.conf"),
                 QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/error_log\n"
                                "AccessLog %1/access_log\nPageLog %1/page_log\n"
                                "ServerBin %1/bin\nDataDir /usr/share/cups\n")
                     .arg(raiz.path())
                     .toUtf8());
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with the test program, however the program ends.
        m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                              raiz.filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                              raiz.filePath(QStringLiteral("cups-files.conf"))});
        if (!m_cupsd.waitForStarted(10000)) {
            m_motivo = QStringLiteral("cupsd no ha arrancado: ") + m_cupsd.errorString();
            return;
        }
        // Ready once it answers on its socket.
        QString error;
        for (int i = 0; i < 300; ++i) {
            if (ejecutar(QStringLiteral("lpstat"), {QStringLiteral("-r")}, error) &&
                !error.contains(QLatin1String("not running")))
                return;
            if (m_cupsd.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        m_motivo = QStringLiteral("cupsd no responde: ") + error +
                   QString::fromLocal8Bit(m_cupsd.readAll());
    }

    void escribir(const QString &Nombre, const QByteArray &Texto)
    {
        QFile archivo(m_carpeta.filePath(Nombre));
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Texto) != Texto.size())
            m_motivo = QStringLiteral("no se puede escribir ") + archivo.fileName();
    }

    static bool ejecutar(const QString &Programa, const QStringList &Argumentos, QString &Salida)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Programa, Argumentos);
        const bool terminado = p.waitForFinished(60000);
        Salida = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (!terminado && Salida.isEmpty())
            Salida = p.errorString();
        return terminado && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_carpeta{QDir::tempPath() + QStringLiteral("/duvurov-cups-XXXXXX")};
    QProcess m_cupsd;
    QString m_motivo;
};

} // namespace servidor_cups_prueba
