// The table's filters: the SQL conditions that every window statement carries (Filter,
// FiltroWHERE, FiltroUsuario, joined with the key range by CalculaRangoFiltro) and the row
// filters evaluated here for each row (the user's OnFilterRecord and FiltroCalculado), which make
// the table load every row.
//
// FiltroCalculado is a small condition language: "Cantidad >= 5 AND Fecha < '01/02/2024'" (every
// condition must hold) or "Familia = 'A' OR Familia = 'B'" (one must). Each condition is a field,
// an operator (>=, <=, >, <, =, <>) and a value word; the text is read once, when it is set, so
// that a date that is no date is refused there, with a message that says so, rather than while
// the rows are being read.

#include "table.h"

#include "base/errors.h"
#include "base/regional.h"
#include "dataset/field.h"

#include <cmath>
#include <optional>

struct TOKTTable::FiltroCalculadoCompilado
{
    struct Condicion
    {
        QString campo;
        QString operador;
        QString valor;                       // as written, its quotes included
        std::optional<plat::DateTime> fecha; // the value without quotes as a date, if it is one
        qint64 entero = 0;                   // ... as an integer (0 when it is not one)
        double numero = 0.0;                 // ... as a number (0 when it is not one)
    };
    bool todas = false; // " AND ": every condition must hold; otherwise one of them
    std::vector<Condicion> condiciones;
};

namespace table_filters {

bool operadorConocido(const QString &operador)
{
    return operador == QLatin1String(">=") || operador == QLatin1String("<=") ||
           operador == QLatin1String(">") || operador == QLatin1String("<") ||
           operador == QLatin1String("=") || operador == QLatin1String("<>");
}

// The outcome of a comparison (-1, 0, 1) under an operator the language knows.
bool cumple(int orden, const QString &operador)
{
    if (operador == QLatin1String(">="))
        return orden >= 0;
    if (operador == QLatin1String("<="))
        return orden <= 0;
    if (operador == QLatin1String(">"))
        return orden > 0;
    if (operador == QLatin1String("<"))
        return orden < 0;
    if (operador == QLatin1String("="))
        return orden == 0;
    return orden != 0; // "<>"
}

template <class T> int ordenFiltro(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace table_filters

// --- SQL filters ---------------------------------------------------------------------------------

void TOKTTable::reabrirSiFiltrada()
{
    if (plat::DataSet::Active() && Filtered()) {
        Close();
        Open();
    }
}

void TOKTTable::SetFilter(const QString &value)
{
    bool cambia = value != Filter();
    if (value.isEmpty() && !fFiltroUsuario.isEmpty()) {
        // Without a filter the user's condition goes too (one reopening for both).
        fFiltroUsuario.clear();
        cambia = true;
    }
    plat::DataSet::SetFilter(value);
    if (cambia)
        reabrirSiFiltrada();
}

void TOKTTable::SetFiltered(bool value)
{
    if (value == Filtered())
        return;
    if (!plat::DataSet::Active()) {
        plat::DataSet::SetFiltered(value);
        return;
    }
    Close();
    plat::DataSet::SetFiltered(value);
    Open();
}

void TOKTTable::SetFiltroWHERE(const QString &value)
{
    if (value == fFiltroWHERE)
        return;
    fFiltroWHERE = value;
    reabrirSiFiltrada();
}

void TOKTTable::SetFiltroUsuario(const QString &value)
{
    if (value == fFiltroUsuario)
        return;
    fFiltroUsuario = value;
    reabrirSiFiltrada();
}

void TOKTTable::SetFiltroCalculado(const QString &value)
{
    if (value == fFiltroCalculado)
        return;
    // Read first: a filter that is refused changes nothing.
    std::shared_ptr<const FiltroCalculadoCompilado> compilado = compilarFiltroCalculado(value);
    fFiltroCalculado = value;
    m_filtroCalculado = std::move(compilado);
    reabrirSiFiltrada();
}

// --- Row filters ---------------------------------------------------------------------------------

std::shared_ptr<const TOKTTable::FiltroCalculadoCompilado>
TOKTTable::compilarFiltroCalculado(const QString &texto)
{
    if (texto.isEmpty())
        return nullptr;
    auto filtro = std::make_shared<FiltroCalculadoCompilado>();
    // A text holding both cuts at " AND " only: the " OR " stays inside a condition.
    filtro->todas = texto.contains(QLatin1String(" AND "));
    const QStringList partes =
        texto.split(filtro->todas ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    for (const QString &parte : partes) {
        const QStringList palabras = parte.trimmed().split(u' ', Qt::SkipEmptyParts);
        FiltroCalculadoCompilado::Condicion condicion;
        condicion.campo = palabras.value(0);
        condicion.operador = palabras.value(1);
        condicion.valor = palabras.value(2);
        const QString sinComillas = QString(condicion.valor).remove(u'\'');
        plat::DateTime fecha;
        if (plat::regional::tryStrToDateTime(sinComillas, fecha))
            condicion.fecha = fecha;
        if (!plat::regional::tryStrToInt(sinComillas, condicion.entero))
            condicion.entero = 0;
        if (!plat::regional::tryStrToFloat(sinComillas, condicion.numero) ||
            !std::isfinite(condicion.numero)) {
            condicion.numero = 0.0;
        }
        filtro->condiciones.push_back(std::move(condicion));
    }

    // A date field compared with a value that is no date: refused now, while it can be said
    // plainly. The field's type comes from the table's fields, or from the catalog while the
    // table has none.
    for (const FiltroCalculadoCompilado::Condicion &condicion : filtro->condiciones) {
        if (condicion.fecha || !table_filters::operadorConocido(condicion.operador))
            continue;
        plat::FieldType tipo = plat::FieldType::Unknown;
        if (const plat::Field *campo = FindField(condicion.campo)) {
            tipo = campo->DataType();
        } else if (!fTableName.isEmpty()) {
            try {
                const QStringList tipos = TiposCampos(fTableName, {condicion.campo});
                if (!tipos.isEmpty())
                    tipo = plat::fieldTypeOf(tipos.front(), QMetaType());
            } catch (const plat::Error &) {
                // The catalog cannot tell now; the row filter refuses what it cannot compare.
            }
        }
        if (tipo == plat::FieldType::DateTime) {
            throw plat::ConversionError(
                QStringLiteral("El filtro «%1» no es válido: el campo %2 es una fecha y %3 no es "
                               "una fecha (escríbala como dd/mm/aaaa, entre comillas simples).")
                    .arg(texto, condicion.campo, condicion.valor));
        }
    }
    return filtro;
}

bool TOKTTable::hasRecordFilter() const
{
    return plat::DataSet::hasRecordFilter() || !fFiltroCalculado.isEmpty();
}

bool TOKTTable::acceptRecord()
{
    bool aceptar = true;
    FiltrarRegistro(*this, aceptar);
    return aceptar;
}

void TOKTTable::FiltrarRegistro(plat::DataSet &DataSet, bool &Accept)
{
    Accept = true;
    if (const FilterRecordEvent &usuario = OnFilterRecord()) {
        const FilterRecordEvent llamada = usuario; // it may replace itself
        llamada(DataSet, Accept);
    }
    if (Accept && !fFiltroCalculado.isEmpty())
        Accept = EvaluarFiltroCalculado();
}

bool TOKTTable::EvaluarFiltroCalculado()
{
    const std::shared_ptr<const FiltroCalculadoCompilado> filtro = m_filtroCalculado;
    if (!filtro)
        return true;
    bool aceptar = true;
    for (const FiltroCalculadoCompilado::Condicion &condicion : filtro->condiciones) {
        const plat::Field *campo = FindField(condicion.campo);
        if (!campo) {
            aceptar = false; // a field the table lacks: no row meets the condition
        } else if (table_filters::operadorConocido(condicion.operador)) {
            std::optional<int> orden;
            switch (campo->DataType()) {
            case plat::FieldType::String: {
                // The field's text as a quoted literal against the value word as written.
                QString texto = campo->AsString();
                texto.replace(u'\'', QStringLiteral("''"));
                orden = table_filters::ordenFiltro(u'\'' + texto + u'\'', condicion.valor);
                break;
            }
            case plat::FieldType::DateTime:
                if (condicion.fecha)
                    orden = table_filters::ordenFiltro(campo->AsDateTime().value(),
                                                       condicion.fecha->value());
                else
                    aceptar = false; // no date to compare with: refused, never raised here
                break;
            case plat::FieldType::SmallInt:
            case plat::FieldType::Integer:
            case plat::FieldType::AutoInc:
                orden = table_filters::ordenFiltro(qint64(campo->AsInteger()), condicion.entero);
                break;
            case plat::FieldType::Float:
                orden = table_filters::ordenFiltro(campo->AsFloat(), condicion.numero);
                break;
            default:
                break; // other types leave the acceptance as it was
            }
            if (orden)
                aceptar = table_filters::cumple(*orden, condicion.operador);
        }
        if (filtro->todas && !aceptar)
            return false;
        if (!filtro->todas && aceptar)
            return true;
    }
    return aceptar;
}
