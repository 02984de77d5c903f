// The table component's windows on a table of the shape of MARCAJE (its columns and indexes as
// the structure files declare them) with 10,000 and with 1,000,000 rows, on SQLite and on
// PostgreSQL, in the table's own order (the primary key, Numero):
//   BM_WindowWalk           open at the first window, Last, First, 5,000 Next across window
//                           edges and 5,000 Prior back;
//   BM_WindowEdge           crossing a window's edge near the end of the table, one Prior and one
//                           Next across it per iteration: a probe and a window of 1,000 rows
//                           each, the same on both sizes when the engine seeks into the key;
//   BM_WindowEdgeComposite  the same on a key of four fields (process, date, time, number) of the
//                           1,000,000-row table, near its start and near its end: the next and
//                           previous windows start with a row-value comparison, which the
//                           engines answer by seeking (the same cost at both places);
//   BM_WindowMemory         the growth of the peak resident memory while Next walks the whole
//                           1,000,000 rows (counter "mb"): the table holds one window at a time.

#include "bench_catalog.h"
#include "bench_servicios.h"
#include "data/database.h"
#include "data/table.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "base/datetime.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "memoria_proceso.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

constexpr int kWindowBatch = 250; // rows per INSERT while the tables are built

const char kWindowCreate[] =
    "CREATE TABLE MARCAJE (Numero INT DEFAULT 0, CodigoOperario SMALLINT DEFAULT 0, "
    "Fecha DATETIME DEFAULT '1899-12-30 00:00:00', Hora DATETIME DEFAULT '1899-12-30 00:00:00', "
    "TipoMarcaje VARCHAR(20) DEFAULT '', CodigoIncidencia SMALLINT DEFAULT 0, "
    "NumeroOrden INT DEFAULT 0, NumeroSecuencia SMALLINT DEFAULT 0, "
    "UnidadInterna VARCHAR(20) DEFAULT '', CodigoProceso VARCHAR(8) DEFAULT '', "
    "Observaciones VARCHAR(40) DEFAULT '', NumeroBono INT DEFAULT 0, "
    "PiezasBuenas DECIMAL(28,8) DEFAULT 0, PiezasDefectuosas DECIMAL(28,8) DEFAULT 0, "
    "PiezasRecuperables DECIMAL(28,8) DEFAULT 0, FactorComparticion DECIMAL(28,8) DEFAULT 0, "
    "Procedencia VARCHAR(10) DEFAULT '', NumeroHorario SMALLINT DEFAULT 0, "
    "NumeroLectura INT DEFAULT 0, TraspasadoProduccion VARCHAR(2) DEFAULT '', "
    "GradoAvance VARCHAR(1) DEFAULT '', CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))";
const char *const kWindowIndexes[] = {
    "CREATE INDEX MARCAJE_Clave2 ON MARCAJE (CodigoOperario, Fecha, Hora)",
    "CREATE INDEX MARCAJE_Clave3 ON MARCAJE (CodigoProceso, Fecha, Hora)",
    "CREATE INDEX MARCAJE_Clave4 ON MARCAJE (TipoMarcaje, Fecha)",
    // The key of BM_WindowEdgeComposite: Clave3 made unique by the number.
    "CREATE UNIQUE INDEX MARCAJE_Clave5 ON MARCAJE (CodigoProceso, Fecha, Hora, Numero)",
};

// One catalog holding MARCAJE with `rows` rows: 200 operators on 40 process centres, each
// operator marking once a minute.
struct WindowCatalog
{
    bench::CatalogoPrueba catalogo;

    WindowCatalog(Engine engine, const QString &folder, int rows)
        : catalogo(engine, folder, QStringLiteral("WIN%1_").arg(rows))
    {
        Connection c(catalogo.settings());
        c.execute(QString::fromLatin1(kWindowCreate));
        for (const char *index : kWindowIndexes)
            c.execute(QString::fromLatin1(index));
        QString insert = QStringLiteral(
            "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, NumeroOrden, "
            "UnidadInterna, CodigoProceso, PiezasBuenas, GradoAvance) VALUES ");
        for (int r = 0; r < kWindowBatch; ++r)
            insert += r ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const plat::DateTime inicio =
            plat::DateTime::fromDateTime(QDate(2024, 1, 8), QTime(6, 0, 0));
        static const QString tipos[] = {QStringLiteral("Inicio Trabajo"),
                                        QStringLiteral("Final Trabajo")};
        c.beginTransaction();
        for (int first = 0; first < rows; first += kWindowBatch) {
            QVariantList params;
            params.reserve(kWindowBatch * 10);
            for (int n = first; n < first + kWindowBatch; ++n) {
                const plat::DateTime momento = inicio.addSeconds(double(n / 200) * 60.0);
                params << n << n % 200 << QVariant::fromValue(momento.datePart())
                       << QVariant::fromValue(momento.timePart()) << tipos[n % 2]
                       << 240000 + n % 5000 << QStringLiteral("U%1").arg(n % 977)
                       << QStringLiteral("CP%1").arg(n % 40, 2, 10, QLatin1Char('0'))
                       << double(n % 100) << QString::number(n % 10);
            }
            c.execute(insert, params);
        }
        c.commit();
    }
};

// The services form and the catalogs, built once per run.
struct WindowFixture
{
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    std::map<std::pair<Engine, int>, std::unique_ptr<WindowCatalog>> catalogs;

    const WindowCatalog &catalog(Engine engine, int rows)
    {
        auto &slot = catalogs[{engine, rows}];
        if (!slot)
            slot = std::make_unique<WindowCatalog>(engine, folder.path(), rows);
        return *slot;
    }

    // Database on the catalog, as the start-up sets it up.
    void useCatalog(const WindowCatalog &catalog)
    {
        bench::UsarCatalogo(catalog.catalogo.settings());
    }
};

WindowFixture &windowFixture()
{
    static WindowFixture fixture;
    return fixture;
}

std::unique_ptr<TOKTTable> windowTable(benchmark::State &state, Engine engine, int rows,
                                       const QString &indexFields = QString())
{
    if (engine == Engine::PostgreSQL && bench::servidorPg().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (DUVUROV_TEST_PG)");
        return nullptr;
    }
    WindowFixture &fixture = windowFixture();
    fixture.useCatalog(fixture.catalog(engine, rows));
    auto table = std::make_unique<TOKTTable>();
    table->SetDatabaseName(QStringLiteral("OKTPDX"));
    table->SetTableName(QStringLiteral("MARCAJE"));
    if (!indexFields.isEmpty())
        table->SetIndexFieldNames(indexFields);
    return table;
}

int windowNumero(TOKTTable &table)
{
    return table.FieldByName(QStringLiteral("Numero"))->AsInteger();
}

void BM_WindowWalk(benchmark::State &state, Engine engine, int rows)
{
    auto table = windowTable(state, engine, rows);
    if (!table)
        return;
    for (auto _ : state) {
        table->Open();
        table->Last();
        table->First();
        for (int i = 0; i < 5000; ++i)
            table->Next();
        if (windowNumero(*table) != 5000)
            state.SkipWithError("Next did not reach the 5,001st row");
        for (int i = 0; i < 5000; ++i)
            table->Prior();
        if (windowNumero(*table) != 0)
            state.SkipWithError("the walk did not come back to the first row");
        table->Close();
    }
}

// Crossings of one window edge, back and forth, near the end of the table or near its start.
void windowEdges(benchmark::State &state, TOKTTable &table, bool atEnd)
{
    table.Open();
    if (atEnd) {
        table.Last();
        table.MoveBy(-table.RecordCount()); // the last window's first row
    } else {
        while (table.RecNo() < table.RecordCount())
            table.Next();
        table.Next(); // the second window's first row
    }
    const int numero = windowNumero(table);
    for (auto _ : state) {
        table.Prior(); // back across the edge: the 1,000 rows before
        table.Next();  // on across it: the 1,000 rows after
    }
    if (windowNumero(table) != numero)
        state.SkipWithError("the crossings did not come back to the same row");
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_WindowEdge(benchmark::State &state, Engine engine, int rows)
{
    if (auto table = windowTable(state, engine, rows))
        windowEdges(state, *table, true);
}

void BM_WindowEdgeComposite(benchmark::State &state, Engine engine, bool atEnd)
{
    auto table =
        windowTable(state, engine, 1000000, QStringLiteral("CodigoProceso;Fecha;Hora;Numero"));
    if (table)
        windowEdges(state, *table, atEnd);
}

void BM_WindowMemory(benchmark::State &state, Engine engine, int rows)
{
    auto table = windowTable(state, engine, rows);
    if (!table)
        return;
    double growth = 0;
    for (auto _ : state) {
        table->Open();
        malloc_trim(0);
        QFile peak(QStringLiteral("/proc/self/clear_refs"));
        if (peak.open(QIODevice::WriteOnly))
            peak.write("5"); // the peak starts again from the memory in use now
        peak.close();
        const double before = bench::MegabytesProceso("VmRSS:");
        int walked = 0;
        for (; !table->Eof(); table->Next())
            ++walked;
        growth = bench::MegabytesProceso("VmHWM:") - before;
        if (walked != rows)
            state.SkipWithError("the walk did not read every row");
        table->Close();
    }
    state.counters["mb"] = growth;
}

BENCHMARK_CAPTURE(BM_WindowWalk, Sqlite10k, Engine::SQLite, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowWalk, Sqlite1M, Engine::SQLite, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowWalk, Pg10k, Engine::PostgreSQL, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowWalk, Pg1M, Engine::PostgreSQL, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdge, Sqlite10k, Engine::SQLite, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdge, Sqlite1M, Engine::SQLite, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdge, Pg10k, Engine::PostgreSQL, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdge, Pg1M, Engine::PostgreSQL, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdgeComposite, Sqlite1MStart, Engine::SQLite, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdgeComposite, Sqlite1MEnd, Engine::SQLite, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdgeComposite, Pg1MStart, Engine::PostgreSQL, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEdgeComposite, Pg1MEnd, Engine::PostgreSQL, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowMemory, Sqlite1M, Engine::SQLite, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowMemory, Pg1M, Engine::PostgreSQL, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        GuardaValoresServicios guarda;
        windowFixture();
        benchmark::RunSpecifiedBenchmarks();
        fGENEINIC().Database->Close();
        windowFixture().catalogs.clear();
        windowFixture().servicios.reset();
    }
    benchmark::Shutdown();
    return 0;
}
