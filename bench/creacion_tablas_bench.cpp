// Every table of the structure files made on an empty company database, on each engine:
//   BM_CreacionTablas/<engine>        the company's tables at once, in one transaction
//                                     (CreacionTablasEmpresaOK)
//   BM_AperturaCreaTablas/<engine>    each company table opened through AperturaTablaOK, which
//                                     creates it first, as a program that meets them missing does
// Each iteration starts from a new empty catalog; only the creation is timed.

#include "bench_catalog.h"

#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/table.h"
#include "services/estructuras.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace creacion_tablas_bench {

using plat::sql::Engine;

// Runs `crear` on the services form pointed at a new empty catalog, once per iteration, and
// times it alone.
void crearEnCatalogoNuevo(benchmark::State &state, Engine motor,
                          const std::function<bool(TfGENEINIC &)> &crear)
{
    if (motor == Engine::PostgreSQL && bench::servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    QTemporaryDir carpeta;
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    for (auto _ : state) {
        bench::CatalogoPrueba catalogo(motor, carpeta.path(), QStringLiteral("BENCHTABLAS"));
        Servicios().AjustesConexionSQL = catalogo.settings();
        Servicios().AjustesConexionSQL.catalog = QStringLiteral("master");
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        AmbitoGENEINIC servicios;
        TOKTDatabase &base = *fGENEINIC().Database;
        base.Close();
        base.Params().Clear();
        base.Params().Add(QStringLiteral("DATABASE NAME=") + catalogo.name());
        base.FormatoFechaSQL = Servicios().FormatoFechaSQL;
        base.Open();

        QElapsedTimer reloj;
        reloj.start();
        const bool creadas = crear(fGENEINIC());
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
        if (!creadas || !presentador->texts().isEmpty()) {
            state.SkipWithError(
                (QStringLiteral("no se han creado las tablas: ") + presentador->texts().join(u'\n'))
                    .toUtf8()
                    .constData());
            return;
        }
        base.Close();
    }
}

void BM_CreacionTablas(benchmark::State &state, Engine motor)
{
    crearEnCatalogoNuevo(state, motor,
                         [](TfGENEINIC &servicios) { return servicios.CreacionTablasEmpresaOK(); });
}
BENCHMARK_CAPTURE(BM_CreacionTablas, Sqlite, Engine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CreacionTablas, Pg, Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_AperturaCreaTablas(benchmark::State &state, Engine motor)
{
    crearEnCatalogoNuevo(state, motor, [](TfGENEINIC &servicios) {
        for (const QString &tabla : LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(
                 QStringLiteral("ExcluirTablasBDGeneral")))) {
            TOKTTable componente(&servicios);
            componente.SetTableName(tabla);
            if (!servicios.AperturaTablaOK(componente))
                return false;
        }
        return true;
    });
}
BENCHMARK_CAPTURE(BM_AperturaCreaTablas, Sqlite, Engine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_AperturaCreaTablas, Pg, Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace creacion_tablas_bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
