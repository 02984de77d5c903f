#include "modulo_datos.h"

#include "base/errors.h"

TModuloDatos *TModuloDatos::s_instancia = nullptr;

TModuloDatos::TModuloDatos(plat::Component *owner)
    : plat::Component(owner)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos general ya existe."));
    SetName(QStringLiteral("ModuloDatos"));
    s_instancia = this;
    // Last of the creation: from here on the catalog's answers are kept.
    m_moduloCreado = true;
}

TModuloDatos::~TModuloDatos()
{
    m_moduloCreado = false;
    DestroyComponents();
    if (s_instancia == this)
        s_instancia = nullptr;
}

TModuloDatos &ModuloDatos()
{
    TModuloDatos *instancia = TModuloDatos::Instancia();
    if (!instancia)
        throw plat::FatalError(QStringLiteral("El módulo de datos general no ha sido creado."));
    return *instancia;
}
