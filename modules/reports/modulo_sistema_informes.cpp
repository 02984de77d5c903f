#include "modulo_sistema_informes.h"

QString ModuloSistemaInformes::Nombre() const
{
    return QStringLiteral("Informes");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaInformes::Crear(plat::Component &Propietario) {}

void ModuloSistemaInformes::Finalizar() {}
