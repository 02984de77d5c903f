#pragma once

#include <QString>

// Where the structure files are and how their names reach SQL. The services form's methods that
// read and write definitions are declared in geneinic.h.
//
// A definition line holds elements separated by "/", counted from 0: table, kind ("C" column,
// "I" index, "SQL"), ordinal, column or index name ("<Primary>" for the primary key), the
// column's type name or the index's fields (separated by ";" or ","), the column's size, and
// "*" for a primary-key column. Anything after the first "|" is the line's annotation (its
// date): it is no element, and only annotated lines name their table in the table lists.

// Element Indice of a definition line, its annotation left out; empty when the line has none.
QString ElementoDefinicion(const QString &Linea, int Indice);

// The folder of the structure files: the general database's path (PathBaseDatosGeneral) when
// set, a "\" in it standing for a folder separator; otherwise "structure" in the folder of the
// program's files (CarpetaProgramaEfectiva: share/duvurov as installed and in the build tree).
QString CarpetaEstructuras();
// The main structure file: DATABASE.TXT in that folder. The special file is the same path with
// the extension ".ESP", the complementary file with ".VRT".
QString GetArchivoDATABASETXT();

// A column or index name as it is written in SQL: every "ñ" and "Ñ" becomes "_" and every "-"
// is removed ("Año" gives "A_o", "Cod-Postal" gives "CodPostal").
QString NormalizarNombreColumna(const QString &Nombre);
// The decimal type of a float column: DECIMAL(28,12) for the column "Cambio" and for columns
// whose name holds "Factor" (exchange rates and conversion factors), DECIMAL(28,8) otherwise.
QString TipoDecimalSQL(const QString &NombreColumna);
