#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The parameter lines of a connection: each a name, "=" and a value. A name is looked up without
// regard to case and the first line bearing it wins; an absent name has the empty value. Writing
// a value replaces that line's value, appends a line when there is none, and removes the line
// when the value is empty. Every change that alters the lines calls OnChanging first (which may
// refuse it by throwing) and OnChange after it.
class DatabaseParams
{
public:
    std::function<void()> OnChanging;
    std::function<void()> OnChange;

    int Count() const { return int(m_lines.size()); }
    const QString &Strings(int index) const { return m_lines.at(index); }
    const QStringList &Lines() const { return m_lines; }
    // The text before the first "=" of a line (the whole line when it has none).
    QString Names(int index) const;
    int IndexOfName(const QString &name) const;
    QString Values(const QString &name) const;

    void SetValues(const QString &name, const QString &value);
    void Add(const QString &line);
    void Insert(int index, const QString &line);
    void SetStrings(int index, const QString &line);
    void Delete(int index);
    void Clear();
    // Replaces every line at once: one change, as when the list is read from a stored form.
    void Assign(const QStringList &lines);
    // The lines joined with CR LF after each; setting it replaces every line (one change).
    QString Text() const;
    void SetText(const QString &text);

private:
    template <class Edit> void change(Edit edit);

    QStringList m_lines;
};
