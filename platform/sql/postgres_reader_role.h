#pragma once

#include <QString>

#include <functional>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace plat::sql {

// The role a PostgreSQL session takes for statements that nobody in the program wrote
// (ConnectionSettings::readerRole). Made when it is missing and brought up to date, by the
// session's login, in a transaction of its own under an advisory lock, so that the stations
// that open such connections at once take turns:
//  - a role without login, no superuser, CREATEDB, CREATEROLE, REPLICATION or BYPASSRLS, and a
//    member of no role: the server's predefined roles read its files, its settings and the
//    other sessions' statements, and signal them;
//  - granted to the login, which must be its member to take it (a superuser need not be);
//  - USAGE on the catalog's schema (`schema`; empty: none) and SELECT on each column of its
//    tables that `hidden` does not hide (asked with the names in lower case, as the server
//    keeps them), and no other right there. A view reads its tables with its owner's rights
//    whatever it shows, so no view of the schema is granted.
// What PUBLIC holds is not the role's to lose: the functions the server lets anyone call are
// for the caller to keep its statements from (a plan of allowed functions), the role only
// lets them reach nothing more than the role may read.
// Throws SqlError (Denied) saying in Spanish why, when the login may not make the role, take
// it or change it (it lacks CREATEROLE and is not yet the role's member), and SqlError for a
// failure of the server.
void preparePostgresReaderRole(PGconn *conn, const QString &role, const QString &schema,
                               const std::function<bool(const QString &, const QString &)> &hidden);

} // namespace plat::sql
