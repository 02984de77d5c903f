#include "modulo_sistema_informes_web.h"

#include "disenador_informes.h"
#include "documentos_electronicos.h"

#include "datamodule/herramientas_documentos.h"
#include "services/documentos_registro.h"
#include "services/menus_usuario.h"

void InstalarVentanasWebInformes()
{
    // The documents window of a record: opened as the program "fGENEDOCE" from a form's Ctrl+D
    // and from the general data module.
    HerramientasDocumentos().DocumentacionElectronica = TratamientoDocumentacionElectronica;
    FormulariosDocumentos().LlamarPrograma = AbrirFormularioDocumentacionElectronica;

    // The custom report designer of the user menu's "Configuración de Informes Personalizados".
    FormulariosMenuUsuario().LlamarConfiguracionInformes = AbrirConfiguracionInformes;
}
