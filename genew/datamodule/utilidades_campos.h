#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
class TOKTTable;
namespace plat {
class DBLookupComboBox;
class DataSet;
class Field;
} // namespace plat

// Small utilities over fields and tables that many forms share: the last record of a table,
// fields that hold a time of day, and group accounts.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosUtilidadesCampos
{
public:
    // Field utilities (utilidades_campos.cpp). A table goes to its last record (whatever the
    // type or values of its index's fields).
    static void SituarCursorEnUltimoRegistro(TOKTTable &Tabla);
    // A date-time field whose name holds "Hora" (with case).
    static bool EsCampoHora(const plat::Field &Campo);
    // Whether the calculated fields' values Datos (the k-th calculated field of DataSet, in
    // field order, has element k) meet every filter line "field;operator;value" naming them
    // (names in any case; operators "=", ">=", "<="; any other fails): whole numbers as
    // integers, floats and date-times as numbers (Null and what cannot be read count as 0),
    // other fields as texts compared ordinally. True for no lines.
    static bool FiltrarCamposCalculadosOK(const plat::DataSet &DataSet, const QVariantList &Datos,
                                          const QStringList &ListaFiltros);
    // Resets a field, putting its browsing data set into editing first (a data set that cannot
    // be edited leaves it as it was): numbers and date-times to 0, texts to "", blobs cleared.
    static void InicializaValorCampo(plat::Field &Campo);
    // Puts the combo's data set into editing and empties its key: 0 for a whole-number field,
    // "" for any other. Nothing is reported when that cannot be done.
    static void InicializaDBLookUpComboBox(plat::DBLookupComboBox &Combo);
    // Resets what the control Ctrl shows (Ctrl+I): a data-aware edit, combo box or picture its
    // field, a lookup combo box its key, a plain picture its image, a plain edit its text, a grid
    // whose current column is a lookup field that field's keys. Other controls are left.
    static void InicializaCampoControl(QWidget &Ctrl);
    // An account code shorter than PARACONT's DigitosCuentas (row 1) is a group account; false
    // when that cannot be read.
    static bool EsGrupo(const QString &CodigoCuenta);
};
