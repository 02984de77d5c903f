// The T-SQL translator: tables of inputs with the text expected on each engine, the records a
// translation carries (parameters, catalogs, aliases, created tables) and the constructs it
// refuses. The translated statements run on real engines in translator_engines_test.cpp.

#include "sql/extra_functions.h"
#include "sql/postgres_functions.h"
#include "sql/sql_error.h"
#include "sql/sqlserver_types.h"
#include "sql/translator.h"
#include "sql/translator_test_support.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using plat::sql::ColumnText;
using plat::sql::Dialect;
using plat::sql::SqlError;
using plat::sql::TranslatedStatement;
using plat::sql::Translation;
using plat::sql::Translator;

using translatortest::textColumn;

// Each call builds a new Translator, so nothing one statement leaves behind can reach the next
// test. The default catalog CUR plays the current one: a name qualified with it loses the
// qualifier whatever its case, so cur.dbo.T comes out as T, while CAT.dbo.T keeps CAT. An SqlError
// passes straight through to the caller; translatorTestText turns it into text and the refusal
// tests catch it themselves.
Translation translatorTestRun(Dialect dialect, const QString &tsql,
                              const QString &catalog = QStringLiteral("CUR"))
{
    return Translator(dialect, textColumn).translate(tsql, catalog);
}

// Gives statements that are not SQL a form in angle brackets, so a whole batch can be compared as
// one string. A marker carries at most one field of the statement: the catalog, the isolation
// level or the table. Parameter counts and created tables do not show here and have tests of their
// own further down.
QString translatorTestDescribe(const TranslatedStatement &s)
{
    using Kind = TranslatedStatement::Kind;
    switch (s.kind) {
    case Kind::Sql:
        return s.text;
    case Kind::CreateCatalog:
        return QStringLiteral("<create catalog %1>").arg(s.catalog);
    case Kind::UseCatalog:
        return QStringLiteral("<use %1>").arg(s.catalog);
    case Kind::NoOp:
        return QStringLiteral("<no-op>");
    case Kind::SetIsolation: {
        // The array is indexed with the numeric value of the enumerator, so its order must be that
        // of the isolation enum, starting from zero. The first test names all five levels, so a
        // swapped pair shows there as the wrong words. A new level needs its name at the same
        // position here.
        static const char *const names[] = {"read uncommitted", "read committed", "repeatable read",
                                            "serializable", "snapshot"};
        return QStringLiteral("<isolation %1>").arg(QLatin1String(names[int(s.isolation)]));
    }
    case Kind::HelpIndex:
        return QStringLiteral("<help index %1>").arg(s.table);
    case Kind::Begin:
        return QStringLiteral("<begin>");
    case Kind::Commit:
        return QStringLiteral("<commit>");
    case Kind::Rollback:
        return QStringLiteral("<rollback>");
    }
    // Reached when the kind matches no case above. The switch has no default, so a compiler that
    // warns about unhandled enumerators points at a newly added kind; at run time that kind would
    // show as an empty line in the joined text.
    return QString();
}

// The statements of a translation, one a line; a failure as "error: <message>".
QString translatorTestText(Dialect dialect, const QString &tsql)
{
    // The translation throws as a whole: when the third statement of a batch is refused, the text
    // of the first two is lost as well, and the result is the error line alone.
    try {
        QStringList lines;
        // The range is a data member of the temporary Translation. Binding the loop's reference to
        // that member keeps the whole temporary alive until the loop ends. If statements became a
        // function returning a reference, the temporary would need a named variable before C++23.
        for (const TranslatedStatement &s : translatorTestRun(dialect, tsql).statements)
            lines << translatorTestDescribe(s);
        // One line break between statements and none at the end, which is why the expected texts
        // hold "\n" inside them. A batch that yields no statements gives an empty string.
        return lines.join(u'\n');
    } catch (const SqlError &e) {
        // The prefix tells a failure from any translated text. Tests that expect some failure look
        // for this prefix and leave the rest of the message free.
        return QStringLiteral("error: ") + e.message();
    }
}

// An input and what each engine gets; a null PostgreSQL text means the same as SQLite's.
struct TranslatorCase
{
    // The texts are read as UTF-8, since some hold accented names such as Año, so this source must
    // be saved in that encoding.
    const char *input;
    const char *sqlite;
    // Left out when both engines get the same text. One parameter is enough to need it: SQLite
    // keeps "c = ?" where PostgreSQL gets "c = $1", and the whole statement must then be written
    // out again.
    const char *postgres = nullptr;
};

// Each row is translated twice, once per engine, and compared by exact text, spaces and letter
// case included. The checks are EXPECT and not ASSERT, so one failing row does not hide the rows
// after it.
void translatorTestExpect(const std::vector<TranslatorCase> &cases)
{
    for (const TranslatorCase &c : cases) {
        // Lives as long as one turn of the loop, so a failure names the input it came from and no
        // earlier one.
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(translatorTestText(Dialect::SQLite, input), QString::fromUtf8(c.sqlite));
        EXPECT_EQ(translatorTestText(Dialect::PostgreSQL, input),
                  QString::fromUtf8(c.postgres ? c.postgres : c.sqlite));
    }
}

// T-SQL needs no separator between statements, so a new one starts wherever a statement keyword
// appears after a complete statement: "SELECT 1; SELECT 2 SELECT 3" gives three lines. INSERT is
// the delicate case. After its target a SELECT belongs to the INSERT, but after a finished VALUES
// list it starts a statement of its own; both forms are in the table.
TEST(TranslatorTest, SplitsBatchesAndRecognisesStatementKinds)
{
    // Session settings with no counterpart become no-op statements and are not dropped, so seven
    // SETs give seven entries and positions still match the input. Empty statements between
    // semicolons do vanish: ";; DELETE FROM T; ;" yields one. The IF OBJECT_ID guard and the DROP
    // TABLE after it merge into a single DROP TABLE IF EXISTS. Comments go before parsing, nested
    // ones too, so their question marks are not counted as parameters.
    translatorTestExpect({
        {"USE master CREATE DATABASE X COLLATE Modern_Spanish_CI_AI",
         "<use master>\n<create catalog X>"},
        {"USE master EXEC sp_dbcmptlevel X, 90", "<use master>\n<no-op>"},
        {"USE master ALTER DATABASE X SET RECOVERY SIMPLE", "<use master>\n<no-op>"},
        {"USE [Empresa 1]; USE Otra", "<use Empresa 1>\n<use Otra>"},
        {"SET NOCOUNT ON SET ANSI_NULLS ON; SET QUOTED_IDENTIFIER OFF SET DATEFORMAT dmy "
         "SET XACT_ABORT ON SET LOCK_TIMEOUT 5000 SET ANSI_WARNINGS OFF",
         "<no-op>\n<no-op>\n<no-op>\n<no-op>\n<no-op>\n<no-op>\n<no-op>"},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", "<isolation read uncommitted>"},
        {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "<isolation read committed>"},
        {"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ", "<isolation repeatable read>"},
        {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "<isolation serializable>"},
        {"SET TRANSACTION ISOLATION LEVEL SNAPSHOT", "<isolation snapshot>"},
        {"EXEC sp_helpindex T", "<help index T>"},
        {"EXEC sp_helpindex 'T'", "<help index T>"},
        {"EXEC sp_helpindex [T]", "<help index T>"},
        {"EXECUTE sp_helpindex dbo.T", "<help index T>"},
        {"EXEC sp_helpindex 'dbo.T'", "<help index T>"},
        {"BEGIN TRAN", "<begin>"},
        {"BEGIN TRANSACTION", "<begin>"},
        {"COMMIT", "<commit>"},
        {"COMMIT TRAN", "<commit>"},
        {"COMMIT TRANSACTION", "<commit>"},
        {"COMMIT WORK", "<commit>"},
        {"ROLLBACK", "<rollback>"},
        {"ROLLBACK TRANSACTION", "<rollback>"},
        {"BEGIN TRAN UPDATE T SET a = 1 COMMIT", "<begin>\nUPDATE T SET a = 1\n<commit>"},
        {"SELECT 1; SELECT 2 SELECT 3", "SELECT 1\nSELECT 2\nSELECT 3"},
        {"INSERT INTO T VALUES (1) INSERT INTO T SELECT a FROM U",
         "INSERT INTO T VALUES (1)\nINSERT INTO T SELECT a FROM U"},
        {"INSERT INTO T VALUES (1) SELECT a FROM T", "INSERT INTO T VALUES (1)\nSELECT a FROM T"},
        {"CREATE INDEX I ON T (a) CREATE INDEX J ON T (b)",
         "CREATE INDEX I ON T (a)\nCREATE INDEX J ON T (b)"},
        {"UPDATE T SET a = 1 DELETE FROM T", "UPDATE T SET a = 1\nDELETE FROM T"},
        {";; DELETE FROM T; ;", "DELETE FROM T"},
        {"IF OBJECT_ID('T','U') IS NOT NULL DROP TABLE T", "DROP TABLE IF EXISTS T"},
        {"IF OBJECT_ID(N'dbo.T') IS NOT NULL DROP TABLE dbo.T", "DROP TABLE IF EXISTS T"},
        {"IF OBJECT_ID('tempdb..#T') IS NOT NULL DROP TABLE #T CREATE TABLE #T (A INT)",
         "DROP TABLE IF EXISTS \"#T\"\nCREATE TEMP TABLE \"#T\" (\"A\" INT)",
         "DROP TABLE IF EXISTS \"#t\"\nCREATE TEMP TABLE \"#t\" (A integer)"},
        {"SELECT a -- a ? comment\nFROM T /* b ? /* nested */ */ WHERE c = ?",
         "SELECT a FROM T WHERE c = ?", "SELECT a FROM T WHERE c = $1"},
    });
}

// The dbo schema and the current catalog disappear from a name, another catalog stays as its
// prefix, and the empty schema in CAT..T counts as dbo. A column carries its table's qualifier
// along, so CAT.dbo.T.Col becomes CAT.T.Col and still matches the table in FROM. On a function the
// schema goes too, and the parentheses stay.
TEST(TranslatorTest, WritesNamesForEachEngine)
{
    // PostgreSQL folds unquoted names to lower case. A name that needs quotes there is therefore
    // lowered first, so that the quoted and the bare spelling meet: [Order] becomes "order". One
    // that needs none drops its brackets, as [Codigo] does. SQLite keeps the case as typed and
    // quotes bracketed names and its own reserved words. The two word lists differ, so Offset is
    // quoted for PostgreSQL alone. A quote inside a name is doubled: [a"b] becomes "a""b".
    translatorTestExpect({
        {"SELECT a FROM dbo.T", "SELECT a FROM T"},
        {"SELECT a FROM CAT.dbo.T", "SELECT a FROM CAT.T"},
        {"SELECT a FROM CAT..T", "SELECT a FROM CAT.T"},
        {"SELECT a FROM CAT.dbo. T", "SELECT a FROM CAT.T"},
        {"SELECT a FROM [CAT].[dbo].[T]", "SELECT a FROM CAT.\"T\"", "SELECT a FROM CAT.T"},
        {"SELECT a FROM cur.dbo.T", "SELECT a FROM T"},
        {"SELECT CAT.dbo.T.Col, CAT..T.Col2 FROM CAT.dbo.T",
         "SELECT CAT.T.Col, CAT.T.Col2 FROM CAT.T"},
        {"SELECT dbo.T.Col FROM dbo.T", "SELECT T.Col FROM T"},
        {"SELECT dbo.fnPrecio(a, 1) FROM T", "SELECT fnPrecio(a, 1) FROM T"},
        {"SELECT F.a FROM dbo.fnTabla(b, 'x') F WHERE F.c <> 'y'",
         "SELECT F.a FROM fnTabla(b, 'x') F WHERE F.c <> 'y'"},
        {"SELECT * FROM #Tmp WHERE #Tmp.a = 1", "SELECT * FROM \"#Tmp\" WHERE \"#Tmp\".a = 1",
         "SELECT * FROM \"#tmp\" WHERE \"#tmp\".a = 1"},
        {"SELECT [Order], [Fecha Alta], [Codigo], \"Nombre\", Limit FROM [Lineas Pedido]",
         "SELECT \"Order\", \"Fecha Alta\", \"Codigo\", \"Nombre\", \"Limit\" FROM "
         "\"Lineas Pedido\"",
         "SELECT \"order\", \"fecha alta\", Codigo, Nombre, \"limit\" FROM \"lineas pedido\""},
        {"SELECT Offset, Window, Analyze, Only, [User] FROM T",
         "SELECT Offset, \"Window\", Analyze, Only, \"User\" FROM T",
         "SELECT \"offset\", \"window\", \"analyze\", \"only\", \"user\" FROM T"},
        {"SELECT Año FROM Cañas", "SELECT Año FROM Cañas", "SELECT \"año\" FROM \"cañas\""},
        {"SELECT [a\"b] FROM T", "SELECT \"a\"\"b\" FROM T", "SELECT \"a\"\"b\" FROM T"},
    });
}

// The views end up as single unqualified names that both engines can hold: sys.objects becomes
// sys_objects and INFORMATION_SCHEMA.COLUMNS becomes information_schema_columns. The older views
// keep their bare name in lower case, with or without dbo or sys before it. Note that
// sys.databases becomes sysdatabases and not sys_databases, so both spellings read one view.
TEST(TranslatorTest, MapsCatalogViewsToTheEnginesNames)
{
    // A column qualified with the view's name must follow the view, so sys.objects.name becomes
    // sys_objects.name; otherwise the qualifier would name nothing in FROM.
    translatorTestExpect({
        {"SELECT name FROM SYSOBJECTS WHERE xtype = 'U'",
         "SELECT name FROM sysobjects WHERE xtype = 'U'"},
        {"SELECT * FROM dbo.syscolumns, sys.sysindexes, SYSTYPES, sysindexkeys",
         "SELECT * FROM syscolumns, sysindexes, systypes, sysindexkeys"},
        {"SELECT o.name FROM sys.objects o JOIN SYS.TABLES t ON t.object_id = o.object_id",
         "SELECT o.name FROM sys_objects o JOIN sys_tables t ON t.object_id = o.object_id"},
        {"SELECT sys.objects.name FROM sys.objects", "SELECT sys_objects.name FROM sys_objects"},
        {"SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'T'",
         "SELECT COLUMN_NAME FROM information_schema_columns WHERE TABLE_NAME = 'T'"},
        {"SELECT * FROM information_schema.tables", "SELECT * FROM information_schema_tables"},
        {"SELECT name FROM master..sysdatabases", "SELECT name FROM sysdatabases"},
        {"SELECT name FROM master.dbo.sysdatabases", "SELECT name FROM sysdatabases"},
        {"SELECT name FROM sys.databases", "SELECT name FROM sysdatabases"},
        {"SELECT spid FROM master.dbo.sysprocesses", "SELECT spid FROM sysprocesses"},
        // Only the server's views and temporary tables leave their catalog behind.
        {"SELECT * FROM tempdb..#T", "SELECT * FROM \"#T\"", "SELECT * FROM \"#t\""},
        {"SELECT a FROM master.dbo.Config", "SELECT a FROM master.Config"},
        {"SELECT name FROM OTRA..sysobjects", "SELECT name FROM OTRA.sysobjects"},
    });
}

// Neither engine has these locking hints, so they go without a trace, with or without the word
// WITH, before or after an alias, and in UPDATE, DELETE and INSERT as well as SELECT.
TEST(TranslatorTest, DropsTableHints)
{
    // Parentheses after a table name are not enough to make a hint. In "INSERT INTO T WITH
    // (TABLOCK) (a)" the first pair goes and the second, the column list, must stay. INDEX(IX_T)
    // holds a pair of its own, so the end of the hint is the matching parenthesis and not the
    // first closing one.
    translatorTestExpect({
        {"SELECT a FROM T WITH (NOLOCK)", "SELECT a FROM T"},
        {"SELECT a FROM T WITH(NOLOCK, ROWLOCK) WHERE b = 1", "SELECT a FROM T WHERE b = 1"},
        {"SELECT a FROM T (NOLOCK)", "SELECT a FROM T"},
        {"SELECT A.a FROM T A (UPDLOCK) JOIN U B WITH (HOLDLOCK) ON B.k = A.k",
         "SELECT A.a FROM T A JOIN U B ON B.k = A.k"},
        {"SELECT a FROM T AS A WITH (INDEX(IX_T), NOLOCK)", "SELECT a FROM T AS A"},
        {"SELECT a FROM T WITH (INDEX = IX_T)", "SELECT a FROM T"},
        {"SELECT a FROM T WITH (READPAST, XLOCK, PAGLOCK, TABLOCK, TABLOCKX, NOWAIT, "
         "READCOMMITTED, REPEATABLEREAD, SERIALIZABLE, READUNCOMMITTED)",
         "SELECT a FROM T"},
        {"SELECT a FROM T WHERE b IN (SELECT c FROM U WITH (NOLOCK))",
         "SELECT a FROM T WHERE b IN (SELECT c FROM U)"},
        {"UPDATE T WITH (ROWLOCK) SET a = 1", "UPDATE T SET a = 1"},
        {"DELETE FROM T WITH (TABLOCKX) WHERE a = 1", "DELETE FROM T WHERE a = 1"},
        {"INSERT INTO T WITH (TABLOCK) (a) VALUES (1)", "INSERT INTO T (a) VALUES (1)"},
    });
}

// LIMIT is written after the ORDER BY of the SELECT that held the TOP, so a subquery closes with
// its own. In a UNION a trailing LIMIT would cut the combined rows; the operand with TOP is
// therefore wrapped as a derived table, named duv_u1, duv_u2 and so on. A parenthesised operand is
// wrapped even without TOP, since SQLite takes no parentheses around the operands of a UNION. TOP
// 100 PERCENT selects everything and simply goes.
TEST(TranslatorTest, TurnsTopIntoLimit)
{
    // PERCENT counts the rows with a copy of the query that leaves out ORDER BY, and rounds up: 25
    // percent of 10 rows is 10 * 25 / 100.0 = 2.5, so 3. The divisor is 100.0 because integer
    // division would give 2 before the ceiling. Moving TOP (?) to the end reverses the order of
    // the question marks, and with plain ones SQLite would bind the row count to b. Numbered ones
    // keep each value in its place, and let the copied WHERE reuse ?1 without asking for another
    // value.
    translatorTestExpect({
        {"SELECT TOP 10 a FROM T ORDER BY a", "SELECT a FROM T ORDER BY a LIMIT 10"},
        {"SELECT TOP (5) * FROM T", "SELECT * FROM T LIMIT 5"},
        {"SELECT DISTINCT TOP 3 a FROM T", "SELECT DISTINCT a FROM T LIMIT 3"},
        {"SELECT ALL TOP 3 a FROM T", "SELECT ALL a FROM T LIMIT 3"},
        {"SELECT TOP 100 PERCENT a FROM T ORDER BY a", "SELECT a FROM T ORDER BY a"},
        {"SELECT a FROM T WHERE b = (SELECT TOP 1 b FROM U ORDER BY c DESC)",
         "SELECT a FROM T WHERE b = (SELECT b FROM U ORDER BY c DESC LIMIT 1)"},
        {"SELECT x.a FROM (SELECT TOP 3 a FROM T ORDER BY a) x",
         "SELECT x.a FROM (SELECT a FROM T ORDER BY a LIMIT 3) x"},
        {"SELECT TOP 1 a FROM T WHERE EXISTS (SELECT TOP 1 1 FROM U WHERE U.k = T.k) "
         "ORDER BY a",
         "SELECT a FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.k = T.k LIMIT 1) ORDER BY a "
         "LIMIT 1"},
        // TOP belongs to its own SELECT; the ORDER BY to the whole UNION.
        {"SELECT TOP 5 a FROM T UNION SELECT b FROM U ORDER BY 1",
         "SELECT * FROM (SELECT a FROM T LIMIT 5) duv_u1 UNION SELECT b FROM U ORDER BY 1"},
        {"SELECT a FROM T UNION ALL SELECT TOP 2 b FROM U",
         "SELECT a FROM T UNION ALL SELECT * FROM (SELECT b FROM U LIMIT 2) duv_u1"},
        {"(SELECT TOP 2 a FROM T ORDER BY a) UNION ALL (SELECT b FROM U)",
         "SELECT * FROM (SELECT a FROM T ORDER BY a LIMIT 2) duv_u1 UNION ALL "
         "SELECT * FROM (SELECT b FROM U) duv_u2"},
        {"SELECT a FROM T EXCEPT SELECT a FROM U INTERSECT SELECT a FROM V",
         "SELECT a FROM T EXCEPT SELECT a FROM U INTERSECT SELECT a FROM V"},
        {"SELECT TOP 25 PERCENT a FROM T WHERE b > 0 ORDER BY a",
         "SELECT a FROM T WHERE b > 0 ORDER BY a LIMIT (SELECT CAST(duv_ceiling(COUNT(*) * 25 "
         "/ 100.0) AS INTEGER) FROM (SELECT a FROM T WHERE b > 0) duv_p)",
         "SELECT a FROM T WHERE b > 0 ORDER BY a LIMIT (SELECT CAST(CEIL(COUNT(*) * 25 "
         "/ 100.0) AS INTEGER) FROM (SELECT a FROM T WHERE b > 0) duv_p)"},
        // A TOP parameter moves to the end: SQLite numbers its parameters then.
        {"SELECT TOP (?) a FROM T WHERE b = ?", "SELECT a FROM T WHERE b = ?2 LIMIT ?1",
         "SELECT a FROM T WHERE b = $2 LIMIT $1"},
        {"SELECT TOP 50 PERCENT a FROM T WHERE b = ?",
         "SELECT a FROM T WHERE b = ?1 LIMIT (SELECT CAST(duv_ceiling(COUNT(*) * 50 / 100.0) "
         "AS INTEGER) FROM (SELECT a FROM T WHERE b = ?1) duv_p)",
         "SELECT a FROM T WHERE b = $1 LIMIT (SELECT CAST(CEIL(COUNT(*) * 50 / 100.0) "
         "AS INTEGER) FROM (SELECT a FROM T WHERE b = $1) duv_p)"},
    });
}

// The plus sign becomes || as soon as either side is known to be text. On SQLite || binds tighter
// than * and +, so an arithmetic operand gets parentheses: 'a' + b * c must be 'a' || (b * c), or
// b would be joined first and multiplied afterwards. Chains are read from left to right, so a + 1
// + 'x' adds first and joins the sum: (a + 1) || 'x'. With no text in sight, as in a + b, the plus
// stays.
TEST(TranslatorTest, ConcatenatesStringsWithTheRightPrecedence)
{
    // Whether a call is text depends on the function or on its arguments. ISNULL(a, '') is text
    // through its literal while ISNULL(a, 0) is not; UPPER gives text and LEN a number; a CASE
    // follows its branches. LEFT and RIGHT are quoted because both are join keywords. SQLite
    // ignores the length in CAST(n AS VARCHAR(10)), hence the SUBSTR around it.
    translatorTestExpect({
        {"SELECT 'a' + b * c FROM T", "SELECT 'a' || (b * c) FROM T"},
        {"SELECT Codigo + ' - ' + Nombre FROM T", "SELECT Codigo || ' - ' || Nombre FROM T"},
        {"SELECT a + b, a + 1, a - b * 2 FROM T", "SELECT a + b, a + 1, a - b * 2 FROM T"},
        // Text columns, as the resolver names them.
        {"SELECT Nombre + Apellidos FROM T", "SELECT Nombre || Apellidos FROM T"},
        {"SELECT O.Codigo + O.Descripcion FROM T O", "SELECT O.Codigo || O.Descripcion FROM T O"},
        {"SELECT a + 1 + 'x' FROM T", "SELECT (a + 1) || 'x' FROM T"},
        {"SELECT 'x' + (a + 1) FROM T", "SELECT 'x' || (a + 1) FROM T"},
        {"SELECT ('a' + b) + c * 2 FROM T", "SELECT ('a' || b) || (c * 2) FROM T"},
        {"SELECT -a + 'x' FROM T", "SELECT (-a) || 'x' FROM T"},
        {"SELECT N'a' + 'b' FROM T", "SELECT 'a' || 'b' FROM T"},
        {"SELECT ISNULL(a, '') + b, ISNULL(a, 0) + 1 FROM T",
         "SELECT COALESCE(a, '') || b, COALESCE(a, 0) + 1 FROM T"},
        {"SELECT COALESCE(a, Nombre) + b FROM T", "SELECT COALESCE(a, Nombre) || b FROM T"},
        {"SELECT LTRIM(RTRIM(a)) + b, LEN(a) + 1, UPPER(a) + LOWER(b) FROM T",
         "SELECT LTRIM(RTRIM(a)) || b, LEN(a) + 1, UPPER(a) || LOWER(b) FROM T"},
        {"SELECT LEFT(a, 1) + RIGHT(b, 1) + SUBSTRING(c, 1, 2) + REPLICATE('0', 3) + "
         "SPACE(1) + REPLACE(d, 'x', 'y') FROM T",
         "SELECT \"left\"(a, 1) || \"right\"(b, 1) || SUBSTRING(c, 1, 2) || REPLICATE('0', 3) || "
         "SPACE(1) || REPLACE(d, 'x', 'y') FROM T",
         "SELECT \"left\"(a, 1) || \"right\"(b, 1) || SUBSTRING(c, 1, 2) || REPLICATE('0', 3) || "
         "SPACE(1) || duv_replace(d, 'x', 'y') FROM T"},
        {"SELECT CAST(n AS VARCHAR(10)) + a FROM T",
         "SELECT SUBSTR(CAST(n AS TEXT), 1, 10) || a FROM T",
         "SELECT CAST(n AS varchar(10)) || a FROM T"},
        {"SELECT CONVERT(CHAR(8), d, 112) + a FROM T",
         "SELECT SUBSTR(duv_convert_text(d, 112), 1, 8) || a FROM T",
         "SELECT CAST(duv_convert_text(d, 112) AS char(8)) || a FROM T"},
        {"SELECT CASE WHEN a = 1 THEN 'S' ELSE 'N' END + b FROM T",
         "SELECT CASE WHEN a = 1 THEN 'S' ELSE 'N' END || b FROM T"},
        {"SELECT CASE a WHEN 1 THEN 2 END + 3 FROM T",
         "SELECT CASE a WHEN 1 THEN 2 END + 3 FROM T"},
        {"SELECT a FROM T WHERE Nombre + 'x' = 'yx' AND n + 1 > 2",
         "SELECT a FROM T WHERE Nombre || 'x' = 'yx' AND n + 1 > 2"},
    });
}

// Most operators read the same on both engines. The exceptions are !<, which is >=, and !>, which
// is <=, along with the N before a string, which goes.
TEST(TranslatorTest, KeepsOperatorsAndPredicates)
{
    // An odd number of hexadecimal digits gets a leading zero, because both engines read them in
    // pairs: 0x1F2 is written 01F2, as the blob literal X'01F2' or as a bytea string.
    translatorTestExpect({
        {"SELECT a FROM T WHERE NOT a = 1 OR b <> 2 AND c != 3 AND d !< 4 AND e !> 5",
         "SELECT a FROM T WHERE NOT a = 1 OR b <> 2 AND c != 3 AND d >= 4 AND e <= 5"},
        {"SELECT a FROM T WHERE a IN (1, 2) AND b NOT IN (SELECT b FROM U) AND c BETWEEN 1 "
         "AND 2 AND d IS NOT NULL AND e IS NULL AND NOT EXISTS (SELECT 1 FROM V)",
         "SELECT a FROM T WHERE a IN (1, 2) AND b NOT IN (SELECT b FROM U) AND c BETWEEN 1 "
         "AND 2 AND d IS NOT NULL AND e IS NULL AND NOT EXISTS (SELECT 1 FROM V)"},
        {"SELECT a FROM T WHERE a > ALL (SELECT b FROM U) AND a < ANY (SELECT c FROM V)",
         "SELECT a FROM T WHERE a > ALL (SELECT b FROM U) AND a < ANY (SELECT c FROM V)"},
        {"SELECT -a, -(1 + 2) * 3, ~a, a % 2, a & 1, a | 2, a / 2.5e1 FROM T",
         "SELECT -a, -(1 + 2) * 3, ~a, a % 2, a & 1, a | 2, a / 2.5e1 FROM T"},
        {"SELECT a FROM T WHERE a = 'it''s' AND b = N'ñu'",
         "SELECT a FROM T WHERE a = 'it''s' AND b = 'ñu'"},
        {"SELECT 0x1F2 FROM T", "SELECT X'01F2' FROM T", "SELECT '\\x01F2'::bytea FROM T"},
        {"SELECT COUNT(*), COUNT(DISTINCT a), SUM(b), AVG(c), MIN(d), MAX(e) FROM T A "
         "LEFT OUTER JOIN U ON U.k = A.k RIGHT JOIN V ON 1 = 1 CROSS JOIN W GROUP BY f, g "
         "HAVING COUNT(*) > 1",
         "SELECT COUNT(*), COUNT(DISTINCT a), SUM(b), AVG(c), MIN(d), MAX(e) FROM T A "
         "LEFT OUTER JOIN U ON U.k = A.k RIGHT JOIN V ON 1 = 1 CROSS JOIN W GROUP BY f, g "
         "HAVING COUNT(*) > 1"},
        {"SELECT T.*, U.* FROM T, dbo.U", "SELECT T.*, U.* FROM T, U"},
    });
}

// Comparing rows, as in (a, b) > ('x', '5'), is not SQL Server syntax; the translator takes it as
// an addition, and both engines compare such rows column by column from the left. The !< rewrite
// applies to rows as well.
TEST(TranslatorTest, ComparesRowValues)
{
    // A single expression in parentheses is no row: (d) > 2 and (e + 1) < 3 are ordinary
    // comparisons, and so is a scalar subquery. A list of two or more makes a row, and its items
    // may hold parameters, sums or calls.
    translatorTestExpect({
        {"SELECT TOP 5 a FROM T WHERE ((a, b) > ('x', '5')) ORDER BY a, b",
         "SELECT a FROM T WHERE ((a, b) > ('x', '5')) ORDER BY a, b LIMIT 5"},
        {"SELECT a FROM T WHERE (a, b, c) <= (?, ? + 1, 'z') AND (d) > 2 AND (e + 1) < 3",
         "SELECT a FROM T WHERE (a, b, c) <= (?, ? + 1, 'z') AND (d) > 2 AND (e + 1) < 3",
         "SELECT a FROM T WHERE (a, b, c) <= ($1, $2 + 1, 'z') AND (d) > 2 AND (e + 1) < 3"},
        {"SELECT a FROM T WHERE (a, (b)) !< (1, (2)) OR (COALESCE(a, b), c) = (1, 2)",
         "SELECT a FROM T WHERE (a, (b)) >= (1, (2)) OR (COALESCE(a, b), c) = (1, 2)"},
        {"SELECT a FROM T WHERE (SELECT MAX(b) FROM U) > 1",
         "SELECT a FROM T WHERE (SELECT MAX(b) FROM U) > 1"},
    });
    // Row values serve in comparisons of two rows of one size, nowhere else.
    for (const char *input : {"SELECT (a, b) FROM T", "SELECT a FROM T WHERE (a, b) > 1",
                              "SELECT a FROM T WHERE (a, b) IN (SELECT a, b FROM U)",
                              "SELECT a FROM T WHERE (a, b) = (1, 2, 3)"}) {
        SCOPED_TRACE(input);
        // Checks that the input is refused at all, not with which message. The last input shows
        // that the size counts too: two columns against three.
        EXPECT_TRUE(translatorTestText(Dialect::SQLite, QString::fromUtf8(input))
                        .startsWith(QLatin1String("error: ")));
    }
}

// A name left as written has to exist as a function where the statement runs. GETDATE, LEN and
// CHARINDEX are built into neither engine, so both connections need them registered before these
// texts can work. A name that changes, such as CEILING on SQLite or CHAR on PostgreSQL, goes to
// another function on that engine alone.
TEST(TranslatorTest, MapsFunctions)
{
    // Date parts become string arguments, since they are bare keywords in T-SQL and would read as
    // column names otherwise: dd turns into 'day'. PostgreSQL has a two-argument round for numeric
    // and none for double precision, hence the CAST. STR(n, 10, 2) is right-aligned in ten
    // characters with two decimals, so 3.14159 gives six blanks and 3.14.
    translatorTestExpect({
        {"SELECT GETDATE(), LEN(a), CHARINDEX('x', a), ISNUMERIC(a), YEAR(d), MONTH(d), DAY(d) "
         "FROM T",
         "SELECT GETDATE(), LEN(a), CHARINDEX('x', a), ISNUMERIC(a), YEAR(d), MONTH(d), DAY(d) "
         "FROM T"},
        {"SELECT ABS(n), FLOOR(n), NEWID(), NULLIF(a, ''), COALESCE(a, b, c) FROM T",
         "SELECT ABS(n), FLOOR(n), NEWID(), NULLIF(a, ''), COALESCE(a, b, c) FROM T"},
        {"SELECT CEILING(n) FROM T", "SELECT duv_ceiling(n) FROM T", "SELECT CEILING(n) FROM T"},
        {"SELECT ROUND(n, 2) FROM T", "SELECT ROUND(n, 2) FROM T",
         "SELECT ROUND(CAST(n AS numeric), 2) FROM T"},
        {"SELECT CHAR(13) + CHAR(10) FROM T", "SELECT char(13) || char(10) FROM T",
         "SELECT chr(13) || chr(10) FROM T"},
        {"SELECT DATEADD(dd, 1, Fecha), DATEADD(month, -1, Fecha), DATEDIFF(mi, a, b), "
         "DATEPART(dw, Fecha) FROM T",
         "SELECT dateadd('day', 1, Fecha), dateadd('month', -1, Fecha), "
         "datediff('minute', a, b), datepart('weekday', Fecha) FROM T"},
        {"SELECT @@SPID, @@VERSION", "SELECT spid(), duv_sqlserver_version()"},
        {"SELECT CURRENT_TIMESTAMP", "SELECT getdate()"},
        {"SELECT STR(n, 10, 2) FROM T", "SELECT printf('%10.2f', n) FROM T",
         "SELECT lpad(CAST(round(CAST(n AS numeric), 2) AS text), 10) FROM T"},
    });
}

// Window functions: the same words on both engines, with what the expression inside them needs
// on each (parameters, "+" on text, ISNULL).
TEST(TranslatorTest, WritesWindowFunctions)
{
    // Partitions, orders and frames pass through word for word, ASC and a frame without BETWEEN
    // included. The arguments are translated like any other expression, which is why the default
    // of LEAD takes $1 on PostgreSQL and ISNULL inside SUM becomes COALESCE. The empty OVER () is
    // legal and stays.
    translatorTestExpect({
        {"SELECT a, SUM(b) OVER (PARTITION BY a ORDER BY c, d DESC ROWS BETWEEN UNBOUNDED "
         "PRECEDING AND CURRENT ROW) FROM T",
         "SELECT a, SUM(b) OVER (PARTITION BY a ORDER BY c, d DESC ROWS BETWEEN UNBOUNDED "
         "PRECEDING AND CURRENT ROW) FROM T"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY a ASC), RANK() OVER (PARTITION BY a, b ORDER BY c), "
         "DENSE_RANK() OVER (ORDER BY c) FROM T",
         "SELECT ROW_NUMBER() OVER (ORDER BY a ASC), RANK() OVER (PARTITION BY a, b ORDER BY c), "
         "DENSE_RANK() OVER (ORDER BY c) FROM T"},
        {"SELECT LAG(n) OVER (ORDER BY a), LEAD(n, 2, ?) OVER (PARTITION BY b ORDER BY a) FROM T",
         "SELECT LAG(n) OVER (ORDER BY a), LEAD(n, 2, ?) OVER (PARTITION BY b ORDER BY a) FROM T",
         "SELECT LAG(n) OVER (ORDER BY a), LEAD(n, 2, $1) OVER (PARTITION BY b ORDER BY a) FROM "
         "T"},
        {"SELECT COUNT(*) OVER (), MIN(n) OVER (PARTITION BY a), MAX(n) OVER (ORDER BY a ROWS "
         "UNBOUNDED PRECEDING), AVG(n) OVER (ORDER BY a ROWS BETWEEN 2 PRECEDING AND 1 "
         "FOLLOWING) FROM T",
         "SELECT COUNT(*) OVER (), MIN(n) OVER (PARTITION BY a), MAX(n) OVER (ORDER BY a ROWS "
         "UNBOUNDED PRECEDING), AVG(n) OVER (ORDER BY a ROWS BETWEEN 2 PRECEDING AND 1 "
         "FOLLOWING) FROM T"},
        {"SELECT SUM(ISNULL(n, 0)) OVER (ORDER BY a RANGE BETWEEN CURRENT ROW AND UNBOUNDED "
         "FOLLOWING) FROM T",
         "SELECT SUM(COALESCE(n, 0)) OVER (ORDER BY a RANGE BETWEEN CURRENT ROW AND UNBOUNDED "
         "FOLLOWING) FROM T"},
        // LAG of text is text: "+" after it joins strings.
        {"SELECT LAG(Texto) OVER (ORDER BY Codigo) + 'x' FROM TEXTO",
         "SELECT LAG(Texto) OVER (ORDER BY Codigo) || 'x' FROM TEXTO"},
        {"SELECT X.a FROM (SELECT a, ROW_NUMBER() OVER (PARTITION BY b ORDER BY c DESC) AS n "
         "FROM T) X WHERE X.n = 1",
         "SELECT X.a FROM (SELECT a, ROW_NUMBER() OVER (PARTITION BY b ORDER BY c DESC) AS n "
         "FROM T) X WHERE X.n = 1"},
    });
}

// Abbreviations reach the date functions as one full name, so those functions need to know a
// single spelling of each part.
TEST(TranslatorTest, WritesEveryDatePartAsItsCanonicalName)
{
    // Some abbreviations are easy to mistake: y is the day of the year and not the year, n is the
    // minute, m the month and mi the minute, dy the day of the year and dw the weekday. HH and MS
    // are in capitals to show that case does not matter.
    const std::pair<const char *, const char *> parts[] = {{"year", "year"},
                                                           {"yy", "year"},
                                                           {"yyyy", "year"},
                                                           {"quarter", "quarter"},
                                                           {"qq", "quarter"},
                                                           {"q", "quarter"},
                                                           {"month", "month"},
                                                           {"mm", "month"},
                                                           {"m", "month"},
                                                           {"dayofyear", "dayofyear"},
                                                           {"dy", "dayofyear"},
                                                           {"y", "dayofyear"},
                                                           {"day", "day"},
                                                           {"dd", "day"},
                                                           {"d", "day"},
                                                           {"week", "week"},
                                                           {"wk", "week"},
                                                           {"ww", "week"},
                                                           {"weekday", "weekday"},
                                                           {"dw", "weekday"},
                                                           {"hour", "hour"},
                                                           {"HH", "hour"},
                                                           {"minute", "minute"},
                                                           {"mi", "minute"},
                                                           {"n", "minute"},
                                                           {"second", "second"},
                                                           {"ss", "second"},
                                                           {"s", "second"},
                                                           {"millisecond", "millisecond"},
                                                           {"MS", "millisecond"}};
    for (const auto &[written, canonical] : parts) {
        SCOPED_TRACE(written);
        // SQLite alone is checked here; MapsFunctions compares a few parts on both engines. The %1
        // takes the part in the input without quotes and in the expected text within them.
        EXPECT_EQ(translatorTestText(Dialect::SQLite,
                                     QStringLiteral("SELECT DATEPART(%1, d) FROM T").arg(written)),
                  QStringLiteral("SELECT datepart('%1', d) FROM T").arg(canonical));
    }
}

// SQLite does not enforce declared types, so the limits of a T-SQL type are written out as
// functions: SUBSTR for a length, ROUND for a scale. MAX, or no length at all, leaves the text
// uncut. PostgreSQL gets a real type with its length or precision instead, with bit as smallint
// and money as numeric(19,4).
TEST(TranslatorTest, MapsTypesInCastAndConvert)
{
    // A scale of zero needs ROUND before the cast, because SQLite's cast to INTEGER cuts the
    // fraction off: 7.6 gives 8 this way and 7 without it. A date is the first ten characters of
    // the datetime text. CONVERT with a style goes to duv_convert_text or duv_convert_datetime
    // according to its target type; without a style it is a plain cast. The '%1%2' row guards the
    // way the text is put together: chained QString::arg calls would take the operand's own %1 for
    // a place to fill.
    translatorTestExpect({
        {"SELECT CAST(a AS VARCHAR(10)), CAST(a AS NVARCHAR(MAX)), CAST(a AS VARCHAR), "
         "CAST(a AS TEXT) FROM T",
         "SELECT SUBSTR(CAST(a AS TEXT), 1, 10), CAST(a AS TEXT), CAST(a AS TEXT), "
         "CAST(a AS TEXT) FROM T",
         "SELECT CAST(a AS varchar(10)), CAST(a AS text), CAST(a AS text), CAST(a AS text) "
         "FROM T"},
        {"SELECT CAST(a AS INT), CAST(a AS INTEGER), CAST(a AS SMALLINT), CAST(a AS BIT), "
         "CAST(a AS FLOAT), CAST(a AS MONEY) FROM T",
         "SELECT CAST(a AS INTEGER), CAST(a AS INTEGER), CAST(a AS INTEGER), "
         "CAST(a AS INTEGER), CAST(a AS REAL), ROUND(CAST(a AS REAL), 4) FROM T",
         "SELECT CAST(a AS integer), CAST(a AS integer), CAST(a AS smallint), "
         "CAST(a AS smallint), CAST(a AS double precision), CAST(a AS numeric(19,4)) FROM T"},
        {"SELECT CAST(a AS DECIMAL(10,2)), CAST(a AS NUMERIC(10)) FROM T",
         "SELECT ROUND(CAST(a AS REAL), 2), CAST(ROUND(CAST(a AS REAL)) AS INTEGER) FROM T",
         "SELECT CAST(a AS numeric(10,2)), CAST(a AS numeric(10,0)) FROM T"},
        {"SELECT CAST(a AS DATETIME), CAST(a AS DATE) FROM T",
         "SELECT duv_convert_datetime(a, 121), SUBSTR(duv_convert_datetime(a, 121), 1, 10) "
         "FROM T",
         "SELECT CAST(a AS timestamp(3)), CAST(a AS date) FROM T"},
        {"SELECT CAST(a AS UNIQUEIDENTIFIER), CAST(a AS VARBINARY(10)) FROM T",
         "SELECT CAST(a AS TEXT), CAST(a AS BLOB) FROM T",
         "SELECT CAST(a AS varchar(36)), CAST(a AS bytea) FROM T"},
        {"SELECT CONVERT(VARCHAR(10), Fecha, 103), CONVERT(VARCHAR, Fecha, 112), "
         "CONVERT(DATETIME, a, 103), CONVERT(INT, a), CONVERT(VARCHAR(5), a) FROM T",
         "SELECT SUBSTR(duv_convert_text(Fecha, 103), 1, 10), duv_convert_text(Fecha, 112), "
         "duv_convert_datetime(a, 103), CAST(a AS INTEGER), SUBSTR(CAST(a AS TEXT), 1, 5) "
         "FROM T",
         "SELECT CAST(duv_convert_text(Fecha, 103) AS varchar(10)), "
         "duv_convert_text(Fecha, 112), duv_convert_datetime(a, 103), CAST(a AS integer), "
         "CAST(a AS varchar(5)) FROM T"},
        // A '%1' inside an operand stays as written.
        {"SELECT CAST('%1%2' AS VARCHAR(4)) FROM T",
         "SELECT SUBSTR(CAST('%1%2' AS TEXT), 1, 4) FROM T",
         "SELECT CAST('%1%2' AS varchar(4)) FROM T"},
    });
}

// COLLATE after an expression binds to it alone; case-insensitive collations are the engines'
// CI_AI, case-sensitive and binary ones compare code points, the database default says nothing.
TEST(TranslatorTest, CollationsAfterExpressions)
{
    // The collation stays on the operand it was written after, so "a + 'b' = c COLLATE" affects c
    // and not the sum. With LIKE on PostgreSQL the insensitive collation leaves no name behind,
    // since both sides go through duv_fold before they are compared. For database_default the
    // whole clause goes while the parentheses before it stay.
    translatorTestExpect({
        {"SELECT a FROM T WHERE a = 'x' COLLATE Modern_Spanish_CI_AI",
         "SELECT a FROM T WHERE a = 'x' COLLATE CI_AI",
         "SELECT a FROM T WHERE a = 'x' COLLATE duv_sys.ci_ai"},
        {"SELECT a FROM T WHERE a + 'b' = c COLLATE Latin1_General_CS_AS ORDER BY a COLLATE "
         "Latin1_General_BIN",
         "SELECT a FROM T WHERE a || 'b' = c COLLATE BINARY ORDER BY a COLLATE BINARY",
         "SELECT a FROM T WHERE a || 'b' = c COLLATE \"C\" ORDER BY a COLLATE \"C\""},
        {"SELECT a FROM T WHERE a LIKE 'x%' ESCAPE '!' COLLATE Modern_Spanish_CI_AI",
         "SELECT a FROM T WHERE a LIKE 'x%' ESCAPE '!' COLLATE CI_AI",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"default\" LIKE duv_fold('x%') ESCAPE '!'"},
        {"SELECT a FROM T WHERE (a + 'x') COLLATE database_default = b",
         "SELECT a FROM T WHERE (a || 'x') = b", "SELECT a FROM T WHERE (a || 'x') = b"},
    });
    // COLLATE as the last word lacks its name, so the parser must stop there with an error and not
    // take the end of the text for a collation.
    EXPECT_TRUE(translatorTestText(Dialect::SQLite, QStringLiteral("SELECT a FROM T WHERE a = 'x' "
                                                                   "COLLATE"))
                    .startsWith(QLatin1String("error: ")));
}

// A row's text joined from columns is folded once, written out so that the engine makes no call
// per row; a text with any other call goes through duv_fold.
TEST(TranslatorTest, FoldsJoinedRowTextWrittenOut)
{
    // The expected text is built with the translator's own folding function, from the operand as
    // PostgreSQL gets it: ISNULL already COALESCE, plus already ||, VARCHAR(MAX) already text. The
    // test therefore shows that the operand is handed over in its translated form. It does not pin
    // down what the folding writes, so a change there leaves this test as it is.
    const QString folded = plat::sql::postgresFoldExpression(
        QStringLiteral("COALESCE(CAST(a AS text), '') || ' ' || COALESCE(b, '')"));
    // In '%x!%%' the escape makes the middle percent sign a plain character and leaves the last
    // one a wildcard. The pattern has no class in brackets, so it can stay a LIKE with its escape,
    // folded by a single call on a constant.
    EXPECT_EQ(translatorTestText(Dialect::PostgreSQL,
                                 QStringLiteral("SELECT a FROM T WHERE ISNULL(CAST(a AS "
                                                "VARCHAR(MAX)), '') + ' ' + ISNULL(b, '') "
                                                "LIKE '%x!%%' ESCAPE '!'")),
              QStringLiteral("SELECT a FROM T WHERE ") + folded +
                  QStringLiteral(" COLLATE \"default\" LIKE duv_fold('%x!%%') ESCAPE '!'"));
    // The subquery with MAX keeps this operand from being written out, so it is passed whole to
    // duv_fold. The plus stays a plus, since neither MAX(b) nor a is known to be text. The empty
    // ESCAPE switches off the backslash, which PostgreSQL takes as the escape by default and T-SQL
    // does not.
    EXPECT_EQ(translatorTestText(Dialect::PostgreSQL,
                                 QStringLiteral("SELECT a FROM T WHERE (SELECT MAX(b) FROM U) + "
                                                "a LIKE '%x%'")),
              QStringLiteral("SELECT a FROM T WHERE duv_fold((SELECT MAX(b) FROM U) + a) "
                             "COLLATE \"default\" LIKE duv_fold('%x%') ESCAPE ''"));
}

// SQLite keeps LIKE as written. On PostgreSQL the pattern decides the form. A literal without
// classes stays LIKE over folded text, a literal with classes becomes a regular expression during
// translation, and a pattern not known yet goes through duv_like_regex when the statement runs.
// NOT LIKE becomes !~. A bound parameter is wrapped in a SELECT, which is evaluated once; a
// pattern built from column b is a plain call, because its value changes from row to row.
TEST(TranslatorTest, FoldsLikeOnPostgres)
{
    // A leading % drops the ^ and a trailing % drops the end mark, since ~ matches anywhere:
    // '%m[eé]s[aá]%' becomes just mesa. Without them the text is anchored: '[A-C]_[^a-cñ]x' gives
    // ^[a-c].[^a-cn]x *$, where _ is a dot and the blanks before $ are allowed. An empty class []
    // and a backward range such as [z-a] match nothing, written (?!), while [^] accepts any one
    // character. Signs special to regular expressions are escaped, and !% under ESCAPE '!' is a
    // plain percent sign.
    translatorTestExpect({
        {"SELECT a FROM T WHERE a LIKE 'x%'", "SELECT a FROM T WHERE a LIKE 'x%'",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"default\" LIKE duv_fold('x%') ESCAPE ''"},
        // A pattern known only at run time may hold classes: the engine turns it into a
        // regular expression then, once per run when it is bound.
        {"SELECT a FROM T WHERE a NOT LIKE ? ESCAPE '!'",
         "SELECT a FROM T WHERE a NOT LIKE ? ESCAPE '!'",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"C\" !~ (SELECT duv_like_regex($1, "
         "'!'))"},
        {"SELECT a FROM T WHERE RTRIM(a) + 'x' LIKE '%' + b + '%' AND c = 1",
         "SELECT a FROM T WHERE RTRIM(a) || 'x' LIKE '%' || b || '%' AND c = 1",
         "SELECT a FROM T WHERE duv_fold(RTRIM(a) || 'x') COLLATE \"C\" ~ "
         "duv_like_regex('%' || b || '%', '') AND c = 1"},
        {"SELECT a FROM T WHERE a LIKE 'x[' + b + ']' ESCAPE ?",
         "SELECT a FROM T WHERE a LIKE 'x[' || b || ']' ESCAPE ?",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"C\" ~ duv_like_regex('x[' || b || ']', "
         "$1)"},
        // A literal pattern with classes becomes one now, over folded text: "[_]" is "_",
        // "[eé]" is "e", ranges fold, and trailing blanks of the text do not count.
        {"SELECT name FROM sysindexes WHERE name LIKE 'MARCAJE[_]%'",
         "SELECT name FROM sysindexes WHERE name LIKE 'MARCAJE[_]%'",
         "SELECT name FROM sysindexes WHERE duv_fold(name) COLLATE \"C\" ~ '^marcaje_'"},
        {"SELECT a FROM T WHERE a LIKE N'%m[eé]s[aá]%' OR a NOT LIKE '[A-C]_[^a-cñ]x'",
         "SELECT a FROM T WHERE a LIKE '%m[eé]s[aá]%' OR a NOT LIKE '[A-C]_[^a-cñ]x'",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"C\" ~ 'mesa' OR duv_fold(a) COLLATE "
         "\"C\" !~ '^[a-c].[^a-cn]x *$'"},
        {"SELECT a FROM T WHERE a LIKE '[%][[][]]a.b(c)*[.^-][!]]!%%' ESCAPE '!'",
         "SELECT a FROM T WHERE a LIKE '[%][[][]]a.b(c)*[.^-][!]]!%%' ESCAPE '!'",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"C\" ~ "
         "'^%\\[(?!)\\]a\\.b\\(c\\)\\*[.\\^\\-]\\]%'"},
        {"SELECT a FROM T WHERE a LIKE '[z-a]it''s[^]' ESCAPE '\\'",
         "SELECT a FROM T WHERE a LIKE '[z-a]it''s[^]' ESCAPE '\\'",
         "SELECT a FROM T WHERE duv_fold(a) COLLATE \"C\" ~ '^(?!)it''s. *$'"},
    });
}

// T-SQL has no word for recursion, while PostgreSQL insists on RECURSIVE when a query reads
// itself, as N does here. Both engines accept the word on queries that do not, so it is written in
// either case. Each query in the list gets the full translation: TOP becomes a LIMIT within its
// own parentheses, and parameters are numbered along with the rest of the statement.
TEST(TranslatorTest, WritesCommonTableExpressions)
{
    translatorTestExpect({
        {"WITH C AS (SELECT TOP 2 a FROM T ORDER BY a) SELECT a FROM C",
         "WITH RECURSIVE C AS (SELECT a FROM T ORDER BY a LIMIT 2) SELECT a FROM C"},
        {"WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < ?), "
         "M AS (SELECT ISNULL(i, 0) AS j FROM N) SELECT j FROM M",
         "WITH RECURSIVE N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < ?), "
         "M AS (SELECT COALESCE(i, 0) AS j FROM N) SELECT j FROM M",
         "WITH RECURSIVE N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < $1), "
         "M AS (SELECT COALESCE(i, 0) AS j FROM N) SELECT j FROM M"},
    });
}

// T-SQL can put an alias after the expression, with or without AS, or before it with an equals
// sign; the translation has the one form "expression AS name".
TEST(TranslatorTest, WritesSelectListAliases)
{
    // At the start of a select item "d = e + 1" is an alias and not a comparison, so it turns
    // round into e + 1 AS d. An alias may also be a quoted string, and then becomes a quoted name:
    // 'Fecha Alta' must not stay in single quotes, which mark a value. PostgreSQL lowers the
    // quoted ones, and RecordsAliasesForPostgres checks that the original spelling is kept.
    translatorTestExpect({
        {"SELECT COUNT(*) AS Total, SUM(a) Importe, b AS 'Fecha Alta', c AS [Código], "
         "d = e + 1, 'Precio' = f, g \"Otro\" FROM T",
         "SELECT COUNT(*) AS Total, SUM(a) AS Importe, b AS \"Fecha Alta\", c AS \"Código\", "
         "e + 1 AS d, f AS \"Precio\", g AS \"Otro\" FROM T",
         "SELECT COUNT(*) AS Total, SUM(a) AS Importe, b AS \"fecha alta\", "
         "c AS \"código\", e + 1 AS d, f AS Precio, g AS Otro FROM T"},
        {"SELECT a AS Limit FROM T", "SELECT a AS \"Limit\" FROM T",
         "SELECT a AS \"limit\" FROM T"},
    });
}

// DELETE with a join has no direct form common to both engines. If the target appears in the FROM,
// the joined query picks the rows by their physical identifier, rowid or ctid, which holds for the
// length of the statement. If it does not, as in "DELETE T FROM U", the FROM turns into an EXISTS
// that refers back to T. OUTPUT INSERTED becomes RETURNING, moved from before the values to the
// very end, after any LIMIT.
TEST(TranslatorTest, RewritesDataChanges)
{
    // An UPDATE takes its target out of the FROM list, because both engines would read a second
    // mention as another copy of the table. The ON conditions then move to WHERE, and a WHERE with
    // OR needs parentheses there: without them, "A.k = B.k AND A.y = 2 OR A.y = 3" would accept
    // any pair of rows with y = 3. Columns in SET lose their qualifier, which neither engine
    // allows on the left side. SQLite has no TRUNCATE and gets a DELETE of every row.
    translatorTestExpect({
        {"DELETE T WHERE a = 1", "DELETE FROM T WHERE a = 1"},
        {"DELETE T", "DELETE FROM T"},
        {"DELETE dbo.T", "DELETE FROM T"},
        {"DELETE FROM dbo.T WHERE a = ?", "DELETE FROM T WHERE a = ?",
         "DELETE FROM T WHERE a = $1"},
        {"DELETE A FROM T A JOIN U B ON B.k = A.k WHERE B.x = 1",
         "DELETE FROM T WHERE rowid IN (SELECT A.rowid FROM T A JOIN U B ON B.k = A.k "
         "WHERE B.x = 1)",
         "DELETE FROM T WHERE ctid IN (SELECT A.ctid FROM T A JOIN U B ON B.k = A.k "
         "WHERE B.x = 1)"},
        {"DELETE T FROM T INNER JOIN U ON U.k = T.k",
         "DELETE FROM T WHERE rowid IN (SELECT T.rowid FROM T INNER JOIN U ON U.k = T.k)",
         "DELETE FROM T WHERE ctid IN (SELECT T.ctid FROM T INNER JOIN U ON U.k = T.k)"},
        {"DELETE T FROM U WHERE U.k = T.k",
         "DELETE FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.k = T.k)"},
        {"UPDATE T SET a = b FROM T INNER JOIN U ON T.k = U.k WHERE w = 1",
         "UPDATE T SET a = b FROM U WHERE T.k = U.k AND w = 1"},
        {"UPDATE A SET A.x = B.y FROM T A JOIN U B ON A.k = B.k WHERE A.z = ?",
         "UPDATE T AS A SET x = B.y FROM U B WHERE A.k = B.k AND A.z = ?",
         "UPDATE T AS A SET x = B.y FROM U B WHERE A.k = B.k AND A.z = $1"},
        {"UPDATE T SET a = U.b FROM U WHERE T.k = U.k",
         "UPDATE T SET a = U.b FROM U WHERE T.k = U.k"},
        {"UPDATE dbo.T SET T.a = 1, [b] = ? WHERE c = ?",
         "UPDATE T SET a = 1, \"b\" = ? WHERE c = ?", "UPDATE T SET a = 1, b = $1 WHERE c = $2"},
        {"UPDATE A SET x = 1 FROM T A JOIN U B ON A.k = B.k JOIN V C ON C.k = B.k "
         "WHERE A.y = 2 OR A.y = 3",
         "UPDATE T AS A SET x = 1 FROM U B, V C WHERE A.k = B.k AND C.k = B.k "
         "AND (A.y = 2 OR A.y = 3)"},
        {"UPDATE U SET x = 1 FROM T A JOIN U ON U.k = A.k",
         "UPDATE U SET x = 1 FROM T A WHERE U.k = A.k"},
        {"UPDATE T SET x = 1 FROM T WHERE y = 2", "UPDATE T SET x = 1 WHERE y = 2"},
        {"SELECT a, b INTO T2 FROM T WHERE c = 1",
         "CREATE TABLE T2 AS SELECT a, b FROM T WHERE c = 1"},
        {"SELECT * INTO #Tmp FROM T", "CREATE TEMP TABLE \"#Tmp\" AS SELECT * FROM T",
         "CREATE TEMP TABLE \"#tmp\" AS SELECT * FROM T"},
        {"INSERT INTO dbo.T (a, [b c]) VALUES (?, N'x'), (2, 'y')",
         "INSERT INTO T (a, \"b c\") VALUES (?, 'x'), (2, 'y')",
         "INSERT INTO T (a, \"b c\") VALUES ($1, 'x'), (2, 'y')"},
        {"INSERT T SELECT TOP 1 * FROM U ORDER BY a",
         "INSERT INTO T SELECT * FROM U ORDER BY a LIMIT 1"},
        {"INSERT INTO T DEFAULT VALUES", "INSERT INTO T DEFAULT VALUES"},
        {"INSERT INTO T (a, b) OUTPUT INSERTED.a, inserted.[b] VALUES ((SELECT ISNULL(MAX(a), "
         "0) + 1 FROM T), ?)",
         "INSERT INTO T (a, b) VALUES ((SELECT COALESCE(MAX(a), 0) + 1 FROM T), ?) RETURNING a, "
         "\"b\"",
         "INSERT INTO T (a, b) VALUES ((SELECT COALESCE(MAX(a), 0) + 1 FROM T), $1) RETURNING a, "
         "b"},
        {"INSERT T OUTPUT INSERTED.a SELECT TOP 1 a FROM U ORDER BY a",
         "INSERT INTO T SELECT a FROM U ORDER BY a LIMIT 1 RETURNING a"},
        {"TRUNCATE TABLE dbo.T", "DELETE FROM T", "TRUNCATE TABLE T"},
    });
}

// In T-SQL an index name belongs to its table, while both engines keep index names beside table
// names. DROP INDEX therefore loses the table part, and a catalog moves over to the index:
// CAT.dbo.T.IX_T becomes CAT.IX_T. It follows that two tables of one catalog cannot both have an
// index of the same name.
TEST(TranslatorTest, RewritesDefinitions)
{
    // A DROP TABLE with a list becomes one statement per table on both engines. For ALTER TABLE
    // ADD the engines differ: SQLite adds one column at a time and gets two statements, PostgreSQL
    // gets one with two ADD COLUMN clauses. Code that pairs input with output by position must
    // allow for this. Default dates are rewritten year first with milliseconds, so stored and
    // default values have the same shape.
    translatorTestExpect({
        {"DROP INDEX T.IX_T", "DROP INDEX IX_T"},
        {"DROP INDEX dbo.T.IX_T", "DROP INDEX IX_T"},
        {"DROP INDEX IX_T ON T", "DROP INDEX IX_T"},
        {"DROP INDEX CAT.dbo.T.IX_T", "DROP INDEX CAT.IX_T"},
        {"DROP TABLE dbo.T", "DROP TABLE T"},
        {"DROP TABLE T, #U", "DROP TABLE T\nDROP TABLE \"#U\"", "DROP TABLE T\nDROP TABLE \"#u\""},
        {"CREATE UNIQUE INDEX IX_T ON dbo.T (a, b DESC)",
         "CREATE UNIQUE INDEX IX_T ON T (a, b DESC)"},
        {"CREATE NONCLUSTERED INDEX IX_T ON T ([a] ASC)", "CREATE INDEX IX_T ON T (\"a\" ASC)",
         "CREATE INDEX IX_T ON T (a ASC)"},
        // SQLite names the catalog on the index, PostgreSQL on the table.
        {"CREATE INDEX IX_T ON CAT.dbo.T (a)", "CREATE INDEX CAT.IX_T ON T (a)",
         "CREATE INDEX IX_T ON CAT.T (a)"},
        {"ALTER TABLE dbo.T ADD X VARCHAR(10) DEFAULT '' NULL, Y DATETIME DEFAULT "
         "'30/12/1899 00:00:00'",
         "ALTER TABLE \"T\" ADD COLUMN \"X\" VARCHAR(10) COLLATE CI_AI DEFAULT '' NULL\n"
         "ALTER TABLE \"T\" ADD COLUMN \"Y\" DATETIME COLLATE DUV_DATETIME DEFAULT "
         "'1899-12-30 00:00:00.000'",
         "ALTER TABLE T ADD COLUMN X bpchar COLLATE duv_sys.ci_ai DEFAULT '' NULL, "
         "ADD COLUMN Y timestamp(3) DEFAULT '1899-12-30 00:00:00.000'"},
    });
}

// Used by both CreatesTables and DescribesTheCreatedTable, so a change of one column means
// changing two expected statements and the nine rows of the Expected table. Its key columns carry
// no NOT NULL, its identity is not the key, and there are blanks before some commas; each of these
// is there to be handled. The date default has the month first, unlike the ones with day 30 in
// front elsewhere in these tests.
const char *const translatorTestFrameworkTable =
    "CREATE TABLE dbo.T (A VARCHAR(20) DEFAULT '' NULL, B DECIMAL(28,8) DEFAULT 0, "
    "C DATETIME DEFAULT '12/30/1899 00:00:00' NULL, D INTEGER IDENTITY(1,1), E IMAGE , "
    "F VARBINARY(200) , G TEXT DEFAULT '', H SMALLINT DEFAULT 0, I NVARCHAR(10) DEFAULT '', "
    "CONSTRAINT T_Clave1 PRIMARY KEY (A, B))";

// A table whose rows are rewritten often keeps room in its pages on PostgreSQL; SQLite has no
// such setting, and a temporary table of that name takes none.
TEST(TranslatorTest, LeavesRoomInThePagesOfRewrittenTables)
{
    // The figure is the percentage of each page to leave free, so 20 becomes a fillfactor of 80.
    // It must be registered before the table is translated, as the translator takes it from
    // outside its own arguments. Nothing here takes it back, so a later test in the same process
    // should not use this table name. The name is registered in mixed case and found in capitals.
    plat::sql::registerUpdateHeadroom(QStringLiteral("Reescrita"), 20);
    translatorTestExpect({
        {"CREATE TABLE dbo.REESCRITA (N INT NOT NULL, S FLOAT, CONSTRAINT R_Clave1 PRIMARY KEY "
         "(N))",
         "CREATE TABLE \"REESCRITA\" (\"N\" INT NOT NULL, \"S\" FLOAT, CONSTRAINT "
         "\"R_Clave1\" PRIMARY KEY (\"N\"))",
         "CREATE TABLE REESCRITA (N integer NOT NULL, S double precision, CONSTRAINT R_Clave1 "
         "PRIMARY KEY (N)) WITH (fillfactor = 80)"},
        {"CREATE TABLE #REESCRITA (N INT)", "CREATE TEMP TABLE \"#REESCRITA\" (\"N\" INT)",
         "CREATE TEMP TABLE \"#reescrita\" (N integer)"},
    });
    // The lookup ignores case too, and a table that was not registered answers 0, which adds no
    // setting to its statement.
    EXPECT_EQ(plat::sql::updateHeadroom(QStringLiteral("REESCRITA")), 20);
    EXPECT_EQ(plat::sql::updateHeadroom(QStringLiteral("OTRA")), 0);
}

// On SQLite an identity outside the key is filled by a trigger after the insert, when the new row
// still holds NULL. With no other rows MAX is NULL, so COALESCE gives 0 and the first number is 1.
// For IDENTITY(10, 5) the start is 10 - 5 = 5, so the first row gets 5 + 5 = 10 and the next 15.
// The WHEN clause leaves a number supplied by the caller alone. An identity that is the whole key
// must be declared exactly INTEGER PRIMARY KEY to stand for the row number.
TEST(TranslatorTest, CreatesTables)
{
    // PostgreSQL gets bpchar without a length for VARCHAR(n): its comparisons ignore trailing
    // blanks, as SQL Server's do, and the length survives in the createdTable record. Dates are
    // read day first only when they must be: '30/12/1899' has no month 30, while '03/05/2024' is
    // the 5th of March. GETDATE() gets parentheses as a SQLite default, where an expression
    // requires them. A UNIQUE constraint loses DESC on PostgreSQL, whose constraints take no
    // order, and ON [PRIMARY] goes on both.
    translatorTestExpect({
        // The key's columns are NOT NULL, as SQL Server makes them; the identity that is not
        // the key is numbered by a trigger on SQLite.
        {translatorTestFrameworkTable,
         "CREATE TABLE \"T\" (\"A\" VARCHAR(20) COLLATE CI_AI DEFAULT '' NOT NULL, "
         "\"B\" DECIMAL(28,8) DEFAULT 0 NOT NULL, \"C\" DATETIME COLLATE DUV_DATETIME DEFAULT "
         "'1899-12-30 00:00:00.000' NULL, \"D\" INT, \"E\" IMAGE, \"F\" VARBINARY(200), "
         "\"G\" TEXT COLLATE CI_AI DEFAULT '', \"H\" SMALLINT DEFAULT 0, \"I\" NVARCHAR(10) "
         "COLLATE CI_AI DEFAULT '', CONSTRAINT \"T_Clave1\" PRIMARY KEY (\"A\", \"B\"))\n"
         "CREATE TRIGGER \"T_identity_D\" AFTER INSERT ON \"T\" FOR EACH ROW WHEN NEW.\"D\" "
         "IS NULL BEGIN UPDATE \"T\" SET \"D\" = (SELECT COALESCE(MAX(\"D\"), 0) + 1 FROM "
         "\"T\") WHERE rowid = NEW.rowid; END",
         "CREATE TABLE T (A bpchar COLLATE duv_sys.ci_ai DEFAULT '' NOT NULL, "
         "B numeric(28,8) DEFAULT 0 NOT NULL, C timestamp(3) DEFAULT '1899-12-30 00:00:00.000' "
         "NULL, D integer GENERATED BY DEFAULT AS IDENTITY, E bytea, F bytea, "
         "G text COLLATE duv_sys.ci_ai DEFAULT '', H smallint DEFAULT 0, "
         "I bpchar COLLATE duv_sys.ci_ai DEFAULT '', "
         "CONSTRAINT T_Clave1 PRIMARY KEY (A, B))"},
        // An identity that is the whole key is SQLite's own row number.
        {"CREATE TABLE T (D INT IDENTITY(1,1) NOT NULL, A VARCHAR(10) NULL, "
         "CONSTRAINT T_Clave1 PRIMARY KEY (D))",
         "CREATE TABLE \"T\" (\"D\" INTEGER PRIMARY KEY AUTOINCREMENT, "
         "\"A\" VARCHAR(10) COLLATE CI_AI NULL)",
         "CREATE TABLE T (D integer GENERATED BY DEFAULT AS IDENTITY, "
         "A bpchar COLLATE duv_sys.ci_ai NULL, CONSTRAINT T_Clave1 PRIMARY KEY (D))"},
        {"CREATE TABLE #T (N INT IDENTITY(10, 5), A VARCHAR(10))",
         "CREATE TEMP TABLE \"#T\" (\"N\" INT, \"A\" VARCHAR(10) COLLATE CI_AI)\n"
         "CREATE TEMP TRIGGER \"#T_identity_N\" AFTER INSERT ON \"#T\" FOR EACH ROW WHEN "
         "NEW.\"N\" IS NULL BEGIN UPDATE \"#T\" SET \"N\" = (SELECT COALESCE(MAX(\"N\"), 5) + "
         "5 FROM \"#T\") WHERE rowid = NEW.rowid; END",
         "CREATE TEMP TABLE \"#t\" (N integer GENERATED BY DEFAULT AS IDENTITY (START WITH 10 "
         "INCREMENT BY 5), A bpchar COLLATE duv_sys.ci_ai)"},
        {"CREATE TABLE T (A DATETIME DEFAULT '30/12/1899', B DATETIME DEFAULT "
         "'2024-03-05 10:20', C SMALLDATETIME DEFAULT '03/05/2024 10:20:30', D DATETIME DEFAULT "
         "GETDATE(), E INT DEFAULT (0), F MONEY DEFAULT -1, G BIT DEFAULT ((1)), H CHAR(3), "
         "I UNIQUEIDENTIFIER, J FLOAT, K REAL, L TINYINT, M BIGINT, N NTEXT, O DATETIME "
         "DEFAULT '20240305')",
         "CREATE TABLE \"T\" (\"A\" DATETIME COLLATE DUV_DATETIME DEFAULT "
         "'1899-12-30 00:00:00.000', \"B\" DATETIME COLLATE DUV_DATETIME DEFAULT "
         "'2024-03-05 10:20:00.000', \"C\" SMALLDATETIME COLLATE DUV_DATETIME DEFAULT "
         "'2024-03-05 10:20:30.000', \"D\" DATETIME COLLATE DUV_DATETIME DEFAULT (GETDATE()), "
         "\"E\" INT DEFAULT (0), \"F\" MONEY DEFAULT -1, \"G\" BIT DEFAULT ((1)), "
         "\"H\" CHAR(3) COLLATE CI_AI, \"I\" UNIQUEIDENTIFIER, \"J\" FLOAT, \"K\" REAL, "
         "\"L\" TINYINT, \"M\" BIGINT, \"N\" NTEXT COLLATE CI_AI, \"O\" DATETIME COLLATE "
         "DUV_DATETIME DEFAULT '2024-03-05 00:00:00.000')",
         "CREATE TABLE T (A timestamp(3) DEFAULT '1899-12-30 00:00:00.000', "
         "B timestamp(3) DEFAULT '2024-03-05 10:20:00.000', C timestamp(3) DEFAULT "
         "'2024-03-05 10:20:30.000', D timestamp(3) DEFAULT GETDATE(), E integer DEFAULT (0), "
         "F numeric(19,4) DEFAULT -1, G smallint DEFAULT ((1)), H char(3) COLLATE "
         "duv_sys.ci_ai, I varchar(36), J double precision, K real, L smallint, M bigint, "
         "N text COLLATE duv_sys.ci_ai, O timestamp(3) DEFAULT '2024-03-05 00:00:00.000')"},
        {"CREATE TABLE T (A VARCHAR(MAX), B NVARCHAR(MAX))",
         "CREATE TABLE \"T\" (\"A\" VARCHAR COLLATE CI_AI, \"B\" NVARCHAR COLLATE CI_AI)",
         "CREATE TABLE T (A text COLLATE duv_sys.ci_ai, B text COLLATE duv_sys.ci_ai)"},
        {"CREATE TABLE T (A INT NOT NULL PRIMARY KEY, B INT)",
         "CREATE TABLE \"T\" (\"A\" INT NOT NULL, \"B\" INT, PRIMARY KEY (\"A\"))",
         "CREATE TABLE T (A integer NOT NULL, B integer, CONSTRAINT \"pk_t\" PRIMARY KEY (A))"},
        {"CREATE TABLE T (A INT, B INT, CONSTRAINT T_Clave1 PRIMARY KEY CLUSTERED (A), "
         "CONSTRAINT T_Clave2 UNIQUE (B DESC))",
         "CREATE TABLE \"T\" (\"A\" INT NOT NULL, \"B\" INT, CONSTRAINT \"T_Clave1\" "
         "PRIMARY KEY (\"A\"), CONSTRAINT \"T_Clave2\" UNIQUE (\"B\" DESC))",
         "CREATE TABLE T (A integer NOT NULL, B integer, CONSTRAINT T_Clave1 PRIMARY KEY (A), "
         "CONSTRAINT T_Clave2 UNIQUE (B))"},
        {"CREATE TABLE CAT.dbo.T (A INT) ON [PRIMARY]", "CREATE TABLE CAT.\"T\" (\"A\" INT)",
         "CREATE TABLE CAT.T (A integer)"},
    });
}

// The record describes the table in T-SQL's terms and not the engine's, so the loop expects the
// same values from both dialects. Type names are in lower case with INTEGER given as int, and
// defaults stay as they were typed, before any date is rewritten.
TEST(TranslatorTest, DescribesTheCreatedTable)
{
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const Translation t = translatorTestRun(dialect, translatorTestFrameworkTable);
        // Refers into t, so t must stay a named variable for as long as the columns are read.
        const plat::sql::TableDefinition &table = t.statements.at(0).createdTable;
        EXPECT_EQ(table.name, QStringLiteral("T"));
        EXPECT_TRUE(table.catalog.isEmpty());
        EXPECT_FALSE(table.temporary);
        // This one is an ASSERT because the loop below uses the same index for the expected array,
        // which has nine rows; a tenth column would read past its end.
        ASSERT_EQ(table.columns.size(), 9u);
        struct Expected
        {
            const char *name;
            const char *type;
            // Zero stands for a measure the type does not have or the declaration did not give.
            // The length counts for text and binary types, precision and scale for decimals.
            int length, precision, scale;
            bool nullable, identity;
            const char *defaultText;
        };
        // A is declared NULL and B says nothing, yet neither is nullable, because both are in the
        // primary key. D is not nullable either, being the identity. The others follow the T-SQL
        // rule that a column is nullable unless told otherwise.
        const Expected expected[] = {
            {"A", "varchar", 20, 0, 0, false, false, "''"},
            {"B", "decimal", 0, 28, 8, false, false, "0"},
            {"C", "datetime", 0, 0, 0, true, false, "'12/30/1899 00:00:00'"},
            {"D", "int", 0, 0, 0, false, true, ""},
            {"E", "image", 0, 0, 0, true, false, ""},
            {"F", "varbinary", 200, 0, 0, true, false, ""},
            {"G", "text", 0, 0, 0, true, false, "''"},
            {"H", "smallint", 0, 0, 0, true, false, "0"},
            {"I", "nvarchar", 10, 0, 0, true, false, "''"},
        };
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const plat::sql::ColumnDefinition &c = table.columns[i];
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(c.name, QLatin1String(expected[i].name));
            EXPECT_EQ(c.type, QLatin1String(expected[i].type));
            EXPECT_EQ(c.length, expected[i].length);
            EXPECT_EQ(c.precision, expected[i].precision);
            EXPECT_EQ(c.scale, expected[i].scale);
            EXPECT_EQ(c.nullable, expected[i].nullable);
            EXPECT_EQ(c.identity, expected[i].identity);
            // Empty text means that the column has no default. A default of the empty string is
            // the two quotes, as for A, G and I, so the two cases stay apart.
            EXPECT_EQ(c.defaultText, QLatin1String(expected[i].defaultText));
        }
        ASSERT_EQ(table.indexes.size(), 1u);
        EXPECT_EQ(table.indexes[0].name, QStringLiteral("T_Clave1"));
        EXPECT_EQ(table.indexes[0].columns,
                  QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        // Runs parallel to the list of columns, one flag for each in the same order.
        EXPECT_EQ(table.indexes[0].descending, QList<bool>({false, false}));
        EXPECT_TRUE(table.indexes[0].primaryKey);
        EXPECT_TRUE(table.indexes[0].unique);
        // The trigger is no table of its own.
        if (dialect == Dialect::SQLite) {
            // SQLite's second statement is the trigger that numbers column D. Whoever collects
            // created tables must skip statements with an empty name, or they would record a
            // nameless one.
            ASSERT_EQ(t.statements.size(), 2u);
            EXPECT_TRUE(t.statements[1].createdTable.name.isEmpty());
        }
    }

    // The whole-key identity keeps its constraint's name; keys come primary first.
    const Translation keyed = translatorTestRun(
        Dialect::SQLite, QStringLiteral("CREATE TABLE #M (X VARCHAR(MAX), N INT IDENTITY, "
                                        "CONSTRAINT M_U UNIQUE (X), CONSTRAINT M_K PRIMARY KEY "
                                        "(N))"));
    // Here the SQLite text turns N into INTEGER PRIMARY KEY AUTOINCREMENT, which has no room for a
    // constraint name, so the record is where M_K is kept. Like the one above, this reference
    // needs its Translation to stay in a variable.
    const plat::sql::TableDefinition &m = keyed.statements.at(0).createdTable;
    EXPECT_EQ(m.name, QStringLiteral("#M"));
    EXPECT_TRUE(m.temporary);
    // MAX is recorded as -1, which keeps it apart from the zero of types without a length.
    EXPECT_EQ(m.columns.at(0).length, -1);
    // The input declares the UNIQUE constraint first and the key second, so the order checked
    // below comes from the translator and not from the text.
    ASSERT_EQ(m.indexes.size(), 2u);
    EXPECT_EQ(m.indexes[0].name, QStringLiteral("M_K"));
    EXPECT_TRUE(m.indexes[0].primaryKey);
    EXPECT_EQ(m.indexes[1].name, QStringLiteral("M_U"));
    EXPECT_FALSE(m.indexes[1].primaryKey);
    EXPECT_TRUE(m.indexes[1].unique);

    const Translation other = translatorTestRun(
        Dialect::PostgreSQL, QStringLiteral("CREATE TABLE CAT.dbo.T (A INT PRIMARY KEY)"));
    EXPECT_EQ(other.statements.at(0).createdTable.catalog, QStringLiteral("CAT"));
    // A key declared on the column has no name in the input, so one is made from PK_ and the
    // table's name. The record has it in capitals, while the PostgreSQL statement in CreatesTables
    // writes it in lower case.
    EXPECT_EQ(other.statements.at(0).createdTable.indexes.at(0).name, QStringLiteral("PK_T"));
    // Any other statement declares no table.
    EXPECT_TRUE(translatorTestRun(Dialect::SQLite, QStringLiteral("SELECT a INTO T2 FROM T"))
                    .statements.at(0)
                    .createdTable.name.isEmpty());
}

// The parameter count tells the caller how many values to bind, so a question mark wrongly counted
// or missed would shift all the values after it.
TEST(TranslatorTest, CountsAndNumbersParameters)
{
    // Eight question marks, of which four are parameters. The others sit in a string, in a
    // bracketed name, in a line comment and in a block comment. The line comment ends at the \n,
    // so "AND b LIKE ?" on the next line does count.
    const QString tsql = QStringLiteral(
        "SELECT '?', [a?b] FROM T WHERE a = ? -- ?\n AND b LIKE ? AND c IN (?, ?) /* ? */");
    const Translation sqlite = translatorTestRun(Dialect::SQLite, tsql);
    EXPECT_EQ(sqlite.parameterCount, 4);
    EXPECT_EQ(sqlite.statements.at(0).parameterCount, 4);
    EXPECT_EQ(sqlite.statements.at(0).text,
              QStringLiteral("SELECT '?', \"a?b\" FROM T WHERE a = ? AND b LIKE ? "
                             "AND c IN (?, ?)"));
    const Translation postgres = translatorTestRun(Dialect::PostgreSQL, tsql);
    EXPECT_EQ(postgres.parameterCount, 4);
    EXPECT_EQ(postgres.statements.at(0).text,
              QStringLiteral("SELECT '?', \"a?b\" FROM T WHERE a = $1 AND duv_fold(b) COLLATE "
                             "\"C\" ~ (SELECT duv_like_regex($2, '')) AND c IN ($3, $4)"));

    // Each statement numbers its own, and says how many of the input's it takes.
    const Translation batch = translatorTestRun(
        Dialect::PostgreSQL, QStringLiteral("UPDATE T SET a = ? WHERE b = ?; SET NOCOUNT ON "
                                            "DELETE FROM U WHERE c = ?"));
    // The total for the batch is the sum of its statements, 2 + 0 + 1. The caller hands the values
    // out in order: the first two go to the UPDATE, none to the SET, and the third to the DELETE,
    // where it is $1 again.
    EXPECT_EQ(batch.parameterCount, 3);
    ASSERT_EQ(batch.statements.size(), 3u);
    EXPECT_EQ(batch.statements[0].text, QStringLiteral("UPDATE T SET a = $1 WHERE b = $2"));
    EXPECT_EQ(batch.statements[0].parameterCount, 2);
    EXPECT_EQ(batch.statements[1].parameterCount, 0);
    EXPECT_EQ(batch.statements[2].text, QStringLiteral("DELETE FROM U WHERE c = $1"));
    EXPECT_EQ(batch.statements[2].parameterCount, 1);

    EXPECT_EQ(translatorTestRun(Dialect::SQLite, QStringLiteral("SELECT 1")).parameterCount, 0);
}

// The list says which other catalogs the statement needs within reach before it can run.
TEST(TranslatorTest, RecordsOtherCatalogsOnce)
{
    const QString tsql = QStringLiteral(
        "SELECT * FROM CAT.dbo.T A JOIN cat..U B ON A.k = B.k JOIN [Otro].[dbo].[V] C "
        "ON C.k = A.k JOIN Cur.dbo.W D ON D.k = A.k");
    for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        // Names are compared without regard to case: cat joins CAT under the spelling seen first,
        // and Cur is recognised as the current catalog and left out. The order is that of first
        // mention.
        EXPECT_EQ(translatorTestRun(dialect, tsql, QStringLiteral("CUR")).catalogs,
                  QStringList({QStringLiteral("CAT"), QStringLiteral("Otro")}));
        // With no current catalog there is nothing to leave out, so Cur is recorded too, spelt as
        // in the statement.
        EXPECT_EQ(
            translatorTestRun(dialect, tsql, QString()).catalogs,
            QStringList({QStringLiteral("CAT"), QStringLiteral("Otro"), QStringLiteral("Cur")}));
        // The server's views and the temporary tables lose their master or tempdb prefix in the
        // translation, so reporting those names would have the caller look for catalogs that the
        // text no longer mentions.
        EXPECT_TRUE(
            translatorTestRun(dialect, QStringLiteral("SELECT name FROM master..sysdatabases; "
                                                      "SELECT * FROM master.dbo.sysprocesses; "
                                                      "SELECT * FROM sys.databases; "
                                                      "SELECT * FROM tempdb..#T"))
                .catalogs.isEmpty());
    }
}

// PostgreSQL returns result columns in lower case, so a caller that looks for Total needs this map
// to restore the name. SQLite keeps the case as written.
TEST(TranslatorTest, RecordsAliasesForPostgres)
{
    const QString tsql = QStringLiteral(
        "SELECT COUNT(*) AS Total, SUM(a) Importe, b AS 'Fecha Alta', c AS [Código], d = 1, "
        "(SELECT MAX(x) AS Mayor FROM U) AS Sub, e FROM T");
    const Translation postgres = translatorTestRun(Dialect::PostgreSQL, tsql);
    // Keys are the names as PostgreSQL returns them and values are the names as typed. One map
    // serves the whole translation, the subquery's Mayor included, and an alias that is in lower
    // case already, like d, is still entered. The plain column e has no alias and is absent.
    const QHash<QString, QString> expected{
        {QStringLiteral("total"), QStringLiteral("Total")},
        {QStringLiteral("importe"), QStringLiteral("Importe")},
        {QStringLiteral("fecha alta"), QStringLiteral("Fecha Alta")},
        {QStringLiteral("código"), QStringLiteral("Código")},
        {QStringLiteral("d"), QStringLiteral("d")},
        {QStringLiteral("mayor"), QStringLiteral("Mayor")},
        {QStringLiteral("sub"), QStringLiteral("Sub")}};
    EXPECT_EQ(postgres.aliases, expected);
    EXPECT_TRUE(translatorTestRun(Dialect::SQLite, tsql).aliases.isEmpty());
}

// A resolver may have to look in the catalog for every question, so the translator should ask just
// where the answer changes the text, and that is beside a plus sign.
TEST(TranslatorTest, AsksTheResolverOnlyAboutOperandsOfPlus)
{
    std::vector<std::pair<QString, QString>> asked;
    // Notes each question in the order it comes, and knows one text column. The vector is captured
    // by reference, so it must outlive the translator's use of this function.
    const Translator translator(Dialect::SQLite, [&asked](const QString &t, const QString &c) {
        asked.emplace_back(t, c);
        return c == QLatin1String("Nombre") ? ColumnText::Text : ColumnText::NotText;
    });
    EXPECT_EQ(translator.translate(QStringLiteral("SELECT a, b FROM T WHERE c = 1 ORDER BY d"))
                  .statements.at(0)
                  .text,
              QStringLiteral("SELECT a, b FROM T WHERE c = 1 ORDER BY d"));
    // No plus sign in the statement, so the columns in the list, the condition and the order raise
    // no question.
    EXPECT_TRUE(asked.empty());

    // The resolver hears of the table, not of the alias or qualifier as written.
    EXPECT_EQ(translator
                  .translate(QStringLiteral("SELECT [dbo].[T].[Nombre] + A.x, "
                                            "Codigo + Precio FROM T A"))
                  .statements.at(0)
                  .text,
              QStringLiteral("SELECT \"T\".\"Nombre\" || A.x, Codigo + Precio FROM T A"));
    // The alias A and the dbo qualifier are both resolved to T. There is no entry for A.x: Nombre
    // is text, which settles that plus on its own. Codigo is not text, so Precio had to be asked
    // about as well.
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("T"), QStringLiteral("Nombre")},
        {QStringLiteral("T"), QStringLiteral("Codigo")},
        {QStringLiteral("T"), QStringLiteral("Precio")}};
    // Compares the order and the number of questions too, so a second question about the same
    // operand, or asking the right side first, would fail here.
    EXPECT_EQ(asked, expected);

    // Without a resolver only the other string operands make a concatenation.
    EXPECT_EQ(Translator(Dialect::SQLite)
                  .translate(QStringLiteral("SELECT Nombre + a FROM T"))
                  .statements.at(0)
                  .text,
              QStringLiteral("SELECT Nombre + a FROM T"));
}

// Two tables with a column of the same name, text in one and a number in the other: "+" next
// to it follows the table that the alias, the qualifier or the query's own tables name.
TEST(TranslatorTest, DecidesConcatenationFromTheColumnsTable)
{
    // The same column name gets different answers depending on the table, which is what makes the
    // source of each answer visible in the output. Names are put in capitals first, so the case
    // used in the statements does not matter.
    const auto resolver = [](const QString &table, const QString &column) {
        const QString key = table.toUpper() + u'.' + column.toUpper();
        // An empty table name asks about the column in the catalog at large, which the key shows
        // as a leading dot. Codigo answers as text there, so a fallback can be told from an answer
        // about NUMERO.
        if (key == QLatin1String("TEXTO.CODIGO") || key == QLatin1String(".CODIGO"))
            return ColumnText::Text;
        if (key == QLatin1String("NUMERO.CODIGO") || key == QLatin1String("NUMERO.OTRO"))
            return ColumnText::NotText;
        // Unknown is not the same as NotText: after it the translator may try the catalog at
        // large, while NotText closes the matter. TEXTO.Otro and everything in OTRA end up here.
        return ColumnText::Unknown;
    };
    const Translator translator(Dialect::SQLite, resolver);
    // The result must be a copy, as it is with auto: the Translation it comes from is a temporary
    // that ends with the call.
    auto text = [&translator](const char *tsql) {
        return translator.translate(QString::fromUtf8(tsql)).statements.at(0).text;
    };
    // One operand known as text is enough, so T.Codigo + N.Codigo joins although N.Codigo is a
    // number. For D.Codigo there is no table to ask about, and OTRA.Codigo answers Unknown; both
    // fall back to the name alone, which is text, so the plus becomes ||. Each SELECT of a UNION,
    // and each subquery, decides by its own FROM, which is why one statement can hold both signs.
    const std::pair<const char *, const char *> cases[] = {
        {"SELECT Codigo + Codigo FROM NUMERO", "SELECT Codigo + Codigo FROM NUMERO"},
        {"SELECT Codigo + Codigo FROM TEXTO", "SELECT Codigo || Codigo FROM TEXTO"},
        {"SELECT N.Codigo + 1, T.Codigo + 'x' FROM dbo.NUMERO N JOIN TEXTO AS T ON 1 = 1",
         "SELECT N.Codigo + 1, T.Codigo || 'x' FROM NUMERO N JOIN TEXTO AS T ON 1 = 1"},
        {"SELECT NUMERO.Codigo + TEXTO.Otro FROM NUMERO, TEXTO",
         "SELECT NUMERO.Codigo + TEXTO.Otro FROM NUMERO, TEXTO"},
        {"SELECT Otro + Codigo FROM NUMERO WITH (NOLOCK) WHERE Codigo IN (SELECT Codigo + "
         "Codigo FROM TEXTO)",
         "SELECT Otro + Codigo FROM NUMERO WHERE Codigo IN (SELECT Codigo || Codigo FROM "
         "TEXTO)"},
        // A column that the inner query's tables lack belongs to the outer query.
        {"SELECT 1 FROM TEXTO WHERE EXISTS (SELECT 1 FROM NUMERO WHERE Otro + Codigo > 0)",
         "SELECT 1 FROM TEXTO WHERE EXISTS (SELECT 1 FROM NUMERO WHERE Otro + Codigo > 0)"},
        {"SELECT 1 FROM NUMERO X WHERE EXISTS (SELECT 1 FROM (SELECT 1 AS y) D, TEXTO "
         "WHERE X.Codigo + 1 > 0)",
         "SELECT 1 FROM NUMERO X WHERE EXISTS (SELECT 1 FROM (SELECT 1 AS y) D, TEXTO "
         "WHERE X.Codigo + 1 > 0)"},
        {"UPDATE N SET Otro = T.Codigo + N.Codigo FROM NUMERO N JOIN TEXTO T ON T.Otro = N.Otro",
         "UPDATE NUMERO AS N SET Otro = T.Codigo || N.Codigo FROM TEXTO T WHERE T.Otro = "
         "N.Otro"},
        {"UPDATE NUMERO SET Otro = Codigo + 1", "UPDATE NUMERO SET Otro = Codigo + 1"},
        {"DELETE FROM TEXTO WHERE Codigo + 'x' = 'ax'",
         "DELETE FROM TEXTO WHERE Codigo || 'x' = 'ax'"},
        // A derived table's columns, and tables that the catalog does not know: the name in
        // the catalog at large.
        {"SELECT D.Codigo + 1 FROM (SELECT Codigo FROM NUMERO) D",
         "SELECT D.Codigo || 1 FROM (SELECT Codigo FROM NUMERO) D"},
        {"SELECT Codigo + 1 FROM OTRA", "SELECT Codigo || 1 FROM OTRA"},
        {"SELECT Codigo + Codigo FROM NUMERO UNION SELECT Codigo + Codigo FROM TEXTO",
         "SELECT Codigo + Codigo FROM NUMERO UNION SELECT Codigo || Codigo FROM TEXTO"},
    };
    for (const auto &[input, output] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(text(input), QString::fromUtf8(output));
    }
}

// Inputs that must fail, and a word that the message must hold.
TEST(TranslatorTest, RefusesWhatItDoesNotTranslateNamingIt)
{
    // Several inputs sit right beside a form that is translated, and mark where it ends. OUTPUT
    // inserted.a works on INSERT, but not with deleted, an asterisk, INTO, or on DELETE and
    // UPDATE. WITH needs a plain SELECT after it. ALTER TABLE ADD takes a column, but no
    // constraint and no identity. IF is accepted solely as the OBJECT_ID guard of a DROP TABLE.
    // Some of the words are Spanish because the translator's messages are.
    const std::pair<const char *, const char *> cases[] = {
        {"MERGE INTO T USING U ON T.k = U.k WHEN MATCHED THEN DELETE;", "MERGE"},
        {"SELECT * FROM T CROSS APPLY dbo.fn(T.a) X", "CROSS APPLY"},
        {"SELECT * FROM T OUTER APPLY (SELECT 1 AS x) X", "OUTER APPLY"},
        {"SELECT * FROM T PIVOT (SUM(a) FOR b IN ([1])) P", "PIVOT"},
        {"INSERT INTO T OUTPUT deleted.a VALUES (1)", "OUTPUT"},
        {"INSERT INTO T OUTPUT inserted.* VALUES (1)", "OUTPUT"},
        {"INSERT INTO T OUTPUT inserted.a INTO @t VALUES (1)", "OUTPUT ... INTO"},
        {"DELETE FROM T OUTPUT deleted.a", "OUTPUT"},
        {"UPDATE T SET a = 1 OUTPUT inserted.a", "OUTPUT"},
        {"WITH C AS (SELECT 1 AS x) DELETE FROM T", "WITH ... DELETE"},
        {"WITH C AS (SELECT 1 AS x) SELECT x INTO T FROM C", "WITH ... SELECT INTO"},
        {"DECLARE @x INT", "DECLARE"},
        {"SELECT a FROM T WHERE b = @x", "variable @x"},
        {"SET @x = 1", "variable @x"},
        {"SELECT @x = a FROM T", "variable @x"},
        {"GOTO fin", "GOTO"},
        {"DECLARE c CURSOR FOR SELECT a FROM T", "DECLARE"},
        {"FETCH NEXT FROM c", "cursor"},
        {"SELECT * FROM OPENQUERY(srv, 'SELECT 1')", "OPENQUERY"},
        {"SELECT a FROM T FOR XML AUTO", "FOR XML"},
        {"SELECT @@ROWCOUNT", "@@ROWCOUNT"},
        {"SELECT @@IDENTITY", "@@IDENTITY"},
        {"SELECT SCOPE_IDENTITY()", "SCOPE_IDENTITY"},
        {"SELECT ROW_NUMBER() FROM T", "ROW_NUMBER sin OVER"},
        {"SELECT LAG(a) FROM T", "LAG sin OVER"},
        {"SELECT UPPER(a) OVER (ORDER BY a) FROM T", "UPPER con OVER"},
        {"SELECT SUM(a) OVER w FROM T", "ventana con nombre"},
        {"SELECT SUM(a) OVER (w ORDER BY b) FROM T", "W en OVER de SUM"},
        {"SELECT SUM(a) OVER (ORDER BY b GROUPS UNBOUNDED PRECEDING) FROM T", "GROUPS"},
        {"SELECT SUM(a) OVER (ORDER BY b ROWS UNBOUNDED PRECEDING EXCLUDE CURRENT ROW) FROM T",
         "EXCLUDE"},
        {"SELECT SUM(a) OVER (ORDER BY b RANGE 2 PRECEDING) FROM T", "RANGE 2"},
        {"SELECT SUM(a) OVER (ORDER BY b ROWS 1.5 PRECEDING) FROM T", "ROWS 1.5"},
        {"SELECT SUM(a) OVER (PARTITION BY b ROWS UNBOUNDED PRECEDING) FROM T",
         "ROWS sin ORDER BY"},
        {"SELECT SUM(a) OVER (ORDER BY b ROWS BETWEEN ? PRECEDING AND CURRENT ROW) FROM T",
         "límite de marco"},
        {"SELECT a FROM T OPTION (RECOMPILE)", "OPTION"},
        {"SELECT TOP 5 WITH TIES a FROM T ORDER BY a", "WITH TIES"},
        {"SELECT a FROM T, U WHERE T.a *= U.a", "*="},
        {"SELECT a FROM T, U WHERE T.a =* U.a", "=*"},
        {"ALTER TABLE T DROP COLUMN a", "ALTER TABLE ... DROP"},
        {"ALTER TABLE T ALTER COLUMN a INT", "ALTER TABLE ... ALTER"},
        {"ALTER TABLE T ADD CONSTRAINT C UNIQUE (a)", "ADD CONSTRAINT"},
        {"ALTER TABLE T ADD N INT IDENTITY", "IDENTITY"},
        {"CREATE VIEW V AS SELECT 1 AS x", "CREATE VIEW"},
        {"CREATE PROCEDURE P AS SELECT 1", "CREATE PROCEDURE"},
        {"CREATE TABLE T (A INT REFERENCES U (A))", "REFERENCES"},
        {"CREATE TABLE T (A INT, CONSTRAINT F FOREIGN KEY (A) REFERENCES U (A))", "FOREIGN"},
        {"CREATE TABLE T (A XML)", "tipo XML"},
        {"IF EXISTS (SELECT 1 FROM T) DELETE FROM T", "IF"},
        {"EXEC sp_who", "sp_who"},
        {"EXEC ('SELECT 1')", "EXEC"},
        {"UPDATE A SET x = 1 FROM T A LEFT JOIN U ON U.k = A.k", "LEFT JOIN"},
        {"SET ARITHABORT ON", "SET ARITHABORT"},
        {"SELECT DATENAME(month, d) FROM T", "DATENAME"},
        {"SELECT DATEADD(fortnight, 1, d) FROM T", "DATEADD"},
        {"SELECT a FROM srv.CAT.dbo.T", "servidor vinculado"},
        {"SELECT * FROM sys.columns", "sys.columns"},
        {"SELECT a FROM T GROUP BY a WITH ROLLUP", "ROLLUP"},
        {"SELECT {fn NOW()}", "'{'"},
        {"BEGIN TRY SELECT 1 END TRY", "BEGIN TRY"},
        {"SAVE TRANSACTION s", "SAVE"},
        {"SELECT a FROM T TABLESAMPLE (10 PERCENT)", "TABLESAMPLE"},
        {"UPDATE T SET a += 1", "asignación"},
        {"SELECT a ^ 2 FROM T", "^"},
        {"SELECT * FROM CAT.dbo.fnTabla(1)", "función de tabla"},
        {"SELECT * FROM @t", "variable de tabla @t"},
        {"SET LOCK_TIMEOUT ?", "parámetro"},
        {"SELECT a FROM T ORDER BY a OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", "OFFSET"},
        {"IF OBJECT_ID('T') IS NULL CREATE TABLE T (A INT)", "IF"},
    };
    // Both engines must refuse, even where one of them has the construct itself, as with OFFSET.
    // Otherwise a statement could work on one engine and fail on the other.
    for (const auto &[input, construct] : cases) {
        for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            SCOPED_TRACE(input);
            try {
                translatorTestRun(dialect, QString::fromUtf8(input));
                ADD_FAILURE() << "translated";
            } catch (const SqlError &e) {
                EXPECT_EQ(e.kind(), SqlError::Kind::Syntax);
                // Looks for the words with their exact case, and leaves the rest of the sentence
                // open. The name in the message is what leads a user to the part of the statement
                // to change, so an error without it counts as a failure.
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(construct)))
                    << e.message().toStdString();
            }
        }
    }
}

// Unlike the inputs above, these are not valid T-SQL: a string, a name, a comment or a list is
// left open, or a clause lacks its content. Many stop at the very end of the text, where a parser
// that looks one token ahead must not read beyond the last one.
TEST(TranslatorTest, ReportsBrokenTextAsSyntaxErrors)
{
    const char *const inputs[] = {"SELECT 'abc",
                                  "SELECT [abc",
                                  "SELECT \"abc",
                                  "/* x",
                                  "SELECT FROM T",
                                  "SELECT a FROM",
                                  "SELECT a FROM T WHERE (a = 1",
                                  "SELECT a,",
                                  "UPDATE T SET",
                                  "INSERT INTO T VALUES (1",
                                  "CREATE TABLE T (A VARCHAR(",
                                  "SELECT a FROM T WHERE"};
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        // Only SqlError is caught. Any other exception would leave the loop, and the test would
        // fail without trying the inputs that remain.
        try {
            translatorTestRun(Dialect::SQLite, QString::fromUtf8(input));
            ADD_FAILURE() << "translated";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Syntax);
        }
    }
}

} // namespace

// A LIKE over the text a contains index keeps asks the index first on SQLite, for the pattern's
// runs of three or more plain characters (folded as the index holds them); the LIKE stays.
// Negated LIKEs, short runs, parameters, several tables, other catalogs, other texts and
// statements other than SELECT read as before; PostgreSQL's planner finds its index alone.
TEST(TranslatorTest, AsksTheContainsIndexOnlyWhereItServes)
{
    // Records the questions put to the index lookup; the last check needs it to prove that
    // PostgreSQL puts none.
    std::vector<std::pair<QString, QString>> asked;
    // Stands in for the catalog of contains indexes: given a table and the text of a row, it
    // returns the index that holds that text, or an empty string for none. The row text arrives in
    // its SQLite form, with COALESCE and ||, and is compared character by character, so an index
    // must be registered with the expression exactly as the translator writes it.
    const auto indexes = [&asked](const QString &table, const QString &rowText) {
        asked.emplace_back(table, rowText);
        return table.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 &&
                       rowText == QLatin1String("COALESCE(a, '') || ' ' || b")
                   ? QStringLiteral("duv_contiene_t_x")
                   : QString();
    };
    // Returns the statement by value, because the Translation it is taken from ends with the call.
    // The Translator is built anew each time, now with the index lookup as a third argument.
    const auto run = [&](Dialect dialect, const char *tsql) {
        return Translator(dialect, textColumn, indexes)
            .translate(QString::fromUtf8(tsql), QStringLiteral("CUR"))
            .statements.at(0);
    };
    // The expected condition in full, with %1 for the search text. The index name appears twice:
    // as the table to read and as the left side of MATCH, which searches all its columns.
    const QString lookup = QStringLiteral("rowid IN (SELECT rowid FROM \"duv_contiene_t_x\" WHERE "
                                          "\"duv_contiene_t_x\" MATCH '%1')");
    const QString row = QStringLiteral("COALESCE(a, '') || ' ' || b");
    struct Case
    {
        const char *tsql;
        const char *query; // the MATCH text, empty when the index is not asked
    };
    // In the second pattern \% is a plain percent sign, so the whole of ab%c**Ñandú"s is one run;
    // it is folded to lower case without accents, and its quote is doubled inside the quoted
    // phrase. In the third, _ and [e] break the pattern into ab, cd and fgh, and just the last has
    // three characters. '%a%b%' has no run long enough, so the index could not narrow anything.
    const Case cases[] = {
        {"SELECT * FROM T WHERE ISNULL(a, '') + ' ' + b LIKE '%Camión%' ESCAPE '\\'", "\"camion\""},
        {"SELECT * FROM dbo.T X WHERE (ISNULL(a, '') + ' ' + b LIKE '%ab\\%c**Ñandú\"s%' "
         "ESCAPE '\\')",
         "\"ab%c**nandu\"\"s\""},
        {"SELECT * FROM T WHERE ISNULL(a, '') + ' ' + b LIKE '%ab_cd[e]fgh%'", "\"fgh\""},
        {"SELECT * FROM T WHERE ISNULL(a, '') + ' ' + b LIKE '%a%b%'", ""},
        {"SELECT * FROM T WHERE ISNULL(a, '') + ' ' + b NOT LIKE '%mesa%'", ""},
        {"SELECT * FROM T WHERE ISNULL(a, '') + ' ' + b LIKE ?", ""},
        {"SELECT * FROM T WHERE b LIKE '%mesa%'", ""},
        {"SELECT * FROM T, U WHERE ISNULL(a, '') + ' ' + b LIKE '%mesa%'", ""},
        {"SELECT * FROM OTRA.dbo.T WHERE ISNULL(a, '') + ' ' + b LIKE '%mesa%'", ""},
        {"DELETE FROM T WHERE ISNULL(a, '') + ' ' + b LIKE '%mesa%'", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        const TranslatedStatement s = run(Dialect::SQLite, c.tsql);
        const QString query = QString::fromUtf8(c.query);
        // No index is expected: the text must not mention MATCH and the list of lookups must be
        // empty, so that the two cannot disagree.
        if (query.isEmpty()) {
            EXPECT_FALSE(s.text.contains(QLatin1String("MATCH"))) << s.text.toStdString();
            EXPECT_TRUE(s.containsLookups.empty());
            continue;
        }
        // The query goes inside a single-quoted SQL literal, so any single quote in it is doubled,
        // apart from the double quotes of the phrase itself. The copy is needed because replace
        // changes the string in place, and query is compared again below.
        const QString condition = lookup.arg(QString(query).replace(u'\'', QLatin1String("''")));
        // The index narrows the rows and the LIKE decides, since runs found in a row say nothing
        // of their order or of what stands between them. The parentheses are part of the check:
        // NOT binds tighter than AND, so without them a NOT in front would negate the lookup
        // alone.
        EXPECT_TRUE(s.text.contains(u'(' + condition + QLatin1String(" AND ") + row +
                                    QLatin1String(" LIKE ")))
            << s.text.toStdString();
        // An ASSERT, because front() on an empty list is undefined and the three checks below use
        // it.
        ASSERT_EQ(s.containsLookups.size(), 1u);
        // The recorded condition is the same text, character for character, as the one within the
        // statement, so a caller can find it there. The index and the unescaped query are recorded
        // apart from it.
        EXPECT_EQ(s.containsLookups.front().condition, condition);
        EXPECT_EQ(s.containsLookups.front().index, QStringLiteral("duv_contiene_t_x"));
        EXPECT_EQ(s.containsLookups.front().query, query);
    }
    // NOT before the LIKE negates the whole of it.
    EXPECT_TRUE(run(Dialect::SQLite, "SELECT * FROM T WHERE NOT ISNULL(a, '') + ' ' + b LIKE "
                                     "'%mesa%'")
                    .text.contains(QLatin1String("WHERE NOT (rowid IN")));
    // The SQLite runs above have filled the list, so it is emptied before the PostgreSQL run;
    // whatever is in it afterwards was asked for PostgreSQL.
    asked.clear();
    EXPECT_TRUE(run(Dialect::PostgreSQL, "SELECT * FROM T WHERE ISNULL(a, '') + ' ' + b LIKE "
                                         "'%mesa%'")
                    .containsLookups.empty());
    // PostgreSQL must not even ask, though the same statement on SQLite would use the index.
    EXPECT_TRUE(asked.empty());
}
