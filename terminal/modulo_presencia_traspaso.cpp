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
#include "modulo_presencia.h"
#include "traspaso_marcas_internos.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/rutinas_maquina.h"
#include "data/database.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/geneinic.h"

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
// Both marks of a pair (or the one of a direct report), each with its operator's rate and its
// unit's operation, centre and rate: columns after the mark's own are kOperario onwards.
const QString kSentenciaPar = QStringLiteral(
    "SELECT M.Numero, M.CodigoOperario, M.Fecha, M.Hora, M.TipoMarcaje, M.CodigoIncidencia, "
    "M.NumeroOrden, M.CodigoProceso, M.PiezasBuenas, M.PiezasDefectuosas, M.GradoAvance, "
    "M.UnidadInterna, O.Codigo, O.TarifaHoraria, U.NumeroOrden, "
    "U.CodigoOperacion, U.CodigoProceso, U.Tarifa "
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

// A mark as the transfer reads it: column i of kSentenciaMarcaje.
struct Marca
{
    enum Columna {
        Numero,
        CodigoOperario,
        Fecha,
        Hora,
        TipoMarcaje,
        CodigoIncidencia,
        NumeroOrden,
        CodigoProceso,
        PiezasBuenas,
        PiezasDefectuosas,
        GradoAvance,
        UnidadInterna,
    };
    QVariantList valores;
    const QVariant &operator[](Columna c) const { return valores.at(c); }
    QString texto(Columna c) const { return valores.at(c).toString(); }
};

bool leerMarca(int Numero, Marca &marca)
{
    return leerFilaMarca(kSentenciaMarcaje, Numero, marca.valores);
}

// What kSentenciaPar gives after the mark's columns.
enum ColumnaPar {
    kOperario = Marca::UnidadInterna + 1,
    kTarifaOperario,
    kUnidad,
    kOperacionUnidad,
    kCentroUnidad,
    kTarifaUnidad,
};

// The marks Inicio and Final (the same number for a direct report) with what the transfer reads
// of the end mark's operator and unit, in one statement; false when either mark is missing.
bool leerPar(int Inicio, int Final, Marca &inicio, Marca &marca, QVariantList &Extra)
{
    const plat::sql::Result r = conexion().execute(kSentenciaPar, {Inicio, Final});
    bool hayInicio = false;
    bool hayFinal = false;
    for (int fila = 0; fila < r.rowCount(); ++fila) {
        QVariantList valores;
        for (int c = 0; c <= Marca::UnidadInterna; ++c)
            valores.append(r.value(fila, c));
        const int numero = valores.at(Marca::Numero).toInt();
        if (numero == Final) {
            hayFinal = true;
            marca.valores = valores;
            Extra.clear();
            for (int c = kOperario; c <= kTarifaUnidad; ++c)
                Extra.append(r.value(fila, c));
        }
        if (numero == Inicio) {
            hayInicio = true;
            inicio.valores = std::move(valores);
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

    Marca inicio;
    Marca marca;
    QVariantList extra;
    if (!leerPar(directo ? NumeroMarcajeFinal : NumeroMarcajeInicio, NumeroMarcajeFinal, inicio,
                 marca, extra))
        return;

    // The operator and his rate. A mark whose operator is not defined is not transferred, and
    // the user is told why: the mark stays untransferred for a later run.
    const QVariant operario = marca[Marca::CodigoOperario];
    if (operario.isNull() || extra.at(kOperario - kOperario).isNull()) {
        MensajeAviso(kParteNoRegistrado +
                     QStringLiteral("El operario %1 del marcaje %2 no está definido.")
                         .arg(operario.toString())
                         .arg(NumeroMarcajeFinal));
        return;
    }
    const double tarifaOperario = VariantAFloat(extra.at(kTarifaOperario - kOperario));

    // The time: the scheduled hours (2 decimals) or the direct report's own, then its share.
    const double factor = numeroOpcion(QStringLiteral("FactorTiempo"), Parametros, 1);
    double tiempo = 0;
    if (directo) {
        tiempo = numeroOpcion(QStringLiteral("Tiempo"), Parametros, 0);
    } else {
        tiempo =
            RedondearDecimales(CalculaTiempoSegunCalendario(
                                   operario.toInt(), inicio[Marca::Fecha].value<plat::DateTime>(),
                                   inicio[Marca::Hora].value<plat::DateTime>(),
                                   marca[Marca::Fecha].value<plat::DateTime>(),
                                   marca[Marca::Hora].value<plat::DateTime>()),
                               2);
    }
    tiempo = RedondearDecimales(tiempo * factor, 2);

    // The unit, the process centre and the rate.
    const QVariant orden = marca[Marca::NumeroOrden];
    const QString unidad = marca.texto(Marca::UnidadInterna);
    // The unit's key is never null in UDADINT: null here means no such unit.
    const bool hayUnidad = !orden.isNull() && !extra.at(kUnidad - kOperario).isNull();
    const QVariant codigoOperacion =
        hayUnidad ? extra.at(kOperacionUnidad - kOperario) : QVariant();
    QString centro = marca.texto(Marca::CodigoProceso);
    if (centro.isEmpty() && hayUnidad)
        centro = extra.at(kCentroUnidad - kOperario).toString();
    QVariant tarifa;
    if (!unidad.isEmpty()) {
        if (hayUnidad)
            tarifa = extra.at(kTarifaUnidad - kOperario);
    } else {
        double tarifaCentro = 0;
        if (!centro.isEmpty()) {
            const plat::sql::Result filaCentro = conexion().execute(kSentenciaProceso, {centro});
            if (filaCentro.rowCount() > 0)
                tarifaCentro = VariantAFloat(filaCentro.value(0, 0));
        }
        tarifa = tarifaCentro + tarifaOperario;
    }
    const double importe = RedondearDecimalesDefecto(tiempo * VariantAFloat(tarifa));
    const bool conOrden = !orden.isNull() && VariantAFloat(orden) != 0;

    const QVariantList valores = {
        operario,
        fechaSinHora(inicio[Marca::Fecha]),
        horaSegundos(inicio[Marca::Hora]),
        fechaSinHora(marca[Marca::Fecha]),
        horaSegundos(marca[Marca::Hora]),
        conOrden ? orden : QVariant(),
        conOrden && !unidad.isEmpty() ? QVariant(unidad) : QVariant(),
        centro,
        codigoOperacion,
        tiempo,
        tarifa,
        importe,
        marca[Marca::GradoAvance],
        marca[Marca::PiezasBuenas],
        marca[Marca::PiezasDefectuosas],
        marca[Marca::CodigoIncidencia],
        NumeroMarcajeFinal,
    };

    try {
        plat::sql::runInTransaction(conexion(), [&](plat::sql::Connection &c) {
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
    Marca salida;
    if (!leerMarca(NumeroMarcaje, salida) || salida[Marca::CodigoOperario].isNull() ||
        salida[Marca::Fecha].isNull())
        return;
    const plat::DateTime fecha = salida[Marca::Fecha].value<plat::DateTime>().datePart();
    const int horizonte = int(VariantAFloat(Parametro(QStringLiteral("DiasHorizonte"))));

    // The operator's marks of the window, latest first: from the exit back to the nearest entry.
    const plat::sql::Result dia =
        conexion().execute(kSentenciaDia, {salida[Marca::CodigoOperario],
                                           QVariant::fromValue(fecha.addDays(-(horizonte + 1))),
                                           QVariant::fromValue(fecha)});
    int fila = 0;
    while (fila < dia.rowCount() && dia.value(fila, 0).toInt() != NumeroMarcaje)
        ++fila;
    while (fila < dia.rowCount() && dia.value(fila, 1).toString() != QLatin1String("Entrada"))
        ++fila;
    if (fila >= dia.rowCount())
        return;
    const int entrada = dia.value(fila, 0).toInt();

    const int horario = CalculaNumeroHorario(
        salida[Marca::CodigoOperario].toInt(), dia.value(fila, 2).value<plat::DateTime>(),
        dia.value(fila, 3).value<plat::DateTime>(), salida[Marca::Hora].value<plat::DateTime>());
    const auto estampar = [horario](int Numero, const QString &Aviso) {
        QString motivo;
        try {
            if (conexion().execute(kSentenciaHorario, {horario, Numero}).rowsAffected == 1)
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
