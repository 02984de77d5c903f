/*
 * Writes dates, times and numbers as Spanish text and reads them back. Numbers pass through a
 * Decimal of 15 significant digits, which is rounded and then laid out; roundTo() uses the same
 * steps, so computed and printed roundings agree. Date patterns are handled by formatDateTime(),
 * which calls itself for composite fields. The tryStrTo functions return false and leave `result`
 * untouched on bad input, and the strTo functions wrap them and throw a ConversionError instead.
 */
#include "regional.h"

#include "clock.h"
#include "errors.h"

#include <cmath>

namespace plat::regional {

namespace formatting {

const char16_t *const kLongMonths[] = {u"enero",      u"febrero", u"marzo",     u"abril",
                                       u"mayo",       u"junio",   u"julio",     u"agosto",
                                       u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const char16_t *const kShortMonths[] = {u"ene", u"feb", u"mar", u"abr", u"may", u"jun",
                                        u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"};
const char16_t *const kLongDays[] = {u"lunes",   u"martes", u"miércoles", u"jueves",
                                     u"viernes", u"sábado", u"domingo"};
const char16_t *const kShortDays[] = {u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb", u"dom"};

QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// `c` must be lower case, since only the text is lowered before comparing.
int runLength(const QString &text, int from, QChar c)
{
    int n = 0;
    while (from + n < text.size() && text.at(from + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithAt(const QString &text, int pos, QLatin1StringView word)
{
    return text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Decimal digits of a double as 15 significant digits, the way stored amounts are read: 2.675
// gives "2675" with the point after the first digit. Trailing zeros are dropped; zero gives "".
struct Decimal
{
    bool negative = false;
    QString digits; // significant digits, no leading or trailing zeros
    int point = 0;  // digits before the decimal point (may be negative or beyond digits)
};

// Zero, NaN and infinity all give empty digits, so a caller that must tell them apart tests the
// value first. Otherwise the value is 0.digits times ten to the power of point: 0.001 gives "1"
// with point -2.
Decimal toDecimal(double value)
{
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    // Fifteen significant digits hide the binary error of a double: 2.675 is stored slightly below
    // that, yet reads here as 2.67500000000000 and so rounds up to 2.68.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const int ePos = e.indexOf(u'e');
    QString mantissa = e.left(ePos);
    mantissa.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    while (mantissa.endsWith(u'0'))
        mantissa.chop(1);
    d.digits = mantissa;
    d.point = exponent + 1;
    return d;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
void roundDecimal(Decimal &d, int decimals)
{
    // How many leading digits survive: 2.675 with two decimals has point 1, so three digits stay
    // and the fourth, a 5, decides the rounding.
    const int keep = d.point + decimals;
    if (keep >= d.digits.size())
        return;
    // The value is below a tenth of the last place kept, as 0.001 is with one decimal (keep is
    // -1). When keep is 0 the first digit still decides: 0.05 becomes 0.1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(keep) >= u'5';
    d.digits.truncate(keep);
    if (up) {
        // Carries over nines: 9.99 with one decimal keeps "99", which becomes "00", gets a 1 in
        // front and moves the point, giving 10.
        int i = keep - 1;
        while (i >= 0 && d.digits.at(i) == u'9') {
            d.digits[i] = u'0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend(u'1');
            ++d.point;
        } else {
            d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
        }
    }
    // Removes zeros left by the cut or the carry, which keeps the rule of Decimal and lets empty
    // digits mean zero.
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
}

QString integerDigits(const Decimal &d)
{
    if (d.point <= 0 || d.digits.isEmpty())
        return QString();
    QString s = d.digits.left(d.point);
    while (s.size() < d.point)
        s.append(u'0');
    return s;
}

QString fractionDigits(const Decimal &d)
{
    if (d.digits.isEmpty())
        return QString();
    if (d.point >= d.digits.size())
        return QString();
    if (d.point >= 0)
        return d.digits.mid(d.point);
    // Adds the zeros between the point and the first digit: "1" with point -2 gives "001".
    return QString(-d.point, u'0') + d.digits;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Counts from the right, so 1234567 is split after the 1 and after the 4.
        if (i > 0 && (n - i) % 3 == 0)
            out.append(kThousandSeparator);
        out.append(digits.at(i));
    }
    return out;
}

// Cuts the pattern at semicolons outside quotes. The quotes stay, because formatSection() reads
// them again. The list has at least one section, even for an empty format.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

// Lays out absValue by one section: a first pass collects what the pattern asks for, then the
// digits are rounded and the text is built. Literal text before the first and after the last
// placeholder surrounds the number; what stands between them is not copied. absValue must not be
// negative, since the sign comes from withMinus alone.
QString formatSection(const QString &section, double absValue, bool withMinus)
{
    // First pass: what the pattern asks for.
    int intZeros = 0, intPlaceholders = 0, decimals = 0, minDecimals = 0, expDigits = 0;
    bool seenPoint = false, thousands = false, sawZeroInt = false;
    int firstPlaceholder = -1, lastPlaceholder = -1;
    QString expSign;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
            lastPlaceholder = i;
            if (seenPoint) {
                ++decimals;
                // The last 0 sets how many decimals must show: "0.0#" allows two and requires one.
                if (c == u'0')
                    minDecimals = decimals;
            } else {
                ++intPlaceholders;
                if (c == u'0')
                    sawZeroInt = true;
                // Counts every placeholder from the first 0 on, so "#,##0" requires one digit and
                // "0##" three.
                if (sawZeroInt)
                    ++intZeros;
            }
        } else if (c == u'.' && !seenPoint && expSign.isEmpty()) {
            seenPoint = true;
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
            lastPlaceholder = std::max(lastPlaceholder, i);
        } else if (c == u',' && !seenPoint) {
            thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                   (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            expSign = section.mid(i, 2);
            int j = i + 2;
            while (j < section.size() && section.at(j) == u'0') {
                ++expDigits;
                ++j;
            }
            lastPlaceholder = j - 1;
            i = j - 1;
        }
    }

    // Copies literal text without its quotes. An unquoted comma is dropped before the number,
    // where it asks for thousands, and kept after it.
    auto literal = [&](int from, int to) {
        QString out;
        QChar q;
        for (int i = from; i < to; ++i) {
            const QChar c = section.at(i);
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out.append(c);
            } else if (c == u'"' || c == u'\'') {
                q = c;
            } else if (c != u',' || from > lastPlaceholder) {
                out.append(c);
            }
        }
        return out;
    };

    if (firstPlaceholder < 0) // no digits at all: the section is a literal text
        return literal(0, section.size());

    Decimal d = toDecimal(absValue);
    int exponent = 0;
    // Moves the point so that as many digits precede it as the pattern has integer placeholders:
    // 12345 with "0.00E+00" has point 5, so the exponent is 4 and the number prints as "1,23E+04".
    // Zero skips this and keeps exponent 0.
    if (!expSign.isEmpty() && !d.digits.isEmpty()) {
        exponent = d.point - std::max(intPlaceholders, 1);
        d.point -= exponent;
    }
    roundDecimal(d, decimals);
    if (!expSign.isEmpty() && d.point > std::max(intPlaceholders, 1)) { // 9.99 rounded to 10.0
        ++exponent;
        --d.point;
    }

    QString intPart = integerDigits(d);
    // Padding comes before grouping, so that the added zeros are grouped as well.
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    if (thousands)
        intPart = groupThousands(intPart);
    QString fracPart = fractionDigits(d).left(decimals);
    // Fills up to all the decimals, then drops zeros down to the minimum: 1.5 with "0.0#" goes
    // from "5" to "50" and back to "5". With "0.##" a 2 ends with no fraction and so prints no
    // separator.
    while (fracPart.size() < decimals)
        fracPart.append(u'0');
    while (fracPart.size() > minDecimals && fracPart.endsWith(u'0'))
        fracPart.chop(1);

    QString number = intPart;
    if (!fracPart.isEmpty())
        number += kDecimalSeparator + fracPart;
    if (!expSign.isEmpty()) {
        QString e = QString::number(std::abs(exponent));
        while (e.size() < expDigits)
            e.prepend(u'0');
        number += expSign.at(0);
        if (exponent < 0)
            number += u'-';
        else if (expSign.at(1) == u'+')
            number += u'+';
        number += e;
    }
    // Tested after rounding, so -0.001 with "0.00" prints as zero without a minus.
    const bool isZero = d.digits.isEmpty();
    const QString sign = (withMinus && !isZero) ? QStringLiteral("-") : QString();
    // The sign stands next to the digits, inside the literal text: -5 with "(0)" gives "(-5)".
    return literal(0, firstPlaceholder) + sign + number +
           literal(lastPlaceholder + 1, section.size());
}

} // namespace formatting

QString shortDateFormat()
{
    return QStringLiteral("dd/mm/yyyy");
}
QString longTimeFormat()
{
    return QStringLiteral("h:nn:ss");
}

QString longMonthName(int month)
{
    // An invalid QDate reports month 0, which gives an empty name instead of an index before the
    // table.
    return (month >= 1 && month <= 12) ? QString::fromUtf16(formatting::kLongMonths[month - 1])
                                       : QString();
}

QString shortMonthName(int month)
{
    return (month >= 1 && month <= 12) ? QString::fromUtf16(formatting::kShortMonths[month - 1])
                                       : QString();
}

QString longDayName(int dayOfWeek)
{
    return (dayOfWeek >= 1 && dayOfWeek <= 7)
               ? QString::fromUtf16(formatting::kLongDays[dayOfWeek - 1])
               : QString();
}

QString shortDayName(int dayOfWeek)
{
    return (dayOfWeek >= 1 && dayOfWeek <= 7)
               ? QString::fromUtf16(formatting::kShortDays[dayOfWeek - 1])
               : QString();
}

// Walks the pattern once. Quoted text and am/pm marks are taken first, then runs of one field
// letter, whose length selects the form; other characters are copied. Composite fields such as c,
// t and ddddd call this function again with a fixed pattern.
QString formatDateTime(const QString &format, DateTime value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Searched over the whole pattern beforehand, because the hour can come before the mark that
    // decides how it prints.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    // Tells minutes from months: in "dd/mm hh:mm" the first mm is the month and the second the
    // minutes. Separators leave the flag set, and three or more letters are a month name in either
    // case.
    bool afterHour = false;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Must come before the switch, or the m of "am/pm" would be read as a month.
        if (formatting::startsWithAt(format, i, QLatin1StringView("am/pm"))) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (formatting::startsWithAt(format, i, QLatin1StringView("a/p"))) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const int n = formatting::runLength(format, i, lc);
        switch (lc.unicode()) {
        case u'c':
            out += formatDateTime(shortDateFormat(), value);
            // At midnight only the date is printed.
            if (value.timePart().value() != 0.0)
                out += u' ' + formatDateTime(longTimeFormat(), value);
            i += 1;
            continue;
        case u'd':
            // Three or four letters give the day's name, five the short date and more the long
            // date. Its 'de' is quoted because a bare d would be read as the day again.
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += formatting::pad(date.day(), 2);
            else if (n == 3)
                out += shortDayName(date.dayOfWeek());
            else if (n == 4)
                out += longDayName(date.dayOfWeek());
            else if (n == 5)
                out += formatDateTime(shortDateFormat(), value);
            else
                out += formatDateTime(QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"), value);
            i += n;
            afterHour = false;
            continue;
        case u'm':
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : formatting::pad(time.minute(), 2);
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += formatting::pad(date.month(), 2);
            } else if (n == 3) {
                out += shortMonthName(date.month());
            } else {
                out += longMonthName(date.month());
            }
            i += n;
            afterHour = false;
            continue;
        case u'y':
            out += n <= 2 ? formatting::pad(date.year() % 100, 2) : formatting::pad(date.year(), 4);
            i += n;
            afterHour = false;
            continue;
        case u'h': {
            int hour = time.hour();
            if (twelveHour) {
                // Hours 0 and 12 both print as 12, and 13 prints as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : formatting::pad(hour, 2);
            i += n;
            afterHour = true;
            continue;
        }
        case u'n':
            out += n == 1 ? QString::number(time.minute()) : formatting::pad(time.minute(), 2);
            i += n;
            afterHour = false;
            continue;
        case u's':
            out += n == 1 ? QString::number(time.second()) : formatting::pad(time.second(), 2);
            i += n;
            afterHour = false;
            continue;
        case u'z':
            out += n >= 3 ? formatting::pad(time.msec(), 3) : QString::number(time.msec());
            i += n;
            continue;
        case u't':
            out += formatDateTime(n == 1 ? QStringLiteral("h:nn") : longTimeFormat(), value);
            i += n;
            continue;
        case u'/':
            out += kDateSeparator;
            ++i;
            continue;
        case u':':
            out += kTimeSeparator;
            ++i;
            continue;
        default:
            out += c;
            ++i;
            continue;
        }
    }
    return out;
}

QString dateToStr(DateTime value)
{
    return formatDateTime(shortDateFormat(), value);
}
QString timeToStr(DateTime value)
{
    return formatDateTime(longTimeFormat(), value);
}
QString dateTimeToStr(DateTime value)
{
    return formatDateTime(QStringLiteral("c"), value);
}

// Reads day, month and an optional year, in that order; without a year the current one is used.
bool tryStrToDate(const QString &text, DateTime &result)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QStringList parts;
    QString current;
    for (QChar c : t) {
        if (c.isDigit()) {
            current.append(c);
        } else if (c == u'/' || c == u'-' || c == u'.') {
            parts.append(current);
            current.clear();
        } else {
            return false;
        }
    }
    parts.append(current);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // A doubled or trailing separator leaves an empty part, refused here. The limit of four digits
    // also keeps toInt() from overflowing.
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 4)
            return false;
    }
    const int day = parts.at(0).toInt();
    const int month = parts.at(1).toInt();
    const int currentYear = now().date().year();
    int year = currentYear;
    if (parts.size() == 3) {
        year = parts.at(2).toInt();
        // The number of digits typed decides, not the value: "24" is moved into a century, while
        // "0024" is the year 24.
        if (parts.at(2).size() <= 2) {
            // Picks the matching year in the hundred that start 50 years ago. If the current year
            // is 2024, base is 1974: 80 gives 1980, while 30 first gives 1930 and then 2030.
            const int base = currentYear - 50;
            year += base / 100 * 100;
            if (year < base)
                year += 100;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return false;
    result = DateTime::fromDate(date);
    return true;
}

bool tryStrToTime(const QString &text, DateTime &result)
{
    QString t = text.trimmed().toLower();
    int pm = -1;
    if (t.endsWith(QLatin1String("am")) || t.endsWith(QLatin1String("pm"))) {
        pm = t.endsWith(QLatin1String("pm")) ? 1 : 0;
        t.chop(2);
        t = t.trimmed();
    }
    if (t.isEmpty())
        return false;
    QString msecText;
    const int dot = t.indexOf(u'.');
    if (dot >= 0) {
        msecText = t.mid(dot + 1);
        t.truncate(dot);
    }
    const QStringList parts = t.split(u':');
    if (parts.size() > 3)
        return false;
    // Parts that are not typed stay 0, so "8" alone reads as 8:00:00.
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (p.isEmpty() || p.size() > 2)
            return false;
        for (QChar c : p) {
            if (!c.isDigit())
                return false;
        }
        values[i] = p.toInt();
    }
    int msec = 0;
    if (!msecText.isEmpty()) {
        // A fraction needs hours, minutes and seconds before it.
        if (parts.size() != 3 || msecText.size() > 3)
            return false;
        for (QChar c : msecText) {
            if (!c.isDigit())
                return false;
        }
        // Zeros are added on the right because the digits are a fraction: ".5" is 500 ms, not 5.
        msec = msecText.leftJustified(3, u'0').toInt();
    }
    int hour = values[0];
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 % 12 is 0, so 12 am becomes hour 0 and 12 pm hour 12, while 1 pm becomes 13.
        hour = (hour % 12) + (pm == 1 ? 12 : 0);
    }
    if (hour > 23 || values[1] > 59 || values[2] > 59)
        return false;
    result = DateTime::fromTime(QTime(hour, values[1], values[2], msec));
    return true;
}

bool tryStrToDateTime(const QString &text, DateTime &result)
{
    const QString t = text.trimmed();
    const int space = t.indexOf(u' ');
    if (space < 0) {
        if (tryStrToDate(t, result))
            return true;
        // The separator is required because tryStrToTime() alone would take a bare number such as
        // "8" for an hour.
        return t.contains(kTimeSeparator) && tryStrToTime(t, result);
    }
    DateTime date, time;
    // Only the first space divides the text, so a space before am or pm stays with the time.
    if (!tryStrToDate(t.left(space), date) || !tryStrToTime(t.mid(space + 1), time))
        return false;
    result = DateTime::fromDateTime(date.date(), time.time());
    return true;
}

DateTime strToDate(const QString &text)
{
    DateTime result;
    if (!tryStrToDate(text, result))
        throw ConversionError(QStringLiteral("'%1' no es una fecha válida").arg(text));
    return result;
}

DateTime strToTime(const QString &text)
{
    DateTime result;
    if (!tryStrToTime(text, result))
        throw ConversionError(QStringLiteral("'%1' no es una hora válida").arg(text));
    return result;
}

DateTime strToDateTime(const QString &text)
{
    DateTime result;
    if (!tryStrToDateTime(text, result))
        throw ConversionError(QStringLiteral("'%1' no es una fecha y hora válidas").arg(text));
    return result;
}

QString floatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    formatting::Decimal d = formatting::toDecimal(value);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    // More than 15 integer digits, or a magnitude below 0.00001, switch to exponent form: 0.000005
    // has digits "5" and point -5, so it prints as "5E-6".
    if (d.point > 15 || magnitude < 0.00001) {
        QString mantissa = d.digits.left(1);
        if (d.digits.size() > 1)
            mantissa += kDecimalSeparator + d.digits.mid(1);
        return sign + mantissa + u'E' + QString::number(d.point - 1);
    }
    QString intPart = formatting::integerDigits(d);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    const QString frac = formatting::fractionDigits(d);
    return sign + intPart + (frac.isEmpty() ? QString() : kDecimalSeparator + frac);
}

bool tryStrToFloat(const QString &text, double &result)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The C locale reads "."; a "." in the text is not ours, so it is refused, as is a second ",".
    if (t.contains(u'.') || t.count(kDecimalSeparator) > 1)
        return false;
    t.replace(kDecimalSeparator, u'.');
    for (QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            return false;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

double strToFloat(const QString &text)
{
    double result = 0;
    if (!tryStrToFloat(text, result))
        throw ConversionError(QStringLiteral("'%1' no es un valor numérico válido").arg(text));
    return result;
}

bool tryStrToInt(const QString &text, qint64 &result)
{
    const QString t = text.trimmed();
    bool ok = false;
    // A leading $ marks hexadecimal: "$1F" is 31. A number beyond 64 bits clears `ok` and is
    // refused.
    const qint64 v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    result = v;
    return true;
}

qint64 strToInt(const QString &text)
{
    qint64 result = 0;
    if (!tryStrToInt(text, result))
        throw ConversionError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
    return result;
}

QString formatFloat(const QString &format, double value)
{
    // Must come before any pattern is applied, since toDecimal() would turn NaN and infinity into
    // zero.
    if (!std::isfinite(value))
        return floatToStr(value);
    if (format.isEmpty())
        return floatToStr(value);
    const QStringList sections = formatting::splitSections(format);
    const double absValue = std::fabs(value);
    // The second section gets no minus and has to bring its own sign: -5 with "0;(0)" gives "(5)".
    // If it is empty, the first section is used with a minus.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return formatting::formatSection(sections.at(1), absValue, false);
    if (sections.size() >= 3 && !sections.at(2).isEmpty()) {
        // The zero section applies to values that the first section would print as zero.
        const QString positive = formatting::formatSection(sections.at(0), absValue, false);
        // Judged by the digits printed, so 0.001 with "0.00;;-" shows the third section as well.
        bool allZero = true;
        for (QChar c : positive) {
            if (c.isDigit() && c != u'0')
                allZero = false;
        }
        if (value == 0.0 || allZero)
            return formatting::formatSection(sections.at(2), 0.0, false);
    }
    return formatting::formatSection(sections.at(0), absValue, value < 0);
}

double roundTo(double value, int decimals)
{
    formatting::Decimal d = formatting::toDecimal(value);
    formatting::roundDecimal(d, decimals);
    // Also covers a negative value that rounds away, so the result is a plain zero and not -0.0.
    if (d.digits.isEmpty())
        return 0.0;
    // Spells the Decimal as 0.digits with its exponent: 2.675 with two decimals becomes "0.268e1",
    // read back as 2.68. This avoids the binary error of scaling by powers of ten.
    QString text = d.negative ? QStringLiteral("-0.") : QStringLiteral("0.");
    text += d.digits + u'e' + QString::number(d.point);
    return text.toDouble();
}

} // namespace plat::regional
