#pragma once

// The rows of a statement read one at a time (Connection::forEachRow), for a caller that walks
// many rows once and keeps what it needs of them in its own form: no QVariant is made per value
// where the engine hands values over one by one.

#include "base/datetime.h"

#include <QString>

#include <functional>

namespace plat::sql {

// One row, valid only during the call that is given it. A value is read in the type asked for,
// as a Result's QVariant of it would convert: a NULL reads as 0, an empty text or DateTime(),
// and isNull() tells it apart; a text that is not a date-time reads as DateTime().
class RowView
{
public:
    virtual ~RowView() = default;
    virtual int columnCount() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double number(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual DateTime dateTime(int column) const = 0;
};

// Given each row in order; returns whether to go on to the next (false ends the walk there).
using RowVisitor = std::function<bool(const RowView &)>;

} // namespace plat::sql
