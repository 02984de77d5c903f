/*
 * Carries a data set's notifications to Qt views and a view's edits back to the data set. The
 * nested link calls rebuild() when the open state or the layout changes, and smaller handlers
 * repaint cells or announce the current row. Reads take the field from m_columns and set a
 * RowReader on the requested row, so painting does not depend on the current one. Writes run
 * inside guarded(), so a failure comes back to the view as false. m_columns and m_rows change only
 * between beginResetModel() and endResetModel(), which keeps the counts a view sees consistent
 * with its last reset.
 */
#include "dataset_model.h"

#include "data_link.h"
#include "data_source.h"
#include "dataset.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

namespace plat {

class DataSetModel::Link : public DataLink
{
public:
    explicit Link(DataSetModel &model)
        : m_model(model)
    {}

protected:
    void ActiveChanged() override { m_model.rebuild(); }
    void LayoutChanged() override { m_model.rebuild(); }
    void DataSetChanged() override { m_model.rowsChanged(); }
    void DataSetScrolled(int) override { m_model.scrolled(); }
    void RecordChanged(Field *field) override { m_model.recordChanged(field); }
    // Entering or leaving edit can change every text of the row, as a cancel does; no single field
    // applies, and recordChanged() ignores its argument.
    void EditingChanged() override { m_model.recordChanged(nullptr); }

private:
    DataSetModel &m_model;
};

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_link(std::make_unique<Link>(*this))
{}

// Defined here because unique_ptr needs the complete Link to delete it, and the header only
// declares it.
DataSetModel::~DataSetModel() = default;

DataSource *DataSetModel::dataSource() const
{
    return m_link->DataSource();
}

void DataSetModel::setDataSource(DataSource *source)
{
    m_link->SetDataSource(source);
    rebuild();
}

// A closed data set counts as none, so one null test covers both cases for the callers.
DataSet *DataSetModel::dataSet() const
{
    return m_link->Active() ? m_link->DataSet() : nullptr;
}

Field *DataSetModel::fieldAt(int column) const
{
    // An invalid index has column -1 and gives nullptr here, which data(), flags() and setData()
    // test for.
    return column >= 0 && size_t(column) < m_columns.size() ? m_columns[size_t(column)] : nullptr;
}

int DataSetModel::columnOf(const Field *field) const
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c] == field)
            return int(c);
    }
    return -1;
}

int DataSetModel::columnWidth(const Field &field, const QFont &font)
{
    const QFontMetrics metrics(font);
    // Two extra characters leave a margin: a display width of 30 at 7 pixels a character gives 210
    // + 14 = 224.
    return field.DisplayWidth() * metrics.averageCharWidth() + 2 * metrics.averageCharWidth();
}

void DataSetModel::attachView(QTableView &view)
{
    view.setModel(this);
    const QPointer<QTableView> guarded(&view);
    const auto apply = [this, guarded] {
        if (!guarded)
            return;
        for (size_t c = 0; c < m_columns.size(); ++c)
            guarded->setColumnWidth(int(c), columnWidth(*m_columns[c], guarded->font()));
    };
    apply();
    // rebuild() emits modelReset after refilling m_columns, so the slot reads current fields. A
    // reset for a new row count also runs it and sets the widths again. With the view as context,
    // the connection ends with it.
    connect(this, &QAbstractItemModel::modelReset, &view, apply);
}

void DataSetModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (DataSet *ds = dataSet()) {
        for (Field *field : ds->FieldList()) {
            if (field->Visible())
                m_columns.push_back(field);
        }
        m_rows = ds->RecordCount();
    }
    endResetModel();
}

void DataSetModel::rowsChanged()
{
    DataSet *ds = dataSet();
    const int rows = ds ? ds->RecordCount() : 0;
    // The notice does not say which rows came or went, so a new count resets the whole model. With
    // an equal count the cells are repainted: 5 rows and 10 columns give (0, 0) to (4, 9).
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (m_rows > 0 && !m_columns.empty()) {
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    }
    // A view loses its current index in a reset, so the position is announced after it.
    scrolled();
}

void DataSetModel::recordChanged(Field *)
{
    DataSet *ds = dataSet();
    if (!ds || ds->Position() < 0 || ds->Position() >= m_rows || m_columns.empty())
        return;
    // Calculated fields may follow any change, so the whole row is repainted.
    const int row = ds->Position();
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::scrolled()
{
    DataSet *ds = dataSet();
    emit currentRowChanged(ds ? ds->Position() : -1);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    DataSet *ds = dataSet();
    Field *field = fieldAt(index.column());
    // Tested against the live count, not m_rows, since a view may ask for a row before the model
    // has been reset.
    if (!ds || !field || index.row() < 0 || index.row() >= ds->RecordCount())
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole: {
            // The reader must stay in scope until the text is built; it makes the field read this
            // row instead of the current one.
            DataSet::RowReader reader(*ds, index.row());
            return field->DisplayText();
        }
        case Qt::EditRole: {
            DataSet::RowReader reader(*ds, index.row());
            // The plain text, without the display format, because setData() hands the edited
            // string back to SetText().
            return field->Text();
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(field->Alignment());
        default:
            break;
        }
    } catch (const std::exception &) {
        // A text handler that fails paints an empty cell; painting must go on.
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field *field = fieldAt(section);
    if (!field)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return field->DisplayLabel();
    case Qt::SizeHintRole: {
        const QFont font = QGuiApplication::font();
        return QSize(columnWidth(*field, font), QFontMetrics(font).height() + 6);
    }
    default:
        break;
    }
    return QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const DataSet *ds = dataSet();
    const Field *field = fieldAt(index.column());
    if (ds && field && field->CanModify()) {
        const DataSetState state = ds->State();
        const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
        if (editing || dataSource()->AutoEdit())
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    DataSet *ds = dataSet();
    Field *field = fieldAt(index.column());
    if (!ds || !field)
        return false;
    bool written = false;
    guarded([&] {
        // Moving comes before the state test: it posts a row being edited and leaves Browse, so
        // Edit() then starts on the new row. If that post throws, the value is not written
        // anywhere. Rows count from 0 and RecNo from 1, so row 2 is record 3.
        if (index.row() != ds->Position())
            ds->SetRecNo(index.row() + 1);
        if (ds->State() == DataSetState::Browse) {
            if (!dataSource()->AutoEdit())
                return;
            ds->Edit();
        }
        if (value.typeId() == QMetaType::QString)
            field->SetText(value.toString());
        else
            field->SetValue(value);
        // Set last, so an exception and the early return without AutoEdit both report false.
        written = true;
    });
    return written;
}

bool DataSetModel::submit()
{
    DataSet *ds = dataSet();
    if (!ds)
        return true;
    // With nothing being edited this succeeds; a refused Post() gives false.
    return guarded([ds] {
        const DataSetState state = ds->State();
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            ds->Post();
    });
}

void DataSetModel::revert()
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    guarded([ds] { ds->Cancel(); });
}

} // namespace plat
