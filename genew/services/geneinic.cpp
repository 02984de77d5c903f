#include "geneinic.h"
#include "herramientas_servicios.h"
#include "ventana_progreso_servicios.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/conexion_ado.h"
#include "data/database.h"
#include "data/sesion_programa.h"
#include "datamodule/modulo_datos.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "sql/secrets.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>

HerramientasServiciosForm &HerramientasServicios()
{
    static HerramientasServiciosForm herramientas;
    return herramientas;
}

namespace geneinic {

FabricaVentanaProgreso &fabricaVentanaProgresoInstalada()
{
    return HerramientasServicios().CrearVentanaProgreso;
}

// The texts of the data components that reach the message box in English, marked by the caller
// with "TRADUCIR: ".
QString traducirTexto(QString texto)
{
    texto.remove(0, 10);
    const auto contiene = [&texto](const char *parte) {
        return texto.contains(QLatin1String(parte));
    };
    texto.replace(QStringLiteral("Index is out of date"),
                  QStringLiteral("El índice no está actualizado."));
    texto.replace(QStringLiteral("At beginning of table"),
                  QStringLiteral("Al principio de la tabla."));
    if (contiene("Field") && contiene("not found")) {
        texto.replace(QStringLiteral("Field"), QStringLiteral("El campo"));
        texto.replace(QStringLiteral("not found"), QStringLiteral("no está definido."));
    }
    if (contiene("Field") && contiene("is not of the expected type")) {
        texto.replace(QStringLiteral("Field"), QStringLiteral("El campo"));
        texto.replace(QStringLiteral("is not of the expected type"),
                      QStringLiteral("no es del tipo adecuado."));
    }
    if (contiene("Some internal limit")) {
        texto = QStringLiteral("¡Se ha producido un error de límite interno!. Cierre alguna "
                               "aplicación e inténtelo de nuevo.");
    }
    return texto;
}

// The first open progress window: a component of the application whose name starts with
// "fGENEPROG".
plat::Component *ventanaProgresoAbierta()
{
    plat::Component &aplicacion = plat::Component::Application();
    for (int i = 0; i < aplicacion.ComponentCount(); ++i) {
        plat::Component *c = aplicacion.Components(i);
        if (c->Name().startsWith(QLatin1String("fGENEPROG")) && dynamic_cast<VentanaProgreso *>(c))
            return c;
    }
    return nullptr;
}

// The MDI area of the main form, or nullptr.
QMdiArea *areaPrincipal()
{
    QWidget *principal = FormularioPrincipal();
    return principal ? principal->findChild<QMdiArea *>() : nullptr;
}

// The child window that was active when the progress window opened: it comes back to the front
// when the progress window closes.
QPointer<QMdiSubWindow> &ventanaHijaActiva()
{
    static QPointer<QMdiSubWindow> ventana;
    return ventana;
}

// While a progress window is open the child windows take no input.
void habilitarVentanasHijas(bool habilitar)
{
    if (QMdiArea *area = areaPrincipal()) {
        const QList<QMdiSubWindow *> ventanas = area->subWindowList();
        for (QMdiSubWindow *ventana : ventanas)
            ventana->setEnabled(habilitar);
    }
}

} // namespace geneinic

void InstalarFabricaVentanaProgreso(FabricaVentanaProgreso fabrica)
{
    geneinic::fabricaVentanaProgresoInstalada() = std::move(fabrica);
}

TfGENEINIC *TfGENEINIC::s_instancia = nullptr;

TfGENEINIC::TfGENEINIC(plat::Component *owner, SesionPrograma &Sesion)
    : plat::Component(owner)
    , Database(&Sesion.BaseEmpresa())
    , DatabaseGeneral(&Sesion.BaseGeneral())
    , DatabaseAlt(&Sesion.BaseAlternativa())
    , ADOConnection(&Sesion.ConexionADO())
    , ADOConnectionAlt(&Sesion.ConexionADOAlternativa())
    , m_sesion(Sesion)
{
    // Checked before anything is named.
    if (s_instancia)
        throw plat::Error(QStringLiteral("El formulario de servicios ya existe."));
    SetName(QStringLiteral("fGENEINIC"));
    setWindowTitle(QStringLiteral("Inicialización (General)"));
    s_instancia = this;
    InstalarServiciosAplicacion(this);
}

TfGENEINIC::~TfGENEINIC()
{
    // What the form owns goes while the form still exists; the connections stay with the
    // session.
    if (ServiciosInstalados() == this)
        InstalarServiciosAplicacion(nullptr);
    DestroyComponents();
    RestaurarAspectoAplicacion();
    if (s_instancia == this)
        s_instancia = nullptr;
}

TfGENEINIC &TfGENEINIC::Crear(SesionPrograma &Sesion)
{
    return *new TfGENEINIC(&plat::Component::Application(), Sesion); // the application owns it
}

void TfGENEINIC::Destruir()
{
    delete s_instancia; // the destructor takes it off its owner and clears the instance
}

AmbitoGENEINIC::AmbitoGENEINIC()
    : m_sesion(std::make_unique<SesionPrograma>())
{
    TfGENEINIC::Crear(*m_sesion);
}

AmbitoGENEINIC::~AmbitoGENEINIC()
{
    TfGENEINIC::Destruir();
}

TfGENEINIC &fGENEINIC()
{
    TfGENEINIC *instancia = TfGENEINIC::Instancia();
    if (!instancia) {
        throw plat::FatalError(
            QStringLiteral("El formulario de servicios fGENEINIC no ha sido creado."));
    }
    return *instancia;
}

MarcoFormularios *MarcoInstalado()
{
    return TfGENEINIC::Instancia();
}

MarcoFormularios &Marco()
{
    return fGENEINIC();
}

bool TfGENEINIC::EnModoSilencioso() const
{
    return GradoSilencioProceso == QLatin1String("Silenciosa");
}

void TfGENEINIC::AnadirMensajeProceso(const QString &Texto)
{
    // Collected messages are shown or stored later: they never keep a password either.
    MensajeProceso += QStringLiteral("\r\n") + plat::sql::maskSecrets(Texto);
}

std::vector<TOKTDatabase *> TfGENEINIC::ConexionesAplicacion()
{
    return m_sesion.Conexiones();
}

void TfGENEINIC::ShowMessage(const QString &Msg, const QString &)
{
    // A message may quote a statement or a connection: it never shows a password (collected
    // messages are masked where they are collected).
    if (GradoSilencioProceso == QLatin1String("Silencioso")) {
        AnadirMensajeProceso(Msg);
        return;
    }
    plat::presenter().message(plat::Presenter::Kind::Information,
                              QCoreApplication::applicationName(), plat::sql::maskSecrets(Msg));
}

void TfGENEINIC::SetGradoSilencioProceso(const QString &Grado, const QString &)
{
    GradoSilencioProceso = Grado;
    MensajeProceso.clear();
}

void TfGENEINIC::InicializarListaMensajes(const QString &Estado)
{
    Servicios().ListaMensajesActiva = Estado == QLatin1String("ON");
    Servicios().ListaMensajes.clear();
}

void TfGENEINIC::Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                         const QString &ValorDefecto)
{
    using Kind = plat::Presenter::Kind;
    // The error dialog and every other message go through the masking of passwords: a failure's
    // text may quote a statement or a connection.
    const QString texto = plat::sql::maskSecrets(
        Texto.contains(QLatin1String("TRADUCIR:")) ? geneinic::traducirTexto(Texto) : Texto);
    ValoresServicios &valores = Servicios();
    if (valores.ListaMensajesActiva &&
        (Tipo == QLatin1String("I") || Tipo == QLatin1String("A") || Tipo == QLatin1String("E"))) {
        valores.ListaMensajes += texto + QStringLiteral("\r\n");
        return;
    }
    plat::Presenter &presentador = plat::presenter();
    if (Tipo == QLatin1String("I")) {
        presentador.message(Kind::Information, QStringLiteral("Información"), texto);
    } else if (Tipo == QLatin1String("A")) {
        presentador.message(Kind::Warning, QStringLiteral("Advertencia"), texto);
    } else if (Tipo == QLatin1String("E")) {
        presentador.message(Kind::Error, QStringLiteral("Error"), texto);
        SolicitarTerminacion();
    } else if (Tipo == QLatin1String("C")) {
        const bool si = presentador.question(QStringLiteral("Confirmar"), texto,
                                             ValorDefecto == QLatin1String("SI"));
        Respuesta = si ? QStringLiteral("SI") : QStringLiteral("NO");
    } else if (Tipo == QLatin1String("P")) {
        // "Password" asks for a password: an empty entry that hides what is typed.
        const bool clave = Respuesta == QLatin1String("Password");
        const std::optional<QString> valor = presentador.prompt(
            QStringLiteral("Pregunta"), texto, clave ? QString() : Respuesta,
            clave ? plat::Presenter::Entry::Secret : plat::Presenter::Entry::Plain);
        Respuesta = valor.value_or(QString());
    } else {
        // An unknown kind shows the bare text.
        presentador.message(Kind::Information, QString(), texto);
    }
}

void TfGENEINIC::SolicitarTerminacion()
{
    m_terminacionSolicitada = true;
    // Queued, so that the caller's code runs to its end first. It ends the event loop only when
    // one runs: before the loop starts, the start-up reads TerminacionSolicitada.
    if (QCoreApplication *aplicacion = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            aplicacion,
            [] {
                if (QThread::currentThread()->loopLevel() > 0)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }
}

void TfGENEINIC::MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &,
                                 const QString &Mensaje)
{
    plat::Component *abierta = geneinic::ventanaProgresoAbierta();
    if (Funcion == QLatin1String("ON")) {
        const FabricaVentanaProgreso &fabrica = geneinic::fabricaVentanaProgresoInstalada();
        if (VentanaProgreso *ventana =
                fabrica ? fabrica(plat::Component::Application()) : nullptr) {
            if (QMdiArea *area = geneinic::areaPrincipal(); area && !abierta)
                geneinic::ventanaHijaActiva() = area->activeSubWindow();
            geneinic::habilitarVentanasHijas(false);
            if (auto *widget = dynamic_cast<QWidget *>(ventana))
                widget->setWindowTitle(Titulo);
            ventana->SetTextoProgreso(Mensaje);
            if (auto *widget = dynamic_cast<QWidget *>(ventana))
                widget->show();
        }
    } else if (Funcion == QLatin1String("OFF") && abierta) {
        delete abierta;
        // Once no progress window is left, every child window takes input again (not only the
        // one that was active) and the active one comes back to the front.
        if (!geneinic::ventanaProgresoAbierta()) {
            geneinic::habilitarVentanasHijas(true);
            QPointer<QMdiSubWindow> &activa = geneinic::ventanaHijaActiva();
            if (QMdiArea *area = geneinic::areaPrincipal(); area && activa)
                area->setActiveSubWindow(activa);
            activa.clear();
        }
    } else if (Funcion.isEmpty() && abierta) {
        dynamic_cast<VentanaProgreso *>(abierta)->SetTextoProgreso(Mensaje);
        if (auto *widget = dynamic_cast<QWidget *>(abierta))
            widget->repaint();
    }
    QCoreApplication::processEvents();
}

void TfGENEINIC::GeneracionIncidenciaAplicacion(const QString &Descripcion,
                                                const QString &Condiciones, QObject *Sender)
{
    if (Servicios().NivelCapturaIncidencias == QLatin1String("Ninguno"))
        return;
    if (TModuloDatos *modulo = TModuloDatos::Instancia())
        modulo->GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
}

void TfGENEINIC::RegistrarTablaPendienteDeReconstruir(plat::DataSet *, const std::exception &,
                                                      QObject *)
{}
