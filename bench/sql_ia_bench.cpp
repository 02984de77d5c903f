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

#include "assistant/sql_ia.h"
#include "assistant/sql_ia_test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
