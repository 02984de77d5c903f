// The unit cost of an order operation from its work reports and the materials they used, and
// the repricing of an order's fabrication entries (EOF, EDF) at that cost.
//
// The cost of one piece made up to an operation adds, for the component's operations up to that
// one, the internal work (reports with an operator), the external work (reports of operator 0)
// and the materials issued to the operation. Each operation's costs are divided by its counting
// pieces (good and defective pieces of reports whose pieces count); with CalculoCosteUnGlobal
// "SI" the whole cost is divided by the pieces of the last operation instead.
//
// Missing data costs nothing: an operation without reports, a material without movement or
// price, a table that does not exist yet count as 0. A statement the database refuses for any
// other reason is not read as 0 (that would write a price of 0 into the stock): it reaches the
// caller as plat::Error.
#include "modulo_produccion.h"
#include "produccion_internos.h"

#include "common/mensajes.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "warehouse/modulo_almacen.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <QHash>

namespace costes_produccion {

// The rows of a query; none when one of its tables does not exist yet.
plat::sql::Result consultar(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        return Sesion().Conexion().execute(Sentencia, Valores);
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() == plat::sql::SqlError::Kind::MissingTable)
            return plat::sql::Result();
        throw;
    }
}

using produccion::numeroDe;

// The first column of the first row as a number; 0 without rows.
double primerNumero(const QString &Sentencia, const QVariantList &Valores)
{
    const plat::sql::Result r = consultar(Sentencia, Valores);
    return r.rowCount() > 0 ? numeroDe(r.value(0, 0)) : 0;
}

// Whether a date limits the reports: invalid or 0 means no limit.
bool conLimite(plat::DateTime Fecha)
{
    return Fecha.value() != 0;
}

// An article's standard price, each article read once per calculation.
class PreciosStandard
{
public:
    double precio(const QString &CodigoArticulo)
    {
        const auto it = m_precios.constFind(CodigoArticulo);
        if (it != m_precios.constEnd())
            return *it;
        const double p =
            primerNumero(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                         {CodigoArticulo});
        m_precios.insert(CodigoArticulo, p);
        return p;
    }

private:
    QHash<QString, double> m_precios;
};

// The work costs and the counting quantity of one operation's reports.
struct CostesOperacion
{
    double externo = 0;  // reports without operator: their amount
    double interno = 0;  // reports with an operator: times at their rates, and their amount
    double cantidad = 0; // good and defective pieces of the reports whose pieces count
};

CostesOperacion costesOperacion(int NumeroOrden, const QString &Componente, int Operacion,
                                plat::DateTime Fecha)
{
    // A report from an inspection report carries no set-up or run time cost of its own. An
    // empty column (a mark with no answer for its defective pieces, a report without operator
    // time) counts 0: left NULL it would drop the whole report out of the sums.
    QString sentencia = QStringLiteral(
        "SELECT SUM(CASE WHEN CodigoOperario = 0 THEN COALESCE(Importe, 0) ELSE 0 END) AS "
        "CosteTrabajosExternos, SUM(CASE WHEN CodigoOperario > 0 THEN (CASE WHEN "
        "NumeroInformeInspeccion = 0 OR NumeroInformeInspeccion IS NULL THEN (COALESCE(Tarifa, "
        "0) * (COALESCE(TiempoPreparacion, 0) + COALESCE(TiempoEjecucion, 0))) ELSE 0 END) + "
        "(COALESCE(TiempoOperario, 0) * COALESCE(TarifaOperario, 0)) + COALESCE(Importe, 0) "
        "ELSE 0 END) AS CosteTrabajosInternos, SUM(CASE WHEN PiezasContables = 'SI' THEN "
        "COALESCE(CantidadTerminada, 0) + COALESCE(CantidadDefectuosas, 0) ELSE 0 END) AS "
        "Cantidad FROM PARTE WHERE NumeroOrden = ? AND CodigoComponente = ? AND "
        "NumeroOperacion = ?");
    QVariantList valores{NumeroOrden, Componente, Operacion};
    if (conLimite(Fecha)) {
        sentencia += QStringLiteral(" AND Fecha <= ?");
        valores.append(QVariant::fromValue(Fecha));
    }
    const plat::sql::Result r = consultar(sentencia, valores);
    CostesOperacion c;
    if (r.rowCount() > 0) {
        c.externo = numeroDe(r.value(0, 0));
        c.interno = numeroDe(r.value(0, 1));
        c.cantidad = numeroDe(r.value(0, 2));
    }
    return c;
}

// The materials cost of one operation: each line's value is the amount of its issue movement,
// or its own amount when it has one, or with standard prices its quantity at the material's
// standard price. Waste returned to stock lowers the cost when IncluirDesperdicioEnCoste says
// so, and is ignored otherwise.
double costeMateriales(int NumeroOrden, const QString &Componente, int Operacion,
                       plat::DateTime Fecha, bool AStandard, bool RestarDesperdicio,
                       PreciosStandard &Precios)
{
    QString sentencia = QStringLiteral(
        "SELECT PM.CodigoMaterial, PM.Cantidad, PM.Importe, PM.NumeroMovimiento, M.Importe, "
        "(SELECT MIN(C.Tipo) FROM CORDEN C WHERE C.NumeroOrden = PM.NumeroOrden AND "
        "C.CodigoComponente = PM.CodigoMaterial) FROM PARTMAT PM LEFT JOIN MOVIMTO M ON "
        "M.Numero = PM.NumeroMovimiento WHERE PM.NumeroOrden = ? AND PM.CodigoComponente = ? AND "
        "PM.NumeroOperacion = ?");
    QVariantList valores{NumeroOrden, Componente, Operacion};
    if (conLimite(Fecha)) {
        sentencia += QStringLiteral(" AND PM.Fecha <= ?");
        valores.append(QVariant::fromValue(Fecha));
    }
    sentencia += QStringLiteral(" ORDER BY PM.Linea");
    const plat::sql::Result r = consultar(sentencia, valores);
    double coste = 0;
    for (int f = 0; f < r.rowCount(); ++f) {
        double valor = 0;
        if (numeroDe(r.value(f, 3)) != 0)
            valor = numeroDe(r.value(f, 4));
        if (numeroDe(r.value(f, 2)) != 0)
            valor = numeroDe(r.value(f, 2));
        if (AStandard)
            valor = Precios.precio(r.value(f, 0).toString()) * numeroDe(r.value(f, 1));
        if (r.value(f, 5).toString().trimmed() != QLatin1String("Desperdicio"))
            coste += valor;
        else if (RestarDesperdicio)
            coste -= valor;
    }
    return coste;
}

} // namespace costes_produccion

double TMDProduccion::CalculaPrecioCosteUnitarioDesglosado(int NumeroOrden, int NumeroSecuencia,
                                                           double &CosteInterno,
                                                           double &CosteExterno,
                                                           double &CosteMateriales,
                                                           plat::DateTime Fecha)
{
    using namespace costes_produccion;
    CosteInterno = 0;
    CosteExterno = 0;
    CosteMateriales = 0;
    if (TieneExtension(QStringLiteral("CalculaPrecioCosteUnitarioDesglosado")))
        return 0;
    if (NumeroOrden == 0)
        return 0;

    const plat::sql::Result operacion =
        consultar(QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE "
                                 "NumeroOrden = ? AND NumeroSecuencia = ?"),
                  {NumeroOrden, NumeroSecuencia});
    if (operacion.rowCount() == 0)
        return 0;
    const QString componente = operacion.value(0, 0).toString().trimmed();
    if (componente.isEmpty())
        return 0;
    const int numeroOperacion = int(numeroDe(operacion.value(0, 1)));

    const plat::sql::Result operaciones = consultar(
        QStringLiteral("SELECT NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                       "CodigoComponente = ? AND NumeroOperacion <= ? ORDER BY NumeroOperacion"),
        {NumeroOrden, componente, numeroOperacion});

    const bool aStandard = ParametroProduccion(QStringLiteral("TipoCalculoCostes")) ==
                           QLatin1String("A Precio Standard");
    const bool restarDesperdicio = ParametroActivo(QStringLiteral("IncluirDesperdicioEnCoste"));
    PreciosStandard precios;
    double totalInterno = 0, totalExterno = 0, totalMateriales = 0;
    double cantidadUltima = 0;
    for (int f = 0; f < operaciones.rowCount(); ++f) {
        const int op = int(numeroDe(operaciones.value(f, 0)));
        const CostesOperacion trabajo = costesOperacion(NumeroOrden, componente, op, Fecha);
        const double materiales = costeMateriales(NumeroOrden, componente, op, Fecha, aStandard,
                                                  restarDesperdicio, precios);
        const double cantidad = trabajo.cantidad;
        const auto sumar = [cantidad](double Coste, double &PorPieza, double &Total) {
            if (Coste == 0)
                return;
            if (cantidad != 0)
                PorPieza += Coste / cantidad;
            Total += Coste;
        };
        sumar(trabajo.interno, CosteInterno, totalInterno);
        sumar(trabajo.externo, CosteExterno, totalExterno);
        sumar(materiales, CosteMateriales, totalMateriales);
        cantidadUltima = cantidad;
    }

    if (ParametroActivo(QStringLiteral("CalculoCosteUnGlobal"))) {
        const double total = totalInterno + totalExterno + totalMateriales;
        return cantidadUltima != 0 ? total / cantidadUltima : total;
    }
    return CosteInterno + CosteExterno + CosteMateriales;
}

double TMDProduccion::CalculaPrecioCosteUnitario(int NumeroOrden, int NumeroSecuencia,
                                                 plat::DateTime Fecha)
{
    double interno = 0, externo = 0, materiales = 0;
    return CalculaPrecioCosteUnitarioDesglosado(NumeroOrden, NumeroSecuencia, interno, externo,
                                                materiales, Fecha);
}

namespace costes_produccion {

// A fabrication entry to reprice, as MOVIMTO holds it.
struct Entrada
{
    int numero = 0;
    plat::DateTime fecha, hora;
    QString almacen, lote, version, ubicacion;
    double cantidad = 0;
    int linea = 0;
};

// Sets the entry's price and amount and has the article's stock records rebuilt from it on,
// as one transaction: a rebuild that fails undoes the new price, so the running average never
// disagrees with the prices it was made from. Inside a caller's transaction it joins it and
// leaves the undoing to the caller. False when the rebuild fails (it says why); a statement
// that fails throws.
bool repreciarEntrada(const Entrada &E, const QString &CodigoArticulo, double Precio, bool ConStock)
{
    plat::sql::Connection &c = Sesion().Conexion();
    plat::sql::Transaction transaccion(c);
    const plat::sql::Result r =
        c.execute(QStringLiteral("UPDATE MOVIMTO SET Precio = ?, Importe = ? WHERE Numero = ?"),
                  {Precio, E.cantidad * Precio, E.numero});
    // An entry deleted meanwhile has nothing left to price.
    bool hecho = true;
    if (r.rowsAffected != 0 && ConStock) {
        hecho = MDAlmacen().RegeneraMovimientos(
            {CodigoArticulo, E.almacen, E.lote, E.version, E.ubicacion, E.fecha, E.hora, E.numero});
    }
    if (hecho)
        transaccion.commit();
    else
        transaccion.rollback();
    return hecho;
}

} // namespace costes_produccion

void produccion::avisarCosteCero(int NumeroOrden, const QString &CodigoArticulo, double Piezas)
{
    MensajeAviso(QStringLiteral("El coste unitario calculado de la orden %1 (artículo %2) es 0: "
                                "sus %3 piezas fabricadas entran en el almacén a precio 0.")
                     .arg(NumeroOrden)
                     .arg(CodigoArticulo, produccion::textoNumero(Piezas)));
}

namespace costes_produccion {

void avisarFallo(int NumeroOrden, const QString &CodigoArticulo, const QString &Motivo)
{
    MensajeAviso(QStringLiteral("No se han podido recalcular las entradas de fabricación de la "
                                "orden %1 (artículo %2).\n%3")
                     .arg(NumeroOrden)
                     .arg(CodigoArticulo, Motivo));
}

} // namespace costes_produccion

bool TMDProduccion::RecalculaEntradas(int NumeroOrden, const QString &CodigoArticulo)
{
    using namespace costes_produccion;
    if (TieneExtension(QStringLiteral("RecalculaEntradas")))
        return true;
    if (NumeroOrden == 0)
        return true;
    try {
        const bool aStandard = ParametroProduccion(QStringLiteral("TipoCalculoCostes")) ==
                               QLatin1String("A Precio Standard");
        const double precioStandard =
            aStandard ? primerNumero(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE "
                                                    "Codigo = ?"),
                                     {CodigoArticulo})
                      : 0;
        const plat::sql::Result r = m_sesion.Conexion().execute(
            QStringLiteral("SELECT Numero, Fecha, Hora, CodigoAlmacen, NumeroLote, Version, "
                           "Ubicacion, Cantidad, LineaDocumento FROM MOVIMTO WHERE "
                           "(TipoMovimiento = 'EOF' OR TipoMovimiento = 'EDF') AND "
                           "NumeroDocumento = ? AND CodigoArticulo = ? ORDER BY Fecha, Hora, "
                           "Numero"),
            {NumeroOrden, CodigoArticulo});
        const plat::sql::Result comportamiento = m_sesion.Conexion().execute(
            QStringLiteral("SELECT TOP 1 Comportamiento FROM ARTICULO WHERE Codigo = ?"),
            {CodigoArticulo});
        const QString modo = comportamiento.rowCount() > 0
                                 ? comportamiento.value(0, 0).toString().trimmed()
                                 : QString();
        const bool conStock =
            modo != QLatin1String("Sin Movimientos") && modo != QLatin1String("Sin Stock");
        for (int f = 0; f < r.rowCount(); ++f) {
            Entrada e;
            e.numero = r.value(f, 0).toInt();
            e.fecha = r.value(f, 1).value<plat::DateTime>();
            e.hora = r.value(f, 2).value<plat::DateTime>();
            e.almacen = r.value(f, 3).toString().trimmed();
            e.lote = r.value(f, 4).toString().trimmed();
            e.version = r.value(f, 5).toString().trimmed();
            e.ubicacion = r.value(f, 6).toString().trimmed();
            e.cantidad = numeroDe(r.value(f, 7));
            e.linea = r.value(f, 8).toInt();
            const double precio =
                aStandard ? precioStandard
                          : CalculaPrecioCosteUnitario(NumeroOrden, e.linea, plat::DateTime());
            if (!aStandard && precio == 0 && e.cantidad != 0)
                produccion::avisarCosteCero(NumeroOrden, CodigoArticulo, e.cantidad);
            if (!repreciarEntrada(e, CodigoArticulo, precio, conStock))
                return false;
        }
        return true;
    } catch (const plat::Error &error) {
        avisarFallo(NumeroOrden, CodigoArticulo, error.message());
        return false;
    }
}

bool TMDProduccion::RecalculaEntradasPosteriores(int NumeroOrden, plat::DateTime Fecha,
                                                 plat::DateTime Hora)
{
    using namespace costes_produccion;
    QStringList componentes;
    try {
        const plat::DateTime dia = Fecha.datePart();
        const plat::sql::Result r = m_sesion.Conexion().execute(
            QStringLiteral("SELECT DISTINCT CodigoComponente FROM PARTE WHERE NumeroOrden = ? AND "
                           "((NumeroMovimientoEntrada <> 0 AND NumeroMovimientoEntrada IS NOT "
                           "NULL) OR (NumeroMovimientoDefect <> 0 AND NumeroMovimientoDefect IS "
                           "NOT NULL)) AND (Fecha > ? OR (Fecha = ? AND Hora >= ?)) ORDER BY "
                           "CodigoComponente"),
            {NumeroOrden, QVariant::fromValue(dia), QVariant::fromValue(dia),
             QVariant::fromValue(Hora.timePart())});
        for (int f = 0; f < r.rowCount(); ++f)
            componentes.append(r.value(f, 0).toString().trimmed());
    } catch (const plat::Error &error) {
        avisarFallo(NumeroOrden, QString(), error.message());
        return false;
    }
    for (const QString &componente : std::as_const(componentes)) {
        if (!RecalculaEntradas(NumeroOrden, componente))
            return false;
    }
    return true;
}
