#include "marco_principal.h"

#include "formulario_terminal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"
#include "modulo_presencia_ext.h"

#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/busquedas_registros.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/registro_actividad.h"
#include "datamodule/textos_idioma.h"
#include "dialogs/teclado_pantalla.h"
#include "modulos/modulos.h"
#include "services/adaptacion_formularios.h"
#include "services/geneinic.h"
#include "services/servicios_estandar.h"

#include "base/exception_guard.h"
#include "base/window_teardown.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/result.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace marco_principal {

using namespace Qt::Literals::StringLiterals;

const QString kCaption = u"Captura de Datos en Planta (Fabricación)"_s;
const QString kPrefijoCaption = u"Brelto ERP - "_s;

const QString kAvisoAcceso =
    u"No ha sido posible iniciar la aplicación (2). Póngase en contacto con su distribuidor."_s;
const QString kAvisoPrograma =
    u"No ha sido posible iniciar la aplicación (4). Póngase en contacto con su distribuidor."_s;
const QString kAvisoCrearEmpresa = u"No ha sido posible crear la empresa."_s;
const QString kAvisoNingunaEmpresa = u"¡Ud. no tiene acceso a ninguna empresa!"_s;
const QString kAvisoEstaEmpresa = u"¡Ud. no tiene acceso a esta empresa!"_s;
const QString kPreguntaSalir = u"¿Desea salir de la aplicación?"_s;

QString avisoEmpresaInexistente(int codigo)
{
    return u"¡La empresa %1 no está definida en el registro de empresas! La aplicación no "
           u"puede continuar sin ella."_s.arg(codigo);
}

TfZULTMENU::BusquedaEmpresa &busquedaInstalada()
{
    static TfZULTMENU::BusquedaEmpresa busqueda;
    return busqueda;
}

// The default search: a prompt that lists the companies the filter allows and takes one of
// their codes, asked again while the code is not among them. None when left empty or cancelled
// and when the filter allows no company.
std::optional<int> elegirEmpresa(const QString &filtro)
{
    plat::sql::Connection &general = Sesion().ConexionGeneral();
    const plat::sql::Result empresas = general.execute(
        u"SELECT Codigo, Nombre FROM EMPRESA WHERE "_s + filtro + u" ORDER BY Codigo"_s);
    if (empresas.rowCount() == 0)
        return std::nullopt;
    QString texto = u"Código de la empresa:"_s;
    QList<int> codigos;
    for (int f = 0; f < empresas.rowCount(); ++f) {
        codigos.append(empresas.value(f, 0).toInt());
        texto +=
            CRLF + empresas.value(f, 0).toString() + u" - "_s + empresas.value(f, 1).toString();
    }
    for (;;) {
        QString valor;
        MensajePedirValor(texto, valor);
        if (valor.trimmed().isEmpty())
            return std::nullopt;
        const int codigo = CodigoEmpresaDeTexto(valor);
        if (codigo != 0 && codigos.contains(codigo))
            return codigo;
        MensajeAviso(u"¡La empresa "_s + valor.trimmed() + u" no está entre las suyas!"_s);
    }
}

} // namespace marco_principal

QString TituloAplicacion()
{
    return QStringLiteral("Terminal del Diario de Marcajes");
}

int CodigoEmpresaDeTexto(const QString &Texto)
{
    return int(CodigoEnteroSQL(Texto.trimmed(), std::numeric_limits<int>::max()).value_or(0));
}

QString ListaCodigosEmpresa(const QString &Empresas)
{
    QStringList codigos;
    for (const QString &linea : LineasDeTexto(Empresas)) {
        const int codigo = CodigoEmpresaDeTexto(linea);
        if (codigo != 0 || linea.trimmed() == u'0')
            codigos.append(QString::number(codigo));
    }
    return codigos.join(QStringLiteral(", "));
}

void TfZULTMENU::InstalarBusquedaEmpresa(BusquedaEmpresa busqueda)
{
    marco_principal::busquedaInstalada() = std::move(busqueda);
}

TfZULTMENU::TfZULTMENU(plat::Component *owner)
    : plat::Component(owner)
    , Empresa(new TOKTTable(this))
    , Salir1(new QAction(this))
    , pbSalir(new QPushButton)
    , LabelSesion(new QLabel)
    , m_areaMDI(new QMdiArea(this))
{
    SetName(QStringLiteral("fZULTMENU"));
    setWindowTitle(marco_principal::kCaption);
    setProperty("HelpContext", 1);
    resize(1024, 700);
    Empresa->SetName(QStringLiteral("Empresa"));
    Empresa->SetTableName(QStringLiteral("EMPRESA"));
    // The MDI parent: the client area is the MDI area, on a grey ground, and there is no menu.
    m_areaMDI->setObjectName(QStringLiteral("AreaMDI"));
    m_areaMDI->setBackground(QColor(128, 128, 128));
    m_areaMDI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_areaMDI->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_areaMDI);
    connect(m_areaMDI, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *) { plat::guarded([this] { RefrescarFormularioActivo(); }); });
    CrearSalida();

    // FormCreate. The services form's message hook is installed by FormShow: the services form
    // is created after the frame.
    ZULTPRINCreado = false;
    TituloForm = windowTitle();
    ActivarProgramasIniciales = true;
    FijarFormularioPrincipal(this);
}

void TfZULTMENU::CrearSalida()
{
    // The way out of a screen without a window manager, and of a touch screen without a
    // keyboard: Alt+F4 anywhere in the frame, and a button as large as the Terminal's, at the
    // right of a bar under the Terminal that also says who works on which company.
    Salir1->setObjectName(QStringLiteral("Salir1"));
    Salir1->setText(QStringLiteral("Salir"));
    Salir1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    Salir1->setShortcutContext(Qt::WindowShortcut);
    addAction(Salir1);
    connect(Salir1, &QAction::triggered, this,
            [this] { plat::guarded([this] { Salir1Click(); }); });

    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("BarraSesion"));
    barra->setSizeGripEnabled(false);
    QFont fuente = barra->font();
    fuente.setBold(true);
    fuente.setPixelSize(ScaleValue(16));
    LabelSesion->setObjectName(QStringLiteral("LabelSesion"));
    LabelSesion->setFont(fuente);
    LabelSesion->setContentsMargins(ScaleValue(8), 0, 0, 0);
    barra->addWidget(LabelSesion, 1);
    pbSalir->setObjectName(QStringLiteral("pbSalir"));
    pbSalir->setText(QStringLiteral("Salir   (Alt+F4)"));
    pbSalir->setFont(fuente);
    pbSalir->setMinimumSize(ScaleValue(200), ScaleValue(48));
    // A tap never leaves the focus on the button: the Terminal keeps it for the next scan.
    pbSalir->setFocusPolicy(Qt::NoFocus);
    connect(pbSalir, &QPushButton::clicked, Salir1, &QAction::trigger);
    barra->addPermanentWidget(pbSalir);
    setStatusBar(barra);
}

TfZULTMENU::~TfZULTMENU()
{
    // The MDI area deactivates its sub-windows as ~QWidget destroys it: its signal must not
    // reach this frame's slot any more.
    plat::detachFromChildren(*this);
    if (FormularioPrincipal() == this)
        FijarFormularioPrincipal(nullptr);
}

TfZULTPRIN *TfZULTMENU::Terminal() const
{
    return m_terminal.data();
}

void TfZULTMENU::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The start-up runs once the frame is on screen and the event loop runs, so its prompts
    // stand over the frame and a request to end reaches the loop.
    if (!m_inicioEjecutado)
        QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfZULTMENU::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    plat::guarded([this] { FormResize(); }, this);
}

void TfZULTMENU::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        plat::guarded([this] { FormActivate(); }, this);
}

void TfZULTMENU::closeEvent(QCloseEvent *event)
{
    plat::guarded(
        [this] {
            if (TfGENEINIC::Instancia()) {
                int accion = 0;
                fGENEINIC().FormCloseMenu(this, this, accion);
            }
        },
        this);
    event->accept();
}

bool TfZULTMENU::FormShow()
{
    if (m_inicioEjecutado)
        return m_inicioCorrecto;
    m_inicioEjecutado = true;
    bool correcto = false;
    if (!plat::guarded([this, &correcto] { correcto = EjecutarInicio(); }, this)) {
        // What failed has been reported; the program cannot go on half started.
        Terminar(QString());
        correcto = false;
    }
    m_inicioCorrecto = correcto;
    return correcto;
}

bool TfZULTMENU::EjecutarInicio()
{
    using namespace marco_principal;
    TfGENEINIC &servicios = fGENEINIC();
    ValoresServicios &valores = Servicios();
    servicios.InstalarApplicationOnMessage();

    // 1-2. The frame configured, and fitted to the screen from the start (configured, it is
    // scaled beyond it); the general data module (no company is active yet).
    servicios.ConfigurarForm(*this);
    ServiciosEstandar::SetFormDimensionStd(*this, u"Fit"_s);
    LimitarAPantalla();
    CrearModulosDatos();

    // 3-4. Sign-on and the right to this program. A station without a keyboard signs on by the
    // on-screen keypad: its configuration asks for it, as no company's attendance parameters are
    // known yet (the Terminal sets the switch from them once it opens).
    if (TecladoEnPantallaAlIniciar())
        KeyPadEnPantalla() = u"SI"_s;
    QString usuario;
    if (!IdentificarUsuario(usuario)) {
        Terminar(kAvisoAcceso);
        return false;
    }
    if (!ModuloDatos().AccesoProgramaAutorizado(usuario, TituloForm)) {
        Terminar(kAvisoPrograma);
        return false;
    }

    // 5. The company register, created when it does not exist.
    Empresa->Close();
    Empresa->SetDatabaseName(servicios.DatabaseGeneral->DatabaseName());
    bool abierta = false;
    try {
        Empresa->Open();
        abierta = true;
    } catch (const std::exception &) {
        abierta = false;
    }
    if (!abierta) {
        try {
            abierta = servicios.CreacionTablaOK(*Empresa);
            if (abierta)
                Empresa->Open();
        } catch (const std::exception &) {
            abierta = false;
        }
    }
    if (!abierta) {
        Terminar(kAvisoCrearEmpresa);
        return false;
    }

    // 6-7. The company of the user's profile: the first line of its Empresas.
    valores.EmpresaActual = 0;
    const QString perfil = DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(valores.UsuarioActual);
    const QVariant empresas = DatosBusquedas::MirarRegistroSinTabla(
        QStringLiteral("USUARIO"), perfil, QStringLiteral("Empresas"));
    if (!empresas.isNull()) {
        const QString texto = empresas.toList().value(0).toString();
        const int codigo = CodigoEmpresaDeTexto(texto.section(u'\r', 0, 0).section(u'\n', 0, 0));
        if (codigo != 0) {
            valores.EmpresaActual = codigo;
            if (ActivarEmpresa() == ResultadoActivacion::Inexistente) {
                // The program never runs on the model database in place of a company.
                Terminar(avisoEmpresaInexistente(codigo));
                return false;
            }
        }
    }
    if (valores.EmpresaActual == 0) {
        Terminar(kAvisoNingunaEmpresa);
        return false;
    }

    // 8-10. Diagnostics, the internal messaging, the access log.
    if (!valores.DesactivarDiagnostico &&
        DatosConfiguracionUsuario::LeerConfiguracionUsuario(
            valores.UsuarioActual, u"DiagnosticoBaseDatosActivado"_s, u"NO"_s) == u"SI"_s) {
        ServiciosEstandar::DiagnosticoInstalacionOK(u"MotorBaseDatos"_s);
    }
    ServiciosEstandar::AccesoMensajeriaInterna(u"Modo=Inicio"_s);
    DatosRegistroActividad::RegistrarAccesoAPrograma(this, u"Start,Show"_s);
    DatosNombresTablas::LimpiarHistorialRegistroAccesos();

    // 11-12. The frame fitted, and the Terminal opened in it.
    valores.ModalidadInterfazOperativa.clear();
    ServiciosEstandar::SetFormDimensionStd(*this, u"Fit"_s);
    LimitarAPantalla();
    AbrirTerminal();
    ZULTPRINCreado = true;
    return true;
}

bool TecladoEnPantallaAlIniciar()
{
    return DatosArchivosINI::LeerValorArchivoINI(QString(), QStringLiteral("Configuración"),
                                                 QStringLiteral("ActivarKeyPadEnPantalla"),
                                                 QStringLiteral("NO"))
               .trimmed()
               .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

void TfZULTMENU::LimitarAPantalla()
{
    const QScreen *pantalla = screen();
    if (!pantalla)
        return;
    // The window's frame counts: the whole window stays on the screen's free area.
    const QRect libre = pantalla->availableGeometry();
    const QSize marco = frameGeometry().size() - size();
    const QSize maximo = (libre.size() - marco).expandedTo(QSize(1, 1));
    if (width() > maximo.width() || height() > maximo.height())
        resize(size().boundedTo(maximo));
    QRect ventana = frameGeometry();
    if (!libre.contains(ventana)) {
        ventana.moveLeft(std::clamp(ventana.left(), libre.left(),
                                    std::max(libre.left(), libre.right() + 1 - ventana.width())));
        ventana.moveTop(std::clamp(ventana.top(), libre.top(),
                                   std::max(libre.top(), libre.bottom() + 1 - ventana.height())));
        move(ventana.topLeft());
    }
}

bool TfZULTMENU::IdentificarUsuario(QString &Usuario)
{
    // A password typed wrong is asked again, with the same user proposed, up to the number of
    // wrong passwords in a row that revokes the access; the sign-on counts each one, so an access
    // revoked meanwhile (by earlier runs too) ends the attempts with its own warning. Any other
    // refusal ends them at once, and so does a wrong password that nobody typed (given on the
    // command line: asking again would send the same one).
    const ValoresServicios &valores = Servicios();
    const bool claveTecleada =
        !valores.AutenticacionWindows &&
        (valores.UsuarioLineaComandos.isEmpty() || valores.ClaveLineaComandos.isEmpty());
    for (int intento = 1;; ++intento) {
        TModuloDatos::RechazoAcceso motivo = TModuloDatos::RechazoAcceso::Ninguno;
        if (ModuloDatos().AccesoAutorizado(Usuario, &motivo))
            return true;
        if (motivo != TModuloDatos::RechazoAcceso::ClaveIncorrecta || !claveTecleada ||
            intento >= TModuloDatos::IntentosClaveAcceso)
            return false;
    }
}

void TfZULTMENU::Salir1Click()
{
    QString respuesta;
    MensajePregunta(marco_principal::kPreguntaSalir, QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("SI"))
        close();
}

void TfZULTMENU::MostrarSesion()
{
    const ValoresServicios &valores = Servicios();
    QStringList partes;
    if (!valores.UsuarioActual.isEmpty())
        partes.append(QStringLiteral("Usuario: ") + valores.UsuarioActual);
    if (valores.EmpresaActual != 0)
        partes.append(QStringLiteral("Empresa: ") + valores.NombreEmpresaActual);
    LabelSesion->setText(partes.join(QStringLiteral("   ·   ")));
}

void InstalarSeguimientosMarcaje()
{
    // The summary of a mark reads the unit's situation from whichever manufacturing module is
    // alive when it is asked (the module is created again on a change of company).
    Seguimientos().SituacionUnidadINT = [](const QString &NumeroOrden, const QString &Unidad) {
        bool numero = false;
        const int orden = NumeroOrden.toInt(&numero);
        TMDFabricacion *fabricacion = TMDFabricacion::Instancia();
        if (!numero || !fabricacion)
            return QVariantList();
        return fabricacion->SituacionUnidadINT(orden, Unidad);
    };
    // The schedule of an exit and the transfer of a finish, by the attendance module alive then.
    Seguimientos().ReasignarHorarios = [](int Numero) {
        if (TMDPresencia *presencia = TMDPresencia::Instancia())
            presencia->ReasignarHorarios(Numero);
    };
    Seguimientos().TraspasarMarcajeAFabricacion = [](int NumeroInicio, int NumeroFinal,
                                                     const QString &Parametros) {
        if (TMDPresencia *presencia = TMDPresencia::Instancia())
            presencia->TraspasarMarcajeAFabricacion(NumeroInicio, NumeroFinal, Parametros);
    };
}

void TfZULTMENU::CrearModulosDatos()
{
    plat::Component &aplicacion = plat::Component::Application();
    if (!TModuloDatos::Instancia())
        new TModuloDatos(&aplicacion);
    if (Servicios().EmpresaActual == 0)
        return;
    // The run's company session, which the start-up made with the connections: every data
    // module made here works in it.
    SesionEmpresa &sesion = Sesion();
    if (!TMDPresencia::Instancia())
        new TMDPresencia(&aplicacion, sesion);
    if (!TMDPresenciaExt::Instancia())
        new TMDPresenciaExt(&aplicacion);
    if (!TMDFabricacion::Instancia())
        new TMDFabricacion(&aplicacion, sesion);
    InstalarSeguimientosMarcaje();
    // Then the program's modules, in the order they were registered.
    CrearModulos(aplicacion, sesion);
}

TfZULTMENU::ResultadoActivacion TfZULTMENU::ActivarEmpresa()
{
    using namespace marco_principal;
    ValoresServicios &valores = Servicios();
    const int codigo = valores.EmpresaActual;

    // 1. The user's right to the company.
    if (!ModuloDatos().AccesoEmpresaAutorizado(valores.UsuarioActual, codigo)) {
        valores.EmpresaActual = 0;
        return ResultadoActivacion::Rechazada;
    }
    // The company is looked up before anything is closed: one that EMPRESA does not hold is
    // refused with every form, module and connection as it was.
    bool encontrada = false;
    try {
        encontrada = Empresa->Active() && Empresa->FindKey({codigo});
    } catch (const std::exception &) {
        encontrada = false;
    }
    if (!encontrada) {
        valores.EmpresaActual = 0;
        return ResultadoActivacion::Inexistente;
    }
    const QString nombre = Empresa->FieldByName(u"Nombre"_s)->AsString();
    const QString logotipo = Empresa->FieldByName(u"Logotipo"_s)->AsString();
    const QString abreviatura = Empresa->FieldByName(u"Abreviatura"_s)->AsString();

    // 2-4. Every program form and data module closed (the program's modules finished first, the
    // last registered first), the company's database activated, the modules created for it.
    FinalizarModulos();
    AdaptacionFormularios::CierraFormsAplicacion();
    valores.NombreEmpresaActual = nombre;
    if (!logotipo.isEmpty())
        valores.LogotipoEmpresa = logotipo;
    fGENEINIC().ActivarBaseDatosEmpresa(codigo);
    valores.EmpresaActual = codigo;
    CrearModulosDatos();
    // Translated once the general data module exists again.
    setWindowTitle(DatosIdioma::GetMsgIdioma(kPrefijoCaption + abreviatura + u": "_s + TituloForm));
    MostrarSesion();
    return ResultadoActivacion::Activada;
}

void TfZULTMENU::EmpresaUsuario()
{
    const QString codigos = ListaCodigosEmpresa(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("Empresas"), QString()));
    if (codigos.isEmpty())
        return;
    const QString filtro = QStringLiteral("Codigo IN (") + codigos + u')';
    const BusquedaEmpresa &instalada = marco_principal::busquedaInstalada();
    const std::optional<int> elegida =
        instalada ? instalada(filtro) : marco_principal::elegirEmpresa(filtro);
    if (elegida)
        Servicios().EmpresaActual = *elegida;
}

void TfZULTMENU::CambioEmpresa1Click()
{
    ValoresServicios &valores = Servicios();
    const int anterior = valores.EmpresaActual;
    EmpresaUsuario();
    if (valores.EmpresaActual == anterior)
        return;
    if (ActivarEmpresa() == ResultadoActivacion::Activada) {
        ActivarProgramasIniciales = true;
        FormActivate();
        // The Terminal was closed with the previous company's forms; it works on the new one.
        if (ZULTPRINCreado && !m_terminal)
            AbrirTerminal();
        return;
    }
    MensajeAviso(marco_principal::kAvisoEstaEmpresa);
    valores.EmpresaActual = anterior;
}

void TfZULTMENU::OrganizarIconos1Click()
{
    int x = 0;
    const int alto = m_areaMDI->viewport()->height();
    for (QMdiSubWindow *ventana : m_areaMDI->subWindowList(QMdiArea::CreationOrder)) {
        if (!ventana->isMinimized())
            continue;
        ventana->move(x, alto - ventana->height());
        x += ventana->width();
    }
}

void TfZULTMENU::FormActivate()
{
    RefrescarFormularioActivo();
    if (!ActivarProgramasIniciales)
        return;
    // The user's initial programs among the frame's menu items (this frame has none).
    if (TModuloDatos::Instancia()) {
        for (QAction *item : findChildren<QAction *>()) {
            const QString titulo = QString(item->text()).remove(u'&');
            if (!titulo.isEmpty() &&
                ModuloDatos().EsProgramaDeActivacionInicial(Servicios().UsuarioActual, titulo)) {
                item->trigger();
            }
        }
    }
    ActivarProgramasIniciales = false;
}

void TfZULTMENU::FormResize()
{
    // The Terminal fills the client area whatever its size.
    if (m_terminal) {
        if (auto *ventana = qobject_cast<QMdiSubWindow *>(m_terminal->parentWidget())) {
            if (!ventana->isMaximized())
                ventana->showMaximized();
        }
    }
}

void TfZULTMENU::RefrescarFormularioActivo()
{
    if (QMdiSubWindow *activa = m_areaMDI->activeSubWindow()) {
        if (QWidget *formulario = activa->widget())
            formulario->update();
    }
}

void TfZULTMENU::AbrirTerminal()
{
    // The sub-window of a Terminal freed with the previous company's forms waits for the event
    // loop to be deleted: it leaves the MDI area now.
    for (QMdiSubWindow *vacia : m_areaMDI->subWindowList()) {
        if (!vacia->widget())
            m_areaMDI->removeSubWindow(vacia);
    }
    auto *formulario = new TfZULTPRIN(&plat::Component::Application());
    m_terminal = formulario;
    formulario->SetFormStyle(plat::FormStyle::MDIChild);
    // A borderless child, maximised: it fills the client area and follows its size.
    QMdiSubWindow *ventana = m_areaMDI->addSubWindow(formulario, Qt::FramelessWindowHint);
    ventana->setObjectName(QStringLiteral("VentanaTerminal"));
    // The Terminal freed with the company's forms takes its sub-window with it.
    connect(formulario, &QObject::destroyed, ventana, &QObject::deleteLater);
    ventana->showMaximized();
    m_areaMDI->setActiveSubWindow(ventana);
    formulario->setFocus();
    emit TerminalAbierto();
}

void TfZULTMENU::Terminar(const QString &Aviso)
{
    if (!Aviso.isEmpty())
        MensajeAviso(Aviso);
    m_terminacion = true;
    // Closing the last window ends the event loop; main reports the failed start.
    QTimer::singleShot(0, this, [this] { close(); });
}
