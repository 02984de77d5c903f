#pragma once

#include <QString>

class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// Copying field values between records, copying sets of rows between two tables (usually the
// same table of two companies) and emptying a table.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosCopiaTablas
{
public:
    // Sets each field of TablaDestino's current record (in editing or inserting) to the text of
    // the same-named field of TablaOrigen's: the fields of the ";" list Campos up to its first
    // empty element, or every field of TablaOrigen when Campos is empty. With "NoCopiarBlancos"
    // in Opciones an empty source value leaves the field alone. A field missing on either side,
    // or that refuses the value, is skipped silently.
    static void CopiaCamposCoincidentes(plat::DataSet &TablaOrigen, plat::DataSet &TablaDestino,
                                        const QString &Campos, const QString &Opciones = QString());
    // Copies the rows of TablaOrigen inside its range and filter into TablaDestino (usually the
    // same table of another company). Rows correspond by the fields of the source's current
    // index. Modo, compared exactly: "Agregar" adds the rows the destination lacks, "Sustituir"
    // overwrites the destination rows the source has, "Agregar/Sustituir" replaces them and adds
    // the rest; any other copies nothing. Only the columns both tables have are copied. The
    // steps run as one unit: on a failure (warned about, with the statement) the destination is
    // left as it was, or, inside a caller's transaction, that transaction is marked as failed.
    // True when the copy was made.
    static bool CopiarRegistros(TOKTTable &TablaOrigen, TOKTTable &TablaDestino,
                                const QString &Modo);
    // Deletes every row of Tabla (an edit or insert is cancelled first): at once when it can,
    // else row by row, leaving the rows that refuse and warning "¡La tabla <name>(<table>) no
    // se ha sido vaciada completamente!" when any is left.
    static void VaciarTabla(TOKTTable &Tabla);
};
