// The registration of a mark against a raw single-row insert, on a MARCAJE of 1,000,000 rows:
// RegistrarMarcaje of the Terminal (confirmation off, no follow-ups) and a BEGIN / INSERT /
// COMMIT through the engine's own C API, in the same run, on each engine.
//   BM_MarcajeSqlite, BM_MarcajePostgres       one mark per iteration
//   BM_InsercionCrudaSqlite, BM_InsercionCrudaPostgres   one raw insert per iteration

#include "formulario_terminal.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace marcaje_bench {

using plat::sql::Connection;
using plat::sql::ConnectionSettings;
using plat::sql::Engine;

// Must be a multiple of the batch size in the constructor: 1,000,000 / 500 gives 2,000 statements.
// The raw inserts also take their first numbers from it, 2,000,001 on SQLite and 3,000,001 on
// PostgreSQL, clear of the filled rows.
constexpr int kFilas = 1000000;

// Empty when the variable is not set, and the PostgreSQL benchmarks then skip. The value serves
// both the SQL layer and libpq, so it must be a connection string that PQconnectdb accepts.
QString servidorPg()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

// A catalog holding MARCAJE as the structure files define it, filled with kFilas marks; kept
// for the whole run (each benchmark appends to it).
struct CatalogoMarcajes
{
    // Outlives the destructor's body, so the SQLite file is still in place when the catalog is
    // dropped.
    QTemporaryDir carpeta;
    ConnectionSettings ajustes;
    // The process number keeps two runs against one server apart; process 4321 uses
    // BENCHMARCAJE4321.
    QString nombre = QStringLiteral("BENCHMARCAJE%1").arg(QCoreApplication::applicationPid());

    explicit CatalogoMarcajes(Engine motor)
    {
        ajustes.engine = motor;
        ajustes.folder = carpeta.path();
        ajustes.server = servidorPg();
        ajustes.catalog = QStringLiteral("master");
        Connection master(ajustes);
        // A catalog of this name can remain from an earlier run that ended early and had the same
        // process number.
        if (master.catalogExists(nombre))
            master.dropCatalog(nombre);
        master.createCatalog(nombre);
        // From here on the settings name the new catalog; the destructor has to go back to
        // "master".
        ajustes.catalog = nombre;
        Connection c(ajustes);
        c.execute(QStringLiteral(
            "CREATE TABLE MARCAJE (Numero INT NOT NULL, CodigoOperario SMALLINT NULL, Fecha "
            "DATETIME NULL, Hora DATETIME NULL, TipoMarcaje VARCHAR(20) NULL, CodigoIncidencia "
            "SMALLINT NULL, NumeroOrden INT NULL, NumeroSecuencia SMALLINT NULL, UnidadInterna "
            "VARCHAR(20) NULL, CodigoProceso VARCHAR(8) NULL, Observaciones VARCHAR(40) NULL, "
            "NumeroBono INT NULL, PiezasBuenas FLOAT NULL, PiezasDefectuosas FLOAT NULL, "
            "PiezasRecuperables FLOAT NULL, FactorComparticion FLOAT NULL, Procedencia "
            "VARCHAR(10) NULL, NumeroHorario SMALLINT NULL, NumeroLectura INT NULL, "
            "TraspasadoProduccion VARCHAR(2) NULL, GradoAvance VARCHAR(1) NULL, CONSTRAINT "
            "MARCAJE_Clave1 PRIMARY KEY (Numero))"));
        // Created before the load and kept, so a mark and a raw insert both have to update this
        // index as well as the primary key.
        c.execute(
            QStringLiteral("CREATE INDEX MARCAJE_Clave2 ON MARCAJE (CodigoOperario, Fecha, Hora)"));
        // In batches of rows of one statement text, so the layer translates it once.
        constexpr int kLote = 500;
        QString alta = QStringLiteral(
            "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje) VALUES ");
        for (int i = 0; i < kLote; ++i)
            alta += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?)");
        c.beginTransaction();
        // Numbers start at 1: the batches begin at 1, 501 and so on up to 999,501, which ends at
        // 1,000,000.
        for (int inicio = 1; inicio <= kFilas; inicio += kLote) {
            QVariantList valores;
            valores.reserve(kLote * 5);
            for (int n = inicio; n < inicio + kLote; ++n) {
                // Dates are day numbers and times are fractions of a day. Mark 123,456 gets
                // operator 156, day 46000 + 61 and second 37,056, which is 10:17:36. Each day
                // number holds 2,000 marks, except the first and the last.
                valores << n << n % 300 << QVariant::fromValue(plat::DateTime(46000 + n / 2000))
                        << QVariant::fromValue(plat::DateTime((n % 86400) / 86400.0))
                        << QStringLiteral("Entrada");
            }
            c.execute(alta, valores);
        }
        c.commit();
    }
    // Connects through "master", so the catalog being dropped is not the one in use.
    ~CatalogoMarcajes()
    {
        ConnectionSettings s = ajustes;
        s.catalog = QStringLiteral("master");
        Connection master(s);
        master.dropCatalog(nombre);
    }
};

// The catalogs of the run; dropped by main while the application object still exists.
std::unique_ptr<CatalogoMarcajes> g_sqlite;
std::unique_ptr<CatalogoMarcajes> g_pg;

CatalogoMarcajes &catalogo(Engine motor)
{
    // A reference to the global pointer, so that the catalog made below stays for the later
    // benchmarks and for main to drop.
    std::unique_ptr<CatalogoMarcajes> &c = motor == Engine::SQLite ? g_sqlite : g_pg;
    if (!c)
        c = std::make_unique<CatalogoMarcajes>(motor);
    return *c;
}

void marcaje(benchmark::State &state, Engine motor)
{
    // Checked before asking for the catalog, whose constructor would try to connect.
    if (motor == Engine::PostgreSQL && servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    // The first use loads a million rows; it happens before the timed loop.
    CatalogoMarcajes &cat = catalogo(motor);
    // Declared before the changes to Servicios() and destroyed after the services and the
    // terminal.
    GuardaValoresServicios guarda;
    Servicios().AjustesConexionSQL = cat.ajustes;
    Servicios().AjustesConexionSQL.catalog = QStringLiteral("master");
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    // Takes the messages the terminal would show, which become the error text if a mark fails.
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    TOKTDatabase &base = *fGENEINIC().Database;
    // The connection must be closed before its parameters point to the benchmark's catalog.
    base.Close();
    base.Params().Clear();
    base.Params().Add(QStringLiteral("DATABASE NAME=") + cat.nombre);
    base.FormatoFechaSQL = Servicios().FormatoFechaSQL;
    {
        // The block destroys the terminal before the services it works with.
        TfZULTPRIN terminal(&plat::Component::Application());
        terminal.SolicitarConformidad = false;
        for (auto _ : state) {
            // Set for each mark, so an iteration does not depend on what the previous call left in
            // the field.
            terminal.CodigoOperario = QStringLiteral("42");
            QString resultado;
            terminal.RegistrarMarcaje(QStringLiteral("Entrada"), resultado);
            if (resultado != QLatin1String("OK")) {
                state.SkipWithError(presentador->texts().join(u'\n').toUtf8().constData());
                // SkipWithError does not leave a range-based loop by itself.
                break;
            }
        }
    }
}

void BM_MarcajeSqlite(benchmark::State &state)
{
    marcaje(state, Engine::SQLite);
}
BENCHMARK(BM_MarcajeSqlite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_MarcajePostgres(benchmark::State &state)
{
    marcaje(state, Engine::PostgreSQL);
}
BENCHMARK(BM_MarcajePostgres)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The placeholders become each engine's parameter markers, ? or $1. Operator 42 and "Entrada" are
// the same as in the Terminal's marks, so both sides write comparable rows.
const char kAltaCruda[] = "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje) "
                          "VALUES (%1, 42, %2, %3, 'Entrada')";

void BM_InsercionCrudaSqlite(benchmark::State &state)
{
    CatalogoMarcajes &cat = catalogo(Engine::SQLite);
    // The path has to match the file the SQL layer made. Without the CREATE flag a wrong path
    // gives an error instead of a new empty database, and preparing the statement then fails.
    const QByteArray archivo = (cat.carpeta.path() + u'/' + cat.nombre + ".sqlite").toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(archivo.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Waits up to 30 seconds for a lock held by another connection before giving up.
    sqlite3_busy_timeout(db, 30000);
    // The layer's date-times are text that sorts as it reads: a byte comparison orders them.
    sqlite3_create_collation_v2(
        db, "DUV_DATETIME", SQLITE_UTF8, nullptr,
        [](void *, int n1, const void *a, int n2, const void *b) {
            // When one text is the start of the other, the shorter sorts first: 10 bytes against
            // 23 gives -13. SQLite collations belong to a connection, so this one has to register
            // its own to maintain an index that uses it.
            const int comun = std::memcmp(a, b, size_t(std::min(n1, n2)));
            return comun != 0 ? comun : n1 - n2;
        },
        nullptr);
    // With FULL in WAL mode each commit syncs the log to disk, so the figure includes the cost of
    // a durable commit.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    // Prepared once; the loop only binds, steps and resets, which leaves SQL parsing out of the
    // time.
    sqlite3_prepare_v2(db,
                       QString::fromLatin1(kAltaCruda)
                           .arg(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"))
                           .toUtf8()
                           .constData(),
                       -1, &stmt, nullptr);
    if (!stmt) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return;
    }
    // The benchmark library calls the function more than once: numbers go on from the last.
    static int n = 2 * kFilas;
    for (auto _ : state) {
        // Takes the write lock at once, so any waiting happens here and not at the insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(stmt, 1, ++n);
        // SQLITE_STATIC avoids a copy and is valid because literals live for the whole program.
        sqlite3_bind_text(stmt, 2, "2026-03-17 00:00:00.000", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, "1899-12-30 08:05:09.000", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        // A statement must be reset before it can be bound again for the next row.
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_InsercionCrudaSqlite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_InsercionCrudaPostgres(benchmark::State &state)
{
    if (servidorPg().isEmpty()) {
        state.SkipWithError("DUVUROV_TEST_PG no está definido");
        return;
    }
    CatalogoMarcajes &cat = catalogo(Engine::PostgreSQL);
    PGconn *conn = PQconnectdb(servidorPg().toUtf8().constData());
    // A first guess with the name in lower case. The query that follows replaces it with the
    // schema's real spelling; if no schema matches, that query returns no row, set_config does not
    // run and this path stays.
    const QByteArray ruta = "SET search_path TO \"" + cat.nombre.toLower().toUtf8() + "\"";
    PQclear(PQexec(conn, ruta.constData()));
    // The catalog's schema name is the one the SQL layer made; find it without regard to case.
    PQclear(PQexec(conn, ("SELECT set_config('search_path', nspname, false) FROM pg_namespace "
                          "WHERE lower(nspname) = lower('" +
                          cat.nombre.toUtf8() + "')")
                             .constData()));
    // The casts give the two text values a type, and the server infers the type of the number.
    PQclear(PQprepare(conn, "alta",
                      QString::fromLatin1(kAltaCruda)
                          .arg(QStringLiteral("$1"), QStringLiteral("$2::timestamp"),
                               QStringLiteral("$3::timestamp"))
                          .toUtf8()
                          .constData(),
                      3, nullptr));
    // Static because the library calls the function several times and the keys must not repeat.
    static int n = 3 * kFilas;
    for (auto _ : state) {
        // Named so that the digits outlive the array that points to them.
        const QByteArray numero = QByteArray::number(++n);
        const char *valores[3] = {numero.constData(), "2026-03-17 00:00:00", "1899-12-30 08:05:09"};
        PQclear(PQexec(conn, "BEGIN"));
        PGresult *res = PQexecPrepared(conn, "alta", 3, valores, nullptr, nullptr, 0);
        // An INSERT without RETURNING reports COMMAND_OK. The message is read before the result
        // that owns it is cleared.
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            state.SkipWithError(PQresultErrorMessage(res));
        PQclear(res);
        PQclear(PQexec(conn, "COMMIT"));
    }
    PQfinish(conn);
}
BENCHMARK(BM_InsercionCrudaPostgres)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace marcaje_bench

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    marcaje_bench::g_sqlite.reset();
    // The PostgreSQL catalog lives on the server, outside the temporary folder, so it goes only
    // when this destructor drops it.
    marcaje_bench::g_pg.reset();
    return 0;
}
