#include "inicio_aplicacion.h"

#include "geneinic.h"
#include "parametros_aplicacion.h"
#include "valores_servicios.h"

#include "datamodule/modulo_datos.h"
#include "dialogs/dialogos_generales.h"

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
