#pragma once

#include <QString>

#include <functional>

namespace plat::sql {

enum class Engine { SQLite, PostgreSQL };

// Where a connection goes. A SQL Server "database" is a catalog here: a file in the data folder
// on SQLite, a schema of one PostgreSQL database on a server.
struct ConnectionSettings
{
    Engine engine = Engine::SQLite;
    QString folder; // SQLite: the data folder holding <CATALOG>.sqlite
    // PostgreSQL: a libpq connection string naming host, port, dbname and user ("host=/run/pg
    // port=5432 dbname=fabrica user=terminal"). The password is best left to the usual client
    // files (~/.pgpass, PGPASSFILE, PGPASSWORD); `password` is added when set.
    QString server;
    QString password; // never logged, never shown in a message
    QString catalog;  // the catalog to open; empty or "master" for none
    // SQLite: how long a statement waits for a file another station writes; also how long a
    // named lock held elsewhere is waited for by the callers that wait "as for a busy database".
    int busyTimeoutMs = 30000;
    // PostgreSQL: how long opening waits for a server that does not answer (libpq's
    // connect_timeout); a connect_timeout written in `server` wins. 0: libpq's default (no limit).
    // SQLite opens a file and waits only as busyTimeoutMs says.
    int connectTimeoutSeconds = 15;
    int commandTimeoutSeconds = 0; // 0: no limit
    // Opened only to read, for statements that must change nothing whoever wrote them: SQLite
    // opens the file read-only, and its authorizer lets a statement only read (no write, no
    // definition, ATTACH, transaction or pragma but those that read the schema); on PostgreSQL
    // every transaction of the session is READ ONLY.
    bool readOnly = false;
    // The most rows a statement's result keeps (0: all): reading stops there, so that a result
    // larger than the caller wants never fills memory. A caller that must know whether rows
    // were left asks for one more than it shows. On PostgreSQL it applies inside a transaction
    // (the rows are fetched through a cursor); outside one, the result is whole.
    int rowLimit = 0;
    // SQLite: the longest text, blob or row a statement may make (0: SQLite's own, a thousand
    // million bytes); a longer one fails the statement instead of filling memory. PostgreSQL
    // keeps its own limit.
    int valueLimitBytes = 0;
    // With readOnly: the columns no statement may read, asked with the table and the column as
    // the engine names them. SQLite: a statement that reads one fails as it is prepared.
    // PostgreSQL: readerRole is given no right to them; without a readerRole nothing hides them,
    // and a caller that must hide them checks the plan.
    std::function<bool(const QString &table, const QString &column)> hiddenColumn;
    // With readOnly, for statements that nobody in the program wrote (the assistant's): the
    // only functions they may call, asked with the name as the engine knows it. SQLite's
    // authorizer then also refuses every pragma, the schema tables (sqlite_*), the engine's
    // views of its pages and statements (dbstat, sqlite_stmt) and everything of the temporary
    // schema, which holds the layer's catalog views (sysobjects, sysprocesses, ...); the
    // layer's own statements on the connection are not held to it. PostgreSQL has no such
    // hook: a caller checks the plan, and readerRole limits what the functions can reach.
    std::function<bool(const QString &function)> allowedFunction;
    // PostgreSQL, with readOnly: the role the session's statements run as (SET ROLE once it is
    // open), a role without login that the connection makes when it is missing and keeps at
    // every opening: SELECT on the columns of the catalog's tables that hiddenColumn does not
    // hide, and nothing else (postgres_reader_role.h). Opening fails (Denied, with the reason)
    // when the login may neither make nor take it. Empty: the login's own rights. SQLite, which
    // has no roles, ignores it.
    QString readerRole;

    // The folder that holds the catalogs' files: SQLite's data folder; empty for a server,
    // whose files are its own business.
    QString dataFolder() const { return engine == Engine::SQLite ? folder : QString(); }

    // A readable description for messages: engine and place, never a credential, however the
    // connection string writes it (key=value, quoted, or a URI).
    QString describe() const;
};

} // namespace plat::sql
