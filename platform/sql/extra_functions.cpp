// The registry of functions that modules add to the databases, and their installation on each
// engine.
#include "extra_functions.h"

#include "sql_error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::sql {

namespace extra_functions {

// Guards both registry() and headroom(). Like the other accessors here it wraps a function-local
// static, built on first call, so a registration made while other static objects are being built
// still finds it ready.
std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Names are unique ignoring case, which registerExtraFunction() maintains. The reference is only
// for use under registryMutex(); other code gets a copy through extraFunctions().
std::vector<ExtraFunction> &registry()
{
    static std::vector<ExtraFunction> functions;
    return functions;
}

// Keys are lower-case table names and values lie in 0 to 50, both enforced by
// registerUpdateHeadroom().
QHash<QString, int> &headroom()
{
    static QHash<QString, int> tables;
    return tables;
}

// Raised under registryMutex() but atomic, so extraFunctionsGeneration() can read it without
// taking the lock.
std::atomic<std::uint64_t> &generation()
{
    static std::atomic<std::uint64_t> value{0};
    return value;
}

// Runs the function's SELECT on the connection that called it.
void callSqlite(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // The text handed over at registration; SQLite owns it and frees it with the function.
    const auto *query = static_cast<const QByteArray *>(sqlite3_user_data(context));
    sqlite3 *db = sqlite3_context_db_handle(context);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, query->constData(), int(query->size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        // A failed prepare leaves stmt null, which sqlite3_finalize() accepts.
        sqlite3_finalize(stmt);
        return;
    }
    // SQL parameters count from 1, so argv[0] is bound to the first one.
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    // One step is enough: the result is the first column of the first row, later rows are never
    // read, and a SELECT without rows gives NULL.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(context);
    else
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    // Finalizing comes last because the column value belongs to the statement;
    // sqlite3_result_value() has copied it by now.
    sqlite3_finalize(stmt);
}

// Table functions on SQLite: an eponymous virtual table per function. Its visible columns are
// the function's, followed by one hidden column per argument; a call fnX(a, b) gives the hidden
// columns as equality constraints, which xBestIndex passes to xFilter in argument order. xFilter
// runs the function's SELECT on the same connection with the arguments bound and keeps its rows
// (statements may nest on one SQLite connection).
struct TablaFuncion
{
    // SQLite holds this object as the module's client data, and each VTabFuncion only borrows it.
    QByteArray query;
    QList<QByteArray> columnNames;
    int columnCount = 0;
    int argumentCount = 0;
};

// base must stay the first member: SQLite keeps a pointer to it and the callbacks cast that
// pointer back to the whole object. The same holds for CursorFuncion.
struct VTabFuncion
{
    sqlite3_vtab base{};
    const TablaFuncion *tabla = nullptr;
    sqlite3 *db = nullptr;
};

struct CursorFuncion
{
    sqlite3_vtab_cursor base{};
    // Both lists own their values, copies made with sqlite3_value_dup() that must be released with
    // sqlite3_value_free().
    std::vector<std::vector<sqlite3_value *>> filas;
    std::vector<sqlite3_value *> argumentos;
    size_t actual = 0;

    // Returns the cursor to its empty state. filtrarTabla() needs it because SQLite may filter one
    // open cursor repeatedly, for example once per outer row of a join, and cerrarCursor() needs
    // it before deleting the cursor.
    void vaciar()
    {
        for (auto &fila : filas) {
            for (sqlite3_value *v : fila)
                sqlite3_value_free(v);
        }
        filas.clear();
        for (sqlite3_value *v : argumentos)
            sqlite3_value_free(v);
        argumentos.clear();
        actual = 0;
    }
};

// Declares the table's shape to SQLite. Columns a and b with one argument give CREATE TABLE x("a",
// "b", "argumento1" HIDDEN). The separators rely on there being at least one visible column, which
// holds because only functions with columns are installed this way.
int conectarTabla(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **vtab, char **)
{
    const auto *tabla = static_cast<const TablaFuncion *>(aux);
    QByteArray esquema("CREATE TABLE x(");
    for (int i = 0; i < tabla->columnCount; ++i)
        esquema += (i ? ", \"" : "\"") + tabla->columnNames[i] + '"';
    for (int i = 0; i < tabla->argumentCount; ++i)
        esquema += ", \"argumento" + QByteArray::number(i + 1) + "\" HIDDEN";
    esquema += ")";
    const int rc = sqlite3_declare_vtab(db, esquema.constData());
    if (rc != SQLITE_OK)
        return rc;
    auto *v = new VTabFuncion;
    v->tabla = tabla;
    v->db = db;
    *vtab = &v->base;
    return SQLITE_OK;
}

// Accepts a plan only when the arguments are supplied as usable equalities. SQLITE_CONSTRAINT
// rejects just the plan proposed, so SQLite can try another join order in which the values are
// already known.
int indiceTabla(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const auto *v = reinterpret_cast<VTabFuncion *>(vtab);
    const int primera = v->tabla->columnCount;
    int dados = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        // Conditions on visible columns, or on the rowid (a negative column), are not claimed, so
        // SQLite checks them itself on the rows returned.
        if (c.iColumn < primera)
            continue;
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            return SQLITE_CONSTRAINT;
        // argvIndex counts from 1. With two visible columns, the hidden column 2 gets 2 - 2 + 1 =
        // 1 and reaches xFilter as argv[0]; column 3 gets 2 and arrives as argv[1].
        info->aConstraintUsage[i].argvIndex = c.iColumn - primera + 1;
        // SQLite need not compare the argument again on each row.
        info->aConstraintUsage[i].omit = 1;
        ++dados;
    }
    // A call that leaves an argument out has no valid plan, so it fails when the statement is
    // prepared instead of running with an unbound parameter.
    if (dados != v->tabla->argumentCount)
        return SQLITE_CONSTRAINT;
    info->estimatedCost = 1000;
    return SQLITE_OK;
}

int abrirCursor(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
{
    *cursor = &(new CursorFuncion)->base;
    return SQLITE_OK;
}

int cerrarCursor(sqlite3_vtab_cursor *cursor)
{
    auto *c = reinterpret_cast<CursorFuncion *>(cursor);
    c->vaciar();
    delete c;
    return SQLITE_OK;
}

// Reads the whole result before returning, so the other cursor callbacks only walk memory and
// errors of the SELECT surface here. After a failure the rows already kept stay owned by the
// cursor until the next filter or the close.
int filtrarTabla(sqlite3_vtab_cursor *cursor, int, const char *, int argc, sqlite3_value **argv)
{
    auto *c = reinterpret_cast<CursorFuncion *>(cursor);
    auto *v = reinterpret_cast<VTabFuncion *>(cursor->pVtab);
    c->vaciar();
    // argv is valid only during this call, while columnaFila() may be asked for the hidden columns
    // later.
    for (int i = 0; i < argc; ++i)
        c->argumentos.push_back(sqlite3_value_dup(argv[i]));
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(v->db, v->tabla->query.constData(), int(v->tabla->query.size()),
                                &stmt, nullptr);
    if (rc == SQLITE_OK) {
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(stmt, i + 1, argv[i]);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // A column value lasts only until the next step, hence the copies.
            std::vector<sqlite3_value *> fila;
            for (int k = 0; k < v->tabla->columnCount; ++k)
                fila.push_back(sqlite3_value_dup(sqlite3_column_value(stmt, k)));
            c->filas.push_back(std::move(fila));
        }
        // SQLITE_DONE is the normal end of the loop, but xFilter must report success as SQLITE_OK.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        // SQLite releases zErrMsg with sqlite3_free(), so the text has to come from
        // sqlite3_mprintf(), and a previous message is freed before it is replaced.
        sqlite3_free(cursor->pVtab->zErrMsg);
        cursor->pVtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(v->db));
    }
    sqlite3_finalize(stmt);
    return rc;
}

int siguienteFila(sqlite3_vtab_cursor *cursor)
{
    ++reinterpret_cast<CursorFuncion *>(cursor)->actual;
    return SQLITE_OK;
}

// With no rows, actual and the size are both 0, so the walk ends before columnaFila() is called.
int finDeFilas(sqlite3_vtab_cursor *cursor)
{
    const auto *c = reinterpret_cast<CursorFuncion *>(cursor);
    return c->actual >= c->filas.size();
}

// Columns past the row's own values are the arguments. With two visible columns, column 1 reads
// fila[1] and column 3 reads argumentos[1].
int columnaFila(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int columna)
{
    const auto *c = reinterpret_cast<CursorFuncion *>(cursor);
    const auto &fila = c->filas[c->actual];
    if (columna < int(fila.size()))
        sqlite3_result_value(context, fila[size_t(columna)]);
    else if (columna - int(fila.size()) < int(c->argumentos.size()))
        sqlite3_result_value(context, c->argumentos[size_t(columna) - fila.size()]);
    else
        sqlite3_result_null(context);
    return SQLITE_OK;
}

// The rowid is the position within the current result, from 1; it identifies nothing once the
// cursor is filtered again.
int numeroFila(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<CursorFuncion *>(cursor)->actual) + 1;
    return SQLITE_OK;
}

// Frees only the VTabFuncion; the TablaFuncion belongs to the module and goes with it.
int desconectarTabla(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<VTabFuncion *>(vtab);
    return SQLITE_OK;
}

// SQLite keeps the pointer to the module, so it must outlive the connections that use it; a static
// does.
const sqlite3_module &moduloTablaFuncion()
{
    static const sqlite3_module modulo = [] {
        // Callbacks left null by this initialisation are features the table does not offer, such
        // as writing.
        sqlite3_module m{};
        m.iVersion = 0;
        m.xCreate = nullptr; // eponymous only: no CREATE VIRTUAL TABLE
        m.xConnect = &conectarTabla;
        m.xBestIndex = &indiceTabla;
        m.xDisconnect = &desconectarTabla;
        m.xDestroy = &desconectarTabla;
        m.xOpen = &abrirCursor;
        m.xClose = &cerrarCursor;
        m.xFilter = &filtrarTabla;
        m.xNext = &siguienteFila;
        m.xEof = &finDeFilas;
        m.xColumn = &columnaFila;
        m.xRowid = &numeroFila;
        return m;
    }();
    return modulo;
}

struct PgResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

// Takes ownership of raw, so the result is cleared on return and on throw alike. A null result
// reads as a fatal error, and its text then comes from the connection.
PgResultPtr check(PGconn *conn, PGresult *raw)
{
    PgResultPtr result(raw);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString engineText =
            result ? QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()
                   : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("No se pudieron instalar las funciones SQL de los módulos "
                                      "en el servidor PostgreSQL: %1")
                           .arg(engineText),
                       engineText);
    }
    return result;
}

// sql may hold several statements separated by semicolons: PQexec() stops at the first that fails
// and otherwise returns the last one's result.
PgResultPtr run(PGconn *conn, const QByteArray &sql)
{
    return check(conn, PQexec(conn, sql.constData()));
}

// Covers the definition text alone, so any change to it, even in spacing, causes a reinstall.
QByteArray digest(const ExtraFunction &function)
{
    return QCryptographicHash::hash(function.postgresDefinition.toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}

// The installed functions' digests by name (lower case); empty when none was ever installed.
QHash<QString, QByteArray> installedDigests(PGconn *conn)
{
    QHash<QString, QByteArray> digests;
    // to_regclass() gives NULL for a missing table where a direct SELECT would fail, and would
    // also abort a transaction the caller has open.
    const PgResultPtr exists =
        run(conn, "SELECT to_regclass('duv_sys.extra_functions') IS NOT NULL");
    if (PQntuples(exists.get()) < 1 || QByteArray(PQgetvalue(exists.get(), 0, 0)) != "t")
        return digests;
    const PgResultPtr rows = run(conn, "SELECT name, digest FROM duv_sys.extra_functions");
    for (int i = 0; i < PQntuples(rows.get()); ++i)
        digests.insert(QString::fromUtf8(PQgetvalue(rows.get(), i, 0)),
                       QByteArray(PQgetvalue(rows.get(), i, 1)));
    return digests;
}

// A function the server lacks yields an empty digest, which never equals a hex SHA-256. Digests on
// the server for functions not registered here are ignored.
bool allInstalled(const std::vector<ExtraFunction> &functions,
                  const QHash<QString, QByteArray> &digests)
{
    for (const ExtraFunction &function : functions) {
        if (digests.value(function.name.toLower()) != digest(function))
            return false;
    }
    return true;
}

// Installers take turns on this advisory lock ("duvext" in ASCII).
constexpr const char *kLockStatement = "SELECT pg_advisory_xact_lock(110386146129012)";

} // namespace extra_functions

// Registering a name again, in whatever case, replaces the function and keeps its place in the
// order. The generation rises even when nothing differs.
void registerExtraFunction(const ExtraFunction &function)
{
    const std::lock_guard lock(extra_functions::registryMutex());
    auto &functions = extra_functions::registry();
    bool replaced = false;
    for (ExtraFunction &existing : functions) {
        if (existing.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            existing = function;
            replaced = true;
        }
    }
    if (!replaced)
        functions.push_back(function);
    ++extra_functions::generation();
}

// Returns a copy, so the installers can run SQL without holding the mutex; a function registered
// meanwhile waits for the next installation.
std::vector<ExtraFunction> extraFunctions()
{
    const std::lock_guard lock(extra_functions::registryMutex());
    return extra_functions::registry();
}

// A value different from one read earlier means functions were registered in between. Headroom
// changes do not raise it.
std::uint64_t extraFunctionsGeneration()
{
    return extra_functions::generation().load();
}

// The last value given for a table wins, and out-of-range percentages are clamped: 80 is stored as
// 50 and -5 as 0.
void registerUpdateHeadroom(const QString &table, int percent)
{
    const std::lock_guard lock(extra_functions::registryMutex());
    extra_functions::headroom().insert(table.toLower(), std::clamp(percent, 0, 50));
}

// A table without a registered value gets 0.
int updateHeadroom(const QString &table)
{
    const std::lock_guard lock(extra_functions::registryMutex());
    return extra_functions::headroom().value(table.toLower(), 0);
}

// Applies to this connection only. A function with columns becomes a virtual table module, one
// without becomes a scalar function. When one fails, those before it stay registered.
void installExtraSqliteFunctions(sqlite3 *db)
{
    for (const ExtraFunction &function : extraFunctions()) {
        if (!function.columns.isEmpty()) {
            auto *tabla = new extra_functions::TablaFuncion;
            tabla->query = function.sqliteQuery.toUtf8();
            // conectarTabla() puts the names between double quotes, so a quote inside one would
            // end it early.
            for (const QString &columna : function.columns)
                tabla->columnNames.append(QString(columna).remove(u'"').toUtf8());
            tabla->columnCount = int(function.columns.size());
            tabla->argumentCount = function.argumentCount;
            // SQLite owns tabla from here: it calls the deleter when the module goes away and also
            // when this call fails, so the error branch must not delete it. The same holds for
            // query below.
            const int rc = sqlite3_create_module_v2(
                db, function.name.toUtf8().constData(), &extra_functions::moduloTablaFuncion(),
                tabla, [](void *p) { delete static_cast<extra_functions::TablaFuncion *>(p); });
            if (rc != SQLITE_OK) {
                const QString engineText = QString::fromUtf8(sqlite3_errmsg(db));
                throw SqlError(SqlError::Kind::Other,
                               QStringLiteral("No se pudo registrar la función SQL %1: %2")
                                   .arg(function.name, engineText),
                               engineText);
            }
            continue;
        }
        auto *query = new QByteArray(function.sqliteQuery.toUtf8());
        const int rc = sqlite3_create_function_v2(
            db, function.name.toUtf8().constData(), function.argumentCount, SQLITE_UTF8, query,
            &extra_functions::callSqlite, nullptr, nullptr,
            [](void *p) { delete static_cast<QByteArray *>(p); });
        if (rc != SQLITE_OK) {
            const QString engineText = QString::fromUtf8(sqlite3_errmsg(db));
            throw SqlError(SqlError::Kind::Other,
                           QStringLiteral("No se pudo registrar la función SQL %1: %2")
                               .arg(function.name, engineText),
                           engineText);
        }
    }
}

// Returns true when the server has every registered function up to date, false when it could not
// install them because a transaction was open, and throws SqlError on failure.
bool installExtraPostgresFunctions(pg_conn *conn)
{
    using namespace extra_functions;
    const std::vector<ExtraFunction> functions = extraFunctions();
    // The usual case ends here, with no transaction and no lock taken.
    if (functions.empty() || allInstalled(functions, installedDigests(conn)))
        return true;
    // Installing needs its own BEGIN and COMMIT, which would otherwise end the caller's
    // transaction.
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    // Under READ COMMITTED each statement sees what is committed when it starts, so the digests
    // read after waiting for the lock include the work of the installer that held it.
    run(conn, "BEGIN ISOLATION LEVEL READ COMMITTED");
    try {
        // Comes before the CREATE statements because two sessions running IF NOT EXISTS at once
        // can still collide. The end of the transaction releases it.
        run(conn, kLockStatement);
        run(conn, "CREATE SCHEMA IF NOT EXISTS duv_sys; "
                  "CREATE TABLE IF NOT EXISTS duv_sys.extra_functions (name text PRIMARY KEY, "
                  "digest text NOT NULL); "
                  "GRANT SELECT ON duv_sys.extra_functions TO PUBLIC");
        // Read again under the lock: another installer may have finished since the first check,
        // and its functions are then skipped.
        const QHash<QString, QByteArray> digests = installedDigests(conn);
        for (const ExtraFunction &function : functions) {
            const QByteArray wanted = digest(function);
            const QString key = function.name.toLower();
            if (digests.value(key) == wanted)
                continue;
            // set_config(..., true) lasts until the end of this transaction.
            run(conn, "SELECT set_config('search_path', 'duv_sys', true)");
            // The search path just set makes names without a schema be created in duv_sys.
            run(conn, function.postgresDefinition.toUtf8());
            const QByteArray name = key.toUtf8();
            const char *values[2] = {name.constData(), wanted.constData()};
            // The digest is stored in the same transaction as the function, so a recorded digest
            // implies that its definition ran.
            check(conn, PQexecParams(conn,
                                     "INSERT INTO duv_sys.extra_functions (name, digest) VALUES "
                                     "($1, $2) ON CONFLICT (name) DO UPDATE SET digest = "
                                     "EXCLUDED.digest",
                                     2, nullptr, values, nullptr, nullptr, 0));
        }
        run(conn, "COMMIT");
    } catch (...) {
        // Uses PQexec() directly because run() would throw if the rollback failed too, for
        // instance on a lost connection, and hide the original error.
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
    return true;
}

} // namespace plat::sql
