// The first page of a general search on an article table of 10,000 and of 1,000,000 rows, on
// SQLite and on PostgreSQL, through the same path as the search form: the search's condition
// (consulta_busqueda.h) as the SQL filter of a table component on the primary key, opened at its
// first window.
//   BM_SearchKey       a direct search on the key ("*C0005000"): the engine seeks into the key,
//                      so both sizes cost the same;
//   BM_SearchContains  a comprehensive search for a word that about one row in 100 holds ("rojo"):
//                      the rows are read in key order and each is matched against the word over
//                      all its columns, until the first window is full;
//   BM_SearchRare      the same for a word that no row holds: every row is read, so its cost
//                      grows with the table, unless the engine's trigram index on the folded
//                      text answers (the fixture asks the layer for it on both engines);
//   BM_SearchEveryRow  a word that every row holds ("tornillo"): the first rows read fill the
//                      window, and the index must not be read first (on SQLite the layer asks
//                      the index how many rows it names, up to a bound, and then reads the
//                      table in key order).

#include "bench_catalog.h"
#include "bench_servicios.h"
#include "busqueda/consulta_busqueda.h"
#include "data/database.h"
#include "data/table.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "dataset/field.h"
#include "sql/connection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

constexpr int kBatch = 250;

const QStringList kCampos = {
    QStringLiteral("Codigo,ftString,12"), QStringLiteral("Descripcion,ftString,60"),
    QStringLiteral("Familia,ftString,15"), QStringLiteral("Stock,ftInteger,0")};

// About one row in a hundred holds "rojo", scattered as a word is in real data. Rows at a fixed
// period would fall exactly on the histogram bounds that ANALYZE takes of a fully sampled table
// (every hundredth value in order), and PostgreSQL's planner would then take the word for one
// that every row holds.
bool rojo(int n)
{
    return quint32(n) * 2654435761u / 42949673u == 0;
}

// An article table of `rows` rows in a catalog of its own.
struct SearchCatalog
{
    bench::CatalogoPrueba catalogo;

    SearchCatalog(Engine engine, const QString &folder, int rows)
        : catalogo(engine, folder, QStringLiteral("BUS%1_").arg(rows))
    {
        Connection c(catalogo.settings());
        c.execute(QStringLiteral(
            "CREATE TABLE ARTICULO (Codigo VARCHAR(12) DEFAULT '' NOT NULL, Descripcion "
            "VARCHAR(60) DEFAULT '' NULL, Familia VARCHAR(15) DEFAULT '' NULL, Stock INT DEFAULT "
            "0 NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"));
        QString insert =
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, Familia, Stock) VALUES ");
        for (int r = 0; r < kBatch; ++r)
            insert += r ? QStringLiteral(", (?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
        static const QString colores[] = {QStringLiteral("azul"), QStringLiteral("verde"),
                                          QStringLiteral("blanco"), QStringLiteral("negro")};
        c.beginTransaction();
        for (int first = 0; first < rows; first += kBatch) {
            QVariantList params;
            params.reserve(kBatch * 4);
            for (int n = first; n < first + kBatch; ++n) {
                const QString color = rojo(n) ? QStringLiteral("rojo") : colores[n % 4];
                params << QStringLiteral("C%1").arg(n, 7, 10, QLatin1Char('0'))
                       << QStringLiteral("Tornillo %1 de %2 mm").arg(color).arg(n % 50)
                       << QStringLiteral("F%1").arg(n % 30) << n % 1000;
            }
            c.execute(insert, params);
        }
        c.commit();
        // The index on the searched text, where the engine has one.
        c.createContainsIndex(QStringLiteral("ARTICULO"), TextoFilaBusqueda(kCampos));
    }
};

struct SearchFixture
{
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    std::map<std::pair<Engine, int>, std::unique_ptr<SearchCatalog>> catalogs;

    void useCatalog(Engine engine, int rows)
    {
        auto &slot = catalogs[{engine, rows}];
        if (!slot)
            slot = std::make_unique<SearchCatalog>(engine, folder.path(), rows);
        bench::UsarCatalogo(slot->catalogo.settings());
    }
};

SearchFixture &searchFixture()
{
    static SearchFixture fixture;
    return fixture;
}

// The first page of the search of Texto: the table opened on its filter, its first row read.
void searchFirstPage(benchmark::State &state, Engine engine, int rows, const QString &texto,
                     bool expectRows)
{
    if (engine == Engine::PostgreSQL && bench::servidorPg().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (DUVUROV_TEST_PG)");
        return;
    }
    searchFixture().useCatalog(engine, rows);
    PeticionBusqueda peticion;
    peticion.NombreTabla = QStringLiteral("ARTICULO");
    peticion.Texto = texto;
    peticion.ListaCampos = kCampos;
    peticion.CamposIndice = QStringLiteral("Codigo");
    QStringList filtro = {QStringLiteral("Codigo="), QStringLiteral("Descripcion="),
                          QStringLiteral("Familia="), QStringLiteral("Stock=")};
    if (texto.startsWith(u'*'))
        AsignarValoresDirectos(texto, filtro.join(QStringLiteral("\r\n")), filtro);
    peticion.FiltroCampos = filtro;
    TOKTTable table;
    table.SetDatabaseName(QStringLiteral("OKTPDX"));
    table.SetTableName(QStringLiteral("ARTICULO"));
    table.SetReadOnly(true);
    table.SetFiltered(true);
    for (auto _ : state) {
        table.SetFiltroWHERE(CondicionBusqueda(peticion));
        table.Open();
        if (table.IsEmpty() == expectRows)
            state.SkipWithError("the search did not find what it should");
        benchmark::DoNotOptimize(table.FieldByName(QStringLiteral("Codigo"))->AsString());
        table.Close();
    }
}

void BM_SearchKey(benchmark::State &state, Engine engine, int rows)
{
    searchFirstPage(state, engine, rows,
                    QStringLiteral("*C%1").arg(rows / 2, 7, 10, QLatin1Char('0')), true);
}

void BM_SearchContains(benchmark::State &state, Engine engine, int rows)
{
    searchFirstPage(state, engine, rows, QStringLiteral("rojo"), true);
}

void BM_SearchRare(benchmark::State &state, Engine engine, int rows)
{
    searchFirstPage(state, engine, rows, QStringLiteral("amarillo"), false);
}

void BM_SearchEveryRow(benchmark::State &state, Engine engine, int rows)
{
    searchFirstPage(state, engine, rows, QStringLiteral("tornillo"), true);
}

BENCHMARK_CAPTURE(BM_SearchKey, Sqlite10k, Engine::SQLite, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKey, Sqlite1M, Engine::SQLite, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKey, Pg10k, Engine::PostgreSQL, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKey, Pg1M, Engine::PostgreSQL, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchContains, Sqlite10k, Engine::SQLite, 10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchContains, Sqlite1M, Engine::SQLite, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchContains, Pg10k, Engine::PostgreSQL, 10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchContains, Pg1M, Engine::PostgreSQL, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchRare, Sqlite10k, Engine::SQLite, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchRare, Sqlite1M, Engine::SQLite, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchRare, Pg10k, Engine::PostgreSQL, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchRare, Pg1M, Engine::PostgreSQL, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchEveryRow, Sqlite1M, Engine::SQLite, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchEveryRow, Pg1M, Engine::PostgreSQL, 1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        GuardaValoresServicios guarda;
        searchFixture();
        benchmark::RunSpecifiedBenchmarks();
        fGENEINIC().Database->Close();
        searchFixture().catalogs.clear();
        searchFixture().servicios.reset();
    }
    benchmark::Shutdown();
    return 0;
}
