/*
 * Turns a list of columns with old and new values into one parameterised statement for one row,
 * and runs it on the connection. Old values locate the row of an update or a delete, while new
 * values are what gets written and what finds the row again afterwards. Conditions and parameters
 * are built side by side, because each "?" takes its value by position. An update or delete that
 * touches no row throws, so a caller that gets past the call knows that a row was hit.
 */
#include "sql_row_writer.h"

#include "dataset_error.h"

#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/transaction.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace sql_row_writer {

// Types left out of the located row's conditions, unless the column is part of the key: locatedRow
// uses key columns whatever their type.
bool comparable(FieldType type)
{
    return type != FieldType::Memo && type != FieldType::Blob && type != FieldType::Unknown;
}

// Values that identify a just-inserted row well enough to read its identity back.
bool identifies(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString ||
           type == FieldType::SmallInt || type == FieldType::Integer ||
           type == FieldType::LargeInt || type == FieldType::DateTime || type == FieldType::Boolean;
}

} // namespace sql_row_writer

SqlRowWriter::SqlRowWriter(sql::Connection &connection, const QString &table)
    : m_connection(connection)
    , m_table(table)
{}

QString SqlRowWriter::quotedName(const QString &name)
{
    return sql::bracketedName(name);
}

// Appends its values to params, so a caller whose statement has earlier "?" marks must have added
// theirs first. The columns must include a key or comparable one, or the condition comes back
// empty.
QString SqlRowWriter::locatedRow(const std::vector<WriteColumn> &columns,
                                 QVariantList &params) const
{
    QStringList conditions;
    for (const WriteColumn &c : columns) {
        if (!c.key && !sql_row_writer::comparable(c.type))
            continue;
        const QString name = quotedName(c.name);
        // In SQL, "= NULL" is true for no row, so a Null as read needs its own test, which takes
        // no parameter.
        if (c.oldValue.isNull()) {
            conditions.append(name + QStringLiteral(" IS NULL"));
        } else if (c.type == FieldType::Float && !c.key) {
            const double value = c.oldValue.toDouble();
            conditions.append(QStringLiteral("ABS(%1 - ?) <= ?").arg(name));
            params.append(value);
            // The margin is the fixed 1e-9 up to about 100000 and grows with the value beyond
            // that: 12.5 gives 1e-9, 250000 gives 2.5e-9. A Float in the key does not come here
            // and is compared exactly.
            params.append(std::max(1e-9, std::fabs(value) * 1e-14));
        } else {
            conditions.append(name + QStringLiteral(" = ?"));
            params.append(c.oldValue);
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

QVariant SqlRowWriter::insert(const std::vector<WriteColumn> &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    const WriteColumn *identity = nullptr;
    for (const WriteColumn &c : columns) {
        if (c.identity) {
            identity = &c;
            continue;
        }
        // A Null that was assigned is sent as an explicit NULL, which the server stores instead of
        // the column's DEFAULT.
        if (c.newValue.isNull() && !c.assigned)
            continue;
        names.append(quotedName(c.name));
        marks.append(QStringLiteral("?"));
        params.append(c.newValue);
    }
    // With no column to write, an empty column list would not be valid SQL, so the row is asked
    // for by its defaults alone.
    const QString statement =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!identity) {
        m_connection.execute(statement, params);
        return QVariant();
    }
    // The insert and the reading of its identity in one transaction.
    return sql::runInTransaction(m_connection, [&] {
        m_connection.execute(statement, params);
        return readIdentity(columns, *identity);
    });
}

// Looks for the row by its key if each key column has a written value and none is the identity;
// one that fails this switches the search to the columns that identifies() accepts. With an
// identity key, a name and a Float price, only the name is compared.
QVariant SqlRowWriter::readIdentity(const std::vector<WriteColumn> &columns,
                                    const WriteColumn &identity)
{
    QStringList conditions;
    QVariantList params;
    bool byKey = false;
    for (const WriteColumn &c : columns)
        byKey = byKey || c.key;
    for (const WriteColumn &c : columns) {
        if (c.key && (c.identity || c.newValue.isNull()))
            byKey = false;
    }
    for (const WriteColumn &c : columns) {
        // A Null may have been left out of the insert and filled by a DEFAULT, so it says nothing
        // about what the row now holds.
        if (c.identity || c.newValue.isNull())
            continue;
        if (byKey ? !c.key : !sql_row_writer::identifies(c.type))
            continue;
        conditions.append(quotedName(c.name) + QStringLiteral(" = ?"));
        params.append(c.newValue);
    }
    const QString name = quotedName(identity.name);
    QString statement = QStringLiteral("SELECT MAX(%1) FROM %2").arg(name, m_table);
    // Without conditions the answer is the highest identity of the whole table.
    if (!conditions.isEmpty())
        statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const sql::Result result = m_connection.execute(statement, params);
    return result.rowCount() > 0 ? result.value(0, 0) : QVariant();
}

bool SqlRowWriter::update(const std::vector<WriteColumn> &columns)
{
    QStringList assignments;
    QVariantList params;
    for (const WriteColumn &c : columns) {
        if (!c.changed || c.identity)
            continue;
        assignments.append(quotedName(c.name) + QStringLiteral(" = ?"));
        params.append(c.newValue);
    }
    if (assignments.isEmpty())
        return false;
    // Called after the SET values are in params, because the marks of the WHERE come later in the
    // text.
    const QString where = locatedRow(columns, params);
    const sql::Result result =
        m_connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                 .arg(m_table, assignments.join(QStringLiteral(", ")), where),
                             params);
    if (result.rowsAffected == 0) {
        throw DataSetError(DataSetError::Kind::RowChanged,
                           QStringLiteral("No se ha guardado la fila de %1: otro puesto la ha "
                                          "modificado o borrado desde que se leyó. Vuelva a "
                                          "leerla y repita el cambio.")
                               .arg(m_table));
    }
    return true;
}

// Searches by new values, so after an insert with an identity key the caller must first put the
// value that insert returned into newValue; a Null there ends the search with an empty answer.
std::vector<QVariant> SqlRowWriter::readBack(const std::vector<WriteColumn> &columns)
{
    QStringList names;
    QStringList conditions;
    QVariantList params;
    for (const WriteColumn &c : columns) {
        names.append(quotedName(c.name));
        if (!c.key)
            continue;
        if (c.newValue.isNull())
            return {};
        conditions.append(quotedName(c.name) + QStringLiteral(" = ?"));
        params.append(c.newValue);
    }
    if (conditions.isEmpty())
        return {};
    sql::Result result = m_connection.execute(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                  .arg(names.join(QStringLiteral(", ")), m_table,
                                                       conditions.join(QStringLiteral(" AND "))),
                                              params);
    // Anything but exactly one row gives an empty answer, so the values returned are one row, in
    // the order the columns were given.
    if (result.rowCount() != 1)
        return {};
    return std::move(result.values);
}

void SqlRowWriter::remove(const std::vector<WriteColumn> &columns)
{
    QVariantList params;
    const QString where = locatedRow(columns, params);
    const sql::Result result =
        m_connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where), params);
    if (result.rowsAffected == 0) {
        throw DataSetError(DataSetError::Kind::RowChanged,
                           QStringLiteral("No se ha borrado la fila de %1: otro puesto la ha "
                                          "modificado o borrado desde que se leyó.")
                               .arg(m_table));
    }
}

} // namespace plat
