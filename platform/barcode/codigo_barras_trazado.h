#pragma once

// One drawing pass of the linear barcode control: its settings turned into rectangles and
// texts on a destination, at the destination's resolution. No widget here: the control hands
// over a copy of its settings and applies the size that a pass on its own surface asks for.

#include "barcode/codigo_barras_destino.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

namespace plat::codigo_barras {

// The control's settings that a pass reads.
struct Ajustes
{
    TBarCodeType Tipo = TBarCodeType::Interleaved2Of5;
    QString Texto;
    bool ClearZone = true;
    bool AutoPosition = false;
    bool AutoSizing = true;
    double Magnification = 1.0;
    QColor BarColor = Qt::black;
    QColor Color = Qt::white;
    double DensidadX = 0;
    double DensidadY = 0;
    // Left, Top, Width and Height of the control, in pixels of the target.
    QRect Limites;
};

// Resolutions of a pass, in pixels per inch.
struct Resoluciones
{
    int X = 96;
    int Y = 96;
    // The screen's, against which AutoPosition and AutoSizing scale positions and sizes.
    int Pantalla = 96;
};

struct Resultado
{
    bool Valido = false;
    // Why the symbol could not be drawn (Spanish), empty when it was.
    QString Motivo;
    // On the control's own surface, the size the symbology gives the control (invalid when it
    // keeps its size).
    QSize TamanoPropio;
    // The symbol's modules from the first bar to the last, "1" bar and "0" space (see
    // TPrintBarcode::Modulos); empty when invalid.
    QString Modulos;
};

// Draws the symbol on Destino, or only measures it when Destino is null. PropioLienzo: the
// destination is the control itself (offsets 0, an outline when invalid, sizes of its own).
Resultado Trazar(const Ajustes &Ajustes, DestinoCodigoBarras *Destino,
                 const Resoluciones &Resoluciones, bool PropioLienzo);

// Rounding to the nearest integer with halves to the even neighbour, as the symbols' sizes are
// specified.
int Redondear(double Valor);

} // namespace plat::codigo_barras
