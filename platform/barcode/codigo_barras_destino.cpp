/*
 * Forwards barcode drawing to a borrowed QPainter, which must outlive this object because the
 * destructor pops the state the constructor pushed.
 */
#include "barcode/codigo_barras_destino.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

namespace plat {

DestinoQPainterCodigoBarras::DestinoQPainterCodigoBarras(QPainter &Pintor)
    : m_pintor(Pintor)
{
    m_pintor.save();
}

DestinoQPainterCodigoBarras::~DestinoQPainterCodigoBarras()
{
    m_pintor.restore();
}

void DestinoQPainterCodigoBarras::Rectangulo(const QRect &Area, const QColor &Color)
{
    if (Area.width() > 0 && Area.height() > 0)
        m_pintor.fillRect(Area, Color);
}

void DestinoQPainterCodigoBarras::Texto(const QPoint &Origen, const QString &Texto,
                                        const QFont &Fuente, const QColor &Color)
{
    m_pintor.setFont(Fuente);
    m_pintor.setPen(Color);
    // Measured for the painter's device, so the ascent matches its resolution.
    const QFontMetrics medidas(Fuente, m_pintor.device());
    // drawText places the baseline, so the ascent is added to the cell's top: y 100 with ascent 12
    // draws at 112.
    m_pintor.drawText(QPoint(Origen.x(), Origen.y() + medidas.ascent()), Texto);
}

QRect DestinoQPainterCodigoBarras::Recorte() const
{
    // Rounds outwards, so a clip with fractional edges keeps its partly covered pixels.
    if (m_pintor.hasClipping())
        return m_pintor.clipBoundingRect().toAlignedRect();
    const QPaintDevice *dispositivo = m_pintor.device();
    // Without a device the result is an empty rectangle.
    return dispositivo ? QRect(0, 0, dispositivo->width(), dispositivo->height()) : QRect();
}

} // namespace plat
