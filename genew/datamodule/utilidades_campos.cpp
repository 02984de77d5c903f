// Small utilities over fields and tables that many forms share: the last record of a table,
// fields that hold a time of day, and group accounts.

#include "utilidades_campos.h"

#include "busquedas_registros.h"

#include "data/grid.h"
#include "data/grid_model.h"
#include "data/table.h"

#include "base/datetime.h"
#include "base/regional.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/data_controls.h"

#include <QLabel>
#include <QLineEdit>

void DatosUtilidadesCampos::SituarCursorEnUltimoRegistro(TOKTTable &Tabla)
{
    // The last record in the index's order, whatever its key holds: a search near a value
    // thought to be the highest ("{", 31/12/9940, ...) misses keys beyond it.
    Tabla.Last();
}

// The match is by case: "HoraInicio" passes and "HORAINICIO" does not. campoHora in
// transacciones_registros.h takes both, so one test cannot stand in for the other.
bool DatosUtilidadesCampos::EsCampoHora(const plat::Field &Campo)
{
    return Campo.DataType() == plat::FieldType::DateTime &&
           Campo.FieldName().contains(QLatin1String("Hora"));
}

// With DigitosCuentas at 8, "430" is a group and "43000001" is not. The length alone decides, so
// an empty code counts as a group whenever the setting is above 0. The setting is looked up again
// at each call.
bool DatosUtilidadesCampos::EsGrupo(const QString &CodigoCuenta)
{
    const QVariant digitos = DatosBusquedas::MirarRegistroSinTabla(
        QStringLiteral("PARACONT"), QStringLiteral("1"), QStringLiteral("DigitosCuentas"));
    if (digitos.isNull())
        return false;
    // The lookup may answer with a list, of which the first element counts. An empty list gives an
    // invalid value, whose text is "", and so ends as false below.
    const QVariant valor =
        digitos.typeId() == QMetaType::QVariantList ? digitos.toList().value(0) : digitos;
    bool correcto = false;
    // Read through its text, so a setting held as a number and one held as text are treated alike.
    const int numero = valor.toString().trimmed().toInt(&correcto);
    return correcto && CodigoCuenta.size() < numero;
}

namespace utilidades_campos {

// A value of the data set or of a filter as a number: date-times as their number of days,
// texts read the Spanish way, as a date-time, or 0 when they cannot be read.
double comoNumero(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return 0;
    // The type must be exactly plat::DateTime. The numeric reading at the end is meant for plain
    // numbers and comes last for that reason.
    if (valor.canConvert<plat::DateTime>() && valor.typeId() == qMetaTypeId<plat::DateTime>())
        return valor.value<plat::DateTime>().value();
    if (valor.typeId() == QMetaType::QDateTime)
        return plat::DateTime::fromQDateTime(valor.toDateTime()).value();
    if (valor.typeId() == QMetaType::QDate)
        return plat::DateTime::fromDate(valor.toDate()).value();
    if (valor.typeId() == QMetaType::QString) {
        double numero = 0;
        // A number is tried before a date, so a text that reads as a number never reaches the date
        // reading.
        if (plat::regional::tryStrToFloat(valor.toString().trimmed(), numero))
            return numero;
        plat::DateTime fecha;
        if (plat::regional::tryStrToDateTime(valor.toString().trimmed(), fecha))
            return fecha.value();
        return 0;
    }
    bool correcto = false;
    const double numero = valor.toDouble(&correcto);
    return correcto ? numero : 0;
}

// Works in 64 bits, so large keys compare exactly, where a double would lose digits above 2^53.
// Null and unreadable values give 0, as in comoNumero.
qint64 comoEntero(const QVariant &valor)
{
    qint64 numero = 0;
    if (valor.typeId() == QMetaType::QString)
        return plat::regional::tryStrToInt(valor.toString().trimmed(), numero) ? numero : 0;
    bool correcto = false;
    numero = valor.toLongLong(&correcto);
    return correcto ? numero : 0;
}

// -1, 0 or 1 as a is below, equal to or above b.
template <typename T> int comparar(const T &a, const T &b)
{
    // Needs only "<", so it serves integers, doubles and texts. For QString that is the order of
    // the character codes: "Z" is below "a".
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool cumpleOperador(int comparacion, const QString &operador)
{
    if (operador == QLatin1String("="))
        return comparacion == 0;
    if (operador == QLatin1String(">="))
        return comparacion >= 0;
    if (operador == QLatin1String("<="))
        return comparacion <= 0;
    return false; // an operator this filter does not know lets nothing through
}

} // namespace utilidades_campos

bool DatosUtilidadesCampos::FiltrarCamposCalculadosOK(const plat::DataSet &DataSet,
                                                      const QVariantList &Datos,
                                                      const QStringList &ListaFiltros)
{
    using namespace utilidades_campos;
    if (ListaFiltros.isEmpty())
        return true;
    // A line that names no calculated field is never evaluated, so it cannot make the result
    // false.
    bool cumple = true;
    int k = 0;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const plat::Field &campo = *DataSet.Fields(i);
        if (campo.FieldKind() != plat::Field::Kind::Calculated)
            continue;
        // k moves on for each calculated field, whether or not a filter names it. With the fields
        // A, B (calculated), C and D (calculated), B takes Datos[0] and D takes Datos[1]. When
        // Datos is too short the value is invalid, and counts as 0 or "".
        const QVariant valor = Datos.value(k++);
        for (const QString &filtro : ListaFiltros) {
            const QStringList partes = filtro.split(u';');
            if (partes.value(0).toUpper() != campo.FieldName().toUpper())
                continue;
            const QString operador = partes.value(1).trimmed();
            // The rest is joined again, so a reference may hold the separator: "Nota;=;a;b"
            // compares Nota with "a;b".
            const QString referencia = partes.mid(2).join(u';');
            int comparacion = 0;
            // The field's type decides how both sides are read. For "Total;>=;100" and a value of
            // 90, integers give -1 and the line fails, while as texts "90" would be above "100"
            // and pass.
            switch (campo.DataType()) {
            case plat::FieldType::SmallInt:
            case plat::FieldType::Integer:
            case plat::FieldType::LargeInt:
            case plat::FieldType::AutoInc:
                comparacion = comparar(comoEntero(valor), comoEntero(referencia));
                break;
            case plat::FieldType::Float:
            case plat::FieldType::DateTime:
                comparacion = comparar(comoNumero(valor), comoNumero(referencia));
                break;
            default:
                comparacion = comparar(valor.toString(), referencia);
                break;
            }
            // Every line is evaluated, even after one failed.
            if (!cumpleOperador(comparacion, operador))
                cumple = false;
        }
    }
    return cumple;
}

void DatosUtilidadesCampos::InicializaValorCampo(plat::Field &Campo)
{
    plat::DataSet *datos = Campo.DataSet();
    // A data set already in editing or inserting is left in that state. Nothing is posted here:
    // saving or cancelling the change is left to the caller.
    if (datos && datos->State() == plat::DataSetState::Browse) {
        try {
            datos->Edit();
        } catch (const std::exception &) {
            return; // the record cannot be edited: nothing to reset
        }
    }
    // Only Edit() is guarded above. A failure while the value is set reaches the caller.
    switch (Campo.DataType()) {
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::Float:
        Campo.SetAsInteger(0);
        break;
    case plat::FieldType::DateTime:
        // Stores the value 0, not Null, so the field no longer reads as empty to a test for Null.
        Campo.SetAsDateTime(plat::DateTime(0.0));
        break;
    case plat::FieldType::String:
    case plat::FieldType::WideString:
    case plat::FieldType::Memo:
        Campo.SetAsString(QString());
        break;
    case plat::FieldType::Blob:
        Campo.Clear();
        break;
    default:
        break; // other types keep their value
    }
}

void DatosUtilidadesCampos::InicializaDBLookUpComboBox(plat::DBLookupComboBox &Combo)
{
    try {
        plat::Field *campo = Combo.Field();
        plat::DataSet *datos = campo ? campo->DataSet() : nullptr;
        if (!datos)
            return;
        if (datos->State() == plat::DataSetState::Browse)
            datos->Edit();
        const bool entero = campo->DataType() == plat::FieldType::SmallInt ||
                            campo->DataType() == plat::FieldType::Integer;
        // The empty key has the field's own kind, so that it is stored and compared as such.
        const QVariant vacio = entero ? QVariant(0) : QVariant(QString());
        // The field goes first: if it refuses the value, the combo still shows the key that the
        // record holds.
        campo->SetValue(vacio);
        Combo.SetKeyValue(vacio);
    } catch (const std::exception &) {
        // a row that cannot be edited keeps its key
    }
}

void DatosUtilidadesCampos::InicializaCampoControl(QWidget &Ctrl)
{
    // The data-aware controls are tried before QLabel and QLineEdit. One that also derives from
    // those would otherwise lose only the text it shows, while its field kept the value.
    if (auto *edit = dynamic_cast<plat::DBEdit *>(&Ctrl)) {
        if (plat::Field *campo = edit->Field())
            InicializaValorCampo(*campo);
    } else if (auto *combo = dynamic_cast<plat::DBComboBox *>(&Ctrl)) {
        if (plat::Field *campo = combo->Field())
            InicializaValorCampo(*campo);
    } else if (auto *imagen = dynamic_cast<plat::DBImage *>(&Ctrl)) {
        if (plat::Field *campo = imagen->Field())
            InicializaValorCampo(*campo);
    } else if (auto *busqueda = dynamic_cast<plat::DBLookupComboBox *>(&Ctrl)) {
        InicializaDBLookUpComboBox(*busqueda);
    } else if (auto *rejilla = dynamic_cast<TOKTDBGrid *>(&Ctrl)) {
        ColumnaRejilla *columna = rejilla->Modelo().Columna(rejilla->currentIndex().column());
        plat::Field *campo = columna ? columna->Field() : nullptr;
        // In a grid only a lookup column is reset. A column over a plain field is left as it is.
        if (!campo || campo->FieldKind() != plat::Field::Kind::Lookup || !campo->DataSet())
            return;
        try {
            // A lookup may hang on several keys, as in "CodA;CodB". Each is reset by its own type,
            // and a name the data set does not have is passed over.
            for (const QString &clave : campo->KeyFields().split(QLatin1Char(';'))) {
                if (plat::Field *campoClave = campo->DataSet()->FindField(clave.trimmed()))
                    InicializaValorCampo(*campoClave);
            }
            campo->Clear();
        } catch (const std::exception &) {
            // a lookup that cannot be reset is left as it is
        }
    } else if (auto *etiqueta = qobject_cast<QLabel *>(&Ctrl)) {
        // clear() also wipes a caption, so a label that shows text and no picture is left alone.
        if (!etiqueta->pixmap().isNull())
            etiqueta->clear();
    } else if (auto *linea = qobject_cast<QLineEdit *>(&Ctrl)) {
        linea->clear();
    }
}
