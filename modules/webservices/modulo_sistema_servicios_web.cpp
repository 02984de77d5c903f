#include "modulo_sistema_servicios_web.h"

#include "ser_captor.h"
#include "ser_tourline.h"
#include "swebsecurity.h"

QString ModuloSistemaServiciosWeb::Nombre() const
{
    return QStringLiteral("ServiciosWeb");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaServiciosWeb::Crear(plat::Component &) {}

void ModuloSistemaServiciosWeb::Finalizar() {}

// The SOAP clients' tables are registered once, in the order of their units; nothing of the
// program calls the clients yet.
void ModuloSistemaServiciosWeb::InstalarServicios()
{
    RegistrarClientesSoap();
}

void RegistrarClientesSoap()
{
    soap::seguridad::RegistrarSWEBSecurity();
    soap::tourline::RegistrarSerTOURLINE();
    soap::captor::RegistrarSerCAPTOR();
}
