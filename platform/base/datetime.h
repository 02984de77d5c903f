#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>

namespace plat {

// A date and time of day as the system counts it: days since 30 December 1899 as the integral
// part, the time of day as the fraction. Before the epoch the integral part is negative and the
// fraction still counts forward from midnight: -1.25 is 29 December 1899 at 06:00.
// Conversions round to the millisecond; a time that rounds up to 24:00 becomes the next midnight.
class DateTime
{
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double value)
        : m_value(value)
    {}

    static DateTime fromDate(const QDate &date);
    static DateTime fromTime(const QTime &time);
    static DateTime fromDateTime(const QDate &date, const QTime &time);
    static DateTime fromQDateTime(const QDateTime &dateTime);
    // Throws ConversionError for an impossible date or time.
    static DateTime encodeDate(int year, int month, int day);
    static DateTime encodeTime(int hour, int minute, int second, int msec = 0);

    constexpr double value() const { return m_value; }
    QDate date() const;
    QTime time() const;
    QDateTime toQDateTime() const;

    DateTime datePart() const;
    DateTime timePart() const;
    int dayOfWeek() const { return date().dayOfWeek(); }

    DateTime addDays(double days) const { return DateTime(m_value + days); }
    DateTime addSeconds(double seconds) const;

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_value == b.m_value; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.m_value <=> b.m_value; }

private:
    // Whole days and milliseconds of the day after rounding to the millisecond.
    void split(qint64 &days, qint64 &msecOfDay) const;

    double m_value = 0.0;
};

inline constexpr qint64 kMsecPerDay = 86'400'000;

} // namespace plat

Q_DECLARE_METATYPE(plat::DateTime)
