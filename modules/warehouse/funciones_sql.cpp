/*
 * Asks the company database for the quantity sent of an order line, turning a database or standard
 * exception into text kept on the instance, so that the caller gets 0. Each query clears that text
 * first, so it must be read before the next call.
 */
#include "funciones_sql.h"

#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "sql/connection.h"

TFuncionesSQL::TFuncionesSQL(plat::sql::Connection *Conexion)
    : m_conexion(Conexion)
{}

plat::sql::Connection &TFuncionesSQL::conexion() const
{
    return m_conexion ? *m_conexion : Sesion().Conexion();
}

double TFuncionesSQL::CantidadEnviadaPedido(int NumeroRegistro, int Linea)
{
    AgregarError(QString());
    if (NumeroRegistro == 0)
        return 0;
    try {
        const plat::sql::Result r =
            conexion().execute(QStringLiteral("SELECT dbo.fnBrelto_CantidadEnviadaPedido(?, ?)"),
                               {NumeroRegistro, Linea});
        // No row, a NULL or a value that is not a number gives 0 without an error text, so a 0
        // means a caught failure only when Error() is not empty.
        if (r.rowCount() == 0 || r.columnCount() == 0 || r.value(0, 0).isNull())
            return 0;
        bool ok = false;
        const double cantidad = r.value(0, 0).toDouble(&ok);
        return ok ? cantidad : 0;
    } catch (const plat::Error &error) {
        AgregarError(error.message());
    } catch (const std::exception &error) {
        AgregarError(QString::fromUtf8(error.what()));
    }
    return 0;
}

void TFuncionesSQL::AgregarError(const QString &Texto)
{
    if (Texto.isEmpty())
        m_error.clear();
    else if (m_error.isEmpty())
        m_error = Texto;
    else
        m_error += u'\n' + Texto;
}

TFuncionesSQL &FuncionesSQL()
{
    static TFuncionesSQL instancia;
    return instancia;
}
