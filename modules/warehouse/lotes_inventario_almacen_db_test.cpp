// Stock alerts, lots with stock, inventory days, inventory documents (also two stations
// numbering at once), stock valuation, routes of versions, movement accounts and lot sizing, on
// each engine.
#include "almacen_db_test_support.h"

#include "data/query.h"
#include "data/table.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "testing/test_support.h"

#include <QSet>

#include <thread>

// Runs the warehouse module against a database on each engine and compares its answers with values
// worked out by hand. SetUp creates the tables these tests need on top of the base fixture, so a
// test starts by writing its own rows with ejecutar and mov and then calls the module object
// almacen or a static function of TMDAlmacen. Movement rows carry their running balances as plain
// columns, so a test must write balances that agree with the quantities it moves. Expected results
// are mostly tables of cases walked in a loop, with the case printed when it fails.
class LotesInventarioDb : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        AlmacenDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here. Without the check the tables would be created on a fixture
        // that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"ALMACEN", "INVENT", "LINVENT", "PROVARTI", "RUTA", "TARIFA",
                                  "CLIENTE", "PROVEEDR", "LALBACOP"}) {
            // The assertion ends SetUp at the first table that cannot be created, and the test
            // body is then not run.
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
    }

    // Lists the lots of a query as "lot=stock", in the order the query gives them, and leaves its
    // cursor at the end. A query that is not active gives an empty list, so an expected empty
    // result holds both for a closed query and for one without rows.
    QStringList filasLotes(TOKTQuery &q)
    {
        QStringList filas;
        if (!q.Active())
            return filas;
        for (q.First(); !q.Eof(); q.Next()) {
            filas << QStringLiteral("%1=%2").arg(
                q.FieldByName(QStringLiteral("NumeroLote"))->AsString(),
                q.FieldByName(QStringLiteral("StockLote"))->AsString());
        }
        return filas;
    }
};

// The stock is 15, the minimum 10 and the order point 12. Each kind of alert is tried on both
// sides of its limit: what remains may equal the limit in silence, and one unit less gives the
// notice.
TEST_P(LotesInventarioDb, LaAlertaDeStockSaleSoloCuandoElRestoQuedaPorDebajo)
{
    // A1 is registered in GEN alone, which is what makes the case with OTRO a warehouse where the
    // article is not registered.
    ejecutar({QStringLiteral("UPDATE ARTICULO SET StockMinimo = 10, PuntoPedido = 12"),
              QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen) VALUES ('A1', "
                             "'GEN')")});
    // The entry states the balances it leaves, 15 for the article and 15 for the warehouse, and
    // the quantities in the cases are subtracted from these.
    mov(1, "EC", "2026-03-01", "08:00", 15,
        QStringLiteral("CodigoAlmacen, StockArticulo, StockAlmacen"),
        QStringLiteral("'GEN', 15, 15"));
    struct Caso
    {
        // The kind of alert is written to the warehouse parameters and the behaviour to the
        // article, so the last two cases show an article silencing an alert that is switched on.
        const char *alerta;
        const char *comportamiento;
        const char *almacen;
        double salida;
        const char *aviso; // "" none
    };
    // Worked out: 15 - 15 = 0 is silent and 15 - 16 = -1 is out of stock; 15 - 5 = 10 is the
    // minimum and 15 - 6 = 9 is below it; 15 - 3 = 12 is the order point and 15 - 4 = 11 is below
    // it.
    const Caso casos[] = {
        {"Sin Stock", "", "", 15, ""},
        {"Sin Stock", "", "", 16, "Alerta: Artículo A1 sin stock"},
        {"Bajo Minimo", "", "", 5, ""}, // exactly the minimum
        {"Bajo Minimo", "", "", 6, "Alerta: Artículo A1 bajo stock mínimo"},
        {"Punto Pedido", "", "", 3, ""},
        {"Punto Pedido", "", "", 4, "Alerta: Artículo A1 bajo punto de pedido"},
        {"Punto Pedido", "", "GEN", 4, "Alerta: Artículo A1 bajo punto de pedido"},
        // A warehouse the article is not registered in says nothing.
        {"Punto Pedido", "", "OTRO", 14, ""},
        {"Ninguna", "", "", 100, ""},
        {"", "", "", 100, ""},
        {"Sin Stock", "Sin Movimientos", "", 100, ""},
        {"Sin Stock", "Sin Stock", "", 100, ""},
    };
    for (const Caso &c : casos) {
        ejecutar({QStringLiteral("UPDATE PARAALMA SET AlertaStockArticulo = '%1'")
                      .arg(QString::fromUtf8(c.alerta)),
                  QStringLiteral("UPDATE ARTICULO SET Comportamiento = '%1'")
                      .arg(QString::fromUtf8(c.comportamiento))});
        // The parameter was changed by SQL, behind the module's open table. Without the refresh
        // the module would still work with the alert of the previous case.
        almacen->Parametros->Refresh();
        // A presenter for each turn of the loop, so that its texts are those of this case alone.
        plat::ScopedScriptedPresenter presentador;
        almacen->ComprobacionAlertaStockArticulo(QStringLiteral("A1"),
                                                 QString::fromLatin1(c.almacen), QString(),
                                                 QString(), QString(), c.salida);
        // The whole list is compared, so a notice given twice fails as well as a missing one.
        const QStringList esperado =
            *c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList();
        EXPECT_EQ(presentador->texts(), esperado) << c.alerta << " " << c.salida;
    }
}

// A lot is listed with the balance of its last movement inside the period, provided that balance
// passes the stock limits. Movements after the period must not change the answer, and a lot whose
// only movement came before it is left out.
TEST_P(LotesInventarioDb, LosLotesConStockDelPeriodoYSuUltimoMovimiento)
{
    // StockLote is the balance of the lot after the movement: L1 goes 10, 7, 0 and L2 goes 4, 0.
    const QString cols = QStringLiteral("NumeroLote, StockLote, FechaCaducidad, Ubicacion");
    mov(1, "EC", "2021-05-01", "08:00", 10, cols, QStringLiteral("'L1', 10, NULL, 'U1'"));
    mov(2, "EC", "2022-05-01", "08:00", 4, cols, QStringLiteral("'L2', 4, NULL, 'U2'"));
    mov(3, "SV", "2023-05-01", "08:00", 4, cols, QStringLiteral("'L2', 0, NULL, 'U2'"));
    mov(4, "SV", "2024-05-01", "08:00", 3, cols, QStringLiteral("'L1', 7, NULL, 'U1'"));
    // After the period: not seen at its end.
    mov(5, "SV", "2025-02-01", "08:00", 7, cols, QStringLiteral("'L1', 0, NULL, 'U1'"));
    mov(6, "EC", "2025-03-01", "08:00", 2, cols, QStringLiteral("'L3', 2, NULL, 'U1'"));
    // Before 1900: a date that early stays a bound of its own.
    mov(7, "EC", "1880-03-01", "08:00", 6, cols, QStringLiteral("'VIEJO', 6, NULL, 'U1'"));

    struct Caso
    {
        const char *opciones;
        QStringList lotes;
    };
    // Up to 2024 the last balances are L1=7 and L2=0, so only L1 is listed, and an upper stock
    // limit of 5 removes it too. Up to 2025 L1 has fallen to 0 and L3=2 is left. VIEJO still holds
    // 6 but is absent from the periods that start in 2020, since it moved only in 1880.
    const Caso casos[] = {
        {"", {}}, // both dates default to 31/12/9940
        {"DesdeFecha=01/01/2020\r\nHastaFecha=31/12/2024", {QStringLiteral("L1=7")}},
        {"DesdeFecha=01/01/2020\r\nHastaFecha=31/12/2024\r\nDesdeStock=-1",
         {QStringLiteral("L1=7")}}, // a lot at 0 has no movement to show
        {"DesdeFecha=01/01/2020\r\nHastaFecha=31/12/2024\r\nHastaStock=5", {}},
        {"DesdeFecha=01/01/2020\r\nHastaFecha=31/12/2025", {QStringLiteral("L3=2")}},
        {"DesdeFecha=01/01/1850\r\nHastaFecha=31/12/1899", {QStringLiteral("VIEJO=6")}},
    };
    for (const Caso &c : casos) {
        // A new query for each case, so that no rows of the case before can pass for a result.
        TOKTQuery consulta;
        almacen->CargarDatosMovLote(consulta, QStringLiteral("A1"),
                                    QString::fromLatin1(c.opciones));
        EXPECT_EQ(filasLotes(consulta), c.lotes) << c.opciones;
    }
}

// Inventory number 2 draws the line: L0 moved only before it and drops out. After it L1 ends in
// movement 4 with 4 left, L2 ends in movement 5 with nothing left, and L3 ends in movement 6 with
// 3.
TEST_P(LotesInventarioDb, LaSentenciaDeLotesDaElUltimoMovimientoConStockDesdeElInventario)
{
    const QString cols = QStringLiteral("CodigoAlmacen, NumeroLote, StockLote");
    mov(1, "EC", "2026-01-01", "08:00", 5, cols, QStringLiteral("'GEN', 'L0', 5"));
    mov(2, "I", "2026-02-01", "08:00", 5, cols, QStringLiteral("'GEN', 'L1', 5"));
    // The quote in this warehouse code proves that the module escapes the code when it writes it
    // into the statement; unescaped, it would end the literal early and break the SQL.
    mov(3, "EC", "2026-02-02", "08:00", 4, cols, QStringLiteral("'O''B', 'L2', 4"));
    mov(4, "SV", "2026-02-03", "08:00", 1, cols, QStringLiteral("'GEN', 'L1', 4"));
    mov(5, "SV", "2026-02-04", "08:00", 4, cols, QStringLiteral("'O''B', 'L2', 0"));
    mov(6, "EC", "2026-02-05", "08:00", 3, cols, QStringLiteral("'O''B', 'L3', 3"));
    // Runs the statement text and keeps its first column, the movement number. The order of the
    // rows is compared too.
    auto numeros = [&](const QString &Almacen) {
        const plat::sql::Result r =
            empresaActual().execute(almacen->SentenciaSQLMovLote(QStringLiteral("A1"), Almacen));
        QStringList n;
        for (int i = 0; i < r.rowCount(); ++i)
            n << r.value(i, 0).toString();
        return n;
    };
    const QString sql = almacen->SentenciaSQLMovLote(QStringLiteral("A1"), QString());
    // This looks at the text because the rows returned would not show how the date was written.
    EXPECT_TRUE(sql.contains(QLatin1String("AS DATETIME")));
    EXPECT_EQ(numeros(QString()), (QStringList{QStringLiteral("4"), QStringLiteral("6")}));
    EXPECT_EQ(numeros(QStringLiteral("GEN")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(numeros(QStringLiteral("O'B")), QStringList{QStringLiteral("6")});
    // Without inventory the lot from before counts too.
    ejecutar({QStringLiteral("DELETE FROM MOVIMTO WHERE Numero = 2")});
    // With the inventory gone movement 1 is again the last one of L0, with 5 left. L1 still ends
    // in movement 4 and L2 is still at 0.
    EXPECT_EQ(numeros(QString()),
              (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("6")}));
}

// The search returns the first inventory day on or after the date asked for. The two inventories
// of 1 February have different times and both count as that plain day, which is itself included
// when it is the date asked for.
TEST_P(LotesInventarioDb, LosDiasDeInventarioPidenControlDeLotes)
{
    mov(1, "I", "2026-02-01", "10:00", 5);
    mov(2, "I", "2026-02-01", "08:30", 5);
    mov(3, "I", "2026-04-01", "08:00", 5);
    EXPECT_EQ(almacen->FechaPrimerInventario(QStringLiteral("A1"), dia(2026, 1, 1)),
              dia(2026, 2, 1));
    EXPECT_EQ(almacen->FechaPrimerInventario(QStringLiteral("A1"), dia(2026, 2, 1)),
              dia(2026, 2, 1));
    EXPECT_EQ(almacen->FechaPrimerInventario(QStringLiteral("A1"), dia(2026, 2, 2)),
              dia(2026, 4, 1));
    // A date later than the last inventory gives the null date.
    EXPECT_EQ(almacen->FechaPrimerInventario(QStringLiteral("A1"), dia(2026, 4, 2)),
              plat::DateTime());
    // The inventories are still there; only the controls change, and the call that gave 1 February
    // above now gives the null date.
    controles("SI", "NO", "SI", "SI");
    EXPECT_EQ(almacen->FechaPrimerInventario(QStringLiteral("A1"), dia(2026, 1, 1)),
              plat::DateTime());
}

// Numbering looks only at codes made of digits alone, prices come from the average cost or from
// the supplier, and a line without a price source is reported and left out while the rest of the
// document is written.
TEST_P(LotesInventarioDb, ElInventarioSeNumeraSoloConCodigosDeCifras)
{
    // P12 has a supplier price of 100 and a purchase conversion factor of 12, so one unit costs
    // 100 / 12. SINPROV has neither supplier nor movements, so there is nothing to take a price
    // from.
    ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, CodigoProveedor, "
                             "FactorConversionCompra) VALUES ('P12', 7, 12)"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES ('SINPROV')"),
              QStringLiteral("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, "
                             "PrecioCompra) VALUES (7, 'P12', 100)")});
    mov(1, "EC", "2026-01-01", "08:00", 5, QStringLiteral("PrecioMedio, StockArticulo"),
        QStringLiteral("2.5, 5"));
    // Codes a loose numeric test would take for numbers.
    for (const char *codigo : {"A", "1e5", "-3", " 7x", "$4", "1.5"})
        ejecutar({QStringLiteral("INSERT INTO INVENT (Codigo) VALUES ('%1')")
                      .arg(QLatin1String(codigo))});
    plat::ScopedScriptedPresenter presentador;
    // Lines are separated by a middle dot and fields by a bar: the article comes first and the
    // quantity third. The text ends in a separator, and the empty piece after it must give neither
    // a line nor a second notice.
    const QString datos = QStringLiteral("A1|x|3·P12||4·SINPROV||9·");
    EXPECT_EQ(almacen->GenerarInventario(datos, QStringLiteral("Recuento"), QString()),
              QStringLiteral("1"));
    const QStringList avisos = presentador->texts();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().contains(QLatin1String("SINPROV"))) << avisos.first().toStdString();
    // A1 takes the average cost of its movement, 3 x 2.5 = 7.5. For P12 the price is rounded
    // before it is multiplied: 100 / 12 becomes 8.33 and 4 x 8.33 = 33.32, where the unrounded
    // price would have given 33.33.
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT Codigo, Linea, CodigoArticulo, "
                                              "Cantidad, Precio, Importe FROM LINVENT "
                                              "ORDER BY Linea")),
        (QStringList{QStringLiteral("1|1|A1|3|2.5|7.5"), QStringLiteral("1|2|P12|4|8.33|33.32")}));
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT Descripcion FROM INVENT WHERE Codigo = '1'")),
        QStringList{QStringLiteral("Recuento")});
    // With 1 and 41 in the table the next number is 42: one more than the highest, not the first
    // gap.
    ejecutar({QStringLiteral("INSERT INTO INVENT (Codigo) VALUES ('41')")});
    EXPECT_EQ(almacen->GenerarInventario(QStringLiteral("A1||1"), QString(), QString()),
              QStringLiteral("42"));
}

// Two threads write documents at the same time, each over its own connection. No number may be
// given twice, and no document may hold lines of the other station.
TEST_P(LotesInventarioDb, DosPuestosQueNumeranALaVezNoSeMezclan)
{
    const int porPuesto = 15;
    // The body of one station. An exception that left a thread function would end the whole
    // process, so it is kept as text and checked after the join.
    const auto puesto = [&](QString Nombre, std::vector<int> *Codigos, QString *Error) {
        try {
            plat::sql::Connection conexion(settings(catalogName));
            conexion.open();
            for (int k = 0; k < porPuesto; ++k) {
                std::vector<TMDAlmacen::LineaInventario> lineas;
                // The station name serves as the article of each line and as the description of
                // the document, so a line that landed in the other station's document can be found
                // by comparing the two.
                for (int l = 0; l < 3; ++l)
                    lineas.push_back({Nombre, double(k), 1});
                Codigos->push_back(TMDAlmacen::EscribirInventario(
                    conexion, Nombre, lineas, dia(2026, 3, 1), plat::DateTime()));
            }
        } catch (const std::exception &error) {
            *Error = QString::fromUtf8(error.what());
        }
    };
    std::vector<int> codigosA, codigosB;
    QString errorA, errorB;
    std::thread uno(puesto, QStringLiteral("A"), &codigosA, &errorA);
    std::thread dos(puesto, QStringLiteral("B"), &codigosB, &errorB);
    // Both threads are joined before the first assertion: a fatal one returns from the test, and
    // destroying a thread that was not joined terminates the program. The vectors and texts need
    // no lock, as each thread writes its own and they are read only after the joins.
    uno.join();
    dos.join();
    ASSERT_TRUE(errorA.isEmpty()) << errorA.toStdString();
    ASSERT_TRUE(errorB.isEmpty()) << errorB.toStdString();
    QSet<int> todos;
    for (int c : codigosA)
        todos.insert(c);
    for (int c : codigosB)
        todos.insert(c);
    // A set drops repeats, so a number given to both stations would leave fewer than 30.
    EXPECT_EQ(todos.size(), 2 * porPuesto);
    // Each document holds its own three lines, written by its own station.
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT I.Codigo FROM INVENT I JOIN LINVENT L ON L.Codigo = "
                                   "I.Codigo WHERE L.CodigoArticulo <> I.Descripcion")),
              QStringList());
    // Two stations, 15 documents each and 3 lines per document make 90 lines.
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM LINVENT")),
              QStringList{QString::number(6 * porPuesto)});
    // The total alone would also hold for one document with 4 lines and another with 2, so the
    // count of each document is checked as well.
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT Codigo FROM LINVENT GROUP BY Codigo HAVING "
                                              "COUNT(*) <> 3")),
        QStringList());
}

// Quantity and average cost are read from the running figures of the last movement up to the date,
// while the kind of valuation only chooses the price.
TEST_P(LotesInventarioDb, LaValoracionDelStockSegunElTipo)
{
    ejecutar({QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES "
                             "('A1', 3, 11)")});
    // The second entry goes to another warehouse: it brings the article to 4 + 6 = 10 but its own
    // warehouse to 6. That is why no warehouse gives 10 and GEN gives 4.
    const QString cols = QStringLiteral("CodigoAlmacen, StockArticulo, StockAlmacen, PrecioMedio");
    mov(1, "EC", "2026-01-01", "08:00", 4, cols, QStringLiteral("'GEN', 4, 4, 2"));
    mov(2, "EC", "2026-02-01", "08:00", 6, cols, QStringLiteral("'OTR', 10, 6, 3"));
    struct Caso
    {
        const char *almacen;
        const char *tipo;
        double cantidad;
        double precio;
    };
    // A tariff the article lacks, a tariff that is not a number and an unknown kind all keep the
    // quantity of 10 and give a price of 0 instead of failing.
    const Caso casos[] = {
        {"", "PrecioStandard", 10, 7.5}, {"GEN", "PrecioStandard", 4, 7.5},
        {"", "PrecioMedio", 10, 3},      {"", "PrecioCompra", 10, 6.25},
        {"", "PrecioTarifa 3", 10, 11},  {"", "PrecioTarifa 4", 10, 0},
        {"", "PrecioTarifa x", 10, 0},   {"", "Otro", 10, 0},
    };
    for (const Caso &c : casos) {
        // The results start at -1, a value no case expects, so an output the call leaves untouched
        // makes the test fail.
        double cantidad = -1, precio = -1, importe = -1;
        const double valor = almacen->GetInventarioArticulo(
            QString::fromLatin1(c.almacen), QStringLiteral("A1"), dia(2026, 3, 1),
            QString::fromLatin1(c.tipo), cantidad, precio, importe);
        EXPECT_DOUBLE_EQ(cantidad, c.cantidad) << c.tipo;
        EXPECT_DOUBLE_EQ(precio, c.precio) << c.tipo;
        EXPECT_DOUBLE_EQ(importe, c.cantidad * c.precio) << c.tipo;
        EXPECT_DOUBLE_EQ(valor, importe) << c.tipo;
    }
    // At a date before the second entry.
    double cantidad = 0, precio = 0, importe = 0;
    // On 15 January only the first entry has happened, so its own balance of 4 and average cost of
    // 2 apply, not the latest 10 and 3.
    almacen->GetInventarioArticulo(QString(), QStringLiteral("A1"), dia(2026, 1, 15),
                                   QStringLiteral("PrecioMedio"), cantidad, precio, importe);
    EXPECT_DOUBLE_EQ(cantidad, 4);
    EXPECT_DOUBLE_EQ(precio, 2);
}

// A version leads to its route with the lowest code, discontinued routes counting only when asked
// for. When none is left, the lowest route in use of the article stands in for it.
TEST_P(LotesInventarioDb, LaRutaDeUnaVersionYLaVersionDeUnaRuta)
{
    // The rows go in out of code order, so that taking the first one inserted would not pass: V1
    // has R2 before R1. R3 has an empty state, which counts as in use.
    ejecutar({QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Version, Situacion) "
                             "VALUES ('A1', 'R2', 'V1', 'En Vigor')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Version, Situacion) "
                             "VALUES ('A1', 'R1', 'V1', 'Discontinuada')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Version, Situacion) "
                             "VALUES ('A1', 'R3', 'V2', '')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Version, Situacion) "
                             "VALUES ('A1', 'R0', 'V9', 'Discontinuada')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Version, Situacion) "
                             "VALUES ('A1', 'R4', 'V2', 'En Vigor')")});
    struct Caso
    {
        const char *version;
        const char *opciones;
        const char *ruta;
    };
    // V9 has only the discontinued R0, so without the option it falls back to R2, just as the
    // unknown V5 does. GetRutaNula turns that fallback off and gives the text "null".
    const Caso casos[] = {
        {"V1", "", "R2"},
        {"V1", "IncluirDisconinuadas", "R1"},
        {"V2", "", "R3"},
        {"V5", "", "R2"}, // the article's lowest current route
        {"V5", "GetRutaNula", "null"},
        {"V9", "", "R2"},
        {"V9", "IncluirDisconinuadas", "R0"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(almacen->VersionARuta(QStringLiteral("A1"), QString::fromLatin1(c.version),
                                        QString::fromLatin1(c.opciones)),
                  QString::fromLatin1(c.ruta))
            << c.version << " " << c.opciones;
    EXPECT_EQ(almacen->RutaAVersion(QStringLiteral("A1"), QStringLiteral("R4")),
              QStringLiteral("V2"));
    // In this direction there is no fallback: an unknown route gives an empty version.
    EXPECT_EQ(almacen->RutaAVersion(QStringLiteral("A1"), QStringLiteral("R7")), QString());
}

// A customer and a supplier share code 5, so the name returned shows which table was read for each
// type of movement.
TEST_P(LotesInventarioDb, ElNombreDeLaCuentaDeUnMovimiento)
{
    ejecutar({QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (5, 'Cliente Cinco')"),
              QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (5, 'Proveedor "
                             "Cinco')"),
              QStringLiteral("INSERT INTO LALBACOP (NumeroAlbaran, Linea, CodigoProveedor) "
                             "VALUES (70, 1, 5)"),
              QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, CodigoProveedor) VALUES (80, "
                             "5)")});
    const QString cols = QStringLiteral("CodigoCuenta, NumeroDocumento, LineaDocumento");
    mov(1, "SV", "2026-01-01", "08:00", 1, cols, QStringLiteral("5, 1, 1"));
    mov(2, "EC", "2026-01-01", "08:00", 1, cols, QStringLiteral("5, 1, 1"));
    mov(3, "ET", "2026-01-01", "08:00", 1, cols, QStringLiteral("5, 70, 1"));
    mov(4, "ST", "2026-01-01", "08:00", 1, cols, QStringLiteral("5, 80, 3"));
    mov(5, "ET", "2026-01-01", "08:00", 1, cols, QStringLiteral("5, 90, 1"));
    mov(6, "EI", "2026-01-01", "08:00", 1, cols, QStringLiteral("5, 1, 1"));
    // Movement 3 finds its supplier through delivery note 70 and movement 4 through entry 80,
    // whatever its line. Movement 5 names document 90, which is in neither table, and is taken for
    // a customer. An EI movement and a number that does not exist give an empty name.
    const std::pair<int, const char *> casos[] = {
        {1, "Cliente Cinco"},
        {2, "Proveedor Cinco"},
        {3, "Proveedor Cinco"},
        {4, "Proveedor Cinco"},
        {5, "Cliente Cinco"},
        {6, ""},
        {99, ""},
    };
    for (auto [numero, nombre] : casos)
        EXPECT_EQ(almacen->NombreCuentaMovimiento(numero), QString::fromLatin1(nombre)) << numero;
}

// A quantity is raised to the minimum and rounded up to whole lots, and a 0 switches off the
// minimum or the lot size.
TEST_P(LotesInventarioDb, ElLoteOptimoRedondeaALotesEnteros)
{
    struct Caso
    {
        double minimo, optimo, cantidad, resultado;
    };
    // With lots of 25, 60 is 2.4 lots and becomes 3, or 75; 110 is 4.4 and becomes 5, or 125.
    // 50.00001 is 2.0000004 lots, close enough to 2 to stay at 50, while 50.001 is 2.00004 and
    // takes a third lot.
    const Caso casos[] = {
        {0, 0, 37, 37},        {0, 25, 60, 75}, {100, 25, 60, 100}, {100, 25, 110, 125},
        {100, 25, 100, 100},   {0, 25, 50, 50}, {100, 0, 60, 100},  {100, 0, 160, 160},
        {0, 25, 50.00001, 50}, // a remainder below a millionth of a lot adds none
        {0, 25, 50.001, 75},
    };
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(TMDAlmacen::CalcularLoteOptimo(c.minimo, c.optimo, c.cantidad),
                         c.resultado)
            << c.minimo << " " << c.optimo << " " << c.cantidad;
}

// The TEST_P bodies above run only through this instantiation, once for each engine it supplies.
INSTANTIATE_FOR_ENGINES(LotesInventarioDb);
