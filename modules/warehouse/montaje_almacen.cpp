// The assembly movements of kits (articles of automatic assembly) and the cost of one assembled
// unit.
//
// A kit's sale is preceded by the kit's manufacturing entry and its components' exits; a sales
// return is followed by the kit's exit and its components' entries. These movements lie at one
// moment, a ten-thousandth of a day from the triggering movement, and carry its account and
// document line: that moment, account and line are their link to it, so that removing them
// never touches another document's movements (nor the movements of the same line made at
// another moment). Both the recording and the removal run in one transaction: a failure leaves
// the stocks as they were.
#include "modulo_almacen.h"

#include "movimientos_almacen_internos.h"

#include "common/mensajes.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <QSet>

#include <cmath>
#include <exception>
#include <optional>

namespace montaje_almacen {

// The parameter must read exactly SI or AUTO once trimmed; any other value, an empty one included,
// switches the assembly off. The two differ in InsertarMovimientosMontaje: SI asks before a sale
// or a return, AUTO goes ahead unasked.
bool montajeActivo(const TMDAlmacen &Modulo)
{
    const QString montaje = Modulo.ParametroAlmacen(QStringLiteral("MontajeAutomatico")).trimmed();
    return montaje == QLatin1String("SI") || montaje == QLatin1String("AUTO");
}

// The rows of a read of the assembly's structure and costs; none when one of its tables is not
// made yet (a company without production data). Any other failure reaches the caller.
plat::sql::Result consultarSiExiste(const QString &Sentencia, const QVariantList &Valores = {})
{
    try {
        return Sesion().Conexion().execute(Sentencia, Valores);
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() != plat::sql::SqlError::Kind::MissingTable)
            throw;
        // With no rows the loops in PrecioCosteMontaje add nothing, so a company without these
        // tables gets the cost of what can be read instead of an error.
        return plat::sql::Result();
    }
}

// The text a warning shows for a failure. The pointer form of dynamic_cast gives null for other
// exception types, whose what() is then read as UTF-8.
QString motivo(const std::exception &Error)
{
    if (const auto *e = dynamic_cast<const plat::Error *>(&Error))
        return e->message();
    return QString::fromUtf8(Error.what());
}

// The triggering movement as MOVIMTO holds it.
struct Disparador
{
    QString articulo, tipo, almacen, lote, version, observaciones;
    plat::DateTime fecha, hora, caducidad;
    int cuenta = 0, documento = 0, linea = 0;
    double cantidad = 0, precioMedio = 0;
};

// Reads the row afresh by its number; empty when there is none, while an SQL failure is thrown to
// the caller. The values are taken by position, so the indexes below must follow the order of the
// SELECT list. The type is trimmed because it is later compared exactly.
std::optional<Disparador> leerDisparador(int Numero)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, CodigoAlmacen, NumeroLote, Version, "
                       "Observaciones, Fecha, Hora, FechaCaducidad, CodigoCuenta, NumeroDocumento, "
                       "LineaDocumento, Cantidad, PrecioMedio FROM MOVIMTO WHERE Numero = ?"),
        {Numero});
    if (r.rowCount() == 0)
        return std::nullopt;
    Disparador d;
    d.articulo = r.value(0, 0).toString();
    d.tipo = r.value(0, 1).toString().trimmed();
    d.almacen = r.value(0, 2).toString();
    d.lote = r.value(0, 3).toString();
    d.version = r.value(0, 4).toString();
    d.observaciones = r.value(0, 5).toString();
    d.fecha = r.value(0, 6).value<plat::DateTime>();
    d.hora = r.value(0, 7).value<plat::DateTime>();
    d.caducidad = r.value(0, 8).value<plat::DateTime>();
    d.cuenta = r.value(0, 9).toInt();
    d.documento = r.value(0, 10).toInt();
    d.linea = r.value(0, 11).toInt();
    d.cantidad = r.value(0, 12).toDouble();
    d.precioMedio = r.value(0, 13).toDouble();
    return d;
}

// The moment of the assembly movements: right after a sales return, right before anything else.
struct Momento
{
    plat::DateTime fecha, hora;
};

// Insertion and removal both call this and must get the same result from the same row, since the
// moment is part of the link between them. A change to the offset or the limits would leave
// movements already recorded out of the removal's reach.
Momento momentoMontaje(const Disparador &D)
{
    // The day and the time are kept as separate values: the whole part of Fecha and the fraction
    // of Hora. Any time inside Fecha or day inside Hora is dropped before the sum.
    const double dia = std::floor(D.fecha.value());
    const double h = D.hora.value() - std::floor(D.hora.value());
    if (D.tipo == QLatin1String("EDV")) {
        // Near midnight the sum could reach the next day, so the date moves instead: a return at
        // 23:59:59 (0.99999) gives 0.0001 of the following day, 00:00:08. At 0.9998 or earlier the
        // sum stays below 1.
        if (h > 0.9998)
            return {plat::DateTime(dia + 1), plat::DateTime(0.0001)};
        return {plat::DateTime(dia), plat::DateTime(h + 0.0001)};
    }
    // Under 0.0001 the subtraction would go negative. A sale at 00:00:05 (about 0.00006) goes to
    // 0.9998 of the day before, 23:59:42; one at 10:00:00 simply becomes 09:59:51.
    if (h < 0.0001)
        return {plat::DateTime(dia - 1), plat::DateTime(0.9998)};
    return {plat::DateTime(dia), plat::DateTime(h - 0.0001)};
}

// One row of the kit's explosion.
struct Componente
{
    QString articulo, ruta, tipo;
    double cantidad = 0;
};

// The components for one unit of the article, without the sub-assembly rows (Conjunto). A kit made
// of sub-assemblies alone therefore gives an empty list, and no movements are made for it.
// Failures, a missing table among them, go to the caller.
std::vector<Componente> explosion(const QString &Articulo)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Cantidad, Tipo FROM "
                       "fnBrelto_ExplosionComponentes(?, '') WHERE Tipo <> 'Conjunto'"),
        {Articulo});
    std::vector<Componente> filas;
    for (int f = 0; f < r.rowCount(); ++f) {
        // Componente declares tipo before cantidad while the SELECT has them the other way round,
        // hence column 3 ahead of column 2.
        filas.push_back({r.value(f, 0).toString(), r.value(f, 1).toString(),
                         r.value(f, 3).toString().trimmed(), r.value(f, 2).toDouble()});
    }
    return filas;
}

// Returns false so that a caller can warn and report its failure in one return statement.
bool avisar(const QString &Texto)
{
    MensajeAviso(Texto);
    return false;
}

} // namespace montaje_almacen

// The module parameter is looked at first, so no query runs when assembly is off. An unknown
// article counts as not assembled. An SQL failure is not caught here; the two methods below call
// it inside their try blocks.
bool TMDAlmacen::TieneMontajeAutomatico(const QString &CodigoArticulo)
{
    if (!montaje_almacen::montajeActivo(*this))
        return false;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 MontajeAutomatico FROM ARTICULO WHERE Codigo = ?"),
        {CodigoArticulo});
    return r.rowCount() > 0 && r.value(0, 0).toString().trimmed() == QLatin1String("SI");
}

// Reads the triggering row and its explosion, asks if the parameter says so, then writes
// everything in one transaction. True also covers the cases with nothing to do, such as assembly
// off, an ordinary article or a declined question. False means that the movement does not exist,
// which gives no warning, or that a read or write failed, which does.
bool TMDAlmacen::InsertarMovimientosMontaje(int NumeroMovimiento)
{
    using namespace montaje_almacen;
    if (TieneExtension(QStringLiteral("InsertarMovimientosMontaje")))
        return true;
    if (!montajeActivo(*this) || NumeroMovimiento == 0)
        return true;
    std::optional<Disparador> d;
    std::vector<Componente> componentes;
    try {
        d = leerDisparador(NumeroMovimiento);
        if (!d)
            return false;
        if (!TieneMontajeAutomatico(d->articulo))
            return true;
        componentes = explosion(d->articulo);
    } catch (const std::exception &error) {
        return avisar(QStringLiteral("No se han podido leer el movimiento %1 y los componentes de "
                                     "su artículo. Motivo: %2")
                          .arg(NumeroMovimiento)
                          .arg(motivo(error)));
    }
    if (componentes.empty())
        return true;
    // Any other type, such as SI or EOF, is neither asked about nor given a movement of the kit
    // itself: an SI of 2 kits with 3 X each only takes out 6 X.
    const bool venta = d->tipo == QLatin1String("SV");
    const bool devolucion = d->tipo == QLatin1String("EDV");
    // The question comes before the transaction starts, so none is held open while the user
    // decides. Declining is a valid outcome and returns true.
    if (ParametroAlmacen(QStringLiteral("MontajeAutomatico")).trimmed() == QLatin1String("SI") &&
        (venta || devolucion)) {
        QString respuesta;
        MensajePregunta(venta ? QStringLiteral("¿Desea incluir los movimientos de montaje ahora?")
                              : QStringLiteral("¿Desea realizar los movimientos de desmontaje "
                                               "ahora?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return true;
    }

    const Momento m = momentoMontaje(*d);
    // One write of the assembly: a refusal undoes what was written before it.
    const auto grabar = [&](const QString &Articulo, const QString &Tipo, double Cantidad,
                            double Precio, const QString &Lote, const QString &Version) {
        int numero = 0;
        QString mensaje;
        // Filled by position, so the order must match the fields of MovimientoAlmacen. Account,
        // document and line are copied from the trigger because EliminarMovimientosMontaje
        // searches by them. Expiry date and remarks also come from the trigger, for components
        // too, while lot and version are chosen by each call.
        const MovimientoAlmacen movimiento{
            Articulo,          m.fecha,      m.hora,           Tipo,
            d->cuenta,         d->almacen,   Cantidad,         Precio,
            Cantidad * Precio, d->documento, d->linea,         Lote,
            d->caducidad,      Version,      d->observaciones, QString()};
        // A refusal arrives as a false return, which would not stop the transaction by itself; the
        // exception does, and it carries the reason to the warning below.
        if (!InsertarMovimiento(movimiento, numero, mensaje)) {
            throw plat::Error(
                QStringLiteral("el movimiento %1 de %2 no se ha grabado (%3)")
                    .arg(Tipo, Articulo,
                         mensaje.isEmpty() ? QStringLiteral("sin motivo conocido") : mensaje));
        }
    };
    try {
        plat::sql::runInTransaction(m_sesion.Conexion(), [&] {
            if (venta) {
                // The kit comes in at its assembly cost on the empty route, worked out before the
                // component exits are written. With 3 X at an average of 4, a sale of 2 kits
                // records an entry of 2 at 12.
                grabar(d->articulo, QStringLiteral("EOF"), d->cantidad,
                       PrecioCosteMontaje(d->articulo, QString()), d->lote, d->version);
            } else if (devolucion) {
                // The returned kit leaves again with the average price stored in the return's own
                // row.
                grabar(d->articulo, QStringLiteral("SOF"), d->cantidad, d->precioMedio, d->lote,
                       d->version);
            }
            for (const Componente &c : componentes) {
                // The explosion is per kit, so it is scaled by the trigger: 3 X for each of 2 kits
                // is 6.
                const double cantidad = c.cantidad * d->cantidad;
                if (devolucion) {
                    grabar(c.articulo, QStringLiteral("EOF"), cantidad, PrecioMedio(c.articulo),
                           QString(), c.ruta);
                } else {
                    // Waste is produced by the assembly, not consumed, so it enters stock (EDE)
                    // where a normal component leaves it (SOF). Selling 1 kit with 3 X and 1 waste
                    // Y takes out 3 X and brings in 1 Y. Both are passed with price 0.
                    const bool desperdicio =
                        c.tipo.compare(QLatin1String("Desperdicio"), Qt::CaseInsensitive) == 0;
                    grabar(c.articulo, desperdicio ? QStringLiteral("EDE") : QStringLiteral("SOF"),
                           cantidad, 0, QString(), c.ruta);
                }
            }
        });
    } catch (const std::exception &error) {
        return avisar(QStringLiteral("No se han grabado los movimientos de montaje del artículo "
                                     "%1 (movimiento %2): %3. No ha quedado grabado ninguno.")
                          .arg(d->articulo)
                          .arg(NumeroMovimiento)
                          .arg(motivo(error)));
    }
    return true;
}

// Rebuilds the link from the triggering row as it stands now, so call it while that row still
// exists with the date, time, type, account and line it had when the assembly was recorded. A
// missing row gives false without a warning; finding nothing to remove gives true, so a second
// call does no harm.
bool TMDAlmacen::EliminarMovimientosMontaje(int NumeroMovimiento)
{
    using namespace montaje_almacen;
    if (TieneExtension(QStringLiteral("EliminarMovimientosMontaje")))
        return true;
    if (!montajeActivo(*this) || NumeroMovimiento == 0)
        return true;
    try {
        const std::optional<Disparador> d = leerDisparador(NumeroMovimiento);
        if (!d)
            return false;
        if (!TieneMontajeAutomatico(d->articulo))
            return true;
        // A production entry outside any document line has no assembly to remove.
        if (d->tipo == QLatin1String("EOF") && d->documento == 0 && d->linea == 0)
            return true;
        const Momento m = momentoMontaje(*d);
        // The moment is matched to within a millisecond, as the database keeps it.
        constexpr double kMilisegundo = 1.0 / 86400000.0;
        // The three types are the ones InsertarMovimientosMontaje writes, and the condition on
        // Numero keeps the trigger itself out. For a sale at 10:00:00 the time sought is
        // 0.4165667, give or take about 0.00000001.
        const plat::sql::Result filas = m_sesion.Conexion().execute(
            QStringLiteral("SELECT Numero, CodigoArticulo, TipoMovimiento FROM MOVIMTO WHERE "
                           "NumeroDocumento = ? AND LineaDocumento = ? AND CodigoCuenta = ? AND "
                           "Fecha >= ? AND Fecha <= ? AND Hora >= ? AND Hora <= ? AND Numero <> "
                           "? AND TipoMovimiento IN ('SOF', 'EOF', 'EDE') ORDER BY Numero"),
            {d->documento, d->linea, d->cuenta, QVariant::fromValue(m.fecha),
             QVariant::fromValue(m.fecha),
             QVariant::fromValue(plat::DateTime(m.hora.value() - kMilisegundo)),
             QVariant::fromValue(plat::DateTime(m.hora.value() + kMilisegundo)), NumeroMovimiento});
        // Both sides of the article comparison go through ClaveCodigoAlmacen, so kit, components
        // and rows found are compared in the same form.
        const QString claveKit = ClaveCodigoAlmacen(d->articulo);
        QSet<QString> deLaExplosion;
        for (const Componente &c : explosion(d->articulo))
            deLaExplosion.insert(ClaveCodigoAlmacen(c.articulo));
        std::vector<int> aBorrar;
        for (int f = 0; f < filas.rowCount(); ++f) {
            const QString tipo = filas.value(f, 2).toString().trimmed();
            // A production entry gets no kit movement and its components only produce SOF or EDE,
            // so another EOF at that moment is not part of its assembly.
            if (tipo == QLatin1String("EOF") && d->tipo == QLatin1String("EOF"))
                continue;
            const QString articulo = ClaveCodigoAlmacen(filas.value(f, 1).toString());
            // Sharing the line and the moment is not enough: a row of an article that is neither
            // the kit nor in its explosion stays.
            if (articulo == claveKit || deLaExplosion.contains(articulo))
                aBorrar.push_back(filas.value(f, 0).toInt());
        }
        if (aBorrar.empty())
            return true;
        plat::sql::runInTransaction(m_sesion.Conexion(), [&] {
            for (int numero : aBorrar) {
                // As in the insertion, a false return becomes an exception so that the deletions
                // already made are undone.
                if (!EliminarMovimiento(numero)) {
                    throw plat::Error(
                        QStringLiteral("el movimiento %1 no se ha podido eliminar").arg(numero));
                }
            }
        });
    } catch (const std::exception &error) {
        return avisar(QStringLiteral("No se han eliminado los movimientos de montaje del "
                                     "movimiento %1: %2. No se ha eliminado ninguno.")
                          .arg(NumeroMovimiento)
                          .arg(motivo(error)));
    }
    return true;
}

// Cost of one unit on one route: components at their average price, less waste if configured, plus
// operations. Only the direct rows of COMPONEN count, so a sub-assembly enters at its own average
// price and is not broken down. An article with no rows costs 0. Failures other than a missing
// table are thrown; during an insertion they cancel the whole assembly.
double TMDAlmacen::PrecioCosteMontaje(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    using namespace montaje_almacen;
    const plat::sql::Result parametro =
        consultarSiExiste(QStringLiteral("SELECT TOP 1 IncluirDesperdicioEnCoste FROM "
                                         "PARAPROD ORDER BY IdRegistro"));
    // Without a parameter row waste is left out of the cost.
    const bool conDesperdicio = parametro.rowCount() > 0 &&
                                parametro.value(0, 0).toString().trimmed() == QLatin1String("SI");
    double coste = 0;
    const plat::sql::Result materiales = consultarSiExiste(
        QStringLiteral("SELECT CodigoComponente, Cantidad, Tipo FROM COMPONEN WHERE "
                       "CodigoArticulo = ? AND CodigoRuta = ? ORDER BY NumeroSecuencia"),
        {CodigoArticulo, CodigoRuta});
    for (int f = 0; f < materiales.rowCount(); ++f) {
        const double importe =
            materiales.value(f, 1).toDouble() * PrecioMedio(materiales.value(f, 0).toString());
        const bool desperdicio = materiales.value(f, 2).toString().trimmed().compare(
                                     QLatin1String("Desperdicio"), Qt::CaseInsensitive) == 0;
        // Waste lowers the cost when it counts, since it returns to stock: 1 unit at an average of
        // 5 takes 5 off.
        if (!desperdicio)
            coste += importe;
        else if (conDesperdicio)
            coste -= importe;
    }
    // The left join keeps an operation whose process is not found; its rate then reads as 0 and it
    // adds nothing.
    const plat::sql::Result operaciones = consultarSiExiste(
        QStringLiteral("SELECT O.TiempoPreparacionPrev, O.TiempoEjecucionPrev, O.UnidadTiempo, "
                       "P.TarifaCTS FROM OPERCION O LEFT JOIN PROCESO P ON P.Codigo = "
                       "O.CodigoProceso WHERE O.CodigoArticulo = ? AND O.CodigoRuta = ? ORDER "
                       "BY O.NumeroOperacion"),
        {CodigoArticulo, CodigoRuta});
    for (int f = 0; f < operaciones.rowCount(); ++f) {
        const double preparacion = operaciones.value(f, 0).toDouble();
        const double ejecucion = operaciones.value(f, 1).toDouble();
        const double tarifa = operaciones.value(f, 3).toDouble();
        // Preparation is charged whole to the single unit, not spread over a batch.
        coste += preparacion * tarifa;
        // Guards the division below: a pieces-per-hour figure of 0 would otherwise divide by zero.
        if (ejecucion != 0) {
            const bool piezasHora =
                operaciones.value(f, 2).toString().trimmed() == QLatin1String("P/Hora");
            // P/Hora is a speed, so the rate is divided by it: 15 pieces an hour at 60 cost 4
            // each. Any other unit is taken as time per piece and multiplied: 0.2 at 60 costs 12.
            coste += piezasHora ? tarifa / ejecucion : tarifa * ejecucion;
        }
    }
    return coste;
}
