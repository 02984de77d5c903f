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
    // With readOnly on SQLite: the columns no statement may read, asked with the table and the
    // column as the file names them; a statement that reads one fails as it is prepared.
    // PostgreSQL has no such hook: a caller that must hide columns there checks the plan.
    std::function<bool(const QString &table, const QString &column)> hiddenColumn;

    // The folder that holds the catalogs' files: SQLite's data folder; empty for a server,
    // whose files are its own business.
    QString dataFolder() const { return engine == Engine::SQLite ? folder : QString(); }

    // A readable description for messages: engine and place, never a credential, however the
    // connection string writes it (key=value, quoted, or a URI).
    QString describe() const;
};

} // namespace plat::sql
