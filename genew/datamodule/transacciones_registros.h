#pragma once

// What the record services share: the unit of work over several rows, and the test of a field
// that holds a time of day. Internal to the general data module.

#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"

#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/transaction.h"

namespace transacciones_registros {

// How the record services run a unit of work over several rows (plat::sql::runInTransaction):
// inside a transaction the caller opened it is part of it, and a failure marks that transaction
// as failed (TransaccionConErrores) before it reaches the caller, who rolls it back.
inline plat::sql::TransactionOptions unidadRegistros()
{
    plat::sql::TransactionOptions opciones;
    opciones.whenJoinedFails = [] { Servicios().TransaccionConErrores = true; };
    return opciones;
}

// The company's connection, opened when it is not.
inline plat::sql::Connection &conexionEmpresa()
{
    plat::sql::Connection &conexion = Aplicacion().ConexionEmpresa().Conexion();
    if (!conexion.isOpen())
        conexion.open();
    return conexion;
}

// A field that holds a time of day: a date-time field whose name holds "HORA" in any case.
inline bool campoHora(const plat::Field &Campo)
{
    return Campo.DataType() == plat::FieldType::DateTime &&
           Campo.FieldName().toUpper().contains(QLatin1String("HORA"));
}

} // namespace transacciones_registros

namespace transacciones_registros {

// Copies the responsibility row of a record (RESPDOC, plain table names, keys that end in "|"
// also looked for without it) to another record on Conexion, replacing the destination's.
// Nothing when the source has none. A failure reaches the caller.
void copiarResponsabilidad(plat::sql::Connection &Conexion, const QString &NombreTablaOrigen,
                           const QString &ClaveTablaOrigen, const QString &NombreTablaDestino,
                           const QString &ClaveTablaDestino);

} // namespace transacciones_registros
