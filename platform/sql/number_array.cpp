/*
 * Collects numbers and nulls in memory and serializes them as a binary array or as JSON text. Both
 * writers walk the parallel vectors m_values and m_nulls and ask isNull first, because a null
 * holds a placeholder 0 in m_values. The type set at construction decides both what append stores
 * and how each element is written.
 */
#include "number_array.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

namespace plat::sql {

namespace number_array {

// The element types of PostgreSQL's catalog (pg_type): int4 and float8.
constexpr quint32 kInt4Oid = 23;
constexpr quint32 kFloat8Oid = 701;

// Moves the caller's pointer past the four bytes written, so successive calls lay out consecutive
// fields.
void put32(char *&at, quint32 value)
{
    qToBigEndian(value, at);
    at += 4;
}

} // namespace number_array

void NumberArray::reserve(qsizetype n)
{
    m_values.reserve(size_t(n));
    if (m_hasNull)
        m_nulls.reserve(size_t(n));
}

void NumberArray::append(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Drops the fraction toward zero: 2.9 is kept as 2 and -2.9 as -2.
    if (m_type == Type::Integer)
        value = std::trunc(value);
    m_values.push_back(value);
    if (m_hasNull)
        m_nulls.push_back(false);
}

void NumberArray::appendNull()
{
    // The first null backfills a false for each earlier value, so the indexes of both vectors
    // match: after two numbers, m_nulls becomes {false, false, true}.
    if (!m_hasNull) {
        m_hasNull = true;
        m_nulls.assign(m_values.size(), false);
    }
    m_values.push_back(0);
    m_nulls.push_back(true);
}

void NumberArray::clear()
{
    m_values.clear();
    m_nulls.clear();
    m_hasNull = false;
}

QByteArray NumberArray::postgresBinary() const
{
    using namespace number_array;
    const bool integer = m_type == Type::Integer;
    const qsizetype width = integer ? 4 : 8;
    const qsizetype n = size();
    // Header: dimensions, has-nulls flag, element type; then size and lower bound of the one
    // dimension (none for an empty array); then each element's length (-1 for null) and bytes.
    qsizetype bytes = 12 + (n > 0 ? 8 : 0) + n * 4;
    // The buffer starts uninitialized, so this sum must equal what the writes below produce:
    // integers {7, null} take 12 + 8 + 8 + 4 = 32 bytes.
    for (qsizetype i = 0; i < n; ++i)
        bytes += isNull(i) ? 0 : width;
    QByteArray out(bytes, Qt::Uninitialized);
    char *at = out.data();
    put32(at, n > 0 ? 1 : 0);
    put32(at, m_hasNull ? 1 : 0);
    put32(at, integer ? kInt4Oid : kFloat8Oid);
    if (n > 0) {
        put32(at, quint32(n));
        put32(at, 1);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (isNull(i)) {
            put32(at, quint32(-1));
            continue;
        }
        put32(at, quint32(width));
        if (integer) {
            // Goes through qint32 because converting a negative double straight to unsigned is
            // undefined.
            put32(at, quint32(qint32(m_values[size_t(i)])));
        } else {
            quint64 raw;
            std::memcpy(&raw, &m_values[size_t(i)], sizeof raw);
            qToBigEndian(raw, at);
            at += 8;
        }
    }
    return out;
}

QByteArray NumberArray::jsonText() const
{
    QByteArray out;
    out.reserve(2 + size() * 12);
    out += '[';
    char buffer[32];
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0)
            out += ',';
        if (isNull(i)) {
            out += "null";
            continue;
        }
        const double v = m_values[size_t(i)];
        // The qint64 conversion keeps 100000 as plain digits, where the shortest double form is
        // 1e+05.
        const auto r = m_type == Type::Integer
                           ? std::to_chars(buffer, buffer + sizeof buffer, qint64(v))
                           : std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, r.ptr - buffer);
    }
    out += ']';
    return out;
}

} // namespace plat::sql
