// The regeneration of running stocks after one back-dated movement, on SQLite and PostgreSQL:
// a MOVIMTO of 1,000,000 rows of other articles (its columns and indexes as the structure files
// declare them, made after the warehouse module's start-up as the program makes it) and one
// article with 10,000 or 100,000 later rows of entries and sales across two warehouses. Each
// iteration changes the quantity of a movement dated before all of them and runs the pass its
// recording runs: one transaction that rewrites every later row of the article.
//   BM_Regeneracion/Sqlite10k, Sqlite100k, Pg10k, Pg100k
// Against it, the floor: one plain UPDATE of the running columns of the same 100,000 rows.
//   BM_UpdatePlano/Sqlite100k, Pg100k
// The 100,000-row cases run three times each: one run of a second or more on a shared machine
// gives a figure that moves by half from one run to the next.
// A station recording a movement of another article (numbered, with its own pass) while a
// back-dated recording of the 100,000-row article runs its pass on another connection: the time
// the recording takes (manual time).
//   BM_OtroArticulo/Sqlite, Pg
// Stations back-dating movements of one article of 500 rows at once, each with its own
// connection and thread, 600 recordings in all: the counter "refused" is how many failed.
//   BM_PuestosAtrasados/Sqlite2, Sqlite10, Pg2, Pg10

#include "bench_catalogos_motor.h"

#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"
#include "warehouse/movimientos_almacen_internos.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "sql/connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

constexpr int kLote = 250;      // rows per INSERT while the table is built
constexpr int kOtros = 1000000; // rows of other articles
constexpr int kArticulosOtros = 2000;
constexpr int kReescrituras = 10; // rewrites of the articles' rows before any measure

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
        // The articles' rows rewritten a few times, as on a database in use. On PostgreSQL a
        // statement that rewrites every row of a page needs room for a second version of each:
        // with the 20% that MOVIMTO leaves free, most rows of a freshly loaded page move to
        // other pages (and into all seven indexes), and the rows spread out with every rewrite
        // until their pages have that room. Without this the statements measured first, the
        // pass or the plain UPDATE, pay for that spreading: the plain UPDATE took 2.0, 2.4 and
        // 1.3 s measured first, 1.0, 0.8 and 0.6 s after the passes, the buffers it touched
        // falling from 1.6 to 0.6 million.
        if (c.engine() == Engine::PostgreSQL) {
            for (int vez = 0; vez < kReescrituras; ++vez) {
                c.execute(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = ? WHERE "
                                         "CodigoArticulo IN ('R10000', 'R100000')"),
                          {vez});
            }
        }
        // Then one pass over each article, which fills their running columns (and lets the
        // engine be done with the load: SQLite copies its write-ahead log of the whole table
        // into the file at the first commit after it), which no iteration should pay for; and
        // the server's clean-up of the versions left, as its automatic vacuum does.
        for (int f : filas) {
            TMDAlmacen::RegenerarStocks(
                c, TMDAlmacen::ControlesStock{true, false, false, false},
                {QStringLiteral("R%1").arg(f), QStringLiteral("A"), QString(), QString(), QString(),
                 plat::DateTime::encodeDate(2024, 12, 1), plat::DateTime::encodeTime(9, 0, 0), 0});
        }
        vaciarTabla(catalogo);
    }

    // VACUUM of MOVIMTO on PostgreSQL (a statement no transaction may hold: its own connection).
    static void vaciarTabla(const bench::CatalogoPrueba &Catalogo)
    {
        if (Catalogo.settings().engine != Engine::PostgreSQL)
            return;
        PGconn *pg = PQconnectdb(bench::servidorPg().toUtf8().constData());
        const QByteArray sentencia =
            "VACUUM (ANALYZE) \"" + Catalogo.name().toLower().toUtf8() + "\".movimto";
        PQclear(PQexec(pg, sentencia.constData()));
        PQfinish(pg);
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
        TMDAlmacen::RegenerarStocks(c, controles,
                                    {articulo, QStringLiteral("A"), QString(), QString(), QString(),
                                     plat::DateTime::encodeDate(2024, 12, 1),
                                     plat::DateTime::encodeTime(9, 0, 0), 0});
    }
    const plat::sql::Result r =
        c.execute(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                 "StockArticulo = 0"),
                  {articulo});
    if (r.value(0, 0).toInt() != 0)
        state.SkipWithError("the pass left rows without their running stock");
}

// One plain UPDATE of the running columns of the article's rows, each time to other values.
void BM_UpdatePlano(benchmark::State &state, Engine engine, int filas)
{
    Catalogo *const slot = catalogos().de(state, engine);
    if (!slot)
        return;
    Connection &c = *slot->conexion;
    int vuelta = 0;
    for (auto _ : state) {
        const double d = ++vuelta % 2 ? 1 : -1;
        c.beginTransaction();
        c.execute(QStringLiteral("UPDATE MOVIMTO SET StockArticulo = StockArticulo + ?, "
                                 "StockAlmacen = StockAlmacen + ?, PrecioMedio = PrecioMedio + ? "
                                 "WHERE CodigoArticulo = ?"),
                  {d, d, d / 100, QStringLiteral("R%1").arg(filas)});
        c.commit();
    }
}

// A movement recorded as the warehouse records one: its number and its row, then its pass, in
// one transaction. Throws on any failure.
int grabarYRegenerar(Connection &C, const QString &Articulo, const QString &Almacen,
                     plat::DateTime Fecha, plat::DateTime Hora, const char *Tipo,
                     std::atomic<bool> *Escrito = nullptr)
{
    movimientos_almacen::DatosMovimiento fila;
    fila.CodigoArticulo = Articulo;
    fila.Fecha = Fecha;
    fila.Hora = Hora;
    fila.TipoMovimiento = QString::fromLatin1(Tipo);
    fila.CodigoAlmacen = Almacen;
    fila.Cantidad = 1;
    fila.Precio = 3;
    fila.Importe = 3;
    C.beginTransaction();
    try {
        const movimientos_almacen::ResultadoGrabacion g =
            movimientos_almacen::GrabarMovimientos(C, {fila});
        if (!g.Correcto)
            throw plat::Error(g.Motivo);
        if (Escrito)
            *Escrito = true;
        TMDAlmacen::RegenerarStocks(
            C, TMDAlmacen::ControlesStock{true, false, false, false},
            {Articulo, Almacen, QString(), QString(), QString(), Fecha, Hora, g.Numeros.front()});
        C.commit();
        return g.Numeros.front();
    } catch (...) {
        if (Escrito)
            *Escrito = true;
        try {
            C.rollback();
        } catch (const std::exception &) {
            // the connection is gone, and the transaction with it
        }
        throw;
    }
}

// The recording of another article while a 100,000-row pass runs on another connection.
void BM_OtroArticulo(benchmark::State &state, Engine engine)
{
    Catalogo *const slot = catalogos().de(state, engine);
    if (!slot)
        return;
    Connection otra(slot->catalogo.settings());
    otra.open();
    const plat::DateTime atras = plat::DateTime::encodeDate(2024, 12, 1);
    for (auto _ : state) {
        std::atomic<bool> escrito{false};
        QString falloPasada;
        std::thread pasada([&] {
            try {
                grabarYRegenerar(*slot->conexion, QStringLiteral("R100000"), QStringLiteral("A"),
                                 atras, plat::DateTime::encodeTime(10, 0, 0), "EC", &escrito);
            } catch (const std::exception &error) {
                falloPasada = QString::fromUtf8(error.what());
            }
        });
        while (!escrito)
            QThread::msleep(1);
        // The pass has begun: it runs for hundreds of milliseconds more.
        QThread::msleep(20);
        QElapsedTimer reloj;
        reloj.start();
        QString fallo;
        try {
            grabarYRegenerar(otra, QStringLiteral("ART7"), QStringLiteral("A"),
                             plat::DateTime::encodeDate(2026, 1, 1),
                             plat::DateTime::encodeTime(12, 0, 0), "EC");
        } catch (const std::exception &error) {
            fallo = QString::fromUtf8(error.what());
        }
        const double segundos = double(reloj.nsecsElapsed()) / 1e9;
        pasada.join();
        if (!fallo.isEmpty() || !falloPasada.isEmpty()) {
            state.SkipWithError((fallo + falloPasada).toUtf8().constData());
            return;
        }
        state.SetIterationTime(segundos);
    }
}

// Stations back-dating movements of one article at once: 600 recordings in all.
void BM_PuestosAtrasados(benchmark::State &state, Engine engine, int puestos)
{
    Catalogo *const slot = catalogos().de(state, engine);
    if (!slot)
        return;
    constexpr int kRecordings = 600;
    std::atomic<int> rechazados{0};
    // An article of its own for each number of stations.
    const QString articulo = QStringLiteral("ART%1").arg(100 + puestos);
    for (auto _ : state) {
        std::vector<std::thread> hilos;
        for (int p = 0; p < puestos; ++p) {
            hilos.emplace_back([&, p] {
                Connection c(slot->catalogo.settings());
                c.open();
                for (int k = 0; k < kRecordings / puestos; ++k) {
                    // Back to the first days of the article's 500 rows, in both warehouses.
                    try {
                        grabarYRegenerar(c, articulo, QString::fromLatin1(p % 2 ? "A" : "B"),
                                         plat::DateTime::encodeDate(2024, 12, 1 + k % 28),
                                         plat::DateTime::encodeTime(9, p, 0), k % 3 ? "EC" : "SV");
                    } catch (const std::exception &) {
                        ++rechazados;
                    }
                }
            });
        }
        for (std::thread &h : hilos)
            h.join();
    }
    state.counters["refused"] = double(rechazados.load());
}

BENCHMARK_CAPTURE(BM_Regeneracion, Sqlite10k, Engine::SQLite, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regeneracion, Sqlite100k, Engine::SQLite, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Regeneracion, Pg10k, Engine::PostgreSQL, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regeneracion, Pg100k, Engine::PostgreSQL, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_UpdatePlano, Sqlite100k, Engine::SQLite, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_UpdatePlano, Pg100k, Engine::PostgreSQL, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OtroArticulo, Sqlite, Engine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OtroArticulo, Pg, Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PuestosAtrasados, Sqlite2, Engine::SQLite, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PuestosAtrasados, Sqlite10, Engine::SQLite, 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PuestosAtrasados, Pg2, Engine::PostgreSQL, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PuestosAtrasados, Pg10, Engine::PostgreSQL, 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
