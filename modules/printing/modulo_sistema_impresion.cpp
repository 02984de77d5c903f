#include "modulo_sistema_impresion.h"

#include "fuentes_impreso.h"

QString ModuloSistemaImpresion::Nombre() const
{
    return QStringLiteral("Impresion");
}

// No data module of its own yet: creating the module makes the formats' fonts resolve, and
// finishing it frees nothing.
void ModuloSistemaImpresion::Crear(plat::Component &Propietario)
{
    InstalarFuentesImpreso();
}

void ModuloSistemaImpresion::Finalizar() {}
