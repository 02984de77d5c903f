/*
 * Gives a connection string a working SQL connection, either its own or that of the component it
 * follows. Open makes the choice, but each later call checks it against the component's present
 * catalog. When the component moves elsewhere or is freed, this object therefore reads as closed,
 * and the next Conexion call opens a connection of its own. Statements and BeginTrans open on
 * demand through Conexion, while commit and rollback insist on a connection that is already open.
 */
#include "conexion_ado.h"

#include "database.h"

#include "common/valores_servicios.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/connection_string.h"
#include "sql/transaction.h"

namespace conexion_ado {

QString nombreConexion(const TConexionADO &conexion)
{
    return conexion.Name().isEmpty() ? QStringLiteral("ADO") : conexion.Name();
}

} // namespace conexion_ado

TConexionADO::TConexionADO(plat::Component *AOwner, TOKTDatabase *Sigue)
    : plat::Component(AOwner)
    , m_sigue(Sigue)
{}

bool TConexionADO::compartible() const
{
    // An empty catalog never matches, and m_sigue turns null by itself when the component is
    // freed. Case is ignored, so ventas and VENTAS share.
    return m_sigue && !m_catalogo.isEmpty() &&
           m_sigue->DatabaseName().compare(m_catalogo, Qt::CaseInsensitive) == 0;
}

TOKTDatabase *TConexionADO::seguida() const
{
    return m_compartida && compartible() ? m_sigue.data() : nullptr;
}

TConexionADO::~TConexionADO()
{
    Close();
}

void TConexionADO::SetConnectionString(const QString &value)
{
    // The same text is accepted even while open, because this test comes before the one that
    // throws.
    if (value == m_connectionString)
        return;
    if (Connected()) {
        throw plat::DatabaseError(
            QStringLiteral("No se puede cambiar la cadena de conexión de %1 mientras está abierta.")
                .arg(conexion_ado::nombreConexion(*this)));
    }
    m_connectionString = value;
    m_catalogo = plat::sql::connectionStringValue(plat::sql::parseConnectionString(value),
                                                  u"Initial Catalog");
}

void TConexionADO::Open()
{
    if (Connected())
        return;
    // Connected can be false with m_compartida still set, after the followed component moved to
    // another catalog; Close clears the flag before the choice is made again.
    Close();
    if (m_connectionString.trimmed().isEmpty()) {
        throw plat::DatabaseError(QStringLiteral("La conexión %1 no tiene cadena de conexión.")
                                      .arg(conexion_ado::nombreConexion(*this)));
    }
    if (compartible()) {
        m_sigue->Open();
        m_compartida = true;
        return;
    }
    plat::sql::ConnectionSettings ajustes = Servicios().AjustesConexionSQL;
    ajustes.catalog = m_catalogo;
    ajustes.connectTimeoutSeconds = TiempoEsperaConexionSQL();
    auto conexion = std::make_unique<plat::sql::Connection>(ajustes);
    conexion->open();
    // Kept only once open() has returned: if it throws, the local pointer frees the attempt and
    // m_connection stays empty.
    m_connection = std::move(conexion);
}

void TConexionADO::Close()
{
    // A shared connection stays with the component it belongs to.
    m_compartida = false;
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

bool TConexionADO::Connected() const
{
    if (m_compartida)
        return seguida() && m_sigue->Connected();
    return m_connection && m_connection->isOpen();
}

void TConexionADO::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

plat::sql::Connection &TConexionADO::Conexion()
{
    Open();
    if (TOKTDatabase *componente = seguida())
        return componente->Conexion();
    return *m_connection;
}

void TConexionADO::BeginTrans()
{
    m_transaction =
        std::make_unique<plat::sql::Transaction>(Conexion(), plat::sql::Nesting::Refuse);
}

void TConexionADO::CommitTrans()
{
    // Checked first because Conexion() would open a closed connection, and the commit would then
    // run where no transaction was begun.
    if (!Connected()) {
        throw plat::DatabaseError(QStringLiteral("La conexión %1 no está abierta.")
                                      .arg(conexion_ado::nombreConexion(*this)));
    }
    Conexion().commit();
}

void TConexionADO::RollbackTrans()
{
    if (!Connected()) {
        throw plat::DatabaseError(QStringLiteral("La conexión %1 no está abierta.")
                                      .arg(conexion_ado::nombreConexion(*this)));
    }
    Conexion().rollback();
}

bool TConexionADO::InTransaction() const
{
    if (TOKTDatabase *componente = seguida())
        return componente->InTransaction();
    // With the flag set but the component moved, m_connection is null; Connected is false then and
    // stops the expression before it is dereferenced.
    return Connected() && m_connection->inTransaction();
}
