#pragma once

#include <QVariant>

#include <vector>

namespace plat {

// The fetched rows of a data set: one copy of the values, row-major, as the SQL layer hands them
// over, so that opening a result moves its values in without copying them. Each row carries an id
// that stays with it while rows are inserted and removed around it: ids number the rows of a
// fetch from 0 in fetch order, and rows added later get the next free numbers. Bookmarks are ids.
class RowSet
{
public:
    explicit RowSet(int columnCount);
    // Takes over a row-major block of `columnCount` values per row.
    RowSet(int columnCount, std::vector<QVariant> &&values);

    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_ids.size()); }

    const QVariant &value(int row, int column) const
    {
        return m_values[size_t(row) * size_t(m_columns) + size_t(column)];
    }
    QVariant *row(int row) { return m_values.data() + size_t(row) * size_t(m_columns); }
    const QVariant *row(int row) const { return m_values.data() + size_t(row) * size_t(m_columns); }
    quint32 id(int row) const { return m_ids[size_t(row)]; }
    // The row that carries an id, or -1.
    int find(quint32 id) const;

    // Adds a block of rows (row-major, `columnCount` values each) after the last row or before
    // the first one.
    void append(std::vector<QVariant> &&values);
    void prepend(std::vector<QVariant> &&values);
    // Inserts a row of Nulls before `at` (rowCount() appends) and returns its index.
    int insertRow(int at);
    void removeRow(int at);

private:
    int m_columns;
    std::vector<QVariant> m_values;
    std::vector<quint32> m_ids;
    quint32 m_nextId = 0;
};

} // namespace plat
