#pragma once

#include <QString>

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
