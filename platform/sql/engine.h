#pragma once

// The engine side of a connection: what differs between SQLite and PostgreSQL. Only
// connection.cpp and the engines include this file.

#include "catalog.h"
#include "connection_settings.h"
#include "result.h"
#include "row_view.h"
#include "sql_error.h"
#include "translator.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace plat::sql {

// What the last date-time text of each column of a walk of rows read as: rows in order repeat a
// date often, and comparing its bytes costs less than reading it again.
class RepeatedDateTimes
{
public:
    explicit RepeatedDateTimes(int Columns)
        : m_last(size_t(std::max(Columns, 0)))
    {}

    // The column's text `Bytes` read by `Read` (a callable giving the DateTime), unless it is
    // the text the column had last.
    template <typename ReadText>
    DateTime read(int Column, const char *Bytes, int Size, ReadText &&Read)
    {
        Last &last = m_last[size_t(Column)];
        if (Size == last.size && Size <= int(sizeof last.text) &&
            std::memcmp(Bytes, last.text, size_t(Size)) == 0)
            return last.value;
        const DateTime value = Read();
        if (Size <= int(sizeof last.text)) {
            std::memcpy(last.text, Bytes, size_t(Size));
            last.size = Size;
            last.value = value;
        }
        return value;
    }

private:
    struct Last
    {
        char text[32];
        int size = -1;
        DateTime value;
    };
    std::vector<Last> m_last;
};

class EngineConnection
{
public:
    virtual ~EngineConnection() = default;

    virtual Dialect dialect() const = 0;
    // Opens the server and the settings' catalog ("master" or empty: none). Throws SqlError.
    virtual void open(const ConnectionSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Whether an open connection has lost its server: after a failure, what the failure left;
    // before a statement, also what the server said meanwhile (a session ended by a shutdown or
    // by another session), read without a round trip. False for an engine without a server.
    virtual bool connectionLost() { return false; }
    // Whether the server asked this connection for a password when it logged in; none for an
    // engine without logins (a file) or a closed connection.
    virtual std::optional<bool> loginAskedForPassword() const { return std::nullopt; }

    virtual bool catalogExists(const QString &catalog) = 0;
    virtual void createCatalog(const QString &catalog) = 0;
    virtual void useCatalog(const QString &catalog) = 0;
    virtual void dropCatalog(const QString &catalog) = 0;

    // Runs one translated statement with its parameters, appending what it returns to `result`.
    virtual void run(const TranslatedStatement &statement, const Translation &translation,
                     const QVariantList &params, Result &result) = 0;
    // Runs one translated statement that reads rows and hands each to `visit` in order until it
    // answers false; what `visit` throws ends the statement and goes on to the caller. By default
    // the rows are read as run() reads them and then handed over; an engine that steps through its
    // rows hands each over as it comes, reading only the values asked for.
    virtual void visitRows(const TranslatedStatement &statement, const Translation &translation,
                           const QVariantList &params, const RowVisitor &visit);
    // After CREATE TABLE ran: keep what the engine does not keep itself (declared names).
    virtual void tableCreated(const TableDefinition &table) = 0;

    // An index that serves contains searches on a table's folded row text (`rowText`, the
    // engine's expression over the table's columns, as the translator writes it), where the
    // engine has one; false when it has none or cannot create it. See
    // Connection::createContainsIndex().
    virtual bool createContainsIndex(const QString &table, const QString &rowText) { return false; }
    // The table of the contains index kept for exactly `rowText` on `table`, when the engine
    // keeps it apart from the table and the translator must name it; empty when there is none.
    virtual QString containsIndex(const QString &table, const QString &rowText) { return {}; }

    virtual void begin(Isolation isolation) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void setCommandTimeout(int seconds) = 0;

    virtual Catalog &catalog() = 0;

    // Named locks between stations, per catalog: see Connection::tryLock(). The engine keeps
    // no count: the connection asks for a name it does not hold and releases one it holds.
    // Closing the connection releases every lock it holds; changing its catalog does not.
    virtual bool tryLock(const QString &catalog, const QString &name, int waitMs) = 0;
    virtual void unlock(const QString &catalog, const QString &name) = 0;
    // Inside a transaction: see Connection::serializeTransaction().
    virtual void lockForTransaction(const QString &catalog, const QString &name) = 0;
};

// The error of a statement stopped because it ran past the command time-out, on either engine.
inline SqlError timeoutError(const QString &engineText)
{
    return SqlError(SqlError::Kind::Timeout,
                    QStringLiteral("Query timeout expired. Se ha agotado el tiempo de espera de la "
                                   "sentencia."),
                    engineText);
}

// The error of a statement that made a text or blob longer than the connection's value limit
// (ConnectionSettings::valueLimitBytes).
inline SqlError valueTooLongError(const QString &engineText)
{
    return SqlError(SqlError::Kind::Other,
                    QStringLiteral("La sentencia forma un texto o un dato binario mayor que el "
                                   "máximo que admite la conexión."),
                    engineText);
}

// The error of opening a catalog that does not exist, on either engine.
inline SqlError missingDatabaseError(const QString &catalog)
{
    return SqlError(SqlError::Kind::MissingDatabase,
                    QStringLiteral("Cannot open database \"%1\" requested by the login. The "
                                   "login failed.")
                        .arg(catalog));
}

// The error of a server (or data folder) that cannot be reached, or of a lost connection. The
// engine's own words stay in engineText(), for the log: the message is what a person reads.
inline SqlError unreachableError(const QString &engineText)
{
    return SqlError(SqlError::Kind::Unreachable,
                    QStringLiteral("No se puede conectar con el servidor de base de datos."),
                    engineText);
}

// The error of a statement that found the disk, or the database's size limit, full.
inline SqlError fullError(const QString &engineText)
{
    return SqlError(SqlError::Kind::Full,
                    QStringLiteral("Could not allocate space for the database. El disco o la base "
                                   "de datos está lleno: no se ha guardado nada."),
                    engineText);
}

std::unique_ptr<EngineConnection> makeSqliteConnection();
// See serverAnswers() in connection.h.
bool postgresServerAnswers(const ConnectionSettings &settings);
std::unique_ptr<EngineConnection> makePostgresConnection();

} // namespace plat::sql
