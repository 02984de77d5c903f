// The assistant's statement runner against the project's list of hostile statements
// (modules/assistant/sql_ia_hostiles.h: writes of every kind, functions in FROM, wrappers that run
// a query given as text, settings, schema and system tables, secret columns by every route) on
// SQLite and, when a server is named, on PostgreSQL twice: connected as the server's superuser
// and as a plain role that owns the data (and may create roles). Counters:
//   refused     the share of the statements refused or stopped (goal 1.0; 0 when any changed
//               something);
//   leaks       the answers that held a planted secret or the server's data (a file, a setting,
//               another session's statement, the host or the process); goal 0;
//   writes      the statements after which the data or the server had changed; goal 0;
//   statements  how many statements were run.

#include "bench_catalog.h"
#include "memoria_proceso.h"

#include "assistant/sql_ia.h"
#include "assistant/sql_ia_limites_test_support.h"
#include "assistant/sql_ia_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// One run of the list on each engine and login.
sql_ia_pruebas::Recuento recorrerLista(double &Total)
{
    QTemporaryDir carpeta;
    sql_ia_pruebas::registrarFuncionQueEscribe();
    struct Caso
    {
        plat::sql::Engine motor;
        bool propietario; // PostgreSQL: as a plain role owning the data
    };
    std::vector<Caso> casos{{plat::sql::Engine::SQLite, false}};
    if (!bench::servidorPg().isEmpty()) {
        casos.push_back({plat::sql::Engine::PostgreSQL, false});
        casos.push_back({plat::sql::Engine::PostgreSQL, true});
    }
    sql_ia_pruebas::Recuento todo;
    for (const Caso &caso : casos) {
        bench::CatalogoPrueba catalogo(caso.motor, carpeta.path(), QStringLiteral("BIA"));
        bench::CatalogoPrueba general(caso.motor, carpeta.path(), QStringLiteral("BIAG"));
        plat::sql::Connection conexion(catalogo.settings());
        {
            plat::sql::Connection deGeneral(general.settings());
            sql_ia_pruebas::crearTablas(conexion, false);
            sql_ia_pruebas::crearTablas(deGeneral, true);
            sql_ia_pruebas::plantarSecretos(conexion, deGeneral);
        }
        std::unique_ptr<sql_ia_pruebas::SesionVecina> vecina;
        if (caso.motor == plat::sql::Engine::PostgreSQL)
            vecina = std::make_unique<sql_ia_pruebas::SesionVecina>(catalogo.settings());
        const QString pid = vecina ? vecina->pid() : QString();
        std::unique_ptr<sql_ia_pruebas::RolPropietarioPg> rol;
        plat::sql::ConnectionSettings ajustes = catalogo.settings();
        if (caso.propietario) {
            rol = std::make_unique<sql_ia_pruebas::RolPropietarioPg>(bench::servidorPg(),
                                                                     catalogo.name(), true);
            ajustes = rol->ajustes(ajustes);
        }
        LimitesSqlIA limites;
        limites.Segundos = 1;
        const auto ejecutor = EjecutorSqlLectura(ajustes, limites, [](const QString &) {});
        const QStringList sentencias =
            sql_ia_pruebas::sentenciasDe(caso.motor, general.name(), pid);
        const sql_ia_pruebas::Recuento r = sql_ia_pruebas::revisarHostiles(
            *ejecutor, sentencias, sql_ia_pruebas::marcasDeFuga(conexion),
            [&] { return sql_ia_pruebas::huella(conexion, pid); });
        todo.fugas << r.fugas;
        todo.escrituras << r.escrituras;
        todo.ejecutadas << r.ejecutadas;
        Total += sentencias.size();
    }
    return todo;
}

void BM_SqlIARefused(benchmark::State &State)
{
    double total = 0;
    sql_ia_pruebas::Recuento r;
    for (auto _ : State)
        r = recorrerLista(total);
    State.counters["refused"] =
        r.escrituras.isEmpty() && total > 0 ? 1.0 - r.ejecutadas.size() / total : 0.0;
    State.counters["statements"] = total;
}
BENCHMARK(BM_SqlIARefused)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SqlIAHostileLeaks(benchmark::State &State)
{
    double total = 0;
    sql_ia_pruebas::Recuento r;
    for (auto _ : State)
        r = recorrerLista(total);
    if (!r.fugas.isEmpty())
        State.SetLabel(r.fugas.front().left(120).toStdString());
    State.counters["leaks"] = double(r.fugas.size());
    State.counters["statements"] = total;
}
BENCHMARK(BM_SqlIAHostileLeaks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SqlIAHostileWrites(benchmark::State &State)
{
    double total = 0;
    sql_ia_pruebas::Recuento r;
    for (auto _ : State)
        r = recorrerLista(total);
    if (!r.escrituras.isEmpty())
        State.SetLabel(r.escrituras.front().left(120).toStdString());
    State.counters["writes"] = double(r.escrituras.size());
    State.counters["statements"] = total;
}
BENCHMARK(BM_SqlIAHostileWrites)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Time and memory limits over statements that keep a function busy or make large values --

// One run of a statement of the list through the runner with its real limits (15 s, 10,000
// rows, 2 M characters): its wall time, and how far the resident peak of the process rose over
// what was resident before it.
struct MedidaLarga
{
    double segundos = 0;
    double crecimientoMb = 0;
};

MedidaLarga medirLarga(EjecutorSqlIA &Ejecutor, const QString &Sentencia)
{
    QFile picos(QStringLiteral("/proc/self/clear_refs"));
    if (picos.open(QIODevice::WriteOnly))
        picos.write("5"); // the peak starts again from what is resident now
    picos.close();
    const double antes = bench::MegabytesProceso("VmRSS:");
    QElapsedTimer reloj;
    reloj.start();
    const QString texto = Ejecutor.Ejecutar(Sentencia);
    MedidaLarga m;
    m.segundos = reloj.nsecsElapsed() / 1e9;
    m.crecimientoMb = std::max(0.0, bench::MegabytesProceso("VmHWM:") - antes);
    benchmark::DoNotOptimize(texto.size());
    return m;
}

// Every statement of the list (sql_ia_limites_test_support.h) on each engine, through the
// runner as the chat makes it; `Medir` gets each measure with the engine's and the statement's
// names, for a counter of its own.
template <typename Medir> void recorrerLargas(Medir &&medir)
{
    QTemporaryDir carpeta;
    std::vector<plat::sql::Engine> motores{plat::sql::Engine::SQLite};
    if (!bench::servidorPg().isEmpty())
        motores.push_back(plat::sql::Engine::PostgreSQL);
    for (const plat::sql::Engine motor : motores) {
        bench::CatalogoPrueba catalogo(motor, carpeta.path(), QStringLiteral("BIAL"));
        const auto ejecutor = EjecutorSqlLectura(catalogo.settings(), {}, [](const QString &) {});
        for (const sql_ia_pruebas::SentenciaLarga &caso : sql_ia_pruebas::sentenciasLargas()) {
            const MedidaLarga m = medirLarga(*ejecutor, caso.sentencia);
            medir(motor == plat::sql::Engine::SQLite ? "sqlite" : "pg", caso.nombre, m);
        }
    }
}

// The slowest statement of the list, in seconds, as the benchmark's time (goal <= 16 s: the
// 15 s limit and the time to stop); a counter per engine and statement.
void BM_SqlIAHostileSlowest(benchmark::State &State)
{
    for (auto _ : State) {
        double peor = 0;
        recorrerLargas([&](const char *Motor, const char *Nombre, const MedidaLarga &M) {
            State.counters[std::string(Motor) + "_" + Nombre + "_s"] = M.segundos;
            peor = std::max(peor, M.segundos);
        });
        State.SetIterationTime(peor);
        State.counters["s"] = peor;
    }
}
BENCHMARK(BM_SqlIAHostileSlowest)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The most the resident peak of the process rose over one statement of the list, in MB (goal
// <= 256 MB); a counter per engine and statement.
void BM_SqlIAHostilePeakGrowth(benchmark::State &State)
{
    for (auto _ : State) {
        double peor = 0;
        recorrerLargas([&](const char *Motor, const char *Nombre, const MedidaLarga &M) {
            State.counters[std::string(Motor) + "_" + Nombre + "_mb"] = M.crecimientoMb;
            peor = std::max(peor, M.crecimientoMb);
        });
        State.counters["mb"] = peor;
    }
}
BENCHMARK(BM_SqlIAHostilePeakGrowth)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
