#pragma once

#include "dataset/dataset_model.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class ColumnaRejilla;
class TOKTDBGrid;
namespace plat {
class Field;
}

// What a grid shows: the data set core's model (one column per visible field, rows as the data
// set shows them, editing) arranged by the grid's columns: one column per visible grid column,
// in grid order, with the column's title, alignment and field. A grid column whose field the
// core model does not show (a field hidden, a column of the caller's) reads its field directly.
// The vertical header marks the current row: "▶" browsing, "I" editing, "*" inserting.
class ModeloRejilla : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ModeloRejilla(TOKTDBGrid &rejilla);
    ~ModeloRejilla() override;

    plat::DataSetModel &Origen() { return m_origen; }
    const plat::DataSetModel &Origen() const { return m_origen; }

    // The grid column shown in a view column, or nullptr.
    ColumnaRejilla *Columna(int columna) const;
    // The view column of a grid column, -1 when it is hidden.
    int ColumnaVista(const ColumnaRejilla *columna) const;
    // The grid's columns changed: `estructura` when columns came, went or were shown or hidden.
    void ColumnasCambiadas(bool estructura);
    // Runs a change that adds or removes grid columns inside a reset of the model.
    void CambiarColumnas(const std::function<void()> &cambio);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool submit() override;
    void revert() override;

private:
    QModelIndex indiceOrigen(int fila, const ColumnaRejilla *columna) const;
    void reconstruir();
    void origenAntesDeReiniciar();
    void origenReiniciado();
    void origenCambiado(const QModelIndex &desde, const QModelIndex &hasta);

    TOKTDBGrid &m_rejilla;
    plat::DataSetModel m_origen;
    std::vector<ColumnaRejilla *> m_visibles;
    bool m_reiniciando = false;
    int m_filaIndicador = -1;
};

// Paints the grid's cells as Qt does, then hands each cell to the grid's OnDrawColumnCell with
// the data set's fields reading the painted row. Edits a cell in a line edit: an unchanged text
// is not written back (so a new row opened and left untouched stays untouched), a decimal point
// in a decimal cell's text is read as the comma, and in an editable grid Return and Tab write the
// cell and go on to the next one (TOKTDBGrid::SiguienteCelda).
class DelegadoRejilla : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DelegadoRejilla(TOKTDBGrid &rejilla);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // A cell the user has typed into keeps his text when its row changes under it (the row
    // going into edit as the text is written, a text the field refused).
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // The cell editor open now, or nullptr.
    QWidget *EditorAbierto() const;
    // Writes the open editor's text to its field; false when the field refused it.
    bool EscribirEditor();
    // The text as a field reads it: in a decimal field a lone "." is the decimal comma.
    static QString TextoParaCampo(const plat::Field *Campo, const QString &Texto);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TOKTDBGrid &m_rejilla;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_escrito = true;
};
