/*
 * Both hook tables are function-local statics, built on first call with every std::function empty
 * until assigned.
 */
#include "herramientas_dialogos.h"
#include "herramientas_manejadores.h"

HerramientasDialogosModulo &HerramientasDialogos()
{
    static HerramientasDialogosModulo herramientas;
    return herramientas;
}

HerramientasManejadoresEstandar &HerramientasManejadores()
{
    static HerramientasManejadoresEstandar herramientas;
    return herramientas;
}
