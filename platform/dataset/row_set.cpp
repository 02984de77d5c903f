/*
 * Keeps the values of all rows in one flat vector, with a second vector holding the id of each row
 * in the same order. Whatever adds or removes rows must change both alike, since a row's position
 * in one gives its position in the other. Ids come from one counter, and removing a row does not
 * give its id back.
 */
#include "row_set.h"

#include <algorithm>
#include <iterator>

namespace plat {

// At least one column, since append and prepend divide by this count.
RowSet::RowSet(int columnCount)
    : m_columns(std::max(columnCount, 1))
{}

RowSet::RowSet(int columnCount, std::vector<QVariant> &&values)
    : RowSet(columnCount)
{
    append(std::move(values));
}

int RowSet::find(quint32 id) const
{
    // Rows mostly keep their fetch order, so the row of id n is usually at n or a little before.
    const int guess = int(std::min<size_t>(id, m_ids.empty() ? 0 : m_ids.size() - 1));
    if (!m_ids.empty() && m_ids[size_t(guess)] == id)
        return guess;
    // Prepended rows break the guess: ids 0, 1 become 2, 0, 1, so id 0 is not at index 0 and the
    // scan finds it at 1.
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

void RowSet::append(std::vector<QVariant> &&values)
{
    const size_t rows = values.size() / size_t(m_columns);
    if (m_values.empty())
        m_values = std::move(values);
    else
        m_values.insert(m_values.end(), std::make_move_iterator(values.begin()),
                        std::make_move_iterator(values.end()));
    // Drops an incomplete last row: with 3 columns, 7 values make 2 rows and the seventh goes.
    m_values.resize(m_ids.size() * size_t(m_columns) + rows * size_t(m_columns));
    for (size_t i = 0; i < rows; ++i)
        m_ids.push_back(m_nextId++);
}

void RowSet::prepend(std::vector<QVariant> &&values)
{
    const size_t rows = values.size() / size_t(m_columns);
    m_values.insert(m_values.begin(), std::make_move_iterator(values.begin()),
                    std::make_move_iterator(values.begin() + ptrdiff_t(rows * size_t(m_columns))));
    std::vector<quint32> ids;
    ids.reserve(rows);
    for (size_t i = 0; i < rows; ++i)
        ids.push_back(m_nextId++);
    m_ids.insert(m_ids.begin(), ids.begin(), ids.end());
}

int RowSet::insertRow(int at)
{
    at = std::clamp(at, 0, rowCount());
    m_values.insert(m_values.begin() + ptrdiff_t(size_t(at) * size_t(m_columns)), size_t(m_columns),
                    QVariant());
    m_ids.insert(m_ids.begin() + at, m_nextId++);
    return at;
}

void RowSet::removeRow(int at)
{
    const auto first = m_values.begin() + ptrdiff_t(size_t(at) * size_t(m_columns));
    m_values.erase(first, first + m_columns);
    m_ids.erase(m_ids.begin() + at);
}

} // namespace plat
