/*
 * Keeps the hook in one function-local static, built on first call.
 */
#include "busqueda/enlace_busqueda_clasica.h"

BusquedaClasica &EnlaceBusquedaClasica()
{
    static BusquedaClasica enlace;
    return enlace;
}
