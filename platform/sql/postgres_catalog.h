#pragma once

#include "catalog.h"

#include <QHash>
#include <QString>

#include <memory>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace plat::sql {

// What PostgreSQL does not keep of a column as SQL Server declared it: the name's case and the
// SQL Server type. The layer stores it as the column's comment, "Name|type|length|precision|scale",
// so that it goes away with the column.
QString postgresColumnComment(const ColumnDefinition &column);
bool parsePostgresColumnComment(const QString &comment, ColumnDefinition &column);

// The catalog of the connection's current schema.
std::unique_ptr<Catalog> makePostgresCatalog(PGconn *conn);

// SQL Server's catalog views (sysobjects, syscolumns, ...) over the current schema.
void installPostgresCatalogViews(PGconn *conn);

// Runs a query with text parameters on the connection and returns its rows as texts; throws
// SqlError on failure.
std::vector<QStringList> postgresRows(PGconn *conn, const char *sql,
                                      const QStringList &params = {});

} // namespace plat::sql
