// The manufacturing data module on each engine: progress, real dates and situation of component
// and external units, an order's cost, delivered and made quantities, and its viewers driven
// offscreen through the scripted presenter.
#include "modulo_fabricacion.h"

#include "data/grid.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/visor_detalle.h"
#include "services/bases_datos_db_test_support.h"

#include "base/regional.h"
#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "testing/test_support.h"

#include <QDialog>

#include <memory>

namespace modulo_fabricacion_db_test {

// Order 5001 with a component unit C1 (5 of TORN, bought by twos: 10 planned), C2 (10 of
// CHAPA, no factor), an external unit E1 (8 planned), internal units 10 and 20, and order 5002
// to stay out of every answer of 5001.
const QStringList kDatosFabricacion = {
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, PrecioKilometro) VALUES (5001, "
                   "'Bastidor', 0.5)"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, PrecioKilometro) VALUES (5002, "
                   "'Soporte', 0)"),
    QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, FactorConversionCompra) VALUES "
                   "('TORN', 'Tornillo', 2)"),
    QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, FactorConversionCompra) VALUES "
                   "('CHAPA', 'Chapa', 0)"),
    QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Cantidad) VALUES "
                   "(5001, 'C1', 'TORN', 5)"),
    QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, CodigoArticulo, Cantidad) VALUES "
                   "(5001, 'C2', 'CHAPA', 10)"),
    QStringLiteral("INSERT INTO UDADEXT (NumeroOrden, Unidad, Cantidad) VALUES (5001, 'E1', 8)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, TipoOperacion) VALUES (5001, '10', "
                   "'Normal')"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, TipoOperacion) VALUES (5001, '20', "
                   "'Normal')"),
};

// A day as SQLite stores a date-time ("2026-03-01 00:00:00.000"), so that MIN and MAX of a
// column give date-times on both engines.
QString fechaSQL(const char *Dia)
{
    return QString::fromLatin1(Dia) + QStringLiteral(" 00:00:00.000");
}

// A purchase-order line: number, line, date, promised date, state, destination.
QString lineaPedido(int Pedido, int Linea, const char *Fecha, const char *Entrega,
                    const char *Estado, const char *Destino)
{
    // %1 stands twice in the text, so purchase order 3 also gets the description "Pedido 3". The
    // four texts go in through a single arg call, which fills %3 to %6 together and does not
    // search an inserted text for further placeholders.
    return QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Fecha, FechaEntrega, "
                          "Cantidad, Estado, Destino, CodigoArticulo, Descripcion) VALUES "
                          "(%1, %2, '%3', '%4', 1, '%5', '%6', 'TORN', 'Pedido %1')")
        .arg(Pedido)
        .arg(Linea)
        .arg(fechaSQL(Fecha), fechaSQL(Entrega), QLatin1String(Estado), QLatin1String(Destino));
}

// A material report of order 5001: number, unit, date, quantity, amount.
QString parteMaterial(int Parte, const char *Unidad, const char *Fecha, double Cantidad,
                      double Importe)
{
    // The order and the article are fixed, so a test can only vary the unit, day, quantity and
    // amount. The numbers are inserted with a decimal point whatever the locale, as SQL needs.
    return QStringLiteral("INSERT INTO PARTMATF (NumeroParte, NumeroOrden, Unidad, "
                          "CodigoArticulo, Descripcion, Fecha, Cantidad, Importe) VALUES (%1, "
                          "5001, '%2', 'TORN', 'Tornillo', '%3', %4, %5)")
        .arg(Parte)
        .arg(QLatin1String(Unidad), fechaSQL(Fecha))
        .arg(Cantidad)
        .arg(Importe);
}

// A receipt (number, date, exchange rate) with one line for a purchase line and destination.
QStringList entrada(int Registro, const char *Fecha, double Cambio, int Pedido, int Linea,
                    double Cantidad, double Importe, const char *Destino)
{
    return {QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, Fecha, Cambio) VALUES (%1, '%2', "
                           "%3)")
                .arg(Registro)
                .arg(fechaSQL(Fecha))
                .arg(Cambio),
            QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, NumeroPedido, "
                           "LineaPedido, Cantidad, Importe, Destino) VALUES (%1, 1, %2, %3, %4, "
                           "%5, '%6')")
                .arg(Registro)
                .arg(Pedido)
                .arg(Linea)
                .arg(Cantidad)
                .arg(Importe)
                .arg(QLatin1String(Destino))};
}

// A work report of operator 7 on order 5001: unit, date, end date and time, amounts.
QString parteTrabajo(int Marcaje, const char *Unidad, const char *Fecha, const char *FechaFinal,
                     const char *HoraFinal, double Importe, double Gastos, double Kilometros)
{
    // Times of day are stored on 1899-12-30, the zero day of these date-times, so that the column
    // holds nothing but the hour: "17:30:00" becomes "1899-12-30 17:30:00.000". Every report
    // starts at 08:00 and carries 1.5 of time and progress code 2; Marcaje tells the reports
    // apart.
    return QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, FechaFinal, "
                          "HoraFinal, NumeroOrden, Unidad, CodigoProceso, CodigoOperacion, "
                          "Tiempo, Importe, ImporteGastos, Kilometros, GradoAvance, "
                          "NumeroMarcaje) VALUES (7, '%1', '1899-12-30 08:00:00.000', '%2', "
                          "'1899-12-30 %3.000', 5001, '%4', 'SOLD', 'OP10', 1.5, %5, %6, %7, '2', "
                          "%8)")
        .arg(fechaSQL(Fecha), fechaSQL(FechaFinal), QLatin1String(HoraFinal), QLatin1String(Unidad))
        .arg(Importe)
        .arg(Gastos)
        .arg(Kilometros)
        .arg(Marcaje);
}

plat::DateTime dia(int Anyo, int Mes, int Dia)
{
    return plat::DateTime::encodeDate(Anyo, Mes, Dia);
}

// What a viewer showed: its caption, its columns ("title|field|width") and its rows (the
// columns' values as texts joined by "|").
struct Visto
{
    QString Titulo;
    QStringList Columnas;
    QStringList Filas;
    int Ancho = 0;
};

// Takes down everything a test compares while the dialog still exists, since the viewer may be
// gone once the modal call returns. It walks the viewer's own data set from first to last row, so
// the cursor is left at the end.
Visto leerVisor(QDialog &Dialogo)
{
    // Casting to a reference throws when the dialog is of another class, so a message box or
    // another form fails the test instead of being read as an empty viewer.
    auto &visor = dynamic_cast<TfGENEVDET &>(Dialogo);
    Visto visto;
    visto.Titulo = visor.windowTitle();
    ColumnasRejilla &columnas = visor.DBGrid1->Columns();
    for (int i = 0; i < columnas.Count(); ++i) {
        // The work report's unit column, for instance, becomes "Unidad|Unidad|40". Comparing these
        // texts checks title, field, width and column order at once.
        visto.Columnas.append(QStringLiteral("%1|%2|%3")
                                  .arg(columnas[i]->TitleCaption(), columnas[i]->FieldName())
                                  .arg(columnas[i]->Width()));
    }
    plat::DataSet *datos = visor.DBGrid1->DataSet();
    // A viewer without an open data set is a valid result: Filas simply stays empty, which the
    // delivery-note test relies on for lists that name no line.
    if (datos && datos->Active()) {
        for (datos->First(); !datos->Eof(); datos->Next()) {
            QStringList valores;
            for (int i = 0; i < columnas.Count(); ++i) {
                const plat::Field *campo = datos->FindField(columnas[i]->FieldName());
                // "?" marks a column whose field is not in the data set, to tell it from a field
                // that is there with an empty value.
                valores.append(campo ? campo->AsString() : QStringLiteral("?"));
            }
            visto.Filas.append(valores.join(u'|'));
        }
    }
    // The viewer has to be shown before its width is read, so that whatever it adjusts on showing
    // is already included.
    visor.show();
    visto.Ancho = visor.width();
    // Paints every visible cell through the viewer's own drawing (numbers, hours).
    visor.DBGrid1->grab();
    return visto;
}

} // namespace modulo_fabricacion_db_test

using namespace modulo_fabricacion_db_test;

// Builds the company anew for each test. The order is fixed: connection, general data module,
// tables, rows, and last the module under test, which opens PARAFABR in its constructor and
// therefore needs that table and its row to be there already.
class FabricacionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function. Without
        // this check the rest would go on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"ORDENF", "ARTICULO", "UDADCOM", "UDADEXT", "UDADINT", "LPEDIDOC", "ENTRADA",
              "LENTRADA", "PARTMATF", "PARTEF", "PARAFABR", "MOVIMTO", "ALBARAN", "LALBARAN"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar(kDatosFabricacion);
        // The parameter starts at "NO", so work reports count their plain amount unless a test
        // switches it and refreshes the table.
        ejecutar({QStringLiteral("INSERT INTO PARAFABR (IdRegistro, IncluirGastosEnCostes) "
                                 "VALUES (1, 'NO')")});
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        // Reverse order of creation: the manufacturing module uses the session and the general
        // data module, so it has to go first, and the base closes down last.
        fabricacion.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Empties the tables of what was bought, received, consumed and reported.
    void vaciar()
    {
        // Orders, articles and planned units stay, so each case of a table starts from the same
        // planned quantities. Delivery notes and stock movements are not emptied either.
        ejecutar({QStringLiteral("DELETE FROM LPEDIDOC"), QStringLiteral("DELETE FROM LENTRADA"),
                  QStringLiteral("DELETE FROM ENTRADA"), QStringLiteral("DELETE FROM PARTMATF"),
                  QStringLiteral("DELETE FROM PARTEF")});
    }

    // The viewer that Abrir shows, read while it is up; the modal is then accepted.
    template <typename Abrir> Visto verVisor(Abrir &&abrir)
    {
        Visto visto;
        // The answer is queued before the viewer is opened, because the modal call does not return
        // until it has been answered. Capturing visto by reference is sound as the answer runs
        // inside abrir().
        presentador->answerModal([&visto](QDialog &dialogo) {
            visto = leerVisor(dialogo);
            return int(QDialog::Accepted);
        });
        abrir();
        // An unused answer means that abrir() never opened a dialog; without this check the test
        // would go on with an empty Visto.
        EXPECT_TRUE(presentador->allAnswersUsed());
        return visto;
    }

    // Declared before fabricacion, so that even without TearDown the members would be destroyed in
    // the order needed: the manufacturing module first.
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDFabricacion> fabricacion;
};
INSTANTIATE_FOR_ENGINES(FabricacionDb);

// The cases fix the meaning of the codes. "0" is nothing ordered and nothing consumed, "1" an open
// line without consumption, "2" work under way, "3" the planned quantity reached with no line
// open. An open line holds the unit at "2" even when all 10 pieces have been consumed, and closed
// lines alone are not enough: 9 of 10 is still "2".
TEST_P(FabricacionDb, GradoAvanceDeComponentesYExteriores)
{
    struct Caso
    {
        const char *Nombre;
        bool Exterior;
        const char *Unidad;
        QStringList Datos;
        const char *Grado;
    };
    // The open and the closed line have different order numbers, so a case can insert both for the
    // same unit.
    const QString abierta =
        lineaPedido(1, 1, "2026-02-01", "2026-02-20", "Pendiente", "UC:5001/C1");
    const QString cerrada = lineaPedido(2, 1, "2026-02-01", "2026-02-20", "Servido", "UC:5001/C1");
    const QStringList recibidoE1 =
        entrada(1, "2026-03-01", 0, 3, 1, 8, 80, "UE:5001/E1") +
        QStringList{lineaPedido(3, 1, "2026-02-01", "2026-02-20", "Servido", "UE:5001/E1")};
    const Caso casos[] = {
        // C1 plans 5 x 2 = 10 pieces.
        {"línea abierta y 4 consumidas",
         false,
         "C1",
         {abierta, parteMaterial(1, "C1", "2026-03-01", 4, 8)},
         "2"},
        {"línea abierta sin consumo", false, "C1", {abierta}, "1"},
        {"solo líneas cerradas, 10 consumidas",
         false,
         "C1",
         {cerrada, parteMaterial(1, "C1", "2026-03-01", 10, 20)},
         "3"},
        {"solo líneas cerradas, 9 consumidas de 10 previstas",
         false,
         "C1",
         {cerrada, parteMaterial(1, "C1", "2026-03-01", 9, 18)},
         "2"},
        {"abierta y cerrada",
         false,
         "C1",
         {abierta, cerrada, parteMaterial(1, "C1", "2026-03-01", 10, 20)},
         "2"},
        {"sin líneas ni consumo", false, "C1", {}, "0"},
        {"sin líneas, 6 consumidas (5 serían todas sin el factor)",
         false,
         "C1",
         {parteMaterial(1, "C1", "2026-03-01", 6, 12)},
         "2"},
        {"sin líneas, 10 consumidas",
         false,
         "C1",
         {parteMaterial(1, "C1", "2026-03-01", 10, 20)},
         "3"},
        // C2's article has a factor of 0: it plans its own 10.
        {"factor 0: 10 consumidas de 10",
         false,
         "C2",
         {parteMaterial(1, "C2", "2026-03-01", 10, 20)},
         "3"},
        {"unidad que no existe", false, "C9", {parteMaterial(1, "C9", "2026-03-01", 10, 20)}, "0"},
        {"unidad vacía", false, "", {abierta}, "0"},
        // E1 plans 8 and counts what was received for it.
        {"exterior: línea abierta",
         true,
         "E1",
         {lineaPedido(3, 1, "2026-02-01", "2026-02-20", "Pendiente", "UE:5001/E1")},
         "1"},
        {"exterior: cerrada y 8 recibidas", true, "E1", recibidoE1, "3"},
        {"exterior: una línea de componente no cuenta",
         true,
         "E1",
         {lineaPedido(3, 1, "2026-02-01", "2026-02-20", "Pendiente", "UC:5001/E1")},
         "0"},
        {"exterior de otra orden",
         true,
         "E1",
         {lineaPedido(3, 1, "2026-02-01", "2026-02-20", "Pendiente", "UE:5002/E1")},
         "0"},
    };
    for (const Caso &caso : casos) {
        // Cases reuse the same report, order and receipt numbers, so the rows of the previous case
        // have to go first.
        vaciar();
        ejecutar(caso.Datos);
        const QString unidad = QString::fromLatin1(caso.Unidad);
        // The same expectations serve two methods: the external one counts receipts and "UE:"
        // lines, the component one consumption and "UC:" lines.
        const QString grado = caso.Exterior ? fabricacion->GradoAvanceUnidadEXT(5001, unidad)
                                            : fabricacion->GradoAvanceUnidadCOM(5001, unidad);
        EXPECT_EQ(grado, QString::fromLatin1(caso.Grado)) << caso.Nombre;
    }
    EXPECT_EQ(fabricacion->GradoAvanceUnidadCOM(0, QStringLiteral("C1")), QStringLiteral("0"));
    // No message at all may have been shown: a missing unit or an empty one is an ordinary "0",
    // not an error.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Each case removes or moves one of the dates that a unit's start or end is worked out from. A
// default DateTime, written {}, is the answer for "not known". A component's start needs both an
// order line and a consumption, while its end makes do with whichever of receipt and consumption
// exists.
TEST_P(FabricacionDb, FechasRealesConUnLadoQueFalta)
{
    struct Caso
    {
        const char *Nombre;
        QStringList Datos;
        // Each case carries its own call, so one table can cover the start and end methods of all
        // three kinds of unit.
        std::function<plat::DateTime(TMDFabricacion &)> Fecha;
        plat::DateTime Esperada;
    };
    const auto inicioCOM = [](TMDFabricacion &m) {
        return m.FechaInicioRealUnidadCOM(5001, QStringLiteral("C1"));
    };
    const auto finalCOM = [](TMDFabricacion &m) {
        return m.FechaFinalRealUnidadCOM(5001, QStringLiteral("C1"));
    };
    const auto finalEXT = [](TMDFabricacion &m) {
        return m.FechaFinalRealUnidadEXT(5001, QStringLiteral("E1"));
    };
    // The order date, 1 February, and the promised date, 15 April, are far apart on purpose of the
    // checks: a start taken from the wrong column would show at once.
    const QString pedidoC1 =
        lineaPedido(1, 1, "2026-02-01", "2026-04-15", "Pendiente", "UC:5001/C1");
    const QString pedidoE1 =
        lineaPedido(2, 1, "2026-02-03", "2026-04-20", "Pendiente", "UE:5001/E1");
    // In the cases with a receipt or a consumption the promised date, 15 April, is later than
    // either, yet the expected end is 5 or 8 March. The promise counts only while nothing has been
    // received or consumed; it is not one more candidate for the latest date.
    const Caso casos[] = {
        {"componente consumido y nunca pedido",
         {parteMaterial(1, "C1", "2026-03-01", 1, 1)},
         inicioCOM,
         {}},
        {"componente pedido y nunca consumido", {pedidoC1}, inicioCOM, {}},
        {"componente pedido antes de consumirse",
         {pedidoC1, parteMaterial(1, "C1", "2026-03-01", 1, 1)},
         inicioCOM,
         dia(2026, 2, 1)},
        {"componente consumido antes de pedirse",
         {pedidoC1, parteMaterial(1, "C1", "2026-01-20", 1, 1)},
         inicioCOM,
         dia(2026, 1, 20)},
        {"exterior: su primera línea",
         {pedidoE1, lineaPedido(3, 1, "2026-01-05", "2026-01-05", "Servido", "UE:5001/E1")},
         [](TMDFabricacion &m) { return m.FechaInicioRealUnidadEXT(5001, QStringLiteral("E1")); },
         dia(2026, 1, 5)},
        {"interno: su primer parte",
         {parteTrabajo(1, "10", "2026-03-02", "2026-03-02", "10:00:00", 0, 0, 0),
          parteTrabajo(2, "10", "2026-03-09", "2026-03-09", "10:00:00", 0, 0, 0)},
         [](TMDFabricacion &m) { return m.FechaInicioRealUnidadINT(5001, QStringLiteral("10")); },
         dia(2026, 3, 2)},
        {"interno: su último parte",
         {parteTrabajo(1, "10", "2026-03-02", "2026-03-02", "10:00:00", 0, 0, 0),
          parteTrabajo(2, "10", "2026-03-09", "2026-03-09", "10:00:00", 0, 0, 0)},
         [](TMDFabricacion &m) { return m.FechaFinalRealUnidadINT(5001, QStringLiteral("10")); },
         dia(2026, 3, 9)},
        {"interno sin partes",
         {},
         [](TMDFabricacion &m) { return m.FechaFinalRealUnidadINT(5001, QStringLiteral("10")); },
         {}},
        {"componente: la entrada después del consumo",
         QStringList{pedidoC1, parteMaterial(1, "C1", "2026-03-01", 1, 1)} +
             entrada(1, "2026-03-05", 0, 1, 1, 1, 1, "UC:5001/C1"),
         finalCOM, dia(2026, 3, 5)},
        {"componente: el consumo después de la entrada",
         QStringList{pedidoC1, parteMaterial(1, "C1", "2026-03-08", 1, 1)} +
             entrada(1, "2026-03-05", 0, 1, 1, 1, 1, "UC:5001/C1"),
         finalCOM, dia(2026, 3, 8)},
        {"componente sin entrada ni consumo: la fecha prometida",
         {pedidoC1},
         finalCOM,
         dia(2026, 4, 15)},
        {"componente sin nada", {}, finalCOM, {}},
        {"exterior recibido",
         QStringList{pedidoE1} + entrada(1, "2026-03-06", 0, 2, 1, 8, 80, "UE:5001/E1"), finalEXT,
         dia(2026, 3, 6)},
        {"exterior sin recibir: la fecha prometida", {pedidoE1}, finalEXT, dia(2026, 4, 20)},
    };
    for (const Caso &caso : casos) {
        vaciar();
        ejecutar(caso.Datos);
        EXPECT_EQ(caso.Fecha(*fabricacion), caso.Esperada) << caso.Nombre;
    }
}

// Every total can be followed by hand. C1 consumed 4 and 6 pieces for 8 and 12, so the whole range
// gives 10 and 20 and March alone 6 and 12. With C2's single piece of 5, the order's March total
// is 7 and 17.
TEST_P(FabricacionDb, SituacionesPorRangoDeFechas)
{
    ejecutar({parteMaterial(1, "C1", "2026-02-10", 4, 8),
              parteMaterial(2, "C1", "2026-03-10", 6, 12),
              parteMaterial(3, "C2", "2026-03-11", 1, 5)});
    ejecutar(entrada(1, "2026-02-12", 0, 9, 1, 3, 30, "UE:5001/E1"));
    // E2's receipt falls in March and E1's in February, so the order's external total is 8 and 80
    // over the whole range but 5 and 50 in March.
    ejecutar(entrada(2, "2026-03-12", 0, 9, 2, 5, 50, "UE:5001/E2"));
    // Another order whose number starts with 5001's digits, and a component's destination.
    ejecutar(entrada(3, "2026-03-12", 0, 9, 3, 100, 1000, "UE:50011/E1"));
    // The two foreign receipts carry 100 pieces each, so if either slipped into a total the 3 or 8
    // expected below would jump by 100.
    ejecutar(entrada(4, "2026-03-12", 0, 9, 4, 100, 1000, "UC:5001/E1"));

    const plat::DateTime marzo = dia(2026, 3, 1);
    const plat::DateTime finMarzo = dia(2026, 3, 31);
    EXPECT_EQ(fabricacion->SituacionUnidadCOM(5001, QStringLiteral("C1")),
              QVariantList({10.0, 20.0}));
    EXPECT_EQ(fabricacion->SituacionUnidadCOM(5001, QStringLiteral("C1"), marzo, finMarzo),
              QVariantList({6.0, 12.0}));
    EXPECT_EQ(fabricacion->SituacionUnidadCOM(5001, QString(), marzo, finMarzo),
              QVariantList({7.0, 17.0}));
    // An order without reports gives two zeros, not an empty list or empty values, so callers can
    // read both positions without checking.
    EXPECT_EQ(fabricacion->SituacionUnidadCOM(5002, QString()), QVariantList({0.0, 0.0}));
    EXPECT_EQ(fabricacion->SituacionUnidadEXT(5001, QStringLiteral("E1")),
              QVariantList({3.0, 30.0}));
    EXPECT_EQ(fabricacion->SituacionUnidadEXT(5001, QStringLiteral("E1"), marzo, finMarzo),
              QVariantList({0.0, 0.0}));
    EXPECT_EQ(fabricacion->SituacionUnidadEXT(5001, QString()), QVariantList({8.0, 80.0}));
    EXPECT_EQ(fabricacion->SituacionUnidadEXT(5001, QString(), marzo, finMarzo),
              QVariantList({5.0, 50.0}));
    // The range's ends are days: the whole last day counts.
    EXPECT_EQ(fabricacion->SituacionUnidadEXT(5001, QString(), dia(2026, 2, 12), dia(2026, 2, 12)),
              QVariantList({3.0, 30.0}));
}

// Adds the three parts of an order's cost. Materials are 100, external work is 50 x 1.2 + 30 = 90,
// and the work report is 200 without expenses or 200 + 20 + 10 x 0.5 = 225 with them: 390 and 415
// in all. A rate of 0 leaves the receipt's amount as it is rather than cancelling it.
TEST_P(FabricacionDb, ValoracionRealConYSinGastosYCambio)
{
    ejecutar({parteMaterial(1, "C1", "2026-02-10", 4, 100)});
    // 50 at an exchange rate of 1,2 and 30 in the home currency; a component's receipt does
    // not count as external work.
    ejecutar(entrada(1, "2026-02-12", 1.2, 9, 1, 3, 50, "UE:5001/E1"));
    ejecutar(entrada(2, "2026-02-13", 0, 9, 2, 3, 30, "UE:5001/E1"));
    ejecutar(entrada(3, "2026-02-13", 0, 9, 3, 3, 1000, "UC:5001/C1"));
    // 200 of work with 20 of expenses and 10 km at the order's 0,5 a km.
    ejecutar({parteTrabajo(1, "10", "2026-03-02", "2026-03-02", "10:00:00", 200, 20, 10)});

    struct Caso
    {
        const char *Gastos;
        double Valoracion;
    };
    for (const Caso &caso :
         {Caso{"NO", 100 + 60 + 30 + 200.0}, Caso{"SI", 100 + 60 + 30 + 225.0}}) {
        ejecutar({QStringLiteral("UPDATE PARAFABR SET IncluirGastosEnCostes = '%1'")
                      .arg(QLatin1String(caso.Gastos))});
        // The module keeps this table open from its construction, and the UPDATE above goes
        // straight to the database. Without the refresh the second case would still read "NO".
        fabricacion->Parametros->Refresh();
        EXPECT_DOUBLE_EQ(fabricacion->ValoracionRealOrden(5001), caso.Valoracion) << caso.Gastos;
    }
    EXPECT_EQ(fabricacion->ValoracionRealOrden(5002), 0.0);
}

TEST_P(FabricacionDb, CantidadServidaSoloConLineasDeDosNumeros)
{
    // Note 5 holds 1000 and 2000 pieces, far more than the others, so a malformed line that got
    // through as note 5 would show in the total.
    ejecutar({QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad) VALUES (7001, "
                             "1, 10)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad) VALUES (7001, "
                             "2, 5)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad) VALUES (7002, "
                             "1, 2.5)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad) VALUES (5, 1, "
                             "1000)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad) VALUES (5, 2, "
                             "2000)")});
    struct Caso
    {
        const char *Lista;
        double Servida;
    };
    // The second list adds 10 + 5 + 2.5 = 17.5. In "5 OR 1=1/1" the cut at "/" leaves "5 OR 1=1"
    // as the note, which is no whole number, so that line is dropped and the next one still counts
    // its 10.
    const Caso casos[] = {
        {"7001/1", 10},
        {"7001/1\r\n7001/2\r\n7002/1", 17.5},
        {"7001/1\n 7002 / 1 ", 12.5}, // line feeds alone, blanks around the numbers
        {"sin barra\r\n7001/2", 5},   // a line without "/" is no delivery note
        {"5/1 OR 1=1", 0},            // the condition never reaches the statement
        {"5/1; DELETE FROM LALBARAN", 0},
        {"5 OR 1=1/1\r\n7001/1", 10},
        {"7001/x\r\n/\r\n7001/\r\n/1", 0}, // letters and missing sides
        {"-5/1\r\n+5/1\r\n5,0/1", 0},      // signs and decimals are not note numbers
        {"7001/1/2", 0},                   // three parts
        {"99999999999/1\r\n7001/2", 5},    // beyond an integer column
        {"9999/9", 0},                     // no such line
        {"", 0},
    };
    for (const Caso &caso : casos) {
        // The list is bound as a parameter, so it is stored exactly as written, line breaks
        // included, and reaches CantidadServidaOT unchanged.
        db->execute(QStringLiteral("UPDATE ORDENF SET NumeroAlbaran = ? WHERE NumeroOrden = 5001"),
                    {QString::fromLatin1(caso.Lista)});
        EXPECT_DOUBLE_EQ(fabricacion->CantidadServidaOT(5001), caso.Servida) << caso.Lista;
    }
    // All five lines are still there, so the text with DELETE in it was never run as a statement.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT COUNT(*) FROM LALBARAN")), QStringList{"5"});
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // An order that does not exist has no list of notes and so has served nothing.
    EXPECT_EQ(fabricacion->CantidadServidaOT(4999), 0.0);
}

TEST_P(FabricacionDb, CantidadFabricadaYUltimaFechaDelOperario)
{
    ejecutar({QStringLiteral("INSERT INTO MOVIMTO (Numero, NumeroDocumento, LineaDocumento, "
                             "TipoMovimiento, Cantidad) VALUES (1, 5001, 0, 'EOF', 4)"),
              QStringLiteral("INSERT INTO MOVIMTO (Numero, NumeroDocumento, LineaDocumento, "
                             "TipoMovimiento, Cantidad) VALUES (2, 5001, NULL, 'EOF', 3)"),
              QStringLiteral("INSERT INTO MOVIMTO (Numero, NumeroDocumento, LineaDocumento, "
                             "TipoMovimiento, Cantidad) VALUES (3, 5001, 2, 'EOF', 100)"),
              QStringLiteral("INSERT INTO MOVIMTO (Numero, NumeroDocumento, LineaDocumento, "
                             "TipoMovimiento, Cantidad) VALUES (4, 5001, 0, 'SOF', 100)"),
              QStringLiteral("INSERT INTO MOVIMTO (Numero, NumeroDocumento, LineaDocumento, "
                             "TipoMovimiento, Cantidad) VALUES (5, 5002, 0, 'EOF', 100)")});
    EXPECT_DOUBLE_EQ(fabricacion->CantidadFabricadaOT(5001), 7.0);
    EXPECT_DOUBLE_EQ(fabricacion->CantidadFabricadaOT(4999), 0.0);

    // Both variables start with a real date, so the checks for 0 fail if the method merely leaves
    // its output arguments alone when the operator has no report.
    plat::DateTime fecha = dia(2000, 1, 1);
    plat::DateTime hora = fecha;
    fabricacion->UltimaFechaOperario(7, fecha, hora);
    EXPECT_EQ(fecha, plat::DateTime());
    EXPECT_EQ(hora, plat::DateTime());
    // The latest hour, 17:30, belongs to the earlier day. Taking the highest date and the highest
    // hour separately would answer 3 March at 17:30; the right answer is the last report of 3
    // March, 12:45:10.
    ejecutar({parteTrabajo(1, "10", "2026-03-02", "2026-03-02", "17:30:00", 0, 0, 0),
              parteTrabajo(2, "10", "2026-03-03", "2026-03-03", "09:15:00", 0, 0, 0),
              parteTrabajo(3, "20", "2026-03-03", "2026-03-03", "12:45:10", 0, 0, 0)});
    fabricacion->UltimaFechaOperario(7, fecha, hora);
    EXPECT_EQ(fecha, dia(2026, 3, 3));
    // Compared as text, to the second, because a time kept as a fraction of a day need not be
    // equal bit for bit.
    EXPECT_EQ(plat::regional::timeToStr(hora), QStringLiteral("12:45:10"));
}

TEST_P(FabricacionDb, VisoresDePartesPedidosYMateriales)
{
    ejecutar({parteTrabajo(1, "10", "2026-03-02", "2026-03-02", "10:00:00", 0, 0, 0),
              parteTrabajo(2, "20", "2026-03-03", "2026-03-03", "10:00:00", 0, 0, 0)});
    // Only the first two lines are external units of order 5001. The others differ in kind (UC) or
    // in order number; 50011 and 500 share leading digits with 5001, so a match on part of the
    // number would let them in.
    ejecutar({lineaPedido(1, 1, "2026-02-01", "2026-02-20", "Pendiente", "UE:5001/E1"),
              lineaPedido(1, 2, "2026-02-01", "2026-02-20", "Pendiente", "UE:5001/E2"),
              lineaPedido(2, 1, "2026-02-01", "2026-02-20", "Pendiente", "UC:5001/C1"),
              lineaPedido(3, 1, "2026-02-01", "2026-02-20", "Pendiente", "UE:5002/E1"),
              lineaPedido(4, 1, "2026-02-01", "2026-02-20", "Pendiente", "UE:50011/E1"),
              lineaPedido(5, 1, "2026-02-01", "2026-02-20", "Pendiente", "UE:500/E1")});
    ejecutar(
        {parteMaterial(1, "C1", "2026-02-10", 4, 8), parteMaterial(2, "C2", "2026-03-10", 6, 12)});

    const Visto partes = verVisor([&] { fabricacion->VerDetallePartes(5001, QString()); });
    EXPECT_EQ(partes.Titulo, QStringLiteral("Detalle de Partes de Trabajo de la Orden: 5001"));
    // The Unidad column appears only when the viewer covers the whole order. The viewer for unit
    // 20 has six columns instead of seven, because the unit is already in its title.
    EXPECT_EQ(partes.Columnas,
              QStringList({"Unidad|Unidad|40", "Operario|CodigoOperario|45", "Fecha|Fecha|62",
                           "Hora|Hora|48", "C.Proceso|CodigoProceso|67",
                           "C.Operación|CodigoOperacion|67", "Tiempo|Tiempo|64"}));
    ASSERT_EQ(partes.Filas.size(), 2);
    EXPECT_TRUE(partes.Filas.at(0).startsWith(QStringLiteral("10|7|")))
        << partes.Filas.at(0).toStdString();
    // 41 and each column's width plus 1.
    EXPECT_EQ(partes.Ancho, 41 + 40 + 45 + 62 + 48 + 67 + 67 + 64 + 7);

    const Visto unidad =
        verVisor([&] { fabricacion->VerDetallePartes(5001, QStringLiteral("20")); });
    EXPECT_EQ(unidad.Titulo,
              QStringLiteral("Detalle de Partes de Trabajo de la Orden: 5001 Unidad: 20"));
    EXPECT_EQ(unidad.Columnas.size(), 6);
    EXPECT_EQ(unidad.Filas.size(), 1);

    // External units of the order without a unit: from "UE:5001/" to "UE:5001/z".
    const Visto pedidos =
        verVisor([&] { fabricacion->VerDetallePedidos(5001, QString(), QStringLiteral("EXT")); });
    EXPECT_EQ(pedidos.Titulo, QStringLiteral("Detalle de Pedidos de la Orden: 5001"));
    EXPECT_EQ(
        pedidos.Columnas,
        QStringList({"N.Pedido|NumeroPedido|60", "Línea|Linea|32", "Fecha|Fecha|62",
                     "C.Artículo|CodigoArticulo|76", "Descripción|Descripcion|156",
                     "F.Entrega|FechaEntrega|62", "Cantidad|Cantidad|50", "Estado|Estado|56"}));
    // The first two columns, order number and line, are enough to tell which purchase lines were
    // let in.
    QStringList numeros;
    for (const QString &fila : pedidos.Filas)
        numeros.append(fila.section(u'|', 0, 1));
    EXPECT_EQ(numeros, QStringList({"1|1", "1|2"}));

    // With a unit given, the kind decides the destination looked for: "COM" finds "UC:5001/C1",
    // which is purchase order 2.
    const Visto componente = verVisor(
        [&] { fabricacion->VerDetallePedidos(5001, QStringLiteral("C1"), QStringLiteral("COM")); });
    EXPECT_EQ(componente.Titulo, QStringLiteral("Detalle de Pedidos de la Orden: 5001 Unidad: C1"));
    ASSERT_EQ(componente.Filas.size(), 1);
    EXPECT_TRUE(componente.Filas.at(0).startsWith(QStringLiteral("2|1|")));

    const Visto materiales = verVisor(
        [&] { fabricacion->VerDetallePartesMateriales(5001, QString(), QStringLiteral("COM")); });
    EXPECT_EQ(materiales.Titulo,
              QStringLiteral("Detalle de Partes de Materiales de la Orden: 5001"));
    EXPECT_EQ(
        materiales.Columnas,
        QStringList({"N.Parte|NumeroParte|64", "Unidad|Unidad|40", "Artículo|CodigoArticulo|100",
                     "Descripción|Descripcion|180", "Fecha|Fecha|62", "Cantidad|Cantidad|64"}));
    EXPECT_EQ(materiales.Filas.size(), 2);
    const Visto materialC2 = verVisor(
        [&] { fabricacion->VerDetallePartesMateriales(5001, QStringLiteral("C2"), QString()); });
    // Without the Unidad column the article follows the report number directly, which is why the
    // row begins "2|TORN|".
    EXPECT_EQ(materialC2.Columnas.size(), 5);
    ASSERT_EQ(materialC2.Filas.size(), 1);
    EXPECT_TRUE(materialC2.Filas.at(0).startsWith(QStringLiteral("2|TORN|")));
}

TEST_P(FabricacionDb, VisorDeAlbaranesDejaFueraLasLineasMalFormadas)
{
    // Note 5 exists with a quantity of 1000, so "5/1 OR 1=1" would have a row to show if the line
    // were cut down to its leading numbers instead of being dropped.
    ejecutar({QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha) VALUES (7001, "
                             "'2026-03-04 00:00:00.000')"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoAlmacenSalida, "
                             "Descripcion, Cantidad, Precio, Importe) VALUES (7001, 1, 'A1', "
                             "'Bastidor', 2, 10, 20)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoAlmacenSalida, "
                             "Descripcion, Cantidad, Precio, Importe) VALUES (7001, 2, 'A1', "
                             "'Soporte', 3, 5, 15)"),
              // A line whose note has no header: shown without a date.
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoAlmacenSalida, "
                             "Descripcion, Cantidad, Precio, Importe) VALUES (7002, 1, 'A2', "
                             "'Placa', 1, 7, 7)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad) VALUES (5, 1, "
                             "1000)")});
    // Five lines go in and two are well formed. The other three are left out silently and do not
    // stop the viewer from opening.
    const Visto albaranes = verVisor([&] {
        fabricacion->VerAlbaranesOrden(
            5001, QStringLiteral("7001/2\r\n7002/1\r\n5/1 OR 1=1\r\nnada\r\n7001/x"));
    });
    EXPECT_EQ(albaranes.Titulo, QStringLiteral("Detalle de Albaranes de la Orden: 5001"));
    EXPECT_EQ(
        albaranes.Columnas,
        QStringList({"N.Albarán|NumeroAlbaran|53", "Línea|Linea|33", "Fecha|Fecha|57",
                     "AL|CodigoAlmacenSalida|17", "Descripción|Descripcion|150",
                     "Cantidad|Cantidad|47", "Precio|Precio|57", "Importe|Importe|60",
                     "Lote|NumeroLote|77", "N.Factura|NumeroFactura|51", "Versión|Version|40"}));
    // The first five columns identify a row: note, line, date, warehouse column and description.
    // The list is sorted before comparing, so the test does not depend on the order in which the
    // viewer shows the rows.
    QStringList lineas;
    for (const QString &fila : albaranes.Filas)
        lineas.append(fila.section(u'|', 0, 4));
    lineas.sort();
    // The second text has nothing between its third pair of bars: the line of note 7002 is kept
    // although there is no header to give it a date.
    EXPECT_EQ(lineas, QStringList({"7001|2|04/03/2026|A1|Soporte", "7002|1||A2|Placa"}));

    // Nothing to show: an empty viewer, no statement.
    for (const char *lista : {"", "5/1 OR 1=1"}) {
        const Visto vacio =
            verVisor([&] { fabricacion->VerAlbaranesOrden(5001, QString::fromLatin1(lista)); });
        EXPECT_TRUE(vacio.Filas.isEmpty()) << lista;
        // The columns are set up even when there is nothing to list, so the user sees the usual
        // grid without rows.
        EXPECT_EQ(vacio.Columnas.size(), 11);
    }
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
}

// Follows the totals line from the list of field names to the text shown. Quantities 2 + 3 give 5
// and amounts 20.5 + 15 give 35.5, written "35,5" with the decimal comma. Without field names the
// panel stays hidden.
TEST_P(FabricacionDb, TotalesDelVisor)
{
    ejecutar({QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad, Importe) "
                             "VALUES (7001, 1, 2, 20.5)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad, Importe) "
                             "VALUES (7001, 2, 3, 15)")});
    struct Caso
    {
        const char *Campos;
        const char *Lista;
        const char *Texto;
        bool Visible;
    };
    const Caso casos[] = {
        {"", "7001/1\r\n7001/2", "", false},
        {"Cantidad;Importe", "7001/1\r\n7001/2", "Total Cantidad: 5  , Total Importe: 35,5  ",
         true},
        // An empty element ends the list.
        {"Cantidad;;Importe", "7001/1\r\n7001/2", "Total Cantidad: 5  ", true},
        // A name that is no field sums 0, and so do no rows: the standard template "#,###.##"
        // writes 0 as nothing.
        {"NoExiste", "7001/1", "Total NoExiste:   ", true},
        {"Cantidad", "9/9", "Total Cantidad:   ", true},
    };
    for (const Caso &caso : casos) {
        QString texto;
        bool visible = false;
        // verVisor does not serve here: the field names have to be set on the viewer after it has
        // been created and before it is shown.
        presentador->answerModal([&](QDialog &dialogo) {
            auto &visor = dynamic_cast<TfGENEVDET &>(dialogo);
            visor.CamposTotalizadores = QString::fromLatin1(caso.Campos);
            visor.show();
            texto = visor.TextoTotales->text();
            // isVisible is true only while the dialog itself is on screen, so this has to be read
            // here, inside the answer, and not after the viewer has closed.
            visible = visor.PanelTotales->isVisible();
            return int(QDialog::Accepted);
        });
        fabricacion->VerAlbaranesOrden(5001, QString::fromLatin1(caso.Lista));
        EXPECT_EQ(texto, QString::fromUtf8(caso.Texto)) << caso.Campos;
        EXPECT_EQ(visible, caso.Visible) << caso.Campos;
    }
}
