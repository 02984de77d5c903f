#pragma once

#include "base/errors.h"
#include "sql/result.h"
#include "sql/sql_error.h"

#include <QString>
#include <QVariantList>

#include <exception>

class TOKTQuery;

// The Terminal and the monitor before a database that does not answer: the failure of a read or
// a write, told in the Terminal's words, and the reads that give such failures instead of taking
// them for "not found".
//
// A message names what happened to the database by the SQL layer's kind of failure, then what it
// means for the operator's action:
//   Unreachable                 "Sin conexión con la base de datos: ..."
//   Busy, Timeout, Deadlock     "La base de datos está ocupada por otro puesto: ..."
//   Full                        "El disco o la base de datos está lleno: ..."
//   Login, Denied, MissingDatabase  "La base de datos no permite el acceso: ..."
//   any other                   "Error de la base de datos: ..."
// It never holds the statement nor the engine's words: those go to the error log when the
// failure is made (RegistrarFalloBaseDatos).

// A read or write of the Terminal that the database did not serve. It ends the action that needed
// it; the action's handler (TfZULTPRIN::EjecutarAccion) shows message() once.
class FalloBaseDatosTerminal : public plat::DatabaseError
{
public:
    // Causa: the SQL layer's failure; Consecuencia: what the action could not do, in lower case
    // ("el marcaje no se ha registrado"). Causa's own words are written to the error log.
    FalloBaseDatosTerminal(const std::exception &Causa, const QString &Consecuencia);
    // The same kind of failure with another consequence (nothing is logged again).
    FalloBaseDatosTerminal(plat::sql::SqlError::Kind Tipo, const QString &Consecuencia);

    plat::sql::SqlError::Kind Tipo() const { return m_tipo; }
    const QString &Consecuencia() const { return m_consecuencia; }

private:
    plat::sql::SqlError::Kind m_tipo;
    QString m_consecuencia;
};

// The kind of a failure: the SQL layer's own, or Other for anything else.
plat::sql::SqlError::Kind TipoFalloBaseDatos(const std::exception &Causa);
// The Terminal's words for a failure of kind Tipo and its consequence (see above).
QString TextoFalloBaseDatos(plat::sql::SqlError::Kind Tipo, const QString &Consecuencia);
// Whether Causa is the database not serving (a lost server, a busy or full database, a wait past
// the time-out), rather than a fault of the statement or of the data.
bool EsFalloDisponibilidad(const std::exception &Causa);
// Writes Causa's words (the message, the engine's text and the statement, masked) and
// Consecuencia to the error log. Never throws: a log that cannot be written is passed over.
void RegistrarFalloBaseDatos(const std::exception &Causa, const QString &Consecuencia);

// A statement with bound values on the company connection: a table the database lacks is created
// from the structure files and the statement runs again (as the framework's runners do); any
// other failure throws FalloBaseDatosTerminal with Consecuencia.
plat::sql::Result ConsultaTerminal(const QString &Sentencia, const QVariantList &Valores,
                                   const QString &Consecuencia);
// Opens Consulta, its statement set, in the same way; throws FalloBaseDatosTerminal on failure.
void AbrirConsultaTerminal(TOKTQuery &Consulta, const QString &Consecuencia);

// The consequences the Terminal's messages name.
namespace consecuencias_terminal {
inline QString Marcaje()
{
    return QStringLiteral("el marcaje no se ha registrado");
}
inline QString Operario()
{
    return QStringLiteral("no se ha podido comprobar el operario");
}
inline QString Orden()
{
    return QStringLiteral("no se ha podido comprobar la orden de trabajo");
}
inline QString Unidad()
{
    return QStringLiteral("no se ha podido comprobar la unidad de la orden");
}
inline QString Centro()
{
    return QStringLiteral("no se ha podido comprobar el centro de proceso");
}
inline QString Incidencia()
{
    return QStringLiteral("no se ha podido comprobar la incidencia");
}
inline QString MarcasOperario()
{
    return QStringLiteral("no se han podido leer los marcajes del operario");
}
} // namespace consecuencias_terminal
