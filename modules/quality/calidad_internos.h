#pragma once

// What the quality module's files share: the company connection and the warning of a failed
// statement.
#include "common/mensajes.h"
#include "data/database.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "sql/connection.h"

#include <QVariant>

namespace modulo_calidad {

// Warns that Que (what could not be done) failed, with the database's reason.
inline void avisarFallo(const QString &Que, const plat::Error &Error)
{
    MensajeAviso(QStringLiteral("No se ha podido %1. Motivo: %2").arg(Que, Error.message()));
}

inline QVariant fecha(plat::DateTime Valor)
{
    return QVariant::fromValue(Valor);
}

} // namespace modulo_calidad
