// The stock queries of the warehouse module on each engine: the company database's stock
// functions, the latest row of a selection, the stock of a combination summed from the last
// inventory, reserved lots, a lot's location, expiry and version, and failed statements.
#include "almacen_db_test_support.h"

#include "base/errors.h"
#include "sql/sql_error.h"
#include "testing/test_support.h"

// Fixture for tests run once per engine. A test writes movement rows with mov, giving by hand the
// stock balances each row carries, then asks the almacen object and compares. Since the balances
// are typed in rather than computed, a result shows which row a query picked; the tests of a
// combination instead check sums of quantities. Numbers, days and insertion order are deliberately
// mixed, so no query can pass by taking the row inserted last.
class ConsultasStockDb : public AlmacenDbTest
{
protected:
    // Reads the first cell of the first row as a number. A NULL cell converts to 0 as well, so an
    // expected 0 does not tell NULL from a real zero.
    double funcion(const QString &Sentencia)
    {
        return empresaActual().execute(Sentencia).value(0, 0).toDouble();
    }
};

// The balances tell the rows apart: each expected figure below is the one carried by the latest
// row of that article, warehouse, lot or version. Consignment is the exception, being a sum of
// quantities.
TEST_P(ConsultasStockDb, LasFuncionesDelServidorDanElStockDeLaUltimaFila)
{
    ejecutar({QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre, Consignacion) VALUES "
                             "('CON', 'Clientes', 'SI')"),
              QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre, Consignacion) VALUES "
                             "('GEN', 'General', 'NO')")});
    const QString cols = QStringLiteral(
        "CodigoAlmacen, NumeroLote, Version, StockArticulo, StockAlmacen, StockLote, StockVersion");
    // Lot '11' stands beside lot '1' so that a partial match on the lot would show: lot '11' must
    // give 10 and lot '1' must give 3.
    mov(1, "EC", "2026-03-01", "08:00", 10, cols,
        QStringLiteral("'GEN', '11', 'V1', 10, 10, 10, 10"));
    mov(2, "EC", "2026-03-02", "08:00", 4, cols, QStringLiteral("'GEN', '1', 'V2', 14, 14, 4, 4"));
    // The same day and time: the higher number is the later movement.
    mov(4, "ET", "2026-03-03", "09:00", 6, cols, QStringLiteral("'CON', '1', 'V2', 14, 6, 4, 4"));
    // Inserted after number 4 though its own number is lower, so insertion order cannot decide the
    // tie. The transfer of 6 leaves the article at 14 and takes GEN from 14 to 8.
    mov(3, "ST", "2026-03-03", "09:00", 6, cols, QStringLiteral("'GEN', '1', 'V2', 14, 8, 4, 4"));
    // One piece leaves CON: article 14 to 13, warehouse 6 to 5, lot '1' 4 to 3, and version V1 10
    // to 9.
    mov(5, "SV", "2026-03-04", "09:00", 1, cols, QStringLiteral("'CON', '1', 'V1', 13, 5, 3, 9"));
    // This row names no lot, so its lot balance of 2 is what the empty lot must answer, while the
    // article total goes from 13 to 15.
    mov(6, "EC", "2026-03-04", "10:00", 2, QStringLiteral("StockArticulo, StockLote"),
        QStringLiteral("15, 2"));

    struct Caso
    {
        const char *sentencia;
        double stock;
    };
    // GEN takes 8 from row 3 and CON takes 5 from row 5. The last case adds 1 in the statement
    // itself, which only works if the function returns a number: 15 + 1 = 16.
    const Caso casos[] = {
        {"SELECT dbo.fnBrelto_StockArticulo('A1')", 15},
        {"SELECT dbo.fnBrelto_StockArticulo('NADA')", 0},
        {"SELECT dbo.fnBrelto_StockAlmacen('A1', 'CON')", 5},
        {"SELECT dbo.fnBrelto_StockAlmacen('A1', 'GEN')", 8},
        {"SELECT dbo.fnBrelto_StockLote('A1', '1')", 3},
        {"SELECT dbo.fnBrelto_StockLote('A1', '11')", 10},
        {"SELECT dbo.fnBrelto_StockLote('A1', '')", 2}, // the movement without lot
        {"SELECT dbo.fnBrelto_StockVersion('A1', 'V1')", 9},
        {"SELECT dbo.fnBrelto_StockVersion('A1', 'V2')", 4},
        // Consignment: 6 in, 1 out in CON; by version.
        {"SELECT dbo.fnBrelto_StockConsignacion('A1', '')", 5},
        {"SELECT dbo.fnBrelto_StockConsignacion('A1', 'V2')", 6},
        {"SELECT dbo.fnBrelto_StockArticulo('A1') + 1", 16},
    };
    for (const Caso &caso : casos)
        EXPECT_DOUBLE_EQ(funcion(QString::fromLatin1(caso.sentencia)), caso.stock)
            << caso.sentencia;

    // The methods must give the same figures as the server functions for the same rows.
    EXPECT_DOUBLE_EQ(almacen->StockArticulo(QStringLiteral("A1")), 15);
    EXPECT_DOUBLE_EQ(almacen->StockAlmacen(QStringLiteral("A1"), QStringLiteral("CON")), 5);
    EXPECT_DOUBLE_EQ(almacen->StockLote(QStringLiteral("A1"), QStringLiteral("1")), 3);
    EXPECT_DOUBLE_EQ(almacen->StockVersion(QStringLiteral("A1"), QStringLiteral("V1")), 9);
    // V1 has a single movement in CON, an exit of 1, so the sum is -1: a negative result is passed
    // on, not raised to 0.
    EXPECT_DOUBLE_EQ(almacen->StockConsignacion(QStringLiteral("A1"), QStringLiteral("V1")), -1);
    // A code with a quote goes bound.
    EXPECT_DOUBLE_EQ(almacen->StockArticulo(QStringLiteral("A1' OR '1'='1")), 0);
}

// The movement carries balances of 10, yet just the plain article query returns them; the queries
// by date, lot or combination must answer 0 for an article marked 'Sin Stock'.
TEST_P(ConsultasStockDb, UnArticuloSinStockSoloResponde0EnLasColumnasDeLosMovimientos)
{
    ejecutar({QStringLiteral("UPDATE ARTICULO SET Comportamiento = 'Sin Stock'")});
    mov(1, "EC", "2026-03-01", "08:00", 10,
        QStringLiteral("CodigoAlmacen, NumeroLote, StockArticulo, StockAlmacen, StockLote"),
        QStringLiteral("'GEN', 'L1', 10, 10, 10"));
    EXPECT_DOUBLE_EQ(almacen->StockArticulo(QStringLiteral("A1")), 10);
    EXPECT_DOUBLE_EQ(almacen->StockArticuloFecha(QStringLiteral("A1"), dia(2026, 3, 5)), 0);
    EXPECT_DOUBLE_EQ(
        almacen->StockAlmacenFecha(QStringLiteral("A1"), QStringLiteral("GEN"), dia(2026, 3, 5)),
        0);
    // Starting at -1 proves that the call writes the number, since a variable left alone would
    // fail the check for 0.
    int numero = -1;
    EXPECT_DOUBLE_EQ(almacen->StockLote(QStringLiteral("A1"), QStringLiteral("L1"), numero), 0);
    EXPECT_EQ(numero, 0);
    EXPECT_DOUBLE_EQ(almacen->StockArticulo(QStringLiteral("A1"), QStringLiteral("GEN"), QString(),
                                            QStringLiteral("L1"), QString()),
                     0);
}

// Rows 2 and 3 share day and time and differ in every balance, so each expected value names one
// row. The tiny balances of rows 4 and 5 sit on either side of the limit under which a lot counts
// as empty.
TEST_P(ConsultasStockDb, LaUltimaFilaSeBuscaPorDiaHoraYNumeroHastaElDiaDado)
{
    const QString cols = QStringLiteral("NumeroLote, Ubicacion, Version, StockArticulo, "
                                        "StockLote, StockUbicacion, StockVersion");
    mov(1, "EC", "2026-03-01", "08:00", 5, cols, QStringLiteral("'L1', 'U1', 'V1', 5, 5, 5, 5"));
    // Two movements of the lot on one day and time: the higher number counts.
    mov(3, "EC", "2026-03-02", "23:00", 2, cols, QStringLiteral("'L1', 'U1', 'V1', 9, 7, 7, 7"));
    // Inserted after number 3 with a lower number: a query that took the last inserted row would
    // give 8 and 6 instead of 9 and 7.
    mov(2, "EC", "2026-03-02", "23:00", 2, cols, QStringLiteral("'L1', 'U1', 'V1', 8, 6, 6, 6"));
    // Brings the lot down to 0.00005, which the lot query must round to 0 while the version and
    // location queries return it as it is.
    mov(4, "SV", "2026-03-03", "08:00", 7, cols,
        QStringLiteral("'L1', 'U1', 'V1', 2, 0.00005, 0.00005, 0.00005"));
    // Has neither location nor version, so it answers the searches for an empty one. Its lot
    // balance of 0.0002 is small but must not be taken for zero.
    mov(5, "EC", "2026-03-04", "08:00", 1, cols,
        QStringLiteral("'L2', NULL, NULL, 3, 0.0002, 1, 1"));

    int numero = -1;
    // The bound's own day counts whatever its time; a later day never does.
    EXPECT_DOUBLE_EQ(almacen->StockLoteFecha(QStringLiteral("A1"), QStringLiteral("L1"),
                                             dia(2026, 3, 2), numero),
                     7);
    EXPECT_EQ(numero, 3);
    EXPECT_DOUBLE_EQ(almacen->StockArticuloFecha(QStringLiteral("A1"), dia(2026, 3, 2)), 9);
    // The bound lies before the first movement: no row qualifies and the answer is 0, not an
    // error.
    EXPECT_DOUBLE_EQ(almacen->StockArticuloFecha(QStringLiteral("A1"), dia(2026, 2, 28)), 0);
    // Near zero is zero for a lot, and then no movement counts.
    EXPECT_DOUBLE_EQ(almacen->StockLote(QStringLiteral("A1"), QStringLiteral("L1"), numero), 0);
    EXPECT_EQ(numero, 0);
    EXPECT_DOUBLE_EQ(almacen->StockLote(QStringLiteral("A1"), QStringLiteral("L2"), numero),
                     0.0002);
    EXPECT_EQ(numero, 5);
    // Versions and locations keep the value and the number.
    EXPECT_DOUBLE_EQ(almacen->StockVersionFecha(QStringLiteral("A1"), QStringLiteral("V1"),
                                                dia(2026, 3, 3), numero),
                     0.00005);
    EXPECT_EQ(numero, 4);
    EXPECT_DOUBLE_EQ(almacen->StockUbicacion(QStringLiteral("A1"), QStringLiteral("U1")), 0.00005);
    // An empty location or version matches the rows without one.
    EXPECT_DOUBLE_EQ(
        almacen->StockUbicacionFecha(QStringLiteral("A1"), QString(), dia(2026, 3, 9), numero), 1);
    EXPECT_EQ(numero, 5);
    EXPECT_DOUBLE_EQ(almacen->StockVersionFecha(QStringLiteral("A1"), QString(), dia(2026, 3, 9)),
                     1);
    // An empty warehouse gives 0, and so does an empty article below, whereas an empty location or
    // version has just given 1.
    EXPECT_DOUBLE_EQ(almacen->StockAlmacenFecha(QStringLiteral("A1"), QString(), dia(2026, 3, 9)),
                     0);
    EXPECT_DOUBLE_EQ(almacen->StockArticuloFecha(QString(), dia(2026, 3, 9)), 0);
}

// Here the stock is added up from quantities, not read from a balance. For GEN and V1 that is 10 +
// 4 + 3 - 1 = 16, with entries adding and the 'SV' row subtracting.
TEST_P(ConsultasStockDb, ElStockDeUnaCombinacionSumaLosMovimientosDesdeElUltimoInventario)
{
    const QString cols =
        QStringLiteral("CodigoAlmacen, Version, NumeroLote, Ubicacion, StockArticulo");
    // Warehouse GEN, version V1: lots L1, L2 and none.
    mov(1, "EC", "2026-03-01", "08:00", 10, cols, QStringLiteral("'GEN', 'V1', 'L1', 'U1', 10"));
    mov(2, "EC", "2026-03-01", "09:00", 4, cols, QStringLiteral("'GEN', 'V1', 'L2', 'U1', 14"));
    mov(3, "EC", "2026-03-01", "10:00", 3, cols, QStringLiteral("'GEN', 'V1', NULL, 'U1', 17"));
    mov(4, "SV", "2026-03-02", "10:00", 1, cols, QStringLiteral("'GEN', 'V1', 'L1', 'U1', 16"));
    // Defective pieces change nothing; another warehouse stays out.
    mov(5, "EDF", "2026-03-02", "11:00", 50, cols, QStringLiteral("'GEN', 'V1', 'L1', 'U1', 16"));
    mov(6, "EC", "2026-03-02", "12:00", 8, cols, QStringLiteral("'OTR', 'V1', 'L1', 'U1', 24"));

    // Expected stock for one combination of the four filters; the message on failure prints the
    // four so the case can be found.
    struct Caso
    {
        const char *almacen, *version, *lote, *ubicacion;
        double stock;
    };
    const Caso casos[] = {
        {"GEN", "V1", "Todos", "U1", 16}, {"GEN", "V1", "Todos", "Todas", 16},
        {"GEN", "V1", "L1", "U1", 9},     {"GEN", "V1", "En Blanco", "U1", 3},
        {"GEN", "V1", "", "U1", 3}, // an empty lot with lot control: the movements without lot
        {"", "V1", "L1", "Todas", 17},
    };
    for (const Caso &c : casos) {
        EXPECT_DOUBLE_EQ(almacen->StockArticulo(QStringLiteral("A1"), QLatin1String(c.almacen),
                                                QLatin1String(c.version), QLatin1String(c.lote),
                                                QLatin1String(c.ubicacion)),
                         c.stock)
            << c.almacen << "/" << c.version << "/" << c.lote << "/" << c.ubicacion;
    }
    // Without lot control a lot is ignored: the article's whole stock.
    controles("SI", "NO", "SI", "SI");
    EXPECT_DOUBLE_EQ(almacen->StockArticulo(QStringLiteral("A1"), QString(), QString(),
                                            QStringLiteral("L1"), QString()),
                     24);
}

// An inventory replaces what came before it, but consecutive inventory rows of one day add up as
// parts of a single count: 10 + 5 = 15, without the 40 that entered earlier.
TEST_P(ConsultasStockDb, LosInventariosDeUnDiaSumanYUnMovimientoEntreEllosEmpiezaOtro)
{
    const QString cols = QStringLiteral("CodigoAlmacen, Version, NumeroLote, Ubicacion");
    const QString en = QStringLiteral("'GEN', 'V1', 'L1', NULL");
    controles("SI", "SI", "SI", "NO");
    mov(1, "EC", "2026-03-01", "08:00", 40, cols, en);
    mov(2, "I", "2026-03-05", "08:00", 10, cols, en);
    mov(3, "I", "2026-03-05", "08:00", 5, cols, en);
    mov(4, "EC", "2026-03-06", "08:00", 2, cols, en);
    // Fixes the combination so that the checks differ only in the date bound.
    const auto stock = [this](plat::DateTime Fecha) {
        return almacen->StockArticuloFecha(QStringLiteral("A1"), QStringLiteral("GEN"),
                                           QStringLiteral("V1"), QStringLiteral("L1"), QString(),
                                           Fecha);
    };
    // An empty date sets no bound, so the entry of the next day is included: 10 + 5 + 2 = 17.
    EXPECT_DOUBLE_EQ(stock(plat::DateTime()), 17);
    EXPECT_DOUBLE_EQ(stock(dia(2026, 3, 5)), 15);
    // The last inventory is sought up to the bound: before it, the earlier movements count.
    EXPECT_DOUBLE_EQ(stock(dia(2026, 3, 4)), 40);

    // An exit between the two rows of the count: the second row starts a new count. Rows of one
    // day and time are taken by number.
    ejecutar({QStringLiteral("UPDATE MOVIMTO SET Numero = 9 WHERE Numero = 3")});
    // Number 8 falls between inventory rows 2 and 9, which share its day and time; that is why row
    // 3 was renumbered. The count then restarts at row 9, giving 5 rather than a sum with the 10.
    mov(8, "SV", "2026-03-05", "08:00", 3, cols, en);
    EXPECT_DOUBLE_EQ(stock(dia(2026, 3, 5)), 5);
}

// Reservations are lines of "article;lot" in an order's text field. The CHAR(13) + CHAR(10) puts
// two entries into order 1, so both the first and the last line of a list are tested.
TEST_P(ConsultasStockDb, UnLoteReservadoCoincideConUnaEntradaEntera)
{
    ejecutar({QStringLiteral("INSERT INTO ORDEN (Numero, Situacion, NumerosLoteReservados) "
                             "VALUES (1, 'Abierta', 'B7;1' + CHAR(13) + CHAR(10) + 'A1;11')"),
              QStringLiteral("INSERT INTO ORDEN (Numero, Situacion, NumerosLoteReservados) "
                             "VALUES (2, 'Cerrada', 'A1;12')")});
    EXPECT_TRUE(almacen->EsLoteReservado(QStringLiteral("A1"), QStringLiteral("11")));
    // 'A1;1' is the beginning of the stored 'A1;11'; a plain text search would find it, so the
    // entry has to match to its end.
    EXPECT_FALSE(almacen->EsLoteReservado(QStringLiteral("A1"), QStringLiteral("1")));
    EXPECT_FALSE(almacen->EsLoteReservado(QStringLiteral("A"), QStringLiteral("11")));
    EXPECT_TRUE(almacen->EsLoteReservado(QStringLiteral("B7"), QStringLiteral("1")));
    // The entry exists, but in an order whose state is 'Cerrada', which reserves nothing.
    EXPECT_FALSE(almacen->EsLoteReservado(QStringLiteral("A1"), QStringLiteral("12")));
    EXPECT_FALSE(almacen->EsLoteReservado(QString(), QStringLiteral("11")));
}

// The search returns both the location and the number of the movement it was taken from, and that
// number is what tells an empty location from a lot not found.
TEST_P(ConsultasStockDb, LaUbicacionDeUnLote)
{
    const QString cols = QStringLiteral("NumeroLote, Ubicacion, StockLote, StockUbicacion");
    mov(1, "EC", "2026-03-01", "08:00", 5, cols, QStringLiteral("'L1', 'U1', 5, 5"));
    mov(2, "ET", "2026-03-02", "08:00", 5, cols, QStringLiteral("'L1', 'U2', 10, 5"));
    // An inventory at U2 after the entry with no stock left there: U1 is where it lies.
    mov(3, "I", "2026-03-03", "08:00", 0, cols, QStringLiteral("'L1', 'U2', 5, 0"));
    int numero = -1;
    EXPECT_EQ(almacen->UbicacionLote(QStringLiteral("A1"), QStringLiteral("L1"), numero),
              QStringLiteral("U1"));
    EXPECT_EQ(numero, 1);
    // A lot with stock only in rows without location: the second search.
    mov(4, "EC", "2026-03-01", "08:00", 5, cols, QStringLiteral("'L2', '', 5, 0"));
    // The empty text with number 4 means the lot was found in a row without location; the unknown
    // lot L9 below gives the same text but number 0.
    EXPECT_EQ(almacen->UbicacionLote(QStringLiteral("A1"), QStringLiteral("L2"), numero),
              QString());
    EXPECT_EQ(numero, 4);
    EXPECT_EQ(almacen->UbicacionLote(QStringLiteral("A1"), QStringLiteral("L9"), numero),
              QString());
    EXPECT_EQ(numero, 0);
}

// The four entries give a different winner for each question, and the later rows without expiry
// must not blank the date found.
TEST_P(ConsultasStockDb, CaducidadVersionYUltimoMovimiento)
{
    const QString cols = QStringLiteral("CodigoAlmacen, NumeroLote, Version, FechaCaducidad");
    mov(1, "EC", "2026-03-01", "08:00", 5, cols,
        QStringLiteral("'GEN', 'L1', 'V10', '2027-01-01 00:00:00.000'"));
    // Ties on the day are ordered by time and number.
    mov(3, "EC", "2026-03-02", "08:00", 5, cols,
        QStringLiteral("'GEN', 'L1', 'V2', '2027-03-01 00:00:00.000'"));
    mov(2, "EC", "2026-03-02", "08:00", 5, cols,
        QStringLiteral("'GEN', 'L1', 'V3', '2027-02-01 00:00:00.000'"));
    // The highest number of that day but an hour earlier: time ranks before number, so row 3 still
    // supplies the expiry, 1 March 2027.
    mov(4, "EC", "2026-03-02", "07:00", 5, cols,
        QStringLiteral("'GEN', 'L1', 'V1', '2027-04-01 00:00:00.000'"));
    mov(5, "SV", "2026-03-04", "07:00", 1, cols, QStringLiteral("'OTR', 'L1', 'V1', NULL"));
    mov(6, "I", "2026-03-08", "07:00", 1, cols, QStringLiteral("'GEN', 'L1', 'V1', NULL"));
    mov(7, "R", "2026-03-09", "07:00", 1, cols, QStringLiteral("'GEN', 'L1', 'V1', NULL"));
    EXPECT_EQ(almacen->FechaCaducidadLote(QStringLiteral("A1"), QStringLiteral("L1")),
              dia(2027, 3, 1));
    EXPECT_EQ(almacen->FechaCaducidadLote(QStringLiteral("A1"), QStringLiteral("L9")),
              plat::DateTime());
    // V3 is on row 2, not on the row that gave the expiry. It is the greatest of the versions as
    // text, where V10 sorts below V2.
    EXPECT_EQ(almacen->VersionLote(QStringLiteral("A1"), QStringLiteral("L1")),
              QStringLiteral("V3"));
    // Rows 6 and 7 are later, but types 'I' and 'R' do not count as movements here, so the exit of
    // 4 March is the last. In GEN the answer is 2 March, because that exit belongs to 'OTR'.
    EXPECT_EQ(almacen->FechaUltimoMovimiento(QStringLiteral("A1")), dia(2026, 3, 4));
    EXPECT_EQ(almacen->FechaUltimoMovimientoAlmacen(QStringLiteral("A1"), QStringLiteral("GEN")),
              dia(2026, 3, 2));
    EXPECT_EQ(almacen->FechaUltimoMovimiento(QString()), plat::DateTime());
}

TEST_P(ConsultasStockDb, UnaSentenciaFallidaEsUnErrorNuncaStock0)
{
    mov(1, "EC", "2026-03-01", "08:00", 5, QStringLiteral("NumeroLote, StockLote"),
        QStringLiteral("'L1', 5"));
    // Removing the table makes the queries fail on the server, so an error can be told from an
    // article that really has 0.
    ejecutar({QStringLiteral("DROP TABLE MOVIMTO")});
    EXPECT_THROW(almacen->StockArticulo(QStringLiteral("A1")), plat::sql::SqlError);
    EXPECT_THROW(almacen->StockArticuloFecha(QStringLiteral("A1"), dia(2026, 3, 1)),
                 plat::sql::SqlError);
    int numero = -1;
    // The lot query reports its failure with a message naming the article, so the text is checked
    // as well as the type. Without an exception, ADD_FAILURE marks the test as failed.
    try {
        almacen->StockLote(QStringLiteral("A1"), QStringLiteral("L1"), numero);
        ADD_FAILURE() << "sin error";
    } catch (const plat::Error &error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Error localizando el stock del artículo A1")))
            << error.message().toStdString();
    }
    // The caller's number is 0 even though the call threw, so no old movement number survives a
    // failure.
    EXPECT_EQ(numero, 0);
}

// Without this line the parameterised tests above would have no engine to run on.
INSTANTIATE_FOR_ENGINES(ConsultasStockDb);
