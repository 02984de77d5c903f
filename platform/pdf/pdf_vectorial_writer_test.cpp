#include "pdf/pdf_sintaxis.h"
#include "pdf/pdf_vectorial_writer.h"

#include "base/cp1252.h"
#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using plat::BrushStyle;
using plat::PenStyle;
using plat::TPdfVectorialWriter;

const QColor kNegro(0, 0, 0);
const QColor kRojo(255, 0, 0);

QByteArray leer(const QString &Ruta)
{
    QFile f(Ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray guardar(TPdfVectorialWriter &Escritor, const QTemporaryDir &Carpeta,
                   const QString &Nombre = QStringLiteral("doc.pdf"))
{
    const QString ruta = Carpeta.filePath(Nombre);
    Escritor.SaveToFile(ruta);
    return leer(ruta);
}

// The content stream of object Numero: the Length bytes after "stream\n".
QByteArray contenido(const QByteArray &Pdf, int Numero)
{
    const QByteArray inicio = QByteArray::number(Numero) + " 0 obj\n<< /Length ";
    const qsizetype en = Pdf.indexOf(inicio);
    if (en < 0)
        return "<sin objeto>";
    const qsizetype numero = en + inicio.size();
    const qsizetype fin = Pdf.indexOf(' ', numero);
    const int longitud = Pdf.mid(numero, fin - numero).toInt();
    const qsizetype datos = Pdf.indexOf("stream\n", fin) + 7;
    return Pdf.mid(datos, longitud);
}

// Whether every entry of the cross-reference table points at the start of its object and
// startxref at the table.
bool referenciasCorrectas(const QByteArray &Pdf)
{
    const qsizetype xref = Pdf.lastIndexOf("\nxref\n0 ") + 1;
    const qsizetype inicio = Pdf.lastIndexOf("startxref\n") + 10;
    if (xref <= 0 || Pdf.mid(inicio, Pdf.indexOf('\n', inicio) - inicio).toLongLong() != xref)
        return false;
    const int total = Pdf.mid(xref + 7, Pdf.indexOf('\n', xref + 7) - xref - 7).toInt();
    const qsizetype entradas = Pdf.indexOf('\n', xref + 7) + 1 + 20;
    for (int n = 1; n < total; ++n) {
        const qint64 en = Pdf.mid(entradas + (n - 1) * 20, 10).toLongLong();
        if (!Pdf.mid(en).startsWith(QByteArray::number(n) + " 0 obj\n"))
            return false;
    }
    return true;
}

// The eight font objects, 3 to 10, and the font dictionary, 11, in the text every file repeats
// that embeds no font.
const char kFuentes[] =
    "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
    ">>\nendobj\n"
    "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
    "/WinAnsiEncoding >>\nendobj\n"
    "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique /Encoding "
    "/WinAnsiEncoding >>\nendobj\n"
    "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique /Encoding "
    "/WinAnsiEncoding >>\nendobj\n"
    "7 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding "
    ">>\nendobj\n"
    "8 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding "
    "/WinAnsiEncoding >>\nendobj\n"
    "9 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Oblique /Encoding "
    "/WinAnsiEncoding >>\nendobj\n"
    "10 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier-BoldOblique /Encoding "
    "/WinAnsiEncoding >>\nendobj\n"
    "11 0 obj\n<< /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R /F6 8 0 R /F7 9 0 R /F8 10 0 R "
    ">>\nendobj\n";

const QByteArray kVacio = QByteArray("%PDF-1.4\n%GENELIMP vector PDF\n"
                                     "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                     "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n") +
                          kFuentes +
                          "xref\n0 12\n"
                          "0000000000 65535 f \n"
                          "0000000030 00000 n \n"
                          "0000000079 00000 n \n"
                          "0000000131 00000 n \n"
                          "0000000228 00000 n \n"
                          "0000000330 00000 n \n"
                          "0000000435 00000 n \n"
                          "0000000544 00000 n \n"
                          "0000000639 00000 n \n"
                          "0000000739 00000 n \n"
                          "0000000842 00000 n \n"
                          "0000000950 00000 n \n"
                          "trailer << /Size 12 /Root 1 0 R >>\nstartxref\n1053\n%%EOF";

// One A4 page: a text with an accent, brackets and a backslash at (10, 20); a red dotted line of
// 2 pixels at 300 dpi; a rectangle filled with (0, 128, 255) and a black pen of 1 pixel at 72 dpi;
// a picture of two pixels, red and blue.
const QByteArray kContenidoUnaPagina =
    "BT /F1 10.000 Tf 0.000 0.000 0.000 rg 28.346 776.997 Td (A\\361o \\(1\\)\\\\) Tj ET\r\n"
    "[1 2] 0 d\r\n"
    "q 1.000 0.000 0.000 RG 0.480 w 28.346 756.850 m 566.929 756.850 l S Q\r\n"
    "[] 0 d\r\n"
    "q 0.000 0.000 0.000 RG 0.000 0.502 1.000 rg 1.000 w 28.346 700.157 141.732 28.346 re B Q\r\n"
    "q 56.693 0 0 28.346 28.346 643.465 cm /Im1 Do Q\r\n";

const QByteArray kUnaPagina =
    QByteArray("%PDF-1.4\n%GENELIMP vector PDF\n"
               "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
               "2 0 obj\n<< /Type /Pages /Kids [14 0 R ] /Count 1 >>\nendobj\n") +
    kFuentes +
    "12 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
    "/BitsPerComponent 8 /Length 6 >>\nstream\n" +
    QByteArray("\xff\x00\x00\x00\x00\xff", 6) +
    "\nendstream\nendobj\n"
    "13 0 obj\n<< /Length 309 >>\nstream\n" +
    kContenidoUnaPagina +
    "endstream\nendobj\n"
    "14 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.890] /Resources << /Font "
    "11 0 R /XObject << /Im1 12 0 R  >> >> /Contents 13 0 R >>\nendobj\n"
    "xref\n0 15\n"
    "0000000000 65535 f \n"
    "0000000030 00000 n \n"
    "0000000079 00000 n \n"
    "0000000138 00000 n \n"
    "0000000235 00000 n \n"
    "0000000337 00000 n \n"
    "0000000442 00000 n \n"
    "0000000551 00000 n \n"
    "0000000646 00000 n \n"
    "0000000746 00000 n \n"
    "0000000849 00000 n \n"
    "0000000957 00000 n \n"
    "0000001060 00000 n \n"
    "0000001209 00000 n \n"
    "0000001569 00000 n \n"
    "trailer << /Size 15 /Root 1 0 R >>\nstartxref\n1724\n%%EOF";

QImage dosPixeles()
{
    QImage imagen(2, 1, QImage::Format_RGB32);
    imagen.setPixel(0, 0, qRgb(255, 0, 0));
    imagen.setPixel(1, 0, qRgb(0, 0, 255));
    return imagen;
}

void dibujarUnaPagina(TPdfVectorialWriter &Escritor)
{
    Escritor.BeginPage(210, 297);
    Escritor.DrawText(10, 20, QStringLiteral("Año (1)\\"));
    Escritor.DrawLine(10, 30, 200, 30, 2, 300, kRojo, PenStyle::Dotted);
    Escritor.DrawRect(10, 40, 60, 50, 3, 3, 1, 72, kNegro, PenStyle::Solid, QColor(0, 128, 255),
                      BrushStyle::Solid);
    Escritor.DrawGraphic(10, 60, 30, 70, dosPixeles());
}

TEST(PdfVectorialWriter, SinPaginasGuardaElEsqueleto)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    // Drawing without a page does nothing.
    escritor.DrawText(10, 10, QStringLiteral("nada"));
    escritor.DrawLine(0, 0, 10, 10, 1, 150, kNegro, PenStyle::Solid);
    escritor.DrawGraphic(0, 0, 10, 10, dosPixeles());
    EXPECT_EQ(escritor.PageCount(), 0);
    EXPECT_EQ(guardar(escritor, carpeta), kVacio);
}

TEST(PdfVectorialWriter, UnaPaginaA4ByteAByte)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    dibujarUnaPagina(escritor);
    EXPECT_EQ(escritor.PageCount(), 1);
    EXPECT_EQ(guardar(escritor, carpeta), kUnaPagina);
}

// Puts the C library in Spanish (decimal comma) for as long as it lives: the machine's es_ES
// locale, or one compiled by localedef into a folder of its own where the machine has none.
class LocaleEspanol
{
public:
    LocaleEspanol()
        : m_anterior(std::setlocale(LC_ALL, nullptr))
        , m_locpath(qgetenv("LOCPATH"))
    {
        if (std::setlocale(LC_ALL, "es_ES.UTF-8"))
            return;
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("es_ES"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), m_carpeta.filePath("es_ES.UTF-8")});
        qputenv("LOCPATH", QFile::encodeName(m_carpeta.path()));
        std::setlocale(LC_ALL, "es_ES.UTF-8");
    }
    ~LocaleEspanol()
    {
        std::setlocale(LC_ALL, m_anterior.c_str());
        if (m_locpath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", m_locpath);
    }

private:
    QTemporaryDir m_carpeta;
    std::string m_anterior;
    QByteArray m_locpath;
};

TEST(PdfVectorialWriter, LaConfiguracionRegionalNoCambiaLosBytes)
{
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QByteArray pdf;
    QString coma;
    {
        LocaleEspanol espanol;
        char texto[16];
        std::snprintf(texto, sizeof texto, "%.1f", 0.5);
        coma = QString::fromLatin1(texto);
        QTemporaryDir carpeta;
        TPdfVectorialWriter escritor;
        dibujarUnaPagina(escritor);
        pdf = guardar(escritor, carpeta);
    }
    QLocale::setDefault(anterior);
    ASSERT_EQ(coma, QStringLiteral("0,5")) << "el C no usa la coma decimal";
    EXPECT_EQ(pdf, kUnaPagina);
}

TEST(PdfVectorialWriter, GuardarOtraVezDaLosMismosBytesYSigueLaPagina)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    dibujarUnaPagina(escritor);
    EXPECT_EQ(guardar(escritor, carpeta, QStringLiteral("a.pdf")), kUnaPagina);
    EXPECT_EQ(guardar(escritor, carpeta, QStringLiteral("b.pdf")), kUnaPagina);

    // The current page stays open after a save: what is drawn next lands on it.
    escritor.DrawText(10, 100, QStringLiteral("después"));
    escritor.BeginPage(100, 50);
    const QByteArray pdf = guardar(escritor, carpeta, QStringLiteral("a.pdf"));
    EXPECT_EQ(escritor.PageCount(), 2);
    EXPECT_TRUE(contenido(pdf, 13).endsWith("(despu\\351s) Tj ET\r\n"))
        << contenido(pdf, 13).data();
    EXPECT_TRUE(referenciasCorrectas(pdf));
    EXPECT_TRUE(pdf.contains("/Kids [14 0 R 16 0 R ] /Count 2"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 283.465 141.732]"));

    escritor.Clear();
    EXPECT_EQ(escritor.PageCount(), 0);
    EXPECT_EQ(guardar(escritor, carpeta), kVacio);
}

// One drawing call on a fresh page of 100 x 200 mm (566.929 points high) and the content stream
// it leaves. Every case starts from the default font: Helvetica, 10 points, black.
struct CasoContenido
{
    const char *nombre;
    std::function<void(TPdfVectorialWriter &)> dibujar;
    QByteArray esperado;
};

class ContenidoDePagina : public ::testing::TestWithParam<CasoContenido>
{
};

TEST_P(ContenidoDePagina, EscribeLaLineaEsperada)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(100, 200);
    GetParam().dibujar(escritor);
    EXPECT_EQ(contenido(guardar(escritor, carpeta), 12), GetParam().esperado);
}

const QString kCourier = QStringLiteral("Courier New");

INSTANTIATE_TEST_SUITE_P(
    Casos, ContenidoDePagina,
    ::testing::Values(
        CasoContenido{"TextoVacio", [](auto &e) { e.DrawText(10, 10, QString()); }, ""},
        CasoContenido{"EscapesDeTexto",
                      [](auto &e) { e.DrawText(0, 0, QStringLiteral("(a)\\ ñ\n€ü\x7f~")); },
                      "BT /F1 10.000 Tf 0.000 0.000 0.000 rg 0.000 558.729 Td "
                      "(\\(a\\)\\\\ \\361\\012\\200\\374\\177~) Tj ET\r\n"},
        // Outside code page 1252: two-byte codes in the face embedded for the setting (E1,
        // Liberation Sans), numbered in the order of first use, and a character it lacks from
        // the Chinese fallback (E3; E2 is DejaVu Sans), continuing on the same line.
        CasoContenido{"FueraDe1252EnLaCaraIncrustada",
                      [](auto &e) { e.DrawText(0, 0, QStringLiteral("ΩΩa\t日")); },
                      QByteArrayLiteral("BT 0.000 0.000 0.000 rg 0.000 558.729 Td /E1 10.000 Tf "
                                        "(\0\1\0\1\0\2\0\3) Tj /E3 10.000 Tf (\0\1) Tj "
                                        "ET\r\n")},
        // A face without a standard twin is embedded even for plain text.
        CasoContenido{"CaraSinGemelaEstandar",
                      [](auto &e) {
                          e.SetFont(QStringLiteral("DejaVu Sans"), 9.5, kRojo, false, false);
                          e.DrawText(0, 0, QStringLiteral("aba"));
                      },
                      QByteArrayLiteral("BT 1.000 0.000 0.000 rg 0.000 559.139 Td /E1 9.500 Tf "
                                        "(\0\1\0\2\0\1) Tj ET\r\n")},
        CasoContenido{"SetFontVacioConservaNombreYTamano",
                      [](auto &e) {
                          e.SetFont(kCourier, 12, kNegro, false, false);
                          e.SetFont(QString(), 0, kRojo, false, true);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F7 12.000 Tf 1.000 0.000 0.000 rg 0.000 557.089 Td (x) Tj ET\r\n"},
        CasoContenido{"CourierNegritaEnCualquierCaja",
                      [](auto &e) {
                          e.SetFont(QStringLiteral("cOuRiEr"), 8, kNegro, true, false);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F6 8.000 Tf 0.000 0.000 0.000 rg 0.000 560.369 Td (x) Tj ET\r\n"},
        CasoContenido{"CourierSinEstilo",
                      [](auto &e) {
                          e.SetFont(kCourier, 10, kNegro, false, false);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F5 10.000 Tf 0.000 0.000 0.000 rg 0.000 558.729 Td (x) Tj ET\r\n"},
        CasoContenido{"CourierNegritaCursiva",
                      [](auto &e) {
                          e.SetFont(kCourier, 10, kNegro, true, true);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F8 10.000 Tf 0.000 0.000 0.000 rg 0.000 558.729 Td (x) Tj ET\r\n"},
        CasoContenido{"OtraFuenteCursiva",
                      [](auto &e) {
                          e.SetFont(QStringLiteral("Arial"), 10, kNegro, false, true);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F3 10.000 Tf 0.000 0.000 0.000 rg 0.000 558.729 Td (x) Tj ET\r\n"},
        CasoContenido{"OtraFuenteNegritaCursiva",
                      [](auto &e) {
                          e.SetFont(QStringLiteral("Arial"), 10, kNegro, true, true);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F4 10.000 Tf 0.000 0.000 0.000 rg 0.000 558.729 Td (x) Tj ET\r\n"},
        CasoContenido{"OtraFuenteNegrita",
                      [](auto &e) {
                          e.SetFont(QStringLiteral("Arial"), 10, kNegro, true, false);
                          e.DrawText(0, 0, QStringLiteral("x"));
                      },
                      "BT /F2 10.000 Tf 0.000 0.000 0.000 rg 0.000 558.729 Td (x) Tj ET\r\n"},
        CasoContenido{"LineaSinAnchoNiResolucion",
                      [](auto &e) { e.DrawLine(0, 0, 10, 0, 0, 0, kNegro, PenStyle::Solid); },
                      "[] 0 d\r\n"
                      "q 0.000 0.000 0.000 RG 0.480 w 0.000 566.929 m 28.346 566.929 l S Q\r\n"},
        CasoContenido{"LineaNegativaYCoordenadasNegativas",
                      [](auto &e) { e.DrawLine(-1, 0, 0, 0, -3, -1, kNegro, PenStyle::Solid); },
                      "[] 0 d\r\n"
                      "q 0.000 0.000 0.000 RG 0.480 w -2.835 566.929 m 0.000 566.929 l S Q\r\n"},
        CasoContenido{"LineaSinPluma",
                      [](auto &e) { e.DrawLine(0, 0, 10, 10, 1, 150, kNegro, PenStyle::Clear); },
                      ""},
        CasoContenido{"RectanguloSinPlumaRelleno",
                      [](auto &e) {
                          e.DrawRect(0, 0, 10, 10, 0, 0, 1, 150, kNegro, PenStyle::Clear, kRojo,
                                     BrushStyle::Solid);
                      },
                      "[] 0 d\r\n"
                      "q 0.000 0.000 0.000 RG 1.000 0.000 0.000 rg 0.480 w 0.000 538.583 "
                      "28.346 28.346 re f Q\r\n"},
        CasoContenido{"RectanguloConPlumaSinRelleno",
                      [](auto &e) {
                          e.DrawRect(0, 0, 10, 10, 0, 0, 1, 150, kNegro, PenStyle::Dotted, kRojo,
                                     BrushStyle::Clear);
                      },
                      "[1 2] 0 d\r\n"
                      "q 0.000 0.000 0.000 RG 1.000 0.000 0.000 rg 0.480 w 0.000 538.583 "
                      "28.346 28.346 re S Q\r\n"},
        CasoContenido{"RectanguloConPlumaYRelleno",
                      [](auto &e) {
                          e.DrawRect(0, 0, 10, 10, 2, 2, 1, 150, kNegro, PenStyle::Solid, kRojo,
                                     BrushStyle::Solid);
                      },
                      "[] 0 d\r\n"
                      "q 0.000 0.000 0.000 RG 1.000 0.000 0.000 rg 0.480 w 0.000 538.583 "
                      "28.346 28.346 re B Q\r\n"},
        CasoContenido{"RectanguloInvisible",
                      [](auto &e) {
                          e.DrawRect(0, 0, 10, 10, 0, 0, 1, 150, kNegro, PenStyle::Clear, kRojo,
                                     BrushStyle::Clear);
                      },
                      ""},
        CasoContenido{"ImagenVacia", [](auto &e) { e.DrawGraphic(0, 0, 10, 10, QImage()); }, ""}),
    [](const auto &Info) { return std::string(Info.param.nombre); });

// Numbers a reader takes: three decimals, no sign on a zero, and "0.000" for what is no number or
// lies past the range of a reader's real (a coordinate of 1e50 made a file no reader parses).
TEST(PdfSintaxis, NumerosQueUnLectorToma)
{
    const struct
    {
        double valor;
        const char *escrito;
    } casos[] = {
        {28.3464567, "28.346"},
        {-1, "-1.000"},
        {-0.0004, "0.000"},
        {-0.0, "0.000"},
        {3e38, "300000000000000012135895401846682943488.000"},
        {-3e38, "-300000000000000012135895401846682943488.000"},
        {3.5e38, "0.000"},
        {-1e50, "0.000"},
        {1e300, "0.000"},
        {std::numeric_limits<double>::quiet_NaN(), "0.000"},
        {std::numeric_limits<double>::infinity(), "0.000"},
        {-std::numeric_limits<double>::infinity(), "0.000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(plat::pdf::Numero(c.valor), QByteArray(c.escrito)) << c.valor;

    // A text drawn far out of the page stays a file whose numbers parse.
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(100, 200);
    escritor.DrawText(1e50, -1e45, QStringLiteral("x"));
    const QByteArray pdf = guardar(escritor, carpeta);
    EXPECT_TRUE(pdf.contains(" 0.000 0.000 Td (x) Tj ET\r\n")) << pdf.toStdString();
    EXPECT_TRUE(referenciasCorrectas(pdf));
}

TEST(PdfVectorialWriter, LasImagenesSeNumeranPorPagina)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    escritor.DrawGraphic(0, 0, 10, 10, dosPixeles());
    escritor.DrawGraphic(10, 0, 20, 10, dosPixeles());
    escritor.BeginPage(210, 297);
    // Transparent pixels are painted on white.
    QImage transparente(1, 1, QImage::Format_ARGB32);
    transparente.fill(Qt::transparent);
    escritor.DrawGraphic(0, 0, 10, 10, transparente);
    const QByteArray pdf = guardar(escritor, carpeta);

    EXPECT_TRUE(contenido(pdf, 14).contains(" cm /Im1 Do Q\r\nq ")) << contenido(pdf, 14).data();
    EXPECT_TRUE(contenido(pdf, 14).endsWith(" cm /Im2 Do Q\r\n"));
    EXPECT_TRUE(contenido(pdf, 17).endsWith(" cm /Im1 Do Q\r\n")) << contenido(pdf, 17).data();
    EXPECT_TRUE(pdf.contains("15 0 obj\n<< /Type /Page "));
    EXPECT_TRUE(pdf.contains("/XObject << /Im1 12 0 R /Im2 13 0 R  >> >> /Contents 14 0 R >>"));
    EXPECT_TRUE(pdf.contains("/XObject << /Im1 16 0 R  >> >> /Contents 17 0 R >>"));
    EXPECT_TRUE(pdf.contains("/Kids [15 0 R 18 0 R ] /Count 2"));
    EXPECT_TRUE(pdf.contains("/Length 3 >>\nstream\n\xff\xff\xff\nendstream"));
    EXPECT_TRUE(pdf.contains("trailer << /Size 19 /Root 1 0 R >>"));
    EXPECT_TRUE(referenciasCorrectas(pdf));
}

// The embedded fonts are written after the pages at every save, from the glyphs used so far: a
// second save gives the same bytes, a page drawn after it extends the subsets, and Clear forgets
// them with the pages.
TEST(PdfVectorialWriter, LasFuentesIncrustadasSeEscribenEnCadaGuardado)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    escritor.DrawText(10, 10, QStringLiteral("Ωμέγα"));
    const QByteArray primero = guardar(escritor, carpeta, QStringLiteral("a.pdf"));
    EXPECT_EQ(guardar(escritor, carpeta, QStringLiteral("b.pdf")), primero);
    EXPECT_TRUE(referenciasCorrectas(primero));
    // The page's content and page objects, 12 and 13, then the five objects of Liberation Sans
    // from 14 on.
    EXPECT_TRUE(primero.contains("11 0 obj\n<< /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R "
                                 "/F6 8 0 R /F7 9 0 R /F8 10 0 R /E1 14 0 R >>"));
    EXPECT_TRUE(primero.contains("14 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont "
                                 "/AAAAAA+LiberationSans /Encoding /Identity-H /DescendantFonts "
                                 "[15 0 R] /ToUnicode 18 0 R >>"));
    EXPECT_TRUE(primero.contains("/CIDToGIDMap /Identity /W [0 [")) << primero.data();
    EXPECT_TRUE(primero.contains("5 beginbfchar\n<0001> <03A9>\n<0002> <03BC>\n<0003> "
                                 "<03AD>\n<0004> <03B3>\n<0005> <03B1>\nendbfchar"))
        << primero.data();
    EXPECT_TRUE(primero.contains("trailer << /Size 19 /Root 1 0 R >>"));

    escritor.BeginPage(210, 297);
    escritor.DrawText(10, 10, QStringLiteral("Ωβ"));
    const QByteArray segundo = guardar(escritor, carpeta, QStringLiteral("a.pdf"));
    EXPECT_TRUE(referenciasCorrectas(segundo));
    // "έ" is a composite of two glyphs, which took the codes 6 and 7 at the first save.
    EXPECT_TRUE(segundo.contains("<0005> <03B1>\n<0008> <03B2>\nendbfchar"));
    EXPECT_TRUE(contenido(segundo, 14).contains(QByteArrayLiteral("/E1 10.000 Tf (\0\1\0\10) Tj")));

    escritor.Clear();
    escritor.BeginPage(210, 297);
    escritor.DrawText(10, 10, QStringLiteral("β"));
    const QByteArray tercero = guardar(escritor, carpeta, QStringLiteral("a.pdf"));
    EXPECT_TRUE(referenciasCorrectas(tercero));
    EXPECT_TRUE(tercero.contains("1 beginbfchar\n<0001> <03B2>\nendbfchar"));
    EXPECT_TRUE(contenido(tercero, 12).contains(QByteArrayLiteral("/E1 10.000 Tf (\0\1) Tj")));
}

// The face that fontconfig offers for a standard name is checked: with ghostscript's fonts (the
// extended test set) "Helvetica" resolves to Nimbus Sans, a CFF face that cannot be embedded,
// and the text the standard font cannot carry goes to Liberation Sans, the TrueType face of the
// same metrics, as on a machine without them; the text that it can carry keeps the standard
// font.
TEST(PdfVectorialWriter, UnNombreEstandarSinCaraIncrustableTomaSuGemelaTrueType)
{
    QFont pedida(QStringLiteral("Helvetica"));
    pedida.setPixelSize(100);
    const QString resuelta = QRawFont::fromFont(pedida).familyName();
    if (qEnvironmentVariable("DUVUROV_TEST_FUENTES") == QLatin1String("amplio"))
        ASSERT_EQ(resuelta, QStringLiteral("Nimbus Sans")) << "el caso no se ejercita";
    else
        ASSERT_EQ(resuelta, QStringLiteral("Liberation Sans"));

    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(100, 200);
    escritor.SetFont(QStringLiteral("Helvetica"), 10, kNegro, true, false);
    escritor.DrawText(0, 0, QStringLiteral("Año"));
    escritor.DrawText(0, 10, QStringLiteral("Ω"));
    const QByteArray pdf = guardar(escritor, carpeta);
    EXPECT_TRUE(pdf.contains("/BaseFont /AAAAAA+LiberationSans-Bold ")) << pdf.data();
    EXPECT_TRUE(contenido(pdf, 12).startsWith("BT /F2 10.000 Tf")) << contenido(pdf, 12).data();
    EXPECT_TRUE(contenido(pdf, 12).contains("/E1 10.000 Tf (\0\1) Tj"))
        << contenido(pdf, 12).data();
    EXPECT_TRUE(referenciasCorrectas(pdf));
}

// The codes' bytes that a literal string cannot hold as they are: a carriage return (13) and the
// brackets and backslash (40, 41, 92) are escaped, every other byte, a line feed included, goes
// as it is.
TEST(PdfVectorialWriter, LosCodigosSeEscapanEnLaCadena)
{
    QString texto;
    for (int i = 0; i < 100; ++i)
        texto += QChar(char16_t(0x4E00 + i)); // a hundred distinct characters: codes 1 to 100
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(100, 200);
    escritor.DrawText(0, 0, texto);
    QByteArray esperado = "BT 0.000 0.000 0.000 rg 0.000 558.729 Td /E3 10.000 Tf (";
    for (int codigo = 1; codigo <= 100; ++codigo) {
        esperado += '\0';
        if (codigo == 13)
            esperado += "\\r";
        else if (codigo == 40 || codigo == 41 || codigo == 92)
            esperado += '\\' + QByteArray(1, char(codigo));
        else
            esperado += char(codigo);
    }
    esperado += ") Tj ET\r\n";
    EXPECT_EQ(contenido(guardar(escritor, carpeta), 12), esperado);
}

// The files this process holds open inside Carpeta, as /proc/self/fd links to them (a file
// without a name reads "Carpeta/#inode (deleted)").
QStringList abiertosEn(const QString &Carpeta)
{
    QStringList enlaces;
    for (int fd = 0; fd < 1024; ++fd) {
        const QByteArray enlace = "/proc/self/fd/" + QByteArray::number(fd);
        char destino[4096];
        const ssize_t n = ::readlink(enlace.constData(), destino, sizeof destino);
        if (n > 0 && QString::fromUtf8(destino, n).startsWith(Carpeta + QLatin1Char('/')))
            enlaces << QString::fromLatin1(enlace);
    }
    return enlaces;
}

TEST(PdfVectorialWriter, LasPaginasTerminadasVanAUnArchivoPrivado)
{
    QTemporaryDir temporal;
    const QByteArray anterior = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    {
        TPdfVectorialWriter escritor;
        escritor.BeginPage(210, 297);
        escritor.DrawText(10, 10, QStringLiteral("uno"));
        escritor.BeginPage(210, 297);
        // The spool has no name others could open, where the system allows it, and only its
        // owner may read or write it.
        const QStringList spool = abiertosEn(temporal.path());
        ASSERT_EQ(spool.size(), 1);
        EXPECT_EQ(QFileInfo(spool[0]).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        EXPECT_TRUE(QDir(temporal.path()).isEmpty());
        QTemporaryDir destino;
        guardar(escritor, destino); // the save empties the spool's buffer
        EXPECT_TRUE(leer(spool[0]).contains("(uno) Tj ET"));
        escritor.Clear();
        EXPECT_TRUE(abiertosEn(temporal.path()).isEmpty());
    }
    if (anterior.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", anterior);
}

TEST(PdfVectorialWriter, UnaCarpetaQueNoSePuedeEscribirNoDejaArchivo)
{
    QTemporaryDir carpeta;
    QFile ocupado(carpeta.filePath(QStringLiteral("archivo")));
    ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
    ocupado.close();
    TPdfVectorialWriter escritor;
    dibujarUnaPagina(escritor);
    for (const QString &ruta : {carpeta.filePath(QStringLiteral("no/existe/doc.pdf")),
                                carpeta.filePath(QStringLiteral("archivo/doc.pdf"))}) {
        SCOPED_TRACE(ruta.toStdString());
        try {
            escritor.SaveToFile(ruta);
            ADD_FAILURE() << "se esperaba un error";
        } catch (const plat::Error &e) {
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("No se puede crear el archivo PDF %1: ")
                                           .arg(QDir::toNativeSeparators(ruta))))
                << e.what();
        }
    }
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("archivo")});
    // The pages are still there.
    EXPECT_EQ(escritor.PageCount(), 1);
    EXPECT_EQ(guardar(escritor, carpeta), kUnaPagina);
}

// While it lives, the process may not write files longer than Bytes (a full disk, as far as
// the writer can tell).
class LimiteTamanoArchivo
{
public:
    explicit LimiteTamanoArchivo(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_anterior);
        m_senal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_anterior;
        limite.rlim_cur = Bytes;
        m_puesto = setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~LimiteTamanoArchivo()
    {
        setrlimit(RLIMIT_FSIZE, &m_anterior);
        std::signal(SIGXFSZ, m_senal);
    }
    bool puesto() const { return m_puesto; }

private:
    rlimit m_anterior{};
    void (*m_senal)(int) = nullptr;
    bool m_puesto = false;
};

// A write that fails half way leaves the previous document as it was and no partial file beside
// it.
TEST(PdfVectorialWriter, UnFalloDeEscrituraConservaElArchivoAnterior)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("doc.pdf"));
    QFile previo(ruta);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.write("documento anterior");
    previo.close();

    TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    QImage grande(200, 200, QImage::Format_RGB32); // 120,000 bytes of image data
    grande.fill(Qt::gray);
    escritor.DrawGraphic(0, 0, 100, 100, grande);

    QString mensaje;
    {
        LimiteTamanoArchivo limite(64 * 1024);
        ASSERT_TRUE(limite.puesto());
        try {
            escritor.SaveToFile(ruta);
        } catch (const plat::Error &e) {
            mensaje = e.message();
        }
    }
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("No se puede escribir el archivo PDF %1: ")
                                       .arg(QDir::toNativeSeparators(ruta))))
        << mensaje.toStdString();
    EXPECT_TRUE(leer(ruta) == "documento anterior") << leer(ruta).size();
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{"doc.pdf"});
    // With the limit lifted the same pages save.
    escritor.SaveToFile(ruta);
    EXPECT_TRUE(leer(ruta).contains("/Kids [14 0 R ] /Count 1"));
}

// A page that cannot be spooled is reported and stays current; the pages before it are kept.
TEST(PdfVectorialWriter, UnFalloDelArchivoTemporalNoEstropeaLasPaginas)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    QImage grande(200, 200, QImage::Format_RGB32);
    grande.fill(Qt::gray);
    escritor.DrawGraphic(0, 0, 100, 100, grande); // the spool now holds 120,000 bytes
    escritor.DrawText(10, 10, QStringLiteral("uno"));
    QString mensaje;
    {
        LimiteTamanoArchivo limite(64 * 1024);
        ASSERT_TRUE(limite.puesto());
        try {
            escritor.BeginPage(210, 297);
        } catch (const plat::Error &e) {
            mensaje = e.message();
        }
    }
    EXPECT_TRUE(mensaje.startsWith(
        QStringLiteral("No se puede escribir el archivo temporal de las páginas del PDF: ")))
        << mensaje.toStdString();
    EXPECT_EQ(escritor.PageCount(), 1);
    escritor.BeginPage(210, 297);
    escritor.DrawText(10, 10, QStringLiteral("dos"));
    const QByteArray pdf = guardar(escritor, carpeta);
    EXPECT_TRUE(referenciasCorrectas(pdf));
    EXPECT_TRUE(pdf.contains("/Kids [14 0 R 16 0 R ] /Count 2"));
    EXPECT_TRUE(contenido(pdf, 13).endsWith("(uno) Tj ET\r\n"));
    EXPECT_TRUE(contenido(pdf, 15).endsWith("(dos) Tj ET\r\n"));
}

TEST(Cp1252, CaracteresDeLaPaginaDeCodigos)
{
    EXPECT_EQ(plat::TextoAAnsi(QStringLiteral("Línea ñ Ñ €")),
              QByteArray("L\xednea \xf1 \xd1 \x80"));
    EXPECT_EQ(plat::TextoAAnsi(QStringLiteral("“Š”—™")), QByteArray("\x93\x8a\x94\x97\x99"));
    // Outside the code page: one "?" a character, a pair of surrogates included.
    EXPECT_EQ(plat::TextoAAnsi(QStringLiteral("日€") + QString::fromUcs4(U"\U0001F600") + "x"),
              QByteArray("?\x80?x"));
}

} // namespace
