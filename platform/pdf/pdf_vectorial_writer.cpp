#include "pdf_vectorial_writer.h"

#include "base/errors.h"
#include "pdf_sintaxis.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace plat {

using pdf::AnadirCadena;
using pdf::AnadirColor;
using pdf::AnadirNumero;
using pdf::Puntos;

namespace escritor_pdf {

constexpr char kCabecera[] = "%PDF-1.4\n%GENELIMP vector PDF\n";
constexpr const char *kFuentesBase[8] = {
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};
constexpr char kRecursos[] = "<< /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R "
                             "/F6 8 0 R /F7 9 0 R /F8 10 0 R >>";
constexpr qint64 kBloqueCopia = 1 << 20;

// Line width in points: a width of 0 or less counts as one pixel, a resolution of 0 or less as
// 150 dots per inch.
double anchoLinea(int WidthPx, int DPI)
{
    return (WidthPx <= 0 ? 1 : WidthPx) * 72.0 / (DPI <= 0 ? 150 : DPI);
}

void anadirEntero(QByteArray &Destino, qint64 Valor)
{
    Destino += QByteArray::number(Valor);
}

// "<n> 0 obj\n" + Texto + "\nendobj\n"
void anadirObjeto(QByteArray &Destino, int Numero, const QByteArray &Texto)
{
    anadirEntero(Destino, Numero);
    Destino += " 0 obj\n";
    Destino += Texto;
    Destino += "\nendobj\n";
}

// A cross-reference entry: the offset as ten digits, generation 0, in use; 20 bytes.
void anadirEntrada(QByteArray &Destino, qint64 Desplazamiento)
{
    char entrada[21] = "0000000000 00000 n \n";
    for (int i = 9; i >= 0 && Desplazamiento > 0; --i) {
        entrada[i] = char('0' + Desplazamiento % 10);
        Desplazamiento /= 10;
    }
    Destino.append(entrada, 20);
}

QString razon(const QFileDevice &Archivo)
{
    const QString texto = Archivo.errorString();
    return texto.isEmpty() ? QStringLiteral("error desconocido") : texto;
}

// Writes Datos whole or abandons the file. A write that stops short (a file-size limit, a full
// disk) is reported by Qt as a short count without an error, and QSaveFile would then commit a
// truncated document: the rest is written again, which fails with the system's reason.
void escribir(QSaveFile &Archivo, const QByteArray &Datos, const QString &FileName)
{
    const char *resto = Datos.constData();
    qint64 quedan = Datos.size();
    while (quedan > 0) {
        const qint64 escritos = Archivo.write(resto, quedan);
        if (escritos <= 0)
            break;
        resto += escritos;
        quedan -= escritos;
    }
    if (quedan == 0)
        return;
    const QString motivo = razon(Archivo);
    Archivo.cancelWriting();
    throw Error(QStringLiteral("No se puede escribir el archivo PDF %1: %2")
                    .arg(QDir::toNativeSeparators(FileName), motivo));
}

} // namespace escritor_pdf

// The page being drawn: its size, its content lines and the objects of its images, which are
// already in the spool.
struct TPdfVectorialWriter::PaginaActual
{
    double anchoPt = 0;
    double altoPt = 0;
    QByteArray contenido; // content lines, each ended by CR LF
    QVector<int> imagenes;

    // The content stream object (numbered Contenido) followed by the page object (Contenido
    // + 1); PaginaEn receives where the page object starts.
    QByteArray objetos(int Contenido, qint64 &PaginaEn) const
    {
        using namespace escritor_pdf;
        QByteArray texto;
        texto.reserve(contenido.size() + 400 + imagenes.size() * 16);
        QByteArray cuerpo = "<< /Length ";
        anadirEntero(cuerpo, contenido.size());
        cuerpo += " >>\nstream\n";
        // The last CR LF of the content serves as the end of line before "endstream".
        anadirEntero(texto, Contenido);
        texto += " 0 obj\n";
        texto += cuerpo;
        texto += contenido;
        texto += "endstream\nendobj\n";
        PaginaEn = texto.size();

        QByteArray pagina = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        AnadirNumero(pagina, anchoPt);
        pagina += ' ';
        AnadirNumero(pagina, altoPt);
        pagina += "] /Resources ";
        pagina += kRecursos;
        if (!imagenes.isEmpty()) {
            pagina += " /XObject << ";
            for (int i = 0; i < imagenes.size(); ++i) {
                pagina += "/Im";
                anadirEntero(pagina, i + 1);
                pagina += ' ';
                anadirEntero(pagina, imagenes[i]);
                pagina += " 0 R ";
            }
            pagina += " >>";
        }
        pagina += " >> /Contents ";
        anadirEntero(pagina, Contenido);
        pagina += " 0 R >>";
        anadirObjeto(texto, Contenido + 1, pagina);
        return texto;
    }
};

TPdfVectorialWriter::TPdfVectorialWriter()
{
    componerPrefijoTexto();
}

TPdfVectorialWriter::~TPdfVectorialWriter() = default;

void TPdfVectorialWriter::Clear()
{
    m_actual.reset();
    m_spool.reset(); // removes the file
    m_tamanoSpool = 0;
    m_desplazamientos.clear();
    m_objetosPagina.clear();
}

int TPdfVectorialWriter::PageCount() const
{
    return int(m_objetosPagina.size()) + (m_actual ? 1 : 0);
}

void TPdfVectorialWriter::escribirSpool(const QByteArray &Objetos)
{
    if (!m_spool) {
        auto spool = std::make_unique<QTemporaryFile>(
            QDir::temp().filePath(QStringLiteral("paginas_pdf.XXXXXX")));
        // QTemporaryFile creates the file readable and writable by its owner only.
        if (!spool->open()) {
            throw Error(
                QStringLiteral("No se puede crear el archivo temporal de las páginas del PDF: %1")
                    .arg(escritor_pdf::razon(*spool)));
        }
        m_spool = std::move(spool);
    }
    if (m_spool->write(Objetos) != Objetos.size() || !m_spool->flush()) {
        // Back to the last whole object, so that the pages written so far stay usable.
        const QString motivo = escritor_pdf::razon(*m_spool);
        m_spool->resize(m_tamanoSpool);
        m_spool->seek(m_tamanoSpool);
        throw Error(
            QStringLiteral("No se puede escribir el archivo temporal de las páginas del PDF: %1")
                .arg(motivo));
    }
    m_tamanoSpool += Objetos.size();
}

void TPdfVectorialWriter::terminarPagina()
{
    if (!m_actual)
        return;
    const int contenido = siguienteObjeto();
    const qint64 inicio = m_tamanoSpool;
    qint64 paginaEn = 0;
    escribirSpool(m_actual->objetos(contenido, paginaEn));
    m_desplazamientos << inicio << inicio + paginaEn;
    m_objetosPagina << contenido + 1;
    m_actual.reset();
}

void TPdfVectorialWriter::BeginPage(double PageWidthMM, double PageHeightMM)
{
    terminarPagina();
    m_actual = std::make_unique<PaginaActual>();
    m_actual->anchoPt = Puntos(PageWidthMM);
    m_actual->altoPt = Puntos(PageHeightMM);
}

void TPdfVectorialWriter::componerPrefijoTexto()
{
    const int indice = (m_fuente.toUpper().contains(QLatin1String("COURIER")) ? 4 : 0) +
                       (m_negrita ? 1 : 0) + (m_cursiva ? 2 : 0);
    m_prefijoTexto = "BT /F";
    escritor_pdf::anadirEntero(m_prefijoTexto, indice + 1);
    m_prefijoTexto += ' ';
    AnadirNumero(m_prefijoTexto, m_tamano);
    m_prefijoTexto += " Tf ";
    AnadirColor(m_prefijoTexto, m_color);
    m_prefijoTexto += " rg ";
}

void TPdfVectorialWriter::SetFont(const QString &Name, int Size, const QColor &Color, bool Bold,
                                  bool Italic)
{
    if (!Name.isEmpty())
        m_fuente = Name;
    if (Size > 0)
        m_tamano = Size;
    m_color = Color;
    m_negrita = Bold;
    m_cursiva = Italic;
    componerPrefijoTexto();
}

void TPdfVectorialWriter::DrawText(double XMM, double YMM, const QString &Text)
{
    if (!m_actual || Text.isEmpty())
        return;
    QByteArray &c = m_actual->contenido;
    c += m_prefijoTexto;
    AnadirNumero(c, Puntos(XMM));
    c += ' ';
    // The baseline lies 0.82 times the size below the top of the text.
    AnadirNumero(c, m_actual->altoPt - Puntos(YMM) - m_tamano * 0.82);
    c += " Td ";
    AnadirCadena(c, Text);
    c += " Tj ET\r\n";
}

void TPdfVectorialWriter::DrawLine(double X1MM, double Y1MM, double X2MM, double Y2MM, int WidthPx,
                                   int DPI, const QColor &Color, PenStyle Style)
{
    if (!m_actual || Style == PenStyle::Clear)
        return;
    const double alto = m_actual->altoPt;
    QByteArray &c = m_actual->contenido;
    // The dash setting stands before the drawing's own graphics state and so outlives it.
    c += Style == PenStyle::Dotted ? "[1 2] 0 d\r\n" : "[] 0 d\r\n";
    c += "q ";
    AnadirColor(c, Color);
    c += " RG ";
    AnadirNumero(c, escritor_pdf::anchoLinea(WidthPx, DPI));
    c += " w ";
    AnadirNumero(c, Puntos(X1MM));
    c += ' ';
    AnadirNumero(c, alto - Puntos(Y1MM));
    c += " m ";
    AnadirNumero(c, Puntos(X2MM));
    c += ' ';
    AnadirNumero(c, alto - Puntos(Y2MM));
    c += " l S Q\r\n";
}

void TPdfVectorialWriter::DrawRect(double X1MM, double Y1MM, double X2MM, double Y2MM, double RXMM,
                                   double RYMM, int WidthPx, int DPI, const QColor &PenColor,
                                   plat::PenStyle PenStyle, const QColor &BrushColor,
                                   plat::BrushStyle BrushStyle)
{
    Q_UNUSED(RXMM)
    Q_UNUSED(RYMM)
    const bool sinPluma = PenStyle == PenStyle::Clear;
    const bool relleno = BrushStyle == BrushStyle::Solid;
    if (!m_actual || (sinPluma && !relleno))
        return;
    const char *operador = sinPluma ? "f" : (relleno ? "B" : "S");
    const double h = Puntos(Y2MM - Y1MM);
    QByteArray &c = m_actual->contenido;
    c += PenStyle == PenStyle::Dotted ? "[1 2] 0 d\r\n" : "[] 0 d\r\n";
    c += "q ";
    AnadirColor(c, PenColor);
    c += " RG ";
    AnadirColor(c, BrushColor);
    c += " rg ";
    AnadirNumero(c, escritor_pdf::anchoLinea(WidthPx, DPI));
    c += " w ";
    AnadirNumero(c, Puntos(X1MM));
    c += ' ';
    AnadirNumero(c, m_actual->altoPt - Puntos(Y1MM) - h);
    c += ' ';
    AnadirNumero(c, Puntos(X2MM - X1MM));
    c += ' ';
    AnadirNumero(c, h);
    c += " re ";
    c += operador;
    c += " Q\r\n";
}

void TPdfVectorialWriter::DrawGraphic(double X1MM, double Y1MM, double X2MM, double Y2MM,
                                      const QImage &Graphic)
{
    if (!m_actual || Graphic.isNull() || Graphic.width() <= 0 || Graphic.height() <= 0)
        return;
    const int ancho = Graphic.width();
    const int altura = Graphic.height();
    // Painted on white at its own pixel size, so transparent parts come out white.
    QImage lienzo(ancho, altura, QImage::Format_RGB888);
    lienzo.fill(Qt::white);
    {
        QPainter pintor(&lienzo);
        pintor.drawImage(QRect(0, 0, ancho, altura), Graphic);
    }
    const qint64 bytes = qint64(ancho) * altura * 3;
    QByteArray cuerpo = "<< /Type /XObject /Subtype /Image /Width ";
    escritor_pdf::anadirEntero(cuerpo, ancho);
    cuerpo += " /Height ";
    escritor_pdf::anadirEntero(cuerpo, altura);
    cuerpo += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length ";
    escritor_pdf::anadirEntero(cuerpo, bytes);
    cuerpo += " >>\nstream\n";

    const int numero = siguienteObjeto();
    QByteArray objeto;
    objeto.reserve(cuerpo.size() + bytes + 40);
    escritor_pdf::anadirEntero(objeto, numero);
    objeto += " 0 obj\n";
    objeto += cuerpo;
    for (int y = 0; y < altura; ++y)
        objeto.append(reinterpret_cast<const char *>(lienzo.constScanLine(y)), ancho * 3);
    objeto += "\nendstream\nendobj\n";

    const qint64 inicio = m_tamanoSpool;
    escribirSpool(objeto);
    m_desplazamientos << inicio;
    m_actual->imagenes << numero;

    const double h = Puntos(Y2MM - Y1MM);
    QByteArray &c = m_actual->contenido;
    c += "q ";
    AnadirNumero(c, Puntos(X2MM - X1MM));
    c += " 0 0 ";
    AnadirNumero(c, h);
    c += ' ';
    AnadirNumero(c, Puntos(X1MM));
    c += ' ';
    AnadirNumero(c, m_actual->altoPt - Puntos(Y1MM) - h);
    c += " cm /Im";
    escritor_pdf::anadirEntero(c, m_actual->imagenes.size());
    c += " Do Q\r\n";
}

void TPdfVectorialWriter::copiarSpool(QSaveFile &Destino, const QString &FileName)
{
    if (!m_spool || m_tamanoSpool == 0)
        return;
    const auto fallo = [&] {
        Destino.cancelWriting();
        return Error(QStringLiteral("No se puede escribir el archivo PDF %1: %2")
                         .arg(QDir::toNativeSeparators(FileName), escritor_pdf::razon(*m_spool)));
    };
    if (!m_spool->flush() || !m_spool->seek(0))
        throw fallo();
    qint64 quedan = m_tamanoSpool;
    while (quedan > 0) {
        const QByteArray bloque = m_spool->read(qMin(quedan, escritor_pdf::kBloqueCopia));
        if (bloque.isEmpty())
            throw fallo();
        quedan -= bloque.size();
        escritor_pdf::escribir(Destino, bloque, FileName);
    }
    if (!m_spool->seek(m_tamanoSpool))
        throw fallo();
}

void TPdfVectorialWriter::SaveToFile(const QString &FileName)
{
    using namespace escritor_pdf;
    // The current page stays open: its content and page objects are written from memory and
    // numbered after its last image, as they will be when it ends.
    const int contenidoActual = siguienteObjeto();
    const int total = m_actual ? contenidoActual + 2 : contenidoActual;

    QByteArray prefijo = kCabecera;
    QVector<qint64> desplazamientosFijos;
    const auto objetoFijo = [&](int Numero, const QByteArray &Texto) {
        desplazamientosFijos << prefijo.size();
        anadirObjeto(prefijo, Numero, Texto);
    };
    objetoFijo(1, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray arbol = "<< /Type /Pages /Kids [";
    arbol.reserve(arbol.size() + (m_objetosPagina.size() + 1) * 12 + 40);
    for (const int pagina : std::as_const(m_objetosPagina)) {
        anadirEntero(arbol, pagina);
        arbol += " 0 R ";
    }
    if (m_actual) {
        anadirEntero(arbol, contenidoActual + 1);
        arbol += " 0 R ";
    }
    arbol += "] /Count ";
    anadirEntero(arbol, PageCount());
    arbol += " >>";
    objetoFijo(2, arbol);
    for (int f = 0; f < 8; ++f) {
        objetoFijo(3 + f, QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                              kFuentesBase[f] + " /Encoding /WinAnsiEncoding >>");
    }

    QSaveFile archivo(FileName);
    if (!archivo.open(QIODevice::WriteOnly)) {
        throw Error(QStringLiteral("No se puede crear el archivo PDF %1: %2")
                        .arg(QDir::toNativeSeparators(FileName), razon(archivo)));
    }
    escribir(archivo, prefijo, FileName);
    copiarSpool(archivo, FileName);

    // What the spool holds is shifted by the objects written before it.
    const qint64 desplazamiento = prefijo.size();
    qint64 paginaEn = 0;
    const QByteArray pendiente =
        m_actual ? m_actual->objetos(contenidoActual, paginaEn) : QByteArray();
    escribir(archivo, pendiente, FileName);

    QByteArray cola = "xref\n0 ";
    cola.reserve(total * 20 + 200);
    anadirEntero(cola, total);
    cola += "\n0000000000 65535 f \n";
    for (const qint64 d : std::as_const(desplazamientosFijos))
        anadirEntrada(cola, d);
    for (const qint64 d : std::as_const(m_desplazamientos))
        anadirEntrada(cola, desplazamiento + d);
    const qint64 finSpool = desplazamiento + m_tamanoSpool;
    if (m_actual) {
        anadirEntrada(cola, finSpool);
        anadirEntrada(cola, finSpool + paginaEn);
    }
    cola += "trailer << /Size ";
    anadirEntero(cola, total);
    cola += " /Root 1 0 R >>\nstartxref\n";
    anadirEntero(cola, finSpool + pendiente.size());
    cola += "\n%%EOF";
    escribir(archivo, cola, FileName);

    if (!archivo.commit()) {
        throw Error(QStringLiteral("No se puede escribir el archivo PDF %1: %2")
                        .arg(QDir::toNativeSeparators(FileName), razon(archivo)));
    }
}

} // namespace plat
