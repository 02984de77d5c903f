#include "pdf_vectorial_writer.h"

#include "base/cp1252.h"
#include "base/errors.h"
#include "pdf_fuentes.h"
#include "pdf_sintaxis.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QTemporaryFile>

#include <charconv>
#include <cstring>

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
constexpr char kFuentesEstandar[] = "/F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R "
                                    "/F6 8 0 R /F7 9 0 R /F8 10 0 R";
constexpr char kRecursos[] = "<< /Font 11 0 R";
constexpr qint64 kBloqueCopia = 1 << 20;
// The faces asked for a character the setting's own face lacks, in this order.
constexpr const char *kCarasDeReserva[] = {"DejaVu Sans", "WenQuanYi Micro Hei"};

// The families with the metrics of each standard font: Helvetica's, then Courier's. The
// TrueType ones come first: they are the faces embedded for a standard name whose own face
// cannot be.
constexpr const char *kGemelasHelvetica[] = {"Liberation Sans", "Arimo",       "Arial",
                                             "Helvetica",       "Nimbus Sans", "Nimbus Sans L"};
constexpr const char *kGemelasCourier[] = {"Liberation Mono", "Cousine",        "Courier New",
                                           "Courier",         "Nimbus Mono PS", "Nimbus Mono L"};

// The standard font whose metrics the face has: 0 Helvetica, 4 Courier, -1 none.
int fuenteEstandar(const QString &Familia)
{
    for (const char *f : kGemelasHelvetica) {
        if (Familia.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return 0;
    }
    for (const char *f : kGemelasCourier) {
        if (Familia.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return 4;
    }
    return -1;
}

QRawFont caraDe(const QString &Familia, bool Negrita, bool Cursiva)
{
    QFont fuente(Familia);
    fuente.setBold(Negrita);
    fuente.setItalic(Cursiva);
    fuente.setPixelSize(100);
    return QRawFont::fromFont(fuente);
}

// Six capital letters naming the subset of the embedded font number Indice.
QByteArray etiqueta(int Indice)
{
    QByteArray texto(6, 'A');
    for (int i = 5; i >= 0 && Indice > 0; --i) {
        texto[i] = char('A' + Indice % 26);
        Indice /= 26;
    }
    return texto;
}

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

// A font setting (name and style) as resolved: the standard font it may use, the faces its texts
// are embedded in, and each character's face and code once looked up.
struct TPdfVectorialWriter::Seleccion
{
    QRawFont cara;     // the face Qt resolved for the name and style
    int estandar = -1; // F1 to F8 as 0 to 7, or -1 when the face has no standard twin
    bool preparada = false;
    QVector<int> caras; // indexes in m_caras: the face itself, then the fallbacks
    // (index in m_caras + 1) << 16 | code in the subset; 0 = not looked up yet.
    std::vector<quint32> basico; // the basic plane, allocated on the first embedded text
    QHash<char32_t, quint32> resto;
};

TPdfVectorialWriter::TPdfVectorialWriter()
{
    componerPrefijoTexto();
}

TPdfVectorialWriter::~TPdfVectorialWriter() = default;

void TPdfVectorialWriter::Clear()
{
    // The subsets hold the glyphs of the document being forgotten.
    m_caras.clear();
    m_caraPorNombre.clear();
    for (const auto &s : m_selecciones) {
        s->preparada = false;
        s->caras.clear();
        s->basico.clear();
        s->resto.clear();
    }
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
    const QString clave =
        m_fuente + QChar(m_negrita ? u'1' : u'0') + QChar(m_cursiva ? u'1' : u'0');
    m_seleccion = m_seleccionPorClave.value(clave);
    if (!m_seleccion) {
        auto nueva = std::make_unique<Seleccion>();
        nueva->cara = escritor_pdf::caraDe(m_fuente, m_negrita, m_cursiva);
        // Without any face to resolve to (a machine without fonts), texts of the code page
        // still print in the standard font the name suggests.
        const int base =
            nueva->cara.isValid()
                ? escritor_pdf::fuenteEstandar(nueva->cara.familyName())
                : (m_fuente.contains(QLatin1String("courier"), Qt::CaseInsensitive) ? 4 : 0);
        if (base >= 0)
            nueva->estandar = base + (m_negrita ? 1 : 0) + (m_cursiva ? 2 : 0);
        m_seleccion = nueva.get();
        m_seleccionPorClave.insert(clave, m_seleccion);
        m_selecciones.push_back(std::move(nueva));
    }
    m_tamanoTexto = " ";
    AnadirNumero(m_tamanoTexto, m_tamano);
    m_tamanoTexto += " Tf ";
    m_prefijoIncrustado = "BT ";
    AnadirColor(m_prefijoIncrustado, m_color);
    m_prefijoIncrustado += " rg ";
    m_prefijoTexto.clear();
    if (m_seleccion->estandar >= 0) {
        m_prefijoTexto = "BT /F";
        escritor_pdf::anadirEntero(m_prefijoTexto, m_seleccion->estandar + 1);
        m_prefijoTexto += m_tamanoTexto;
        AnadirColor(m_prefijoTexto, m_color);
        m_prefijoTexto += " rg ";
    }
}

int TPdfVectorialWriter::cara(const QRawFont &Fuente)
{
    const QString nombre = Fuente.familyName() + u'|' + Fuente.styleName();
    const auto encontrada = m_caraPorNombre.constFind(nombre);
    if (encontrada != m_caraPorNombre.cend())
        return *encontrada;
    // Only faces that can be embedded take a place (and so a name E1, E2...): a face without
    // TrueType outlines is remembered as -1.
    auto nueva = std::make_unique<pdf::CaraIncrustada>(Fuente);
    int indice = -1;
    if (nueva->Embebible()) {
        m_caras.push_back(std::move(nueva));
        indice = int(m_caras.size()) - 1;
    }
    m_caraPorNombre.insert(nombre, indice);
    return indice;
}

void TPdfVectorialWriter::prepararCaras(Seleccion &S)
{
    S.caras.clear();
    // The face of a family, when it is installed (a family that is not resolves to another face)
    // and can be embedded.
    const auto embebible = [this](const char *Familia) {
        const QRawFont fuente =
            escritor_pdf::caraDe(QString::fromLatin1(Familia), m_negrita, m_cursiva);
        if (!fuente.isValid() ||
            fuente.familyName().compare(QLatin1String(Familia), Qt::CaseInsensitive) != 0)
            return -1;
        return cara(fuente);
    };
    if (S.cara.isValid()) {
        const int propia = cara(S.cara);
        if (propia >= 0) {
            S.caras << propia;
        } else if (S.estandar >= 0) {
            // The name resolved to a face of the standard font's metrics that has no TrueType
            // outlines (fontconfig takes "Helvetica" to a CFF face where ghostscript's fonts are
            // installed): a TrueType face of the same metrics stands in for it.
            for (const char *familia :
                 S.estandar < 4 ? escritor_pdf::kGemelasHelvetica : escritor_pdf::kGemelasCourier) {
                const int gemela = embebible(familia);
                if (gemela >= 0) {
                    S.caras << gemela;
                    break;
                }
            }
        }
    }
    for (const char *familia : escritor_pdf::kCarasDeReserva) {
        const int indice = embebible(familia);
        if (indice >= 0 && !S.caras.contains(indice))
            S.caras << indice;
    }
    if (S.caras.isEmpty()) {
        throw Error(QStringLiteral("No hay ninguna fuente TrueType instalada con la que escribir "
                                   "en el PDF el texto de la fuente %1.")
                        .arg(m_fuente));
    }
    S.basico.assign(0x10000, 0);
    S.preparada = true;
}

quint32 TPdfVectorialWriter::buscarGlifo(Seleccion &S, char32_t Caracter)
{
    quint32 *entrada = nullptr;
    if (Caracter < 0x10000) {
        entrada = &S.basico[Caracter];
        if (*entrada)
            return *entrada;
    } else {
        const auto encontrada = S.resto.constFind(Caracter);
        if (encontrada != S.resto.cend())
            return *encontrada;
    }
    // A control character shows as a blank.
    const char32_t mostrado = Caracter < 0x20 ? U' ' : Caracter;
    quint32 valor = quint32(S.caras.first() + 1) << 16; // .notdef of the face itself
    for (const int indice : std::as_const(S.caras)) {
        pdf::CaraIncrustada &c = *m_caras[size_t(indice)];
        const quint16 glifo = c.GlifoDe(mostrado);
        if (glifo != 0) {
            valor = (quint32(indice + 1) << 16) | c.Usar(glifo, mostrado);
            break;
        }
    }
    if (entrada)
        *entrada = valor;
    else
        S.resto.insert(Caracter, valor);
    return valor;
}

// The text in the embedded faces: one run of two-byte codes per face, each run continuing where
// the last one ended. The codes go in literal strings as bytes, "(", ")" and "\\" escaped and a
// carriage return written "\\r" (a bare one would be read as a line feed): half the size of
// hexadecimal.
void TPdfVectorialWriter::textoIncrustado(const QString &Text)
{
    Seleccion &s = *m_seleccion;
    if (!s.preparada)
        prepararCaras(s);
    QByteArray &c = m_actual->contenido;
    qsizetype en = c.size();
    c.resize(en + Text.size() * 4 + 64);
    char *q = c.data() + en;
    const auto sitio = [&](qsizetype Bytes) {
        en = q - c.constData();
        if (en + Bytes > c.size()) {
            c.resize(std::max(c.size() * 2, en + Bytes));
            q = c.data() + en;
        }
    };
    const auto poner = [&](const char *Texto, qsizetype Longitud) {
        std::memcpy(q, Texto, size_t(Longitud));
        q += Longitud;
    };
    const auto byte = [&](uchar B) {
        if (B == '(' || B == ')' || B == '\\') {
            *q++ = '\\';
            *q++ = char(B);
        } else if (B == '\r') {
            *q++ = '\\';
            *q++ = 'r';
        } else {
            *q++ = char(B);
        }
    };
    int caraActual = -1;
    const char16_t *p = reinterpret_cast<const char16_t *>(Text.utf16());
    const char16_t *fin = p + Text.size();
    while (p < fin) {
        char32_t caracter = *p++;
        if (QChar::isHighSurrogate(caracter) && p < fin && QChar::isLowSurrogate(*p))
            caracter = QChar::surrogateToUcs4(char16_t(caracter), *p++);
        quint32 valor = caracter < 0x10000 ? s.basico[caracter] : 0;
        if (valor == 0)
            valor = buscarGlifo(s, caracter);
        const int indice = int(valor >> 16);
        if (indice != caraActual) {
            sitio(40 + m_tamanoTexto.size());
            if (caraActual >= 0)
                poner(") Tj ", 5);
            char nombre[16];
            const auto r = std::to_chars(nombre, nombre + sizeof nombre, indice);
            poner("/E", 2);
            poner(nombre, r.ptr - nombre);
            poner(m_tamanoTexto.constData(), m_tamanoTexto.size());
            *q++ = '(';
            caraActual = indice;
        }
        sitio(4);
        byte(uchar((valor >> 8) & 0xFF));
        byte(uchar(valor & 0xFF));
    }
    sitio(16);
    poner(") Tj ET\r\n", 9);
    c.resize(q - c.constData());
}

void TPdfVectorialWriter::SetFont(const QString &Name, double Size, const QColor &Color, bool Bold,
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
    const bool estandar = m_seleccion->estandar >= 0 && EsTextoAnsi(Text);
    QByteArray &c = m_actual->contenido;
    c += estandar ? m_prefijoTexto : m_prefijoIncrustado;
    AnadirNumero(c, Puntos(XMM));
    c += ' ';
    // The baseline lies 0.82 times the size below the top of the text.
    AnadirNumero(c, m_actual->altoPt - Puntos(YMM) - m_tamano * 0.82);
    c += " Td ";
    if (estandar) {
        AnadirCadena(c, Text);
        c += " Tj ET\r\n";
        return;
    }
    textoIncrustado(Text);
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
    // The embedded fonts follow the pages, five objects each; their subsets are complete only
    // now.
    QVector<QByteArray> incrustadas;
    QByteArray diccionario = QByteArray("<< ") + kFuentesEstandar;
    for (size_t i = 0; i < m_caras.size(); ++i) {
        pdf::CaraIncrustada &c = *m_caras[i];
        if (!c.Embebible() || !c.Usada())
            continue;
        const int primero = total + int(incrustadas.size());
        diccionario += " /E";
        anadirEntero(diccionario, qint64(i) + 1);
        diccionario += ' ';
        anadirEntero(diccionario, primero);
        diccionario += " 0 R";
        incrustadas += c.Objetos(primero, etiqueta(int(i)));
    }
    diccionario += " >>";
    objetoFijo(11, diccionario);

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
    const qint64 finSpool = desplazamiento + m_tamanoSpool;
    QVector<qint64> desplazamientosFuentes;
    QByteArray fuentes;
    for (int i = 0; i < incrustadas.size(); ++i) {
        desplazamientosFuentes << finSpool + pendiente.size() + fuentes.size();
        anadirObjeto(fuentes, total + i, incrustadas[i]);
    }
    escribir(archivo, fuentes, FileName);
    const int objetos = total + int(incrustadas.size());

    QByteArray cola = "xref\n0 ";
    cola.reserve(objetos * 20 + 200);
    anadirEntero(cola, objetos);
    cola += "\n0000000000 65535 f \n";
    for (const qint64 d : std::as_const(desplazamientosFijos))
        anadirEntrada(cola, d);
    for (const qint64 d : std::as_const(m_desplazamientos))
        anadirEntrada(cola, desplazamiento + d);
    if (m_actual) {
        anadirEntrada(cola, finSpool);
        anadirEntrada(cola, finSpool + paginaEn);
    }
    for (const qint64 d : std::as_const(desplazamientosFuentes))
        anadirEntrada(cola, d);
    cola += "trailer << /Size ";
    anadirEntero(cola, objetos);
    cola += " /Root 1 0 R >>\nstartxref\n";
    anadirEntero(cola, finSpool + pendiente.size() + fuentes.size());
    cola += "\n%%EOF";
    escribir(archivo, cola, FileName);

    if (!archivo.commit()) {
        throw Error(QStringLiteral("No se puede escribir el archivo PDF %1: %2")
                        .arg(QDir::toNativeSeparators(FileName), razon(archivo)));
    }
}

} // namespace plat
