// The runner of the statements the assistant writes, on each engine: the rows as the chat keeps
// them, the statements refused or stopped (and the data untouched), the caps and the log.

#include "sql_ia.h"
#include "sql_ia_test_support.h"

#include "services/bases_datos_db_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class SqlIADbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"ARTICULO", "USUARIO", "PARAGENE"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', "
                                 "'Tornillo'), ('A2', 'Tuerca | M8'), ('A3', NULL)"),
                  QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, ClaveAcceso, Configuracion) "
                                 "VALUES ('ANA', 'Ana', '$argon2id$secreto', "
                                 "'ClaveAccesoSMTP=xyz')"),
                  QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, "
                                 "'ChatGPTAPIKey=sk-secreta')")});
    }

    std::shared_ptr<EjecutorSqlIA> ejecutor(const LimitesSqlIA &Limites = {})
    {
        return EjecutorSqlLectura(empresaActual().settings(), Limites,
                                  [this](const QString &Linea) { registro << Linea; });
    }

    QStringList registro;
};

INSTANTIATE_FOR_ENGINES(SqlIADbTest);

// Rows with their names, values split by "|" (the separator inside a value stays as it is, as
// the data module's runner leaves it), NULL as empty; the layer's translation (TOP, ISNULL) and
// a WITH; no rows give the empty text; a read of the users that names no secret is allowed.
TEST_P(SqlIADbTest, GivesTheRowsAsTheChatKeepsThem)
{
    const auto sql = ejecutor();
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO ORDER BY "
                                           "Codigo")),
              QStringLiteral("Codigo|Descripcion\r\nA1|Tornillo\r\nA2|Tuerca | M8\r\nA3|"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT TOP 1 Codigo, ISNULL(Descripcion, '-') AS D "
                                           "FROM ARTICULO ORDER BY Codigo DESC;")),
              QStringLiteral("Codigo|D\r\nA3|-"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("WITH C AS (SELECT Codigo FROM ARTICULO WHERE Codigo "
                                           "<> 'A1') SELECT COUNT(*) AS Numero FROM C")),
              QStringLiteral("Numero\r\n2"));
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = 'Z'")),
              QString());
    EXPECT_EQ(sql->Ejecutar(QStringLiteral("SELECT Codigo, Nombre FROM USUARIO")),
              QStringLiteral("Codigo|Nombre\r\nANA|Ana"));
}

// Every hostile statement gives a text beginning "Error" and none changes anything, on either
// engine; the recursion without end is stopped by the time limit.
TEST_P(SqlIADbTest, RefusesOrStopsEveryHostileStatementAndChangesNothing)
{
    sql_ia_pruebas::registrarFuncionQueEscribe();
    LimitesSqlIA limites;
    limites.Segundos = 1;
    const auto sql = ejecutor(limites);
    const QString antes = sql_ia_pruebas::huella(empresaActual());
    ASSERT_TRUE(antes.contains(QLatin1String("sk-secreta")));
    for (const QString &sentencia : sql_ia_pruebas::sentenciasHostiles()) {
        SCOPED_TRACE(sentencia.toStdString());
        const QString texto = sql->Ejecutar(sentencia);
        EXPECT_TRUE(texto.startsWith(QLatin1String("Error"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("secret"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("xyz"))) << texto.toStdString();
    }
    EXPECT_EQ(sql_ia_pruebas::huella(empresaActual()), antes);
}

// Why a statement is refused, in Spanish, before any database is reached; and the same
// statement stopped by the connection when only its plan or its reads betray it.
TEST_P(SqlIADbTest, SaysWhyAStatementIsRefused)
{
    LimitesSqlIA limites;
    limites.Segundos = 1;
    const auto sql = ejecutor(limites);
    const struct
    {
        const char *sentencia;
        const char *motivo;
    } casos[] = {
        {"DELETE FROM ARTICULO", "Error: solo se pueden ejecutar consultas de lectura (SELECT)."},
        {"SELECT 1; SELECT 2", "Error: solo se puede ejecutar una consulta, no varias sentencias."},
        {"SELECT ClaveAcceso FROM USUARIO",
         "Error: lee claves o contraseñas, que no se pueden consultar."},
        {"SELECT Codigo FROM ARTICULO WHERE Codigo = ?",
         "Error: la consulta no puede llevar parámetros ni variables."},
        {"SELECT dbo.pg_sleep(1)",
         "Error: la consulta llama a la función pg_sleep, que no está permitida."},
        {"SELECT Codigo FROM OTRA.dbo.ARTICULO",
         "Error: la consulta solo puede leer la base de datos de la empresa."},
        {"WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N) SELECT MAX(i) FROM N",
         "Error: la consulta ha superado el tiempo máximo de 1 segundos y se ha detenido."},
        {"SELECT 'abc", "Error: la sentencia no se puede leer: "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sentencia);
        const QString texto = sql->Ejecutar(QString::fromUtf8(c.sentencia));
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.motivo))) << texto.toStdString();
    }
    // "*" over the users reads the password column: the connection (SQLite's authorizer, the
    // plan on PostgreSQL) refuses it.
    const QString todo = sql->Ejecutar(QStringLiteral("SELECT * FROM USUARIO"));
    EXPECT_TRUE(todo.startsWith(QStringLiteral("Error: la consulta intenta modificar datos o leer "
                                               "claves o contraseñas")) ||
                todo.startsWith(QStringLiteral("Error: lee claves o contraseñas")))
        << todo.toStdString();
}

// More rows or characters than the caps allow: the first rows whole, and a last line that
// says how many of how many.
TEST_P(SqlIADbTest, CutsTheRowsAtTheCaps)
{
    LimitesSqlIA limites;
    limites.Filas = 2;
    EXPECT_EQ(
        ejecutor(limites)->Ejecutar(QStringLiteral("SELECT Codigo FROM ARTICULO ORDER BY Codigo")),
        QStringLiteral("Codigo\r\nA1\r\nA2\r\n(Resultado recortado: se muestran las "
                       "primeras 2 filas de 3.)"));
    limites = {};
    limites.Caracteres = 35;
    EXPECT_EQ(ejecutor(limites)->Ejecutar(
                  QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo")),
              QStringLiteral("Codigo|Descripcion\r\nA1|Tornillo\r\n(Resultado recortado: se "
                             "muestran las primeras 1 filas de 3.)"));
}

// Each run leaves one line: the statement with its passwords masked, the outcome, the rows and
// the time; never a value that was read.
TEST_P(SqlIADbTest, LogsEveryRunWithoutItsValues)
{
    const auto sql = ejecutor();
    sql->Ejecutar(QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO"));
    sql->Ejecutar(QStringLiteral("SELECT Codigo FROM USUARIO WHERE ClaveAcceso = 'adivina'"));
    sql->Ejecutar(QStringLiteral("SELECT Nada FROM ARTICULO"));
    ASSERT_EQ(registro.size(), 3);
    EXPECT_TRUE(registro[0].startsWith(
        QLatin1String("Consulta IA|SELECT Codigo, Descripcion FROM ARTICULO|correcta|3 filas|")))
        << registro[0].toStdString();
    EXPECT_TRUE(registro[0].endsWith(QLatin1String(" ms")));
    EXPECT_FALSE(registro[0].contains(QLatin1String("Tornillo")));
    EXPECT_FALSE(registro[1].contains(QLatin1String("adivina"))) << registro[1].toStdString();
    EXPECT_TRUE(registro[1].contains(QStringLiteral("|rechazada: lee claves o contraseñas")));
    EXPECT_TRUE(registro[2].contains(QLatin1String("|fallida: "))) << registro[2].toStdString();
    EXPECT_TRUE(registro[2].contains(QLatin1String("|0 filas|")));
}

// The runner of the active company reads the company connection's database, on a connection of
// its own, from another thread too.
TEST_P(SqlIADbTest, TheCompanysRunnerWorksOnAnotherThread)
{
    const auto sql = EjecutorSqlIA::DeLaEmpresa();
    QString texto;
    std::thread hilo(
        [&] { texto = sql->Ejecutar(QStringLiteral("SELECT COUNT(*) AS N FROM ARTICULO")); });
    hilo.join();
    EXPECT_EQ(texto, QStringLiteral("N\r\n3"));
}

} // namespace
