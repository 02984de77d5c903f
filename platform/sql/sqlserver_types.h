#pragma once

// SQL Server's data types and CONVERT styles, one table of each, as both engines take them. The
// translator reads the types for CAST, CONVERT and CREATE TABLE, the engines for the types of
// the values they give back and of the columns they declare; SQLite's conversion functions and
// the PostgreSQL ones that the layer installs read the styles.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace plat::sql {

enum class TypeFamily : quint8 {
    Text,    // char, varchar, nchar, nvarchar, text, ntext
    Integer, // tinyint, smallint, int, bigint
    Bit,
    Decimal,  // decimal, numeric: precision and scale of their own
    Money,    // money, smallmoney: a scale of 4
    Float,    // float, real
    DateTime, // datetime, smalldatetime, datetime2
    Date,
    Time,
    Binary, // binary, varbinary, image
    Guid,   // uniqueidentifier
};

// What a type takes in parentheses after its name, when it takes anything.
enum class TypeSize : quint8 {
    Length,    // (n), or (MAX)
    Precision, // (p[, s])
};

// A type's row in SQL Server's systypes, followed by what syscolumns and
// INFORMATION_SCHEMA.COLUMNS derive from it; the catalog views of both engines hold these rows.
// Empty values are NULL there.
struct SystypesRow
{
    int xtype;
    int length;
    int xprec;
    int xscale;
    std::optional<int> prec;
    std::optional<int> scale;
    int variable;
    // Bytes per declared unit of a sized type (varchar(n), nvarchar(n), varbinary(n), ...).
    std::optional<int> charsize;
    // The INFORMATION_SCHEMA values of the unsized types.
    std::optional<int> charMax;
    std::optional<int> octetMax;
    std::optional<int> numPrec;
    std::optional<int> numRadix;
    std::optional<int> numScale;
    std::optional<int> dtPrec;
    int collated;
};

struct SqlServerType
{
    std::string_view name; // SQL Server's, in lower case: "varchar"
    TypeFamily family;
    TypeSize size;
    // Written without a length, the type is (MAX): varchar, nvarchar, varbinary. SQLite keeps
    // such a column's declaration without one, having no way to spell (MAX).
    bool allowsMax;
    // SQLite's declaration: SQL Server's spelling, from which SQLite takes the affinity.
    std::string_view sqlite;
    // Whether SQLite's declaration carries the precision ("DECIMAL(28,8)"); float's does not.
    bool sqliteKeepsPrecision;
    // PostgreSQL's type without a size, and with one: %1 the length or precision, %2 the scale
    // (empty: the same type whatever the size).
    std::string_view postgres;
    std::string_view postgresSized;
    // PostgreSQL's column type when the declaration has a size, where it differs from CAST's:
    // varchar(n) columns are blank-padded text without a length, so that trailing blanks do not
    // count in comparisons and keys, as in SQL Server.
    std::string_view postgresSizedColumn;
    int fixedScale; // money's 4; -1 when the type has no scale of its own
    // Empty for the types the catalog views do not list.
    std::optional<SystypesRow> systypes;
    // The PostgreSQL types (pg_type's names, separated by blanks) whose values the layer gives
    // back as this type: "timestamp timestamptz" for datetime.
    std::string_view postgresFrom;
};

// Every SQL Server type the layer takes, in a fixed order.
std::span<const SqlServerType> sqlServerTypes();
// The type of that name (lower case, as SQL Server spells it); null when the layer does not
// take it.
const SqlServerType *findSqlServerType(QStringView name);

// The type that values of a PostgreSQL type (pg_type's name: "int4") are given back as; null
// for a PostgreSQL type without one.
const SqlServerType *sqlServerTypeOfPostgres(std::string_view postgresName);

// An SQL CASE expression that gives the SQL Server name of the PostgreSQL type named by
// postgresName (an expression of pg_type's typname), or that name itself when no SQL Server type
// takes its values.
QByteArray sqlServerTypeNameCase(QByteArrayView postgresName);

// The rows of the catalog views' table of types, in the order of their xtype, as the body of a
// VALUES list: "('image', 34, 16, ...),\n    ('text', ...)", each row indented by four blanks
// and the list without a line end after its last row. The columns are name, xtype, length,
// xprec, xscale, prec, scale, variable, charsize, char_max, octet_max, num_prec, num_radix,
// num_scale, dt_prec, collated.
QByteArray systypesValues();

// The type that values of a type carry in results; invalid for a type without one (time).
QMetaType metaTypeOf(const SqlServerType &type);

// How CONVERT(DATETIME, text, style) reads a text in a style.
enum class StyleReading : quint8 {
    None,         // not read: the style is for output only
    MonthDayYear, // mm/dd/yyyy (or with "." or "-"), then an optional time
    DayMonthYear, // dd/mm/yyyy (or with "." or "-"), then an optional time
    Compact,      // yyyymmdd, then an optional time
    Iso,          // yyyy-mm-dd, then an optional time
};

struct ConvertStyle
{
    int style;
    // CONVERT(VARCHAR, date-time, style), written with the tokens yyyy, yy, MM, dd, hh (24
    // hours), mi, ss, mmm, Mon (the month's English abbreviation), _d (the day padded with a
    // blank to two characters), _h (the hour of 12 padded with a blank) and AM (AM or PM); other
    // characters stand for themselves. Empty: not written in this style.
    std::string_view form;
    StyleReading reading;
};

// Every style the layer takes, in a fixed order.
std::span<const ConvertStyle> convertStyles();
const ConvertStyle *findConvertStyle(int style);

} // namespace plat::sql
