#pragma once

#include "sql_types.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace plat::sql {

// A column of a user table, as a look-up across the whole catalog gives it.
struct CatalogColumn
{
    QString table;  // as declared
    QString column; // as declared
    QString type;   // SQL Server type name in lower case
};

// What the catalog of one SQL Server database knows, served on each engine. Names come back as
// declared; look-ups ignore case.
class Catalog
{
public:
    virtual ~Catalog() = default;

    virtual QStringList tables() = 0; // user tables, sorted without regard to case
    virtual bool tableExists(const QString &table) = 0;
    // Columns in their real order with SQL Server type names and lengths; the primary key first
    // among the indexes. nullopt when the table does not exist.
    virtual std::optional<TableDefinition> table(const QString &table) = 0;
    // Every column of every user table, tables in the order of tables(). An engine whose
    // catalog is a round trip away answers in one query.
    virtual std::vector<CatalogColumn> columns()
    {
        std::vector<CatalogColumn> out;
        for (const QString &name : tables()) {
            if (const std::optional<TableDefinition> definition = table(name)) {
                for (const ColumnDefinition &c : definition->columns)
                    out.push_back({definition->name, c.name, c.type});
            }
        }
        return out;
    }
};

} // namespace plat::sql
