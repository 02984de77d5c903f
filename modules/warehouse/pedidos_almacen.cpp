// The order book of an article: still to produce and still to consume by open production and
// work orders, still to deliver to customers and to receive from suppliers, each with the list
// of orders behind it, and the availability these make together with the stock.
#include "pedidos_almacen_internos.h"

#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"

#include "base/errors.h"
#include "base/wait_cursor.h"
#include "data/sesion_empresa.h"

#include <QRegularExpression>

namespace pedidos_almacen {

// Works out how much of an article is still open in production, work, sales and purchase orders,
// and combines those totals with the stock into an availability. Each total comes from reading the
// open orders and taking off what movements, deliveries or receipts already cover, while a text
// list with one CRLF-ended entry per order or line is filled alongside. The methods that return
// only a number call the listing ones with a list they throw away. The availability methods read
// the article's units first and then let one shared function add and subtract the terms named in a
// composition text. The database is only read.
QString columnaEntregada(const QString &CodigoArticulo)
{
    // Cantidad2 needs all three conditions: both parameters as tested here and a sales unit on the
    // article. Any other case, an unknown article included, falls back to Cantidad. The result
    // goes into SQL text as a column name, so it must stay one of these two fixed words.
    if (parametroGeneralSi("CantidadUdAltVenta") &&
        parametroGeneral(QStringLiteral("UdAltVentaEnPedido")) == QLatin1String("NO")) {
        const plat::sql::Result r = Sesion().Conexion().execute(
            QStringLiteral("SELECT UnidadAlternativaVenta FROM ARTICULO WHERE Codigo = ?"),
            {CodigoArticulo});
        if (r.rowCount() > 0 && !r.value(0, 0).toString().trimmed().isEmpty())
            return QStringLiteral("Cantidad2");
    }
    return QStringLiteral("Cantidad");
}

// Applies the discounts one after another, not as a sum, and rounds after each step. With 2
// decimals, 1.06 less 10 % is 0.954, kept as 0.95; less 5 % that is 0.9025, so 0.90. Rounding only
// at the end would give 0.91. A discount of 0 changes nothing.
double importeConDescuentos(double Base, int Decimales, double Dto1, double Dto2, double Dto3)
{
    double importe = RedondearDecimales(Base, Decimales);
    for (const double descuento : {Dto1, Dto2, Dto3})
        importe = RedondearDecimales(importe * (1 - descuento / 100), Decimales);
    return importe;
}

namespace {

// " AND (condition)" with its values, after checking that the condition carries no literal:
// the values of a filter are always bound.
void anadirFiltro(const TMDAlmacen::FiltroLineasPedido &Filtro, QString &Sql, QVariantList &Valores)
{
    const QString condicion = Filtro.Condicion.trimmed();
    // Without a condition the values are dropped too, as no mark would take them.
    if (condicion.isEmpty())
        return;
    static const QRegularExpression prohibido(QStringLiteral("['\";]|--|/\\*"));
    // The count must match because the values are bound by position after the query's own; one too
    // many or too few would leave the statement and its values out of step.
    if (condicion.contains(prohibido) || condicion.count(u'?') != Filtro.Valores.size()) {
        throw plat::Error(QStringLiteral("El filtro de las líneas de pedido no es válido: sus "
                                         "valores van como parámetros (\"?\"), uno por marca, "
                                         "nunca escritos en el texto."));
    }
    // The parentheses keep an OR inside the filter from escaping the article and state conditions
    // before it.
    Sql += QStringLiteral(" AND (") + condicion + u')';
    Valores += Filtro.Valores;
}

// The last entry ends in CRLF as well, so a reader that splits the list finds an empty piece at
// the end.
void anadirLinea(QString &Lista, const QString &Linea)
{
    Lista += Linea + CRLF;
}

// The open lines of an order-line table for the article in one state, by delivery date:
// number, line and quantity.
plat::sql::Result lineasAbiertas(const char *Tabla, const char *Numero, const QString &Estado,
                                 const QString &CodigoArticulo,
                                 const TMDAlmacen::FiltroLineasPedido &Filtro)
{
    // Table and column names cannot be bound, so they are written into the text and must come from
    // literals in the code. The filter is added after this replacement, which keeps a percent sign
    // in it untouched.
    QString sql = QStringLiteral("SELECT %1, Linea, Cantidad FROM %2 WHERE CodigoArticulo = ? AND "
                                 "Estado = ?")
                      .arg(QLatin1String(Numero), QLatin1String(Tabla));
    // Same order as the marks: article, state, and then whatever the filter appends.
    QVariantList valores{CodigoArticulo, Estado};
    anadirFiltro(Filtro, sql, valores);
    sql += QStringLiteral(" ORDER BY FechaEntrega, %1, Linea").arg(QLatin1String(Numero));
    return Sesion().Conexion().execute(sql, valores);
}

} // namespace

// Sales-order lines of a state still to deliver: ordered less delivered, listed
// "register/line;quantity".
double pendienteEnviarEnEstado(const QString &Estado, const QString &CodigoArticulo,
                               const TMDAlmacen::FiltroLineasPedido &Filtro, QString &Lista)
{
    // Cleared before the early return, so the caller's list never keeps entries of an earlier
    // article.
    Lista.clear();
    if (CodigoArticulo.isEmpty())
        return 0;
    const plat::WaitCursor reloj;
    // Depends on the article alone, so it is looked up once and not for every line.
    const QString columna = columnaEntregada(CodigoArticulo);
    const plat::sql::Result lineas =
        lineasAbiertas("LPEDIDO", "NumeroRegistro", Estado, CodigoArticulo, Filtro);
    double total = 0;
    for (int f = 0; f < lineas.rowCount(); ++f) {
        const int registro = lineas.value(f, 0).toInt();
        const int linea = lineas.value(f, 1).toInt();
        const double entregada =
            numero(QStringLiteral("SELECT SUM(%1) FROM LALBARAN WHERE NumeroRegistro = ? AND "
                                  "LineaRegistro = ?")
                       .arg(columna),
                   {registro, linea});
        const double pendiente = lineas.value(f, 2).toDouble() - entregada;
        // Only a positive remainder counts: 10 ordered and 4 delivered adds 6, while 10 ordered
        // and 12 delivered adds 0, so a surplus on one line never hides what another still owes.
        if (pendiente > 0) {
            total += pendiente;
            anadirLinea(
                Lista,
                QStringLiteral("%1/%2;%3").arg(registro).arg(linea).arg(textoNumero(pendiente)));
        }
    }
    return total;
}

} // namespace pedidos_almacen

// Runs the same queries as the listing method; only the list is thrown away.
double TMDAlmacen::PendienteFabricacion(const QString &CodigoArticulo)
{
    QString lista;
    return PendienteFabricacionYLista(CodigoArticulo, lista);
}

double TMDAlmacen::PendienteFabricacionYLista(const QString &CodigoArticulo, QString &Lista)
{
    return PendienteFabricacionYListaSQL(CodigoArticulo, Lista);
}

// Adds two sources: production orders count what is planned less what was entered, work orders
// count whole. Work-order entries carry a third field, "OT", which tells them apart in the list.
double TMDAlmacen::PendienteFabricacionYListaSQL(const QString &CodigoArticulo, QString &Lista)
{
    using namespace pedidos_almacen;
    Lista.clear();
    if (CodigoArticulo.isEmpty())
        return 0;
    double total = 0;

    // Production orders: per open order, its last operation that makes the article, unless
    // its reports mark it finished; planned less entered.
    const plat::sql::Result ultimas = m_sesion.Conexion().execute(
        QStringLiteral("SELECT NumeroOrden, MAX(NumeroSecuencia) FROM OORDEN WHERE "
                       "CodigoComponente = ? AND SituacionOrden = 'Abierta' GROUP BY "
                       "NumeroOrden, CodigoComponente ORDER BY NumeroOrden"),
        {CodigoArticulo});
    // Only the highest sequence per order is looked at, so an order with several operations making
    // the article is not counted once for each.
    for (int f = 0; f < ultimas.rowCount(); ++f) {
        const int orden = ultimas.value(f, 0).toInt();
        const int secuencia = ultimas.value(f, 1).toInt();
        const plat::sql::Result avance = m_sesion.Conexion().execute(
            QStringLiteral("SELECT MAX(GradoAvance) FROM PARTE WHERE NumeroOrden = ? AND "
                           "NumeroSecuencia = ?"),
            {orden, secuencia});
        // An operation without reports gives a null maximum, which reads as empty text and so
        // counts as not finished.
        if (avance.rowCount() > 0 && avance.value(0, 0).toString().trimmed() == QLatin1String("3"))
            continue;
        const double prevista = numero(QStringLiteral("SELECT Cantidad FROM OORDEN WHERE "
                                                      "NumeroOrden = ? AND NumeroSecuencia = ?"),
                                       {orden, secuencia});
        // Entries are matched by order, operation and article, so what was entered for another
        // operation of the order does not reduce this one.
        const double entrada =
            numero(QStringLiteral("SELECT SUM(Cantidad) FROM MOVIMTO WHERE NumeroDocumento = ? "
                                  "AND LineaDocumento = ? AND CodigoArticulo = ? AND "
                                  "TipoMovimiento = 'EOF'"),
                   {orden, secuencia, CodigoArticulo});
        // More entered than planned would give a negative remainder and lower the total of the
        // other orders. An order entered exactly as planned passes and is listed with a remainder
        // of zero.
        if (entrada > prevista)
            continue;
        total += prevista - entrada;
        Lista += QStringLiteral("%1;%2").arg(orden).arg(textoNumero(prevista - entrada)) + CRLF;
    }

    // Work orders: whole, while one of their units (or the order without units) is not
    // finished.
    const plat::sql::Result trabajos = m_sesion.Conexion().execute(
        QStringLiteral("SELECT DISTINCT NumeroOrden, Cantidad FROM (SELECT OT.NumeroOrden, "
                       "OT.Cantidad, UI.Unidad, MAX(COALESCE(P.GradoAvance, '')) AS GA FROM "
                       "ORDENF OT LEFT OUTER JOIN UDADINT UI ON OT.NumeroOrden = UI.NumeroOrden "
                       "LEFT OUTER JOIN PARTEF P ON P.NumeroOrden = OT.NumeroOrden AND P.Unidad "
                       "= UI.Unidad WHERE OT.Situacion = 'Abierta' AND OT.CodigoArticulo = ? "
                       "GROUP BY OT.NumeroOrden, OT.Cantidad, UI.Unidad) O WHERE GA <> '3' "
                       "ORDER BY NumeroOrden"),
        {CodigoArticulo});
    for (int f = 0; f < trabajos.rowCount(); ++f) {
        const double cantidad = trabajos.value(f, 1).toDouble();
        total += cantidad;
        Lista += QStringLiteral("%1;%2;OT")
                     .arg(trabajos.value(f, 0).toInt())
                     .arg(textoNumero(cantidad)) +
                 CRLF;
    }
    return total;
}

double TMDAlmacen::ReservadoFabricacion(const QString &CodigoArticulo)
{
    QString ordenes;
    QString secuencias;
    return ListaReservadoFabricacion(CodigoArticulo, ordenes, secuencias);
}

double TMDAlmacen::ListaReservadoFabricacion(const QString &CodigoArticulo, QString &ListaOrdenes,
                                             QString &ListaSecuencias)
{
    return ListaReservadoFabricacionSQL(CodigoArticulo, ListaOrdenes, ListaSecuencias);
}

// Fills two lists from one pass: ListaOrdenes with a subtotal per production order,
// ListaSecuencias with an entry per operation. Only the figures in the lists are rounded to 6
// decimals; the returned total is the plain sum.
double TMDAlmacen::ListaReservadoFabricacionSQL(const QString &CodigoArticulo,
                                                QString &ListaOrdenes, QString &ListaSecuencias)
{
    using namespace pedidos_almacen;
    ListaOrdenes.clear();
    ListaSecuencias.clear();
    if (CodigoArticulo.isEmpty())
        return 0;
    double total = 0;

    // Production orders: each open operation not finished that consumes the article, with
    // what it requires and what was consumed (SOF) for it.
    const plat::sql::Result filas = m_sesion.Conexion().execute(
        QStringLiteral(
            "SELECT C.NumeroOrden, O.NumeroSecuencia, C.Cantidad * O.Cantidad, (SELECT "
            "SUM(M.Cantidad) FROM MOVIMTO M WHERE M.NumeroDocumento = C.NumeroOrden AND "
            "M.LineaDocumento = O.NumeroSecuencia AND M.CodigoArticulo = C.CodigoComponente AND "
            "M.TipoMovimiento = 'SOF') FROM CORDEN C JOIN OORDEN O ON C.NumeroOrden = "
            "O.NumeroOrden AND C.CodigoArticulo = O.CodigoComponente AND C.NumeroOperacion = "
            "O.NumeroOperacion WHERE C.CodigoComponente = ? AND C.SituacionOrden = 'Abierta' AND "
            "NOT EXISTS (SELECT NumeroOrden FROM PARTE P WHERE P.NumeroOrden = O.NumeroOrden AND "
            "P.NumeroSecuencia = O.NumeroSecuencia AND P.GradoAvance = '3') ORDER BY "
            "C.NumeroOrden, O.NumeroSecuencia"),
        {CodigoArticulo});
    double subtotal = 0;
    for (int f = 0; f < filas.rowCount(); ++f) {
        const int orden = filas.value(f, 0).toInt();
        // Closes the previous order when the number changes. Rows of 4 and 6 for order 7 and 5 for
        // order 9 write "7;10" on reaching the third row, and "9;5" after the loop. This must stay
        // ahead of the skip further down, or a skipped first row would leave the old subtotal
        // running into the new order.
        if (f > 0 && orden != filas.value(f - 1, 0).toInt()) {
            ListaOrdenes += QStringLiteral("%1;%2")
                                .arg(filas.value(f - 1, 0).toInt())
                                .arg(textoNumero(RedondearDecimales(subtotal, 6))) +
                            CRLF;
            subtotal = 0;
        }
        const double requerida = filas.value(f, 2).toDouble();
        // A SUM over no movements is null, meaning nothing consumed yet.
        const double consumida = filas.value(f, 3).isNull() ? 0 : filas.value(f, 3).toDouble();
        // An operation that consumed more than it required is left out, so its excess does not
        // reduce what the others still need.
        if (consumida > requerida)
            continue;
        total += requerida - consumida;
        subtotal += requerida - consumida;
        ListaSecuencias += QStringLiteral("%1/%2;%3")
                               .arg(orden)
                               .arg(filas.value(f, 1).toInt())
                               .arg(textoNumero(RedondearDecimales(requerida - consumida, 6))) +
                           CRLF;
    }
    // The last order has no following row to close it, so it is written here; without rows there
    // is no order to name.
    if (filas.rowCount() > 0) {
        ListaOrdenes += QStringLiteral("%1;%2")
                            .arg(filas.value(filas.rowCount() - 1, 0).toInt())
                            .arg(textoNumero(RedondearDecimales(subtotal, 6))) +
                        CRLF;
    }

    // Work orders: what their units' components require less what was consumed.
    const plat::sql::Result trabajos = m_sesion.Conexion().execute(
        QStringLiteral("SELECT UC.NumeroOrden, SUM(UC.Cantidad), (SELECT SUM(M.Cantidad) FROM "
                       "MOVIMTO M WHERE M.NumeroDocumento = UC.NumeroOrden AND M.CodigoArticulo "
                       "= ? AND M.TipoMovimiento = 'SOF') FROM UDADCOM UC LEFT OUTER JOIN ORDENF "
                       "OT ON OT.NumeroOrden = UC.NumeroOrden WHERE OT.Situacion = 'Abierta' AND "
                       "UC.CodigoArticulo = ? GROUP BY UC.NumeroOrden ORDER BY UC.NumeroOrden"),
        {CodigoArticulo, CodigoArticulo});
    for (int f = 0; f < trabajos.rowCount(); ++f) {
        const double requerida = trabajos.value(f, 1).toDouble();
        const double consumida =
            trabajos.value(f, 2).isNull() ? 0 : trabajos.value(f, 2).toDouble();
        // Unlike the operations above, an order consumed exactly in full gets no entry.
        if (requerida <= consumida)
            continue;
        total += requerida - consumida;
        const QString linea = QStringLiteral("%1;%2;OT")
                                  .arg(trabajos.value(f, 0).toInt())
                                  .arg(textoNumero(RedondearDecimales(requerida - consumida, 6))) +
                              CRLF;
        // There is no operation to break the figure down by, so both lists get the same entry.
        ListaOrdenes += linea;
        ListaSecuencias += linea;
    }
    return total;
}

double TMDAlmacen::CantidadPteEnviar(const QString &CodigoArticulo,
                                     const FiltroLineasPedido &Filtro)
{
    QString lista;
    return CantidadPteEnviarYLista(CodigoArticulo, Filtro, lista);
}

// Fixes the state to "Pendiente"; lines in another state are counted only by calling
// pendienteEnviarEnEstado directly.
double TMDAlmacen::CantidadPteEnviarYLista(const QString &CodigoArticulo,
                                           const FiltroLineasPedido &Filtro, QString &Lista)
{
    return pedidos_almacen::pendienteEnviarEnEstado(QStringLiteral("Pendiente"), CodigoArticulo,
                                                    Filtro, Lista);
}

double TMDAlmacen::CantidadPteRecibir(const QString &CodigoArticulo,
                                      const FiltroLineasPedido &Filtro, const QString &Opciones)
{
    QString lista;
    return CantidadPteRecibirYLista(CodigoArticulo, Filtro, lista, Opciones);
}

// Purchase lines less their receipts, in the units stored unless Opciones contains "UnidadMedida",
// which converts both figures before subtracting.
double TMDAlmacen::CantidadPteRecibirYLista(const QString &CodigoArticulo,
                                            const FiltroLineasPedido &Filtro, QString &Lista,
                                            const QString &Opciones)
{
    using namespace pedidos_almacen;
    Lista.clear();
    if (CodigoArticulo.isEmpty())
        return 0;
    const plat::WaitCursor reloj;
    const bool enUnidadMedida = Opciones.contains(QLatin1String("UnidadMedida"));
    const plat::sql::Result lineas = lineasAbiertas(
        "LPEDIDOC", "NumeroPedido", QStringLiteral("Pendiente"), CodigoArticulo, Filtro);
    double total = 0;
    for (int f = 0; f < lineas.rowCount(); ++f) {
        const int pedido = lineas.value(f, 0).toInt();
        const int linea = lineas.value(f, 1).toInt();
        double pedida = lineas.value(f, 2).toDouble();
        double recibida = numero(QStringLiteral("SELECT SUM(Cantidad) FROM LENTRADA WHERE "
                                                "NumeroPedido = ? AND LineaPedido = ?"),
                                 {pedido, linea});
        // Compared as stored, before any conversion, so a line received in full or beyond is
        // skipped without converting anything.
        if (pedida <= recibida)
            continue;
        if (enUnidadMedida) {
            // Receipts are in the purchase unit; the order is when the article has one.
            if (TieneUnidadAlternativa(CodigoArticulo, QStringLiteral("Compra")))
                pedida = ConvertirCantidad(pedida, CodigoArticulo, QStringLiteral("CompraAMedida"));
            // Both sides have to be in the same unit before the subtraction: if the conversion
            // turns 10 ordered into 120 and 4 received into 48, the line counts 72.
            recibida = ConvertirCantidad(recibida, CodigoArticulo, QStringLiteral("CompraAMedida"));
        }
        total += pedida - recibida;
        Lista +=
            QStringLiteral("%1/%2;%3").arg(pedido).arg(linea).arg(textoNumero(pedida - recibida)) +
            CRLF;
    }
    return total;
}

namespace pedidos_almacen {
namespace {

// The article's alternative purchase and sales units with their factors. An empty unit means that
// its factor must not be applied.
struct UnidadesDisponible
{
    QString compra, venta;
    double factorCompra = 0, factorVenta = 0;
};

// The terms of an availability; EnAlmacen chooses the warehouse's stock and its rule for the
// sales factor.
double disponible(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &CodigoAlmacen,
                  const QString &Composicion, bool EnAlmacen, const UnidadesDisponible &u)
{
    // The caller's composition comes first, then the warehouse parameter, and last the fixed text
    // of stock less reserved.
    QString composicion = Composicion;
    if (composicion.isEmpty())
        composicion = Almacen.ParametroAlmacen(QStringLiteral("ComposicionDisponible"));
    if (composicion.isEmpty())
        composicion = QStringLiteral("Stock - Res.Fabricar");
    // Terms are found by plain, case-sensitive search and their signs are fixed below; the signs
    // and order written in the text are not read. "Res.Fabricar + Stock" gives the same result as
    // "Stock - Res.Fabricar".
    const auto tiene = [&composicion](const char *Termino) {
        return composicion.contains(QLatin1String(Termino));
    };
    double resultado = 0;
    if (tiene("Stock")) {
        // Consignment stock of every version (an empty version counts them all).
        resultado += EnAlmacen ? Almacen.StockAlmacen(CodigoArticulo, CodigoAlmacen)
                               : Almacen.StockArticulo(CodigoArticulo) -
                                     Almacen.StockConsignacion(CodigoArticulo, QString());
    }
    // This and the other order terms cover the whole article even when EnAlmacen is set: only the
    // stock is split by warehouse, so the results of several warehouses cannot be added up.
    if (tiene("Pte.Fabricar"))
        resultado += Almacen.PendienteFabricacion(CodigoArticulo);
    if (tiene("Pte.Recibir")) {
        double recibir = Almacen.CantidadPteRecibir(CodigoArticulo);
        // The pending quantity is multiplied only when the article has a purchase unit: with a
        // factor of 12, 8 pending add 96. Without the check on the unit, a missing factor, read as
        // 0, would wipe out the term.
        if (parametroGeneralSi("CantidadUdAltCompra") && !u.compra.isEmpty())
            recibir *= u.factorCompra;
        resultado += recibir;
    }
    if (tiene("Pte.Enviar")) {
        double enviar = Almacen.CantidadPteEnviar(CodigoArticulo);
        // For the whole article the sales factor also needs UdAltVentaEnPedido to be on; for a
        // warehouse that parameter is not looked at.
        const bool enPedido = EnAlmacen || parametroGeneralSi("UdAltVentaEnPedido");
        if (parametroGeneralSi("CantidadUdAltVenta") && enPedido && !u.venta.isEmpty())
            enviar *= u.factorVenta;
        resultado -= enviar;
    }
    // Taken off last. With the default composition, a stock of 100, 10 of it on consignment, and
    // 30 reserved leave 60 for the article. Nothing stops the result from going below zero.
    if (tiene("Res.Fabricar"))
        resultado -= Almacen.ReservadoFabricacion(CodigoArticulo);
    return resultado;
}

UnidadesDisponible unidades(const plat::sql::Result &r)
{
    // The columns come as unit, factor, unit, factor, while the struct holds both units first,
    // hence the indexes 0, 2, 1, 3. The caller must have checked that there is a row.
    return UnidadesDisponible{r.value(0, 0).toString().trimmed(),
                              r.value(0, 2).toString().trimmed(), r.value(0, 1).toDouble(),
                              r.value(0, 3).toDouble()};
}

} // namespace
} // namespace pedidos_almacen

double TMDAlmacen::Disponible(const QString &CodigoArticulo, const QString &ComposicionDisponible)
{
    using namespace pedidos_almacen;
    // The extension list is empty in this program; a hook would answer here.
    if (TieneExtension(QStringLiteral("Disponible")))
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT UnidadAlternativaCompra, FactorConversionCompra, "
                       "UnidadAlternativaVenta, FactorConversionVenta FROM ARTICULO WHERE "
                       "Codigo = ?"),
        {CodigoArticulo});
    // An article that does not exist gives 0 before any term is computed.
    if (r.rowCount() == 0)
        return 0;
    return disponible(*this, CodigoArticulo, QString(), ComposicionDisponible, false, unidades(r));
}

// Needs a row in ALMACEN for this article and warehouse. Without one the result is 0, even when
// the article has open orders that would otherwise count.
double TMDAlmacen::DisponibleAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                     const QString &ComposicionDisponible)
{
    using namespace pedidos_almacen;
    if (CodigoArticulo.isEmpty() || CodigoAlmacen.isEmpty())
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT AR.UnidadAlternativaCompra, AR.FactorConversionCompra, "
                       "AR.UnidadAlternativaVenta, AR.FactorConversionVenta FROM ALMACEN AL "
                       "INNER JOIN ARTICULO AR ON AL.CodigoArticulo = AR.Codigo WHERE "
                       "AL.CodigoArticulo = ? AND AL.CodigoAlmacen = ?"),
        {CodigoArticulo, CodigoAlmacen});
    if (r.rowCount() == 0)
        return 0;
    // Passing true selects the warehouse's own stock, with no consignment taken off, and its rule
    // for the sales factor.
    return disponible(*this, CodigoArticulo, CodigoAlmacen, ComposicionDisponible, true,
                      unidades(r));
}
