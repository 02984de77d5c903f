// The regeneration of running stocks and average price.
#include "modulo_almacen.h"

bool TMDAlmacen::RegeneraMovimientos(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                     const QString &NumeroLote, const QString &Version,
                                     const QString &Ubicacion, plat::DateTime Fecha,
                                     plat::DateTime Hora, int NumeroMovimientoActual,
                                     const QString &Opciones)
{
    Q_UNUSED(CodigoAlmacen);
    Q_UNUSED(NumeroLote);
    Q_UNUSED(Version);
    Q_UNUSED(Ubicacion);
    Q_UNUSED(Fecha);
    Q_UNUSED(Hora);
    Q_UNUSED(NumeroMovimientoActual);
    Q_UNUSED(Opciones);
    return !CodigoArticulo.isEmpty();
}

QString TMDAlmacen::RegeneraMovimientos(const QString &Datos, const QString &Opciones)
{
    Q_UNUSED(Datos);
    Q_UNUSED(Opciones);
    return QString();
}
