#include "secrets.h"

#include "tokenizer.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <vector>

namespace plat::sql {

namespace secrets {

const QString kQuotedMask = QStringLiteral("'*****'");
const QString kBareMask = QStringLiteral("*****");

// A run of the text to hide: its place, the value it holds, and whether it stands in quotes.
struct SecretRun
{
    int start = 0;
    int length = 0;
    QString value;
    bool quoted = true;

    int end() const { return start + length; }
};

constexpr auto kInsensitive =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Whether a name (a column, a variable, a keyword, a procedure) is that of a password.
// "Clave" alone, ClaveAcceso or ClaveNueva are passwords; ClaveTabla or ClaveTexto are keys.

// Whether a literal holds a credential: a connection string's password or a URL's.
bool holdsCredential(const QString &value)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:password|pwd)\\s*=|://[^/\\s@:]*:[^/\\s@]*@"), kInsensitive);
    return pattern.match(value).hasMatch();
}

// --- A statement read as tokens ------------------------------------------------------------------

class TokenScan
{
public:
    TokenScan(const QString &sql, const std::vector<Token> &tokens)
        : m_sql(sql)
        , m_tokens(tokens)
        , m_hide(tokens.size(), false)
    {}

    std::vector<SecretRun> runs()
    {
        scan();
        std::vector<SecretRun> found;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            if (!m_hide[i])
                continue;
            const Token &t = m_tokens[i];
            const bool quoted = t.kind == Token::Kind::String || t.kind == Token::Kind::QuotedName;
            found.push_back({t.start, t.length, tokenValue(m_sql, t), quoted});
        }
        return found;
    }

private:
    bool symbol(size_t i, const char *text) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Token::Kind::Symbol &&
               QStringView(m_sql).mid(m_tokens[i].start, m_tokens[i].length) == QLatin1String(text);
    }
    bool word(size_t i, const char *text) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Token::Kind::Word &&
               QStringView(m_sql)
                       .mid(m_tokens[i].start, m_tokens[i].length)
                       .compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    }
    bool name(size_t i) const
    {
        if (i >= m_tokens.size())
            return false;
        const Token::Kind kind = m_tokens[i].kind;
        return kind == Token::Kind::Word || kind == Token::Kind::QuotedName ||
               kind == Token::Kind::Variable;
    }
    bool secretName(size_t i) const
    {
        return name(i) && isSecretName(tokenValue(m_sql, m_tokens[i]));
    }
    bool comparison(size_t i) const
    {
        return symbol(i, "=") || symbol(i, "<>") || symbol(i, "!=") || word(i, "LIKE");
    }
    Token::Kind kind(size_t i) const { return m_tokens[i].kind; }

    void scan()
    {
        const size_t n = m_tokens.size();
        bool secretProcedure = false; // inside the call of a procedure named after passwords
        for (size_t i = 0; i < n; ++i) {
            if (kind(i) == Token::Kind::String) {
                if (secretProcedure || holdsCredential(tokenValue(m_sql, m_tokens[i])) ||
                    (comparison(i + 1) && secretName(i + 2)))
                    m_hide[i] = true;
                continue;
            }
            if (symbol(i, ";")) {
                secretProcedure = false;
                continue;
            }
            if (word(i, "INSERT")) {
                insertColumns(i);
                continue;
            }
            if ((word(i, "EXEC") || word(i, "EXECUTE")) && name(i + 1)) {
                // The procedure's name may carry its owner: look at its last part.
                size_t j = i + 1;
                while (symbol(j + 1, ".") && name(j + 2))
                    j += 2;
                secretProcedure = secretName(j);
                i = j;
                continue;
            }
            if (word(i, "IDENTIFIED") && word(i + 1, "BY") && i + 2 < n &&
                (kind(i + 2) == Token::Kind::String || kind(i + 2) == Token::Kind::QuotedName)) {
                m_hide[i + 2] = true;
                continue;
            }
            if (!secretName(i))
                continue;
            size_t j = i + 1;
            // A declaration puts the type, with its size, between the name and its value.
            if (j < n && kind(j) == Token::Kind::Word && !comparison(j)) {
                size_t k = j + 1;
                if (symbol(k, "(")) {
                    while (k < n && !symbol(k, ")"))
                        ++k;
                    ++k;
                }
                if (symbol(k, "="))
                    j = k;
            }
            const bool compared = comparison(j);
            if (compared)
                ++j;
            if (j >= n)
                continue;
            // A quoted name right after a column is its alias; after "=" it is a text. A number
            // is hidden only as a value (a numeric PIN), never as a size ("Clave varchar(20)").
            const Token::Kind value = kind(j);
            if (value == Token::Kind::String || value == Token::Kind::Binary ||
                (compared && (value == Token::Kind::QuotedName || value == Token::Kind::Number)))
                m_hide[j] = true;
            else if (compared)
                hideExpression(j);
        }
    }

    // The literals of the expression that starts at `from` ("UPPER('x')", "CAST('x' AS INT)"):
    // it ends at a "," or ";" or an unmatched ")", or at a word outside parentheses that does
    // not call a function (WHERE, AND, FROM ...).
    void hideExpression(size_t from)
    {
        int depth = 0;
        for (size_t i = from; i < m_tokens.size(); ++i) {
            if (symbol(i, "(")) {
                ++depth;
            } else if (symbol(i, ")")) {
                if (--depth < 0)
                    return;
            } else if (depth == 0 && (symbol(i, ",") || symbol(i, ";"))) {
                return;
            } else if (depth == 0 && kind(i) == Token::Kind::Word && !symbol(i + 1, "(")) {
                return;
            } else if (kind(i) == Token::Kind::String || kind(i) == Token::Kind::Binary) {
                m_hide[i] = true;
            }
        }
    }

    // The literals of an INSERT that go into password columns: "INSERT [INTO] name (columns)
    // VALUES (values) [, (values) ...]", a literal standing alone in a column's place.
    void insertColumns(size_t start)
    {
        size_t i = start + 1;
        if (word(i, "INTO"))
            ++i;
        while (i < m_tokens.size() && (name(i) || symbol(i, ".")))
            ++i;
        if (!symbol(i, "("))
            return;
        std::vector<bool> secretColumns;
        for (++i; i < m_tokens.size() && !symbol(i, ")"); ++i) {
            if (name(i))
                secretColumns.push_back(secretName(i));
        }
        if (!word(++i, "VALUES"))
            return;
        // Each group of values: the position of a value counts its commas at depth 1.
        int depth = 0;
        size_t position = 0;
        size_t first = 0; // the first token of the current value
        for (++i; i < m_tokens.size(); ++i) {
            if (symbol(i, "(")) {
                if (++depth == 1) {
                    position = 0;
                    first = i + 1;
                }
            } else if (symbol(i, ")") || symbol(i, ",")) {
                if (depth == 1) {
                    const bool alone = i == first + 1 && (kind(first) == Token::Kind::String ||
                                                          kind(first) == Token::Kind::Number);
                    if (alone && position < secretColumns.size() && secretColumns[position])
                        m_hide[first] = true;
                    ++position;
                    first = i + 1;
                }
                if (symbol(i, ")"))
                    --depth;
            } else if (depth == 0 && !symbol(i, ",")) {
                break;
            }
        }
    }

    const QString &m_sql;
    const std::vector<Token> &m_tokens;
    std::vector<bool> m_hide;
};

// --- A text that is not a statement --------------------------------------------------------------

QString unquoted(QStringView run)
{
    if (run.startsWith(u'N') || run.startsWith(u'n'))
        run = run.mid(1);
    const QChar quote = run.front();
    QString value = run.mid(1).toString();
    if (value.endsWith(quote))
        value.chop(1);
    value.replace(QString(2, quote), QString(quote));
    return value;
}

std::vector<SecretRun> looseRuns(const QString &text)
{
    std::vector<SecretRun> found;
    // A value after a password's name, an optional operator and an optional N; a quoted value
    // may run unterminated to the end of the text.
    static const QRegularExpression named(
        QStringLiteral("(?<![\\w@#\\]'\"])(@{0,2}\\w+|\\[[^\\]]+\\])\\s*(=|<>|!=|:|\\bLIKE\\b)?\\s*"
                       "(N?'(?:[^']|'')*(?:'|$)|\"(?:[^\"]|\"\")*(?:\"|$)|-?\\d[\\w.]*)"),
        kInsensitive);
    for (auto it = named.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString owner = m.captured(1);
        if (owner.startsWith(u'['))
            owner = owner.mid(1, owner.size() - 2);
        const QString value = m.captured(3);
        const bool quoted = !value.front().isDigit() && value.front() != u'-';
        if (!isSecretName(owner) || (!quoted && !m.hasCaptured(2)))
            continue;
        found.push_back({int(m.capturedStart(3)), int(m.capturedLength(3)),
                         quoted ? unquoted(value) : value, quoted});
    }
    static const QRegularExpression identified(
        QStringLiteral("\\bIDENTIFIED\\s+BY\\s*('(?:[^']|'')*(?:'|$)|\"(?:[^\"]|\"\")*(?:\"|$))"),
        kInsensitive);
    for (auto it = identified.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.push_back(
            {int(m.capturedStart(1)), int(m.capturedLength(1)), unquoted(m.captured(1)), true});
    }
    // Quoted values that hold a credential.
    static const QRegularExpression quotedRun(QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\""));
    for (auto it = quotedRun.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = unquoted(m.captured(0));
        if (holdsCredential(value))
            found.push_back({int(m.capturedStart(0)), int(m.capturedLength(0)), value, true});
    }
    // Credentials outside quotes: "Password=x;" of a connection string, "user:x@" of a URL.
    static const QRegularExpression bare(
        QStringLiteral(
            "\\b(?:password|pwd)\\s*=\\s*([^;'\"\\s]+)|://[^/\\s@:'\"]*:([^/\\s@'\"]+)@"),
        kInsensitive);
    for (auto it = bare.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int group = m.hasCaptured(1) ? 1 : 2;
        if (m.captured(group) != kBareMask) {
            found.push_back({int(m.capturedStart(group)), int(m.capturedLength(group)),
                             m.captured(group), false});
        }
    }
    return found;
}

// A text as the tokenizer can read it: outside quotes, every character that T-SQL does not use
// (the "¡" or ":" of a message) becomes a blank, so that the places of the tokens stay those of
// the text.
QString readableAsTokens(const QString &text)
{
    static const QString symbols = QStringLiteral("_#$@()[],.;+-*/%=<>&|^~?");
    QString readable = text;
    QChar quote;
    for (qsizetype i = 0; i < readable.size(); ++i) {
        const QChar c = readable.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'!') {
            const QChar next = i + 1 < readable.size() ? readable.at(i + 1) : QChar();
            if (next != u'=' && next != u'<' && next != u'>')
                readable[i] = u' ';
        } else if (!c.isLetterOrNumber() && !c.isSpace() && !symbols.contains(c)) {
            readable[i] = u' ';
        }
    }
    return readable;
}

// The runs of a text to hide, in order and apart: those its tokens show, when it can be read as
// tokens, and those found by scanning it as plain text (comments, and texts cut short).
std::vector<SecretRun> runsOf(const QString &text)
{
    std::vector<SecretRun> found;
    for (const QString &readable : {text, readableAsTokens(text)}) {
        try {
            const std::vector<Token> tokens = tokenizeTsql(readable);
            found = TokenScan(readable, tokens).runs();
            break;
        } catch (const std::exception &) {
            // Not as tokens: the plain scan below finds what it can.
        }
    }
    std::vector<SecretRun> loose = looseRuns(text);
    std::move(loose.begin(), loose.end(), std::back_inserter(found));
    // Runs that overlap: the one that starts first, and of those the longest, stands.
    std::sort(found.begin(), found.end(), [](const SecretRun &a, const SecretRun &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    std::vector<SecretRun> kept;
    for (SecretRun &run : found) {
        if (kept.empty() || run.start >= kept.back().end())
            kept.push_back(std::move(run));
    }
    return kept;
}

// While a text is being read, a failure of the tokenizer builds an error that would read the
// same text again: that inner reading finds nothing (the error is caught and dropped).
thread_local bool t_reading = false;

std::vector<SecretRun> secretRuns(const QString &text, bool &reentered)
{
    reentered = t_reading;
    if (t_reading || text.isEmpty())
        return {};
    t_reading = true;
    struct Reset
    {
        ~Reset() { t_reading = false; }
    } reset;
    return runsOf(text);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace secrets

QString maskSecrets(const QString &text)
{
    QStringList values;
    return maskSecrets(text, values);
}

QString maskSecrets(const QString &text, QStringList &values)
{
    bool reentered = false;
    const std::vector<secrets::SecretRun> runs = secrets::secretRuns(text, reentered);
    if (reentered)
        return QString();
    QString masked = text;
    // From the end, so that the places of the runs still to replace stay right.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        masked.replace(it->start, it->length,
                       it->quoted ? secrets::kQuotedMask : secrets::kBareMask);
        if (!it->value.isEmpty() && it->value != secrets::kBareMask && !values.contains(it->value))
            values.append(it->value);
    }
    return masked;
}

QString withoutSecretValues(const QString &text, const QStringList &values)
{
    QStringList forms;
    for (const QString &value : values) {
        forms.append(value);
        if (value.contains(u'\''))
            forms.append(QString(value).replace(u'\'', QStringLiteral("''")));
    }
    // The longest first, so that a value inside another does not leave the rest behind.
    std::sort(forms.begin(), forms.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString cleaned = text;
    for (const QString &form : std::as_const(forms)) {
        if (form.isEmpty())
            continue;
        qsizetype from = 0;
        while ((from = cleaned.indexOf(form, from)) >= 0) {
            const qsizetype after = from + form.size();
            const bool apart =
                (from == 0 || !secrets::isWordCharacter(cleaned.at(from - 1)) ||
                 !secrets::isWordCharacter(form.front())) &&
                (after >= cleaned.size() || !secrets::isWordCharacter(cleaned.at(after)) ||
                 !secrets::isWordCharacter(form.back()));
            if (apart) {
                cleaned.replace(from, form.size(), secrets::kBareMask);
                from += secrets::kBareMask.size();
            } else {
                from = after;
            }
        }
    }
    return cleaned;
}

bool isSecretName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^@{0,2}(?:clave(?:acceso|usuario|nueva|anterior|antigua|vieja|actual)?|"
                       ".*(?:password|passwd|pwd|contrase|secret).*)$"),
        secrets::kInsensitive);
    return pattern.match(name).hasMatch();
}

} // namespace plat::sql
