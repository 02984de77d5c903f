#include "modulo_sistema_impresion.h"

QString ModuloSistemaImpresion::Nombre() const
{
    return QStringLiteral("Impresion");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaImpresion::Crear(plat::Component &Propietario) {}

void ModuloSistemaImpresion::Finalizar() {}
