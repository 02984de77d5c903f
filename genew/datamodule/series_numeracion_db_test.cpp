/*
 * Exercises the static routines of DatosSeriesNumeracion against a real database, once for each
 * engine the suite is instantiated with. The fixture creates the tables and fills SERIE with codes
 * and digit counts picked so that ranges nest, lie apart or reach the 32-bit limit. The tests then
 * compare ranges, functions and overlaps with values worked out from those rows. The last test
 * adds a second company's database, because an invoice can be accounted by a company other than
 * the current one.
 */
#include "datamodule/registros_db_test_support.h"
#include "series_numeracion.h"

#include "common/valores_servicios.h"

class SeriesNumeracionDb : public RegistrosDbTest
{
protected:
    // The base set-up runs first because crearTablas and ejecutar work on what it prepares. A skip
    // or a fatal failure inside a called function only leaves that function, so the state is asked
    // for after each step; otherwise the inserts would run without their tables.
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        crearTablas(
            {QStringLiteral("SERIE"), QStringLiteral("FACTURA"), QStringLiteral("PERSONAL")});
        if (HasFatalFailure())
            return;
        // Each row is code, digits, function. Series 1 and 12, both of 4 digits, are the pair that
        // overlaps: 1000-1999 and 1200-1299.
        ejecutar({QStringLiteral("INSERT INTO SERIE VALUES (1, 4, 'Facturas')"),
                  QStringLiteral("INSERT INTO SERIE VALUES (12, 4, 'Abonos')"),
                  QStringLiteral("INSERT INTO SERIE VALUES (2, 4, 'Pedidos')"),
                  QStringLiteral("INSERT INTO SERIE VALUES (13, 6, 'Albaranes')"),
                  QStringLiteral("INSERT INTO SERIE VALUES (5, 11, 'Grande')"),
                  QStringLiteral("INSERT INTO SERIE VALUES (21, 9, 'Ultima')"),
                  QStringLiteral("INSERT INTO SERIE VALUES (14, 10, 'Larga')")});
    }
};
INSTANTIATE_FOR_ENGINES(SeriesNumeracionDb);

TEST_P(SeriesNumeracionDb, RangosDeSeries)
{
    struct Caso
    {
        int codigo;
        int minimo;
        int maximo;
    };
    // A bound is the code padded to its digits: 13 with 6 digits gives 130000 and 139999. Series
    // 14 has 10 digits and still fits, as 1499999999 is below 2147483647.
    const Caso casos[] = {
        {13, 130000, 139999},
        {0, 0, 999999999},
        {77, 77, 77}, // not in SERIE: the code itself
        {5, 0, 0},    // 11 digits do not fit in 32 bits
        {21, 210000000, 219999999},
        {14, 1400000000, 1499999999},
    };
    for (const Caso &caso : casos) {
        // Starting at -1, which no case expects, shows up a bound that GetRangoSerie left unset.
        int minimo = -1;
        int maximo = -1;
        DatosSeriesNumeracion::GetRangoSerie(caso.codigo, minimo, maximo);
        EXPECT_EQ(minimo, caso.minimo) << caso.codigo;
        EXPECT_EQ(maximo, caso.maximo) << caso.codigo;
    }
    EXPECT_EQ(DatosSeriesNumeracion::GetFuncionSerie(12), QStringLiteral("Abonos"));
    // SERIE has no row 99, so the function is empty, where the range of such a code would be the
    // code itself.
    EXPECT_EQ(DatosSeriesNumeracion::GetFuncionSerie(99), QString());
    // The database has no series function: no series, and no message.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerie(1200, QStringLiteral("Abonos")), 0);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(SeriesNumeracionDb, SeriesSolapadas)
{
    // 1000-1999 holds 1200-1299; 130000-139999 and 210000000-219999999 lie apart.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("1")), QStringLiteral("12"));
    // 2000-2999 meets none of the other ranges.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("2")), QString());
    // Overlap holds in both directions: 12 is found from 1 and 1 from 12. The series asked about
    // is not in its own answer.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("12")), QStringLiteral("1"));
    // Compared as numbers: 12 of 5 digits (12000-12999) lies outside 1 of 4 digits; 13 of 4
    // digits (1300-1399) inside.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("12"), 5), QString());
    // The digits given here count, not those in SERIE: series 13 is stored with 6 digits, which
    // would give 130000-139999 and no overlap.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("13"), 4),
              QStringLiteral("1"));
    // Without a row in SERIE there are no digits to build a range from.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("99")), QString());
    // The quotes belong to the code that is asked for; no series has that code, so the answer is
    // empty as for 99.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("1' OR '1'='1")), QString());
    // The bounds take at most nine digits after the code: 1 of 12 digits reads as
    // 1000000000-1999999999, which holds 14 of 10 digits (1400000000-1499999999); padded to 12
    // digits it would pass 32 bits and read as 0 to 0, where only 5 (whose bounds do not fit)
    // would lie.
    EXPECT_EQ(DatosSeriesNumeracion::GetSerieSolapada(QStringLiteral("1"), 12),
              QStringLiteral("14"));
}

TEST_P(SeriesNumeracionDb, EmpresaContableYOperarioDeCalendarios)
{
    // The same number 3 goes into EmpresaContable of invoice 2 below, which leads
    // GetDatosEmpresaContable to this catalogue.
    const QString otra = empresa(3);
    // A connection of its own, opened on master because the other catalogue does not exist until
    // createCatalog; db stays on the current company's.
    auto enOtra = connect(QStringLiteral("master"));
    enOtra->open();
    enOtra->createCatalog(otra);
    enOtra->useCatalog(otra);
    enOtra->execute(QStringLiteral("CREATE TABLE PARAGENE (CIF VARCHAR(30) NULL, RazonSocial "
                                   "VARCHAR(40) NULL)"));
    // Several rows, values holding "|" and line breaks: the first row, each value whole.
    enOtra->execute(QStringLiteral("INSERT INTO PARAGENE VALUES ('B|123', 'Otra|Empresa')"));
    enOtra->execute(QStringLiteral("INSERT INTO PARAGENE VALUES ('X', 'Y')"));
    crearTablas({QStringLiteral("PARAGENE")});
    // Leaves A1 as the only row, so that the first row of PARAGENE is known.
    db->execute(QStringLiteral("DELETE FROM PARAGENE"));
    db->execute(QStringLiteral("INSERT INTO PARAGENE (CIF, RazonSocial) VALUES ('A1', 'Mia')"));
    // Invoice 1 names company 0, meaning no other company; invoice 2 names company 3. Of the
    // operators, only 11 has an attendance code of its own.
    ejecutar({QStringLiteral("INSERT INTO FACTURA (NumeroFactura, EmpresaContable) VALUES (1, 0)"),
              QStringLiteral("INSERT INTO FACTURA (NumeroFactura, EmpresaContable) VALUES (2, 3)"),
              QStringLiteral("INSERT INTO PERSONAL (CodigoOperario, Nombre, "
                             "CodigoOperarioPresencia) VALUES (10, 'Ana', 0)"),
              QStringLiteral("INSERT INTO PERSONAL (CodigoOperario, Nombre, "
                             "CodigoOperarioPresencia) VALUES (11, 'Luis', 40)")});
    // Must be set before the calls: company 3 counts as another company only against the current
    // one.
    Servicios().EmpresaActual = 1;
    EXPECT_EQ(DatosSeriesNumeracion::GetDatosEmpresaContable(1),
              QStringLiteral("CIF=A1\r\nRazonSocial=Mia"));
    // Invoice 9 does not exist and falls back to the current company.
    EXPECT_EQ(DatosSeriesNumeracion::GetDatosEmpresaContable(9),
              QStringLiteral("CIF=A1\r\nRazonSocial=Mia"));
    EXPECT_EQ(DatosSeriesNumeracion::GetDatosEmpresaContable(2),
              QStringLiteral("CIF=B|123\r\nRazonSocial=Otra|Empresa"));
    // An attendance code of 0 counts as none, so 10 stays 10, while 11 becomes 40. Operator 12 has
    // no row and is given back unchanged.
    EXPECT_EQ(DatosSeriesNumeracion::CodigoOperarioCalendarios(10), 10);
    EXPECT_EQ(DatosSeriesNumeracion::CodigoOperarioCalendarios(11), 40);
    EXPECT_EQ(DatosSeriesNumeracion::CodigoOperarioCalendarios(12), 12);
}
