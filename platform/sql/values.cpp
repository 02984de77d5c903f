/*
 * Converts between date-time values and their text, and reads declared column types into SQL
 * Server's terms. Both parseDateTimeText overloads go to one template, so UTF-16 text and byte
 * text obey the same rules, and dateTimeText writes the fixed 23-character form that
 * looksLikeStoredDateTime recognises. The type functions rest on findSqlServerType: parseSqlType
 * normalises a declaration, and the two lookups after it answer from a type name. No function
 * keeps state between calls.
 */
#include "values.h"

#include "sqlserver_types.h"

#include <QDateTime>

namespace plat::sql {

namespace values {

char16_t at(QStringView text, qsizetype i)
{
    return text.at(i).unicode();
}

char16_t at(QLatin1StringView text, qsizetype i)
{
    // Goes through unsigned char because plain char may be signed: byte 0xE9 would otherwise widen
    // to 0xFFE9 instead of 0x00E9.
    return char16_t(static_cast<unsigned char>(text.at(i).toLatin1()));
}

// Only ever clears ok, never sets it, so a caller can read several fields in a row and test once.
// Running past the end of the text counts as a failure too.
template <typename Text> int digits(Text text, qsizetype from, qsizetype count, bool &ok)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || !QChar(at(text, i)).isDigit()) {
            ok = false;
            return 0;
        }
        v = v * 10 + (at(text, i) - u'0');
    }
    return v;
}

// The reading of parseDateTimeText, for a text in UTF-16 or in bytes as SQLite gives it.
template <typename Text> bool parseDateTime(Text text, DateTime &value)
{
    text = text.trimmed();
    bool ok = true;
    // The length test must come first, since it keeps the reads at 4 and 7 inside the text.
    if (text.size() < 10 || at(text, 4) != u'-' || at(text, 7) != u'-')
        return false;
    const int year = digits(text, 0, 4, ok);
    const int month = digits(text, 5, 2, ok);
    const int day = digits(text, 8, 2, ok);
    if (!ok)
        return false;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (text.size() > 10) {
        // After the date, at least "hh:mm" must follow, so lengths 11 to 15 are refused before
        // position 13 is read.
        if ((at(text, 10) != u' ' && at(text, 10) != u'T') || text.size() < 16 ||
            at(text, 13) != u':')
            return false;
        hour = digits(text, 11, 2, ok);
        minute = digits(text, 14, 2, ok);
        if (text.size() > 16) {
            if (text.size() < 19 || at(text, 16) != u':')
                return false;
            second = digits(text, 17, 2, ok);
            if (text.size() > 19) {
                if (at(text, 19) != u'.' || text.size() == 20)
                    return false;
                // Fractions beyond milliseconds (PostgreSQL may give microseconds) are rounded.
                double f = 0, scale = 0.1;
                for (qsizetype i = 20; i < text.size(); ++i) {
                    if (!QChar(at(text, i)).isDigit())
                        return false;
                    f += (at(text, i) - u'0') * scale;
                    scale /= 10;
                }
                msec = int(f * 1000 + 0.5);
                // Rounding can reach 1000: ".9996" gives 999.6 + 0.5, cut to 1000, which QTime
                // refuses. It is held at 999 rather than carried into the seconds.
                if (msec > 999)
                    msec = 999;
            }
        }
    }
    if (!ok)
        return false;
    // The fields are only known to be digits so far; this refuses days such as 2023-02-30 and
    // hours such as 24. value is written only after every check has passed.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return false;
    value = DateTime::fromDateTime(date, time);
    return true;
}

} // namespace values

QString dateTimeText(DateTime value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(),
                  d.day(), t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buffer);
}

bool parseDateTimeText(QStringView text, DateTime &value)
{
    return values::parseDateTime(text, value);
}

bool parseDateTimeText(QLatin1StringView text, DateTime &value)
{
    return values::parseDateTime(text, value);
}

bool looksLikeStoredDateTime(QStringView text)
{
    if (text.size() != 23)
        return false;
    // Each d stands for one digit and the other characters for themselves. Only the shape is
    // tested here; ranges are checked when the text is parsed.
    static const char pattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    for (int i = 0; i < 23; ++i) {
        const char p = pattern[i];
        const QChar c = text.at(i);
        if (p == 'd' ? !c.isDigit() : c != QLatin1Char(p))
            return false;
    }
    return true;
}

bool dateTimeOf(const QVariant &value, DateTime &result)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        result = DateTime::fromDateTime(value.toDateTime().date(), value.toDateTime().time());
        return true;
    case QMetaType::QDate:
        result = DateTime::fromDate(value.toDate());
        return true;
    case QMetaType::QTime:
        result = DateTime::fromTime(value.toTime());
        return true;
    default:
        // DateTime is not a built-in Qt type and has no constant id for a case label, so it is
        // compared by meta type. Other values, null ones included, leave result untouched.
        if (value.metaType() == QMetaType::fromType<DateTime>()) {
            result = value.value<DateTime>();
            return true;
        }
        return false;
    }
}

void parseSqlType(const QString &declared, ColumnDefinition &column)
{
    const QString text = declared.simplified();
    const int open = text.indexOf(u'(');
    QString name = (open < 0 ? text : text.left(open)).trimmed().toLower();
    // Words after the type name (COLLATE, PRIMARY KEY, AUTOINCREMENT) are not part of it.
    const int blank = name.indexOf(u' ');
    if (blank >= 0)
        name.truncate(blank);
    if (name == QLatin1String("integer"))
        name = QStringLiteral("int");
    else if (name == QLatin1String("numeric"))
        name = QStringLiteral("decimal");
    column.type = name;
    // Cleared first, so a reused column keeps no size from an earlier declaration.
    column.length = column.precision = column.scale = 0;
    const SqlServerType *type = findSqlServerType(name);
    if (open < 0 && type && type->allowsMax) {
        column.length = -1; // written without a length only for (MAX), which SQLite cannot spell
    } else if (open >= 0) {
        const int close = text.indexOf(u')', open);
        const QStringList args = text.mid(open + 1, close - open - 1).split(u',');
        if (args.value(0).trimmed().compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) {
            column.length = -1;
        } else if (type && type->family == TypeFamily::Decimal) {
            // "decimal(28, 8)" gives precision 28 and scale 8. A missing argument reads as an
            // empty string and so as 0: "decimal(10)" has scale 0.
            column.precision = args.value(0).trimmed().toInt();
            column.scale = args.value(1).trimmed().toInt();
        } else {
            column.length = args.value(0).trimmed().toInt();
        }
    }
}

QMetaType metaTypeOfSqlType(const QString &type)
{
    if (const SqlServerType *known = findSqlServerType(type))
        return metaTypeOf(*known);
    // Declarations of tables that SQLite made itself.
    if (type == QLatin1String("double"))
        return QMetaType::fromType<double>();
    if (type == QLatin1String("blob"))
        return QMetaType::fromType<QByteArray>();
    // An invalid meta type tells the caller that the name is unknown.
    return QMetaType();
}

bool isTextSqlType(const QString &type)
{
    const SqlServerType *known = findSqlServerType(type);
    return known && known->family == TypeFamily::Text;
}

} // namespace plat::sql
