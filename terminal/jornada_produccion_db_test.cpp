// A production day on the demo company: operators mark their work at the Terminal, the marks go
// into work reports as they are made, and then into production reports, posted with their
// materials taken from stock and their finished pieces booked; the order's operations then
// show what was made.
#include "demo/cargador_demo.h"
#include "formulario_terminal.h"
#include "marco_principal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"
#include "production/modulo_produccion.h"
#include "production/modulo_sistema_produccion.h"
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/values.h"
#include "testing/test_support.h"

#include <memory>
#include <optional>

namespace jornada_produccion_db_test {

using plat::DateTime;

using Contestacion = std::optional<QString>;

// A Wednesday: the demo's marks, of the day before the one it is loaded on (its {HOY-1}), are on
// it when it is loaded the day after.
const QDate kHoy(2025, 3, 12);

// One action at the Terminal: when, the key, the prompts answered in order and the questions.
struct Paso
{
    const char *hora;
    const char *tecla;
    QList<Contestacion> valores;
    QList<bool> preguntas = {};
};

} // namespace jornada_produccion_db_test

using namespace jornada_produccion_db_test;

// The demo data loaded on each engine, with the capture asking for the progress and the
// defective pieces and nothing else (no keypad, no earlier work suggested, no confirmation), the
// marks transferred into work reports at once, and the attendance, manufacturing, warehouse and
// production modules of the company. The demo's marks of the day: Ana (1) entered at 6:00 and
// started 1001/010 (TORNO) at 6:05; Luis (2) entered at 6:58 and milled 1002/010 (FRESA) from
// 7:10 to 7:55; Marta (3) and Pedro (4) paint 1001/040.
class JornadaProduccionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reloj = std::make_unique<plat::ScopedClock>(
            DateTime::fromDateTime(kHoy.addDays(1), QTime(9, 30)));
        empresa(1); // dropped at the end
        ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
        reloj.reset();
        reloj = std::make_unique<plat::ScopedClock>(DateTime::fromDateTime(kHoy, QTime(9, 30)));
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        // The tables the day writes that the demo leaves empty, made from the structure files.
        for (const char *tabla : {"PARTEF", "PARTE", "PARTMAT", "BONO", "LPEDIDOC"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        bd().execute(QStringLiteral(
                         "UPDATE PARAPRES SET CfgCapturaDatos = ?, ActivarKeyPadEnPantalla = 'NO', "
                         "SugerirIniciarTrabajosAnt = 'NO', DepurarMarcajes = 0, "
                         "TraspasoMarcajesAuto = 'SI'"),
                     {QStringLiteral("SolicitarGradoAvance=SI\r\nSolicitarPiezasDefectuosas=SI")});
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
        ModuloSistemaAlmacen().InstalarServicios();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        ModuloSistemaProduccion().InstalarServicios();
        produccion = std::make_unique<TMDProduccion>(&plat::Component::Application(), Sesion());
        InstalarSeguimientosMarcaje();
        terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
        terminal->resize(1024, 700);
        terminal->show();
    }

    void TearDown() override
    {
        Seguimientos() = SeguimientosMarcaje();
        terminal.reset();
        produccion.reset();
        almacen.reset();
        fabricacion.reset();
        presencia.reset();
        modulo.reset();
        reloj.reset();
        BasesDatosDbTest::TearDown();
    }

    plat::sql::Connection &bd() { return empresaActual(); }

    void ejecutar(const Paso &paso)
    {
        reloj->clock().set(DateTime::fromDateTime(
            kHoy, QTime::fromString(QString::fromLatin1(paso.hora), u"HH:mm")));
        for (const Contestacion &valor : paso.valores)
            presentador->answerPrompt(valor);
        for (bool si : paso.preguntas)
            presentador->answerQuestion(si);
        terminal->Accion(QString::fromLatin1(paso.tecla))(*terminal);
        const std::string donde = std::string(paso.hora) + " " + paso.tecla;
        EXPECT_TRUE(presentador->allAnswersUsed()) << donde;
        EXPECT_EQ(presentador->unanswered(), 0) << donde;
    }

    // The rows of a statement, one line each: null as "-", the columns of ColumnasFecha as
    // yyyy-MM-dd and other date-times as HH:mm:ss, floats in their shortest form (to 10
    // significant digits), texts without trailing blanks.
    QStringList lineas(const QString &Sentencia, const QList<int> &ColumnasFecha = {})
    {
        const plat::sql::Result r = bd().execute(Sentencia);
        QStringList resultado;
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList v;
            for (int c = 0; c < r.columnCount(); ++c) {
                const QVariant x = r.value(f, c);
                DateTime momento;
                if (x.isNull())
                    v.append(QStringLiteral("-"));
                else if (plat::sql::dateTimeOf(x, momento))
                    v.append(momento.toQDateTime().toString(
                        ColumnasFecha.contains(c) ? u"yyyy-MM-dd" : u"HH:mm:ss"));
                else if (x.metaType().id() == QMetaType::Double)
                    v.append(QString::number(x.toDouble(), 'g', 10));
                else
                    v.append(x.toString().trimmed());
            }
            resultado.append(v.join(u'|'));
        }
        return resultado;
    }

    // The number of the mark of an operator at a time of the day.
    int marca(int Operario, int Hora, int Minuto)
    {
        return bd()
            .execute(QStringLiteral("SELECT Numero FROM MARCAJE WHERE CodigoOperario = ? AND "
                                    "Fecha = ? AND Hora = ?"),
                     {Operario, QVariant::fromValue(DateTime::fromDate(kHoy)),
                      QVariant::fromValue(DateTime::encodeTime(Hora, Minuto, 0))})
            .value(0, 0)
            .toInt();
    }

    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<TMDFabricacion> fabricacion;
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;
    std::unique_ptr<TfZULTPRIN> terminal;
};
INSTANTIATE_FOR_ENGINES(JornadaProduccionDb);

TEST_P(JornadaProduccionDb, MarcajesPartesYProduccionDeUnDia)
{
    const Paso pasos[] = {
        // Ana reports the first 20 shafts of 1001/010 and 1 defective; not finished.
        {"10:00",
         "F7",
         {QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("1")},
         {true, false}},
        // She goes on with the same operation.
        {"10:05", "F6", {QStringLiteral("1"), QStringLiteral("1001/010")}},
        // Luis starts assembling supports, 1002/020 (MONTAJE).
        {"10:10", "F6", {QStringLiteral("2"), QStringLiteral("1002/020")}},
        // Luis assembles 40 supports and finishes.
        {"12:00", "F7", {QStringLiteral("2"), QStringLiteral("40"), QString()}, {true, true}},
        // Ana turns the other 29 shafts and finishes.
        {"13:00", "F7", {QStringLiteral("1"), QStringLiteral("29"), QString()}, {true, true}},
    };
    for (const Paso &paso : pasos)
        ejecutar(paso);

    // Numero|CodigoOperario|Hora|TipoMarcaje|NumeroOrden|UnidadInterna|NumeroSecuencia|
    // CodigoProceso|PiezasBuenas|PiezasDefectuosas|GradoAvance|TraspasadoProduccion. A mark for
    // a unit carries its sequence; every work pair was flagged by its work report.
    EXPECT_EQ(lineas(QStringLiteral("SELECT Numero, CodigoOperario, Hora, TipoMarcaje, "
                                    "NumeroOrden, UnidadInterna, NumeroSecuencia, CodigoProceso, "
                                    "PiezasBuenas, PiezasDefectuosas, GradoAvance, "
                                    "TraspasadoProduccion FROM MARCAJE WHERE Numero IN (2, 4, 5) "
                                    "OR Numero > 9 ORDER BY Numero")),
              QStringList({
                  "2|1|06:05:00|Inicio Trabajo|1001|010|10|TORNO|0|0||SI",
                  "4|2|07:10:00|Inicio Trabajo|1002|010|10|FRESA|0|0||NO",
                  "5|2|07:55:00|Final Trabajo|1002|010|10|FRESA|0|0||NO",
                  "10|1|10:00:00|Final Trabajo|1001|010|10|TORNO|20|1|2|SI",
                  "11|1|10:05:00|Inicio Trabajo|1001|010|10|TORNO|-|-|-|SI",
                  "12|2|10:10:00|Inicio Trabajo|1002|020|20|MONTAJE|-|-|-|SI",
                  "13|2|12:00:00|Final Trabajo|1002|020|20|MONTAJE|40|-|3|SI",
                  "14|1|13:00:00|Final Trabajo|1001|010|10|TORNO|29|-|3|SI",
              }));
    // The work reports, CodigoOperario|Hora|HoraFinal|NumeroOrden|Unidad|CodigoProceso|Tiempo|
    // Importe|CantidadRealizada|CantidadDefectuosas|GradoAvance. Ana is on calendar 1 (6:00 to
    // 14:00, a break from 10:00 to 10:30, counted only when wholly inside): 6:05-10:00 is 3.92
    // hours; 10:05-13:00 is 2.92. Luis is on calendar 2 (8:00-13:00 and 15:00-18:00): 1.83.
    // The units' rates: TORNO's unit 30, MONTAJE's 20.
    EXPECT_EQ(lineas(QStringLiteral("SELECT CodigoOperario, Hora, HoraFinal, NumeroOrden, Unidad, "
                                    "CodigoProceso, Tiempo, Importe, CantidadRealizada, "
                                    "CantidadDefectuosas, GradoAvance FROM PARTEF ORDER BY "
                                    "CodigoOperario, Hora")),
              QStringList({"1|06:05:00|10:00:00|1001|010|TORNO|3.92|117.6|20|1|2",
                           "1|10:05:00|13:00:00|1001|010|TORNO|2.92|87.6|29|-|3",
                           "2|10:10:00|12:00:00|1002|020|MONTAJE|1.83|36.6|40|-|3"}));
    // The assembly of 40 supports exceeds what the milling has reported (nothing): said, and
    // accepted.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{"¡La cantidad de piezas indicada supera a la Cantidad Pendiente!"});
    presentador->clear();

    // Into production, each pair in the order its end was marked: Luis's milling of 1002/010
    // from the demo (7:10-7:55, before his schedule, so counted whole: 0.75 hours, no pieces),
    // Ana's first 21 shafts, Luis's assembly, Ana's last 29 shafts.
    const int parejas[][2] = {{4, 5}, {2, 10}, {12, 13}, {11, 14}};
    for (const auto &pareja : parejas)
        ASSERT_NO_THROW(presencia->TraspasarMarcajeAProduccion(pareja[0], pareja[1], QString()))
            << pareja[0] << "-" << pareja[1];
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // CodigoOperario|Hora|HoraFinal|NumeroOrden|NumeroSecuencia|CodigoProceso|CodigoComponente|
    // NumeroOperacion|CantidadTerminada|CantidadDefectuosas|TiempoEjecucion|TiempoOperario|
    // TarifaOperario|Tarifa|GradoAvance|PiezasContables. The operator's time comes with each
    // report (AsignarTiempoOperarioAuto), at his rate (Ana 18,5, Luis 17); the centre's rate
    // is TORNO's 30, FRESA's 28, MONTAJE's 20.
    EXPECT_EQ(lineas(QStringLiteral("SELECT CodigoOperario, Hora, HoraFinal, NumeroOrden, "
                                    "NumeroSecuencia, CodigoProceso, CodigoComponente, "
                                    "NumeroOperacion, CantidadTerminada, CantidadDefectuosas, "
                                    "TiempoEjecucion, TiempoOperario, TarifaOperario, Tarifa, "
                                    "GradoAvance, PiezasContables FROM PARTE ORDER BY "
                                    "CodigoOperario, Hora")),
              QStringList({
                  "1|06:05:00|10:00:00|1001|10|TORNO|EJE-20|10|20|1|3.92|3.92|18.5|30|2|SI",
                  "1|10:05:00|13:00:00|1001|10|TORNO|EJE-20|10|29|-|2.92|2.92|18.5|30|3|SI",
                  "2|07:10:00|07:55:00|1002|10|FRESA|SOP-07|10|0|0|0.75|0.75|17|28||SI",
                  "2|10:10:00|12:00:00|1002|20|MONTAJE|SOP-07|20|40|-|1.83|1.83|17|20|3|SI",
              }));
    // Every mark of the four pairs is flagged.
    EXPECT_EQ(lineas(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE Numero IN (2, 4, 5, 10, "
                                    "11, 12, 13, 14) AND TraspasadoProduccion = 'SI'")),
              QStringList{"8"});

    // The stock movements the postings made, after the demo's four purchases:
    // CodigoArticulo|TipoMovimiento|Hora|Cantidad|Precio|NumeroDocumento|LineaDocumento|
    // StockArticulo. Ana's 21 shafts use 1.2 bars each (25.2, issued at the bars' average
    // price) and her defective one is booked at the shaft's standard price (a defective entry
    // is not stock); Luis's 40 supports use 4 screws each (160) and, his being the last
    // operation of the support, enter stock at its standard price; Ana's last 29 use 34.8
    // bars. Turning is not the shaft's last operation: no entry of good shafts.
    EXPECT_EQ(lineas(QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, Hora, Cantidad, "
                                    "Precio, NumeroDocumento, LineaDocumento, StockArticulo FROM "
                                    "MOVIMTO WHERE Numero > 4 ORDER BY Numero")),
              QStringList({
                  "F114-D25|SOF|06:05:00|25.2|4.2|1001|10|54.8",
                  "EJE-20|EDF|06:05:00|1|35|1001|10|0",
                  "TORN-M8|SOF|10:10:00|160|0.05|1002|20|340",
                  "SOP-07|EOF|10:10:00|40|12.5|1002|20|40",
                  "F114-D25|SOF|10:05:00|34.8|4.2|1001|10|20",
              }));
    QStringList stocks;
    for (const char *articulo : {"F114-D25", "CHAPA-3", "TORN-M8", "EJE-20", "SOP-07"}) {
        stocks.append(QString::fromLatin1(articulo) + u'=' +
                      QString::number(almacen->StockArticulo(QString::fromLatin1(articulo))));
    }
    EXPECT_EQ(stocks,
              QStringList({"F114-D25=20", "CHAPA-3=300", "TORN-M8=340", "EJE-20=0", "SOP-07=40"}));
    EXPECT_EQ(lineas(QStringLiteral("SELECT NumeroOrden, CodigoComponente, CodigoMaterial, "
                                    "Cantidad FROM PARTMAT ORDER BY NumeroMovimiento")),
              QStringList({"1001|EJE-20|F114-D25|25.2", "1002|SOP-07|TORN-M8|160",
                           "1001|EJE-20|F114-D25|34.8"}));

    // The order's operations: what was made, the time and the furthest progress (none for an
    // operation without reports; the demo's report of 1002/010 has no progress, below "0").
    const QString campos =
        QStringLiteral("CantidadTerminada;CantidadDefectuosas;TiempoEjecucion;GradoAvance");
    const auto situacion = [&](int Orden, int Secuencia) {
        QStringList valores;
        for (const QVariant &v :
             produccion->SituacionOperacionVar(Orden, Secuencia, campos, DateTime()))
            valores.append(v.metaType().id() == QMetaType::Double
                               ? QString::number(v.toDouble(), 'g', 10)
                               : v.toString().trimmed());
        return valores.join(u'|');
    };
    EXPECT_EQ(situacion(1001, 10), QStringLiteral("49|1|6.84|3"));
    EXPECT_EQ(situacion(1001, 20), QStringLiteral("0|0|0|"));
    EXPECT_EQ(situacion(1002, 20), QStringLiteral("40|0|1.83|3"));
    EXPECT_EQ(produccion->GradoAvanceOperacion(1001, 10), QStringLiteral("3"));
    EXPECT_EQ(produccion->GradoAvanceOperacion(1002, 10), QStringLiteral("0"));
    // The cost of a shaft turned, counted over all 50 pieces: Ana's last report, whose defective
    // pieces were left empty, counts its 29. Work 30 x 3.92 + 18.5 x 3.92 and 30 x 2.92 +
    // 18.5 x 2.92, bars 60 at 4.2: 583.74 over 50.
    EXPECT_NEAR(produccion->CalculaPrecioCosteUnitario(1001, 10, DateTime()), 583.74 / 50, 1e-6);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}
