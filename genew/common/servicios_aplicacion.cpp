#include "servicios_aplicacion.h"

#include "base/errors.h"

namespace {

ServiciosAplicacion *instalados = nullptr;

} // namespace

ServiciosAplicacion *ServiciosInstalados()
{
    return instalados;
}

ServiciosAplicacion &Aplicacion()
{
    if (!instalados)
        throw plat::FatalError(QStringLiteral("El formulario de servicios no está creado."));
    return *instalados;
}

void InstalarServiciosAplicacion(ServiciosAplicacion *servicios)
{
    instalados = servicios;
}
