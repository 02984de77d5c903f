#pragma once

#include "sql_types.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace plat::sql {

// A LIKE that a contains index may serve (SQLite): `condition` is the text, inside the statement,
// that asks the index for the rows whose folded text holds every phrase of `query`; the engine
// may replace it by "1" when the index would name too many rows to be worth reading first (the
// LIKE beside it still decides). `index` is the index's table, `table` the searched table.
struct ContainsLookup
{
    QString condition;
    QString index;
    QString table;
    QString query;
};

// What one T-SQL text becomes on an engine: the statements to run, in order, plus what the
// connection must do besides running them.
struct TranslatedStatement
{
    enum class Kind {
        Sql,           // run `text` on the engine
        CreateCatalog, // CREATE DATABASE `catalog`: create the file or the schema
        UseCatalog,    // USE `catalog`: later statements of this text run there
        NoOp,          // accepted and ignored (ALTER DATABASE, sp_dbcmptlevel, SET NOCOUNT, ...)
        SetIsolation,  // SET TRANSACTION ISOLATION LEVEL `isolation`
        HelpIndex,     // EXEC sp_helpindex `table`: answered from the catalog
        Begin,         // BEGIN TRAN[SACTION]
        Commit,        // COMMIT [TRAN[SACTION]]
        Rollback,      // ROLLBACK [TRAN[SACTION]]
    };
    Kind kind = Kind::Sql;
    QString text; // Sql: the engine's statement; parameters are "?" (SQLite) or "$n" (PG)
    // Sql: how many of the input's "?" this statement takes, the next ones in input order. On
    // SQLite they are "?n" rather than "?" when the rewrite moved or repeated one.
    int parameterCount = 0;
    QString catalog; // CreateCatalog, UseCatalog
    QString table;   // HelpIndex: the table as written, without catalog or owner
    Isolation isolation = Isolation::ReadCommitted;
    // CREATE TABLE: the table as declared, for the engine's own records (declared names and
    // types); ALTER TABLE ... ADD: the table with only the added columns. Empty `name` for any
    // other statement.
    TableDefinition createdTable;
    // Sql: the contains-index look-ups written into `text`.
    std::vector<ContainsLookup> containsLookups;
};

struct Translation
{
    std::vector<TranslatedStatement> statements;
    // Other catalogs that the statements reach (CAT.dbo.T), as written; SQLite attaches them.
    QStringList catalogs;
    // Number of "?" parameters in the input.
    int parameterCount = 0;
    // PostgreSQL folds unquoted names to lower case: the aliases of the select lists as written
    // ("Total" for "AS Total", "AS 'Total'" or "AS [Total]"), keyed by their lower-case form, so
    // that result columns can be given their names back. Empty for SQLite.
    QHash<QString, QString> aliases;
};

// Answers for a column of a table. The translator gives the table as declared, without catalog
// or owner, having resolved the statement's aliases and, for a column written without one, tried
// each table of its query. An empty `table` means the statement does not say (a derived table,
// a table of another catalog, a name found in none of its tables): the resolver then answers for
// the name in the catalog at large.
using TextColumnResolver = std::function<ColumnText(const QString &table, const QString &column)>;

// The contains index kept for exactly `rowText` (the engine's expression, as the translator
// writes it) on `table` (as declared, of the current catalog): the name of its table, or empty
// when there is none.
using ContainsIndexResolver = std::function<QString(const QString &table, const QString &rowText)>;

// Turns the T-SQL that the system writes into one engine's dialect. Pure: no database access
// but through the resolver. Throws SqlError (kind Syntax) naming the construct it cannot
// translate; never passes an unknown construct through changed.
class Translator
{
public:
    explicit Translator(Dialect dialect, TextColumnResolver textColumns = {},
                        ContainsIndexResolver containsIndexes = {});

    Dialect dialect() const { return m_dialect; }
    // `currentCatalog` is the connection's catalog: a three-part name that reaches it is written
    // as a plain table name.
    Translation translate(const QString &tsql, const QString &currentCatalog = QString()) const;

private:
    Dialect m_dialect;
    TextColumnResolver m_textColumns;
    ContainsIndexResolver m_containsIndexes;
};

} // namespace plat::sql
