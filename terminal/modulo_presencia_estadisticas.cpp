// Incidence hours and this station's yearly statistics of them.
//
// Two work tables of the module, in the general database, made for this station by the
// framework: TemporalIncidencias, one row per operator and incidence with the hours of the
// year before the first date (HorasAcumuladasAnt) and those of the days computed since
// (HorasAcumuladasPost); and the day table, the hours of each day computed, per operator,
// incidence and date. HorasAcumuladasPost is always the sum of the day table's rows, which a
// day's computation replaces in one transaction.
//
// The initialisation reads the marks of a group of operators' year with one statement and
// computes every incidence of each operator from them in memory.
#include "modulo_presencia.h"

#include "common/servicios_aplicacion.h"
#include "presencia_lecturas.h"

#include "common/numeros_fechas.h"
#include "data/table.h"
#include "datamodule/nombres_tablas.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/transaction.h"

#include <QCoreApplication>

namespace modulo_presencia_estadisticas {

// The key is operator plus incidence, so a lookup by that pair gives one row or none. The SQL
// further down names these columns literally, so a rename here has to be repeated there.
const QString kDefinicionAcumulados = QStringLiteral("Tabla Temporal 1\r\n"
                                                     "/C/1/CodigoOperario/ftInteger/0/*\r\n"
                                                     "/C/2/CodigoIncidencia/ftSmallint/0/*\r\n"
                                                     "/C/3/Imputable/ftString/2/\r\n"
                                                     "/C/4/HorasAcumuladasAnt/ftFloat/0/\r\n"
                                                     "/C/5/HorasAcumuladasPost/ftFloat/0/\r\n"
                                                     "/I/1/<Primary>/CodigoOperario;"
                                                     "CodigoIncidencia\r\n");
// Fecha is part of the key: an operator has at most one row per incidence and day. A day's list
// must therefore name each incidence once, since a second INSERT of the same one would break the
// key and undo the whole day.
const QString kDefinicionDias = QStringLiteral("Tabla Temporal 2\r\n"
                                               "/C/1/CodigoOperario/ftInteger/0/*\r\n"
                                               "/C/2/CodigoIncidencia/ftSmallint/0/*\r\n"
                                               "/C/3/Fecha/ftDateTime/0/*\r\n"
                                               "/C/4/Horas/ftFloat/0/\r\n"
                                               "/I/1/<Primary>/CodigoOperario;CodigoIncidencia;"
                                               "Fecha\r\n");
// tablaDias finds the component again by this name, so no other component of the module may use
// it.
const QString kNombreTablaDias = QStringLiteral("TemporalIncidenciasDia");

// Operators whose marks one statement reads.
constexpr int kOperariosPorLectura = 25;
// Rows of one INSERT.
constexpr int kFilasPorAlta = 100;

// The day table's component, made on first use.
TOKTTable &tablaDias(TMDPresencia &modulo)
{
    // The cast gives null both when there is no such component and when it is of another type;
    // either way a new table is made below.
    if (auto *tabla = dynamic_cast<TOKTTable *>(modulo.FindComponent(kNombreTablaDias)))
        return *tabla;
    // The module is the owner and the name is set at once, which is how the next call finds this
    // same table instead of making another.
    auto *tabla = new TOKTTable(&modulo);
    tabla->SetName(kNombreTablaDias);
    return *tabla;
}

// The name as the SQL here needs it. It is joined into the statement text because a table name
// cannot be bound as a parameter.
QString nombre(TOKTTable &tabla)
{
    return DatosNombresTablas::NombreTablaOriginal(tabla.TableName());
}

// The schedule data of each day, from the day's marks among an operator's marks in order.
class HorariosPorDia
{
public:
    // The schedules are held by reference and must outlive this object; the marks are copied into
    // one list per day.
    HorariosPorDia(const QList<presencia::Marca> &marcas, const presencia::Horarios &horarios)
        : m_horarios(horarios)
    {
        // Appending keeps the incoming order within each day, so the caller has to pass the marks
        // already sorted by time.
        for (const presencia::Marca &marca : marcas)
            m_marcas[marca.Fecha].append(marca);
    }
    // Works out a day's data on the first request and answers later ones from m_datos. A day
    // without marks is computed from an empty list.
    presencia::DatosHorario operator()(int Dia)
    {
        auto hecho = m_datos.constFind(Dia);
        if (hecho == m_datos.cend())
            hecho =
                m_datos.insert(Dia, presencia::datosHorarioDia(m_marcas.value(Dia), m_horarios));
        return *hecho;
    }

private:
    const presencia::Horarios &m_horarios;
    QHash<int, QList<presencia::Marca>> m_marcas;
    QHash<int, presencia::DatosHorario> m_datos;
};

// The statistics' writes run in a transaction of their own, all of it or nothing: one already
// open on the connection is refused.
plat::sql::TransactionOptions propia()
{
    plat::sql::TransactionOptions opciones;
    opciones.nesting = plat::sql::Nesting::Refuse;
    return opciones;
}

} // namespace modulo_presencia_estadisticas

// Hours of one incidence for one operator, with both end dates included, computed afresh from the
// marks. It neither reads nor changes the statistics tables.
double TMDPresencia::CalculaHorasIncidencia(int CodigoOperario, plat::DateTime DesdeFecha,
                                            plat::DateTime HastaFecha, int CodigoIncidencia,
                                            double MultiploIncidencias)
{
    namespace mpe = modulo_presencia_estadisticas;
    presencia::abrirTabla(*Horario);
    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    const presencia::Horarios horarios = presencia::leerHorarios(conexion);
    const int desde = presencia::dia(QVariant::fromValue(DesdeFecha));
    const int hasta = presencia::dia(QVariant::fromValue(HastaFecha));
    // The upper bound is the day after the last one, exclusive, so a mark on the last day counts
    // even if its Fecha carries a time. With desde 100 and hasta 102, the query takes days 100,
    // 101 and 102.
    const QList<presencia::Marca> marcas = presencia::marcasDe(conexion.execute(
        QStringLiteral("SELECT ") + presencia::columnasMarca() +
            QStringLiteral(" FROM MARCAJE WHERE CodigoOperario = ? AND Fecha >= ? AND Fecha < ? "
                           "ORDER BY Fecha, Hora, Numero"),
        {CodigoOperario, QVariant::fromValue(presencia::fecha(desde)),
         QVariant::fromValue(presencia::fecha(hasta + 1))}));
    mpe::HorariosPorDia horarioDia(marcas, horarios);
    // std::ref passes the object itself; a plain argument could be copied, and the days already
    // worked out would be lost with the copy.
    return presencia::horasIncidencia(marcas, CodigoIncidencia, MultiploIncidencias,
                                      presencia::redondeosDe(*this),
                                      presencia::paradaEsPresencia(*this), std::ref(horarioDia));
}

// Leaves one row for each pair of operator in the range and incidence, even when the hours are
// zero. ImputarIncidenciasDia depends on this, as it ignores an incidence that has no row.
void TMDPresencia::InicializarCalculoEstadistico(int DesdeCodigoOperario, int HastaCodigoOperario,
                                                 plat::DateTime FechaInicial,
                                                 double MultiploIncidencias)
{
    namespace mpe = modulo_presencia_estadisticas;
    // Drops the tables of the previous calculation before they are created again.
    if (CalculoInicializado)
        FinalizarCalculoEstadistico();
    presencia::abrirTabla(*Horario);
    presencia::abrirTabla(*Marcaje);
    TOKTTable &dias = mpe::tablaDias(*this);
    if (!Aplicacion().CreacionTablaOK(*TemporalIncidencias, mpe::kDefinicionAcumulados, -1) ||
        !Aplicacion().CreacionTablaOK(dias, mpe::kDefinicionDias, -1)) {
        throw plat::SilentAbort(); // the creation has said why
    }
    // Set before the reading and the inserts: if one of them throws, the flag stays true and the
    // next initialisation starts by dropping what was left.
    CalculoInicializado = true;

    plat::sql::Connection &conexion = presencia::conexionEmpresa();
    const presencia::Horarios horarios = presencia::leerHorarios(conexion);
    const presencia::Redondeos redondeos = presencia::redondeosDe(*this);
    const bool paradaEsPresencia = presencia::paradaEsPresencia(*this);
    // The earlier hours run from 1 January of the first date's year up to the day before that
    // date. For 15 March they cover 1 January to 14 March.
    const int inicioAno = presencia::dia(
        QVariant::fromValue(plat::DateTime::encodeDate(AnyoDeFecha(FechaInicial), 1, 1)));
    const int primerDia = presencia::dia(QVariant::fromValue(FechaInicial));

    QList<int> operarios;
    {
        const plat::sql::Result r = conexion.execute(
            QStringLiteral("SELECT Codigo FROM OPERARIO WHERE Codigo >= ? AND Codigo <= ? "
                           "ORDER BY Codigo"),
            {DesdeCodigoOperario, HastaCodigoOperario});
        for (int f = 0; f < r.rowCount(); ++f)
            operarios.append(r.value(f, 0).toInt());
    }
    QList<std::pair<int, QString>> incidencias;
    {
        const plat::sql::Result r = conexion.execute(
            QStringLiteral("SELECT Codigo, Imputable FROM INCIDENC ORDER BY Codigo"));
        for (int f = 0; f < r.rowCount(); ++f) {
            // Imputable is reduced to two values: exactly SI after trimming stays SI, and anything
            // else, null included, becomes NO.
            incidencias.append(
                {r.value(f, 0).toInt(), r.value(f, 1).toString().trimmed() == QLatin1String("SI")
                                            ? QStringLiteral("SI")
                                            : QStringLiteral("NO")});
        }
    }

    // A flat list with four values per row, in the column order of the INSERT below, so that a
    // slice of it can be bound directly as parameters.
    QVariantList filas; // CodigoOperario, CodigoIncidencia, Imputable, HorasAcumuladasAnt
    // With 60 operators the groups are 25, 25 and 10, which limits the marks held in memory at one
    // time.
    for (qsizetype g = 0; g < operarios.size(); g += mpe::kOperariosPorLectura) {
        const QList<int> grupo = operarios.mid(g, mpe::kOperariosPorLectura);
        QHash<int, QList<presencia::Marca>> marcasDe;
        // When the first date is 1 January there are no earlier days to read; the rows are still
        // produced, from empty mark lists.
        if (primerDia > inicioAno) {
            // The codes are sorted, so the range from first to last holds no operator of another
            // group. Marks of a code absent from OPERARIO may come too, but the loop over the
            // group never looks them up.
            const plat::sql::Result r = conexion.execute(
                QStringLiteral("SELECT ") + presencia::columnasMarca() +
                    QStringLiteral(" FROM MARCAJE WHERE CodigoOperario >= ? AND CodigoOperario "
                                   "<= ? AND Fecha >= ? AND Fecha < ? ORDER BY CodigoOperario, "
                                   "Fecha, Hora, Numero"),
                {grupo.first(), grupo.last(), QVariant::fromValue(presencia::fecha(inicioAno)),
                 QVariant::fromValue(presencia::fecha(primerDia))});
            const QList<presencia::Marca> marcas = presencia::marcasDe(r);
            // Pairs row f with mark f, so marcasDe must return one mark per row in the same order,
            // and columnasMarca must keep the operator's code as its second column.
            for (int f = 0; f < r.rowCount(); ++f)
                marcasDe[r.value(f, 1).toInt()].append(marcas.at(f));
        }
        for (int operario : grupo) {
            const QList<presencia::Marca> marcas = marcasDe.value(operario);
            // One object per operator, shared by all the incidences, so each day's schedule data
            // is worked out once and not once per incidence.
            mpe::HorariosPorDia horarioDia(marcas, horarios);
            for (const auto &[codigo, imputable] : std::as_const(incidencias)) {
                filas << operario << codigo << imputable
                      << presencia::horasIncidencia(marcas, codigo, MultiploIncidencias, redondeos,
                                                    paradaEsPresencia, std::ref(horarioDia));
            }
        }
        // Lets the application handle events between groups. Code run from here finds
        // CalculoInicializado already true while TemporalIncidencias has no rows yet.
        QCoreApplication::processEvents();
    }

    plat::sql::Connection &temporal = *TemporalIncidencias->Connection();
    const QString tabla = mpe::nombre(*TemporalIncidencias);
    plat::sql::runInTransaction(temporal, mpe::propia(), [&] {
        constexpr int kColumnas = 4;
        // Advances by 400 values, that is 100 rows: 250 rows go in as 100, 100 and 50, since mid
        // shortens the last slice.
        for (qsizetype inicio = 0; inicio < filas.size();
             inicio += qsizetype(mpe::kFilasPorAlta) * kColumnas) {
            const QVariantList lote = filas.mid(inicio, qsizetype(mpe::kFilasPorAlta) * kColumnas);
            QString alta = QStringLiteral("INSERT INTO ") + tabla +
                           QStringLiteral(" (CodigoOperario, CodigoIncidencia, Imputable, "
                                          "HorasAcumuladasAnt, HorasAcumuladasPost) VALUES ");
            // The four placeholders must match kColumnas; HorasAcumuladasPost starts as a literal
            // 0 because no day has been computed.
            for (qsizetype f = 0; f < lote.size() / kColumnas; ++f)
                alta += (f ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, 0)");
            temporal.execute(alta, lote);
        }
    });
}

// Closes and drops both tables. Each step catches its own errors, so a failure with one table does
// not keep the other from being dropped.
void TMDPresencia::FinalizarCalculoEstadistico()
{
    namespace mpe = modulo_presencia_estadisticas;
    for (TOKTTable *tabla : {TemporalIncidencias, &mpe::tablaDias(*this)}) {
        try {
            tabla->Close();
        } catch (const std::exception &) {
            // Dropped all the same.
        }
        try {
            // A table that has no name or no connection has nothing to drop.
            if (!tabla->TableName().isEmpty() && tabla->Connection()) {
                tabla->Connection()->execute(
                    QStringLiteral("IF OBJECT_ID(") + QStringLiteral("'") + mpe::nombre(*tabla) +
                    QStringLiteral("', 'U') IS NOT NULL DROP TABLE ") + mpe::nombre(*tabla));
            }
        } catch (const std::exception &) {
            // A table that cannot be dropped is made anew by the next initialisation.
        }
    }
    CalculoInicializado = false;
}

// Returns the day's hours that still fit under each incidence's maximum, and replaces the
// operator's stored hours for that day. Without an initialised calculation it returns 0 and writes
// nothing.
double TMDPresencia::ImputarIncidenciasDia(int CodigoOperario, int Dia,
                                           const QStringList &ListaIncidencias)
{
    namespace mpe = modulo_presencia_estadisticas;
    if (!CalculoInicializado)
        return 0;
    const bool contarImputables =
        Parametro(QStringLiteral("ContarIncImputables")).toString() == QLatin1String("SI");
    const bool contarNoImputables =
        Parametro(QStringLiteral("ContarIncNoImputables")).toString() == QLatin1String("SI");
    // Parsed in full before the transaction; guardadas keeps pointers into this list, so it must
    // not change afterwards.
    QList<LineaIncidencia> lineas;
    for (const QString &texto : ListaIncidencias) {
        LineaIncidencia linea;
        DesencadenaListaIncidencias(texto, linea);
        lineas.append(linea);
    }

    plat::sql::Connection &conexion = *TemporalIncidencias->Connection();
    const QString acumulados = mpe::nombre(*TemporalIncidencias);
    const QString dias = mpe::nombre(mpe::tablaDias(*this));
    const QVariant fecha = QVariant::fromValue(presencia::fecha(Dia));
    double imputadas = 0;
    plat::sql::runInTransaction(conexion, mpe::propia(), [&] {
        QList<const LineaIncidencia *> guardadas;
        for (const LineaIncidencia &linea : std::as_const(lineas)) {
            const plat::sql::Result fila = conexion.execute(
                QStringLiteral("SELECT HorasAcumuladasAnt FROM ") + acumulados +
                    QStringLiteral(" WHERE CodigoOperario = ? AND CodigoIncidencia = ?"),
                {CodigoOperario, linea.CodigoIncidencia});
            if (fila.rowCount() == 0)
                continue; // no statistics row: neither imputed nor kept
            // Kept before the filter below, so an incidence that the parameters exclude from the
            // result still has its hours stored.
            guardadas.append(&linea);
            // An absence counts whatever the two parameters say; they decide only for the other
            // types.
            const bool ausencia = linea.TipoIncidencia == QLatin1String("Ausencia");
            if (!ausencia && !(linea.Imputable ? contarImputables : contarNoImputables))
                continue;
            // Only days before this one are summed, so computing the same day again does not count
            // its own earlier rows. With no rows the sum is null and reads as 0.
            const plat::sql::Result anteriores = conexion.execute(
                QStringLiteral("SELECT SUM(Horas) FROM ") + dias +
                    QStringLiteral(" WHERE CodigoOperario = ? AND CodigoIncidencia = ? AND "
                                   "Fecha < ?"),
                {CodigoOperario, linea.CodigoIncidencia, fecha});
            // With a maximum of 40, 30 hours before the first date and 6 on earlier days, the
            // margin is 4: a line of 8 hours adds 4, and one of 3 adds 3.
            const double margen =
                linea.HorasMaximo - fila.value(0, 0).toDouble() - anteriores.value(0, 0).toDouble();
            if (margen > 0)
                imputadas += std::min(linea.Horas, margen);
        }
        // Removes all the operator's rows for the day, including incidences no longer in the list;
        // an empty list simply clears the day.
        conexion.execute(QStringLiteral("DELETE FROM ") + dias +
                             QStringLiteral(" WHERE CodigoOperario = ? AND Fecha = ?"),
                         {CodigoOperario, fecha});
        // The full hours are stored, not the part that fitted the margin, so later days see the
        // real total.
        for (const LineaIncidencia *linea : std::as_const(guardadas)) {
            conexion.execute(QStringLiteral("INSERT INTO ") + dias +
                                 QStringLiteral(" (CodigoOperario, CodigoIncidencia, Fecha, "
                                                "Horas) VALUES (?, ?, ?, ?)"),
                             {CodigoOperario, linea->CodigoIncidencia, fecha, linea->Horas});
        }
        // Recomputes every incidence of the operator, not just those in the list, so one whose row
        // was deleted above goes down as well. COALESCE gives 0 where no day rows remain.
        conexion.execute(QStringLiteral("UPDATE ") + acumulados +
                             QStringLiteral(" SET HorasAcumuladasPost = COALESCE((SELECT "
                                            "SUM(D.Horas) FROM ") +
                             dias + QStringLiteral(" D WHERE D.CodigoOperario = ") + acumulados +
                             QStringLiteral(".CodigoOperario AND D.CodigoIncidencia = ") +
                             acumulados +
                             QStringLiteral(".CodigoIncidencia), 0) WHERE CodigoOperario = ?"),
                         {CodigoOperario});
    });
    return imputadas;
}
