#include "metricas_impresora.h"

#include <QPageLayout>
#include <QPrinter>

#include <cmath>

namespace metricas_impresora {

// The default printer, asked afresh each time: the user may change it while the program runs.
int deLaActual(int (*medida)(const QPrinter &))
{
    const QPrinter impresora(QPrinter::HighResolution);
    return medida(impresora);
}

// Inches per unit of a page layout.
double pulgadasPorUnidad(QPageLayout::Unit Unidad)
{
    switch (Unidad) {
    case QPageLayout::Millimeter:
        return 1.0 / 25.4;
    case QPageLayout::Point:
        return 1.0 / 72.0;
    case QPageLayout::Inch:
        return 1.0;
    case QPageLayout::Pica:
        return 12.0 / 72.0;
    case QPageLayout::Didot:
        return 1.065826771 / 72.0; // in points, as Qt counts it
    case QPageLayout::Cicero:
        return 12.789921252 / 72.0; // 12 didots
    }
    return 1.0 / 72.0;
}

// The device's minimum margins, in inches. They are read in the layout's own units and
// converted here: the layout rounds to whole points when asked for points, which at high
// resolution is many dots off.
QMarginsF margenesMinimos(const QPrinter &Impresora)
{
    const QPageLayout diseno = Impresora.pageLayout();
    return diseno.minimumMargins() * pulgadasPorUnidad(diseno.units());
}

int pulgadasAPixels(double Pulgadas, int Resolucion)
{
    return int(std::lround(Pulgadas * Resolucion));
}

} // namespace metricas_impresora

int PixelsPorPulgadaImpresoraX(const QPrinter &Impresora)
{
    return Impresora.logicalDpiX();
}

int PixelsPorPulgadaImpresoraY(const QPrinter &Impresora)
{
    return Impresora.logicalDpiY();
}

int MargenFisicoImpresoraX(const QPrinter &Impresora)
{
    return metricas_impresora::pulgadasAPixels(
        metricas_impresora::margenesMinimos(Impresora).left(), Impresora.logicalDpiX());
}

int MargenFisicoImpresoraY(const QPrinter &Impresora)
{
    return metricas_impresora::pulgadasAPixels(metricas_impresora::margenesMinimos(Impresora).top(),
                                               Impresora.logicalDpiY());
}

int PixelsPorPulgadaImpresoraX()
{
    return metricas_impresora::deLaActual(&PixelsPorPulgadaImpresoraX);
}

int PixelsPorPulgadaImpresoraY()
{
    return metricas_impresora::deLaActual(&PixelsPorPulgadaImpresoraY);
}

int MargenFisicoImpresoraX()
{
    return metricas_impresora::deLaActual(&MargenFisicoImpresoraX);
}

int MargenFisicoImpresoraY()
{
    return metricas_impresora::deLaActual(&MargenFisicoImpresoraY);
}
