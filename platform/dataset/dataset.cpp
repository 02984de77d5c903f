/*
 * Runs a SQL statement, keeps its rows in memory and serves them through Field objects, one
 * current row at a time. Open fetches the result, binds the fields to its columns, takes the rows
 * and then enters Browse; Close undoes this in reverse. Field reads go through fieldValue, which
 * follows m_read to the current row, an edit or key buffer, or a row chosen by a RowReader.
 * setState keeps m_read in step with the state and tells the data sources through dataEvent.
 * Clones share one row set until a side changes it.
 */
#include "dataset.h"

#include "data_source.h"
#include "dataset_error.h"
#include "row_set.h"

#include "sql/connection.h"
#include "sql/connection_string.h"
#include "sql/result.h"
#include "sql/sql_types.h"

#include <QRegularExpression>

#include <algorithm>

namespace plat {

namespace dataset {

// One factory serves the whole process. It is empty until SetConnectionFactory fills it, and
// Connection then falls back to defaultConnection.
DataSet::ConnectionFactory &connectionFactory()
{
    static DataSet::ConnectionFactory factory;
    return factory;
}

// The connection of a connection string of the platform's own form.
std::unique_ptr<sql::Connection> defaultConnection(const QString &text)
{
    return std::make_unique<sql::Connection>(sql::settingsFromConnectionString(text));
}

// Sets a connection's command time-out for one statement and puts the old one back.
class DataSetTimeoutScope
{
public:
    DataSetTimeoutScope(sql::Connection &connection, int seconds)
        : m_connection(connection)
        , m_previous(connection.settings().commandTimeoutSeconds)
    {
        // The connection is touched only when the limits differ. With a previous limit of 30 and
        // 30 seconds asked, m_changed stays false and the destructor leaves the connection alone.
        if (seconds != m_previous)
            m_connection.setCommandTimeout(seconds);
        m_changed = seconds != m_previous;
    }
    ~DataSetTimeoutScope()
    {
        if (!m_changed)
            return;
        try {
            m_connection.setCommandTimeout(m_previous);
        } catch (...) {
            // The statement's own outcome matters more than the limit of the next one.
        }
    }

private:
    sql::Connection &m_connection;
    int m_previous;
    bool m_changed = false;
};

// Settles each column's type in three steps: the declared SQL type, then the first value that is
// not null, then String. A column of nulls without a known type therefore still gets a usable
// field.
std::vector<FieldDef> fieldDefsOf(const sql::Result &result)
{
    std::vector<FieldDef> defs;
    defs.reserve(result.columns.size());
    for (size_t c = 0; c < result.columns.size(); ++c) {
        const sql::ResultColumn &column = result.columns[c];
        FieldDef def;
        def.name = column.name;
        def.sqlType = column.sqlType;
        def.type = fieldTypeOf(column.sqlType, column.type);
        if (def.type == FieldType::Unknown) {
            // An expression without a declared type: its first value tells.
            for (int row = 0; row < result.rowCount(); ++row) {
                const QVariant &v = result.value(row, int(c));
                if (!v.isNull()) {
                    def.type = fieldTypeOf(QString(), v.metaType());
                    break;
                }
            }
            if (def.type == FieldType::Unknown)
                def.type = FieldType::String;
        }
        defs.push_back(def);
    }
    return defs;
}

// Field types whose values convert into each other without loss of meaning.
int typeFamily(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        return 1;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::AutoInc:
    case FieldType::Boolean: // bit columns may arrive as small integers
        return 2;
    case FieldType::DateTime:
        return 3;
    case FieldType::Blob:
        return 4;
    case FieldType::Unknown:
        // Unknown gives 0, which bindFields takes as compatible with whatever the other side is.
        break;
    }
    return 0;
}

// The one table after the first FROM of a plain SELECT, without its owner; empty for joins,
// sub-selects and names in other catalogs.
QString tableOfSelect(const QString &sql)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Group 1 is the table name and group 5 a comma after it. For "FROM dbo.Clientes c, Pedidos"
    // they hold "dbo.Clientes" and ",", and the comma tells that more tables follow, so the result
    // is empty.
    static const QRegularExpression from(
        QStringLiteral("\\bFROM\\s+([^\\s,()]+)(\\s+(AS\\s+)?(\\w+))?\\s*(,)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression join(QStringLiteral("\\bJOIN\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!select.match(sql).hasMatch() || join.match(sql).hasMatch())
        return QString();
    static const QRegularExpression firstFrom(QStringLiteral("\\bFROM\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch first = firstFrom.match(sql);
    if (!first.hasMatch())
        return QString();
    const QRegularExpressionMatch m = from.match(sql, first.capturedStart());
    // The match has to start at the first FROM. With "FROM (SELECT a FROM T)" the parenthesis
    // stops the pattern there and the search goes on to the inner FROM, whose table must not be
    // taken for the outer one.
    if (!m.hasMatch() || m.capturedStart() != first.capturedStart() || !m.captured(5).isEmpty())
        return QString();
    QString name = m.captured(1);
    name.remove(u'[').remove(u']').remove(u'"');
    QStringList parts = name.split(u'.');
    // Two parts are owner and table, so "dbo.Clientes" gives "Clientes". A third part names
    // another catalog and gives an empty result.
    if (parts.size() > 2)
        return QString();
    return parts.last();
}

} // namespace dataset

DataSet::DataSet(Component *owner)
    : Component(owner)
{
    // Reads of calculated fields go through this pointer. At rest it points to the values of the
    // current row, while calculateFields and RowReader redirect it for a time.
    m_calcTarget = &m_calcValues;
}

DataSet::~DataSet()
{
    // No events on the way out: whoever listens may be half gone.
    m_state = DataSetState::Inactive;
    m_read = ReadSource::None;
    for (DataSource *source : m_sources)
        source->dataSetDestroyed();
    m_sources.clear();
    // Both lists are emptied and each field loses its data set before the first one is deleted.
    // Fields that the data set did not create are left alive, detached.
    std::vector<Field *> all = m_fields;
    all.insert(all.end(), m_retiredFields.begin(), m_retiredFields.end());
    m_fields.clear();
    m_retiredFields.clear();
    for (Field *field : all) {
        field->m_dataSet = nullptr;
        field->m_column = -1;
    }
    for (Field *field : all) {
        if (field->m_ownedByDataSet)
            delete field;
    }
}

// --- Connection and statement --------------------------------------------------------------------

sql::Connection *DataSet::Connection()
{
    // An assigned connection wins, then the provider, which is asked again on each call. The
    // connection string comes last: its connection is created on first use and kept by the data
    // set.
    if (m_connection)
        return m_connection;
    if (m_connectionProvider)
        return m_connectionProvider();
    if (!m_ownConnection && !m_connectionString.isEmpty()) {
        const ConnectionFactory &factory = dataset::connectionFactory();
        m_ownConnection =
            factory ? factory(m_connectionString) : dataset::defaultConnection(m_connectionString);
    }
    return m_ownConnection.get();
}

void DataSet::SetConnection(sql::Connection *connection)
{
    if (connection == m_connection && m_connectionString.isEmpty() && !m_connectionProvider)
        return;
    // The rows of the old connection are closed before the setting changes. The cached table
    // definition is dropped too, since it came from the old connection's catalog.
    DataSet::Close();
    m_connection = connection;
    m_connectionString.clear();
    m_connectionProvider = nullptr;
    m_ownConnection.reset();
    m_tableDefinitionLoaded = false;
}

void DataSet::SetConnectionString(const QString &connectionString)
{
    if (connectionString == m_connectionString && !m_connection && !m_connectionProvider)
        return;
    DataSet::Close();
    m_connection = nullptr;
    m_connectionString = connectionString;
    m_connectionProvider = nullptr;
    m_ownConnection.reset();
    m_tableDefinitionLoaded = false;
}

void DataSet::SetConnectionProvider(ConnectionProvider provider)
{
    DataSet::Close();
    m_connection = nullptr;
    m_connectionString.clear();
    m_connectionProvider = std::move(provider);
    m_ownConnection.reset();
    m_tableDefinitionLoaded = false;
}

std::unique_ptr<sql::Connection> DataSet::DefaultConnection(const QString &connectionString)
{
    return dataset::defaultConnection(connectionString);
}

void DataSet::SetConnectionFactory(ConnectionFactory factory)
{
    dataset::connectionFactory() = std::move(factory);
}

void DataSet::SetSQL(const QString &sql)
{
    if (sql == m_sql)
        return;
    DataSet::Close();
    m_sql = sql;
    // Parsed at once so that the parameters exist before the data set opens. m_parsedFor records
    // the text, which lets boundStatement skip a second parse of the same statement.
    m_parsed = parseNamedParameters(sql);
    m_parsedFor = sql;
    m_parameters.assignNames(m_parsed.names);
}

void DataSet::SetUpdateTableName(const QString &table)
{
    m_updateTable = table;
}

QString DataSet::updateTable() const
{
    if (!m_updateTable.isEmpty()) {
        QString name = m_updateTable;
        // Removes the owner so that the name has the form tableOfSelect returns: "dbo.Clientes"
        // becomes "Clientes".
        if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
            name = name.mid(4);
        return name;
    }
    return dataset::tableOfSelect(selectStatement());
}

const sql::TableDefinition *DataSet::updateTableDefinition()
{
    const QString table = updateTable();
    if (table.isEmpty())
        return nullptr;
    // Reloads when the table name differs from the cached one, ignoring case, or when a change of
    // connection has cleared the flag.
    if (!m_tableDefinitionLoaded || m_tableDefinitionFor.compare(table, Qt::CaseInsensitive) != 0) {
        // Set before the lookup, so a table that was not found is remembered as null and the
        // catalog is not asked again for the same name.
        m_tableDefinitionLoaded = true;
        m_tableDefinitionFor = table;
        m_tableDefinition.reset();
        if (sql::Connection *connection = Connection()) {
            if (auto definition = connection->catalog().table(table))
                m_tableDefinition = std::make_unique<sql::TableDefinition>(std::move(*definition));
        }
    }
    return m_tableDefinition.get();
}

// Runs the statement without touching the state, fields or rows of the data set, and returns the
// number of rows affected.
qint64 DataSet::ExecSQL()
{
    sql::Connection *connection = Connection();
    if (!connection) {
        fail(int(DataSetError::Kind::InvalidOperation),
             QStringLiteral("%1 no tiene conexión con la base de datos").arg(label()));
    }
    QVariantList values;
    const QString statement = boundStatement(m_sql, values);
    dataset::DataSetTimeoutScope timeout(*connection, m_commandTimeout);
    return connection->execute(statement, values).rowsAffected;
}

// Returns the text to execute and fills values in the order of its marks. A mark of 0 or more is
// an index into the names, a negative one takes the next positional value. With marks 0, -1, 0, a
// named value 5 and a positional 7, the list is 5, 7, 5.
QString DataSet::boundStatement(const QString &statement, QVariantList &values)
{
    if (statement != m_parsedFor) {
        m_parsed = parseNamedParameters(statement);
        m_parsedFor = statement;
    }
    // Without names the statement goes out as written, with the positional values as they are.
    if (!m_parsed.hasNames()) {
        values = m_params;
        return statement;
    }
    values.clear();
    values.reserve(qsizetype(m_parsed.marks.size()));
    qsizetype positional = 0;
    for (const int mark : m_parsed.marks) {
        if (mark < 0) {
            // A positional mark with no value left adds nothing, so the list comes out shorter
            // than the marks.
            if (positional < m_params.size())
                values.append(m_params.at(positional++));
            continue;
        }
        const QString &name = m_parsed.names.at(mark);
        const Parameter *parameter = m_parameters.FindParam(name);
        if (!parameter) {
            fail(int(DataSetError::Kind::ParamNotFound),
                 QStringLiteral("La sentencia de %1 usa el parámetro %2, que no existe")
                     .arg(label(), name));
        }
        values.append(parameter->Value());
    }
    // Values left over reach the SQL layer, which reports how many the statement takes.
    values.append(m_params.mid(positional));
    return m_parsed.text;
}

QString DataSet::selectStatement() const
{
    return m_sql;
}

sql::Result DataSet::fetchResult()
{
    sql::Connection *connection = Connection();
    if (!connection) {
        fail(int(DataSetError::Kind::InvalidOperation),
             QStringLiteral("%1 no tiene conexión con la base de datos").arg(label()));
    }
    const QString statement = selectStatement();
    if (statement.trimmed().isEmpty()) {
        fail(int(DataSetError::Kind::InvalidOperation),
             QStringLiteral("%1 no tiene ninguna sentencia SQL que abrir").arg(label()));
    }
    QVariantList values;
    const QString bound = boundStatement(statement, values);
    // The scope lives until execute has returned or thrown, so the connection gets its old limit
    // back in both cases.
    dataset::DataSetTimeoutScope timeout(*connection, m_commandTimeout);
    return connection->execute(bound, values);
}

// --- Opening -------------------------------------------------------------------------------------

void DataSet::Open()
{
    if (Active())
        return;
    // Runs before the statement is read, so the handler can still change the SQL or its
    // parameters.
    fire(EventSlot::BeforeOpen);
    try {
        sql::Result result = fetchResult();
        if (result.columns.empty()) {
            fail(int(DataSetError::Kind::InvalidOperation),
                 QStringLiteral("La sentencia de %1 no devuelve filas").arg(label()));
        }
        installResult(std::move(result));
    } catch (...) {
        // A failed open leaves the data set closed. The state has not yet moved from Inactive, so
        // it is enough to release fields and rows before the error goes on to the caller, and
        // AfterOpen does not run.
        unbindFields();
        m_rows.reset();
        m_filterIndex.reset();
        m_pos = -1;
        throw;
    }
    setState(DataSetState::Browse);
    // Has to follow the change to Browse, because in the Inactive state refreshCalcFields only
    // fills in blanks.
    refreshCalcFields();
    fire(EventSlot::AfterOpen);
    if (!IsEmpty())
        fire(EventSlot::AfterScroll);
}

void DataSet::Close()
{
    if (!Active())
        return;
    fire(EventSlot::BeforeClose);
    m_edit.clear();
    m_key.clear();
    m_modified = false;
    m_insertedRow = -1;
    // Reads are switched off and the controls told while the rows still exist. Dropping the rows
    // first would leave m_read pointing at a row set that is gone.
    setState(DataSetState::Inactive);
    unbindFields();
    m_rows.reset();
    m_filterIndex.reset();
    m_calcCache.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    fire(EventSlot::AfterClose);
}

void DataSet::Requery()
{
    checkActive();
    checkBrowseMode();
    fire(EventSlot::BeforeScroll);
    // The query runs before replaceRows is entered. If it fails, the old rows and the position
    // stay, and AfterScroll does not run.
    replaceRows(fetchResult());
    fire(EventSlot::AfterScroll);
}

void DataSet::Refresh()
{
    if (!Active())
        return;
    // Taken before the rows are replaced. When the bookmark no longer fits the new rows, the
    // cursor stays on the first row, where takeRows put it.
    const QByteArray bookmark = DataSet::GetBookmark();
    Requery();
    if (!bookmark.isEmpty() && BookmarkValid(bookmark))
        DataSet::GotoBookmark(bookmark);
}

// Opens this data set on the rows of another without a query. Both share one row set, while
// position, filter index, fields and calculated values are separate. detachRows makes the copy
// when a side is about to change the rows.
void DataSet::CloneCursor(DataSet &source)
{
    source.checkActive();
    if (&source == this)
        return;
    DataSet::Close();
    fire(EventSlot::BeforeOpen);
    try {
        bindFields(source.m_fieldDefs);
        takeRows(source.m_rows);
    } catch (...) {
        unbindFields();
        m_rows.reset();
        throw;
    }
    // The connection is borrowed, not owned: it must stay alive for as long as this data set uses
    // it.
    if (!m_connection && m_connectionString.isEmpty() && !m_connectionProvider)
        m_connection = source.Connection();
    // Without a statement of its own, updateTable could not work out a table, so the source's name
    // is taken over.
    if (m_sql.isEmpty() && m_updateTable.isEmpty())
        m_updateTable = source.updateTable();
    setState(DataSetState::Browse);
    refreshCalcFields();
    fire(EventSlot::AfterOpen);
    if (!IsEmpty())
        fire(EventSlot::AfterScroll);
}

void DataSet::installResult(sql::Result &&result)
{
    // Read before result.values is moved away below. When the layout is unchanged the fields stay
    // bound, so pointers to them remain valid across a requery.
    const int columns = result.columnCount();
    if (!sameLayout(result)) {
        unbindFields();
        bindFields(dataset::fieldDefsOf(result));
    }
    takeRows(std::make_shared<RowSet>(columns, std::move(result.values)));
}

bool DataSet::sameLayout(const std::vector<FieldDef> &defs) const
{
    // No fields at all counts as a different layout, which makes the caller bind them.
    if (m_fields.empty() || defs.size() != m_fieldDefs.size())
        return false;
    for (size_t c = 0; c < m_fieldDefs.size(); ++c) {
        if (defs[c].name != m_fieldDefs[c].name || defs[c].sqlType != m_fieldDefs[c].sqlType ||
            defs[c].type != m_fieldDefs[c].type) {
            return false;
        }
    }
    return true;
}

bool DataSet::sameLayout(const sql::Result &result) const
{
    if (m_fields.empty() || result.columns.size() != m_fieldDefs.size())
        return false;
    for (size_t c = 0; c < m_fieldDefs.size(); ++c) {
        if (result.columns[c].name != m_fieldDefs[c].name ||
            result.columns[c].sqlType != m_fieldDefs[c].sqlType) {
            return false;
        }
    }
    return true;
}

void DataSet::leaveEditForNewRows()
{
    // Pending input is discarded, not posted. The state returns to Browse while the old rows are
    // still in place, so controls told of the change can read a valid row.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert ||
        m_state == DataSetState::SetKey) {
        m_edit.clear();
        m_modified = false;
        m_insertedRow = -1;
        setState(DataSetState::Browse);
    }
}

void DataSet::replaceRows(sql::Result &&result)
{
    leaveEditForNewRows();
    // Compared before installResult, which overwrites m_fieldDefs when the layout differs.
    // Afterwards the two would match and controls would miss the LayoutChange.
    const bool layout = !sameLayout(result);
    installResult(std::move(result));
    refreshCalcFields();
    if (Active())
        dataEvent(layout ? DataEvent::LayoutChange : DataEvent::DataSetChange);
}

void DataSet::replaceRowsFrom(DataSet &source)
{
    source.checkActive();
    if (&source == this)
        return;
    // A closed data set simply becomes a clone. An open one keeps its connection and statement and
    // takes only the rows, shared with the source, and the fields if the layout differs.
    if (!Active()) {
        CloneCursor(source);
        return;
    }
    leaveEditForNewRows();
    const bool layout = !sameLayout(source.m_fieldDefs);
    if (layout) {
        unbindFields();
        bindFields(source.m_fieldDefs);
    }
    takeRows(source.m_rows);
    refreshCalcFields();
    if (Active())
        dataEvent(layout ? DataEvent::LayoutChange : DataEvent::DataSetChange);
}

void DataSet::appendRows(sql::Result &&result)
{
    checkActive();
    if (result.columnCount() != m_rows->columnCount()) {
        fail(int(DataSetError::Kind::FieldTypeMismatch),
             QStringLiteral("Las filas añadidas a %1 no tienen sus columnas").arg(label()));
    }
    // The copy must come before the append, or a clone would see its row set grow without its
    // filter index or controls hearing of it.
    detachRows();
    const int first = m_rows->rowCount();
    m_rows->append(std::move(result.values));
    // The index holds physical row numbers, so only the new rows need testing. With 3 rows present
    // and 2 added, rows 3 and 4 are tested and the earlier entries stay as they are.
    if (m_filterIndex) {
        for (int row = first; row < m_rows->rowCount(); ++row) {
            if (rowAccepted(row))
                m_filterIndex->push_back(row);
        }
    }
    // A data set that showed no row gets its first one as current; otherwise the cursor stays
    // where it was.
    if (m_pos < 0 && RecordCount() > 0)
        m_pos = 0;
    dataEvent(DataEvent::DataSetChange);
}

void DataSet::prependRows(sql::Result &&result)
{
    checkActive();
    if (result.columnCount() != m_rows->columnCount()) {
        fail(int(DataSetError::Kind::FieldTypeMismatch),
             QStringLiteral("Las filas añadidas a %1 no tienen sus columnas").arg(label()));
    }
    detachRows();
    const int before = m_rows->rowCount();
    m_rows->prepend(std::move(result.values));
    const int added = m_rows->rowCount() - before;
    int shown = added;
    // New rows come first, so old entries shift by the number of rows added, but the cursor shifts
    // only by the number shown. With index {0, 3}, cursor 1, and 5 rows added of which 1 and 4
    // pass the filter, the index becomes {1, 4, 5, 8} and the cursor 3, still on the same row, now
    // physical row 8.
    if (m_filterIndex) {
        std::vector<int> index;
        for (int row = 0; row < added; ++row) {
            if (rowAccepted(row))
                index.push_back(row);
        }
        shown = int(index.size());
        for (int row : *m_filterIndex)
            index.push_back(row + added);
        *m_filterIndex = std::move(index);
    }
    m_pos = m_pos < 0 ? (RecordCount() > 0 ? 0 : -1) : m_pos + shown;
    dataEvent(DataEvent::DataSetChange);
}

void DataSet::takeRows(std::shared_ptr<RowSet> rows)
{
    // The order matters: the filter index is built from the new rows, and the record count used
    // for the position comes after it. The cursor goes to row 0, or to -1 when there is nothing to
    // show.
    m_rows = std::move(rows);
    m_calcCache.clear();
    buildFilterIndex();
    m_pos = RecordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = RecordCount() == 0;
}

void DataSet::detachRows()
{
    // Rows shared with a clone are copied before either side changes them.
    if (m_rows && m_rows.use_count() > 1)
        m_rows = std::make_shared<RowSet>(*m_rows);
}

// --- Fields --------------------------------------------------------------------------------------

Field *DataSet::FindField(const QString &name) const
{
    // Names are compared without regard to case and the first match wins.
    for (Field *field : m_fields) {
        if (field->m_fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

Field *DataSet::FieldByName(const QString &name) const
{
    if (Field *field = FindField(name))
        return field;
    fail(int(DataSetError::Kind::FieldNotFound),
         QStringLiteral("No existe el campo %1 en %2").arg(name, label()));
}

QStringList DataSet::FieldNames() const
{
    QStringList names;
    for (Field *field : m_fields)
        names.append(field->m_fieldName);
    return names;
}

Field *DataSet::AddField(const QString &fieldName, FieldType type, Field::Kind kind, int size)
{
    // The field belongs to the owner of the data set, or to the data set itself when there is
    // none.
    auto *field = new Field(Owner() ? Owner() : this, type, kind);
    field->SetFieldName(fieldName);
    field->SetSize(size);
    try {
        // This can throw, and the caller has no pointer yet with which to free the field, so it is
        // deleted here.
        field->SetDataSet(this);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

void DataSet::addFieldToList(Field *field)
{
    // Columns are bound when the data set opens, so a field added later would have none.
    if (Active()) {
        fail(int(DataSetError::Kind::InvalidOperation),
             QStringLiteral("No se pueden añadir campos a %1 mientras está abierto").arg(label()));
    }
    m_fields.push_back(field);
}

void DataSet::removeFieldFromList(Field *field)
{
    // A field may be in use or retired for later reuse, so both lists are searched. It is taken
    // off the list, not deleted.
    auto it = std::find(m_fields.begin(), m_fields.end(), field);
    if (it != m_fields.end()) {
        m_fields.erase(it);
        if (Active())
            dataEvent(DataEvent::LayoutChange);
    }
    it = std::find(m_retiredFields.begin(), m_retiredFields.end(), field);
    if (it != m_retiredFields.end())
        m_retiredFields.erase(it);
}

void DataSet::moveField(Field *field, int index)
{
    auto it = std::find(m_fields.begin(), m_fields.end(), field);
    if (it == m_fields.end())
        return;
    m_fields.erase(it);
    // Clamped after the removal, when the list is one shorter. With 4 fields, an index of 9
    // becomes 3, the last place.
    index = std::clamp(index, 0, int(m_fields.size()));
    m_fields.insert(m_fields.begin() + index, field);
    if (Active())
        dataEvent(DataEvent::LayoutChange);
}

bool DataSet::hasPersistentFields() const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [](const Field *f) { return !f->m_ownedByDataSet; });
}

void DataSet::bindFields(const std::vector<FieldDef> &defs)
{
    m_fieldDefs = defs;
    const auto columnOf = [&defs](const QString &name) {
        for (size_t c = 0; c < defs.size(); ++c) {
            if (defs[c].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(c);
        }
        return -1;
    };
    // One field not created by the data set is enough to switch to declared fields: those are
    // matched by name, and columns without a field get none. A declared data field without a
    // column makes the open fail.
    if (hasPersistentFields()) {
        while (!m_retiredFields.empty())
            delete m_retiredFields.back(); // takes itself off the list
        for (Field *field : m_fields) {
            if (field->m_kind != Field::Kind::Data)
                continue;
            const int column = columnOf(field->m_fieldName);
            if (column < 0) {
                fail(int(DataSetError::Kind::FieldNotFound),
                     QStringLiteral("No existe el campo %1 en el resultado de %2")
                         .arg(field->m_fieldName, label()));
            }
            const FieldDef &def = defs[size_t(column)];
            // A field without a type takes the column's. Otherwise the families must agree:
            // Integer over a Float column passes, both being 2, while String over DateTime, 1
            // against 3, is refused.
            if (field->m_type == FieldType::Unknown) {
                field->m_type = def.type;
            } else if (dataset::typeFamily(field->m_type) != 0 &&
                       dataset::typeFamily(def.type) != 0 &&
                       dataset::typeFamily(field->m_type) != dataset::typeFamily(def.type)) {
                fail(int(DataSetError::Kind::FieldTypeMismatch),
                     QStringLiteral("El campo %1 de %2 no es del tipo esperado: se declaró %3 y "
                                    "la columna es %4")
                         .arg(field->m_fieldName, label(), fieldTypeName(field->m_type),
                              fieldTypeName(def.type)));
            }
            field->m_column = column;
        }
    } else {
        // Default fields: those of the last open when the columns are the same, else new ones.
        bool reuse = m_retiredFields.size() == defs.size();
        // Compared place by place, so the same columns in another order do not count as equal.
        // Reuse keeps Field pointers valid across a close and a reopen.
        for (size_t c = 0; reuse && c < defs.size(); ++c) {
            reuse = m_retiredFields[c]->m_fieldName == defs[c].name &&
                    m_retiredFields[c]->m_type == defs[c].type;
        }
        if (!reuse) {
            while (!m_retiredFields.empty())
                delete m_retiredFields.back();
            QStringList used;
            for (const FieldDef &def : defs) {
                auto *field = new Field(this, def.type);
                field->m_ownedByDataSet = true;
                field->m_dataSet = this;
                field->m_size = def.size;
                // Repeated names (a join's two Codigo) become Codigo_1, Codigo_2, ...
                QString name = def.name;
                // Counts up until the name is free, ignoring case. For the columns Codigo,
                // Codigo_1, Codigo the third one finds Codigo_1 taken and becomes Codigo_2.
                for (int n = 1; used.contains(name, Qt::CaseInsensitive); ++n)
                    name = def.name + u'_' + QString::number(n);
                used.append(name);
                field->m_fieldName = name;
                m_retiredFields.push_back(field);
            }
        }
        // New and reused fields both wait in m_retiredFields, in column order, so a field's place
        // in the list is its column number.
        m_fields = std::move(m_retiredFields);
        m_retiredFields.clear();
        for (size_t c = 0; c < m_fields.size(); ++c)
            m_fields[c]->m_column = int(c);
    }
    m_calcFieldCount = 0;
    for (Field *field : m_fields) {
        // Fields that are not data fields get consecutive places in the calculated values. Data,
        // calculated, data, lookup gives -1, 0, -1, 1 and a vector of two.
        field->m_calcIndex = field->m_kind == Field::Kind::Data ? -1 : m_calcFieldCount++;
    }
    m_calcValues.assign(size_t(m_calcFieldCount), QVariant());
}

void DataSet::unbindFields()
{
    std::vector<Field *> kept;
    // Fields created by the data set are set aside for the next open, and declared ones stay in
    // the list. A column of -1 makes data fields read as null until they are bound again.
    for (Field *field : m_fields) {
        field->m_column = -1;
        if (field->m_ownedByDataSet)
            m_retiredFields.push_back(field);
        else
            kept.push_back(field);
    }
    m_fields = std::move(kept);
    m_fieldDefs.clear();
    m_calcValues.clear();
    m_calcFieldCount = 0;
}

void DataSet::markIdentityFields()
{
    if (m_lockType == LockType::ReadOnly)
        return;
    const sql::TableDefinition *definition = nullptr;
    try {
        definition = updateTableDefinition();
    } catch (const Error &) {
        // Post reports a table it cannot write to; Edit and Insert need not.
    }
    if (!definition)
        return;
    for (Field *field : m_fields) {
        if (field->m_kind != Field::Kind::Data)
            continue;
        for (const sql::ColumnDefinition &column : definition->columns) {
            if (column.name.compare(field->m_fieldName, Qt::CaseInsensitive) != 0)
                continue;
            // Only whole-number fields of 32 or 64 bits turn into AutoInc; an identity column
            // shown through another type keeps that type.
            if (column.identity &&
                (field->m_type == FieldType::Integer || field->m_type == FieldType::LargeInt)) {
                field->m_type = FieldType::AutoInc;
            }
            // Fills in a missing size only, so one that was declared is kept.
            if (field->m_size == 0 && column.length > 0)
                field->m_size = column.length;
        }
    }
}

const QVariant &DataSet::fieldValue(const Field &field) const
{
    // The function returns a reference, so "no value" needs an object that outlives the call.
    // References to real values last only as long as the row set or buffer behind them is
    // unchanged.
    static const QVariant null;
    // Fields that are not data fields ignore m_read and come from whichever set of values
    // m_calcTarget points to.
    if (field.m_kind != Field::Kind::Data) {
        if (!m_calcTarget || field.m_calcIndex < 0 ||
            size_t(field.m_calcIndex) >= m_calcTarget->size()) {
            return null;
        }
        return (*m_calcTarget)[size_t(field.m_calcIndex)];
    }
    const int column = field.m_column;
    if (column < 0)
        return null;
    switch (m_read) {
    case ReadSource::Current:
        // m_pos counts the rows shown, so it is translated to a row of the row set first.
        return m_pos >= 0 ? m_rows->value(physical(m_pos), column) : null;
    case ReadSource::EditBuffer:
        // The buffer may be empty or shorter than the columns, and then the value is null.
        return size_t(column) < m_edit.size() ? m_edit[size_t(column)] : null;
    case ReadSource::KeyBuffer:
        return size_t(column) < m_key.size() ? m_key[size_t(column)] : null;
    case ReadSource::Row:
        return m_rows->value(m_readRow, column);
    case ReadSource::None:
        break;
    }
    return null;
}

QVariant DataSet::oldFieldValue(const Field &field) const
{
    // While editing, the old value is read from the row set instead of the edit buffer. An
    // inserted row has no old value and gives null; in other states, and for calculated fields,
    // the present value is returned.
    if (m_state == DataSetState::Edit && field.m_kind == Field::Kind::Data && field.m_column >= 0 &&
        m_pos >= 0) {
        return m_rows->value(physical(m_pos), field.m_column);
    }
    if (m_state == DataSetState::Insert && field.m_kind == Field::Kind::Data)
        return QVariant();
    return fieldValue(field);
}

const QVariant *DataSet::currentRowValues() const
{
    // Null means there is no current row. The pointer leads into the row set, so it must not be
    // kept across a change of the rows.
    if (!m_rows || m_pos < 0)
        return nullptr;
    return m_rows->row(physical(m_pos));
}

// --- State, events and controls ------------------------------------------------------------------

QString DataSet::label() const
{
    return Name().isEmpty() ? QStringLiteral("el conjunto de datos") : Name();
}

void DataSet::fail(int kind, const QString &message) const
{
    throw DataSetError(DataSetError::Kind(kind), message);
}

void DataSet::checkActive() const
{
    if (!Active()) {
        fail(int(DataSetError::Kind::Closed),
             QStringLiteral("No se puede hacer la operación: %1 está cerrado").arg(label()));
    }
}

void DataSet::checkCanModify() const
{
    if (m_lockType == LockType::ReadOnly) {
        fail(int(DataSetError::Kind::ReadOnly),
             QStringLiteral("No se puede modificar %1: es de solo lectura").arg(label()));
    }
}

void DataSet::checkNotEmpty() const
{
    if (RecordCount() == 0) {
        fail(int(DataSetError::Kind::Empty),
             QStringLiteral("No se puede hacer la operación: %1 está vacío").arg(label()));
    }
}

void DataSet::fire(EventSlot slot)
{
    const NotifyEvent &handler = m_events[size_t(slot)];
    if (!handler)
        return;
    // A copy: the handler may replace itself.
    const NotifyEvent call = handler;
    call(*this);
}

void DataSet::setState(DataSetState state)
{
    // The read source is set before the event goes out, so controls that read fields while being
    // told already get the right buffer. It is also set when the state itself does not change.
    switch (state) {
    case DataSetState::Inactive:
        m_read = ReadSource::None;
        break;
    case DataSetState::Browse:
        m_read = ReadSource::Current;
        break;
    case DataSetState::Edit:
    case DataSetState::Insert:
        m_read = ReadSource::EditBuffer;
        break;
    case DataSetState::SetKey:
        m_read = ReadSource::KeyBuffer;
        break;
    case DataSetState::CalcFields:
    // Calculation and filtering keep the present source, because they work on whichever row is
    // being read.
    case DataSetState::Filter:
        break;
    }
    if (state == m_state)
        return;
    m_state = state;
    dataEvent(DataEvent::UpdateState);
}

void DataSet::dataEvent(DataEvent event, Field *field, int distance)
{
    if (m_disableCount == 0) {
        // A copy: a data source may detach itself while it is told.
        const std::vector<DataSource *> sources = m_sources;
        for (DataSource *source : sources)
            source->dataEvent(event, field, distance);
    } else if ((event == DataEvent::UpdateState && m_state == DataSetState::Inactive) ||
               event == DataEvent::LayoutChange) {
        // Events are dropped while controls are disabled. A close or a change of layout is
        // remembered in this one, since a plain DataSetChange would not make controls look at the
        // fields again.
        m_enableEvent = DataEvent::LayoutChange;
    }
}

void DataSet::DisableControls()
{
    // Calls nest, and only the outermost one records the state and resets the pending event.
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = DataEvent::DataSetChange;
    }
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    // A surplus call is ignored, so the count cannot go below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Closing and reopening while disabled leaves Browse on both sides, so no UpdateState is sent.
    // The close has set the pending event to LayoutChange, and that one reaches the controls.
    if (m_disableState != m_state)
        dataEvent(DataEvent::UpdateState);
    if (m_disableState != DataSetState::Inactive && m_state != DataSetState::Inactive)
        dataEvent(m_enableEvent);
}

void DataSet::attachSource(DataSource *source)
{
    // A source is listed once, however often it is attached, so it does not get an event twice.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void DataSet::detachSource(DataSource *source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

// --- Calculated fields ---------------------------------------------------------------------------

void DataSet::calculateFields(std::vector<QVariant> &target)
{
    // Each value starts as null, so nothing is left over from another row when a lookup is skipped
    // or the handler sets no value.
    target.assign(size_t(m_calcFieldCount), QVariant());
    std::vector<QVariant> *savedTarget = m_calcTarget;
    const DataSetState savedState = m_state;
    m_calcTarget = &target;
    // Assigned directly instead of through setState, so no event goes out and m_read keeps
    // pointing to the row being calculated.
    m_state = DataSetState::CalcFields;
    // Puts back the target and the state on the way out, also when a lookup or the handler throws.
    struct Restore
    {
        DataSet &ds;
        std::vector<QVariant> *target;
        DataSetState state;
        ~Restore()
        {
            ds.m_calcTarget = target;
            ds.m_state = state;
        }
    } restore{*this, savedTarget, savedState};

    // Lookups are filled in before OnCalcFields runs, so the handler can use their results. A
    // lookup whose data set is missing or closed stays null.
    for (Field *field : m_fields) {
        if (field->m_kind != Field::Kind::Lookup || !field->m_lookupDataSet ||
            !field->m_lookupDataSet->Active()) {
            continue;
        }
        QVariantList keys;
        // Several key names are separated by semicolons: "A;B" passes a list of two values,
        // whereas a single name passes the bare value.
        for (const QString &name : field->m_keyFields.split(u';', Qt::SkipEmptyParts))
            keys.append(FieldByName(name.trimmed())->Value());
        target[size_t(field->m_calcIndex)] = field->m_lookupDataSet->Lookup(
            field->m_lookupKeyFields, keys.size() == 1 ? keys.front() : QVariant(keys),
            field->m_lookupResultField);
    }
    fire(EventSlot::OnCalcFields);
}

void DataSet::refreshCalcFields()
{
    if (!hasCalcFields())
        return;
    // Without a current row there is nothing to calculate from, so the values are blanked and the
    // handler does not run.
    if (m_state == DataSetState::Inactive || m_pos < 0)
        m_calcValues.assign(size_t(m_calcFieldCount), QVariant());
    else
        calculateFields(m_calcValues);
}

// Points field reads at another row for the life of the object, without moving the cursor or
// telling the controls. A position out of range or a closed data set changes nothing, and reads go
// on from the previous source.
DataSet::RowReader::RowReader(DataSet &dataSet, int position)
    : m_dataSet(dataSet)
    , m_savedSource(int(dataSet.m_read))
    , m_savedRow(dataSet.m_readRow)
    , m_savedCalc(dataSet.m_calcTarget)
{
    DataSet &ds = m_dataSet;
    if (!ds.Active() || position < 0 || position >= ds.RecordCount())
        return;
    const bool editing = ds.m_state == DataSetState::Edit || ds.m_state == DataSetState::Insert;
    if (editing && position == ds.m_pos)
        return; // the row being edited reads from its buffer
    ds.m_read = ReadSource::Row;
    ds.m_readRow = ds.physical(position);
    if (!ds.hasCalcFields())
        return;
    // The current row's values are already in m_calcValues while browsing, so neither the cache
    // nor a new calculation is needed.
    if (position == ds.m_pos && ds.m_state == DataSetState::Browse) {
        ds.m_calcTarget = &ds.m_calcValues;
        return;
    }
    // Bounds the memory: once there are more than 4096 entries, the cache is emptied and fills
    // again as rows are read.
    if (ds.m_calcCache.size() > 4096)
        ds.m_calcCache.clear();
    // Cached by row id, so reading the same row again skips the calculation and the OnCalcFields
    // handler.
    const quint32 id = ds.m_rows->id(ds.m_readRow);
    auto it = ds.m_calcCache.find(id);
    if (it == ds.m_calcCache.end()) {
        std::vector<QVariant> values;
        // The destructor does not run for an object whose constructor throws, so the read source
        // and row are put back by hand. calculateFields has already restored m_calcTarget itself.
        try {
            ds.calculateFields(values);
        } catch (...) {
            ds.m_read = ReadSource(m_savedSource);
            ds.m_readRow = m_savedRow;
            throw;
        }
        it = ds.m_calcCache.emplace(id, std::move(values)).first;
    }
    ds.m_calcTarget = &it->second;
}

DataSet::RowReader::~RowReader()
{
    // Restores what the constructor saved. Nested readers must therefore end in reverse order of
    // creation, as they do when they are local objects.
    m_dataSet.m_read = ReadSource(m_savedSource);
    m_dataSet.m_readRow = m_savedRow;
    m_dataSet.m_calcTarget = m_savedCalc;
}

} // namespace plat
