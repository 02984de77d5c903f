// The translator on broken, truncated and random text: it returns or throws SqlError, never
// anything else, and what it returns is whole (no parameter left unwritten).

#include "sql/sql_error.h"
#include "sql/translator.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {

using plat::sql::Dialect;
using plat::sql::SqlError;
using plat::sql::TranslatedStatement;
using plat::sql::Translation;
using plat::sql::Translator;

// Drives the translator with generated text for both SQLite and PostgreSQL. The first test cuts
// each seed at every length, then draws mutated seeds, random token runs and random characters,
// and hands every input to fuzzCheck. One random generator is passed by reference through the
// three makers, so each draw decides what all later inputs look like. fuzzCheck reports failures
// without stopping, so one run can show several bad inputs. The second test skips fuzzCheck, since
// there only SqlError is an acceptable outcome.
const char *const fuzzSeeds[] = {
    "SELECT TOP 10 a, b FROM dbo.T WITH (NOLOCK) WHERE x = ? AND y LIKE 'A%' ORDER BY a",
    "SELECT Codigo + ' - ' + Nombre AS Descripcion, 'a' + b * c FROM T (NOLOCK)",
    "USE master CREATE DATABASE X COLLATE Modern_Spanish_CI_AI",
    "USE master EXEC sp_dbcmptlevel X, 90",
    "IF OBJECT_ID('T','U') IS NOT NULL DROP TABLE T",
    "SELECT * FROM CAT.dbo.T A JOIN CAT..U B ON A.k = B.k JOIN [C].[dbo].[V] ON 1 = 1",
    "SELECT name FROM master..sysdatabases WHERE name = N'X'",
    "SELECT DATEADD(dd, 1, Fecha), DATEDIFF(mi, a, b), DATEPART(dw, GETDATE()) FROM T",
    "SELECT a FROM T WHERE k IN (SELECT TOP 1 k FROM U ORDER BY k DESC)",
    "SELECT TOP 5 a FROM T UNION SELECT b FROM U ORDER BY 1",
    "(SELECT TOP 2 a FROM T ORDER BY a) UNION ALL (SELECT b FROM U)",
    "SELECT TOP 50 PERCENT a FROM T WHERE b = ? ORDER BY a",
    "SELECT CONVERT(VARCHAR(10), Fecha, 103), CAST(x AS VARCHAR(5)), CAST(y AS DATETIME) FROM T",
    "UPDATE A SET A.x = B.y FROM T A JOIN U B ON A.k = B.k WHERE A.z = ?",
    "UPDATE T SET a = b FROM T INNER JOIN U ON T.k = U.k WHERE w = 1 OR w = 2",
    "DELETE A FROM T A JOIN U B ON A.k = B.k WHERE B.x = 1",
    "SELECT a INTO #Tmp FROM T",
    "CREATE TABLE dbo.T (A VARCHAR(20) DEFAULT '' NULL, B DECIMAL(28,8) DEFAULT 0, C DATETIME "
    "DEFAULT '12/30/1899 00:00:00' NULL, D INTEGER IDENTITY(1,1), E IMAGE, CONSTRAINT "
    "T_Clave1 PRIMARY KEY (A, B))",
    "CREATE UNIQUE INDEX IX ON CAT.dbo.T (a DESC, [b])",
    "ALTER TABLE dbo.T ADD X VARCHAR(10) DEFAULT '' NULL, Y DATETIME",
    "SELECT COUNT(*) AS Total, x = SUM(a), [Año] = 1, 'Cosa' = 2 FROM T GROUP BY c HAVING c > 1",
    "SELECT ISNULL(a, '') + b, CHAR(13), CEILING(x), @@SPID FROM T",
    "SELECT CASE WHEN a = 1 THEN 'x' ELSE b END + c, -a, ~b, 0x1F FROM T",
    "INSERT INTO T (a, [b c]) VALUES (?, N'x'), (2, 'y') INSERT T SELECT * FROM U",
    "BEGIN TRAN; UPDATE T SET a = 1; COMMIT TRANSACTION; SET NOCOUNT ON",
    "SELECT a /* x /* y */ */ FROM T -- z\nWHERE b NOT BETWEEN 1 AND 2 AND c NOT LIKE 'x'",
    "EXEC sp_helpindex 'dbo.T' DROP INDEX T.IX TRUNCATE TABLE T",
};

// Pieces of T-SQL, whole and broken, for token soup.
const char *const fuzzPieces[] = {
    "SELECT", "TOP",    "5",           "(",        ")",       "PERCENT", "DISTINCT",   "*",
    ",",      ".",      "..",          "a",        "T",       "dbo",     "[x y]",      "[",
    "]",      "\"q\"",  "\"",          "'s'",      "'",       "N'n'",    "?",          "@v",
    "@@SPID", "#t",     "FROM",        "WHERE",    "AND",     "OR",      "NOT",        "=",
    "<>",     "+",      "-",           "/",        "%",       "LIKE",    "IN",         "BETWEEN",
    "IS",     "NULL",   "EXISTS",      "CASE",     "WHEN",    "THEN",    "ELSE",       "END",
    "CAST",   "AS",     "VARCHAR(10)", "CONVERT",  "ISNULL",  "DATEADD", "dd",         "JOIN",
    "LEFT",   "ON",     "WITH",        "(NOLOCK)", "UNION",   "ALL",     "ORDER",      "BY",
    "GROUP",  "HAVING", "INTO",        "INSERT",   "VALUES",  "UPDATE",  "SET",        "DELETE",
    "CREATE", "TABLE",  "INDEX",       "IDENTITY", "PRIMARY", "KEY",     "CONSTRAINT", "DEFAULT",
    "DROP",   "ALTER",  "ADD",         "USE",      "EXEC",    "IF",      "OBJECT_ID",  "BEGIN",
    "TRAN",   "COMMIT", ";",           "--",       "/*",      "*/",      "0x",         "1e",
    ".5",     "!<",     "*=",          "^",        "{",
};

// Applies one to four random edits to a copy of the seed, each working on the result of the one
// before. The result may be empty.
QString fuzzMutate(const QString &seed, std::mt19937 &rng)
{
    QString s = seed;
    const int edits = 1 + int(rng() % 4);
    // The emptiness test guards the modulo below: a removal can take the last character, and a
    // size of zero would then divide by zero.
    for (int e = 0; e < edits && !s.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % quint32(s.size()));
        switch (rng() % 4) {
        case 0:
            // Removes one to five characters; QString clips a count that runs past the end.
            s.remove(at, 1 + qsizetype(rng() % 5));
            break;
        case 1:
            s.insert(at, QLatin1String(fuzzPieces[rng() % std::size(fuzzPieces)]));
            break;
        case 2:
            // 32 + 0..94 gives the printable ASCII characters, space to tilde.
            s.insert(at, QChar(char16_t(32 + rng() % 95)));
            break;
        default:
            // Joins the head before one position to the tail from another, drawn independently.
            // With "abcdef", at = 4 and a tail from 2 give "abcdcdef", a repeated stretch; at = 1
            // and a tail from 4 give "aef", a gap.
            s = s.left(at) + s.mid(qsizetype(rng() % quint32(s.size())));
            break;
        }
    }
    return s;
}

QString fuzzSoup(std::mt19937 &rng)
{
    QString s;
    const int n = 1 + int(rng() % 30);
    for (int i = 0; i < n; ++i) {
        // About one gap in five gets no space, so neighbours fuse into new tokens: "-" and "-"
        // become "--", "SELECT" and "TOP" become "SELECTTOP".
        if (i > 0 && rng() % 5 != 0)
            s += u' ';
        s += QLatin1String(fuzzPieces[rng() % std::size(fuzzPieces)]);
    }
    return s;
}

// Builds 0 to 59 UTF-16 units, so empty input occurs too. About one unit in eight comes from the
// specials, which include 0xFDD0 and 0xFDD1, the translator's own parameterOpen and parameterClose
// markers.
QString fuzzBytes(std::mt19937 &rng)
{
    // Mostly the characters of SQL, with controls, Latin letters, surrogates and the like.
    static const char16_t specials[] = {0,      9,      10,     13,     0xA0,   0xF1,  0x2028,
                                        0xD800, 0xDC00, 0xFDD0, 0xFDD1, 0xFEFF, 0xFFFF};
    QString s;
    const int n = int(rng() % 60);
    for (int i = 0; i < n; ++i) {
        if (rng() % 8 == 0)
            s += QChar(specials[rng() % std::size(specials)]);
        else
            s += QChar(char16_t(32 + rng() % 95));
    }
    return s;
}

// Translates on both engines; anything but a translation or a SqlError fails the test.
void fuzzCheck(const Translator &sqlite, const Translator &postgres, const QString &input)
{
    for (const Translator *translator : {&sqlite, &postgres}) {
        try {
            const Translation t = translator->translate(input, QStringLiteral("CUR"));
            int taken = 0;
            for (const TranslatedStatement &s : t.statements) {
                taken += s.parameterCount;
                // 0xFDD0 is parameterOpen, which the final "?", "?n" or "$n" must have replaced. A
                // marker copied from the input into the output fails here as well.
                if (s.text.contains(QChar(0xFDD0)))
                    ADD_FAILURE() << "parameter left unwritten: " << input.toStdString();
            }
            // The statements must share out exactly the parameters of the whole text: two
            // statements taking 1 and 2 need a total of 3.
            if (taken != t.parameterCount)
                ADD_FAILURE() << "parameters lost: " << input.toStdString();
        } catch (const SqlError &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << "unexpected exception " << e.what() << " on " << input.toStdString();
        } catch (...) {
            ADD_FAILURE() << "unexpected exception on " << input.toStdString();
        }
    }
}

TEST(TranslatorFuzzTest, ReturnsOrRaisesSqlErrorOnAnyText)
{
    using plat::sql::ColumnText;
    // The resolver answers from the name lengths alone, so the same names get the same answer
    // without a schema, and all three answers come up. Two one-letter names give 2 % 3, NotText;
    // lengths 1 and 2 give 0, Unknown.
    const Translator sqlite(Dialect::SQLite, [](const QString &t, const QString &c) {
        const ColumnText answers[] = {ColumnText::Unknown, ColumnText::Text, ColumnText::NotText};
        return answers[(t.size() + c.size()) % 3];
    });
    const Translator postgres(Dialect::PostgreSQL);
    // The fixed seed makes every run produce the same inputs, so a failure can be repeated. Adding
    // a seed or piece, or reordering the loops, changes the random inputs that follow.
    std::mt19937 rng(20240305);

    // Every prefix of every seed: the cut falls inside literals, names, comments and clauses.
    for (const char *seed : fuzzSeeds) {
        const QString s = QString::fromUtf8(seed);
        // The bound is inclusive, so both the empty text and the whole seed are tried. Cuts fall
        // between UTF-16 units, not bytes, so "ñ" is never split.
        for (qsizetype i = 0; i <= s.size(); ++i)
            fuzzCheck(sqlite, postgres, s.left(i));
    }
    for (int i = 0; i < 7000; ++i) {
        const QString seed = QString::fromUtf8(fuzzSeeds[rng() % std::size(fuzzSeeds)]);
        fuzzCheck(sqlite, postgres, fuzzMutate(seed, rng));
    }
    for (int i = 0; i < 7000; ++i)
        fuzzCheck(sqlite, postgres, fuzzSoup(rng));
    for (int i = 0; i < 4000; ++i)
        fuzzCheck(sqlite, postgres, fuzzBytes(rng));
}

// The parser is recursive, so nesting uses up the call stack, and an overflow would kill the
// process instead of throwing. DepthGuard has to stop it with a SqlError first.
TEST(TranslatorFuzzTest, SurvivesDeepNesting)
{
    const Translator translator(Dialect::SQLite);
    for (const char *open : {"(", "(SELECT ", "NOT ", "-", "CASE WHEN "}) {
        QString input = QStringLiteral("SELECT ");
        // The openers are never closed: "(" gives "SELECT " followed by 5000 parentheses and a 1.
        for (int i = 0; i < 5000; ++i)
            input += QLatin1String(open);
        input += QLatin1String("1");
        EXPECT_THROW(translator.translate(input), SqlError) << open;
    }
}

} // namespace
