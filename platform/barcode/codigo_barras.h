#pragma once

// The linear barcode control: a paint box that draws one linear barcode of a chosen symbology
// on itself or on any other surface (a printer page, an image, another widget).
//
// Files:
//   codigo_barras_destino.h    the symbologies (TBarCodeType) and the drawing surfaces
//   codigo_barras_simbolos.h   each symbology as bars and spaces, check digits, bad input
//   codigo_barras_trazado.h    one drawing pass: elements to pixels at a target's resolution
//   codigo_barras.cpp          this control: properties, painting, the field link
//   codigo_barras_raton.cpp    moving and resizing the control with the mouse
//
// Geometry is in device pixels of the target. Code 128, EAN, POSTNET and the FIM marks take
// their module sizes from the target's resolution; Code 39, Interleaved 2 of 5 and ITF-14 fit
// their bars into the control's width.

#include "barcode/codigo_barras_destino.h"
#include "forms/data_controls.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace plat {

namespace codigo_barras {
struct Ajustes;
} // namespace codigo_barras

class TPrintBarcode : public QWidget, public DataFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ClearZone READ ClearZone WRITE SetClearZone)
    Q_PROPERTY(bool AutoPosition READ AutoPosition WRITE SetAutoPosition)
    Q_PROPERTY(bool AutoSizing READ AutoSizing WRITE SetAutoSizing)
    Q_PROPERTY(double Magnification READ Magnification WRITE SetMagnification)
    Q_PROPERTY(QColor BarColor READ BarColor WRITE SetBarColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(double HeightInInches READ HeightInInches WRITE SetHeightInInches)
    Q_PROPERTY(double WidthInInches READ WidthInInches WRITE SetWidthInInches)
    Q_PROPERTY(double TopInInches READ TopInInches WRITE SetTopInInches)
    Q_PROPERTY(double LeftInInches READ LeftInInches WRITE SetLeftInInches)

public:
    // The longest text kept; a longer one is cut.
    static constexpr int kLongitudMaxima = 280;

    explicit TPrintBarcode(QWidget *Parent = nullptr);
    ~TPrintBarcode() override;

    // The data to encode ("1234" at first).
    const QString &Text() const { return m_text; }
    void SetText(const QString &Text);
    // Interleaved2Of5 at first. The POSTNET types switch AutoSizing on.
    TBarCodeType BarCodeType() const { return m_tipo; }
    void SetBarCodeType(TBarCodeType Tipo);
    // Quiet zones beside the symbol (Code 39, Interleaved 2 of 5, Code 128).
    bool ClearZone() const { return m_clearZone; }
    void SetClearZone(bool ClearZone);
    // The control's position scaled from the screen's resolution to the target's; FIM marks
    // placed at the target's top right.
    bool AutoPosition() const { return m_autoPosition; }
    void SetAutoPosition(bool AutoPosition) { m_autoPosition = AutoPosition; }
    // The control's size scaled to the target's resolution (Code 39, Interleaved 2 of 5,
    // ITF-14), and the EAN module taken from the resolution rather than the width.
    bool AutoSizing() const { return m_autoSizing; }
    void SetAutoSizing(bool AutoSizing);
    // EAN: a factor of the module (0.8 to 2.0). Code 128 and EAN-128: the module width in
    // millimetres (0.2 to 1.25). Other types keep the value they had.
    double Magnification() const { return m_magnification; }
    void SetMagnification(double Magnification);
    // Bars (black); spaces and background take Color (white).
    QColor BarColor() const { return m_barColor; }
    void SetBarColor(const QColor &Color);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &Color);
    // Pixels per millimetre of the target, for the UPC-A digits' offsets only (0 at first).
    double DensidadX() const { return m_densidadX; }
    void SetDensidadX(double Densidad) { m_densidadX = Densidad; }
    double DensidadY() const { return m_densidadY; }
    void SetDensidadY(double Densidad) { m_densidadY = Densidad; }

    // Size and position in inches of the control's own device, rounded to 3 decimals.
    double HeightInInches() const;
    void SetHeightInInches(double Pulgadas);
    double WidthInInches() const;
    void SetWidthInInches(double Pulgadas);
    double TopInInches() const;
    void SetTopInInches(double Pulgadas);
    double LeftInInches() const;
    void SetLeftInInches(double Pulgadas);

    // The control's geometry: in the parent's pixels, or the target's when it draws elsewhere.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int Left) { move(Left, y()); }
    void SetTop(int Top) { move(x(), Top); }
    void SetWidth(int Width) { resize(Width, height()); }
    void SetHeight(int Height) { resize(width(), Height); }
    void SetBounds(int Left, int Top, int Width, int Height);

    // Whether the mouse may move and resize the control (true at first).
    bool Designable() const { return m_designable; }
    void SetDesignable(bool Designable) { m_designable = Designable; }

    // Draws Text as BarCodeType on Destino at these resolutions (pixels per inch; below 5: the
    // screen's, and the vertical one as the horizontal). PropioLienzo: Destino is the control
    // itself (offsets 0, an outline when invalid, the symbology's own size). False when the
    // symbol is invalid; nothing is drawn then on another target, and MotivoInvalido() says
    // why. Never throws for bad data.
    bool DrawBarCode(DestinoCodigoBarras &Destino, int ResolucionX, int ResolucionY,
                     bool PropioLienzo = false);
    QString MotivoInvalido() const { return m_motivo; }
    // The symbol's modules as "1" bar / "0" space from the first bar to the last, as drawn on
    // the control itself; empty when invalid (MotivoInvalido() then says why). Code 39 and
    // Interleaved 2 of 5 count the narrow width as one module and the wide as the rounded
    // ratio of the two. POSTNET gives two rows, separated by "\n": the full-height bars, then
    // every bar.
    QString Modulos() const;

    FieldDataLink &Link() { return m_link; }

    // The screen's resolution in pixels per inch (96 without a screen).
    static int ResolucionPantallaX();
    static int ResolucionPantallaY();

protected:
    void paintEvent(QPaintEvent *Evento) override;
    void mousePressEvent(QMouseEvent *Evento) override;
    void mouseMoveEvent(QMouseEvent *Evento) override;
    void mouseReleaseEvent(QMouseEvent *Evento) override;

    // The drag in progress: the control's bounds when it began (Start), where the outline is
    // now (New) and where it was last drawn (Last), as left, top, right and bottom in the
    // parent's pixels; the mouse point where it began; the edges that follow the mouse.
    int StartX1 = 0, StartY1 = 0, StartX2 = 0, StartY2 = 0;
    int NewX1 = 0, NewY1 = 0, NewX2 = 0, NewY2 = 0;
    int LastX1 = 0, LastY1 = 0, LastX2 = 0, LastY2 = 0;
    int StartMX = 0, StartMY = 0;
    bool MoveTop = false, MoveLeft = false, MoveRight = false, MoveBottom = false;
    bool MoveAll = false;

private:
    codigo_barras::Ajustes ajustes() const;
    // Redraws a visible control that has a parent, taking the size its symbology asks for.
    void redibujar();
    void alCambiarDatos();
    void ponerCursor(int X, int Y);

    QString m_text = QStringLiteral("1234");
    TBarCodeType m_tipo = TBarCodeType::Interleaved2Of5;
    bool m_clearZone = true;
    bool m_autoPosition = false;
    bool m_autoSizing = true;
    double m_magnification = 1.0;
    QColor m_barColor = Qt::black;
    QColor m_color = Qt::white;
    double m_densidadX = 0;
    double m_densidadY = 0;
    bool m_designable = true;
    mutable QString m_motivo;
    // The overlay on the parent that shows the outline while dragging.
    QPointer<QWidget> m_capa;
};

} // namespace plat
