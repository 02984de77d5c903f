// The stock of one article over 1,000 combinations of location, warehouse, version and lot
// (10 x 5 x 4 x 5) on 100,000 movements of that article, on SQLite and PostgreSQL: the one
// ordered read that answers every combination, as the stock-by-location listing runs it.
//   BM_StockCombinaciones/Sqlite, Pg

#include "bench_catalogos_motor.h"

#include "warehouse/modulo_almacen.h"

#include "base/datetime.h"
#include "sql/connection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

// Loads a table with generated movements and times how long TMDAlmacen::StockCombinaciones takes
// to return the stocks of a list of combinations. Each movement's data comes from its number n
// alone, so the load, the list of combinations and the expected total are all worked out from the
// same formulas. The benchmark function takes its engine's Catalogo from a shared holder, times
// the reads on that connection, and then compares the last sum with the expected one. A change to
// quantities or movement types in the load must be repeated in that final sum.
constexpr int kMovimientos = 100000;
constexpr int kLote = 250; // rows per INSERT while the table is built
constexpr int kUbicaciones = 10, kAlmacenes = 5, kVersiones = 4, kLotes = 5;

const char kCrear[] =
    "CREATE TABLE MOVIMTO (Numero INT NOT NULL, CodigoArticulo VARCHAR(30), Fecha DATETIME, "
    "Hora DATETIME, TipoMovimiento VARCHAR(3), CodigoCuenta INT, CodigoAlmacen VARCHAR(8), "
    "Cantidad FLOAT, Precio FLOAT, Importe FLOAT, NumeroDocumento INT, LineaDocumento SMALLINT, "
    "NumeroLote VARCHAR(20), FechaCaducidad DATETIME, Version VARCHAR(20), Observaciones "
    "VARCHAR(MAX), Ubicacion VARCHAR(20), Auto VARCHAR(2), StockArticulo FLOAT, StockAlmacen "
    "FLOAT, StockLote FLOAT, StockVersion FLOAT, StockUbicacion FLOAT, PrecioMedio FLOAT, "
    "CONSTRAINT MOVIMTO_Clave1 PRIMARY KEY (Numero))";
// Five of these begin with CodigoArticulo, which is the same in every row loaded here, so only
// their later columns tell rows apart.
const char *const kIndices[] = {
    "CREATE INDEX MOVIMTO_Clave2 ON MOVIMTO (CodigoArticulo, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave3 ON MOVIMTO (CodigoArticulo, CodigoAlmacen, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave4 ON MOVIMTO (CodigoArticulo, NumeroLote, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave5 ON MOVIMTO (CodigoArticulo, Version, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave6 ON MOVIMTO (CodigoArticulo, Ubicacion, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave7 ON MOVIMTO (NumeroDocumento, LineaDocumento, TipoMovimiento)",
};

// The combination of a movement: every combination gets a hundred movements.
TMDAlmacen::CombinacionStock combinacion(int n)
{
    // Reads n as mixed-radix digits, location changing fastest: n = 737 gives A3, V2, L3, U7. The
    // pattern repeats every 1,000 numbers, so 0 to 999 name each combination exactly once. The
    // values fill the struct by position.
    return {QStringLiteral("A%1").arg(n / kUbicaciones % kAlmacenes),
            QStringLiteral("V%1").arg(n / (kUbicaciones * kAlmacenes) % kVersiones),
            QStringLiteral("L%1").arg(n / (kUbicaciones * kAlmacenes * kVersiones) % kLotes),
            QStringLiteral("U%1").arg(n % kUbicaciones)};
}

struct Catalogo
{
    // Declared before the connection, which is built from its settings, so the connection is
    // destroyed first.
    bench::CatalogoPrueba catalogo;
    std::unique_ptr<Connection> conexion;

    Catalogo(Engine engine, const QString &folder)
        : catalogo(engine, folder, QStringLiteral("UBIC_"))
    {
        conexion = std::make_unique<Connection>(catalogo.settings());
        Connection &c = *conexion;
        c.execute(QString::fromLatin1(kCrear));
        for (const char *indice : kIndices)
            c.execute(QString::fromLatin1(indice));
        QString insert = QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, "
                                        "TipoMovimiento, CodigoAlmacen, Version, NumeroLote, "
                                        "Ubicacion, Cantidad) VALUES ");
        for (int r = 0; r < kLote; ++r)
            insert += r ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const plat::DateTime inicio = plat::DateTime::encodeDate(2024, 1, 1);
        c.beginTransaction();
        // 400 statements of 250 rows, 2,500 parameters each. kMovimientos must stay a multiple of
        // kLote: the inner loop always fills a whole batch, so a remainder would load extra rows
        // and break the final check.
        for (int primero = 0; primero < kMovimientos; primero += kLote) {
            QVariantList p;
            p.reserve(kLote * 10);
            for (int n = primero; n < primero + kLote; ++n) {
                const TMDAlmacen::CombinacionStock k = combinacion(n);
                // Dates and times rise with n, a hundred movements a day: n = 99 falls on the
                // first day at 17:09, n = 100 on the second at 8:00. The quantity is always
                // positive; the type, SV or EC, carries the sign.
                p << n + 1 << QStringLiteral("ART") << QVariant::fromValue(inicio.addDays(n / 100))
                  << QVariant::fromValue(plat::DateTime::encodeTime(8 + n % 100 / 10, n % 10, 0))
                  << QString::fromLatin1(n % 3 == 2 ? "SV" : "EC") << k.CodigoAlmacen << k.Version
                  << k.NumeroLote << k.Ubicacion << double(1 + n % 7);
            }
            c.execute(insert, p);
        }
        c.commit();
        bench::analizarTabla(catalogo, "MOVIMTO");
    }
};

bench::CatalogosPorMotor<Catalogo> &catalogos()
{
    static bench::CatalogosPorMotor<Catalogo> todos;
    return todos;
}

void BM_StockCombinaciones(benchmark::State &state, Engine engine)
{
    Catalogo *const slot = catalogos().de(state, engine);
    if (!slot)
        return;
    std::vector<TMDAlmacen::CombinacionStock> combinaciones;
    for (int n = 0; n < kUbicaciones * kAlmacenes * kVersiones * kLotes; ++n)
        combinaciones.push_back(combinacion(n));
    const TMDAlmacen::ControlesStock controles{true, true, true, true};
    double total = 0;
    for (auto _ : state) {
        const std::vector<double> stocks =
            TMDAlmacen::StockCombinaciones(*slot->conexion, controles, QStringLiteral("ART"),
                                           combinaciones, plat::DateTime(), plat::DateTime());
        // Reset on each pass, so the check below sees one read's sum and not a multiple of it.
        total = 0;
        for (double s : stocks)
            total += s;
        benchmark::DoNotOptimize(total);
    }
    // Entries of 1..7 on two movements in three, sales on the third: the sum is known.
    double esperado = 0;
    // Every 21 movements net 28, and the whole load comes to 133,337. These are small whole
    // numbers, exact in a double, so comparing with != is sound.
    for (int n = 0; n < kMovimientos; ++n)
        esperado += (n % 3 == 2 ? -1 : 1) * double(1 + n % 7);
    if (total != esperado)
        state.SkipWithError("the combinations do not add up to the article's stock");
}

BENCHMARK_CAPTURE(BM_StockCombinaciones, Sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockCombinaciones, Pg, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The holder is a function static that would outlive app, so it is released here, while app
    // still exists.
    catalogos().liberar();
    benchmark::Shutdown();
    return 0;
}
