#pragma once

#include <QString>

class TOKTQuery;
namespace plat {
class DataSet;
} // namespace plat

// Opening or executing a query that the caller prepared and keeps: the usual way the modules run
// their own queries and walk the rows as a data set.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosQuery
{
public:
    // Opens or executes Query on the connection of its database name ("?" and a catalog, the
    // empty name for the company's database, "DatabaseGeneral" for the general one), with no
    // time-out. Words of Modo (case counts): "Open" or "ExecSQL", else a statement that begins
    // with SELECT, (SELECT, WITH or (WITH (upper-cased, at its first character) is opened and
    // any other executed; "Silencio" (also as part of "Silenciosa") shows no message; "Temporal"
    // copies the opened rows into this station's temporary table of the general database and
    // opens the query on that copy. An opened statement has its comparisons "= NULL" written as
    // IS NULL. A missing table is created from the structure files and the statement run again
    // (a failure then reaches the caller). On failure: "¡No es posible ejecutar la sentencia
    // SQL. Motivo: " and the reason are warned about, with the statement, and a transaction of
    // the services form that is running is marked as failed. True when it ran.
    static bool EjecutarQuery(TOKTQuery &Query, const QString &Modo = QString());
    // The same for a plain query: one without a connection works on the company's database, a
    // connection string "?" and a catalog on that catalog. Its statement is opened when its
    // first word is SELECT or (SELECT. "TimeOut=n," limits it to n seconds; when it runs out of
    // time the user is asked whether to go on waiting, and on yes it runs again with no
    // time-out. A failure of the provider ("E_FAIL", "Error no especificado") runs it again
    // with no time-out; such repetitions are two at most. Other failures are also written to
    // the error log; a missing table that cannot be created gives false without a message.
    static bool EjecutarQuery(plat::DataSet &Query, const QString &Modo = QString());
};
