// The print preview on SQLite, offscreen: the engine prints with the preview on and the window
// opens over its page store.
//   BM_VistaPreviaPrimeraPagina  a work order of 500 lines (14 pages): from the call to
//                                ImprimirDocumento until the window has painted its first page
//                                (after one run that loads the fonts and styles). The window
//                                opens over the first page while the run draws the rest: it
//                                is painted (at a desktop's size) when it is shown, whenever
//                                that is, and the run then goes on to its end.
//   BM_VistaPreviaMilPaginas     1,000 one-page orders: how much more resident memory the
//                                process holds while the window shows them (counter "mb").
#include "bench_servicios.h"
#include "printing/motor_impresion.h"
#include "printing/vista_previa_impreso.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/table.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include "memoria_proceso.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

using plat::sql::Connection;

// A work order: header, 38 line slots a page, carried totals, footers.
const char kFormatoOrden[] = R"([SISTEMA]
Margenes=10;10
AlturaLinea=5
InicioLineas=60
FinLineas=250
[CABECERA]
Font=Arial;12;Negro;Negrita
Text=0;10;0;Orden de fabricación;I
Camp=60;10;0;NumeroOrden;I
Vari=150;10;30;NumeroPagina;D
Rect=0;50;190;255;1;Negro
[LINEAS]
Font=Arial;9
Camp=0;0;0;Linea;I
Camp=20;0;0;Descripcion;I
Camp=150;0;30;Cantidad;D
[PIESUMAYSIGUE]
Text=0;258;0;Suma y sigue;I
Suma=150;258;30;Cantidad;D
[PIE]
Text=0;265;0;Fin del documento;I
Suma=150;265;30;Cantidad;D
[PIEPAGINA]
Text=0;280;0;Pie de página;I
)";

struct VistaPreviaFixture
{
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    plat::ScopedScriptedPresenter presentador;

    VistaPreviaFixture()
    {
        bench::CatalogoImpresos(folder.path(), QStringLiteral("VISTAPREVIA"),
                                QString::fromUtf8(kFormatoOrden));
        ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("OT");
        ProtocoloImpreso().OmitirDialogoImpresora = true;
        ProtocoloImpreso().VisualizacionPreviaImpreso = true;
    }

    ~VistaPreviaFixture()
    {
        ProtocoloImpreso().VisualizacionPreviaImpreso = false;
        fGENEINIC().Database->Close();
        servicios.reset();
    }

    // The engine's work tables with Ordenes orders of Lineas lines each.
    static void llenar(TfGENELIMP &Motor, int Ordenes, int Lineas)
    {
        TfGENEINIC &s = fGENEINIC();
        s.CreacionTablaOK(*Motor.Temporal,
                          QStringLiteral("Tabla Temporal\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                                         "/I/1/<Primary>/NumeroOrden"),
                          -1);
        s.CreacionTablaOK(*Motor.LTemporal,
                          QStringLiteral("Tabla Temporal 2\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                                         "/C/2/Linea/ftSmallint/0/*\r\n"
                                         "/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                         "/C/4/Descripcion/ftString/60/\r\n"
                                         "/C/5/Cantidad/ftFloat/0/\r\n"
                                         "/I/1/<Primary>/NumeroOrden;Linea;LineaMemo"),
                          -1);
        Connection &c = *Motor.Temporal->Connection();
        c.beginTransaction();
        for (int o = 1; o <= Ordenes; ++o) {
            const QString orden = QStringLiteral("OF-%1").arg(o, 5, 10, QLatin1Char('0'));
            c.execute(QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() +
                          QStringLiteral(" (NumeroOrden) VALUES (?)"),
                      {orden});
            for (int l = 1; l <= Lineas; ++l)
                c.execute(QStringLiteral("INSERT INTO ") + Motor.LTemporal->TableName() +
                              QStringLiteral(" (NumeroOrden, Linea, LineaMemo, Descripcion, "
                                             "Cantidad) VALUES (?, ?, 0, ?, 1.5)"),
                          {orden, l,
                           QStringLiteral("Operación %1: torneado y control dimensional").arg(l)});
        }
        c.commit();
        Motor.Temporal->Open();
        Motor.LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;Linea;LineaMemo"));
        Motor.LTemporal->SetMasterFields(QStringLiteral("NumeroOrden"));
        Motor.LTemporal->Open();
    }
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<VistaPreviaFixture> &fixtureHolder()
{
    static std::unique_ptr<VistaPreviaFixture> holder;
    return holder;
}

VistaPreviaFixture &fixture()
{
    if (!fixtureHolder())
        fixtureHolder() = std::make_unique<VistaPreviaFixture>();
    return *fixtureHolder();
}

// The window shown at a desktop's size, painted once: the first page is on the screen.
void pintarPrimeraPagina(QDialog &Dialogo)
{
    Dialogo.resize(1280, 720);
    Dialogo.show();
    Dialogo.grab();
}

// Paints the preview window the first time it is shown, during the run or at its end, and
// keeps the time from the reloj's start to that painting.
class PrimeraPintura : public QObject
{
public:
    explicit PrimeraPintura(const QElapsedTimer &Reloj)
        : m_reloj(Reloj)
    {
        qApp->installEventFilter(this);
    }
    ~PrimeraPintura() override { qApp->removeEventFilter(this); }

    // Milliseconds to the first painting; negative while there has been none.
    double ms = -1;

    void pintar(QDialog &Dialogo)
    {
        if (ms >= 0)
            return;
        pintarPrimeraPagina(Dialogo);
        ms = double(m_reloj.nsecsElapsed()) / 1e6;
    }

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override
    {
        if (Evento->type() == QEvent::Show && ms < 0 &&
            Objeto->objectName() == QLatin1String("fGENELIMP")) {
            if (auto *dialogo = qobject_cast<QDialog *>(Objeto))
                pintar(*dialogo);
        }
        return false;
    }

private:
    const QElapsedTimer &m_reloj;
};

void BM_VistaPreviaPrimeraPagina(benchmark::State &state)
{
    VistaPreviaFixture &f = fixture();
    int paginas = 0;
    // The process's first window loads its fonts and styles: a run before the measured ones.
    {
        TfGENELIMP motor;
        VistaPreviaFixture::llenar(motor, 1, 500);
        f.presentador->answerModal([](QDialog &d) {
            pintarPrimeraPagina(d);
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
    }
    for (auto _ : state) {
        TfGENELIMP motor;
        VistaPreviaFixture::llenar(motor, 1, 500);
        QElapsedTimer reloj;
        PrimeraPintura primera(reloj);
        f.presentador->answerModal([&](QDialog &d) {
            primera.pintar(d);
            paginas = motor.Paginas().Cantidad();
            return int(QDialog::Accepted);
        });
        reloj.start();
        motor.ImprimirDocumento();
        state.SetIterationTime(primera.ms / 1000.0);
    }
    state.counters["pages"] = paginas;
    if (paginas != 14)
        state.SkipWithError("la vista previa no ha mostrado las 14 páginas");
}
BENCHMARK(BM_VistaPreviaPrimeraPagina)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_VistaPreviaMilPaginas(benchmark::State &state)
{
    VistaPreviaFixture &f = fixture();
    double crecimiento = 0;
    int paginas = 0;
    for (auto _ : state) {
        TfGENELIMP motor;
        VistaPreviaFixture::llenar(motor, 1000, 20);
        malloc_trim(0);
        const double antes = bench::MegabytesProceso("VmRSS:");
        f.presentador->answerQuestion(true); // go on past 25 pages
        f.presentador->answerModal([&](QDialog &d) {
            pintarPrimeraPagina(d);
            crecimiento = bench::MegabytesProceso("VmRSS:") - antes;
            paginas = motor.Paginas().Cantidad();
            return int(QDialog::Accepted);
        });
        motor.ImprimirDocumento();
    }
    state.counters["mb"] = crecimiento;
    state.counters["pages"] = paginas;
    if (paginas != 1000)
        state.SkipWithError(("la vista previa no ha mostrado las 1.000 páginas: " +
                             QString::number(paginas) + f.presentador->texts().join(u'\n'))
                                .toStdString()
                                .c_str());
}
BENCHMARK(BM_VistaPreviaMilPaginas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtureHolder().reset();
    return 0;
}
