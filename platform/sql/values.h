#pragma once

// Value conversions shared by the engines: date-time texts, SQL Server type names.

#include "base/datetime.h"
#include "sql_types.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace plat::sql {

// "yyyy-MM-dd hh:mm:ss.zzz", the stored form of a date-time on SQLite and the literal form on
// PostgreSQL. A time of day lies on 1899-12-30.
QString dateTimeText(DateTime value);
// Reads "yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.z..]]" (also with "T"); false when it is not one.
bool parseDateTimeText(QStringView text, DateTime &value);
// The same for a text of bytes (SQLite's stored form), read without making a QString.
bool parseDateTimeText(QLatin1StringView text, DateTime &value);
// True for exactly the stored form (used to type values of expressions without a declared type).
bool looksLikeStoredDateTime(QStringView text);

// The date-time a bound value stands for, when it is one (DateTime, QDateTime, QDate, QTime).
bool dateTimeOf(const QVariant &value, DateTime &result);

// A column type as written in SQL ("VARCHAR(20)", "decimal(28, 8)", "INTEGER", "varchar(max)"),
// split into SQL Server's type name in lower case ("int" for INTEGER), length, precision, scale.
void parseSqlType(const QString &declared, ColumnDefinition &column);
// The type that values of a SQL Server type carry in results (sqlserver_types.h has the table).
QMetaType metaTypeOfSqlType(const QString &sqlServerType);
bool isTextSqlType(const QString &sqlServerType);

} // namespace plat::sql
