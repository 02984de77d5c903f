#pragma once

#include "sql/connection_settings.h"

#include <QString>

#include <functional>
#include <memory>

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

// Whether a column holds a password or a key that no statement of the assistant may read:
// the users' access passwords and settings (which keep their mail passwords), the company's
// settings, the AI service's and the mail configuration of the general parameters, and every
// column whose name names a password. Names compare without regard to case.
bool ColumnaSecretaIA(const QString &Tabla, const QString &Columna);

// Why a statement of the assistant is refused before it reaches any database, in Spanish; the
// empty text when it may be tried: one statement, SELECT or WITH, with no word that changes
// data, no parameter, no call to a function of the database that is not the system's own, and
// no name of a secret column.
QString MotivoRechazoSqlIA(const QString &Sentencia);
