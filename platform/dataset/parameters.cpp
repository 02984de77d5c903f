/*
 * Finds the parameter marks in a SQL text, rewrites the named ones as "?" and keeps the parameters
 * that give them values. findStatementMarks does all the scanning in one pass, jumping over quoted
 * runs and comments, and returns the marks in text order. parseNamedParameters builds on it to
 * give the new text, the distinct names and an index for each mark. Those names can then go to
 * assignNames, which rebuilds a ParameterList around them without losing values already set.
 */
#include "parameters.h"

#include "dataset_error.h"

#include <algorithm>

namespace plat {

namespace parameters {

// Letters are Unicode letters, so an accented name is read whole. Digits are left to nameChar, so
// ":1" is no mark.
bool nameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool kindMark(QChar c)
{
    return c == u'$' || c == u'#' || c == u'&';
}

// The end of a run quoted by `close` that starts at `from` (just after the opening character);
// a doubled `close` stands for itself. The text's end when it is never closed.
qsizetype quotedEnd(const QString &sql, qsizetype from, QChar close)
{
    const qsizetype n = sql.size();
    qsizetype i = from;
    while (i < n) {
        // With 'a''b' and `from` 1, the pair at 2 and 3 is stepped over as one and the quote at 5
        // closes, giving 6.
        if (sql.at(i) == close) {
            if (i + 1 < n && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// The end of a block comment that starts at `from` (its "/*"); block comments nest.
qsizetype blockCommentEnd(const QString &sql, qsizetype from)
{
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype i = from;
    while (i < n) {
        if (i + 1 < n && sql.at(i) == u'/' && sql.at(i + 1) == u'*') {
            ++depth;
            i += 2;
        } else if (i + 1 < n && sql.at(i) == u'*' && sql.at(i + 1) == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}

} // namespace parameters

Parameter::Parameter(const QString &name, FieldType dataType, ParamDirection direction, int size)
    : m_name(name)
    , m_dataType(dataType)
    , m_direction(direction)
    , m_size(size)
{}

Parameter *ParameterList::FindParam(const QString &name) const
{
    for (const auto &item : m_items) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

Parameter &ParameterList::ParamByName(const QString &name) const
{
    if (Parameter *parameter = FindParam(name))
        return *parameter;
    throw DataSetError(DataSetError::Kind::ParamNotFound,
                       QStringLiteral("No existe el parámetro %1").arg(name));
}

Parameter &ParameterList::CreateParameter(const QString &name, FieldType dataType,
                                          ParamDirection direction, int size)
{
    if (Parameter *parameter = FindParam(name)) {
        parameter->SetDataType(dataType);
        parameter->SetDirection(direction);
        parameter->SetSize(size);
        return *parameter;
    }
    // Each parameter has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    m_items.push_back(std::make_unique<Parameter>(name, dataType, direction, size));
    return *m_items.back();
}

QStringList ParameterList::Names() const
{
    QStringList names;
    for (const auto &item : m_items)
        names.append(item->Name());
    return names;
}

void ParameterList::assignNames(const QStringList &names)
{
    std::vector<std::unique_ptr<Parameter>> items;
    items.reserve(size_t(names.size()));
    for (const QString &name : names) {
        // Parameters already taken leave an empty pointer behind, hence the test of `item` before
        // its name. The names should come without repeats, as parseNamedParameters gives them: a
        // second "id" would no longer find the first one's parameter and would get a new one.
        auto it = std::find_if(m_items.begin(), m_items.end(), [&name](const auto &item) {
            return item && item->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        items.push_back(it != m_items.end() ? std::move(*it) : std::make_unique<Parameter>(name));
    }
    m_items = std::move(items);
}

std::vector<StatementMark> findStatementMarks(const QString &sql, bool defaults)
{
    std::vector<StatementMark> marks;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            i = parameters::quotedEnd(sql, i + 1, c);
        } else if (c == u'[') {
            i = parameters::quotedEnd(sql, i + 1, u']');
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            i = parameters::blockCommentEnd(sql, i);
        } else if (c == u'?') {
            marks.push_back({i, i + 1, i + 1, true});
            ++i;
        } else if (c == u':') {
            if (i + 1 < n && sql.at(i + 1) == u':') {
                i += 2; // "::" and whatever follows it are no mark
                while (i < n && parameters::nameChar(sql.at(i)))
                    ++i;
                continue;
            }
            const bool afterWord = i > 0 && parameters::nameChar(sql.at(i - 1));
            qsizetype start = i + 1;
            const bool kind =
                start < n && (parameters::kindMark(sql.at(start)) || sql.at(start) == u'*');
            if (kind)
                ++start;
            // Only the ":" is passed over, so what follows is still read as SQL: in ":'a?'" the
            // quote opens a literal and its "?" is no mark.
            if (afterWord || start >= n || !parameters::nameStart(sql.at(start))) {
                ++i;
                continue;
            }
            qsizetype end = start + 1;
            while (end < n && parameters::nameChar(sql.at(end)))
                ++end;
            StatementMark mark{i, end, end, false};
            // For ":$Desde(01/01/2024)" at 0, the name ends at 7, where the "(" is, and the ")" at
            // 18 moves `end` to 19. If a blank, ":" or "(" comes first, the mark ends with its
            // name and the bracket is scanned as SQL.
            if (defaults && kind && end < n && sql.at(end) == u'(') {
                qsizetype close = end + 1;
                while (close < n && sql.at(close) != u')' && sql.at(close) != u'(' &&
                       sql.at(close) != u':' && !sql.at(close).isSpace())
                    ++close;
                if (close < n && sql.at(close) == u')')
                    mark.end = close + 1;
            }
            marks.push_back(mark);
            i = mark.end;
        } else {
            ++i;
        }
    }
    return marks;
}

NamedStatement parseNamedParameters(const QString &sql)
{
    NamedStatement parsed;
    // Most statements hold no ":" at all: their positional values go as they are.
    if (!sql.contains(u':')) {
        parsed.text = sql;
        return parsed;
    }
    QString &out = parsed.text;
    out.clear();
    out.reserve(sql.size());
    qsizetype copied = 0; // sql[copied, mark.start) is still to be copied to `out`
    // "a = :x AND b = ? AND c = :X" gives the names {x}, the marks {0, -1, 0} and three "?" in the
    // text. A positional "?" is not copied on its own: it lies in the stretch that the next named
    // mark, or the final copy, brings over.
    for (const StatementMark &mark : findStatementMarks(sql)) {
        if (mark.positional) {
            parsed.marks.push_back(-1);
            continue;
        }
        const QString name = sql.mid(mark.start + 1, mark.nameEnd - mark.start - 1);
        qsizetype index = 0;
        while (index < parsed.names.size() &&
               parsed.names.at(index).compare(name, Qt::CaseInsensitive) != 0) {
            ++index;
        }
        if (index == parsed.names.size())
            parsed.names.append(name);
        parsed.marks.push_back(int(index));
        out += QStringView(sql).mid(copied, mark.start - copied);
        out += u'?';
        copied = mark.end;
    }
    out += QStringView(sql).mid(copied);
    return parsed;
}

} // namespace plat
