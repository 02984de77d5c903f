// Moving and resizing the barcode control with the mouse, while it is designable.
//
// A press near an edge (3 pixels on the left and top, 7 on the right and bottom) drags that edge
// or corner; a press inside drags the whole control. While the button is held, an overlay laid
// over the parent shows the outline where the control would go; the control itself stays put
// until the button is released, and then takes the outline's bounds when they are more than
// 8 pixels each way. Without a press, the cursor tells which edge a press would take.

#include "barcode/codigo_barras.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace plat {

namespace {

// The overlay: transparent, deaf to the mouse, one pixel smaller than the parent; it draws the
// outline in the control's colour.
class CapaArrastre : public QWidget
{
public:
    CapaArrastre(QWidget *Padre, const QColor &Color)
        : QWidget(Padre)
        , m_color(Color)
    {
        setObjectName(QStringLiteral("CapaArrastreCodigoBarras"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(0, 0, std::max(0, Padre->width() - 1), std::max(0, Padre->height() - 1));
        raise();
        show();
    }

    // Replaces the outline shown: the last one disappears with the repaint.
    void Mostrar(const QRect &Contorno)
    {
        m_contorno = Contorno;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_contorno.width() <= 8 || m_contorno.height() <= 8)
            return;
        QPainter pintor(this);
        pintor.setPen(QPen(m_color, 2, Qt::SolidLine));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRect(m_contorno.adjusted(1, 1, -1, -1));
    }

private:
    QColor m_color;
    QRect m_contorno;
};

} // namespace

void TPrintBarcode::mousePressEvent(QMouseEvent *Evento)
{
    QWidget::mousePressEvent(Evento);
    if (!m_designable || !parentWidget() || Evento->button() != Qt::LeftButton)
        return;
    const QPoint p = Evento->position().toPoint();
    MoveLeft = p.x() < 3;
    MoveTop = p.y() < 3;
    MoveBottom = p.y() > height() - 7;
    MoveRight = p.x() > width() - 7;
    MoveAll = !MoveLeft && !MoveTop && !MoveBottom && !MoveRight;
    StartX1 = NewX1 = LastX1 = x();
    StartY1 = NewY1 = LastY1 = y();
    StartX2 = NewX2 = LastX2 = x() + width();
    StartY2 = NewY2 = LastY2 = y() + height();
    StartMX = p.x();
    StartMY = p.y();
    delete m_capa;
    m_capa = new CapaArrastre(parentWidget(), m_color);
}

void TPrintBarcode::mouseMoveEvent(QMouseEvent *Evento)
{
    const QPoint p = Evento->position().toPoint();
    if (!m_capa) {
        if (m_designable)
            ponerCursor(p.x(), p.y());
        QWidget::mouseMoveEvent(Evento);
        return;
    }
    // The control does not move during the drag, so its own coordinates measure the mouse's
    // travel.
    const int dx = p.x() - StartMX;
    const int dy = p.y() - StartMY;
    NewX1 = StartX1 + (MoveAll || MoveLeft ? dx : 0);
    NewX2 = StartX2 + (MoveAll || MoveRight ? dx : 0);
    NewY1 = StartY1 + (MoveAll || MoveTop ? dy : 0);
    NewY2 = StartY2 + (MoveAll || MoveBottom ? dy : 0);
    static_cast<CapaArrastre *>(m_capa.data())
        ->Mostrar(QRect(NewX1, NewY1, NewX2 - NewX1, NewY2 - NewY1));
    LastX1 = NewX1;
    LastY1 = NewY1;
    LastX2 = NewX2;
    LastY2 = NewY2;
}

void TPrintBarcode::mouseReleaseEvent(QMouseEvent *Evento)
{
    if (m_capa) {
        if (NewX2 - NewX1 > 8 && NewY2 - NewY1 > 8) {
            hide();
            setGeometry(NewX1, NewY1, NewX2 - NewX1, NewY2 - NewY1);
            show();
        }
        delete m_capa;
        MoveTop = MoveLeft = MoveRight = MoveBottom = MoveAll = false;
    }
    QWidget::mouseReleaseEvent(Evento);
}

void TPrintBarcode::ponerCursor(int X, int Y)
{
    const bool derecha = X > width() - 7;
    const bool abajo = Y > height() - 7;
    Qt::CursorShape forma = Qt::ArrowCursor;
    if (X <= 2)
        forma = Y <= 2 ? Qt::SizeFDiagCursor : abajo ? Qt::SizeBDiagCursor : Qt::SizeHorCursor;
    else if (derecha)
        forma = Y <= 1 ? Qt::SizeBDiagCursor : abajo ? Qt::SizeFDiagCursor : Qt::SizeHorCursor;
    else if (Y <= 1 || abajo)
        forma = Qt::SizeVerCursor;
    setCursor(forma);
}

} // namespace plat
