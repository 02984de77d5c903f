#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace plat::sql {
struct ColumnDefinition;
}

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

// The size of a column line as its SQL type takes it: a whole number written with digits only,
// 1 to 8000 for ftString and ftAnsiString, 1 to 4000 for ftWideString, 0 (no limit) to 8000 for
// ftBlob. Nothing when the size is not one, and for the types whose SQL takes no size (0).
std::optional<int> TamanoColumnaDefinicion(const QString &Tipo, const QString &Tamano);
// Why a table's definition lines cannot make SQL, or nothing: the first name that is not a
// plain identifier (an empty one included; the columns' names, the indexes' names and their
// fields, as SQL writes them) or the first size out of its type's range. Names and sizes come
// from files, settings and the site's own user fields; none of them may add to a statement.
std::optional<QString> MotivoDefinicionNoValida(const QStringList &Lineas);
// The statements that create a table from its definition lines: the CREATE TABLE, then one
// CREATE INDEX for each index line other than the primary key; none without a column. A line
// that cannot make SQL (see MotivoDefinicionNoValida, or an unknown type) makes nothing.
QStringList SentenciasCreacionTabla(const QStringList &EstructuraTabla);
// The type name and size of a definition line for a column of the catalog ("ftString" and its
// length, "ftInteger" and "0" ...): how the lines read back from a database describe it.
std::pair<QString, QString> TipoLineaDeCatalogo(const plat::sql::ColumnDefinition &Columna);
