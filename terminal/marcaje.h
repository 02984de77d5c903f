#pragma once

// A mark (a MARCAJE row) on its way from the Terminal's key press to its reports: the kinds of
// mark as TipoMarcaje stores them, the row as one value (`Marcaje`), read from a statement's
// result by column name and written as the bound values of the columns a statement names.
//
// Who writes and who reads MARCAJE:
//   the Terminal        one row per mark (formulario_terminal_marcaje.cpp)
//   the readings        marks made from the clocking terminals' readings, read from LECTURA,
//                       whose columns carry the same names (terminales_fichaje_traspaso.cpp)
//   the transfers       a finished work or stop into its reports (modulo_presencia_traspaso.cpp,
//                       modulo_presencia_produccion.cpp)
//   the monitor         each centre's last mark and the open starts (monitor_centros.cpp)
//   the time accounting an operator's marks of a day (presencia_lecturas.cpp)
#include "base/datetime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace plat {
class DataSet;
} // namespace plat

namespace plat::sql {
class Result;
} // namespace plat::sql

namespace marcajes {

// The kinds of mark (MARCAJE.TipoMarcaje). A multi-order finish is written as a "Final Trabajo"
// row; kFinalMultimarcaje names the registration that writes it.
inline const QString kEntrada = QStringLiteral("Entrada");
inline const QString kSalida = QStringLiteral("Salida");
inline const QString kIncidencia = QStringLiteral("Incidencia");
inline const QString kInicioTrabajo = QStringLiteral("Inicio Trabajo");
inline const QString kFinalTrabajo = QStringLiteral("Final Trabajo");
inline const QString kInicioParada = QStringLiteral("Inicio Parada");
inline const QString kFinalParada = QStringLiteral("Final Parada");
inline const QString kInicioPreparacion = QStringLiteral("Inicio Preparacion");
inline const QString kFinalPreparacion = QStringLiteral("Final Preparacion");
inline const QString kParte = QStringLiteral("Parte");
inline const QString kFinalMultimarcaje = QStringLiteral("Final Multimarcaje");

// The kinds of a clocking terminal's reading (LECTURA.TipoMarcaje) besides kIncidencia: a plain
// clocking, to be paired into entries and exits, and the two kinds of work.
inline const QString kLecturaIndefinida = QStringLiteral("Indefinido");
inline const QString kLecturaProduccion = QStringLiteral("Produccion");
inline const QString kLecturaFabricacion = QStringLiteral("Fabricacion");

// Kind as a quoted literal, for the statements that name kinds in their text.
QString literal(const QString &Tipo);

// One MARCAJE row. An empty optional is a NULL column (or a column the statement did not
// read); texts are kept as read, blanks and all.
struct Marcaje
{
    int Numero = 0;
    std::optional<int> CodigoOperario;
    std::optional<plat::DateTime> Fecha;
    std::optional<plat::DateTime> Hora;
    QString TipoMarcaje;
    std::optional<int> CodigoIncidencia;
    std::optional<int> NumeroOrden;
    std::optional<int> NumeroSecuencia;
    std::optional<QString> UnidadInterna;
    std::optional<QString> CodigoProceso;
    std::optional<QString> Observaciones;
    std::optional<int> NumeroBono;
    std::optional<double> PiezasBuenas;
    std::optional<double> PiezasDefectuosas;
    std::optional<double> PiezasRecuperables;
    std::optional<double> FactorComparticion;
    std::optional<QString> Procedencia;
    std::optional<int> NumeroHorario;
    std::optional<int> NumeroLectura;
    std::optional<QString> TraspasadoProduccion;
    std::optional<QString> GradoAvance;

    bool es(const QString &Tipo) const { return TipoMarcaje.trimmed() == Tipo; }
};

// A text column's value, empty for NULL.
inline QString texto(const std::optional<QString> &Valor)
{
    return Valor.value_or(QString());
}

// An optional column's value as a statement binds it: NULL when empty.
template <typename T> QVariant valorNulo(const std::optional<T> &Valor)
{
    return Valor ? QVariant::fromValue(*Valor) : QVariant();
}

// The marks of a result, one per row: each of Marcaje's columns that the result has, found by
// its name (without regard to case; an alias names it too); the others stay empty.
QList<Marcaje> marcajesDe(const plat::sql::Result &Resultado);
// Row Fila of a result, read as marcajesDe reads each row.
Marcaje marcajeDe(const plat::sql::Result &Resultado, int Fila);
// The current record of a data set, its fields found by name as marcajesDe finds columns.
Marcaje marcajeDe(const plat::DataSet &Registro);

// The value of the column named, as a statement binds it (an empty optional as NULL).
QVariant valor(const Marcaje &Marca, const QString &Columna);
// The values of the columns named, in that order, as a statement binds them (an empty optional
// as NULL). A name that is no column of Marcaje is a programming error (std::logic_error).
QVariantList valores(const Marcaje &Marca, const QStringList &Columnas);

} // namespace marcajes
