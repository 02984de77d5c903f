// Units of measure: conversions between an article's stock unit and its alternative purchase
// and sales units (or a work-order operation's own factor), and the quantity texts with units.
#include "pedidos_almacen_internos.h"

#include "common/numeros_fechas.h"
#include "common/referencias_documento.h"
#include "common/valores_servicios.h"
#include "data/sesion_empresa.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace pedidos_almacen {

namespace {

// Accepts one to nine ASCII digits, so an empty text, a sign or an inner blank fails. Nine digits
// stay below the int limit (999999999 against 2147483647), which lets callers use toInt without
// checking for overflow.
bool esNumeroEntero(const QString &Texto)
{
    // Static, so the pattern is built once and not on each call.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    return digitos.match(Texto).hasMatch();
}

// The operation of a work-order reference ("OF:order/sequence"): nullopt when the text is no
// such reference or the operation does not exist; else its purchase factor (nullopt inside
// when the factor is empty).
std::optional<std::optional<double>> factorOperacion(const QString &Referencia)
{
    if (!EsReferenciaOF(Referencia))
        return std::nullopt;
    const QString orden = GetParteReferencia(QStringLiteral("OF"), Referencia).trimmed();
    const QString secuencia = GetParteReferencia(QStringLiteral("SEC"), Referencia).trimmed();
    // Both parts must be plain numbers before they are bound as integers. A reference such as
    // "OF:abc/20" therefore ends here without a query.
    if (!esNumeroEntero(orden) || !esNumeroEntero(secuencia))
        return std::nullopt;
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT FactorConversionCompra FROM OORDEN WHERE NumeroOrden = ? AND "
                       "NumeroSecuencia = ?"),
        {orden.toInt(), secuencia.toInt()});
    if (r.rowCount() == 0)
        return std::nullopt;
    const QVariant factor = r.value(0, 0);
    if (factor.isNull())
        return std::optional<double>();
    return std::optional<double>(factor.toDouble());
}

// The units of one article as read in a single query. The defaults are also the answer for an
// unknown article: empty texts, zero factors and existe false, so callers that only look at the
// texts need not test existe.
struct UnidadesArticulo
{
    bool existe = false;
    QString medida, compra, venta, tarifasVenta;
    double factorCompra = 0, factorVenta = 0;
};

// Reads the article each time it is called; nothing is cached. NULL columns come out as empty
// texts or factor 0, and the texts are trimmed so that a unit made of blanks counts as none.
UnidadesArticulo unidadesArticulo(const QString &CodigoArticulo)
{
    UnidadesArticulo u;
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT UnidadMedida, UnidadAlternativaCompra, UnidadAlternativaVenta, "
                       "FactorConversionCompra, FactorConversionVenta, TarifasUdAltVenta FROM "
                       "ARTICULO WHERE Codigo = ?"),
        {CodigoArticulo});
    if (r.rowCount() == 0)
        return u;
    u.existe = true;
    u.medida = r.value(0, 0).toString().trimmed();
    u.compra = r.value(0, 1).toString().trimmed();
    u.venta = r.value(0, 2).toString().trimmed();
    u.factorCompra = r.value(0, 3).toDouble();
    u.factorVenta = r.value(0, 4).toDouble();
    u.tarifasVenta = r.value(0, 5).toString().trimmed();
    return u;
}

// The quantities' display format: template 1 of the extended ones (else the standard one) for
// positive numbers followed by a blank, the same with a minus for negative ones, "0 " for zero.
QString formatoCantidad()
{
    const QString &extendida = Servicios().PlantillasExtendidas[1];
    const QString plantilla = extendida.isEmpty() ? Servicios().PlantillaEstandar : extendida;
    // The empty middle section makes negative numbers reuse the first section with a minus sign;
    // the last one prints zero as "0 ".
    return plantilla + QStringLiteral(" ;;0 ");
}

QString numeroFormateado(double Cantidad)
{
    return plat::regional::formatFloat(formatoCantidad(), Cantidad);
}

// The template already ends in a blank and another is added here, so 1234.5 with "ud" gives
// "1.234,5  ud" with two blanks. The tests compare this spacing literally.
QString conUnidad(double Cantidad, const QString &Unidad)
{
    return numeroFormateado(Cantidad) + u' ' + Unidad;
}

QString dosUnidades(double Cantidad1, const QString &Unidad1, double Cantidad2,
                    const QString &Unidad2)
{
    return conUnidad(Cantidad1, Unidad1) + QStringLiteral(" / ") + conUnidad(Cantidad2, Unidad2);
}

} // namespace

} // namespace pedidos_almacen

// Tries the code as a work-order operation first and as an article second, because the two kinds
// of factor work in opposite directions. An operation's factor multiplies from stock to purchase,
// an article's factor divides. Whenever no conversion applies (unknown code, no factor, unknown
// mode) the quantity comes back unchanged, so a caller cannot tell from the result that nothing
// was converted.
double TMDAlmacen::ConvertirCantidad(double Cantidad, const QString &CodigoArticulo,
                                     const QString &Modo)
{
    using namespace pedidos_almacen;
    // The extension list is empty in this program; a hook would answer here.
    if (TieneExtension(QStringLiteral("ConvertirCantidad")))
        return Cantidad;
    // The outer optional is empty for ordinary article codes and also for a reference whose
    // operation does not exist. Both go on to the article lookup below.
    if (const auto operacion = factorOperacion(CodigoArticulo)) {
        if (!operacion->has_value())
            return Cantidad;
        const double factor = **operacion;
        // Purchase units per stock unit: 5 with factor 12 gives 60. Operations are rounded to
        // whole numbers, while article conversions below keep their decimals.
        if (Modo == QLatin1String("MedidaACompra"))
            return Redondear(static_cast<long double>(Cantidad) * factor);
        // The inverse: 30 / 12 = 2.5, which rounds to 3, so going there and back need not return
        // the starting quantity. The test for 0 avoids the division and keeps the quantity.
        if (Modo == QLatin1String("CompraAMedida"))
            return factor != 0 ? Redondear(static_cast<long double>(Cantidad) / factor) : Cantidad;
        // The sales modes have no meaning for an operation, so 30 stays 30 under "MedidaAVenta".
        return Cantidad;
    }
    const UnidadesArticulo u = unidadesArticulo(CodigoArticulo);
    if (!u.existe)
        return Cantidad;
    // An article's factor is stock units per alternative unit: 24 / 12 = 2 boxes, 3 / 0.5 = 6
    // bags. A factor 0 keeps the quantity, and so does a quotient too large for a double, so no
    // infinity reaches the caller.
    const auto dividido = [Cantidad](double Factor) {
        if (Factor == 0)
            return Cantidad;
        const double cociente = Cantidad / Factor;
        return std::isfinite(cociente) ? cociente : Cantidad;
    };
    // The way back to the stock unit: 2 boxes * 12 = 24. Factor 0 means "not set" here too;
    // without the test the quantity would become 0.
    const auto multiplicado = [Cantidad](double Factor) {
        return Factor == 0 ? Cantidad : Cantidad * Factor;
    };
    if (Modo == QLatin1String("MedidaACompra"))
        return dividido(u.factorCompra);
    if (Modo == QLatin1String("MedidaAVenta"))
        return dividido(u.factorVenta);
    if (Modo == QLatin1String("CompraAMedida"))
        return multiplicado(u.factorCompra);
    if (Modo == QLatin1String("VentaAMedida"))
        return multiplicado(u.factorVenta);
    return Cantidad;
}

// The three output texts are always overwritten, also for an unknown article, which leaves them
// empty. A caller may reuse its variables without clearing them.
void TMDAlmacen::TextosUnidades(const QString &CodigoArticulo, QString &UnidadMedida,
                                QString &UnidadCompra, QString &UnidadVenta)
{
    const pedidos_almacen::UnidadesArticulo u = pedidos_almacen::unidadesArticulo(CodigoArticulo);
    UnidadMedida = u.medida;
    UnidadCompra = u.compra;
    UnidadVenta = u.venta;
}

// An operation with a nonzero factor answers true whatever the mode and the general parameters
// say. One without a usable factor goes on to the article checks with the same code, as an
// ordinary article does.
bool TMDAlmacen::TieneUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo)
{
    using namespace pedidos_almacen;
    if (const auto operacion = factorOperacion(CodigoArticulo)) {
        if (operacion->has_value() && **operacion != 0)
            return true;
    }
    // The parameter is tested first, so the article is read only when alternative purchase units
    // are switched on. Only the unit's text counts, not its factor: a unit "saco" with factor 0
    // still gives true.
    if (Modo == QLatin1String("Compra") && parametroGeneralSi("CantidadUdAltCompra"))
        return !unidadesArticulo(CodigoArticulo).compra.isEmpty();
    if (Modo == QLatin1String("Venta") && parametroGeneralSi("CantidadUdAltVenta"))
        return !unidadesArticulo(CodigoArticulo).venta.isEmpty();
    return false;
}

// Only an exact "NO" in the article denies it; an empty value or an unknown article gives true.
// Modes other than "Venta" answer true without a query.
bool TMDAlmacen::TieneTarifasEnUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo)
{
    if (Modo != QLatin1String("Venta"))
        return true;
    return pedidos_almacen::unidadesArticulo(CodigoArticulo).tarifasVenta != QLatin1String("NO");
}

// The available stock is counted in the stock unit, so the alternative quantity is derived from it
// and shown first: 24 with 12 per box gives "2  caja / 24  ud". Any mode but "Compra" and "Venta"
// gives an empty text.
QString TMDAlmacen::TextoDisponible(const QString &CodigoArticulo, const QString &Modo)
{
    using namespace pedidos_almacen;
    const bool compra = Modo == QLatin1String("Compra");
    if (!compra && Modo != QLatin1String("Venta"))
        return QString();
    const double cantidad = Disponible(CodigoArticulo, QString());
    const UnidadesArticulo u = unidadesArticulo(CodigoArticulo);
    const QString &alternativa = compra ? u.compra : u.venta;
    if (parametroGeneralSi(compra ? "CantidadUdAltCompra" : "CantidadUdAltVenta") &&
        !alternativa.isEmpty()) {
        const double convertida = ConvertirCantidad(cantidad, CodigoArticulo,
                                                    compra ? QStringLiteral("MedidaACompra")
                                                           : QStringLiteral("MedidaAVenta"));
        return dosUnidades(convertida, alternativa, cantidad, u.medida);
    }
    return conUnidad(cantidad, u.medida);
}

// Works the other way round from TextoDisponible: with both sales parameters on, the pending
// quantity is taken as already counted in the sales unit and the stock quantity is derived. 6 bags
// of 0.5 give "6  bolsa / 3  ud". If a condition fails, the same number is shown with the stock
// unit.
QString TMDAlmacen::TextoPteEnviar(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    const double cantidad = CantidadPteEnviar(CodigoArticulo);
    const UnidadesArticulo u = unidadesArticulo(CodigoArticulo);
    if (parametroGeneralSi("CantidadUdAltVenta") && parametroGeneralSi("UdAltVentaEnPedido") &&
        !u.venta.isEmpty()) {
        return dosUnidades(
            cantidad, u.venta,
            ConvertirCantidad(cantidad, CodigoArticulo, QStringLiteral("VentaAMedida")), u.medida);
    }
    return conUnidad(cantidad, u.medida);
}

// As for sending, but a single parameter decides, since there is no separate one for orders: 2
// boxes of 12 give "2  caja / 24  ud".
QString TMDAlmacen::TextoPteRecibir(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    const double cantidad = CantidadPteRecibir(CodigoArticulo);
    const UnidadesArticulo u = unidadesArticulo(CodigoArticulo);
    if (parametroGeneralSi("CantidadUdAltCompra") && !u.compra.isEmpty()) {
        return dosUnidades(
            cantidad, u.compra,
            ConvertirCantidad(cantidad, CodigoArticulo, QStringLiteral("CompraAMedida")), u.medida);
    }
    return conUnidad(cantidad, u.medida);
}

// Only chooses the unit written after the number; the quantity itself is never converted. For
// subcontracting, Modo also carries the supplier after a semicolon, as in "Subcontratación;7", and
// CodigoArticulo is a work-order reference.
QString TMDAlmacen::TextoCantidad(const QString &CodigoArticulo, double Cantidad,
                                  const QString &Modo)
{
    using namespace pedidos_almacen;
    if (Modo == QLatin1String("Compra") || Modo == QLatin1String("Venta")) {
        const bool compra = Modo == QLatin1String("Compra");
        const UnidadesArticulo u = unidadesArticulo(CodigoArticulo);
        const QString &alternativa = compra ? u.compra : u.venta;
        // The alternative unit needs both the parameter and a unit in the article; otherwise the
        // label falls back to the stock unit.
        const bool enAlternativa =
            parametroGeneralSi(compra ? "CantidadUdAltCompra" : "CantidadUdAltVenta") &&
            !alternativa.isEmpty();
        return conUnidad(Cantidad, enAlternativa ? alternativa : u.medida);
    }
    if (Modo == QLatin1String("Medida"))
        return conUnidad(Cantidad, unidadesArticulo(CodigoArticulo).medida);
    if (Modo.section(u';', 0, 0) != QStringLiteral("Subcontratación"))
        return QString();

    // A subcontracted operation: the unit the supplier gives for it, when there is one.
    QString texto = numeroFormateado(Cantidad);
    const QString orden = GetParteReferencia(QStringLiteral("OF"), CodigoArticulo).trimmed();
    const QString secuencia = GetParteReferencia(QStringLiteral("SEC"), CodigoArticulo).trimmed();
    const QString proveedor = Modo.section(u';', 1, 1).trimmed();
    // From here on, whatever is missing ends with the bare number, such as "4 ", and not with an
    // empty text.
    if (!esNumeroEntero(orden) || !esNumeroEntero(secuencia) || !esNumeroEntero(proveedor))
        return texto;
    // The supplier's unit is searched by four values: the supplier from Modo, the route from the
    // order, and the component and operation number from the order's operation. The sequence only
    // finds the operation and is not part of that search.
    const plat::sql::Result ruta = m_sesion.Conexion().execute(
        QStringLiteral("SELECT CodigoRuta FROM ORDEN WHERE Numero = ?"), {orden.toInt()});
    const plat::sql::Result operacion = m_sesion.Conexion().execute(
        QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE NumeroOrden "
                       "= ? AND NumeroSecuencia = ?"),
        {orden.toInt(), secuencia.toInt()});
    if (operacion.rowCount() == 0)
        return texto;
    // A missing operation ends the method above, but a missing order does not: the search then
    // runs with an empty route.
    const plat::sql::Result unidad = m_sesion.Conexion().execute(
        QStringLiteral("SELECT UnidadMedida FROM PROVOPE WHERE CodigoProveedor = ? AND "
                       "CodigoArticulo = ? AND CodigoRuta = ? AND NumeroOperacion = ?"),
        {proveedor.toInt(), operacion.value(0, 0).toString(),
         ruta.rowCount() > 0 ? ruta.value(0, 0).toString() : QString(),
         operacion.value(0, 1).toInt()});
    // A unit of blanks counts as none, so the text keeps the number alone.
    if (unidad.rowCount() > 0 && !unidad.value(0, 0).toString().trimmed().isEmpty())
        texto = conUnidad(Cantidad, unidad.value(0, 0).toString().trimmed());
    return texto;
}
