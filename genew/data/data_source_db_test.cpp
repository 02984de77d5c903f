/*
 * Checks on each engine that detail tables follow the current row of their master, and that
 * errors, messages and state changes reach the form only when they should. The fixture fills three
 * tables and builds one form with a master, its data source and one detail; a test adds further
 * tables or sources to that form. Handlers have to be set before LoadedAll, because Loaded saves
 * the form's handlers and puts the data source's own in front. After that, moving the master
 * drives everything, and the tests read the detail's Range, its rows or counters in the handlers.
 */
#include "data/data_db_test_support.h"
#include "data/data_source.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

#include <functional>
#include <vector>

namespace {

// With three lines for each order, LINEA holds 60 rows.
constexpr int kMaestroFilas = 20;

// The lines of the detail table held now, as their Orden values.
std::vector<int> maestroOrdenes(TOKTTable &detalle)
{
    std::vector<int> ordenes;
    // Walks the detail from its first row and leaves its cursor at the end. Repeated values are
    // kept, so three lines of order 2 give {2, 2, 2}.
    for (detalle.First(); !detalle.Eof(); detalle.Next())
        ordenes.push_back(detalle.FieldByName(QStringLiteral("Orden"))->AsInteger());
    return ordenes;
}

// A grid that shows nothing and only counts the scroll bar adjustments the data source asks for.
class MaestroRejilla : public RejillaTabla
{
public:
    bool Mostrandose() const override { return false; }
    int FilasVisibles() const override { return 0; }
    bool MultiSeleccion() const override { return false; }
    void AjustarBarraDesplazamiento() override { ++ajustes; }
    int ajustes = 0;
};

} // namespace

// Master/detail through TOKTDataSource: a form owns a master table, its data source and detail
// tables; the detail tables follow the master's current row.
class MaestroDetalleDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList sentencias = {
            QStringLiteral("CREATE TABLE ORDEN (Numero INT DEFAULT 0, A INT NULL, B INT NULL, "
                           "C INT NULL, D INT NULL, E INT NULL, F INT NULL, G INT NULL, "
                           "CONSTRAINT ORDEN_Clave1 PRIMARY KEY (Numero))"),
            QStringLiteral("CREATE TABLE LINEA (Orden INT DEFAULT 0, Linea INT DEFAULT 0, "
                           "Texto VARCHAR(20) NULL, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Orden, "
                           "Linea))"),
            QStringLiteral("CREATE TABLE SEIS (A INT DEFAULT 0, B INT DEFAULT 0, C INT DEFAULT 0, "
                           "D INT DEFAULT 0, E INT DEFAULT 0, F INT DEFAULT 0, N INT DEFAULT 0, "
                           "CONSTRAINT SEIS_Clave1 PRIMARY KEY (A, B, C, D, E, F, N))"),
        };
        for (int numero = 1; numero <= kMaestroFilas; ++numero) {
            // A..F: the same value, 1 or 2; G: the number.
            const int v = numero % 2 + 1;
            // Each arg call replaces every occurrence of its marker, so order 1 becomes (1, 2, 2,
            // 2, 2, 2, 2, 1) and order 2 becomes (2, 1, 1, 1, 1, 1, 1, 2).
            sentencias << QStringLiteral("INSERT INTO ORDEN VALUES (%1, %2, %2, %2, %2, %2, %2, "
                                         "%1)")
                              .arg(numero)
                              .arg(v);
            for (int linea = 1; linea <= 3; ++linea) {
                sentencias << QStringLiteral("INSERT INTO LINEA (Orden, Linea, Texto) VALUES "
                                             "(%1, %2, 'L%1.%2')")
                                  .arg(numero)
                                  .arg(linea);
            }
        }
        for (int n = 1; n <= 4; ++n) {
            // Twelve rows in three groups of four. The last group differs from the second in F
            // alone, so a range that dropped its sixth field would find eight rows instead of
            // four.
            sentencias << QStringLiteral("INSERT INTO SEIS VALUES (1, 1, 1, 1, 1, 1, %1)").arg(n)
                       << QStringLiteral("INSERT INTO SEIS VALUES (2, 2, 2, 2, 2, 2, %1)").arg(n)
                       << QStringLiteral("INSERT INTO SEIS VALUES (2, 2, 2, 2, 2, 1, %1)").arg(n);
        }
        ejecutar(sentencias);

        maestro = tabla(QStringLiteral("maestro"), QStringLiteral("ORDEN"));
        fuente = new TOKTDataSource(&formulario);
        fuente->SetName(QStringLiteral("fuente"));
        fuente->SetDataSet(maestro);
        // LoadedAll is left to the tests, which may first add handlers and tables; one of them
        // works without it on purpose.
        detalle =
            detalleDe(QStringLiteral("detalle"), QStringLiteral("LINEA"), QStringLiteral("Numero"));
    }

    TOKTTable *tabla(const QString &nombre, const QString &tablaBD,
                     plat::Component *propietario = nullptr)
    {
        auto *t = new TOKTTable(propietario ? propietario : &formulario);
        t->SetName(nombre);
        t->SetDatabaseName(QStringLiteral("OKTPDX"));
        t->SetTableName(tablaBD);
        return t;
    }

    TOKTTable *detalleDe(const QString &nombre, const QString &tablaBD, const QString &campos,
                         plat::Component *propietario = nullptr)
    {
        TOKTTable *t = tabla(nombre, tablaBD, propietario);
        // The fields go in before the source: aplicarMaestro returns without a range when there
        // are none, so a refresh made on setting the source needs them in place.
        t->SetMasterFields(campos);
        t->SetMasterSource(fuente);
        return t;
    }

    int numeroMaestro() { return maestro->FieldByName(QStringLiteral("Numero"))->AsInteger(); }

    plat::Component formulario;
    TOKTTable *maestro = nullptr;
    TOKTDataSource *fuente = nullptr;
    TOKTTable *detalle = nullptr;
};
INSTANTIATE_FOR_ENGINES(MaestroDetalleDb);

TEST_P(MaestroDetalleDb, ElDetalleSigueAlMaestro)
{
    int cambios = 0;
    // Set before LoadedAll, so that Loaded stores it and cambioDatos calls it after the details
    // are handled.
    fuente->SetOnDataChange([&cambios](plat::DataSource &, plat::Field *) { ++cambios; });
    // A detail on another form is not the data source's concern.
    plat::Component otroFormulario;
    // It names fuente as its master, but cambioDatos walks only the components of fuente's owner
    // and so does not reach it.
    TOKTTable *ajeno = detalleDe(QStringLiteral("ajeno"), QStringLiteral("LINEA"),
                                 QStringLiteral("Numero"), &otroFormulario);
    MaestroRejilla rejilla;
    fuente->MyGrid = &rejilla;
    formulario.LoadedAll();

    // Asked to open while its master is closed: it waits, and opens with the master.
    detalle->SetActive(true);
    EXPECT_TRUE(detalle->Active());
    // The qualified call asks the base class whether the data set is really open, while the
    // table's own Active above already answers for the request.
    EXPECT_FALSE(detalle->plat::DataSet::Active());
    maestro->Open();
    ajeno->Open();
    EXPECT_EQ(maestro->MyDataSource, fuente);
    ASSERT_TRUE(detalle->plat::DataSet::Active());
    // The value comes from the master's Numero, but the range names Orden, the first key column of
    // LINEA: fields are matched to the key by position, not by name.
    EXPECT_EQ(detalle->Range(), QStringLiteral("(Orden = '1')"));
    EXPECT_TRUE(detalle->ModoTablaCompleta()); // a master's range loads all its rows
    EXPECT_EQ(maestroOrdenes(*detalle), (std::vector<int>{1, 1, 1}));
    EXPECT_GT(cambios, 0); // the form's own handler still runs
    EXPECT_GT(rejilla.ajustes, 0);

    maestro->Next();
    EXPECT_EQ(maestroOrdenes(*detalle), (std::vector<int>{2, 2, 2}));
    ASSERT_TRUE(maestro->FindKey({15}));
    EXPECT_EQ(maestroOrdenes(*detalle), (std::vector<int>{15, 15, 15}));
    maestro->Last();
    EXPECT_EQ(maestroOrdenes(*detalle), (std::vector<int>{20, 20, 20}));
    // A master with no row: the detail shows the rows of an empty key, none.
    ejecutar({QStringLiteral("DELETE FROM ORDEN")});
    // The rows were deleted on the test's own connection, so the master is reopened to see it. Its
    // lines remain in LINEA, and the detail is empty only because of the range on an empty key.
    maestro->Close();
    maestro->Open();
    EXPECT_TRUE(detalle->IsEmpty());

    EXPECT_TRUE(ajeno->Range().isEmpty());
    // A table that followed the master would hold three rows or none. The 50 is also below the 60
    // rows of LINEA, so it is not a count of the whole table.
    EXPECT_EQ(ajeno->RecordCount(), 50);
}

TEST_P(MaestroDetalleDb, SoloLosCamposQueElDetalleSigue)
{
    TOKTTable *porA =
        detalleDe(QStringLiteral("porA"), QStringLiteral("LINEA"), QStringLiteral("A"));
    int cambios = 0;
    fuente->SetOnDataChange([&cambios](plat::DataSource &, plat::Field *) { ++cambios; });
    formulario.LoadedAll();
    maestro->Open();
    int lecturasDetalle = 0;
    int lecturasPorA = 0;
    // Counts the reads of each detail, which shows a refresh even when the rows come out the same.
    detalle->ADOQueryAux().SetBeforeOpen([&](plat::DataSet &) { ++lecturasDetalle; });
    porA->ADOQueryAux().SetBeforeOpen([&](plat::DataSet &) { ++lecturasPorA; });
    detalle->Open();
    porA->Open();

    // Editing a field that one detail follows refreshes that one alone.
    maestro->Edit();
    // Zeroed after Edit, so that only the field assignment below is counted.
    lecturasDetalle = lecturasPorA = 0;
    // Order 1 already has 2 in A, yet the assignment still counts as a change. It carries the
    // field A, which is in porA's MasterFields but not in detalle's.
    maestro->FieldByName(QStringLiteral("A"))->SetValue(2);
    EXPECT_EQ(lecturasDetalle, 0);
    EXPECT_EQ(lecturasPorA, 1);
    EXPECT_EQ(porA->Range(), QStringLiteral("(Orden = '2')"));
    // A change of the whole row refreshes every detail.
    maestro->Cancel();
    // Cancel reports a change with no field, which passes the field filter for both details:
    // detalle goes from 0 to 1 and porA from 1 to 2.
    EXPECT_EQ(lecturasDetalle, 1);
    EXPECT_EQ(lecturasPorA, 2);
    EXPECT_EQ(porA->Range(), QStringLiteral("(Orden = '2')")); // numero 1: A is 2

    // While a table restores its display widths, no detail follows; the form's handler runs.
    cambios = 0;
    fuente->AsignandoDisplayWidth = true;
    maestro->Next();
    // Still 1: the master is on order 2, but the detail keeps the rows of order 1.
    EXPECT_EQ(lecturasDetalle, 1);
    EXPECT_GT(cambios, 0);
    fuente->AsignandoDisplayWidth = false;
    maestro->Next();
    EXPECT_EQ(lecturasDetalle, 2);
    // The detail goes straight from order 1 to order 3, since the move to order 2 was made under
    // the flag.
    EXPECT_EQ(maestroOrdenes(*detalle), (std::vector<int>{3, 3, 3}));
}

TEST_P(MaestroDetalleDb, HastaSeisCamposDelMaestro)
{
    TOKTTable *seis =
        detalleDe(QStringLiteral("seis"), QStringLiteral("SEIS"), QStringLiteral("A;B;C;D;E;F"));
    TOKTTable *siete =
        detalleDe(QStringLiteral("siete"), QStringLiteral("SEIS"), QStringLiteral("A;B;C;D;E;F;G"));
    formulario.LoadedAll();
    maestro->Open();
    seis->Open();
    siete->Open();
    // The master is on order 1, whose A to F are all 2, and four SEIS rows have that key.
    EXPECT_EQ(seis->Range(), QStringLiteral("(A = '2') AND (B = '2') AND (C = '2') AND (D = '2') "
                                            "AND (E = '2') AND (F = '2')"));
    EXPECT_EQ(seis->RecordCount(), 4);
    // The limit is tested before any value is read, so the seventh field leaves this table with no
    // range at all and its twelve rows in view, rather than with a range on the first six.
    EXPECT_TRUE(siete->Range().isEmpty());
    EXPECT_EQ(siete->RecordCount(), 12);
    EXPECT_TRUE(presentador->texts().contains(
        QStringLiteral("Error en el evento OnDataChange de fuente. Número de campos "
                       "MasterFields excesivo (>6) en siete")));
}

TEST_P(MaestroDetalleDb, UnFalloEnUnDetalleNoDetieneALosDemasYRespetaElSilencio)
{
    // A field the master lacks: two messages for that detail; the next is still handled.
    TOKTTable *roto =
        detalleDe(QStringLiteral("roto"), QStringLiteral("LINEA"), QStringLiteral("Falta"));
    // Details are handled in component order, so this one has to be created after the broken one
    // to show that the loop goes on.
    TOKTTable *despues =
        detalleDe(QStringLiteral("despues"), QStringLiteral("LINEA"), QStringLiteral("Numero"));
    formulario.LoadedAll();
    roto->SetActive(true);
    despues->SetActive(true);
    maestro->Open();
    EXPECT_EQ(maestroOrdenes(*despues), (std::vector<int>{1, 1, 1}));
    // The flag is lowered after a failure too; otherwise the table would go on as if a range were
    // being applied.
    EXPECT_FALSE(roto->AplicandoMasterDetail);
    const QStringList textos = presentador->texts();
    // A lower bound, as the messages may come more than once while the tables open; the first two
    // are the pair checked below.
    ASSERT_GE(textos.size(), 2);
    EXPECT_TRUE(textos.at(0).startsWith(
        QStringLiteral("Error en el evento OnDataChange de fuente. Error aplicando SetRange "
                       "(Master/Detail) en roto\r\n")));
    EXPECT_TRUE(textos.at(0).contains(QStringLiteral("Falta")));
    // The first message is a heading, a line break and the error text; the second is that text
    // alone. Cutting the first at its first line break must give the second.
    EXPECT_EQ(textos.at(0).section(QStringLiteral("\r\n"), 1), textos.at(1));

    // In the silent mode the messages are collected, not shown.
    presentador->clear();
    // The presenter was emptied just before, so any text in it after Next would have been shown in
    // spite of the silent mode.
    fGENEINIC().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    maestro->Next();
    EXPECT_TRUE(presentador->texts().isEmpty());
    EXPECT_TRUE(fGENEINIC().MensajeProceso.contains(
        QStringLiteral("Error aplicando SetRange (Master/Detail) en roto")));
    EXPECT_EQ(maestroOrdenes(*despues), (std::vector<int>{2, 2, 2}));
    fGENEINIC().SetGradoSilencioProceso(QString());
}

TEST_P(MaestroDetalleDb, DosFuentesSobreLaMismaTabla)
{
    auto *otra = new TOKTDataSource(&formulario);
    otra->SetDataSet(maestro);
    TOKTTable *suelta = tabla(QStringLiteral("suelta"), QStringLiteral("LINEA"));
    // Put in by hand: this table is neither fuente's data set nor one of its details, so the next
    // data change must take the link away.
    suelta->MyDataSource = fuente;
    formulario.LoadedAll();
    // While disabled it does not hear the master open, which leaves fuente as the only one to
    // write itself into MyDataSource.
    otra->SetEnabled(false);
    maestro->Open();
    EXPECT_EQ(maestro->MyDataSource, fuente);
    EXPECT_EQ(suelta->MyDataSource, nullptr); // it no longer shows that table
    otra->SetEnabled(true);
    // Enabling it brings a data change, and each source that handles one writes itself into the
    // table, so the last to do so stays.
    EXPECT_EQ(maestro->MyDataSource, otra);
    maestro->Next();
    EXPECT_EQ(maestro->MyDataSource, otra); // both hear it; the other one last
}

TEST_P(MaestroDetalleDb, LosCambiosDeEstadoDeUnRangoNoLleganAlFormulario)
{
    auto *fuenteDetalle = new TOKTDataSource(&formulario);
    int estados = 0;
    fuenteDetalle->SetOnStateChange([&estados](plat::DataSource &) { ++estados; });
    formulario.LoadedAll();
    maestro->Open();
    detalle->Open();
    fuenteDetalle->SetDataSet(detalle);
    // AplicandoSetRange is a flag of the data source, so the table must be linked to this one
    // before the silence below can mean anything.
    ASSERT_EQ(detalle->MyDataSource, fuenteDetalle);
    // Drops the state changes heard while the detail was being attached.
    estados = 0;
    maestro->Next();
    maestro->Next();
    EXPECT_EQ(maestroOrdenes(*detalle), (std::vector<int>{3, 3, 3}));
    // A range that comes out empty reopens the table: the form does not hear it either.
    detalle->SetRange({QVariant()}, {QVariant()});
    EXPECT_TRUE(detalle->Range().isEmpty());
    EXPECT_EQ(estados, 0);
    detalle->Edit();
    // An ordinary state change still arrives, which shows that the zero above was not a handler
    // that had stopped working.
    EXPECT_EQ(estados, 1);
    detalle->Cancel();
}

TEST_P(MaestroDetalleDb, PonerYQuitarElMaestro)
{
    // LoadedAll is not called in this test, so moving the master refreshes no detail; the ranges
    // below come from setting the source.
    maestro->Open();
    maestro->Next();
    TOKTTable *tarde = tabla(QStringLiteral("tarde"), QStringLiteral("LINEA"));
    tarde->Open();
    EXPECT_EQ(tarde->RecordCount(), 50);
    // Set on an open master: the detail follows its row at once, even without handlers.
    tarde->SetMasterFields(QStringLiteral("Numero"));
    tarde->SetMasterSource(fuente);
    EXPECT_EQ(maestroOrdenes(*tarde), (std::vector<int>{2, 2, 2}));
    // Taken away: every row again.
    tarde->SetMasterSource(nullptr);
    EXPECT_TRUE(tarde->Range().isEmpty());
    EXPECT_EQ(tarde->RecordCount(), 50);
    // A detail that was never asked to open keeps the range for its Open.
    TOKTTable *cerrada =
        detalleDe(QStringLiteral("cerrada"), QStringLiteral("LINEA"), QStringLiteral("Numero"));
    EXPECT_FALSE(cerrada->plat::DataSet::Active());
    // The master is still on order 2, and the range is ready although the table holds no rows yet.
    EXPECT_EQ(cerrada->Range(), QStringLiteral("(Orden = '2')"));
    cerrada->Open();
    EXPECT_EQ(maestroOrdenes(*cerrada), (std::vector<int>{2, 2, 2}));
}

TEST_P(MaestroDetalleDb, LosErroresQueEscapan)
{
    formulario.LoadedAll();
    maestro->Open();
    // The form's handler fails; what the data source lets through.
    struct Caso
    {
        std::function<void()> error;
        bool propaga;
    };
    // cambioDatos catches SqlError alone and throws it again when the text speaks of a column
    // name. The first case escapes for that text, the second is swallowed, and the third escapes
    // because it is no SqlError.
    const Caso casos[] = {
        {[] {
             throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                                       QStringLiteral("El nombre de columna 'X' no es válido."));
         },
         true},
        {[] {
             throw plat::sql::SqlError(plat::sql::SqlError::Kind::Busy,
                                       QStringLiteral("bloqueado"));
         },
         false},
        {[] { throw plat::Error(QStringLiteral("otro")); }, true},
    };
    for (const Caso &c : casos) {
        // A new source for each case, deleted at the end, so that the failing handler of one case
        // is not called in the next.
        auto *propia = new TOKTDataSource(&formulario);
        propia->SetDataSet(maestro);
        // Set after the data set is attached, so that attaching cannot throw. It holds a reference
        // to the case, which outlives the source.
        propia->SetOnDataChange([&c](plat::DataSource &, plat::Field *) { c.error(); });
        // Puts cambioDatos in front of the handler; without it the error would not pass through
        // the catch under test.
        propia->Loaded();
        if (c.propaga)
            EXPECT_THROW(maestro->Next(), plat::Error);
        else
            EXPECT_NO_THROW(maestro->Next());
        delete propia;
    }
}
