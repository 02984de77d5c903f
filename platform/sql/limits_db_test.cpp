// The limits a connection puts on a statement whatever it is: the bytes its result keeps
// (resultByteLimit), counted as the rows arrive; its time (commandTimeoutSeconds), which reaches
// the layer's own long functions; and the size of the values it makes (valueLimitBytes).

#include "sql/extra_functions.h"
#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Result;
using plat::sql::SqlError;
using testsupport::SqlTest;

namespace {

// How a limited statement is run: alone, inside a transaction, or inside one with a row limit
// (through a cursor on PostgreSQL).
enum class Modo { Sola, EnTransaccion, ConLimiteDeFilas };

const Modo kModos[] = {Modo::Sola, Modo::EnTransaccion, Modo::ConLimiteDeFilas};

const char *nombre(Modo m)
{
    switch (m) {
    case Modo::Sola:
        return "sola";
    case Modo::EnTransaccion:
        return "en una transacción";
    case Modo::ConLimiteDeFilas:
        return "con límite de filas";
    }
    return "";
}

// A statement that makes a hundred and twenty rows of `bytes` bytes each.
QString filasGrandes(int bytes)
{
    return QStringLiteral("WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < 120) "
                          "SELECT i, REPLICATE('x', %1) AS v FROM N")
        .arg(bytes);
}

// A text doubled twenty-four times, its longest copy (16 MB) the statement's one value.
const char kDobleHasta16Mb[] =
    "WITH D (n, s) AS (SELECT 1, CAST('x' AS VARCHAR(MAX)) UNION ALL SELECT n + 1, "
    "CAST(s AS VARCHAR(MAX)) + s FROM D WHERE n < 25) SELECT MAX(s) AS m FROM D";

class ConnectionLimits : public SqlTest
{
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE PIEZA (Numero INT NOT NULL PRIMARY KEY, Nombre VARCHAR(20), "
            "Notas TEXT NULL, Alta DATETIME NULL, Peso DECIMAL(12,3) NULL, Activa BIT NULL)"));
        for (int i = 1; i <= 40; ++i) {
            db->execute(QStringLiteral("INSERT INTO PIEZA (Numero, Nombre, Notas, Alta, Peso, "
                                       "Activa) VALUES (?, ?, ?, ?, ?, ?)"),
                        {i, QStringLiteral("Pieza %1").arg(i),
                         i % 7 == 0 ? QVariant() : QVariant(QString(1000, QChar(u'a' + i % 26))),
                         QStringLiteral("2024-03-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar(u'0')),
                         i * 1.5, i % 2});
        }
    }

    // A connection to the test's catalog with `ajustes` changed as `cambiar` says.
    std::unique_ptr<Connection>
    conexion(const std::function<void(ConnectionSettings &)> &cambiar = {}) const
    {
        ConnectionSettings ajustes = settings(catalogName);
        if (cambiar)
            cambiar(ajustes);
        auto c = std::make_unique<Connection>(ajustes);
        c->open();
        return c;
    }

    // Runs a statement as `modo` says on a connection with a byte limit; the transaction, when
    // there is one, first writes a row that must survive the limited read.
    Result leer(Connection &c, Modo modo, const QString &sentencia)
    {
        if (modo == Modo::Sola)
            return c.execute(sentencia);
        c.beginTransaction();
        c.execute(QStringLiteral("INSERT INTO PIEZA (Numero, Nombre) VALUES (1000, 'nueva')"));
        const Result filas = c.execute(sentencia);
        // The statement after the limited read runs in the same transaction and sees its write.
        EXPECT_EQ(
            c.execute(QStringLiteral("SELECT Nombre FROM PIEZA WHERE Numero = 1000")).value(0, 0),
            QVariant(QStringLiteral("nueva")));
        c.rollback();
        return filas;
    }

    static ConnectionSettings conLimites(ConnectionSettings a, Modo modo, qint64 bytes)
    {
        a.resultByteLimit = bytes;
        if (modo == Modo::ConLimiteDeFilas)
            a.rowLimit = 1000;
        return a;
    }
};
INSTANTIATE_FOR_ENGINES(ConnectionLimits);

// A limit the result stays under changes nothing: the same rows, values, names and types as
// without one, however the statement runs (its text, with "%1" and "%2" in its patterns,
// too).
TEST_P(ConnectionLimits, AResultUnderTheByteLimitIsReadAsWithoutIt)
{
    const QString consulta = QStringLiteral(
        "SELECT Numero, Nombre, Notas, Alta, Peso, Activa, Numero * 2 AS Doble FROM PIEZA WHERE "
        "Numero < 1000 AND (Nombre LIKE '%1%' OR Nombre LIKE '%2%' OR Numero > 0) ORDER BY "
        "Numero");
    const Result libre = db->execute(consulta);
    ASSERT_EQ(libre.rowCount(), 40);
    for (const Modo modo : kModos) {
        SCOPED_TRACE(nombre(modo));
        auto c = conexion([modo](ConnectionSettings &a) { a = conLimites(a, modo, 1 << 20); });
        const Result limitada = leer(*c, modo, consulta);
        EXPECT_FALSE(limitada.truncated);
        ASSERT_EQ(limitada.columnCount(), libre.columnCount());
        for (int col = 0; col < libre.columnCount(); ++col) {
            EXPECT_EQ(limitada.columns[size_t(col)].name, libre.columns[size_t(col)].name);
            EXPECT_EQ(limitada.columns[size_t(col)].type, libre.columns[size_t(col)].type)
                << libre.columns[size_t(col)].name.toStdString();
            EXPECT_EQ(limitada.columns[size_t(col)].sqlType, libre.columns[size_t(col)].sqlType);
        }
        EXPECT_EQ(limitada.values, libre.values);
    }
}

// The row that would take the result past the limit is not kept, nor any after it: the first
// rows whole, in order, and the result says it was cut. A transaction goes on as before it. With
// the byte limit the row limit holds on every path, outside a transaction too.
TEST_P(ConnectionLimits, TheByteLimitStopsTheReadingBeforeTheRowThatPassesIt)
{
    // Rows of about a thousand bytes (the notes) and some twenty more.
    const QString consulta =
        QStringLiteral("SELECT Numero, Notas FROM PIEZA WHERE Numero < 7 ORDER BY Numero");
    for (const Modo modo : kModos) {
        SCOPED_TRACE(nombre(modo));
        auto c = conexion([modo](ConnectionSettings &a) { a = conLimites(a, modo, 3500); });
        const Result filas = leer(*c, modo, consulta);
        EXPECT_TRUE(filas.truncated);
        ASSERT_EQ(filas.rowCount(), 3);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(filas.value(f, 0).toInt(), f + 1);
            EXPECT_EQ(filas.value(f, 1).toString().size(), 1000);
        }
        // A statement under the limit on the same connection is whole again.
        const Result despues = c->execute(QStringLiteral("SELECT COUNT(*) FROM PIEZA"));
        EXPECT_FALSE(despues.truncated);
        EXPECT_EQ(despues.value(0, 0).toInt(), 40);
        // A row limit reached first stops the reading there, the result not cut for its bytes.
        auto filasLimitadas = conexion([modo](ConnectionSettings &a) {
            a = conLimites(a, modo, 1 << 20);
            a.rowLimit = 2;
        });
        const Result dos = leer(*filasLimitadas, modo, consulta);
        EXPECT_FALSE(dos.truncated);
        ASSERT_EQ(dos.rowCount(), 2);
        EXPECT_EQ(dos.value(1, 0).toInt(), 2);
    }
}

// Rows of several megabytes each, a hundred and twenty of them: the reading stops at the limit
// with none kept, and the server's work stops with it (the next statement runs at once).
TEST_P(ConnectionLimits, HugeRowsStopAtTheByteLimit)
{
    for (const Modo modo : kModos) {
        SCOPED_TRACE(nombre(modo));
        auto c = conexion([modo](ConnectionSettings &a) { a = conLimites(a, modo, 6 << 20); });
        const Result filas = leer(*c, modo, filasGrandes(7000000));
        EXPECT_TRUE(filas.truncated);
        EXPECT_EQ(filas.rowCount(), 0);
        ASSERT_EQ(filas.columnCount(), 2);
        EXPECT_EQ(filas.columns[1].name, QStringLiteral("v"));
        // Three rows of two million bytes fit, the fourth does not.
        const Result medianas = leer(*c, modo, filasGrandes(2000000));
        EXPECT_TRUE(medianas.truncated);
        EXPECT_EQ(medianas.rowCount(), 3);
        // One value of 16 MB, made by the engine in one aggregate: PostgreSQL's server refuses
        // to send the row, which the client could not stop once it came; its column is known.
        const Result unaFila = leer(*c, modo, QString::fromLatin1(kDobleHasta16Mb));
        EXPECT_TRUE(unaFila.truncated);
        EXPECT_EQ(unaFila.rowCount(), 0);
        ASSERT_EQ(unaFila.columnCount(), 1);
        EXPECT_EQ(unaFila.columns[0].name, QStringLiteral("m"));
    }
}

// Statements whose time goes into one call of a function, where the engine's own checks of the
// time-out do not reach: each ends within the limit, stopped (Timeout), refused for the size of
// the value it would make, or answered at once by a search whose time grows with the texts
// added rather than multiplied.
TEST_P(ConnectionLimits, LongFunctionsEndWithinTheCommandTimeout)
{
    // A statement that must be stopped runs with a short command time-out; one that must end
    // runs with a long one, still far below what a search trying the sought text at each
    // character would take, so that a slow machine (or a sanitized build) does not fail it.
    auto corta = conexion([](ConnectionSettings &a) {
        a.commandTimeoutSeconds = 1;
        a.valueLimitBytes = 8 << 20;
    });
    auto larga = conexion([](ConnectionSettings &a) {
        a.commandTimeoutSeconds = 60;
        a.valueLimitBytes = 8 << 20;
    });
    enum class Fin { Tiempo, Valor, Busqueda, Resultado };
    const struct
    {
        const char *sentencia;
        Fin sqlite;
        Fin postgres;
        const char *resultado; // with Fin::Resultado
    } casos[] = {
        // SQL Server's LIKE over four million characters, the pattern tried at each of them on
        // SQLite; PostgreSQL's regular expressions answer it at once.
        {"SELECT CASE WHEN REPLICATE('a', 4000000) LIKE '%' + REPLICATE('a', 3000) + 'b%' "
         "THEN 1 ELSE 0 END AS x",
         Fin::Tiempo, Fin::Resultado, "0"},
        {"SELECT LEN(REPLICATE('x', 1000000000)) AS x", Fin::Valor, Fin::Valor, nullptr},
        {"SELECT LEN(SPACE(1000000000)) AS x", Fin::Valor, Fin::Valor, nullptr},
        // Searches that compare the sought text at each character of the text when done naively.
        {"SELECT CHARINDEX('b' + REPLICATE('a', 1000000), REPLICATE('a', 2000000)) AS x",
         Fin::Resultado, Fin::Busqueda, "0"},
        {"SELECT CHARINDEX(REPLICATE('a', 1000000) + 'b', REPLICATE('a', 2000000)) AS x",
         Fin::Resultado, Fin::Busqueda, "0"},
        {"SELECT LEN(REPLACE(REPLICATE('a', 2000000), REPLICATE('a', 1000000) + 'b', '')) AS x",
         Fin::Resultado, Fin::Busqueda, "2000000"},
        {"SELECT LEN(REPLACE(REPLICATE('a', 2000000), 'b' + REPLICATE('a', 1000000), '')) AS x",
         Fin::Resultado, Fin::Busqueda, "2000000"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sentencia);
        const Fin esperado = isPostgres() ? caso.postgres : caso.sqlite;
        auto &c = esperado == Fin::Tiempo ? corta : larga;
        try {
            const Result r = c->execute(QString::fromUtf8(caso.sentencia));
            EXPECT_EQ(esperado, Fin::Resultado) << "it ran to the end";
            if (esperado == Fin::Resultado) {
                EXPECT_EQ(r.value(0, 0).toString(), QString::fromLatin1(caso.resultado));
            }
        } catch (const SqlError &e) {
            switch (esperado) {
            case Fin::Tiempo:
                EXPECT_EQ(e.kind(), SqlError::Kind::Timeout) << e.message().toStdString();
                break;
            case Fin::Valor:
                EXPECT_TRUE(e.message().contains(QStringLiteral("mayor que el máximo que admite "
                                                                "la conexión")))
                    << e.message().toStdString();
                break;
            case Fin::Busqueda:
                EXPECT_TRUE(e.message().contains(QStringLiteral("son demasiado largos")))
                    << e.message().toStdString();
                break;
            case Fin::Resultado:
                ADD_FAILURE() << e.message().toStdString();
                break;
            }
        }
        // The connection is ready for the next statement.
        EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM PIEZA")).value(0, 0).toInt(), 40);
    }
    // On SQLite the layer's REPLACE makes the text itself: a long replacement repeated, or many
    // short ones, would make gigabytes from a short text; it is refused at the value limit.
    if (!isPostgres()) {
        for (const char *sentencia :
             {"SELECT LEN(REPLACE(REPLICATE('a', 100000), 'a', REPLICATE('b', 100000))) AS x",
              "SELECT LEN(REPLACE(REPLICATE('a', 8000000), 'a', REPLICATE('b', 40))) AS x"}) {
            SCOPED_TRACE(sentencia);
            try {
                larga->execute(QString::fromUtf8(sentencia));
                ADD_FAILURE() << "it ran to the end";
            } catch (const SqlError &e) {
                EXPECT_TRUE(e.message().contains(
                    QStringLiteral("mayor que el máximo que admite la conexión")))
                    << e.message().toStdString();
            }
        }
    }
}

// On PostgreSQL the client keeps the time-out too: a statement the server would let run (its
// own time-out turned off) is cancelled by the client when the time is up, alone or inside a
// transaction, which goes on.
class ClientTimeout : public ConnectionLimits
{
protected:
    void SetUp() override
    {
        // One turns the server's time-out off for the rest of the session, the other waits.
        plat::sql::ExtraFunction sinTiempo;
        sinTiempo.name = QStringLiteral("fnPruebaSinTiempoServidor");
        sinTiempo.sqliteQuery = QStringLiteral("SELECT 1");
        sinTiempo.postgresDefinition = QStringLiteral(
            "CREATE OR REPLACE FUNCTION fnPruebaSinTiempoServidor() RETURNS integer LANGUAGE "
            "plpgsql AS $$ BEGIN PERFORM set_config('statement_timeout', '0', false); RETURN 1; "
            "END $$");
        plat::sql::registerExtraFunction(sinTiempo);
        plat::sql::ExtraFunction espera;
        espera.name = QStringLiteral("fnPruebaEspera");
        espera.sqliteQuery = QStringLiteral("SELECT 1");
        espera.postgresDefinition =
            QStringLiteral("CREATE OR REPLACE FUNCTION fnPruebaEspera() RETURNS integer LANGUAGE "
                           "plpgsql AS $$ BEGIN PERFORM pg_sleep(30); RETURN 1; END $$");
        plat::sql::registerExtraFunction(espera);
        ConnectionLimits::SetUp();
    }
};
INSTANTIATE_FOR_POSTGRES(ClientTimeout);

TEST_P(ClientTimeout, TheClientCancelsAStatementPastTheTimeout)
{
    for (const Modo modo : kModos) {
        SCOPED_TRACE(nombre(modo));
        auto c = conexion([modo](ConnectionSettings &a) {
            a = conLimites(a, modo, modo == Modo::Sola ? 0 : 1 << 20);
            a.commandTimeoutSeconds = 1;
        });
        c->execute(QStringLiteral("SELECT dbo.fnPruebaSinTiempoServidor()"));
        if (modo != Modo::Sola)
            c->beginTransaction();
        try {
            c->execute(QStringLiteral("SELECT Numero, dbo.fnPruebaEspera() AS e FROM PIEZA WHERE "
                                      "Numero = 1"));
            ADD_FAILURE() << "it ran to the end";
        } catch (const SqlError &e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::Timeout) << e.message().toStdString();
        }
        EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM PIEZA")).value(0, 0).toInt(), 40);
        if (modo != Modo::Sola)
            c->rollback();
    }
}

} // namespace
