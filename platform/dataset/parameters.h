#pragma once

#include "field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace plat {

// Named parameters of a statement. A statement may carry ":Name" marks besides "?" marks; the
// SQL layer only knows "?", so before a statement runs each ":Name" becomes "?" and takes the
// value of the parameter of that name. A name may appear several times: it is one parameter,
// bound at every place it appears. Names compare without regard to case.
//
// What is a mark: a ":" outside string literals ('...', N'...'), quoted ("...") and bracketed
// ([...]) identifiers and comments (-- to the end of the line, /* */ nested as T-SQL nests them),
// followed by a name: a letter or "_", or one of the kind marks "$", "#", "&" before one, then
// letters, digits and "_". "::" is never a mark, and neither is a ":" that follows a letter, a
// digit or "_" (a time such as 10:30 or a label). A "?" in the same places is a positional mark.

enum class ParamDirection { Input, Output, InputOutput, ReturnValue };

// One parameter: its name, a type and size for whoever asks (the value is bound as it is held),
// a direction (only input values exist on our engines; the others are kept), and a value, Null
// until one is given.
class Parameter
{
public:
    Parameter(const QString &name, FieldType dataType = FieldType::Unknown,
              ParamDirection direction = ParamDirection::Input, int size = 0);

    const QString &Name() const { return m_name; }
    FieldType DataType() const { return m_dataType; }
    void SetDataType(FieldType type) { m_dataType = type; }
    ParamDirection Direction() const { return m_direction; }
    void SetDirection(ParamDirection direction) { m_direction = direction; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }

    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &value) { m_value = value; }
    bool IsNull() const { return m_value.isNull(); }
    void Clear() { m_value = QVariant(); }

private:
    QString m_name;
    FieldType m_dataType;
    ParamDirection m_direction;
    int m_size;
    QVariant m_value;
};

// The parameters of a data set, in the order they were created (for a statement: the order in
// which its names first appear).
class ParameterList
{
public:
    int Count() const { return int(m_items.size()); }
    Parameter &Items(int index) const { return *m_items.at(size_t(index)); }
    // Without regard to case; nullptr when there is none.
    Parameter *FindParam(const QString &name) const;
    // Raises DataSetError::ParamNotFound naming the parameter when there is none.
    Parameter &ParamByName(const QString &name) const;
    // Adds a parameter; a name already there keeps its one parameter, which takes the new type,
    // direction and size (and keeps its value).
    Parameter &CreateParameter(const QString &name, FieldType dataType = FieldType::Unknown,
                               ParamDirection direction = ParamDirection::Input, int size = 0);
    void Clear() { m_items.clear(); }
    QStringList Names() const;

    // Makes the list that of a statement's names: names already there keep their parameter
    // (type, value and all), the others are added, and parameters the statement lacks go.
    void assignNames(const QStringList &names);

private:
    std::vector<std::unique_ptr<Parameter>> m_items;
};

// A statement's marks read once: the text with every ":Name" written as "?", the names in the
// order they first appear, and for each "?" of the text, in order, which name it stands for
// (-1: a positional "?" of the original text). A text without names is given back as it is, and
// its marks are not listed.
struct NamedStatement
{
    QString text;
    QStringList names;
    std::vector<int> marks;

    bool hasNames() const { return !names.isEmpty(); }
};
NamedStatement parseNamedParameters(const QString &sql);

// One mark of a statement as the reader above finds it: a "?" at `start` (`end` = start + 1), or
// a ":Name" whose ":" is at `start` and whose name, with its kind mark, runs to `nameEnd`.
// Besides "$", "#" and "&", a "*" (a list of values, which stored statements use) is read as a
// kind mark. With `defaults`, a mark with a kind mark may carry a default written right after
// its name in brackets, without blanks, ":", "(" or ")" inside (":$Desde(01/01/2024)"): the mark
// then ends after the ")" and nothing in the brackets is read as SQL. Whoever reads marks of a
// statement reads them here, so that a check of a text and the binding of its values never see
// different marks.
struct StatementMark
{
    qsizetype start = 0;
    qsizetype nameEnd = 0;
    qsizetype end = 0;
    bool positional = false;

    bool hasDefault() const { return end > nameEnd; }
};
std::vector<StatementMark> findStatementMarks(const QString &sql, bool defaults = false);

} // namespace plat
