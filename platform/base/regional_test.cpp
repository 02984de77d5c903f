/*
 * Pins down how dates, times and numbers are written and read under fixed Spanish settings, mostly
 * by looping over tables of input and expected result. Formatting rows share one constant moment,
 * while the date-reading rows run under a set clock because short dates are completed from the
 * current year. Reading is tested for refusals too, as a false return or a ConversionError. Every
 * loop adds the failing row's input to the assertion message.
 */
#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"

#include <gtest/gtest.h>

using namespace plat;
using namespace plat::regional;

namespace {

// Day 5 and month 3 differ, so swapped codes show up, and every part is short enough to tell
// padded codes from unpadded ones: 42 ms must come out as "042".
const DateTime kSample = DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9, 42));

} // namespace

TEST(Regional, FormatDateTimeCodes)
{
    // In "hh:mm" a month would print 03, so "07:05" proves the minutes reading. Both "mar" in "ddd
    // d mmm" are right: martes and marzo shorten alike.
    const struct
    {
        const char *format;
        const char *expected;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"}, {"mm/dd/yyyy", "03/05/2024"},
        {"d/m/yy", "5/3/24"},         {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 07:05:09.042"},
        {"hh:mm", "07:05"}, // m after h is minutes
        {"h:nn:ss", "7:05:09"},       {"dddd, d 'de' mmmm 'de' yyyy", "martes, 5 de marzo de 2024"},
        {"ddd d mmm", "mar 5 mar"},   {"\"Hoy es\" dddd", "Hoy es martes"},
        {"c", "05/03/2024 7:05:09"},  {"hh:nn am/pm", "07:05 am"},
        {"yyyymmdd", "20240305"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.format), kSample),
                  QString::fromUtf8(c.expected))
            << c.format;
    // datePart() leaves midnight, which drops the time from the text.
    EXPECT_EQ(dateTimeToStr(kSample.datePart()), QStringLiteral("05/03/2024"));
    EXPECT_EQ(timeToStr(DateTime::encodeTime(18, 0, 0)), QStringLiteral("18:00:00"));
    EXPECT_EQ(longMonthName(9), QStringLiteral("septiembre"));
    EXPECT_EQ(longDayName(3), QStringLiteral("miércoles"));
}

TEST(Regional, ReadingDatesAndTimes)
{
    // The current year decides three rows: "24/12" becomes 2026, "75" is 49 years ahead and stays
    // 2075, while "76" would be 50 ahead and falls back to 1976.
    ScopedClock clock(DateTime::fromDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    const struct
    {
        const char *text;
        bool ok;
        QDate date;
    } dates[] = {
        {"5/3/2024", true, QDate(2024, 3, 5)},
        {"05-03-24", true, QDate(2024, 3, 5)},
        {"5.3.2024", true, QDate(2024, 3, 5)},
        {"1/1/75", true, QDate(2075, 1, 1)}, // two-digit years fall in 1976..2075
        {"1/1/76", true, QDate(1976, 1, 1)},
        {"24/12", true, QDate(2026, 12, 24)},
        {"31/2/2024", false, {}},
        {"5/3/2024 10:00", false, {}},
        {"abc", false, {}},
        {"", false, {}},
        {"1/1/1/1", false, {}},
    };
    for (const auto &d : dates) {
        // Declared inside the loop so that a date read from one row cannot satisfy the next.
        DateTime result;
        EXPECT_EQ(tryStrToDate(QString::fromUtf8(d.text), result), d.ok) << d.text;
        if (d.ok) {
            EXPECT_EQ(result.date(), d.date) << d.text;
        }
    }
    EXPECT_THROW(strToDate(QStringLiteral("32/1/2024")), ConversionError);

    EXPECT_EQ(strToTime(QStringLiteral("7:05")).time(), QTime(7, 5));
    // The fraction is a part of a second: ".5" is 500 ms, not 5.
    EXPECT_EQ(strToTime(QStringLiteral("07:05:09.5")).time(), QTime(7, 5, 9, 500));
    EXPECT_EQ(strToTime(QStringLiteral("7:05 pm")).time(), QTime(19, 5));
    EXPECT_THROW(strToTime(QStringLiteral("25:00")), ConversionError);
    EXPECT_THROW(strToTime(QStringLiteral("7:5a")), ConversionError);
    EXPECT_EQ(strToDateTime(QStringLiteral("5/3/2024 7:05:09")).toQDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9)));
}

TEST(Regional, NumbersUseCommaAsDecimalSeparator)
{
    EXPECT_EQ(floatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(floatToStr(0.1), QStringLiteral("0,1"));
    EXPECT_EQ(floatToStr(-2.25), QStringLiteral("-2,25"));
    EXPECT_EQ(floatToStr(1234567.89), QStringLiteral("1234567,89"));
    EXPECT_EQ(floatToStr(100), QStringLiteral("100"));
    EXPECT_EQ(floatToStr(0), QStringLiteral("0"));
    EXPECT_EQ(floatToStr(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(floatToStr(1.5e-6), QStringLiteral("1,5E-6"));
    // The double sum is 0.30000000000000004; 15 significant digits round the tail away.
    EXPECT_EQ(floatToStr(0.1 + 0.2), QStringLiteral("0,3"));

    EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral(" 2,25 ")), 2.25);
    EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral("-3")), -3.0);
    EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral("1,5E3")), 1500.0);
    // "1.5" is refused because "." is not the decimal separator here, rather than being read as
    // 15.
    for (const char *bad : {"1.5", "1,2,3", "", "abc", "1,5x"})
        EXPECT_THROW(strToFloat(QString::fromUtf8(bad)), ConversionError) << bad;
    EXPECT_EQ(strToInt(QStringLiteral(" 42 ")), 42);
    EXPECT_THROW(strToInt(QStringLiteral("4,2")), ConversionError);
}

TEST(Regional, FormatFloatPatterns)
{
    // Rounding comes before grouping and sign: 999.5 gains a digit and a separator, and -0.001
    // rounds to zero and loses its minus. A negative section supplies its own sign, hence "(5,00)"
    // without one.
    const struct
    {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.00", 2.675, "2,68"}, // half away from zero on the decimal value
        {"0.00", -2.675, "-2,68"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"#,##0", 999.5, "1.000"},
        {"000", 7, "007"},
        {"0.###", 1.5, "1,5"},
        {"#.##", 0, ""},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;-0.00;cero", 0, "cero"},
        {"'Total: '0.00 €", 3, "Total: 3,00 €"},
        {"0.0E+00", 12345, "1,2E+04"},
        {"0.00", -0.001, "0,00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
    EXPECT_DOUBLE_EQ(roundTo(2.675, 2), 2.68);
    // The double lies just short of -1.005, so rounding its binary value would give -1.00.
    EXPECT_DOUBLE_EQ(roundTo(-1.005, 2), -1.01);
    EXPECT_DOUBLE_EQ(roundTo(5.999, 2), 6.0);
}
