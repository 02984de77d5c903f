// The entry point of the SQLite loadable extension: registers on the connection that loads it
// what the program registers on each of its own (sqlite_functions.h), so that the sqlite3 shell
// and other tools read, sort, compare and write the program's databases as the program does.
//
//     sqlite3 -cmd '.load /opt/duvurov/lib/duvurov/duvurov' datos/MODELO1.sqlite
//
// SQLite finds the entry point by the file's name (duvurov.so: sqlite3_duvurov_init).
#include "sql/sql_error.h"
#include "sql/sqlite_functions.h"

#include <exception>

SQLITE_EXTENSION_INIT1

namespace {

// The message of a failed load, allocated by SQLite as the loader expects; SQLite frees it.
int failed(char **message, const QString &text)
{
    if (message)
        *message = sqlite3_mprintf("%s", text.toUtf8().constData());
    return SQLITE_ERROR;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
sqlite3_duvurov_init(sqlite3 *db, char **message, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    // No exception may cross into SQLite's C code.
    try {
        plat::sql::installSqliteFunctions(db);
    } catch (const plat::sql::SqlError &error) {
        return failed(message, error.engineText().isEmpty()
                                   ? error.message()
                                   : error.message() + QLatin1Char(' ') + error.engineText());
    } catch (const std::exception &error) {
        return failed(message,
                      QStringLiteral("No se pudieron registrar las funciones de duvurov: ") +
                          QString::fromUtf8(error.what()));
    } catch (...) {
        return failed(message, QStringLiteral("No se pudieron registrar las funciones de duvurov: "
                                              "error desconocido."));
    }
    return SQLITE_OK;
}
