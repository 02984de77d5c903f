// Expressions: operators with T-SQL's precedence, "+" on strings, LIKE, functions, CAST and
// CONVERT, column references.

#include "like_pattern.h"
#include "postgres_functions.h"
#include "sql_error.h"
#include "sqlite_functions.h"
#include "translator_internal.h"

#include <cstring>

#include <optional>
#include <unordered_map>
#include <vector>

namespace plat::sql::tsql {

namespace translator_expressions {

enum class ExpressionFunction : quint8 {
    Plain,       // passes through; not a string
    PlainString, // passes through; a string
    SameAsArgs,  // passes through; a string when an argument is (COALESCE, MIN, MAX, NULLIF)
    IsNull,      // ISNULL → COALESCE
    Count,       // COUNT(*), COUNT([DISTINCT] x)
    Aggregate,   // SUM, AVG: [DISTINCT] x
    Ceiling,     // SQLite: duv_ceiling
    Char,        // PostgreSQL: chr
    DatePart,    // DATEADD, DATEDIFF, DATEPART: the part becomes a literal
    Round,       // PostgreSQL: round(numeric, n)
    Str,         // STR(x[, length[, decimals]])
    Window,      // ROW_NUMBER, RANK, DENSE_RANK, LAG, LEAD: only with OVER
};

struct ExpressionFunctionInfo
{
    ExpressionFunction kind;
    int minimum;
    int maximum;
};

const std::unordered_map<std::string_view, ExpressionFunctionInfo> &functions()
{
    using F = ExpressionFunction;
    static const std::unordered_map<std::string_view, ExpressionFunctionInfo> functions{
        {"GETDATE", {F::Plain, 0, 0}},
        {"LEN", {F::Plain, 1, 1}},
        {"CHARINDEX", {F::Plain, 2, 3}},
        {"ISNUMERIC", {F::Plain, 1, 1}},
        {"YEAR", {F::Plain, 1, 1}},
        {"MONTH", {F::Plain, 1, 1}},
        {"DAY", {F::Plain, 1, 1}},
        {"ABS", {F::Plain, 1, 1}},
        {"FLOOR", {F::Plain, 1, 1}},
        {"NEWID", {F::Plain, 0, 0}},
        {"REPLICATE", {F::PlainString, 2, 2}},
        {"SPACE", {F::PlainString, 1, 1}},
        {"LEFT", {F::PlainString, 2, 2}},
        {"RIGHT", {F::PlainString, 2, 2}},
        {"SUBSTRING", {F::PlainString, 3, 3}},
        {"SUBSTR", {F::PlainString, 2, 3}},
        {"UPPER", {F::PlainString, 1, 1}},
        {"LOWER", {F::PlainString, 1, 1}},
        {"LTRIM", {F::PlainString, 1, 1}},
        {"RTRIM", {F::PlainString, 1, 1}},
        {"REPLACE", {F::PlainString, 3, 3}},
        {"COALESCE", {F::SameAsArgs, 1, 64}},
        {"NULLIF", {F::SameAsArgs, 2, 2}},
        {"MIN", {F::SameAsArgs, 1, 1}},
        {"MAX", {F::SameAsArgs, 1, 1}},
        {"ISNULL", {F::IsNull, 2, 2}},
        {"COUNT", {F::Count, 1, 1}},
        {"SUM", {F::Aggregate, 1, 1}},
        {"AVG", {F::Aggregate, 1, 1}},
        {"CEILING", {F::Ceiling, 1, 1}},
        {"CHAR", {F::Char, 1, 1}},
        {"DATEADD", {F::DatePart, 3, 3}},
        {"DATEDIFF", {F::DatePart, 3, 3}},
        {"DATEPART", {F::DatePart, 2, 2}},
        {"ROUND", {F::Round, 2, 2}},
        {"STR", {F::Str, 1, 3}},
        {"ROW_NUMBER", {F::Window, 0, 0}},
        {"RANK", {F::Window, 0, 0}},
        {"DENSE_RANK", {F::Window, 0, 0}},
        {"LAG", {F::Window, 1, 3}},
        {"LEAD", {F::Window, 1, 3}},
    };
    return functions;
}

// The canonical name of a DATEADD / DATEDIFF / DATEPART part, or null.
const char *datePart(QStringView part)
{
    static const std::unordered_map<std::string_view, const char *> parts{
        {"YEAR", "year"},
        {"YY", "year"},
        {"YYYY", "year"},
        {"QUARTER", "quarter"},
        {"QQ", "quarter"},
        {"Q", "quarter"},
        {"MONTH", "month"},
        {"MM", "month"},
        {"M", "month"},
        {"DAYOFYEAR", "dayofyear"},
        {"DY", "dayofyear"},
        {"Y", "dayofyear"},
        {"DAY", "day"},
        {"DD", "day"},
        {"D", "day"},
        {"WEEK", "week"},
        {"WK", "week"},
        {"WW", "week"},
        {"WEEKDAY", "weekday"},
        {"DW", "weekday"},
        {"HOUR", "hour"},
        {"HH", "hour"},
        {"MINUTE", "minute"},
        {"MI", "minute"},
        {"N", "minute"},
        {"SECOND", "second"},
        {"SS", "second"},
        {"S", "second"},
        {"MILLISECOND", "millisecond"},
        {"MS", "millisecond"},
    };
    char buffer[16];
    int length = 0;
    if (!upperAscii(part, buffer, int(sizeof buffer), &length))
        return nullptr;
    const auto it = parts.find(std::string_view(buffer, size_t(length)));
    return it == parts.end() ? nullptr : it->second;
}

QString wrapped(const QString &text)
{
    return u'(' + text + u')';
}

// The engine's collation for one of SQL Server's: the databases compare text without case or
// accents, so every case-insensitive collation is the engines' CI_AI (an accent-sensitive one
// included, as the columns themselves are), a case-sensitive or binary one compares code points,
// and the database's default is the column's own (no clause).
QString collation(const QString &upperName, Dialect dialect)
{
    if (upperName == QLatin1String("DATABASE_DEFAULT") ||
        upperName == QLatin1String("CATALOG_DEFAULT"))
        return QString();
    const bool binary = upperName.contains(QLatin1String("_BIN")) ||
                        upperName.contains(QLatin1String("_CS_")) ||
                        upperName.endsWith(QLatin1String("_CS"));
    if (dialect == Dialect::SQLite)
        return binary ? QStringLiteral("BINARY") : QStringLiteral("CI_AI");
    return binary ? QStringLiteral("\"C\"") : QStringLiteral("duv_sys.ci_ai");
}

// An operand of an arithmetic operator: a chain of "||" needs parentheses, since PostgreSQL
// binds "||" more loosely than + - * /.
QString arithmeticOperand(const Expr &e)
{
    return e.shape == Expr::Shape::Concat ? wrapped(e.text) : e.text;
}

void mergeStr(Expr &into, const Expr &from)
{
    if (into.str == Expr::Str::Yes || from.str == Expr::Str::No)
        return;
    if (from.str == Expr::Str::Yes) {
        into.str = Expr::Str::Yes;
        into.columns.clear();
        return;
    }
    into.str = Expr::Str::Maybe;
    into.columns.append(from.columns.data(), from.columns.size());
}

bool isComparison(QStringView op)
{
    return op == u"=" || op == u"<>" || op == u"!=" || op == u"<" || op == u">" || op == u"<=" ||
           op == u">=" || op == u"!<" || op == u"!>";
}

// A character of a LIKE pattern, folded as duv_fold folds, written for a regular expression:
// inside a bracket expression or outside one.
void regexCharacter(QString &out, char32_t c, bool inClass)
{
    const char32_t folded = foldCharacter(c);
    const char *special = inClass ? "\\]-[^" : "\\^$.|?*+()[]{}";
    if (folded < 128 && std::strchr(special, int(folded)) && folded != 0)
        out += u'\\';
    out += QString::fromUcs4(&folded, 1);
}

// A class of a LIKE pattern with its ends folded; a range whose folded ends are reversed matches
// nothing, and a class of one character is that character.
void regexClass(QString &out, const LikeItem &item)
{
    QString ranges;
    char32_t only = 0;
    bool several = false;
    for (const auto &[from, to] : item.ranges) {
        const char32_t first = foldCharacter(from);
        const char32_t last = foldCharacter(to);
        if (first > last)
            continue;
        if (ranges.isEmpty())
            only = first;
        if (first != last || first != only)
            several = true;
        regexCharacter(ranges, first, true);
        if (first != last) {
            ranges += u'-';
            regexCharacter(ranges, last, true);
        }
    }
    if (ranges.isEmpty())
        out += item.negated ? QStringLiteral(".") : QStringLiteral("(?!)");
    else if (!item.negated && !several)
        regexCharacter(out, only, false);
    else
        out += u'[' + (item.negated ? QStringLiteral("^") : QString()) + ranges + u']';
}

// A row's text joined from its columns (casts, COALESCE and "||" over columns and literals) is
// folded by the expression written out, which the engine evaluates without a call per row; any
// other text (a function, a sub-query, a single column) goes through duv_fold, which the engine
// inlines when its argument is cheap.
QString foldedForLike(const QString &text)
{
    if (!text.contains(QLatin1String("||")))
        return QLatin1String("duv_fold(") + text + u')';
    QString calls = text;
    calls.remove(QLatin1String("COALESCE("), Qt::CaseInsensitive);
    calls.remove(QLatin1String("CAST("), Qt::CaseInsensitive);
    // A parenthesis left over opens a call or a sub-query (literals could hold one too: those
    // take the general way, which gives the same text).
    if (calls.contains(u'('))
        return QLatin1String("duv_fold(") + text + u')';
    return postgresFoldExpression(text);
}

} // namespace translator_expressions

// SQL Server's LIKE pattern (% _ [abc] [a-z] [^a], `escape` unless null) as a PostgreSQL regular
// expression over duv_fold's text, read as the engines' like() reads it: ranges are folded, a
// range whose folded ends are reversed matches nothing, "[" without "]" is a character, trailing
// blanks of the text do not count. duv_like_regex writes the same at run time. `hasClass` says
// whether the pattern has a class at all (without one the engine's own LIKE serves).
QString likePatternRegex(QStringView pattern, QChar escape, bool *hasClass)
{
    const std::vector<LikeItem> items = parseLikePattern(
        pattern.toString().toStdU32String(),
        escape.isNull() ? std::nullopt : std::optional<char32_t>(escape.unicode()));
    *hasClass = false;
    size_t first = 0;
    size_t last = items.size();
    QString out = QStringLiteral("^");
    QString suffix = QStringLiteral(" *$");
    if (last >= 1 && items.front().kind == LikeItem::Kind::AnyRun) {
        out.clear();
        first = 1;
    }
    if (last > first && items.back().kind == LikeItem::Kind::AnyRun) {
        suffix.clear();
        --last;
    }
    for (size_t k = first; k < last; ++k) {
        const LikeItem &item = items[k];
        switch (item.kind) {
        case LikeItem::Kind::Literal:
            translator_expressions::regexCharacter(out, item.literal, false);
            break;
        case LikeItem::Kind::AnyOne:
            out += u'.';
            break;
        case LikeItem::Kind::AnyRun:
            out += QStringLiteral(".*");
            break;
        case LikeItem::Kind::Class:
            *hasClass = true;
            translator_expressions::regexClass(out, item);
            break;
        }
    }
    return out + suffix;
}

bool StatementTranslator::isString(const Expr &expr)
{
    if (expr.str != Expr::Str::Maybe)
        return expr.str == Expr::Str::Yes;
    if (!m_ctx.textColumns || !*m_ctx.textColumns)
        return false;
    for (const auto &[qualifier, column] : expr.columns) {
        if (isTextColumn(qualifier, column))
            return true;
    }
    return false;
}

// expression: and { OR and }
Expr StatementTranslator::parseExpression()
{
    DepthGuard guard(*this);
    Expr left = parseAnd();
    while (acceptWord("OR")) {
        const Expr right = parseAnd();
        left.makeCompound(left.text + QLatin1String(" OR ") + right.text);
        left.topLevelOr = true;
    }
    return left;
}

Expr StatementTranslator::parseAnd()
{
    Expr left = parseNot();
    while (acceptWord("AND")) {
        const Expr right = parseNot();
        left.makeCompound(left.text + QLatin1String(" AND ") + right.text);
    }
    return left;
}

Expr StatementTranslator::parseNot()
{
    if (!acceptWord("NOT"))
        return parsePredicate();
    DepthGuard guard(*this);
    Expr operand = parseNot();
    operand.makeCompound(QLatin1String("NOT ") + operand.text);
    return operand;
}

// The condition that asks the contains index kept for `text` (a LIKE's left side) for the rows
// whose folded text holds the pattern's runs of three or more plain characters, or empty when
// no index serves it: outside a SELECT, over anything but one table of this catalog, or for a
// pattern without such a run. The index holds duv_fold of the text, split into trigrams; a row
// that matches the LIKE holds each run folded the same way, so asking for them all as phrases
// names every row that may match.
QString StatementTranslator::containsLookup(const Expr &text, int patternToken, int escapeToken)
{
    if (!m_selecting || m_ctx.dialect != Dialect::SQLite || !m_ctx.containsIndexes ||
        !*m_ctx.containsIndexes || m_scopes.empty())
        return QString();
    Scope &scope = m_scopes.back();
    if (!scope.read)
        readScope(scope);
    if (scope.tables.size() != 1)
        return QString();
    const ScopeTable &table = scope.tables.front();
    if (table.table.isEmpty() || table.otherCatalog || table.table.startsWith(u'#'))
        return QString();
    std::optional<char32_t> escape;
    if (escapeToken >= 0) {
        const QString written = valueOf(escapeToken);
        if (m_tokens[size_t(escapeToken)].kind != Token::Kind::String || written.size() != 1)
            return QString();
        escape = written.at(0).unicode();
    }
    QStringList runs;
    QString run;
    auto endRun = [&]() {
        if (run.toStdU32String().size() >= 3)
            runs.append(u'"' + QString(run).replace(u'"', QLatin1String("\"\"")) + u'"');
        run.clear();
    };
    for (const LikeItem &item : parseLikePattern(valueOf(patternToken).toStdU32String(), escape)) {
        if (item.kind != LikeItem::Kind::Literal) {
            endRun();
            continue;
        }
        const char32_t folded = foldCharacter(item.literal);
        run += QString::fromUcs4(&folded, 1);
    }
    endRun();
    if (runs.isEmpty())
        return QString();
    const QString index = (*m_ctx.containsIndexes)(table.table, text.text);
    if (index.isEmpty())
        return QString();
    const QString query = runs.join(u' ');
    const QString quoted = sql::translator::doubleQuoted(index);
    QString condition = QLatin1String("rowid IN (SELECT rowid FROM ") + quoted +
                        QLatin1String(" WHERE ") + quoted + QLatin1String(" MATCH '") +
                        QString(query).replace(u'\'', QLatin1String("''")) + QLatin1String("')");
    m_containsLookups.push_back({condition, index, table.table, query});
    return condition;
}

// A comparison, [NOT] LIKE / IN / BETWEEN, IS [NOT] NULL, EXISTS, or a plain value.
Expr StatementTranslator::parsePredicate()
{
    if (acceptWord("EXISTS")) {
        Expr e;
        e.makeCompound(QLatin1String("EXISTS ") + parseSubquery());
        return e;
    }
    if (atRowValue())
        return parseRowComparison();
    Expr left = parseAdditive();
    if (atEnd())
        return left;

    const Token &t = *at();
    if (t.kind == Token::Kind::Symbol && translator_expressions::isComparison(textOf(m_pos))) {
        const QStringView op = textOf(m_pos);
        if (op == u"=" && isSymbol(1, u'*') && at(1)->start == t.end())
            unsupported(QStringLiteral("=* (combinación externa antigua)"));
        const QString out = op == u"!<"   ? QStringLiteral(">=")
                            : op == u"!>" ? QStringLiteral("<=")
                                          : op.toString();
        ++m_pos;
        if ((isWord("ALL") || isWord("ANY") || isWord("SOME")) && isSymbol(1, u'(')) {
            const QString quantifier = upperWord(m_pos++);
            left.makeCompound(left.text + u' ' + out + u' ' + quantifier + u' ' + parseSubquery());
            return left;
        }
        const Expr right = parseAdditive();
        left.makeCompound(left.text + u' ' + out + u' ' + right.text);
        return left;
    }

    const bool negated =
        isWord("NOT") && (isWord(1, "LIKE") || isWord(1, "IN") || isWord(1, "BETWEEN"));
    if (negated)
        ++m_pos;
    const QLatin1String notText(negated ? " NOT" : "");
    if (acceptWord("LIKE")) {
        const int patternStart = m_pos;
        const Expr pattern = parseAdditive();
        const Token::Kind patternKind = m_tokens[size_t(patternStart)].kind;
        const bool literalPattern = m_pos == patternStart + 1 && patternKind == Token::Kind::String;
        const bool parameterPattern =
            m_pos == patternStart + 1 && patternKind == Token::Kind::Parameter;
        QString character;
        int escapeStart = -1;
        if (acceptWord("ESCAPE")) {
            escapeStart = m_pos;
            character = parseAdditive().text;
            // PostgreSQL compares the folded texts under a collation of its own choosing; an
            // escape character with a collation of its own would clash with it.
            if (m_ctx.dialect == Dialect::PostgreSQL) {
                for (const QLatin1String collation :
                     {QLatin1String(" COLLATE duv_sys.ci_ai"), QLatin1String(" COLLATE \"C\"")}) {
                    if (character.endsWith(collation))
                        character.chop(collation.size());
                }
            }
        }
        if (m_ctx.dialect == Dialect::SQLite) {
            // The engine's like() is SQL Server's, folded.
            const QString like =
                left.text + notText + QLatin1String(" LIKE ") + pattern.text +
                (escapeStart < 0 ? QString() : QLatin1String(" ESCAPE ") + character);
            // A literal pattern over a text that a contains index keeps: the index names the
            // rows that may match first, the LIKE still decides.
            const bool constantEscape = escapeStart < 0 || m_pos == escapeStart + 1;
            const QString lookup = !negated && literalPattern && constantEscape
                                       ? containsLookup(left, patternStart, escapeStart)
                                       : QString();
            left.makeCompound(
                lookup.isEmpty() ? like : u'(' + lookup + QLatin1String(" AND ") + like + u')');
            return left;
        }
        // PostgreSQL: ci_ai columns refuse LIKE, so both sides are folded and compared under
        // another collation. The engine's LIKE has no character classes: a pattern with one
        // becomes a regular expression, now when it is a literal, at run time otherwise.
        const QString folded = translator_expressions::foldedForLike(left.text);
        bool hasClass = true;
        QString regex;
        if (literalPattern) {
            QChar escape;
            // A literal escape character, with any collation dropped above.
            const Token *escapeToken = escapeStart < 0 ? nullptr : &m_tokens[size_t(escapeStart)];
            const bool constantEscape =
                !escapeToken ||
                (escapeToken->kind == Token::Kind::String &&
                 character == textOf(escapeStart).mid(escapeToken->national ? 1 : 0) &&
                 valueOf(escapeStart).size() == 1);
            if (constantEscape) {
                if (escapeStart >= 0)
                    escape = valueOf(escapeStart).at(0);
                regex = likePatternRegex(valueOf(patternStart), escape, &hasClass);
            }
        }
        if (!hasClass) {
            left.makeCompound(folded + QLatin1String(" COLLATE \"default\"") + notText +
                              QLatin1String(" LIKE duv_fold(") + pattern.text + u')' +
                              QLatin1String(" ESCAPE ") +
                              (escapeStart < 0 ? QStringLiteral("''") : character));
        } else {
            const QString match = negated ? QStringLiteral(" !~ ") : QStringLiteral(" ~ ");
            QString right;
            if (regex.isNull()) {
                right = QLatin1String("duv_like_regex(") + pattern.text + QLatin1String(", ") +
                        (escapeStart < 0 ? QStringLiteral("''") : character) + u')';
                // A bound pattern is the same for every row: as a sub-query the engine turns it
                // into a regular expression once per run, even in a plan made for any value.
                const Token::Kind escapeKind =
                    escapeStart < 0 ? Token::Kind::String : m_tokens[size_t(escapeStart)].kind;
                if (parameterPattern &&
                    (escapeKind == Token::Kind::String || escapeKind == Token::Kind::Parameter)) {
                    right = QLatin1String("(SELECT ") + right + u')';
                }
            } else {
                right = u'\'' + regex.replace(u'\'', QLatin1String("''")) + u'\'';
            }
            left.makeCompound(folded + QLatin1String(" COLLATE \"C\"") + match + right);
        }
        return left;
    }
    if (acceptWord("IN")) {
        QString list;
        if (isSymbol(u'(') && isWord(1, "SELECT")) {
            list = parseSubquery();
        } else {
            expectSymbol(u'(');
            list = QStringLiteral("(");
            do {
                if (list.size() > 1)
                    list += QLatin1String(", ");
                list += parseExpression().text;
            } while (acceptSymbol(u','));
            expectSymbol(u')');
            list += u')';
        }
        left.makeCompound(left.text + notText + QLatin1String(" IN ") + list);
        return left;
    }
    if (acceptWord("BETWEEN")) {
        const Expr low = parseAdditive();
        expectWord("AND");
        const Expr high = parseAdditive();
        left.makeCompound(left.text + notText + QLatin1String(" BETWEEN ") + low.text +
                          QLatin1String(" AND ") + high.text);
        return left;
    }
    if (negated)
        syntaxError();
    if (acceptWord("IS")) {
        const bool isNot = acceptWord("NOT");
        expectWord("NULL");
        left.makeCompound(left.text +
                          (isNot ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL")));
        return left;
    }
    return left;
}

// Whether a row value starts here: "(" and, before its ")", a "," outside further parentheses.
bool StatementTranslator::atRowValue() const
{
    if (!isSymbol(u'(') || isWord(1, "SELECT"))
        return false;
    int depth = 0;
    for (int ahead = 0; at(ahead); ++ahead) {
        if (isSymbol(ahead, u'(')) {
            ++depth;
        } else if (isSymbol(ahead, u')')) {
            if (--depth == 0)
                return false;
        } else if (depth == 1 && isSymbol(ahead, u',')) {
            return true;
        }
    }
    return false;
}

// ( expression, expression {, expression} ): a row value, written as it stands on both engines.
QString StatementTranslator::parseRowValue(int *arity)
{
    expectSymbol(u'(');
    QString text = QStringLiteral("(");
    *arity = 0;
    do {
        if (*arity > 0)
            text += QLatin1String(", ");
        text += parseExpression().text;
        ++*arity;
    } while (acceptSymbol(u','));
    expectSymbol(u')');
    return text + u')';
}

// (a, b) > (x, y): row values compared element by element from the left, as both engines do
// (and as "a > x OR (a = x AND b > y)" reads). Row values serve nowhere else.
Expr StatementTranslator::parseRowComparison()
{
    int leftArity = 0;
    const QString left = parseRowValue(&leftArity);
    if (atEnd() || at()->kind != Token::Kind::Symbol ||
        !translator_expressions::isComparison(textOf(m_pos)))
        unsupported(QStringLiteral("valor de fila fuera de una comparación"));
    const QStringView op = textOf(m_pos);
    const QString out = op == u"!<"   ? QStringLiteral(">=")
                        : op == u"!>" ? QStringLiteral("<=")
                                      : op.toString();
    ++m_pos;
    if (!atRowValue())
        unsupported(QStringLiteral("valor de fila comparado con algo que no es un valor de fila"));
    int rightArity = 0;
    const QString right = parseRowValue(&rightArity);
    if (rightArity != leftArity)
        unsupported(QStringLiteral("valores de fila de distinto número de elementos"));
    Expr e;
    e.makeCompound(left + u' ' + out + u' ' + right);
    return e;
}

// additive: multiplicative { (+ | - | & | |) multiplicative }. "+" with a string operand is
// concatenation.
Expr StatementTranslator::parseAdditive()
{
    Expr left = parseMultiplicative();
    for (;;) {
        const Token *t = at();
        if (!t || t->kind != Token::Kind::Symbol || t->length != 1)
            break;
        const char16_t op = m_ctx.sql[t->start].unicode();
        if (op != u'+' && op != u'-' && op != u'&' && op != u'|' && op != u'^')
            break;
        if (isSymbol(1, u'=') && at(1)->start == t->end())
            unsupported(QStringLiteral("asignación compuesta %1=").arg(QChar(op)));
        ++m_pos;
        if (op == u'^')
            unsupported(QStringLiteral("operador ^"));
        Expr right = parseMultiplicative();
        if (op == u'+' && (isString(left) || isString(right))) {
            QString text = left.shape == Expr::Shape::Compound
                               ? translator_expressions::wrapped(left.text)
                               : std::move(left.text);
            text += QLatin1String(" || ");
            text += right.shape == Expr::Shape::Primary
                        ? right.text
                        : translator_expressions::wrapped(right.text);
            left.makeCompound(std::move(text));
            left.shape = Expr::Shape::Concat;
            left.str = Expr::Str::Yes;
        } else {
            left.makeCompound(translator_expressions::arithmeticOperand(left) + u' ' + QChar(op) +
                              u' ' + translator_expressions::arithmeticOperand(right));
        }
    }
    return left;
}

Expr StatementTranslator::parseMultiplicative()
{
    Expr left = parseUnary();
    for (;;) {
        const Token *t = at();
        if (!t || t->kind != Token::Kind::Symbol || t->length != 1)
            break;
        const char16_t op = m_ctx.sql[t->start].unicode();
        if (op != u'*' && op != u'/' && op != u'%')
            break;
        if (isSymbol(1, u'=') && at(1)->start == t->end()) {
            if (op == u'*')
                unsupported(QStringLiteral("*= (combinación externa antigua)"));
            unsupported(QStringLiteral("asignación compuesta %1=").arg(QChar(op)));
        }
        ++m_pos;
        const Expr right = parseUnary();
        left.makeCompound(translator_expressions::arithmeticOperand(left) + u' ' + QChar(op) +
                          u' ' + translator_expressions::arithmeticOperand(right));
    }
    return left;
}

Expr StatementTranslator::parseUnary()
{
    if (isSymbol(u'-') || isSymbol(u'+') || isSymbol(u'~')) {
        const QChar op = m_ctx.sql[at()->start];
        ++m_pos;
        DepthGuard guard(*this);
        Expr operand = parseUnary();
        operand.makeCompound(op + translator_expressions::arithmeticOperand(operand));
        return operand;
    }
    Expr e = parsePrimary();
    // expression COLLATE name: binds tighter than any operator, on the engines too.
    while (acceptWord("COLLATE")) {
        if (atEnd() || at()->kind != Token::Kind::Word)
            syntaxError();
        const QString collation =
            translator_expressions::collation(upperWord(m_pos++), m_ctx.dialect);
        if (collation.isEmpty())
            continue;
        e.text =
            (e.shape == Expr::Shape::Primary ? e.text : translator_expressions::wrapped(e.text)) +
            QLatin1String(" COLLATE ") + collation;
        e.shape = Expr::Shape::Primary;
        e.topLevelOr = false;
    }
    return e;
}

Expr StatementTranslator::parsePrimary()
{
    if (atEnd())
        syntaxError();
    const Token &t = *at();
    Expr e;
    switch (t.kind) {
    case Token::Kind::String:
        // N'..' is '..': both engines keep Unicode text in every string.
        e.text = textOf(m_pos).mid(t.national ? 1 : 0).toString();
        e.str = Expr::Str::Yes;
        ++m_pos;
        return e;
    case Token::Kind::Number:
        e.text = textOf(m_pos).toString();
        ++m_pos;
        return e;
    case Token::Kind::Binary: {
        QString hex = textOf(m_pos).mid(2).toString();
        if (hex.size() % 2)
            hex.prepend(u'0');
        e.text = m_ctx.dialect == Dialect::SQLite
                     ? QLatin1String("X'") + hex + u'\''
                     : QLatin1String("'\\x") + hex + QLatin1String("'::bytea");
        ++m_pos;
        return e;
    }
    case Token::Kind::Parameter:
        e.text = parameterMarker();
        ++m_pos;
        return e;
    case Token::Kind::Variable: {
        const QStringView v = textOf(m_pos);
        if (sameWord(v, "@@SPID")) {
            e.text = QStringLiteral("spid()");
        } else if (sameWord(v, "@@VERSION")) {
            e.text = QStringLiteral("duv_sqlserver_version()");
            e.str = Expr::Str::Yes;
        } else if (v.startsWith(QLatin1String("@@"))) {
            unsupported(v.toString().toUpper());
        } else {
            unsupported(QStringLiteral("variable %1").arg(v));
        }
        ++m_pos;
        return e;
    }
    case Token::Kind::Symbol:
        if (isSymbol(u'(')) {
            if (isWord(1, "SELECT")) {
                e.text = parseSubquery();
                return e;
            }
            ++m_pos;
            e = parseExpression();
            expectSymbol(u')');
            e.text = translator_expressions::wrapped(e.text);
            e.shape = Expr::Shape::Primary;
            e.topLevelOr = false;
            return e;
        }
        syntaxError();
    case Token::Kind::Word: {
        const QStringView w = textOf(m_pos);
        if (sameWord(w, "NULL")) {
            ++m_pos;
            e.text = QStringLiteral("NULL");
            return e;
        }
        if (sameWord(w, "CASE"))
            return parseCase();
        if (sameWord(w, "CAST") && isSymbol(1, u'('))
            return parseCast();
        if (sameWord(w, "CONVERT") && isSymbol(1, u'('))
            return parseConvert();
        if (sameWord(w, "CURRENT_TIMESTAMP")) {
            ++m_pos;
            e.text = QStringLiteral("getdate()");
            return e;
        }
        if (reservedWords().contains(w) && !isSymbol(1, u'('))
            syntaxError();
        break;
    }
    case Token::Kind::QuotedName:
        break;
    }
    const NameParts name = parseNameParts();
    if (isSymbol(u'('))
        return parseFunction(name);
    return columnReference(name);
}

Expr StatementTranslator::columnReference(const NameParts &name)
{
    Expr e;
    const int column = name.last();
    int qualifier = -1;
    switch (name.count) {
    case 1:
        e.text = identifier(column);
        break;
    case 2:
        qualifier = name.part[0];
        e.text = identifier(qualifier) + u'.' + identifier(column);
        break;
    case 3: {
        // owner.table.column
        if (name.part[1] < 0)
            syntaxError();
        qualifier = name.part[1];
        const QString view = systemView(valueOf(name.part[0]), valueOf(qualifier));
        e.text = (view.isEmpty() ? identifier(qualifier) : view) + u'.' + identifier(column);
        break;
    }
    default: {
        // catalog.owner.table.column
        NameParts table;
        table.count = 3;
        for (int i = 0; i < 3; ++i)
            table.part[i] = name.part[i];
        qualifier = name.part[2];
        e.text = tableName(table).text + u'.' + identifier(column);
        break;
    }
    }
    e.str = Expr::Str::Maybe;
    e.columns.append({qualifier, column});
    return e;
}

// ( [expression {, expression}] ) with between `minimum` and `maximum` arguments.
std::vector<Expr> StatementTranslator::parseArguments(int minimum, int maximum,
                                                      const QString &function)
{
    std::vector<Expr> arguments;
    expectSymbol(u'(');
    if (!acceptSymbol(u')')) {
        do {
            arguments.push_back(parseExpression());
        } while (acceptSymbol(u','));
        expectSymbol(u')');
    }
    if (int(arguments.size()) < minimum || int(arguments.size()) > maximum) {
        unsupported(QStringLiteral("%1 con %2 argumentos").arg(function).arg(arguments.size()));
    }
    return arguments;
}

Expr StatementTranslator::parseFunction(const NameParts &name)
{
    if (name.count > 2 || name.part[0] < 0) {
        QStringList parts;
        for (int i = 0; i < name.count; ++i)
            parts << (name.part[i] >= 0 ? valueOf(name.part[i]) : QString());
        unsupported(QStringLiteral("función %1").arg(parts.join(u'.')));
    }
    const int nameToken = name.last();
    Expr e;
    auto joined = [](const std::vector<Expr> &arguments, qsizetype from = 0) {
        QString out;
        for (size_t i = size_t(from); i < arguments.size(); ++i) {
            if (i > size_t(from))
                out += QLatin1String(", ");
            out += arguments[i].text;
        }
        return out;
    };

    if (name.count == 2) {
        // dbo.fnX(...): a function of the catalog's own, without its owner.
        const std::vector<Expr> arguments = parseArguments(0, 1000, valueOf(nameToken));
        e.text = identifier(nameToken) + u'(' + joined(arguments) + u')';
        return e;
    }

    const QString written = valueOf(nameToken);
    char buffer[16];
    int length = 0;
    const auto &functions = translator_expressions::functions();
    auto found = functions.end();
    if (upperAscii(written, buffer, int(sizeof buffer), &length))
        found = functions.find(std::string_view(buffer, size_t(length)));
    if (found == functions.end())
        unsupported(QStringLiteral("función %1").arg(written.toUpper()));
    const translator_expressions::ExpressionFunctionInfo info = found->second;
    const QString upper = written.toUpper();

    switch (info.kind) {
    case translator_expressions::ExpressionFunction::Count:
    case translator_expressions::ExpressionFunction::Aggregate: {
        expectSymbol(u'(');
        QString inner;
        if (info.kind == translator_expressions::ExpressionFunction::Count && acceptSymbol(u'*')) {
            inner = QStringLiteral("*");
        } else {
            if (acceptWord("DISTINCT"))
                inner = QStringLiteral("DISTINCT ");
            else
                acceptWord("ALL");
            inner += parseExpression().text;
        }
        expectSymbol(u')');
        e.text = written + u'(' + inner + u')';
        break;
    }
    case translator_expressions::ExpressionFunction::DatePart: {
        expectSymbol(u'(');
        const char *part =
            isNameToken() ? translator_expressions::datePart(valueOf(m_pos)) : nullptr;
        if (!part) {
            unsupported(QStringLiteral("%1 con la parte %2")
                            .arg(upper, atEnd() ? QString() : textOf(m_pos).toString()));
        }
        ++m_pos;
        std::vector<Expr> arguments;
        while (acceptSymbol(u','))
            arguments.push_back(parseExpression());
        expectSymbol(u')');
        if (int(arguments.size()) != info.maximum - 1)
            unsupported(
                QStringLiteral("%1 con %2 argumentos").arg(upper).arg(arguments.size() + 1));
        e.text = upper.toLower() + QLatin1String("('") + QLatin1String(part) + u'\'' +
                 (arguments.empty() ? QString() : QLatin1String(", ") + joined(arguments)) + u')';
        break;
    }
    case translator_expressions::ExpressionFunction::Str: {
        // STR(x, length = 10, decimals = 0): the number right-aligned in `length` characters.
        const std::vector<Expr> arguments = parseArguments(1, 3, upper);
        int width = 10;
        int decimals = 0;
        for (size_t i = 1; i < arguments.size(); ++i) {
            bool ok = false;
            const int v = arguments[i].text.toInt(&ok);
            if (!ok || v < 0 || v > 60)
                unsupported(QStringLiteral("STR con longitud o decimales no constantes"));
            (i == 1 ? width : decimals) = v;
        }
        if (m_ctx.dialect == Dialect::SQLite) {
            e.text = QLatin1String("printf('%") + QString::number(width) + u'.' +
                     QString::number(decimals) + QLatin1String("f', ") + arguments[0].text + u')';
        } else {
            e.text = QLatin1String("lpad(CAST(round(CAST(") + arguments[0].text +
                     QLatin1String(" AS numeric), ") + QString::number(decimals) +
                     QLatin1String(") AS text), ") + QString::number(width) + u')';
        }
        e.str = Expr::Str::Yes;
        break;
    }
    default: {
        const std::vector<Expr> arguments = parseArguments(info.minimum, info.maximum, upper);
        QString callee = written;
        switch (info.kind) {
        case translator_expressions::ExpressionFunction::PlainString:
            e.str = Expr::Str::Yes;
            // LEFT and RIGHT are join words to SQLite: as function names they go quoted, which
            // PostgreSQL takes too.
            if (upper == QLatin1String("LEFT") || upper == QLatin1String("RIGHT"))
                callee = u'"' + upper.toLower() + u'"';
            // PostgreSQL's replace can spend minutes on two long texts, deaf to any time-out:
            // the layer's refuses those.
            if (upper == QLatin1String("REPLACE") && m_ctx.dialect == Dialect::PostgreSQL)
                callee = QStringLiteral("duv_replace");
            break;
        case translator_expressions::ExpressionFunction::SameAsArgs:
            for (size_t i = 0; i < arguments.size(); ++i) {
                // NULLIF is its first argument.
                if (i == 0 || upper != QLatin1String("NULLIF"))
                    translator_expressions::mergeStr(e, arguments[i]);
            }
            break;
        case translator_expressions::ExpressionFunction::IsNull:
            // ISNULL is a keyword in SQLite.
            callee = QStringLiteral("COALESCE");
            translator_expressions::mergeStr(e, arguments[0]);
            translator_expressions::mergeStr(e, arguments[1]);
            break;
        case translator_expressions::ExpressionFunction::Ceiling:
            if (m_ctx.dialect == Dialect::SQLite)
                callee = QStringLiteral("duv_ceiling");
            break;
        case translator_expressions::ExpressionFunction::Char:
            callee =
                m_ctx.dialect == Dialect::SQLite ? QStringLiteral("char") : QStringLiteral("chr");
            e.str = Expr::Str::Yes;
            break;
        case translator_expressions::ExpressionFunction::Window:
            // LAG and LEAD give their first argument's values.
            if (!arguments.empty())
                translator_expressions::mergeStr(e, arguments[0]);
            break;
        case translator_expressions::ExpressionFunction::Round:
            // PostgreSQL rounds to decimals only numerics.
            if (m_ctx.dialect == Dialect::PostgreSQL) {
                e.text = callee + QLatin1String("(CAST(") + arguments[0].text +
                         QLatin1String(" AS numeric), ") + arguments[1].text + u')';
            }
            break;
        default:
            break;
        }
        if (e.text.isEmpty())
            e.text = callee + u'(' + joined(arguments) + u')';
        break;
    }
    }
    // Window functions: the aggregates, MIN and MAX may take OVER; the ranking and offset
    // functions need it.
    const bool aggregate = info.kind == translator_expressions::ExpressionFunction::Count ||
                           info.kind == translator_expressions::ExpressionFunction::Aggregate ||
                           upper == QLatin1String("MIN") || upper == QLatin1String("MAX");
    if (isWord("OVER")) {
        if (!aggregate && info.kind != translator_expressions::ExpressionFunction::Window)
            unsupported(QStringLiteral("%1 con OVER").arg(upper));
        e.text += parseOver(upper);
    } else if (info.kind == translator_expressions::ExpressionFunction::Window) {
        unsupported(QStringLiteral("%1 sin OVER").arg(upper));
    }
    return e;
}

// OVER ([PARTITION BY x, ...] [ORDER BY x [ASC|DESC], ...] [ROWS | RANGE frame]): both engines
// take these words as SQL Server does, with the same default frame (from the partition's first
// row to the current row and its peers when there is an ORDER BY, the whole partition when not).
// Named windows, GROUPS frames and EXCLUDE are not SQL Server's and are refused.
QString StatementTranslator::parseOver(const QString &function)
{
    expectWord("OVER");
    if (!isSymbol(u'('))
        unsupported(QStringLiteral("OVER con una ventana con nombre"));
    ++m_pos;
    QString out = QStringLiteral(" OVER (");
    QString separator;
    const auto expressions = [&](bool ordered) {
        do {
            out += separator + parseExpression().text;
            separator = QStringLiteral(", ");
            if (ordered && acceptWord("ASC"))
                out += QLatin1String(" ASC");
            else if (ordered && acceptWord("DESC"))
                out += QLatin1String(" DESC");
        } while (acceptSymbol(u','));
    };
    if (acceptWord("PARTITION")) {
        expectWord("BY");
        out += QLatin1String("PARTITION BY ");
        expressions(false);
    }
    const bool ordered = isWord("ORDER") && isWord(1, "BY");
    if (ordered) {
        m_pos += 2;
        out += (separator.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1String("ORDER BY ");
        separator.clear();
        expressions(true);
    }
    const bool rows = isWord("ROWS");
    if (rows || isWord("RANGE")) {
        if (!ordered)
            unsupported(QStringLiteral("%1 sin ORDER BY en OVER").arg(upperWord(m_pos)));
        ++m_pos;
        out += rows ? QLatin1String(" ROWS ") : QLatin1String(" RANGE ");
        if (acceptWord("BETWEEN")) {
            out += QLatin1String("BETWEEN ") + parseFrameBound(rows);
            expectWord("AND");
            out += QLatin1String(" AND ") + parseFrameBound(rows);
        } else {
            out += parseFrameBound(rows);
        }
    }
    if (!isSymbol(u')')) {
        unsupported(QStringLiteral("%1 en OVER de %2")
                        .arg(atEnd() ? QString() : textOf(m_pos).toString().toUpper(), function));
    }
    ++m_pos;
    return out + u')';
}

// UNBOUNDED PRECEDING | UNBOUNDED FOLLOWING | CURRENT ROW | n PRECEDING | n FOLLOWING, the last
// two with a whole number and in ROWS frames only, as SQL Server takes them.
QString StatementTranslator::parseFrameBound(bool rows)
{
    if (acceptWord("UNBOUNDED")) {
        if (acceptWord("PRECEDING"))
            return QStringLiteral("UNBOUNDED PRECEDING");
        expectWord("FOLLOWING");
        return QStringLiteral("UNBOUNDED FOLLOWING");
    }
    if (acceptWord("CURRENT")) {
        expectWord("ROW");
        return QStringLiteral("CURRENT ROW");
    }
    if (at() && at()->kind == Token::Kind::Number) {
        const QString count = textOf(m_pos).toString();
        bool whole = false;
        count.toUInt(&whole);
        if (!whole || !rows)
            unsupported(QStringLiteral("%1 %2 en un marco de OVER")
                            .arg(rows ? QStringLiteral("ROWS") : QStringLiteral("RANGE"), count));
        ++m_pos;
        if (acceptWord("PRECEDING"))
            return count + QLatin1String(" PRECEDING");
        expectWord("FOLLOWING");
        return count + QLatin1String(" FOLLOWING");
    }
    unsupported(QStringLiteral("límite de marco %1 en OVER")
                    .arg(atEnd() ? QString() : textOf(m_pos).toString().toUpper()));
}

// CASE [x] WHEN a THEN b ... [ELSE c] END: a string when a result is.
Expr StatementTranslator::parseCase()
{
    expectWord("CASE");
    Expr e;
    e.text = QStringLiteral("CASE");
    if (!isWord("WHEN"))
        e.text += u' ' + parseExpression().text;
    if (!isWord("WHEN"))
        syntaxError();
    while (acceptWord("WHEN")) {
        e.text += QLatin1String(" WHEN ") + parseExpression().text;
        expectWord("THEN");
        const Expr result = parseExpression();
        e.text += QLatin1String(" THEN ") + result.text;
        translator_expressions::mergeStr(e, result);
    }
    if (acceptWord("ELSE")) {
        const Expr result = parseExpression();
        e.text += QLatin1String(" ELSE ") + result.text;
        translator_expressions::mergeStr(e, result);
    }
    expectWord("END");
    e.text += QLatin1String(" END");
    return e;
}

Expr StatementTranslator::parseCast()
{
    expectWord("CAST");
    expectSymbol(u'(');
    const Expr operand = parseExpression();
    expectWord("AS");
    const TypeSpec type = parseType();
    expectSymbol(u')');
    Expr e;
    e.text = castText(operand.text, type);
    e.str = type.isText() ? Expr::Str::Yes : Expr::Str::No;
    return e;
}

// CONVERT(type, x[, style]): with a style, dates go through the engines' own conversions.
Expr StatementTranslator::parseConvert()
{
    expectWord("CONVERT");
    expectSymbol(u'(');
    const TypeSpec type = parseType();
    expectSymbol(u',');
    const Expr operand = parseExpression();
    QString style;
    if (acceptSymbol(u','))
        style = parseExpression().text;
    expectSymbol(u')');

    Expr e;
    e.str = type.isText() ? Expr::Str::Yes : Expr::Str::No;
    const bool sqlite = m_ctx.dialect == Dialect::SQLite;
    if (style.isEmpty()) {
        e.text = castText(operand.text, type);
    } else if (type.isText()) {
        const QString converted =
            QLatin1String("duv_convert_text(") + operand.text + QLatin1String(", ") + style + u')';
        if (type.length <= 0)
            e.text = converted;
        else if (sqlite)
            e.text = QLatin1String("SUBSTR(") + converted + QLatin1String(", 1, ") +
                     QString::number(type.length) + u')';
        else
            e.text = QLatin1String("CAST(") + converted + QLatin1String(" AS ") +
                     postgresType(type) + u')';
    } else if (type.isDateTime() || type.is(TypeFamily::Date)) {
        const QString converted = QLatin1String("duv_convert_datetime(") + operand.text +
                                  QLatin1String(", ") + style + u')';
        if (type.isDateTime())
            e.text = converted;
        else if (sqlite)
            e.text = QLatin1String("SUBSTR(") + converted + QLatin1String(", 1, 10)");
        else
            e.text = QLatin1String("CAST(") + converted + QLatin1String(" AS date)");
    } else {
        e.text = castText(operand.text, type);
    }
    return e;
}

TypeSpec StatementTranslator::parseType()
{
    if (!isNameToken())
        syntaxError();
    TypeSpec type;
    type.name = valueOf(m_pos++).toLower();
    if (type.name == QLatin1String("integer")) {
        type.name = QStringLiteral("int");
    } else if (type.name == QLatin1String("double")) {
        expectWord("PRECISION");
        type.name = QStringLiteral("float");
    }
    type.type = findSqlServerType(type.name);
    if (!type.type)
        unsupported(QStringLiteral("tipo %1").arg(type.name.toUpper()));

    if (acceptSymbol(u'(')) {
        auto number = [this]() {
            if (!at() || at()->kind != Token::Kind::Number)
                syntaxError();
            bool ok = false;
            const int v = textOf(m_pos++).toInt(&ok);
            if (!ok)
                syntaxError();
            return v;
        };
        const bool sized = type.type->size == TypeSize::Length;
        if (sized && acceptWord("MAX")) {
            type.length = -1;
        } else if (sized) {
            type.length = number();
        } else {
            type.hasPrecision = true;
            type.precision = number();
            if (acceptSymbol(u','))
                type.scale = number();
        }
        expectSymbol(u')');
    }
    return type;
}

// The engine's type for CAST, without collation.
QString StatementTranslator::postgresType(const TypeSpec &t) const
{
    const SqlServerType &type = *t.type;
    const bool sized = type.size == TypeSize::Length ? t.length > 0 : t.hasPrecision;
    if (!sized || type.postgresSized.empty())
        return QString::fromLatin1(type.postgres.data(), qsizetype(type.postgres.size()));
    QString out =
        QString::fromLatin1(type.postgresSized.data(), qsizetype(type.postgresSized.size()));
    if (type.size == TypeSize::Length)
        return out.arg(t.length);
    return out.arg(t.precision).arg(t.scale);
}

QString StatementTranslator::castText(const QString &operand, const TypeSpec &t) const
{
    auto cast = [&operand](const QString &type) {
        return QLatin1String("CAST(") + operand + QLatin1String(" AS ") + type + u')';
    };
    if (m_ctx.dialect == Dialect::PostgreSQL)
        return cast(postgresType(t));

    switch (t.type->family) {
    case TypeFamily::Text:
    case TypeFamily::Guid: {
        const QString text = cast(QStringLiteral("TEXT"));
        if (t.length <= 0)
            return text;
        return QLatin1String("SUBSTR(") + text + QLatin1String(", 1, ") +
               QString::number(t.length) + u')';
    }
    case TypeFamily::Integer:
    case TypeFamily::Bit:
        return cast(QStringLiteral("INTEGER"));
    case TypeFamily::Float:
        return cast(QStringLiteral("REAL"));
    case TypeFamily::Decimal:
    case TypeFamily::Money: {
        // SQL Server rounds to the type's scale.
        const int scale = t.type->fixedScale >= 0 ? t.type->fixedScale : t.scale;
        if (scale > 0) {
            return QLatin1String("ROUND(") + cast(QStringLiteral("REAL")) + QLatin1String(", ") +
                   QString::number(scale) + u')';
        }
        return QLatin1String("CAST(ROUND(") + cast(QStringLiteral("REAL")) +
               QLatin1String(") AS INTEGER)");
    }
    case TypeFamily::DateTime:
        return QLatin1String("duv_convert_datetime(") + operand + QLatin1String(", 121)");
    case TypeFamily::Date:
        return QLatin1String("SUBSTR(duv_convert_datetime(") + operand +
               QLatin1String(", 121), 1, 10)");
    case TypeFamily::Time:
        unsupported(QStringLiteral("CAST a TIME"));
    case TypeFamily::Binary:
        break;
    }
    return cast(QStringLiteral("BLOB"));
}

} // namespace plat::sql::tsql
