#pragma once

#include <QString>

#include <exception>

// How the framework's exception handler (TfGENEINIC::GestionExcepciones, gestion_excepciones.cpp)
// reads a failure. It uses nothing of the services form.

// What the handler makes of a failure: the message to show, its kind ("Advertencia": the
// action ends with a warning and the program goes on; "Error": a fatal message, and the
// program ends; "IGNORAR": nothing is shown) and whether a table's index failed and the
// table is to be rebuilt.
struct TratamientoExcepcion
{
    QString Mensaje;
    QString Tipo;
    bool ReconstruirTabla = false;
};
// The rules that turn a failure's message, and the kind of failure that the SQL layer
// (plat::sql::SqlError), the data set (plat::DataSetError) or a conversion
// (plat::ConversionError) gives it, into a Spanish message and its kind. Three groups are
// tried in order: warnings, fatal errors, ignored failures; a later rule that matches
// replaces the message of an earlier one, the first group that matched fixes the kind, and
// the ignored group overrides it. A failure no rule names is shown as it is, as a warning.
// A missing table, a closed data set, a lost connection, a refused login, a duplicate key
// and a deadlock are warnings: the action ends, the program goes on. A lost server, a
// time-out, a busy database and a full one are told by MensajeFalloBaseDatos.
TratamientoExcepcion TratarExcepcion(const std::exception &E);
