#include "modulo_almacen.h"

#include "base/errors.h"

TMDAlmacen *TMDAlmacen::s_instancia = nullptr;

TMDAlmacen::TMDAlmacen(plat::Component *owner)
    : plat::Component(owner)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de almacén ya existe."));
    SetName(QStringLiteral("MDAlmacen"));
    s_instancia = this;
}

TMDAlmacen::~TMDAlmacen()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

TMDAlmacen &MDAlmacen()
{
    if (!TMDAlmacen::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de almacén no existe."));
    return *TMDAlmacen::Instancia();
}
