/*
 * Holds the barcode's settings and passes a snapshot of them to a single tracing routine, whether
 * it paints itself, draws on another surface or only lists the modules. Changes of text, type or
 * bar colour first trace without a surface to learn the size the symbol wants, then ask for a
 * repaint; the other visual setters here only ask for the repaint. A change in the linked field
 * ends in SetText and so follows the first path.
 */
#include "barcode/codigo_barras.h"

#include "barcode/codigo_barras_trazado.h"
#include "dataset/field.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

bool esEan(TBarCodeType t)
{
    return t == TBarCodeType::EAN || t == TBarCodeType::EAN8 || t == TBarCodeType::EAN13;
}

bool esCode128(TBarCodeType t)
{
    return t == TBarCodeType::Code128 || t == TBarCodeType::EAN128;
}

bool esPostNet(TBarCodeType t)
{
    return t == TBarCodeType::PostNet || t == TBarCodeType::PostnetZip ||
           t == TBarCodeType::PostNetZipPlus4 || t == TBarCodeType::Postnet11;
}

double pulgadas(int pixeles, int resolucion)
{
    // The lower bound of 1 avoids a division by zero. For example, 100 pixels at 96 per inch give
    // 1.0417, returned as 1.042.
    return std::round(double(pixeles) / std::max(resolucion, 1) * 1000.0) / 1000.0;
}

} // namespace

TPrintBarcode::TPrintBarcode(QWidget *Parent)
    : QWidget(Parent)
{
    resize(std::max(100, width()), height());
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    m_link.OnDataChange = [this] { alCambiarDatos(); };
}

TPrintBarcode::~TPrintBarcode()
{
    // The link is inherited and outlives this class's own members, so a late notification must not
    // reach a half-destroyed control.
    m_link.OnDataChange = nullptr;
    // The overlay belongs to the parent widget, so it would not go away with this control. If it
    // has already been destroyed, the QPointer is null and the delete does nothing.
    delete m_capa;
}

int TPrintBarcode::ResolucionPantallaX()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla ? qRound(pantalla->logicalDotsPerInchX()) : 96;
}

int TPrintBarcode::ResolucionPantallaY()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla ? qRound(pantalla->logicalDotsPerInchY()) : 96;
}

void TPrintBarcode::SetText(const QString &Text)
{
    m_text = Text.left(kLongitudMaxima);
    redibujar();
}

void TPrintBarcode::SetBarCodeType(TBarCodeType Tipo)
{
    m_tipo = Tipo;
    // This only switches it on: choosing another type afterwards leaves AutoSizing as it is.
    if (esPostNet(Tipo))
        m_autoSizing = true;
    redibujar();
}

void TPrintBarcode::SetClearZone(bool ClearZone)
{
    m_clearZone = ClearZone;
    update();
}

void TPrintBarcode::SetAutoSizing(bool AutoSizing)
{
    m_autoSizing = AutoSizing;
    update();
}

void TPrintBarcode::SetMagnification(double Magnification)
{
    // NaN would pass through the clamp unchanged, so it is refused here. The range is that of the
    // current type, so set the type first: 3.0 becomes 2.0 for EAN and 1.25 for Code 128. A later
    // change of type does not clamp the stored value again.
    if (!std::isfinite(Magnification))
        return;
    if (esEan(m_tipo))
        m_magnification = std::clamp(Magnification, 0.8, 2.0);
    else if (esCode128(m_tipo))
        m_magnification = std::clamp(Magnification, 0.2, 1.25);
    else
        return;
    update();
}

void TPrintBarcode::SetBarColor(const QColor &Color)
{
    m_barColor = Color;
    redibujar();
}

void TPrintBarcode::SetColor(const QColor &Color)
{
    m_color = Color;
    update();
}

double TPrintBarcode::HeightInInches() const
{
    return pulgadas(height(), logicalDpiY());
}

void TPrintBarcode::SetHeightInInches(double Pulgadas)
{
    SetHeight(codigo_barras::Redondear(Pulgadas * logicalDpiY()));
}

double TPrintBarcode::WidthInInches() const
{
    return pulgadas(width(), logicalDpiX());
}

void TPrintBarcode::SetWidthInInches(double Pulgadas)
{
    SetWidth(codigo_barras::Redondear(Pulgadas * logicalDpiX()));
}

double TPrintBarcode::TopInInches() const
{
    return pulgadas(y(), logicalDpiY());
}

void TPrintBarcode::SetTopInInches(double Pulgadas)
{
    SetTop(codigo_barras::Redondear(Pulgadas * logicalDpiY()));
}

double TPrintBarcode::LeftInInches() const
{
    return pulgadas(x(), logicalDpiX());
}

void TPrintBarcode::SetLeftInInches(double Pulgadas)
{
    SetLeft(codigo_barras::Redondear(Pulgadas * logicalDpiX()));
}

void TPrintBarcode::SetBounds(int Left, int Top, int Width, int Height)
{
    setGeometry(Left, Top, Width, Height);
}

codigo_barras::Ajustes TPrintBarcode::ajustes() const
{
    codigo_barras::Ajustes a;
    a.Tipo = m_tipo;
    a.Texto = m_text;
    a.ClearZone = m_clearZone;
    a.AutoPosition = m_autoPosition;
    a.AutoSizing = m_autoSizing;
    a.Magnification = m_magnification;
    a.BarColor = m_barColor;
    a.Color = m_color;
    a.DensidadX = m_densidadX;
    a.DensidadY = m_densidadY;
    a.Limites = geometry();
    return a;
}

bool TPrintBarcode::DrawBarCode(DestinoCodigoBarras &Destino, int ResolucionX, int ResolucionY,
                                bool PropioLienzo)
{
    codigo_barras::Resoluciones r;
    r.Pantalla = ResolucionPantallaX();
    // On a 96 per inch screen, 0 and 0 give 96 for both; 600 and 0 give 600 for both; 0 and 300
    // give 96 by 300.
    r.X = ResolucionX < 5 ? r.Pantalla : ResolucionX;
    r.Y = ResolucionY < 5 ? r.X : ResolucionY;
    const codigo_barras::Resultado hecho =
        codigo_barras::Trazar(ajustes(), &Destino, r, PropioLienzo);
    m_motivo = hecho.Motivo;
    // This can run inside a paint event, and resizing causes another one; comparing the sizes ends
    // the cycle once the control has the size asked for. Drawing on another surface never resizes
    // the control.
    if (PropioLienzo && hecho.TamanoPropio.isValid() && hecho.TamanoPropio != size())
        resize(hecho.TamanoPropio);
    return hecho.Valido;
}

QString TPrintBarcode::Modulos() const
{
    codigo_barras::Resoluciones r;
    r.Pantalla = r.X = r.Y = ResolucionPantallaX();
    // With no surface the trace only computes, and the control keeps its size.
    const codigo_barras::Resultado hecho = codigo_barras::Trazar(ajustes(), nullptr, r, true);
    m_motivo = hecho.Motivo;
    return hecho.Modulos;
}

void TPrintBarcode::redibujar()
{
    // A hidden or parentless control skips this step; its size is then settled by DrawBarCode when
    // it is next painted.
    if (!parentWidget() || !isVisible())
        return;
    codigo_barras::Resoluciones r;
    r.Pantalla = r.X = r.Y = ResolucionPantallaX();
    const codigo_barras::Resultado hecho = codigo_barras::Trazar(ajustes(), nullptr, r, true);
    if (hecho.TamanoPropio.isValid() && hecho.TamanoPropio != size())
        resize(hecho.TamanoPropio);
    update();
}

void TPrintBarcode::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    DestinoQPainterCodigoBarras destino(pintor);
    // The zeros select the screen's resolution.
    DrawBarCode(destino, 0, 0, true);
}

void TPrintBarcode::alCambiarDatos()
{
    const plat::Field *campo = Field();
    // Without a field or a source the last text stays.
    if (!campo || !DataSource())
        return;
    QString texto = campo->Text();
    // A code kept as a number lost its leading zeros: they come back up to the symbology's
    // length without the check digit.
    if (m_tipo == TBarCodeType::EAN13 || m_tipo == TBarCodeType::ITF14) {
        // For EAN13, "12345" becomes "000000012345"; an empty text becomes twelve zeros, and one
        // of 12 or more characters is left alone.
        while (texto.size() <= 11)
            texto.prepend(u'0');
    } else if (m_tipo == TBarCodeType::EAN8) {
        // Here "123" becomes "0000123".
        while (texto.size() <= 6)
            texto.prepend(u'0');
    }
    SetText(texto);
}

} // namespace plat
