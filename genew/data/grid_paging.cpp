// The grid over a table's windows: keys, the scroll bar and the mouse wheel move the table with
// its own navigation (which fetches the windows), and the grid's current row follows the data
// set.
//
// The scroll bar over a TOKTTable does not measure rows: a window holds only part of the table.
// It tells where the table stands (top: the beginning of the data, bottom: its end, middle:
// anywhere else, SetScrollPosicion) and acts on the table: a line step is one row (Prior, Next),
// a page step the view's own page then one row, the ends go to the table's first and last rows,
// and a thumb let go near an end does the same (above 70 % of the range, or above 60 % of a
// range under 20, or above 50 % of a range under 10: the last rows; at or under 10 %: the
// first); let go elsewhere, it moves inside the rows held, in proportion. The view's own scroll
// bar, which the table's covers, still scrolls the rows held to keep the current row in sight.

#include "grid.h"

#include <QCoreApplication>

#include "grid_model.h"

#include "dataset/dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace grid_paging {

// The modifiers that change what a key means.
Qt::KeyboardModifiers modificadores(Qt::KeyboardModifiers Shift)
{
    return Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace grid_paging

// --- Keys ----------------------------------------------------------------------------------------

void TOKTDBGrid::PulsarTecla(int Key, Qt::KeyboardModifiers Shift)
{
    QString texto;
    if (Key >= Qt::Key_Space && Key <= Qt::Key_AsciiTilde &&
        !(Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        texto = Shift & Qt::ShiftModifier ? QString(QChar(Key)) : QString(QChar(Key)).toLower();
    }
    // A cell being edited takes the key in its editor, as a typed key would reach it.
    if (state() == QAbstractItemView::EditingState) {
        for (QObject *hijo : viewport()->children()) {
            auto *editor = qobject_cast<QWidget *>(hijo);
            if (!editor || !editor->isVisible())
                continue;
            QKeyEvent pulsada(QEvent::KeyPress, Key, Shift, texto);
            QCoreApplication::sendEvent(editor, &pulsada);
            QKeyEvent soltada(QEvent::KeyRelease, Key, Shift, texto);
            QCoreApplication::sendEvent(editor, &soltada);
            return;
        }
    }
    QKeyEvent evento(QEvent::KeyPress, Key, Shift, texto);
    keyPressEvent(&evento);
}

void TOKTDBGrid::keyPressEvent(QKeyEvent *event)
{
    try {
        const bool editable = Editable();
        if (editable && teclaAntesDePaginar(event->key(), event->modifiers())) {
            event->accept();
            return;
        }
        if (Mensaje_KeyDown(event->key(), event->modifiers())) {
            event->accept();
            return;
        }
        int Key = event->key();
        if (m_onKeyDown) {
            const KeyEvent llamada = m_onKeyDown; // it may replace itself
            llamada(*this, Key, event->modifiers());
        }
        if (Key == 0) {
            event->accept();
            return;
        }
        if (Key != event->key()) {
            QKeyEvent otra(QEvent::KeyPress, Key, event->modifiers());
            QTableView::keyPressEvent(&otra);
            return;
        }
        if (editable && teclaEdicion(*event)) {
            event->accept();
        } else {
            QTableView::keyPressEvent(event);
        }
    } catch (const std::exception &error) {
        event->accept();
        informarFallo(error);
        seguirConjuntoDatos();
    }
    // The table's flags are final only once its move has ended.
    SetScrollPosicion();
}

bool TOKTDBGrid::Mensaje_KeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    TOKTTable *tabla = Tabla();
    if (!tabla || !tabla->plat::DataSet::Active())
        return false;
    // With several rows selected the table holds all its rows: the view's own keys extend
    // the selection as the user expects.
    if (MultiSeleccion())
        return false;
    Q_UNUSED(Shift);
    switch (Key) {
    case Qt::Key_PageUp:
        // One plain step, or the previous window from the window's first row; the view's own
        // page follows.
        if (tabla->Position() <= 0)
            tabla->Prior();
        else
            tabla->plat::DataSet::Prior();
        return false;
    case Qt::Key_PageDown:
        if (tabla->Position() >= tabla->RecordCount() - 1)
            tabla->Next();
        else
            tabla->plat::DataSet::Next();
        return false;
    case Qt::Key_Up: {
        const plat::DataSetState estado = tabla->State();
        tabla->Prior();
        if (tabla->Bof())
            return false;
        // Leaving a new row cancelled it: the row above it is already current.
        if (estado == plat::DataSetState::Insert)
            tabla->Next();
        return true;
    }
    case Qt::Key_Down:
        tabla->Next();
        return !tabla->Eof();
    default:
        return false;
    }
}

void TOKTDBGrid::teclaFormulario(int &Key, Qt::KeyboardModifiers Shift)
{
    TOKTTable *tabla = Tabla();
    if (tabla && tabla->plat::DataSet::Active() &&
        grid_paging::modificadores(Shift) == Qt::ControlModifier) {
        if (Key == Qt::Key_End)
            tabla->Last();
        else if (Key == Qt::Key_Home)
            tabla->First();
    }
    if (m_onKeyDownFormulario) {
        const KeyEvent llamada = m_onKeyDownFormulario;
        llamada(*this, Key, Shift);
    }
}

// --- Mouse wheel ---------------------------------------------------------------------------------

void TOKTDBGrid::wheelEvent(QWheelEvent *event)
{
    TOKTTable *tabla = Tabla();
    if (!tabla || !tabla->plat::DataSet::Active() || MultiSeleccion()) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    m_restoRueda += event->angleDelta().y();
    const int pasos = m_restoRueda / 120 * QApplication::wheelScrollLines();
    m_restoRueda %= 120;
    try {
        for (int i = 0; i < std::abs(pasos); ++i) {
            if (pasos > 0) {
                tabla->Prior();
                if (tabla->Bof())
                    break;
            } else {
                tabla->Next();
                if (tabla->Eof())
                    break;
            }
        }
    } catch (const std::exception &error) {
        informarFallo(error);
    }
    SetScrollPosicion();
}

// --- Scroll bar ----------------------------------------------------------------------------------

void TOKTDBGrid::Mensaje_VScroll(int Accion)
{
    TOKTTable *tabla = Tabla();
    if (!tabla || !tabla->plat::DataSet::Active())
        return;
    try {
        switch (Accion) {
        case QAbstractSlider::SliderSingleStepSub:
            tabla->Prior();
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            tabla->Next();
            break;
        case QAbstractSlider::SliderPageStepSub:
            moverVista(QAbstractItemView::MovePageUp);
            tabla->Prior();
            break;
        case QAbstractSlider::SliderPageStepAdd:
            moverVista(QAbstractItemView::MovePageDown);
            tabla->Next();
            break;
        case QAbstractSlider::SliderToMinimum:
            tabla->First();
            break;
        case QAbstractSlider::SliderToMaximum:
            tabla->Last();
            break;
        default:
            return; // the thumb follows the mouse; the table moves when it is let go
        }
    } catch (const std::exception &error) {
        informarFallo(error);
    }
    SetScrollPosicion();
    m_barraTabla->setSliderPosition(m_barraTabla->value());
}

void TOKTDBGrid::barraSoltada()
{
    TOKTTable *tabla = Tabla();
    const int p = m_barraTabla->sliderPosition();
    if (!tabla || !tabla->plat::DataSet::Active() || p == m_posicionPulsada) {
        SetScrollPosicion();
        return;
    }
    const int minimo = m_barraTabla->minimum();
    const int maximo = m_barraTabla->maximum();
    // Whole numbers, so that 70 of 100 is not above 70 %.
    const qint64 p10 = qint64(p) * 10;
    try {
        if (p10 > 7 * qint64(maximo) || (maximo < 20 && p10 > 6 * qint64(maximo)) ||
            (maximo < 10 && p10 > 5 * qint64(maximo))) {
            tabla->Last();
        } else if (p10 <= std::max(qint64(minimo) * 10, qint64(maximo))) {
            tabla->First();
        } else if (maximo > minimo && tabla->RecordCount() > 0) {
            // Inside the rows held, in proportion.
            const qint64 fila =
                (qint64(p) - minimo) * (tabla->RecordCount() - 1) / (maximo - minimo);
            tabla->SetRecNo(int(fila) + 1);
        }
    } catch (const std::exception &error) {
        informarFallo(error);
    }
    SetScrollPosicion();
}

void TOKTDBGrid::SetScrollPosicion()
{
    TOKTTable *tabla = Tabla();
    if (!tabla)
        return;
    int posicion = m_barraTabla->minimum();
    if (tabla->plat::DataSet::Active() && !tabla->IsEmpty()) {
        if (tabla->Bof())
            posicion = m_barraTabla->minimum();
        else if (tabla->Eof())
            posicion = m_barraTabla->maximum();
        else
            posicion = m_barraTabla->maximum() / 2;
    }
    const QSignalBlocker silencio(m_barraTabla);
    m_barraTabla->setValue(posicion);
    m_barraTabla->update();
}

// The range follows the rows held, so that a thumb let go in the middle finds its row.
void TOKTDBGrid::ajustarRangoBarra()
{
    const plat::DataSet *ds = DataSet();
    const int filas = ds && ds->Active() ? ds->RecordCount() : 0;
    const QSignalBlocker silencio(m_barraTabla);
    m_barraTabla->setRange(0, std::max(0, filas - 1));
    m_barraTabla->setPageStep(FilasVisibles());
    m_barraTabla->setSingleStep(1);
}

void TOKTDBGrid::actualizarModoBarra()
{
    const bool sobreTabla = Tabla() != nullptr;
    setVerticalScrollBarPolicy(sobreTabla ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m_barraTabla->setVisible(sobreTabla);
    colocarBarra();
}

void TOKTDBGrid::colocarBarra()
{
    if (!m_barraTabla || m_barraTabla->isHidden())
        return;
    const QWidget *contenedor = verticalScrollBar()->parentWidget();
    if (!contenedor)
        return;
    m_barraTabla->setGeometry(QRect(contenedor->mapTo(this, QPoint(0, 0)), contenedor->size()));
    m_barraTabla->raise();
}

bool TOKTDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar()->parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            colocarBarra();
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TOKTDBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    colocarBarra();
    ajustarRangoBarra();
    SetScrollPosicion();
}

void TOKTDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_usarAlturaFila)
        ApplyRowHeight();
}

// --- The current row -----------------------------------------------------------------------------

void TOKTDBGrid::filaActualCambiada(int)
{
    seguirConjuntoDatos();
}

void TOKTDBGrid::seguirConjuntoDatos()
{
    if (m_siguiendo)
        return;
    ajustarRangoBarra();
    SetScrollPosicion();
    // A table tells its true beginning and end once its move has ended, after telling the
    // grid: the bar is placed again then.
    if (!m_barraProgramada && Tabla()) {
        m_barraProgramada = true;
        QTimer::singleShot(0, this, [this] {
            m_barraProgramada = false;
            SetScrollPosicion();
        });
    }
    const plat::DataSet *ds = m_modelo->Origen().dataSet();
    if (!ds || ds->Position() < 0 || m_modelo->columnCount() == 0 || !selectionModel())
        return;
    const QModelIndex actual = currentIndex();
    const int columna = actual.isValid() ? actual.column() : 0;
    const QModelIndex destino = m_modelo->index(ds->Position(), columna);
    m_siguiendo = true;
    if (actual != destino) {
        QItemSelectionModel::SelectionFlags modo = QItemSelectionModel::NoUpdate;
        if (!MultiSeleccion()) {
            modo = QItemSelectionModel::ClearAndSelect;
            if (selectionBehavior() == QAbstractItemView::SelectRows)
                modo |= QItemSelectionModel::Rows;
        }
        selectionModel()->setCurrentIndex(destino, modo);
    }
    scrollTo(destino);
    m_siguiendo = false;
}

void TOKTDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_siguiendo || !current.isValid())
        return;
    plat::DataSet *ds = m_modelo->Origen().dataSet();
    if (!ds || current.row() == ds->Position())
        return;
    try {
        ds->SetRecNo(current.row() + 1);
    } catch (const std::exception &error) {
        informarFallo(error);
        seguirConjuntoDatos(); // the data set stayed: so does the view
    }
}

void TOKTDBGrid::moverVista(QAbstractItemView::CursorAction accion)
{
    const QModelIndex destino = moveCursor(accion, Qt::NoModifier);
    if (destino.isValid() && destino != currentIndex())
        setCurrentIndex(destino);
}
