#pragma once

#include <QString>

class QAbstractItemModel;
class TOKTQuery;
namespace plat {
class Field;
} // namespace plat

// Record navigation for forms that show one record at a time, queries opened on given values,
// and the display handlers that the suite's grids and edits give their fields.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosNavegacion
{
public:
    // Moves a query that shows one record of a table: its first field is the key K, its table
    // the first after FROM. Accion "Primero", "Ultimo", "Siguiente", "Anterior", "Actual", or
    // "Anterior=v" / "Actual=v" for the key v in place of the current one; keys compare as
    // texts. The query is opened again on the record found, as it was (request-live) and with
    // all the table's columns. Answers "" when the record was found; "Primer_Registro" or
    // "Ultimo_Registro" when the move ran past an end and the query stands on that end;
    // "Registro_No_Encontrado" ("¡El registro no existe!") when the wanted key does not exist,
    // the table is empty, a name cannot be placed in a statement or the question failed: the
    // query is then left as it was. Messages unless Opciones holds "Silenciosa".
    static QString NavegarDataSet(TOKTQuery &Query, const QString &Accion,
                                  const QString &Opciones = QString());
    // Opens Query on the records of a table whose fields equal given values. Parametros: the
    // table, then conditions "field=value", all separated by "|". Options: "RequestLive" makes
    // the query accept edits; "SinMemos" leaves text columns out. True when the query opened
    // and holds a record; false too, without a statement, for a name that is not plain. A query
    // that cannot be opened is reported by the runner and ends the action (plat::SilentAbort).
    static bool BuscarEnQuery(TOKTQuery &Query, const QString &Parametros,
                              const QString &Opciones = QString());
    // The table's columns for a SELECT, joined by "," (NombreCamposTabla and its options);
    // empty when the catalog could not be asked.
    static QString GetClausulaSELECTTabla(const QString &NombreTabla,
                                          const QString &Opciones = QString());
    // Display handlers of fields (plat::Field's OnGetText and OnSetText): a date-time of the
    // zero date (or day 1899) shown empty; a time shown without its date, midnight empty; a
    // zero integer shown empty; a time typed as hours alone ("8") stored as "8:00:00", an empty
    // one as "00:00:00".
    static void GetTextFecha(plat::Field &Sender, QString &Text, bool DisplayText);
    static void GetTextHora(plat::Field &Sender, QString &Text, bool DisplayText);
    static void GetTextInteger(plat::Field &Sender, QString &Text, bool DisplayText);
    static void SetTextHora(plat::Field &Sender, const QString &Text);
    // Empties every cell of a string grid's model.
    static void VaciarStringGrid(QAbstractItemModel &StringGrid);
    // True when CIF is not empty and holds no "-".
    static bool EsCIFCorrecto(const QString &CIF);
    // The identity document number without its "." and blanks: "12.345.678 Z" is "12345678Z".
    static QString NormalizarDNI(const QString &DNI);
};
