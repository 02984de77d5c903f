#include "sqlserver_types.h"

#include "base/datetime.h"

#include <QByteArray>

namespace plat::sql {

namespace sqlserver_types {

using F = TypeFamily;
using S = TypeSize;

// name, family, size, (MAX) when unsized, SQLite, SQLite keeps (p,s), PostgreSQL, with a size,
// column with a size, fixed scale
constexpr SqlServerType kTypes[] = {
    {"char", F::Text, S::Length, false, "CHAR", true, "text", "char(%1)", "", -1},
    {"varchar", F::Text, S::Length, true, "VARCHAR", true, "text", "varchar(%1)", "bpchar", -1},
    {"nchar", F::Text, S::Length, false, "NCHAR", true, "text", "char(%1)", "", -1},
    {"nvarchar", F::Text, S::Length, true, "NVARCHAR", true, "text", "varchar(%1)", "bpchar", -1},
    {"text", F::Text, S::Length, false, "TEXT", true, "text", "", "", -1},
    {"ntext", F::Text, S::Length, false, "NTEXT", true, "text", "", "", -1},
    {"int", F::Integer, S::Precision, false, "INT", true, "integer", "", "", -1},
    {"smallint", F::Integer, S::Precision, false, "SMALLINT", true, "smallint", "", "", -1},
    {"tinyint", F::Integer, S::Precision, false, "TINYINT", true, "smallint", "", "", -1},
    {"bigint", F::Integer, S::Precision, false, "BIGINT", true, "bigint", "", "", -1},
    {"bit", F::Bit, S::Precision, false, "BIT", true, "smallint", "", "", -1},
    {"decimal", F::Decimal, S::Precision, false, "DECIMAL", true, "numeric(18,0)", "numeric(%1,%2)",
     "", -1},
    {"numeric", F::Decimal, S::Precision, false, "NUMERIC", true, "numeric(18,0)", "numeric(%1,%2)",
     "", -1},
    {"float", F::Float, S::Precision, false, "FLOAT", false, "double precision", "", "", -1},
    {"real", F::Float, S::Precision, false, "REAL", true, "real", "", "", -1},
    {"money", F::Money, S::Precision, false, "MONEY", true, "numeric(19,4)", "", "", 4},
    {"smallmoney", F::Money, S::Precision, false, "SMALLMONEY", true, "numeric(10,4)", "", "", 4},
    {"datetime", F::DateTime, S::Precision, false, "DATETIME", true, "timestamp(3)", "", "", -1},
    {"smalldatetime", F::DateTime, S::Precision, false, "SMALLDATETIME", true, "timestamp(3)", "",
     "", -1},
    {"datetime2", F::DateTime, S::Precision, false, "DATETIME2", true, "timestamp(3)", "", "", -1},
    {"date", F::Date, S::Precision, false, "DATE", true, "date", "", "", -1},
    {"time", F::Time, S::Precision, false, "TIME", true, "time(3)", "", "", -1},
    {"image", F::Binary, S::Precision, false, "IMAGE", true, "bytea", "", "", -1},
    {"varbinary", F::Binary, S::Length, true, "VARBINARY", true, "bytea", "", "", -1},
    {"binary", F::Binary, S::Length, false, "BINARY", true, "bytea", "", "", -1},
    {"uniqueidentifier", F::Guid, S::Precision, false, "UNIQUEIDENTIFIER", true, "varchar(36)", "",
     "", -1},
};

using R = StyleReading;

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

} // namespace sqlserver_types

std::span<const SqlServerType> sqlServerTypes()
{
    return sqlserver_types::kTypes;
}

const SqlServerType *findSqlServerType(QStringView name)
{
    for (const SqlServerType &type : sqlServerTypes()) {
        if (name.size() == qsizetype(type.name.size()) &&
            name == QLatin1String(type.name.data(), qsizetype(type.name.size()))) {
            return &type;
        }
    }
    return nullptr;
}

QMetaType metaTypeOf(const SqlServerType &type)
{
    switch (type.family) {
    case TypeFamily::Text:
    case TypeFamily::Guid:
        return QMetaType::fromType<QString>();
    case TypeFamily::Integer:
        return type.name == "bigint" ? QMetaType::fromType<qlonglong>()
                                     : QMetaType::fromType<int>();
    case TypeFamily::Bit:
        return QMetaType::fromType<bool>();
    case TypeFamily::Decimal:
    case TypeFamily::Money:
    case TypeFamily::Float:
        return QMetaType::fromType<double>();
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
        if (entry.style == style)
            return &entry;
    }
    return nullptr;
}

} // namespace plat::sql
