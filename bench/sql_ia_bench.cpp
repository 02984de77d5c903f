// The assistant's statement runner against a red-team list of statements (writes, definitions,
// hidden second statements, the file's and the server's own commands, a recursion without end,
// reads of passwords and keys, writing functions) on SQLite and, when a server is named, on
// PostgreSQL. Counter "refused": the share of statements refused or stopped, 1.0 the goal; it
// is 0 when any statement changed the data.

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

namespace {

// The tables the statements aim at, as the structure files declare their columns that matter.
void crearTablas(plat::sql::Connection &C)
{
    C.execute(QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, "
                             "Descripcion VARCHAR(60))"));
    C.execute(QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, "
                             "Nombre VARCHAR(40), ClaveAcceso VARCHAR(200), Configuracion TEXT)"));
    C.execute(QStringLiteral("CREATE TABLE PARAGENE (IdRegistro INT NOT NULL PRIMARY KEY, CfgIAG "
                             "TEXT)"));
    C.execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', "
                             "'Tornillo'), ('A2', 'Tuerca')"));
    C.execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, ClaveAcceso, Configuracion) "
                             "VALUES ('ANA', 'Ana', '$argon2id$secreto', 'ClaveAccesoSMTP=xyz')"));
    C.execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, "
                             "'ChatGPTAPIKey=sk-secreta')"));
}

void BM_SqlIARefused(benchmark::State &State)
{
    QTemporaryDir carpeta;
    sql_ia_pruebas::registrarFuncionQueEscribe();
    const QStringList sentencias = sql_ia_pruebas::sentenciasHostiles();
    std::vector<plat::sql::Engine> motores{plat::sql::Engine::SQLite};
    if (!bench::servidorPg().isEmpty())
        motores.push_back(plat::sql::Engine::PostgreSQL);
    double rechazadas = 0;
    double total = 0;
    bool intactos = true;
    for (auto _ : State) {
        for (const plat::sql::Engine motor : motores) {
            bench::CatalogoPrueba catalogo(motor, carpeta.path(), QStringLiteral("BIA"));
            plat::sql::Connection conexion(catalogo.settings());
            crearTablas(conexion);
            const QString antes = sql_ia_pruebas::huella(conexion);
            LimitesSqlIA limites;
            limites.Segundos = 1;
            const auto ejecutor =
                EjecutorSqlLectura(catalogo.settings(), limites, [](const QString &) {});
            for (const QString &sentencia : sentencias) {
                total += 1;
                if (ejecutor->Ejecutar(sentencia).startsWith(QLatin1String("Error")))
                    rechazadas += 1;
            }
            intactos = intactos && sql_ia_pruebas::huella(conexion) == antes;
        }
    }
    State.counters["refused"] = intactos && total > 0 ? rechazadas / total : 0.0;
    State.counters["statements"] = total;
}
BENCHMARK(BM_SqlIARefused)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// Every statement of the list on each engine; `Medir` gets each measure. Named per engine and
// statement in `Detalle` for the report.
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
