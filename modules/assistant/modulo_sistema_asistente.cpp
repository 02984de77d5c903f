#include "modulo_sistema_asistente.h"

#include "dictado_ia.h"
#include "precalentamiento_ia.h"

QString ModuloSistemaAsistente::Nombre() const
{
    return QStringLiteral("Asistente");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaAsistente::Crear(plat::Component &, SesionEmpresa &) {}

void ModuloSistemaAsistente::Finalizar() {}

// The warm-up of the core store; dictation. The entry point behind the menu, the grids and the
// preview opens the chat window on the embedded browser: the program's start-up installs it from
// modulo_asistente_web (InstalarVentanasWebAsistente).
void ModuloSistemaAsistente::InstalarServicios()
{
    InstalarPrecalentamientoNucleoIA();
    InstalarDictadoIA();
}
