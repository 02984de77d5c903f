#include "modulo_sistema_asistente.h"

#include "consulta_ia.h"
#include "dictado_ia.h"
#include "precalentamiento_ia.h"

QString ModuloSistemaAsistente::Nombre() const
{
    return QStringLiteral("Asistente");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaAsistente::Crear(plat::Component &, SesionEmpresa &) {}

void ModuloSistemaAsistente::Finalizar() {}

// The entry point behind the menu, the grids and the preview; the warm-up of the core store;
// dictation.
void ModuloSistemaAsistente::InstalarServicios()
{
    InstalarConsultaIA();
    InstalarPrecalentamientoNucleoIA();
    InstalarDictadoIA();
}
