#pragma once

#include <QByteArray>
#include <QMetaType>

#include <vector>

namespace plat::sql {

// A list of numbers bound as one parameter of a statement, for a function of the database that
// takes a whole column of values at once (fnX(?) with one list per column). PostgreSQL receives
// a typed array (integer[] or double precision[]) in its binary form, which the server copies
// without reading text; SQLite, which has no arrays, receives the text of a JSON array
// ("[1,2.5,null]") that json_each reads, each number in the shortest text that reads back as the
// same double. Either way the values read back are exactly those appended.
class NumberArray
{
public:
    enum class Type { Integer, Double };

    NumberArray() = default;
    explicit NumberArray(Type type)
        : m_type(type)
    {}

    Type type() const { return m_type; }
    qsizetype size() const { return qsizetype(m_values.size()); }
    bool isNull(qsizetype i) const { return m_hasNull && m_nulls[size_t(i)]; }
    double value(qsizetype i) const { return m_values[size_t(i)]; }

    void reserve(qsizetype n);
    // An integer array takes whole values in the range of a 32-bit integer; a double array any
    // finite value (infinities and NaN, which the columns do not hold, go as 0).
    void append(double value);
    void appendNull();
    void clear();

    // PostgreSQL's binary form of the array, as its array_send writes it.
    QByteArray postgresBinary() const;
    // The JSON text of the array.
    QByteArray jsonText() const;

private:
    Type m_type = Type::Double;
    std::vector<double> m_values;
    std::vector<bool> m_nulls; // kept only once a null has been appended
    bool m_hasNull = false;
};

} // namespace plat::sql

Q_DECLARE_METATYPE(plat::sql::NumberArray)
