#include "modulo_sistema_asistente.h"

QString ModuloSistemaAsistente::Nombre() const
{
    return QStringLiteral("Asistente");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaAsistente::Crear(plat::Component &Propietario) {}

void ModuloSistemaAsistente::Finalizar() {}
