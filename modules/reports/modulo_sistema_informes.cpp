#include "modulo_sistema_informes.h"

// The documents window of a record.
#include "documentos_electronicos.h"

#include "datamodule/herramientas_documentos.h"
#include "services/documentos_registro.h"

QString ModuloSistemaInformes::Nombre() const
{
    return QStringLiteral("Informes");
}

// No data module of its own yet: creating and finishing the module makes and frees nothing.
void ModuloSistemaInformes::Crear(plat::Component &Propietario) {}

void ModuloSistemaInformes::Finalizar() {}

void ModuloSistemaInformes::InstalarServicios()
{
    // The documents window of a record: opened as the program "fGENEDOCE" from a form's Ctrl+D
    // and from the general data module.
    HerramientasDocumentos().DocumentacionElectronica = TratamientoDocumentacionElectronica;
    FormulariosDocumentos().LlamarPrograma = AbrirFormularioDocumentacionElectronica;
}
