#include "common/metricas_impresora.h"

#include <QPageLayout>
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
