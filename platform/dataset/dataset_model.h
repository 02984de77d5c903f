#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class QTableView;

namespace plat {

class DataSet;
class DataSource;
class Field;

// Shows the fetched rows of a data set to a Qt view: one row per row shown by the data set, one
// column per visible field in field order, the fields' display labels as headers, their display
// texts (calculated fields computed for each row) and alignment. Editing a cell moves the data
// set to that row (posting the row being edited), puts it in edit when its data source allows
// it and sets the field's text; moving to another row or submit() posts. A failure is shown
// through the presenter and never leaves the model: no exception crosses the event loop.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    DataSet *dataSet() const;

    // The field shown in a column, nullptr outside them; the column of a field, -1 when hidden.
    Field *fieldAt(int column) const;
    int columnOf(const Field *field) const;
    // Width in pixels of a field's column: its display width in average characters of `font`.
    static int columnWidth(const Field &field, const QFont &font);
    // Gives a view this model and the fields' widths, and keeps the widths when the fields
    // change.
    void attachView(QTableView &view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Posts the row being edited; revert() cancels it.
    bool submit() override;
    void revert() override;

signals:
    // The data set's current row moved (-1 without rows).
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;

    void rebuild();
    void rowsChanged();
    void recordChanged(Field *field);
    void scrolled();

    std::unique_ptr<Link> m_link;
    std::vector<Field *> m_columns;
    int m_rows = 0;
};

} // namespace plat
