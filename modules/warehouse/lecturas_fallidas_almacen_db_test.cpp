// Reads that fail, on each engine: every warehouse answer below is an error for its caller, never
// a percentage, a commission, a cost or a stock of 0, an empty answer or a "no" that the caller
// would take for the truth. Each case puts one table out of reach and asks.
#include "almacen_db_test_support.h"
#include "data/sesion_empresa.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "data/table.h"

#include "base/scripted_presenter.h"

#include <functional>
#include <memory>

namespace lecturas_fallidas_almacen_db_test {

using Kind = plat::Presenter::Kind;

// Fixture for the failed reads. SetUp adds to the AlmacenDbTest data the tables and rows that
// every question of the test needs, so that each one has an answer while its table is in reach.
// The test then takes the tables away one at a time with the inherited apartar and sorts the
// outcome with comoLlega.
class LecturasFallidasAlmacenDb : public ConLecturasFallidas<AlmacenDbTest>
{
protected:
    // Order matters here: the base data first, then the tables, then the rows that go into them,
    // and last a new TMDAlmacen that reads the changed parameters.
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked about before going on.
        AlmacenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla :
             {"PARAGENE", "CLIENTE", "PROVEEDR", "AGENTE", "COMISION", "MONEDA", "DESARTIC",
              "TARIFA", "GRANTAB", "GRANALIS", "GACLIART", "CLIEARTI", "GACLIARR", "CLIEARTR",
              "COMPONEN", "COMPOPED", "RUTA", "CORDEN", "OORDEN", "LPEDIDO", "LPEDIDOC",
              // What the order book reads for the pending quantities.
              "PEDIDO", "ALBARAN", "LALBARAN", "PEDIDOC", "PARTE", "ORDENF", "UDADINT", "UDADCOM",
              "PARTEF"}) {
            // The first table that cannot be created ends SetUp as a fatal failure, and the test
            // body does not run.
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({
            QStringLiteral("UPDATE PARAALMA SET MontajeAutomatico = 'SI'"),
            QStringLiteral("UPDATE ARTICULO SET TipoIVA = 1, MontajeAutomatico = 'SI', "
                           "Version = 'V1', CodigoAlmacen = 'A1' WHERE Codigo = 'A1'"),
            QStringLiteral("INSERT INTO PARAGENE (IdRegistro, TipoIVAPortesVenta) VALUES (1, 1)"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, ModalidadIVA, Tarifa) "
                           "VALUES (1, 'Recargo', 'Normal+Rgo', 2)"),
            QStringLiteral("INSERT INTO PROVEEDR (Codigo, RazonSocial, ModalidadIVA) VALUES (1, "
                           "'Recargo', 'Normal+Rgo')"),
            QStringLiteral("INSERT INTO AGENTE (Codigo, Nombre) VALUES (7, 'Agente')"),
            QStringLiteral("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES "
                           "(7, 2, 3.5)"),
            QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, Comision) VALUES "
                           "(1, 'A1', 6)"),
            QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                           "LineaRegistro, Cantidad) VALUES (1, 1, 10, 1, 3)"),
        });
        // A movement of A1 with lot L1 and version V1, the ones that the lot and version questions
        // name.
        mov(1, "EC", "2026-03-01", "10:00", 5, QStringLiteral("NumeroLote, Version, StockArticulo"),
            QStringLiteral("'L1', 'V1', 5"));
        // A new data module reads the parameters as changed above.
        almacen.reset();
        // The old module is already gone at this point; assigning without the reset would build
        // the new one while the old one still lived.
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasAlmacenDb);

// Runs the same list of calls twice: once with all tables in place, as a control, and once per
// case with its table out of reach. The control shows that a later failure comes from the missing
// table and not from incomplete data.
TEST_P(LecturasFallidasAlmacenDb, UnaLecturaFallidaLlegaAlQueLlama)
{
    const plat::DateTime fecha = plat::DateTime::encodeDate(2026, 3, 1);
    // Declared ahead of the cases because their lambdas capture it by reference; its content is
    // not checked.
    QString lista;
    struct Caso
    {
        const char *rutina;
        const char *tabla;
        // Handed to apartar to choose how the table is put out of reach. The COMPONEN case cannot
        // be made by removing the table, since an absent COMPONEN is a valid cost of 0, as the end
        // of the test checks.
        bool ilegible;
        // Drops the answer, as only the way the failure arrives matters. It runs in both passes,
        // so it must be repeatable.
        std::function<void()> llamar;
        // How the failure must arrive: as an SQL error, as an error that carries the database's
        // reason, or as the end of the action after an opening that failed.
        Llega llega;
    } const casos[] = {
        {"PorcentajeIVAVenta", "CLIENTE", false,
         [&] { almacen->PorcentajeIVAVenta(1, QStringLiteral("A1"), QString()); }, Llega::ErrorSQL},
        {"PorcentajeRgoVenta", "CLIENTE", false,
         [&] { almacen->PorcentajeRgoVenta(1, QStringLiteral("A1"), QString()); }, Llega::ErrorSQL},
        {"PorcentajeIVAPortes", "CLIENTE", false,
         [&] { almacen->PorcentajeIVAPortes(1, QString()); }, Llega::ErrorSQL},
        {"PorcentajeRgoPortes", "CLIENTE", false,
         [&] { almacen->PorcentajeRgoPortes(1, QString()); }, Llega::ErrorSQL},
        {"PorcentajeIVACompra", "PROVEEDR", false,
         [&] { almacen->PorcentajeIVACompra(1, QStringLiteral("A1"), QString()); },
         Llega::ErrorSQL},
        {"PorcentajeRgoCompra", "PROVEEDR", false,
         [&] { almacen->PorcentajeRgoCompra(1, QStringLiteral("A1"), QString()); },
         Llega::ErrorSQL},
        {"TipoComisionVenta", "ARTICULO", false,
         [&] { almacen->TipoComisionVenta(QStringLiteral("A1")); }, Llega::ErrorSQL},
        {"ComisionVenta (agente)", "COMISION", false,
         [&] { almacen->ComisionVenta(1, 7, QStringLiteral("A1"), 2, fecha); }, Llega::ErrorSQL},
        {"ComisionVenta (especificación)", "CLIEARTR", false,
         [&] { almacen->ComisionVenta(1, 7, QStringLiteral("A1"), 2, fecha); }, Llega::ErrorSQL},
        {"TieneMontajeAutomatico", "ARTICULO", false,
         [&] { almacen->TieneMontajeAutomatico(QStringLiteral("A1")); }, Llega::ErrorSQL},
        {"PrecioCosteMontaje", "COMPONEN", true,
         [&] { almacen->PrecioCosteMontaje(QStringLiteral("A1"), QString()); }, Llega::ErrorSQL},
        {"EsUltimoMovimientoLote", "MOVIMTO", false,
         [&] {
             almacen->EsUltimoMovimientoLote(QStringLiteral("A1"), QString(), QStringLiteral("L1"),
                                             1);
         },
         Llega::ErrorSQL},
        {"EsUltimoMovimientoVersionFecha", "MOVIMTO", false,
         [&] {
             almacen->EsUltimoMovimientoVersionFecha(QStringLiteral("A1"), QStringLiteral("V1"), 1,
                                                     fecha);
         },
         Llega::ErrorSQL},
        {"ExisteVersion", "ARTICULO", false,
         [&] { almacen->ExisteVersion(QStringLiteral("A1"), QStringLiteral("V1")); },
         Llega::ErrorSQL},
        {"ExisteNumeroLote", "MOVIMTO", false,
         [&] { almacen->ExisteNumeroLote(QStringLiteral("A1"), QStringLiteral("L1")); },
         Llega::ErrorSQL},
        {"HayMaterialesDisponibles", "MOVIMTO", false,
         [&] {
             almacen->HayMaterialesDisponibles(QStringLiteral("A1"), QString(), QString(), 1,
                                               lista);
         },
         Llega::ErrorSQL},
        {"CantidadEnviadaPedido", "LALBARAN", false, [&] { almacen->CantidadEnviadaPedido(10, 1); },
         Llega::ErrorConMotivo},
        {"ParametroAlmacen", "PARAALMA", true,
         [&] {
             // Closed first so that the question has to open the parameters again; a data set
             // still open could answer from rows it had already read.
             almacen->Parametros->Close();
             almacen->ParametroAlmacen(QStringLiteral("ControlAlmacenes"));
         },
         Llega::FinDeLaAccion},
        {"CodigoAlmacenSalida", "ARTICULO", true,
         [&] {
             // Closed for the same reason as the parameters above: the article must be read while
             // its table is out of reach.
             almacen->Articulo->Close();
             almacen->CodigoAlmacenSalida(1, QStringLiteral("A1"));
         },
         Llega::FinDeLaAccion},
    };

    // With every table in reach, the same questions answer without a word.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        EXPECT_NO_THROW(c.llamar());
    }
    ASSERT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // This A1 is the warehouse that SetUp wrote in the article's CodigoAlmacen, not the article's
    // own code.
    EXPECT_EQ(almacen->CodigoAlmacenSalida(1, QStringLiteral("A1")), QStringLiteral("A1"));
    // The specification's 6 wins over the agent's 3.5. The COMISION case below still expects an
    // error, so the agent's commission must be read even when it ends up replaced.
    EXPECT_DOUBLE_EQ(almacen->ComisionVenta(1, 7, QStringLiteral("A1"), 2, fecha), 6);

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        // Leaves only this case's messages for the checks on the presenter further down.
        presentador->clear();
        // The returned function puts the table back. Between here and that call the checks on the
        // outcome are EXPECT and not ASSERT, so a wrong outcome does not leave the table away for
        // the cases that follow.
        const std::function<void()> reponer = apartar(c.tabla, c.ilegible);
        ASSERT_FALSE(HasFatalFailure());
        QString mensaje;
        EXPECT_EQ(comoLlega(c.llamar, &mensaje), c.llega);
        // A server function's failure carries the database's reason.
        if (c.llega == Llega::ErrorConMotivo) {
            // Compared without regard to case, since engines can differ in how they write a
            // table's name.
            EXPECT_TRUE(mensaje.contains(QLatin1String("LALBARAN"), Qt::CaseInsensitive))
                << mensaje.toStdString();
        }
        // The failure is the caller's to tell: nobody answered for it with a warning. An
        // opening that failed has said why.
        if (c.llega == Llega::FinDeLaAccion) {
            EXPECT_FALSE(presentador->texts(Kind::Error).isEmpty());
        } else {
            EXPECT_TRUE(presentador->texts().isEmpty())
                << presentador->texts().join(u'\n').toStdString();
        }
        reponer();
        // A table that could not be put back would spoil the remaining cases, so the test stops
        // here.
        ASSERT_FALSE(HasFatalFailure());
    }

    // A table of the assembly's costs that a company without production has not made yet
    // counts as empty: a cost of 0, without a word.
    presentador->clear();
    // Done last because nothing creates the table again and the cases above need it.
    ejecutar({QStringLiteral("DROP TABLE COMPONEN")});
    EXPECT_DOUBLE_EQ(almacen->PrecioCosteMontaje(QStringLiteral("A1"), QString()), 0);
    EXPECT_TRUE(presentador->texts().isEmpty());
}

} // namespace lecturas_fallidas_almacen_db_test
