#pragma once

#include <QString>

class TOKTDBGrid;
namespace plat {
class DataSet;
} // namespace plat

// The module's small services to grids and forms: the record buffer (one record kept as text and
// pasted back), the notices of a text, fitting a grid's columns to its width and the items of a
// combo box.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosServiciosRejillas
{
public:
    // The last record copied (positional or named form); each copy replaces it.
    inline static QString BufferRegistro;
    // The current record's values in field order, each followed by "|" ("|" inside a value
    // becomes a blank; a "Hora" field gives its time); empty for an empty data set.
    static QString CopiarRegistroAlBuffer(plat::DataSet &DataSet);
    // "name=value" for each field with a value, each followed by "|", or by CR LF with
    // "FormatoINI" in Opciones (line breaks in values then "·"); "SoloCamposTabla" leaves
    // calculated fields out.
    static QString CopiarRegistroAlBufferConNombres(plat::DataSet &DataSet,
                                                    const QString &Opciones = QString());
    // Writes the positional buffer into the current record (put into editing when browsing;
    // nothing when it cannot be). "SinIndices" leaves the current index's fields alone. A field
    // that refuses its value is passed over.
    static void PegarRegistroDelBuffer(plat::DataSet &DataSet, const QString &Opciones = QString());
    // The block of a notices text after the line equal to Tipo, up to the next line holding
    // "Aviso de" or "Observaciones de", trimmed; the text before the first such line when no
    // line equals Tipo.
    static QString ExtraerAviso(const QString &Tipo, const QString &TextoAviso);
    // The sum of the visible columns' widths, plus 1 each with column lines, plus 12 scaled
    // pixels with the indicator.
    static int GeTOKTDBGridColumnsSize(const TOKTDBGrid &DBGrid);
    // Fits the visible columns (from "ColumnaInicial:n" on) to the grid's width in proportion
    // to their fields' display widths.
    static void RedimensionarDBGrid(TOKTDBGrid &DBGrid, const QString &Opciones = QString());
    // The items of a combo box: the distinct values of Campos (";" list) of NombreTabla, with
    // the filter, each followed by the separator (CR LF, or "Separador" of Opciones), then the
    // fixed values (";") the result lacks. Values that cannot be read are reported by the
    // runner and end the action (plat::SilentAbort).
    static QString ListaParaComboBox(const QString &NombreTabla, const QString &Campos,
                                     const QString &ValoresFijos, const QString &FiltroWhere,
                                     const QString &Opciones = QString());
};
