// Units of measure on each engine: conversions between the stock unit and the alternative
// purchase and sales units (and a work-order operation's factor), and the quantity texts.
#include "pedidos_almacen_db_test_support.h"

// Gives each test the same two articles and two operations, one complete and one lacking factors,
// so that the tests can compare the conversion with its fallbacks.
class UnidadesAlmacenDb : public PedidosAlmacenDbTest
{
protected:
    void SetUp() override
    {
        PedidosAlmacenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, not this one, so it
        // must be checked before any row is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 12 units a box when bought, 0,5 units a bag when sold.
        articulo("TORN", "ud", "caja", 12, "bolsa", 0.5);
        // A purchase unit with factor 0 and no sales unit: it separates "has a unit" from "has a
        // factor".
        articulo("CERO", "kg", "saco", 0, "", 0);
        // Sequence 20 has factor 12 and sequence 30 leaves the column out. Their operation
        // numbers, 3 and 4, matter later, when the supplier's unit is searched by operation number
        // and not by sequence.
        ejecutar({QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                 "NumeroOperacion, CodigoComponente, FactorConversionCompra) "
                                 "VALUES (500, 20, 3, 'TORN', 12)"),
                  QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                 "NumeroOperacion, CodigoComponente) VALUES (500, 30, 4, "
                                 "'TORN')")});
    }
};
INSTANTIATE_FOR_ENGINES(UnidadesAlmacenDb);

// Runs each mode in both directions and then the cases that must return the quantity untouched.
TEST_P(UnidadesAlmacenDb, ConversionesEntreUnidades)
{
    struct Caso
    {
        double cantidad;
        const char *articulo;
        const char *modo;
        double esperado;
    };
    // The article rows divide towards the alternative unit (24 / 12 = 2, 3 / 0.5 = 6) and multiply
    // back. The operation rows do the opposite with the same 12: 5 * 12 = 60.
    const Caso casos[] = {
        {24, "TORN", "MedidaACompra", 2},
        {2, "TORN", "CompraAMedida", 24},
        {3, "TORN", "MedidaAVenta", 6},
        {6, "TORN", "VentaAMedida", 3},
        {5, "TORN", "Otro", 5},
        // A factor 0 leaves the quantity as it is.
        {24, "CERO", "MedidaACompra", 24},
        {2, "CERO", "CompraAMedida", 2},
        {7, "NOEXISTE", "MedidaACompra", 7},
        // An operation's factor is purchase units per stock unit, rounded to whole numbers.
        {5, "OF:500/20", "MedidaACompra", 60},
        {30, "OF:500/20", "CompraAMedida", 3}, // 2,5 rounds away from zero
        {30, "OF:500/20", "MedidaAVenta", 30},
        {30, "OF:500/30", "CompraAMedida", 30}, // no factor
        {30, "OF:999/1", "CompraAMedida", 30},  // no operation: no article either
    };
    for (const Caso &c : casos) {
        // The comparison allows a few units in the last place, enough for the double arithmetic of
        // the article factors.
        EXPECT_DOUBLE_EQ(almacen->ConvertirCantidad(c.cantidad, QLatin1String(c.articulo),
                                                    QLatin1String(c.modo)),
                         c.esperado)
            << c.articulo << " " << c.modo;
    }
}

// Checks the unit texts, then when an alternative unit counts as present, then the sales price
// setting.
TEST_P(UnidadesAlmacenDb, UnidadesAlternativasYTarifas)
{
    QString medida, compra, venta;
    almacen->TextosUnidades(QStringLiteral("TORN"), medida, compra, venta);
    EXPECT_EQ(QStringList({medida, compra, venta}),
              QStringList({QStringLiteral("ud"), QStringLiteral("caja"), QStringLiteral("bolsa")}));
    // The variables still hold the units of TORN, so this also proves that an unknown article
    // clears them.
    almacen->TextosUnidades(QStringLiteral("NOEXISTE"), medida, compra, venta);
    EXPECT_TRUE(medida.isEmpty() && compra.isEmpty() && venta.isEmpty());

    // compra and venta are the values given to the two general parameters before the call;
    // articulo and modo are the arguments.
    struct Caso
    {
        const char *compra, *venta;
        const char *articulo, *modo;
        bool esperado;
    };
    // CERO answers true for purchases because its unit has a text, though its factor is 0, and
    // false for sales because it has no unit. OF:500/20 answers true with both parameters off,
    // since its own factor is enough; OF:500/30 has none and there is no such article.
    const Caso casos[] = {
        {"NO", "NO", "TORN", "Compra", false},     {"SI", "NO", "TORN", "Compra", true},
        {"SI", "NO", "TORN", "Venta", false},      {"NO", "SI", "TORN", "Venta", true},
        {"SI", "SI", "CERO", "Venta", false},      {"SI", "SI", "CERO", "Compra", true},
        {"NO", "NO", "OF:500/20", "Compra", true}, {"NO", "NO", "OF:500/30", "Compra", false},
    };
    for (const Caso &c : casos) {
        // The parameters are set again for each row, so no row depends on the one before.
        unidades(c.compra, c.venta, "NO");
        EXPECT_EQ(almacen->TieneUnidadAlternativa(QLatin1String(c.articulo), QLatin1String(c.modo)),
                  c.esperado)
            << c.compra << c.venta << " " << c.articulo << " " << c.modo;
    }

    // Only TORN is changed. The same article must then answer false for sales and true for
    // purchases, while CERO, left as it was, still answers true for sales.
    ejecutar({QStringLiteral("UPDATE ARTICULO SET TarifasUdAltVenta = 'NO' WHERE Codigo = "
                             "'TORN'")});
    EXPECT_FALSE(
        almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("TORN"), QStringLiteral("Venta")));
    EXPECT_TRUE(
        almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("TORN"), QStringLiteral("Compra")));
    EXPECT_TRUE(
        almacen->TieneTarifasEnUnidadAlternativa(QStringLiteral("CERO"), QStringLiteral("Venta")));
}

// The number with the quantities' template and a blank, then a blank and the unit.
TEST_P(UnidadesAlmacenDb, TextosDeCantidad)
{
    // Purchases use the alternative unit and sales do not, which is why the same 2 reads "caja" in
    // one case and "ud" in the other.
    unidades("SI", "NO", "NO");
    // These rows complete the path for OF:500/20: order 500 gives route R1, sequence 20 gives TORN
    // and operation 3, and supplier 7 has "m2" for that combination.
    ejecutar({QStringLiteral("INSERT INTO ORDEN (Numero, CodigoRuta) VALUES (500, 'R1')"),
              QStringLiteral("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, "
                             "NumeroOperacion, UnidadMedida) VALUES (7, 'TORN', 'R1', 3, 'm2')")});
    struct Caso
    {
        const char *articulo;
        double cantidad;
        const char *modo;
        const char *esperado;
    };
    // The double blanks are expected: one comes from the number template and one goes before the
    // unit. Supplier 8 has no row, and sequence 30 is operation 4, which supplier 7 does not
    // cover, so both end in the bare "4 ".
    const Caso casos[] = {
        {"TORN", 1234.5, "Medida", "1.234,5  ud"},
        {"TORN", 0, "Medida", "0  ud"},
        {"TORN", -3, "Medida", "-3  ud"},
        {"TORN", 2, "Compra", "2  caja"},
        {"TORN", 2, "Venta", "2  ud"}, // sales are not counted in the alternative unit
        {"TORN", 2, "Otro", ""},
        {"OF:500/20", 4, "Subcontratación;7", "4  m2"},
        {"OF:500/20", 4, "Subcontratación;8", "4 "}, // the supplier gives no unit
        {"OF:500/30", 4, "Subcontratación;7", "4 "},
    };
    for (const Caso &c : casos) {
        // The mode is decoded as UTF-8 because of the accent in "Subcontratación"; read as Latin-1
        // it would not match and the text would come back empty. The article codes are plain
        // ASCII.
        EXPECT_EQ(almacen->TextoCantidad(QLatin1String(c.articulo), c.cantidad,
                                         QString::fromUtf8(c.modo)),
                  QString::fromUtf8(c.esperado))
            << c.articulo << " " << c.modo;
    }
}

// Stock is counted in the stock unit but pending lines in the alternative one when the parameters
// say so, so the same data is read under three settings.
TEST_P(UnidadesAlmacenDb, TextosDePendientesYDisponible)
{
    // 24 units in stock; 6 bags (3 units) to send; 2 boxes (24 units) to receive.
    mov(1, "EC", "2026-03-01", "10:00", 24, QStringLiteral("CodigoArticulo, StockArticulo"),
        QStringLiteral("'TORN', 24"));
    lineaPedido(10, 1, "TORN", 6, "Pendiente");
    lineaCompra(20, 1, "TORN", 2, "Pendiente");

    // Sales units are on but the third value, for orders, is off: the 6 is then labelled with the
    // stock unit.
    unidades("NO", "SI", "NO");
    // Orders not in the alternative unit: only the stock-unit text.
    EXPECT_EQ(almacen->TextoPteEnviar(QStringLiteral("TORN")), QStringLiteral("6  ud"));
    // With everything on, 6 bags * 0.5 give 3 units and 2 boxes * 12 give 24.
    unidades("SI", "SI", "SI");
    EXPECT_EQ(almacen->TextoPteEnviar(QStringLiteral("TORN")), QStringLiteral("6  bolsa / 3  ud"));
    EXPECT_EQ(almacen->TextoPteRecibir(QStringLiteral("TORN")), QStringLiteral("2  caja / 24  ud"));
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("TORN"), QStringLiteral("Compra")),
              QStringLiteral("2  caja / 24  ud"));
    // The stock goes the other way: 24 / 0.5 = 48 bags.
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("TORN"), QStringLiteral("Venta")),
              QStringLiteral("48  bolsa / 24  ud"));
    // "Medida" is a mode of TextoCantidad but not of this method, which answers with an empty
    // text.
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("TORN"), QStringLiteral("Medida")),
              QString());
    // With the parameters off the numbers stay the same and only the label changes: the 2 is not
    // converted to 24.
    unidades("NO", "NO", "NO");
    EXPECT_EQ(almacen->TextoPteRecibir(QStringLiteral("TORN")), QStringLiteral("2  ud"));
    EXPECT_EQ(almacen->TextoDisponible(QStringLiteral("TORN"), QStringLiteral("Compra")),
              QStringLiteral("24  ud"));
}
