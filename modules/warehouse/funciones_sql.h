#pragma once

#include <QString>

namespace plat::sql {
class Connection;
}

// Values asked of the company database's server functions. A failure is kept as text, one
// message a line, and the value is 0: the callers go on with what they have and may read the
// reason from Error().
//
// The program keeps one instance (FuncionesSQL()), which runs on the active company's
// connection at each call, so a change of company needs nothing from it. A test or another
// connection's user may build one on a connection of its own, which must outlive it.
class TFuncionesSQL
{
public:
    // Without a connection: the active company's at each call.
    explicit TFuncionesSQL(plat::sql::Connection *Conexion = nullptr);

    // The quantity already sent of line Linea of the sales order with record number
    // NumeroRegistro (dbo.fnBrelto_CantidadEnviadaPedido). 0 for register 0 (without a
    // statement), when the function gives nothing, or after a failure. Clears the error text
    // first.
    double CantidadEnviadaPedido(int NumeroRegistro, int Linea);

    // An empty text clears the error text; any other is appended to it as a line of its own.
    void AgregarError(const QString &Texto);
    const QString &Error() const { return m_error; }

private:
    plat::sql::Connection &conexion() const;

    plat::sql::Connection *m_conexion;
    QString m_error;
};

// The program's one instance, on the active company's connection.
TFuncionesSQL &FuncionesSQL();
