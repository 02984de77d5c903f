#include "modulo_produccion.h"

#include "base/errors.h"

// Replaced by the situation of an order operation.

QVariantList TMDProduccion::SituacionOperacionVar(int, int, const QString &, plat::DateTime)
{
    throw plat::Error(QStringLiteral("SituacionOperacionVar"));
}

QString TMDProduccion::GradoAvanceOperacion(int, int)
{
    throw plat::Error(QStringLiteral("GradoAvanceOperacion"));
}

bool TMDProduccion::EsUltimaOperacionComponente(int, int)
{
    throw plat::Error(QStringLiteral("EsUltimaOperacionComponente"));
}

QString TMDProduccion::VersionComponenteOrden(int, const QString &)
{
    throw plat::Error(QStringLiteral("VersionComponenteOrden"));
}

QString TMDProduccion::CodigoAlmacenOrden(int)
{
    throw plat::Error(QStringLiteral("CodigoAlmacenOrden"));
}
