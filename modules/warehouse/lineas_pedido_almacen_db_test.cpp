// One order line on each engine: the company database's order functions, the quantity to plan,
// reception dates, currencies, and the accepted and pending parts of customer and supplier
// offers and purchase-order lines.
#include "pedidos_almacen_db_test_support.h"

// Fixture that adds header rows to the line, delivery and receipt helpers the tests also call.
// Each test writes its rows straight into the tables and then asks almacen for quantities and
// amounts, so the expected numbers follow from the rows written just above them.
class LineasPedidoAlmacenDb : public PedidosAlmacenDbTest
{
protected:
    // Cambio is the order's exchange rate, which the amount functions apply. QString::arg writes
    // the double with a decimal point whatever the locale, so the text stays valid SQL.
    void cabeceraPedido(int Registro, double Cambio)
    {
        ejecutar({QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, Cambio) VALUES (%1, %2)")
                      .arg(Registro)
                      .arg(Cambio)});
    }

    // The currency code matters as well as the rate, because it decides to how many decimals an
    // amount is rounded.
    void cabeceraCompra(int Pedido, int Moneda, double Cambio)
    {
        ejecutar({QStringLiteral("INSERT INTO PEDIDOC (NumeroPedido, CodigoMoneda, Cambio) VALUES "
                                 "(%1, %2, %3)")
                      .arg(Pedido)
                      .arg(Moneda)
                      .arg(Cambio)});
    }

    // An offer line (customer: LOFERTA/OFERTA; supplier: LOFERTAP/OFERTAP) with its header.
    void oferta(const char *Lineas, const char *Cabecera, int Numero, int Linea, double Cantidad,
                const char *Estado, double Precio, double Dto1, double Dto2, double Dto3,
                int Moneda, double Cambio)
    {
        // The table names are filled in as text because a bound parameter can't name a table; the
        // customer and supplier tables share these column names, so one pair of statements serves
        // both.
        ejecutar({QStringLiteral("INSERT INTO %1 (NumeroOferta, CodigoMoneda, Cambio) VALUES "
                                 "(%2, %3, %4)")
                      .arg(QLatin1String(Cabecera))
                      .arg(Numero)
                      .arg(Moneda)
                      .arg(Cambio),
                  QStringLiteral("INSERT INTO %1 (NumeroOferta, Linea, Cantidad, Estado, Precio, "
                                 "Dto1, Dto2, Dto3) VALUES (%2, %3, %4, '%5', %6, %7, %8, %9)")
                      .arg(QLatin1String(Lineas))
                      .arg(Numero)
                      .arg(Linea)
                      .arg(Cantidad)
                      .arg(QLatin1String(Estado))
                      .arg(Precio)
                      .arg(Dto1)
                      .arg(Dto2)
                      .arg(Dto3)});
    }
};
// GoogleTest runs a TEST_P only for the parameters its suite is instantiated with; without this
// line none of the tests below would run on an engine.
INSTANTIATE_FOR_ENGINES(LineasPedidoAlmacenDb);

TEST_P(LineasPedidoAlmacenDb, FuncionesDePedidosDeLaBaseDeDatos)
{
    // Rate 2 makes the two pending amounts differ, 60 against 30, so a function that mixed them up
    // would be caught.
    cabeceraPedido(10, 2);
    lineaPedido(10, 1, "A1", 10, "Pendiente", "2026-04-01", QStringLiteral("Importe"),
                QStringLiteral("50"));
    // Nothing is delivered against this line, so only its finished state can bring its pending
    // quantity to 0.
    lineaPedido(10, 2, "A1", 10, "Terminado", "2026-04-01", QStringLiteral("Importe"),
                QStringLiteral("50"));
    lineaPedido(10, 3, "A1", 4, "Pendiente", "2026-04-01", QStringLiteral("Importe"),
                QStringLiteral("20"));
    // The arguments are the delivery and its line, then the order and its line, then the quantity:
    // 4 of the 10 ordered.
    entrega(1, 1, 10, 1, 4);
    // 5 delivered against 4 ordered: the difference is -1, and the pending quantity is expected to
    // stop at 0.
    entrega(1, 2, 10, 3, 5);
    cabeceraCompra(20, 1, 0); // rate 0 counts as 1
    lineaCompra(20, 1, "A1", 8, "Pendiente", QStringLiteral("Importe"), QStringLiteral("40"));
    lineaCompra(20, 2, "A1", 8, "Anulado", QStringLiteral("Importe"), QStringLiteral("40"));
    // Two receipts on one order line, 3 and 1, so the expected 4 shows that they are added up.
    recepcion(1, 1, 20, 1, 3);
    recepcion(1, 2, 20, 1, 1);

    EXPECT_DOUBLE_EQ(almacen->CantidadEnviadaPedido(10, 1), 4);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviarPedido(10, 1), 6);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviarPedido(10, 2), 0); // finished
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviarPedido(10, 3), 0); // delivered over
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviarPedido(10, 9), 0); // no line
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviarPedido(0, 1), 0);
    // 6 of 10 of 50, at the order's rate 2; in its own currency without.
    EXPECT_DOUBLE_EQ(almacen->ImportePteEnviarPedido(10, 1, QString()), 60);
    EXPECT_DOUBLE_EQ(almacen->ImportePteEnviarMOriginalPedido(10, 1), 30);
    EXPECT_DOUBLE_EQ(almacen->CantidadRecibidaPedido(20, 1), 4);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteRecibirPedido(20, 1), 4);
    // The cancelled line has 8 ordered and no receipt, yet nothing is awaited from it.
    EXPECT_DOUBLE_EQ(almacen->CantidadPteRecibirPedido(20, 2), 0);
    // 4 of 8 are pending, half of 40. The stored rate is 0, and multiplying by it as it stands
    // would give 0 instead of 20.
    EXPECT_DOUBLE_EQ(almacen->ImportePteRecibirPedido(20, 1), 20);
    // The functions answer a statement with numbers written in it as well.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT dbo.fnBrelto_CantidadPteEnviarPedido(10, 1)")),
              QStringList{QStringLiteral("6")});
}

TEST_P(LineasPedidoAlmacenDb, CantidadAPlanificar)
{
    // Order 10 keeps 10 - 4 = 6 to plan; order 11 has 12 delivered of 10 and must give 0, not -2.
    lineaPedido(10, 1, "A1", 10, "Pendiente");
    lineaPedido(11, 1, "A1", 10, "Pendiente");
    entrega(1, 1, 10, 1, 4);
    entrega(1, 2, 11, 1, 12);
    // A forecast line of 100 with firm lines of 30 and 50; another whose lines pass it.
    lineaPedido(20, 1, "A1", 100, "Previsto");
    lineaPedido(20, 2, "A1", 30, "Pendiente");
    lineaPedido(20, 3, "A1", 50, "Pendiente");
    lineaPedido(21, 1, "A1", 100, "Previsto");
    lineaPedido(21, 2, "A1", 130, "Pendiente");
    // Cancelled and finished lines have 5 undelivered each, but neither leaves anything to plan.
    lineaPedido(22, 1, "A1", 5, "Anulado");
    lineaPedido(23, 1, "A1", 5, "Terminado");
    struct Caso
    {
        int registro, linea;
        const char *opciones;
        double esperado;
    };
    // Order 20 plans 100 - 30 - 50 = 20, or the full 100 when the option treats forecast lines as
    // pending ones. Order 21 has 130 firm against 100 and gives 0. Order 24 has no lines, and 0 is
    // no order number.
    const Caso casos[] = {
        {10, 1, "", 6},  {11, 1, "", 0},
        {20, 1, "", 20}, {20, 1, "EquipararPrevistosAPendientes", 100},
        {21, 1, "", 0},  {22, 1, "", 0},
        {23, 1, "", 0},  {24, 1, "", 0},
        {0, 1, "", 0},
    };
    for (const Caso &c : casos) {
        // The text streamed after the check names the order, line and option, since a failure
        // inside the loop would not otherwise show which case it was.
        EXPECT_DOUBLE_EQ(
            almacen->CantidadAPlanificarPedido(c.registro, c.linea, QLatin1String(c.opciones)),
            c.esperado)
            << c.registro << "/" << c.linea << " " << c.opciones;
    }
}

// Each call reads its own line's receipts: nothing of the previous call's line is carried.
TEST_P(LineasPedidoAlmacenDb, FechasDeRecepcion)
{
    recepcion(1, 1, 30, 1, 2, "2026-03-01");
    recepcion(2, 1, 30, 1, 2, "2026-03-03");
    recepcion(3, 1, 30, 1, 2, "2026-03-08");
    recepcion(3, 2, 30, 2, 2, "2026-03-08");
    recepcion(4, 1, 30, 2, 2, "2026-05-20");
    struct Caso
    {
        int linea;
        const char *modo;
        plat::DateTime esperado;
    };
    const Caso casos[] = {
        {1, "Primera", dia(2026, 3, 1)}, {1, "Ultima", dia(2026, 3, 8)},
        {1, "Media", dia(2026, 3, 4)},   {2, "Primera", dia(2026, 3, 8)},
        {1, "Primera", dia(2026, 3, 1)}, {2, "Ultima", dia(2026, 5, 20)},
        {1, "Otra", plat::DateTime()},   {1, "", plat::DateTime()},
        {3, "Ultima", plat::DateTime()},
    };
    // The comparison is made on the numbers behind the dates, where an empty date has a value too.
    for (const Caso &c : casos) {
        EXPECT_EQ(almacen->FechaRecepcionPedido(30, c.linea, QLatin1String(c.modo)).value(),
                  c.esperado.value())
            << c.linea << " " << c.modo;
    }
    EXPECT_EQ(almacen->FechaRecepcionPedido(0, 1, QStringLiteral("Ultima")).value(), 0);
}

TEST_P(LineasPedidoAlmacenDb, MonedasSinDecimales)
{
    // Currency 1 has decimals and currency 2 has none; an unknown currency is treated like one
    // without decimals.
    EXPECT_FALSE(almacen->TieneRedondeo(1));
    EXPECT_TRUE(almacen->TieneRedondeo(2));
    EXPECT_TRUE(almacen->TieneRedondeo(77)); // unknown
}

TEST_P(LineasPedidoAlmacenDb, OfertasDeClientes)
{
    // 10 at 20,00 with 10 % off, currency of 2 decimals at rate 2, fully accepted.
    oferta("LOFERTA", "OFERTA", 5, 1, 10, "Ofertada", 20, 10, 0, 0, 1, 2);
    // Currency 0 and rate 0 are the unset values; both have to behave as 1 when the amount is
    // worked out further down.
    oferta("LOFERTA", "OFERTA", 6, 1, 10, "Aceptada", 20, 0, 0, 0, 0, 0);
    // An order line accepts part of an offer by pointing at it through NumeroOferta and
    // LineaOferta. Orders 40 and 41 take 6 and 4, which together use up the 10 offered.
    lineaPedido(40, 1, "A1", 6, "Pendiente", "2026-04-01",
                QStringLiteral("NumeroOferta, LineaOferta"), QStringLiteral("5, 1"));
    lineaPedido(41, 1, "A1", 4, "Pendiente", "2026-04-01",
                QStringLiteral("NumeroOferta, LineaOferta"), QStringLiteral("5, 1"));
    lineaPedido(42, 1, "A1", 3, "Pendiente", "2026-04-01",
                QStringLiteral("NumeroOferta, LineaOferta"), QStringLiteral("6, 1"));
    EXPECT_DOUBLE_EQ(almacen->CantidadAceptadaOferta(5, 1), 10);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOferta(5, 1), 0);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOferta(6, 1), 0); // accepted, 3 ordered of 10
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOferta(0, 1), 0);
    // 10 at 20 is 200, less 10 % is 180; the offer's rate 2 plays no part in its own currency.
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoMOriginalOferta(5, 1), 180);
    // The company's rates are written as units of currency per unit of the company's (the
    // amount is divided by them): 200 is 100, then 90.
    ejecutar({QStringLiteral("UPDATE PARAGENE SET TipoCambioInvertido = 'SI'")});
    // The parameters are a dataset already open, so it is closed and opened again to read the
    // value just written; the next amount depends on it.
    modulo->ParamGenerales->Close();
    modulo->ParamGenerales->Open();
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoOferta(5, 1), 90);
    // Rate 0 and currency 0 count as 1.
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoOferta(6, 1), 60);
    // There is no offer 9, and the amount is 0 rather than an error.
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoOferta(9, 1), 0);
    // Without order 41 only 6 of the 10 are accepted. Offer 5 is still in its offered state, so
    // the other 4 count as pending, unlike those of offer 6.
    ejecutar({QStringLiteral("DELETE FROM LPEDIDO WHERE NumeroRegistro = 41")});
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOferta(5, 1), 4);
}

TEST_P(LineasPedidoAlmacenDb, PendienteDeRecibirEnLaMonedaDelPedido)
{
    // 10 at 3 with 10, 0 and 5 % off, 2 decimals, 4 received: 6 pending, 18,00, 16,20, 16,20,
    // 15,39.
    cabeceraCompra(50, 1, 1.5);
    // The discounts are applied one after another: 18 less 10 % is 16.20, less 5 % is 15.39.
    // Adding them up to 15 % would give 15.30. The header's rate 1.5 must not enter either.
    lineaCompra(50, 1, "A1", 10, "Pendiente", QStringLiteral("Precio, Dto1, Dto2, Dto3"),
                QStringLiteral("3, 10, 0, 5"));
    // 7 of its 10 are received further down, which would leave 3 pending if the finished state
    // were ignored.
    lineaCompra(50, 2, "A1", 10, "Terminado", QStringLiteral("Precio"), QStringLiteral("3"));
    // A forecast line: the receipts of the order's other line are not its own.
    lineaCompra(50, 3, "A1", 10, "Previsto", QStringLiteral("Precio"), QStringLiteral("1"));
    recepcion(1, 1, 50, 1, 4);
    recepcion(1, 2, 50, 2, 7);
    EXPECT_DOUBLE_EQ(almacen->ImportePteRecibirMOriginalPedido(50, 1), 15.39);
    EXPECT_DOUBLE_EQ(almacen->ImportePteRecibirMOriginalPedido(50, 2), 0);
    EXPECT_DOUBLE_EQ(almacen->ImportePteRecibirMOriginalPedido(50, 3), 10);
    // 12 received against 10 ordered: the pending amount stops at 0 and does not turn negative.
    recepcion(2, 1, 50, 3, 12);
    EXPECT_DOUBLE_EQ(almacen->ImportePteRecibirMOriginalPedido(50, 3), 0);
    EXPECT_DOUBLE_EQ(almacen->ImportePteRecibirMOriginalPedido(0, 1), 0);
}

TEST_P(LineasPedidoAlmacenDb, OfertasDeProveedores)
{
    // Rate 0 again, this time on a supplier's offer, so the amounts with and without the rate have
    // to agree.
    oferta("LOFERTAP", "OFERTAP", 7, 1, 10, "Pendiente", 2.5, 10, 0, 0, 1, 0);
    oferta("LOFERTAP", "OFERTAP", 8, 1, 5, "Terminada", 1, 0, 0, 0, 2, 1);
    ejecutar({QStringLiteral("UPDATE LOFERTAP SET NumeroSolicitud = 90, LineaSolicitud = 1"),
              QStringLiteral("INSERT INTO LOFERTAP (NumeroOferta, Linea, Cantidad, "
                             "NumeroSolicitud, LineaSolicitud) VALUES (8, 2, 4, 90, 2)")});
    lineaCompra(60, 1, "A1", 4, "Pendiente", QStringLiteral("NumeroOferta, LineaOferta"),
                QStringLiteral("7, 1"));
    // 2 ordered of 5 leaves 3 by subtraction; the offer's finished state is what makes the pending
    // quantity 0.
    lineaCompra(61, 1, "A1", 2, "Pendiente", QStringLiteral("NumeroOferta, LineaOferta"),
                QStringLiteral("8, 1"));
    EXPECT_DOUBLE_EQ(almacen->CantidadAceptadaOfertaProveedor(7, 1), 4);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOfertaProveedor(7, 1), 6);
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOfertaProveedor(8, 1), 0); // finished
    // 4 at 2,5 is 10, at rate 0 (counted 1), then 10 % off.
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoOfertaProveedor(7, 1), 9);
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoMOriginalOfertaProveedor(7, 1), 9);
    // A currency without decimals rounds to units.
    ejecutar({QStringLiteral("UPDATE LOFERTAP SET Precio = 1.3 WHERE NumeroOferta = 8")});
    // 2 at 1.3 is 2.6, which rounds to 3.
    EXPECT_DOUBLE_EQ(almacen->ImporteAceptadoMOriginalOfertaProveedor(8, 1), 3);
    EXPECT_DOUBLE_EQ(almacen->CantidadOfertadaSolicitud(90, 1), 15);
    EXPECT_DOUBLE_EQ(almacen->CantidadOfertadaSolicitud(90, 2), 4);
    EXPECT_DOUBLE_EQ(almacen->CantidadOfertadaSolicitud(0, 1), 0);
    // Ordered past the offer: nothing left to accept.
    lineaCompra(62, 1, "A1", 9, "Pendiente", QStringLiteral("NumeroOferta, LineaOferta"),
                QStringLiteral("7, 1"));
    // 4 + 9 = 13 accepted of 10 offered.
    EXPECT_DOUBLE_EQ(almacen->CantidadPteAceptarOfertaProveedor(7, 1), 0);
}
