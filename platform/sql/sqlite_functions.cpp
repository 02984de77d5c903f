// SQL Server's functions and collations for SQLite. Date-times are TEXT "yyyy-MM-dd hh:mm:ss.zzz";
// the functions that take one also read "yyyy-MM-dd" and "yyyy-MM-dd hh:mm[:ss[.f]]" (with a
// blank or a "T"), give NULL for NULL or an unreadable date, and always write the full form.
#include "sqlite_functions.h"

#include "like_pattern.h"
#include "sql_error.h"
#include "sqlserver_types.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sql {

namespace sqlite_functions {

// ---------------------------------------------------------------------------------------------
// Folding

// The blocks that hold the accented Latin letters: Latin-1 Supplement to Latin Extended-B, and
// Latin Extended Additional.
constexpr char32_t kLatinFirst = 0xC0;
constexpr char32_t kLatinLast = 0x24F;
constexpr char32_t kLatinMoreFirst = 0x1E00;
constexpr char32_t kLatinMoreLast = 0x1EFF;

struct FoldTable
{
    std::array<char32_t, kLatinLast - kLatinFirst + 1> latin{};
    std::array<char32_t, kLatinMoreLast - kLatinMoreFirst + 1> latinMore{};
};

// The plain lower-case letter when `c` decomposes canonically into a basic Latin letter and
// combining marks only ('Á', 'ñ', 'ǖ'); otherwise the simple lower case ('Æ' → 'æ', 'ø' stays).
// These are exactly the letters that the root collation at primary strength equals to a plain
// letter, so LIKE and charindex agree with the CI_AI collation.
char32_t foldByDecomposition(const UNormalizer2 *nfd, char32_t c)
{
    const auto lower = char32_t(u_tolower(UChar32(c)));
    if (!nfd)
        return lower;
    UChar parts[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unorm2_getDecomposition(nfd, UChar32(c), parts, 16, &status);
    if (U_FAILURE(status) || length < 2)
        return lower;
    const UChar base = parts[0];
    if (!((base >= 'A' && base <= 'Z') || (base >= 'a' && base <= 'z')))
        return lower;
    for (int32_t i = 1; i < length; ++i) {
        if (u_charType(parts[i]) != U_NON_SPACING_MARK)
            return lower;
    }
    return char32_t(u_tolower(base));
}

const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable t;
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
        if (U_FAILURE(status))
            nfd = nullptr;
        for (char32_t c = kLatinFirst; c <= kLatinLast; ++c)
            t.latin[c - kLatinFirst] = foldByDecomposition(nfd, c);
        for (char32_t c = kLatinMoreFirst; c <= kLatinMoreLast; ++c)
            t.latinMore[c - kLatinMoreFirst] = foldByDecomposition(nfd, c);
        return t;
    }();
    return table;
}

} // namespace sqlite_functions

char32_t foldCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    const sqlite_functions::FoldTable &table = sqlite_functions::foldTable();
    if (c >= sqlite_functions::kLatinFirst && c <= sqlite_functions::kLatinLast)
        return table.latin[c - sqlite_functions::kLatinFirst];
    if (c >= sqlite_functions::kLatinMoreFirst && c <= sqlite_functions::kLatinMoreLast)
        return table.latinMore[c - sqlite_functions::kLatinMoreFirst];
    return char32_t(u_tolower(UChar32(c)));
}

std::pair<QString, QString> accentFoldTranslation()
{
    QString from;
    QString to;
    auto add = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) {
            const char32_t folded = foldCharacter(c);
            if (folded != char32_t(u_tolower(UChar32(c)))) {
                from.append(QChar(char16_t(c)));
                to.append(QChar(char16_t(folded)));
            }
        }
    };
    add(sqlite_functions::kLatinFirst, sqlite_functions::kLatinLast);
    add(sqlite_functions::kLatinMoreFirst, sqlite_functions::kLatinMoreLast);
    return {from, to};
}

std::vector<std::pair<char32_t, char32_t>> decompositionFoldRanges()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    std::vector<std::pair<char32_t, char32_t>> ranges;
    if (U_FAILURE(status))
        return ranges;
    auto passes = [&](char32_t c) {
        if (u_getCombiningClass(UChar32(c)) != 0 || (c >= 0x300 && c <= 0x36F))
            return false;
        // The full lower case, as the engine's lower() gives it: 'İ' becomes two characters.
        UChar one[2];
        int32_t oneLength = 0;
        U16_APPEND_UNSAFE(one, oneLength, UChar32(c));
        UChar lower[8];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t lowerLength = u_strToLower(lower, 8, one, oneLength, "", &error);
        if (U_FAILURE(error) || lowerLength != oneLength)
            return false;
        UChar32 lowered = 0;
        U16_GET_UNSAFE(lower, 0, lowered);
        if (lowered != u_tolower(UChar32(c)))
            return false;
        UChar parts[16];
        error = U_ZERO_ERROR;
        const int32_t length = unorm2_getDecomposition(nfd, UChar32(c), parts, 16, &error);
        if (U_FAILURE(error) || length < 0)
            return char32_t(u_tolower(UChar32(c))) == c; // decomposes into itself
        if (length < 2 || parts[0] >= 0x80)
            return false;
        for (int32_t k = 1; k < length; ++k) {
            if (parts[k] < 0x300 || parts[k] > 0x36F)
                return false;
        }
        const auto base = char32_t(parts[0] >= 'A' && parts[0] <= 'Z' ? parts[0] + 32 : parts[0]);
        return foldCharacter(c) == base && foldCharacter(char32_t(u_tolower(UChar32(c)))) == base;
    };
    const std::pair<char32_t, char32_t> blocks[] = {
        {0x80, sqlite_functions::kLatinLast},
        {sqlite_functions::kLatinMoreFirst, sqlite_functions::kLatinMoreLast},
        {0x2000, 0x206F},
        {0x20A0, 0x20BF}};
    for (const auto &[first, last] : blocks) {
        for (char32_t c = first; c <= last; ++c) {
            if (!passes(c))
                continue;
            if (!ranges.empty() && ranges.back().second + 1 == c)
                ranges.back().second = c;
            else
                ranges.emplace_back(c, c);
        }
    }
    return ranges;
}

namespace sqlite_functions {

// ---------------------------------------------------------------------------------------------
// Text

// Decodes UTF-8; a malformed byte stands for U+FFFD and decoding goes on after it.
std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const int extra = lead >= 0xF5   ? -1
                          : lead >= 0xF0 ? 3
                          : lead >= 0xE0 ? 2
                          : lead >= 0xC2 ? 1
                                         : -1;
        bool valid = extra > 0;
        char32_t c = valid ? char32_t(lead & (0x3F >> extra)) : 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + size_t(k) >= n || (p[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::u32string foldText(std::string_view text)
{
    std::u32string chars = decodeUtf8(text);
    for (char32_t &c : chars)
        c = foldCharacter(c);
    return chars;
}

bool isLeadByte(char b)
{
    return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
}

size_t countChars(std::string_view text)
{
    size_t count = 0;
    for (char b : text)
        count += isLeadByte(b) ? 1 : 0;
    return count;
}

// The byte offset where character number `chars` (0-based) starts; the size when the text is
// shorter.
size_t byteOffsetOfChar(std::string_view text, size_t chars)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isLeadByte(text[i])) {
            if (seen == chars)
                return i;
            ++seen;
        }
    }
    return text.size();
}

std::string_view withoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view withoutBlanksAround(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A value as text: numbers give their text form, as SQL Server converts them.
std::string_view textOf(sqlite3_value *value)
{
    const unsigned char *text = sqlite3_value_text(value);
    if (!text)
        return {};
    return {reinterpret_cast<const char *>(text), size_t(sqlite3_value_bytes(value))};
}

bool isNull(sqlite3_value *value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

void resultText(sqlite3_context *ctx, std::string_view text)
{
    sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultError(sqlite3_context *ctx, const std::string &message)
{
    sqlite3_result_error(ctx, message.c_str(), int(message.size()));
}

// The stop that installSqliteFunctions was given, as the user data of the functions that ask it.
const StatementStop *stopOf(sqlite3_context *ctx)
{
    return static_cast<const StatementStop *>(sqlite3_user_data(ctx));
}

// Asks the stop once every kStopInterval calls (a clock read costs about as much as a few
// hundred steps of a loop), counting in `steps`.
constexpr quint32 kStopInterval = 1u << 16;
// A function that writes long texts asks it every kStopBytes bytes as well.
constexpr size_t kStopBytes = size_t(1) << 20;

bool stopAsked(const StatementStop *stop, quint32 &steps)
{
    return stop && ++steps % kStopInterval == 0 && (*stop)();
}

// Ends the call as the progress handler ends a statement: the connection reads it as its
// command time-out.
void resultStopped(sqlite3_context *ctx)
{
    sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
}

// ---------------------------------------------------------------------------------------------
// Date-times: milliseconds since the start of Julian day 0, which makes every day, hour, minute
// and second boundary a multiple of its length.

constexpr qint64 kMsPerDay = 86'400'000;
constexpr qint64 kMsPerHour = 3'600'000;
constexpr qint64 kMsPerMinute = 60'000;
constexpr qint64 kMsPerSecond = 1'000;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// SQL Server's date-times run from year 1 (datetime2) to 9999.
bool stampInRange(qint64 stamp)
{
    static const qint64 first = QDate(1, 1, 1).toJulianDay() * kMsPerDay;
    static const qint64 last = (QDate(9999, 12, 31).toJulianDay() + 1) * kMsPerDay;
    return stamp >= first && stamp < last;
}

std::optional<qint64> makeStamp(int year, int month, int day, int hour, int minute, int second,
                                int msec)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    return QDate(year, month, day).toJulianDay() * kMsPerDay +
           ((hour * 60 + minute) * 60 + second) * kMsPerSecond + msec;
}

struct StampFields
{
    QDate date;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

StampFields fieldsOf(qint64 stamp)
{
    StampFields f;
    f.date = QDate::fromJulianDay(floorDiv(stamp, kMsPerDay));
    f.date.getDate(&f.year, &f.month, &f.day);
    const qint64 ms = floorMod(stamp, kMsPerDay);
    f.hour = int(ms / kMsPerHour);
    f.minute = int(ms / kMsPerMinute % 60);
    f.second = int(ms / kMsPerSecond % 60);
    f.msec = int(ms % kMsPerSecond);
    return f;
}

// 1 = Sunday ... 7 = Saturday, as SQL Server with DATEFIRST 7.
int sundayBasedWeekday(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

std::string formatStamp(qint64 stamp)
{
    const StampFields f = fieldsOf(stamp);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.year, f.month, f.day,
                  f.hour, f.minute, f.second, f.msec);
    return text;
}

// Reads the pieces of a date-time text, left to right, after leading and trailing blanks.
class StampScanner
{
public:
    explicit StampScanner(std::string_view text)
        : m_text(withoutBlanksAround(text))
    {}

    bool atEnd() const { return m_pos == m_text.size(); }

    bool take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool takeOneOf(std::string_view set)
    {
        if (m_pos < m_text.size() && set.find(m_text[m_pos]) != std::string_view::npos) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Between minDigits and maxDigits digits.
    bool number(int minDigits, int maxDigits, int &value)
    {
        value = 0;
        int count = 0;
        while (count < maxDigits && m_pos < m_text.size() && isDigit(m_text[m_pos])) {
            value = value * 10 + (m_text[m_pos] - '0');
            ++m_pos;
            ++count;
        }
        return count >= minDigits;
    }

    // A fraction of a second after the point, rounded to the millisecond (half up).
    bool fraction(int &msec, bool &roundUp)
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
            ++m_pos;
        const std::string_view digits = m_text.substr(start, m_pos - start);
        if (digits.empty())
            return false;
        msec = 0;
        for (size_t i = 0; i < 3; ++i)
            msec = msec * 10 + (i < digits.size() ? digits[i] - '0' : 0);
        roundUp = digits.size() > 3 && digits[3] >= '5';
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// After the date: nothing (midnight) or a blank or "T", then hh:mm[:ss[.f]], then the end.
std::optional<qint64> readTimeAndFinish(StampScanner &scan, int year, int month, int day)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    bool roundUp = false;
    if (!scan.atEnd()) {
        if (!scan.takeOneOf(" T") || !scan.number(1, 2, hour) || !scan.take(':') ||
            !scan.number(2, 2, minute)) {
            return std::nullopt;
        }
        if (scan.take(':')) {
            if (!scan.number(2, 2, second))
                return std::nullopt;
            if (scan.take('.') && !scan.fraction(msec, roundUp))
                return std::nullopt;
        }
        if (!scan.atEnd())
            return std::nullopt;
    }
    std::optional<qint64> stamp = makeStamp(year, month, day, hour, minute, second, msec);
    if (stamp && roundUp)
        *stamp += 1;
    if (stamp && !stampInRange(*stamp))
        return std::nullopt;
    return stamp;
}

// "yyyy-M-d" with an optional time of day.
std::optional<qint64> parseIsoStamp(std::string_view text)
{
    StampScanner scan(text);
    int year = 0;
    int month = 0;
    int day = 0;
    if (!scan.number(4, 4, year) || !scan.take('-') || !scan.number(1, 2, month) ||
        !scan.take('-') || !scan.number(1, 2, day)) {
        return std::nullopt;
    }
    return readTimeAndFinish(scan, year, month, day);
}

// A date-time argument: NULL and numbers are not dates (SQL Server's numbers-as-days are not
// used by this system).
std::optional<qint64> stampArgument(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return std::nullopt;
    return parseIsoStamp(textOf(value));
}

// A text in a style that CONVERT(DATETIME, text, style) reads.
std::optional<qint64> parseStyledStamp(std::string_view text, StyleReading reading)
{
    StampScanner scan(text);
    int year = 0;
    int month = 0;
    int day = 0;
    switch (reading) {
    case StyleReading::MonthDayYear:
    case StyleReading::DayMonthYear: {
        int first = 0;
        int second = 0;
        if (!scan.number(1, 2, first) || !scan.takeOneOf("/.-") || !scan.number(1, 2, second) ||
            !scan.takeOneOf("/.-") || !scan.number(4, 4, year)) {
            return std::nullopt;
        }
        const bool monthFirst = reading == StyleReading::MonthDayYear;
        month = monthFirst ? first : second;
        day = monthFirst ? second : first;
        return readTimeAndFinish(scan, year, month, day);
    }
    case StyleReading::Compact:
        if (!scan.number(4, 4, year) || !scan.number(2, 2, month) || !scan.number(2, 2, day))
            return std::nullopt;
        return readTimeAndFinish(scan, year, month, day);
    default:
        return parseIsoStamp(text);
    }
}

// The stored form "yyyy-MM-dd hh:mm:ss.zzz", which every style accepts: a date-time value
// converted to a date-time stays as it is, whatever the style.
bool isStoredForm(std::string_view text)
{
    static constexpr std::string_view shape = "0000-00-00 00:00:00.000";
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0' ? !isDigit(text[i]) : text[i] != shape[i])
            return false;
    }
    return true;
}

constexpr const char *kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A style's form (see ConvertStyle) filled in with a date-time's fields.
std::string expandStyleForm(std::string_view form, const StampFields &f)
{
    struct Token
    {
        std::string_view name;
        const char *format;
        int value;
    };
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    const Token tokens[] = {
        {"yyyy", "%04d", f.year}, {"yy", "%02d", f.year % 100}, {"MM", "%02d", f.month},
        {"dd", "%02d", f.day},    {"hh", "%02d", f.hour},       {"mi", "%02d", f.minute},
        {"ss", "%02d", f.second}, {"mmm", "%03d", f.msec},      {"_d", "%2d", f.day},
        {"_h", "%2d", hour12},
    };
    std::string out;
    size_t i = 0;
    while (i < form.size()) {
        const std::string_view rest = form.substr(i);
        if (rest.substr(0, 3) == "Mon") {
            out += kMonthAbbreviations[f.month - 1];
            i += 3;
            continue;
        }
        if (rest.substr(0, 2) == "AM") {
            out += f.hour < 12 ? "AM" : "PM";
            i += 2;
            continue;
        }
        bool matched = false;
        for (const Token &token : tokens) {
            if (rest.substr(0, token.name.size()) == token.name) {
                char number[16];
                std::snprintf(number, sizeof number, token.format, token.value);
                out += number;
                i += token.name.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += form[i++];
    }
    return out;
}

// CONVERT(VARCHAR, date-time, style). Empty for a style that SQL Server does not write.
std::optional<std::string> formatStyledStamp(qint64 stamp, int style)
{
    const ConvertStyle *entry = findConvertStyle(style);
    if (!entry || entry->form.empty())
        return std::nullopt;
    return expandStyleForm(entry->form, fieldsOf(stamp));
}

// ---------------------------------------------------------------------------------------------
// Date parts

enum class DatePart {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond
};

// The canonical names and SQL Server's abbreviations, without regard to case.
std::optional<DatePart> datePartNamed(std::string_view name)
{
    struct Entry
    {
        DatePart part;
        std::array<std::string_view, 3> names;
    };
    static constexpr Entry entries[] = {
        {DatePart::Year, {"year", "yy", "yyyy"}},
        {DatePart::Quarter, {"quarter", "qq", "q"}},
        {DatePart::Month, {"month", "mm", "m"}},
        {DatePart::DayOfYear, {"dayofyear", "dy", "y"}},
        {DatePart::Day, {"day", "dd", "d"}},
        {DatePart::Week, {"week", "wk", "ww"}},
        {DatePart::Weekday, {"weekday", "dw", "w"}},
        {DatePart::Hour, {"hour", "hh"}},
        {DatePart::Minute, {"minute", "mi", "n"}},
        {DatePart::Second, {"second", "ss", "s"}},
        {DatePart::Millisecond, {"millisecond", "ms"}},
    };
    if (name.empty() || name.size() > 16)
        return std::nullopt;
    char lower[16];
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower, name.size());
    for (const Entry &entry : entries) {
        if (std::find(entry.names.begin(), entry.names.end(), key) != entry.names.end())
            return entry.part;
    }
    return std::nullopt;
}

// Reads the part argument. False when the call is over: the part is NULL (the result is NULL)
// or unknown (the result is an error, as SQL Server refuses the statement).
bool readDatePart(sqlite3_context *ctx, sqlite3_value *value, const char *function, DatePart &part)
{
    if (isNull(value)) {
        sqlite3_result_null(ctx);
        return false;
    }
    const std::string_view name = textOf(value);
    const std::optional<DatePart> found = datePartNamed(name);
    if (!found) {
        // Appended one by one: g++ 12 sees a false overlap (-Wrestrict) in "'" + std::string.
        std::string message = "'";
        message.append(name).append("' no es una opción de ").append(function);
        resultError(ctx, message.append(" reconocida."));
        return false;
    }
    part = *found;
    return true;
}

std::optional<qint64> addMonths(qint64 stamp, qint64 months)
{
    // Beyond the whole calendar either way; keeps the count inside an int.
    if (months > 12 * 10000 || months < -12 * 10000)
        return std::nullopt;
    const QDate moved = QDate::fromJulianDay(floorDiv(stamp, kMsPerDay)).addMonths(int(months));
    if (!moved.isValid())
        return std::nullopt;
    return moved.toJulianDay() * kMsPerDay + floorMod(stamp, kMsPerDay);
}

// DATEADD: months clamp the day to the month's last (31 January + 1 month = 29 February in a
// leap year). Empty on overflow.
std::optional<qint64> addToStamp(DatePart part, qint64 n, qint64 stamp)
{
    std::optional<qint64> result;
    qint64 unit = 0;
    switch (part) {
    case DatePart::Year:
        if (n > 10000 || n < -10000)
            return std::nullopt;
        result = addMonths(stamp, n * 12);
        break;
    case DatePart::Quarter:
        if (n > 40000 || n < -40000)
            return std::nullopt;
        result = addMonths(stamp, n * 3);
        break;
    case DatePart::Month:
        result = addMonths(stamp, n);
        break;
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        unit = kMsPerDay;
        break;
    case DatePart::Week:
        unit = 7 * kMsPerDay;
        break;
    case DatePart::Hour:
        unit = kMsPerHour;
        break;
    case DatePart::Minute:
        unit = kMsPerMinute;
        break;
    case DatePart::Second:
        unit = kMsPerSecond;
        break;
    case DatePart::Millisecond:
        unit = 1;
        break;
    }
    if (unit != 0) {
        qint64 delta = 0;
        qint64 sum = 0;
        if (__builtin_mul_overflow(n, unit, &delta) || __builtin_add_overflow(stamp, delta, &sum))
            return std::nullopt;
        result = sum;
    }
    if (result && !stampInRange(*result))
        return std::nullopt;
    return result;
}

// DATEDIFF: the number of part boundaries crossed from a to b, so a year boundary counts
// between 31 December and 1 January, and weeks count the Sundays crossed.
qint64 stampDifference(DatePart part, qint64 a, qint64 b)
{
    // 31 December 1899 was a Sunday: weeks are counted from it.
    static const qint64 sundayDay = QDate(1899, 12, 31).toJulianDay();
    const StampFields fa = fieldsOf(a);
    const StampFields fb = fieldsOf(b);
    const qint64 dayA = floorDiv(a, kMsPerDay);
    const qint64 dayB = floorDiv(b, kMsPerDay);
    switch (part) {
    case DatePart::Year:
        return fb.year - fa.year;
    case DatePart::Quarter:
        return (fb.year * 4 + (fb.month - 1) / 3) - (fa.year * 4 + (fa.month - 1) / 3);
    case DatePart::Month:
        return (fb.year * 12 + fb.month) - (fa.year * 12 + fa.month);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return dayB - dayA;
    case DatePart::Week:
        return floorDiv(dayB - sundayDay, 7) - floorDiv(dayA - sundayDay, 7);
    case DatePart::Hour:
        return floorDiv(b, kMsPerHour) - floorDiv(a, kMsPerHour);
    case DatePart::Minute:
        return floorDiv(b, kMsPerMinute) - floorDiv(a, kMsPerMinute);
    case DatePart::Second:
        return floorDiv(b, kMsPerSecond) - floorDiv(a, kMsPerSecond);
    case DatePart::Millisecond:
        return b - a;
    }
    return 0;
}

// DATEPART with DATEFIRST 7: weeks start on Sunday and week 1 holds 1 January.
int stampPart(DatePart part, qint64 stamp)
{
    const StampFields f = fieldsOf(stamp);
    switch (part) {
    case DatePart::Year:
        return f.year;
    case DatePart::Quarter:
        return (f.month - 1) / 3 + 1;
    case DatePart::Month:
        return f.month;
    case DatePart::DayOfYear:
        return f.date.dayOfYear();
    case DatePart::Day:
        return f.day;
    case DatePart::Week: {
        const int firstWeekday = sundayBasedWeekday(QDate(f.year, 1, 1));
        return (f.date.dayOfYear() - 1 + firstWeekday - 1) / 7 + 1;
    }
    case DatePart::Weekday:
        return sundayBasedWeekday(f.date);
    case DatePart::Hour:
        return f.hour;
    case DatePart::Minute:
        return f.minute;
    case DatePart::Second:
        return f.second;
    case DatePart::Millisecond:
        return f.msec;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Functions

void sqlGetdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 stamp = now.date().toJulianDay() * kMsPerDay + now.time().msecsSinceStartOfDay();
    resultText(ctx, formatStamp(stamp));
}

void sqlLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_BLOB:
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
        return;
    default:
        sqlite3_result_int64(ctx, qint64(countChars(withoutTrailingBlanks(textOf(argv[0])))));
    }
}

// Where `needle` first occurs in `haystack` at or after `from` (npos: nowhere), in time that
// grows with their lengths added, not multiplied (Knuth, Morris and Pratt: the text is never
// read back); nothing when the stop ended the search.
std::optional<size_t> findText(const std::u32string &haystack, const std::u32string &needle,
                               size_t from, const StatementStop *stop)
{
    const size_t m = needle.size();
    if (m == 0)
        return from <= haystack.size() ? from : std::u32string::npos;
    // border[i]: the length of the longest proper border of needle[0..i].
    std::vector<size_t> border(m, 0);
    quint32 steps = 0;
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k - 1];
        if (needle[i] == needle[k])
            ++k;
        border[i] = k;
        if (stopAsked(stop, steps))
            return std::nullopt;
    }
    for (size_t i = from, k = 0; i < haystack.size(); ++i) {
        while (k > 0 && haystack[i] != needle[k])
            k = border[k - 1];
        if (haystack[i] == needle[k])
            ++k;
        if (k == m)
            return i + 1 - m;
        if (stopAsked(stop, steps))
            return std::nullopt;
    }
    return std::u32string::npos;
}

void sqlCharindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string needle = foldText(textOf(argv[0]));
    const std::u32string haystack = foldText(textOf(argv[1]));
    qint64 start = argc == 3 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (needle.empty() || start > qint64(haystack.size())) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    const std::optional<size_t> found = findText(haystack, needle, size_t(start - 1), stopOf(ctx));
    if (!found) {
        resultStopped(ctx);
        return;
    }
    sqlite3_result_int64(ctx, *found == std::u32string::npos ? 0 : qint64(*found) + 1);
}

// ISNUMERIC: an optional sign, digits with an optional decimal point (at least one digit), an
// optional exponent with digits, blanks around. Currency symbols and thousands separators,
// which SQL Server also takes, are refused: CAST would not read them.
bool looksNumeric(std::string_view text)
{
    size_t i = 0;
    size_t end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < end && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < end && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == end;
}

void sqlIsnumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_int(ctx, 1);
        return;
    case SQLITE_TEXT:
        sqlite3_result_int(ctx, looksNumeric(textOf(argv[0])) ? 1 : 0);
        return;
    default:
        sqlite3_result_int(ctx, 0);
    }
}

void sqlDateadd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    DatePart part;
    if (!readDatePart(ctx, argv[0], "dateadd", part))
        return;
    const std::optional<qint64> stamp = stampArgument(argv[2]);
    if (isNull(argv[1]) || !stamp) {
        sqlite3_result_null(ctx);
        return;
    }
    // A fractional count is cut towards zero, as SQL Server does.
    const std::optional<qint64> moved = addToStamp(part, sqlite3_value_int64(argv[1]), *stamp);
    if (!moved) {
        resultError(ctx, "Desbordamiento al sumar un valor a una fecha (dateadd).");
        return;
    }
    resultText(ctx, formatStamp(*moved));
}

void sqlDatediff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    DatePart part;
    if (!readDatePart(ctx, argv[0], "datediff", part))
        return;
    const std::optional<qint64> a = stampArgument(argv[1]);
    const std::optional<qint64> b = stampArgument(argv[2]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 difference = stampDifference(part, *a, *b);
    // SQL Server's result is an int.
    if (difference > INT32_MAX || difference < INT32_MIN) {
        resultError(ctx, "La función datediff produjo un desbordamiento.");
        return;
    }
    sqlite3_result_int64(ctx, difference);
}

void sqlDatepart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    DatePart part;
    if (!readDatePart(ctx, argv[0], "datepart", part))
        return;
    const std::optional<qint64> stamp = stampArgument(argv[1]);
    if (!stamp) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, stampPart(part, *stamp));
}

// year(), month() and day(): the part is the function's user data.
void sqlDatePartOf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto part = DatePart(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    const std::optional<qint64> stamp = stampArgument(argv[0]);
    if (!stamp) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, stampPart(part, *stamp));
}

// left() and right(): the side is the function's user data (1 = left).
void sqlLeftRight(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const bool left = sqlite3_user_data(ctx) != nullptr;
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        resultError(ctx, std::string("Se ha pasado un parámetro de longitud no válido a la "
                                     "función ") +
                             (left ? "LEFT." : "RIGHT."));
        return;
    }
    const std::string_view text = textOf(argv[0]);
    if (left) {
        resultText(ctx, text.substr(0, byteOffsetOfChar(text, size_t(n))));
        return;
    }
    const size_t total = countChars(text);
    if (size_t(n) >= total)
        resultText(ctx, text);
    else
        resultText(ctx, text.substr(byteOffsetOfChar(text, total - size_t(n))));
}

// CEILING: a whole number comes back as an integer, as SQL Server shows CEILING(1.5) as 2.
void sqlCeiling(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT: {
        const double up = std::ceil(sqlite3_value_double(argv[0]));
        if (up >= -9.2e18 && up <= 9.2e18)
            sqlite3_result_int64(ctx, qint64(up));
        else
            sqlite3_result_double(ctx, up);
        return;
    }
    default:
        resultError(ctx, "Error al convertir el tipo de datos varchar a float.");
    }
}

void resultRepeated(sqlite3_context *ctx, std::string_view unit, qint64 count)
{
    if (count < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (!unit.empty() && count > limit / qint64(unit.size())) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    const StatementStop *stop = stopOf(ctx);
    quint32 steps = 0;
    std::string out;
    out.reserve(unit.size() * size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        if (stopAsked(stop, steps)) {
            resultStopped(ctx);
            return;
        }
        out.append(unit);
    }
    resultText(ctx, out);
}

void sqlReplicate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultRepeated(ctx, textOf(argv[0]), sqlite3_value_int64(argv[1]));
}

void sqlSpace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultRepeated(ctx, " ", sqlite3_value_int64(argv[0]));
}

// replace(text, pattern, replacement) as SQLite's own gives it, byte for byte and with regard
// to case (a NULL argument gives NULL, an empty pattern the text as it came), but searching
// with glibc's memmem, whose time grows with the text and the pattern added: SQLite's compares
// the whole pattern at every byte of the text. The text it makes is held to the connection's
// value limit as it grows (a long replacement repeated makes gigabytes from a short text), and
// the stop is asked by the bytes written as well as by the replacements made.
void sqlReplace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    const size_t textBytes = size_t(sqlite3_value_bytes(argv[0]));
    const auto *pattern = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!pattern) {
        sqlite3_result_null(ctx);
        return;
    }
    if (pattern[0] == 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const size_t patternBytes = size_t(sqlite3_value_bytes(argv[1]));
    const std::string_view replacement = textOf(argv[2]);
    if (isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const StatementStop *stop = stopOf(ctx);
    const size_t limit =
        size_t(sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
    // Whether Bytes more still fit the value limit; the call ends refused when they do not.
    const auto cabe = [&](const std::string &Hecho, size_t Bytes) {
        if (Hecho.size() + Bytes <= limit)
            return true;
        sqlite3_result_error_toobig(ctx);
        return false;
    };
    quint32 steps = 0;
    size_t askedAt = 0; // the bytes written when the stop was last asked
    std::string out;
    size_t at = 0;
    while (at < textBytes) {
        const void *found = ::memmem(text + at, textBytes - at, pattern, patternBytes);
        if (!found)
            break;
        const size_t position = size_t(static_cast<const char *>(found) - text);
        if (!cabe(out, position - at + replacement.size()))
            return;
        out.append(text + at, position - at);
        out.append(replacement);
        at = position + patternBytes;
        bool parar = false;
        if (out.size() - askedAt >= kStopBytes) {
            askedAt = out.size();
            parar = stop && (*stop)();
        } else {
            parar = stopAsked(stop, steps);
        }
        if (parar) {
            resultStopped(ctx);
            return;
        }
    }
    if (!cabe(out, textBytes - at))
        return;
    out.append(text + at, textBytes - at);
    resultText(ctx, out);
}

// A version 4 (random) UUID in upper case, as NEWID() shows it.
void sqlNewid(sqlite3_context *ctx, int, sqlite3_value **)
{
    unsigned char b[16];
    sqlite3_randomness(sizeof b, b);
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char text[40];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    resultText(ctx, text);
}

void sqlFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    for (char32_t c : foldText(textOf(argv[0])))
        appendUtf8(out, c);
    resultText(ctx, out);
}

// CONVERT(VARCHAR, value, style): a date-time in the style's form; anything else as its text,
// since SQL Server ignores the style for other types.
void sqlConvertText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = textOf(argv[0]);
    const std::optional<qint64> stamp = stampArgument(argv[0]);
    if (!stamp) {
        resultText(ctx, text);
        return;
    }
    const int style = sqlite3_value_int(argv[1]);
    const std::optional<std::string> formatted = formatStyledStamp(*stamp, style);
    if (!formatted) {
        resultError(ctx, "El estilo " + std::to_string(style) +
                             " no es válido al convertir una fecha en texto.");
        return;
    }
    resultText(ctx, *formatted);
}

// CONVERT(DATETIME, text, style). An unreadable text gives NULL where SQL Server would refuse
// the statement: a caller's check for NULL is gentler than a failed statement.
void sqlConvertDatetime(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int style = sqlite3_value_int(argv[1]);
    const ConvertStyle *entry = findConvertStyle(style);
    if (!entry || entry->reading == StyleReading::None) {
        resultError(ctx, "El estilo " + std::to_string(style) +
                             " no es válido al convertir un texto en fecha.");
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = textOf(argv[0]);
    std::optional<qint64> stamp = parseStyledStamp(text, entry->reading);
    if (!stamp && isStoredForm(withoutBlanksAround(text)))
        stamp = parseIsoStamp(text);
    if (!stamp) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, formatStamp(*stamp));
}

// The connection's number is the function's user data.
void sqlSpid(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int64(ctx, qint64(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx))));
}

// Callers look for "Microsoft SQL Server 2000" to detect an old server: the text names a later
// version so that they take the current paths.
void sqlServerVersion(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, std::string("Microsoft SQL Server 2019 (compatible) on SQLite ") +
                        sqlite3_libversion());
}

// ---------------------------------------------------------------------------------------------
// LIKE with SQL Server's wildcards (% _ [abc] [a-z] [^a]), without regard to case and accents.
// Trailing blanks of the matched text do not count, as SQL Server ignores them for varchar.

// The pattern's items with their characters folded, as the text they are matched against is.
struct LikePattern
{
    std::vector<LikeItem> items;
    bool hasEscape = false;
    char32_t escape = 0;
};

LikePattern compileLike(std::string_view source, bool hasEscape, char32_t escape)
{
    LikePattern pattern;
    pattern.hasEscape = hasEscape;
    pattern.escape = escape;
    pattern.items =
        parseLikePattern(decodeUtf8(source), hasEscape ? std::optional(escape) : std::nullopt);
    for (LikeItem &item : pattern.items) {
        if (item.kind == LikeItem::Kind::Literal)
            item.literal = foldCharacter(item.literal);
        for (auto &[first, last] : item.ranges) {
            first = foldCharacter(first);
            last = foldCharacter(last);
        }
    }
    return pattern;
}

bool likeItemMatches(const LikeItem &item, char32_t c)
{
    switch (item.kind) {
    case LikeItem::Kind::Literal:
        return item.literal == c;
    case LikeItem::Kind::AnyOne:
        return true;
    case LikeItem::Kind::AnyRun:
        return false;
    case LikeItem::Kind::Class:
        for (const auto &[first, last] : item.ranges) {
            if (c >= first && c <= last)
                return !item.negated;
        }
        return item.negated;
    }
    return false;
}

enum class LikeOutcome { NoMatch, Match, Stopped };

// Every item but % takes exactly one character, so going back to the last % and letting it take
// one more character is enough to find a match when there is one. That may compare the pattern
// again at every character of the text: the stop is asked as it goes.
LikeOutcome likeMatches(const std::vector<LikeItem> &items, const std::u32string &text,
                        const StatementStop *stop)
{
    constexpr size_t none = size_t(-1);
    const size_t itemCount = items.size();
    const size_t length = text.size();
    size_t p = 0;
    size_t t = 0;
    size_t runItem = none;
    size_t runStart = 0;
    quint32 steps = 0;
    while (true) {
        if (stopAsked(stop, steps))
            return LikeOutcome::Stopped;
        if (p == itemCount) {
            size_t k = t;
            while (k < length && text[k] == U' ')
                ++k;
            if (k == length)
                return LikeOutcome::Match;
        } else if (items[p].kind == LikeItem::Kind::AnyRun) {
            runItem = p++;
            runStart = t;
            continue;
        } else if (t < length && likeItemMatches(items[p], text[t])) {
            ++p;
            ++t;
            continue;
        }
        if (runItem == none || runStart >= length)
            return LikeOutcome::NoMatch;
        p = runItem + 1;
        t = ++runStart;
    }
}

// like(pattern, text [, escape]): SQLite calls it for "text LIKE pattern [ESCAPE escape]".
// The compiled pattern is kept while the pattern argument stays the same (a constant).
void sqlLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        const std::u32string escapeText = decodeUtf8(textOf(argv[2]));
        if (escapeText.size() != 1) {
            resultError(ctx, "La expresión ESCAPE debe ser un solo carácter.");
            return;
        }
        hasEscape = true;
        escape = escapeText.front();
    }
    const auto *kept = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> compiled;
    if (!kept || kept->hasEscape != hasEscape || kept->escape != escape) {
        compiled = std::make_unique<LikePattern>(compileLike(textOf(argv[0]), hasEscape, escape));
        kept = compiled.get();
    }
    const LikeOutcome outcome = likeMatches(kept->items, foldText(textOf(argv[1])), stopOf(ctx));
    if (outcome == LikeOutcome::Stopped)
        resultStopped(ctx);
    else
        sqlite3_result_int(ctx, outcome == LikeOutcome::Match ? 1 : 0);
    // SQLite may free the pattern at once: nothing may touch it after this call.
    if (compiled) {
        sqlite3_set_auxdata(ctx, 0, compiled.release(),
                            [](void *p) { delete static_cast<LikePattern *>(p); });
    }
}

// ---------------------------------------------------------------------------------------------
// Collations

// CI_AI's own on one connection: its collator (one per connection: a connection runs on one
// thread at a time) and the stop that installSqliteFunctions was given.
struct CiAiCollation
{
    UCollator *collator = nullptr;
    const StatementStop *stop = nullptr;

    ~CiAiCollation() { ucol_close(collator); }
};

// CI_AI: the root collation at primary strength (case and accents ignored; 'año' = 'ano' as in
// SQL Server's Latin1 CI_AI, where ñ is n with an accent), after dropping trailing blanks.
int compareCiAi(void *data, int length1, const void *text1, int length2, const void *text2)
{
    const auto *collation = static_cast<const CiAiCollation *>(data);
    const std::string_view a =
        withoutTrailingBlanks(std::string_view(static_cast<const char *>(text1), size_t(length1)));
    const std::string_view b =
        withoutTrailingBlanks(std::string_view(static_cast<const char *>(text2), size_t(length2)));
    if (a == b)
        return 0;
    // A sort inside the engine hears no progress handler however long it takes (its texts may
    // be megabytes long): once the stop says so, texts compare by their bytes, which ends the
    // sort soon, and the connection fails the statement as timed out.
    if (collation->stop && (*collation->stop)())
        return a < b ? -1 : 1;
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(collation->collator, a.data(), int32_t(a.size()), b.data(),
                            int32_t(b.size()), &status);
}

// A shorter ISO date-time completed to the stored form: "2024-03-05" → "2024-03-05
// 00:00:00.000", "2024-03-05T10:00" → "2024-03-05 10:00:00.000". Any other text stays as it is.
std::string_view completedStamp(std::string_view text, char (&buffer)[24])
{
    static constexpr std::string_view shape = "0000-00-00 00:00:00.000";
    if (text.size() < 10 || text.size() > shape.size())
        return text;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (shape[i] == '0') {
            if (!isDigit(c))
                return text;
            buffer[i] = c;
        } else if (i == 10) {
            if (c != ' ' && c != 'T')
                return text;
            buffer[i] = ' ';
        } else if (c != shape[i]) {
            return text;
        } else {
            buffer[i] = c;
        }
    }
    for (size_t i = text.size(); i < shape.size(); ++i)
        buffer[i] = shape[i];
    return std::string_view(buffer, shape.size());
}

// DUV_DATETIME: so that "Fecha <= '2024-03-05'" takes the rows at midnight, as in SQL Server.
int compareDatetime(void *, int length1, const void *text1, int length2, const void *text2)
{
    char buffer1[24];
    char buffer2[24];
    const std::string_view a = completedStamp(
        std::string_view(static_cast<const char *>(text1), size_t(length1)), buffer1);
    const std::string_view b = completedStamp(
        std::string_view(static_cast<const char *>(text2), size_t(length2)), buffer2);
    return a.compare(b);
}

// ---------------------------------------------------------------------------------------------
// Registration

// SQLite's Bloom-filter optimisation (SQLITE_BloomFilter inside the library): see the header.
constexpr int kBloomFilterOptimisation = 0x00080000;

// Connections count from 51: SQL Server's user sessions do too.
std::atomic<qint64> nextConnectionNumber{51};

using SqlFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

struct FunctionSpec
{
    const char *name;
    int arguments;
    bool deterministic;
    SqlFunction function;
    intptr_t userData;
};

[[noreturn]] void throwRegistrationError(sqlite3 *db)
{
    throw SqlError(SqlError::Kind::Other,
                   QStringLiteral("No se pudieron registrar las funciones SQL en la base de datos "
                                  "SQLite."),
                   QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace sqlite_functions

void installSqliteFunctions(sqlite3 *db, const StatementStop *stop)
{
    using namespace sqlite_functions;

    if (sqlite3_compileoption_used("UNTESTABLE")) {
        // No way to turn the Bloom filter off alone: without automatic indexes it is not built.
        if (sqlite3_exec(db, "PRAGMA automatic_index=OFF", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            throwRegistrationError(db);
        }
    } else {
        sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilterOptimisation);
    }

    const intptr_t connection = intptr_t(nextConnectionNumber.fetch_add(1));
    const auto stopping = reinterpret_cast<intptr_t>(stop);
    const FunctionSpec functions[] = {
        {"getdate", 0, false, sqlGetdate, 0},
        {"len", 1, true, sqlLen, 0},
        {"charindex", 2, true, sqlCharindex, stopping},
        {"charindex", 3, true, sqlCharindex, stopping},
        {"isnumeric", 1, true, sqlIsnumeric, 0},
        {"dateadd", 3, true, sqlDateadd, 0},
        {"datediff", 3, true, sqlDatediff, 0},
        {"datepart", 2, true, sqlDatepart, 0},
        {"year", 1, true, sqlDatePartOf, intptr_t(DatePart::Year)},
        {"month", 1, true, sqlDatePartOf, intptr_t(DatePart::Month)},
        {"day", 1, true, sqlDatePartOf, intptr_t(DatePart::Day)},
        {"left", 2, true, sqlLeftRight, 1},
        {"right", 2, true, sqlLeftRight, 0},
        {"duv_ceiling", 1, true, sqlCeiling, 0},
        {"replicate", 2, true, sqlReplicate, stopping},
        {"space", 1, true, sqlSpace, stopping},
        {"replace", 3, true, sqlReplace, stopping},
        {"newid", 0, false, sqlNewid, 0},
        {"duv_fold", 1, true, sqlFold, 0},
        {"duv_convert_text", 2, true, sqlConvertText, 0},
        {"duv_convert_datetime", 2, true, sqlConvertDatetime, 0},
        {"spid", 0, false, sqlSpid, connection},
        {"duv_sqlserver_version", 0, true, sqlServerVersion, 0},
        {"like", 2, true, sqlLike, stopping},
        {"like", 3, true, sqlLike, stopping},
    };
    for (const FunctionSpec &spec : functions) {
        // None has side effects, so views and triggers may call them all.
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (spec.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, spec.name, spec.arguments, flags,
                                                  reinterpret_cast<void *>(spec.userData),
                                                  spec.function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwRegistrationError(db);
    }

    UErrorCode status = U_ZERO_ERROR;
    auto ciAi = std::make_unique<CiAiCollation>();
    ciAi->collator = ucol_open("", &status);
    ciAi->stop = stop;
    if (U_FAILURE(status)) {
        throw SqlError(SqlError::Kind::Other,
                       QStringLiteral("No se pudo crear la intercalación CI_AI (ICU: %1).")
                           .arg(QString::fromUtf8(u_errorName(status))));
    }
    ucol_setStrength(ciAi->collator, UCOL_PRIMARY);
    ucol_setAttribute(ciAi->collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    // SQLite does not call the destructor when it refuses the collation: it is released to
    // SQLite only once taken.
    const int rc =
        sqlite3_create_collation_v2(db, "CI_AI", SQLITE_UTF8, ciAi.get(), compareCiAi,
                                    [](void *p) { delete static_cast<CiAiCollation *>(p); });
    if (rc != SQLITE_OK)
        throwRegistrationError(db);
    ciAi.release();
    if (sqlite3_create_collation_v2(db, "DUV_DATETIME", SQLITE_UTF8, nullptr, compareDatetime,
                                    nullptr) != SQLITE_OK) {
        throwRegistrationError(db);
    }
}

} // namespace plat::sql
