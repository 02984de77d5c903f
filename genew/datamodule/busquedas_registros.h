#pragma once

#include <QString>
#include <QVariant>

class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// The small questions asked about single records: whether a table or a record exists, where a
// record is, what some of its fields hold and what a column adds up to. Each comes in a form that
// takes a table component and a "SinTabla" form that takes a table's name.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosBusquedas
{
public:
    // A position is a text of key values separated by ";", one per field of the table's primary
    // key in key order; a field list a text of names separated by ";". Values are compared as
    // text literals. A table given by name is looked up in the database that holds it (the
    // general one for its tables, else the company's). Names placed in the statements must be
    // plain identifiers (a table may carry its database and owner); a lookup naming any other
    // answers as for a missing record. The answers are read without locks: another station may
    // change the record before the caller acts on them. A question that could not be asked is
    // no answer: the runner (or the services form, for a table that cannot be opened) says why
    // and the action ends (plat::SilentAbort); a failure of a table component's own reading
    // reaches the caller as it is.
    //
    // Whether the company's database has an object (table, view, procedure...) of that name.
    static bool ExisteTabla(const QString &NombreTabla);
    // Whether a record of the data set's table (a TOKTTable's, else the first table after FROM
    // of its statement) has the key values of Posicion.
    static bool ExisteRegistro(plat::DataSet &Tabla, const QString &Posicion);
    // The same for a table's name. A missing value stands for the empty text; with the option
    // "ClaveParcial" key fields whose value is empty are not compared, so a leading part of the
    // key can be tested. False for an empty name or a table without key.
    static bool ExisteRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                       const QString &Opciones = QString());
    // The same by the fields of index Indice (a suffix, or a whole name) in the company's
    // database; false when the index has no fields.
    static bool ExisteRegistroSinTablaIndiceAlt(const QString &NombreTabla, const QString &Posicion,
                                                const QString &Indice);
    // Stands Tabla on its first record whose fields Campos equal the values of Posicion, in
    // order (one field: Posicion whole). True when it found one; false also for a field the
    // table does not have.
    static bool LocalizarRegistro(TOKTTable &Tabla, const QString &Posicion, const QString &Campos);
    // Whether the named table has such a record, asked through a table component of its own.
    static bool LocalizarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                          const QString &Campos);
    // The texts of the fields Campos (all, in table order, when empty) of the record of Tabla's
    // table with the primary-key values of Posicion, as a QVariantList; Null when there is none.
    // Read through a table of its own, so Tabla keeps its place, range and filter. A last key
    // value "Ant:v" asks for the record before key v among those that share the key values
    // before it. A time of day (a date-time field named "...HORA...") is given and returned as
    // its time text ("9:05:00"); a field that cannot be read gives an empty element.
    static QVariant MirarRegistro(TOKTTable &Tabla, const QString &Posicion, const QString &Campos);
    // The same for a table's name, by SQL: the columns Campos ("*" when empty) of the first
    // record whose key fields equal the values (an empty value also matches NULL; a value
    // "d/m/y" is compared as that date). Null when there is none.
    static QVariant MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                          const QString &Campos);
    // The texts of the fields Campos of the first record (in the order of CamposPosicion) of
    // Tabla's table whose fields CamposPosicion equal the values ValoresPosicion; line breaks of
    // a memo come back as "·". Null when there is none, or a name is not plain.
    static QVariant ConsultarRegistro(TOKTTable &Tabla, const QString &CamposPosicion,
                                      const QString &ValoresPosicion, const QString &Campos);
    static QVariant ConsultarRegistroSinTabla(const QString &NombreTabla,
                                              const QString &CamposPosicion,
                                              const QString &ValoresPosicion,
                                              const QString &Campos);
    // The sum of column Columna over the records of Tabla's table whose fields Campos (the
    // fields of its current index when empty) equal the values of Valores; an empty value does
    // not restrict. 0 when no record matches.
    static double SumaColumnaTabla(TOKTTable &Tabla, const QString &Campos, const QString &Valores,
                                   const QString &Columna);
    // The same for a table of the company's database given by name (Campos are not completed).
    static double SumaColumnaTablaSinTabla(const QString &NombreTabla, const QString &Campos,
                                           const QString &Valores, const QString &Columna);
};
