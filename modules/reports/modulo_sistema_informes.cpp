#include "modulo_sistema_informes.h"

#include "disenador_listados.h"

#include "datamodule/herramientas_documentos.h"

QString ModuloSistemaInformes::Nombre() const
{
    return QStringLiteral("Informes");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaInformes::Crear(plat::Component &Propietario) {}

void ModuloSistemaInformes::Finalizar() {}

void ModuloSistemaInformes::InstalarServicios()
{
    // The listing designer behind the data module's programmable listing.
    HerramientasDocumentos().ListadoProgramable = ListadoProgramableDisenador;
}
