#include "modulo_produccion.h"

#include "base/errors.h"

// Replaced by the default reports.

bool TMDProduccion::GenerarPartePorDefecto(int, int, int, plat::DateTime, plat::DateTime,
                                           plat::DateTime, plat::DateTime, const QString &)
{
    throw plat::Error(QStringLiteral("GenerarPartePorDefecto"));
}
