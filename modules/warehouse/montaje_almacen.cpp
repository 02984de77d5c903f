// The assembly movements of kits (articles of automatic assembly). Which articles are kits is
// known; the assembly and dismantling movements themselves are not built yet, so where they
// would apply the two methods refuse with a warning rather than record a sale without its
// components.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "data/database.h"
#include "services/geneinic.h"

#include "sql/connection.h"

#include <exception>

namespace montaje_almacen {

plat::sql::Connection &conexion()
{
    return fGENEINIC().Database->Conexion();
}

bool montajeActivo(const TMDAlmacen &Modulo)
{
    const QString montaje = Modulo.ParametroAlmacen(QStringLiteral("MontajeAutomatico")).trimmed();
    return montaje == QLatin1String("SI") || montaje == QLatin1String("AUTO");
}

bool rechazar(const QString &Texto)
{
    MensajeAviso(Texto);
    return false;
}

} // namespace montaje_almacen

bool TMDAlmacen::TieneMontajeAutomatico(const QString &CodigoArticulo)
{
    if (!montaje_almacen::montajeActivo(*this))
        return false;
    try {
        const plat::sql::Result r = montaje_almacen::conexion().execute(
            QStringLiteral("SELECT TOP 1 MontajeAutomatico FROM ARTICULO WHERE Codigo = ?"),
            {CodigoArticulo});
        return r.rowCount() > 0 && r.value(0, 0).toString().trimmed() == QLatin1String("SI");
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se ha podido saber si el artículo ") + CodigoArticulo +
                     QStringLiteral(" es de montaje automático. Motivo: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
}

bool TMDAlmacen::InsertarMovimientosMontaje(int NumeroMovimiento)
{
    if (TieneExtension(QStringLiteral("InsertarMovimientosMontaje")))
        return true;
    if (!montaje_almacen::montajeActivo(*this) || NumeroMovimiento == 0)
        return true;
    QString articulo;
    try {
        const plat::sql::Result r = montaje_almacen::conexion().execute(
            QStringLiteral("SELECT CodigoArticulo FROM MOVIMTO WHERE Numero = ?"),
            {NumeroMovimiento});
        if (r.rowCount() == 0)
            return false;
        articulo = r.value(0, 0).toString();
    } catch (const std::exception &error) {
        return montaje_almacen::rechazar(
            QStringLiteral("No se ha podido leer el movimiento %1. Motivo: ")
                .arg(NumeroMovimiento) +
            QString::fromUtf8(error.what()));
    }
    if (!TieneMontajeAutomatico(articulo))
        return true;
    return montaje_almacen::rechazar(
        QStringLiteral("No se han grabado los movimientos de montaje del artículo ") + articulo +
        QStringLiteral(" (movimiento %1): el montaje automático todavía no está disponible en "
                       "este programa. Grabe a mano los movimientos de sus componentes.")
            .arg(NumeroMovimiento));
}

bool TMDAlmacen::EliminarMovimientosMontaje(int NumeroMovimiento)
{
    if (TieneExtension(QStringLiteral("EliminarMovimientosMontaje")))
        return true;
    if (!montaje_almacen::montajeActivo(*this) || NumeroMovimiento == 0)
        return true;
    QString articulo;
    try {
        const plat::sql::Result r = montaje_almacen::conexion().execute(
            QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, NumeroDocumento, "
                           "LineaDocumento FROM MOVIMTO WHERE Numero = ?"),
            {NumeroMovimiento});
        if (r.rowCount() == 0)
            return false;
        articulo = r.value(0, 0).toString();
        if (!TieneMontajeAutomatico(articulo))
            return true;
        // A production entry outside any document line has no assembly to remove.
        if (r.value(0, 1).toString() == QLatin1String("EOF") && r.value(0, 2).toInt() == 0 &&
            r.value(0, 3).toInt() == 0) {
            return true;
        }
    } catch (const std::exception &error) {
        return montaje_almacen::rechazar(
            QStringLiteral("No se ha podido leer el movimiento %1. Motivo: ")
                .arg(NumeroMovimiento) +
            QString::fromUtf8(error.what()));
    }
    return montaje_almacen::rechazar(
        QStringLiteral("No se pueden eliminar los movimientos de montaje del artículo ") +
        articulo +
        QStringLiteral(" (movimiento %1): el montaje automático todavía no está disponible en "
                       "este programa, y el movimiento no se ha cambiado.")
            .arg(NumeroMovimiento));
}
