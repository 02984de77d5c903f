#include "modulo_presencia.h"

#include "data/table.h"

#include "base/errors.h"

TMDPresencia *TMDPresencia::s_instancia = nullptr;

TMDPresencia::TMDPresencia(plat::Component *owner)
    : plat::Component(owner)
    , Parametros(new TOKTTable(this))
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El módulo de datos de presencia ya existe."));
    SetName(QStringLiteral("MDPresencia"));
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAPRES"));
    s_instancia = this;
}

TMDPresencia::~TMDPresencia()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

TMDPresencia &MDPresencia()
{
    if (!TMDPresencia::Instancia())
        throw plat::Error(QStringLiteral("El módulo de datos de presencia no existe."));
    return *TMDPresencia::Instancia();
}
