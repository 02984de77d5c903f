#include "modulo_calidad.h"

#include "base/errors.h"

TMDCalidad *TMDCalidad::s_instancia = nullptr;

TMDCalidad::TMDCalidad(plat::Component *owner)
    : plat::Component(owner)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de calidad ya existe."));
    SetName(QStringLiteral("MDCalidad"));
    s_instancia = this;
}

TMDCalidad::~TMDCalidad()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

TMDCalidad &MDCalidad()
{
    if (!TMDCalidad::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de calidad no existe."));
    return *TMDCalidad::Instancia();
}
