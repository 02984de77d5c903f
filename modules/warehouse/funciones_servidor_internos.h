#pragma once

// How the warehouse module describes a function of the company database once for both engines.
#include <QString>

#include <utility>
#include <vector>

namespace funciones_servidor_almacen {

struct Funcion
{
    const char *nombre;
    // Name and PostgreSQL type of each argument, in order.
    std::vector<std::pair<const char *, const char *>> parametros;
    // One SELECT giving one value; the arguments written as :name.
    QString consulta;
};

// Gives the SQL layer the function: on SQLite the query with "?n" for each argument, on
// PostgreSQL a plpgsql function over it with the arguments "p_name".
void registrar(const Funcion &f);

} // namespace funciones_servidor_almacen
