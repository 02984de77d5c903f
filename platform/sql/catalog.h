#pragma once

#include "sql_types.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace plat::sql {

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
};

} // namespace plat::sql
