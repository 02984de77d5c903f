#pragma once

#include "catalog.h"

#include <QHash>
#include <QString>

#include <memory>

struct pg_conn;
typedef struct pg_conn PGconn;
struct pg_result;
typedef struct pg_result PGresult;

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

// The failure of a statement whose result (or, with none, whose connection) says why, of the
// kind its SQLSTATE or the connection's state gives: a lost session is Unreachable.
class SqlError;
SqlError postgresFailure(const PGresult *result, PGconn *conn);

// Runs a query with text parameters on the connection and returns its rows as texts; throws
// SqlError on failure, of the kind postgresFailure gives.
std::vector<QStringList> postgresRows(PGconn *conn, const char *sql,
                                      const QStringList &params = {});

} // namespace plat::sql
