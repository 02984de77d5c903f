/*
 * Delegates to InstalarConsultaIA, which assigns both hooks; a repeated call just reassigns them.
 */
#include "modulo_sistema_asistente_web.h"

#include "consulta_ia.h"

void InstalarVentanasWebAsistente()
{
    InstalarConsultaIA();
}
