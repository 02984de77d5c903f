#pragma once

#include "catalog.h"

#include <memory>

struct sqlite3;

namespace plat::sql {

// The catalog of a connection's main database, read through SQLite's pragmas.
std::unique_ptr<Catalog> makeSqliteCatalog(sqlite3 *db);

// SQL Server's catalog views (sysobjects, syscolumns, ...) as temporary views of the connection.
void installSqliteCatalogViews(sqlite3 *db);

} // namespace plat::sql
