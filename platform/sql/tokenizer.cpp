/*
 * Cuts a T-SQL text into tokens in one left-to-right pass, and later turns a single token back
 * into its value. The scan looks at the character at the current offset and the one after it,
 * picks the first branch that fits, records a start and a length, and moves the offset past what
 * it read. Tokens hold offsets only, so reading a value needs the same text that was scanned.
 * Quoted spans keep their delimiters and doubled quotes until the value is asked for.
 */
#include "tokenizer.h"

#include "sql_error.h"

namespace plat::sql {

namespace tokenizer {

// The translator marks parameters in its output with these noncharacters; a text holding them
// could not be translated faithfully, and no real text does.
constexpr char16_t markerOpen = 0xFDD0;
constexpr char16_t markerClose = 0xFDD1;

// ASCII digits only: QChar::isDigit() would also accept the decimal digits of other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isWordStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u'#';
    return c.isLetter();
}

// Unlike the first character, later ones may be digits, $ or @. Accepting @ here is what lets
// @@SPID be read as one variable.
bool isWordPart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128) {
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_' || u == u'#' || u == u'$' || u == u'@';
    }
    return c.isLetterOrNumber();
}

[[noreturn]] void fail(const QString &message, QStringView sql)
{
    throw SqlError(SqlError::Kind::Syntax, message, QString(), sql.toString());
}

// Scans a delimited run starting after its opening delimiter; a doubled closing delimiter is
// part of the text. Returns the offset just past the closing delimiter, or -1 when unterminated.
int scanDelimited(QStringView sql, int from, char16_t close)
{
    const int n = int(sql.size());
    for (int i = from; i < n; ++i) {
        const char16_t u = sql[i].unicode();
        if (u == close) {
            // Both halves of the pair are skipped, one here and one by the loop. For 'it''s'
            // scanned from 1, the quotes at 3 and 4 are passed over, the one at 6 closes, and the
            // result is 7.
            if (i + 1 < n && sql[i + 1].unicode() == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        if (u == markerOpen || u == markerClose)
            throw SqlError::unsupported(QStringLiteral("carácter U+%1").arg(int(u), 0, 16),
                                        sql.toString());
    }
    return -1;
}

} // namespace tokenizer

std::vector<Token> tokenizeTsql(QStringView sql)
{
    std::vector<Token> tokens;
    tokens.reserve(size_t(sql.size() / 4) + 4);
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](Token::Kind kind, int start, int end, bool national = false) {
        Token t;
        t.kind = kind;
        t.national = national;
        t.start = start;
        t.length = end - start;
        tokens.push_back(t);
    };
    auto previousIsName = [&]() {
        if (tokens.empty())
            return false;
        const Token::Kind k = tokens.back().kind;
        return k == Token::Kind::Word || k == Token::Kind::QuotedName;
    };

    // Every branch must move i forward or throw, or the loop would not end. The order of the
    // branches matters, since several can match the same first character.
    while (i < n) {
        const QChar c = sql[i];
        const char16_t u = c.unicode();
        // Zero at the end of the text, so no two-character test matches on the last character.
        const char16_t next = i + 1 < n ? sql[i + 1].unicode() : 0;

        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Tested before the symbols, which would otherwise take the dashes as two minus signs.
        if (u == u'-' && next == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (u == u'/' && next == u'*') {
            // T-SQL comments nest.
            int depth = 0;
            while (i < n) {
                if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0) {
                tokenizer::fail(QStringLiteral("Falta la marca de fin de comentario '*/'."), sql);
            }
            continue;
        }
        // Must come before the word branch, which would read N'x' as the word N followed by a
        // string.
        if (u == u'\'' || ((u == u'N' || u == u'n') && next == u'\'')) {
            const bool national = u != u'\'';
            const int start = i;
            const int end = tokenizer::scanDelimited(sql, i + (national ? 2 : 1), u'\'');
            if (end < 0) {
                tokenizer::fail(QStringLiteral("Falta la comilla de cierre después de la cadena "
                                               "de caracteres."),
                                sql);
            }
            push(Token::Kind::String, start, end, national);
            i = end;
            continue;
        }
        if (u == u'[' || u == u'"') {
            const int start = i;
            const int end = tokenizer::scanDelimited(sql, i + 1, u == u'[' ? u']' : u'"');
            if (end < 0) {
                tokenizer::fail(QStringLiteral("Falta el cierre del identificador entre "
                                               "delimitadores."),
                                sql);
            }
            push(Token::Kind::QuotedName, start, end);
            i = end;
            continue;
        }
        // Must come before the number branch, which would read 0x1F as the number 0 and the word
        // x1F.
        if (u == u'0' && (next == u'x' || next == u'X')) {
            const int start = i;
            i += 2;
            while (i < n && tokenizer::isHexDigit(sql[i]))
                ++i;
            push(Token::Kind::Binary, start, i);
            continue;
        }
        if (tokenizer::isDigit(c) ||
            (u == u'.' && i + 1 < n && tokenizer::isDigit(sql[i + 1]) && !previousIsName())) {
            const int start = i;
            while (i < n && tokenizer::isDigit(sql[i]))
                ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && tokenizer::isDigit(sql[i]))
                    ++i;
            }
            // The exponent is taken only when a digit follows it, so j looks ahead while i stays
            // put. 1e-3 is one number, but 1else gives the number 1 and the word else.
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && tokenizer::isDigit(sql[j])) {
                    i = j;
                    while (i < n && tokenizer::isDigit(sql[i]))
                        ++i;
                }
            }
            push(Token::Kind::Number, start, i);
            continue;
        }
        if (tokenizer::isWordStart(c)) {
            const int start = i;
            ++i;
            while (i < n && tokenizer::isWordPart(sql[i]))
                ++i;
            push(Token::Kind::Word, start, i);
            continue;
        }
        if (u == u'@') {
            const int start = i;
            ++i;
            while (i < n && tokenizer::isWordPart(sql[i]))
                ++i;
            push(Token::Kind::Variable, start, i);
            continue;
        }
        if (u == u'?') {
            push(Token::Kind::Parameter, i, i + 1);
            ++i;
            continue;
        }
        // Pairs go before single symbols, or <> would come out as < and >. A ! has no meaning
        // alone and ends in the error below.
        if ((u == u'<' && (next == u'=' || next == u'>')) || (u == u'>' && next == u'=') ||
            (u == u'!' && (next == u'=' || next == u'<' || next == u'>'))) {
            push(Token::Kind::Symbol, i, i + 2);
            i += 2;
            continue;
        }
        switch (u) {
        case u'(':
        case u')':
        case u',':
        case u'.':
        case u';':
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'%':
        case u'=':
        case u'<':
        case u'>':
        case u'&':
        case u'|':
        case u'^':
        case u'~':
            // The continue below resumes the scanning loop; only the default case leaves the
            // switch and reaches the error.
            push(Token::Kind::Symbol, i, i + 1);
            ++i;
            continue;
        default:
            break;
        }
        // An unprintable character is shown by its code, padded to four digits, such as U+0001.
        QString shown =
            c.isPrint() ? QString(c) : QStringLiteral("U+%1").arg(int(u), 4, 16, QChar(u'0'));
        throw SqlError::unsupported(QStringLiteral("carácter '%1'").arg(shown), sql.toString());
    }
    return tokens;
}

QString tokenValue(QStringView sql, const Token &token)
{
    const QStringView text = sql.mid(token.start, token.length);
    switch (token.kind) {
    case Token::Kind::QuotedName: {
        const QChar close = text.front() == u'[' ? QChar(u']') : QChar(u'"');
        // [a]]b] has 6 characters; dropping the first and last leaves a]]b, which becomes a]b.
        QString value = text.mid(1, text.size() - 2).toString();
        if (value.contains(close))
            value.replace(QString(2, close), QString(close));
        return value;
    }
    case Token::Kind::String: {
        // The national prefix adds one character to drop: N'it''s' has 8, and the 5 from offset 2
        // are it''s, which becomes it's.
        QString value =
            text.mid(token.national ? 2 : 1, text.size() - (token.national ? 3 : 2)).toString();
        if (value.contains(u'\''))
            value.replace(QStringLiteral("''"), QStringLiteral("'"));
        return value;
    }
    default:
        return text.toString();
    }
}

} // namespace plat::sql
