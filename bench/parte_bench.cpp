// Posting one production work report with 5 materials, on SQLite and PostgreSQL: a MOVIMTO of
// 1,000,000 rows of other articles (its table and the production tables made from the structure
// files after the warehouse and production modules' start-up, as the program makes them), an
// order whose last operation uses 5 materials with a history of their own. Each iteration posts
// the same report again with one piece more or less: its 5 earlier issues reversed and made
// again (movement, running stocks and PARTMAT row each), its finished-pieces entry updated in
// place and its bonus row replaced, all in the posting's one transaction.
//   BM_PublicarParte/Sqlite1M, Pg1M

#include "bench_catalog.h"
#include "bench_catalogos_motor.h"
#include "bench_servicios.h"

#include "production/modulo_produccion.h"
#include "production/modulo_sistema_produccion.h"
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "services/geneinic.h"

#include "base/datetime.h"
#include "sql/connection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

constexpr int kLote = 250;      // rows per INSERT while the table is built
constexpr int kOtros = 1000000; // rows of other articles
constexpr int kArticulosOtros = 2000;
constexpr int kMateriales = 5;
constexpr int kHistoriaMaterial = 200; // earlier movements of each material

const char *const kTablas[] = {"MOVIMTO", "ARTICULO", "PARAALMA", "NALMACEN", "ALMACEN", "ORDEN",
                               "OORDEN",  "CORDEN",   "PARAPROD", "PARAPRIM", "PARTE",   "PARTMAT",
                               "BONO",    "LPEDIDOC", "PROCESO",  "INCIDENC"};

struct Catalogo
{
    bench::CatalogoPrueba catalogo;

    Catalogo(Engine engine, const QString &folder)
        : catalogo(engine, folder, QStringLiteral("PARTE_"))
    {
        bench::UsarCatalogo(catalogo.settings());
        for (const char *tabla : kTablas) {
            if (!fGENEINIC().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                QStringLiteral("Database"), QString()))
                throw std::runtime_error(std::string("table not made: ") + tabla);
        }
        Connection &c = fGENEINIC().Database->Conexion();
        const plat::DateTime inicio = plat::DateTime::encodeDate(2025, 1, 1);
        // The other articles' rows, then each material's own history of entries (stock 1,000
        // each) so that its running stock is a real one.
        const int total = kOtros + kMateriales * kHistoriaMaterial;
        c.beginTransaction();
        for (int primero = 1; primero <= total; primero += kLote) {
            QVariantList p;
            p.reserve(kLote * bench::kColumnasMovimiento);
            for (int n = primero; n < primero + kLote && n <= total; ++n) {
                const bool otro = n <= kOtros;
                const int orden = otro ? n / kArticulosOtros : (n - kOtros) % kHistoriaMaterial;
                const QString articulo =
                    otro ? QStringLiteral("ART%1").arg(n % kArticulosOtros)
                         : QStringLiteral("MAT%1").arg((n - kOtros - 1) / kHistoriaMaterial + 1);
                const double cantidad = otro ? 1 + orden % 7 : 5;
                const double stock = otro ? 0.0 : 5.0 * (orden + 1);
                p << n << articulo << QVariant::fromValue(inicio.addDays(orden / 40))
                  << QVariant::fromValue(plat::DateTime::encodeTime(8 + orden % 40 / 4, 0, 0))
                  << QStringLiteral("EC") << QString() << cantidad << 2.0 << cantidad * 2 << stock
                  << stock << 2.0;
            }
            bench::insertarMovimientos(c, p, kLote);
        }
        c.execute(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, "
                                 "ControlNumeroLote, ControlVersion, ControlUbicaciones, "
                                 "PrefijoNLote, ContadorNLote, MontajeAutomatico) VALUES (1, "
                                 "'NO', 'NO', 'NO', 'NO', '', 0, 'NO')"));
        c.execute(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, "
                                 "RecalculoCosteAutomatico, SolicitarDtoMateriales, "
                                 "OperarioPorDefecto, MantenerStockEntradasComp) VALUES (1, 'A "
                                 "Precio Standard', 'NO', 'SI', 7, 'NO')"));
        c.execute(QStringLiteral("INSERT INTO PARAPRIM (IdRegistro, ActANoControl, "
                                 "ActParadaImputable, ActParadaNoImputable) VALUES (1, 80, 90, "
                                 "70)"));
        c.execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard) "
                                 "VALUES ('PROD', 'Producto', 12)"));
        c.execute(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, CodigoCliente) "
                                 "VALUES (100, 'PROD', 40)"));
        c.execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                                 "('P2', 'Montaje', '')"));
        c.execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                 "CodigoComponente, NumeroOperacion, CodigoProceso, "
                                 "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, "
                                 "OperacionCronometrada, OperacionPERT, TipoOperacion) VALUES "
                                 "(100, 20, 'PROD', 2, 'P2', 0.5, 0.2, 'Horas', 'NO', '', "
                                 "'Interna')"));
        for (int m = 1; m <= kMateriales; ++m) {
            const QString codigo = QStringLiteral("MAT%1").arg(m);
            c.execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                      {codigo, QStringLiteral("Material %1").arg(m)});
            c.execute(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, "
                                     "CodigoComponente, NumeroOperacion, Cantidad, Descripcion, "
                                     "Tipo, Precio, DescuentoManual) VALUES (100, 'PROD', ?, 2, "
                                     "?, 'Material', 'Pieza', 1, 'NO')"),
                      {codigo, m});
        }
        c.execute(QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                                 "NumeroOrden, NumeroSecuencia, CodigoProceso, CantidadTerminada, "
                                 "TiempoEjecucion, GradoAvance, PiezasContables, "
                                 "NumeroMovimientoEntrada, NumeroMovimientoDefect, "
                                 "NumeroInformeInspeccion, CodigoIncidencia) VALUES (5, ?, ?, 1, "
                                 "100, 20, 'P2', 10, 2, '2', 'SI', 0, 0, 0, 0)"),
                  {QVariant::fromValue(plat::DateTime::encodeDate(2026, 3, 2)),
                   QVariant::fromValue(plat::DateTime::encodeTime(10, 0, 0))});
        c.commit();
        // The planner's statistics, as a working database has them.
        bench::analizarTabla(catalogo, "MOVIMTO");
    }
};

struct Entorno
{
    QTemporaryDir carpeta;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    std::map<Engine, std::unique_ptr<Catalogo>> catalogos;
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;

    // The engine's catalog in use, with the data modules created on it.
    void usar(Engine engine)
    {
        produccion.reset();
        almacen.reset();
        std::unique_ptr<Catalogo> &slot = catalogos[engine];
        if (!slot)
            slot = std::make_unique<Catalogo>(engine, carpeta.path());
        bench::UsarCatalogo(slot->catalogo.settings());
        // Nothing may wait for an answer: a message goes to the process's log.
        fGENEINIC().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        produccion = std::make_unique<TMDProduccion>(&plat::Component::Application(), Sesion());
    }

    void liberar()
    {
        produccion.reset();
        almacen.reset();
        fGENEINIC().Database->Close();
        catalogos.clear();
        servicios.reset();
    }
};

Entorno &entorno()
{
    static Entorno e;
    return e;
}

void BM_PublicarParte(benchmark::State &state, Engine engine)
{
    if (engine == Engine::PostgreSQL && bench::servidorPg().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (DUVUROV_TEST_PG)");
        return;
    }
    Entorno &e = entorno();
    e.usar(engine);
    Connection &c = fGENEINIC().Database->Conexion();
    const plat::DateTime fecha = plat::DateTime::encodeDate(2026, 3, 2);
    const plat::DateTime hora = plat::DateTime::encodeTime(10, 0, 0);
    int vuelta = 0;
    try {
        for (auto _ : state) {
            c.execute(QStringLiteral("UPDATE PARTE SET CantidadTerminada = ? WHERE "
                                     "NumeroParte = 1"),
                      {10 + ++vuelta % 2});
            e.produccion->ActualizarParte(5, 1, fecha, hora);
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    const plat::sql::Result r =
        c.execute(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE TipoMovimiento = 'SOF'"));
    const plat::sql::Result m = c.execute(QStringLiteral("SELECT COUNT(*) FROM PARTMAT"));
    if (r.value(0, 0).toInt() != kMateriales || m.value(0, 0).toInt() != kMateriales)
        state.SkipWithError("the posting did not replace its issues");
}

BENCHMARK_CAPTURE(BM_PublicarParte, Sqlite1M, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PublicarParte, Pg1M, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The modules' start-up, which the program runs before it makes the tables.
    ModuloSistemaAlmacen().InstalarServicios();
    ModuloSistemaProduccion().InstalarServicios();
    benchmark::Initialize(&argc, argv);
    {
        GuardaValoresServicios guarda;
        entorno();
        benchmark::RunSpecifiedBenchmarks();
        entorno().liberar();
    }
    benchmark::Shutdown();
    return 0;
}
