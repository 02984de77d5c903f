// The grid taking rows and cells from the keys, as a data grid does.
//
// A cell is open (an editor on it) or closed. The row under the cursor is in the data set's
// state: browsed, being edited or being inserted. What each key does when the grid is editable:
//   a character  opens the current cell with that character in place of its text;
//   Return, Tab  write the open cell's text to its field and go to the next cell; from the last
//                cell of a row, to the first of the next row (which posts the row left); from
//                the last cell of the last row, to a new row appended;
//   Down         on the last row appends a row (the table's own paging first moves it on);
//   Insert       inserts a row before the current one;
//   Esc          cancels the row being edited or inserted (an open cell closes without writing);
//   Up, Page Up, Page Down, Home, End  write the open cell first, then move as the grid pages.
// A new row keeps the values its OnNewRecord gave it and is "untouched" until a cell is written:
// the data set drops an untouched row when the cursor leaves it, so an empty line is never
// posted, and Down on an untouched last row stays where it is. Writing a text the field refuses
// is told by the model and leaves the cell open with the text, to be mended. The keys reach the
// cell as typed (the user's setting decides what the numeric pad's decimal key types); a lone
// "." in a decimal cell's text is read as the decimal comma when the cell is written.

#include "grid.h"
#include "grid_model.h"

#include "common/numeros_fechas.h"

#include "base/exception_guard.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace grid_editing {

Qt::KeyboardModifiers modificadores(Qt::KeyboardModifiers Shift)
{
    return Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool enEdicion(const plat::DataSet &ds)
{
    return ds.State() == plat::DataSetState::Edit || ds.State() == plat::DataSetState::Insert;
}

} // namespace grid_editing

bool TOKTDBGrid::Editable() const
{
    const plat::DataSet *ds = DataSet();
    return m_opciones.testFlag(OpcionRejilla::Edicion) &&
           !m_opciones.testFlag(OpcionRejilla::MultiSeleccion) && ds && ds->CanModify();
}

DelegadoRejilla &TOKTDBGrid::delegado() const
{
    return *static_cast<DelegadoRejilla *>(itemDelegate());
}

bool TOKTDBGrid::EscribirCelda()
{
    QWidget *editor = delegado().EditorAbierto();
    if (!editor)
        return true;
    if (!delegado().EscribirEditor())
        return false;
    const bool conFoco = editor->hasFocus() || window()->focusWidget() == editor;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (conFoco)
        setFocus(Qt::OtherFocusReason);
    return true;
}

bool TOKTDBGrid::filaNuevaIntacta() const
{
    const plat::DataSet *ds = DataSet();
    return ds && ds->State() == plat::DataSetState::Insert && !ds->Modified();
}

void TOKTDBGrid::nuevaFila(bool alFinal)
{
    plat::DataSet *ds = DataSet();
    if (!ds)
        return;
    const QModelIndex actual = currentIndex();
    const int columna = actual.isValid() ? actual.column() : 0;
    if (alFinal)
        ds->Append();
    else
        ds->Insert();
    seguirConjuntoDatos();
    const QModelIndex destino = m_modelo->index(ds->Position(), columna);
    if (destino.isValid())
        setCurrentIndex(destino);
}

bool TOKTDBGrid::SiguienteCelda()
{
    if (!EscribirCelda())
        return false;
    const int columnas = m_modelo->columnCount();
    const int filas = m_modelo->rowCount();
    plat::DataSet *ds = DataSet();
    if (!ds || columnas == 0)
        return true;
    const QModelIndex actual = currentIndex();
    if (!actual.isValid()) {
        if (filas > 0)
            setCurrentIndex(m_modelo->index(std::max(ds->Position(), 0), 0));
        else if (Editable())
            nuevaFila(true);
        return true;
    }
    if (actual.column() < columnas - 1) {
        setCurrentIndex(actual.sibling(actual.row(), actual.column() + 1));
        return true;
    }
    if (actual.row() < filas - 1) {
        setCurrentIndex(m_modelo->index(actual.row() + 1, 0));
        return true;
    }
    // The last row held: the table may hold more rows beyond its window.
    if (filaNuevaIntacta())
        return true;
    ds->Next();
    if (!ds->Eof()) {
        seguirConjuntoDatos();
        setCurrentIndex(m_modelo->index(ds->Position(), 0));
    } else if (Editable()) {
        setCurrentIndex(m_modelo->index(std::max(ds->Position(), 0), 0));
        nuevaFila(true);
    }
    return true;
}

bool TOKTDBGrid::teclaAntesDePaginar(int Key, Qt::KeyboardModifiers Shift)
{
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Insert:
        // The open cell reaches its field before the row moves or another row comes.
        if (!EscribirCelda())
            return true;
        break;
    default:
        return false;
    }
    if (Key != Qt::Key_Down || grid_editing::modificadores(Shift) != Qt::NoModifier ||
        !filaNuevaIntacta()) {
        return false;
    }
    // An untouched new row at the end stays: moving off it would only drop it.
    const plat::DataSet *ds = DataSet();
    return ds->Position() >= ds->RecordCount() - 1;
}

bool TOKTDBGrid::teclaEdicion(const QKeyEvent &event)
{
    using namespace grid_editing;
    plat::DataSet *ds = DataSet();
    const Qt::KeyboardModifiers mods = modificadores(event.modifiers());
    const bool sinMods = mods == Qt::NoModifier;
    switch (event.key()) {
    case Qt::Key_Down:
        // The table's paging found the end (or the data set holds all its rows and the cursor
        // is on the last): a new row follows.
        if (!sinMods || (!Tabla() && currentIndex().row() < m_modelo->rowCount() - 1))
            return false;
        nuevaFila(true);
        return true;
    case Qt::Key_Insert:
        if (!sinMods)
            return false;
        nuevaFila(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!sinMods)
            return false;
        SiguienteCelda();
        return true;
    case Qt::Key_Tab:
        if (!sinMods || !m_opciones.testFlag(OpcionRejilla::Tabulador))
            return false;
        SiguienteCelda();
        return true;
    case Qt::Key_Escape:
        if (!sinMods || !enEdicion(*ds))
            return false;
        ds->Cancel();
        return true;
    default:
        break;
    }
    const QString texto = event.text();
    if (texto.isEmpty() || !texto.at(0).isPrint() ||
        (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    return abrirCeldaCon(texto);
}

bool TOKTDBGrid::abrirCeldaCon(const QString &texto)
{
    QModelIndex actual = currentIndex();
    if (!actual.isValid()) {
        const plat::DataSet *ds = DataSet();
        if (m_modelo->rowCount() == 0 || m_modelo->columnCount() == 0 || !ds)
            return false;
        actual = m_modelo->index(std::max(ds->Position(), 0), 0);
        setCurrentIndex(actual);
    }
    if (!(m_modelo->flags(actual) & Qt::ItemIsEditable))
        return false;
    if (!edit(actual, QAbstractItemView::AllEditTriggers, nullptr))
        return false;
    if (auto *linea = qobject_cast<QLineEdit *>(delegado().EditorAbierto())) {
        linea->setText(texto);
        linea->setModified(true); // typed, as the keys that follow will be
    }
    return true;
}

// --- The cell editor -----------------------------------------------------------------------------

QWidget *DelegadoRejilla::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    m_editor = editor;
    return editor;
}

QWidget *DelegadoRejilla::EditorAbierto() const
{
    if (m_rejilla.state() != TOKTDBGrid::EditingState)
        return nullptr;
    return m_editor;
}

void DelegadoRejilla::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *linea = qobject_cast<QLineEdit *>(editor);
    if (linea && linea->isModified())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
}

void DelegadoRejilla::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const
{
    m_escrito = true;
    auto *linea = qobject_cast<QLineEdit *>(editor);
    if (!linea) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString texto = linea->text();
    // An unchanged cell is not written: a new row only opened stays untouched.
    if (texto == model->data(index, Qt::EditRole).toString())
        return;
    const ColumnaRejilla *columna = m_rejilla.Modelo().Columna(index.column());
    m_escrito = model->setData(index, TextoParaCampo(columna ? columna->Field() : nullptr, texto),
                               Qt::EditRole);
}

bool DelegadoRejilla::EscribirEditor()
{
    QWidget *editor = EditorAbierto();
    if (!editor)
        return true;
    m_escrito = true;
    emit commitData(editor); // the view writes it through setModelData
    return m_escrito;
}

QString DelegadoRejilla::TextoParaCampo(const plat::Field *Campo, const QString &Texto)
{
    return Campo && Campo->DataType() == plat::FieldType::Float ? ComaDecimalRegional(Texto)
                                                                : Texto;
}

bool DelegadoRejilla::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_editor && m_rejilla.Editable()) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = grid_editing::modificadores(tecla->modifiers());
        const int key = tecla->key();
        if (mods == Qt::NoModifier &&
            (key == Qt::Key_Return || key == Qt::Key_Enter ||
             (key == Qt::Key_Tab && m_rejilla.Options().testFlag(OpcionRejilla::Tabulador)))) {
            plat::guarded([this] { m_rejilla.SiguienteCelda(); }, &m_rejilla);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
