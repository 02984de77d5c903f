// Posting a production work report: the report completed from its order operation, the
// operator's bonus record, the materials its pieces use, the fabrication entries of its finished
// and defective pieces, the repricing of the order's entries and the report of the next
// operation where the operation asks for one.
//
// A posting runs in two stages:
//   1. the plan: everything is read and worked out, and every question is asked (a batch for a
//      material without one, a manual quantity, the list of manual materials, the batch of a new
//      fabrication entry), for the report and for each next-operation report it generates;
//   2. the write: one transaction on the company connection, which the warehouse's movement
//      writes and stock passes join. A failure anywhere rolls it all back: no bonus, movement,
//      material row or generated report stays, and the report is as it was.
// Posting a report again replaces what the earlier posting wrote: its entries are updated in
// place through the movement numbers it keeps, its issues are reversed and made again, and its
// bonus row (found by operator, Fecha, Hora and NumeroParte) is replaced under its own number.
#include "modulo_produccion.h"
#include "produccion_internos.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "data/sesion_empresa.h"
#include "warehouse/modulo_almacen.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <cmath>
#include <memory>

namespace produccion {

plat::DateTime fechaDe(const QVariant &Valor)
{
    return Valor.isNull() ? plat::DateTime() : Valor.value<plat::DateTime>();
}

QString textoNumero(double Valor)
{
    QString texto = QString::number(Valor, 'f', 6);
    while (texto.contains(u'.') && (texto.endsWith(u'0') || texto.endsWith(u'.')))
        texto.chop(1);
    texto.replace(u'.', u',');
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

} // namespace produccion

namespace actualizacion_partes {

using namespace produccion;

const QString kSinNumeroLote;
// A chain of generated reports ends at the last sequence of the component; this only bounds a
// malformed order.
constexpr int kMaximoPartesEncadenados = 1000;

[[noreturn]] void abortar(const QString &Mensaje)
{
    throw plat::Error(Mensaje);
}

// The moment one second after a report's Fecha and Hora.
plat::DateTime momentoSiguiente(plat::DateTime Fecha, plat::DateTime Hora)
{
    return plat::DateTime(Fecha.datePart().value() + Hora.timePart().value()).addSeconds(1);
}

bool leerParte(plat::sql::Connection &c, int CodigoOperario, plat::DateTime Fecha,
               plat::DateTime Hora, int NumeroParte, DatosParte &p)
{
    const plat::sql::Result r = c.execute(
        QStringLiteral(
            "SELECT CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, NumeroSecuencia, "
            "CodigoProceso, CantidadTerminada, TiempoPreparacion, TiempoEjecucion, GradoAvance, "
            "CantidadDefectuosas, NumeroMovimientoEntrada, NumeroMovimientoSalida, "
            "CodigoComponente, NumeroOperacion, NumeroMovimientoDefect, CantidadRecuperable, "
            "PiezasContables, NumeroInformeInspeccion, Importe, CodigoIncidencia, Tarifa, "
            "FechaFinal, HoraFinal, TiempoOperario, TarifaOperario FROM PARTE WHERE "
            "CodigoOperario = ? AND Fecha = ? AND Hora = ? AND NumeroParte = ?"),
        {CodigoOperario, valorFecha(Fecha), valorFecha(Hora), NumeroParte});
    if (r.rowCount() == 0)
        return false;
    const auto txt = [&r](int col) { return r.value(0, col).toString().trimmed(); };
    const auto num = [&r](int col) { return r.value(0, col).toDouble(); };
    const auto ent = [&r](int col) { return r.value(0, col).toInt(); };
    p.CodigoOperario = ent(0);
    p.Fecha = fechaDe(r.value(0, 1));
    p.Hora = fechaDe(r.value(0, 2));
    p.NumeroParte = ent(3);
    p.NumeroOrden = ent(4);
    p.NumeroSecuencia = ent(5);
    p.CodigoProceso = txt(6);
    p.CantidadTerminada = num(7);
    p.TiempoPreparacion = num(8);
    p.TiempoEjecucion = num(9);
    p.GradoAvance = txt(10);
    p.CantidadDefectuosas = num(11);
    p.NumeroMovimientoEntrada = ent(12);
    p.NumeroMovimientoSalida = r.value(0, 13).toString();
    p.CodigoComponente = txt(14);
    p.NumeroOperacion = ent(15);
    p.NumeroMovimientoDefect = ent(16);
    p.CantidadRecuperable = num(17);
    p.PiezasContables = txt(18);
    p.NumeroInformeInspeccion = ent(19);
    p.Importe = num(20);
    p.CodigoIncidencia = ent(21);
    p.Tarifa = num(22);
    p.FechaFinal = fechaDe(r.value(0, 23));
    p.HoraFinal = fechaDe(r.value(0, 24));
    p.TiempoOperario = num(25);
    p.TarifaOperario = num(26);
    return true;
}

Operacion leerOperacion(plat::sql::Connection &c, int NumeroOrden, int NumeroSecuencia)
{
    Operacion op;
    const plat::sql::Result r = c.execute(
        QStringLiteral(
            "SELECT OO.NumeroOrden, OO.NumeroSecuencia, OO.CodigoComponente, OO.NumeroOperacion, "
            "OO.CodigoProceso, OO.TiempoPreparacionPrev, OO.TiempoEjecucionPrev, OO.UnidadTiempo, "
            "OO.OperacionCronometrada, OO.OperacionPERT, O.CodigoCliente, "
            "O.NumerosLoteReservados FROM OORDEN OO JOIN ORDEN O ON O.Numero = OO.NumeroOrden "
            "WHERE OO.NumeroOrden = ? AND OO.NumeroSecuencia = ?"),
        {NumeroOrden, NumeroSecuencia});
    if (r.rowCount() == 0)
        return op;
    op.Existe = true;
    op.NumeroOrden = r.value(0, 0).toInt();
    op.NumeroSecuencia = r.value(0, 1).toInt();
    op.CodigoComponente = r.value(0, 2).toString().trimmed();
    op.NumeroOperacion = r.value(0, 3).toInt();
    op.CodigoProceso = r.value(0, 4).toString().trimmed();
    op.TiempoPreparacionPrev = r.value(0, 5).toDouble();
    op.TiempoEjecucionPrev = r.value(0, 6).toDouble();
    op.UnidadTiempo = r.value(0, 7).toString().trimmed();
    op.OperacionCronometrada = r.value(0, 8).toString().trimmed();
    op.OperacionPERT = r.value(0, 9).toString();
    op.CodigoCliente = r.value(0, 10).toInt();
    for (QString linea : r.value(0, 11).toString().split(u'\n')) {
        linea = linea.trimmed();
        if (!linea.isEmpty())
            op.LotesReservados.append(linea);
    }
    return op;
}

// The bonus row of a report, as it will be written (TipoTrabajo and the rest).
struct Bono
{
    bool Escribir = false;
    QVariant TiempoPrevisto;
    QVariant UnidadTiempo;
    QVariant Tiempo;
    QVariant TipoTrabajo;
    QVariant Actividad;
    double Cantidad = 0;
};

// How a generated report takes its key when it is written.
struct ClaveGenerada
{
    bool ConNumero = false; // the highest NumeroParte plus one, else the previous moment + 1 s
};

// One report of the posting, worked out.
struct PlanParte
{
    DatosParte Parte;        // the report as it will be written
    bool Generado = false;   // a next-operation report: inserted, not updated
    bool Regenerado = false; // the one an earlier posting generated, written over
    ClaveGenerada Clave;
    Operacion Op;
    Bono BonoParte;
    PlanMateriales Materiales;
    bool Ultima = false;         // the operation is the last of its component
    bool Entradas = false;       // the entry step runs
    QString LoteEntrada;         // the batch of the entries
    bool PrecioStandard = false; // unit cost from the article's standard price
    double CosteStandard = 0;
    QString VersionComponente; // the component's version in the order
    QString UbicacionSalida;   // the exit location of the operation's process centre
};

QVariant leerActividad(plat::sql::Connection &c, const QString &Campo)
{
    const plat::sql::Result r = c.execute(QStringLiteral("SELECT ") + Campo +
                                          QStringLiteral(" FROM PARAPRIM WHERE IdRegistro = 1"));
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return QVariant();
    return r.value(0, 0).toDouble();
}

Bono planBono(plat::sql::Connection &c, const DatosParte &p, const Operacion &op)
{
    Bono b;
    if (p.CodigoOperario == 0)
        return b;
    if (p.GradoAvance == QLatin1String("1") && p.TiempoPreparacion == 0 && p.TiempoEjecucion == 0 &&
        p.CantidadTerminada == 0) {
        return b;
    }
    b.Escribir = true;
    const QVariant aNoControl = leerActividad(c, QStringLiteral("ActANoControl"));
    if (op.Existe) {
        if (p.TiempoPreparacion == 0) {
            b.TiempoPrevisto = op.TiempoEjecucionPrev;
            b.UnidadTiempo = op.UnidadTiempo;
            b.Tiempo = p.TiempoEjecucion;
            if (op.OperacionCronometrada == QLatin1String("SI")) {
                b.TipoTrabajo = QStringLiteral("A Prima");
            } else {
                b.TipoTrabajo = QStringLiteral("A No Control");
                b.Actividad = aNoControl;
            }
        } else {
            b.TiempoPrevisto = op.TiempoPreparacionPrev;
            b.UnidadTiempo = QStringLiteral("Horas");
            b.Tiempo = p.TiempoPreparacion;
            b.TipoTrabajo = QStringLiteral("A No Control");
            b.Actividad = aNoControl;
        }
    }
    b.Cantidad = p.CantidadTerminada + p.CantidadDefectuosas + p.CantidadRecuperable;
    if (p.CodigoIncidencia != 0) {
        const plat::sql::Result r =
            c.execute(QStringLiteral("SELECT Codigo, Imputable FROM INCIDENC WHERE Codigo = ?"),
                      {p.CodigoIncidencia});
        const bool noImputable =
            r.rowCount() > 0 && r.value(0, 1).toString().trimmed() != QLatin1String("SI");
        b.TipoTrabajo = noImputable ? QStringLiteral("Parada No Imputable")
                                    : QStringLiteral("Parada Imputable");
        b.Actividad = leerActividad(c, noImputable ? QStringLiteral("ActParadaNoImputable")
                                                   : QStringLiteral("ActParadaImputable"));
        b.Tiempo = p.TiempoEjecucion;
    }
    return b;
}

// Completes the report from its operation: component, operation number and, where the process
// centre works to the planned times, the run time of the reported pieces.
void completarParte(plat::sql::Connection &c, DatosParte &p, const Operacion &op)
{
    if (!op.Existe)
        return;
    p.CodigoComponente = op.CodigoComponente;
    p.NumeroOperacion = op.NumeroOperacion;
    if (p.NumeroInformeInspeccion != 0)
        return;
    const plat::sql::Result modo = c.execute(
        QStringLiteral("SELECT ModoTrabajo FROM PROCESO WHERE Codigo = ?"), {p.CodigoProceso});
    if (modo.rowCount() == 0 ||
        modo.value(0, 0).toString().trimmed() != QLatin1String("VO-VOF-Prv"))
        return;
    const double q = p.CantidadRecuperable + p.CantidadTerminada + p.CantidadDefectuosas;
    if (op.UnidadTiempo == QLatin1String("P/Hora")) {
        // No planned rate: the run time stays as reported.
        if (op.TiempoEjecucionPrev != 0)
            p.TiempoEjecucion = RedondearDecimales(q / op.TiempoEjecucionPrev, 2);
    } else {
        p.TiempoEjecucion = RedondearDecimales(q * op.TiempoEjecucionPrev, 2);
    }
}

// The report of the next operation of the component, from the current one; false when none is
// due (no later sequence, or no such operation).
bool parteSiguiente(TMDProduccion &Modulo, plat::sql::Connection &c, const DatosParte &Actual,
                    const Operacion &op, PlanParte &Siguiente)
{
    const plat::sql::Result sec = c.execute(
        QStringLiteral("SELECT TOP 1 NumeroSecuencia FROM OORDEN WHERE NumeroOrden = ? AND "
                       "NumeroSecuencia > ? AND CodigoComponente = ? ORDER BY NumeroSecuencia"),
        {Actual.NumeroOrden, Actual.NumeroSecuencia, op.CodigoComponente});
    const int secuencia = sec.rowCount() > 0 ? sec.value(0, 0).toInt() : 0;
    if (secuencia <= 0)
        return false;
    const plat::sql::Result r = c.execute(
        QStringLiteral("SELECT NumeroOrden, CodigoComponente, NumeroOperacion, CodigoProceso, "
                       "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, TipoOperacion, "
                       "Tarifa, FactorConversionCompra, CantidadLote FROM OORDEN WHERE "
                       "NumeroOrden = ? AND NumeroSecuencia = ?"),
        {Actual.NumeroOrden, secuencia});
    if (r.rowCount() == 0)
        return false;
    const bool externa = r.value(0, 7).toString().trimmed() == QLatin1String("Externa");
    const double tarifa = r.value(0, 8).toDouble();
    const double prepPrev = r.value(0, 4).toDouble();
    const double ejecPrev = r.value(0, 5).toDouble();
    const QString unidad = r.value(0, 6).toString().trimmed();
    const double factor = r.value(0, 9).toDouble();
    const double lote = r.value(0, 10).toDouble();

    DatosParte &n = Siguiente.Parte;
    n = DatosParte();
    n.CodigoOperario =
        externa ? 0 : Modulo.ParametroProduccion(QStringLiteral("OperarioPorDefecto")).toInt();
    n.Fecha = Actual.Fecha;
    n.Hora = Actual.Hora;
    n.NumeroParte = Actual.NumeroParte;
    n.NumeroOrden = Actual.NumeroOrden;
    n.NumeroSecuencia = secuencia;
    n.CodigoProceso = r.value(0, 3).toString().trimmed();
    n.CodigoComponente = r.value(0, 1).toString().trimmed();
    n.NumeroOperacion = r.value(0, 2).toInt();
    n.GradoAvance = Actual.GradoAvance;
    n.CantidadTerminada = Actual.CantidadTerminada;
    n.PiezasContables = QStringLiteral("SI");
    n.Tarifa = tarifa;
    if (n.GradoAvance == QLatin1String("3"))
        n.TiempoPreparacion = prepPrev;
    if (unidad == QLatin1String("Horas"))
        n.TiempoEjecucion = ejecPrev * n.CantidadTerminada;
    else if (unidad == QLatin1String("P/Hora") && ejecPrev != 0)
        n.TiempoEjecucion = n.CantidadTerminada / ejecPrev;
    if (externa) {
        if (lote > 0)
            n.Importe = tarifa * std::ceil(n.CantidadTerminada / lote);
        else if (factor != 0)
            n.Importe = n.CantidadTerminada * tarifa * factor;
        else
            n.Importe = n.CantidadTerminada * tarifa;
    }
    Siguiente.Clave.ConNumero = Actual.NumeroParte != 0;

    // The report an earlier posting of the current one generated is written over, not doubled:
    // with a number, the next operation's report of the default operator at the same moment
    // with a higher number; without, the one a second later.
    QString sql = QStringLiteral("SELECT CodigoOperario, Fecha, Hora, NumeroParte FROM PARTE "
                                 "WHERE NumeroOrden = ? AND NumeroSecuencia = ? AND "
                                 "CodigoOperario = ? AND Fecha = ? AND Hora = ? AND ");
    QVariantList valores{n.NumeroOrden, n.NumeroSecuencia, n.CodigoOperario};
    if (Siguiente.Clave.ConNumero) {
        sql += QStringLiteral("NumeroParte > ? ORDER BY NumeroParte");
        valores.append({valorFecha(Actual.Fecha), valorFecha(Actual.Hora), Actual.NumeroParte});
    } else {
        const plat::DateTime instante = momentoSiguiente(Actual.Fecha, Actual.Hora);
        sql += QStringLiteral("NumeroParte = 0");
        valores.append({valorFecha(instante.datePart()), valorFecha(instante.timePart())});
    }
    const plat::sql::Result previo = c.execute(sql, valores);
    DatosParte existente;
    if (previo.rowCount() > 0 &&
        leerParte(c, previo.value(0, 0).toInt(), fechaDe(previo.value(0, 1)),
                  fechaDe(previo.value(0, 2)), previo.value(0, 3).toInt(), existente)) {
        existente.CodigoProceso = n.CodigoProceso;
        existente.CodigoComponente = n.CodigoComponente;
        existente.NumeroOperacion = n.NumeroOperacion;
        existente.GradoAvance = n.GradoAvance;
        existente.CantidadTerminada = n.CantidadTerminada;
        existente.PiezasContables = n.PiezasContables;
        existente.Tarifa = n.Tarifa;
        existente.TiempoPreparacion = n.TiempoPreparacion;
        existente.TiempoEjecucion = n.TiempoEjecucion;
        existente.Importe = n.Importe;
        n = existente;
        Siguiente.Regenerado = true;
        return true;
    }
    Siguiente.Generado = true;
    return true;
}

// Works out one report of the posting: completion, bonus, materials and entries.
void planificarParte(TMDProduccion &Modulo, plat::sql::Connection &c, const QString &Almacen,
                     AjustesLote &Ajustes, PlanParte &Plan)
{
    DatosParte &p = Plan.Parte;
    Plan.Op = leerOperacion(c, p.NumeroOrden, p.NumeroSecuencia);
    const Operacion &op = Plan.Op;
    completarParte(c, p, op);
    Plan.BonoParte = planBono(c, p, op);

    Plan.Materiales.Consume = p.PiezasContables != QLatin1String("NO");
    if (Plan.Materiales.Consume)
        Plan.Materiales = planificarMateriales(Modulo, p, op, Almacen, Ajustes);

    // The entries. Without the operation there is no component to book.
    if (!op.Existe)
        return;
    TMDAlmacen &almacen = MDAlmacen();
    Plan.Ultima = Modulo.EsUltimaOperacionComponente(p.NumeroOrden, p.NumeroSecuencia);
    if (!Plan.Ultima && p.CantidadDefectuosas == 0)
        return;
    Plan.Entradas = true;
    bool conMovimiento = false;
    // An entry number whose movement is gone is no entry: a new one is made. The batch of the
    // entries is the one the report's entry already has (its defective pieces' entry when it
    // has no finished-pieces one).
    for (int *numero : {&p.NumeroMovimientoEntrada, &p.NumeroMovimientoDefect}) {
        if (*numero <= 0)
            continue;
        const plat::sql::Result r = c.execute(
            QStringLiteral("SELECT Numero, NumeroLote FROM MOVIMTO WHERE Numero = ?"), {*numero});
        if (r.rowCount() == 0) {
            *numero = 0;
        } else if (!conMovimiento) {
            conMovimiento = true;
            Plan.LoteEntrada = r.value(0, 1).toString().trimmed();
        }
    }
    const bool nuevaEntrada =
        (Plan.Ultima && p.CantidadTerminada != 0) || p.CantidadDefectuosas != 0;
    if (!conMovimiento && almacen.ParametroActivo(QStringLiteral("ControlNumeroLote")) &&
        nuevaEntrada) {
        // The batch of a first entry is the automatic one, offered to the operator now: no
        // question may wait inside the write.
        QString lote = almacen.AsignaNumeroLoteAutomatico(QStringLiteral("EOF"), p.NumeroOrden,
                                                          p.NumeroSecuencia);
        MensajePedirValor(QStringLiteral("Introduzca el Número de Lote para la OF: ") +
                              QString::number(p.NumeroOrden) + QStringLiteral(" (Artículo: ") +
                              op.CodigoComponente + QStringLiteral("): "),
                          lote);
        Plan.LoteEntrada = lote.trimmed();
    }
    Plan.PrecioStandard = Modulo.ParametroProduccion(QStringLiteral("TipoCalculoCostes")) ==
                          QLatin1String("A Precio Standard");
    if (Plan.PrecioStandard) {
        const plat::sql::Result r =
            c.execute(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                      {op.CodigoComponente});
        bool numero = false;
        const double precio = r.rowCount() > 0 ? r.value(0, 0).toDouble(&numero) : 0;
        Plan.CosteStandard = numero ? precio : 0;
    }
    Plan.VersionComponente = Modulo.VersionComponenteOrden(p.NumeroOrden, op.CodigoComponente);
    Plan.UbicacionSalida = almacen.UbicacionSalidaProceso(op.CodigoProceso);
}

// Writes a generated report under its key: the highest number plus one, or the previous
// moment plus one second, renumbered on a clash with another station's report.
void insertarGenerado(plat::sql::Connection &c, DatosParte &p, const ClaveGenerada &Clave,
                      const DatosParte &Anterior)
{
    if (!Clave.ConNumero) {
        const plat::DateTime instante = momentoSiguiente(Anterior.Fecha, Anterior.Hora);
        p.Fecha = instante.datePart();
        p.Hora = instante.timePart();
        p.NumeroParte = 0;
    }
    for (int intento = 1;; ++intento) {
        if (Clave.ConNumero) {
            const plat::sql::Result r =
                c.execute(QStringLiteral("SELECT MAX(NumeroParte) FROM PARTE"));
            p.NumeroParte = (r.rowCount() > 0 ? r.value(0, 0).toInt() : 0) + 1;
        }
        try {
            c.execute(QStringLiteral(
                          "INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                          "NumeroOrden, NumeroSecuencia, CodigoProceso, CodigoComponente, "
                          "NumeroOperacion, GradoAvance, CantidadTerminada, CantidadDefectuosas, "
                          "CantidadRecuperable, PiezasContables, Tarifa, TiempoPreparacion, "
                          "TiempoEjecucion, Importe, NumeroMovimientoEntrada, "
                          "NumeroMovimientoDefect, NumeroInformeInspeccion, CodigoIncidencia, "
                          "TiempoOperario, TarifaOperario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, 0, 0, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                      {p.CodigoOperario, valorFecha(p.Fecha), valorFecha(p.Hora), p.NumeroParte,
                       p.NumeroOrden, p.NumeroSecuencia, p.CodigoProceso, p.CodigoComponente,
                       p.NumeroOperacion, p.GradoAvance, p.CantidadTerminada, p.PiezasContables,
                       p.Tarifa, p.TiempoPreparacion, p.TiempoEjecucion, p.Importe});
            return;
        } catch (const plat::sql::SqlError &error) {
            if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey ||
                intento >= kIntentosNumeracion) {
                throw;
            }
            if (!Clave.ConNumero) {
                const plat::DateTime instante = momentoSiguiente(p.Fecha, p.Hora);
                p.Fecha = instante.datePart();
                p.Hora = instante.timePart();
            }
        }
    }
}

// A generated report written over with the values of its new generation.
void reescribirGenerado(plat::sql::Connection &c, const DatosParte &p)
{
    c.execute(QStringLiteral("UPDATE PARTE SET CodigoProceso = ?, GradoAvance = ?, "
                             "CantidadTerminada = ?, PiezasContables = ?, Tarifa = ?, "
                             "TiempoPreparacion = ?, Importe = ? WHERE CodigoOperario = ? AND "
                             "Fecha = ? AND Hora = ? AND NumeroParte = ?"),
              {p.CodigoProceso, p.GradoAvance, p.CantidadTerminada, p.PiezasContables, p.Tarifa,
               p.TiempoPreparacion, p.Importe, p.CodigoOperario, valorFecha(p.Fecha),
               valorFecha(p.Hora), p.NumeroParte});
}

void actualizarParte(plat::sql::Connection &c, const DatosParte &p)
{
    c.execute(QStringLiteral("UPDATE PARTE SET CodigoComponente = ?, NumeroOperacion = ?, "
                             "TiempoEjecucion = ?, NumeroMovimientoSalida = ?, "
                             "NumeroMovimientoEntrada = ?, NumeroMovimientoDefect = ? WHERE "
                             "CodigoOperario = ? AND Fecha = ? AND Hora = ? AND NumeroParte = ?"),
              {p.CodigoComponente, p.NumeroOperacion, p.TiempoEjecucion, p.NumeroMovimientoSalida,
               p.NumeroMovimientoEntrada, p.NumeroMovimientoDefect, p.CodigoOperario,
               valorFecha(p.Fecha), valorFecha(p.Hora), p.NumeroParte});
}

// The report's bonus row replaces the one an earlier posting wrote (same operator, Fecha, Hora
// and NumeroParte), under the same number; a new one takes the highest number plus one.
void escribirBono(plat::sql::Connection &c, const DatosParte &p, const Bono &b)
{
    const QVariantList clave{p.CodigoOperario, valorFecha(p.Fecha), valorFecha(p.Hora),
                             p.NumeroParte};
    const plat::sql::Result previo =
        c.execute(QStringLiteral("SELECT MIN(NumeroBono) FROM BONO WHERE CodigoOperario = ? AND "
                                 "Fecha = ? AND Hora = ? AND NumeroParte = ?"),
                  clave);
    const int numeroPrevio =
        previo.rowCount() > 0 && !previo.value(0, 0).isNull() ? previo.value(0, 0).toInt() : 0;
    c.execute(QStringLiteral("DELETE FROM BONO WHERE CodigoOperario = ? AND Fecha = ? AND Hora = "
                             "? AND NumeroParte = ?"),
              clave);
    if (!b.Escribir)
        return;
    for (int intento = 1;; ++intento) {
        int numero = numeroPrevio;
        if (numero == 0) {
            const plat::sql::Result r =
                c.execute(QStringLiteral("SELECT MAX(NumeroBono) FROM BONO"));
            numero = (r.rowCount() > 0 ? r.value(0, 0).toInt() : 0) + 1;
        }
        try {
            c.execute(QStringLiteral("INSERT INTO BONO (NumeroBono, CodigoOperario, Fecha, Hora, "
                                     "NumeroParte, FechaFinal, HoraFinal, TiempoPrevisto, "
                                     "UnidadTiempo, Tiempo, TipoTrabajo, Actividad, Cantidad) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {numero, p.CodigoOperario, valorFecha(p.Fecha), valorFecha(p.Hora),
                       p.NumeroParte, valorFecha(p.FechaFinal), valorFecha(p.HoraFinal),
                       b.TiempoPrevisto, b.UnidadTiempo, b.Tiempo, b.TipoTrabajo, b.Actividad,
                       b.Cantidad});
            return;
        } catch (const plat::sql::SqlError &error) {
            if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey || numeroPrevio != 0 ||
                intento >= kIntentosNumeracion) {
                throw;
            }
        }
    }
}

void escribirEntradas(TMDProduccion &Modulo, const QString &Almacen, PlanParte &Plan)
{
    DatosParte &p = Plan.Parte;
    const Operacion &op = Plan.Op;
    TMDAlmacen &almacen = MDAlmacen();
    const double coste =
        Plan.PrecioStandard
            ? Plan.CosteStandard
            : Modulo.CalculaPrecioCosteUnitario(p.NumeroOrden, p.NumeroSecuencia, plat::DateTime());
    const double piezas = (Plan.Ultima ? p.CantidadTerminada : 0) + p.CantidadDefectuosas;
    // With the automatic recalculation the repricing that follows says it, once per entry.
    if (!Plan.PrecioStandard && coste == 0 && piezas != 0 &&
        !Modulo.ParametroActivo(QStringLiteral("RecalculoCosteAutomatico")))
        avisarCosteCero(p.NumeroOrden, op.CodigoComponente, piezas);
    // The entry of the pieces made (EOF) or of the defective ones (EDF), priced at the cost.
    const auto entrada = [&](const QString &Tipo, double Cantidad) {
        TMDAlmacen::MovimientoAlmacen m;
        m.CodigoArticulo = op.CodigoComponente;
        m.Fecha = p.Fecha;
        m.Hora = p.Hora;
        m.TipoMovimiento = Tipo;
        m.CodigoCuenta = op.CodigoCliente;
        m.CodigoAlmacen = Almacen;
        m.Cantidad = Cantidad;
        m.Precio = coste;
        m.Importe = Cantidad * coste;
        m.NumeroDocumento = p.NumeroOrden;
        m.LineaDocumento = p.NumeroSecuencia;
        m.NumeroLote = Plan.LoteEntrada;
        m.Version = Plan.VersionComponente;
        m.Ubicacion = Plan.UbicacionSalida;
        return m;
    };
    if (Plan.Ultima && (p.CantidadTerminada != 0 || p.NumeroMovimientoEntrada > 0)) {
        int numero = 0;
        QString motivo;
        if (!almacen.ActualizarMovimiento(p.NumeroMovimientoEntrada,
                                          entrada(QStringLiteral("EOF"), p.CantidadTerminada),
                                          numero, motivo)) {
            abortar(QStringLiteral("¡Movimiento EOF no actualizado!. Motivo: ") + motivo);
        }
        p.NumeroMovimientoEntrada = numero;
    }
    if (p.CantidadDefectuosas != 0 || p.NumeroMovimientoDefect != 0) {
        int numero = 0;
        QString motivo;
        if (!almacen.ActualizarMovimiento(p.NumeroMovimientoDefect,
                                          entrada(QStringLiteral("EDF"), p.CantidadDefectuosas),
                                          numero, motivo)) {
            abortar(QStringLiteral("¡Movimiento EDF no actualizado!. Motivo: ") + motivo);
        }
        p.NumeroMovimientoDefect = numero;
    }
}

void escribirParte(TMDProduccion &Modulo, plat::sql::Connection &c, const QString &Almacen,
                   PlanParte &Plan)
{
    DatosParte &p = Plan.Parte;
    if (Plan.Materiales.Consume)
        p.NumeroMovimientoSalida = escribirMateriales(Modulo, p, Plan.Op, Almacen, Plan.Materiales);
    actualizarParte(c, p);
    escribirBono(c, p, Plan.BonoParte);
    if (Plan.Entradas) {
        escribirEntradas(Modulo, Almacen, Plan);
        actualizarParte(c, p);
    }
    if (Modulo.ParametroActivo(QStringLiteral("RecalculoCosteAutomatico"))) {
        if (!Modulo.RecalculaEntradas(p.NumeroOrden, p.CodigoComponente))
            abortar(QStringLiteral("¡Error en el recálculo de entradas"));
        if (!Modulo.RecalculaEntradasPosteriores(p.NumeroOrden, p.Fecha, p.Hora))
            abortar(QStringLiteral("¡Error en el recálculo de entradas posteriores"));
    }
}

} // namespace actualizacion_partes

bool TMDProduccion::ActualizarParte(int CodigoOperario, int NumeroParte, plat::DateTime Fecha,
                                    plat::DateTime Hora)
{
    using namespace actualizacion_partes;
    if (TieneExtension(QStringLiteral("ActualizarParte")))
        return false;
    plat::sql::Connection &c = m_sesion.Conexion();

    // 1. The plan: the report and the chain of next-operation reports it generates.
    std::vector<PlanParte> planes(1);
    if (!leerParte(c, CodigoOperario, Fecha, Hora, NumeroParte, planes[0].Parte))
        abortar(QStringLiteral("Registro no encontrado en la tabla PARTE"));
    const QString almacen = CodigoAlmacenOrden(planes[0].Parte.NumeroOrden);
    AjustesLote ajustes;
    for (size_t i = 0; i < planes.size(); ++i) {
        planificarParte(*this, c, almacen, ajustes, planes[i]);
        const PlanParte &actual = planes[i];
        if (!actual.Op.Existe || !actual.Op.OperacionPERT.contains(QLatin1String("Sig:3")))
            break;
        // The progress of the operation counts the report itself, written or still to write.
        QString grado =
            GradoAvanceOperacion(actual.Parte.NumeroOrden, actual.Parte.NumeroSecuencia);
        if ((actual.Generado || actual.Regenerado) && actual.Parte.GradoAvance > grado)
            grado = actual.Parte.GradoAvance;
        if (grado < QLatin1String("2"))
            break;
        PlanParte siguiente;
        if (!parteSiguiente(*this, c, actual.Parte, actual.Op, siguiente))
            break;
        if (planes.size() >= size_t(kMaximoPartesEncadenados))
            abortar(QStringLiteral("La cadena de partes de las operaciones siguientes de la OF ") +
                    QString::number(actual.Parte.NumeroOrden) +
                    QStringLiteral(" no termina: no se ha actualizado el parte."));
        planes.push_back(std::move(siguiente));
    }
    if (MDAlmacen().ParametroActivo(QStringLiteral("ControlAlmacenes")) && almacen.isEmpty()) {
        for (const PlanParte &plan : planes) {
            if (!plan.Materiales.Lineas.empty() || plan.Entradas) {
                abortar(QStringLiteral("La OF ") + QString::number(plan.Parte.NumeroOrden) +
                        QStringLiteral(" no tiene almacén y no hay almacén de producción en los "
                                       "parámetros: no se ha actualizado el parte."));
            }
        }
    }

    // 2. The write, all or nothing: in a transaction of its own, or in the caller's (a transfer
    // that stores the report and posts it as one), which stays the caller's to end.
    plat::sql::runInTransaction(c, [&] {
        // Two stations posting reports of one order take turns.
        c.serializeTransaction(QStringLiteral("PARTE ") +
                               QString::number(planes[0].Parte.NumeroOrden));
        for (size_t i = 0; i < planes.size(); ++i) {
            if (planes[i].Generado)
                insertarGenerado(c, planes[i].Parte, planes[i].Clave, planes[i - 1].Parte);
            else if (planes[i].Regenerado)
                reescribirGenerado(c, planes[i].Parte);
            escribirParte(*this, c, almacen, planes[i]);
        }
    });
    return true;
}
