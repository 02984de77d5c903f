// The print engine's machine-readable symbols: linear barcodes drawn as bars of whole dots of the
// output (vector rectangles in a PDF, on the dot grid of the printer the format names), always
// cut to the element's box, DataMatrix and QR codes, and the joined texts they encode.
#include "motor_impresion.h"

#include "destinos_impreso.h"
#include "geometria_impreso.h"
#include "instrucciones_impreso.h"

#include "data/table.h"
#include "datamodule/posiciones_tabla.h"

#include "barcode/codigo_barras.h"
#include "barcode/simbolos_2d.h"
#include "base/errors.h"
#include "pdf/pdf_vectorial_writer.h"
#include "sql/sql_error.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTransform>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSimbolosImpreso, "duvurov.impresion.simbolos")

namespace {

// The barcode type of a symbology word of a format; "UPCA" is an EAN-13 with a leading "0".
plat::TBarCodeType TipoCodigoBarras(const QString &Palabra)
{
    using T = plat::TBarCodeType;
    if (Palabra == QLatin1String("EAN8"))
        return T::EAN8;
    if (Palabra == QLatin1String("EAN128"))
        return T::EAN128;
    if (Palabra == QLatin1String("Code39"))
        return T::Code39;
    if (Palabra == QLatin1String("Code128"))
        return T::Code128;
    if (Palabra == QLatin1String("Interleaved2OF5"))
        return T::Interleaved2Of5;
    return T::EAN13;
}

// The turn of a rotation word that draws a control of Ancho x Alto (already swapped for a
// quarter turn) into the element's box at (Izquierda, Arriba); the identity without one.
QTransform GiroCodigoBarras(const QString &Rotacion, double Izquierda, double Arriba,
                            double AnchoCaja, double AltoCaja)
{
    QTransform t;
    if (Rotacion == QLatin1String("Girar+90")) {
        // A quarter turn counter-clockwise: the control's left edge becomes the box's bottom.
        t.translate(Izquierda, Arriba + AltoCaja);
        t.rotate(-90);
    } else if (Rotacion == QLatin1String("Girar-90")) {
        t.translate(Izquierda + AnchoCaja, Arriba);
        t.rotate(90);
    } else if (Rotacion == QLatin1String("Girar180")) {
        t.translate(Izquierda + AnchoCaja, Arriba + AltoCaja);
        t.rotate(180);
    } else {
        t.translate(Izquierda, Arriba);
    }
    return t;
}

// A barcode drawn with a painter (the printer, a recorded page), through the element's turn.
class DestinoPintor : public plat::DestinoCodigoBarras
{
public:
    DestinoPintor(QPainter &Pintor, const QTransform &Giro)
        : m_pintor(Pintor)
        , m_giro(Giro)
    {}

    void Rectangulo(const QRect &Area, const QColor &Color) override
    {
        m_pintor.save();
        m_pintor.setTransform(m_giro, true);
        m_pintor.fillRect(Area, Color);
        m_pintor.restore();
    }

    void Texto(const QPoint &Origen, const QString &Texto, const QFont &Fuente,
               const QColor &Color) override
    {
        m_pintor.save();
        m_pintor.setTransform(m_giro, true);
        m_pintor.setFont(Fuente);
        m_pintor.setPen(Color);
        m_pintor.drawText(QPointF(Origen) + QPointF(0, QFontMetricsF(Fuente).ascent()), Texto);
        m_pintor.restore();
    }

    QRect Recorte() const override { return m_pintor.viewport(); }

private:
    QPainter &m_pintor;
    QTransform m_giro;
};

// A barcode into the PDF writer: each bar a filled rectangle in millimetres, cut to the element's
// box (Caja, in the same pixels). A turned symbol stays a set of axis-aligned bars; its digits are
// not written (the writer sets text upright only), nor digits that would leave the box.
class DestinoPDF : public plat::DestinoCodigoBarras
{
public:
    DestinoPDF(plat::TPdfVectorialWriter &Pdf, const QTransform &Giro, double MmPorPixel,
               const QRectF &Caja, bool Girado)
        : m_pdf(Pdf)
        , m_giro(Giro)
        , m_mmPorPixel(MmPorPixel)
        , m_caja(Caja)
        , m_girado(Girado)
    {}

    void Rectangulo(const QRect &Area, const QColor &Color) override
    {
        const QRectF r = m_giro.mapRect(QRectF(Area)).intersected(m_caja);
        if (r.isEmpty())
            return;
        m_pdf.DrawRect(r.left() * m_mmPorPixel, r.top() * m_mmPorPixel, r.right() * m_mmPorPixel,
                       r.bottom() * m_mmPorPixel, 0, 0, 0, 0, Color, plat::PenStyle::Clear, Color,
                       plat::BrushStyle::Solid);
    }

    void Texto(const QPoint &Origen, const QString &Texto, const QFont &Fuente,
               const QColor &Color) override
    {
        if (m_girado)
            return;
        const QPointF p = m_giro.map(QPointF(Origen));
        const QFontMetricsF metricas(Fuente);
        if (!m_caja.contains(
                QRectF(p, QSizeF(metricas.horizontalAdvance(Texto), metricas.height()))))
            return;
        const double puntos = Fuente.pixelSize() > 0 ? Fuente.pixelSize() * m_mmPorPixel * 72 / 25.4
                                                     : Fuente.pointSizeF();
        m_pdf.SetFont(Fuente.family(), int(std::lround(puntos)), Color, Fuente.bold(),
                      Fuente.italic());
        m_pdf.DrawText(p.x() * m_mmPorPixel, p.y() * m_mmPorPixel, Texto);
    }

    QRect Recorte() const override { return m_caja.toAlignedRect(); }

private:
    plat::TPdfVectorialWriter &m_pdf;
    QTransform m_giro;
    double m_mmPorPixel;
    QRectF m_caja;
    bool m_girado;
};

} // namespace

int ResolucionCodigosPDF(const QString &Impresora)
{
    if (!destinos_impreso::EsNombreImpresora(Impresora) ||
        Impresora.startsWith(destinos_impreso::kPrefijoPDF))
        return kResolucionCodigosPDFPredeterminada;
    const QPrinterInfo informacion = QPrinterInfo::printerInfo(Impresora);
    QList<int> resoluciones =
        informacion.isNull() ? QList<int>() : informacion.supportedResolutions();
    resoluciones.removeIf([](int r) { return r <= 0; });
    if (resoluciones.isEmpty())
        return kResolucionCodigosPDFPredeterminada;
    // Whole dots of its coarsest resolution are whole dots of the finer ones it is set to (300,
    // 600, 1200).
    return *std::min_element(resoluciones.begin(), resoluciones.end());
}

void TfGENELIMP::ElementoCBar(const QStringList &Argumentos)
{
    const double x1 = NumeroFormato(Argumentos.value(0));
    const double y1 = NumeroFormato(Argumentos.value(1));
    const double x2 = NumeroFormato(Argumentos.value(2));
    const double y2 = NumeroFormato(Argumentos.value(3));
    QString datos = Argumentos.value(4);
    const QString simbologia = Argumentos.value(5);
    const QString magnificacion = Argumentos.value(6);
    const QString rotacion = Argumentos.value(7);

    plat::DataSet *tabla = TablaDeDatos();
    if (datos.startsWith(QLatin1String("Camp:"))) {
        const QString nombre = datos.mid(5);
        const plat::Field *campo = tabla->FindField(nombre);
        datos = campo && !tabla->IsEmpty() ? campo->AsString() : nombre;
    }
    if (datos.startsWith(QLatin1String("Conc:"))) {
        try {
            datos = EvaluarConcatenacion(datos.mid(5), *tabla);
        } catch (const plat::sql::SqlError &) {
            throw; // a code is never drawn from the expression in place of its value
        } catch (const plat::Error &) {
            datos = datos.mid(5);
        }
    }

    // A Code 39 text written with its start and stop characters ("*1001/010*", as a barcode font
    // wants it) is drawn with them once: the control adds its own.
    if (simbologia == QLatin1String("Code39") && datos.size() > 2 && datos.startsWith(u'*') &&
        datos.endsWith(u'*'))
        datos = datos.mid(1, datos.size() - 2);
    if (!m_codigoBarras) {
        m_codigoBarras = std::make_unique<plat::TPrintBarcode>();
        m_codigoBarras->SetBarCodeType(plat::TBarCodeType::EAN13);
        m_codigoBarras->SetBounds(0, 0, 200, 200);
    }
    plat::TPrintBarcode &c = *m_codigoBarras;
    c.SetAutoPosition(false);
    c.SetAutoSizing(false);
    c.SetText(datos);
    c.SetBarCodeType(TipoCodigoBarras(simbologia));
    if (simbologia == QLatin1String("UPCA")) {
        c.SetText(QStringLiteral("0") + datos);
        c.SetAutoSizing(true);
    }
    const double factor = NumeroFormato(magnificacion);
    c.SetMagnification(magnificacion.isEmpty() || factor == 0 ? 1.0 : factor);

    // The box in pixels of the output: the printer's, or the page image's (at the PDF's
    // resolution in a PDF run).
    const double izquierda = DispositivoX(PosX(x1));
    const double arriba = DispositivoY(PosY(y1));
    const double ancho = DispositivoX(PosX(x2)) - izquierda;
    const double alto = DispositivoY(PosY(y2)) - arriba;
    if (ancho <= 0 || alto <= 0) {
        SimboloFallido(QStringLiteral("Código de barras ") + datos,
                       QStringLiteral("su recuadro no tiene anchura ni altura"));
        return;
    }
    const bool cuarto =
        rotacion == QLatin1String("Girar+90") || rotacion == QLatin1String("Girar-90");
    c.SetBounds(0, 0, int(std::lround(cuarto ? alto : ancho)),
                int(std::lround(cuarto ? ancho : alto)));
    const double diezX = DispositivoX(PosX(x1) + 10) - DispositivoX(PosX(x1));
    const double diezY = DispositivoY(PosY(y1) + 10) - DispositivoY(PosY(y1));
    c.SetDensidadY(diezY / 10);
    c.SetDensidadX(EnImpresora() ? 1.3 * diezX / 10 : diezX / 10);
    const QTransform giro = GiroCodigoBarras(rotacion, izquierda, arriba, ancho, alto);

    const int resolucionX =
        EnImpresora() && m_impresora ? m_impresora->resolution() : ResolucionPagina();
    const int resolucionY = resolucionX;
    bool valido = true;
    if (QPainter *p = Lienzo()) {
        // Whatever its size, the symbol never leaves its box: a symbol longer than the box is
        // cut, never drawn over its neighbours.
        p->save();
        p->setClipRect(QRectF(izquierda, arriba, ancho, alto), Qt::IntersectClip);
        DestinoPintor destino(*p, giro);
        valido = c.DrawBarCode(destino, resolucionX, resolucionY);
        p->restore();
    }
    if (EsSalidaPDF()) {
        // The box in dots of the printer the barcodes are laid out for, counted from the page's
        // corner and cut inwards to whole dots: with whole-dot modules every edge of the symbol
        // falls on a dot boundary of that printer (ResolucionCodigosPDF).
        const int resolucion = m_resolucionCodigosPDF;
        const double porMm = resolucion / 25.4;
        const double cx = m_diseno.CompresionX;
        const double cy = m_diseno.CompresionY;
        // A position a rounding error past a whole dot is on it.
        constexpr double kHolgura = 1e-6;
        const QRectF exacta(QPointF(cx * PosX(x1) * porMm, cy * PosY(y1) * porMm),
                            QPointF(cx * PosX(x2) * porMm, cy * PosY(y2) * porMm));
        const QRectF caja(
            QPointF(std::ceil(exacta.left() - kHolgura), std::ceil(exacta.top() - kHolgura)),
            QPointF(std::floor(exacta.right() + kHolgura), std::floor(exacta.bottom() + kHolgura)));
        c.SetBounds(0, 0, int(std::lround(cuarto ? caja.height() : caja.width())),
                    int(std::lround(cuarto ? caja.width() : caja.height())));
        c.SetDensidadX(porMm);
        c.SetDensidadY(porMm);
        DestinoPDF destino(
            *m_pdf,
            GiroCodigoBarras(rotacion, caja.left(), caja.top(), caja.width(), caja.height()),
            1 / porMm, caja, !rotacion.isEmpty());
        valido = c.DrawBarCode(destino, resolucion, resolucion) && valido;
        FuentePDF();
    }
    // An empty code is no code (the lines of a document without one): logged, not told.
    if (!valido && datos.trimmed().isEmpty())
        qCDebug(lcSimbolosImpreso, "Código de barras %s vacío en el impreso %s",
                qUtf8Printable(simbologia), qUtf8Printable(m_codigoFormato));
    else if (!valido)
        SimboloFallido(QStringLiteral("Código de barras ") + simbologia + u' ' + datos,
                       c.MotivoInvalido());
}

// A picture into an element's box: stretched when the far corner is given, else at its own
// size; never smoothed (a QR code has one image pixel a module). In a PDF run the same picture
// goes into the writer's page.
void TfGENELIMP::DibujarImagen(const QImage &Imagen, double X1, double Y1, double X2, double Y2,
                               bool Estirar)
{
    if (QPainter *p = Lienzo()) {
        const QPointF esquina(DispositivoX(PosX(X1)), DispositivoY(PosY(Y1)));
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (Estirar)
            p->drawImage(QRectF(esquina, QPointF(DispositivoX(PosX(X2)), DispositivoY(PosY(Y2)))),
                         Imagen);
        else
            p->drawImage(esquina, Imagen);
        p->restore();
    }
    if (EsSalidaPDF()) {
        const double cx = m_diseno.CompresionX;
        const double cy = m_diseno.CompresionY;
        double px2 = PosX(X2);
        double py2 = PosY(Y2);
        if (!Estirar) {
            px2 = PosX(X1) +
                  double(Imagen.width()) * m_diseno.PaginaWidth / m_pos.PantallaVisualWidth / cx;
            py2 = PosY(Y1) +
                  double(Imagen.height()) * m_diseno.PaginaHeight / m_pos.PantallaVisualHeight / cy;
        }
        m_pdf->DrawGraphic(cx * PosX(X1), cy * PosY(Y1), cx * px2, cy * py2, Imagen);
    }
}

// A symbol that cannot be drawn leaves its place empty; the user is told when the run ends, with
// the document it belonged to and why. In a fiscal document its code is required: the run is
// stopped instead (DetenerPorSimbolosFiscales).
void TfGENELIMP::SimboloFallido(const QString &Elemento, const QString &Motivo)
{
    qCWarning(lcSimbolosImpreso, "%s no dibujado en el impreso %s: %s", qUtf8Printable(Elemento),
              qUtf8Printable(m_codigoFormato), qUtf8Printable(Motivo));
    if (m_diseno.Directiva.contains(QLatin1String("TicketBAI"))) {
        m_avisosSimbolos.append(Elemento + QStringLiteral(": ") + Motivo);
        return;
    }
    if (m_simulacion)
        return;
    QString documento;
    try {
        const QStringList campos =
            DatosPosicionesTabla::NombreCamposIndice(*Temporal, QStringLiteral("Clave1"))
                .split(u';', Qt::SkipEmptyParts);
        QStringList valores;
        for (const QString &campo : campos) {
            if (const plat::Field *f = Temporal->FindField(campo))
                valores.append(f->AsString());
        }
        documento = valores.join(u'|');
    } catch (const plat::Error &) {
        // Named by its position below.
    }
    if (documento.isEmpty())
        documento = QString::number(Temporal->RecNo());
    const QString aviso = QStringLiteral("Documento N.") + documento + QStringLiteral(": ") +
                          Elemento + QStringLiteral(" (") +
                          (Motivo.isEmpty() ? QStringLiteral("datos no válidos") : Motivo) + u')';
    if (!m_simbolosFallidos.contains(aviso))
        m_simbolosFallidos.append(aviso);
}

void TfGENELIMP::ElementoDMtx(const QStringList &Argumentos)
{
    if (m_simulacion)
        return;
    const double x1 = NumeroFormato(Argumentos.value(0));
    const double y1 = NumeroFormato(Argumentos.value(1));
    const double x2 = NumeroFormato(Argumentos.value(2));
    const double y2 = NumeroFormato(Argumentos.value(3));
    try {
        const QString texto = EvaluarConcatenacion(Argumentos.value(4), *TablaDeDatos());
        if (texto.isEmpty())
            return; // no code to draw
        DibujarImagen(plat::CodificarDataMatrix(texto), x1, y1, x2, y2, x2 != 0 || y2 != 0);
    } catch (const plat::sql::SqlError &) {
        throw;
    } catch (const plat::Error &e) {
        SimboloFallido(QStringLiteral("DataMatrix"), e.message());
    }
}

void TfGENELIMP::ElementoQRCd(const QStringList &Argumentos)
{
    if (m_simulacion)
        return;
    const QString expresion = Argumentos.value(4);
    if (expresion == QLatin1String("QRSDH") && m_numeroPagina > 1)
        return;
    const double x1 = NumeroFormato(Argumentos.value(0));
    const double y1 = NumeroFormato(Argumentos.value(1));
    const double x2 = NumeroFormato(Argumentos.value(2));
    const double y2 = NumeroFormato(Argumentos.value(3));
    try {
        const QString texto = EvaluarConcatenacion(expresion, *TablaDeDatos());
        if (texto.toLower() == QLatin1String("null"))
            return;
        DibujarImagen(plat::CodificarQR(texto), x1, y1, x2, y2, true);
    } catch (const plat::sql::SqlError &) {
        throw;
    } catch (const plat::Error &e) {
        SimboloFallido(QStringLiteral("QR"), e.message());
    }
}
