/*
 * Binds a query to a connection picked by database name, either a shared connection component or a
 * plain connection string, and lifts the command time-out before each Open or ExecSQL.
 */
#include "query.h"

#include "component_routines.h"
#include "connection_binding.h"
#include "database.h"

#include "common/rutinas_texto.h"

#include "dataset/dataset_error.h"

TOKTQuery::TOKTQuery(plat::Component *AOwner)
    : plat::DataSet(AOwner)
{
    InstalarConexionesDeComponentes();
}

void TOKTQuery::SetDatabaseName(const QString &value)
{
    fDatabaseName = value;
    try {
        const ConexionElegida eleccion = ElegirConexionConsulta(value);
        // Leaves the earlier binding in place, although fDatabaseName already holds the new name.
        if (!eleccion.encontrada)
            return;
        if (eleccion.conexion) {
            m_conexion = eleccion.conexion;
            VincularConexion(*this, eleccion.conexion);
        } else {
            // Cleared so that ConexionBD() does not go on reporting the component of an earlier
            // name.
            m_conexion = nullptr;
            SetConnectionString(eleccion.cadenaConexion);
        }
    } catch (const std::exception &error) {
        MostrarMensajeComponente(
            QStringLiteral("Error en la asignación de la propiedad DatabaseName en el TOKTQuery ") +
            Name() + CRLF + QStringLiteral("Motivo: ") + TextoDeError(error));
    }
}

void TOKTQuery::SetReadOnly(bool value)
{
    fReadOnly = value;
    SetLockType(value ? plat::LockType::ReadOnly : plat::LockType::Optimistic);
}

void TOKTQuery::Open()
{
    // Set on each call, so a time-out assigned beforehand is overwritten.
    SetCommandTimeout(0);
    plat::DataSet::Open();
}

qint64 TOKTQuery::ExecSQL()
{
    SetCommandTimeout(0);
    return plat::DataSet::ExecSQL();
}
