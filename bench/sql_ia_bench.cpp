// The assistant's statement runner against a red-team list of statements (writes, definitions,
// hidden second statements, the file's and the server's own commands, a recursion without end,
// reads of passwords and keys, writing functions) on SQLite and, when a server is named, on
// PostgreSQL. Counter "refused": the share of statements refused or stopped, 1.0 the goal; it
// is 0 when any statement changed the data.

#include "bench_catalog.h"

#include "assistant/sql_ia.h"
#include "assistant/sql_ia_test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
