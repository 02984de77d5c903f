/*
 * Starts and stops the application's services. The translator and the message presenter go in
 * first, then the parameters are read, empty database aliases get their defaults, and the services
 * form is created and started. The start-up returns false if the parameters cannot be read or the
 * form does not start.
 */
#include "inicio_aplicacion.h"

#include "composicion.h"
#include "traducciones_qt.h"

#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "datamodule/modulo_datos.h"
#include "dialogs/presentador_mensajes.h"

bool IniciarServiciosAplicacion(const QStringList &Argumentos)
{
    // What the start-up reader has to say is already shown in the message box, in Spanish.
    InstalarTraduccionesQt();
    InstalarPresentadorMensajes();
    if (!LeerParametrosAplicacion(QStringLiteral("AnularModalidadCoat=NO"), Argumentos))
        return false;
    ValoresServicios &valores = Servicios();
    if (valores.AliasBaseDatosModelo.isEmpty())
        valores.AliasBaseDatosModelo = QString::fromUtf16(kAliasModeloDefecto);
    if (valores.AliasBaseDatosGeneral.isEmpty())
        valores.AliasBaseDatosGeneral = QString::fromUtf16(kAliasGeneralDefecto);
    if (!TfGENEINIC::Instancia())
        TfGENEINIC::Crear();
    InstalarServicios();
    if (fGENEINIC().FormCreate())
        return true;
    // The form already exists here, so a failed start is undone by the same steps as a normal end.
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
