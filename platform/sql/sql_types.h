#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace plat::sql {

enum class Dialect { SQLite, PostgreSQL };

// What a catalog says of a column, so that "+" next to it becomes string concatenation when it
// holds text.
enum class ColumnText {
    Unknown, // no such table, or no such column in it
    Text,
    NotText,
};

enum class Isolation { ReadUncommitted, ReadCommitted, RepeatableRead, Serializable, Snapshot };

// A column as CREATE TABLE declares it, in SQL Server's terms.
struct ColumnDefinition
{
    QString name;      // as declared: "Numero"
    QString type;      // SQL Server type name in lower case: "varchar", "int", "datetime"
    int length = 0;    // varchar(n), varbinary(n); -1 for (MAX); 0 when none
    int precision = 0; // decimal(p, s)
    int scale = 0;
    bool nullable = true;
    bool identity = false;
    QString defaultText; // the DEFAULT expression as written, empty when none
};

struct IndexDefinition
{
    QString name;        // "MARCAJE_Clave1"
    QStringList columns; // in key order, as declared
    QList<bool> descending;
    bool unique = false;
    bool primaryKey = false;
};

struct TableDefinition
{
    QString catalog; // empty: the connection's catalog
    QString name;    // as declared, without owner
    std::vector<ColumnDefinition> columns;
    std::vector<IndexDefinition> indexes; // the primary key first when there is one
    bool temporary = false;               // #name
};

} // namespace plat::sql
