#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace plat::sql {

// One column of a result: its name (as declared in CREATE TABLE for a table column, as written
// for an alias), and the type its values carry.
struct ResultColumn
{
    QString name;
    QMetaType type;  // QString, int, qlonglong, double, bool, QByteArray or plat::DateTime
    QString sqlType; // SQL Server type name when known ("varchar", "datetime", ...)
};

// The rows of a statement. Values are QVariants of the column's type; a date-time is a
// plat::DateTime; NULL is a null QVariant of the column's type.
class Result
{
public:
    std::vector<ResultColumn> columns;
    std::vector<QVariant> values; // row-major
    qint64 rowsAffected = -1;     // INSERT, UPDATE, DELETE; -1 for others
    // The reading stopped at the connection's resultByteLimit: the statement had rows beyond
    // those kept.
    bool truncated = false;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return columns.empty() ? 0 : int(values.size() / columns.size()); }
    const QVariant &value(int row, int column) const
    {
        return values[size_t(row) * columns.size() + size_t(column)];
    }
    int columnIndex(const QString &name) const; // without regard to case; -1 when absent
};

} // namespace plat::sql
