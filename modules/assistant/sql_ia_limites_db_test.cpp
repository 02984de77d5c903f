// The runner of the assistant's statements holds its time and memory limits whatever the
// statement: long functions stop at the time limit or are refused, large values are refused,
// and rows are cut where the text could hold no more, on each engine.

#include "sql_ia.h"
#include "sql_ia_limites_test_support.h"

#include "services/bases_datos_db_test_support.h"

#include <gtest/gtest.h>

namespace {

using sql_ia_pruebas::Fin;

class SqlIALimitesDbTest : public BasesDatosDbTest
{
protected:
    std::shared_ptr<EjecutorSqlIA> ejecutor(const LimitesSqlIA &Limites)
    {
        return EjecutorSqlLectura(empresaActual().settings(), Limites,
                                  [this](const QString &Linea) { registro << Linea; });
    }

    bool postgres() const { return GetParam() == plat::sql::Engine::PostgreSQL; }

    QStringList registro;
};

INSTANTIATE_FOR_ENGINES(SqlIALimitesDbTest);

// Each statement of the list ends as the list says on this engine, within the limits; the log
// says how. Those that must stop at the time limit run with a limit of one second; the others
// end by their size or with their answer, not by the clock, and run with time to spare on a
// loaded machine (a second, and the default 15 seconds, were passed on machines running other
// builds and tests).
TEST_P(SqlIALimitesDbTest, EachLongOrLargeStatementEndsWithinTheLimits)
{
    LimitesSqlIA limites;
    limites.Segundos = 1;
    const auto alReloj = ejecutor(limites);
    LimitesSqlIA holgados;
    holgados.Segundos = 120;
    const auto sinPrisa = ejecutor(holgados);
    for (const sql_ia_pruebas::SentenciaLarga &caso : sql_ia_pruebas::sentenciasLargas()) {
        SCOPED_TRACE(caso.nombre);
        registro.clear();
        const Fin fin = postgres() ? caso.postgres : caso.sqlite;
        const QString texto = (fin == Fin::Tiempo ? alReloj : sinPrisa)->Ejecutar(caso.sentencia);
        const QString inicio = texto.left(300);
        switch (fin) {
        case Fin::Tiempo:
            EXPECT_EQ(texto, QStringLiteral("Error: la consulta ha superado el tiempo máximo de 1 "
                                            "segundos y se ha detenido."));
            break;
        case Fin::Tamano:
            EXPECT_TRUE(
                texto.startsWith(QStringLiteral(
                    "Error: La sentencia forma un texto o un dato binario mayor que el máximo")) ||
                texto.startsWith(
                    QStringLiteral("Error: La sentencia forma un texto mayor que el máximo")))
                << inicio.toStdString();
            break;
        case Fin::Busqueda:
            EXPECT_TRUE(texto.startsWith(QLatin1String("Error: ")) &&
                        texto.contains(QLatin1String("son demasiado largos")))
                << inicio.toStdString();
            break;
        case Fin::Recortado:
            EXPECT_FALSE(texto.startsWith(QLatin1String("Error"))) << inicio.toStdString();
            EXPECT_TRUE(texto.contains(QLatin1String("\r\n(Resultado recortado: se muestran las")))
                << texto.right(200).toStdString();
            EXPECT_LE(texto.size(), limites.Caracteres + 100);
            ASSERT_EQ(registro.size(), 1);
            EXPECT_TRUE(registro[0].contains(QLatin1String("|correcta, recortada|")))
                << registro[0].toStdString();
            break;
        case Fin::Respuesta:
            EXPECT_EQ(texto, caso.respuesta) << inicio.toStdString();
            break;
        }
    }
}

// Rows of a megabyte: the connection stops reading after six (the bytes three times the
// characters the text holds), the text shows the two that fit in its two million characters,
// and says there were more than the six read.
TEST_P(SqlIALimitesDbTest, RowsCutByTheirBytesSayHowManyWereRead)
{
    const QString texto = ejecutor({})->Ejecutar(sql_ia_pruebas::filasDe(1000000));
    ASSERT_GT(texto.size(), 2000000);
    EXPECT_TRUE(texto.startsWith(QLatin1String("i|v\r\n1|xxx")));
    EXPECT_TRUE(texto.contains(QLatin1String("\r\n2|xxx")));
    EXPECT_FALSE(texto.contains(QLatin1String("\r\n3|xxx")));
    EXPECT_TRUE(texto.endsWith(
        QStringLiteral("\r\n(Resultado recortado: se muestran las primeras 2 filas de más de 6.)")))
        << texto.right(200).toStdString();
    // A first row past the bytes, its values each under the limit: none shown, and the text
    // says so rather than "no rows".
    LimitesSqlIA limites;
    limites.Caracteres = 100000;
    EXPECT_EQ(ejecutor(limites)->Ejecutar(QStringLiteral(
                  "SELECT REPLICATE('x', 600000) AS a, REPLICATE('y', 600000) AS b")),
              QStringLiteral("a|b\r\n(Resultado recortado: se muestran las primeras 0 filas de al "
                             "menos 1.)"));
}

// The functions that check the limits as they run answer an ordinary report as before, on
// each engine: their checks, and what they are translated to, pass the runner's own checks.
TEST_P(SqlIALimitesDbTest, GuardedFunctionsAnswerOrdinaryStatements)
{
    const struct
    {
        const char *sentencia;
        const char *respuesta;
    } casos[] = {
        {"SELECT REPLACE('banana', 'an', 'o') AS x", "x\r\nbooa"},
        {"SELECT CHARINDEX('na', 'banana') AS x", "x\r\n3"},
        {"SELECT REPLICATE('ab', 3) + SPACE(2) + 'c' AS x", "x\r\nababab  c"},
        {"SELECT CASE WHEN 'Camión rojo' LIKE '%CAMION%' THEN 1 ELSE 0 END AS x", "x\r\n1"},
        {"SELECT LEN(REPLICATE('x', 100000)) AS x", "x\r\n100000"},
    };
    const auto sql = ejecutor({});
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sentencia);
        registro.clear();
        EXPECT_EQ(sql->Ejecutar(QString::fromUtf8(caso.sentencia)),
                  QString::fromUtf8(caso.respuesta));
        ASSERT_EQ(registro.size(), 1);
        EXPECT_TRUE(registro[0].contains(QLatin1String("|correcta|"))) << registro[0].toStdString();
    }
}

} // namespace
