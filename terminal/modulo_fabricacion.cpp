#include "modulo_fabricacion.h"

#include "base/errors.h"

TMDFabricacion *TMDFabricacion::s_instancia = nullptr;

TMDFabricacion::TMDFabricacion(plat::Component *owner)
    : plat::Component(owner)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de fabricación ya existe."));
    SetName(QStringLiteral("MDFabricacion"));
    s_instancia = this;
}

TMDFabricacion::~TMDFabricacion()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

TMDFabricacion &MDFabricacion()
{
    if (!TMDFabricacion::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de fabricación no existe."));
    return *TMDFabricacion::Instancia();
}
