#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// How names and texts stand in statement text. Every name that reaches a statement unquoted is
// checked here, by one rule; every text written as a literal has its quotes doubled here.

namespace plat::sql {

// A plain identifier: an ASCII letter or "_" first, then ASCII letters, digits and "_", at most
// 128 characters. Such a name may stand in a statement as written and, on SQLite, in a file name:
// it holds no quote, blank, dot, separator or comment. Names from files, settings, users and
// peers are checked with it before they reach a statement unquoted.
bool isPlainIdentifier(QStringView name);
// A word that SQL Server's dialect reserves (SELECT, INSERT, TABLE, ...): a plain identifier
// that still cannot name a table or a column in a statement written without brackets. The
// statements reach both engines through that dialect, so its words are the ones that count.
bool isReservedWord(QStringView name);
// Every name of the list is a plain identifier (an empty list has none that is not).
bool arePlainIdentifiers(const QStringList &names);
// One to three plain identifiers joined by ".": "USUARIO", "dbo.USUARIO" or
// "GENERAL.dbo.USUARIO", the ways a table is named in another owner or database. No part may
// be empty ("GENERAL..USUARIO" is refused) and no part may be bracketed.
bool isQualifiedName(QStringView name);

// Throws SqlError when `catalog` is not a plain identifier; the message says which name and why.
// The connection checks every catalog it opens, uses, creates, drops, looks for or reaches
// through a three-part name, so that no name can point outside the data folder (SQLite) or
// outside its schema (PostgreSQL).
void checkCatalogName(const QString &catalog);

// A plain identifier made from `name`: a leading digit and every character other than ASCII
// letters, digits and "_" become "_", after the name is cut to `maxLength` characters (at most
// 128). The empty name stays empty.
QString plainIdentifierFrom(QStringView name, qsizetype maxLength);

// The name as it stands in a statement of SQL Server's dialect: as written when plain, otherwise
// between brackets with its "]" doubled ("[Año]", "[Cod-Postal]", "[a]]b]"). For names that
// come from the engine's own catalog or results, which may hold any character; names from
// anywhere else are checked, not bracketed.
QString bracketedName(const QString &name);

// `text` as an SQL text literal, between single quotes with its quotes doubled: 'O''Neil'. The
// same form is a literal in SQL Server's dialect, on SQLite and on PostgreSQL (whose standard
// strings take no backslash escapes).
QString textLiteral(QStringView text);

} // namespace plat::sql
