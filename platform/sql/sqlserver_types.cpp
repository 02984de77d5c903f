/*
 * Holds two constant tables, one of type descriptions and one of date-time styles, and answers
 * lookups over them by linear search. Callers get spans or pointers into the tables themselves,
 * which live as long as the program, so nothing is freed and entries can be compared by address.
 * Two functions turn the type table into SQL text instead: a CASE expression that maps PostgreSQL
 * type names, and the VALUES rows of the type catalog. Both are built from the same rows as the
 * lookups, so an edit to a row reaches the C++ side and the SQL together. There is no mutable
 * state and no order of calls.
 */
#include "sqlserver_types.h"

#include "base/datetime.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace plat::sql {

namespace sqlserver_types {

using F = TypeFamily;
using S = TypeSize;
// Stands for NULL inside a systypes() call and, in smallmoney, datetime2 and time, for the whole
// row: nullopt converts to either optional.
constexpr std::nullopt_t N = std::nullopt;

// A type's row in systypes.
constexpr std::optional<SystypesRow>
systypes(int xtype, int length, int xprec, int xscale, std::optional<int> prec,
         std::optional<int> scale, int variable, std::optional<int> charsize,
         std::optional<int> charMax, std::optional<int> octetMax, std::optional<int> numPrec,
         std::optional<int> numRadix, std::optional<int> numScale, std::optional<int> dtPrec,
         int collated)
{
    // The values are matched to the fields of SystypesRow by position alone. Nearly all are
    // integers, so two swapped arguments still compile; the parameters, the struct and the table
    // rows must keep one order.
    return SystypesRow{xtype,   length,   xprec,   xscale,   prec,     scale,  variable, charsize,
                       charMax, octetMax, numPrec, numRadix, numScale, dtPrec, collated};
}

// name, family, size, (MAX) when unsized, SQLite, SQLite keeps (p,s), PostgreSQL, with a size,
// column with a size, fixed scale; then the row in systypes: xtype, length, xprec, xscale, prec,
// scale, variable, charsize, char_max, octet_max, num_prec, num_radix, num_scale, dt_prec,
// collated (N: NULL; a type without one: not listed in the catalog views); then the PostgreSQL
// types whose values carry it
constexpr SqlServerType kTypes[] = {
    {"char", F::Text, S::Length, false, "CHAR", true, "text", "char(%1)", "", -1,
     systypes(175, 8000, 0, 0, 8000, N, 0, 1, N, N, N, N, N, N, 1), "bpchar"},
    {"varchar", F::Text, S::Length, true, "VARCHAR", true, "text", "varchar(%1)", "bpchar", -1,
     systypes(167, 8000, 0, 0, 8000, N, 1, 1, N, N, N, N, N, N, 1), "varchar"},
    {"nchar", F::Text, S::Length, false, "NCHAR", true, "text", "char(%1)", "", -1,
     systypes(239, 8000, 0, 0, 4000, N, 0, 2, N, N, N, N, N, N, 1), ""},
    {"nvarchar", F::Text, S::Length, true, "NVARCHAR", true, "text", "varchar(%1)", "bpchar", -1,
     systypes(231, 8000, 0, 0, 4000, N, 1, 2, N, N, N, N, N, N, 1), ""},
    {"text", F::Text, S::Length, false, "TEXT", true, "text", "", "", -1,
     systypes(35, 16, 0, 0, 2147483647, N, 0, N, 2147483647, 2147483647, N, N, N, N, 1), "text"},
    {"ntext", F::Text, S::Length, false, "NTEXT", true, "text", "", "", -1,
     systypes(99, 16, 0, 0, 1073741823, N, 0, N, 1073741823, 2147483646, N, N, N, N, 1), ""},
    {"int", F::Integer, S::Precision, false, "INT", true, "integer", "", "", -1,
     systypes(56, 4, 10, 0, 10, 0, 0, N, N, N, 10, 10, 0, N, 0), "int4"},
    {"smallint", F::Integer, S::Precision, false, "SMALLINT", true, "smallint", "", "", -1,
     systypes(52, 2, 5, 0, 5, 0, 0, N, N, N, 5, 10, 0, N, 0), "int2"},
    {"tinyint", F::Integer, S::Precision, false, "TINYINT", true, "smallint", "", "", -1,
     systypes(48, 1, 3, 0, 3, 0, 0, N, N, N, 3, 10, 0, N, 0), ""},
    {"bigint", F::Integer, S::Precision, false, "BIGINT", true, "bigint", "", "", -1,
     systypes(127, 8, 19, 0, 19, 0, 0, N, N, N, 19, 10, 0, N, 0), "int8"},
    {"bit", F::Bit, S::Precision, false, "BIT", true, "smallint", "", "", -1,
     systypes(104, 1, 1, 0, 1, 0, 0, N, N, N, N, N, N, N, 0), "bool"},
    {"decimal", F::Decimal, S::Precision, false, "DECIMAL", true, "numeric(18,0)", "numeric(%1,%2)",
     "", -1, systypes(106, 17, 38, 38, 38, 38, 0, N, N, N, 38, 10, 38, N, 0), "numeric"},
    {"numeric", F::Decimal, S::Precision, false, "NUMERIC", true, "numeric(18,0)", "numeric(%1,%2)",
     "", -1, systypes(108, 17, 38, 38, 38, 38, 0, N, N, N, 38, 10, 38, N, 0), ""},
    {"float", F::Float, S::Precision, false, "FLOAT", false, "double precision", "", "", -1,
     systypes(62, 8, 53, 0, 53, N, 0, N, N, N, 53, 2, N, N, 0), "float8"},
    {"real", F::Float, S::Precision, false, "REAL", true, "real", "", "", -1,
     systypes(59, 4, 24, 0, 24, N, 0, N, N, N, 24, 2, N, N, 0), "float4"},
    {"money", F::Money, S::Precision, false, "MONEY", true, "numeric(19,4)", "", "", 4,
     systypes(60, 8, 19, 4, 19, 4, 0, N, N, N, 19, 10, 4, N, 0), ""},
    {"smallmoney", F::Money, S::Precision, false, "SMALLMONEY", true, "numeric(10,4)", "", "", 4, N,
     ""},
    {"datetime", F::DateTime, S::Precision, false, "DATETIME", true, "timestamp(3)", "", "", -1,
     systypes(61, 8, 23, 3, 23, 3, 0, N, N, N, N, N, N, 3, 0), "timestamp timestamptz"},
    {"smalldatetime", F::DateTime, S::Precision, false, "SMALLDATETIME", true, "timestamp(3)", "",
     "", -1, systypes(58, 4, 16, 0, 16, 0, 0, N, N, N, N, N, N, 0, 0), ""},
    {"datetime2", F::DateTime, S::Precision, false, "DATETIME2", true, "timestamp(3)", "", "", -1,
     N, ""},
    {"date", F::Date, S::Precision, false, "DATE", true, "date", "", "", -1,
     systypes(40, 3, 10, 0, 10, 0, 0, N, N, N, N, N, N, 0, 0), "date"},
    {"time", F::Time, S::Precision, false, "TIME", true, "time(3)", "", "", -1, N, ""},
    {"image", F::Binary, S::Precision, false, "IMAGE", true, "bytea", "", "", -1,
     systypes(34, 16, 0, 0, 2147483647, N, 0, N, 2147483647, 2147483647, N, N, N, N, 0), "bytea"},
    {"varbinary", F::Binary, S::Length, true, "VARBINARY", true, "bytea", "", "", -1,
     systypes(165, 8000, 0, 0, 8000, N, 1, 1, N, N, N, N, N, N, 0), ""},
    {"binary", F::Binary, S::Length, false, "BINARY", true, "bytea", "", "", -1,
     systypes(173, 8000, 0, 0, 8000, N, 0, 1, N, N, N, N, N, N, 0), ""},
    {"uniqueidentifier", F::Guid, S::Precision, false, "UNIQUEIDENTIFIER", true, "varchar(36)", "",
     "", -1, systypes(36, 16, 0, 0, N, N, 0, N, N, N, N, N, N, N, 0), "uuid"},
};

using R = StyleReading;

// Reading and writing are independent here: 101 does both, 102 is only written, and 126 has an
// empty form and is only read. No style with a two-digit year is read. Codes must stay unique,
// since the lookup stops at the first match.
constexpr ConvertStyle kStyles[] = {
    {0, "Mon _d yyyy _h:miAM", R::None},
    {100, "Mon _d yyyy _h:miAM", R::None},
    {1, "MM/dd/yy", R::None},
    {101, "MM/dd/yyyy", R::MonthDayYear},
    {2, "yy.MM.dd", R::None},
    {102, "yyyy.MM.dd", R::None},
    {3, "dd/MM/yy", R::None},
    {103, "dd/MM/yyyy", R::DayMonthYear},
    {4, "dd.MM.yy", R::None},
    {104, "dd.MM.yyyy", R::DayMonthYear},
    {5, "dd-MM-yy", R::None},
    {105, "dd-MM-yyyy", R::DayMonthYear},
    {8, "hh:mi:ss", R::None},
    {108, "hh:mi:ss", R::None},
    {10, "MM-dd-yy", R::None},
    {110, "MM-dd-yyyy", R::None},
    {11, "yy/MM/dd", R::None},
    {111, "yyyy/MM/dd", R::None},
    {12, "yyMMdd", R::None},
    {112, "yyyyMMdd", R::Compact},
    {14, "hh:mi:ss:mmm", R::None},
    {114, "hh:mi:ss:mmm", R::None},
    {20, "yyyy-MM-dd hh:mi:ss", R::Iso},
    {120, "yyyy-MM-dd hh:mi:ss", R::Iso},
    {21, "yyyy-MM-dd hh:mi:ss.mmm", R::Iso},
    {121, "yyyy-MM-dd hh:mi:ss.mmm", R::Iso},
    {23, "yyyy-MM-dd", R::Iso},
    {126, "", R::Iso},
};

// The PostgreSQL types whose values carry the type.
std::vector<std::string_view> postgresNames(const SqlServerType &type)
{
    // "timestamp timestamptz" is cut at index 9 into two names, while an empty list gives no names
    // at all. Names must be separated by exactly one blank, because a second one in a row would
    // add an empty name. The views point into the table's literals and need no copy.
    std::vector<std::string_view> names;
    std::string_view rest = type.postgresFrom;
    while (!rest.empty()) {
        const size_t blank = rest.find(' ');
        names.push_back(rest.substr(0, blank));
        // The test for npos is what ends the loop: npos + 1 wraps to 0, and substr(0) would give
        // the same last name again for ever.
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return names;
}

} // namespace sqlserver_types

std::span<const SqlServerType> sqlServerTypes()
{
    return sqlserver_types::kTypes;
}

const SqlServerType *findSqlServerType(QStringView name)
{
    for (const SqlServerType &type : sqlServerTypes()) {
        // The comparison is exact, case included, so "VARCHAR" finds nothing and the caller must
        // lower the name first.
        if (name.size() == qsizetype(type.name.size()) &&
            name == QLatin1String(type.name.data(), qsizetype(type.name.size()))) {
            return &type;
        }
    }
    return nullptr;
}

const SqlServerType *sqlServerTypeOfPostgres(std::string_view postgresName)
{
    for (const SqlServerType &type : sqlserver_types::kTypes) {
        // Each PostgreSQL name belongs to one row, so the table order does not decide the result.
        // The mapping is not the reverse of the column types: tinyint and bit are declared as
        // smallint, yet int2 leads to smallint here, and numeric leads to decimal, not money.
        if (std::ranges::count(sqlserver_types::postgresNames(type), postgresName) != 0)
            return &type;
    }
    return nullptr;
}

QByteArray sqlServerTypeNameCase(QByteArrayView postgresName)
{
    const auto bytes = [](std::string_view v) { return QByteArray(v.data(), qsizetype(v.size())); };
    // The argument goes in as SQL, unquoted, and appears twice. Pass a column or a parenthesised
    // expression, since the ::text at the end binds only to the last operand. For t.typname the
    // text starts CASE t.typname WHEN 'bpchar' THEN 'char'.
    QByteArray text = "CASE " + postgresName.toByteArray();
    for (const SqlServerType &type : sqlserver_types::kTypes) {
        for (const std::string_view name : sqlserver_types::postgresNames(type))
            text += " WHEN '" + bytes(name) + "' THEN '" + bytes(type.name) + "'";
    }
    return text + " ELSE " + postgresName.toByteArray() + "::text END";
}

QByteArray systypesValues()
{
    std::vector<const SqlServerType *> listed;
    for (const SqlServerType &type : sqlserver_types::kTypes) {
        if (type.systypes)
            listed.push_back(&type);
    }
    // The projection dereferences systypes, which holds only because rows without one were left
    // out above. The xtype values are all different, so the unstable sort still gives one fixed
    // order: image (34), text (35), uniqueidentifier (36) and so on.
    std::ranges::sort(listed, {}, [](const SqlServerType *t) { return t->systypes->xtype; });
    const auto value = [](const std::optional<int> &v) {
        return v ? QByteArray::number(*v) : QByteArrayLiteral("NULL");
    };
    // A row too long for one line of the scripts goes on after its octet_max in a second one.
    constexpr qsizetype kLineWidth = 96;
    QByteArray text;
    for (const SqlServerType *type : listed) {
        const SystypesRow &r = *type->systypes;
        // Ends in a comma without a blank, because what follows, a blank or a line break, is
        // chosen once the length of the tail is known.
        const QByteArray head =
            "('" + QByteArray(type->name.data(), qsizetype(type->name.size())) + "', " +
            QByteArray::number(r.xtype) + ", " + QByteArray::number(r.length) + ", " +
            QByteArray::number(r.xprec) + ", " + QByteArray::number(r.xscale) + ", " +
            value(r.prec) + ", " + value(r.scale) + ", " + QByteArray::number(r.variable) + ", " +
            value(r.charsize) + ", " + value(r.charMax) + ", " + value(r.octetMax) + ",";
        const QByteArray tail = value(r.numPrec) + ", " + value(r.numRadix) + ", " +
                                value(r.numScale) + ", " + value(r.dtPrec) + ", " +
                                QByteArray::number(r.collated) + ")";
        if (!text.isEmpty())
            text += ",\n";
        text += "    " + head;
        // Counts the indent, the joining blank and the comma after the row. For int that is 4 + 49
        // + 1 + 19 + 1 = 74, which stays on one line; for image it is 4 + 74 + 1 + 26 + 1 = 106,
        // which is over 96 and splits. The five blanks align the second line just inside the
        // parenthesis.
        text += 4 + head.size() + 1 + tail.size() + 1 > kLineWidth ? "\n     " : " ";
        text += tail;
    }
    return text;
}

QMetaType metaTypeOf(const SqlServerType &type)
{
    // With no default label, compilers that check enum switches can warn when a new family is not
    // handled; until then it would fall through to the invalid type, as Time does.
    switch (type.family) {
    case TypeFamily::Text:
    case TypeFamily::Guid:
        return QMetaType::fromType<QString>();
    case TypeFamily::Integer:
        // Only bigint needs 64 bits; the other integer types, tinyint included, fit an int.
        return type.name == "bigint" ? QMetaType::fromType<qlonglong>()
                                     : QMetaType::fromType<int>();
    case TypeFamily::Bit:
        return QMetaType::fromType<bool>();
    case TypeFamily::Decimal:
    case TypeFamily::Money:
    case TypeFamily::Float:
        return QMetaType::fromType<double>();
    // Both families share one C++ type, so code that must tell a date from a date-time has to look
    // at the family, not at the meta type.
    case TypeFamily::DateTime:
    case TypeFamily::Date:
        return QMetaType::fromType<DateTime>();
    case TypeFamily::Binary:
        return QMetaType::fromType<QByteArray>();
    case TypeFamily::Time:
        break;
    }
    return QMetaType();
}

std::span<const ConvertStyle> convertStyles()
{
    return sqlserver_types::kStyles;
}

const ConvertStyle *findConvertStyle(int style)
{
    for (const ConvertStyle &entry : sqlserver_types::kStyles) {
        // A match does not mean that the style works in both directions: check for an empty form
        // before writing and for StyleReading::None before reading. A code that is not listed,
        // such as 22, gives null.
        if (entry.style == style)
            return &entry;
    }
    return nullptr;
}

} // namespace plat::sql
