// The data set's cursor: moving, bookmarks, Locate and Lookup, and the record filter.

#include "dataset.h"

#include "dataset_error.h"
#include "row_set.h"

#include "sql/values.h"

#include <algorithm>

namespace plat {

namespace dataset_navigation {

// Compares a value of the fetched rows with a sought value already in the field's storage type.
bool valuesMatch(FieldType type, const QVariant &rowValue, const QVariant &wanted,
                 LocateOptions options)
{
    // Null is settled before the type is looked at: a null key matches a null value and nothing
    // else. Without these two checks a null row value would convert to 0 or an empty text below
    // and could match a real 0 or empty key.
    if (wanted.isNull())
        return rowValue.isNull();
    if (rowValue.isNull())
        return false;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: {
        const QString have = rowValue.toString();
        const QString want = wanted.toString();
        const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                           ? Qt::CaseInsensitive
                                           : Qt::CaseSensitive;
        // With a partial key the row's text must begin with the key: "Be" finds "Beatriz" but not
        // "Abel". Text options play no part in the numeric, date and blob cases.
        if (options.testFlag(LocateOption::PartialKey))
            return have.startsWith(want, cs);
        return have.compare(want, cs) == 0;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Boolean: {
        const int have = rowValue.typeId();
        // Whole numbers are compared as 64-bit integers because a double holds them exactly only
        // up to 2^53: 9007199254740993 would equal 9007199254740992 as a double. A double on
        // either side, or a row value held as text, takes the double comparison, which is exact
        // and has no tolerance.
        const bool integral = have != QMetaType::Double && have != QMetaType::Float &&
                              wanted.typeId() != QMetaType::Double;
        if (integral && have != QMetaType::QString)
            return rowValue.toLongLong() == wanted.toLongLong();
        return rowValue.toDouble() == wanted.toDouble();
    }
    case FieldType::DateTime: {
        DateTime a, b;
        // Both sides must read as a date for a date comparison. If either does not, the two are
        // compared as text.
        if (sql::dateTimeOf(rowValue, a) && sql::dateTimeOf(wanted, b))
            return a == b;
        return rowValue.toString() == wanted.toString();
    }
    case FieldType::Blob:
        return rowValue.toByteArray() == wanted.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return rowValue == wanted;
}

} // namespace dataset_navigation

int DataSet::RecordCount() const
{
    if (!m_rows)
        return 0;
    // m_filterIndex lists the accepted physical rows, so with a filter the count is that of the
    // visible rows. A null index means no filter; an empty one means the filter accepted nothing.
    return m_filterIndex ? int(m_filterIndex->size()) : m_rows->rowCount();
}

void DataSet::internalFirst()
{
    m_pos = RecordCount() > 0 ? 0 : -1;
}

void DataSet::internalLast()
{
    // On an empty set this gives -1, the same "no row" position that internalFirst sets.
    m_pos = RecordCount() - 1;
}

// The base has no more rows to offer, so MoveBy stops at the ends of those held. A subclass that
// overrides this returns true once it has added rows, and MoveBy then checks the position again.
bool DataSet::fetchRows(FetchDirection)
{
    return false;
}

void DataSet::First()
{
    checkActive();
    checkBrowseMode();
    fire(EventSlot::BeforeScroll);
    internalFirst();
    m_bof = true;
    // An empty set is at both ends at once. Position, flags and calculated fields are all settled
    // before dataEvent, so whoever is notified already reads the new row.
    m_eof = RecordCount() == 0;
    refreshCalcFields();
    dataEvent(DataEvent::DataSetChange);
    fire(EventSlot::AfterScroll);
}

void DataSet::Last()
{
    checkActive();
    checkBrowseMode();
    fire(EventSlot::BeforeScroll);
    internalLast();
    m_eof = true;
    m_bof = RecordCount() == 0;
    refreshCalcFields();
    dataEvent(DataEvent::DataSetChange);
    fire(EventSlot::AfterScroll);
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

// Moves row by row, asking fetchRows for more at an end, and returns the signed number of rows
// really moved. With five rows and m_pos 3, MoveBy(3) goes to m_pos 4, fails to fetch, sets Eof
// and returns 1.
int DataSet::MoveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    fire(EventSlot::BeforeScroll);
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof)))
        return 0;
    // Landing on the last row does not set Eof; only a failed attempt to go beyond it does. The
    // loops below therefore set a flag again just when they run out of rows.
    m_bof = m_eof = false;
    int moved = 0;
    while (distance > 0) {
        // The position is tested afresh on each turn because fetchRows may have added rows. A
        // fetch that returns true but leaves nothing after m_pos still ends the move, which keeps
        // the loop from running forever.
        if (m_pos + 1 < RecordCount()) {
            ++m_pos;
            ++moved;
            --distance;
        } else if (!fetchRows(FetchDirection::Forward) || m_pos + 1 >= RecordCount()) {
            m_eof = true;
            break;
        }
    }
    while (distance < 0) {
        // Rows put in front count only if m_pos was shifted past them by the fetch. With m_pos 0
        // and two rows added in front, the current row must be at 2 before this step takes it to
        // 1.
        if (m_pos > 0) {
            --m_pos;
            --moved;
            ++distance;
        } else if (!fetchRows(FetchDirection::Backward) || m_pos <= 0) {
            m_bof = true;
            break;
        }
    }
    refreshCalcFields();
    dataEvent(DataEvent::DataSetScroll, nullptr, moved);
    fire(EventSlot::AfterScroll);
    return moved;
}

void DataSet::SetRecNo(int recNo)
{
    checkActive();
    // Record numbers start at 1 and positions at 0. Numbers out of range are clamped: with five
    // rows, 9 gives position 4 and -2 gives position 0.
    const int target = std::clamp(recNo, 1, std::max(RecordCount(), 1)) - 1;
    if (target == m_pos || RecordCount() == 0)
        return;
    checkBrowseMode();
    fire(EventSlot::BeforeScroll);
    // checkBrowseMode and the BeforeScroll handler run after target was computed and may change
    // the number of rows, so it is limited once more here.
    moveTo(std::min(target, RecordCount() - 1));
}

// Shared end of SetRecNo, GotoBookmark and Locate. The caller has already left edit mode, fired
// BeforeScroll and made sure that position is valid; nothing is checked here.
void DataSet::moveTo(int position)
{
    const int distance = position - m_pos;
    m_pos = position;
    m_bof = m_eof = false;
    refreshCalcFields();
    dataEvent(DataEvent::DataSetScroll, nullptr, distance);
    fire(EventSlot::AfterScroll);
}

// --- Bookmarks -----------------------------------------------------------------------------------

QByteArray DataSet::GetBookmark() const
{
    if (!Active() || m_pos < 0)
        return QByteArray();
    // A bookmark is the row's id written in decimal as UTF-16, two bytes a digit, so id 12 takes
    // four bytes. Holding the id and not the position lets it find its row after others are
    // deleted.
    const QString text = QString::number(m_rows->id(physical(m_pos)));
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

int DataSet::bookmarkPosition(const QByteArray &bookmark) const
{
    // UTF-16 text has an even number of bytes, so an odd size cannot be a bookmark. Every unusable
    // bookmark ends as -1 here; GotoBookmark turns that into an error and BookmarkValid into
    // false.
    if (!Active() || bookmark.isEmpty() || bookmark.size() % 2 != 0)
        return -1;
    const QString text(reinterpret_cast<const QChar *>(bookmark.constData()), bookmark.size() / 2);
    bool ok = false;
    const quint32 id = text.toUInt(&ok);
    if (!ok)
        return -1;
    const int row = m_rows->find(id);
    if (row < 0 || !m_filterIndex)
        return row;
    // The id leads to a physical row, but callers need a position among the visible rows. With the
    // index {1, 3, 4}, physical row 3 is position 1, and row 2, hidden by the filter, gives -1.
    const auto it = std::find(m_filterIndex->begin(), m_filterIndex->end(), row);
    return it == m_filterIndex->end() ? -1 : int(it - m_filterIndex->begin());
}

bool DataSet::BookmarkValid(const QByteArray &bookmark) const
{
    return bookmarkPosition(bookmark) >= 0;
}

void DataSet::GotoBookmark(const QByteArray &bookmark)
{
    checkActive();
    checkBrowseMode();
    const int position = bookmarkPosition(bookmark);
    if (position < 0) {
        fail(int(DataSetError::Kind::BookmarkNotFound),
             QStringLiteral("El registro señalado ya no está en %1").arg(label()));
    }
    fire(EventSlot::BeforeScroll);
    moveTo(position);
}

// --- Locate and Lookup ---------------------------------------------------------------------------

int DataSet::findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    std::vector<Field *> fields;
    for (const QString &name : keyFields.split(u';', Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()));
    if (fields.empty())
        return -1;
    QVariantList values;
    // A single field takes its value bare or in a list of one. Several fields need a list; a plain
    // value such as 2 turns into an empty list and fails the count check below.
    if (fields.size() == 1)
        values.append(keyValues.typeId() == QMetaType::QVariantList &&
                              keyValues.toList().size() == 1
                          ? keyValues.toList().front()
                          : keyValues);
    else
        values = keyValues.toList();
    if (values.size() != qsizetype(fields.size())) {
        fail(int(DataSetError::Kind::InvalidOperation),
             QStringLiteral("Se buscan %1 campos en %2 con %3 valores")
                 .arg(fields.size())
                 .arg(label())
                 .arg(values.size()));
    }
    std::vector<QVariant> wanted;
    bool calculated = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &field = *fields[i];
        QVariant value = values.at(qsizetype(i));
        // A partial text key is compared as typed.
        const bool text = field.m_type == FieldType::String ||
                          field.m_type == FieldType::WideString || field.m_type == FieldType::Memo;
        // Keys are converted once, before the scan, to the type the rows hold, so a value that
        // cannot be converted raises its error even when there are no rows.
        wanted.push_back(text ? (value.isNull() ? QVariant() : QVariant(value.toString()))
                              : field.toStorage(value));
        calculated = calculated || field.m_kind != Field::Kind::Data;
    }
    const int count = RecordCount();
    for (int position = 0; position < count; ++position) {
        const int row = physical(position);
        bool match = true;
        // Calculated and lookup fields have no column in the row set, so each row must be read
        // through a RowReader. Keys made of data fields alone take the cheaper path straight to
        // m_rows.
        if (calculated) {
            RowReader reader(*this, position);
            for (size_t i = 0; match && i < fields.size(); ++i) {
                match = dataset_navigation::valuesMatch(fields[i]->m_type, fieldValue(*fields[i]),
                                                        wanted[i], options);
            }
        } else {
            for (size_t i = 0; match && i < fields.size(); ++i) {
                match = dataset_navigation::valuesMatch(
                    fields[i]->m_type, m_rows->value(row, fields[i]->m_column), wanted[i], options);
            }
        }
        if (match)
            return position;
    }
    return -1;
}

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    fire(EventSlot::BeforeScroll);
    const int position = findRow(keyFields, keyValues, options);
    if (position < 0)
        return false;
    moveTo(position);
    return true;
}

QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                         const QString &resultFields)
{
    checkActive();
    const int position = findRow(keyFields, keyValues, {});
    if (position < 0)
        return QVariant();
    std::vector<Field *> fields;
    for (const QString &name : resultFields.split(u';', Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()));
    // The reader makes the fields read the row found for as long as it lives, so the cursor stays
    // put and no scroll event is fired. One result field gives its bare value, several give a list
    // in the order named.
    RowReader reader(*this, position);
    if (fields.size() == 1)
        return fields.front()->Value();
    QVariantList values;
    for (Field *field : fields)
        values.append(field->Value());
    return values;
}

// --- Filtering -----------------------------------------------------------------------------------

bool DataSet::acceptRecord()
{
    bool accept = true;
    if (m_onFilterRecord) {
        // The handler is called through a copy, so it may replace m_onFilterRecord while it runs
        // without destroying itself. Without a handler, or if it leaves accept alone, the row is
        // accepted.
        const FilterRecordEvent call = m_onFilterRecord;
        call(*this, accept);
    }
    return accept;
}

// Asks acceptRecord about one physical row by making the fields read that row for a moment.
// Restore puts the reading state back on leaving, also when the handler throws.
bool DataSet::rowAccepted(int physicalRow)
{
    const ReadSource savedRead = m_read;
    const int savedRow = m_readRow;
    const DataSetState savedState = m_state;
    std::vector<QVariant> *savedCalc = m_calcTarget;
    struct Restore
    {
        DataSet &ds;
        ReadSource read;
        int row;
        DataSetState state;
        std::vector<QVariant> *calc;
        ~Restore()
        {
            ds.m_read = read;
            ds.m_readRow = row;
            ds.m_state = state;
            ds.m_calcTarget = calc;
        }
    } restore{*this, savedRead, savedRow, savedState, savedCalc};

    m_read = ReadSource::Row;
    m_readRow = physicalRow;
    std::vector<QVariant> calc;
    // Calculated fields are worked out from the candidate row before the state becomes Filter, so
    // the filter can test them too.
    if (hasCalcFields())
        calculateFields(calc);
    m_calcTarget = &calc;
    m_state = DataSetState::Filter;
    return acceptRecord();
}

void DataSet::buildFilterIndex()
{
    // The old index goes first, so physical rows are not hidden by it while the new one is built.
    // The new one is put in place only when complete: if a handler throws, no half-built index is
    // left.
    m_filterIndex.reset();
    if (!m_rows || !m_filtered || !hasRecordFilter())
        return;
    auto index = std::make_unique<std::vector<int>>();
    const int rows = m_rows->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (rowAccepted(row))
            index->push_back(row);
    }
    m_filterIndex = std::move(index);
}

void DataSet::refilter()
{
    m_calcCache.clear();
    buildFilterIndex();
    // The old position may lie beyond the rows now visible, such as 4 when three remain, so it is
    // set right before First runs its checks and fires BeforeScroll.
    m_pos = RecordCount() > 0 ? 0 : -1;
    DataSet::First();
}

void DataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    // Pending edits are settled while the old filter still applies, since refilter renumbers the
    // positions.
    if (Active())
        checkBrowseMode();
    m_filtered = filtered;
    if (Active())
        refilter();
}

void DataSet::SetOnFilterRecord(FilterRecordEvent handler)
{
    if (Active() && m_filtered)
        checkBrowseMode();
    // The handler is stored even when the set is closed or not filtered. It then takes effect the
    // next time the index is built.
    m_onFilterRecord = std::move(handler);
    if (Active() && m_filtered)
        refilter();
}

} // namespace plat
