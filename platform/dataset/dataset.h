#pragma once

#include "field.h"
#include "parameters.h"

#include "base/component.h"
#include "base/errors.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plat::sql {
class Connection;
class Result;
struct TableDefinition;
} // namespace plat::sql

namespace plat {

class DataSource;
class RowSet;
struct WriteColumn;

// States of a data set. Edit, Insert and SetKey hold a buffer that fields write to; CalcFields
// and Filter are entered while OnCalcFields and OnFilterRecord run and read another row.
enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };

enum class LockType { ReadOnly, Optimistic };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// What OnPostError and OnDeleteError decide: raise the error, end silently, or try again.
enum class DataAction { Fail, Abort, Retry };

// What a data set tells its data sources (and they their links).
enum class DataEvent {
    FieldChange,     // a field of the current row changed (the field is given)
    RecordChange,    // the current row changed as a whole (Edit)
    DataSetChange,   // the rows changed (open, First, Last, Post, Cancel, Delete, ...)
    DataSetScroll,   // the current row moved (the distance is given)
    LayoutChange,    // the fields changed
    UpdateRecord,    // controls write pending edits into their fields (before Post)
    UpdateState,     // the state changed
    CheckBrowseMode, // controls end their editing (before Post, Cancel, Delete)
};

enum class FetchDirection { Forward, Backward };

// A column of the result, as the data set learned it.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    QString sqlType; // SQL Server type name when known
};

// The data set: the rows of a statement run on a connection of the SQL layer, held in a client
// cursor, with fields, states, events and data links. The framework's table and query components
// derive from it.
//
// States and what moves between them:
//   Inactive --Open--> Browse --Edit--> Edit   --Post/Cancel--> Browse
//                      Browse --Insert/Append--> Insert --Post/Cancel--> Browse
//                      Browse --SetKey/EditKey--> SetKey --Post/Cancel--> Browse
//   any --Close--> Inactive (pending changes are dropped).
//   Moving (First, Next, Locate, ...) from Edit or Insert first posts a modified row and cancels
//   an unmodified one. A failed Post leaves the state and the buffer as they were.
//
// Rows: Open runs the statement and takes over its rows (one copy). The cursor shows every row,
// or, while Filtered is on and a record filter exists, the rows it accepts. Positions are 0-based
// among the rows shown; RecNo is 1-based. Bookmarks name rows, not positions.
//
// Writing: Post and Delete write through the SQL layer to the table of the statement (the one
// table after FROM, or UpdateTableName): INSERT, or UPDATE/DELETE located by the table's primary
// key with the row's other columns as read, so a row that another station changed or deleted is
// refused with DataSetError::RowChanged and never overwritten. After an INSERT or UPDATE the row
// is read back by its key, so the cursor holds what the server stored (defaults, the identity).
// The table's catalog is read once, when the data set first edits, inserts or deletes; from then
// on an identity column's field reads AutoInc. The hooks below let a subclass change how the
// statement is built, how rows are fetched and how a row is written.
//
// Events are single handlers: each can be read, kept and replaced, so that a framework may chain
// its own handler in front of the one a form set. Event order follows the platform: see
// Open, Append, Post, Cancel, Delete and the movers.
//
// Parameters: the SQL text may carry "?" marks, which take the values of Params in order, and
// ":Name" marks (see parameters.h), which take the value of the parameter of that name; the
// statement sent to the SQL layer has "?" in their place, a name's value at each of its places.
//
// Subclasses: the operations marked "virtual" below (opening, moving, Bof and Eof, bookmarks,
// Locate, Append, Post, Delete, the filter) may be replaced, so that whoever holds a DataSet
// gets a subclass's behaviour (a table that reads its rows a window at a time). Inside the
// data set itself, the machinery calls its own versions (DataSet::Close when the statement
// changes, DataSet::Post when a move ends an edit, DataSet::First when the filter changes), so a
// subclass may call the base versions from its own without recursion. Bof and Eof only read.
//
// Main thread only.
class DataSet : public Component
{
public:
    using NotifyEvent = std::function<void(DataSet &)>;
    using FilterRecordEvent = std::function<void(DataSet &, bool &accept)>;
    using ErrorEvent = std::function<void(DataSet &, const Error &, DataAction &)>;
    // Makes the connection of a connection string; the framework installs its own.
    using ConnectionFactory =
        std::function<std::unique_ptr<sql::Connection>(const QString &connectionString)>;
    // Gives the connection each time the data set needs one (nullptr: none now).
    using ConnectionProvider = std::function<sql::Connection *()>;

    explicit DataSet(Component *owner = nullptr);
    ~DataSet() override;

    // --- Connection and statement -----------------------------------------------------------
    // The connection the data set runs on: the one set, the one its provider gives, or one of
    // its own made from the connection string. Setting one of the three clears the others.
    sql::Connection *Connection();
    void SetConnection(sql::Connection *connection);
    const QString &ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString &connectionString);
    // For a connection that may be closed and made anew while the data set lives (a connection
    // component of the framework): the provider is asked whenever the connection is needed, and
    // its answer is not kept.
    void SetConnectionProvider(ConnectionProvider provider);
    bool HasConnectionProvider() const { return bool(m_connectionProvider); }
    // The default factory reads "name=value" items separated by ";": Provider (a text holding
    // "PostgreSQL" selects that engine, else SQLite), Data Source (SQLite's data folder or the
    // libpq connection string), Initial Catalog, Password.
    static void SetConnectionFactory(ConnectionFactory factory);
    // The connection the default factory makes of a connection string (not opened).
    static std::unique_ptr<sql::Connection> DefaultConnection(const QString &connectionString);

    // T-SQL text with "?" and ":Name" parameters. Changing it closes the data set; the named
    // parameters become those of the new text (a name already there keeps its value).
    const QString &SQL() const { return m_sql; }
    void SetSQL(const QString &sql);
    // The values of the "?" marks, in order.
    const QVariantList &Params() const { return m_params; }
    void SetParams(const QVariantList &params) { m_params = params; }
    // The named parameters; ParamByName raises DataSetError::ParamNotFound for a name the data
    // set lacks. Parameters may also be created by hand (Parameters().CreateParameter).
    ParameterList &Parameters() { return m_parameters; }
    const ParameterList &Parameters() const { return m_parameters; }
    Parameter &ParamByName(const QString &name) const { return m_parameters.ParamByName(name); }
    // Seconds that a statement of this data set may run; 0 (the default) waits for ever. The
    // connection's own limit is set for the statement and put back after it.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    LockType GetLockType() const { return m_lockType; }
    void SetLockType(LockType lockType) { m_lockType = lockType; }
    bool ReadOnly() const { return m_lockType == LockType::ReadOnly; }
    // The table that Post and Delete write to; empty: the table named after FROM in the SQL.
    const QString &UpdateTableName() const { return m_updateTable; }
    void SetUpdateTableName(const QString &table);

    // Runs the SQL text as a statement without rows; returns the rows it affected.
    virtual qint64 ExecSQL();

    // --- Opening ------------------------------------------------------------------------------
    // BeforeOpen, then the statement runs and the fields are bound, state Browse, AfterOpen, and
    // AfterScroll when there is a row. A failure leaves the data set closed.
    virtual void Open();
    // BeforeClose, state Inactive, AfterClose. Pending changes are dropped without events.
    virtual void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    // Runs the statement again and stands on the first row (BeforeScroll, AfterScroll).
    void Requery();
    // Runs the statement again and returns to the row that was current (by its bookmark; the
    // first row when it is gone). Nothing happens while closed.
    virtual void Refresh();
    // Opens this data set on the rows of another open one: the two share the rows until either
    // changes them. The other's persistent fields are not copied; this one binds its own.
    void CloneCursor(DataSet &source);

    // --- Moving -------------------------------------------------------------------------------
    // Each first ends an edit (posts a modified row), then BeforeScroll, the move, AfterScroll.
    // Next on the last row sets Eof and stays; Next at Eof fires BeforeScroll only.
    virtual void First();
    virtual void Last();
    virtual void Next();
    virtual void Prior();
    int MoveBy(int distance); // rows actually moved, negative backwards
    virtual bool Bof() const { return m_bof; }
    virtual bool Eof() const { return m_eof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const { return m_pos + 1; } // 0 when there is no row
    void SetRecNo(int recNo);

    // A bookmark of the current row (empty without one): UTF-16 text of the row's id, so that it
    // survives as text. GotoBookmark raises DataSetError::BookmarkNotFound for a row that is gone.
    virtual QByteArray GetBookmark() const;
    virtual void GotoBookmark(const QByteArray &bookmark);
    bool BookmarkValid(const QByteArray &bookmark) const;
    void FreeBookmark(const QByteArray &) {}

    // Finds the first row shown whose fields (names separated by ";") equal the values (one
    // value, or a QVariantList for several fields) and moves to it. Texts compare exactly, or
    // without regard to case, or by their beginning (PartialKey). BeforeScroll always,
    // AfterScroll when found.
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues,
                        LocateOptions options = {});
    // The value of `resultFields` (a QVariantList for several) in the first matching row, without
    // moving; Null when no row matches.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields);

    // --- Filtering ------------------------------------------------------------------------------
    // While Filtered is on, rows that the record filter refuses are not shown. Changing either
    // on an open data set filters its rows again and stands on the first.
    bool Filtered() const { return m_filtered; }
    virtual void SetFiltered(bool filtered);
    // An SQL condition kept for subclasses that write it into their statements.
    const QString &Filter() const { return m_filterText; }
    virtual void SetFilter(const QString &filter) { m_filterText = filter; }

    // --- Fields -------------------------------------------------------------------------------
    int FieldCount() const { return int(m_fields.size()); }
    Field *Fields(int index) const { return m_fields.at(size_t(index)); }
    const std::vector<Field *> &FieldList() const { return m_fields; }
    // Without regard to case; raises DataSetError::FieldNotFound naming the field and the data
    // set when it has no such field.
    Field *FieldByName(const QString &name) const;
    Field *FindField(const QString &name) const;
    QStringList FieldNames() const;
    // The result's columns, known once the data set was open.
    const std::vector<FieldDef> &FieldDefs() const { return m_fieldDefs; }
    // Declares a persistent field, owned by the data set's owner (or by the data set without
    // one). The data set must be closed.
    Field *AddField(const QString &fieldName, FieldType type, Field::Kind kind = Field::Kind::Data,
                    int size = 0);

    // --- Editing ------------------------------------------------------------------------------
    DataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    bool CanModify() const { return Active() && m_lockType != LockType::ReadOnly; }
    // BeforeEdit, state Edit, AfterEdit. On an empty data set Edit inserts.
    void Edit();
    // BeforeInsert, BeforeScroll, a new row before the current one (Append: after the last),
    // state Insert, OnNewRecord, AfterInsert, AfterScroll. A failing OnNewRecord undoes it.
    void Insert();
    virtual void Append();
    // UpdateRecord to the controls, BeforePost, the row is written, state Browse, AfterPost.
    // A failure goes to OnPostError (Fail, Abort or Retry); failing, the state and the buffer
    // stay, so the caller may correct the row and post again.
    virtual void Post();
    // BeforeCancel, the buffer is dropped (an inserted row goes), state Browse, AfterCancel.
    void Cancel();
    // BeforeDelete, BeforeScroll, the row is deleted, AfterDelete, AfterScroll; the following
    // row becomes current (the last, when the deleted one was). In Insert it cancels.
    virtual void Delete();
    // Key state: fields write to a key buffer that subclasses search with (keyBuffer()).
    void SetKey();
    void EditKey();
    // Recomputes calculated fields when a data field changes in Edit or Insert (default on).
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool on) { m_autoCalcFields = on; }

    // --- Controls -----------------------------------------------------------------------------
    // While disabled (counted), data sources hear nothing; enabling tells them what they missed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Reads another shown row through the fields for the life of the guard, without moving and
    // without events, as a grid does to paint its rows. Calculated fields are computed for it.
    class RowReader
    {
    public:
        RowReader(DataSet &dataSet, int position);
        ~RowReader();
        RowReader(const RowReader &) = delete;
        RowReader &operator=(const RowReader &) = delete;

    private:
        DataSet &m_dataSet;
        int m_savedSource;
        int m_savedRow;
        std::vector<QVariant> *m_savedCalc;
    };
    // The current position (0-based), -1 without rows.
    int Position() const { return m_pos; }

    // --- Events -------------------------------------------------------------------------------
#define PLAT_DATASET_EVENT(Name)                                                                   \
    const NotifyEvent &Name() const                                                                \
    {                                                                                              \
        return m_events[size_t(EventSlot::Name)];                                                  \
    }                                                                                              \
    void Set##Name(NotifyEvent handler)                                                            \
    {                                                                                              \
        m_events[size_t(EventSlot::Name)] = std::move(handler);                                    \
    }
    PLAT_DATASET_EVENT(BeforeOpen)
    PLAT_DATASET_EVENT(AfterOpen)
    PLAT_DATASET_EVENT(BeforeClose)
    PLAT_DATASET_EVENT(AfterClose)
    PLAT_DATASET_EVENT(BeforeInsert)
    PLAT_DATASET_EVENT(AfterInsert)
    PLAT_DATASET_EVENT(OnNewRecord)
    PLAT_DATASET_EVENT(BeforeEdit)
    PLAT_DATASET_EVENT(AfterEdit)
    PLAT_DATASET_EVENT(BeforePost)
    PLAT_DATASET_EVENT(AfterPost)
    PLAT_DATASET_EVENT(BeforeCancel)
    PLAT_DATASET_EVENT(AfterCancel)
    PLAT_DATASET_EVENT(BeforeDelete)
    PLAT_DATASET_EVENT(AfterDelete)
    PLAT_DATASET_EVENT(BeforeScroll)
    PLAT_DATASET_EVENT(AfterScroll)
    PLAT_DATASET_EVENT(OnCalcFields)
#undef PLAT_DATASET_EVENT
    const FilterRecordEvent &OnFilterRecord() const
    {
        return m_onFilterRecord;
    }
    // Setting it on an open, filtered data set filters the rows again.
    void SetOnFilterRecord(FilterRecordEvent handler);
    const ErrorEvent &OnPostError() const
    {
        return m_onPostError;
    }
    void SetOnPostError(ErrorEvent handler)
    {
        m_onPostError = std::move(handler);
    }
    const ErrorEvent &OnDeleteError() const
    {
        return m_onDeleteError;
    }
    void SetOnDeleteError(ErrorEvent handler)
    {
        m_onDeleteError = std::move(handler);
    }

protected:
    // --- Hooks for subclasses -------------------------------------------------------------------
    // The statement Open runs; by default the SQL text.
    virtual QString selectStatement() const;
    // Runs the statement and returns its rows; by default selectStatement() with Params on the
    // connection.
    virtual sql::Result fetchResult();
    // Called when Next passes the last row (Forward) or Prior the first (Backward): a subclass
    // may add rows there with appendRows/prependRows and answer true. The base answers false.
    virtual bool fetchRows(FetchDirection direction);
    // Where First and Last stand: a subclass may load other rows first (replaceRows).
    virtual void internalFirst();
    virtual void internalLast();
    // Whether a row is shown while filtered; by default OnFilterRecord. Runs in Filter state,
    // with the fields reading the row under test.
    virtual bool acceptRecord();
    virtual bool hasRecordFilter() const
    {
        return bool(m_onFilterRecord);
    }
    // Called by Post before BeforePost and before the row is written (the buffer may be
    // changed), e.g. to give empty fields neutral values.
    virtual void beforeWrite() {}
    // Write the edit buffer as a new row, over the row read, or delete the current row. The
    // defaults build INSERT, UPDATE and DELETE statements from the update table's catalog; the
    // key that locates a row for UPDATE and DELETE is writeKeyFields().
    virtual void writeInsert();
    virtual void writeUpdate();
    virtual void writeDelete();
    // The columns that identify a row when writing; by default the update table's primary key.
    virtual QStringList writeKeyFields();
    // The update table's catalog definition (loaded once per table), or nullptr.
    const sql::TableDefinition *updateTableDefinition();
    QString updateTable() const;

    // Rows: replace all (stands on the first), add after the last or before the first. A result
    // whose columns differ from the fields' raises DataSetError::FieldTypeMismatch, except in
    // replaceRows, which binds the fields anew.
    void replaceRows(sql::Result &&result);
    // The same with the rows of another open data set, shared with it until either changes
    // them (so nothing is copied when the other one closes next); no open or close events. A
    // closed data set opens on them (CloneCursor).
    void replaceRowsFrom(DataSet &source);
    void appendRows(sql::Result &&result);
    void prependRows(sql::Result &&result);
    const RowSet *rows() const
    {
        return m_rows.get();
    }
    // The edit buffer, the key buffer and the values of the current row as read (null without).
    std::vector<QVariant> &editBuffer()
    {
        return m_edit;
    }
    const std::vector<QVariant> &keyBuffer() const
    {
        return m_key;
    }
    const QVariant *currentRowValues() const;
    // Sends an event to the data sources (nothing while controls are disabled).
    void dataEvent(DataEvent event, Field *field = nullptr, int distance = 0);
    // The statement as the SQL layer takes it: ":Name" marks written as "?", and the values of
    // all its marks in order (Params for "?", the named parameters for the names).
    QString boundStatement(const QString &statement, QVariantList &values);
    // Sets the cursor flags directly (subclasses that manage windows of rows).
    void setBofEof(bool bof, bool eof)
    {
        m_bof = bof;
        m_eof = eof;
    }
    // Ends editing as moving does: posts a modified row, cancels an unmodified one.
    void checkBrowseMode();

private:
    friend class Field;
    friend class DataSource;

    enum class EventSlot {
        BeforeOpen,
        AfterOpen,
        BeforeClose,
        AfterClose,
        BeforeInsert,
        AfterInsert,
        OnNewRecord,
        BeforeEdit,
        AfterEdit,
        BeforePost,
        AfterPost,
        BeforeCancel,
        AfterCancel,
        BeforeDelete,
        AfterDelete,
        BeforeScroll,
        AfterScroll,
        OnCalcFields,
        Count
    };
    // Where fields read their values from.
    enum class ReadSource { None, Current, EditBuffer, KeyBuffer, Row };

    void fire(EventSlot slot);
    void setState(DataSetState state);
    void checkActive() const;
    void checkCanModify() const;
    void checkNotEmpty() const;
    [[noreturn]] void fail(int kind, const QString &message) const;
    QString label() const; // the data set's name for messages

    // Fields.
    void addFieldToList(Field *field);
    void removeFieldFromList(Field *field);
    void moveField(Field *field, int index);
    void installResult(sql::Result &&result);
    bool sameLayout(const sql::Result &result) const;
    bool sameLayout(const std::vector<FieldDef> &defs) const;
    void leaveEditForNewRows();
    void bindFields(const std::vector<FieldDef> &defs);
    void unbindFields();
    void markIdentityFields();
    bool hasPersistentFields() const;
    const QVariant &fieldValue(const Field &field) const;
    void setFieldValue(Field &field, const QVariant &value);
    QVariant oldFieldValue(const Field &field) const;

    // Rows and positions.
    int physical(int position) const
    {
        return m_filterIndex ? (*m_filterIndex)[size_t(position)] : position;
    }
    void takeRows(std::shared_ptr<RowSet> rows);
    void detachRows();
    void buildFilterIndex();
    void refilter();
    int bookmarkPosition(const QByteArray &bookmark) const;
    bool rowAccepted(int physicalRow);
    void moveTo(int position);
    int findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options);
    void afterRowsChanged();

    // Calculated fields.
    void calculateFields(std::vector<QVariant> &target);
    void refreshCalcFields();
    bool hasCalcFields() const
    {
        return m_calcFieldCount > 0;
    }

    // Editing.
    void beginInsert(bool append);
    void removeInsertedRow();
    std::vector<WriteColumn> writeColumns(bool locate);
    void takeWrittenRow(const std::vector<WriteColumn> &columns,
                        const std::vector<QVariant> &values);
    void checkRequiredFields();
    void runWrite(const std::function<void()> &write, const ErrorEvent &onError);

    // Data sources.
    void attachSource(DataSource *source);
    void detachSource(DataSource *source);

    // Connection.
    sql::Connection *m_connection = nullptr;
    std::unique_ptr<sql::Connection> m_ownConnection;
    ConnectionProvider m_connectionProvider;
    QString m_connectionString;
    QString m_sql;
    QVariantList m_params;
    ParameterList m_parameters;
    NamedStatement m_parsed; // the marks of m_parsedFor
    QString m_parsedFor;
    int m_commandTimeout = 0;
    LockType m_lockType = LockType::Optimistic;
    QString m_updateTable;
    QString m_tableDefinitionFor; // the table m_tableDefinition describes
    std::unique_ptr<sql::TableDefinition> m_tableDefinition;
    bool m_tableDefinitionLoaded = false;

    // Cursor.
    DataSetState m_state = DataSetState::Inactive;
    std::shared_ptr<RowSet> m_rows;
    std::unique_ptr<std::vector<int>> m_filterIndex; // shown rows while filtering
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_filtered = false;
    QString m_filterText;

    // Fields.
    std::vector<Field *> m_fields;
    std::vector<Field *> m_retiredFields; // default fields of the last open, kept for reuse
    std::vector<FieldDef> m_fieldDefs;
    int m_calcFieldCount = 0;
    bool m_autoCalcFields = true;

    // Buffers.
    ReadSource m_read = ReadSource::None;
    int m_readRow = -1;
    std::vector<QVariant> m_edit;
    std::vector<bool> m_assigned; // fields written since Edit or Insert
    std::vector<QVariant> m_key;
    std::vector<QVariant> m_calcValues;
    std::vector<QVariant> *m_calcTarget = nullptr;
    std::unordered_map<quint32, std::vector<QVariant>> m_calcCache; // for RowReader
    bool m_modified = false;
    int m_insertedRow = -1; // physical row added by Insert/Append until Post or Cancel
    int m_positionBeforeInsert = -1;

    // Controls.
    std::vector<DataSource *> m_sources;
    int m_disableCount = 0;
    DataSetState m_disableState = DataSetState::Inactive;
    DataEvent m_enableEvent = DataEvent::DataSetChange;

    std::array<NotifyEvent, size_t(EventSlot::Count)> m_events;
    FilterRecordEvent m_onFilterRecord;
    ErrorEvent m_onPostError;
    ErrorEvent m_onDeleteError;
};

} // namespace plat

Q_DECLARE_OPERATORS_FOR_FLAGS(plat::LocateOptions)
