#pragma once

#include "base/errors.h"

namespace plat {

// A failure of the data set itself: an operation in the wrong state, a missing field, a row that
// another station changed. The message is Spanish and names the data set or the field; `kind`
// lets the global handler and the table component tell the failures apart without matching text.
// Failures of the database arrive as plat::sql::SqlError and are passed on unchanged.
class DataSetError : public DatabaseError
{
public:
    enum class Kind {
        Closed,     // the data set is not open
        Empty,      // the operation needs a current row
        NotEditing, // a field is written outside edit, insert or key state
        ReadOnly,   // the data set or the field cannot be modified
        FieldNotFound,
        ParamNotFound,
        FieldTypeMismatch,
        RequiredField, // a required field is empty when posting
        RowChanged,    // the row changed or vanished on the server since it was read
        NoUpdateTable, // no table or key to write the row through
        BookmarkNotFound,
        InvalidOperation,
    };

    DataSetError(Kind kind, const QString &message)
        : DatabaseError(message)
        , m_kind(kind)
    {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace plat
