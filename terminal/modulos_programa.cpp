#include "modulos_programa.h"

#include "assistant/modulo_sistema_asistente.h"
#include "assistant/web/modulo_sistema_asistente_web.h"
#include "modulos/modulos.h"
#include "printing/modulo_sistema_impresion.h"
#include "production/modulo_sistema_produccion.h"
#include "quality/modulo_sistema_calidad.h"
#include "reports/modulo_sistema_informes.h"
#include "reports/web/modulo_sistema_informes_web.h"
#include "warehouse/modulo_sistema_almacen.h"
#include "webservices/modulo_sistema_servicios_web.h"

void RegistrarModulosPrograma()
{
    ModulosPrograma().Vaciar();
    RegistrarModulo(std::make_unique<ModuloSistemaAlmacen>());
    RegistrarModulo(std::make_unique<ModuloSistemaCalidad>());
    // Production records its work reports' movements through the warehouse: it comes after it.
    RegistrarModulo(std::make_unique<ModuloSistemaProduccion>());
    // The listings print through the print engine: it comes before them.
    RegistrarModulo(std::make_unique<ModuloSistemaImpresion>());
    RegistrarModulo(std::make_unique<ModuloSistemaInformes>());
    RegistrarModulo(std::make_unique<ModuloSistemaAsistente>());
    RegistrarModulo(std::make_unique<ModuloSistemaServiciosWeb>());
    // What the modules provide to the framework, once, before any form can ask for it.
    InstalarServiciosModulos();
    // The listings' and the assistant's windows on the embedded browser, in libraries of their
    // own so that the modules' tests load no browser.
    InstalarVentanasWebInformes();
    InstalarVentanasWebAsistente();
}
