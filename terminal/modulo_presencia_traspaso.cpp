// Marks into work reports: a finished work or stop (a start mark and its end mark), or a direct
// report, becomes one PARTEF row; and the schedule of the day is stamped on an exit and on the
// entry that opened it.
//
// Everything is read and written with bound values on the company connection. The report and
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

#include <exception>

namespace modulo_presencia_traspaso {

using namespace traspaso_marcas;

const QString kSentenciaMarcaje = QStringLiteral(
    "SELECT Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, NumeroOrden, "
    "CodigoProceso, PiezasBuenas, PiezasDefectuosas, GradoAvance, UnidadInterna "
    "FROM MARCAJE WHERE Numero = ?");
const QString kSentenciaUnidad = QStringLiteral(
    "SELECT CodigoOperacion, CodigoProceso, Tarifa FROM UDADINT WHERE NumeroOrden = ? AND "
    "Unidad = ?");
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

template <typename F> void enTransaccion(F &&Trabajo)
{
    EnTransaccion(conexion(), std::forward<F>(Trabajo));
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
    if (!directo && !leerMarca(NumeroMarcajeInicio, inicio))
        return;
    Marca marca;
    if (!leerMarca(NumeroMarcajeFinal, marca))
        return;
    if (directo)
        inicio = marca;

    // The operator and his rate. A mark whose operator is not defined is not transferred, and
    // the user is told why: the mark stays untransferred for a later run.
    const QVariant operario = marca[Marca::CodigoOperario];
    const plat::sql::Result filaOperario = operario.isNull()
                                               ? plat::sql::Result()
                                               : conexion().execute(kSentenciaOperario, {operario});
    if (filaOperario.rowCount() == 0) {
        MensajeAviso(kParteNoRegistrado +
                     QStringLiteral("El operario %1 del marcaje %2 no está definido.")
                         .arg(operario.toString())
                         .arg(NumeroMarcajeFinal));
        return;
    }
    const double tarifaOperario = VariantAFloat(filaOperario.value(0, 1));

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
    plat::sql::Result filaUnidad;
    if (!orden.isNull())
        filaUnidad = conexion().execute(kSentenciaUnidad, {orden, unidad});
    const bool hayUnidad = filaUnidad.rowCount() > 0;
    const QVariant codigoOperacion = hayUnidad ? filaUnidad.value(0, 0) : QVariant();
    QString centro = marca.texto(Marca::CodigoProceso);
    if (centro.isEmpty() && hayUnidad)
        centro = filaUnidad.value(0, 1).toString();
    QVariant tarifa;
    if (!unidad.isEmpty()) {
        if (hayUnidad)
            tarifa = filaUnidad.value(0, 2);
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
        enTransaccion([&](plat::sql::Connection &c) {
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
            const QList<int> marcas = directo ? QList<int>{NumeroMarcajeFinal}
                                              : QList<int>{NumeroMarcajeFinal, NumeroMarcajeInicio};
            for (int numero : marcas) {
                qint64 filas = 0;
                try {
                    filas = c.execute(directo ? kSentenciaBorrado : kSentenciaTraspasado, {numero})
                                .rowsAffected;
                } catch (const std::exception &error) {
                    throw FalloPaso{aviso + motivo + QString::fromUtf8(error.what())};
                }
                if (filas != 1) {
                    throw FalloPaso{aviso + motivo +
                                    QStringLiteral("El marcaje %1 ya no existe.").arg(numero)};
                }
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
