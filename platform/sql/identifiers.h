#pragma once

#include <QString>
#include <QStringView>

namespace plat::sql {

// A plain identifier: an ASCII letter or "_" first, then ASCII letters, digits and "_", at most
// 128 characters. Such a name may stand in a statement as written and, on SQLite, in a file name:
// it holds no quote, blank, dot, separator or comment. Names from files, settings, users and
// peers are checked with it before they reach a statement unquoted.
bool isPlainIdentifier(QStringView name);

// Throws SqlError when `catalog` is not a plain identifier; the message says which name and why.
// The connection checks every catalog it opens, uses, creates, drops, looks for or reaches
// through a three-part name, so that no name can point outside the data folder (SQLite) or
// outside its schema (PostgreSQL).
void checkCatalogName(const QString &catalog);

} // namespace plat::sql
