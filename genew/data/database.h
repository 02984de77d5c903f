#pragma once

#include "database_params.h"

#include "base/component.h"
#include "sql/sql_types.h"

#include <QList>
#include <QObject>
#include <QPair>

#include <memory>

namespace plat::sql {
class Connection;
class Transaction;
} // namespace plat::sql

// The seconds a connection of the framework waits for a server that does not answer:
// SegundosEsperaConexionSQL of the services values, or its default when that is not positive.
// Never unlimited, whatever a connection string says.
int TiempoEsperaConexionSQL();

// The framework's connection component. It is configured, as the connections of older desktop
// database engines were, by parameter lines (Params) and by text properties that mirror them;
// every change of the lines rebuilds the connection string, written for the SQL Server provider
// the system was made for. Opening it opens a connection of the SQL layer on the site's engine
// and place (AjustesConexionSQL of the services unit) and on the catalog that DATABASE NAME
// names. Queries and tables find their connection by DatabaseName.
//
// Params are not changed while the connection is open: close it, refill them and open again.
class TOKTDatabase : public QObject, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
    Q_PROPERTY(QString ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString HostName READ HostName WRITE SetHostName)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(QString AutenticacionWindows READ AutenticacionWindows WRITE SetAutenticacionWindows)
    Q_PROPERTY(TTransIsolation TransIsolation READ TransIsolation WRITE SetTransIsolation)

public:
    enum TTransIsolation { tiReadCommitted, tiDirtyRead, tiRepeatableRead };
    Q_ENUM(TTransIsolation)

    explicit TOKTDatabase(plat::Component *AOwner = nullptr);
    ~TOKTDatabase() override;

    QString AliasName() const { return m_aliasName; }
    void SetAliasName(const QString &value);
    QString SessionName() const { return m_sessionName; }
    void SetSessionName(const QString &value) { m_sessionName = value; }
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &value);
    QString DriverName() const { return m_driverName; }
    void SetDriverName(const QString &value);
    QString ServerName() const { return m_serverName; }
    void SetServerName(const QString &value);
    QString UserName() const { return m_userName; }
    void SetUserName(const QString &value);
    QString HostName() const { return m_hostName; }
    void SetHostName(const QString &value);
    QString Password() const { return m_password; }
    void SetPassword(const QString &value);
    QString AutenticacionWindows() const { return m_autenticacionWindows; }
    void SetAutenticacionWindows(const QString &value);

    DatabaseParams &Params() { return m_params; }
    const DatabaseParams &Params() const { return m_params; }

    TTransIsolation TransIsolation() const { return m_transIsolation; }
    void SetTransIsolation(TTransIsolation value);
    // The isolation level that transactions of this connection take.
    plat::sql::Isolation IsolationLevel() const { return m_isolationLevel; }

    // The date pattern of SQL date literals on this connection; set before it is opened.
    QString FormatoFechaSQL;

    // The connection string built from Params now.
    QString GetConnectionString() const;
    // The connection string in use: empty until Params first change, then rebuilt on each change.
    QString ConnectionString() const { return m_connectionString; }
    bool LoginPrompt() const { return false; }

    // Opens the SQL layer's connection; its failures (an unknown catalog, a refused login, a
    // server that does not answer within SegundosEsperaConexionSQL) raise plat::DatabaseError.
    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool value);
    // The open connection, opened first when it is closed, for the queries and tables.
    plat::sql::Connection &Conexion();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

private:
    void setMirrored(QString &field, const char *parameter, const QString &value);
    void paramsChanging();
    void paramsChanged();

    QString m_aliasName;
    QString m_sessionName;
    QString m_databaseName;
    QString m_driverName;
    QString m_serverName;
    QString m_userName;
    QString m_hostName;
    QString m_password;
    QString m_autenticacionWindows;
    DatabaseParams m_params;
    TTransIsolation m_transIsolation = tiReadCommitted;
    plat::sql::Isolation m_isolationLevel = plat::sql::Isolation::ReadCommitted;
    QString m_connectionString;
    std::unique_ptr<plat::sql::Connection> m_connection;
    // The transaction StartTransaction began, rolled back when this component ends before it
    // ended; Commit and Rollback end it on the connection.
    std::unique_ptr<plat::sql::Transaction> m_transaction;
};
