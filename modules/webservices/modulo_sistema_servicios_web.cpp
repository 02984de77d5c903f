#include "modulo_sistema_servicios_web.h"

QString ModuloSistemaServiciosWeb::Nombre() const
{
    return QStringLiteral("ServiciosWeb");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaServiciosWeb::Crear(plat::Component &Propietario) {}

void ModuloSistemaServiciosWeb::Finalizar() {}
