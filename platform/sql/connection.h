#pragma once

#include "catalog.h"
#include "connection_settings.h"
#include "result.h"
#include "row_view.h"
#include "sql_types.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace plat::sql {

class Connection;

// What a connection tells the process's listener (setConnectionListener) about its server.
enum class ConnectionEvent {
    // A statement found the server gone (stopped, restarted, the session ended from another
    // session, the network down). The connection stays open for its callers: the next statement
    // opens it again.
    Lost,
    // The connection was opened again after it had been lost; statements run again.
    Restored,
    // A lost connection was closed or destroyed before it was restored: nothing more comes of
    // it.
    Ended,
};
using ConnectionListener = std::function<void(Connection &, ConnectionEvent)>;
// The one listener of the process, called on the thread that uses the connection, at each
// change; an empty one hears nothing. Returns the previous listener.
ConnectionListener setConnectionListener(ConnectionListener listener);

struct ConnectionSettings;
// Whether the server of `settings` answers now: a PostgreSQL ping (a new session that logs
// nothing in and waits at most the connect time-out), always true for SQLite's files. Opens
// nothing of any connection, so it may run on another thread while a lost connection waits.
bool serverAnswers(const ConnectionSettings &settings);
class EngineConnection;
struct Translation;
class Translator;

// A named lock taken through Connection::lock(), released when this object ends. It may outlive
// its connection: the lock then ended with the connection (closed or destroyed).
class HeldLock
{
public:
    ~HeldLock();
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    const QString &name() const { return m_name; }

private:
    friend class Connection;
    HeldLock(std::weak_ptr<Connection *> connection, QString catalog, QString name, quint64 serial);

    std::weak_ptr<Connection *> m_connection;
    QString m_catalog;
    QString m_name;
    quint64 m_serial;
};

// A connection of the SQL layer: the system writes SQL Server's dialect, the connection runs it
// on SQLite or PostgreSQL. Not thread-safe: one connection per thread.
//
// Transactions: inside beginTransaction()/commit(), a statement that fails leaves the
// transaction as it was before that statement (on PostgreSQL through a savepoint per statement),
// so a caller may retry it.
//
// A lost server. A connection whose server went away (found by the statement that failed, or
// before a statement by a look at the socket that costs no round trip) stays open to its callers
// and is `lost()`; the next statement opens it again, with the same catalog, command time-out,
// isolation and named locks (those another station took meanwhile are no longer held), and
// runs. Prepared statements are prepared again as they are used. A transaction open when the
// connection was lost is gone on the server: the statement that finds it, and commit(), fail as
// Unreachable, and the caller's rollback() then does nothing; nothing of it is ever replayed.
//
//   open ──statement finds the server gone──▶ lost ──next statement opens it──▶ open
//                                              │ (the opening fails: stays lost)
//                                              └──close()──▶ closed (Ended)
class Connection
{
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open();
    void close();
    // Open, or lost and waiting to be opened again by the next statement.
    bool isOpen() const;
    // The server was found gone and the connection has not been opened again since.
    bool lost() const { return m_lost; }
    // Whether the server asked for a password when this connection logged in (a server that
    // lets anyone in without one answers false); none on SQLite, which has no logins, and when
    // the connection is closed.
    std::optional<bool> loginAskedForPassword() const;

    Engine engine() const { return m_settings.engine; }
    const ConnectionSettings &settings() const { return m_settings; }
    QString currentCatalog() const { return m_catalog; }

    // Runs a T-SQL text (one or several statements) with "?" parameters. Returns the rows of the
    // last statement that returns rows, and the rows affected by the last one that changes rows.
    // Throws SqlError; a text holding U+0000, in the statement or a parameter, is refused
    // before anything runs (the engines would store it differently).
    Result execute(const QString &tsql, const QVariantList &params = {});
    // Runs a T-SQL text of one statement that reads rows and hands each row to `visit`, in order,
    // as execute() would return them, without keeping them, until `visit` answers false: for a
    // caller that walks many rows once. What `visit` throws ends the statement and reaches the
    // caller. Throws SqlError as
    // execute(); refused on a connection that limits the rows or bytes of a result (rowLimit,
    // resultByteLimit), whose callers must see where a result was cut.
    void forEachRow(const QString &tsql, const QVariantList &params, const RowVisitor &visit);
    // The engine's plan of a T-SQL text of one statement, without running it: PostgreSQL's
    // EXPLAIN (VERBOSE, FORMAT JSON) document, SQLite's EXPLAIN QUERY PLAN lines. For callers
    // that must look at what a statement reads before they run it. Throws SqlError.
    QString plan(const QString &tsql, const QVariantList &params = {});
    // How many texts execute has been given on this connection, for measures of how many
    // statements an operation sends (a failed one counts too).
    quint64 executedCount() const { return m_executedCount; }

    void beginTransaction();
    void commit();
    void rollback();
    // Also while a transaction lost with the server waits for its caller's rollback().
    bool inTransaction() const { return m_inTransaction || m_transactionLost; }
    Isolation isolation() const { return m_isolation; }
    void setIsolation(Isolation isolation);
    void setCommandTimeout(int seconds);

    bool catalogExists(const QString &catalog);
    void createCatalog(const QString &catalog);
    void useCatalog(const QString &catalog);
    // Removes a catalog with everything in it (DROP DATABASE); not the connection's own.
    void dropCatalog(const QString &catalog);

    Catalog &catalog();
    // A table of the current catalog as catalog().table() describes it, kept per table until
    // this connection changes the schema, its catalog or rolls a transaction back, and for at
    // most a few seconds, so that a change another station makes is seen soon after. A table
    // that does not exist is not kept: it may be created at any moment. Throws SqlError.
    std::optional<TableDefinition> tableDefinition(const QString &table);

    // Named locks between stations. A name is held by one connection at a time among all the
    // connections to the same catalog, on this station and on others; names are compared as
    // given (case counts). A lock is held until unlock(), close() or the end of the process,
    // whatever happens meanwhile to transactions; changing the catalog keeps it.
    // tryLock takes it and gives true, at once when this connection holds it already; when
    // another holds it, it waits up to waitMs for it and gives false if it stays held. Throws
    // SqlError when the lock cannot be asked for.
    bool tryLock(const QString &name, int waitMs = 0);
    // Releases a name this connection holds in its current catalog; nothing when it holds none.
    void unlock(const QString &name);
    bool holdsLock(const QString &name) const;
    // tryLock as an object that releases the lock when it ends; null when it was not taken,
    // also when this connection holds the name already (through another HeldLock or tryLock):
    // each HeldLock is the one holder of its name.
    std::unique_ptr<HeldLock> lock(const QString &name, int waitMs = 0);
    // Inside a transaction: waits for its turn on name among the transactions of every station
    // on this catalog and keeps it until the transaction ends, so that writers that must not
    // overlap (a number taken as the highest plus one) queue on the server instead of clashing
    // and trying again. Statements run after it see what the previous holder committed. The
    // wait is bounded by the command time-out. Throws SqlError outside a transaction.
    void serializeTransaction(const QString &name);

    // Makes contains searches on `table` (a plain name) served by an index where the engine has
    // one: `rowText` is the T-SQL expression of the row's text that the searches fold and match
    // with LIKE (the same text, or the index is not used). One such index per table: one made
    // for another text replaces it. On PostgreSQL: a pg_trgm GIN index on the folded text and
    // statistics of it, so that the planner knows how rare a word is; pg_trgm is created when
    // missing, which the database's owner may do. On SQLite: an FTS5 trigram table of the
    // folded text kept by triggers, which call the layer's duv_fold (a tool without it cannot
    // write the table); the translator asks it before the LIKE for words of three characters
    // or more. Runs outside a transaction only. Gives true when the index exists (made now or
    // before), false when no index serves the searches (no pg_trgm, no right to create it, a
    // date-time column on PostgreSQL, a table without any index on SQLite): they still find
    // the same rows, reading the table. Building the index reads the whole table, without the
    // command time-out on SQLite. Throws SqlError when the expression cannot be translated or
    // SQLite fails building the index (a busy file, a column the table lacks): nothing of it
    // is left then.
    bool createContainsIndex(const QString &table, const QString &rowText);

    // The translation of a text for this connection's engine, cached per text and catalog.
    const Translation &translate(const QString &tsql);
    // How many translations the cache holds now.
    qsizetype translationCacheSize() const { return m_translations.size(); }

private:
    // Before a statement: opens a closed or lost connection, and finds a server gone since the
    // last statement (see "A lost server" above).
    void ensureOpen();
    // After a failure: when the engine lost its server, the connection becomes lost.
    void checkLost();
    // The translation of a text that must be one statement with the parameters given, the
    // connection opened; `refusal` is the message for a text of more than one statement.
    std::shared_ptr<const Translation>
    singleStatement(const QString &tsql, const QVariantList &params, const QString &refusal);
    void markLost();
    void reopen();
    ColumnText columnText(const QString &table, const QString &column);
    void loadTextColumns();
    void schemaChanged();
    void runHelpIndex(const QString &table, Result &result);
    friend class HeldLock;
    friend class Transaction;
    void releaseLock(const QString &catalog, const QString &name, quint64 serial);

    ConnectionSettings m_settings;
    QString m_catalog;
    std::unique_ptr<EngineConnection> m_engine;
    std::unique_ptr<Translator> m_translator;
    QHash<QString, std::shared_ptr<const Translation>> m_translations;
    // Built on demand from the catalog, keys in lower case: table -> column -> is text; and,
    // for names the statement does not tie to a table, column -> is text in the first table
    // (by name) that has it, the system views' text columns included.
    QHash<QString, QHash<QString, bool>> m_textColumns;
    QHash<QString, bool> m_textColumnNames;
    bool m_textColumnsLoaded = false;
    QElapsedTimer m_textColumnsAge;
    // Kept for tableDefinition(), keys in lower case; read again when older than the limit.
    struct KeptDefinition
    {
        TableDefinition definition;
        QElapsedTimer age;
    };
    QHash<QString, KeptDefinition> m_definitions;
    bool m_inTransaction = false;
    // Counts the transactions begun, so that a Transaction ends only its own.
    quint64 m_transactionNumber = 0;
    bool m_lost = false;
    // The transaction was lost with the server: commit() fails, rollback() does nothing.
    bool m_transactionLost = false;
    Isolation m_isolation = Isolation::ReadCommitted;
    // Named locks held: "CATALOG\x1fname" -> the catalog and name as asked for, and the serial
    // number of the taking.
    struct HeldName
    {
        QString catalog;
        QString name;
        quint64 serial = 0;
    };
    QHash<QString, HeldName> m_locks;
    quint64 m_lockSerial = 0;
    quint64 m_executedCount = 0;
    // Lets a HeldLock or a Transaction know whether this connection still exists.
    std::shared_ptr<Connection *> m_self = std::make_shared<Connection *>(this);
};

} // namespace plat::sql
