#pragma once

#include "connection_settings.h"

#include <QList>
#include <QPair>
#include <QString>

namespace plat::sql {

// Connection strings of the form "Name=Value;Name=Value" that the system writes and reads (the
// SQL Server provider's form, and the platform's own "Provider=PostgreSQL;Data Source=...").
// A value is written bare, or between double or single quotes with that quote doubled inside;
// blanks around names and bare values do not count.

// The properties in order, with their values unquoted. A property without "=" or with an
// unclosed quote ends the reading (the rest is not a property).
QList<QPair<QString, QString>> parseConnectionString(const QString &text);

// A value ready to be written after "Name=": quoted when it holds ";", a quote or blanks at its
// ends, so that no value can add or change a property ("Password=a;b" reads as one password).
QString quoteConnectionStringValue(const QString &value);

// The value of the first property named `name` (without regard to case); empty when absent.
QString connectionStringValue(const QList<QPair<QString, QString>> &properties, QStringView name);

// One value of a libpq connection string as libpq reads it back unchanged: between single
// quotes, with a backslash before every single quote and backslash. No value can end its
// keyword's pair or add another ("x' password='y" stays one value).
QString quotePostgresConnectionValue(const QString &value);

// A libpq connection string of the pairs in order ("host='db' port='5432'"), every value quoted
// as above; a pair with an empty value is left out, so that libpq takes its own default. The
// keywords are libpq's own, chosen by the program: never text from a user or a file.
QString writePostgresConnectionString(const QList<QPair<QString, QString>> &keywordValues);

// The settings of a connection string of the platform's own form: "Provider" (or "Engine")
// naming PostgreSQL, else SQLite; "Data Source" the libpq connection string (PostgreSQL) or the
// data folder (SQLite); "Initial Catalog"; "Password".
ConnectionSettings settingsFromConnectionString(const QString &text);

// A description of any connection string for messages and logs, with every credential left
// out: "Name=Value;..." strings (Password, PWD and the like show as "***"), libpq strings
// ("host=... password=...") and postgresql:// URIs, also when such a string is the value of a
// property. A string that cannot be read is not shown.
QString describeConnectionString(const QString &text);

// The same for a libpq connection string or URI alone, read by libpq's own parser:
// "host=/run/pg port=5432 dbname=fabrica user=terminal".
QString describePostgresConnectionString(const QString &conninfo);

} // namespace plat::sql
