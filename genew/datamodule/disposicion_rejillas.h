#pragma once

#include <QString>

class TOKTDBGrid;

// The user's layout of a form's grid (order, widths and titles of its columns): kept in FILTRO
// when the user moved columns and agrees, applied when the form opens, deleted on request; and
// a grid's layout as a text, for the forms that keep it themselves.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosDisposicionRejillas
{
public:
    // The layout as a text: the font line (its height as the font holds it, negative pixels)
    // and, CR LF, "Campos=" and per column its field, width, caption, display format (numeric
    // fields) and "Visible"/"NoVisible", each followed by "$SEPARADOR$", and "|".
    static QString GetConfiguracionGrid(const TOKTDBGrid &ElGrid);
    // Rebuilds the grid's columns from such a text (the font line is not read).
    static void SetConfiguracionGrid(TOKTDBGrid &ElGrid, const QString &ConfiguracionGrid);
    // "Font=" and the font's name, size (points, or with AlturaComoFuente the negative pixel
    // height), colour name and styles, separated by "|".
    static QString LineaFuenteRejilla(const TOKTDBGrid &ElGrid, bool AlturaComoFuente);
    // "Campos=" and per column its field, ",", width, ",", caption and "|".
    static QString LineaCamposRejilla(const TOKTDBGrid &ElGrid);
};
