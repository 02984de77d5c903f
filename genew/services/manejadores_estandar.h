#pragma once

#include "datamodule/herramientas_manejadores.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace plat {
class DataSet;
} // namespace plat

// The page-header band of a listing, as the listing form keeps it between pages: the restrictions
// memo and the band's labels with their design tops. TfGENEINIC::PageHeaderBeforePrint moves
// them for the page about to print. Heights and tops are pixels at the design's scale.
struct CabeceraListado
{
    // Kept by the listing form.
    QString MemoRestricciones;            // the restrictions text (may be empty)
    int AlturaDisenoBanda = 0;            // the band's height as designed
    QStringList TopsDisenoEtiquetas;      // lines "label name=design top"
    bool Apaisado = false;                // the report page is landscape
    bool RestriccionesPendientes = false; // the restrictions are still to print (first page)

    // What the band prints with: the memo enabled and its height, the band's height and the
    // labels' tops as lines "label name=top", in the order of TopsDisenoEtiquetas.
    bool MemoHabilitado = false;
    int AlturaMemo = 0;
    int AlturaBanda = 0;
    QStringList TopsEtiquetas;
};
