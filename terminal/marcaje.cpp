// The MARCAJE row as one value: its columns by name, each read from a result and bound to a
// statement in the one way this file states.
#include "marcaje.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "sql/identifiers.h"
#include "sql/result.h"

#include <array>
#include <stdexcept>
#include <type_traits>

namespace marcajes {

namespace {

// Turns MARCAJE rows into Marcaje values and back through one table, kColumnas, which pairs each
// column name with a reader and a writer built from a member pointer. Reading walks that table and
// looks each name up in the result or data set, so the source's column order does not matter.
// Writing starts from the names the caller gives and finds the entry for each. The conversion is
// chosen at compile time from the member's type, so a new column needs a member and a line in
// kColumnas.
template <typename T> struct EsOpcional : std::false_type
{
};
template <typename T> struct EsOpcional<std::optional<T>> : std::true_type
{
};

// A value read as the column's type: a DateTime as itself, numbers and texts as Qt converts
// them (the SQL layer gives each column the type CREATE TABLE declared).
template <typename T> T convertir(const QVariant &Valor)
{
    // Types without a branch of their own are taken as text, so a bool member, say, would not
    // compile until it gets its own branch.
    if constexpr (std::is_same_v<T, plat::DateTime>)
        return Valor.value<plat::DateTime>();
    else if constexpr (std::is_same_v<T, int>)
        return Valor.toInt();
    else if constexpr (std::is_same_v<T, double>)
        return Valor.toDouble();
    else
        return Valor.toString();
}

template <typename T> void leer(T &Campo, const QVariant &Valor)
{
    if constexpr (EsOpcional<T>::value) {
        if (Valor.isNull())
            Campo.reset();
        else
            Campo = convertir<typename T::value_type>(Valor);
    } else {
        // A plain member cannot hold NULL: a NULL Numero reads as 0 and a NULL TipoMarcaje as an
        // empty text.
        Campo = convertir<T>(Valor);
    }
}

template <typename T> QVariant aValor(const T &Campo)
{
    if constexpr (EsOpcional<T>::value) {
        if (!Campo)
            return QVariant();
        // Calls itself with the unwrapped value, so an optional date takes the DateTime branch
        // below and an optional number the last one.
        return aValor(*Campo);
    } else if constexpr (std::is_same_v<T, plat::DateTime>) {
        return QVariant::fromValue(Campo);
    } else {
        return QVariant(Campo);
    }
}

// One column of MARCAJE and the member that holds it.
struct Columna
{
    const char *nombre;
    void (*leer)(Marcaje &, const QVariant &);
    QVariant (*valor)(const Marcaje &);
};

template <auto Miembro> constexpr Columna columna(const char *Nombre)
{
    // Miembro is a template argument, not a capture, so both lambdas convert to the plain function
    // pointers that Columna holds.
    return {Nombre, [](Marcaje &m, const QVariant &v) { leer(m.*Miembro, v); },
            [](const Marcaje &m) { return aValor(m.*Miembro); }};
}

const std::array kColumnas = {
    columna<&Marcaje::Numero>("Numero"),
    columna<&Marcaje::CodigoOperario>("CodigoOperario"),
    columna<&Marcaje::Fecha>("Fecha"),
    columna<&Marcaje::Hora>("Hora"),
    columna<&Marcaje::TipoMarcaje>("TipoMarcaje"),
    columna<&Marcaje::CodigoIncidencia>("CodigoIncidencia"),
    columna<&Marcaje::NumeroOrden>("NumeroOrden"),
    columna<&Marcaje::NumeroSecuencia>("NumeroSecuencia"),
    columna<&Marcaje::UnidadInterna>("UnidadInterna"),
    columna<&Marcaje::CodigoProceso>("CodigoProceso"),
    columna<&Marcaje::Observaciones>("Observaciones"),
    columna<&Marcaje::NumeroBono>("NumeroBono"),
    columna<&Marcaje::PiezasBuenas>("PiezasBuenas"),
    columna<&Marcaje::PiezasDefectuosas>("PiezasDefectuosas"),
    columna<&Marcaje::PiezasRecuperables>("PiezasRecuperables"),
    columna<&Marcaje::FactorComparticion>("FactorComparticion"),
    columna<&Marcaje::Procedencia>("Procedencia"),
    columna<&Marcaje::NumeroHorario>("NumeroHorario"),
    columna<&Marcaje::NumeroLectura>("NumeroLectura"),
    columna<&Marcaje::TraspasadoProduccion>("TraspasadoProduccion"),
    columna<&Marcaje::GradoAvance>("GradoAvance"),
};

const Columna &columnaLlamada(const QString &Nombre)
{
    for (const Columna &c : kColumnas) {
        // The whole name must match apart from case: "numeroorden" finds NumeroOrden, while
        // "M.Numero" finds nothing and throws.
        if (Nombre.compare(QLatin1String(c.nombre), Qt::CaseInsensitive) == 0)
            return c;
    }
    throw std::logic_error("MARCAJE no tiene la columna " + Nombre.toStdString());
}

} // namespace

QString literal(const QString &Tipo)
{
    return plat::sql::textLiteral(Tipo);
}

QList<Marcaje> marcajesDe(const plat::sql::Result &Resultado)
{
    // Where each column is, found once for every row.
    std::array<int, kColumnas.size()> posiciones{};
    // Slot i belongs to kColumnas[i]. For SELECT TipoMarcaje, PiezasBuenas, Numero, slot 0 gets 2,
    // slot 4 gets 0 and slot 12 gets 1; the others are negative.
    for (size_t i = 0; i < kColumnas.size(); ++i)
        posiciones[i] = Resultado.columnIndex(QLatin1String(kColumnas[i].nombre));
    QList<Marcaje> marcas;
    marcas.reserve(Resultado.rowCount());
    for (int fila = 0; fila < Resultado.rowCount(); ++fila) {
        // A fresh mark per row, so no value carries over from the row before.
        Marcaje m;
        for (size_t i = 0; i < kColumnas.size(); ++i) {
            if (posiciones[i] >= 0)
                kColumnas[i].leer(m, Resultado.value(fila, posiciones[i]));
        }
        marcas.append(std::move(m));
    }
    return marcas;
}

Marcaje marcajeDe(const plat::sql::Result &Resultado, int Fila)
{
    Marcaje m;
    for (const Columna &c : kColumnas) {
        // Looks the names up again on each call; for many rows marcajesDe does it once. Fila is
        // passed on unchecked.
        const int posicion = Resultado.columnIndex(QLatin1String(c.nombre));
        if (posicion >= 0)
            c.leer(m, Resultado.value(Fila, posicion));
    }
    return m;
}

Marcaje marcajeDe(const plat::DataSet &Registro)
{
    Marcaje m;
    for (const Columna &c : kColumnas) {
        if (const plat::Field *campo = Registro.FindField(QLatin1String(c.nombre)))
            c.leer(m, campo->Value());
    }
    return m;
}

QVariant valor(const Marcaje &Marca, const QString &Columna)
{
    // The parameter Columna hides the struct of that name inside this function.
    return columnaLlamada(Columna).valor(Marca);
}

QVariantList valores(const Marcaje &Marca, const QStringList &Columnas)
{
    QVariantList lista;
    lista.reserve(Columnas.size());
    // Item i answers name i, so the same list can write the statement's columns and bind its
    // values. One unknown name throws and no list is returned.
    for (const QString &nombre : Columnas)
        lista.append(valor(Marca, nombre));
    return lista;
}

} // namespace marcajes
