// The registry of functions that modules add to the databases, and their installation on each
// engine.
#include "extra_functions.h"

#include "sql_error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace plat::sql {

namespace extra_functions {

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<ExtraFunction> &registry()
{
    static std::vector<ExtraFunction> functions;
    return functions;
}

QHash<QString, int> &headroom()
{
    static QHash<QString, int> tables;
    return tables;
}

std::atomic<std::uint64_t> &generation()
{
    static std::atomic<std::uint64_t> value{0};
    return value;
}

// Runs the function's SELECT on the connection that called it.
void callSqlite(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const auto *query = static_cast<const QByteArray *>(sqlite3_user_data(context));
    sqlite3 *db = sqlite3_context_db_handle(context);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, query->constData(), int(query->size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        sqlite3_finalize(stmt);
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(context);
    else
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    sqlite3_finalize(stmt);
}

struct PgResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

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

PgResultPtr run(PGconn *conn, const QByteArray &sql)
{
    return check(conn, PQexec(conn, sql.constData()));
}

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

std::vector<ExtraFunction> extraFunctions()
{
    const std::lock_guard lock(extra_functions::registryMutex());
    return extra_functions::registry();
}

std::uint64_t extraFunctionsGeneration()
{
    return extra_functions::generation().load();
}

void registerUpdateHeadroom(const QString &table, int percent)
{
    const std::lock_guard lock(extra_functions::registryMutex());
    extra_functions::headroom().insert(table.toLower(), std::clamp(percent, 0, 50));
}

int updateHeadroom(const QString &table)
{
    const std::lock_guard lock(extra_functions::registryMutex());
    return extra_functions::headroom().value(table.toLower(), 0);
}

void installExtraSqliteFunctions(sqlite3 *db)
{
    for (const ExtraFunction &function : extraFunctions()) {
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

bool installExtraPostgresFunctions(pg_conn *conn)
{
    using namespace extra_functions;
    const std::vector<ExtraFunction> functions = extraFunctions();
    if (functions.empty() || allInstalled(functions, installedDigests(conn)))
        return true;
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    run(conn, "BEGIN ISOLATION LEVEL READ COMMITTED");
    try {
        run(conn, kLockStatement);
        run(conn, "CREATE SCHEMA IF NOT EXISTS duv_sys; "
                  "CREATE TABLE IF NOT EXISTS duv_sys.extra_functions (name text PRIMARY KEY, "
                  "digest text NOT NULL); "
                  "GRANT SELECT ON duv_sys.extra_functions TO PUBLIC");
        const QHash<QString, QByteArray> digests = installedDigests(conn);
        for (const ExtraFunction &function : functions) {
            const QByteArray wanted = digest(function);
            const QString key = function.name.toLower();
            if (digests.value(key) == wanted)
                continue;
            // set_config(..., true) lasts until the end of this transaction.
            run(conn, "SELECT set_config('search_path', 'duv_sys', true)");
            run(conn, function.postgresDefinition.toUtf8());
            const QByteArray name = key.toUtf8();
            const char *values[2] = {name.constData(), wanted.constData()};
            check(conn, PQexecParams(conn,
                                     "INSERT INTO duv_sys.extra_functions (name, digest) VALUES "
                                     "($1, $2) ON CONFLICT (name) DO UPDATE SET digest = "
                                     "EXCLUDED.digest",
                                     2, nullptr, values, nullptr, nullptr, 0));
        }
        run(conn, "COMMIT");
    } catch (...) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
    return true;
}

} // namespace plat::sql
