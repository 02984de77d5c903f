#pragma once

#include "base/component.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TOKTDatabase;
namespace plat::sql {
class Connection;
class Transaction;
} // namespace plat::sql

// A plain connection, configured by a connection string of the SQL Server provider's form
// ("Provider=...;Initial Catalog=...;Data Source=..."), that the services form keeps beside each
// company connection for the statements run outside the data components.
//
// The string only chooses the catalog: opening it opens a connection of the SQL layer on the
// site's engine and place (AjustesConexionSQL of the services values) on the catalog that its
// "Initial Catalog" names. Servers, logins and passwords written in the string are never used to
// reach anything, and the connect time-out is always the finite TiempoEsperaConexionSQL, even for
// a string that says "Connect Timeout=0".
//
// A plain connection that follows a connection component (Sigue) works on that component's SQL
// connection while its string names the component's database: its statements and its
// transaction are then the component's own. Two connections of one station never wait for
// each other that way (an SQLite catalog takes one writer at a time), and a transaction that
// both join commits or rolls back as one. On any other catalog it has a connection of its own.
//
// States: closed (no SQL connection) -> open -> open in a transaction (BeginTrans) -> open
// (CommitTrans, RollbackTrans); Close from any state drops the transaction with the connection.
class TConexionADO : public QObject, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)

public:
    explicit TConexionADO(plat::Component *AOwner = nullptr, TOKTDatabase *Sigue = nullptr);
    ~TConexionADO() override;

    QString ConnectionString() const { return m_connectionString; }
    // Throws plat::DatabaseError while the connection is open: close it first.
    void SetConnectionString(const QString &value);
    // The catalog that the string's "Initial Catalog" names (empty when it names none).
    QString Catalogo() const { return m_catalogo; }

    // Opens the SQL layer's connection; nothing when it is open. Failures (no connection string,
    // an unknown catalog, a refused login, a server that does not answer in time) raise
    // plat::DatabaseError or plat::sql::SqlError and leave it closed.
    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool value);
    // The open connection, opened first when it is closed.
    plat::sql::Connection &Conexion();
    // It works on the followed component's connection now.
    bool Compartida() const { return seguida() != nullptr; }

    // Transactions on the open connection; Commit and Rollback throw plat::DatabaseError when it
    // is closed.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

private:
    bool compartible() const;
    TOKTDatabase *seguida() const;

    QString m_connectionString;
    QString m_catalogo;
    QPointer<TOKTDatabase> m_sigue;
    bool m_compartida = false;
    std::unique_ptr<plat::sql::Connection> m_connection;
    // The transaction BeginTrans began (on the followed component's connection when shared),
    // rolled back when this component ends before it ended; CommitTrans and RollbackTrans end
    // it on the connection.
    std::unique_ptr<plat::sql::Transaction> m_transaction;
};
