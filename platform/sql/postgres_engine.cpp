// PostgreSQL: one database holds every catalog as a schema; the connection's search_path is its
// catalog, then duv_sys (the layer's functions and catalog views).

#include "engine.h"
#include "extra_functions.h"
#include "identifiers.h"
#include "number_array.h"
#include "postgres_catalog.h"
#include "postgres_functions.h"
#include "postgres_reader_role.h"
#include "sql_error.h"
#include "sqlserver_types.h"
#include "values.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace plat::sql {

namespace postgres_engine {

// Prepared statements a session keeps on the server: statements written with their values as
// literals (each window of a table has its own text) would otherwise pile up there.
constexpr int kPostgresPreparedLimit = 512;

// How long a server has to answer the client's cancel of a statement before the client gives
// the session up (it is opened again before the next statement).
constexpr int kCancelGraceMs = 1000;

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

ResultPtr owned(PGresult *res)
{
    return ResultPtr(res, &PQclear);
}

// Type OIDs of the built-in types the layer reads.
enum : Oid {
    kPgBool = 16,
    kPgBytea = 17,
    kPgInt8 = 20,
    kPgInt2 = 21,
    kPgInt4 = 23,
    kPgText = 25,
    kPgOid = 26,
    kPgFloat4 = 700,
    kPgFloat8 = 701,
    kPgBpchar = 1042,
    kPgVarchar = 1043,
    kPgDate = 1082,
    kPgTime = 1083,
    kPgTimestamp = 1114,
    kPgTimestampTz = 1184,
    kPgNumeric = 1700,
};

QString quoteIdentifier(const QString &name)
{
    QString quoted = name.toLower();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

SqlError resultFailure(const PGresult *res, PGconn *conn)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlstate = state ? QString::fromLatin1(state) : QString();
    // The primary message alone: the full one quotes the statement ("LINE 1: ...") and the
    // key values, which stay out of messages.
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = QString::fromUtf8(primary ? primary
                                           : res   ? PQresultErrorMessage(res)
                                                   : PQerrorMessage(conn))
                             .trimmed();
    const auto field = [res](int code) {
        const char *v = res ? PQresultErrorField(res, code) : nullptr;
        return v ? QString::fromUtf8(v) : QString();
    };
    if (sqlstate == QLatin1String("42P01")) {
        static const QRegularExpression relation(
            QStringLiteral("relation \"(?:[^\".]+\\.)?([^\"]+)\""));
        const QString table = relation.match(text).captured(1);
        return SqlError::missingTable(table.isEmpty() ? text : table.toUpper(), text);
    }
    if (sqlstate == QLatin1String("23505")) {
        return SqlError(SqlError::Kind::DuplicateKey,
                        QStringLiteral("Violation of PRIMARY KEY constraint '%1'. Cannot insert "
                                       "duplicate key in object 'dbo.%2'. Key violation.")
                            .arg(field(PG_DIAG_CONSTRAINT_NAME), field(PG_DIAG_TABLE_NAME)),
                        text);
    }
    if (sqlstate == QLatin1String("40P01")) {
        return SqlError(SqlError::Kind::Deadlock,
                        QStringLiteral("Transaction was deadlocked on lock resources with another "
                                       "process and has been chosen as the deadlock victim. A "
                                       "deadlock was detected. Rerun the transaction."),
                        text);
    }
    if (sqlstate == QLatin1String("40001") || sqlstate == QLatin1String("55P03")) {
        return SqlError(SqlError::Kind::Busy,
                        QStringLiteral("Lock request time out period exceeded."), text);
    }
    // The statement time-out (the command time-out of the connection) stops it with 57014.
    if (sqlstate == QLatin1String("57014"))
        return timeoutError(text);
    if (sqlstate == QLatin1String("42703")) {
        static const QRegularExpression column(
            QStringLiteral("column \"?([^\" ]+)\"? does not exist"));
        return SqlError(SqlError::Kind::Other,
                        QStringLiteral("El nombre de columna '%1' no es válido.")
                            .arg(column.match(text).captured(1)),
                        text);
    }
    // 53100: disk_full; 54000 program_limit_exceeded is not a full disk.
    if (sqlstate == QLatin1String("53100"))
        return fullError(text);
    // A change in a READ ONLY transaction, or what the session's role has no right to.
    if (sqlstate == QLatin1String("25006") || sqlstate == QLatin1String("42501")) {
        return SqlError(SqlError::Kind::Denied,
                        QStringLiteral("The permission was denied. La conexión no permite esta "
                                       "sentencia: %1")
                            .arg(text),
                        text);
    }
    if (sqlstate.startsWith(QLatin1String("42")) && sqlstate != QLatin1String("42P07")) {
        return SqlError(SqlError::Kind::Syntax, QStringLiteral("Incorrect syntax: %1.").arg(text),
                        text);
    }
    if (sqlstate.startsWith(QLatin1String("28")) || sqlstate == QLatin1String("3D000")) {
        return SqlError(SqlError::Kind::Login,
                        QStringLiteral("El servidor ha rechazado la conexión. Login failed for "
                                       "user. %1")
                            .arg(text),
                        text);
    }
    // Class 08 is a failed connection; 57P01 to 57P03 a session ended by a shutdown, by another
    // session (pg_terminate_backend) or a server not accepting sessions yet.
    if (sqlstate.startsWith(QLatin1String("08")) || sqlstate.startsWith(QLatin1String("57P")) ||
        PQstatus(conn) != CONNECTION_OK)
        return unreachableError(text);
    return SqlError(SqlError::Kind::Other, text, text);
}

// The failure with the statement that caused it, kept apart from its message.
SqlError statementError(const PGresult *res, PGconn *conn, const QString &statement)
{
    return SqlError(resultFailure(res, conn), statement);
}

bool isPreparable(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    for (const char *word : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES"}) {
        if (t.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Parameters as libpq wants them: texts, except bytes in binary form.
struct PostgresParams
{
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit PostgresParams(const QVariantList &params)
    {
        storage.reserve(size_t(params.size()));
        for (const QVariant &v : params) {
            int format = 0;
            bool isNull = v.isNull() || !v.isValid();
            QByteArray bytes;
            DateTime dt;
            if (isNull) {
            } else if (dateTimeOf(v, dt)) {
                bytes = dateTimeText(dt).toLatin1();
            } else if (v.typeId() == QMetaType::Bool) {
                bytes = v.toBool() ? "1" : "0";
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                bytes = QByteArray::number(v.toDouble(), 'g', 17);
            } else if (v.typeId() == QMetaType::QByteArray) {
                bytes = v.toByteArray();
                format = 1;
            } else if (v.typeId() == qMetaTypeId<NumberArray>()) {
                bytes = v.value<NumberArray>().postgresBinary();
                format = 1;
            } else {
                bytes = v.toString().toUtf8();
            }
            storage.push_back(bytes);
            values.push_back(isNull ? nullptr : storage.back().constData());
            lengths.push_back(int(storage.back().size()));
            formats.push_back(format);
        }
    }
};

class PostgresConnection final : public EngineConnection
{
public:
    ~PostgresConnection() override { close(); }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

    void open(const ConnectionSettings &settings) override
    {
        m_settings = settings;
        const QByteArray conninfo = settings.server.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        const QByteArray timeout = QByteArray::number(std::max(0, settings.connectTimeoutSeconds));
        // libpq's own reading of a string it cannot read quotes the string: say it without it.
        if (char *error = nullptr;
            PQconninfoOption *options = PQconninfoParse(conninfo.constData(), &error)) {
            PQconninfoFree(options);
        } else {
            PQfreemem(error);
            throw SqlError(SqlError::Kind::Login,
                           QStringLiteral("La cadena de conexión del servidor PostgreSQL no es "
                                          "válida. Login failed for user."));
        }
        // Entries before the connection string (dbname, expanded) are overridden by what it
        // says; entries after it override it.
        const char *keys[] = {"connect_timeout", "dbname", "fallback_application_name",
                              settings.password.isEmpty() ? nullptr : "password", nullptr};
        const char *values[] = {settings.connectTimeoutSeconds > 0 ? timeout.constData() : nullptr,
                                conninfo.constData(), "duvurov", password.constData(), nullptr};
        QElapsedTimer waited;
        waited.start();
        m_conn = PQconnectdbParams(keys, values, 1);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const QString text = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
            const QString user = QString::fromUtf8(PQuser(m_conn));
            PQfinish(m_conn);
            m_conn = nullptr;
            // libpq gives no code for a failed opening: a server that let the time-out pass, or
            // that does not answer a ping, is unreachable; one that answers refused the login.
            const bool timedOut = settings.connectTimeoutSeconds > 0 &&
                                  waited.elapsed() >= settings.connectTimeoutSeconds * 1000LL;
            if (timedOut || PQpingParams(keys, values, 1) == PQPING_NO_RESPONSE)
                throw unreachableError(text);
            throw SqlError(SqlError::Kind::Login,
                           QStringLiteral("Login failed for user '%1'. %2").arg(user, text), text);
        }
        PQsetClientEncoding(m_conn, "UTF8");
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
        exec("SET datestyle = ISO, YMD; SET intervalstyle = iso_8601; "
             "SET standard_conforming_strings = on; SET client_min_messages = warning");
        // No compilation of plans to machine code: the program's statements are short, and the
        // server's estimate of a statement over a table function or a large table (the stock
        // pass's UPDATE) passes its threshold, where compiling took longer than running (0.2 to
        // 0.4 s on a statement of 0.2 s). A server without it keeps its own setting.
        PQclear(PQexec(m_conn, "SET jit = off"));
        // getdate() is the station's local time, as SQL Server gives the server's: the session
        // takes the station's time zone.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty()) {
            PGresult *res = PQexec(
                m_conn, ("SET TimeZone = " + literal(QString::fromLatin1(zone))).constData());
            PQclear(res); // an unknown zone name keeps the server's
        }
        installPostgresFunctions(m_conn);
        installExtraFunctions();
        installPostgresCatalogViews(m_conn);
        m_catalog = makePostgresCatalog(m_conn);
        const bool master =
            settings.catalog.isEmpty() ||
            settings.catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
        if (!master && !catalogExists(settings.catalog)) {
            close();
            throw missingDatabaseError(settings.catalog);
        }
        setSearchPath(master ? QString() : settings.catalog);
        // Read by the layer's REPLICATE and SPACE, which refuse to make a longer text.
        if (settings.valueLimitBytes > 0)
            exec("SET duv.value_limit_bytes = " + QByteArray::number(settings.valueLimitBytes));
        // Made or kept by the login, before the session may only read.
        if (!settings.readerRole.isEmpty()) {
            preparePostgresReaderRole(m_conn, settings.readerRole,
                                      master ? QString() : settings.catalog, settings.hiddenColumn);
        }
        // Last: the layer's functions and views above are installed (or found) first.
        if (settings.readOnly)
            exec("SET default_transaction_read_only = on");
        if (!settings.readerRole.isEmpty())
            exec("SET ROLE " + quoteIdentifier(settings.readerRole).toUtf8());
    }

    void close() override
    {
        if (!m_conn)
            return;
        // The server ends a session's locks only once it has seen the session end, a moment
        // after PQfinish returns: released here, they are free when close() returns.
        if (m_tookLocks && PQstatus(m_conn) == CONNECTION_OK)
            PQclear(PQexec(m_conn, "SELECT pg_advisory_unlock_all()"));
        m_tookLocks = false;
        m_catalog.reset();
        PQfinish(m_conn);
        m_conn = nullptr;
        m_prepared.clear();
        m_declared.clear();
        m_pendingBegin = false;
        m_inTransaction = false;
        m_broken = false;
    }

    bool isOpen() const override { return m_conn != nullptr; }

    bool connectionLost() override
    {
        if (!m_conn)
            return false;
        if (m_broken || PQstatus(m_conn) != CONNECTION_OK)
            return true;
        // A session ended while idle (a shutdown, pg_terminate_backend) has its reason and the
        // end of the stream waiting on the socket: reading them makes libpq see the loss. A live
        // idle session has nothing to read, so this costs no round trip.
        const int socket = PQsocket(m_conn);
        for (int round = 0; round < 4 && socket >= 0; ++round) {
            pollfd waiting{socket, POLLIN, 0};
            if (::poll(&waiting, 1, 0) <= 0 || !PQconsumeInput(m_conn))
                break;
        }
        return PQstatus(m_conn) != CONNECTION_OK;
    }

    std::optional<bool> loginAskedForPassword() const override
    {
        if (!m_conn)
            return std::nullopt;
        return PQconnectionUsedPassword(m_conn) != 0;
    }

    bool catalogExists(const QString &catalog) override
    {
        return !postgresRows(m_conn, "SELECT 1 FROM pg_namespace WHERE nspname = lower($1)",
                             {catalog})
                    .empty();
    }

    void createCatalog(const QString &catalog) override
    {
        exec(QByteArray("CREATE SCHEMA ") + quoteIdentifier(catalog).toUtf8());
    }

    void useCatalog(const QString &catalog) override
    {
        if (!catalog.isEmpty() && !catalogExists(catalog)) {
            throw SqlError(SqlError::Kind::Other,
                           QStringLiteral("Database '%1' does not exist. Make sure that the name "
                                          "is entered correctly.")
                               .arg(catalog));
        }
        setSearchPath(catalog);
    }

    void dropCatalog(const QString &catalog) override
    {
        exec("DROP SCHEMA " + quoteIdentifier(catalog).toUtf8() + " CASCADE");
    }

    // The modules' functions registered so far (extra_functions.h): created in the database
    // when missing or changed; tried again before a later statement when a transaction is open.
    void installExtraFunctions()
    {
        const std::uint64_t generation = extraFunctionsGeneration();
        if (installExtraPostgresFunctions(m_conn))
            m_extraGeneration = generation;
    }

    void run(const TranslatedStatement &statement, const Translation &translation,
             const QVariantList &params, Result &result) override
    {
        const PostgresParams p(params);
        const StatementClock clock(*this);
        const bool rows = returnsRows(statement.text);
        const bool limited = m_settings.resultByteLimit > 0 && rows;
        if (m_settings.rowLimit > 0 && m_inTransaction && rows && !limited) {
            runThroughCursor(statement.text, p, translation, result);
            return;
        }
        const QString text = limited ? rowSizeGuarded(statement.text) : statement.text;
        const auto runStatement = [&](const RowSink *sink) { return runPrepared(text, p, sink); };
        if (limited) {
            readWithinLimit(translation, result, runStatement);
            // A first row refused by the server's check: the columns as the server describes
            // the statement.
            if (result.columns.empty() && result.truncated)
                describeUnread(text, int(p.values.size()), translation, result);
            return;
        }
        const ResultPtr res = owned(runStatement(nullptr));
        read(res.get(), translation, result);
        rememberIndexName(statement.text);
    }

    // The rows of a whole result, each value converted only when the visitor asks for it (and
    // the rows free to run statements of their own on the session). Limits on results are
    // kept by the reading of run(), which the walk then goes over.
    void visitRows(const TranslatedStatement &statement, const Translation &translation,
                   const QVariantList &params, const RowVisitor &visit) override
    {
        if (m_settings.rowLimit > 0 || m_settings.resultByteLimit > 0) {
            EngineConnection::visitRows(statement, translation, params, visit);
            return;
        }
        ResultPtr res = owned(nullptr);
        {
            const PostgresParams p(params);
            const StatementClock clock(*this);
            res = owned(runPrepared(statement.text, p, nullptr));
        }
        if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
            return;
        Result columns;
        std::vector<Oid> oids;
        describe(res.get(), translation, columns, oids);
        const ResultRowView row(res.get(), columns.columns, oids);
        for (int r = 0; r < PQntuples(res.get()); ++r) {
            row.at(r);
            if (!visit(row))
                return;
        }
    }

    void tableCreated(const TableDefinition &table) override
    {
        m_declared.clear(); // an altered table keeps its oid
        QByteArray sql;
        const QString qualified =
            (table.catalog.isEmpty() ? QString() : quoteIdentifier(table.catalog) + u'.') +
            quoteIdentifier(table.name);
        sql += "COMMENT ON TABLE " + qualified.toUtf8() + " IS " + literal(table.name) + ";";
        for (const ColumnDefinition &c : table.columns) {
            sql += "COMMENT ON COLUMN " + qualified.toUtf8() + "." +
                   quoteIdentifier(c.name).toUtf8() + " IS " + literal(postgresColumnComment(c)) +
                   ";";
        }
        for (const IndexDefinition &index : table.indexes) {
            if (index.name.isEmpty())
                continue;
            sql += "COMMENT ON INDEX " +
                   (table.catalog.isEmpty() ? QByteArray()
                                            : quoteIdentifier(table.catalog).toUtf8() + ".") +
                   quoteIdentifier(index.name).toUtf8() + " IS " + literal(index.name) + ";";
        }
        exec(sql);
    }

    bool createContainsIndex(const QString &table, const QString &rowText) override
    {
        // pg_trgm where it is, or in duv_sys: a trusted extension, which the database's owner
        // may create. Without it the searches read the table.
        const auto trigramSchema = [this] {
            QByteArray schema;
            PGresult *found =
                PQexec(m_conn, "SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON "
                               "n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'");
            if (PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1)
                schema = quoteIdentifier(QString::fromUtf8(PQgetvalue(found, 0, 0))).toUtf8();
            PQclear(found);
            return schema;
        };
        QByteArray schema = trigramSchema();
        if (schema.isEmpty()) {
            // Stations that make the first index of a database at once take turns: two
            // CREATE EXTENSION IF NOT EXISTS side by side fail on the catalog's unique key.
            try {
                exec("BEGIN; SELECT pg_advisory_xact_lock(hashtext('duv_sys.pg_trgm')); "
                     "CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA duv_sys; COMMIT");
            } catch (const SqlError &) {
                PQclear(PQexec(m_conn, "ROLLBACK"));
                return false;
            }
            schema = trigramSchema();
            if (schema.isEmpty())
                return false;
        }
        // Named after the row text, so that an index for another text is not taken for it
        // (the planner would not use it for these searches). The server cuts names at 63
        // bytes: the table's part gives way (plain names are ASCII).
        const QString prefix = table.toLower().left(37) + QStringLiteral("_duv_contiene");
        const QString name =
            prefix + u'_' +
            QString::fromLatin1(QCryptographicHash::hash(rowText.toUtf8(), QCryptographicHash::Sha1)
                                    .toHex()
                                    .left(12));
        const QByteArray folded =
            (postgresFoldExpression(rowText) + QStringLiteral(" COLLATE \"default\"")).toUtf8();
        const QByteArray target = quoteIdentifier(table.toLower()).toUtf8();
        // One contains index per table: each write keeps one up to date.
        const QByteArray indexes =
            "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN "
            "pg_class t ON t.oid = i.indrelid WHERE t.relname = " +
            literal(table.toLower()) +
            " AND t.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = "
            "current_schema())";
        PGresult *res = PQexec(m_conn, indexes.constData());
        QStringList others;
        if (PQresultStatus(res) == PGRES_TUPLES_OK) {
            for (int row = 0; row < PQntuples(res); ++row) {
                const QString index = QString::fromUtf8(PQgetvalue(res, row, 0));
                if (index.startsWith(prefix) && index != name)
                    others.append(index);
            }
        }
        PQclear(res);
        try {
            exec("CREATE INDEX IF NOT EXISTS " + quoteIdentifier(name).toUtf8() + " ON " + target +
                 " USING gin (" + folded + " " + schema + ".gin_trgm_ops)");
        } catch (const SqlError &) {
            // A date-time column's text follows the session's date style, so the engine
            // refuses it in an index; or the role may not create indexes. The index the table
            // has stays.
            return false;
        }
        for (const QString &other : std::as_const(others)) {
            exec("DROP INDEX IF EXISTS " + quoteIdentifier(other).toUtf8());
            exec("DROP STATISTICS IF EXISTS " +
                 quoteIdentifier(other + QStringLiteral("_st")).toUtf8());
        }
        // The index tells the planner nothing of how often a word occurs; without these figures
        // it takes every word for a rare one and sorts all the rows that hold a common one
        // instead of reading the key in order until the first window is full.
        exec("CREATE STATISTICS IF NOT EXISTS " +
             quoteIdentifier(name + QStringLiteral("_st")).toUtf8() + " ON (" + folded + ") FROM " +
             target);
        // The planner reads how many rows hold a word from the histogram of the folded text:
        // with the default 100 bounds it cannot tell a word of one row in a hundred from an
        // absent one, and reads all the rows the index names and sorts them (95 ms on
        // 1,000,000 rows) where the key in order gives the first window in a few ms. 1000
        // bounds tell words down to one row in a thousand; ANALYZE then samples 300,000 rows.
        exec("ALTER INDEX " + quoteIdentifier(name).toUtf8() +
             " ALTER COLUMN 1 SET STATISTICS 1000");
        exec("ALTER STATISTICS " + quoteIdentifier(name + QStringLiteral("_st")).toUtf8() +
             " SET STATISTICS 1000");
        // A search reads its first window: with that estimate the planner would split the
        // key-order read among parallel workers, whose start costs more than the window (a few
        // ms become hundreds on a busy server). A table searched by contents is read serially.
        exec("ALTER TABLE " + target + " SET (parallel_workers = 0)");
        exec("ANALYZE " + target);
        return true;
    }

    void begin(Isolation isolation) override
    {
        // BEGIN travels with the transaction's first statement: one round trip less.
        m_pendingBegin = true;
        m_inTransaction = true;
        switch (isolation) {
        case Isolation::ReadUncommitted: // PostgreSQL's nearest
        case Isolation::ReadCommitted:
            m_beginText = "BEGIN ISOLATION LEVEL READ COMMITTED";
            break;
        case Isolation::RepeatableRead:
        case Isolation::Snapshot:
            m_beginText = "BEGIN ISOLATION LEVEL REPEATABLE READ";
            break;
        case Isolation::Serializable:
            m_beginText = "BEGIN ISOLATION LEVEL SERIALIZABLE";
            break;
        }
    }

    void commit() override
    {
        m_inTransaction = false;
        if (m_pendingBegin) {
            m_pendingBegin = false;
            return;
        }
        PGresult *res = PQexec(m_conn, "COMMIT");
        const bool ok =
            PQresultStatus(res) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(res), "COMMIT") == 0;
        if (!ok) {
            const SqlError error = PQresultStatus(res) == PGRES_COMMAND_OK
                                       ? SqlError(SqlError::Kind::Other,
                                                  QStringLiteral("La transacción se ha deshecho."))
                                       : statementError(res, m_conn, QStringLiteral("COMMIT"));
            PQclear(res);
            throw error;
        }
        PQclear(res);
    }

    void rollback() override
    {
        m_inTransaction = false;
        if (m_pendingBegin) {
            m_pendingBegin = false;
            return;
        }
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    void setCommandTimeout(int seconds) override
    {
        exec(QByteArray("SET statement_timeout = ") + QByteArray::number(qint64(seconds) * 1000));
        m_timeoutSeconds = std::max(0, seconds);
    }

    Catalog &catalog() override { return *m_catalog; }

    // A named lock is an advisory lock of the session, in the two-key space (apart from the
    // one-key locks of the installers), keyed by a hash of the catalog and the name. It is
    // asked for with pg_try_advisory_lock, so that a wait never leaves a statement running or
    // spoils an open transaction; the server ends it with the session.
    bool tryLock(const QString &catalog, const QString &name, int waitMs) override
    {
        const QStringList keys = lockKeys(catalog, name);
        const QDeadlineTimer deadline(std::max(0, waitMs));
        int delayMs = 2;
        while (true) {
            const auto rows =
                postgresRows(m_conn, "SELECT pg_try_advisory_lock($1::int4, $2::int4)", keys);
            if (!rows.empty() && rows.front().value(0) == QLatin1String("t")) {
                m_tookLocks = true;
                return true;
            }
            if (deadline.hasExpired())
                return false;
            QThread::msleep(ulong(std::min<qint64>(delayMs, deadline.remainingTime())));
            delayMs = std::min(delayMs * 2, 50);
        }
    }

    // A transaction's turn is an advisory lock of the transaction, in the same key space as
    // the named locks: the server queues the waiters and wakes the next one at the holder's
    // COMMIT or ROLLBACK. It runs as a statement of the transaction (after its BEGIN), so the
    // transaction's next statement sees what the previous holder committed.
    void lockForTransaction(const QString &catalog, const QString &name) override
    {
        const QStringList keys = lockKeys(catalog, name);
        PQclear(runInTransaction(QStringLiteral("SELECT pg_advisory_xact_lock(") + keys[0] +
                                     QStringLiteral(", ") + keys[1] + u')',
                                 PostgresParams(QVariantList())));
    }

    void unlock(const QString &catalog, const QString &name) override
    {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
            return; // the session, and its locks, are gone
        postgresRows(m_conn, "SELECT pg_advisory_unlock($1::int4, $2::int4)",
                     lockKeys(catalog, name));
    }

private:
    // Rows of a statement read one at a time (libpq's single-row mode): each result holding rows
    // goes to the sink, which gives false to stop the reading.
    using RowSink = std::function<bool(const PGresult *)>;

    // A statement's start: the modules' functions brought up to date, and the statement's clock
    // for the client's side of the command time-out, which runs until the clock ends.
    class StatementClock
    {
    public:
        explicit StatementClock(PostgresConnection &Connection)
            : m_connection(Connection)
        {
            PostgresConnection &c = m_connection;
            if (!c.m_inTransaction && c.m_conn && extraFunctionsGeneration() != c.m_extraGeneration)
                c.installExtraFunctions();
            c.m_deadline = c.m_timeoutSeconds > 0
                               ? QDeadlineTimer(qint64(c.m_timeoutSeconds) * 1000)
                               : QDeadlineTimer(QDeadlineTimer::Forever);
            c.m_cancelled = false;
            c.m_stopped = Stop::None;
        }
        ~StatementClock()
        {
            m_connection.m_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
            m_connection.m_stopped = Stop::None;
        }
        StatementClock(const StatementClock &) = delete;
        StatementClock &operator=(const StatementClock &) = delete;

    private:
        PostgresConnection &m_connection;
    };

    // A row of a whole result, its values converted as run() converts them (value()), with the
    // common types read straight from the result's text and a column's date-time parsed once
    // while it repeats.
    class ResultRowView final : public RowView
    {
    public:
        ResultRowView(const PGresult *Res, const std::vector<ResultColumn> &Columns,
                      const std::vector<Oid> &Oids)
            : m_res(Res)
            , m_columns(Columns)
            , m_oids(Oids)
            , m_dateTimes(int(Columns.size()))
        {}
        void at(int Row) const { m_row = Row; }
        int columnCount() const override { return int(m_columns.size()); }
        bool isNull(int column) const override
        {
            return !within(column) || PQgetisnull(m_res, m_row, column);
        }
        qint64 integer(int column) const override
        {
            if (isNull(column))
                return 0;
            switch (type(column)) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                return std::strtoll(PQgetvalue(m_res, m_row, column), nullptr, 10);
            default:
                return converted(column).toLongLong();
            }
        }
        double number(int column) const override
        {
            if (isNull(column))
                return 0;
            switch (type(column)) {
            case QMetaType::Double:
                return bytes(column).toDouble();
            case QMetaType::Int:
            case QMetaType::LongLong:
                return double(integer(column));
            default:
                return converted(column).toDouble();
            }
        }
        QString text(int column) const override
        {
            if (isNull(column))
                return QString();
            if (type(column) == QMetaType::QString)
                return QString::fromUtf8(PQgetvalue(m_res, m_row, column),
                                         PQgetlength(m_res, m_row, column));
            return converted(column).toString();
        }
        DateTime dateTime(int column) const override
        {
            if (isNull(column))
                return DateTime();
            const QByteArray b = bytes(column);
            return m_dateTimes.read(column, b.constData(), int(b.size()), [&] {
                DateTime value;
                const QVariant v = converted(column);
                if (v.typeId() == qMetaTypeId<DateTime>())
                    value = v.value<DateTime>();
                else if (v.typeId() != QMetaType::QString ||
                         !parseDateTimeText(v.toString(), value))
                    value = DateTime();
                return value;
            });
        }

    private:
        bool within(int column) const { return column >= 0 && size_t(column) < m_columns.size(); }
        int type(int column) const { return m_columns[size_t(column)].type.id(); }
        QByteArray bytes(int column) const
        {
            return QByteArray::fromRawData(PQgetvalue(m_res, m_row, column),
                                           PQgetlength(m_res, m_row, column));
        }
        QVariant converted(int column) const
        {
            return value(PQgetvalue(m_res, m_row, column), PQgetlength(m_res, m_row, column),
                         m_oids[size_t(column)], m_columns[size_t(column)].type);
        }

        const PGresult *const m_res;
        const std::vector<ResultColumn> &m_columns;
        const std::vector<Oid> &m_oids;
        mutable int m_row = 0;
        mutable RepeatedDateTimes m_dateTimes;
    };

    // A statement, prepared the first time its text runs, in or outside the transaction. A
    // prepared statement whose tables changed since ("SELECT *" after DROP and CREATE) cannot
    // change its columns: it is prepared afresh, once. The failure comes before any row.
    PGresult *runPrepared(const QString &text, const PostgresParams &p, const RowSink *sink)
    {
        const auto runOnce = [&] {
            return m_inTransaction ? runInTransaction(text, p, sink) : runAlone(text, p, sink);
        };
        try {
            return runOnce();
        } catch (const SqlError &error) {
            if (!error.engineText().contains(QLatin1String("cached plan must not change result")))
                throw;
            forgetPrepared(text);
            return runOnce();
        }
    }

    static bool returnsRows(const QString &text)
    {
        const QStringView t = QStringView(text).trimmed();
        return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
               t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive) ||
               t.startsWith(QLatin1String("VALUES"), Qt::CaseInsensitive);
    }

    // The first rowLimit rows of a query, fetched through a cursor of the transaction: the
    // server keeps the rest and drops them with the cursor. (A FETCH makes all its rows before
    // it sends the first: readWithinLimit reads the statement itself.)
    void runThroughCursor(const QString &text, const PostgresParams &p,
                          const Translation &translation, Result &result)
    {
        PQclear(
            runInTransaction(QStringLiteral("DECLARE duv_rows NO SCROLL CURSOR FOR ") + text, p));
        const PostgresParams none{QVariantList()};
        try {
            const ResultPtr res = owned(runInTransaction(
                QStringLiteral("FETCH FORWARD %1 FROM duv_rows").arg(m_settings.rowLimit), none));
            read(res.get(), translation, result);
        } catch (...) {
            try {
                PQclear(runInTransaction(QStringLiteral("CLOSE duv_rows"), none));
            } catch (const SqlError &) {
                // The fetch's failure is the one to report.
            }
            throw;
        }
        PQclear(runInTransaction(QStringLiteral("CLOSE duv_rows"), none));
    }

    // A query whose rows the server checks before it sends them: one larger than the whole
    // resultByteLimit (its size as the server forms it) fails the statement with SQLSTATE
    // DV001, which the reading takes for the limit reached. The client could not stop such a
    // row once it comes: libpq takes a row whole before it hands it over. The subquery keeps
    // the columns' names, their tables and its order.
    QString rowSizeGuarded(const QString &text) const
    {
        // One pass of arg(): a "%1" of the statement (a LIKE pattern) stays as it is.
        return QStringLiteral("SELECT duv_q.* FROM (%1) duv_q WHERE "
                              "duv_sys.duv_row_fits(pg_column_size(duv_q), %2)")
            .arg(text, QString::number(m_settings.resultByteLimit));
    }

    // The columns of a statement of which no row was read, as the server describes it (an
    // unnamed prepared statement); none when it cannot.
    void describeUnread(const QString &text, int parameters, const Translation &translation,
                        Result &result)
    {
        const ResultPtr prepared =
            owned(PQprepare(m_conn, "", text.toUtf8().constData(), parameters, nullptr));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            return;
        const ResultPtr described = owned(PQdescribePrepared(m_conn, ""));
        if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
            return;
        std::vector<Oid> oids;
        describe(described.get(), translation, result, oids);
    }

    // A failure of the statement that the server's check of a row's size gave.
    void noteRowTooLarge(const PGresult *failure)
    {
        const char *state = failure ? PQresultErrorField(failure, PG_DIAG_SQLSTATE) : nullptr;
        if (m_stopped == Stop::None && state && qstrcmp(state, "DV001") == 0)
            m_stopped = Stop::RowTooLarge;
    }

    // A statement whose rows are kept while resultByteLimit and rowLimit allow, each converted
    // as it comes, so that memory holds the rows kept and the one in hand; at a limit the
    // server's work is cancelled. `runStatement` runs it with the sink and gives the result that
    // ended it (null when a limit stopped it). Columns are typed by the server's types while the
    // rows come, and described in full (declared names and types, which ask the server) once
    // the statement is over.
    void readWithinLimit(const Translation &translation, Result &result,
                         const std::function<PGresult *(const RowSink *)> &runStatement)
    {
        ResultPtr description = owned(nullptr);
        std::vector<Oid> oids;
        qint64 bytesLeft = m_settings.resultByteLimit;
        const RowSink keep = [&](const PGresult *rows) {
            if (!description) {
                description = owned(PQcopyResult(rows, PG_COPYRES_ATTRS));
                result.columns.assign(size_t(PQnfields(rows)), ResultColumn());
                for (int c = 0; c < PQnfields(rows); ++c) {
                    oids.push_back(PQftype(rows, c));
                    result.columns[size_t(c)].type = metaTypeOfOid(oids.back());
                }
            }
            for (int r = 0; r < PQntuples(rows); ++r) {
                if (m_deadline.hasExpired()) {
                    m_stopped = Stop::Time;
                    return false;
                }
                if (m_settings.rowLimit > 0 && result.rowCount() == m_settings.rowLimit) {
                    m_stopped = Stop::Limit;
                    return false;
                }
                qint64 bytes = 0;
                for (int c = 0; c < PQnfields(rows); ++c)
                    bytes += PQgetlength(rows, r, c);
                if (bytes > bytesLeft) {
                    m_stopped = Stop::Limit;
                    result.truncated = true;
                    return false;
                }
                bytesLeft -= bytes;
                appendRow(rows, r, result);
            }
            return true;
        };
        const ResultPtr end = owned(runStatement(&keep));
        if (m_stopped == Stop::RowTooLarge)
            result.truncated = true;
        // A server that could not send the rows one at a time sent them whole: the same limits.
        if (end && PQresultStatus(end.get()) == PGRES_TUPLES_OK && PQntuples(end.get()) > 0 &&
            m_stopped == Stop::None) {
            keep(end.get());
            if (m_stopped == Stop::Time)
                throw timeoutError(QString());
        }
        if (end && PQresultStatus(end.get()) == PGRES_COMMAND_OK) {
            read(end.get(), translation, result);
            return;
        }
        const PGresult *described = description ? description.get() : end.get();
        if (!described)
            return;
        std::vector<ResultColumn> streamed = std::move(result.columns);
        describe(described, translation, result, oids);
        // A column the declarations type otherwise (bit as bool) takes its values again.
        for (size_t c = 0; c < streamed.size() && c < result.columns.size(); ++c) {
            if (streamed[c].type == result.columns[c].type)
                continue;
            for (size_t at = c; at < result.values.size(); at += result.columns.size())
                result.values[at].convert(result.columns[c].type);
        }
    }

    static QStringList lockKeys(const QString &catalog, const QString &name)
    {
        const QByteArray hash = QCryptographicHash::hash(
            (catalog.toUpper() + u'\x1f' + name).toUtf8(), QCryptographicHash::Sha1);
        const auto word = [&hash](int at) {
            return qint32(quint32(quint8(hash[at])) << 24 | quint32(quint8(hash[at + 1])) << 16 |
                          quint32(quint8(hash[at + 2])) << 8 | quint32(quint8(hash[at + 3])));
        };
        return {QString::number(word(0)), QString::number(word(4))};
    }

    static QByteArray literal(const QString &text) { return textLiteral(text).toUtf8(); }

    void exec(const QByteArray &sql)
    {
        PGresult *res = PQexec(m_conn, sql.constData());
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const SqlError error = statementError(res, m_conn, QString::fromUtf8(sql));
            PQclear(res);
            throw error;
        }
        PQclear(res);
    }

    void setSearchPath(const QString &catalog)
    {
        exec(catalog.isEmpty()
                 ? QByteArray("SET search_path TO duv_sys")
                 : "SET search_path TO " + quoteIdentifier(catalog).toUtf8() + ", duv_sys");
        m_declared.clear();
    }

    void forgetPrepared(const QString &text)
    {
        const auto it = m_prepared.find(text);
        if (it == m_prepared.end())
            return;
        PQclear(PQexec(m_conn, "DEALLOCATE " + *it));
        m_prepared.erase(it);
    }

    // The name of the prepared statement for a text, preparing it the first time.
    QByteArray preparedName(const QString &text, int paramCount, bool &needsPrepare)
    {
        auto it = m_prepared.constFind(text);
        if (it != m_prepared.constEnd()) {
            needsPrepare = false;
            return *it;
        }
        needsPrepare = true;
        if (m_prepared.size() >= kPostgresPreparedLimit) {
            PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
            m_prepared.clear();
        }
        return "duv_" + QByteArray::number(++m_preparedCounter);
    }

    // A statement outside a transaction. With a sink its rows come one at a time; a stop of the
    // sink gives null.
    PGresult *runAlone(const QString &text, const PostgresParams &p, const RowSink *sink = nullptr)
    {
        const QByteArray utf8 = text.toUtf8();
        const int n = int(p.values.size());
        int sent = 0;
        if (isPreparable(text)) {
            bool needsPrepare = false;
            const QByteArray name = preparedName(text, n, needsPrepare);
            if (needsPrepare) {
                PGresult *prep = PQprepare(m_conn, name.constData(), utf8.constData(), n, nullptr);
                if (PQresultStatus(prep) != PGRES_COMMAND_OK) {
                    const SqlError error = statementError(prep, m_conn, text);
                    PQclear(prep);
                    throw error;
                }
                PQclear(prep);
                m_prepared.insert(text, name);
            }
            sent = PQsendQueryPrepared(m_conn, name.constData(), n, p.values.data(),
                                       p.lengths.data(), p.formats.data(), 0);
        } else {
            sent = PQsendQueryParams(m_conn, utf8.constData(), n, nullptr, p.values.data(),
                                     p.lengths.data(), p.formats.data(), 0);
        }
        if (!sent)
            throw statementError(nullptr, m_conn, text);
        const bool oneByOne = sink && PQsetSingleRowMode(m_conn);
        ResultPtr res = owned(oneByOne ? takeRows(*sink) : nextResult());
        while (PGresult *extra = nextResult()) // one statement: its result, then null
            PQclear(extra);
        if (PQresultStatus(res.get()) == PGRES_FATAL_ERROR)
            noteRowTooLarge(res.get());
        if (m_stopped == Stop::Time)
            throw SqlError(timeoutError(QString()), text);
        if (m_stopped != Stop::None)
            return nullptr; // whatever the stop left: the rows kept are the answer
        const ExecStatusType status = PQresultStatus(res.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw statementError(res.get(), m_conn, text);
        return res.release();
    }

    // PQgetResult, waiting for the server no later than the statement's deadline: past it the
    // server is asked to cancel the statement and has kCancelGraceMs to answer; one that does
    // not leaves the session broken (opened again before the next statement) and the statement
    // timed out. Throws SqlError then.
    PGresult *nextResult()
    {
        QDeadlineTimer grace(QDeadlineTimer::Forever);
        while (PQisBusy(m_conn)) {
            if (!m_cancelled && m_deadline.hasExpired()) {
                m_stopped = Stop::Time;
                cancelStatement();
            }
            if (m_cancelled && grace.isForever())
                grace.setRemainingTime(kCancelGraceMs);
            if (grace.hasExpired()) {
                m_broken = true;
                throw timeoutError(QStringLiteral("the server did not answer the cancel request"));
            }
            const qint64 wait = (m_cancelled ? grace : m_deadline).remainingTime();
            pollfd socket{PQsocket(m_conn), POLLIN, 0};
            if (socket.fd < 0)
                break;
            const int ready =
                ::poll(&socket, 1, wait < 0 ? -1 : int(std::min<qint64>(wait, INT_MAX)));
            if ((ready < 0 && errno != EINTR) || (ready > 0 && !PQconsumeInput(m_conn)))
                break; // PQgetResult tells the failure
        }
        return PQgetResult(m_conn);
    }

    // The statement's rows one at a time to `sink` while it takes them; once it stops, the server
    // is asked to cancel the statement and what still comes is read and dropped. Gives the
    // result that ended the rows: TUPLES_OK (no rows, the columns described), or the failure,
    // the cancel's among them.
    PGresult *takeRows(const RowSink &sink)
    {
        while (true) {
            ResultPtr res = owned(nextResult());
            if (!res || PQresultStatus(res.get()) != PGRES_SINGLE_TUPLE)
                return res.release();
            if (m_stopped == Stop::None && !sink(res.get()) && !m_cancelled)
                cancelStatement();
        }
    }

    // Asks the server to end the statement it runs for this session; the statement's own
    // answer (an error, or its end when the request came late) tells the rest. A request that
    // arrives while the session waits for its next statement is dropped by the server.
    void cancelStatement()
    {
        m_cancelled = true;
        if (PGcancel *cancel = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
        }
    }

    // Inside a transaction every statement runs in a savepoint, all in one round trip:
    // [BEGIN] SAVEPOINT; statement; RELEASE; sync. A failed statement is rolled back to the
    // savepoint, leaving the transaction as it was. With a sink the statement's rows come one
    // at a time; a stop of the sink gives null, the statement rolled back to the savepoint
    // when the cancel reached it.
    PGresult *runInTransaction(const QString &text, const PostgresParams &p,
                               const RowSink *sink = nullptr)
    {
        const QByteArray utf8 = text.toUtf8();
        const int n = int(p.values.size());
        const bool preparable = isPreparable(text);
        bool needsPrepare = false;
        const QByteArray name = preparable ? preparedName(text, n, needsPrepare) : QByteArray();

        if (!PQenterPipelineMode(m_conn))
            throw statementError(nullptr, m_conn, text);
        const bool sentBegin = m_pendingBegin;
        int queries = 0;
        auto send = [&](int ok) {
            if (!ok) {
                const SqlError error = statementError(nullptr, m_conn, text);
                leavePipeline(false);
                throw error;
            }
            ++queries;
        };
        if (sentBegin)
            send(PQsendQueryParams(m_conn, m_beginText, 0, nullptr, nullptr, nullptr, nullptr, 0));
        send(PQsendQueryParams(m_conn, "SAVEPOINT duv_sp", 0, nullptr, nullptr, nullptr, nullptr,
                               0));
        if (needsPrepare)
            send(PQsendPrepare(m_conn, name.constData(), utf8.constData(), n, nullptr));
        const int statementIndex = queries;
        if (preparable) {
            send(PQsendQueryPrepared(m_conn, name.constData(), n, p.values.data(), p.lengths.data(),
                                     p.formats.data(), 0));
        } else {
            send(PQsendQueryParams(m_conn, utf8.constData(), n, nullptr, p.values.data(),
                                   p.lengths.data(), p.formats.data(), 0));
        }
        send(PQsendQueryParams(m_conn, "RELEASE SAVEPOINT duv_sp", 0, nullptr, nullptr, nullptr,
                               nullptr, 0));
        if (!PQpipelineSync(m_conn)) {
            const SqlError error = statementError(nullptr, m_conn, text);
            leavePipeline(false);
            throw error;
        }
        m_pendingBegin = false;

        ResultPtr statementResult = owned(nullptr);
        ResultPtr failure = owned(nullptr);
        for (int q = 0; q < queries && PQstatus(m_conn) == CONNECTION_OK; ++q) {
            // Single-row mode is asked for a query as its results begin.
            const bool oneByOne = sink && q == statementIndex && PQsetSingleRowMode(m_conn);
            ResultPtr res = owned(oneByOne ? takeRows(*sink) : nextResult());
            while (PGresult *extra = nextResult()) // a query's results end with null
                PQclear(extra);
            const ExecStatusType status = PQresultStatus(res.get());
            if (status == PGRES_FATAL_ERROR && !failure) {
                failure = std::move(res);
                continue;
            }
            if (q == statementIndex && (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK))
                statementResult = std::move(res);
        }
        if (!leavePipeline(true) && !failure) {
            m_inTransaction = false;
            throw SqlError(unreachableError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()),
                           text);
        }

        if (failure) {
            statementResult.reset();
            noteRowTooLarge(failure.get());
            // The time-out's cancel fails the statement, or the RELEASE after it when it came
            // late; a stop of the sink leaves the rows it kept whatever failed after it.
            const SqlError error = m_stopped == Stop::Time
                                       ? SqlError(timeoutError(QString()), text)
                                       : statementError(failure.get(), m_conn, text);
            if (m_broken || PQstatus(m_conn) != CONNECTION_OK) {
                m_inTransaction = false;
                throw error;
            }
            if (sentBegin && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
                m_pendingBegin = true; // BEGIN itself failed: nothing is open yet
            } else {
                PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT duv_sp; RELEASE SAVEPOINT duv_sp"));
            }
            if (m_stopped == Stop::Limit || m_stopped == Stop::RowTooLarge)
                return nullptr;
            throw error;
        }
        if (needsPrepare)
            m_prepared.insert(text, name);
        if (m_stopped == Stop::Time)
            throw SqlError(timeoutError(QString()), text);
        return m_stopped != Stop::None ? nullptr : statementResult.release();
    }

    // Leaves pipeline mode whatever state a failure left it in: the results not read yet are
    // read and dropped up to the sync (when one was sent). A session that still cannot leave
    // it, or whose connection is gone, is broken: connectionLost() says so and the connection
    // is opened again before its next statement. False when it is broken.
    bool leavePipeline(bool syncSent)
    {
        if (PQpipelineStatus(m_conn) == PQ_PIPELINE_OFF || PQexitPipelineMode(m_conn))
            return !m_broken && PQstatus(m_conn) == CONNECTION_OK;
        for (int read = 0; syncSent && read < 64 && PQstatus(m_conn) == CONNECTION_OK; ++read) {
            PGresult *res = PQgetResult(m_conn);
            const bool sync = res && PQresultStatus(res) == PGRES_PIPELINE_SYNC;
            PQclear(res);
            if ((sync || !res) && PQexitPipelineMode(m_conn))
                return PQstatus(m_conn) == CONNECTION_OK;
        }
        m_broken = true;
        return false;
    }

    // Declared names and SQL Server types of a table's columns, by attribute number.
    const std::map<int, ColumnDefinition> &declaredColumns(Oid table)
    {
        auto it = m_declared.find(table);
        if (it != m_declared.end())
            return it->second;
        std::map<int, ColumnDefinition> columns;
        for (const QStringList &row :
             postgresRows(m_conn,
                          "SELECT attnum, coalesce(col_description(attrelid, attnum), '') FROM "
                          "pg_attribute WHERE attrelid = $1::oid AND attnum > 0",
                          {QString::number(table)})) {
            ColumnDefinition c;
            if (parsePostgresColumnComment(row.at(1), c))
                columns[row.at(0).toInt()] = c;
        }
        return m_declared.emplace(table, std::move(columns)).first->second;
    }

    void read(PGresult *res, const Translation &translation, Result &result)
    {
        if (PQresultStatus(res) == PGRES_COMMAND_OK) {
            const char *tuples = PQcmdTuples(res);
            if (tuples && *tuples)
                result.rowsAffected = QByteArray(tuples).toLongLong();
            return;
        }
        std::vector<Oid> oids;
        describe(res, translation, result, oids);
        const int rows = PQntuples(res);
        result.values.reserve(size_t(rows) * result.columns.size());
        for (int r = 0; r < rows; ++r) {
            // The conversion counts in the command time-out too.
            if (r % 1024 == 1023 && m_deadline.hasExpired())
                throw timeoutError(QString());
            appendRow(res, r, result);
        }
    }

    // The columns of a result: names as declared or aliased, types as declared or the server's.
    void describe(const PGresult *res, const Translation &translation, Result &result,
                  std::vector<Oid> &oids)
    {
        const int columns = PQnfields(res);
        result.columns.assign(size_t(columns), ResultColumn());
        oids.assign(size_t(columns), InvalidOid);
        for (int c = 0; c < columns; ++c) {
            ResultColumn &column = result.columns[size_t(c)];
            const QString returned = QString::fromUtf8(PQfname(res, c));
            column.name = returned;
            const Oid oid = PQftype(res, c);
            oids[size_t(c)] = oid;
            column.type = metaTypeOfOid(oid);
            column.sqlType = sqlTypeOfOid(oid);
            const Oid table = PQftable(res, c);
            const int attnum = PQftablecol(res, c);
            if (table != InvalidOid && attnum > 0) {
                const auto &declared = declaredColumns(table);
                auto d = declared.find(attnum);
                if (d != declared.end() && d->second.name.toLower() == returned) {
                    column.name = d->second.name;
                    column.sqlType = d->second.type;
                    if (column.sqlType == QLatin1String("bit"))
                        column.type = QMetaType::fromType<bool>();
                }
            }
            const auto alias = translation.aliases.constFind(returned);
            if (alias != translation.aliases.constEnd())
                column.name = *alias;
        }
    }

    // Row r of a result, in the types of result.columns.
    static void appendRow(const PGresult *res, int r, Result &result)
    {
        for (int c = 0; c < PQnfields(res); ++c) {
            const ResultColumn &column = result.columns[size_t(c)];
            if (PQgetisnull(res, r, c)) {
                result.values.emplace_back(column.type);
                continue;
            }
            result.values.push_back(
                value(PQgetvalue(res, r, c), PQgetlength(res, r, c), PQftype(res, c), column.type));
        }
    }

    // pg_type's name of the built-in types the layer reads.
    static const char *postgresTypeName(Oid oid)
    {
        switch (oid) {
        case kPgBool:
            return "bool";
        case kPgBytea:
            return "bytea";
        case kPgInt8:
            return "int8";
        case kPgInt2:
            return "int2";
        case kPgInt4:
            return "int4";
        case kPgText:
            return "text";
        case kPgFloat4:
            return "float4";
        case kPgFloat8:
            return "float8";
        case kPgBpchar:
            return "bpchar";
        case kPgVarchar:
            return "varchar";
        case kPgDate:
            return "date";
        case kPgTimestamp:
            return "timestamp";
        case kPgTimestampTz:
            return "timestamptz";
        case kPgNumeric:
            return "numeric";
        default:
            return nullptr;
        }
    }

    static const SqlServerType *sqlServerTypeOfOid(Oid oid)
    {
        const char *name = postgresTypeName(oid);
        return name ? sqlServerTypeOfPostgres(name) : nullptr;
    }

    // Values of types SQL Server has no name for come as text, but for oids (numbers) and times.
    static QMetaType metaTypeOfOid(Oid oid)
    {
        if (oid == kPgOid)
            return QMetaType::fromType<qlonglong>();
        if (oid == kPgTime)
            return QMetaType::fromType<DateTime>();
        const SqlServerType *type = sqlServerTypeOfOid(oid);
        return type ? metaTypeOf(*type) : QMetaType::fromType<QString>();
    }

    static QString sqlTypeOfOid(Oid oid)
    {
        const SqlServerType *type = sqlServerTypeOfOid(oid);
        return type ? QString::fromLatin1(type->name.data(), qsizetype(type->name.size()))
                    : QString();
    }

    static QVariant value(const char *text, int length, Oid oid, QMetaType type)
    {
        switch (type.id()) {
        case QMetaType::Bool:
            return QVariant(text[0] == 't' || text[0] == '1');
        case QMetaType::Int:
            return QVariant(int(std::strtol(text, nullptr, 10)));
        case QMetaType::LongLong:
            return QVariant(qlonglong(std::strtoll(text, nullptr, 10)));
        case QMetaType::Double:
            return QVariant(QByteArray::fromRawData(text, length).toDouble());
        case QMetaType::QByteArray:
            // bytea in text form: "\x" and hexadecimal digits.
            if (length >= 2 && text[0] == '\\' && text[1] == 'x')
                return QVariant(QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2)));
            return QVariant(QByteArray(text, length));
        case QMetaType::QString:
            return QVariant(QString::fromUtf8(text, length));
        default:
            break;
        }
        if (type == QMetaType::fromType<DateTime>()) {
            const QString s = QString::fromLatin1(text, length);
            DateTime dt;
            if (oid == kPgTime) {
                if (parseDateTimeText(QStringLiteral("1899-12-30 ") + s, dt))
                    return QVariant::fromValue(dt);
            } else if (parseDateTimeText(s.left(23 + 3), dt)) {
                return QVariant::fromValue(dt);
            }
            return QVariant(s);
        }
        return QVariant(QString::fromUtf8(text, length));
    }

    // CREATE INDEX keeps the index name's case as a comment, as CREATE TABLE does for columns.
    void rememberIndexName(const QString &text)
    {
        static const QRegularExpression createIndex(
            QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = createIndex.match(text);
        if (m.hasMatch()) {
            exec("COMMENT ON INDEX " + quoteIdentifier(m.captured(1)).toUtf8() + " IS " +
                 literal(m.captured(1)));
        }
    }

    ConnectionSettings m_settings;
    PGconn *m_conn = nullptr;
    std::unique_ptr<Catalog> m_catalog;
    std::uint64_t m_extraGeneration = 0; // of the modules' functions installed (extra_functions.h)
    QHash<QString, QByteArray> m_prepared;
    int m_preparedCounter = 0;
    std::map<Oid, std::map<int, ColumnDefinition>> m_declared;
    bool m_pendingBegin = false;
    bool m_inTransaction = false;
    bool m_tookLocks = false; // a named lock was taken in this session
    bool m_broken = false;    // the session was left in a state it cannot be used in
    const char *m_beginText = "BEGIN";
    int m_timeoutSeconds = 0; // the command time-out (statement_timeout); 0: none
    // The client's side of the command time-out, for the statement that run() runs (forever
    // outside it); whether the server was asked to cancel the statement, and why the reading
    // of its rows stopped: resultByteLimit or rowLimit reached by the rows kept, a row larger
    // than the whole limit (refused by the server), or the time up.
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    bool m_cancelled = false;
    enum class Stop { None, Limit, RowTooLarge, Time };
    Stop m_stopped = Stop::None;
};

} // namespace postgres_engine

SqlError postgresFailure(const PGresult *result, PGconn *conn)
{
    return postgres_engine::resultFailure(result, conn);
}

bool postgresServerAnswers(const ConnectionSettings &settings)
{
    const QByteArray conninfo = settings.server.toUtf8();
    const QByteArray timeout = QByteArray::number(std::max(0, settings.connectTimeoutSeconds));
    const char *keys[] = {"connect_timeout", "dbname", "fallback_application_name", nullptr};
    const char *values[] = {settings.connectTimeoutSeconds > 0 ? timeout.constData() : nullptr,
                            conninfo.constData(), "duvurov", nullptr};
    // A server that refuses the session (starting up, too many sessions) answers all the same:
    // opening it says why.
    return PQpingParams(keys, values, 1) != PQPING_NO_RESPONSE;
}

std::unique_ptr<EngineConnection> makePostgresConnection()
{
    return std::make_unique<postgres_engine::PostgresConnection>();
}

} // namespace plat::sql
