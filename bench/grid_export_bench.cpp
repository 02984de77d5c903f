// The grid's export of a table of the shape of MARCAJE with 100,000 rows on SQLite, as the user
// gets it from the grid's popup: the table switched to hold all its rows, every row written, the
// table back on its window and row.
//   BM_GridExport/Xlsx100k  to an .xlsx workbook (typed cells, written row by row);
//   BM_GridExport/Csv100k   to a .csv file.

#include "data/data_source.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/table.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "base/datetime.h"
#include "sql/connection.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

// The number of rows must be a multiple of the batch size, because fill() only writes whole
// batches: 100,000 / 250 gives 400 statements. With 100,100 rows it would write 100,250, and the
// rate worked out from this constant would no longer match the table.
constexpr int kGridExportRows = 100000;
constexpr int kGridExportBatch = 250;

// The insert in fill() names 11 of these 13 columns. CodigoIncidencia and PiezasDefectuosas are
// left to their defaults, so a new column needs a default or a place in that insert.
const char kGridExportCreate[] =
    "CREATE TABLE MARCAJE (Numero INT DEFAULT 0, CodigoOperario SMALLINT DEFAULT 0, "
    "Fecha DATETIME DEFAULT '1899-12-30 00:00:00', Hora DATETIME DEFAULT '1899-12-30 00:00:00', "
    "TipoMarcaje VARCHAR(20) DEFAULT '', CodigoIncidencia SMALLINT DEFAULT 0, "
    "NumeroOrden INT DEFAULT 0, UnidadInterna VARCHAR(20) DEFAULT '', "
    "CodigoProceso VARCHAR(8) DEFAULT '', Observaciones VARCHAR(40) DEFAULT '', "
    "PiezasBuenas DECIMAL(28,8) DEFAULT 0, PiezasDefectuosas DECIMAL(28,8) DEFAULT 0, "
    "GradoAvance VARCHAR(1) DEFAULT '', CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))";

// The services form, the catalog and a grid over MARCAJE, built once.
struct GridExportFixture
{
    // Declared first so that it is destroyed last: the database file and the exported files live
    // in it.
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    plat::Component form;
    // Both are made with the form as owner and go with its components; they are not deleted here.
    TOKTTable *table = nullptr;
    TOKTDBGrid *grid = nullptr;

    GridExportFixture()
    {
        ConnectionSettings settings;
        settings.engine = Engine::SQLite;
        settings.folder = folder.path();
        settings.catalog = QStringLiteral("master");
        const QString catalog = QStringLiteral("GRIDEXPORT");
        {
            // The inner block closes this connection before the new catalog is filled and opened.
            Connection master(settings);
            master.createCatalog(catalog);
        }
        // Copied while the settings still name "master". The catalog itself reaches the database
        // object through its DATABASE NAME parameter below.
        Servicios().AjustesConexionSQL = settings;
        settings.catalog = catalog;
        fill(settings);

        TOKTDatabase &database = *fGENEINIC().Database;
        // The connection is closed before its parameters are replaced, and opened again once they
        // and the date format are set.
        database.Close();
        database.Params().Clear();
        database.Params().Add(QStringLiteral("SERVER NAME=BENCH"));
        database.Params().Add(QStringLiteral("DATABASE NAME=") + catalog);
        database.FormatoFechaSQL = kFormatoFechaSQLISO;
        Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
        database.Open();

        table = new TOKTTable(&form);
        table->SetName(QStringLiteral("Marcajes"));
        table->SetDatabaseName(QStringLiteral("OKTPDX"));
        table->SetTableName(QStringLiteral("MARCAJE"));
        auto *source = new TOKTDataSource(&form);
        source->SetDataSet(table);
        grid = new TOKTDBGrid(&form);
        grid->SetName(QStringLiteral("RejillaMarcajes"));
        grid->SetDataSource(source);
        // Called once the table, the source and the grid are linked and named, and before the
        // table opens.
        form.LoadedAll();
        grid->resize(800, 500);
        grid->show();
        table->Open();
    }

    ~GridExportFixture()
    {
        // The table and the grid go first, while the database they read is still there; then the
        // connection closes, and last the services that own it.
        form.DestroyComponents();
        fGENEINIC().Database->Close();
        servicios.reset();
    }

    // 200 operators marking once a minute on 40 process centres.
    static void fill(const ConnectionSettings &settings)
    {
        Connection c(settings);
        c.execute(QString::fromLatin1(kGridExportCreate));
        QString insert = QStringLiteral(
            "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, NumeroOrden, "
            "UnidadInterna, CodigoProceso, Observaciones, PiezasBuenas, GradoAvance) VALUES ");
        // The text is built once and serves each batch, with 250 groups of 11 markers, so 2,750
        // values are bound per statement.
        for (int r = 0; r < kGridExportBatch; ++r)
            insert += r ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const plat::DateTime start = plat::DateTime::fromDateTime(QDate(2024, 1, 8), QTime(6, 0));
        static const QString kinds[] = {QStringLiteral("Inicio Trabajo"),
                                        QStringLiteral("Final Trabajo")};
        c.beginTransaction();
        for (int first = 0; first < kGridExportRows; first += kGridExportBatch) {
            QVariantList params;
            params.reserve(kGridExportBatch * 11);
            for (int n = first; n < first + kGridExportBatch; ++n) {
                // Integer division gives 200 consecutive rows the same minute: rows 0 to 199 fall
                // at 06:00, row 200 at 06:01 and the last, 99,999, at 14:19 of the same day.
                const plat::DateTime moment = start.addSeconds(double(n / 200) * 60.0);
                // The values follow the column order of the insert. Row 12,345 gets operator 145,
                // "Final Trabajo", order 242345, unit U621, centre CP25, "Observación 138", 11.25
                // good pieces and grade 5.
                params << n << n % 200 << QVariant::fromValue(moment.datePart())
                       << QVariant::fromValue(moment.timePart()) << kinds[n % 2]
                       << 240000 + n % 5000 << QStringLiteral("U%1").arg(n % 977)
                       << QStringLiteral("CP%1").arg(n % 40, 2, 10, QLatin1Char('0'))
                       << QStringLiteral("Observación %1").arg(n % 313) << double(n % 100) / 4.0
                       << QString::number(n % 10);
            }
            c.execute(insert, params);
        }
        // One transaction holds all the batches, which spares SQLite a commit per statement.
        c.commit();
    }
};

// Made on first use and dropped before the application object goes (it holds widgets).
std::unique_ptr<GridExportFixture> &gridExportHolder()
{
    static std::unique_ptr<GridExportFixture> holder;
    return holder;
}

GridExportFixture &gridExportFixture()
{
    auto &holder = gridExportHolder();
    if (!holder)
        holder = std::make_unique<GridExportFixture>();
    return *holder;
}

void BM_GridExport(benchmark::State &state, const char *extension)
{
    // The first call builds the fixture and fills the table, outside the timed loop.
    GridExportFixture &fixture = gridExportFixture();
    const QString file =
        fixture.folder.filePath(QStringLiteral("marcajes") + QString::fromLatin1(extension));
    // Keys run from 0 to 99,999, so this row exists. It lies far from both ends, which lets the
    // check after the loop tell a restored position from a table left at its first or last row.
    fixture.table->FindKey({QVariant(50000)});
    for (auto _ : state) {
        if (!fixture.grid->ExportarAExcel(file, QStringLiteral("SINDIALOGO")))
            state.SkipWithError("the export was not written");
    }
    if (fixture.table->FieldByName(QStringLiteral("Numero"))->AsInteger() != 50000 ||
        fixture.table->ModoTablaCompleta()) {
        state.SkipWithError("the table did not come back to its window and row");
    }
    // Size of the file left by the last iteration, in units of 1,048,576 bytes.
    state.counters["mb"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * kGridExportRows);
}

// The extension is the only thing that differs between the two benchmarks: it ends the file name
// handed to the export. They share one fixture and one table.
BENCHMARK_CAPTURE(BM_GridExport, Xlsx100k, ".xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridExport, Csv100k, ".csv")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // Declared before the fixture exists and destroyed after it has been reset, so it spans
        // the changes the fixture makes to Servicios().
        GuardaValoresServicios guarda;
        benchmark::RunSpecifiedBenchmarks();
        gridExportHolder().reset();
    }
    benchmark::Shutdown();
    return 0;
}
