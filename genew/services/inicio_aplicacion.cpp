#include "inicio_aplicacion.h"

#include "common/valores_servicios.h"
#include "documentos_registro.h"
#include "geneinic.h"
#include "parametros_aplicacion.h"

#include "busqueda/busqueda_clasica.h"
#include "busqueda/entradas_busqueda.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/configuracion_personal.h"
#include "dialogs/diagnostico_instalacion.h"
#include "dialogs/dialogos_generales.h"
#include "dialogs/editor_registro_ini.h"
#include "dialogs/grabadora_audio.h"
#include "dialogs/responsabilidad_documental.h"
#include "dialogs/visor_graficos.h"
#include "dialogs/visores_registro.h"
#include "dialogs/vista_crm.h"

bool IniciarServiciosAplicacion(const QStringList &Argumentos)
{
    if (!LeerParametrosAplicacion(QStringLiteral("AnularModalidadCoat=NO"), Argumentos))
        return false;
    ValoresServicios &valores = Servicios();
    if (valores.AliasBaseDatosModelo.isEmpty())
        valores.AliasBaseDatosModelo = QString::fromUtf16(kAliasModeloDefecto);
    if (valores.AliasBaseDatosGeneral.isEmpty())
        valores.AliasBaseDatosGeneral = QString::fromUtf16(kAliasGeneralDefecto);
    if (!TfGENEINIC::Instancia())
        TfGENEINIC::Crear();
    InstalarDialogosGenerales();
    InstalarDocumentosRegistro();
    InstalarVisoresRegistro();
    // The document-responsibility dialog behind Ctrl+R and the after-post handler, and the CRM's
    // web view behind the general data module's AbrirURLWebCRM.
    InstalarResponsabilidadDocumental();
    InstalarVistaCRM();
    // The record dialog that stored texts fill in is the record editor of the field viewer.
    HerramientasDocumentos().MantenimientoRegistro = [](const QString &Parametros,
                                                        const QString &Datos) {
        return MantenimientoRegistro(Parametros, Datos);
    };
    // The chart viewer and the audio recorder that the data module opens.
    InstalarVisorGraficos();
    InstalarGrabadoraAudio();
    // The instruction lines of a record, and the general search's settings and filters, are
    // edited in the name-and-value record editor.
    InstalarEditoresRegistroINI();
    InstalarBusquedaGeneral();
    InstalarBusquedaClasica();
    TModuloDatos::InstalarServiciosRejillas();
    InstalarConfiguracionPersonal([] { ConfiguracionPersonal(); });
    InstalarDiagnosticoInstalacion();
    if (fGENEINIC().FormCreate())
        return true;
    FinalizarServiciosAplicacion();
    return false;
}

void FinalizarServiciosAplicacion()
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        servicios->FormDestroy();
        TfGENEINIC::Destruir();
    }
}
