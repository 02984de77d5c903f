#pragma once

#include "sql/connection_settings.h"

#include <QString>

#include <functional>
#include <memory>

namespace plat::sql {
class Connection;
}

// The statements the assistant writes, run against the company database safely: exactly one
// SELECT or WITH statement, through the SQL layer's translator, on a connection of its own that
// cannot write, with caps on rows and bytes and a time limit; every run is logged. It may run on
// any thread (the connection is opened on the thread that runs the statement).
class EjecutorSqlIA
{
public:
    virtual ~EjecutorSqlIA() = default;

    // For the active company's database; made on the main thread.
    static std::shared_ptr<EjecutorSqlIA> DeLaEmpresa();

    // The rows as the chat keeps them: a first line of field names, then one line per row,
    // fields separated by "|"; the empty text when there are no rows; a text beginning "Error"
    // (with the reason, in Spanish) when the statement is refused or fails.
    virtual QString Ejecutar(const QString &Sentencia) = 0;
};

// How much a statement of the assistant may read and for how long.
struct LimitesSqlIA
{
    int Filas = 10000;
    // Characters of the dataset text (field names, values and separators).
    qsizetype Caracteres = 2 * 1024 * 1024;
    int Segundos = 15;
};

// A runner on the database that Ajustes describe (engine, place, catalog); DeLaEmpresa gives it
// the company connection's. Registro receives each run's log line (the statement masked, the
// outcome, rows and milliseconds, never a value); empty: the general data module's log, reached
// on the main thread.
std::shared_ptr<EjecutorSqlIA>
EjecutorSqlLectura(const plat::sql::ConnectionSettings &Ajustes, const LimitesSqlIA &Limites = {},
                   std::function<void(const QString &)> Registro = {});

// The settings of the runner's own connection to the database that Ajustes describe: opened
// only to read, with the limits, the secret columns hidden, the functions held to a report's
// and the modules' (SQLite's authorizer), and on PostgreSQL the statements run as the role
// kRolConsultasIA, which the connection makes or keeps as it opens.
plat::sql::ConnectionSettings AjustesConexionSqlIA(const plat::sql::ConnectionSettings &Ajustes,
                                                   const LimitesSqlIA &Limites = {});

// PostgreSQL: the role, without login, that the statements run as. It may read the columns of
// the company's tables that are not secret, and nothing else of its own; a login that may
// neither create it nor take it runs no statement of the assistant.
inline constexpr const char *kRolConsultasIA = "duv_consultas_ia";

// Whether a column holds a password or a key that no statement of the assistant may read:
// the users' access passwords and settings (which keep their mail passwords), the company's
// settings, the AI service's and the mail configuration of the general parameters, and every
// column whose name names a password. Names compare without regard to case.
bool ColumnaSecretaIA(const QString &Tabla, const QString &Columna);

// Why a statement of the assistant is refused before it reaches any database, in Spanish; the
// empty text when it may be tried: one statement, SELECT or WITH, with no word that changes
// data, no parameter, no call to a function of the database that is not the modules' own
// (written owner.f(...), or as a table source: FROM f(...), JOIN f(...), ", f(...)"), and no
// name of a secret column.
QString MotivoRechazoSqlIA(const QString &Sentencia);

// Why PostgreSQL's plan of a statement of the assistant (Connection::plan's document, read on
// the runner's connection) refuses it, in Spanish; empty when it may run. Refused: a call to a
// function that is neither a report's (plat::sql::isReportFunction) nor the modules', a read of
// a table outside the company's schema (the server's catalog, the layer's views over it), a
// read of a secret column or of a whole row that holds one.
QString MotivoRechazoPlanSqlIA(plat::sql::Connection &Conexion, const QString &Plan);
