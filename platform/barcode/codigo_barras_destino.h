#pragma once

// The symbologies of the linear barcode control and the surfaces it draws on.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace plat {

enum class TBarCodeType {
    Code39,
    Interleaved2Of5,
    Code128,
    PostNet,
    PostnetZip,
    PostNetZipPlus4,
    Postnet11,
    EAN,
    EAN8,
    EAN13,
    ITF14,
    FIMA,
    FIMB,
    FIMC,
    EAN128
};

// Where a barcode is drawn, in device pixels of the target.
class DestinoCodigoBarras
{
public:
    virtual ~DestinoCodigoBarras() = default;
    // A filled rectangle with no outline.
    virtual void Rectangulo(const QRect &Area, const QColor &Color) = 0;
    // A text whose cell's top-left corner is Origen; the background is left as it is.
    virtual void Texto(const QPoint &Origen, const QString &Texto, const QFont &Fuente,
                       const QColor &Color) = 0;
    // The target's clip rectangle (the whole surface when nothing is clipped).
    virtual QRect Recorte() const = 0;
};

// Draws through a painter (a widget, an image, a printer page). The painter's state (pen,
// brush, font) is saved when the destination is made and restored when it ends, so the
// painter's owner finds it as it left it.
class DestinoQPainterCodigoBarras : public DestinoCodigoBarras
{
public:
    explicit DestinoQPainterCodigoBarras(QPainter &Pintor);
    ~DestinoQPainterCodigoBarras() override;
    DestinoQPainterCodigoBarras(const DestinoQPainterCodigoBarras &) = delete;
    DestinoQPainterCodigoBarras &operator=(const DestinoQPainterCodigoBarras &) = delete;

    void Rectangulo(const QRect &Area, const QColor &Color) override;
    void Texto(const QPoint &Origen, const QString &Texto, const QFont &Fuente,
               const QColor &Color) override;
    QRect Recorte() const override;

private:
    QPainter &m_pintor;
};

} // namespace plat
