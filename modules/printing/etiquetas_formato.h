#pragma once

#include "diseno_impreso.h"

#include <QString>
#include <QStringList>

// Formatting tags at the start of a printed text: "<R>", "<V>", "<A>" set the colour (red, green,
// blue), "<N>", "<C>", "<S>" add a style (bold, italic, underline), "<n>" with a whole number sets
// the size in points, and "</>" ends the tags without touching the font. Blanks may stand between
// them; the tags are dropped from the text and the blanks are kept at its front.
//
// Reading stops at the first character that is no blank and no tag: a tag with no ">", a tag
// whose inside is none of the letters above and no number other than 0 (it stays in the text and
// is printed), or the text itself.

struct EtiquetasFormato
{
    // The text to print: the blanks met among the tags, then the text after the last tag.
    QString Texto;
    // The tags read, without blanks, to carry them on to the following lines of a long text.
    QString Prefijo;
    // "</>" was met: the font stays as it is.
    bool Fin = false;
    // The last colour tag's Spanish name ("Rojo"); empty when none.
    QString Color;
    // Up to three style names ("Negrita"); a fourth style tag replaces the third.
    QStringList Estilos;
    // Points of the last size tag, as a 16-bit signed value; 0 when none.
    int Size = 0;
    // The text begins with tags (Prefijo not empty, or "</>" met).
    bool TieneEtiquetas = false;
};

EtiquetasFormato LeerEtiquetasFormato(const QString &Texto);

// Sets on Fuente what the tags name: the colour, the styles (replacing the font's set), a size
// above 0. Nothing when "</>" was met.
void AplicarEtiquetas(const EtiquetasFormato &Etiquetas, FuenteImpresion &Fuente);
