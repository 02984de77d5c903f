#include "modulo_produccion.h"

#include "base/errors.h"

// Replaced by the posting of a work report.

bool TMDProduccion::ActualizarParte(int, int, plat::DateTime, plat::DateTime)
{
    throw plat::Error(QStringLiteral("ActualizarParte"));
}
