// The print engine's sections and the elements that draw a page: texts, run variables, frames,
// rules, fonts, pictures, fields and running totals, on the printer, the page store and the PDF.
#include "motor_impresion.h"

#include "canal_texto.h"
#include "etiquetas_formato.h"
#include "geometria_impreso.h"
#include "instrucciones_impreso.h"

#include "common/colores_fuentes.h"
#include "common/escala_pantalla.h"
#include "common/numeros_fechas.h"
#include "common/valores_servicios.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "pdf/pdf_vectorial_writer.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {

QColor ColorImpreso(const QString &Nombre)
{
    return AColorQt(Nombre.isEmpty() ? ValorColor(0) : ColorDeNombreONumero(Nombre));
}

// Pen style of a format: "Puntos" dotted, "Ninguno" none, anything else solid.
Qt::PenStyle EstiloLapiz(const QString &Estilo)
{
    if (Estilo == QLatin1String("Puntos"))
        return Qt::DotLine;
    if (Estilo == QLatin1String("Ninguno"))
        return Qt::NoPen;
    return Qt::SolidLine;
}

plat::PenStyle EstiloLapizPDF(const QString &Estilo)
{
    if (Estilo == QLatin1String("Puntos"))
        return plat::PenStyle::Dotted;
    if (Estilo == QLatin1String("Ninguno"))
        return plat::PenStyle::Clear;
    return plat::PenStyle::Solid;
}

// A pen width in target pixels: 1 when missing, unreadable or 0.
int AnchoLapiz(const QString &Texto)
{
    const int ancho = EnteroFormato(Texto);
    return ancho == 0 ? 1 : std::abs(ancho);
}

int Truncar(const QString &Valor)
{
    return int(std::trunc(NumeroFormato(Valor)));
}

// Texto is Palabra with nothing but blanks around it.
bool EsTextoSolo(const QString &Texto, QLatin1String Palabra)
{
    qsizetype inicio = 0;
    qsizetype fin = Texto.size();
    while (inicio < fin && Texto.at(inicio) == u' ')
        ++inicio;
    while (fin > inicio && Texto.at(fin - 1) == u' ')
        --fin;
    return QStringView(Texto).mid(inicio, fin - inicio) == Palabra;
}

// A picture's bytes read as a bitmap, else a JPEG, else a PNG.
QImage ImagenDeDatos(const QByteArray &Datos)
{
    QImage imagen;
    for (const char *formato : {"BMP", "JPEG", "PNG"}) {
        if (imagen.loadFromData(Datos, formato))
            return imagen;
    }
    return QImage();
}

// A picture file: its kind by its name (".JPG" or ".JPEG", ".PNG", else a bitmap), tried as the
// others when it is not; a name without a folder is in the folder the program started in.
QImage ImagenDeArchivo(QString Nombre)
{
    if (Nombre.isEmpty())
        return QImage();
    Nombre.replace(u'\\', u'/');
    const QString ruta = Nombre.contains(u'/') ? Nombre : QDir::current().filePath(Nombre);
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray datos = archivo.readAll();
    const QString mayusculas = Nombre.toUpper();
    const char *propio =
        mayusculas.contains(QLatin1String(".JPEG")) || mayusculas.contains(QLatin1String(".JPG"))
            ? "JPEG"
        : mayusculas.contains(QLatin1String(".PNG")) ? "PNG"
                                                     : "BMP";
    QImage imagen;
    if (imagen.loadFromData(datos, propio))
        return imagen;
    return ImagenDeDatos(datos);
}

bool EmpiezaPorAlguno(const QString &Linea, std::initializer_list<const char *> Claves)
{
    for (const char *clave : Claves) {
        if (Linea.startsWith(QLatin1String(clave)))
            return true;
    }
    return false;
}

} // namespace

// ---- Sections ----------------------------------------------------------------------------------

void TfGENELIMP::EjecutarSeccion(const QStringList &Seccion)
{
    for (const QString &linea : Seccion)
        EjecutarInstruccion(linea);
}

void TfGENELIMP::EjecutarCabecera()
{
    ++m_numeroPagina;
    m_pos.EstaProcesandoLineas = false;
    m_pos.EstaProcesandoPie = false;
    if (m_pos.EsModoTexto)
        ElementoFont({QStringLiteral("Courier New"), QStringLiteral("12")});
    EjecutarSeccion(m_instrucCab);
}

void TfGENELIMP::EjecutarLineas()
{
    SumarLinea();
    m_pos.EstaProcesandoLineas = true;
    m_pos.EstaProcesandoPie = false;
    EjecutarSeccion(m_instrucLin);
}

void TfGENELIMP::EjecutarPieSumaYSigue()
{
    if (m_pos.EsModoTexto && m_diseno.FinLineas == 9999)
        m_pos.PosYModoTexto = 0;
    m_pos.EstaProcesandoLineas = false;
    m_pos.EstaProcesandoPie = true;
    EjecutarSeccion(m_instrucPieSumaYSigue);
}

void TfGENELIMP::EjecutarPie()
{
    if (m_pos.EsModoTexto && m_diseno.FinLineas == 9999)
        m_pos.PosYModoTexto = 0;
    m_pos.EstaProcesandoLineas = false;
    m_pos.EstaProcesandoPie = true;
    EjecutarSeccion(m_instrucPie);
}

void TfGENELIMP::EjecutarPiePagina()
{
    if (m_pos.EsModoTexto && m_diseno.FinLineas == 9999)
        m_pos.PosYModoTexto = 0;
    m_pos.EstaProcesandoLineas = false;
    m_pos.EstaProcesandoPie = true;
    EjecutarSeccion(m_instrucPiePag);
}

// A continuous document's carried-totals footer, moved down by the extra line area of continued
// pages; made again from the format's own lines for every copy.
void TfGENELIMP::AjustarPieSumaYSigueContinuo()
{
    const int d = m_diseno.FinLineasContinuo - m_diseno.FinLineas;
    m_instrucPieSumaYSigue.clear();
    for (const QString &linea : std::as_const(m_pieSumaYSigueFormato)) {
        QStringList partes = linea.split(u';');
        const auto bajar = [&](int i) {
            if (i < partes.size())
                partes[i] = QString::number(Truncar(partes.at(i)) + 1 + d);
        };
        if (EmpiezaPorAlguno(linea, {"Rect=", "Line=", "Graf=", "CBar=", "DMtx=", "QRCd="})) {
            bajar(1);
            bajar(3);
            m_instrucPieSumaYSigue.append(ReconstruirLineaFormato(partes));
        } else if (EmpiezaPorAlguno(linea,
                                    {"Text=", "Vari=", "Camp=", "Conc=", "Expr=", "Suma="})) {
            bajar(1);
            m_instrucPieSumaYSigue.append(ReconstruirLineaFormato(partes));
        } else {
            m_instrucPieSumaYSigue.append(linea);
        }
    }
}

// On a continued page of a continuous document the header's frames that reach into the line
// area are erased and drawn again down to the end of the longer area.
void TfGENELIMP::EstirarMarcosCabecera()
{
    AjustarMarcosCabecera(m_diseno.FinLineasContinuo - m_diseno.FinLineas);
}

// The header's frames whose bottom lies in the line area, erased and drawn again d millimetres
// longer (shorter when d is negative).
void TfGENELIMP::AjustarMarcosCabecera(int d)
{
    QList<QStringList> marcos;
    int m = std::numeric_limits<int>::min();
    for (const QString &linea : std::as_const(m_instrucCab)) {
        if (!EmpiezaPorAlguno(linea, {"Rect=", "Line="}))
            continue;
        QStringList partes = linea.split(u';');
        while (partes.size() < 16)
            partes.append(QString());
        m = std::max(m, Truncar(partes.at(3)));
        marcos.append(partes);
    }
    for (const QStringList &partes : std::as_const(marcos)) {
        const int y2 = Truncar(partes.at(3));
        if (y2 >= m_diseno.FinLineas && y2 <= m) {
            QStringList blanco = partes;
            blanco[5] = QStringLiteral("Blanco");
            blanco[7] = QStringLiteral("Blanco");
            EjecutarInstruccion(ReconstruirLineaFormato(blanco));
        }
    }
    for (const QStringList &partes : std::as_const(marcos)) {
        const int y1 = Truncar(partes.at(1));
        const int y2 = Truncar(partes.at(3));
        const int g = std::max(y1, y2);
        if (g < m_diseno.FinLineas || g > m)
            continue;
        QStringList movido = partes;
        const QString nuevo = QString::number(g + d);
        movido[3] = nuevo;
        if (partes.at(0).startsWith(QLatin1String("Line=")) && y1 == y2)
            movido[1] = nuevo;
        EjecutarInstruccion(ReconstruirLineaFormato(movido));
    }
}

void TfGENELIMP::EjecutarInstruccion(const QString &Linea)
{
    const InstruccionLeida i = LeerInstruccion(Linea, m_delimitador);
    m_instruccion = i.Clave;
    const QStringList &a = i.Argumentos;
    const auto numero = [&](int n) { return NumeroFormato(Argumento(i, n)); };
    if (i.Clave == QLatin1String("Text"))
        ElementoText(numero(0), numero(1), numero(2), Argumento(i, 3), Argumento(i, 4));
    else if (i.Clave == QLatin1String("Vari"))
        ElementoVari(a);
    else if (i.Clave == QLatin1String("Rect"))
        ElementoRect(a);
    else if (i.Clave == QLatin1String("Line"))
        ElementoLine(a);
    else if (i.Clave == QLatin1String("Font")) {
        if (!m_pos.EsModoTexto)
            ElementoFont(a);
    } else if (i.Clave == QLatin1String("Graf"))
        ElementoGraf(a);
    else if (i.Clave == QLatin1String("Camp"))
        ElementoCamp(a);
    else if (i.Clave == QLatin1String("Suma")) {
        if (!m_pos.EstaProcesandoLineas)
            ElementoSuma(a);
    } else if (i.Clave == QLatin1String("ISum")) {
        if (!m_pos.EstaProcesandoLineas)
            ElementoISum(a);
    } else if (i.Clave == QLatin1String("Conc"))
        ElementoConc(a);
    else if (i.Clave == QLatin1String("Expr"))
        ElementoExpr(a);
    else if (i.Clave == QLatin1String("Asci"))
        ElementoAsci(a);
    else if (i.Clave == QLatin1String("CBar"))
        ElementoCBar(a);
    else if (i.Clave == QLatin1String("DMtx"))
        ElementoDMtx(a);
    else if (i.Clave == QLatin1String("QRCd"))
        ElementoQRCd(a);
    else
        AplicarOpcionDiseno(i, m_diseno);
}

// ---- Surfaces and positions --------------------------------------------------------------------

QPainter *TfGENELIMP::Lienzo()
{
    if (EnImpresora())
        return m_pintorImpresora.get();
    return m_pintorPagina.get();
}

// Pixels of the current surface per typographic point.
double TfGENELIMP::PixelesPorPunto() const
{
    if (EnImpresora())
        return m_impresora ? m_impresora->resolution() / 72.0 : 600 / 72.0;
    if (EsSalidaPDF())
        return m_pos.DPI / 72.0;
    return double(m_pos.PantallaVisualWidth) / m_diseno.PaginaWidth * 25.4 / 72.0;
}

// The page image's pixels per inch: the PDF's resolution in a PDF run.
int TfGENELIMP::ResolucionPagina() const
{
    if (EsSalidaPDF())
        return m_pos.DPI;
    return int(std::lround(double(m_pos.PantallaVisualWidth) / m_diseno.PaginaWidth * 25.4));
}

QFont TfGENELIMP::FuenteQt() const
{
    QFont f(m_fuente.Nombre);
    int tamano = m_fuente.Size > 0 ? m_fuente.Size : 10;
    if (!EnImpresora() && !EsSalidaPDF())
        tamano = ScaleValue(tamano);
    f.setPixelSize(std::max(1, int(std::lround(tamano * PixelesPorPunto()))));
    f.setBold(m_fuente.Estilos & ConjuntoEstilos(EstiloFuente::fsBold));
    f.setItalic(m_fuente.Estilos & ConjuntoEstilos(EstiloFuente::fsItalic));
    f.setUnderline(m_fuente.Estilos & ConjuntoEstilos(EstiloFuente::fsUnderline));
    f.setStrikeOut(m_fuente.Estilos & ConjuntoEstilos(EstiloFuente::fsStrikeout));
    return f;
}

// The PDF writer's font becomes the engine's current font.
void TfGENELIMP::FuentePDF()
{
    if (!EsSalidaPDF())
        return;
    m_pdf->SetFont(m_fuente.Nombre, m_fuente.Size, AColorQt(m_fuente.Color),
                   m_fuente.Estilos & ConjuntoEstilos(EstiloFuente::fsBold),
                   m_fuente.Estilos & ConjuntoEstilos(EstiloFuente::fsItalic));
}

double TfGENELIMP::PosX(double X) const
{
    return double(PosicionX(m_diseno, m_pos, X));
}

double TfGENELIMP::PosY(double Y) const
{
    return double(PosicionY(m_diseno, m_pos, Y));
}

double TfGENELIMP::DispositivoX(double P) const
{
    return EnImpresora() ? ImpresoraX(m_diseno, m_pos, P) : PantallaX(m_diseno, m_pos, P);
}

double TfGENELIMP::DispositivoY(double P) const
{
    return EnImpresora() ? ImpresoraY(m_diseno, m_pos, P) : PantallaY(m_diseno, m_pos, P);
}

plat::DataSet *TfGENELIMP::TablaDeDatos()
{
    return m_pos.EstaProcesandoLineas ? static_cast<plat::DataSet *>(LTemporal)
                                      : static_cast<plat::DataSet *>(Temporal);
}

QString TfGENELIMP::ValorCampo(plat::DataSet &Tabla, const QString &Campo) const
{
    if (m_simulacion)
        return Campo;
    const plat::Field *campo = Tabla.FindField(Campo);
    if (!campo || Tabla.IsEmpty())
        return QString();
    return campo->AsString();
}

// ---- Elements ----------------------------------------------------------------------------------

void TfGENELIMP::ElementoText(double X, double Y, double Ancho, QString Texto,
                              QString Justificacion)
{
    // The fiscal captions appear on the first page of a document only.
    const QString mayusculas = Texto.toUpper();
    if (m_numeroPagina > 1 &&
        (mayusculas == QLatin1String("VERI*FACTU") ||
         mayusculas == QStringLiteral("FACTURA VERIFICABLE EN LA SEDE ELECTRÓNICA DE LA AEAT") ||
         mayusculas == QLatin1String("QR TRIBUTARIO:") ||
         mayusculas == QLatin1String("QR TRIBUTARIO")))
        return;
    // A provisional document (fiscal rules in force) carries no invoice title: a text that is
    // nothing but one of these words loses it.
    if (!m_pos.EstaProcesandoLineas &&
        ProtocoloImpreso().TextoCuerpoImpreso.toUpper() == QLatin1String("PROVISIONAL") &&
        (ParametroGeneralImpreso(QStringLiteral("TieneTicketBAI")) == QLatin1String("SI") ||
         ParametroGeneralImpreso(QStringLiteral("TieneSDH")) == QLatin1String("SI"))) {
        for (const char *palabra : {"Factura", "factura", "FACTURA", "Fra.", "F a c t u r a",
                                    "f a c t u r a", "F A C T U R A", "F r a."}) {
            const QLatin1String p(palabra);
            if (EsTextoSolo(Texto, p))
                Texto.remove(p);
        }
    }
    // Continuation rows of a memo show only the wrapped text.
    if (m_instruccion != QLatin1String("Camp") && EsFilaContinuacion())
        return;

    const FuenteImpresion guardada = m_fuente;
    const EtiquetasFormato etiquetas = LeerEtiquetasFormato(Texto);
    Texto = etiquetas.Texto;
    AplicarEtiquetas(etiquetas, m_fuente);
    if (!etiquetas.Fin)
        FuentePDF();

    const qsizetype ultima = Texto.indexOf(QLatin1String("<ULTIMALINEA>"));
    if (ultima >= 0) {
        Texto.truncate(ultima);
        if (Justificacion == QLatin1String("J"))
            Justificacion.clear();
    }

    const QFont fuente = FuenteQt();
    const QFontMetricsF metricas(fuente);
    const double anchoDestino = Ancho != 0 ? DispositivoX(Ancho) : 0;
    if (Ancho != 0 &&
        (Justificacion == QLatin1String("D") || Justificacion == QLatin1String("C"))) {
        // Measured only here: laying a text out costs as much as drawing it.
        const double anchoTexto = metricas.horizontalAdvance(Texto);
        const double blanco = metricas.horizontalAdvance(u' ');
        long n = blanco > 0 ? std::lround((anchoDestino - anchoTexto) / blanco) : 0;
        if (Justificacion == QLatin1String("C"))
            n /= 2;
        else if (n > 0)
            --n;
        if (n > 0)
            Texto.prepend(QString(n, u' '));
    }

    if (EnImpresora() && m_pos.EsModoTexto) {
        // Text mode: the line reached, then blanks up to the column as written (no margin nor
        // label offset) and the text, cut to the width.
        const int linea = ImpresoraY(m_diseno, m_pos, PosY(Y));
        const QString textoLinea =
            QString(std::max(0, int(std::lround(X))), u' ') +
            (Ancho != 0 ? Texto.left(std::max(0, int(std::lround(Ancho)))) : Texto);
        for (const QByteArray &bloque :
             ColocarLineaModoTexto(linea, m_pos.PosYModoTexto, textoLinea))
            m_canalTexto += bloque;
    } else if (QPainter *p = Lienzo(); p && !Texto.isEmpty()) {
        const double x = DispositivoX(PosX(X));
        const double y = DispositivoY(PosY(Y));
        p->save();
        p->setFont(fuente);
        p->setPen(AColorQt(m_fuente.Color));
        const double base = y + metricas.ascent();
        if (Ancho != 0 && Justificacion == QLatin1String("J")) {
            // The spare width spread over the blanks of the text.
            const qsizetype blancos = Texto.count(u' ');
            const double margen = EnImpresora() ? 10 : 0;
            const double extra =
                blancos > 0 ? (anchoDestino - metricas.horizontalAdvance(Texto) - margen) / blancos
                            : 0;
            double cursor = x;
            const QStringList palabras = Texto.split(u' ');
            for (int i = 0; i < palabras.size(); ++i) {
                p->drawText(QPointF(cursor, base), palabras.at(i));
                cursor += metricas.horizontalAdvance(palabras.at(i) + u' ') + extra;
            }
        } else if (Ancho != 0) {
            const double derecha = DispositivoX(PosX(X) + Ancho);
            p->setClipRect(QRectF(x, y, derecha - x, metricas.height()));
            p->drawText(QPointF(x, base), Texto);
        } else {
            p->drawText(QPointF(x, base), Texto);
        }
        p->restore();
    }
    if (EsSalidaPDF() && !Texto.isEmpty())
        m_pdf->DrawText(m_diseno.CompresionX * PosX(X), m_diseno.CompresionY * PosY(Y), Texto);

    m_fuente = guardada;
    FuentePDF();
}

void TfGENELIMP::ElementoVari(const QStringList &Argumentos)
{
    const QString variable = Argumentos.value(3);
    QString valor;
    if (variable.contains(QLatin1String("OriginalCopia"))) {
        const QStringList partes = variable.split(u',');
        QString original = partes.value(1);
        QString copia = partes.value(2);
        if (original.isEmpty() && copia.isEmpty()) {
            original = QStringLiteral("ORIGINAL");
            copia = QStringLiteral("COPIA");
        }
        valor = m_numeroCopia == 1 ? original : copia;
    } else if (variable == QLatin1String("NumeroPagina")) {
        valor = QString::number(m_numeroPagina);
    } else if (variable == QLatin1String("ContadorPaginas")) {
        valor = QString::number(m_contadorPaginas);
    } else if (variable == QLatin1String("NumeroCopia")) {
        valor = QString::number(m_numeroCopia);
    } else if (variable == QLatin1String("FechaImpresion")) {
        valor = plat::regional::dateToStr(plat::now());
    } else if (variable == QLatin1String("FechaYHoraImpresion")) {
        valor = plat::regional::formatDateTime(plat::regional::shortDateFormat() + u' ' +
                                                   plat::regional::longTimeFormat(),
                                               plat::now());
    } else if (variable == QLatin1String("NombreEmpresa")) {
        valor = Servicios().NombreEmpresaActual;
    } else {
        return;
    }
    TextoDelElemento(Argumentos, valor);
}

// A text at the element's position, width and justification (its values 1, 2, 3 and 5): how
// every text-producing element ends.
void TfGENELIMP::TextoDelElemento(const QStringList &Argumentos, const QString &Texto)
{
    ElementoText(NumeroFormato(Argumentos.value(0)), NumeroFormato(Argumentos.value(1)),
                 NumeroFormato(Argumentos.value(2)), Texto, Argumentos.value(4));
}

void TfGENELIMP::ElementoRect(const QStringList &Argumentos)
{
    const double x1 = NumeroFormato(Argumentos.value(0));
    const double y1 = NumeroFormato(Argumentos.value(1));
    const double x2 = NumeroFormato(Argumentos.value(2));
    const double y2 = NumeroFormato(Argumentos.value(3));
    const int ancho = AnchoLapiz(Argumentos.value(4));
    const QString colorLapiz = Argumentos.value(5);
    const QString estiloLapiz = Argumentos.value(6);
    const QString colorRelleno = Argumentos.value(7);
    const bool solido = Argumentos.value(8) == QLatin1String("Solido");
    const double esquinaX = NumeroFormato(Argumentos.value(9));
    const double esquinaY = NumeroFormato(Argumentos.value(10));

    if (QPainter *p = Lienzo()) {
        QPen lapiz(ColorImpreso(colorLapiz), ancho, EstiloLapiz(estiloLapiz));
        p->setPen(lapiz);
        p->setBrush(solido ? QBrush(ColorImpreso(colorRelleno)) : QBrush(Qt::NoBrush));
        const QRectF r(QPointF(DispositivoX(PosX(x1)), DispositivoY(PosY(y1))),
                       QPointF(DispositivoX(PosX(x2)), DispositivoY(PosY(y2))));
        if (esquinaX == 0 && esquinaY == 0)
            p->drawRect(r);
        else
            p->drawRoundedRect(r, DispositivoX(esquinaX) / 2, DispositivoY(esquinaY) / 2);
    }
    if (EsSalidaPDF()) {
        const double cx = m_diseno.CompresionX;
        const double cy = m_diseno.CompresionY;
        m_pdf->DrawRect(cx * PosX(x1), cy * PosY(y1), cx * PosX(x2), cy * PosY(y2), esquinaX,
                        esquinaY, ancho, m_pos.DPI, ColorImpreso(colorLapiz),
                        EstiloLapizPDF(estiloLapiz), ColorImpreso(colorRelleno),
                        solido ? plat::BrushStyle::Solid : plat::BrushStyle::Clear);
    }
}

void TfGENELIMP::ElementoLine(const QStringList &Argumentos)
{
    const double x1 = NumeroFormato(Argumentos.value(0));
    const double y1 = NumeroFormato(Argumentos.value(1));
    const double x2 = NumeroFormato(Argumentos.value(2));
    const double y2 = NumeroFormato(Argumentos.value(3));
    const int ancho = AnchoLapiz(Argumentos.value(4));
    const QString color = Argumentos.value(5);
    const QString estilo = Argumentos.value(6);
    if (QPainter *p = Lienzo()) {
        p->setPen(QPen(ColorImpreso(color), ancho, EstiloLapiz(estilo)));
        p->drawLine(QPointF(DispositivoX(PosX(x1)), DispositivoY(PosY(y1))),
                    QPointF(DispositivoX(PosX(x2)), DispositivoY(PosY(y2))));
    }
    if (EsSalidaPDF()) {
        const double cx = m_diseno.CompresionX;
        const double cy = m_diseno.CompresionY;
        m_pdf->DrawLine(cx * PosX(x1), cy * PosY(y1), cx * PosX(x2), cy * PosY(y2), ancho,
                        m_pos.DPI, ColorImpreso(color), EstiloLapizPDF(estilo));
    }
}

void TfGENELIMP::ElementoFont(const QStringList &Argumentos)
{
    if (!Argumentos.value(0).isEmpty())
        m_fuente.Nombre = Argumentos.value(0);
    const double tamano = NumeroFormato(Argumentos.value(1));
    if (tamano != 0) {
        const double factor =
            m_diseno.CompresionY == 1 ? m_diseno.CompresionX : m_diseno.CompresionY;
        m_fuente.Size = int(std::trunc(tamano * factor));
    }
    m_fuente.Color = ColorDeNombreONumero(Argumentos.value(2).isEmpty() ? QStringLiteral("Negro")
                                                                        : Argumentos.value(2));
    m_fuente.Estilos = 0;
    for (const QString &nombre : Argumentos.value(3).split(u',').mid(0, 2))
        m_fuente.Estilos |= ConjuntoEstilos(EstiloFuenteDeNombre(nombre));
    FuentePDF();
}

// A picture: from a file (a name with a folder is read from there, a bare name from the folder
// the program started in), or "Camp:" and a field holding the picture or its file name: of the
// current table, or of a linked table ("BLOBTAB" references hold the picture itself). Pictures
// are skipped in a simulation; a file that cannot be read leaves its place empty, a linked
// record the database cannot give stops the document.
void TfGENELIMP::ElementoGraf(const QStringList &Argumentos)
{
    if (m_simulacion)
        return;
    const double x1 = NumeroFormato(Argumentos.value(0));
    const double y1 = NumeroFormato(Argumentos.value(1));
    const double x2 = NumeroFormato(Argumentos.value(2));
    const double y2 = NumeroFormato(Argumentos.value(3));
    const QString origen = Argumentos.value(4);
    QImage imagen;
    try {
        if (origen.startsWith(QLatin1String("Camp:"))) {
            const QString referencia = origen.mid(5);
            plat::DataSet *tabla = TablaDeDatos();
            if (!tabla)
                return;
            if (referencia.contains(u'.')) {
                const plat::Field *campo = CampoVinculado(referencia, *tabla);
                if (!campo)
                    return;
                imagen = referencia.toUpper().contains(QLatin1String("BLOBTAB"))
                             ? ImagenDeDatos(campo->AsBytes())
                             : ImagenDeArchivo(campo->AsString());
            } else {
                const plat::Field *campo = tabla->FindField(referencia);
                if (!campo || tabla->IsEmpty())
                    return;
                imagen = campo->DataType() == plat::FieldType::Blob
                             ? ImagenDeDatos(campo->AsBytes())
                             : ImagenDeArchivo(campo->AsString());
            }
        } else {
            imagen = ImagenDeArchivo(origen);
        }
    } catch (const plat::sql::SqlError &) {
        throw; // a linked picture the database cannot give stops the document
    } catch (const plat::Error &) {
        return;
    }
    if (imagen.isNull())
        return;
    DibujarImagen(imagen, x1, y1, x2, y2, x2 != 0 || y2 != 0);
}

// Raw character codes for the printer ("27,69"), read up to the first empty one; codes that are
// no whole number are skipped. They go only to the printer's text channel, which a text-mode job
// has: the preview, a PDF and a graphic job through Qt (no pass-through there) get nothing.
void TfGENELIMP::ElementoAsci(const QStringList &Argumentos)
{
    if (!EnImpresora() || !m_pos.EsModoTexto)
        return;
    QString texto;
    for (const QString &codigo : Argumentos.value(0).split(u',')) {
        if (codigo.isEmpty())
            break;
        bool numero = false;
        const int valor = codigo.trimmed().toInt(&numero);
        if (numero && valor >= 0 && valor <= 0xFFFF)
            texto += QChar(char16_t(valor));
    }
    m_canalTexto += BytesTextoImpresora(texto);
}
