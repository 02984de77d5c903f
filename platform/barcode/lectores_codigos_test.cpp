// The outside readers on pages of many symbols, and on pages with no symbol at all.
#include "barcode/lectores_codigos.h"
#include "barcode/simbolos_2d.h"
#include "base/errors.h"
#include "pdf/pdf_vectorial_writer.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plat::lectores::Lector;

// Each reader lists symbols in its own order, so both sides of a comparison are sorted. Nothing is
// merged: a symbol read twice or missed still makes the lists differ.
QStringList ordenados(QStringList Textos)
{
    Textos.sort();
    return Textos;
}

// Leer throws when its program is missing, so this check tells a missing program apart from a
// wrong reading.
TEST(LectoresCodigos, CadaLectorEstaInstalado)
{
    for (const Lector lector : {Lector::Zbar, Lector::ZXing, Lector::Dmtx})
        EXPECT_TRUE(plat::lectores::Disponible(lector)) << int(lector);
}

// Twelve QR and twelve DataMatrix symbols on one page, drawn into a PDF and rasterised: every
// reader finds each symbol of the kinds it reads once.
TEST(LectoresCodigos, PaginaDeMuchosSimbolos)
{
    QStringList textosQr, textosDm;
    // The ñ takes the QR texts through the UTF-8 marked encoding, while the DataMatrix texts stay
    // within ASCII.
    for (int i = 1; i <= 12; ++i) {
        textosQr << QStringLiteral("QR %1 pieza ñ-%2").arg(i).arg(i * 7);
        textosDm << QStringLiteral("DM %1 lote-%2").arg(i).arg(i * 11);
    }
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("muchos.pdf"));
    plat::TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    // Four columns 48 mm apart and three rows 90 mm apart, with each DataMatrix 40 mm below its
    // QR. The last pair, i = 11, starts at x = 159 and y = 195 and ends at 184 and 260, inside the
    // 210 x 297 page.
    for (int i = 0; i < 12; ++i) {
        const double x = 15 + (i % 4) * 48;
        const double y = 15 + (i / 4) * 90;
        escritor.DrawGraphic(x, y, x + 25, y + 25, plat::CodificarQR(textosQr[i]));
        escritor.DrawGraphic(x, y + 40, x + 25, y + 65, plat::CodificarDataMatrix(textosDm[i]));
    }
    escritor.SaveToFile(ruta);
    const QImage pagina = plat::lectores::RasterizarPDF(ruta, 1, 150);

    EXPECT_EQ(ordenados(plat::lectores::Leer(pagina, Lector::Zbar)), ordenados(textosQr));
    EXPECT_EQ(ordenados(plat::lectores::Leer(pagina, Lector::Dmtx)), ordenados(textosDm));
    // At 150 dpi the page is about 1754 pixels high, more than one 600-pixel band, so this also
    // covers the reading by bands. A symbol seen in two overlapping bands would be listed twice if
    // it were not painted over once found.
    EXPECT_EQ(ordenados(plat::lectores::Leer(pagina, Lector::ZXing)),
              ordenados(textosQr + textosDm));
}

// Text, rules and boxes drawn into a PDF page.
QImage paginaSinSimbolos(double AnchoMm, double AltoMm, int Dpi)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("texto.pdf"));
    plat::TPdfVectorialWriter escritor;
    escritor.BeginPage(AnchoMm, AltoMm);
    escritor.SetFont(QStringLiteral("Arial"), 11, Qt::black, false, false);
    // Stops 15 mm short of the bottom: a 297 mm page gets 33 lines, a 40 mm label just one.
    for (int linea = 0; 20 + linea * 8 < AltoMm - 15; ++linea) {
        const double y = 12 + linea * 8;
        escritor.DrawText(12, y,
                          QStringLiteral("Orden %1  Artículo PZ-%2  Cantidad %3,00  ||| 1010")
                              .arg(4000 + linea)
                              .arg(linea * 13)
                              .arg(linea * 5));
        escritor.DrawLine(12, y + 6, AnchoMm - 12, y + 6, 1 + linea % 3, 300, Qt::black,
                          plat::PenStyle::Solid);
    }
    escritor.DrawRect(8, 8, AnchoMm - 8, AltoMm - 8, 0, 0, 4, 300, Qt::black, plat::PenStyle::Solid,
                      Qt::white, plat::BrushStyle::Clear);
    escritor.SaveToFile(ruta);
    // The image is loaded into memory before carpeta is destroyed and takes the PDF with it.
    return plat::lectores::RasterizarPDF(ruta, 1, Dpi);
}

// Text, rules and stripes, but no symbol: no reader reports a code. dmtxread takes minutes over
// a whole page of text, so it reads a label-sized page.
TEST(LectoresCodigos, SinSimbolosNoHayLecturas)
{
    const QImage pagina = paginaSinSimbolos(210, 297, 300);
    const QImage etiqueta = paginaSinSimbolos(100, 40, 200);
    ASSERT_FALSE(pagina.isNull());
    ASSERT_FALSE(etiqueta.isNull());
    QImage rayas(500, 240, QImage::Format_RGB32);
    rayas.fill(Qt::white);
    {
        // The inner block ends the painter before the readers use the image.
        QPainter pintor(&rayas);
        // Bars every 9 pixels whose widths repeat 3, 1, 2: at x = 20, 20 / 9 = 2 gives width 3,
        // and at x = 29 it gives 1.
        for (int x = 20; x < 480; x += 9)
            pintor.fillRect(x, 20, 1 + (x / 9) % 3, 150, Qt::black);
        pintor.drawText(20, 210, QStringLiteral("Sin códigos en esta página"));
    }
    for (const Lector lector : {Lector::Zbar, Lector::ZXing})
        EXPECT_EQ(plat::lectores::Leer(pagina, lector), QStringList()) << int(lector);
    for (const Lector lector : {Lector::Zbar, Lector::ZXing, Lector::Dmtx}) {
        EXPECT_EQ(plat::lectores::Leer(etiqueta, lector), QStringList()) << int(lector);
        EXPECT_EQ(plat::lectores::Leer(rayas, lector), QStringList()) << int(lector);
    }
}

TEST(LectoresCodigos, PaginaQueNoExisteDaUnError)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("una.pdf"));
    plat::TPdfVectorialWriter escritor;
    escritor.BeginPage(100, 100);
    escritor.SaveToFile(ruta);
    // 100 mm at 72 dpi is 283.46 pixels, and the part pixel takes a whole one.
    EXPECT_EQ(plat::lectores::RasterizarPDF(ruta, 1, 72).size(), QSize(284, 284));
    // RasterizarPDF throws both on a failing exit code and on a missing output image, so either
    // outcome satisfies these two checks.
    EXPECT_THROW(plat::lectores::RasterizarPDF(ruta, 2, 72), plat::Error);
    EXPECT_THROW(plat::lectores::RasterizarPDF(carpeta.filePath(QStringLiteral("no.pdf")), 1),
                 plat::Error);
}

} // namespace
