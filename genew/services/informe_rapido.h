#pragma once

#include "common/colores_fuentes.h"

#include <QImage>
#include <QList>
#include <QString>

// A report's printable elements as the company's report look works on them: a small model of its
// own, since the reports of this system are drawn by the listing printer and keep no tree of band
// and label objects. A report is the page's left margin and its elements in order; an element
// belongs to a band by that band's index in the list (or to none).
//
// TfGENEINIC::AplicarParametrosQuickReport applies the company's look (PARAGENE) to it, and
// TfGENEINIC::AsignarLogoEmpresa puts the company logo into one of its images.

enum class ClaseElementoInforme {
    Banda,            // a band
    BandaHija,        // a child band
    SubDetalle,       // a sub-detail band
    Etiqueta,         // a text label
    EtiquetaDerivada, // a label of a class made from the text label (a data text, ...)
    Memo,             // a multi-line text
    Expresion,        // an evaluated expression
    DatoSistema,      // a system value (page number, date, ...)
    Forma,            // a drawn shape
    Imagen            // a picture
};

struct ElementoInforme
{
    QString Nombre;
    ClaseElementoInforme Clase = ClaseElementoInforme::Etiqueta;
    int Banda = -1; // the index of the band it lies on; -1 for none
    int Izquierda = 0;
    int Ancho = 0;
    int Alto = 0;
    ValorColor Color = 0xFFFFFF; // the background (the band's colour for a band)
    bool Transparente = false;
    bool Marco = false; // framed on all four sides
    QString FuenteNombre;
    int FuenteTamano = 8;
    ValorColor FuenteColor = 0;
    ValorColor ColorLapiz = 0; // a shape's pen
    QImage Imagen;             // a picture's image
    bool Estirar = true;       // a picture stretches its image over the element

    bool EsBanda() const
    {
        return Clase == ClaseElementoInforme::Banda || Clase == ClaseElementoInforme::BandaHija ||
               Clase == ClaseElementoInforme::SubDetalle;
    }
    bool EsEtiqueta() const
    {
        return Clase == ClaseElementoInforme::Etiqueta ||
               Clase == ClaseElementoInforme::EtiquetaDerivada;
    }
};

struct InformeRapido
{
    int MargenIzquierdo = 0;
    QList<ElementoInforme> Elementos;

    // The first element of that name (case ignored); nullptr when none has it.
    ElementoInforme *Elemento(const QString &Nombre);
};

namespace informe_rapido {

inline constexpr ValorColor kBlanco = 0xFFFFFF;
inline constexpr ValorColor kNegro = 0;
inline constexpr ValorColor kPlata = 12632256; // the designer's default band colour

// The company's report look, as read from PARAGENE.
struct AspectoListados
{
    int MargenIzquierdoImpresora = 0;
    QString TipoCombinacionTramas; // "Standard", "Basica", "Blanco y Negro"
    double FCompresionListados = 0;
    double FCompresionTLetraListados = 0;
    QString TipoLetraListados; // a font name or "Por Defecto"
};

// Applies a look to a report: the margin, the colour scheme and the compression.
void AplicarAspecto(InformeRapido &Informe, const AspectoListados &Aspecto);

// The picture of a logo file as it is drawn: a PNG or a JPEG (with JPG) is painted on white and
// its pure red pixels become transparent; any other picture is as loaded. A null image when the
// file cannot be read.
QImage ImagenLogotipo(const QString &Path, bool ConJPEG);

} // namespace informe_rapido
