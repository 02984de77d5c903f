// The explosion of a bill of materials through the company database's function
// fnBrelto_ExplosionComponentes, on SQLite and PostgreSQL: a 6-level structure of 10,000 nodes
// (the root and 9,999 components, each a distinct article; sub-assemblies down to level 5,
// pieces at level 6) among the structures of 2,000 other articles. Each iteration reads every
// row of the root's explosion.
//   BM_ExplosionComponentes/Sqlite, Pg

#include "bench_catalogos_motor.h"

#include "warehouse/modulo_almacen.h"

#include "sql/connection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

// Nodes per level below the root: 9,999 components in all.
constexpr int kPorNivel[] = {6, 36, 216, 1296, 8445};
constexpr int kComponentes = 9999;

const char kCrear[] =
    "CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30) NOT NULL, CodigoRuta VARCHAR(20) NOT "
    "NULL, NumeroSecuencia INT NOT NULL, CodigoComponente VARCHAR(30), CodigoRutaComponente "
    "VARCHAR(20), Cantidad FLOAT, Tipo VARCHAR(15), NumeroOperacion SMALLINT, CONSTRAINT "
    "COMPONEN_Clave1 PRIMARY KEY (CodigoArticulo, CodigoRuta, NumeroSecuencia))";

struct Catalogo
{
    bench::CatalogoPrueba catalogo;
    std::unique_ptr<Connection> conexion;

    Catalogo(Engine engine, const QString &folder)
        : catalogo(engine, folder, QStringLiteral("EXPL_"))
    {
        conexion = std::make_unique<Connection>(catalogo.settings());
        Connection &c = *conexion;
        c.execute(QString::fromLatin1(kCrear));
        c.beginTransaction();
        const auto fila = [&](const QString &Padre, int Secuencia, const QString &Hijo,
                              bool Conjunto) {
            c.execute(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, "
                                     "NumeroSecuencia, CodigoComponente, CodigoRutaComponente, "
                                     "Cantidad, Tipo) VALUES (?, '', ?, ?, '', 2, ?)"),
                      {Padre, Secuencia, Hijo,
                       Conjunto ? QStringLiteral("Conjunto") : QStringLiteral("Pieza")});
        };
        // Level by level, each node under the nodes of the level above in turn.
        std::vector<QString> anterior{QStringLiteral("RAIZ")};
        int numero = 0;
        for (size_t nivel = 0; nivel < std::size(kPorNivel); ++nivel) {
            std::vector<QString> actual;
            std::vector<int> secuencias(anterior.size(), 0);
            for (int i = 0; i < kPorNivel[nivel]; ++i) {
                const size_t padre = size_t(i) % anterior.size();
                const QString hijo = QStringLiteral("N%1").arg(++numero);
                fila(anterior[padre], ++secuencias[padre], hijo, nivel + 1 < std::size(kPorNivel));
                actual.push_back(hijo);
            }
            anterior = std::move(actual);
        }
        // Other articles' structures: two pieces each.
        for (int a = 0; a < 2000; ++a) {
            fila(QStringLiteral("OTRO%1").arg(a), 1, QStringLiteral("PIEZA%1").arg(a), false);
            fila(QStringLiteral("OTRO%1").arg(a), 2, QStringLiteral("PIEZA%1").arg(a + 1), false);
        }
        c.commit();
        bench::analizarTabla(catalogo, "COMPONEN");
    }
};

bench::CatalogosPorMotor<Catalogo> &catalogos()
{
    static bench::CatalogosPorMotor<Catalogo> todos;
    return todos;
}

void BM_ExplosionComponentes(benchmark::State &state, Engine engine)
{
    Catalogo *const slot = catalogos().de(state, engine);
    if (!slot)
        return;
    Connection &c = *slot->conexion;
    int filas = 0;
    for (auto _ : state) {
        const plat::sql::Result r =
            c.execute(QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Cantidad, Tipo FROM "
                                     "fnBrelto_ExplosionComponentes(?, '')"),
                      {QStringLiteral("RAIZ")});
        filas = r.rowCount();
        benchmark::DoNotOptimize(filas);
    }
    if (filas != kComponentes)
        state.SkipWithError("the explosion did not give every component");
}

BENCHMARK_CAPTURE(BM_ExplosionComponentes, Sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExplosionComponentes, Pg, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TMDAlmacen::RegistrarFuncionExplosion();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    catalogos().liberar();
    benchmark::Shutdown();
    return 0;
}
