// Average and last prices of an article: the running average cost the movements carry, and the
// price of its last purchase entry read from the receipt line.
#include "modulo_almacen.h"

#include "common/numeros_fechas.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "datamodule/monedas.h"

#include "sql/connection.h"

#include <cmath>

namespace precios_almacen {

// The average price of the article's latest movement, up to the day of Fecha when it is not 0.
double precioMedio(const QString &CodigoArticulo, plat::DateTime Fecha)
{
    // Only the first column is read back. Fecha, Hora and Numero are there because the ordering
    // uses them.
    QString sql = QStringLiteral("SELECT TOP 1 PrecioMedio, Fecha, Hora, Numero FROM MOVIMTO "
                                 "WHERE CodigoArticulo = ?");
    QVariantList valores{CodigoArticulo};
    if (Fecha.value() != 0) {
        sql += QStringLiteral(" AND Fecha < ?");
        // The bound is the start of the next day, so the whole day counts whatever time either
        // side carries. With Fecha = 46082.75 the floor is 46082 and the condition becomes Fecha <
        // 46083.
        valores << QVariant::fromValue(plat::DateTime(std::floor(Fecha.value()) + 1));
    }
    // Numero settles movements that share day and time. Without it TOP 1 could return either of
    // them.
    sql += QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC");
    const plat::sql::Result r = Sesion().Conexion().execute(sql, valores);
    // No movement and a stored average of 0 both come back as 0, so callers cannot tell them
    // apart.
    return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0;
}

// Reads one numeric column of the article card, or 0 when the article does not exist. A column
// name cannot be a bound parameter, so Campo goes into the text of the statement and must be a
// fixed column name, never a value that was typed in.
double campoArticulo(const char *Campo, const QString &CodigoArticulo)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT %1 FROM ARTICULO WHERE Codigo = ?").arg(QLatin1String(Campo)),
        {CodigoArticulo});
    return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0;
}

} // namespace precios_almacen

// Has no fallback: an article without movements gives 0 here, while PrecioMedioFecha would give
// its standard cost.
double TMDAlmacen::PrecioMedio(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return 0;
    return precios_almacen::precioMedio(CodigoArticulo, plat::DateTime());
}

double TMDAlmacen::PrecioMedioFecha(const QString &CodigoArticulo, plat::DateTime Fecha)
{
    if (CodigoArticulo.isEmpty())
        return 0;
    const double precio = precios_almacen::precioMedio(CodigoArticulo, Fecha);
    // A zero average counts as "no average", even when the latest movement really stores 0. The
    // result can still be 0 if the standard cost is.
    return precio != 0 ? precio : precios_almacen::campoArticulo("PrecioStandard", CodigoArticulo);
}

// Works in two steps: MOVIMTO picks the latest 'EC' entry within the date and supplier limits,
// then the receipt line that entry points to gives the price. Each step has its own fallback, the
// article's PrecioCompra when there is no entry and the movement's own price when the line gives
// nothing.
double TMDAlmacen::UltimoPrecioCompra(const QString &CodigoArticulo, plat::DateTime Fecha,
                                      int CodigoProveedor, const QString &Opciones)
{
    // The extension list is empty in this program; a hook would answer here.
    if (TieneExtension(QStringLiteral("UltimoPrecioCompra")))
        return 0;
    if (CodigoArticulo.isEmpty())
        return 0;
    // A zero date bounds nothing: every entry counts.
    QString sql = QStringLiteral("SELECT TOP 1 TipoMovimiento, Precio, Fecha, Hora, Numero, "
                                 "NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE "
                                 "CodigoArticulo = ? AND TipoMovimiento = 'EC'");
    QVariantList valores{CodigoArticulo};
    if (Fecha.value() != 0) {
        sql += QStringLiteral(" AND Fecha < ?");
        valores << QVariant::fromValue(plat::DateTime(std::floor(Fecha.value()) + 1));
    }
    // Supplier 0 means any supplier.
    if (CodigoProveedor != 0) {
        sql += QStringLiteral(" AND CodigoCuenta = ?");
        valores << CodigoProveedor;
    }
    sql += QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC");
    const plat::sql::Result entrada = m_sesion.Conexion().execute(sql, valores);
    // This also applies when only the date or supplier filter leaves nothing, so the price
    // returned need not come from the supplier asked for.
    if (entrada.rowCount() == 0)
        return precios_almacen::campoArticulo("PrecioCompra", CodigoArticulo);

    const double precioMovimiento = entrada.value(0, 1).toDouble();
    double resultado = precioMovimiento;
    // The inner join needs both the line and its header. If either is missing there is no row, and
    // the movement's price stands.
    const plat::sql::Result linea = m_sesion.Conexion().execute(
        QStringLiteral("SELECT L.NumeroRegistro, L.Cantidad, L.Cantidad2, L.Precio, L.Dto1, "
                       "L.Dto2, L.Dto3, E.Cambio FROM LENTRADA L JOIN ENTRADA E ON "
                       "L.NumeroRegistro = E.NumeroRegistro WHERE L.NumeroRegistro = ? AND "
                       "L.Linea = ?"),
        {entrada.value(0, 5).toInt(), entrada.value(0, 6).toInt()});
    if (linea.rowCount() > 0) {
        const double cantidad = linea.value(0, 1).toDouble();
        const double cantidad2 = linea.value(0, 2).toDouble();
        const double precio = linea.value(0, 3).toDouble();
        const double cambio = linea.value(0, 7).toDouble();
        // Discounts chain, they do not add up: 10 with 10 % and 5 % gives 10 * 0.9 * 0.95 = 8.55,
        // not 8.50. PrecioBruto leaves out only the discounts; the exchange rate and the quantity
        // factor below still apply.
        const double bruto = Opciones.contains(QLatin1String("PrecioBruto"))
                                 ? precio
                                 : (1 - linea.value(0, 4).toDouble() / 100) * precio *
                                       (1 - linea.value(0, 5).toDouble() / 100) *
                                       (1 - linea.value(0, 6).toDouble() / 100);
        resultado = ValorAlCambio(bruto, cambio, QStringLiteral("SinRedondeo"));
        // With a second quantity the price is rescaled by Cantidad / Cantidad2: 12 and 3 turn a
        // price of 10 into 40. A second quantity of 0 leaves the price as it is and avoids the
        // division.
        if (cantidad2 != 0) {
            const double factor = cantidad / cantidad2;
            resultado *= std::isfinite(factor) ? factor : 0;
        }
        // Rounding waits until the quantity factor is in, so that an earlier rounding error is not
        // multiplied by it.
        resultado = RedondearDecimales(resultado, 6);
    }
    // A line priced at 0, or a factor that was not finite, ends here as 0 and gives way to the
    // movement's price.
    return resultado != 0 ? resultado : precioMovimiento;
}

double TMDAlmacen::UltimoPrecioCompra(const QString &CodigoArticulo, plat::DateTime Fecha,
                                      const QString &Opciones)
{
    return UltimoPrecioCompra(CodigoArticulo, Fecha, 0, Opciones);
}

double TMDAlmacen::UltimoPrecioCompra(const QString &CodigoArticulo, const QString &Opciones)
{
    return UltimoPrecioCompra(CodigoArticulo, plat::DateTime(), 0, Opciones);
}

// Entries with document number 0 are skipped, so this may name an older entry than the one
// UltimoPrecioCompra takes its price from. The result is 0 when there is none.
int TMDAlmacen::UltimoDocumentoEntrada(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 TipoMovimiento, NumeroDocumento, Fecha, Hora, Numero FROM "
                       "MOVIMTO WHERE CodigoArticulo = ? AND NumeroDocumento <> 0 AND "
                       "TipoMovimiento = 'EC' ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
        {CodigoArticulo});
    return r.rowCount() > 0 ? r.value(0, 1).toInt() : 0;
}
