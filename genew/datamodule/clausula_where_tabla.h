#pragma once

#include <QString>

// The WHERE clause of the from/to ranges a user enters for the columns of a table.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosClausulaWhere
{
public:
    // The WHERE clause of the ranges the user enters for the columns of NombreTabla ("TABLA" or
    // "TABLA AS alias") in the from/to selection (SeleccionDesdeHasta); "Cancelar" when he
    // cancels; empty when no range is filled in. ValoresDesdeHasta holds one line per column,
    // "from|to", given and returned (an empty text is one empty range per column); with the
    // option "FormatoINI" lines "Column=from|to" for the columns with a range only.
    // InstruccionesCampos: lines "Column=instruction" appended to that column's definition for
    // the dialog (a connection table, for instance). "SinInterfaz" takes the ranges without a
    // dialog; "CamposCualificados" writes the columns as table.column (alias.column with an
    // alias). Each bound becomes " >= " or " <= " a literal: texts and dates quoted with their
    // quotes doubled, numbers checked; a memo column is compared as CAST(column AS
    // VARCHAR(8000)). A table or alias that is not a plain name gives the empty clause.
    static QString GetClausulaWHERETabla(const QString &NombreTabla, QString &ValoresDesdeHasta,
                                         const QString &InstruccionesCampos = QString(),
                                         const QString &Opciones = QString());
};
