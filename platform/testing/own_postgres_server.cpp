/*
 * Makes, starts, stops and restarts a throwaway PostgreSQL server for one test. The constructor
 * finds the installed programs, makes a temporary folder, runs initdb there and calls start(); the
 * first step to fail fills m_error and ends the work. Every command goes through run(), which as
 * root switches to the user postgres. Data, log and socket lie in m_folder, so that folder must
 * outlive the running server.
 */
#include "own_postgres_server.h"

#include <QCollator>
#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport {

namespace own_postgres {

// The newest installed server's programs (/usr/lib/postgresql/<version>/bin), or empty.
QString binaries()
{
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric order puts 9.6 before 15; plain text order would take 9.6 for the newest.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        // A version's folder may lack the server programs, so the search goes on to the next older
        // one.
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return {};
}

} // namespace own_postgres

OwnPostgresServer::OwnPostgresServer()
    : m_binaries(own_postgres::binaries())
{
    if (m_binaries.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL no está instalado");
        return;
    }
    // A short path: the socket's path must fit in 107 bytes.
    m_folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/duvpg-XXXXXX"));
    if (!m_folder->isValid()) {
        m_error = QStringLiteral("no se puede crear la carpeta del servidor");
        return;
    }
    // initdb refuses to run as root, and the temporary folder is open to its owner only, so
    // postgres must own it before run() switches to that user.
    if (::geteuid() == 0) {
        const passwd *postgres = ::getpwnam("postgres");
        if (!postgres || ::chown(QFile::encodeName(m_folder->path()).constData(), postgres->pw_uid,
                                 postgres->pw_gid) != 0) {
            m_error = QStringLiteral("no se puede dar la carpeta del servidor al usuario postgres");
            return;
        }
    }
    QString output;
    if (!run({m_binaries + QStringLiteral("/initdb"), QStringLiteral("-D"),
              m_folder->filePath(QStringLiteral("data")), QStringLiteral("-U"),
              QStringLiteral("postgres"), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")},
             &output)) {
        m_error = QStringLiteral("initdb ha fallado: ") + output;
        return;
    }
    if (!start())
        m_error = QStringLiteral("el servidor no ha arrancado");
}

OwnPostgresServer::~OwnPostgresServer()
{
    // Without a data folder there is no server to stop. The stop must happen here, because
    // m_folder deletes the files once this body ends; an immediate stop is enough for data about
    // to vanish.
    if (m_folder && m_folder->isValid() && QFileInfo::exists(m_folder->filePath("data"))) {
        run({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
             m_folder->filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }
}

QString OwnPostgresServer::connInfo() const
{
    // A host that is a path makes libpq use the Unix socket in that folder; the port then only
    // forms part of the socket's file name.
    return m_folder ? QStringLiteral("host=%1 port=5432 user=postgres dbname=postgres")
                          .arg(m_folder->path())
                    : QString();
}

bool OwnPostgresServer::stop()
{
    return run({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                m_folder->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool OwnPostgresServer::start()
{
    // The empty listen_addresses turns TCP off, so servers of several tests cannot clash over port
    // 5432. Waiting with -w means connections are accepted on success.
    return run({m_binaries + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                m_folder->filePath(QStringLiteral("data")), QStringLiteral("-l"),
                m_folder->filePath(QStringLiteral("log")), QStringLiteral("-w"),
                QStringLiteral("-o"),
                QStringLiteral("-c listen_addresses= -k %1 -c fsync=off -c max_connections=100")
                    .arg(m_folder->path()),
                QStringLiteral("start")});
}

bool OwnPostgresServer::run(const QStringList &command, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    if (::geteuid() == 0) {
        // The "--" ends runuser's own options, so that -D and the like reach the program.
        arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                QStringLiteral("--"), program} +
                    arguments;
        program = QStringLiteral("runuser");
    }
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A program that cannot start, exceeds 60 seconds, crashes or returns non-zero counts as
    // failed.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace testsupport
