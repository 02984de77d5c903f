#include "modulo_sistema_servicios_web.h"

#include "ser_asm.h"
#include "ser_captor.h"
#include "ser_dachser_eliminar.h"
#include "ser_dachser_etiqueta.h"
#include "ser_dachser_expedicion.h"
#include "ser_dhl_express.h"
#include "ser_langarri.h"
#include "ser_mrw.h"
#include "ser_nacex.h"
#include "ser_sending.h"
#include "ser_seur.h"
#include "ser_seur_consultas.h"
#include "ser_seur_recogidas.h"
#include "ser_tourline.h"
#include "ser_tpv_virtual_consulta.h"
#include "ser_tpv_virtual_entrada.h"
#include "ser_xpo.h"
#include "swebsecurity.h"

QString ModuloSistemaServiciosWeb::Nombre() const
{
    return QStringLiteral("ServiciosWeb");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaServiciosWeb::Crear(plat::Component &, SesionEmpresa &) {}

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
    soap::dhl::RegistrarSerDHLExpressRateBook();
    soap::tourline::RegistrarSerTOURLINE();
    soap::captor::RegistrarSerCAPTOR();
    soap::xpo::RegistrarSerXPO();
    soap::dachser::expedicion::RegistrarSerDACHSERExpedicion();
    soap::dachser::etiqueta::RegistrarSerDACHSEREtiqueta();
    soap::dachser::eliminar::RegistrarSerDACHSEREliminar();
    soap::tpv::entrada::RegistrarSerTPVVirtualEntrada();
    soap::tpv::consulta::RegistrarSerTPVVirtualConsulta();
    soap::mrw::RegistrarSerMRW();
    soap::seur::RegistrarSerSEUR();
    soap::seur::RegistrarSerSEURConsultas();
    soap::seur::RegistrarSerSEURRecogidas();
    soap::nacex::RegistrarSerNACEX();
    soap::asm_::RegistrarSerASM();
    soap::langarri::RegistrarSerLANGARRI();
    soap::sending::RegistrarSerSENDING();
}
