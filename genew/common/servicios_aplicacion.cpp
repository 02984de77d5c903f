/*
 * Keeps one pointer to the services, which it does not own: InstalarServiciosAplicacion sets it,
 * ServiciosInstalados returns it even when null, and Aplicacion throws on null, so installing must
 * come first.
 */
#include "servicios_aplicacion.h"

#include "base/errors.h"

namespace servicios_aplicacion {

ServiciosAplicacion *instalados = nullptr;

} // namespace servicios_aplicacion

ServiciosAplicacion *ServiciosInstalados()
{
    return servicios_aplicacion::instalados;
}

ServiciosAplicacion &Aplicacion()
{
    if (!servicios_aplicacion::instalados)
        throw plat::FatalError(
            QStringLiteral("El formulario de servicios fGENEINIC no ha sido creado."));
    return *servicios_aplicacion::instalados;
}

void InstalarServiciosAplicacion(ServiciosAplicacion *servicios)
{
    servicios_aplicacion::instalados = servicios;
}
