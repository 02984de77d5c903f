#pragma once

#include <QByteArray>
#include <QString>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace plat::sql {

// The script that creates, in the schema duv_sys, SQL Server's functions that PostgreSQL lacks
// (getdate, len, charindex, isnumeric, dateadd, datediff, datepart, year, month, day,
// replicate, space, newid, duv_fold, duv_like_regex, duv_convert_text, duv_convert_datetime,
// spid, duv_sqlserver_version), the collation duv_sys.ci_ai for text columns, and the operator
// duv_sys.+ (text, text) for concatenation; it ends by recording its version in
// duv_sys.installed. Every statement may run again over an earlier install.
// Connections use "search_path = <catalog schema>, duv_sys" to reach them unqualified.
QByteArray postgresInstallScript();

// `text` folded as duv_fold folds it, written out so that the engine folds a row's text once
// and cheaply: ASCII text takes the ASCII lower case, text of accented Latin letters and
// caseless symbols takes its canonical decomposition without the accents, and anything else
// duv_fold's translate(), whose cost grows with the length of its list for every character.
// `text` appears several times: it must be free of side effects and cheap to evaluate again
// (columns, literals, casts and concatenations). The result keeps no collation of `text`.
QString postgresFoldExpression(const QString &text);

// Runs the script unless the database already holds this version or a later one. That is found
// with two reads and no lock, so a connection to a prepared database installs nothing, and a
// role that cannot create objects can open it. An older version (a newer program) is upgraded
// safely when several connections do it at once: they take turns on an advisory lock inside a
// transaction of their own (or inside the caller's one, when the connection is in a
// transaction), and each reads the version again under it.
// Throws SqlError when the server refuses.
void installPostgresFunctions(PGconn *conn);

} // namespace plat::sql
