/*
 * Converts between Qt's dates and times and a double counting days from the epoch. date(), time(),
 * the two parts and addSeconds read the value through split, which rounds to the millisecond;
 * encode joins days and milliseconds again. Invalid input throws ConversionError, except an
 * invalid time given to fromDateTime, which counts as midnight.
 */
#include "datetime.h"

#include "errors.h"

#include <cmath>

namespace plat {

namespace datetime {

// Julian day of 30 December 1899. A number, not a QDate, so that values built during static
// initialisation in other files are right too.
constexpr qint64 kEpochJulianDay = 2415019;

double encode(qint64 days, qint64 msecOfDay)
{
    const double fraction = double(msecOfDay) / double(kMsecPerDay);
    // Before the epoch the fraction is subtracted, to move away from zero: day -1 at 06:00 is -1 -
    // 0.25 = -1.25, where adding would give -0.75.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

} // namespace datetime

void DateTime::split(qint64 &days, qint64 &msecOfDay) const
{
    // Truncation goes toward zero, so -1.25 gives day -1 and, from the absolute remainder 0.25,
    // 21,600,000 ms or 06:00. Rounding down would give day -2.
    const double whole = std::trunc(m_value);
    days = qint64(whole);
    msecOfDay = qint64(std::llround(std::fabs(m_value - whole) * double(kMsecPerDay)));
    if (msecOfDay >= kMsecPerDay) {
        msecOfDay -= kMsecPerDay;
        // The time rounded up to 24:00: the next day's midnight, before the epoch as after it,
        // since the fraction always counts forward from the day's midnight.
        days += 1;
    }
}

DateTime DateTime::fromDate(const QDate &date)
{
    if (!date.isValid())
        throw ConversionError(QStringLiteral("Fecha no válida"));
    return DateTime(double(date.toJulianDay() - datetime::kEpochJulianDay));
}

DateTime DateTime::fromTime(const QTime &time)
{
    if (!time.isValid())
        throw ConversionError(QStringLiteral("Hora no válida"));
    return DateTime(double(time.msecsSinceStartOfDay()) / double(kMsecPerDay));
}

DateTime DateTime::fromDateTime(const QDate &date, const QTime &time)
{
    const qint64 days = qint64(fromDate(date).value());
    const QTime t = time.isValid() ? time : QTime(0, 0);
    return DateTime(datetime::encode(days, t.msecsSinceStartOfDay()));
}

DateTime DateTime::fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        throw ConversionError(QStringLiteral("Fecha y hora no válidas"));
    return fromDateTime(dateTime.date(), dateTime.time());
}

DateTime DateTime::encodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate itself accepts years below 1 and above 9999, so the range needs its own test.
    if (!date.isValid() || year < 1 || year > 9999) {
        throw ConversionError(
            QStringLiteral("La fecha %1/%2/%3 no es válida").arg(day).arg(month).arg(year));
    }
    return fromDate(date);
}

DateTime DateTime::encodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999) {
        throw ConversionError(QStringLiteral("La hora %1:%2:%3 no es válida")
                                  .arg(hour)
                                  .arg(minute, 2, 10, QLatin1Char('0'))
                                  .arg(second, 2, 10, QLatin1Char('0')));
    }
    return fromTime(QTime(hour, minute, second, msec));
}

QDate DateTime::date() const
{
    qint64 days = 0, msec = 0;
    split(days, msec);
    return QDate::fromJulianDay(datetime::kEpochJulianDay + days);
}

QTime DateTime::time() const
{
    qint64 days = 0, msec = 0;
    split(days, msec);
    return QTime::fromMSecsSinceStartOfDay(int(msec));
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime(date(), time());
}

DateTime DateTime::datePart() const
{
    qint64 days = 0, msec = 0;
    split(days, msec);
    // Taken from split rather than by truncating, so that a time rounding up to 24:00 gives the
    // same day as date().
    return DateTime(double(days));
}

DateTime DateTime::timePart() const
{
    qint64 days = 0, msec = 0;
    split(days, msec);
    return DateTime(double(msec) / double(kMsecPerDay));
}

DateTime DateTime::addSeconds(double seconds) const
{
    qint64 days = 0, msec = 0;
    split(days, msec);
    // The sum is done on a plain count of milliseconds, because the raw value does not run evenly
    // with time before the epoch.
    const qint64 total = days * kMsecPerDay + msec + qint64(std::llround(seconds * 1000.0));
    // Division rounded down, so the remainder is never negative. For -1.25 less seven hours the
    // total is -90,000,000 ms; newDays is -2 and 82,800,000 ms remain, which is 23:00.
    const qint64 newDays =
        total >= 0 ? total / kMsecPerDay : -((-total + kMsecPerDay - 1) / kMsecPerDay);
    return DateTime(datetime::encode(newDays, total - newDays * kMsecPerDay));
}

} // namespace plat
