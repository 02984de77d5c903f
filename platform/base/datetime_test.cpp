/*
 * Pins the day count to known values and checks that conversions lose nothing down to the
 * millisecond. Many cases lie before the epoch, where the whole part is negative but the time
 * still counts forward, so a mistake in sign shows there first. The rest cover rounding at
 * midnight, arithmetic across days and rejected input.
 */
#include "base/datetime.h"
#include "base/errors.h"

#include <gtest/gtest.h>

using plat::DateTime;

namespace {

struct Known
{
    int y, m, d, hh, mm, ss, ms;
    double value;
};

// Values as the system counts them, the epoch and days before it included.
const Known kKnown[] = {
    {1899, 12, 30, 0, 0, 0, 0, 0.0},    {1899, 12, 31, 0, 0, 0, 0, 1.0},
    {1900, 1, 1, 0, 0, 0, 0, 2.0},      {1899, 12, 30, 12, 0, 0, 0, 0.5},
    {1899, 12, 30, 6, 0, 0, 0, 0.25},   {1899, 12, 29, 6, 0, 0, 0, -1.25},
    {1899, 12, 28, 18, 0, 0, 0, -2.75}, {1800, 1, 1, 0, 0, 0, 0, -36522.0},
    {2024, 3, 5, 0, 0, 0, 0, 45356.0},  {2024, 3, 5, 18, 0, 0, 0, 45356.75},
    {1, 1, 1, 0, 0, 0, 0, -693593.0},   {9999, 12, 31, 0, 0, 0, 0, 2958465.0},
};

} // namespace

TEST(DateTime, KnownValuesBothWays)
{
    for (const Known &k : kKnown) {
        // Names the table row in a failure message, as the checks below are shared by all rows.
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(k.y).arg(k.m).arg(k.d).toStdString());
        const QDate date(k.y, k.m, k.d);
        const QTime time(k.hh, k.mm, k.ss, k.ms);
        EXPECT_DOUBLE_EQ(DateTime::fromDateTime(date, time).value(), k.value);
        const DateTime dt(k.value);
        EXPECT_EQ(dt.date(), date);
        EXPECT_EQ(dt.time(), time);
    }
}

TEST(DateTime, RoundTripsThroughQDateTimeToTheMillisecond)
{
    // The second sample, one millisecond before midnight on a day before the epoch, would show any
    // rounding into the next day.
    const QDateTime samples[] = {
        QDateTime(QDate(2026, 12, 14), QTime(8, 49, 4, 123)),
        QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1850, 6, 1), QTime(0, 0, 0, 1)),
        QDateTime(QDate(2000, 2, 29), QTime(12, 30, 0)),
        QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)),
    };
    for (const QDateTime &sample : samples) {
        const DateTime dt = DateTime::fromQDateTime(sample);
        EXPECT_EQ(dt.toQDateTime(), sample) << sample.toString().toStdString();
    }
}

TEST(DateTime, TimeRoundingUpToMidnightGivesTheNextDay)
{
    // 1e-10 of a day is about 0.009 ms, well under half a millisecond, so the time rounds up to
    // 24:00.
    const DateTime almost(1.0 - 1e-10); // 30/12/1899 23:59:59.99999...
    EXPECT_EQ(almost.date(), QDate(1899, 12, 31));
    EXPECT_EQ(almost.time(), QTime(0, 0));
    // The whole part is -1 and the rounded fraction fills the day, so the day becomes 0, not -2.
    const DateTime beforeEpoch(-1.0 - (1.0 - 1e-10)); // 29/12/1899 23:59:59.9999...
    EXPECT_EQ(beforeEpoch.date(), QDate(1899, 12, 30));
    EXPECT_EQ(beforeEpoch.time(), QTime(0, 0));
}

TEST(DateTime, PartsAndArithmetic)
{
    const DateTime dt = DateTime::fromDateTime(QDate(1899, 12, 29), QTime(6, 0));
    // Before the epoch the parts do not add up to the value: -1 + 0.25 is -0.75, not -1.25.
    EXPECT_DOUBLE_EQ(dt.datePart().value(), -1.0);
    EXPECT_DOUBLE_EQ(dt.timePart().value(), 0.25);

    const DateTime late = DateTime::fromDateTime(QDate(2024, 12, 31), QTime(23, 59, 30));
    EXPECT_EQ(late.addSeconds(45).toQDateTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 15)));
    // Adding -7/24 to the raw value would give about -1.54, which reads as 13:00 on the 29th.
    EXPECT_EQ(DateTime(-1.25).addSeconds(-7 * 3600).toQDateTime(),
              QDateTime(QDate(1899, 12, 28), QTime(23, 0)));
    EXPECT_LT(DateTime(-1.25), DateTime(-1.0)); // earlier days compare lower by value
}

TEST(DateTime, ImpossibleDatesAndTimesAreConversionErrors)
{
    EXPECT_THROW(DateTime::encodeDate(2023, 2, 29), plat::ConversionError);
    EXPECT_THROW(DateTime::encodeDate(2024, 13, 1), plat::ConversionError);
    EXPECT_THROW(DateTime::encodeTime(24, 0, 0), plat::ConversionError);
    EXPECT_THROW(DateTime::fromQDateTime(QDateTime()), plat::ConversionError);
    // Five days before the 45356 of 5 March 2024 in the table, and a leap day, unlike the 2023
    // date rejected above.
    EXPECT_DOUBLE_EQ(DateTime::encodeDate(2024, 2, 29).value(), 45351.0);
    EXPECT_DOUBLE_EQ(DateTime::encodeTime(18, 0, 0).value(), 0.75);
}
