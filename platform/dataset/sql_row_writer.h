#pragma once

#include "field.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace plat::sql {
class Connection;
}

namespace plat {

// One column of the table being written, as a write sees it.
struct WriteColumn
{
    QString name; // as declared in the table
    FieldType type = FieldType::Unknown;
    QVariant oldValue;     // as read: locates the row of an UPDATE or DELETE
    QVariant newValue;     // as written by INSERT or UPDATE
    bool key = false;      // part of the key that identifies the row
    bool identity = false; // the server gives its value on INSERT
    bool changed = false;  // UPDATE: set it
    bool assigned = false; // INSERT: written even when Null
};

// Writes one row of a data set through the SQL layer, in SQL Server's dialect:
//   INSERT INTO T (columns) VALUES (?, ...), leaving out the identity column and the columns
//     that are Null and were never assigned (they get their DEFAULT);
//   UPDATE T SET changed = ? ... WHERE <located>;  DELETE FROM T WHERE <located>.
// <located> is the key as read plus every other column that compares (not memo, image or
// binary) as read: a row that another station changed since it was read matches nothing, and
// the write fails with DataSetError::RowChanged instead of overwriting it. Floating-point
// columns compare within a relative 1e-14 (at least 1e-9), since the server may keep more or
// fewer decimals than a double shows.
//
// After a write the data set reads the row back by its key, so that the next write of the row
// is located by what the server really holds.
//
// The identity value of an inserted row is read back in the same transaction (the caller's, or
// one opened for the purpose): by the key when the key does not hold the identity column and
// is complete, otherwise as the highest identity among the rows equal to the written values
// (text, integer, date-time and Boolean columns), which on SQLite holds the write lock and on
// PostgreSQL can only be confused by an identical row inserted at the same moment.
class SqlRowWriter
{
public:
    SqlRowWriter(sql::Connection &connection, const QString &table);

    // Returns the identity value of the new row, or Null when the table has no identity column
    // among `columns`.
    QVariant insert(const std::vector<WriteColumn> &columns);
    // Nothing is run when no column changed; answers whether a statement ran.
    bool update(const std::vector<WriteColumn> &columns);
    void remove(const std::vector<WriteColumn> &columns);
    // The row as the server keeps it after a write (defaults, identity, rounded decimals), read
    // by the key's new values, in the order of `columns`; empty without a complete key.
    std::vector<QVariant> readBack(const std::vector<WriteColumn> &columns);

    // A column name as a T-SQL statement writes it: in brackets when it is not a plain word.
    static QString quotedName(const QString &name);

private:
    QString locatedRow(const std::vector<WriteColumn> &columns, QVariantList &params) const;
    QVariant readIdentity(const std::vector<WriteColumn> &columns, const WriteColumn &identity);

    sql::Connection &m_connection;
    QString m_table;
};

} // namespace plat
