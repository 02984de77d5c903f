#pragma once

#include "connection_settings.h"

#include <QString>

// Backups of one catalog to a file and back, on the engine the settings name.
//
// SQLite: the catalog's file is copied page by page with SQLite's online backup API, which
// takes a consistent picture while other connections keep working; the restore copies the
// backup's pages back into the catalog's file under a write lock, so every connection sees the
// restored database at its next statement.
// PostgreSQL: pg_dump writes the catalog's schema in its custom format; the restore drops the
// schema and plays the dump back in one transaction (pg_restore's script run by psql with
// ON_ERROR_STOP), so a failing restore leaves the catalog as it was. The programs are started
// with argument lists; the password goes in their environment, never on a command line. A
// backup restores only into the catalog it was taken from.
//
// A backup is written to a temporary file beside the target and renamed onto it once complete:
// a failure leaves no file behind. Names are checked plain identifiers (checkCatalogName).
// Failures throw SqlError with a Spanish message.

namespace plat::sql {

void backupCatalog(const ConnectionSettings &settings, const QString &catalog, const QString &file);
void restoreCatalog(const ConnectionSettings &settings, const QString &catalog,
                    const QString &file);

} // namespace plat::sql
