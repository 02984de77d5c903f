// Backups of one catalog: SQLite's online backup API, or pg_dump and psql for PostgreSQL.

#include "catalog_backup.h"

#include "identifiers.h"
#include "sql_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <memory>

namespace plat::sql {

namespace catalog_backup {

// Builds the error for the caller to throw. The engine's own text travels apart from the Spanish
// message and stays empty when the failure comes from the file system or a check made here.
SqlError fallo(const QString &message, const QString &engineText = QString())
{
    return SqlError(SqlError::Kind::Other, message, engineText);
}

// A temporary file beside `file`, left for the caller to rename; it is removed when the
// operation fails.
std::unique_ptr<QTemporaryFile> temporaryBeside(const QString &file)
{
    const QFileInfo info(file);
    // Staying in the target's folder keeps the later rename within one file system. For
    // /copias/ventas.bak the name is like /copias/.ventas.bak.k3Fq9Z, the six X replaced by
    // characters that make it unique.
    auto temporary = std::make_unique<QTemporaryFile>(
        QDir(info.absolutePath())
            .filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporary->open()) {
        throw fallo(
            QStringLiteral("No se puede escribir en la carpeta %1: %2.")
                .arg(QDir::toNativeSeparators(info.absolutePath()), temporary->errorString()));
    }
    // Closed so that SQLite or pg_dump can write to it by name; the object still owns the file and
    // deletes it when destroyed.
    temporary->close();
    return temporary;
}

// Call it once the temporary file is complete and its writers have closed it.
void placeFile(QTemporaryFile &temporary, const QString &file)
{
    // The rename refuses an existing target, so an older backup goes first. The result is not
    // checked: usually there is no such file, and one that stays makes the rename fail.
    QFile::remove(file);
    if (!temporary.rename(file)) {
        throw fallo(QStringLiteral("No se puede dejar la copia de seguridad en %1: %2.")
                        .arg(QDir::toNativeSeparators(file), temporary.errorString()));
    }
    // The object now carries the final name, so its destructor would otherwise delete the finished
    // backup.
    temporary.setAutoRemove(false);
}

// --- SQLite ------------------------------------------------------------------------------------

struct Handle
{
    sqlite3 *db = nullptr;
    // Closing a null handle does nothing, so a Handle that was never opened can be destroyed too.
    ~Handle() { sqlite3_close_v2(db); }
};

// SQLite normally hands back a handle even when opening fails; the error text is read from it and
// the caller's Handle closes it. Callers pass no create flag, so a missing file is an error and
// not a new empty database.
void openFile(Handle &handle, const QString &path, int flags, int busyTimeoutMs)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, flags, nullptr) !=
        SQLITE_OK) {
        throw fallo(
            QStringLiteral("No se puede abrir el archivo %1.").arg(QDir::toNativeSeparators(path)),
            QString::fromUtf8(sqlite3_errmsg(handle.db)));
    }
    sqlite3_busy_timeout(handle.db, busyTimeoutMs);
}

// Copies every page of `from` into `to`; the step waits while another connection writes.
void copyPages(Handle &to, Handle &from, const QString &what)
{
    // "main" is SQLite's name for the file a connection was opened on. An error at this point is
    // recorded in the destination connection.
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        throw fallo(what, QString::fromUtf8(sqlite3_errmsg(to.db)));
    }
    int rc = SQLITE_OK;
    do {
        // -1 asks for the remaining pages in one step, so no other write can slip in between parts
        // of the copy.
        rc = sqlite3_backup_step(backup, -1);
        // Both codes mean that a lock was in the way and the step may be repeated; other errors
        // end the loop.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Finishing comes before the check so that a failed copy also releases its locks and rolls
    // back what it wrote to the destination.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        throw fallo(what, QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

// Upper case makes spellings of one catalog meet in one file: ventas and Ventas in /datos both
// give /datos/VENTAS.sqlite.
QString sqliteFile(const ConnectionSettings &settings, const QString &catalog)
{
    return QDir(settings.folder).filePath(catalog.toUpper() + QStringLiteral(".sqlite"));
}

void backupSqlite(const ConnectionSettings &settings, const QString &catalog, const QString &file)
{
    const QString source = sqliteFile(settings, catalog);
    // Checked before the temporary file is made, so a wrong name leaves nothing to tidy up.
    if (!QFileInfo::exists(source)) {
        throw fallo(QStringLiteral("La base de datos %1 no existe.").arg(catalog));
    }
    auto temporary = temporaryBeside(file);
    {
        // The inner block closes both connections before the file is renamed.
        Handle from;
        Handle to;
        openFile(from, source, SQLITE_OPEN_READONLY, settings.busyTimeoutMs);
        // The new temporary file is empty, which SQLite accepts as a database without tables.
        openFile(to, temporary->fileName(), SQLITE_OPEN_READWRITE, settings.busyTimeoutMs);
        copyPages(to, from,
                  QStringLiteral("No se ha podido copiar la base de datos %1.").arg(catalog));
    }
    placeFile(*temporary, file);
}

// Writes into the existing catalog file instead of swapping it, so connections already open on it
// stay on the right file.
void restoreSqlite(const ConnectionSettings &settings, const QString &catalog, const QString &file)
{
    const QString target = sqliteFile(settings, catalog);
    if (!QFileInfo::exists(target)) {
        throw fallo(QStringLiteral("La base de datos %1 no existe.").arg(catalog));
    }
    Handle from;
    // Opening does not yet read the file's header; the query that follows forces that.
    openFile(from, file, SQLITE_OPEN_READONLY, settings.busyTimeoutMs);
    // A file that is no database is refused before the catalog is touched.
    if (sqlite3_exec(from.db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        throw fallo(QStringLiteral("El archivo %1 no es una copia de seguridad válida.")
                        .arg(QDir::toNativeSeparators(file)),
                    QString::fromUtf8(sqlite3_errmsg(from.db)));
    }
    Handle to;
    openFile(to, target, SQLITE_OPEN_READWRITE, settings.busyTimeoutMs);
    copyPages(to, from,
              QStringLiteral("No se ha podido restaurar la base de datos %1.").arg(catalog));
}

// --- PostgreSQL --------------------------------------------------------------------------------

QString program(const QString &name)
{
    // The search path wins. Otherwise the versioned folders are tried in reverse name order, 16
    // before 15, until one holds the program, since a folder may lack some of them.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        const QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql"))
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString &version : versions) {
            const QString candidate =
                QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
            if (QFileInfo(candidate).isExecutable()) {
                path = candidate;
                break;
            }
        }
    }
    if (path.isEmpty()) {
        throw fallo(QStringLiteral("No se encuentra el programa %1 de PostgreSQL.").arg(name));
    }
    return path;
}

// Runs a PostgreSQL client program to its end; its output when it succeeds.
QByteArray run(const ConnectionSettings &settings, const QString &name,
               const QStringList &arguments, const QString &what)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a password the variable is left as inherited, and libpq can still use its other
    // sources, such as a password file.
    if (!settings.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), settings.password);
    if (settings.connectTimeoutSeconds > 0) {
        environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"),
                           QString::number(settings.connectTimeoutSeconds));
    }
    process.setProcessEnvironment(environment);
    process.start(program(name), arguments);
    // -1 waits without a time limit, as a dump may take long. The exit status and code mean
    // something only after the program has finished, hence the order of the tests.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Empty when the program did not start; the message is then just the caller's sentence.
        const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw fallo(what + (text.isEmpty() ? QString() : QStringLiteral(" ") + text), text);
    }
    return process.readAllStandardOutput();
}

void backupPostgres(const ConnectionSettings &settings, const QString &catalog, const QString &file)
{
    auto temporary = temporaryBeside(file);
    // Here a catalog is a schema in lower case: Ventas is dumped with --schema=ventas. Owners and
    // grants are left out, so restored objects belong to the role that restores them.
    run(settings, QStringLiteral("pg_dump"),
        {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
         QStringLiteral("--no-privileges"), QStringLiteral("--schema=") + catalog.toLower(),
         QStringLiteral("--file=") + temporary->fileName(),
         QStringLiteral("--dbname=") + settings.server},
        QStringLiteral("No se ha podido copiar la base de datos %1.").arg(catalog));
    placeFile(*temporary, file);
}

// Runs three programs in turn: pg_restore lists the dump, pg_restore turns it into a script, and
// psql plays that script. The first two are given no database, so a bad file is refused before the
// server is touched.
void restorePostgres(const ConnectionSettings &settings, const QString &catalog,
                     const QString &file)
{
    const QString schema = catalog.toLower();
    const QString invalid = QStringLiteral("El archivo %1 no es una copia de seguridad válida.")
                                .arg(QDir::toNativeSeparators(file));
    // The dump must hold exactly this catalog's schema.
    const QString list = QString::fromUtf8(
        run(settings, QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, invalid));
    bool found = false;
    for (const QString &line : list.split(u'\n')) {
        if (line.startsWith(u';'))
            continue;
        const QStringList parts = line.simplified().split(u' ');
        // "5; 2615 16385 SCHEMA - name owner"
        const qsizetype at = parts.indexOf(QStringLiteral("SCHEMA"));
        // For "5; 2615 16385 SCHEMA - ventas ana" the word is at 3, the dash at 4 and the name at
        // 5. The dash rules out lines such as "COMMENT - SCHEMA ventas". value() gives an empty
        // string past the end, so short lines do not match.
        if (at >= 0 && parts.value(at + 1) == QLatin1String("-")) {
            if (parts.value(at + 2) != schema) {
                throw fallo(QStringLiteral("La copia de seguridad %1 es de la base de datos %2 y "
                                           "no se puede restaurar en %3.")
                                .arg(QDir::toNativeSeparators(file), parts.value(at + 2).toUpper(),
                                     catalog));
            }
            // The loop goes on, so a second schema of another name is still refused.
            found = true;
        }
    }
    if (!found)
        throw fallo(invalid);

    QTemporaryFile script;
    if (!script.open()) {
        throw fallo(
            QStringLiteral("No se puede crear un archivo temporal: %1.").arg(script.errorString()));
    }
    script.close();
    run(settings, QStringLiteral("pg_restore"),
        {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
         QStringLiteral("--file=") + script.fileName(), file},
        invalid);
    // psql carries out the command and the file in the order given, so the old schema is gone
    // before the script creates it again. --no-psqlrc keeps a user's startup file from changing
    // the run.
    run(settings, QStringLiteral("psql"),
        {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--set"),
         QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("--single-transaction"),
         QStringLiteral("--command=DROP SCHEMA IF EXISTS \"") + schema +
             QStringLiteral("\" CASCADE"),
         QStringLiteral("--file=") + script.fileName(),
         QStringLiteral("--dbname=") + settings.server},
        QStringLiteral("No se ha podido restaurar la base de datos %1.").arg(catalog));
}

} // namespace catalog_backup

void backupCatalog(const ConnectionSettings &settings, const QString &catalog, const QString &file)
{
    // Checked first because the name becomes part of file paths, program arguments and SQL.
    checkCatalogName(catalog);
    if (settings.engine == Engine::SQLite)
        catalog_backup::backupSqlite(settings, catalog, file);
    else
        catalog_backup::backupPostgres(settings, catalog, file);
}

void restoreCatalog(const ConnectionSettings &settings, const QString &catalog, const QString &file)
{
    checkCatalogName(catalog);
    // Also refuses a folder, with a clearer message than the engines would give.
    if (!QFileInfo(file).isFile()) {
        throw catalog_backup::fallo(QStringLiteral("No existe el archivo de copia de seguridad %1.")
                                        .arg(QDir::toNativeSeparators(file)));
    }
    if (settings.engine == Engine::SQLite)
        catalog_backup::restoreSqlite(settings, catalog, file);
    else
        catalog_backup::restorePostgres(settings, catalog, file);
}

} // namespace plat::sql
