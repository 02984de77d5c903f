// The server-function queries on each engine: the quantity sent of a sales-order line as the
// company database's function answers it, and failures kept as text instead of raised.
#include "almacen_db_test_support.h"
#include "funciones_sql.h"

#include "base/errors.h"
#include "sql/connection.h"

namespace funciones_sql_db_test {

class FuncionesSqlDb : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        AlmacenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("LALBARAN"),
                                              QStringLiteral("Database"), QString()));
        // Order 10: line 1 sent in two delivery notes, line 2 in one; order 11 elsewhere.
        ejecutar({QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                                 "LineaRegistro, Cantidad) VALUES (1, 1, 10, 1, 3)"),
                  QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                                 "LineaRegistro, Cantidad) VALUES (1, 2, 10, 2, 7)"),
                  QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                                 "LineaRegistro, Cantidad) VALUES (2, 1, 10, 1, 1.5)"),
                  QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                                 "LineaRegistro, Cantidad) VALUES (2, 2, 11, 1, 4)")});
    }

    // Makes the function fail on this test's catalog alone: its body reads the delivery lines.
    void sinLineasDeAlbaran() { ejecutar({QStringLiteral("DROP TABLE LALBARAN")}); }
};
INSTANTIATE_FOR_ENGINES(FuncionesSqlDb);

TEST_P(FuncionesSqlDb, CantidadEnviadaDeUnaLinea)
{
    TFuncionesSQL funciones(db.get());
    struct Caso
    {
        int registro, linea;
        double esperada;
    };
    const Caso casos[] = {{10, 1, 4.5}, {10, 2, 7}, {11, 1, 4}, {10, 9, 0}, {99, 1, 0}};
    for (const Caso &c : casos) {
        EXPECT_DOUBLE_EQ(funciones.CantidadEnviadaPedido(c.registro, c.linea), c.esperada)
            << c.registro << "/" << c.linea;
        EXPECT_TRUE(funciones.Error().isEmpty()) << funciones.Error().toStdString();
    }
    // Register 0 names no order: 0 without a statement.
    const quint64 antes = db->executedCount();
    EXPECT_DOUBLE_EQ(funciones.CantidadEnviadaPedido(0, 1), 0);
    EXPECT_EQ(db->executedCount(), antes);
    EXPECT_TRUE(funciones.Error().isEmpty());
}

// A function the database cannot answer gives 0 and keeps the database's message; the next
// call starts with a clear error text, whether it reaches the database or not.
TEST_P(FuncionesSqlDb, UnFalloQuedaComoTextoHastaLaSiguienteConsulta)
{
    TFuncionesSQL funciones(db.get());
    sinLineasDeAlbaran();
    EXPECT_DOUBLE_EQ(funciones.CantidadEnviadaPedido(10, 1), 0);
    const QString primero = funciones.Error();
    EXPECT_TRUE(primero.contains(QLatin1String("LALBARAN"), Qt::CaseInsensitive))
        << primero.toStdString();
    EXPECT_DOUBLE_EQ(funciones.CantidadEnviadaPedido(10, 1), 0);
    EXPECT_EQ(funciones.Error(), primero); // cleared, then the same failure again
    EXPECT_DOUBLE_EQ(funciones.CantidadEnviadaPedido(0, 1), 0);
    EXPECT_TRUE(funciones.Error().isEmpty());

    // Texts add up one a line; an empty one clears them.
    funciones.AgregarError(QStringLiteral("uno"));
    funciones.AgregarError(QStringLiteral("dos"));
    EXPECT_EQ(funciones.Error(), QStringLiteral("uno\ndos"));
    funciones.AgregarError(QString());
    EXPECT_TRUE(funciones.Error().isEmpty());
}

// The warehouse answers through the program's one instance, on the active company's
// connection; a failure is an error for the caller rather than nothing sent.
TEST_P(FuncionesSqlDb, ElAlmacenPreguntaPorLaInstanciaDelPrograma)
{
    EXPECT_DOUBLE_EQ(almacen->CantidadEnviadaPedido(10, 1), 4.5);
    EXPECT_DOUBLE_EQ(almacen->CantidadEnviadaPedido(0, 1), 0);
    EXPECT_TRUE(presentador->texts().isEmpty());

    sinLineasDeAlbaran();
    try {
        almacen->CantidadEnviadaPedido(10, 1);
        ADD_FAILURE() << "la cantidad se ha dado por buena";
    } catch (const plat::DatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral(
            "No se ha podido consultar la cantidad enviada de la línea 1 del pedido 10.")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(FuncionesSQL().Error().isEmpty());
    EXPECT_TRUE(presentador->texts().isEmpty());
}

} // namespace funciones_sql_db_test
