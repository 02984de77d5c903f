// The data set's editing: Edit, Insert, Post, Cancel, Delete, the key state, field writes and the
// default writing of rows through the SQL layer.

#include "dataset.h"

#include "dataset_error.h"
#include "row_set.h"
#include "sql_row_writer.h"

#include "sql/connection.h"
#include "sql/sql_types.h"

#include <algorithm>
#include <utility>

namespace plat {

namespace dataset_editing {

// Whether a write changes a stored value: texts compare exactly (a change of case is a change).
bool valueChanged(const QVariant &before, const QVariant &after)
{
    // Null and a value differ, two Nulls do not. Settling Nulls here keeps the text comparison
    // below from taking a Null for an empty text.
    if (before.isNull() || after.isNull())
        return before.isNull() != after.isNull();
    if (before.metaType() == after.metaType())
        return !(before == after);
    // Values of different types are compared by their text: the number 5 and the text "5" count as
    // equal, while 2.5 and "2.50" count as a change.
    return before.toString() != after.toString();
}

} // namespace dataset_editing

// Settles whatever is pending before the caller goes on: a modified row is posted, an untouched
// one is cancelled and a search key is closed. The qualified calls run this class's own Post even
// where a derived class overrides it. An error from Post passes through here, so the caller's
// operation does not continue.
void DataSet::checkBrowseMode()
{
    checkActive();
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        // Sent before m_modified is read, because a field write made in answer to it sets that
        // flag and so decides between Post and Cancel.
        dataEvent(DataEvent::UpdateRecord);
        if (m_modified)
            DataSet::Post();
        else
            Cancel();
        break;
    case DataSetState::SetKey:
        DataSet::Post();
        break;
    default:
        break;
    }
}

// Works on a copy of the current row in m_edit. The stored row stays as it was read until Post
// succeeds, so it supplies the old values for the update, and Cancel only has to drop the copy.
// With no rows to edit, the call becomes an Insert.
void DataSet::Edit()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    checkActive();
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    checkBrowseMode();
    checkCanModify();
    fire(EventSlot::BeforeEdit);
    markIdentityFields();
    const QVariant *row = currentRowValues();
    m_edit.assign(row, row + m_rows->columnCount());
    m_assigned.assign(m_edit.size(), false);
    m_modified = false;
    // m_edit and m_assigned must have their full size before this state is set, since field writes
    // in Edit index both by column.
    setState(DataSetState::Edit);
    refreshCalcFields();
    dataEvent(DataEvent::RecordChange);
    fire(EventSlot::AfterEdit);
}

void DataSet::Insert()
{
    beginInsert(false);
}

void DataSet::Append()
{
    beginInsert(true);
}

// Puts an empty row into the row set at once and keeps its values in m_edit until Post. Any
// earlier edit is settled first, and both handlers run before the rows change, so an exception
// from either leaves the rows alone.
void DataSet::beginInsert(bool append)
{
    checkActive();
    checkBrowseMode();
    checkCanModify();
    fire(EventSlot::BeforeInsert);
    fire(EventSlot::BeforeScroll);
    markIdentityFields();

    detachRows();
    const int count = RecordCount();
    // An empty data set has m_pos at -1, which becomes position 0 here. The position counts shown
    // rows, while the row below is a place in the whole row set; an appended row goes behind all
    // stored rows, even those a filter hides.
    const int position = append ? count : std::max(m_pos, 0);
    const int row = position < count ? physical(position) : m_rows->rowCount();
    m_rows->insertRow(row);
    if (m_filterIndex) {
        // Shifting comes before adding the new entry, which would otherwise be shifted too. With
        // shown rows {1, 4}, inserting at position 1 gives row 4: the index becomes {1, 5} and
        // then {1, 4, 5}.
        for (int &shown : *m_filterIndex) {
            if (shown >= row)
                ++shown;
        }
        m_filterIndex->insert(m_filterIndex->begin() + position, row);
    }
    // Saved before m_pos moves, so that removeInsertedRow can return to the row where the insert
    // began.
    m_positionBeforeInsert = m_pos;
    m_insertedRow = row;
    m_pos = position;
    m_bof = m_eof = false;
    m_calcCache.clear();
    m_edit.assign(size_t(m_rows->columnCount()), QVariant());
    m_assigned.assign(m_edit.size(), false);
    m_modified = false;
    setState(DataSetState::Insert);
    // The handler needs the Insert state to write its defaults. If it throws, the row, the buffer
    // and the state are all taken back before the error goes on, so no half-made row stays behind.
    try {
        fire(EventSlot::OnNewRecord);
    } catch (...) {
        removeInsertedRow();
        m_edit.clear();
        setState(DataSetState::Browse);
        refreshCalcFields();
        dataEvent(DataEvent::DataSetChange);
        throw;
    }
    // What OnNewRecord wrote are defaults: a row nobody typed into is dropped by moving away.
    m_modified = false;
    refreshCalcFields();
    dataEvent(DataEvent::DataSetChange);
    fire(EventSlot::AfterInsert);
    fire(EventSlot::AfterScroll);
}

// Undoes the row change of beginInsert, for Cancel and for a failing OnNewRecord. It leaves m_edit
// and the state to the caller, and does nothing when no inserted row is pending.
void DataSet::removeInsertedRow()
{
    if (m_insertedRow < 0)
        return;
    m_rows->removeRow(m_insertedRow);
    if (m_filterIndex) {
        std::vector<int> &index = *m_filterIndex;
        // The entry is found by its value, and the later ones move back by one: {1, 4, 5} without
        // row 4 becomes {1, 5} and then {1, 4}.
        index.erase(std::remove(index.begin(), index.end(), m_insertedRow), index.end());
        for (int &shown : index) {
            if (shown > m_insertedRow)
                --shown;
        }
    }
    m_insertedRow = -1;
    // The index has to be repaired before this, as the count limits the position. With no rows
    // left the result is -1, and both end flags are then set below.
    m_pos = std::min(m_positionBeforeInsert, RecordCount() - 1);
    if (m_pos < 0 && RecordCount() > 0)
        m_pos = 0;
    m_bof = m_eof = RecordCount() == 0;
    m_calcCache.clear();
}

// Writes the buffer to the server first and changes the local row only afterwards. An exception
// from a handler, a check or the server therefore leaves the state, m_edit and the inserted row in
// place, ready to be corrected and posted again. In SetKey it just closes the key, and in Browse
// it does nothing.
void DataSet::Post()
{
    checkActive();
    if (m_state == DataSetState::SetKey) {
        dataEvent(DataEvent::CheckBrowseMode);
        setState(DataSetState::Browse);
        dataEvent(DataEvent::DataSetChange);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    dataEvent(DataEvent::UpdateRecord);
    dataEvent(DataEvent::CheckBrowseMode);
    // Runs before BeforePost and the required-field check, so both see the values it fills in.
    beforeWrite();
    fire(EventSlot::BeforePost);
    const bool inserting = m_state == DataSetState::Insert;
    // The whole block is repeated on a retry. The required fields are checked and the columns
    // collected again, which is how corrections made by the error handler reach the server.
    runWrite(
        [this, inserting] {
            checkRequiredFields();
            if (inserting)
                writeInsert();
            else
                writeUpdate();
        },
        m_onPostError);

    detachRows();
    QVariant *row = m_rows->row(physical(m_pos));
    // By now m_edit also holds what takeWrittenRow read back, so the local row receives the
    // server's values and not just the typed ones.
    for (size_t c = 0; c < m_edit.size(); ++c)
        row[c] = std::move(m_edit[c]);
    m_edit.clear();
    // The row is now a stored one; a leftover number here would let removeInsertedRow take it away
    // later.
    m_insertedRow = -1;
    m_modified = false;
    m_calcCache.clear();
    setState(DataSetState::Browse);
    refreshCalcFields();
    dataEvent(DataEvent::DataSetChange);
    fire(EventSlot::AfterPost);
}

// An edited row needs no restoring, because only the buffer was changed; an inserted one has to
// leave the row set.
void DataSet::Cancel()
{
    checkActive();
    if (m_state == DataSetState::SetKey) {
        setState(DataSetState::Browse);
        dataEvent(DataEvent::DataSetChange);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    dataEvent(DataEvent::CheckBrowseMode);
    fire(EventSlot::BeforeCancel);
    if (m_state == DataSetState::Insert)
        removeInsertedRow();
    m_edit.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    refreshCalcFields();
    dataEvent(DataEvent::DataSetChange);
    fire(EventSlot::AfterCancel);
}

// On a row being inserted, or in SetKey, this is just a Cancel and nothing reaches the server.
// During an Edit the stored row is deleted and the buffer is dropped.
void DataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert || m_state == DataSetState::SetKey) {
        Cancel();
        return;
    }
    checkNotEmpty();
    checkCanModify();
    dataEvent(DataEvent::CheckBrowseMode);
    fire(EventSlot::BeforeDelete);
    fire(EventSlot::BeforeScroll);
    markIdentityFields();
    // The server comes first: if it refuses, the exception leaves before the local row is removed.
    runWrite([this] { writeDelete(); }, m_onDeleteError);

    detachRows();
    const int row = physical(m_pos);
    m_rows->removeRow(row);
    if (m_filterIndex) {
        std::vector<int> &index = *m_filterIndex;
        // Erased by position, so it has to happen before m_pos is adjusted below.
        index.erase(index.begin() + m_pos);
        for (int &shown : index) {
            if (shown > row)
                --shown;
        }
    }
    // The position stays, so the following row moves into it: deleting position 1 of 5 shows the
    // former position 2. After the last row it steps back by one, and with none left it becomes
    // -1.
    m_pos = std::min(m_pos, RecordCount() - 1);
    m_bof = m_eof = RecordCount() == 0;
    m_edit.clear();
    m_modified = false;
    m_calcCache.clear();
    setState(DataSetState::Browse);
    refreshCalcFields();
    dataEvent(DataEvent::DataSetChange);
    fire(EventSlot::AfterDelete);
    fire(EventSlot::AfterScroll);
}

// Starts a search key with every column Null, whereas EditKey goes on with the earlier values.
void DataSet::SetKey()
{
    checkActive();
    checkBrowseMode();
    m_key.assign(size_t(m_rows->columnCount()), QVariant());
    setState(DataSetState::SetKey);
    dataEvent(DataEvent::DataSetChange);
}

void DataSet::EditKey()
{
    checkActive();
    checkBrowseMode();
    // The old key is kept only if it still has one value per column; otherwise field writes would
    // index past its end.
    if (m_key.size() != size_t(m_rows->columnCount()))
        m_key.assign(size_t(m_rows->columnCount()), QVariant());
    setState(DataSetState::SetKey);
    dataEvent(DataEvent::DataSetChange);
}

// Repeats the write until it succeeds or the handler gives up. Fail is preset, so without a
// handler, or with one that leaves the action alone, the original exception goes to the caller.
// Abort replaces it with SilentAbort, and any other action tries again. A SilentAbort thrown by
// the write itself does not reach the handler.
void DataSet::runWrite(const std::function<void()> &write, const ErrorEvent &onError)
{
    for (;;) {
        try {
            write();
            return;
        } catch (const SilentAbort &) {
            throw;
        } catch (const Error &e) {
            DataAction action = DataAction::Fail;
            if (onError) {
                // A copy is called, so a handler that replaces itself on the data set does not
                // destroy the function still running.
                const ErrorEvent call = onError;
                call(*this, e, action);
            }
            if (action == DataAction::Fail)
                throw;
            if (action == DataAction::Abort)
                throw SilentAbort();
        }
    }
}

void DataSet::checkRequiredFields()
{
    for (Field *field : m_fields) {
        // An AutoInc value comes from the server, so it may be Null here. For the rest only Null
        // counts as missing; an empty text passes.
        if (field->m_kind != Field::Kind::Data || !field->m_required ||
            field->m_type == FieldType::AutoInc) {
            continue;
        }
        if (fieldValue(*field).isNull()) {
            fail(int(DataSetError::Kind::RequiredField),
                 QStringLiteral("Debe introducir un valor en el campo %1")
                     .arg(field->DisplayLabel()));
        }
    }
}

// --- Field writes --------------------------------------------------------------------------------

void DataSet::setFieldValue(Field &field, const QVariant &value)
{
    const bool editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    const bool data = field.m_kind == Field::Kind::Data;
    // Values can be written in Edit, Insert and SetKey. While fields are being calculated only
    // those that are not Data accept a value, so a calculation cannot alter the row it reads.
    switch (m_state) {
    case DataSetState::Inactive:
        fail(int(DataSetError::Kind::Closed),
             QStringLiteral("No se puede modificar el campo %1: %2 está cerrado")
                 .arg(field.m_fieldName, label()));
    case DataSetState::Browse:
    case DataSetState::Filter:
        fail(int(DataSetError::Kind::NotEditing),
             QStringLiteral("No se puede modificar el campo %1: %2 no está en edición ni en "
                            "inserción")
                 .arg(field.m_fieldName, label()));
    case DataSetState::CalcFields:
        if (data) {
            fail(int(DataSetError::Kind::NotEditing),
                 QStringLiteral("No se puede modificar el campo %1 mientras se calculan los "
                                "campos de %2")
                     .arg(field.m_fieldName, label()));
        }
        break;
    case DataSetState::Edit:
    case DataSetState::Insert:
    case DataSetState::SetKey:
        break;
    }
    // Read-only protects the row's data, so it does not hold for search keys or for calculated
    // values.
    if (field.m_readOnly && m_state != DataSetState::SetKey &&
        m_state != DataSetState::CalcFields) {
        fail(int(DataSetError::Kind::ReadOnly),
             QStringLiteral("El campo %1 es de solo lectura").arg(field.m_fieldName));
    }
    QVariant *slot = nullptr;
    if (!data) {
        // Without a target row for calculated values, or with an index outside it, the write is
        // dropped with no error and no event.
        if (!m_calcTarget || field.m_calcIndex < 0 ||
            size_t(field.m_calcIndex) >= m_calcTarget->size()) {
            return;
        }
        slot = &(*m_calcTarget)[size_t(field.m_calcIndex)];
    } else if (field.m_column < 0) {
        fail(int(DataSetError::Kind::FieldNotFound),
             QStringLiteral("El campo %1 no está en el resultado de %2")
                 .arg(field.m_fieldName, label()));
    } else {
        std::vector<QVariant> &buffer = m_state == DataSetState::SetKey ? m_key : m_edit;
        slot = &buffer[size_t(field.m_column)];
    }

    // Converted before the slot is touched: a value that cannot be converted throws here and the
    // old one remains.
    QVariant stored = field.toStorage(value);
    // Calculated values and search keys stop here, without validation, change events or the
    // modified flag.
    if (m_state == DataSetState::CalcFields || m_state == DataSetState::SetKey) {
        *slot = std::move(stored);
        return;
    }
    // The new value goes in first so that the validation handler can read it through the field. If
    // the handler throws, the previous value returns and the row is not marked as modified.
    QVariant previous = std::exchange(*slot, std::move(stored));
    if (field.m_onValidate) {
        try {
            const Field::NotifyEvent call = field.m_onValidate;
            call(field);
        } catch (...) {
            *slot = std::move(previous);
            throw;
        }
    }
    // Any accepted write marks the row, even one that repeats the old value. m_assigned later
    // tells the writer which columns were given a value.
    if (editing && data) {
        m_modified = true;
        m_assigned[size_t(field.m_column)] = true;
        if (m_autoCalcFields)
            refreshCalcFields();
    }
    dataEvent(DataEvent::FieldChange, &field);
    if (field.m_onChange) {
        const Field::NotifyEvent call = field.m_onChange;
        call(field);
    }
}

// --- Writing rows --------------------------------------------------------------------------------

QStringList DataSet::writeKeyFields()
{
    const sql::TableDefinition *definition = updateTableDefinition();
    if (!definition)
        return {};
    for (const sql::IndexDefinition &index : definition->indexes) {
        if (index.primaryKey)
            return index.columns;
    }
    return {};
}

// Pairs the statement's fields with the columns of the table to update. With locate set, for
// updates and deletes, the table must have a primary key and the fields must include all of it; an
// insert does without.
std::vector<WriteColumn> DataSet::writeColumns(bool locate)
{
    const QString table = updateTable();
    const sql::TableDefinition *definition = updateTableDefinition();
    if (!definition) {
        fail(int(DataSetError::Kind::NoUpdateTable),
             table.isEmpty()
                 ? QStringLiteral("No se pueden guardar las filas de %1: su consulta no tiene "
                                  "una tabla que actualizar")
                       .arg(label())
                 : QStringLiteral("No se pueden guardar las filas de %1: no existe la tabla %2")
                       .arg(label(), table));
    }
    const QStringList keys = locate ? writeKeyFields() : QStringList();
    if (locate && keys.isEmpty()) {
        fail(int(DataSetError::Kind::NoUpdateTable),
             QStringLiteral("La tabla %1 no tiene clave primaria: no se puede localizar la fila "
                            "para escribirla")
                 .arg(table));
    }
    // A new row has no earlier version, so its columns get no old value and are not marked as
    // changed.
    const QVariant *old = m_state == DataSetState::Insert ? nullptr : currentRowValues();
    std::vector<WriteColumn> columns;
    for (const Field *field : m_fields) {
        if (field->m_kind != Field::Kind::Data || field->m_column < 0)
            continue;
        const sql::ColumnDefinition *column = nullptr;
        for (const sql::ColumnDefinition &c : definition->columns) {
            if (c.name.compare(field->m_fieldName, Qt::CaseInsensitive) == 0)
                column = &c;
        }
        if (!column)
            continue; // an alias or an expression of the statement
        WriteColumn w;
        w.name = column->name;
        w.type = field->m_type;
        w.identity = column->identity;
        w.key = keys.contains(column->name, Qt::CaseInsensitive);
        const size_t c = size_t(field->m_column);
        if (old)
            w.oldValue = old[c];
        // writeDelete empties m_edit for the call, so its columns carry only their old values.
        if (c < m_edit.size()) {
            w.newValue = m_edit[c];
            w.assigned = c < m_assigned.size() && m_assigned[c];
            w.changed = old && dataset_editing::valueChanged(w.oldValue, w.newValue);
        }
        columns.push_back(std::move(w));
    }
    // A key column missing from the statement would leave the row unidentified: selecting only
    // Nombre from a table keyed by Codigo stops here.
    for (const QString &key : keys) {
        const bool present = std::any_of(columns.begin(), columns.end(), [&key](const auto &w) {
            return w.name.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (!present) {
            fail(int(DataSetError::Kind::NoUpdateTable),
                 QStringLiteral("No se puede localizar la fila de %1 para escribirla: falta el "
                                "campo clave %2")
                     .arg(table, key));
        }
    }
    return columns;
}

void DataSet::writeInsert()
{
    std::vector<WriteColumn> columns = writeColumns(false);
    // The key, when known, lets the identity and the row be read back exactly.
    for (const QString &key : writeKeyFields()) {
        for (WriteColumn &w : columns)
            w.key = w.key || w.name.compare(key, Qt::CaseInsensitive) == 0;
    }
    SqlRowWriter writer(*Connection(), updateTable());
    const QVariant identity = writer.insert(columns);
    // Set before the read back, because a table whose whole key is the identity can only find its
    // new row by this value.
    for (WriteColumn &w : columns) {
        if (w.identity)
            w.newValue = identity;
    }
    takeWrittenRow(columns, writer.readBack(columns));
}

void DataSet::writeUpdate()
{
    const std::vector<WriteColumn> columns = writeColumns(true);
    SqlRowWriter writer(*Connection(), updateTable());
    if (writer.update(columns))
        takeWrittenRow(columns, writer.readBack(columns));
}

// Puts the row as the server holds it into m_edit, from where Post moves it to the row set. The
// values match the columns by index, and a column without one keeps what was typed, apart from the
// identity.
void DataSet::takeWrittenRow(const std::vector<WriteColumn> &columns,
                             const std::vector<QVariant> &values)
{
    // Without the row read back, at least the identity the server gave.
    for (const Field *field : m_fields) {
        if (field->m_kind != Field::Kind::Data || field->m_column < 0)
            continue;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(field->m_fieldName, Qt::CaseInsensitive) != 0)
                continue;
            if (i < values.size())
                m_edit[size_t(field->m_column)] = values[i];
            else if (columns[i].identity && !columns[i].newValue.isNull())
                m_edit[size_t(field->m_column)] = field->toStorage(columns[i].newValue);
        }
    }
}

void DataSet::writeDelete()
{
    // A row being edited is deleted as it was read.
    const std::vector<QVariant> edit = std::exchange(m_edit, {});
    const std::vector<WriteColumn> columns = writeColumns(true);
    m_edit = edit;
    SqlRowWriter(*Connection(), updateTable()).remove(columns);
}

} // namespace plat
