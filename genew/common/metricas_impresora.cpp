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

// The device's minimum margins, in points.
QMarginsF margenesMinimos(const QPrinter &Impresora)
{
    QPageLayout diseno = Impresora.pageLayout();
    diseno.setUnits(QPageLayout::Point);
    return diseno.minimumMargins();
}

int puntosAPixels(double Puntos, int Resolucion)
{
    return int(std::lround(Puntos * Resolucion / 72.0));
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
    return metricas_impresora::puntosAPixels(metricas_impresora::margenesMinimos(Impresora).left(),
                                             Impresora.logicalDpiX());
}

int MargenFisicoImpresoraY(const QPrinter &Impresora)
{
    return metricas_impresora::puntosAPixels(metricas_impresora::margenesMinimos(Impresora).top(),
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
