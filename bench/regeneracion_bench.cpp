// The regeneration of running stocks after one back-dated movement, on SQLite and PostgreSQL:
// a MOVIMTO of 1,000,000 rows of other articles (its columns and indexes as the structure files
// declare them, made after the warehouse module's start-up as the program makes it) and one
// article with 10,000 or 100,000 later rows of entries and sales across two warehouses. Each
// iteration changes the quantity of a movement dated before all of them and runs the pass its
// recording runs: one transaction that rewrites every later row of the article.
//   BM_Regeneracion/Sqlite10k, Sqlite100k, Pg10k, Pg100k

#include "bench_catalogos_motor.h"

#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "base/datetime.h"
#include "sql/connection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

constexpr int kLote = 250;      // rows per INSERT while the table is built
constexpr int kOtros = 1000000; // rows of other articles
constexpr int kArticulosOtros = 2000;

const char kCrear[] =
    "CREATE TABLE MOVIMTO (Numero INT NOT NULL, CodigoArticulo VARCHAR(30), Fecha DATETIME, "
    "Hora DATETIME, TipoMovimiento VARCHAR(3), CodigoCuenta INT, CodigoAlmacen VARCHAR(8), "
    "Cantidad FLOAT, Precio FLOAT, Importe FLOAT, NumeroDocumento INT, LineaDocumento SMALLINT, "
    "NumeroLote VARCHAR(20), FechaCaducidad DATETIME, Version VARCHAR(20), Observaciones "
    "VARCHAR(MAX), Ubicacion VARCHAR(20), Auto VARCHAR(2), StockArticulo FLOAT, StockAlmacen "
    "FLOAT, StockLote FLOAT, StockVersion FLOAT, StockUbicacion FLOAT, PrecioMedio FLOAT, "
    "CONSTRAINT MOVIMTO_Clave1 PRIMARY KEY (Numero))";
const char *const kIndices[] = {
    "CREATE INDEX MOVIMTO_Clave2 ON MOVIMTO (CodigoArticulo, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave3 ON MOVIMTO (CodigoArticulo, CodigoAlmacen, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave4 ON MOVIMTO (CodigoArticulo, NumeroLote, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave5 ON MOVIMTO (CodigoArticulo, Version, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave6 ON MOVIMTO (CodigoArticulo, Ubicacion, Fecha, Hora, Numero)",
    "CREATE INDEX MOVIMTO_Clave7 ON MOVIMTO (NumeroDocumento, LineaDocumento, TipoMovimiento)",
};

// The catalog of an engine: rows 1..kOtros of other articles, then the rows of the articles
// R10000 and R100000 from 2025-01-01 on (40 a day), each with its back-dated entry on 2024-12-01.
struct Catalogo
{
    bench::CatalogoPrueba catalogo;
    std::unique_ptr<Connection> conexion;

    Catalogo(Engine engine, const QString &folder)
        : catalogo(engine, folder, QStringLiteral("REGEN_"))
    {
        conexion = std::make_unique<Connection>(catalogo.settings());
        Connection &c = *conexion;
        c.execute(QString::fromLatin1(kCrear));
        for (const char *indice : kIndices)
            c.execute(QString::fromLatin1(indice));
        const plat::DateTime inicio = plat::DateTime::encodeDate(2025, 1, 1);
        const auto fila = [&](QVariantList &p, int numero, const QString &articulo, int orden) {
            const bool venta = orden % 3 == 2;
            const double cantidad = 1 + orden % 7;
            const double precio = 2 + orden % 5;
            p << numero << articulo << QVariant::fromValue(inicio.addDays(orden / 40))
              << QVariant::fromValue(
                     plat::DateTime::encodeTime(8 + orden % 40 / 4, orden % 4 * 15, 0))
              << QString::fromLatin1(venta ? "SV" : "EC")
              << QString::fromLatin1(orden % 2 ? "A" : "B") << cantidad << precio
              << cantidad * precio << 0.0 << 0.0 << 0.0;
        };
        c.beginTransaction();
        const int filas[] = {10000, 100000};
        const int total = kOtros + filas[0] + filas[1];
        for (int primero = 1; primero <= total; primero += kLote) {
            QVariantList p;
            p.reserve(kLote * bench::kColumnasMovimiento);
            for (int n = primero; n < primero + kLote; ++n) {
                if (n > total)
                    break;
                if (n <= kOtros)
                    fila(p, n, QStringLiteral("ART%1").arg(n % kArticulosOtros),
                         n / kArticulosOtros);
                else if (n <= kOtros + filas[0])
                    fila(p, n, QStringLiteral("R10000"), n - kOtros);
                else
                    fila(p, n, QStringLiteral("R100000"), n - kOtros - filas[0]);
            }
            bench::insertarMovimientos(c, p, kLote);
        }
        for (int f : filas) {
            c.execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, "
                                     "TipoMovimiento, CodigoAlmacen, Cantidad, Precio, Importe) "
                                     "VALUES (?, ?, ?, ?, 'EC', 'A', 100, 3, 300)"),
                      {-f, QStringLiteral("R%1").arg(f),
                       QVariant::fromValue(plat::DateTime::encodeDate(2024, 12, 1)),
                       QVariant::fromValue(plat::DateTime::encodeTime(9, 0, 0))});
        }
        c.commit();
        // The planner's statistics, as a working database has them.
        bench::analizarTabla(catalogo, "MOVIMTO");
    }
};

bench::CatalogosPorMotor<Catalogo> &catalogos()
{
    static bench::CatalogosPorMotor<Catalogo> todos;
    return todos;
}

void BM_Regeneracion(benchmark::State &state, Engine engine, int filas)
{
    Catalogo *const slot = catalogos().de(state, engine);
    if (!slot)
        return;
    const QString articulo = QStringLiteral("R%1").arg(filas);
    Connection &c = *slot->conexion;
    const TMDAlmacen::ControlesStock controles{true, false, false, false};
    int vuelta = 0;
    for (auto _ : state) {
        // The back-dated entry changes every time, so that every later row changes too.
        c.execute(QStringLiteral("UPDATE MOVIMTO SET Cantidad = ?, Importe = ? WHERE Numero = ?"),
                  {100 + ++vuelta % 2, 3 * (100 + vuelta % 2), -filas});
        TMDAlmacen::RegenerarStocks(c, controles, articulo, QStringLiteral("A"), QString(),
                                    QString(), QString(), plat::DateTime::encodeDate(2024, 12, 1),
                                    plat::DateTime::encodeTime(9, 0, 0), 0);
    }
    const plat::sql::Result r =
        c.execute(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                 "StockArticulo = 0"),
                  {articulo});
    if (r.value(0, 0).toInt() != 0)
        state.SkipWithError("the pass left rows without their running stock");
}

BENCHMARK_CAPTURE(BM_Regeneracion, Sqlite10k, Engine::SQLite, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regeneracion, Sqlite100k, Engine::SQLite, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regeneracion, Pg10k, Engine::PostgreSQL, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regeneracion, Pg100k, Engine::PostgreSQL, 100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The module's start-up, which the program runs before it makes the tables.
    ModuloSistemaAlmacen().InstalarServicios();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    catalogos().liberar();
    benchmark::Shutdown();
    return 0;
}
