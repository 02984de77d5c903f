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
    // How long a statement may take, from the call that runs it to the last row converted (0:
    // no limit); past it the statement fails as Timeout. SQLite: a progress handler, also asked
    // by the layer's own long functions as they run. PostgreSQL: the server's statement_timeout,
    // and a cancel the client sends itself when the time is up while it waits for the server,
    // reads the rows or converts them.
    int commandTimeoutSeconds = 0;
    // Opened only to read, for statements that must change nothing whoever wrote them: SQLite
    // opens the file read-only, and its authorizer lets a statement only read (no write, no
    // definition, ATTACH, transaction or pragma but those that read the schema); on PostgreSQL
    // every transaction of the session is READ ONLY.
    bool readOnly = false;
    // The most rows a statement's result keeps (0: all): reading stops there, so that a result
    // larger than the caller wants never fills memory. A caller that must know whether rows
    // were left asks for one more than it shows. On PostgreSQL it applies inside a transaction
    // (the rows are fetched through a cursor), and outside one too with resultByteLimit;
    // otherwise outside a transaction the result is whole.
    int rowLimit = 0;
    // The most bytes a statement's result keeps (0: no limit), counted as the rows arrive: a
    // text or blob counts its bytes as the engine gives them (UTF-8 for text), anything else
    // eight on SQLite and its text's length on PostgreSQL. The row that would pass the limit is
    // not kept, the reading stops there and Result::truncated says so. Memory then never holds
    // more than the limit and one row: PostgreSQL sends the rows one at a time (libpq's
    // single-row mode), its server refuses to send a row larger than the whole limit, and its
    // work is cancelled at the stop, inside a transaction or not. It applies to SELECT, WITH
    // and VALUES statements; on PostgreSQL a WITH that writes cannot run under it (the query
    // is read through a subquery).
    qint64 resultByteLimit = 0;
    // The longest text or blob a statement may make (0: the engine's own, about a thousand
    // million bytes); a longer one fails the statement instead of filling memory. SQLite
    // applies it to every value and row (SQLITE_LIMIT_LENGTH); PostgreSQL to what the layer's
    // REPLICATE and SPACE make (a setting of the session that they read), the server keeping
    // its own limit for the rest.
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
