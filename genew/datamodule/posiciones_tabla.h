#pragma once

#include <QString>
#include <QVariant>

class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// Where a table stands, written down and found again after the table was closed, reopened or
// refreshed; and what the catalog says of a table's columns and of the fields of its indexes.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosPosicionesTabla
{
public:
    // The catalog is asked about a temporary table in the general database (by the name
    // AliasBaseDatosGeneral), about a table of the general database on "DatabaseGeneral" and
    // about any other in the company's database. Once the module has been created the answers
    // are kept in its buffer for the run, except those about temporary tables, whose structure
    // changes during a run. Index names: a name holding "_" is whole, any other is a suffix of
    // the bare table name ("Clave2" gives ARTICULO_Clave2), and the empty name is the first key
    // (ARTICULO_Clave1).
    //
    // The 0-based position among Tabla's fields of the field named exactly Campo (case counts);
    // 0, as for the first field, when no field has that name.
    static int IndiceCampo(const plat::DataSet &Tabla, const QString &Campo);
    // The fields of an index of the table, in key order, joined by ";" ("Serie;Numero"); empty
    // when the catalog knows no such index. When the catalog could not be asked the runner has
    // said why, and the action ends (plat::SilentAbort).
    static QString NombreCamposIndice(const TOKTTable &Tabla, const QString &NombreIndice);
    static QString NombreCamposIndice(const QString &NombreTabla, const QString &NombreIndice);
    // The number of fields of the table's first key, whatever NombreIndice says; 0 for a
    // temporary table while the general database's name is not known.
    static int NumeroCamposIndice(const TOKTTable &Tabla, const QString &NombreIndice);
    static int NumeroCamposIndice(const QString &NombreTabla, const QString &NombreIndice);
    // The columns of NombreTabla in column order, joined by ";". "db.owner.table" and "db.table"
    // are asked of database db ("dbo.table" is an owner's). Options: "CfgExtendida" writes each
    // column as its name, a type word and its length joined by "," ("Codigo,ftString,10"): the
    // words are ftString, ftMemo (text; varchar(max) with the length 10), ftDateTime,
    // ftInteger, ftSmallInt, ftFloat (decimal) and ftUnknown; "SinMemos" leaves text columns
    // out. Tables separated by "," give the entries of the first that every other one has too
    // (compared without regard to case), each followed by ";". When the catalog could not be
    // asked the runner has said why, and the action ends (plat::SilentAbort).
    static QString NombreCamposTabla(const QString &NombreTabla,
                                     const QString &Opciones = QString());
    // The current record's values of the first key of the data set's table (a TOKTTable's
    // TableName, else the first table after FROM of its statement), each followed by ";":
    // "A;1027;". A date-time field whose name holds "Hora" (any case) is written as its time
    // ("9:05:03"), any other field as its display text. A value holding ";" cannot be told from
    // two values. Throws when the data set lacks a key field.
    static QString PosicionActual(plat::DataSet &Tabla);
    // The same for the last record of the current record's group: of the records whose first
    // key fields but the last equal the current record's, the last one; while there is none the
    // group is widened one key field at a time. For lines keyed by document and line: the
    // document's last line. Empty when the table has no records or anything fails.
    static QString PosicionUltima(TOKTTable &Tabla);
    // The current record's first-key values as a QVariantList (Null for a table without key);
    // GotoPosicion stands on the record with such values, true when it did.
    static QVariant GetPosicion(TOKTTable &Tabla);
    static bool GotoPosicion(TOKTTable &Tabla, const QVariant &Posicion);
    // A mark of where an open table stands and of the window it shows: a QVariantList of its
    // index name, the key texts of its first and of its last record under that index, range and
    // filter (each text followed by ";", times as in PosicionActual) and then the current
    // record's first-key values; Null for a closed table. IrAPosicion opens the table when
    // closed, takes the marked index, restricts it to the marked window (times widened by half
    // a second on each side, dates from 00:00:00 of the first to 23:59:59 of the last) and
    // stands on the marked record: true when it did; false, never an error, when it did not or
    // the mark is empty.
    static QVariant MarcarPosicion(TOKTTable &Tabla);
    static bool IrAPosicion(TOKTTable &Tabla, const QVariant &Marca);
    // True when Tabla holds no record, also when it is closed or none.
    static bool EsTablaVacia(const plat::DataSet *Tabla);
    // Reads an open data set again and keeps its place; nothing for none or for one that is
    // not browsing. A TOKTTable is closed and opened and goes back to its first-key values (a
    // failure reaches the caller). Any other data set goes back to the row at its position:
    // with Modo "Apertura/Cierre" its statement runs again and a failure is ignored; with any
    // other Modo it refreshes itself and a failure reaches the caller.
    static void RefrescarTabla(plat::DataSet *Tabla, const QString &Modo = QString());
};
