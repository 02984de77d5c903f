// Article codes, EAN check digits, traceability, lot proposals and the lots of a work order, on
// each engine.
#include "almacen_db_test_support.h"

#include "base/scripted_presenter.h"
#include "testing/test_support.h"

// Checks the warehouse module's lookups of codes, lots and versions by seeding rows, calling the
// method through almacen and comparing the result with an exact expected text. The fixture first
// lets its base prepare the database, then creates the further tables that the seeded statements
// name. Most tests follow one path: ejecutar and mov fill the tables, a table of cases lists
// inputs and expected outputs, and a loop runs them. Where a method talks to the user, a scripted
// presenter supplies the answers and records the messages. Since the expected texts are compared
// whole, separators, order and line ends are part of what is checked.
class CodigosLotesDb : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the loop below uses form() and the database that the base
        // prepares.
        AlmacenDbTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp. Without
        // this check the loop would go on to create tables with nothing prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla :
             {"CLIEARTI", "PROVARTI", "CLIENTE", "PROVEEDR", "LALBARAN", "ORDENF"}) {
            // ASSERT_TRUE leaves SetUp at the first table that fails, and the test body is then
            // not run.
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
    }
};

TEST_P(CodigosLotesDb, CualquierCodigoLlevaAlArticulo)
{
    // The UPDATE has no WHERE, so it must run before the inserts: run after them, it would
    // overwrite the EAN of B2 and the NumeroPlano of C1. The rows are built to collide: A1 carries
    // 'B2' as its EAN, and 'COMUN' and 'SU-X' each lead to two articles.
    ejecutar({QStringLiteral("UPDATE ARTICULO SET CodigoEAN = 'B2', NumeroPlano = 'PL-1'"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, CodigoAlternativo, CodigoEAN) VALUES "
                             "('B2', 'ALT', '8410000000001')"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, CodigoAlternativo) VALUES ('C3', "
                             "'COMUN')"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, NumeroPlano) VALUES ('C1', 'COMUN')"),
              QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (5, 'Cinco')"),
              QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, "
                             "CodigoAlternativo) VALUES (5, 'B2', 'SU-B')"),
              QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, "
                             "CodigoAlternativo) VALUES (5, 'C3', 'SU-X')"),
              QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, "
                             "CodigoAlternativo) VALUES (5, 'A1', 'SU-X')"),
              QStringLiteral("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, "
                             "CodigoAlternativo) VALUES (9, 'C1', 'PR-1')")});
    struct Caso
    {
        int tercero; // 0: own codes; 5: customer 5; -9: supplier 9
        const char *codigo;
        bool existe;
        const char *articulo;
        bool aviso; // several articles share the code
    };
    // Where two articles share a code, the lower article code is expected, whatever the order of
    // insertion: COMUN gives C1 although C3 was inserted first, and SU-X gives A1 for the same
    // reason. Text with quotes in it is looked up like another code and matches nothing. The last
    // case shows that a customer's code is not found through a supplier.
    const Caso casos[] = {
        {0, "B2", true, "B2", false}, // own code before another article's EAN
        {0, "ALT", true, "B2", false},          {0, "8410000000001", true, "B2", false},
        {0, "PL-1", true, "A1", false},         {0, "COMUN", true, "C1", true},
        {0, "NADA", false, "", false},          {0, "", false, "", false},
        {0, "A1' OR '1'='1", false, "", false}, {5, "SU-B", true, "B2", false},
        {5, "SU-X", true, "A1", true},          {5, "C3", true, "C3", false},
        {5, "ALT", true, "B2", false}, // not the customer's: the article's own codes
        {5, "NADA", false, "", false},          {-9, "PR-1", true, "C1", false},
        {-9, "SU-B", false, "", false},
    };
    for (const Caso &c : casos) {
        // A new presenter for each case starts the count of messages at zero.
        plat::ScopedScriptedPresenter presentador;
        // The output starts with a value so that a failed lookup is seen to clear it: the cases
        // that find nothing expect an empty article, not "previo".
        QString articulo = QStringLiteral("previo");
        const QString codigo = QString::fromLatin1(c.codigo);
        // The sign of tercero picks the method, and -9 is passed on as supplier 9.
        const bool existe =
            c.tercero == 0  ? almacen->ExisteCodigoArticulo(codigo, articulo)
            : c.tercero > 0 ? almacen->ExisteCodigoClienteArticulo(c.tercero, codigo, articulo)
                            : almacen->ExisteCodigoProveedorArticulo(-c.tercero, codigo, articulo);
        EXPECT_EQ(existe, c.existe) << c.codigo;
        EXPECT_EQ(articulo, QString::fromLatin1(c.articulo)) << c.codigo;
        // A shared code gives exactly one message and still returns an article. A code that is not
        // found gives none.
        EXPECT_EQ(presentador->texts().size(), c.aviso ? 1 : 0) << c.codigo;
    }

    // Customer 0: the customer is asked for, then the article when no code is given.
    {
        plat::ScopedScriptedPresenter presentador;
        // The answers are taken in the order they are queued, so the customer must come before the
        // article code.
        presentador->answerPrompt(QStringLiteral("5"));
        presentador->answerPrompt(QStringLiteral("SU-B"));
        QString articulo;
        EXPECT_TRUE(almacen->ExisteCodigoClienteArticulo(0, QString(), articulo));
        EXPECT_EQ(articulo, QStringLiteral("B2"));
    }
    {
        plat::ScopedScriptedPresenter presentador;
        // No answer to the customer prompt ends the lookup with false, even though SU-B is a valid
        // code of customer 5.
        presentador->answerPrompt(std::nullopt);
        QString articulo;
        EXPECT_FALSE(almacen->ExisteCodigoClienteArticulo(0, QStringLiteral("SU-B"), articulo));
    }
    {
        plat::ScopedScriptedPresenter presentador;
        // Customer 77 has no row in CLIENTE, so the lookup stops at the customer and the code is
        // not resolved.
        presentador->answerPrompt(QStringLiteral("77"));
        QString articulo;
        EXPECT_FALSE(almacen->ExisteCodigoClienteArticulo(0, QStringLiteral("SU-B"), articulo));
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                  QStringList{QStringLiteral("No existe el cliente 77")});
    }
}

TEST_P(CodigosLotesDb, ElDigitoDeControlEAN13)
{
    struct Caso
    {
        const char *antiguo;
        bool ok;
        const char *nuevo;
    };
    // The first twelve digits are weighted 1, 3, 1, 3 and so on, and the check digit brings the
    // sum to a multiple of ten. For 400638133393 the odd places add up to 20 and the even ones to
    // 23, so 20 + 3 * 23 = 89 and the digit is 1. For 841000000000 the sum is 8 + 12 + 1 = 21,
    // which gives 9. A sum of 0 gives 0, not 10.
    const Caso casos[] = {
        {"4006381333931", true, "4006381333931"}, // valid
        {"4006381333930", true, "4006381333931"}, // wrong check digit corrected
        {"400638133393", true, "4006381333931"},  // 12 digits
        {"8410000000000", true, "8410000000009"}, {"0000000000000", true, "0000000000000"},
        {"40063813339", false, "sin cambio"}, // 11 digits
        {"40063813339312", false, "sin cambio"},  {"40063813A3931", false, "sin cambio"},
        {"400638133393X", true, "4006381333931"}, // the last character is replaced
    };
    for (const Caso &c : casos) {
        // On failure the output must keep its earlier value, unlike the article lookups above,
        // which clear it.
        QString nuevo = QStringLiteral("sin cambio");
        EXPECT_EQ(TMDAlmacen::CodigoEAN(QString::fromLatin1(c.antiguo), nuevo), c.ok) << c.antiguo;
        EXPECT_EQ(nuevo, QString::fromLatin1(c.nuevo)) << c.antiguo;
    }
}

TEST_P(CodigosLotesDb, LaTrazabilidadDeMovimientosYLotes)
{
    ejecutar({
        QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, NumeroAlbaran) VALUES (10, 'ALB-7')"),
        QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, Destino, NumeroPedido, "
                       "LineaPedido) VALUES (10, 1, 'Obra Norte', 300, 2)"),
        QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea) VALUES (10, 2)"),
        QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura, "
                       "NumeroRegistro, LineaRegistro) VALUES (20, 1, 900, 40, 3)"),
        QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                       "LineaRegistro) VALUES (20, 2, 41, 1)"),
        QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura) VALUES (20, "
                       "3, 901)"),
        QStringLiteral("INSERT INTO ORDEN (Numero, NumeroPedido) VALUES (50, 'P-50')"),
        QStringLiteral("INSERT INTO ORDEN (Numero) VALUES (51)"),
        QStringLiteral("INSERT INTO ORDENF (NumeroOrden, NumeroPedido) VALUES (51, 'PF-51')"),
    });
    // What NumeroDocumento refers to depends on the movement type: 10 is a receipt for EC, 20 a
    // delivery note for SV and 50 an order for EOF.
    const QString cols = QStringLiteral("NumeroDocumento, LineaDocumento, NumeroLote, Version");
    mov(1, "EC", "2026-01-01", "08:00", 5, cols, QStringLiteral("10, 1, 'L1', ''"));
    mov(2, "EC", "2026-01-02", "08:00", 5, cols, QStringLiteral("10, 2, 'L1', ''"));
    mov(3, "SV", "2026-01-03", "08:00", 1, cols, QStringLiteral("20, 1, 'L1', ''"));
    // A NULL version must count as the empty one: this movement appears as AL:20/2 in the list for
    // version "".
    mov(4, "EDV", "2026-01-04", "08:00", 1, cols, QStringLiteral("20, 2, 'L1', NULL"));
    mov(5, "SV", "2026-01-05", "08:00", 1, cols, QStringLiteral("20, 3, 'L1', 'V2'"));
    mov(6, "EOF", "2026-01-06", "08:00", 4, cols, QStringLiteral("50, 0, 'L1', ''"));
    mov(7, "SOF", "2026-01-07", "08:00", 4, cols, QStringLiteral("51, 0, 'L1', ''"));
    mov(8, "EDE", "2026-01-08", "08:00", 4, cols, QStringLiteral("52, 0, 'L1', ''"));
    mov(9, "SDC", "2026-01-09", "08:00", 1, cols, QStringLiteral("10, 1, 'L1', ''"));
    // Same document and line as movement 1, but this type gives an empty text, so the type decides
    // and not the existence of the receipt.
    mov(10, "EI", "2026-01-10", "08:00", 1, cols, QStringLiteral("10, 1, 'L1', ''"));
    mov(11, "SV", "2026-01-11", "08:00", 1, cols, QStringLiteral("20, 1, 'L1', ''"));
    const std::pair<int, const char *> movimientos[] = {
        {1, "Destino:Obra Norte, N.Ped:300/2, N.Alb:ALB-7"},
        {2, "N.Alb:ALB-7"}, // a receipt without order still names its delivery note
        {3, "Fra:900, Reg.Ped:40/3"},
        {4, "Reg.Ped:41/1"},
        {5, "Fra:901"},
        {6, "Reg.Ped:P-50"},
        {7, "Reg.Ped:PF-51"}, // the order has none: the manufacturing order's
        {8, ""},
        {9, "Destino:Obra Norte, N.Ped:300/2, N.Alb:ALB-7"},
        {10, ""},
        {99, ""},
    };
    for (auto [numero, texto] : movimientos)
        EXPECT_EQ(almacen->TrazabilidadMovimiento(numero), QString::fromUtf8(texto)) << numero;

    struct Caso
    {
        const char *version;
        const char *lote;
        const char *referencias;
    };
    // Movement 11 repeats 20/1 with the type of movement 3 and adds no line, while 10/1 is listed
    // again at the end, after movements of other types on it. Orders 51 and 52 do not appear.
    // Movement 5 is listed under V2 only.
    const Caso lotes[] = {
        {"", "L1", "RE:10/1\r\nRE:10/2\r\nAL:20/1\r\nAL:20/2\r\nOF:50\r\nRE:10/1\r\n"},
        {"V2", "L1", "AL:20/3\r\n"},
        {"", "L9", ""},
    };
    for (const Caso &c : lotes)
        EXPECT_EQ(almacen->TrazabilidadArticulo(QStringLiteral("A1"),
                                                QString::fromLatin1(c.version),
                                                QString::fromLatin1(c.lote)),
                  QString::fromLatin1(c.referencias))
            << c.version << " " << c.lote;
}

TEST_P(CodigosLotesDb, LosLotesPropuestosCubrenLaCantidadCadaLoteUnaVez)
{
    // With a factor of 2, a stock of 5 is proposed as 2,5 when the unit is "Compra". The open
    // order reserves lots R1 and RD of A1, one pair per line.
    ejecutar({QStringLiteral("UPDATE ARTICULO SET UnidadAlternativaCompra = 'CAJ', "
                             "FactorConversionCompra = 2"),
              QStringLiteral("INSERT INTO ORDEN (Numero, Situacion, NumerosLoteReservados) "
                             "VALUES (1, 'Abierta', 'A1;R1\r\nA1;RD')")});
    const QString cols = QStringLiteral("CodigoAlmacen, NumeroLote, StockLote, FechaCaducidad");
    mov(1, "EC", "2026-01-01", "08:00", 5, cols, QStringLiteral("'GEN', 'L1', 5, NULL"));
    mov(2, "EC", "2026-01-02", "08:00", 4, cols,
        QStringLiteral("'GEN', 'L2', 4, '2026-06-01 00:00:00.000'"));
    mov(3, "EC", "2026-01-03", "08:00", 10, cols,
        QStringLiteral("'GEN', 'L3', 10, '2026-09-01 00:00:00.000'"));
    mov(4, "EC", "2026-01-04", "08:00", 6, cols,
        QStringLiteral("'GEN', '1', 6, '2026-12-01 00:00:00.000'"));
    // R1 has the earliest expiry of the dated lots, so its absence from a proposal can only come
    // from the reservation.
    mov(5, "EC", "2026-01-05", "08:00", 3, cols,
        QStringLiteral("'GEN', 'R1', 3, '2026-02-01 00:00:00.000'"));
    mov(6, "EC", "2026-01-06", "08:00", 2, cols, QStringLiteral("'GEN', 'RD', 2, NULL"));
    // The text "11;" contains "1;", so a plain search for lot 1 in what is already proposed would
    // find it by mistake.
    mov(7, "EC", "2026-01-07", "08:00", 7, cols,
        QStringLiteral("'GEN', '11', 7, '2026-12-02 00:00:00.000'"));
    // Lot L2 also has stock in another warehouse, with a later movement. The proposals for GEN
    // must still show 4 for it, not 7.
    mov(8, "EC", "2026-01-07", "08:00", 7, cols,
        QStringLiteral("'OTR', 'L2', 7, '2026-12-02 00:00:00.000'"));

    struct Caso
    {
        const char *porDefecto;
        double cantidad;
        const char *unidad;
        const char *propuesta;
    };
    // Each line holds lot, quantity, expiry and warehouse. In the first case 12 is covered by 2,5
    // + 2 + 5, and the 2,5 still needed is taken from lot 1, which has 3. A quantity of 0 sets no
    // limit and lists the whole stock, with the repeated L1 once. For 40 the lots give only 32, so
    // a last line without a lot carries the other 8.
    const Caso casos[] = {
        {"L1", 12, "Compra",
         "L1;2,5;;GEN;\r\nL2;2;01/06/2026;GEN;\r\nL3;5;01/09/2026;GEN;\r\n1;2,5;01/12/2026;GEN;"},
        {"L1", 12, "", "L1;5;;GEN;\r\nL2;4;01/06/2026;GEN;\r\nL3;3;01/09/2026;GEN;"},
        // A reserved lot found by the search goes only to a sale; a reserved default lot never.
        {"RD", 9, "", "L1;5;;GEN;\r\nL2;4;01/06/2026;GEN;"},
        {"RD", 9, "Venta", "L1;5;;GEN;\r\nR1;3;01/02/2026;GEN;\r\nL2;1;01/06/2026;GEN;"},
        // Lot "11" proposed first does not hide lot "1".
        {"11\r\nL1\r\nL1", 0, "",
         "11;7;;GEN;\r\nL1;5;;GEN;\r\nL2;4;01/06/2026;GEN;\r\nL3;10;01/09/2026;GEN;\r\n"
         "1;6;01/12/2026;GEN;"},
        // Lots without expiry come first, as the database orders them.
        {"", 40, "",
         "L1;5;;GEN;\r\nL2;4;01/06/2026;GEN;\r\nL3;10;01/09/2026;GEN;\r\n"
         "1;6;01/12/2026;GEN;\r\n11;7;02/12/2026;GEN;\r\n;8;;GEN"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(almacen->ListaNumerosLote(QStringLiteral("GEN"), QStringLiteral("A1"),
                                            QString::fromLatin1(c.porDefecto), c.cantidad,
                                            QString::fromLatin1(c.unidad)),
                  QString::fromLatin1(c.propuesta))
            << c.porDefecto << " " << c.cantidad << " " << c.unidad;
    // An article without lots gives an empty text, not a line with the 5 that could not be
    // covered.
    EXPECT_EQ(almacen->ListaNumerosLote(QStringLiteral("GEN"), QStringLiteral("NADA"), QString(), 5,
                                        QString()),
              QString());
}

TEST_P(CodigosLotesDb, LosLotesDeUnaOrdenYLasVersiones)
{
    const QString cols = QStringLiteral("NumeroDocumento, LineaDocumento, NumeroLote");
    // The lines are inserted out of order: the result must follow the line number, keep L2 twice
    // because two entries hold it, and leave out the SOF movement and order 51.
    mov(1, "EOF", "2026-01-01", "08:00", 1, cols, QStringLiteral("50, 2, 'L2'"));
    mov(2, "EOF", "2026-01-01", "08:00", 1, cols, QStringLiteral("50, 1, 'L1'"));
    mov(3, "SOF", "2026-01-01", "08:00", 1, cols, QStringLiteral("50, 1, 'LX'"));
    mov(4, "EOF", "2026-01-02", "08:00", 1, cols, QStringLiteral("50, 2, 'L2'"));
    mov(5, "EOF", "2026-01-02", "08:00", 1, cols, QStringLiteral("51, 1, 'L9'"));
    EXPECT_EQ(almacen->ListaNumerosLoteOF(50), QStringLiteral("L1\r\nL2\r\nL2"));
    EXPECT_EQ(almacen->ListaNumerosLoteOF(0), QString());
    EXPECT_EQ(almacen->ListaNumerosLoteOF(52), QString());

    // The current version B is also among the others, and there are two spaces before C. The list
    // must hold B once and no empty entry.
    ejecutar({QStringLiteral("UPDATE ARTICULO SET Version = 'B', OtrasVersiones = 'A B  C'")});
    EXPECT_EQ(almacen->VersionActual(QStringLiteral("A1")), QStringLiteral("B"));
    EXPECT_EQ(almacen->VersionActual(QStringLiteral("NADA")), QString());
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("A1")), QStringLiteral("A\r\nB\r\nC\r\n"));
}

// TEST_P bodies run only through an instantiation, so without this line no test of the fixture
// would be run.
INSTANTIATE_FOR_ENGINES(CodigosLotesDb);
