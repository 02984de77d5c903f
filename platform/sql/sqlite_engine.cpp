// SQLite: a catalog is the file <folder>/<CATALOG>.sqlite; other catalogs are attached on demand.

#include "engine.h"
#include "extra_functions.h"
#include "number_array.h"
#include "sql_error.h"
#include "sqlite_catalog.h"
#include "sqlite_functions.h"
#include "values.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

namespace plat::sql {

namespace sqlite_engine {

constexpr int kSqliteStatementCacheLimit = 512;

QString errorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The words of a SQL Server error for an engine failure.
SqlError failure(sqlite3 *db, int code)
{
    const QString text = errorText(db);
    const int primary = code & 0xff;
    static const QRegularExpression noTable(QStringLiteral("no such table: (?:\\w+\\.)?(\\S+)"));
    static const QRegularExpression noColumn(QStringLiteral("no such column: (\\S+)"));
    static const QRegularExpression uniqueFailed(
        QStringLiteral("(?:UNIQUE|PRIMARY KEY) constraint failed: \"?([^.\"]+)"));
    if (const auto m = noTable.match(text); m.hasMatch())
        return SqlError::missingTable(m.captured(1), text);
    if (primary == SQLITE_CONSTRAINT &&
        (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)) {
        const QString table = uniqueFailed.match(text).captured(1);
        return SqlError(SqlError::Kind::DuplicateKey,
                        QStringLiteral("Violation of PRIMARY KEY constraint '%1_Clave1'. Cannot "
                                       "insert duplicate key in object 'dbo.%1'. Key violation.")
                            .arg(table),
                        text);
    }
    // The layer interrupts a statement only when it runs past its command time-out.
    if (primary == SQLITE_INTERRUPT)
        return timeoutError(text);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        return SqlError(SqlError::Kind::Busy,
                        QStringLiteral("Lock request time out period exceeded. La base de datos "
                                       "está ocupada por otro puesto."),
                        text);
    }
    if (primary == SQLITE_CANTOPEN)
        return unreachableError(text);
    if (primary == SQLITE_FULL)
        return fullError(text);
    // A text or blob longer than the connection's value limit (valueLimitBytes).
    if (primary == SQLITE_TOOBIG)
        return valueTooLongError(text);
    // Only the authorizer of a read-only connection refuses statements; a function it refuses
    // comes as a plain error, told by its words alone.
    if (primary == SQLITE_AUTH || primary == SQLITE_READONLY ||
        text.startsWith(QLatin1String("not authorized to use function"))) {
        return SqlError(SqlError::Kind::Denied,
                        QStringLiteral("The permission was denied. La conexión no permite esta "
                                       "sentencia: %1")
                            .arg(text),
                        text);
    }
    if (primary == SQLITE_NOTADB || primary == SQLITE_PERM) {
        return SqlError(SqlError::Kind::Login,
                        QStringLiteral("Cannot open database. Login failed for user. %1").arg(text),
                        text);
    }
    if (const auto m = noColumn.match(text); m.hasMatch()) {
        return SqlError(
            SqlError::Kind::Other,
            QStringLiteral("El nombre de columna '%1' no es válido.").arg(m.captured(1)), text);
    }
    if (text.contains(QLatin1String("syntax error")) ||
        text.contains(QLatin1String("incomplete input"))) {
        return SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax: %1.").arg(text),
                        text);
    }
    return SqlError(SqlError::Kind::Other, text, text);
}

// The data folder and the catalogs hold the company's data: only the user who runs the program
// may read them. A folder made here is 0700 and a catalog's file 0600, whatever the umask; SQLite
// gives its -wal and -shm files the mode of their catalog's file. Folders and files that exist
// are left as they are (a site may share them on purpose).
bool makePrivateFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
}

void createPrivateFile(const QString &file)
{
    const int descriptor = ::open(QFile::encodeName(file).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return; // it exists already, or SQLite's own opening tells what is wrong
    ::fchmod(descriptor, S_IRUSR | S_IWUSR);
    ::close(descriptor);
}

// The failure with the statement that caused it, kept apart from its message.
SqlError statementError(sqlite3 *db, int code, const QString &statement)
{
    return SqlError(failure(db, code), statement);
}

class SqliteConnection final : public EngineConnection
{
public:
    ~SqliteConnection() override { close(); }

    Dialect dialect() const override { return Dialect::SQLite; }

    void open(const ConnectionSettings &settings) override
    {
        m_settings = settings;
        makePrivateFolder(settings.folder);
        const bool master =
            settings.catalog.isEmpty() ||
            settings.catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
        if (!master && !catalogExists(settings.catalog)) {
            throw missingDatabaseError(settings.catalog);
        }
        openMain(master ? QString() : settings.catalog);
    }

    void close() override
    {
        closeDatabase();
        for (const int descriptor : std::as_const(m_locks))
            ::close(descriptor); // also ends its flock
        m_locks.clear();
    }

    void closeDatabase()
    {
        if (!m_db)
            return;
        for (sqlite3_stmt *stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
        m_statements.clear();
        m_catalog.reset();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_attached.clear();
    }

    bool isOpen() const override { return m_db != nullptr; }

    bool catalogExists(const QString &catalog) override
    {
        return QFileInfo::exists(fileOf(catalog));
    }

    void createCatalog(const QString &catalog) override
    {
        sqlite3 *db = nullptr;
        makePrivateFolder(m_settings.folder);
        createPrivateFile(fileOf(catalog));
        const QByteArray path = fileOf(catalog).toUtf8();
        const int rc = sqlite3_open_v2(path.constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const SqlError error = statementError(db, rc, QString());
            sqlite3_close_v2(db);
            throw error;
        }
        // WAL is a property of the file: set it once here.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }

    void useCatalog(const QString &catalog) override
    {
        if (!catalog.isEmpty() && !catalogExists(catalog)) {
            throw SqlError(SqlError::Kind::Other,
                           QStringLiteral("Database '%1' does not exist. Make sure that the name "
                                          "is entered correctly.")
                               .arg(catalog));
        }
        closeDatabase(); // the named locks stay
        openMain(catalog);
    }

    void dropCatalog(const QString &catalog) override
    {
        const QString key = catalog.toUpper();
        if (m_attached.contains(key)) {
            const QByteArray sql = "DETACH DATABASE \"" + catalog.toUtf8() + "\"";
            exec(sql.constData());
            m_attached.remove(key);
        }
        const QString file = fileOf(catalog);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
    }

    // The text of a caller's statement as it runs here, with what it needs made ready: the
    // extra functions registered since, the catalogs it names attached.
    QString callersText(const TranslatedStatement &statement, const Translation &translation)
    {
        if (m_db && extraFunctionsGeneration() != m_extraGeneration)
            installExtraFunctions();
        attachCatalogs(translation.catalogs);
        return statement.containsLookups.empty() ? statement.text
                                                 : textWithContainsLookups(statement);
    }

    void run(const TranslatedStatement &statement, const Translation &translation,
             const QVariantList &params, Result &result) override
    {
        const QString text = callersText(statement, translation);
        // The caller's statement, prepared (again, when the schema changed) while it steps.
        const QScopedValueRollback<bool> callers(m_callersStatement, true);
        sqlite3_stmt *stmt = prepare(text);
        bindAll(stmt, params, text);
        // The columns are read after the first step: a cached statement whose tables changed
        // since it was prepared ("SELECT *" after DROP and CREATE) is prepared again there.
        int rc = sqlite3_step(stmt);
        const int columns = sqlite3_column_count(stmt);
        std::vector<QMetaType> types;
        if (columns > 0) {
            result.columns.resize(size_t(columns));
            types.resize(size_t(columns));
            for (int i = 0; i < columns; ++i)
                describeColumn(stmt, i, result.columns[size_t(i)]);
        }
        // Rows are read in blocks and moved once into the result at the end: growing one vector
        // of a million values by doubling costs more than reading them.
        constexpr size_t kBlockRows = 4096;
        std::vector<std::vector<QVariant>> blocks;
        size_t total = 0;
        const size_t limit = m_settings.rowLimit > 0 ? size_t(m_settings.rowLimit) : SIZE_MAX;
        size_t rows = 0;
        bool cut = false;
        // The bytes kept so far, counted before a row is read: a row past the limit is never
        // converted.
        qint64 bytesLeft = m_settings.resultByteLimit;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            if (rows == limit) {
                cut = true;
                break;
            }
            if (m_settings.resultByteLimit > 0) {
                bytesLeft -= rowBytes(stmt, columns);
                if (bytesLeft < 0) {
                    cut = true;
                    result.truncated = true;
                    break;
                }
            }
            ++rows;
            if (blocks.empty() ||
                blocks.back().size() + size_t(columns) > blocks.back().capacity()) {
                blocks.emplace_back();
                blocks.back().reserve(kBlockRows * size_t(columns));
            }
            std::vector<QVariant> &block = blocks.back();
            for (int i = 0; i < columns; ++i)
                block.push_back(readValue(stmt, i, result.columns[size_t(i)]));
            total += size_t(columns);
        }
        if (blocks.size() == 1 && result.values.empty()) {
            result.values = std::move(blocks.front());
        } else if (!blocks.empty()) {
            result.values.reserve(result.values.size() + total);
            for (std::vector<QVariant> &block : blocks) {
                std::move(block.begin(), block.end(), std::back_inserter(result.values));
                std::vector<QVariant>().swap(block);
            }
        }
        if (rc != SQLITE_DONE && !cut) {
            const SqlError error = engineError(text);
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            throw error;
        }
        // A sort ended early by the stop (CI_AI compared by bytes): what it made is not the
        // statement's answer.
        if (m_stopAnswered) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            throw SqlError(timeoutError(QStringLiteral("interrupted")), text);
        }
        if (columns == 0 && changesRows(text))
            result.rowsAffected = sqlite3_changes64(m_db);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    // A row of the statement being stepped: each value read from the engine as it is asked for.
    // A date-time column keeps its last text and value: rows read in order of a date repeat it.
    class SteppedRow final : public RowView
    {
    public:
        explicit SteppedRow(sqlite3_stmt *Stmt)
            : m_stmt(Stmt)
            , m_columns(sqlite3_column_count(Stmt))
            , m_dateTimes(m_columns)
        {}
        int columnCount() const override { return m_columns; }
        bool isNull(int column) const override
        {
            return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
        }
        qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }
        double number(int column) const override { return sqlite3_column_double(m_stmt, column); }
        QString text(int column) const override
        {
            const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            return utf8 ? QString::fromUtf8(utf8, sqlite3_column_bytes(m_stmt, column)) : QString();
        }
        DateTime dateTime(int column) const override
        {
            if (column < 0 || column >= m_columns ||
                sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
                return DateTime();
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            const int size = sqlite3_column_bytes(m_stmt, column);
            return m_dateTimes.read(column, bytes, size, [&] {
                DateTime value;
                if (!parseDateTimeText(QLatin1StringView(bytes, size), value))
                    value = DateTime();
                return value;
            });
        }

    private:
        sqlite3_stmt *const m_stmt;
        const int m_columns;
        mutable RepeatedDateTimes m_dateTimes;
    };

    void visitRows(const TranslatedStatement &statement, const Translation &translation,
                   const QVariantList &params, const RowVisitor &visit) override
    {
        const QString text = callersText(statement, translation);
        const QScopedValueRollback<bool> callers(m_callersStatement, true);
        sqlite3_stmt *stmt = prepare(text);
        // Out of the cache while it steps: a statement that `visit` runs on this connection may
        // fill the cache, which then finalizes what it holds, or run the same text, which would
        // reset it. Back in the cache at the end, unless one for the same text came meanwhile.
        m_statements.remove(text);
        const auto ended = qScopeGuard([&] {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (m_statements.contains(text))
                sqlite3_finalize(stmt);
            else
                m_statements.insert(text, stmt);
        });
        bindAll(stmt, params, text);
        int rc = SQLITE_ROW;
        const SteppedRow row(stmt);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!visit(row))
                return;
        }
        if (rc != SQLITE_DONE)
            throw engineError(text);
        if (m_stopAnswered)
            throw SqlError(timeoutError(QStringLiteral("interrupted")), text);
    }

    void tableCreated(const TableDefinition &) override {}

    // A contains index is an FTS5 table of trigrams over duv_fold of the row text (the same fold
    // that like() applies), one row per row of the table under the same rowid, kept by three
    // triggers on the table. It is named after the table and the row text, so that it serves
    // exactly the searches over that text; it and its triggers exist together, or the searches
    // do not use it (a table dropped and made again keeps no triggers). Rowids hold: the
    // program never runs VACUUM, and SQLite's keeps the rowids of a table that has an index,
    // which is why a table without one gets no contains index.
    bool createContainsIndex(const QString &table, const QString &rowText) override
    {
        const std::optional<TableDefinition> definition = m_catalog->table(table);
        if (!definition || definition->indexes.empty() || m_settings.readOnly)
            return false;
        for (const ColumnDefinition &c : definition->columns) {
            for (const char *own : {"rowid", "oid", "_rowid_"}) {
                if (c.name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
                    return false;
            }
        }
        const QString name = containsIndexName(definition->name, rowText);
        if (containsIndexComplete(definition->name, name))
            return true;
        const QByteArray index = quoted(name);
        const QByteArray target = quoted(definition->name);
        const QByteArray folded = "duv_fold(" + rowText.toUtf8() + ")";
        const QByteArray fill =
            "INSERT INTO " + index + "(rowid, texto) SELECT rowid, " + folded + " FROM " + target;
        // Building it reads the whole table: the command time-out is for the searches.
        const int timeout = m_timeoutSeconds;
        setCommandTimeout(0);
        exec("BEGIN IMMEDIATE");
        try {
            // Another row text's index on this table, or what an index of a dropped table of
            // the same name left: one index per table, so that each write keeps one.
            for (const QStringList &row :
                 sqliteRows("SELECT name FROM main.sqlite_master WHERE type = 'table' AND "
                            "sql LIKE 'CREATE VIRTUAL TABLE%' AND substr(name, 1, ?2) = ?1",
                            {containsIndexPrefix(definition->name),
                             QString::number(containsIndexPrefix(definition->name).size())})) {
                dropContainsIndex(definition->name, row.at(0));
            }
            exec("CREATE VIRTUAL TABLE " + index +
                 " USING fts5(texto, tokenize = 'trigram case_sensitive 1')");
            exec(fill);
            // A row's text is read back through its rowid, so that the text is the same
            // expression as in the searches; the old entry goes first, whatever wrote it.
            const QByteArray remove = "DELETE FROM " + index + " WHERE rowid = OLD.rowid; ";
            const QByteArray add = "DELETE FROM " + index + " WHERE rowid = NEW.rowid; " + fill +
                                   " WHERE rowid = NEW.rowid; ";
            exec("CREATE TRIGGER " + quoted(name + QStringLiteral("_i")) + " AFTER INSERT ON " +
                 target + " BEGIN " + add + "END");
            exec("CREATE TRIGGER " + quoted(name + QStringLiteral("_u")) + " AFTER UPDATE ON " +
                 target + " BEGIN " + remove + add + "END");
            exec("CREATE TRIGGER " + quoted(name + QStringLiteral("_d")) + " AFTER DELETE ON " +
                 target + " BEGIN " + remove + "END");
            exec("COMMIT");
        } catch (const SqlError &) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            setCommandTimeout(timeout);
            throw;
        }
        setCommandTimeout(timeout);
        return true;
    }

    QString containsIndex(const QString &table, const QString &rowText) override
    {
        if (m_settings.readOnly)
            return QString();
        const QString name = containsIndexName(table, rowText);
        return containsIndexComplete(table, name) ? name : QString();
    }

    void begin(Isolation) override
    {
        // IMMEDIATE takes the write lock at once (waiting up to the busy time-out), so two
        // writers never deadlock upgrading read locks. SQLite's isolation is serializable.
        exec("BEGIN IMMEDIATE");
    }
    void commit() override { exec("COMMIT"); }
    void rollback() override
    {
        if (!sqlite3_get_autocommit(m_db))
            exec("ROLLBACK");
    }

    void setCommandTimeout(int seconds) override
    {
        m_timeoutSeconds = seconds;
        installProgressHandler();
    }

    Catalog &catalog() override { return *m_catalog; }

    // A named lock is an exclusive flock on "<CATALOG>.locks/<hash of the name>.lock" beside the
    // catalog's file, held while the file stays open; the system ends it with the process.
    bool tryLock(const QString &catalog, const QString &name, int waitMs) override
    {
        const QString key = lockKey(catalog, name);
        const QString folder =
            QDir(m_settings.folder)
                .filePath((catalog.isEmpty() ? QStringLiteral("MASTER") : catalog.toUpper()) +
                          QStringLiteral(".locks"));
        if (!makePrivateFolder(folder)) {
            throw SqlError(
                SqlError::Kind::Other,
                QStringLiteral("No se puede crear la carpeta de bloqueos %1.").arg(folder));
        }
        const QString file = QDir(folder).filePath(
            QString::fromLatin1(
                QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex()) +
            QStringLiteral(".lock"));
        const int descriptor =
            ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            throw SqlError(SqlError::Kind::Other,
                           QStringLiteral("No se puede abrir el archivo de bloqueo %1.").arg(file));
        }
        const QDeadlineTimer deadline(std::max(0, waitMs));
        int delayMs = 2;
        while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(descriptor);
                throw SqlError(SqlError::Kind::Other,
                               QStringLiteral("No se puede bloquear el archivo %1.").arg(file));
            }
            if (deadline.hasExpired()) {
                ::close(descriptor);
                return false;
            }
            QThread::msleep(ulong(std::min<qint64>(delayMs, deadline.remainingTime())));
            delayMs = std::min(delayMs * 2, 50);
        }
        m_locks.insert(key, descriptor);
        return true;
    }

    // A transaction here is the catalog's only writer from its BEGIN IMMEDIATE: its turn is
    // taken already.
    void lockForTransaction(const QString &, const QString &) override {}

    void unlock(const QString &catalog, const QString &name) override
    {
        const auto it = m_locks.find(lockKey(catalog, name));
        if (it == m_locks.end())
            return;
        ::close(*it);
        m_locks.erase(it);
    }

private:
    static QByteArray quoted(const QString &name)
    {
        return '"' + QString(name).replace(u'"', QLatin1String("\"\"")).toUtf8() + '"';
    }

    // "duv_contiene_<table>_": the catalog does not show the tables named so.
    static QString containsIndexPrefix(const QString &table)
    {
        return QStringLiteral("duv_contiene_") + table.toLower() + u'_';
    }

    static QString containsIndexName(const QString &table, const QString &rowText)
    {
        return containsIndexPrefix(table) +
               QString::fromLatin1(
                   QCryptographicHash::hash(rowText.toUtf8(), QCryptographicHash::Sha1)
                       .toHex()
                       .left(12));
    }

    // The index table and its three triggers on `table`.
    bool containsIndexComplete(const QString &table, const QString &name)
    {
        const auto rows = sqliteRows(
            "SELECT count(*) FROM main.sqlite_master WHERE (type = 'table' AND name = ?1) OR "
            "(type = 'trigger' AND lower(tbl_name) = lower(?2) AND name IN (?1 || '_i', "
            "?1 || '_u', ?1 || '_d'))",
            {name, table});
        return !rows.empty() && rows.front().value(0) == QLatin1String("4");
    }

    void dropContainsIndex(const QString &table, const QString &name)
    {
        for (const char *suffix : {"_i", "_u", "_d"})
            exec("DROP TRIGGER IF EXISTS " + quoted(name + QLatin1String(suffix)));
        exec("DROP TABLE IF EXISTS " + quoted(name));
    }

    // The statement with each contains-index look-up that does not pay replaced by "1": the
    // LIKE beside it finds the same rows. Reading the rows the index names costs about ten
    // times a row read in key order (a seek, the match, a sort), and a window of w rows read
    // in key order reads about w * n / m rows of n when m hold the word: below about twice
    // the square root of n named rows the index is the cheaper way. A look-up whose index
    // cannot be asked (gone meanwhile) is dropped the same way.
    QString textWithContainsLookups(const TranslatedStatement &statement)
    {
        QString text = statement.text;
        for (const ContainsLookup &lookup : statement.containsLookups) {
            bool pays = false;
            try {
                const auto rows = sqliteRows("SELECT max(rowid) FROM " + quoted(lookup.table), {});
                const double n = rows.empty() ? 0.0 : rows.front().value(0).toDouble();
                const qint64 limit = std::max<qint64>(200, qint64(2.0 * std::sqrt(n)));
                const QByteArray index = quoted(lookup.index);
                const auto named =
                    sqliteRows("SELECT count(*) FROM (SELECT 1 FROM " + index + " WHERE " + index +
                                   " MATCH ?1 LIMIT " + QByteArray::number(limit) + ")",
                               {lookup.query});
                pays = !named.empty() && named.front().value(0).toLongLong() < limit;
            } catch (const SqlError &) {
                pays = false;
            }
            if (!pays)
                text.replace(lookup.condition, QStringLiteral("1"));
        }
        return text;
    }

    // Rows of a statement of the layer's own, with text parameters, as texts (NULL as empty).
    std::vector<QStringList> sqliteRows(const QByteArray &sql, const QStringList &params)
    {
        sqlite3_stmt *stmt = prepare(QString::fromUtf8(sql));
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray utf8 = params.at(i).toUtf8();
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        std::vector<QStringList> rows;
        const int columns = sqlite3_column_count(stmt);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                row.append(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
            }
            rows.push_back(row);
        }
        if (rc != SQLITE_DONE) {
            const SqlError error = engineError(QString::fromUtf8(sql));
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            throw error;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rows;
    }
    std::vector<QStringList> sqliteRows(const char *sql, const QStringList &params)
    {
        return sqliteRows(QByteArray(sql), params);
    }

    void exec(const QByteArray &sql) { exec(sql.constData()); }

    static QString lockKey(const QString &catalog, const QString &name)
    {
        return catalog.toUpper() + u'\x1f' + name;
    }

    QString fileOf(const QString &catalog) const
    {
        return QDir(m_settings.folder).filePath(catalog.toUpper() + QStringLiteral(".sqlite"));
    }

    void openMain(const QString &catalog)
    {
        const QByteArray path =
            catalog.isEmpty() ? QByteArray(":memory:") : fileOf(catalog).toUtf8();
        const int access = m_settings.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        const int rc =
            sqlite3_open_v2(path.constData(), &m_db, access | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const SqlError error = statementError(m_db, rc, QString());
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw error;
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_handler(m_db, &SqliteConnection::onBusy, this);
        if (!m_settings.readOnly) {
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=FULL");
        }
        exec("PRAGMA foreign_keys=OFF");
        // Functions are registered in C and the catalog views are temporary views: both belong
        // to the connection, not to the file, so there is no installed version to look for.
        installSqliteFunctions(m_db, &m_stop);
        installExtraFunctions();
        installSqliteCatalogViews(m_db);
        m_catalog = makeSqliteCatalog(m_db);
        installProgressHandler();
        // After the connection's own views, whose texts are long.
        if (m_settings.valueLimitBytes > 0)
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_settings.valueLimitBytes);
        // Last: the connection's own views above were made before it may only read.
        if (m_settings.readOnly)
            sqlite3_set_authorizer(m_db, &SqliteConnection::onAuthorize, this);
    }

    // The authorizer of a read-only connection: a statement may read tables and views (not the
    // hidden columns), call functions (not load_extension) and ask the schema's read-only
    // pragmas; everything else is refused as the statement is prepared.
    static int onAuthorize(void *self, int action, const char *first, const char *second,
                           const char *database, const char *)
    {
        const auto *c = static_cast<const SqliteConnection *>(self);
        if (const int narrower = authorizeUnwritten(c, action, first, second, database);
            narrower >= 0)
            return narrower;
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            if (c->m_settings.hiddenColumn && first && second &&
                c->m_settings.hiddenColumn(QString::fromUtf8(first), QString::fromUtf8(second)))
                return SQLITE_DENY;
            // A contains index holds the folded text of every column it was made over.
            if (c->m_settings.hiddenColumn && first && qstrnicmp(first, "duv_contiene_", 13) == 0)
                return SQLITE_DENY;
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            return second && qstricmp(second, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_PRAGMA: {
            // Only the pragmas that read the schema, as statements or as table functions
            // (whose argument comes as the second text).
            static const QSet<QByteArray> reading = {
                "table_info",    "table_xinfo",      "index_list",    "index_info",
                "index_xinfo",   "foreign_key_list", "database_list", "collation_list",
                "function_list", "pragma_list"};
            if (!first)
                return SQLITE_DENY;
            return reading.contains(QByteArray(first).toLower()) ? SQLITE_OK : SQLITE_DENY;
        }
        case SQLITE_UPDATE:
            // SQLite asks this of its own schema table while it reads the schema through the
            // pragma functions of the catalog's views; the file is read-only and no pragma can
            // make the schema writable, so nothing is written there.
            if (first && (qstricmp(first, "sqlite_master") == 0 ||
                          qstricmp(first, "sqlite_temp_master") == 0))
                return SQLITE_OK;
            return SQLITE_DENY;
        default:
            return SQLITE_DENY;
        }
    }

    // The narrower rules of a caller's statement when the settings name the functions it may
    // call (allowedFunction, for statements nobody in the program wrote): no function beyond
    // them, no pragma, and no table but the catalog's own (not sqlite_* nor the engine's
    // eponymous views of its pages and statements, nothing of the temporary schema, where
    // the layer's catalog views tell the schema, the data folder, the host and the process).
    // -1 where the general rules of onAuthorize decide.
    static int authorizeUnwritten(const SqliteConnection *c, int action, const char *first,
                                  const char *second, const char *database)
    {
        if (!c->m_settings.allowedFunction || !c->m_callersStatement)
            return -1;
        switch (action) {
        case SQLITE_FUNCTION:
            return second && c->m_settings.allowedFunction(QString::fromUtf8(second)) ? SQLITE_OK
                                                                                      : SQLITE_DENY;
        case SQLITE_PRAGMA:
            return SQLITE_DENY;
        case SQLITE_READ:
            // A table read without its columns (count(*)) comes without its database.
            if (database && qstricmp(database, "main") != 0)
                return SQLITE_DENY;
            // SQLite reads the schema table's rowid itself when it connects a module's
            // table function; its text stays out of reach.
            if (first && second && qstricmp(first, "sqlite_master") == 0 &&
                qstricmp(second, "rowid") == 0)
                return -1;
            if (first && (qstrnicmp(first, "sqlite_", 7) == 0 || qstricmp(first, "dbstat") == 0))
                return SQLITE_DENY;
            return -1;
        default:
            return -1;
        }
    }

    // The modules' functions registered so far (extra_functions.h); run again when the list
    // changes while the connection is open.
    void installExtraFunctions()
    {
        const std::uint64_t generation = extraFunctionsGeneration();
        installExtraSqliteFunctions(m_db);
        m_extraGeneration = generation;
    }

    void installProgressHandler()
    {
        if (!m_db)
            return;
        if (m_timeoutSeconds <= 0) {
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            return;
        }
        sqlite3_progress_handler(m_db, 10000, &SqliteConnection::onProgress, this);
    }

    static int onProgress(void *self)
    {
        // The command time-out: interrupts a statement that runs too long.
        return static_cast<const SqliteConnection *>(self)->pastCommandTimeout();
    }

    // Whether the statement has run past the command time-out. Its clock starts as it is
    // prepared (see prepare()).
    bool pastCommandTimeout() const
    {
        return m_timeoutSeconds > 0 && m_timer.isValid() &&
               m_timer.elapsed() > qint64(m_timeoutSeconds) * 1000;
    }

    // A statement waiting for a file that another connection writes: it waits as long as
    // busyTimeoutMs says (then fails as busy), but no longer than its command time-out allows
    // (then fails as timed out), as a lock wait counts in SQL Server's command time-out.
    static int onBusy(void *self, int count)
    {
        static constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        auto *c = static_cast<SqliteConnection *>(self);
        if (count == 0)
            c->m_busyWait.start();
        qint64 left = qint64(c->m_settings.busyTimeoutMs) - c->m_busyWait.elapsed();
        if (c->m_timeoutSeconds > 0 && c->m_timer.isValid()) {
            const qint64 commandLeft = qint64(c->m_timeoutSeconds) * 1000 - c->m_timer.elapsed();
            if (commandLeft <= 0) {
                c->m_timedOut = true;
                return 0;
            }
            left = std::min(left, commandLeft);
        }
        if (left <= 0)
            return 0;
        const int delay = kDelaysMs[std::min<size_t>(size_t(count), std::size(kDelaysMs) - 1)];
        sqlite3_sleep(int(std::min<qint64>(delay, left)));
        return 1;
    }

    // The statement clock: the command time-out counts from here.
    void startStatement()
    {
        m_timer.start();
        m_timedOut = false;
        m_stopAnswered = false;
    }

    SqlError engineError(const QString &statement) const
    {
        const int code = sqlite3_extended_errcode(m_db);
        const int primary = code & 0xff;
        if (m_timedOut && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED))
            return timeoutError(errorText(m_db));
        return statementError(m_db, code, statement);
    }

    void exec(const char *sql)
    {
        startStatement();
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            throw engineError(QString::fromLatin1(sql));
    }

    void attachCatalogs(const QStringList &catalogs)
    {
        for (const QString &catalog : catalogs) {
            const QString key = catalog.toUpper();
            if (m_attached.contains(key))
                continue;
            if (!catalogExists(catalog)) {
                throw SqlError(SqlError::Kind::Other,
                               QStringLiteral("Database '%1' does not exist. Make sure that the "
                                              "name is entered correctly.")
                                   .arg(catalog));
            }
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS ?2", -1, &stmt, nullptr);
            const QByteArray file = fileOf(catalog).toUtf8();
            const QByteArray name = catalog.toUtf8();
            sqlite3_bind_text(stmt, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) {
                throw SqlError(SqlError::Kind::Other,
                               QStringLiteral("No se puede abrir la base de datos %1: %2")
                                   .arg(catalog, errorText(m_db)),
                               errorText(m_db));
            }
            m_attached.insert(key);
        }
    }

    sqlite3_stmt *prepare(const QString &text)
    {
        startStatement();
        if (sqlite3_stmt *cached = m_statements.value(text))
            return cached;
        if (m_statements.size() >= kSqliteStatementCacheLimit) {
            for (sqlite3_stmt *stmt : std::as_const(m_statements))
                sqlite3_finalize(stmt);
            m_statements.clear();
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK)
            throw engineError(text);
        if (!stmt) // only blanks or comments
            throw SqlError(SqlError::Kind::Syntax, QStringLiteral("Sentencia SQL vacía."));
        m_statements.insert(text, stmt);
        return stmt;
    }

    void bindAll(sqlite3_stmt *stmt, const QVariantList &params, const QString &text)
    {
        const int expected = sqlite3_bind_parameter_count(stmt);
        for (int i = 0; i < params.size() && i < expected; ++i)
            bind(stmt, i + 1, params.at(i));
    }

    static void bind(sqlite3_stmt *stmt, int index, const QVariant &value)
    {
        if (value.isNull() || !value.isValid()) {
            sqlite3_bind_null(stmt, index);
            return;
        }
        DateTime dt;
        if (dateTimeOf(value, dt)) {
            const QByteArray text = dateTimeText(dt).toLatin1();
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, index, value.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_TRANSIENT);
            return;
        }
        default: {
            if (value.typeId() == qMetaTypeId<NumberArray>()) {
                const QByteArray text = value.value<NumberArray>().jsonText();
                sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
                return;
            }
            const QString text = value.toString();
            sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            return;
        }
        }
    }

    void describeColumn(sqlite3_stmt *stmt, int i, ResultColumn &column)
    {
        const QString written = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char *origin = sqlite3_column_origin_name(stmt, i);
        const QString declaredName = origin ? QString::fromUtf8(origin) : QString();
        column.name =
            (!declaredName.isEmpty() && declaredName.compare(written, Qt::CaseInsensitive) == 0)
                ? declaredName
                : written;
        if (const char *decl = sqlite3_column_decltype(stmt, i)) {
            ColumnDefinition definition;
            parseSqlType(QString::fromUtf8(decl), definition);
            column.sqlType = definition.type;
            column.type = metaTypeOfSqlType(definition.type);
        }
    }

    // What a row's values take as resultByteLimit counts them: a text's or a blob's bytes as
    // the engine holds them, eight for anything else.
    static qint64 rowBytes(sqlite3_stmt *stmt, int columns)
    {
        qint64 bytes = 0;
        for (int i = 0; i < columns; ++i) {
            const int storage = sqlite3_column_type(stmt, i);
            bytes += storage == SQLITE_TEXT || storage == SQLITE_BLOB
                         ? qint64(sqlite3_column_bytes(stmt, i))
                         : 8;
        }
        return bytes;
    }

    static QVariant readValue(sqlite3_stmt *stmt, int i, ResultColumn &column)
    {
        const int storage = sqlite3_column_type(stmt, i);
        const QMetaType type = column.type;
        if (storage == SQLITE_NULL)
            return QVariant(type.isValid() ? type : QMetaType::fromType<QString>());
        switch (type.id()) {
        case QMetaType::Int:
            return QVariant(int(sqlite3_column_int64(stmt, i)));
        case QMetaType::LongLong:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
        case QMetaType::Double:
            return QVariant(sqlite3_column_double(stmt, i));
        case QMetaType::Bool:
            return QVariant(sqlite3_column_int64(stmt, i) != 0);
        case QMetaType::QByteArray:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                       sqlite3_column_bytes(stmt, i)));
        case QMetaType::QString:
            return QVariant(QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt, i)),
                                    sqlite3_column_bytes16(stmt, i) / 2));
        default:
            break;
        }
        if (type == QMetaType::fromType<DateTime>()) {
            DateTime dt;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            if (parseDateTimeText(QLatin1StringView(text, sqlite3_column_bytes(stmt, i)), dt))
                return QVariant::fromValue(dt);
            return QVariant(QString::fromUtf8(text));
        }
        // An expression: typed by what the engine holds.
        switch (storage) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt, i);
            if (v >= INT_MIN && v <= INT_MAX)
                return QVariant(int(v));
            return QVariant(qlonglong(v));
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                       sqlite3_column_bytes(stmt, i)));
        default: {
            const QString text(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt, i)),
                               sqlite3_column_bytes16(stmt, i) / 2);
            DateTime dt;
            if (looksLikeStoredDateTime(text) && parseDateTimeText(text, dt))
                return QVariant::fromValue(dt);
            return QVariant(text);
        }
        }
    }

    static bool changesRows(const QString &text)
    {
        const QStringView t = QStringView(text).trimmed();
        return t.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ||
               t.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive) ||
               t.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive) ||
               t.startsWith(QLatin1String("REPLACE"), Qt::CaseInsensitive);
    }

    ConnectionSettings m_settings;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    QSet<QString> m_attached;
    std::unique_ptr<Catalog> m_catalog;
    std::uint64_t m_extraGeneration = 0;
    int m_timeoutSeconds = 0;
    QElapsedTimer m_timer;       // since the current statement started
    QElapsedTimer m_busyWait;    // since the current wait for a busy file started
    bool m_timedOut = false;     // the busy wait ended on the command time-out
    QHash<QString, int> m_locks; // named locks held: their files' descriptors
    // Asked by the layer's functions that one call can keep busy for long, and by CI_AI: the
    // progress handler never runs while a function or a sort does. Once it has said so, the
    // statement fails as timed out.
    bool m_stopAnswered = false;
    const StatementStop m_stop = [this] {
        if (!pastCommandTimeout())
            return false;
        m_stopAnswered = true;
        return true;
    };
    // A caller's statement is being prepared or run, not one of the layer's own.
    bool m_callersStatement = false;
};

} // namespace sqlite_engine

std::unique_ptr<EngineConnection> makeSqliteConnection()
{
    return std::make_unique<sqlite_engine::SqliteConnection>();
}

} // namespace plat::sql
