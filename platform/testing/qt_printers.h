// Included ahead of every test source: lets GoogleTest print Qt values readably in failures.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <ostream>

// These overloads sit in the global namespace beside Qt's types, where GoogleTest finds them by
// argument-dependent lookup.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// For a and b the join gives a", "b; the outer quotes and brackets then complete ["a", "b"].
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QTime &t, std::ostream *os)
{
    *os << t.toString(QStringLiteral("hh:mm:ss.zzz")).toStdString();
}
inline void PrintTo(const QDateTime &d, std::ostream *os)
{
    *os << d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}
// The type name tells apart values with equal text, such as int(1) and QString(1).
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << "(" << v.toString().toStdString() << ")";
}
