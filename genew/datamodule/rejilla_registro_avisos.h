#pragma once

#include <QString>

class TOKTDBGrid;

// Columns added to a grid by text, a record given as text copied into another table, and a
// notice of a text shown to the user.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosRejillaAvisos
{
public:
    // Adds a column per line "text key,field,width" of ParametrosColumnas: its title the key in
    // the user's language, its width the number (the default width when it is none); then hides
    // every column whose field is hidden from the signed-on user.
    static void AgregarColumnasDBGrid(const QString &ParametrosColumnas, TOKTDBGrid &DBGrid);
    // Inserts a copy of the record Origen (a first line not read, then "name=value" lines, line
    // breaks in values as "·") into the table named by Destino's first line; Destino's further
    // "name=value" lines replace values of Origen. Only the table's own columns are copied and
    // an empty value leaves its column to its default. Values are bound; the table must be a
    // plain (or qualified) name of an existing table. The answer is the statement runner's
    // text (empty when the row went in; "Error. ..." otherwise); empty when nothing was run.
    static QString DuplicarRegistro(const QString &Origen, const QString &Destino);
    // Shows the notice of kind Tipo in TextoAviso (ExtraerAviso) in the detail viewer, titled
    // Tipo without a final ":"; nothing when there is no such notice.
    static void MostrarAviso(const QString &Tipo, const QString &TextoAviso);
};
