#include "common/metricas_impresora.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A PDF printer at a chosen resolution: its dots per inch both ways, and no unprintable margin
// whatever page margins the caller sets.
TEST(MetricasImpresora, ImpresoraPDF)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    for (int resolucion : {300, 600, 1200}) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(carpeta.filePath(QStringLiteral("x.pdf")));
        impresora.setResolution(resolucion);
        impresora.setPageMargins(QMarginsF(20, 30, 20, 30), QPageLayout::Millimeter);
        EXPECT_EQ(PixelsPorPulgadaImpresoraX(impresora), resolucion);
        EXPECT_EQ(PixelsPorPulgadaImpresoraY(impresora), resolucion);
        EXPECT_EQ(MargenFisicoImpresoraX(impresora), 0);
        EXPECT_EQ(MargenFisicoImpresoraY(impresora), 0);
    }
}

// A device that cannot print near the edges: its minimum margins come back as the left and top
// offsets in dots at its resolution (inches times dots per inch, rounded), also where they are
// no whole number of points. Right and bottom differ from both, so a wrong edge shows.
TEST(MetricasImpresora, MargenesFisicosDeLaImpresora)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    struct Caso
    {
        int resolucion;
        QPageLayout::Unit unidad;
        double izquierda, arriba;
        int x, y; // dots
    } casos[] = {
        {600, QPageLayout::Millimeter, 6.35, 12.7, 150, 300}, // a quarter and a half inch
        {300, QPageLayout::Millimeter, 25.4, 4.233, 300, 50}, // one inch; 49,996 dots
        {1200, QPageLayout::Millimeter, 3.0, 5.0, 142, 236},  // 141,73 and 236,22 dots
        {600, QPageLayout::Point, 12.5, 9.0, 104, 75},        // 104,17 and 75 dots
        {72, QPageLayout::Inch, 0.5, 0.25, 36, 18},           // at 72 dpi a dot is a point
    };
    for (const Caso &c : casos) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(carpeta.filePath(QStringLiteral("x.pdf")));
        impresora.setResolution(c.resolucion);
        const QMarginsF minimos(c.izquierda, c.arriba, c.izquierda + c.arriba, 2 * c.arriba);
        const QPageLayout diseno(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                 minimos + QMarginsF(1, 1, 1, 1), c.unidad, minimos);
        ASSERT_TRUE(impresora.setPageLayout(diseno)) << c.resolucion;
        EXPECT_EQ(MargenFisicoImpresoraX(impresora), c.x) << c.resolucion << " " << c.izquierda;
        EXPECT_EQ(MargenFisicoImpresoraY(impresora), c.y) << c.resolucion << " " << c.arriba;
    }
}

// The current printer answers on any machine, with or without printers installed.
TEST(MetricasImpresora, ImpresoraActual)
{
    EXPECT_GT(PixelsPorPulgadaImpresoraX(), 0);
    EXPECT_GT(PixelsPorPulgadaImpresoraY(), 0);
    EXPECT_GE(MargenFisicoImpresoraX(), 0);
    EXPECT_GE(MargenFisicoImpresoraY(), 0);
    const QPrinter actual(QPrinter::HighResolution);
    EXPECT_EQ(PixelsPorPulgadaImpresoraX(), actual.logicalDpiX());
}
