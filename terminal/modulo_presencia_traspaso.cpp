// Marks into work reports: a finished work or stop (a start mark and its end mark), or a direct
// report, becomes one PARTEF row; and the schedule of the day is stamped on an exit and on the
// entry that opened it.
//
// Everything is read and written with bound values on the company connection, the same texts
// every time so that the SQL layer translates and prepares them once: both marks with the end
// mark's operator and unit in one read, the report and both flags in one write each. The report and
// what it does to the marks (the flag TraspasadoProduccion on both marks of a pair, or the
// removal of the direct report's mark) are one transaction: a failure at any point leaves
// neither the report nor a flag. The report keeps the real start time; its key carries the end
// mark's number (NumeroMarcaje), so two reports of one operator that start in the same second
// (a multi-order finish, two terminals) are two different rows and never clash.
#include "alta_numerada.h"
#include "marcaje.h"
#include "modulo_presencia.h"
#include "traspaso_marcas_internos.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/rutinas_maquina.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"

#include "base/regional.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <exception>

namespace modulo_presencia_traspaso {

using namespace traspaso_marcas;

const QString kSentenciaMarcaje = QStringLiteral(
    "SELECT Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, NumeroOrden, "
    "CodigoProceso, PiezasBuenas, PiezasDefectuosas, GradoAvance, UnidadInterna "
    "FROM MARCAJE WHERE Numero = ?");
// Both marks of a pair (or the one of a direct report), each with its operator's code and rate
// and its unit's order, operation, centre and rate, named apart from the mark's own columns.
const QString kSentenciaPar = QStringLiteral(
    "SELECT M.Numero, M.CodigoOperario, M.Fecha, M.Hora, M.TipoMarcaje, M.CodigoIncidencia, "
    "M.NumeroOrden, M.CodigoProceso, M.PiezasBuenas, M.PiezasDefectuosas, M.GradoAvance, "
    "M.UnidadInterna, O.Codigo AS OperarioDefinido, O.TarifaHoraria, U.NumeroOrden AS OrdenUnidad, "
    "U.CodigoOperacion, U.CodigoProceso AS CentroUnidad, U.Tarifa AS TarifaUnidad "
    "FROM MARCAJE M LEFT OUTER JOIN OPERARIO O ON O.Codigo = M.CodigoOperario "
    "LEFT OUTER JOIN UDADINT U ON U.NumeroOrden = M.NumeroOrden AND "
    "U.Unidad = COALESCE(M.UnidadInterna, '') WHERE M.Numero IN (?, ?)");
// The flags of both marks of a pair at once.
const QString kSentenciaTraspasadoPar =
    QStringLiteral("UPDATE MARCAJE SET TraspasadoProduccion = 'SI' WHERE Numero IN (?, ?)");
const QString kSentenciaAlta = QStringLiteral(
    "INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, FechaFinal, HoraFinal, NumeroOrden, "
    "Unidad, CodigoProceso, CodigoOperacion, Tiempo, Tarifa, Importe, GradoAvance, "
    "CantidadRealizada, CantidadDefectuosas, CodigoIncidencia, NumeroMarcaje) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kSentenciaDia = QStringLiteral(
    "SELECT Numero, TipoMarcaje, Fecha, Hora FROM MARCAJE WHERE CodigoOperario = ? AND "
    "Fecha >= ? AND Fecha <= ? ORDER BY Fecha DESC, Hora DESC, Numero DESC");
const QString kSentenciaHorario =
    QStringLiteral("UPDATE MARCAJE SET NumeroHorario = ? WHERE Numero = ?");

bool leerMarca(int Numero, marcajes::Marcaje &marca)
{
    return leerFilaMarca(kSentenciaMarcaje, Numero, marca);
}

// What kSentenciaPar reads of the end mark's operator and unit.
struct DatosPar
{
    QVariant Operario;
    QVariant TarifaOperario;
    QVariant Unidad;
    QVariant OperacionUnidad;
    QVariant CentroUnidad;
    QVariant TarifaUnidad;
};

// The marks Inicio and Final (the same number for a direct report) with what the transfer reads
// of the end mark's operator and unit, in one statement; false when either mark is missing.
bool leerPar(int Inicio, int Final, marcajes::Marcaje &inicio, marcajes::Marcaje &marca,
             DatosPar &Extra)
{
    const plat::sql::Result r = Sesion().Conexion().execute(kSentenciaPar, {Inicio, Final});
    const QList<marcajes::Marcaje> marcas = marcajes::marcajesDe(r);
    bool hayInicio = false;
    bool hayFinal = false;
    for (int fila = 0; fila < marcas.size(); ++fila) {
        const marcajes::Marcaje &leida = marcas.at(fila);
        if (leida.Numero == Final) {
            hayFinal = true;
            marca = leida;
            const auto columna = [&r, fila](const char *Nombre) {
                return r.value(fila, r.columnIndex(QLatin1String(Nombre)));
            };
            Extra = {.Operario = columna("OperarioDefinido"),
                     .TarifaOperario = columna("TarifaHoraria"),
                     .Unidad = columna("OrdenUnidad"),
                     .OperacionUnidad = columna("CodigoOperacion"),
                     .CentroUnidad = columna("CentroUnidad"),
                     .TarifaUnidad = columna("TarifaUnidad")};
        }
        if (leida.Numero == Inicio) {
            hayInicio = true;
            inicio = leida;
        }
    }
    return hayInicio && hayFinal;
}

// A time of day in whole seconds, without a date, as reports keep their times.
QVariant horaSegundos(const QVariant &Valor)
{
    if (Valor.isNull())
        return Valor;
    const QTime hora = Valor.value<plat::DateTime>().time();
    return QVariant::fromValue(
        plat::DateTime::encodeTime(hora.hour(), hora.minute(), hora.second()));
}

QVariant fechaSinHora(const QVariant &Valor)
{
    if (Valor.isNull())
        return Valor;
    return QVariant::fromValue(Valor.value<plat::DateTime>().datePart());
}

// A failure of a step of the transaction, with the text that tells the user what was not done.
struct FalloPaso
{
    QString aviso;
};

} // namespace modulo_presencia_traspaso

void TMDPresencia::TraspasarMarcajeAFabricacion(int NumeroMarcajeInicio, int NumeroMarcajeFinal,
                                                const QString &Parametros)
{
    using namespace modulo_presencia_traspaso;
    for (TOKTTable *tabla : {Marcaje, Partef, UInterna, Proceso}) {
        if (!tablaAbierta(*tabla))
            return;
    }
    const bool directo = NumeroMarcajeInicio == 0 && NumeroMarcajeFinal != 0;

    marcajes::Marcaje inicio;
    marcajes::Marcaje marca;
    DatosPar extra;
    if (!leerPar(directo ? NumeroMarcajeFinal : NumeroMarcajeInicio, NumeroMarcajeFinal, inicio,
                 marca, extra))
        return;

    // The operator and his rate. A mark whose operator is not defined is not transferred, and
    // the user is told why: the mark stays untransferred for a later run.
    const QVariant operario = marcajes::valorNulo(marca.CodigoOperario);
    if (operario.isNull() || extra.Operario.isNull()) {
        MensajeAviso(kParteNoRegistrado +
                     QStringLiteral("El operario %1 del marcaje %2 no está definido.")
                         .arg(operario.toString())
                         .arg(NumeroMarcajeFinal));
        return;
    }
    const double tarifaOperario = VariantAFloat(extra.TarifaOperario);

    // The time: the scheduled hours (2 decimals) or the direct report's own, then its share.
    const double factor = numeroOpcion(QStringLiteral("FactorTiempo"), Parametros, 1);
    double tiempo = 0;
    if (directo) {
        tiempo = numeroOpcion(QStringLiteral("Tiempo"), Parametros, 0);
    } else {
        tiempo = RedondearDecimales(
            CalculaTiempoSegunCalendario(operario.toInt(), inicio.Fecha.value_or(plat::DateTime()),
                                         inicio.Hora.value_or(plat::DateTime()),
                                         marca.Fecha.value_or(plat::DateTime()),
                                         marca.Hora.value_or(plat::DateTime())),
            2);
    }
    tiempo = RedondearDecimales(tiempo * factor, 2);

    // The unit, the process centre and the rate.
    const QVariant orden = marcajes::valorNulo(marca.NumeroOrden);
    const QString unidad = marcajes::texto(marca.UnidadInterna);
    // The unit's key is never null in UDADINT: null here means no such unit.
    const bool hayUnidad = !orden.isNull() && !extra.Unidad.isNull();
    const QVariant codigoOperacion = hayUnidad ? extra.OperacionUnidad : QVariant();
    QString centro = marcajes::texto(marca.CodigoProceso);
    if (centro.isEmpty() && hayUnidad)
        centro = extra.CentroUnidad.toString();
    QVariant tarifa;
    if (!unidad.isEmpty()) {
        if (hayUnidad)
            tarifa = extra.TarifaUnidad;
    } else {
        double tarifaCentro = 0;
        if (!centro.isEmpty()) {
            const plat::sql::Result filaCentro =
                m_sesion.Conexion().execute(kSentenciaProceso, {centro});
            if (filaCentro.rowCount() > 0)
                tarifaCentro = VariantAFloat(filaCentro.value(0, 0));
        }
        tarifa = tarifaCentro + tarifaOperario;
    }
    const double importe = RedondearDecimalesDefecto(tiempo * VariantAFloat(tarifa));
    const bool conOrden = !orden.isNull() && VariantAFloat(orden) != 0;

    const QVariantList valores = {
        operario,
        fechaSinHora(marcajes::valorNulo(inicio.Fecha)),
        horaSegundos(marcajes::valorNulo(inicio.Hora)),
        fechaSinHora(marcajes::valorNulo(marca.Fecha)),
        horaSegundos(marcajes::valorNulo(marca.Hora)),
        conOrden ? orden : QVariant(),
        conOrden && !unidad.isEmpty() ? QVariant(unidad) : QVariant(),
        centro,
        codigoOperacion,
        tiempo,
        tarifa,
        importe,
        marcajes::valorNulo(marca.GradoAvance),
        marcajes::valorNulo(marca.PiezasBuenas),
        marcajes::valorNulo(marca.PiezasDefectuosas),
        marcajes::valorNulo(marca.CodigoIncidencia),
        NumeroMarcajeFinal,
    };

    try {
        plat::sql::runInTransaction(m_sesion.Conexion(), [&](plat::sql::Connection &c) {
            try {
                c.execute(kSentenciaAlta, valores);
            } catch (const std::exception &error) {
                throw FalloPaso{kParteNoRegistrado + QString::fromUtf8(error.what())};
            }
            // The marks: a flag, or the removal of the direct report's mark, that does not
            // happen undoes the report with it.
            const QString aviso = directo ? QStringLiteral("¡Diario de marcajes no eliminado!")
                                          : QStringLiteral("¡Diario de marcajes no actualizado!");
            const QString motivo =
                QStringLiteral("\r\nEl parte no ha quedado registrado. Motivo: ");
            // Both flags in one statement: a pair of one mark (start and end the same) is one
            // row, and any row fewer is a mark that another station removed meanwhile.
            const int esperadas = directo || NumeroMarcajeInicio == NumeroMarcajeFinal ? 1 : 2;
            qint64 filas = 0;
            try {
                filas = directo ? c.execute(kSentenciaBorrado, {NumeroMarcajeFinal}).rowsAffected
                                : c.execute(kSentenciaTraspasadoPar,
                                            {NumeroMarcajeFinal, NumeroMarcajeInicio})
                                      .rowsAffected;
            } catch (const std::exception &error) {
                throw FalloPaso{aviso + motivo + QString::fromUtf8(error.what())};
            }
            if (filas != esperadas) {
                throw FalloPaso{
                    aviso + motivo +
                    QStringLiteral("El marcaje %1 ya no existe.")
                        .arg(filas == 0 || directo ? NumeroMarcajeFinal : NumeroMarcajeInicio)};
            }
        });
    } catch (const FalloPaso &fallo) {
        MensajeAviso(fallo.aviso);
    } catch (const std::exception &error) {
        MensajeAviso(kParteNoRegistrado + QString::fromUtf8(error.what()));
    }
}

void TMDPresencia::ReasignarHorarios(int NumeroMarcaje)
{
    using namespace modulo_presencia_traspaso;
    if (!tablaAbierta(*Marcaje))
        return;
    marcajes::Marcaje salida;
    if (!leerMarca(NumeroMarcaje, salida) || !salida.CodigoOperario || !salida.Fecha)
        return;
    const plat::DateTime fecha = salida.Fecha.value_or(plat::DateTime()).datePart();
    const int horizonte = int(VariantAFloat(Parametro(QStringLiteral("DiasHorizonte"))));

    // The operator's marks of the window, latest first: from the exit back to the nearest entry.
    const QList<marcajes::Marcaje> dia = marcajes::marcajesDe(m_sesion.Conexion().execute(
        kSentenciaDia,
        {marcajes::valorNulo(salida.CodigoOperario),
         QVariant::fromValue(fecha.addDays(-(horizonte + 1))), QVariant::fromValue(fecha)}));
    qsizetype fila = 0;
    while (fila < dia.size() && dia.at(fila).Numero != NumeroMarcaje)
        ++fila;
    while (fila < dia.size() && dia.at(fila).TipoMarcaje != marcajes::kEntrada)
        ++fila;
    if (fila >= dia.size())
        return;
    const marcajes::Marcaje &entradaDia = dia.at(fila);
    const int entrada = entradaDia.Numero;

    const int horario = CalculaNumeroHorario(
        salida.CodigoOperario.value_or(0), entradaDia.Fecha.value_or(plat::DateTime()),
        entradaDia.Hora.value_or(plat::DateTime()), salida.Hora.value_or(plat::DateTime()));
    const auto estampar = [horario](int Numero, const QString &Aviso) {
        QString motivo;
        try {
            if (Sesion().Conexion().execute(kSentenciaHorario, {horario, Numero}).rowsAffected == 1)
                return;
        } catch (const std::exception &error) {
            motivo = QStringLiteral("\r\nMotivo: ") + QString::fromUtf8(error.what());
        }
        MensajeAviso(Aviso + motivo);
    };
    estampar(entrada,
             QStringLiteral("¡No ha sido posible asignar el horario al marcaje de Entrada!"));
    estampar(NumeroMarcaje,
             QStringLiteral("¡No ha sido posible asignar el horario al marcaje de Salida!"));
}
