// The SQL layer against the engines' own C APIs: a single-row INSERT transaction through the
// layer and through sqlite3 / libpq directly, in the same run, on the same kind of table; and
// the translation of a typical statement with and without the connection's cache.

#include "bench_catalog.h"

#include "base/datetime.h"
#include "sql/connection.h"
#include "sql/translator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

// Mixes several SQL Server forms: TOP, NOLOCK hints with and without WITH, ISNULL and text joined
// with +. It is only translated here, never run; kCreate makes no OPERARIO table.
const char kTypical[] =
    "SELECT TOP 1 M.Numero, M.Operario, M.Fecha, M.Tipo, O.Nombre + ' (' + M.Operario + ')' "
    "FROM MARCAJE M WITH (NOLOCK) INNER JOIN OPERARIO O (NOLOCK) ON O.Codigo = M.Operario "
    "WHERE M.Operario = '0042' AND M.Fecha >= '2024-03-01' AND ISNULL(M.Tipo, '') <> '' "
    "ORDER BY M.Fecha DESC, M.Numero DESC";

// Numero is the primary key, so every insert into one catalog needs a new number.
const char kCreate[] =
    "CREATE TABLE MARCAJE (Numero INTEGER DEFAULT 0, Operario VARCHAR(10) DEFAULT '' NULL, "
    "Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, Tipo VARCHAR(20) DEFAULT '' NULL, "
    "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))";
// The raw benchmarks carry their own copies of this statement, the PostgreSQL one with $1 to $4.
// Columns and order must stay equal in all three, and equal to the order of row().
const char kInsert[] = "INSERT INTO MARCAJE (Numero, Operario, Fecha, Tipo) VALUES (?, ?, ?, ?)";

// A fresh catalog with the table, on either engine.
struct BenchCatalog
{
    // Declared before catalogo because members are built in this order: the catalog needs the
    // folder's path, and is destroyed before the folder is removed.
    QTemporaryDir folder;
    bench::CatalogoPrueba catalogo;
    // These two refer into catalogo, so they are valid only while this object lives.
    const plat::sql::ConnectionSettings &settings = catalogo.settings();
    const QString &name = catalogo.name();

    explicit BenchCatalog(Engine engine)
        : catalogo(engine, folder.path(), QStringLiteral("BENCH"))
    {
        Connection c(settings);
        c.execute(QString::fromLatin1(kCreate));
    }
};

QVariantList row(int n)
{
    return {n, QStringLiteral("0042"), QVariant::fromValue(plat::DateTime(46370.5 + n / 86400.0)),
            QStringLiteral("Inicio Trabajo")};
}

void BM_TranslateCold(benchmark::State &state)
{
    const plat::sql::Translator translator(plat::sql::Dialect::PostgreSQL);
    const QString text = QString::fromLatin1(kTypical);
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translate(text));
}
BENCHMARK(BM_TranslateCold);

// Measures finding a statement that is already translated. The connection is on SQLite while
// BM_TranslateCold targets PostgreSQL, so the two figures are not for the same dialect.
void BM_TranslateWarm(benchmark::State &state)
{
    BenchCatalog catalog(Engine::SQLite);
    Connection c(catalog.settings);
    c.open();
    const QString text = QString::fromLatin1(kTypical);
    // This first call does the translation outside the measure; the loop then asks for the same
    // text again.
    c.translate(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(&c.translate(text));
}
BENCHMARK(BM_TranslateWarm);

// One transaction with one row per iteration, begin and commit included. The library may call a
// benchmark several times while it settles the iteration count; each call makes a fresh catalog,
// so n can start again at 1 without repeating a key.
void layerInsert(benchmark::State &state, Engine engine)
{
    // Checked before the catalog is built, since a PostgreSQL catalog needs the server.
    if (engine == Engine::PostgreSQL && bench::servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    BenchCatalog catalog(engine);
    Connection c(catalog.settings);
    // Opened here so that connecting does not fall into the first timed iteration.
    c.open();
    const QString insert = QString::fromLatin1(kInsert);
    int n = 0;
    for (auto _ : state) {
        c.beginTransaction();
        c.execute(insert, row(++n));
        c.commit();
    }
}

void BM_InsertLayerSqlite(benchmark::State &state)
{
    layerInsert(state, Engine::SQLite);
}
BENCHMARK(BM_InsertLayerSqlite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_InsertLayerPostgres(benchmark::State &state)
{
    layerInsert(state, Engine::PostgreSQL);
}
BENCHMARK(BM_InsertLayerPostgres)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The table is made through the layer, then its file is opened with the C API, so both SQLite
// inserts work on the same kind of table.
void BM_InsertRawSqlite(benchmark::State &state)
{
    BenchCatalog catalog(Engine::SQLite);
    // Must match the place and name the layer gives the file. The open below does not pass
    // SQLITE_OPEN_CREATE, so a wrong path fails instead of making an empty database.
    const QByteArray file =
        (catalog.folder.path() + u'/' + catalog.name.toUpper() + QStringLiteral(".sqlite"))
            .toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 30000);
    // With WAL and synchronous=FULL each commit waits for the log to be synced, which weighs
    // heavily in the figure. The comparison holds only while the layer's connections use the same
    // settings.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO MARCAJE (Numero, Operario, Fecha, Tipo) VALUES (?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    int n = 0;
    for (auto _ : state) {
        ++n;
        // IMMEDIATE takes the write lock at the start instead of at the insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(stmt, 1, n);
        sqlite3_bind_text(stmt, 2, "0042", -1, SQLITE_STATIC);
        // The date is turned into text inside the loop, so the conversion counts in the raw figure
        // too.
        const QByteArray when = plat::DateTime(46370.5 + n / 86400.0)
                                    .toQDateTime()
                                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                    .toLatin1();
        // Copied by SQLite, because the binding outlasts this iteration's buffer: sqlite3_reset
        // does not clear bindings. The literals live as long as the program and can be bound as
        // static.
        sqlite3_bind_text(stmt, 3, when.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, "Inicio Trabajo", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        // Makes the statement ready to be bound and run again; it is prepared only once, before
        // the loop.
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_InsertRawSqlite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_InsertRawPostgres(benchmark::State &state)
{
    if (bench::servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    BenchCatalog catalog(Engine::PostgreSQL);
    PGconn *conn = PQconnectdb(bench::servidorPg().toUtf8().constData());
    // The catalog is a schema here, and its name is lowercased. The path is set before PQprepare,
    // because the server resolves the unqualified MARCAJE when it prepares the statement.
    const QByteArray path = "SET search_path TO " + catalog.name.toLower().toUtf8();
    PQclear(PQexec(conn, path.constData()));
    PQclear(PQprepare(conn, "ins",
                      "INSERT INTO MARCAJE (Numero, Operario, Fecha, Tipo) VALUES ($1, $2, $3, $4)",
                      4, nullptr));
    int n = 0;
    for (auto _ : state) {
        ++n;
        const QByteArray number = QByteArray::number(n);
        const QByteArray when = plat::DateTime(46370.5 + n / 86400.0)
                                    .toQDateTime()
                                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                    .toLatin1();
        // Holds only pointers, so number and when must live until the call returns. Null lengths
        // and formats mean that all four go as zero-terminated text.
        const char *values[] = {number.constData(), "0042", when.constData(), "Inicio Trabajo"};
        // BEGIN, the insert and COMMIT are separate calls, so an iteration costs three round trips
        // to the server.
        PQclear(PQexec(conn, "BEGIN"));
        PGresult *res = PQexecPrepared(conn, "ins", 4, values, nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            state.SkipWithError(PQresultErrorMessage(res));
        // Freed only after the check, because the error message belongs to the result.
        PQclear(res);
        PQclear(PQexec(conn, "COMMIT"));
    }
    PQfinish(conn);
}
BENCHMARK(BM_InsertRawPostgres)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Lives until main returns, so the application object exists while the benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
