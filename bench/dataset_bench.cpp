// The data set against a plain QSqlQuery: open a 100,000-row result of ten columns and walk it,
// reading every field of every row, through the data set (SQL layer, one copy of the rows in
// its cursor) and through QtSql's SQLite driver on the same file, in the same run. Also the heap
// that an open 100,000-row data set holds, reported as the counter "mb".

#include "base/datetime.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::ConnectionSettings;

constexpr int kBenchRows = 100000;
const char kBenchCatalog[] = "DSBENCH";
const char kBenchSelect[] = "SELECT * FROM PIEZA";

// A SQLite catalog with PIEZA holding kBenchRows rows of ten columns, built once per run.
struct DataSetBenchFile
{
    QTemporaryDir folder;
    ConnectionSettings settings;

    DataSetBenchFile()
    {
        settings.engine = plat::sql::Engine::SQLite;
        settings.folder = folder.path();
        settings.catalog = QStringLiteral("master");
        Connection master(settings);
        master.createCatalog(QString::fromLatin1(kBenchCatalog));
        settings.catalog = QString::fromLatin1(kBenchCatalog);
        Connection c(settings);
        c.execute(QStringLiteral(
            "CREATE TABLE PIEZA (Numero INT DEFAULT 0 NOT NULL, Codigo VARCHAR(20) DEFAULT '', "
            "Descripcion VARCHAR(40) DEFAULT '', Cantidad DECIMAL(28,8) DEFAULT 0, "
            "Precio FLOAT DEFAULT 0, Fecha DATETIME NULL, Turno SMALLINT DEFAULT 0, "
            "Activo BIT DEFAULT 0, Operario VARCHAR(10) DEFAULT '', Lote INT DEFAULT 0, "
            "CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Numero))"));
        c.beginTransaction();
        const QString insert = QStringLiteral(
            "INSERT INTO PIEZA (Numero, Codigo, Descripcion, Cantidad, Precio, Fecha, Turno, "
            "Activo, Operario, Lote) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int n = 0; n < kBenchRows; ++n) {
            c.execute(insert, {n, QStringLiteral("P%1").arg(n, 8, 10, QLatin1Char('0')),
                               QStringLiteral("Pieza de prueba %1").arg(n % 977), n * 0.25, n / 3.0,
                               QVariant::fromValue(plat::DateTime(45000.0 + n / 1440.0)), n % 3,
                               n % 2 == 0, QStringLiteral("OP%1").arg(n % 50), n % 1000});
        }
        c.commit();
    }

    QString file() const
    {
        return QDir(folder.path()).filePath(QString::fromLatin1(kBenchCatalog) + ".sqlite");
    }
};

DataSetBenchFile &benchFile()
{
    static DataSetBenchFile file;
    return file;
}

// Heap in use: small blocks plus the large ones glibc maps apart.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void BM_DataSetWalk(benchmark::State &state)
{
    Connection connection(benchFile().settings);
    connection.open();
    qint64 rows = 0;
    for (auto _ : state) {
        plat::DataSet ds;
        ds.SetConnection(&connection);
        ds.SetSQL(QString::fromLatin1(kBenchSelect));
        ds.Open();
        const std::vector<plat::Field *> fields = ds.FieldList();
        for (; !ds.Eof(); ds.Next()) {
            for (plat::Field *field : fields)
                benchmark::DoNotOptimize(field->Value());
            ++rows;
        }
        ds.Close();
    }
    if (rows != qint64(kBenchRows) * state.iterations())
        state.SkipWithError("the data set did not walk every row");
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_DataSetWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QSqlQueryWalk(benchmark::State &state)
{
    qint64 rows = 0;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dataset_bench"));
        db.setDatabaseName(benchFile().file());
        if (!db.open()) {
            state.SkipWithError("QtSql could not open the file");
            return;
        }
        for (auto _ : state) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.exec(QString::fromLatin1(kBenchSelect));
            while (query.next()) {
                for (int c = 0; c < 10; ++c)
                    benchmark::DoNotOptimize(query.value(c));
                ++rows;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dataset_bench"));
    if (rows != qint64(kBenchRows) * state.iterations())
        state.SkipWithError("QSqlQuery did not walk every row");
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_QSqlQueryWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The heap an open data set of kBenchRows rows holds, after the statement's own buffers are
// gone: the rows are held once, in the cursor.
void BM_DataSetRowsMemory(benchmark::State &state)
{
    Connection connection(benchFile().settings);
    connection.open();
    double megabytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapMegabytes();
        auto ds = std::make_unique<plat::DataSet>();
        ds->SetConnection(&connection);
        ds->SetSQL(QString::fromLatin1(kBenchSelect));
        ds->Open();
        megabytes = heapMegabytes() - before;
        if (ds->RecordCount() != kBenchRows)
            state.SkipWithError("the data set did not fetch every row");
        ds.reset();
    }
    state.counters["mb"] = megabytes;
}
BENCHMARK(BM_DataSetRowsMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
