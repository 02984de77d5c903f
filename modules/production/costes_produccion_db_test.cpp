// The unit cost of an order operation and the repricing of an order's fabrication entries, on
// each engine, over rows written directly into the report, material, operation and stock
// tables.
#include "costes_produccion_db_test_support.h"

namespace costes_produccion_db_test {

INSTANTIATE_FOR_ENGINES(CostesProduccionDbTest);

// One operation with 10 counting pieces, internal work 50, external work 30 and materials 20.
TEST_P(CostesProduccionDbTest, CosteDeUnaOperacion)
{
    operacion(10, "C", 10);
    // Internal: 10 an hour for 1 + 2 hours and the operator's hour at 15 (45), and a report from
    // an inspection whose times cost nothing but the operator's half hour at 10 (5).
    parte({.buenas = 6,
           .defectuosas = 1,
           .tarifa = 10,
           .preparacion = 1,
           .ejecucion = 2,
           .tiempoOperario = 1,
           .tarifaOperario = 15});
    parte({.buenas = 0,
           .tarifa = 10,
           .ejecucion = 5,
           .tiempoOperario = 0.5,
           .tarifaOperario = 10,
           .inspeccion = 7});
    // External: the supplier's amount; its pieces count.
    parte({.operario = 0, .buenas = 3, .importe = 30});
    // Pieces that do not count, work of another component, work after the 3rd.
    parte({.buenas = 5, .contables = "NO"});
    parte({.componente = "D", .buenas = 50, .tarifa = 10, .ejecucion = 9});
    parte({.buenas = 10, .tarifa = 10, .ejecucion = 1, .dia = 4});
    // Materials: a line's own amount, else its issue movement's amount.
    movimiento(1, "M2", "SOF", 1, 2, 4);
    articulo("M1", 100);
    material(10, "M1", 1, 12);
    material(10, "M2", 2, 0, 1);
    material(10, "M2", 2, 0, 99); // its movement is gone: nothing
    material(10, "M1", 1, 500, 0, 4);

    EXPECT_EQ(desglose(10, dia(3)), QStringLiteral("10 = 5 + 3 + 2"));
    // Without a date limit the later work and materials count too: 60, 30 and 520 over 20.
    EXPECT_EQ(desglose(10), QStringLiteral("30.5 = 3 + 1.5 + 26"));

    // Nothing to cost: order 0, an unknown sequence, an operation without reports.
    double a = -1, b = -1, c = -1;
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitarioDesglosado(0, 10, a, b, c, plat::DateTime()),
              0);
    EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(a).arg(b).arg(c), QStringLiteral("0 0 0"));
    EXPECT_EQ(desglose(99), QStringLiteral("0 = 0 + 0 + 0"));
    operacion(20, "E", 10);
    EXPECT_EQ(desglose(20), QStringLiteral("0 = 0 + 0 + 0"));
}

// Two operations of 10 and 8 counting pieces costing 50 and 40: each piece costs 5 + 5 by
// operation, or 90 over the last operation's 8 pieces as a whole; an operation asks only for
// the operations up to it.
TEST_P(CostesProduccionDbTest, CosteDeVariasOperaciones)
{
    operacion(10, "C", 10);
    operacion(20, "C", 20);
    operacion(30, "C", 30);
    operacion(40, "D", 5);
    parte({.operacion = 10, .buenas = 10, .tarifa = 10, .ejecucion = 5});
    parte({.operacion = 20, .buenas = 8, .tarifa = 10, .ejecucion = 4});
    parte({.componente = "D", .operacion = 5, .buenas = 1, .tarifa = 1000, .ejecucion = 1});
    // The third operation has a cost but no counting pieces yet.
    parte({.operacion = 30, .buenas = 0, .tarifa = 10, .ejecucion = 1});

    struct Caso
    {
        int secuencia;
        const char *global;
        double esperado;
    };
    const Caso casos[] = {
        {10, "NO", 5},    {20, "NO", 10},       {30, "NO", 10},
        {10, "SI", 5},    {20, "SI", 90.0 / 8}, {30, "SI", 100}, // no pieces: the plain sum
        {40, "NO", 1000},
    };
    for (const Caso &c : casos) {
        parametro("CalculoCosteUnGlobal", c.global);
        EXPECT_DOUBLE_EQ(produccion->CalculaPrecioCosteUnitario(100, c.secuencia, plat::DateTime()),
                         c.esperado)
            << c.secuencia << " " << c.global;
    }
}

// Waste returned to stock lowers the materials cost only when the parameter says so; with
// standard prices a line is worth its quantity at the material's standard price, whatever its
// own amount or movement say.
TEST_P(CostesProduccionDbTest, MaterialesDesperdicioYPrecioStandard)
{
    operacion(10, "C", 10);
    parte({.buenas = 1});
    db->execute(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, "
                               "CodigoComponente, NumeroOperacion, Tipo) VALUES (100, 'C', 'W', "
                               "10, 'Desperdicio')"));
    db->execute(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, "
                               "CodigoComponente, NumeroOperacion, Tipo) VALUES (100, 'C', 'M', "
                               "10, 'Pieza')"));
    articulo("M", 3);
    articulo("W", 0.5);
    movimiento(1, "M", "SOF", 1, 4, 7); // 28
    material(10, "M", 4, 0, 1);
    material(10, "W", 2, 6);

    struct Caso
    {
        const char *desperdicio, *metodo;
        double esperado;
    };
    const Caso casos[] = {
        {"NO", "Real", 28},
        {"SI", "Real", 22},
        {"NO", "A Precio Standard", 12},
        {"SI", "A Precio Standard", 11},
    };
    for (const Caso &c : casos) {
        parametro("IncluirDesperdicioEnCoste", c.desperdicio);
        parametro("TipoCalculoCostes", c.metodo);
        EXPECT_DOUBLE_EQ(produccion->CalculaPrecioCosteUnitario(100, 10, plat::DateTime()),
                         c.esperado)
            << c.desperdicio << " " << c.metodo;
    }
}

// Every EOF and EDF entry of the component in the order gets the cost of its own operation and
// the stock after it is rebuilt; an article without stock keeps its running columns; standard
// prices price them all alike.
TEST_P(CostesProduccionDbTest, RecalculoDeEntradas)
{
    operacion(10, "C", 10);
    operacion(20, "C", 20);
    parte({.operacion = 10, .buenas = 10, .tarifa = 10, .ejecucion = 2}); // 2 a piece
    parte({.operacion = 20, .buenas = 10, .tarifa = 10, .ejecucion = 1}); // 2 + 1
    articulo("C", 9);
    articulo("S", 9, "Sin Stock");
    movimiento(1, "C", "EC", 1, 10, 1, 0, 0, 10, 1);
    movimiento(2, "C", "EOF", 2, 10, 0, 100, 20, 20, 0.5);
    movimiento(3, "C", "EDF", 3, 2, 0, 100, 10, 22, 0.5);
    movimiento(4, "C", "EOF", 3, 5, 0, 101, 20, 27, 0.5); // another order
    movimiento(5, "S", "EOF", 2, 4, 0, 100, 20, 999, 7);

    EXPECT_TRUE(produccion->RecalculaEntradas(0, QStringLiteral("C")));
    EXPECT_EQ(columnas(2), QStringLiteral("0|0|20|0.5"));

    EXPECT_TRUE(produccion->RecalculaEntradas(100, QStringLiteral("C")));
    EXPECT_EQ(columnas(2), QStringLiteral("3|30|20|2"));                  // (10 + 30) / 20
    EXPECT_EQ(columnas(3), QStringLiteral("2|4|20|2"));                   // defective: no stock
    EXPECT_EQ(columnas(4).section(u'|', 0, 2), QStringLiteral("0|0|25")); // rebuilt, not priced
    EXPECT_TRUE(produccion->RecalculaEntradas(100, QStringLiteral("S")));
    EXPECT_EQ(columnas(5), QStringLiteral("3|12|999|7"));

    parametro("TipoCalculoCostes", "A Precio Standard");
    EXPECT_TRUE(produccion->RecalculaEntradas(100, QStringLiteral("C")));
    EXPECT_EQ(columnas(2), QStringLiteral("9|90|20|5"));
    EXPECT_EQ(columnas(3), QStringLiteral("9|18|20|5"));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// An empty column of a report counts 0 wherever it is summed or multiplied: a report whose
// defective pieces or operator time were left empty (a mark with no answer) keeps its good
// pieces and the rest of its cost. 20 pieces with run time 2 at 10 and empty defective pieces,
// operator time and amount, and 30 pieces costing 30 + 15: 65 over 50.
TEST_P(CostesProduccionDbTest, ColumnasVaciasCuentanCero)
{
    operacion(10, "C", 10);
    parte({.buenas = 20, .tarifa = 10, .ejecucion = 2, .tarifaOperario = 15});
    db->execute(QStringLiteral("UPDATE PARTE SET CantidadDefectuosas = NULL, TiempoOperario = "
                               "NULL, Importe = NULL, TiempoPreparacion = NULL, "
                               "NumeroInformeInspeccion = NULL"));
    parte({.buenas = 30, .tarifa = 10, .ejecucion = 3, .tiempoOperario = 1, .tarifaOperario = 15});
    EXPECT_EQ(desglose(10), QStringLiteral("1.3 = 1.3 + 0 + 0"));
}

// A unit cost of 0 worked out for pieces that were made is not written silently: the
// repricing says so, naming the order and the article, and prices them at 0.
TEST_P(CostesProduccionDbTest, CosteCeroDePiezasFabricadasSeAvisa)
{
    operacion(10, "C", 10);
    articulo("C", 9);
    movimiento(1, "C", "EOF", 2, 5, 4, 100, 10, 5, 4);
    EXPECT_TRUE(produccion->RecalculaEntradas(100, QStringLiteral("C")));
    EXPECT_EQ(columnas(1).section(u'|', 0, 1), QStringLiteral("0|0"));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos.at(0).contains(QStringLiteral("orden 100 (artículo C) es 0")))
        << avisos.at(0).toStdString();
}

// An entry whose stock cannot be rebuilt stops the repricing and keeps its old price: the new
// price and the rebuild are written together or not at all.
TEST_P(CostesProduccionDbTest, RecalculoSinReconstruirNoCambiaElPrecio)
{
    operacion(10, "C", 10);
    parte({.buenas = 10, .tarifa = 10, .ejecucion = 2});
    articulo("C", 9);
    movimiento(1, "C", "EOF", 2, 10, 0, 100, 10, 10, 0);
    almacen.reset(); // no warehouse module to rebuild the stock
    EXPECT_FALSE(produccion->RecalculaEntradas(100, QStringLiteral("C")));
    EXPECT_EQ(columnas(1), QStringLiteral("0|0|10|0"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("No se han podido recalcular las entradas de fabricación "
                                         "de la orden 100 (artículo C).\nEl módulo de datos de "
                                         "almacén no existe.")});
}

// The later entries: the components whose reports made an entry at or after the moment.
TEST_P(CostesProduccionDbTest, RecalculoDeEntradasPosteriores)
{
    operacion(10, "C", 10);
    operacion(20, "D", 10);
    operacion(30, "E", 10);
    parte({.componente = "C",
           .buenas = 10,
           .tarifa = 10,
           .ejecucion = 1,
           .dia = 5,
           .movimientoEntrada = 1});
    parte({.componente = "D",
           .buenas = 10,
           .tarifa = 10,
           .ejecucion = 2,
           .dia = 2,
           .movimientoEntrada = 2});
    parte({.componente = "E", .buenas = 10, .tarifa = 10, .ejecucion = 3, .dia = 5});
    for (const char *a : {"C", "D", "E"})
        articulo(a, 0, "Sin Stock");
    movimiento(1, "C", "EOF", 5, 10, 0, 100, 10);
    movimiento(2, "D", "EOF", 2, 10, 0, 100, 20);
    movimiento(3, "E", "EOF", 5, 10, 0, 100, 30);

    EXPECT_TRUE(produccion->RecalculaEntradasPosteriores(100, dia(5), hora(8)));
    EXPECT_EQ(columnas(1).section(u'|', 0, 1), QStringLiteral("1|10"));
    EXPECT_EQ(columnas(2).section(u'|', 0, 1), QStringLiteral("0|0")); // before the moment
    EXPECT_EQ(columnas(3).section(u'|', 0, 1), QStringLiteral("0|0")); // its report made none
    EXPECT_TRUE(produccion->RecalculaEntradasPosteriores(100, dia(2), hora(7)));
    EXPECT_EQ(columnas(2).section(u'|', 0, 1), QStringLiteral("2|20"));
}

// The warehouse prices a fabrication entry at the cost the production module works out.
TEST_P(CostesProduccionDbTest, ElAlmacenValoraLaEntradaAlCosteDeLaOrden)
{
    operacion(10, "C", 10);
    parte({.buenas = 4, .tarifa = 10, .ejecucion = 1});
    articulo("C", 9);
    movimiento(1, "C", "EOF", 2, 4, 0, 100, 10);
    almacen->AsignarPrecioMovimiento(1);
    EXPECT_EQ(columnas(1), QStringLiteral("2.5|10|4|2.5"));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

} // namespace costes_produccion_db_test
