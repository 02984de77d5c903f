#pragma once

#include "catalog.h"
#include "connection_settings.h"
#include "result.h"
#include "sql_types.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVariantList>

#include <memory>

namespace plat::sql {

class EngineConnection;
struct Translation;
class Translator;

// A connection of the SQL layer: the system writes SQL Server's dialect, the connection runs it
// on SQLite or PostgreSQL. Not thread-safe: one connection per thread.
//
// Transactions: inside beginTransaction()/commit(), a statement that fails leaves the
// transaction as it was before that statement (on PostgreSQL through a savepoint per statement),
// so a caller may retry it.
class Connection
{
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open();
    void close();
    bool isOpen() const;

    Engine engine() const { return m_settings.engine; }
    const ConnectionSettings &settings() const { return m_settings; }
    QString currentCatalog() const { return m_catalog; }

    // Runs a T-SQL text (one or several statements) with "?" parameters. Returns the rows of the
    // last statement that returns rows, and the rows affected by the last one that changes rows.
    // Throws SqlError.
    Result execute(const QString &tsql, const QVariantList &params = {});

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    Isolation isolation() const { return m_isolation; }
    void setIsolation(Isolation isolation);
    void setCommandTimeout(int seconds);

    bool catalogExists(const QString &catalog);
    void createCatalog(const QString &catalog);
    void useCatalog(const QString &catalog);
    // Removes a catalog with everything in it (DROP DATABASE); not the connection's own.
    void dropCatalog(const QString &catalog);

    Catalog &catalog();

    // The translation of a text for this connection's engine, cached per text and catalog.
    const Translation &translate(const QString &tsql);
    // How many translations the cache holds now.
    qsizetype translationCacheSize() const { return m_translations.size(); }

private:
    bool isTextColumn(const QString &qualifier, const QString &column);
    void loadTextColumns();
    void schemaChanged();
    void runHelpIndex(const QString &table, Result &result);

    ConnectionSettings m_settings;
    QString m_catalog;
    std::unique_ptr<EngineConnection> m_engine;
    std::unique_ptr<Translator> m_translator;
    QHash<QString, std::shared_ptr<const Translation>> m_translations;
    QHash<QString, bool> m_textColumns; // lower-case column name -> is text; built on demand
    bool m_textColumnsLoaded = false;
    QElapsedTimer m_textColumnsAge;
    bool m_inTransaction = false;
    Isolation m_isolation = Isolation::ReadCommitted;
};

} // namespace plat::sql
