#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace plat::sql {

// Scalar functions that a module above the SQL layer adds to the databases it works on, each
// with its body for both engines. The layer installs them on every connection it opens (and on
// an open connection before its next statement once the list has changed), so that a statement
// calls fnX(...) or dbo.fnX(...) on either engine alike.
struct ExtraFunction
{
    // The name statements call it by, without owner ("fnX"); names compare without regard to
    // case.
    QString name;
    int argumentCount = 0;
    // SQLite: one SELECT run on the calling connection with the arguments bound as ?1 ... ?n;
    // the first column of its first row is the function's value (NULL without a row). A
    // statement that fails makes the calling statement fail.
    QString sqliteQuery;
    // PostgreSQL: the statements that create the function, unqualified ("CREATE OR REPLACE
    // FUNCTION fnX(...) ..."). They run with search_path set to the layer's own schema, which
    // every connection reaches; the body names tables unqualified and so reads those of the
    // calling connection's catalog. Installed once per database and again when the text changes.
    QString postgresDefinition;
    // A table function when not empty: the names of the columns of its rows, which a statement
    // reads with "SELECT ... FROM fnX(a, b) [alias]". On SQLite it is an eponymous virtual table
    // whose rows are those of sqliteQuery (all of them, in its order, read when the statement
    // starts; its arguments are hidden columns and must all be given); on PostgreSQL
    // postgresDefinition creates a set-returning function (RETURNS TABLE).
    QStringList columns;
};

// Adds a function, or replaces the one of the same name. Thread-safe.
void registerExtraFunction(const ExtraFunction &function);
// The functions registered, in the order of registration.
std::vector<ExtraFunction> extraFunctions();
// Changes whenever a function is registered: a connection compares it with what it installed.
std::uint64_t extraFunctionsGeneration();

// Tables whose rows a module rewrites often after they are written (running totals carried from
// row to row). PostgreSQL creates them leaving percent of every page free (fillfactor 100 -
// percent), so that a rewritten row stays in its page and, its indexed columns unchanged, no
// index is touched (a heap-only update); a full page moves the new row elsewhere and adds an
// entry to every index. SQLite has no such setting. Applies to tables created afterwards; names
// compare without regard to case; percent is kept between 0 and 50. Thread-safe.
void registerUpdateHeadroom(const QString &table, int percent);
// The percent registered for a table; 0 when none.
int updateHeadroom(const QString &table);

// Registers every extra function on one SQLite connection. Throws SqlError when SQLite refuses.
void installExtraSqliteFunctions(sqlite3 *db);
// Creates in the database the extra functions that are missing or whose definition changed,
// under an advisory lock in a transaction of its own. A connection inside a transaction
// installs nothing and answers false (it tries again later); true when the database holds
// every function. Throws SqlError when the server refuses.
bool installExtraPostgresFunctions(pg_conn *conn);

} // namespace plat::sql
