#include "inicio_aplicacion.h"

#include "app/composicion.h"
#include "app/traducciones_qt.h"
#include "web/instalacion_navegador.h"
#include "web/vista_crm.h"

#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/sesion_programa.h"
#include "services/geneinic.h"

#include "dialogs/presentador_mensajes.h"

#include <memory>

namespace inicio_aplicacion {

// The name of the program's session among the application object's components.
constexpr char16_t kNombreSesion[] = u"SesionPrograma";

SesionPrograma *sesionHecha()
{
    return plat::Component::Application().FindComponentOf<SesionPrograma>(
        QString::fromUtf16(kNombreSesion));
}

} // namespace inicio_aplicacion

SesionPrograma &SesionDelPrograma()
{
    if (SesionPrograma *sesion = inicio_aplicacion::sesionHecha())
        return *sesion;
    auto sesion = std::make_unique<SesionPrograma>(&plat::Component::Application());
    sesion->SetName(QString::fromUtf16(inicio_aplicacion::kNombreSesion));
    return *sesion.release(); // the application owns it
}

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
    // The session first: the services form works on its connections.
    if (!TfGENEINIC::Instancia())
        TfGENEINIC::Crear(SesionDelPrograma());
    InstalarServicios();
    // The pages of the web: the CRM's web view behind the general data module's AbrirURLWebCRM
    // and the browser window behind the services form's MostrarNavegadorWeb. They are installed
    // here, not by the composition, so that only the programs that start this way link the
    // browser.
    InstalarVistaCRM();
    InstalarNavegadorWeb();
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
    // The session after the form that worked on its connections.
    delete inicio_aplicacion::sesionHecha();
}
