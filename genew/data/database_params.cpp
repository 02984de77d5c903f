/*
 * Holds the lines and sends each edit through the change template, which runs OnChanging, the edit
 * and OnChange in that order. Index checks and the tests for nothing to do come before it, so a
 * refused or empty edit tells nobody. SetValues ends in Add, SetStrings or Delete, and SetText in
 * Assign, so one call makes one change at most.
 */
#include "database_params.h"

#include "common/rutinas_texto.h"

#include "base/errors.h"

template <class Edit> void DatabaseParams::change(Edit edit)
{
    if (OnChanging)
        OnChanging();
    edit();
    if (OnChange)
        OnChange();
}

QString DatabaseParams::Names(int index) const
{
    const QString &line = m_lines.at(index);
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? line : line.left(equals);
}

int DatabaseParams::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &line = m_lines.at(i);
        const qsizetype equals = line.indexOf(u'=');
        // A line without "=" cannot be found by name, though Names returns it whole: "sin igual"
        // gives -1 here.
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString DatabaseParams::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : m_lines.at(i).mid(m_lines.at(i).indexOf(u'=') + 1);
}

void DatabaseParams::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // The line takes the caller's spelling of the name: setting "a" to "2" over "A=1" leaves
    // "a=2". The whole line is compared below, so "a" with "1" over "A=1" is still a change.
    const QString line = name + u'=' + value;
    if (i < 0)
        Add(line);
    else if (m_lines.at(i) != line)
        SetStrings(i, line);
}

void DatabaseParams::Add(const QString &line)
{
    change([&] { m_lines.append(line); });
}

void DatabaseParams::Insert(int index, const QString &line)
{
    // Count() itself is allowed and appends.
    if (index < 0 || index > Count())
        throw plat::Error(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
    change([&] { m_lines.insert(index, line); });
}

void DatabaseParams::SetStrings(int index, const QString &line)
{
    if (index < 0 || index >= Count())
        throw plat::Error(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
    change([&] { m_lines[index] = line; });
}

void DatabaseParams::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw plat::Error(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
    change([&] { m_lines.removeAt(index); });
}

void DatabaseParams::Clear()
{
    if (m_lines.isEmpty())
        return;
    change([&] { m_lines.clear(); });
}

void DatabaseParams::Assign(const QStringList &lines)
{
    change([&] { m_lines = lines; });
}

QString DatabaseParams::Text() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void DatabaseParams::SetText(const QString &text)
{
    Assign(LineasDeTexto(text));
}
