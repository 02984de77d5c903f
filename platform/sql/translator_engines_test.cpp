// The translated statements run on real engines, through their C interfaces: the same T-SQL
// and the same answers on SQLite and on PostgreSQL.

#include "sql/postgres_functions.h"
#include "sql/sqlite_functions.h"
#include "sql/sqlserver_types.h"
#include "sql/translator.h"
#include "sql/translator_test_support.h"
#include "testing/test_support.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using plat::sql::Dialect;
using plat::sql::TranslatedStatement;
using plat::sql::Translation;
using plat::sql::Translator;

using translatortest::textColumn;

// Runs translated text on one engine and gives the rows of each result as "a|b" lines.
class TranslatorTestEngine
{
public:
    virtual ~TranslatorTestEngine() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement and gives its rows, columns joined with "|" and SQL NULL written as the
    // text NULL. An engine error is recorded as a test failure and the call still returns.
    virtual QStringList run(const TranslatedStatement &statement,
                            const QStringList &parameters) = 0;

    // Runs every statement of `tsql`, handing each its share of the parameters; the rows of
    // the last statement that gave rows.
    QStringList query(const QString &tsql, const QStringList &parameters = {})
    {
        // The whole batch is translated at once and may give several statements, so the parameters
        // in `parameters` follow the order of the markers across the entire batch.
        const Translation t =
            Translator(dialect(), textColumn).translate(tsql, QStringLiteral("CUR"));
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(t.parameterCount, parameters.size()) << tsql.toStdString();
        QStringList rows;
        qsizetype next = 0;
        for (const TranslatedStatement &s : t.statements) {
            // Statements of another kind are not handed to the engine and leave `next` where it
            // is, so they take no parameters.
            if (s.kind != TranslatedStatement::Kind::Sql)
                continue;
            const QStringList mine = parameters.mid(next, s.parameterCount);
            next += s.parameterCount;
            const QStringList result = run(s, mine);
            // An empty result leaves the earlier rows in place. A batch whose last SELECT finds
            // nothing therefore still gives the rows of a previous statement, and to test for an
            // empty answer the SELECT has to be sent alone.
            if (!result.isEmpty())
                rows = result;
        }
        return rows;
    }
};

// The SQLite side: a private in-memory database that lives as long as the object, so nothing needs
// cleaning up between runs.
class TranslatorTestSqlite : public TranslatorTestEngine
{
public:
    TranslatorTestSqlite()
    {
        sqlite3_open(":memory:", &m_db);
        // SQLite keeps functions and collations per connection. Translated text names some that
        // the engine lacks, such as duv_convert_datetime and CI_AI, so they have to be installed
        // before the first statement is prepared.
        plat::sql::installSqliteFunctions(m_db);
    }
    // sqlite3_close refuses to close while a prepared statement is open; run() finalizes each one
    // it prepares.
    ~TranslatorTestSqlite() override { sqlite3_close(m_db); }

    Dialect dialect() const override { return Dialect::SQLite; }

    QStringList run(const TranslatedStatement &statement, const QStringList &parameters) override
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = statement.text.toUtf8();
        // Only the first statement of the text is compiled and no tail is asked for, so each
        // TranslatedStatement has to hold a single one. On failure `stmt` stays null and there is
        // nothing to finalize.
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << sql.constData();
            return {};
        }
        // Compares the markers SQLite itself finds in the text with the share cut out by query(),
        // which relies on the translator's own count.
        EXPECT_EQ(sqlite3_bind_parameter_count(stmt), parameters.size()) << sql.constData();
        std::vector<QByteArray> values;
        for (const QString &p : parameters)
            values.push_back(p.toUtf8());
        // Indexes start at 1 and every value goes as text, numbers included. SQLITE_STATIC means
        // SQLite keeps the pointer without copying, so `values` must stay unchanged until the
        // statement is finalized.
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(stmt, int(i + 1), values[i].constData(), -1, SQLITE_STATIC);
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The pointer holds only until the next step, so the text is copied into the row
                // at once. It is null for SQL NULL.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            rows << row.join(u'|');
        }
        // The loop ends on any code but SQLITE_ROW; only SQLITE_DONE is a normal end. The message
        // is read before sqlite3_finalize, since a later call on the connection may replace it.
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << sql.constData();
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A schema of its own on the test server, dropped at the end.
class TranslatorTestPostgres : public TranslatorTestEngine
{
public:
    TranslatorTestPostgres()
    {
        m_conn = PQconnectdb(testsupport::postgresConnInfo().toUtf8().constData());
        // PQconnectdb gives an object even when it cannot connect. `m_schema` is then still empty,
        // which tells the destructor to send no DROP, while PQfinish still frees the object.
        if (PQstatus(m_conn) != CONNECTION_OK) {
            ADD_FAILURE() << PQerrorMessage(m_conn);
            return;
        }
        plat::sql::installPostgresFunctions(m_conn);
        // The process id keeps test processes running at the same time apart. Two objects alive in
        // one process would share the schema.
        m_schema = QStringLiteral("duv_translator_%1").arg(QCoreApplication::applicationPid());
        // Clears what an interrupted run with the same process id may have left.
        command(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        command(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        // New tables go into the first schema of the path. duv_sys follows so that its names are
        // found without a qualifier.
        command(QStringLiteral("SET search_path = %1, duv_sys").arg(m_schema));
    }
    ~TranslatorTestPostgres() override
    {
        if (!m_schema.isEmpty())
            command(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        PQfinish(m_conn);
    }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

    QStringList run(const TranslatedStatement &statement, const QStringList &parameters) override
    {
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
        for (const QString &p : parameters)
            values.push_back(p.toUtf8());
        // The pointers borrow from `values`, so both vectors have to live until PQexecParams
        // returns.
        for (const QByteArray &v : values)
            pointers.push_back(v.constData());
        const QByteArray sql = statement.text.toUtf8();
        // With no types given, the server infers each parameter's type from its place in the
        // statement, so the text "1" serves as a row count. The final 0 asks for results as text.
        // PQexecParams takes one command per call.
        PGresult *result = PQexecParams(m_conn, sql.constData(), int(pointers.size()), nullptr,
                                        pointers.data(), nullptr, nullptr, 0);
        QStringList rows;
        const ExecStatusType status = PQresultStatus(result);
        // A SELECT without rows also arrives here and gives an empty list; PGRES_COMMAND_OK is for
        // commands that return no row set.
        if (status == PGRES_TUPLES_OK) {
            for (int r = 0; r < PQntuples(result); ++r) {
                QStringList row;
                for (int c = 0; c < PQnfields(result); ++c) {
                    // PQgetvalue gives an empty string for NULL, so only PQgetisnull tells the two
                    // apart.
                    row << (PQgetisnull(result, r, c)
                                ? QStringLiteral("NULL")
                                : QString::fromUtf8(PQgetvalue(result, r, c)));
                }
                rows << row.join(u'|');
            }
        } else if (status != PGRES_COMMAND_OK) {
            ADD_FAILURE() << PQresultErrorMessage(result) << " in " << sql.constData();
        }
        // Failed results need clearing too, and only after their message has been read, since it
        // belongs to the result.
        PQclear(result);
        return rows;
    }

private:
    // For set-up and clean-up commands without rows: a SELECT would answer PGRES_TUPLES_OK and be
    // recorded as a failure.
    void command(const QString &sql)
    {
        PGresult *result = PQexec(m_conn, sql.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            ADD_FAILURE() << PQresultErrorMessage(result);
        PQclear(result);
    }

    PGconn *m_conn = nullptr;
    // Empty until the connection has succeeded; the destructor drops the schema only when it is
    // set.
    QString m_schema;
};

// The same T-SQL and the same answers on both engines.
void translatorTestExercise(TranslatorTestEngine &db)
{
    auto rows = [](std::initializer_list<const char *> lines) {
        QStringList out;
        for (const char *l : lines)
            out << QString::fromUtf8(l);
        return out;
    };

    // The later checks build on one another from here, so their order matters. In NOTA the
    // identity column is the second part of the key, a case SQLite's AUTOINCREMENT does not cover,
    // as it needs a single INTEGER PRIMARY KEY column.
    db.query(QStringLiteral(
        "IF OBJECT_ID('OPERARIO') IS NOT NULL DROP TABLE OPERARIO "
        "CREATE TABLE dbo.OPERARIO (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(40) DEFAULT '' "
        "NULL, Alta DATETIME DEFAULT '12/30/1899 00:00:00' NULL, Horas DECIMAL(28,8) DEFAULT 0, "
        "CONSTRAINT OPERARIO_Clave1 PRIMARY KEY (Codigo)) "
        "CREATE TABLE MARCAJE (Numero INTEGER IDENTITY(1,1), Operario VARCHAR(10), Minutos INT "
        "DEFAULT 0, CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero)) "
        "CREATE TABLE NOTA (Operario VARCHAR(10) NOT NULL, Linea INT IDENTITY(1,1), Texto "
        "VARCHAR(50), CONSTRAINT NOTA_Clave1 PRIMARY KEY (Operario, Linea)) "
        "CREATE INDEX IX_Marcaje ON MARCAJE (Operario)"));
    db.query(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (?, N'Muñoz'), "
                            "('B2', 'Pérez'), ('C3', 'Camión')"),
             {QStringLiteral("A1")});
    // The rows get Numero 1, 2 and 3, the last one for B2; the DELETE and identity checks below
    // count on that.
    db.query(QStringLiteral("INSERT MARCAJE (Operario, Minutos) VALUES ('A1', 10), ('A1', 20), "
                            "('B2', 5)"));
    db.query(QStringLiteral("INSERT INTO NOTA (Operario, Texto) VALUES ('A1', 'x') "
                            "INSERT INTO NOTA (Operario, Texto) VALUES ('A1', 'y')"));

    EXPECT_EQ(db.query(QStringLiteral("SELECT Operario, Linea FROM NOTA ORDER BY Linea")),
              rows({"A1|1", "A1|2"}));
    EXPECT_EQ(db.query(QStringLiteral("SELECT TOP 2 Codigo FROM OPERARIO WITH (NOLOCK) "
                                      "ORDER BY Codigo DESC")),
              rows({"C3", "B2"}));
    // "+" must become "||" here, which depends on the translator knowing that the columns hold
    // text. MUNOZ finds Muñoz because case and accents are ignored.
    EXPECT_EQ(db.query(QStringLiteral("SELECT Codigo + '-' + Nombre AS Completo FROM OPERARIO "
                                      "WHERE Nombre LIKE '%MUNOZ%'")),
              rows({"A1-Muñoz"}));
    EXPECT_EQ(db.query(QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Nombre = 'camion'")),
              rows({"C3"}));
    EXPECT_EQ(db.query(QStringLiteral("SELECT O.Codigo, SUM(M.Minutos) AS Total FROM "
                                      "dbo.OPERARIO O (NOLOCK) JOIN MARCAJE M ON M.Operario = "
                                      "O.Codigo GROUP BY O.Codigo ORDER BY O.Codigo")),
              rows({"A1|30", "B2|5"}));
    // TOP's marker comes first in the T-SQL, while these engines limit rows at the end of the
    // statement, so each value must stay with its own marker: one row with a code above A1, which
    // is B2.
    EXPECT_EQ(db.query(QStringLiteral("SELECT TOP (?) Codigo FROM OPERARIO WHERE Codigo > ? "
                                      "ORDER BY Codigo"),
                       {QStringLiteral("1"), QStringLiteral("A1")}),
              rows({"B2"}));
    // Half of three rows is 1.5, and a percentage rounds up to whole rows: two.
    EXPECT_EQ(db.query(QStringLiteral("SELECT TOP 50 PERCENT Codigo FROM OPERARIO ORDER BY "
                                      "Codigo")),
              rows({"A1", "B2"}));
    EXPECT_EQ(db.query(QStringLiteral("(SELECT TOP 1 Codigo FROM OPERARIO ORDER BY Codigo DESC) "
                                      "UNION ALL SELECT Operario FROM MARCAJE ORDER BY 1")),
              rows({"A1", "A1", "B2", "C3"}));
    EXPECT_EQ(db.query(QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Codigo IN (SELECT TOP "
                                      "1 Operario FROM MARCAJE ORDER BY Minutos)")),
              rows({"B2"}));
    // Alta was never given, so it holds the default 30/12/1899; one day more is 31/12/1899 in
    // style 103 (dd/mm/yyyy). CHAR(65) is "A".
    EXPECT_EQ(db.query(QStringLiteral("SELECT CONVERT(VARCHAR(10), DATEADD(dd, 1, Alta), 103), "
                                      "ISNULL(Nombre, '') + CHAR(65) FROM OPERARIO WHERE "
                                      "Codigo = 'A1'")),
              rows({"31/12/1899|MuñozA"}));

    // 5 / 60.0 is 0.0833..., shown below as 0.08 with two decimals; dividing by the integer 60
    // would give 0. The other rows keep the default 0 and fall outside Horas > 0.
    db.query(QStringLiteral("UPDATE O SET O.Horas = M.Minutos / 60.0 FROM OPERARIO O JOIN "
                            "MARCAJE M ON M.Operario = O.Codigo WHERE M.Minutos = ?"),
             {QStringLiteral("5")});
    EXPECT_EQ(db.query(QStringLiteral("SELECT Codigo, CAST(Horas AS DECIMAL(10,2)) FROM "
                                      "OPERARIO WHERE Horas > 0")),
              rows({"B2|0.08"}));
    db.query(QStringLiteral("DELETE M FROM MARCAJE M JOIN OPERARIO O ON O.Codigo = M.Operario "
                            "WHERE O.Nombre = 'perez'"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT Numero FROM MARCAJE ORDER BY Numero")),
              rows({"1", "2"}));
    // Number 3 was deleted with B2's row and must not be given again, so this row gets 4. Taking
    // the highest remaining number plus one would give 3.
    db.query(QStringLiteral("INSERT INTO MARCAJE (Operario) VALUES ('C3')"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT MAX(Numero) FROM MARCAJE")), rows({"4"}));
    // The inserted row's values come back as the statement's row, a subquery's value too.
    EXPECT_EQ(db.query(QStringLiteral("INSERT INTO MARCAJE (Operario, Minutos) OUTPUT "
                                      "INSERTED.Numero, INSERTED.Minutos VALUES (?, (SELECT "
                                      "ISNULL(MAX(Minutos), 0) + 1 FROM MARCAJE))"),
                       {QStringLiteral("A1")}),
              rows({"5|21"}));
    // One row with 21 (the highest Minutos, 20, plus 1) shows that the INSERT ran exactly once
    // while returning its row.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE Minutos = 21")),
              rows({"1"}));

    db.query(QStringLiteral("SELECT Codigo INTO #Copia FROM OPERARIO WHERE Codigo <> 'C3'"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM #Copia")), rows({"2"}));
    db.query(QStringLiteral("IF OBJECT_ID('tempdb..#Copia') IS NOT NULL DROP TABLE #Copia"));

    // LIKE as SQL Server reads it, the pattern written in the statement and bound, with and
    // without an escape character: classes, ranges, negation, brackets that stand for
    // themselves, all without regard to case and accents.
    db.query(QStringLiteral("CREATE TABLE PALABRA (Texto VARCHAR(30)) INSERT INTO PALABRA "
                            "(Texto) VALUES ('MARCAJE_Clave1'), ('MARCAJEXClave'), ('Mesa'), "
                            "('mésá'), ('Bravo'), ('c-3'), ('a[b]'), ('100%'), ('1000'), "
                            "('Ñu'), ('x')"));
    struct LikeCase
    {
        const char *pattern;
        const char *escape;   // null: none
        // The order is QString's, by code unit: capitals before small letters, and "Ñu" after "x".
        QStringList expected; // sorted
        bool negated = false;
    };
    // On PostgreSQL a literal with a class becomes a regular expression: "[^a-m]%" turns into
    // "^[^a-m]", and "%m[eé]s[aá]%" into plain "mesa", as e and é fold to one character and the
    // outer % drop the anchors. "[z-a]%" has a reversed range and matches nothing. In "[!]a]%" the
    // escape makes "]" a member of the class, so it finds a[b].
    const LikeCase likeCases[] = {
        {"MARCAJE[_]%", nullptr, rows({"MARCAJE_Clave1"})},
        {"[a-c]%", nullptr, rows({"Bravo", "a[b]", "c-3"})},
        {"[A-C]%", nullptr, rows({"Bravo", "a[b]", "c-3"})},
        {"[^a-m]%", nullptr, rows({"100%", "1000", "x", "Ñu"})},
        {"%m[eé]s[aá]%", nullptr, rows({"Mesa", "mésá"})},
        {"%M[E]S[A]", nullptr, rows({"Mesa", "mésá"})},
        {"C[-]3", nullptr, rows({"c-3"})},
        {"a[[]b]", nullptr, rows({"a[b]"})},
        {"100[%]", nullptr, rows({"100%"})},
        {"[z-a]%", nullptr, rows({})},
        {"_", nullptr, rows({"x"})},
        {"ñ%", nullptr, rows({"Ñu"})},
        {"100!%", "!", rows({"100%"})},
        {"a![b]", "!", rows({"a[b]"})},
        {"[!]a]%", "!", rows({"a[b]"})},
        {"[^x]%", nullptr, rows({"x"}), true},
    };
    for (const LikeCase &c : likeCases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        const QString head = QStringLiteral("SELECT Texto FROM PALABRA WHERE Texto") +
                             (c.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "));
        // replace() edits in place, so it works on a copy and `pattern` stays as it is for the
        // bound form.
        QString literal =
            head + u'\'' + QString(pattern).replace(u'\'', QLatin1String("''")) + u'\'';
        QString bound = head + u'?';
        QStringList parameters{pattern};
        if (c.escape) {
            literal += QStringLiteral(" ESCAPE '%1'").arg(QLatin1String(c.escape));
            bound += QStringLiteral(" ESCAPE ?");
            parameters << QLatin1String(c.escape);
        }
        // Both forms are needed because PostgreSQL takes different routes: a literal pattern is
        // converted during translation, a bound one by duv_like_regex at run time.
        for (const auto &[tsql, values] :
             {std::pair{literal, QStringList()}, std::pair{bound, parameters}}) {
            QStringList found = db.query(tsql, values);
            // The SELECT has no ORDER BY, so the engines may give the rows in any order.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, c.expected) << tsql.toStdString();
        }
    }

    // Every type of the table declares a column and converts a value on both engines.
    for (const plat::sql::SqlServerType &type : plat::sql::sqlServerTypes()) {
        const QString name = QString::fromLatin1(type.name.data(), qsizetype(type.name.size()));
        SCOPED_TRACE(name.toStdString());
        // Only types that take a length get "(10)"; for the others both columns have the same
        // type.
        const QString sized =
            type.size == plat::sql::TypeSize::Length ? name + QStringLiteral("(10)") : name;
        db.query(QStringLiteral("CREATE TABLE TIPO (C %1 NULL, D %2 NULL) "
                                "INSERT INTO TIPO (C, D) VALUES (NULL, NULL)")
                     .arg(name, sized));
        // castText refuses a cast to TIME on SQLite, so there only the column declaration and the
        // insert are tried.
        if (type.family != plat::sql::TypeFamily::Time || db.dialect() != Dialect::SQLite) {
            EXPECT_EQ(db.query(QStringLiteral("SELECT CAST(C AS %1), CONVERT(%2, D) FROM TIPO")
                                   .arg(name, sized)),
                      rows({"NULL|NULL"}));
        }
        db.query(QStringLiteral("DROP TABLE TIPO"));
    }

    // Window functions give SQL Server's answers: running sums per partition, numbering, the
    // previous row's value with a default, and the frames SQL Server takes.
    db.query(QStringLiteral("CREATE TABLE PASO (Grupo VARCHAR(5), Orden INT, Valor INT) "
                            "INSERT INTO PASO (Grupo, Orden, Valor) VALUES ('a', 1, 15), "
                            "('a', 2, 20), ('a', 3, -5), ('B', 1, 100), ('b', 2, 200)"));
    // 'B' and 'b' form one partition, as text compares without case: their sum is 300. COUNT(*)
    // OVER (ORDER BY Orden) counts peers as well, so both rows with Orden 1 give 2, those with
    // Orden 2 give 4 and the last gives 5. RANK leaves gaps after ties: 1, 1, 3, 3, 5.
    const std::pair<const char *, QStringList> windowCases[] = {
        {"SUM(Valor) OVER (PARTITION BY Grupo ORDER BY Orden ROWS BETWEEN UNBOUNDED PRECEDING "
         "AND CURRENT ROW)",
         rows({"a|1|15", "a|2|35", "a|3|30", "B|1|100", "b|2|300"})},
        {"SUM(Valor) OVER (PARTITION BY Grupo)",
         rows({"a|1|30", "a|2|30", "a|3|30", "B|1|300", "b|2|300"})},
        {"ROW_NUMBER() OVER (ORDER BY Valor DESC)",
         rows({"a|1|4", "a|2|3", "a|3|5", "B|1|2", "b|2|1"})},
        {"LAG(Valor, 1, 0) OVER (PARTITION BY Grupo ORDER BY Orden)",
         rows({"a|1|0", "a|2|15", "a|3|20", "B|1|0", "b|2|100"})},
        {"LEAD(Grupo) OVER (ORDER BY Grupo, Orden)",
         rows({"a|1|a", "a|2|a", "a|3|B", "B|1|b", "b|2|NULL"})},
        {"COUNT(*) OVER (ORDER BY Orden)", rows({"a|1|2", "a|2|4", "a|3|5", "B|1|2", "b|2|4"})},
        {"MAX(Valor) OVER (PARTITION BY Grupo ORDER BY Orden ROWS BETWEEN 1 PRECEDING AND 1 "
         "FOLLOWING)",
         rows({"a|1|20", "a|2|20", "a|3|20", "B|1|200", "b|2|200"})},
        {"RANK() OVER (ORDER BY Orden)", rows({"a|1|1", "a|2|3", "a|3|5", "B|1|1", "b|2|3"})},
    };
    for (const auto &[window, expected] : windowCases) {
        SCOPED_TRACE(window);
        EXPECT_EQ(db.query(QStringLiteral("SELECT Grupo, Orden, %1 FROM PASO ORDER BY Grupo, "
                                          "Orden")
                               .arg(QLatin1String(window))),
                  expected);
    }

    // SQLite adds one column per ALTER TABLE, so this single ADD of two columns needs more than
    // one statement there.
    db.query(QStringLiteral("ALTER TABLE OPERARIO ADD Turno VARCHAR(5) DEFAULT 'M' NULL, "
                            "Baja DATETIME NULL"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT DISTINCT Turno FROM OPERARIO")), rows({"M"}));
    // SQLite has no TRUNCATE, and neither engine names an index through its table, so both
    // statements have to be rewritten.
    db.query(QStringLiteral("DROP INDEX MARCAJE.IX_Marcaje; TRUNCATE TABLE NOTA"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM NOTA")), rows({"0"}));
}

TEST(TranslatorEngineTest, SqliteRunsWhatItIsGiven)
{
    TranslatorTestSqlite db;
    translatorTestExercise(db);
}

TEST(TranslatorEngineTest, PostgresRunsWhatItIsGiven)
{
    // Has to come before the object is made, whose constructor connects at once and records a
    // failure when it cannot.
    REQUIRE_POSTGRES();
    TranslatorTestPostgres db;
    translatorTestExercise(db);
}

} // namespace
