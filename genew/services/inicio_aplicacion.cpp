#include "inicio_aplicacion.h"

#include "documentos_registro.h"
#include "geneinic.h"
#include "parametros_aplicacion.h"
#include "valores_servicios.h"

#include "busqueda/busqueda_clasica.h"
#include "busqueda/entradas_busqueda.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/dialogos_generales.h"
#include "dialogs/editor_registro_ini.h"
#include "dialogs/visores_registro.h"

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
    // The record dialog that stored texts fill in is the record editor of the field viewer.
    HerramientasDocumentos().MantenimientoRegistro = [](const QString &Parametros,
                                                        const QString &Datos) {
        return MantenimientoRegistro(Parametros, Datos);
    };
    // The instruction lines of a record, and the general search's settings and filters, are
    // edited in the name-and-value record editor.
    InstalarEditoresRegistroINI();
    InstalarBusquedaGeneral();
    InstalarBusquedaClasica();
    TModuloDatos::InstalarServiciosRejillas();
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
