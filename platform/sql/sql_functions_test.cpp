// SQL Server's functions and collations on SQLite and PostgreSQL. The tables of cases run on both
// engines: the same calls must give the same results.
#include "sql/postgres_functions.h"
#include "sql/sqlite_functions.h"
#include "testing/test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace {

using Param = std::optional<QString>;
using Params = std::vector<Param>;

// Nulls and refusals are reported as these words, so every result can be compared as plain text. A
// case cannot tell a real null from the text 'NULL', so no case should select that text as a
// value.
const QString kNull = QStringLiteral("NULL");
const QString kError = QStringLiteral("ERROR");

// The process number keeps two test runs on the same server apart, and the random number keeps
// apart the names made within one run. The hexadecimal digits come out in lower case, so with a
// lower-case prefix the name can stand unquoted in a statement and PostgreSQL still finds it as
// written.
QString uniqueName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QCoreApplication::applicationPid()) +
           u'_' + QString::number(QRandomGenerator::global()->generate(), 16);
}

// One engine as the tests see it. Statements are written once for both engines, with markers
// that each engine rewrites:
//   DT('...')      a date-time literal: text on SQLite, timestamp(3) on PostgreSQL
//   %TEXT_CI_AI%   the type of a text column compared without regard to case and accents
//   %DATETIME%     the type of a date-time column
//   ?1, ?2, ...    parameters
class Engine
{
public:
    virtual ~Engine() = default;
    virtual const char *name() const = 0;
    // The first column of every row ("NULL" for a null), or nothing when the engine refuses the
    // statement; lastError() says why.
    virtual std::optional<QStringList> rows(const QString &sql, const Params &params = {}) = 0;

    // Holds the text of the latest refusal. A statement that succeeds does not clear it, so it
    // only speaks of the current statement right after rows() has returned nothing.
    const QString &lastError() const { return m_lastError; }

    // The first value, "NULL", or "ERROR" when the engine refuses the statement.
    QString value(const QString &sql, const Params &params = {})
    {
        // A refusal, an empty result and a null first value give three different words: "ERROR",
        // "<no row>" and "NULL". An empty text stays an empty text, as the case replicate('x', 0)
        // expects.
        const std::optional<QStringList> result = rows(sql, params);
        if (!result)
            return kError;
        return result->isEmpty() ? QStringLiteral("<no row>") : result->front();
    }

    // A statement that must succeed.
    bool exec(const QString &sql)
    {
        // The test is whether the optional holds a list, not whether the list has rows: CREATE
        // TABLE and INSERT return an empty list and still count as success.
        if (rows(sql))
            return true;
        ADD_FAILURE() << name() << ": " << sql.toStdString() << "\n" << m_lastError.toStdString();
        return false;
    }

protected:
    QString m_lastError;
};

// Each object opens its own in-memory database, which disappears with the connection. Tests can
// therefore reuse table names such as people and marks, as long as each one starts from a new
// engine.
class SqliteEngine : public Engine
{
public:
    SqliteEngine()
    {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
            ADD_FAILURE() << "sqlite3_open: " << sqlite3_errmsg(m_db);
        plat::sql::installSqliteFunctions(m_db);
    }
    // sqlite3_close refuses to close while a prepared statement is still open, so this relies on
    // rows() finalizing each statement that it prepares.
    ~SqliteEngine() override { sqlite3_close(m_db); }

    const char *name() const override { return "SQLite"; }

    std::optional<QStringList> rows(const QString &sql, const Params &params = {}) override
    {
        // The markers are replaced by text search before SQLite sees the statement. The group
        // captures the literal with its quotes, so DT('2024-03-05') becomes '2024-03-05'; a
        // literal with a quote inside would not match. The ?1 markers need no change, since SQLite
        // reads them itself.
        QString text = sql;
        text.replace(QRegularExpression(QStringLiteral("DT\\(('[^']*')\\)")),
                     QStringLiteral("\\1"));
        text.replace(QLatin1String("%TEXT_CI_AI%"), QLatin1String("TEXT COLLATE CI_AI"));
        // The date-time stays a text in storage. The collation alone makes comparisons, indexes
        // and DISTINCT treat it as a moment in time.
        text.replace(QLatin1String("%DATETIME%"), QLatin1String("TEXT COLLATE DUV_DATETIME"));
        const QByteArray utf8 = text.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // Only the first statement of the text is compiled, and no pointer to the remainder is
        // asked for, so a call must hold one statement. A syntax error or an unknown function ends
        // here, with no statement to finalize.
        if (sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
            return std::nullopt;
        }
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1 and the vector from 0. SQLITE_TRANSIENT makes SQLite
            // copy the bytes during the call, which is needed because the temporary made by
            // toUtf8() is gone when the call ends.
            if (params[i])
                sqlite3_bind_text(stmt, int(i) + 1, params[i]->toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, int(i) + 1);
        }
        QStringList out;
        int rc = SQLITE_ROW;
        // Statements without a result, such as INSERT, go straight to SQLITE_DONE and leave the
        // list empty. The type is asked before the text is read, because reading a column as text
        // can convert it.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
                out << kNull;
            } else {
                // The text is fetched before its size: sqlite3_column_text converts a number to
                // UTF-8 first, and sqlite3_column_bytes then gives the length of that text.
                const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
                out << QString::fromUtf8(value, sqlite3_column_bytes(stmt, 0));
            }
        }
        // An error raised by a function while it runs shows up here and not when the statement is
        // prepared. Rows read before the error are dropped, so a statement that fails halfway
        // counts as refused. The message is copied before later calls on the connection can
        // replace it.
        if (rc != SQLITE_DONE)
            m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return std::nullopt;
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Runs the same statements over one libpq connection and returns them in the text form that SQLite
// gives, so that one table of cases serves both engines. The functions are installed in the
// database itself, while the tables of a test go into a schema of its own.
class PostgresEngine : public Engine
{
public:
    // Connects and installs the functions; with `ownSchema`, works in a schema of its own that
    // goes away at the end.
    explicit PostgresEngine(const QString &conninfo = testsupport::postgresConnInfo(),
                            bool ownSchema = true)
    {
        m_conn = PQconnectdb(conninfo.toUtf8().constData());
        // PQconnectdb hands back a connection object even when connecting fails, so the status has
        // to be checked. The early return leaves m_schema empty, and the destructor then has no
        // schema to drop and just frees the object.
        if (PQstatus(m_conn) != CONNECTION_OK) {
            ADD_FAILURE() << "PostgreSQL: " << PQerrorMessage(m_conn);
            return;
        }
        // By default libpq prints notices to stderr, and a DROP ... CASCADE sends one about the
        // objects that it takes along. The empty processor keeps them out of the test output.
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
        plat::sql::installPostgresFunctions(m_conn);
        // The test's schema comes first in search_path, so new tables are created there, and
        // duv_sys follows, so that the functions are found without a prefix. An engine made with
        // ownSchema false sets no path and has to write duv_sys. before each name, as the install
        // test does.
        if (ownSchema) {
            m_schema = uniqueName("duv_fn_test_");
            exec(QStringLiteral("CREATE SCHEMA ") + m_schema);
            exec(QStringLiteral("SET search_path = %1, duv_sys").arg(m_schema));
        }
    }
    ~PostgresEngine() override
    {
        // Uses rows() and not exec(), so a schema that cannot be dropped does not fail the test.
        // CASCADE takes along the tables that the test left in it.
        if (!m_schema.isEmpty())
            rows(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        PQfinish(m_conn);
    }

    const char *name() const override { return "PostgreSQL"; }
    // The engine keeps ownership and closes the connection in its destructor, so a caller must not
    // finish it.
    PGconn *handle() const { return m_conn; }

    // Several statements in one text, without parameters.
    bool execScript(const QByteArray &script)
    {
        // PQexec accepts several statements in one text, while PQexecParams, which rows() uses,
        // accepts just one. For a text of several statements the result is that of the last one
        // run, or of the first that fails.
        PGresult *result = PQexec(m_conn, script.constData());
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok)
            ADD_FAILURE() << PQresultErrorMessage(result);
        PQclear(result);
        return ok;
    }

    std::optional<QStringList> rows(const QString &sql, const Params &params = {}) override
    {
        QString text = sql;
        // The cast gives the function a real timestamp where a bare literal would arrive as
        // untyped text: DT('2024-12-25 00:05') becomes CAST('2024-12-25 00:05' AS timestamp(3)).
        text.replace(QRegularExpression(QStringLiteral("DT\\(('[^']*')\\)")),
                     QStringLiteral("CAST(\\1 AS timestamp(3))"));
        text.replace(QLatin1String("%TEXT_CI_AI%"),
                     QLatin1String("varchar(60) COLLATE duv_sys.ci_ai"));
        text.replace(QLatin1String("%DATETIME%"), QLatin1String("timestamp(3)"));
        // Turns ?1 into $1, the form PostgreSQL reads. The search does not skip literals, so a
        // text with a question mark in front of a digit has to be passed as a parameter.
        text.replace(QRegularExpression(QStringLiteral("\\?(\\d)")), QStringLiteral("$\\1"));
        // The byte arrays own the text and the pointers only refer to it, so both vectors must
        // live until PQexecParams returns. A null parameter is a null pointer, while an empty text
        // is a pointer to an empty string; the cases that match "" against "%" depend on the
        // difference.
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
        for (const Param &param : params)
            values.push_back(param ? param->toUtf8() : QByteArray());
        for (size_t i = 0; i < params.size(); ++i)
            pointers.push_back(params[i] ? values[i].constData() : nullptr);
        // No parameter types are given, so the server infers each one from where it is used.
        // Values travel as text in both directions, and that is why numbers and dates can be
        // compared with the expected words directly.
        PGresult *result = PQexecParams(m_conn, text.toUtf8().constData(), int(params.size()),
                                        nullptr, pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        // A statement that returns rows and one that returns none report success with different
        // codes, and both are accepted. The result has to be cleared on this path as well, after
        // its message has been copied.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            m_lastError = QString::fromUtf8(PQresultErrorMessage(result));
            PQclear(result);
            return std::nullopt;
        }
        QStringList out;
        constexpr Oid kTimestampOid = 1114;
        // Statements such as CREATE TABLE have no column, so the type is only asked for when there
        // is one. The check on the type keeps the padding away from ordinary texts and numbers.
        const bool timestamp = PQnfields(result) > 0 && PQftype(result, 0) == kTimestampOid;
        for (int row = 0; row < PQntuples(result); ++row) {
            if (PQgetisnull(result, row, 0)) {
                out << kNull;
                continue;
            }
            QString value = QString::fromUtf8(PQgetvalue(result, row, 0));
            out << (timestamp ? withMilliseconds(value) : value);
        }
        PQclear(result);
        return out;
    }

private:
    // "2024-02-29 00:00:00" and "... 00:00:00.5" as SQLite writes them: with three decimals.
    static QString withMilliseconds(QString value)
    {
        // PostgreSQL leaves out trailing zeros of the fraction. In "2024-02-29 00:00:00.5" the
        // point is at 19 and the size is 21, so one decimal is present and two zeros are added,
        // giving ".500". Without a point the whole ".000" is added.
        const qsizetype point = value.indexOf(u'.');
        if (point < 0)
            return value + QStringLiteral(".000");
        while (value.size() - point - 1 < 3)
            value += u'0';
        return value;
    }

    PGconn *m_conn = nullptr;
    QString m_schema;
};

// Results are compared as text, so a case does not check the type of a value: the number 2 and the
// text '2' look the same. A case that cares about the type has to select it, as the one with
// typeof does.
struct Case
{
    const char *expression; // after SELECT
    const char *expected;   // "NULL" for a null, "ERROR" for a refused statement
};

// Each expression is pasted after SELECT without parameters, so its literals reach the engine as
// written. A mismatch does not stop the loop, and one run reports all the cases that differ.
void expectCases(Engine &engine, std::span<const Case> cases)
{
    for (const Case &c : cases) {
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression);
        const QString got = engine.value(sql);
        // The engine's words are added only when the result is "ERROR", because lastError() may
        // still hold the refusal of an earlier case.
        EXPECT_EQ(got, QString::fromUtf8(c.expected))
            << engine.name() << ": " << sql.toStdString()
            << (got == kError ? "\n" + engine.lastError().toStdString() : std::string());
    }
}

// ---------------------------------------------------------------------------------------------
// Cases for both engines

const Case kTextCases[] = {
    // len: trailing blanks do not count, leading ones do; numbers count as their text.
    {"len('abc  ')", "3"},
    {"len('  abc')", "5"},
    {"len('')", "0"},
    {"len(NULL)", "NULL"},
    {"len('camión')", "6"},
    {"len(12)", "2"},
    {"len(-3.5)", "4"},
    // charindex: 1-based, 0 when absent, without regard to case and accents.
    {"charindex('b', 'abc')", "2"},
    {"charindex('B', 'abc')", "2"},
    {"charindex('ION', 'camión')", "4"},
    {"charindex('ó', 'CAMION')", "5"},
    {"charindex('n', 'Muñoz')", "3"},
    {"charindex('x', 'abc')", "0"},
    {"charindex('', 'abc')", "0"},
    {"charindex('a', 'banana', 3)", "4"},
    {"charindex('na', 'banana', 4)", "5"},
    {"charindex('a', 'banana', 0)", "2"},
    {"charindex('a', 'banana', -5)", "2"},
    {"charindex('a', 'banana', 7)", "0"},
    // Sought texts that overlap themselves: the search goes on inside a partial match.
    {"charindex('abac', 'ababac')", "3"},
    {"charindex('aab', 'aaab')", "2"},
    {"charindex('abcabd', 'abcabcabd')", "4"},
    {"charindex(NULL, 'abc')", "NULL"},
    {"charindex('a', NULL)", "NULL"},
    // isnumeric
    {"isnumeric('123')", "1"},
    {"isnumeric(' -1.5 ')", "1"},
    {"isnumeric('+.5')", "1"},
    {"isnumeric('5.')", "1"},
    {"isnumeric('1e5')", "1"},
    {"isnumeric('1.5E-3')", "1"},
    {"isnumeric(42)", "1"},
    {"isnumeric(3.25)", "1"},
    {"isnumeric('')", "0"},
    {"isnumeric('.')", "0"},
    {"isnumeric('-')", "0"},
    {"isnumeric('abc')", "0"},
    {"isnumeric('12a')", "0"},
    {"isnumeric('1e')", "0"},
    {"isnumeric('e5')", "0"},
    {"isnumeric('1 2')", "0"},
    {"isnumeric(NULL)", "0"},
    // left and right count characters. SQLite takes a bare LEFT( for a join: the name is quoted.
    {"\"left\"('camión', 4)", "cami"},
    {"\"right\"('camión', 3)", "ión"},
    {"\"left\"('abc', 10)", "abc"},
    {"\"right\"('abc', 0)", ""},
    {"\"left\"(NULL, 2)", "NULL"},
    // replicate and space: a negative count gives NULL.
    {"replicate('ab', 3)", "ababab"},
    {"replicate('x', 0)", ""},
    {"replicate('x', -1)", "NULL"},
    {"replicate(NULL, 2)", "NULL"},
    {"'[' || space(3) || ']'", "[   ]"},
    {"space(-1)", "NULL"},
    // duv_fold
    {"duv_fold('Camión ÑANDÚ Çà Über')", "camion nandu ca uber"},
    {"duv_fold(NULL)", "NULL"},
};

// Some results worked out. From Saturday 2024-12-28 to Sunday 2025-01-05 two Sundays begin, the
// 29th and the 5th, so the week difference is 2. January has 31 * 86,400,000 = 2,678,400,000
// milliseconds, more than a 32-bit integer holds, so that call is refused. 2024 plus 8000 years
// passes year 9999 and is refused too. A count of 2.7 days is cut to 2. In 2024 week 1 ends on
// Saturday the 6th, which leaves 360 days and puts 31 December in week 53.
const Case kDateCases[] = {
    // dateadd: months clamp the day to the month's last; the time of day stays.
    {"dateadd('month', 1, '2024-01-31')", "2024-02-29 00:00:00.000"},
    {"dateadd('month', 1, '2023-01-31')", "2023-02-28 00:00:00.000"},
    {"dateadd('month', -1, '2024-03-31 08:15')", "2024-02-29 08:15:00.000"},
    {"dateadd('year', 1, '2024-02-29')", "2025-02-28 00:00:00.000"},
    {"dateadd('quarter', 1, '2024-11-30')", "2025-02-28 00:00:00.000"},
    {"dateadd('day', 1, '2024-12-31 23:59:59.997')", "2025-01-01 23:59:59.997"},
    {"dateadd('dd', -1, '2024-03-01')", "2024-02-29 00:00:00.000"},
    {"dateadd('DAY', 1, '2024-02-28')", "2024-02-29 00:00:00.000"},
    {"dateadd('week', 2, '2024-12-25')", "2025-01-08 00:00:00.000"},
    {"dateadd('weekday', 1, '2024-03-09')", "2024-03-10 00:00:00.000"},
    {"dateadd('dayofyear', 1, '2024-12-31')", "2025-01-01 00:00:00.000"},
    {"dateadd('hour', 1, '2024-12-31 23:30')", "2025-01-01 00:30:00.000"},
    {"dateadd('minute', -90, '2024-03-01')", "2024-02-29 22:30:00.000"},
    {"dateadd('second', 30, '2024-03-05 10:00:45')", "2024-03-05 10:01:15.000"},
    {"dateadd('millisecond', 5, '2024-03-05 10:00:00.998')", "2024-03-05 10:00:01.003"},
    {"dateadd('day', 1, '2024-03-05T10:20:30')", "2024-03-06 10:20:30.000"},
    {"dateadd('day', 2.7, '2024-01-01')", "2024-01-03 00:00:00.000"},
    {"dateadd('day', 1, NULL)", "NULL"},
    {"dateadd('day', NULL, '2024-01-01')", "NULL"},
    {"dateadd('fortnight', 1, '2024-01-01')", "ERROR"},
    {"dateadd('year', 8000, '2024-01-01')", "ERROR"},
    // datediff counts the boundaries crossed.
    {"datediff('year', '2024-12-31', '2025-01-01')", "1"},
    {"datediff('year', '2024-01-01', '2024-12-31 23:59')", "0"},
    {"datediff('yy', '2000-06-01', '2024-01-01')", "24"},
    {"datediff('quarter', '2024-03-31', '2024-04-01')", "1"},
    {"datediff('month', '2024-12-31', '2025-01-01')", "1"},
    {"datediff('month', '2024-02-01', '2024-01-31')", "-1"},
    {"datediff('day', '2024-03-05 23:59:59', '2024-03-06 00:00:01')", "1"},
    {"datediff('day', '2024-03-05 00:00', '2024-03-05 23:59')", "0"},
    {"datediff('day', '2024-02-28', '2024-03-01')", "2"},
    {"datediff('day', '2024-03-06', '2024-03-05')", "-1"},
    {"datediff('day', '1899-12-30', '2024-01-01')", "45292"},
    {"datediff('week', '2024-03-09', '2024-03-10')", "1"}, // Saturday to Sunday
    {"datediff('week', '2024-03-10', '2024-03-16')", "0"}, // Sunday to Saturday
    {"datediff('week', '2024-12-28', '2025-01-05')", "2"},
    {"datediff('week', '1899-12-20', '1899-12-31')", "2"},
    {"datediff('hour', '2024-03-05 10:59:59.999', '2024-03-05 11:00')", "1"},
    {"datediff('hour', '2024-03-05 10:00', '2024-03-05 10:59:59')", "0"},
    {"datediff('minute', '2024-12-31 23:59:59', '2025-01-01 00:00:00')", "1"},
    {"datediff('second', '2024-03-05 10:00:00.999', '2024-03-05 10:00:01')", "1"},
    {"datediff('millisecond', '2024-03-05 10:00:00', '2024-03-05 10:00:01.5')", "1500"},
    {"datediff('millisecond', '2024-01-01', '2024-02-01')", "ERROR"},
    {"datediff('day', NULL, '2024-01-01')", "NULL"},
    {"datediff('bogus', '2024-01-01', '2024-01-02')", "ERROR"},
    // datepart with Sunday as the first day of the week.
    {"datepart('year', '2024-03-05')", "2024"},
    {"datepart('quarter', '2024-03-31')", "1"},
    {"datepart('qq', '2024-04-01')", "2"},
    {"datepart('month', '2024-03-05')", "3"},
    {"datepart('dayofyear', '2024-12-31')", "366"},
    {"datepart('dayofyear', '2023-12-31')", "365"},
    {"datepart('day', '2024-03-05')", "5"},
    {"datepart('week', '2024-01-06')", "1"}, // 2024 began on a Monday
    {"datepart('week', '2024-01-07')", "2"},
    {"datepart('week', '2024-12-31')", "53"},
    {"datepart('week', '2022-01-01')", "1"}, // 2022 began on a Saturday
    {"datepart('week', '2022-01-02')", "2"},
    {"datepart('weekday', '2024-03-10')", "1"}, // Sunday
    {"datepart('dw', '2024-03-09')", "7"},
    {"datepart('weekday', '2024-03-11')", "2"},
    {"datepart('hour', '2024-03-05 14:07:09.045')", "14"},
    {"datepart('minute', '2024-03-05 14:07:09.045')", "7"},
    {"datepart('second', '2024-03-05 14:07:09.045')", "9"},
    {"datepart('millisecond', '2024-03-05 14:07:09.045')", "45"},
    {"datepart('day', NULL)", "NULL"},
    {"datepart('nonsense', '2024-01-01')", "ERROR"},
    {"year('2024-03-05 10:00')", "2024"},
    {"month('2024-03-05')", "3"},
    {"day('2024-03-05')", "5"},
    {"year(NULL)", "NULL"},
};

// Two kinds of failure are kept apart: a style that the function does not know is an error, while
// a text that cannot be read under a known style gives NULL. So style 7 is refused for
// '05/03/2024', but '31/02/2024' under 103 is only NULL, as is '05/03/24', whose year has two
// digits. Style 100 pads the day and the hour with blanks to two places, and an hour of 0 is
// written as 12 AM: 00:05 becomes 12:05AM.
const Case kConvertCases[] = {
    // duv_convert_text: CONVERT(VARCHAR, date-time, style)
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 103)", "05/03/2024"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 104)", "05.03.2024"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 105)", "05-03-2024"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 101)", "03/05/2024"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 3)", "05/03/24"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 111)", "2024/03/05"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 108)", "14:07:09"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 114)", "14:07:09:045"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 14)", "14:07:09:045"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 112)", "20240305"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 120)", "2024-03-05 14:07:09"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 121)", "2024-03-05 14:07:09.045"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 23)", "2024-03-05"},
    {"duv_convert_text(DT('2024-03-05 14:07:09.045'), 100)", "Mar  5 2024  2:07PM"},
    {"duv_convert_text(DT('2024-12-25 00:05'), 0)", "Dec 25 2024 12:05AM"},
    {"duv_convert_text(DT('2024-12-25 12:30'), 100)", "Dec 25 2024 12:30PM"},
    {"duv_convert_text('abc', 103)", "abc"},
    {"duv_convert_text(42, 103)", "42"},
    {"duv_convert_text(NULL, 103)", "NULL"},
    {"duv_convert_text(DT('2024-03-05'), 999)", "ERROR"},
    // duv_convert_datetime: CONVERT(DATETIME, text, style); unreadable gives NULL.
    {"duv_convert_datetime('05/03/2024', 103)", "2024-03-05 00:00:00.000"},
    {"duv_convert_datetime('5/3/2024 10:20', 103)", "2024-03-05 10:20:00.000"},
    {"duv_convert_datetime('05.03.2024', 104)", "2024-03-05 00:00:00.000"},
    {"duv_convert_datetime('05-03-2024', 105)", "2024-03-05 00:00:00.000"},
    {"duv_convert_datetime('03/05/2024', 101)", "2024-03-05 00:00:00.000"},
    {"duv_convert_datetime('20240305', 112)", "2024-03-05 00:00:00.000"},
    {"duv_convert_datetime('2024-03-05 14:07:09', 120)", "2024-03-05 14:07:09.000"},
    {"duv_convert_datetime('2024-03-05 14:07:09.045', 121)", "2024-03-05 14:07:09.045"},
    {"duv_convert_datetime(' 2024-03-05T14:07 ', 121)", "2024-03-05 14:07:00.000"},
    {"duv_convert_datetime('2024-03-05', 23)", "2024-03-05 00:00:00.000"},
    // The stored form of a date-time is read whatever the style.
    {"duv_convert_datetime('2024-03-05 14:07:09.045', 103)", "2024-03-05 14:07:09.045"},
    {"duv_convert_datetime('31/02/2024', 103)", "NULL"},
    {"duv_convert_datetime('05/03/24', 103)", "NULL"},
    {"duv_convert_datetime('garbage', 103)", "NULL"},
    {"duv_convert_datetime('2024-13-01', 121)", "NULL"},
    {"duv_convert_datetime('2024-03-05 24:00', 120)", "NULL"},
    {"duv_convert_datetime(NULL, 103)", "NULL"},
    {"duv_convert_datetime('05/03/2024', 7)", "ERROR"},
    {"duv_convert_text(duv_convert_datetime('29/02/2024', 103), 103)", "29/02/2024"},
};

// LIKE as the translator writes it on each engine: SQLite runs "x LIKE p" through the
// override, PostgreSQL folds both sides.
struct LikeCase
{
    // Both sides are optional so that a null can be bound. They are sent as parameters, and
    // quotes, backslashes and line breaks therefore need no SQL quoting in the tables below.
    Param text;
    Param pattern;
    const char *expected;
};

// These cases use only % and _, because they also run through PostgreSQL's own LIKE, which has no
// bracket classes. Patterns with classes, backslashes or trailing blanks belong in
// kClassLikeCases. Several need the match to go back and try again: "mississippi" fits "%iss%ppi"
// with the first "iss", while "aa" cannot supply the three letters of "%a%a%a%".
const LikeCase kSharedLikeCases[] = {
    {"Muñoz", "%MUNOZ%", "1"},
    {"camión", "CAMION", "1"},
    {"CAMION", "cami_n", "1"},
    {"Ñandú", "ñ%U", "1"},
    {"abc", "a_", "0"},
    {"abc", "%", "1"},
    {"", "%", "1"},
    {"", "_", "0"},
    {"aaa", "%a%a%a%", "1"},
    {"aa", "%a%a%a%", "0"},
    {"mississippi", "%iss%ppi", "1"},
    {"abcabd", "%abd", "1"},
    {std::nullopt, "%", "NULL"},
    {"abc", std::nullopt, "NULL"},
};

// The statement must take the text as ?1 and the pattern as ?2 and return 1, 0 or null. That is
// why the PostgreSQL statements cast their result to integer: a boolean would come back as "t" or
// "f".
void expectLikeCases(Engine &engine, const QString &sql, std::span<const LikeCase> cases)
{
    for (const LikeCase &c : cases) {
        EXPECT_EQ(engine.value(sql, {c.text, c.pattern}), QString::fromUtf8(c.expected))
            << engine.name() << ": '" << c.text.value_or(kNull).toStdString() << "' LIKE '"
            << c.pattern.value_or(kNull).toStdString() << "'\n"
            << engine.lastError().toStdString();
    }
}

// Character classes, ranges and negation, folded like the rest: SQLite's like() reads them,
// PostgreSQL's duv_like_regex turns them into a regular expression.
const LikeCase kClassLikeCases[] = {
    {"abc", "[a-c]bc", "1"},
    {"dbc", "[a-c]bc", "0"},
    {"Bbc", "[a-c]bc", "1"},
    {"bbc", "[A-C]BC", "1"},
    {"abc", "[^a]bc", "0"},
    {"xbc", "[^a]bc", "1"},
    {"Ábc", "[a]bc", "1"},
    {"Ñu", "[m-o]U", "1"},
    {"mésa", "%M[EÉ]S[AÁ]%", "1"},
    {"MESA", "%m[eé]s[aá]%", "1"},
    {"MARCAJE_Clave1", "MARCAJE[_]%", "1"},
    {"MARCAJEXClave1", "MARCAJE[_]%", "0"},
    {"a-z", "a[-]z", "1"},
    {"a%b", "a[%]b", "1"},
    {"axb", "a[%]b", "0"},
    {"[x", "[[]x", "1"},
    {"a[b", "a[b", "1"}, // no closing bracket: an ordinary character
    {"a]b", "a]b", "1"},
    {"ab", "a[]b", "0"}, // an empty class matches nothing, a negated one anything
    {"axb", "a[^]b", "1"},
    {"ab", "[z-a]b", "0"},                           // reversed ends: nothing
    {"a.b(c)*+?{1}|$^\\", "a.b(c)*+?{1}|$^\\", "1"}, // what regular expressions reserve
    {"axb", "a.b", "0"},
    {"a^b", "a[\\^]b", "1"},
    {"a\\b", "a[\\^]b", "1"},
    // Trailing blanks of the text do not count; those of the pattern do.
    {"abc  ", "abc", "1"},
    {"abc  ", "abc ", "1"},
    {"abc", "abc ", "0"},
    {" abc", "abc", "0"},
    {"abc  ", "[a]bc", "1"},
    // A backslash is an ordinary character.
    {"C:\\dir\\x", "C:\\d%", "1"},
    {"line\nbreak", "line_break", "1"},
    {"line\nbreak", "%[^x]%", "1"},
};

// The fields are plain strings and cannot carry a null. A null escape is therefore tried by a
// statement of its own in the SQLite test.
struct EscapeCase
{
    const char *text;
    const char *pattern;
    const char *escape;
    const char *expected;
};

void expectEscapeCases(Engine &engine, const QString &sql)
{
    // In "a[!]]" the escape makes the first closing bracket a member of the class, so the pattern
    // fits "a]" and not "a!". Case matters for the escape alone: with "E", the pattern "aE_b" asks
    // for a real underscore, while in "ae_b" the "e" is a letter and the underscore still stands
    // for one character, here the "x". An escape of two characters is refused.
    const EscapeCase escapes[] = {
        {"a_b", "a!_b", "!", "1"},     {"axb", "a!_b", "!", "0"},
        {"100%", "100!%", "!", "1"},   {"1000", "100!%", "!", "0"},
        {"a[b]", "a![b]", "!", "1"},   {"a!", "a!", "!", "1"}, // at the end it stands for itself
        {"a]", "a[!]]", "!", "1"},     {"a!", "a[!]]", "!", "0"},
        {"a_b", "aE_b", "E", "1"},     {"aexb", "ae_b", "E", "1"}, // compared as written
        {"abc", "abc", "!!", "ERROR"},
    };
    for (const EscapeCase &c : escapes) {
        EXPECT_EQ(engine.value(sql, {QString::fromUtf8(c.text), QString::fromUtf8(c.pattern),
                                     QString::fromUtf8(c.escape)}),
                  QLatin1String(c.expected))
            << engine.name() << ": " << c.text << " LIKE " << c.pattern << " ESCAPE " << c.escape
            << "\n"
            << engine.lastError().toStdString();
    }
}

// Text columns compare, order, group and index without regard to case and accents.
void expectCiAiComparisons(Engine &engine)
{
    // Needs an engine without a people table, and leaves the table behind with six rows and a
    // unique index. An ASSERT that fails here leaves only this helper, and the calling test goes
    // on after it.
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE TABLE people (n %TEXT_CI_AI%)")));
    for (const char *name : {"camión", "Muñoz", "año", "Zamora", "ábaco", "Bravo", "cuenca"}) {
        ASSERT_TRUE(engine.exec(
            QStringLiteral("INSERT INTO people VALUES ('%1')").arg(QString::fromUtf8(name))));
    }
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people WHERE n = 'CAMION'")), "1");
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people WHERE n = 'munoz'")), "1");
    // The root collation takes ñ for n with an accent.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT n FROM people WHERE n = 'ANO'")), "año");
    // The order is that of the folded texts: abaco, ano, bravo, camion, cuenca, munoz, zamora.
    // Ordering by bytes would put the capitals first and "ábaco" last.
    EXPECT_EQ(engine.rows(QStringLiteral("SELECT n FROM people ORDER BY n")),
              QStringList({"ábaco", "año", "Bravo", "camión", "cuenca", "Muñoz", "Zamora"}));
    // Bravo, camión and cuenca lie between the two bounds. The bounds differ in case on purpose,
    // since by bytes 'D' comes before 'b' and no name could lie between them.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people WHERE n > 'b' AND n < 'D'")),
              "3");

    // There are now eight rows but still seven distinct names, because CAMION equals camión. The
    // DELETE then removes both spellings at once and leaves six.
    ASSERT_TRUE(engine.exec(QStringLiteral("INSERT INTO people VALUES ('CAMION')")));
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(DISTINCT n) FROM people")), "7");
    ASSERT_TRUE(engine.exec(QStringLiteral("DELETE FROM people WHERE n = 'camion'")));
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people")), "6");

    // The index can only be built after the DELETE: with camión and CAMION both present their keys
    // would collide. The refused INSERT goes through rows(), because exec() would report the
    // expected refusal as a test failure.
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE UNIQUE INDEX people_n ON people (n)")));
    EXPECT_FALSE(engine.rows(QStringLiteral("INSERT INTO people VALUES ('ZAMORA')")))
        << engine.name() << ": a unique index takes 'ZAMORA' for 'Zamora'";
}

// Keys equal under the collation but different in bytes must all meet in a join.
void expectJoinKeepsEveryRow(Engine &engine)
{
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE TABLE trucks (n %TEXT_CI_AI%, k integer)")));
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE TABLE loads (n %TEXT_CI_AI%, k integer)")));
    // The recursive query counts from 1 to 200 and appends the number to the prefix, so trucks
    // holds camión1 to camión200 and loads holds CAMION1 to CAMION200. %1 is the table and %2 the
    // prefix.
    const QString fill = QStringLiteral(
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 200) "
        "INSERT INTO %1 (n, k) SELECT '%2' || i, i FROM seq");
    ASSERT_TRUE(engine.exec(fill.arg(QStringLiteral("trucks"), QStringLiteral("camión"))));
    ASSERT_TRUE(engine.exec(fill.arg(QStringLiteral("loads"), QStringLiteral("CAMION"))));
    // Each truck has exactly one partner, camión7 with CAMION7 and so on, so the count must be
    // 200. A join that hashed or sorted the keys by their bytes would find fewer.
    EXPECT_EQ(
        engine.value(QStringLiteral("SELECT count(*) FROM trucks t JOIN loads l ON t.n = l.n")),
        "200");
    // The numbers agree with the names, so the second condition must not change the count. It
    // gives the engine another key to join by, with the names still to be compared.
    EXPECT_EQ(engine.value(QStringLiteral(
                  "SELECT count(*) FROM trucks t JOIN loads l ON t.n = l.n AND t.k = l.k")),
              "200");
    // Counts the trucks that found no load. It checks the outer join too, where a missed match
    // would appear as a row filled with nulls.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM trucks t LEFT JOIN loads l "
                                          "ON t.n = l.n WHERE l.n IS NULL")),
              "0");
}

// A date-time column compared with shorter ISO forms, as SQL Server compares datetime values.
struct DatetimeCondition
{
    const char *where;
    const char *count;
};

// The counts refer to the four stamps that expectDatetimeComparisons inserts, so the two lists
// must change together. "f <= '2024-03-05'" takes the stamp of the 4th and midnight of the 5th,
// which makes 2. Compared as plain text, "2024-03-05 00:00:00.000" would sort after the shorter
// "2024-03-05" and the count would be 1.
const DatetimeCondition kDatetimeConditions[] = {
    {"f <= '2024-03-05'", "2"},
    {"f < '2024-03-05'", "1"},
    {"f = '2024-03-05'", "1"},
    {"f = '2024-03-05 10:00'", "1"},
    {"f = '2024-03-05T10:00:00'", "1"},
    {"f > '2024-03-05 09:59:59.9'", "2"},
    {"f >= '2024-03-06'", "1"},
    {"f BETWEEN '2024-03-05' AND '2024-03-05 23:59:59.999'", "2"},
};

// Creates the table marks, so each call needs a new engine. The index, when asked for, exists
// before the rows are inserted: each stamp is then placed in it by the column's comparison rules,
// and the conditions must count the same with it as without.
void expectDatetimeComparisons(Engine &engine, bool indexed)
{
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE TABLE marks (f %DATETIME%)")));
    if (indexed) {
        ASSERT_TRUE(engine.exec(QStringLiteral("CREATE INDEX marks_f ON marks (f)")));
    }
    for (const char *stamp : {"2024-03-04 23:59:59.997", "2024-03-05 00:00:00.000",
                              "2024-03-05 10:00:00.000", "2024-03-06 00:00:00.000"}) {
        ASSERT_TRUE(engine.exec(
            QStringLiteral("INSERT INTO marks VALUES ('%1')").arg(QLatin1String(stamp))));
    }
    // The literals stay in the statement in their short forms, and the column's type or collation
    // has to make sense of them.
    for (const DatetimeCondition &c : kDatetimeConditions) {
        const QString sql =
            QStringLiteral("SELECT count(*) FROM marks WHERE ") + QLatin1String(c.where);
        EXPECT_EQ(engine.value(sql), QLatin1String(c.count))
            << engine.name() << (indexed ? " (indexed): " : ": ") << c.where;
    }
}

void expectSqlServerVersion(Engine &engine)
{
    const QString version = engine.value(QStringLiteral("SELECT duv_sqlserver_version()"));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Microsoft SQL Server (\\d{4})")).match(version);
    // The match has to be asserted first: without one, captured(1) would be empty and read as the
    // number 0, and the next line would report a misleading year.
    ASSERT_TRUE(match.hasMatch()) << version.toStdString();
    EXPECT_GE(match.captured(1).toInt(), 2005) << version.toStdString();
}

void expectRandomIds(Engine &engine)
{
    // The pattern is that of a random (version 4) UUID: the third group begins with 4 and the
    // fourth with 8, 9, A or B. Only capital letters pass, as SQL Server writes its identifiers.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    const QString first = engine.value(QStringLiteral("SELECT newid()"));
    EXPECT_TRUE(uuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(engine.value(QStringLiteral("SELECT newid()")), first);
    // A new value for every row, not one per statement.
    EXPECT_EQ(engine.value(
                  QStringLiteral("SELECT count(DISTINCT newid()) FROM "
                                 "(SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3) AS three")),
              "3");
}

// Every field has a fixed width and goes from the year down to the millisecond, so two stamps of
// this form sort as text in the order of time. The session tests rely on that when they compare
// stamps as strings.
const QRegularExpression
    kStoredStamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));

// ---------------------------------------------------------------------------------------------
// SQLite

TEST(SqlFunctionsSqlite, TextFunctions)
{
    SqliteEngine engine;
    expectCases(engine, kTextCases);
}

TEST(SqlFunctionsSqlite, DateFunctions)
{
    SqliteEngine engine;
    expectCases(engine, kDateCases);
}

TEST(SqlFunctionsSqlite, ConvertFunctions)
{
    SqliteEngine engine;
    expectCases(engine, kConvertCases);
}

TEST(SqlFunctionsSqlite, OwnCases)
{
    // In the last case both the date part and the date are wrong, and the result must be the
    // error: the unknown part is not hidden by the NULL that an unreadable date gives. The number
    // 45000 is not taken for a date, so datediff returns NULL. duv_ceiling(-1.5) is -1, since it
    // rounds upwards and not away from zero.
    const Case cases[] = {
        {"\"left\"('abc', -1)", "ERROR"},
        {"\"right\"('abc', -1)", "ERROR"},
        {"duv_ceiling(1.2)", "2"},
        {"duv_ceiling(-1.5)", "-1"},
        {"duv_ceiling(3)", "3"},
        {"duv_ceiling('2.1')", "3"},
        {"typeof(duv_ceiling(1.2))", "integer"},
        {"duv_ceiling(NULL)", "NULL"},
        {"duv_ceiling('abc')", "ERROR"},
        {"len(2.5)", "3"},
        {"length(replicate('ab', 1000))", "2000"},
        // Date-times are text on SQLite: a text that reads as one is one. An unreadable date
        // gives NULL, where PostgreSQL already refuses the literal.
        {"duv_convert_text('2024-03-05', 103)", "05/03/2024"},
        {"duv_convert_text('not a date', 103)", "not a date"},
        {"dateadd('day', 1, 'not a date')", "NULL"},
        {"year('2024-02-30')", "NULL"},
        {"datediff('day', '2024-01-01', 45000)", "NULL"},
        {"datepart('month', '2024-1-5')", "1"},
        {"dateadd('bogus', 1, 'not a date')", "ERROR"},
    };
    SqliteEngine engine;
    expectCases(engine, cases);
}

// The layer's replace() gives what SQLite's own gives, value and type, for every kind of
// argument: a connection without the layer's functions answers the same statements.
TEST(SqlFunctionsSqlite, ReplaceGivesWhatSqlitesOwnGives)
{
    const char *const calls[] = {
        "replace('banana', 'an', 'o')", "replace('aaaa', 'aa', 'b')",
        "replace('abc', '', 'x')",      "replace(5, '', 'x')",
        "replace(5.5, '5', 7)",         "replace(123, 2, 'x')",
        "replace(NULL, 'a', 'b')",      "replace('abc', NULL, 'b')",
        "replace('abc', 'b', NULL)",    "replace('abc', '', NULL)",
        "replace(x'410042', 'B', 'c')", "replace('abc', x'00', 'z')",
        "replace('camión', 'ó', 'o')",  "replace('ABC', 'b', 'x')",
        "replace('ab', 'abc', 'x')",    "replace('xyx', 'x', '')",
        "replace('a.b.c', '.', '..')",  "replace('aaa', 'a', 'aa')",
    };
    // A second connection on which installSqliteFunctions is never called, so its replace() is the
    // one built into SQLite.
    sqlite3 *own = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &own), SQLITE_OK);
    // Returns the same word as kError for a refusal, so a call refused on both connections counts
    // as equal. The text is copied before the statement is finalized, because the pointer belongs
    // to the statement.
    const auto ownValue = [own](const QString &sql) {
        sqlite3_stmt *stmt = nullptr;
        QString value = QStringLiteral("ERROR");
        if (sqlite3_prepare_v2(own, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        return value;
    };
    SqliteEngine engine;
    for (const char *call : calls) {
        // typeof and quote put type and value into one text: replace('banana', 'an', 'o') gives
        // text:'booa'. A null result becomes the text null:NULL, so the column read is not null
        // itself and a null can be told from an empty text.
        const QString sql =
            QStringLiteral("SELECT typeof(%1) || ':' || quote(%1)").arg(QLatin1String(call));
        EXPECT_EQ(engine.value(sql), ownValue(sql)) << call;
    }
    sqlite3_close(own);
}

TEST(SqlFunctionsSqlite, LikeMatchesAsSqlServer)
{
    SqliteEngine engine;
    expectLikeCases(engine, QStringLiteral("SELECT ?1 LIKE ?2"), kSharedLikeCases);
    expectLikeCases(engine, QStringLiteral("SELECT ?1 LIKE ?2"), kClassLikeCases);
    expectEscapeCases(engine, QStringLiteral("SELECT ?1 LIKE ?2 ESCAPE ?3"));
    // A null escape makes the whole comparison null, even though text and pattern are equal.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE NULL")), kNull);

    // A constant pattern over many rows, and NOT LIKE.
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE TABLE people (n TEXT)")));
    for (const char *name : {"Muñoz", "MUNOZ", "Munoa", "Pérez"}) {
        ASSERT_TRUE(engine.exec(
            QStringLiteral("INSERT INTO people VALUES ('%1')").arg(QString::fromUtf8(name))));
    }
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people WHERE n LIKE '%muñoz%'")),
              "2");
    // Munoa begins with "mun" as well, so only Pérez is left.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people WHERE n NOT LIKE 'mun%'")),
              "1");
}

TEST(SqlFunctionsSqlite, CiAiCollation)
{
    SqliteEngine engine;
    // The check below uses the people table that this helper leaves behind, where Muñoz is still
    // present once.
    expectCiAiComparisons(engine);
    // Trailing blanks do not count in comparisons.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT count(*) FROM people WHERE n = 'MUNOZ   '")),
              "1");
    // COLLATE binds to the right operand, and an explicit collation on one side governs the whole
    // comparison. Leading blanks do count, as the next line shows.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT 'abc  ' = 'ABC' COLLATE CI_AI")), "1");
    EXPECT_EQ(engine.value(QStringLiteral("SELECT '  abc' = 'abc' COLLATE CI_AI")), "0");
}

TEST(SqlFunctionsSqlite, JoinOnCiAiKeysKeepsEveryRow)
{
    SqliteEngine engine;
    expectJoinKeepsEveryRow(engine);
}

TEST(SqlFunctionsSqlite, DatetimeCollation)
{
    {
        // Each round gets its own block and engine, because the helper creates the table marks
        // every time.
        SqliteEngine engine;
        expectDatetimeComparisons(engine, false);
    }
    {
        SqliteEngine engine;
        expectDatetimeComparisons(engine, true);
    }
    SqliteEngine engine;
    ASSERT_TRUE(engine.exec(QStringLiteral("CREATE TABLE marks (f TEXT COLLATE DUV_DATETIME)")));
    // The stamps are stored in the form given, but "2024-03-05" and "2024-03-05 00:00:00.000" are
    // the same moment. DISTINCT therefore leaves four of the five and shows the one inserted
    // first. "2024-03-04T12:00" comes first in time, and its T is kept in the result.
    for (const char *stamp : {"2024-03-05 10:00", "2024-03-05 00:00:00.001", "2024-03-05",
                              "2024-03-04T12:00", "2024-03-05 00:00:00.000"}) {
        ASSERT_TRUE(engine.exec(
            QStringLiteral("INSERT INTO marks VALUES ('%1')").arg(QLatin1String(stamp))));
    }
    EXPECT_EQ(engine.rows(QStringLiteral("SELECT DISTINCT f FROM marks ORDER BY f")),
              QStringList({"2024-03-04T12:00", "2024-03-05", "2024-03-05 00:00:00.001",
                           "2024-03-05 10:00"}));
}

TEST(SqlFunctionsSqlite, SessionFunctions)
{
    SqliteEngine engine;
    // The format matches the stored form, so comparing the strings compares the times. The call
    // lies between two readings of the local clock, which also checks that getdate() gives local
    // time.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    const QString before = QDateTime::currentDateTime().toString(format);
    const QString now = engine.value(QStringLiteral("SELECT getdate()"));
    const QString after = QDateTime::currentDateTime().toString(format);
    EXPECT_TRUE(kStoredStamp.match(now).hasMatch()) << now.toStdString();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);

    expectRandomIds(engine);
    expectSqlServerVersion(engine);

    // One number per connection.
    SqliteEngine other;
    // Both connections are open at the same moment, so the numbers must differ between them, while
    // one connection must repeat its own.
    const QString spid = engine.value(QStringLiteral("SELECT spid()"));
    EXPECT_GT(spid.toLongLong(), 0);
    EXPECT_EQ(engine.value(QStringLiteral("SELECT spid()")), spid);
    EXPECT_NE(other.value(QStringLiteral("SELECT spid()")), spid);
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL

TEST(SqlFunctionsPostgres, TextFunctions)
{
    // Stands before the engine in each of these tests, because the constructor connects at once
    // and reports a test failure when it cannot.
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    expectCases(engine, kTextCases);
}

TEST(SqlFunctionsPostgres, DateFunctions)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    expectCases(engine, kDateCases);
}

TEST(SqlFunctionsPostgres, ConvertFunctions)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    expectCases(engine, kConvertCases);
}

TEST(SqlFunctionsPostgres, LikeThroughFolding)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    // Folding both sides lets PostgreSQL's plain LIKE ignore case and accents. The explicit
    // collation sets one that allows LIKE, whatever the folded text would carry otherwise.
    expectLikeCases(engine,
                    QStringLiteral("SELECT (duv_fold(?1) COLLATE \"default\" LIKE duv_fold(?2))"
                                   "::integer"),
                    kSharedLikeCases);
    // Patterns known only at run time, and those with classes, go through a regular expression.
    const QString regex =
        QStringLiteral("SELECT (duv_fold(?1) COLLATE \"C\" ~ duv_like_regex(?2, ''))::integer");
    // The shared cases run a second time through the regular expression, so the two ways of
    // writing a LIKE must agree on them. The empty second argument of duv_like_regex means that
    // the pattern has no escape character.
    expectLikeCases(engine, regex, kSharedLikeCases);
    expectLikeCases(engine, regex, kClassLikeCases);
    expectEscapeCases(engine, QStringLiteral("SELECT (duv_fold(?1) COLLATE \"C\" ~ "
                                             "duv_like_regex(?2, ?3))::integer"));
    // On ci_ai columns, which refuse regular expressions themselves. The escape character is
    // compared as written: "E" is no escape for "e".
    ASSERT_TRUE(engine.exec(
        QStringLiteral("CREATE TABLE words (w varchar(20) COLLATE duv_sys.ci_ai, p text COLLATE "
                       "duv_sys.ci_ai, e text COLLATE duv_sys.ci_ai)")));
    // Mesa fits its pattern because "E" does not act as an escape for the "e" in it, and mésá fits
    // M[E]SA once both are folded. Bravo is there to fail: it begins with the letter that its
    // class excludes.
    ASSERT_TRUE(engine.exec(QStringLiteral(
        "INSERT INTO words VALUES ('Mesa', '%m[eé]s[aá]', 'E'), ('mésá', 'M[E]SA', '!'), "
        "('Bravo', '[^b]%', '!')")));
    // Mesa and mésá are equal under the column's collation, so ordering by the column itself would
    // leave their order open. Under "C" the capital M comes first.
    EXPECT_EQ(engine.rows(QStringLiteral(
                  "SELECT w FROM words WHERE duv_fold(w) COLLATE \"C\" ~ duv_like_regex(p, e) "
                  "ORDER BY w COLLATE \"C\"")),
              QStringList({"Mesa", "mésá"}));
}

TEST(SqlFunctionsPostgres, CiAiCollation)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    expectCiAiComparisons(engine);
}

TEST(SqlFunctionsPostgres, JoinOnCiAiKeysKeepsEveryRow)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    expectJoinKeepsEveryRow(engine);
}

TEST(SqlFunctionsPostgres, DatetimeComparisons)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    expectDatetimeComparisons(engine, false);
}

// A nondeterministic collation refuses LIKE, substring searches and regular expressions: the
// functions must work on such columns all the same.
TEST(SqlFunctionsPostgres, FunctionsOnCiAiColumns)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    ASSERT_TRUE(engine.exec(QStringLiteral(
        "CREATE TABLE people (n varchar(40) COLLATE duv_sys.ci_ai, code text COLLATE "
        "duv_sys.ci_ai)")));
    ASSERT_TRUE(engine.exec(
        QStringLiteral("INSERT INTO people VALUES ('Muñoz', '12'), ('camión  ', 'x1')")));
    EXPECT_EQ(engine.value(
                  QStringLiteral("SELECT count(*) FROM people "
                                 "WHERE duv_fold(n) COLLATE \"default\" LIKE duv_fold('%MUNOZ%')")),
              "1");
    // For "camión  ", ON is found at 5, the length without the trailing blanks is 6, the code x1
    // is not numeric, and the fold keeps the blanks. "Muñoz" has no ON, five letters and the
    // numeric code 12.
    EXPECT_EQ(engine.rows(QStringLiteral(
                  "SELECT charindex('ON', n) || '/' || len(n) || '/' || isnumeric(code) "
                  "|| '/' || duv_fold(n) FROM people ORDER BY n")),
              QStringList({"5/6/0/camion  ", "0/5/1/munoz"}));
}

// duv_fold takes shorter ways than translate() for ASCII text and for accented Latin letters
// with symbols: every character of the Latin, punctuation and currency blocks, some beyond them
// and random mixed texts (a fixed seed) fold to what translate() gives, through the function
// and through the expression the translator writes out, on a CI_AI column and on plain text.
TEST(SqlFunctionsPostgres, FoldShortWaysGiveTranslateText)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    QStringList texts;
    const std::pair<char32_t, char32_t> blocks[] = {
        {0x80, 0x24F}, {0x1E00, 0x1EFF}, {0x2000, 0x206F}, {0x20A0, 0x20BF}};
    for (const auto &[first, last] : blocks) {
        // Each character stands between ASCII letters of both cases, so the text also has ordinary
        // letters to fold around the special one.
        for (char32_t c = first; c <= last; ++c)
            texts << QStringLiteral("Ab") + QString::fromUcs4(&c, 1) + QStringLiteral("Z");
    }
    // Greek and Cyrillic letters with accents, a dotted capital I, decomposed and lone marks,
    // singleton decompositions, Hangul, a character beyond the BMP, a title-case digraph.
    const QString others[] = {QStringLiteral("Ά ά Й"),
                              QStringLiteral("İstanbul"),
                              QStringLiteral("Came\u0301lido"),
                              QStringLiteral("\u0301x"),
                              QStringLiteral("\u212B\u2126"),
                              QStringLiteral("한국"),
                              QStringLiteral("x😀y"),
                              QStringLiteral("ǅemal"),
                              QStringLiteral("ÁRBOL ¿Qué? 12º €")};
    for (const QString &other : others)
        texts << other;
    // Every character of the pool takes one UTF-16 unit, so picking a random position never cuts a
    // character in half. Characters beyond that range are covered by the fixed texts above.
    const QString pool = QStringLiteral("aBcXyZ 09-%_[\\'áéíóúÁÉÍÓÚñÑüÜçÇßæÆøØ¿¡ºª€–“ǖẞİά");
    QRandomGenerator random(47);
    for (int k = 0; k < 300; ++k) {
        QString text;
        // The upper bound is not included, so the texts have 1 to 24 characters and fit the
        // varchar(80) column.
        const int length = random.bounded(1, 25);
        for (int i = 0; i < length; ++i)
            text += pool.at(random.bounded(int(pool.size())));
        texts << text;
    }
    ASSERT_TRUE(engine.exec(QStringLiteral(
        "CREATE TABLE folds (n bigint, t varchar(80) COLLATE duv_sys.ci_ai, p text)")));
    // All the texts travel in one parameter, joined by the character U+0001 and split again on the
    // server, so none of them may contain it. Ordinality numbers the rows from 1, and that number
    // identifies a text when a comparison fails. rows() is used because exec() takes no
    // parameters.
    ASSERT_TRUE(engine.rows(QStringLiteral("INSERT INTO folds SELECT n, x, x FROM "
                                           "unnest(string_to_array(?1, chr(1))) WITH "
                                           "ORDINALITY AS u(x, n)"),
                            {texts.join(QChar(1))}))
        << engine.lastError().toStdString();
    // The pair feeds translate(), which replaces each character of the first text by the one at
    // the same position in the second. The text is put in lower case before that, and this plain
    // form is the reference for the shorter ways.
    const auto [from, to] = plat::sql::accentFoldTranslation();
    const QString reference = QStringLiteral("translate(lower(%1), ?1, ?2)");
    for (const QString &column : {QStringLiteral("t"), QStringLiteral("p")}) {
        SCOPED_TRACE(column.toStdString());
        // Joining the row number to the column makes the argument a computed text, so the
        // functions are tried on an expression as well as on a bare column.
        const QString joined = column + QStringLiteral(" || '-' || n");
        for (const QString &expression : {QStringLiteral("duv_fold(%1)").arg(column),
                                          QStringLiteral("duv_fold(%1)").arg(joined),
                                          plat::sql::postgresFoldExpression(joined)}) {
            // The reference has to fold the same input as the expression under test, and the
            // quoted dash tells which of the two inputs that was.
            const QString source = expression.contains(QLatin1String("'-'")) ? joined : column;
            // Selects only the rows that differ, so an empty list means full agreement. IS
            // DISTINCT FROM also reports a null on one side, which a plain <> would drop. A
            // refused statement returns nothing instead of an empty list, so it fails the
            // comparison too.
            EXPECT_EQ(engine.rows(QStringLiteral("SELECT n || ': ' || %1 FROM folds WHERE %1 "
                                                 "IS DISTINCT FROM %2 ORDER BY n")
                                      .arg(expression, reference.arg(source)),
                                  {from, to}),
                      QStringList())
                << engine.lastError().toStdString();
        }
    }
}

TEST(SqlFunctionsPostgres, ConcatenationOperator)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    EXPECT_EQ(engine.value(QStringLiteral("SELECT 'a'::varchar + 'b'::varchar")), "ab");
    // Column a carries the ci_ai collation and b the default one, so a + b mixes the two and must
    // still give a result.
    ASSERT_TRUE(engine.exec(QStringLiteral(
        "CREATE TABLE parts (a varchar(20) COLLATE duv_sys.ci_ai, b varchar(20), c integer)")));
    ASSERT_TRUE(engine.exec(QStringLiteral("INSERT INTO parts VALUES ('Cami', 'ón', 2)")));
    EXPECT_EQ(engine.value(QStringLiteral("SELECT a + b FROM parts")), "Camión");
    EXPECT_EQ(engine.value(QStringLiteral("SELECT a + '-' + b FROM parts")), "Cami-ón");
    // A null operand makes the whole result null, as with PostgreSQL's own || on texts.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT a + NULL FROM parts")), kNull);
    // Numbers still add.
    EXPECT_EQ(engine.value(QStringLiteral("SELECT c + 1 FROM parts")), "3");
}

TEST(SqlFunctionsPostgres, SessionFunctions)
{
    REQUIRE_POSTGRES();
    PostgresEngine engine;
    const QString now = engine.value(QStringLiteral("SELECT getdate()"));
    EXPECT_TRUE(kStoredStamp.match(now).hasMatch()) << now.toStdString();
    // Once per statement, as SQL Server, not once per transaction.
    ASSERT_TRUE(engine.exec(QStringLiteral("BEGIN")));
    const QString first = engine.value(QStringLiteral("SELECT getdate()"));
    // Ten milliseconds are well above the one-millisecond step of a stamp, so the second reading
    // must be strictly later. PostgreSQL's now() stays fixed during a transaction and would give
    // the same stamp twice.
    ASSERT_TRUE(engine.exec(QStringLiteral("SELECT pg_sleep(0.01)")));
    const QString second = engine.value(QStringLiteral("SELECT getdate()"));
    ASSERT_TRUE(engine.exec(QStringLiteral("COMMIT")));
    EXPECT_LT(first, second);

    expectRandomIds(engine);
    expectSqlServerVersion(engine);

    // Open at the same time as the first connection, so the two cannot share a number.
    PostgresEngine other;
    const QString spid = engine.value(QStringLiteral("SELECT spid()"));
    EXPECT_GT(spid.toLongLong(), 0);
    EXPECT_EQ(engine.value(QStringLiteral("SELECT spid()")), spid);
    EXPECT_NE(other.value(QStringLiteral("SELECT spid()")), spid);
}

// Terminals start together: installs into a new database from several connections at once must
// all succeed and leave one install behind.
TEST(SqlFunctionsPostgres, ConcurrentInstallsIntoANewDatabase)
{
    REQUIRE_POSTGRES();
    // Works without a schema of its own, since this connection only creates and drops the
    // database.
    PostgresEngine admin(testsupport::postgresConnInfo(), false);
    const QString database = uniqueName("duv_fn_install_");
    ASSERT_TRUE(admin.exec(QStringLiteral("CREATE DATABASE ") + database));
    // Kept as bytes outside the threads: all of them read this one array, and it outlives them
    // because they are joined before the test ends.
    const QByteArray conninfo =
        (testsupport::postgresConnInfo() + QStringLiteral(" dbname=") + database).toUtf8();

    constexpr int kInstallers = 4;
    // Each thread connects first and waits here afterwards, so the installs begin together and are
    // not spread out by the time that connecting takes.
    std::latch start(kInstallers);
    // One slot per thread, sized in advance. No thread touches another's slot or resizes the
    // vector, so no lock is needed, and the slots are read only after the joins.
    std::vector<QString> failures(kInstallers);
    std::vector<std::thread> installers;
    for (int i = 0; i < kInstallers; ++i) {
        // The index is captured by value because the loop goes on changing its own copy while the
        // threads run.
        installers.emplace_back([&, i] {
            PGconn *conn = PQconnectdb(conninfo.constData());
            PQsetNoticeProcessor(
                conn, [](void *, const char *) {}, nullptr);
            // Comes before the check of the connection: a thread that failed to connect must still
            // arrive, or the others would wait for it forever.
            start.arrive_and_wait();
            // An exception that left the thread's function would end the whole process, so its
            // text is stored and reported by the main thread.
            try {
                if (PQstatus(conn) != CONNECTION_OK)
                    failures[i] = QString::fromUtf8(PQerrorMessage(conn));
                else
                    plat::sql::installPostgresFunctions(conn);
            } catch (const std::exception &e) {
                failures[i] = QString::fromUtf8(e.what());
            }
            PQfinish(conn);
        });
    }
    for (std::thread &installer : installers)
        installer.join();
    for (const QString &failure : failures)
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();

    {
        // The constructor installs once more over the finished install, and the table must still
        // hold a single row. Names carry the duv_sys prefix because this engine sets no search
        // path. The block closes the connection before the database is dropped.
        PostgresEngine fresh(QString::fromUtf8(conninfo), false);
        EXPECT_EQ(fresh.value(QStringLiteral("SELECT count(*) FROM duv_sys.installed")), "1");
        EXPECT_EQ(fresh.value(QStringLiteral("SELECT duv_sys.duv_fold('Ñandú')")), "nandu");
        // Inside the caller's transaction.
        ASSERT_TRUE(fresh.exec(QStringLiteral("BEGIN")));
        EXPECT_NO_THROW(plat::sql::installPostgresFunctions(fresh.handle()));
        ASSERT_TRUE(fresh.exec(QStringLiteral("COMMIT")));
        // The script itself runs again over an install.
        EXPECT_TRUE(fresh.execScript(plat::sql::postgresInstallScript()));
        // Running the script again must leave the single row as it was, not add a second one.
        EXPECT_EQ(fresh.value(QStringLiteral("SELECT count(*) FROM duv_sys.installed")), "1");
    }
    // FORCE ends sessions that are still connected to the database, which would otherwise make the
    // server refuse to drop it.
    admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
}

} // namespace
