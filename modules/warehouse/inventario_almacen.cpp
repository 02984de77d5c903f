// The article's last inventory: its date and the time its count began.
#include "modulo_almacen.h"

#include "data/database.h"
#include "data/sesion_empresa.h"

#include "sql/connection.h"

#include <cmath>

namespace inventario_almacen {} // namespace inventario_almacen

plat::DateTime TMDAlmacen::FechaUltimoInventario(const QString &CodigoArticulo,
                                                 plat::DateTime FechaActual)
{
    if (CodigoArticulo.isEmpty() || FechaActual.value() == 0)
        return plat::DateTime();
    // The last day counted is the day of the latest inventory row on or before the date (the
    // date compared as a day: rows of that day count whatever their time).
    const plat::DateTime finDia(std::floor(FechaActual.value()) + 1);
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 Fecha FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                       "TipoMovimiento = 'I' AND Fecha < ? ORDER BY Fecha DESC"),
        {CodigoArticulo, QVariant::fromValue(finDia)});
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return plat::DateTime();
    return r.value(0, 0).value<plat::DateTime>();
}

plat::DateTime TMDAlmacen::HoraInventario(const QString &CodigoArticulo,
                                          plat::DateTime FechaInventario)
{
    if (FechaInventario.value() == 0)
        return plat::DateTime();
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 Hora FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha = ? AND "
                       "TipoMovimiento = 'I' ORDER BY Hora"),
        {CodigoArticulo, QVariant::fromValue(FechaInventario)});
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return plat::DateTime();
    return r.value(0, 0).value<plat::DateTime>().timePart();
}
