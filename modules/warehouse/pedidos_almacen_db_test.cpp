// The order book of an article on each engine: still to produce, reserved for production, to
// send and to receive with their lists, and the availability these make with the stock.
#include "pedidos_almacen_db_test_support.h"

#include "base/errors.h"
#include "data/sesion_empresa.h"
#include "sql/sql_error.h"

// Each test seeds rows through small insert helpers, asks TMDAlmacen for a total and often its
// list, and compares both with figures worked out by hand. The helpers here add production
// operations, work reports and stock movements; those for orders, deliveries, receipts and unit
// switches are inherited. Quantities meet through their keys: a movement or report belongs to an
// operation by order and sequence, a delivery or receipt to its order line by number and line.
// Rows must be in place before the call that reads them, and several tests change rows or switches
// midway and ask again.
class PedidosAlmacenDb : public PedidosAlmacenDbTest
{
protected:
    // An operation of a production order making (or using) an article.
    void operacion(int Orden, int Secuencia, int Operacion, const char *Componente, double Cantidad,
                   const char *Situacion = "Abierta")
    {
        // The operation number is what the component rows of CORDEN refer to, while reports and
        // movements refer to the sequence, so both must be chosen to match the other rows of a
        // test. Numbers formatted by arg keep "." as the decimal separator in any locale, as SQL
        // needs.
        ejecutar({QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                 "NumeroOperacion, CodigoComponente, SituacionOrden, Cantidad) "
                                 "VALUES (%1, %2, %3, '%4', '%5', %6)")
                      .arg(Orden)
                      .arg(Secuencia)
                      .arg(Operacion)
                      .arg(QLatin1String(Componente), QLatin1String(Situacion))
                      .arg(Cantidad)});
    }

    void parte(int Orden, int Secuencia, const char *Grado, int Numero)
    {
        // Worker, day and hour are the same in each row, so Numero is what tells two reports
        // apart. In these tests an operation with a report of grade 3 counts as finished, while
        // one with only grade 1 stays open.
        ejecutar({QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                                 "NumeroOrden, NumeroSecuencia, GradoAvance) VALUES (1, "
                                 "'2026-03-01 00:00:00.000', '1899-12-30 10:00:00.000', %1, %2, "
                                 "%3, '%4')")
                      .arg(Numero)
                      .arg(Orden)
                      .arg(Secuencia)
                      .arg(QLatin1String(Grado))});
    }

    // A movement of A1 for an order's operation.
    void movOrden(int Numero, const char *Tipo, int Orden, int Secuencia, double Cantidad)
    {
        // The order goes into NumeroDocumento and the sequence into LineaDocumento, the pair that
        // ties the movement to a row written by operacion. "EOF" is used for entries of what was
        // made and "SOF" for exits of what was consumed.
        mov(Numero, Tipo, "2026-03-01", "10:00", Cantidad,
            QStringLiteral("NumeroDocumento, LineaDocumento"),
            QStringLiteral("%1, %2").arg(Orden).arg(Secuencia));
    }

    static QString lista(const QStringList &Lineas)
    {
        // Each line ends in CR LF, the last one included, so an expected list must not be joined
        // with separators; no lines at all give an empty text.
        QString texto;
        for (const QString &l : Lineas)
            texto += l + QStringLiteral("\r\n");
        return texto;
    }
};
// Each test below runs once per engine, so its SQL texts have to be valid on every one of them.
INSTANTIATE_FOR_ENGINES(PedidosAlmacenDb);

// Sums four open remainders: 0 for order 100, 30 for order 103, 50 for work order 200 and 2.5 for
// work order 202, which makes 82.5. Order 101 would give 100 - 120 = -20; it is left out and does
// not lower the total.
TEST_P(PedidosAlmacenDb, PendienteDeFabricar)
{
    operacion(100, 10, 1, "A1", 100); // 100 entered: pending 0, still listed
    operacion(101, 10, 1, "A1", 100); // 120 entered: nothing
    operacion(102, 10, 1, "A1", 80);  // finished by its report
    // Both operations of order 103 make A1, but the article leaves the order only once, at the
    // last of them. Counting this one too would add 10 to the total.
    operacion(103, 5, 1, "A1", 10);   // not the order's last operation making A1
    operacion(103, 10, 2, "A1", 50);  // 20 entered: 30
    operacion(104, 10, 1, "A1", 70, "Cerrada");
    movOrden(1, "EOF", 100, 10, 100);
    movOrden(2, "EOF", 101, 10, 120);
    movOrden(3, "EOF", 103, 10, 20);
    movOrden(4, "SOF", 103, 10, 5); // an exit is not an entry
    // Order 102 has a grade 1 report and then a grade 3 one: the finished report decides, although
    // no entry was made for its 80.
    parte(102, 10, "1", 1);
    parte(102, 10, "3", 2);
    // A grade 1 report alone leaves order 103 open, so its 30 still counts.
    parte(103, 10, "1", 3);
    // Work orders: one unit open of two (50), both finished (nothing), none (whole).
    ejecutar({
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, Cantidad, Situacion) "
                       "VALUES (200, 'A1', 50, 'Abierta')"),
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, Cantidad, Situacion) "
                       "VALUES (201, 'A1', 40, 'Abierta')"),
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, Cantidad, Situacion) "
                       "VALUES (202, 'A1', 2.5, 'Abierta')"),
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, Cantidad, Situacion) "
                       "VALUES (203, 'A1', 9, 'Cerrada')"),
        QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad) VALUES (200, 'U1')"),
        QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad) VALUES (200, 'U2')"),
        QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad) VALUES (201, 'U1')"),
        QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad) VALUES (201, 'U2')"),
        QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, NumeroMarcaje, "
                       "NumeroOrden, Unidad, GradoAvance) VALUES (1, '2026-03-01 00:00:00.000', "
                       "'1899-12-30 10:00:00.000', 1, 200, 'U1', '3')"),
        QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, NumeroMarcaje, "
                       "NumeroOrden, Unidad, GradoAvance) VALUES (1, '2026-03-01 00:00:00.000', "
                       "'1899-12-30 11:00:00.000', 2, 201, 'U1', '3')"),
        QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, NumeroMarcaje, "
                       "NumeroOrden, Unidad, GradoAvance) VALUES (1, '2026-03-01 00:00:00.000', "
                       "'1899-12-30 12:00:00.000', 3, 201, 'U2', '3')"),
    });
    // The text starts with something in it to show that the call replaces the list instead of
    // adding to it.
    QString texto = QStringLiteral("resto");
    EXPECT_DOUBLE_EQ(almacen->PendienteFabricacionYLista(QStringLiteral("A1"), texto), 82.5);
    // Production orders come first, then work orders marked OT. An order with exactly nothing left
    // is still written as "100;0", and 2.5 is written with a comma.
    EXPECT_EQ(texto, lista({QStringLiteral("100;0"), QStringLiteral("103;30"),
                            QStringLiteral("200;50;OT"), QStringLiteral("202;2,5;OT")}));
    EXPECT_DOUBLE_EQ(almacen->PendienteFabricacion(QStringLiteral("A1")), 82.5);
    // An empty article code gives 0 and also clears the list left by the earlier call.
    EXPECT_DOUBLE_EQ(almacen->PendienteFabricacionYLista(QString(), texto), 0);
    EXPECT_TRUE(texto.isEmpty());
}

// What is reserved is the operation's quantity times the component's quantity, less what was
// already consumed, worked out for each operation on its own. Order 300 needs 2 x 5 = 10 and 1 x 5
// = 5 of A1; after exits of 4 and 6 that leaves 6 and -1, and the order counts 6, not 5.
TEST_P(PedidosAlmacenDb, ReservadoParaFabricar)
{
    // Order 300 makes P1 in two operations needing 10 and 5 of A1; 4 and 6 were consumed.
    operacion(300, 10, 1, "P1", 2);
    // This operation ends up with more consumed than needed, the case that shows a surplus in one
    // operation does not cover a shortage in another.
    operacion(300, 20, 2, "P1", 1);
    // Without its grade 3 report this order would reserve 3 x 1 = 3 more.
    operacion(301, 10, 1, "P1", 3); // finished
    operacion(302, 10, 1, "P1", 1);
    ejecutar({
        QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroOperacion, "
                       "CodigoComponente, SituacionOrden, Cantidad) VALUES (300, 'P1', 1, 'A1', "
                       "'Abierta', 5)"),
        QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroOperacion, "
                       "CodigoComponente, SituacionOrden, Cantidad) VALUES (300, 'P1', 2, 'A1', "
                       "'Abierta', 5)"),
        QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroOperacion, "
                       "CodigoComponente, SituacionOrden, Cantidad) VALUES (301, 'P1', 1, 'A1', "
                       "'Abierta', 1)"),
        QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroOperacion, "
                       "CodigoComponente, SituacionOrden, Cantidad) VALUES (302, 'P1', 1, 'A1', "
                       "'Abierta', 0.3333333)"),
        // Work orders: 8 required, 3 consumed; 4 required, 4 consumed.
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, Cantidad, Situacion) "
                       "VALUES (400, 'P1', 1, 'Abierta')"),
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, Cantidad, Situacion) "
                       "VALUES (401, 'P1', 1, 'Abierta')"),
        QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Cantidad) "
                       "VALUES (400, 'U1', 'A1', 5)"),
        QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Cantidad) "
                       "VALUES (400, 'U2', 'A1', 3)"),
        QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Cantidad) "
                       "VALUES (401, 'U1', 'A1', 4)"),
    });
    // Closes order 301 through its only operation, so it appears in neither list.
    parte(301, 10, "3", 1);
    movOrden(1, "SOF", 300, 10, 4);
    // Takes 6 where 5 are needed, which gives the -1 of the second operation.
    movOrden(2, "SOF", 300, 20, 6);
    // A work order's consumption is found by its number too. Order 400 needs 5 + 3 = 8 over its
    // two units and has 3 consumed, which leaves 5.
    movOrden(3, "SOF", 400, 1, 3);
    movOrden(4, "SOF", 401, 1, 4);
    QString ordenes = QStringLiteral("resto");
    QString secuencias = QStringLiteral("resto");
    // The third of a unit has no exact binary value, hence the tolerance. The lists round it to
    // six significant digits, so the total cannot be rebuilt exactly from their texts.
    EXPECT_NEAR(almacen->ListaReservadoFabricacion(QStringLiteral("A1"), ordenes, secuencias),
                6 + 0.3333333 + 5, 1e-9);
    // By operation the key is "order/sequence". Work order 401, with nothing left, is not written,
    // unlike the zero line in the list of what is still to produce.
    EXPECT_EQ(secuencias, lista({QStringLiteral("300/10;6"), QStringLiteral("302/10;0,333333"),
                                 QStringLiteral("400;5;OT")}));
    EXPECT_EQ(ordenes, lista({QStringLiteral("300;6"), QStringLiteral("302;0,333333"),
                              QStringLiteral("400;5;OT")}));
    // The call without lists must give the same total as the one with them.
    EXPECT_NEAR(almacen->ReservadoFabricacion(QStringLiteral("A1")), 11.3333333, 1e-9);
}

TEST_P(PedidosAlmacenDb, PendienteDeEnviarYPrevisto)
{
    articulo("BOL", "ud", "", 0, "bolsa", 0.5);
    lineaPedido(10, 1, "A1", 10, "Pendiente", "2026-04-05"); // 4 + 6 delivered: nothing
    lineaPedido(11, 1, "A1", 10, "Pendiente", "2026-04-02"); // 4 delivered: 6
    lineaPedido(12, 2, "A1", 3, "Pendiente", "2026-04-01");
    lineaPedido(13, 1, "A1", 7, "Previsto", "2026-04-01");
    lineaPedido(14, 1, "A1", 9, "Terminado", "2026-04-01");
    lineaPedido(15, 1, "BOL", 10, "Pendiente");
    entrega(1, 1, 10, 1, 4);
    entrega(1, 2, 10, 1, 6);
    entrega(2, 1, 11, 1, 4);
    entrega(3, 1, 15, 1, 2, 8); // second quantity: 8 of 10
    QString texto;
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviarYLista(QStringLiteral("A1"), {}, texto), 9);
    // The lines follow the delivery day, not the register: 12/2 is due on 1 April and comes before
    // 11/1, due on the 2nd.
    EXPECT_EQ(texto, lista({QStringLiteral("12/2;3"), QStringLiteral("11/1;6")}));
    // The same text is passed again, so a call that did not empty it first would leave the pending
    // lines in front of 13/1.
    EXPECT_DOUBLE_EQ(almacen->CantidadPreEnviarYLista(QStringLiteral("A1"), {}, texto), 7);
    EXPECT_EQ(texto, lista({QStringLiteral("13/1;7")}));

    // Sales counted in the alternative unit but orders not: deliveries count their second
    // quantity.
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviar(QStringLiteral("BOL")), 8);
    // Now the order's 10 is compared with the second quantity delivered: 10 - 8 = 2. Before the
    // switch the first quantity counted, 10 - 2 = 8.
    unidades("NO", "SI", "NO");
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviar(QStringLiteral("BOL")), 2);
    // With orders counted in the alternative unit as well, the first quantity counts again and the
    // result returns to 10 - 2 = 8.
    unidades("NO", "SI", "SI");
    EXPECT_DOUBLE_EQ(almacen->CantidadPteEnviar(QStringLiteral("BOL")), 8);
}

// The program's own condition on the order lines, with its values bound: a value a user typed
// is only ever a value.
TEST_P(PedidosAlmacenDb, ElFiltroLlevaSusValoresComoParametros)
{
    // The two lines lie on either side of the 5 April bound used below, so the filter has one to
    // keep and one to drop.
    lineaPedido(11, 1, "A1", 10, "Pendiente", "2026-04-02");
    lineaPedido(12, 1, "A1", 3, "Pendiente", "2026-04-09");
    using Filtro = TMDAlmacen::FiltroLineasPedido;
    QString texto;
    EXPECT_DOUBLE_EQ(
        almacen->CantidadPteEnviarYLista(
            QStringLiteral("A1"),
            Filtro{QStringLiteral("FechaEntrega < ?"), {QVariant::fromValue(dia(2026, 4, 5))}},
            texto),
        10);
    // The filter acts on the list as well as on the total: 12/1 is missing from both.
    EXPECT_EQ(texto, lista({QStringLiteral("11/1;10")}));
    // A typed text that would be SQL is just a value that matches nothing.
    EXPECT_DOUBLE_EQ(
        almacen->CantidadPteEnviar(QStringLiteral("A1"),
                                   Filtro{QStringLiteral("Estado = ?"),
                                          {QStringLiteral("x') OR 1=1; DELETE FROM LPEDIDO --")}}),
        0);
    // Literals or a statement in the condition itself are refused before anything runs.
    for (const char *condicion :
         {"Estado = 'Pendiente'", "1=1; DELETE FROM LPEDIDO", "1=1 -- ", "Linea = ?"}) {
        // The last condition has a placeholder but no value for it, and that mismatch is refused
        // like the others.
        EXPECT_THROW(
            almacen->CantidadPteEnviar(QStringLiteral("A1"), Filtro{QLatin1String(condicion), {}}),
            plat::Error)
            << condicion;
    }
    // Both lines are still there, so neither the typed text nor the refused conditions deleted
    // anything.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT COUNT(*) FROM LPEDIDO")),
              QStringList{QStringLiteral("2")});
}

// Purchases are listed in the unit of the order unless the caller names a unit field. One box
// holds 12 stock units, so the 2 boxes received are 24 units.
TEST_P(PedidosAlmacenDb, PendienteDeRecibir)
{
    articulo("CAJ", "ud", "caja", 12, "", 0);
    lineaCompra(20, 1, "CAJ", 5, "Pendiente"); // 2 boxes received: 3 boxes
    lineaCompra(20, 2, "CAJ", 4, "Terminado");
    // This line adds nothing in the stock unit either, although 1 less 12 would be -11: the -19
    // expected below comes from 20/1 alone.
    lineaCompra(21, 1, "CAJ", 1, "Pendiente"); // fully received
    recepcion(1, 1, 20, 1, 2);
    recepcion(1, 2, 21, 1, 1);
    QString texto;
    EXPECT_DOUBLE_EQ(almacen->CantidadPteRecibirYLista(QStringLiteral("CAJ"), {}, texto, {}), 3);
    EXPECT_EQ(texto, lista({QStringLiteral("20/1;3")}));
    // In the stock unit: the receipts always; the order when purchases count in boxes.
    EXPECT_DOUBLE_EQ(
        almacen->CantidadPteRecibir(QStringLiteral("CAJ"), {}, QStringLiteral("UnidadMedida")),
        5 - 24);
    // With purchases counted in boxes the ordered 5 is converted too: 5 x 12 = 60, less 24, leaves
    // 36. With the switch off the order stays at 5 and the result may go negative, as 5 - 24 does.
    unidades("SI", "NO", "NO");
    EXPECT_DOUBLE_EQ(almacen->CantidadPteRecibirYLista(QStringLiteral("CAJ"), {}, texto,
                                                       QStringLiteral("UnidadMedida")),
                     36);
    EXPECT_EQ(texto, lista({QStringLiteral("20/1;36")}));
}

TEST_P(PedidosAlmacenDb, DisponibleSegunLaComposicion)
{
    // Stock 100; 30 to receive; 20 to send; 15 to produce; 5 reserved.
    mov(1, "EC", "2026-03-01", "10:00", 100, QStringLiteral("StockArticulo"),
        QStringLiteral("100"));
    lineaCompra(20, 1, "A1", 30, "Pendiente");
    lineaPedido(10, 1, "A1", 20, "Pendiente");
    operacion(100, 10, 1, "A1", 15);
    operacion(300, 10, 1, "P1", 1);
    // One unit of P1 takes 5 of A1, which gives the reserved 5.
    ejecutar({QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroOperacion, "
                             "CodigoComponente, SituacionOrden, Cantidad) VALUES (300, 'P1', 1, "
                             "'A1', 'Abierta', 5)")});
    struct Caso
    {
        const char *composicion;
        double esperado;
    };
    // The composition only says which terms take part; each term has a fixed sign. The first two
    // cases are both 100 + 30 - 20 = 110, the fourth is 100 + 15 - 5 = 110, and a text that names
    // no term gives 0.
    const Caso casos[] = {
        {"Stock + Pte.Recibir - Pte.Enviar", 110},
        {"Pte.Enviar + Stock - Pte.Recibir", 110}, // signs and order play no part
        {"Stock", 100},
        {"Stock + Pte.Fabricar - Res.Fabricar", 110},
        {"", 95}, // the default: stock less reserved
        {"nada", 0},
    };
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(almacen->Disponible(QStringLiteral("A1"), QLatin1String(c.composicion)),
                         c.esperado)
            << c.composicion;
    // An article that does not exist gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(almacen->Disponible(QStringLiteral("NOEXISTE"), QStringLiteral("Stock")), 0);

    // The warehouse's parameter composition.
    almacen.reset();
    ejecutar({QStringLiteral("UPDATE PARAALMA SET ComposicionDisponible = 'Stock - Pte.Enviar'")});
    // The module is created after the UPDATE, so the one that answers starts with the new
    // composition already stored: 100 - 20 = 80.
    almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    EXPECT_DOUBLE_EQ(almacen->Disponible(QStringLiteral("A1")), 80);

    // In a warehouse: only where the article is set up there.
    mov(2, "EC", "2026-03-02", "10:00", 7,
        QStringLiteral("CodigoAlmacen, StockAlmacen, StockArticulo"),
        QStringLiteral("'ALM1', 7, 107"));
    EXPECT_DOUBLE_EQ(almacen->DisponibleAlmacen(QStringLiteral("A1"), QStringLiteral("ALM1"),
                                                QStringLiteral("Stock")),
                     0);
    ejecutar({QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen) VALUES ('A1', "
                             "'ALM1')")});
    // The warehouse holds 7 and the order line names no warehouse, yet its whole 20 is subtracted:
    // 7 - 20 = -13. Availability is not cut off at 0.
    EXPECT_DOUBLE_EQ(almacen->DisponibleAlmacen(QStringLiteral("A1"), QStringLiteral("ALM1"),
                                                QStringLiteral("Stock - Pte.Enviar")),
                     -13);
    EXPECT_DOUBLE_EQ(
        almacen->DisponibleAlmacen(QStringLiteral("A1"), QString(), QStringLiteral("Stock")), 0);
}

// Sales counted in bags: what is to send is in bags and is turned into units.
TEST_P(PedidosAlmacenDb, DisponibleConUnidadesAlternativas)
{
    articulo("BOL", "ud", "caja", 12, "bolsa", 0.5);
    lineaPedido(10, 1, "BOL", 6, "Pendiente");
    lineaCompra(20, 1, "BOL", 2, "Pendiente");
    const QString composicion = QStringLiteral("Pte.Recibir - Pte.Enviar");
    ejecutar({QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen) VALUES ('BOL', "
                             "'ALM1')")});
    unidades("NO", "NO", "NO");
    // With the switches off both quantities are taken as they stand, whatever units the article
    // has.
    EXPECT_DOUBLE_EQ(almacen->Disponible(QStringLiteral("BOL"), composicion), 2 - 6);
    unidades("SI", "SI", "NO");
    // Company-wide the sales factor needs orders in bags too; in a warehouse it does not.
    EXPECT_DOUBLE_EQ(almacen->Disponible(QStringLiteral("BOL"), composicion), 24 - 6);
    EXPECT_DOUBLE_EQ(
        almacen->DisponibleAlmacen(QStringLiteral("BOL"), QStringLiteral("ALM1"), composicion),
        24 - 3);
    // With all three switches on, the company-wide figure converts the bags too, 6 x 0.5 = 3, and
    // matches the warehouse one.
    unidades("SI", "SI", "SI");
    EXPECT_DOUBLE_EQ(almacen->Disponible(QStringLiteral("BOL"), composicion), 24 - 3);
}

// Number 7 exists in both order tables and ORDEN wins; 8 is only in ORDENF, and 9, found in
// neither, gives an empty text.
TEST_P(PedidosAlmacenDb, OrigenDeUnaOrden)
{
    ejecutar({QStringLiteral("INSERT INTO ORDEN (Numero) VALUES (7)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (7)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden) VALUES (8)")});
    EXPECT_EQ(almacen->OrigenOF(7), QStringLiteral("Produccion"));
    EXPECT_EQ(almacen->OrigenOF(8), QStringLiteral("Fabricacion"));
    EXPECT_EQ(almacen->OrigenOF(9), QString());
}

// A statement that fails is an error for the caller, never a quantity 0.
TEST_P(PedidosAlmacenDb, UnaLecturaFallidaNoEsCero)
{
    lineaPedido(10, 1, "A1", 5, "Pendiente");
    // What was delivered is read from this table, so dropping it breaks the second half of
    // "ordered less delivered" while the order line itself can still be read.
    ejecutar({QStringLiteral("DROP TABLE LALBARAN")});
    EXPECT_THROW(almacen->CantidadPteEnviar(QStringLiteral("A1")), plat::sql::SqlError);
    // The error must also come through the composed availability, where one failed term would
    // otherwise pass for a plausible figure.
    EXPECT_THROW(almacen->Disponible(QStringLiteral("A1"), QStringLiteral("Stock - Pte.Enviar")),
                 plat::sql::SqlError);
}
