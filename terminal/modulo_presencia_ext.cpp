/*
 * Keeps the single live instance of the module in a static pointer: the constructor registers it
 * and has the framework configure it, the destructor withdraws it, and the accessor returns it or
 * throws. The transfer routine ignores its arguments and does nothing.
 */
#include "modulo_presencia_ext.h"

#include "services/marco_formularios.h"

#include "base/errors.h"

TMDPresenciaExt *TMDPresenciaExt::s_instancia = nullptr;

TMDPresenciaExt::TMDPresenciaExt(plat::Component *owner)
    : plat::Component(owner)
{
    // Checked before the pointer is set, so a refused second object leaves the first one
    // registered.
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de presencia ampliado ya existe."));
    SetName(QStringLiteral("MDPresenciaExt"));
    s_instancia = this;
    ModuloDatosCreate();
}

TMDPresenciaExt::~TMDPresenciaExt()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

void TMDPresenciaExt::ModuloDatosCreate()
{
    Marco().ConfigurarForm(*this);
}

void TMDPresenciaExt::TraspasarMarcajeAProduccion(int NumeroMarcajeInicio, int NumeroMarcajeFinal,
                                                  const QString &Parametros)
{
    Q_UNUSED(NumeroMarcajeInicio);
    Q_UNUSED(NumeroMarcajeFinal);
    Q_UNUSED(Parametros);
}

TMDPresenciaExt &MDPresenciaExt()
{
    if (!TMDPresenciaExt::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de presencia ampliado no existe."));
    return *TMDPresenciaExt::Instancia();
}
