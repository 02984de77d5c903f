/*
 * Keeps a connection's settings as lines in Params and runs a SQL connection from them. The
 * setters that mirror a line go through setMirrored into Params, whose handlers refuse a change
 * while the connection is open and otherwise copy the lines back into the fields and rebuild the
 * connection string. Open does not read that string: it takes its settings from Servicios() and
 * adds the catalog, the timeout and the isolation level. Conexion and StartTransaction open a
 * closed connection themselves, while Commit and Rollback raise an error on one.
 */
#include "database.h"

#include "common/valores_servicios.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/connection_string.h"
#include "sql/transaction.h"

namespace database {

// Keys looked up in Params. The constructor writes the first seven again as literals, so a changed
// name must be changed there too.
const char *const kDatabaseAliasName = "ALIAS NAME";
const char *const kDatabaseDatabaseName = "DATABASE NAME";
const char *const kDatabaseDriverName = "DRIVER NAME";
const char *const kDatabaseServerName = "SERVER NAME";
const char *const kDatabaseUserName = "USER NAME";
const char *const kDatabaseHostName = "HOST NAME";
const char *const kDatabasePassword = "PASSWORD";
const char *const kDatabaseWindowsAuthentication = "AUTENTICACION WINDOWS";
const char *const kDatabaseApplicationName = "APPLICATION NAME";

QString mensajeBaseCerrada(const QString &name)
{
    return QStringLiteral("La conexión %1 no está abierta.").arg(name);
}

} // namespace database

int TiempoEsperaConexionSQL()
{
    // Read again on each call: a new setting counts at the next Open, while a stored connection
    // string keeps the figure it was built with. A setting of 20 gives 20; 0 or -5 gives the
    // default.
    return Servicios().SegundosEsperaConexionSQL > 0 ? Servicios().SegundosEsperaConexionSQL
                                                     : kSegundosEsperaConexionSQLDefecto;
}

TOKTDatabase::TOKTDatabase(plat::Component *AOwner)
    : plat::Component(AOwner)
{
    m_params.Assign({QStringLiteral("ALIAS NAME="), QStringLiteral("DATABASE NAME="),
                     QStringLiteral("DRIVER NAME="), QStringLiteral("SERVER NAME="),
                     QStringLiteral("USER NAME="), QStringLiteral("HOST NAME="),
                     QStringLiteral("PASSWORD=")});
    // Attached only now, so that building the first lines does not build a connection string.
    m_params.OnChanging = [this] { paramsChanging(); };
    m_params.OnChange = [this] { paramsChanged(); };
}

TOKTDatabase::~TOKTDatabase()
{
    // Both handlers capture this, so they are detached before the teardown starts.
    m_params.OnChanging = nullptr;
    m_params.OnChange = nullptr;
    Close();
}

void TOKTDatabase::setMirrored(QString &field, const char *parameter, const QString &value)
{
    const QString name = QLatin1String(parameter);
    // An equal value skips SetValues and so the open check, which lets a caller set the current
    // value again on an open connection.
    if (m_params.Values(name) != value)
        m_params.SetValues(name, value); // a change of Params: it refreshes every mirror
    // Not reached when paramsChanging throws, so a refused change leaves the field with its old
    // value.
    field = value;
}

void TOKTDatabase::SetAliasName(const QString &value)
{
    setMirrored(m_aliasName, database::kDatabaseAliasName, value);
}

void TOKTDatabase::SetDatabaseName(const QString &value)
{
    setMirrored(m_databaseName, database::kDatabaseDatabaseName, value);
}

void TOKTDatabase::SetDriverName(const QString &value)
{
    setMirrored(m_driverName, database::kDatabaseDriverName, value);
}

void TOKTDatabase::SetServerName(const QString &value)
{
    setMirrored(m_serverName, database::kDatabaseServerName, value);
}

void TOKTDatabase::SetUserName(const QString &value)
{
    setMirrored(m_userName, database::kDatabaseUserName, value);
}

void TOKTDatabase::SetHostName(const QString &value)
{
    setMirrored(m_hostName, database::kDatabaseHostName, value);
}

void TOKTDatabase::SetPassword(const QString &value)
{
    setMirrored(m_password, database::kDatabasePassword, value);
}

void TOKTDatabase::SetAutenticacionWindows(const QString &value)
{
    setMirrored(m_autenticacionWindows, database::kDatabaseWindowsAuthentication, value);
}

void TOKTDatabase::paramsChanging()
{
    // This has to run before the lines are touched: the throw then leaves both the lines and their
    // mirrors as they were.
    if (Connected()) {
        throw plat::DatabaseError(
            QStringLiteral("No se pueden cambiar los parámetros de la conexión %1 mientras está "
                           "abierta.")
                .arg(Name()));
    }
}

void TOKTDatabase::paramsChanged()
{
    // Reading everything back from the lines lets an edit made directly through Params() reach the
    // properties as well. SessionName has no line and is left alone.
    const auto value = [this](const char *name) { return m_params.Values(QLatin1String(name)); };
    m_aliasName = value(database::kDatabaseAliasName);
    m_databaseName = value(database::kDatabaseDatabaseName);
    m_driverName = value(database::kDatabaseDriverName);
    m_serverName = value(database::kDatabaseServerName);
    m_userName = value(database::kDatabaseUserName);
    m_hostName = value(database::kDatabaseHostName);
    m_password = value(database::kDatabasePassword);
    m_autenticacionWindows = value(database::kDatabaseWindowsAuthentication);
    m_connectionString = GetConnectionString();
}

QString TOKTDatabase::GetConnectionString() const
{
    // Values are quoted because a semicolon inside one, as in the password "a;b", would otherwise
    // end its pair early.
    const auto value = [this](const char *name) {
        return plat::sql::quoteConnectionStringValue(m_params.Values(QLatin1String(name)));
    };
    QString provider = m_params.Values(QLatin1String(database::kDatabaseDriverName));
    if (provider.isEmpty())
        provider = QStringLiteral("SQLOLEDB");
    QString text = QStringLiteral("Provider=") + plat::sql::quoteConnectionStringValue(provider);
    // The match is exact: "NO", "si" or an empty value all lead to the user and password form.
    if (m_params.Values(QLatin1String(database::kDatabaseWindowsAuthentication)) ==
        QLatin1String("SI")) {
        text += QStringLiteral(";Integrated Security=SSPI;Persist Security Info=False;");
    } else {
        text += QStringLiteral(";Persist Security Info=False;User ID=") +
                value(database::kDatabaseUserName) + QStringLiteral(";Password=") +
                value(database::kDatabasePassword) +
                QStringLiteral(";Connect Timeout=%1;").arg(TiempoEsperaConexionSQL());
    }
    text += QStringLiteral("Initial Catalog=") + value(database::kDatabaseDatabaseName) +
            QStringLiteral(";Data Source=") + value(database::kDatabaseServerName) +
            QStringLiteral(";Application Name=") + value(database::kDatabaseApplicationName);
    // Twelve characters are compared, so "MSOLEDBSQL19.1" also gets these options, while
    // "MSOLEDBSQL" does not.
    if (provider.left(12) == QLatin1String("MSOLEDBSQL19")) {
        text += QStringLiteral(";Use Encryption for Data=Optional;DataTypeCompatibility=80;"
                               "MARS Connection=True");
    }
    return text;
}

void TOKTDatabase::SetTransIsolation(TTransIsolation value)
{
    m_transIsolation = value;
    // There is no default branch: a value outside the enum would leave the previous level in
    // force.
    switch (value) {
    case tiReadCommitted:
        m_isolationLevel = plat::sql::Isolation::ReadCommitted;
        break;
    case tiDirtyRead:
        m_isolationLevel = plat::sql::Isolation::ReadUncommitted;
        break;
    case tiRepeatableRead:
        m_isolationLevel = plat::sql::Isolation::RepeatableRead;
        break;
    }
    // An existing connection gets the level at once; without one, Open applies the stored level
    // later.
    if (m_connection)
        m_connection->setIsolation(m_isolationLevel);
}

void TOKTDatabase::Open()
{
    if (Connected())
        return;
    // Works on a copy, so the catalog and timeout set here do not alter the shared services
    // values.
    plat::sql::ConnectionSettings settings = Servicios().AjustesConexionSQL;
    settings.catalog = m_params.Values(QLatin1String(database::kDatabaseDatabaseName));
    settings.connectTimeoutSeconds = TiempoEsperaConexionSQL();
    auto connection = std::make_unique<plat::sql::Connection>(settings);
    connection->setIsolation(m_isolationLevel);
    connection->open();
    // Stored only after open() has succeeded. If it throws, the local connection is destroyed and
    // Connected() stays false, so Open can be tried again.
    m_connection = std::move(connection);
}

void TOKTDatabase::Close()
{
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

bool TOKTDatabase::Connected() const
{
    // A connection object that exists but is no longer open counts as not connected, and the next
    // Open replaces it.
    return m_connection && m_connection->isOpen();
}

void TOKTDatabase::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

plat::sql::Connection &TOKTDatabase::Conexion()
{
    Open();
    // Never null here, since Open either leaves a connection or throws. The reference ends with
    // Close, so callers should ask again rather than keep it.
    return *m_connection;
}

void TOKTDatabase::StartTransaction()
{
    m_transaction =
        std::make_unique<plat::sql::Transaction>(Conexion(), plat::sql::Nesting::Refuse);
}

void TOKTDatabase::Commit()
{
    // Unlike StartTransaction this does not open the connection, as a newly opened one would have
    // no transaction to commit.
    if (!Connected())
        throw plat::DatabaseError(database::mensajeBaseCerrada(Name()));
    m_connection->commit();
}

void TOKTDatabase::Rollback()
{
    if (!Connected())
        throw plat::DatabaseError(database::mensajeBaseCerrada(Name()));
    m_connection->rollback();
}

bool TOKTDatabase::InTransaction() const
{
    // Asks the connection, not m_transaction, because Commit and Rollback leave that pointer set.
    return Connected() && m_connection->inTransaction();
}
