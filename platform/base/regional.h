#pragma once

#include "datetime.h"

#include <QString>
#include <QStringList>

// The system's fixed Spanish regional settings, never the machine's locale: decimal ",",
// thousands ".", short date dd/mm/yyyy, long time h:nn:ss and Spanish month and day names.
// Format texts use the codes of the system's stored formats: d, m, y for the date, h, n, s, z for
// the time (m right after h is minutes), quoted literals, '/' and ':' as the separators.
namespace plat::regional {

inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandSeparator = u'.';
inline constexpr QChar kDateSeparator = u'/';
inline constexpr QChar kTimeSeparator = u':';

QString shortDateFormat();           // "dd/mm/yyyy"
QString longTimeFormat();            // "h:nn:ss"
QString longMonthName(int month);    // 1..12: "enero"
QString shortMonthName(int month);   // 1..12: "ene"
QString longDayName(int dayOfWeek);  // 1 Monday .. 7 Sunday: "lunes"
QString shortDayName(int dayOfWeek); // "lun"

QString formatDateTime(const QString &format, DateTime value);
QString dateToStr(DateTime value);     // 05/03/2024
QString timeToStr(DateTime value);     // 7:05:09
QString dateTimeToStr(DateTime value); // date, and the time when it is not midnight

// Reading typed dates and times: day, month and year in that order, separated by "/", "-" or ".";
// a two-digit year falls within 50 years of the current one; a missing year is the current one.
bool tryStrToDate(const QString &text, DateTime &result);
bool tryStrToTime(const QString &text, DateTime &result);
bool tryStrToDateTime(const QString &text, DateTime &result);
DateTime strToDate(const QString &text); // ConversionError when not a date
DateTime strToTime(const QString &text);
DateTime strToDateTime(const QString &text);

// Numbers: the general format with 15 significant digits and "," as the decimal separator.
QString floatToStr(double value);
bool tryStrToFloat(const QString &text, double &result);
double strToFloat(const QString &text); // ConversionError
bool tryStrToInt(const QString &text, qint64 &result);
qint64 strToInt(const QString &text); // ConversionError

// Numeric patterns: "0" digit, "#" optional digit, "." decimal point, "," thousands grouping,
// "E+"/"E-" exponent, quoted literals, up to three ";"-separated sections (positive, negative,
// zero). Rounds half away from zero.
QString formatFloat(const QString &format, double value);

// Rounds half away from zero to the given number of decimals, exact for decimal inputs such as
// 2.675 (which a double holds as 2.67499999...).
double roundTo(double value, int decimals);

} // namespace plat::regional
