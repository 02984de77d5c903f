#pragma once

#include "database.h" // ConexionBD reads the QPointer, which needs the whole class

#include "base/component.h"
#include "dataset/dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The framework's SQL query: a data set that finds its connection by a database name (see
// connection_binding.h) instead of being wired to a connection. Every statement of the system
// that is not a table runs through one; statements run with no time-out.
class TOKTQuery : public QObject, public plat::DataSet
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(bool RequestLive READ RequestLive WRITE SetRequestLive)
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE SetUniDirectional)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TOKTQuery(plat::Component *AOwner = nullptr);

    // Stores the name and binds the query to the connection it selects, once: a later change of
    // the connections' names does not move the query. With no services form (or no connection
    // to start from) the query keeps the connection it had. A failure shows "Error en la
    // asignación de la propiedad DatabaseName en el TOKTQuery ..." and goes no further.
    const QString &DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &value);
    // The connection component the query is bound to, or nullptr.
    TOKTDatabase *ConexionBD() const { return m_conexion.data(); }

    bool RequestLive() const { return fRequestLive; } // stored only
    void SetRequestLive(bool value) { fRequestLive = value; }
    bool UniDirectional() const { return fUniDirectional; } // stored only
    void SetUniDirectional(bool value) { fUniDirectional = value; }
    // Read-only or optimistic locking.
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool value);

    void Open() override;
    qint64 ExecSQL() override;
    // Parameters: the SQL text may name them (":Codigo"; a name used twice is one parameter) and
    // they are set by name, ParamByName(QStringLiteral("Codigo")).SetValue(...); "?" marks take
    // Params in order (see plat::DataSet). Refresh runs the statement again and returns to the
    // row that was current (the first row when it is gone); nothing happens while closed.

private:
    QString fDatabaseName;
    bool fRequestLive = false;
    bool fUniDirectional = false;
    bool fReadOnly = false;
    QPointer<TOKTDatabase> m_conexion;
};
