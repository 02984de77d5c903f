#include "formulario_terminal.h"

#include "formulario_terminal_acciones.h"
#include "formulario_terminal_conexion.h"
#include "herramientas_terminal.h"
#include "marcaje.h"
#include "modulo_presencia.h"
#include "monitor_centros.h"

#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_letras.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "data/query.h"
#include "data/table.h"
#include "dialogs/teclado_pantalla.h"
#include "services/marco_formularios.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/exception_guard.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

TfZULTPRIN *TfZULTPRIN::s_instancia = nullptr;

namespace formulario_terminal {

// The design colours; each passes through the theme's colour adjustment when shown.
const QColor kPurpura(0x80, 0x00, 0x80);
const QColor kMarino(0x00, 0x00, 0x80);
const QColor kAguamarina(0x00, 0xFF, 0xFF);
const QColor kRojo(0xFF, 0x00, 0x00);
const QColor kNegro(0x00, 0x00, 0x00);

QColor colorTema(const QColor &color)
{
    MarcoFormularios *servicios = MarcoInstalado();
    return servicios ? servicios->GetBetterColor(color) : color;
}

// A label's text in a design colour, through the theme.
void colorTexto(QLabel &etiqueta, const QColor &color)
{
    QPalette paleta = etiqueta.palette();
    paleta.setColor(QPalette::WindowText, colorTema(color));
    etiqueta.setPalette(paleta);
}

// A bold font of a design pixel size, scaled to the screen.
QFont fuenteNegrita(const QFont &base, int pixeles)
{
    QFont fuente = base;
    fuente.setBold(true);
    fuente.setPixelSize(ScaleValue(pixeles));
    return fuente;
}

// An operator code as the table keeps it: digits only, within a small integer. Anything else
// (letters, blanks, signs, control characters, too many digits) names no operator and never
// reaches a statement.
bool codigoOperarioValido(const QString &codigo)
{
    return CodigoEnteroSQL(codigo, 32767, 5).has_value();
}

// An order number as the table keeps it: digits only, within a 32-bit integer.
bool numeroOrdenValido(const QString &orden)
{
    return CodigoEnteroSQL(orden, 2147483647LL, 10).has_value();
}

// The keys of the actions, in the order of the panels: key caption, action caption, panel.
struct DefinicionAccion
{
    const char *tecla;
    QString titulo;
    int panel; // 0 presence, 1 quality, 2 right
    bool parada;
};
const DefinicionAccion kAcciones[] = {
    {"F1", marcajes::kEntrada, 0, false},
    {"F2", marcajes::kSalida, 0, false},
    {"F3", marcajes::kIncidencia, 0, false},
    {"SF3", QStringLiteral("Monitorización"), 1, false},
    {"SF6", marcajes::kParte, 1, false},
    {"F6", marcajes::kInicioTrabajo, 2, false},
    {"F7", QStringLiteral("Adelanto/Final Trabajo"), 2, false},
    {"F8", marcajes::kInicioParada, 2, true},
    {"F9", marcajes::kFinalParada, 2, true},
    {"F11", QStringLiteral("Emitir Documento OT"), 2, false},
    {"F12", QStringLiteral("Consulta de Partes"), 2, false},
};

const char *const kNombresAcciones[] = {
    "pb_Entrada",           "pb_Salida",           "pb_Incidencia",
    "pb_Monitorizacion",    "pb_IntroducirParte",  "pb_InicioTrabajo",
    "pb_FinalTrabajo",      "pb_InicioParada",     "pb_FinalParada",
    "pb_EmitirDocumentoOT", "pb_ConsultaPartesOT",
};

} // namespace formulario_terminal

SeguimientosMarcaje &Seguimientos()
{
    static SeguimientosMarcaje seguimientos;
    return seguimientos;
}

TfZULTPRIN::TfZULTPRIN(plat::Component *owner)
    : plat::Form(owner)
{
    if (s_instancia)
        throw plat::Error(QStringLiteral("El formulario del terminal ya existe."));
    SetName(QStringLiteral("fZULTPRIN"));
    SetCaption(QStringLiteral("Terminal"));
    SetBorderStyle(plat::BorderStyle::None);
    SetFormStyle(plat::FormStyle::MDIChild);
    s_instancia = this;
    setFont(QFont(QStringLiteral("MS Reference Sans Serif")));

    construirControles();

    Marcaje = new TOKTTable(this);
    Marcaje->SetName(QStringLiteral("Marcaje"));
    Marcaje->SetDatabaseName(QStringLiteral("OKTPDX"));
    Marcaje->SetTableName(QStringLiteral("MARCAJE"));
    const auto consulta = [this](const QString &nombre) {
        auto *query = new TOKTQuery(this);
        query->SetName(nombre);
        query->SetDatabaseName(QStringLiteral("OKTPDX"));
        return query;
    };
    Operario = consulta(QStringLiteral("Operario"));
    Proceso = consulta(QStringLiteral("Proceso"));
    Orden = consulta(QStringLiteral("Orden"));
    UdadINT = consulta(QStringLiteral("UdadINT"));
    Parapres = new TOKTTable(this);
    Parapres->SetName(QStringLiteral("Parapres"));
    Parapres->SetDatabaseName(QStringLiteral("OKTPDX"));
    Parapres->SetTableName(QStringLiteral("PARAPRES"));

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *anterior, QWidget *actual) { vigilarFoco(anterior, actual); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        plat::guarded([this] {
            Timer1Timer();
            ComprobarConexion();
        });
    });

    // Creation: the framework's configuration and tables (MARCAJE is opened by each action),
    // the clock, the entry state, the size of the frame and the capture parameters.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->AbrirTablasForm(*this);
    }
    Marcaje->Close();
    FechaManual = plat::DateTime(-1);
    HoraManual = plat::DateTime(-1);
    m_textoDisplay->clear();
    PanelDerecho->setVisible(true);
    InicializarDatosMarcaje();
    if (MarcoInstalado()) {
        if (parentWidget())
            ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Fit"));
    }
    leerParametrosCaptura();
    // The clock shows at once, not a second after the form opens; or, while the database does
    // not answer, that it does not.
    Timer1Timer();
    vigilarConexion();
    if (!ConexionDisponible())
        BorrarMensajeDisplay();
    Timer1->start();
    // The presence, work and stop actions take the place of the built-in handlers.
    InstalarAccionesTerminal(*this);
    // The capture parameters, the manual clock, the consultation and the order's document.
    InstalarHerramientasTerminal(*this);
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarFormFinal(*this);
}

TfZULTPRIN::~TfZULTPRIN()
{
    if (s_instancia == this)
        s_instancia = nullptr;
    // The children destroyed after this body move the application's focus: the focus watch
    // must not run on a window that is no longer a terminal.
    disconnect(qApp, nullptr, this, nullptr);
}

void TfZULTPRIN::construirControles()
{
    using namespace formulario_terminal;
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    // A panel holding one text; the label carries the text, the font and the colour.
    const auto panelTexto = [this](const QString &nombre, int alto, const QColor &color,
                                   QLabel *&texto) {
        auto *panel = new plat::Panel(this, this, nombre);
        panel->setFixedHeight(ScaleValue(alto));
        panel->setFrameShadow(QFrame::Sunken);
        panel->setLineWidth(2);
        auto *capa = new QHBoxLayout(panel);
        capa->setContentsMargins(ScaleValue(8), 0, ScaleValue(8), 0);
        texto = new QLabel(panel);
        texto->setObjectName(nombre + QStringLiteral("Texto"));
        texto->setFont(fuenteNegrita(font(), 16));
        texto->setAlignment(Qt::AlignCenter);
        colorTexto(*texto, color);
        capa->addWidget(texto);
        return panel;
    };
    Display = panelTexto(QStringLiteral("Display"), 41, kPurpura, m_textoDisplay);
    // The clock's place beside a kept message, at the right of the Display.
    m_relojDisplay = new QLabel(Display);
    m_relojDisplay->setObjectName(QStringLiteral("DisplayReloj"));
    m_relojDisplay->setFont(fuenteNegrita(font(), 14));
    m_relojDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_relojDisplay->hide();
    Display->layout()->addWidget(m_relojDisplay);
    PanelInformacion =
        panelTexto(QStringLiteral("PanelInformacion"), 51, kMarino, m_textoInformacion);
    m_textoInformacion->setText(QStringLiteral("Mensaje de Información"));

    auto *centro = new QHBoxLayout;
    centro->setSpacing(0);
    PanelIzquierdo = new plat::Panel(this, this, QStringLiteral("PanelIzquierdo"));
    PanelDerecho = new plat::Panel(this, this, QStringLiteral("PanelDerecho"));
    auto *izquierda = new QVBoxLayout(PanelIzquierdo);
    izquierda->setContentsMargins(0, 0, 0, 0);
    izquierda->setSpacing(0);
    PanelPresencia = new plat::Panel(this, PanelIzquierdo, QStringLiteral("PanelPresencia"));
    PanelCalidad = new plat::Panel(this, PanelIzquierdo, QStringLiteral("PanelCalidad"));
    // Each half takes half the room, as the design asks at any size.
    izquierda->addWidget(PanelPresencia, 1);
    izquierda->addWidget(PanelCalidad, 1);
    centro->addWidget(PanelIzquierdo, 1);
    centro->addWidget(PanelDerecho, 1);

    QVBoxLayout *columnas[3] = {new QVBoxLayout(PanelPresencia), new QVBoxLayout(PanelCalidad),
                                new QVBoxLayout(PanelDerecho)};
    for (QVBoxLayout *columna : columnas) {
        columna->setContentsMargins(ScaleValue(4), ScaleValue(4), ScaleValue(4), ScaleValue(4));
        columna->setSpacing(ScaleValue(4));
    }
    QWidget *paneles[3] = {PanelPresencia, PanelCalidad, PanelDerecho};
    const QFont fuenteBotones = fuenteNegrita(font(), 16);
    for (size_t i = 0; i < std::size(kAcciones); ++i) {
        const DefinicionAccion &accion = kAcciones[i];
        const QString tecla = QString::fromLatin1(accion.tecla);
        // The pair sits on a panel without border; both buttons run the same handler.
        auto *par =
            new plat::Panel(this, paneles[accion.panel], QStringLiteral("PanelAccion") + tecla);
        par->SetBevelOuter(plat::Bevel::None);
        auto *capa = new QHBoxLayout(par);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(ScaleValue(4));
        auto *botonTecla = new plat::SpeedButton(this, par, QStringLiteral("pb_") + tecla);
        auto *botonAccion =
            new plat::SpeedButton(this, par, QString::fromLatin1(kNombresAcciones[i]));
        botonTecla->setText(tecla);
        botonAccion->setText(accion.titulo);
        for (plat::SpeedButton *boton : {botonTecla, botonAccion}) {
            boton->setFont(fuenteBotones);
            boton->setFocusPolicy(Qt::StrongFocus);
            boton->setMinimumHeight(ScaleValue(35));
            boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            QPalette paleta = boton->palette();
            paleta.setColor(QPalette::ButtonText, colorTema(accion.parada ? kRojo : kNegro));
            boton->setPalette(paleta);
            boton->SetOnClick([this, tecla](QWidget &) {
                if (tecla == QLatin1String("F1"))
                    pb_EntradaClick();
                else if (tecla == QLatin1String("F2"))
                    pb_SalidaClick();
                else if (tecla == QLatin1String("F3"))
                    pb_IncidenciaClick();
                else if (tecla == QLatin1String("F6"))
                    pb_InicioTrabajoClick();
                else if (tecla == QLatin1String("F7"))
                    pb_FinalTrabajoClick();
                else if (tecla == QLatin1String("F8"))
                    pb_InicioParadaClick();
                else if (tecla == QLatin1String("F9"))
                    pb_FinalParadaClick();
                else if (tecla == QLatin1String("F11"))
                    pb_EmitirDocumentoOTClick();
                else if (tecla == QLatin1String("F12"))
                    pb_ConsultaPartesOTClick();
                else if (tecla == QLatin1String("SF3"))
                    pb_MonitorizacionClick();
                else if (tecla == QLatin1String("SF6"))
                    pb_IntroducirParteClick();
            });
        }
        botonTecla->setFixedWidth(ScaleValue(49));
        botonTecla->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        capa->addWidget(botonTecla);
        capa->addWidget(botonAccion, 1);
        columnas[accion.panel]->addWidget(par, 1);
        m_teclas.insert(tecla, botonTecla);
        m_acciones.insert(tecla, botonAccion);
    }

    principal->addWidget(Display);
    principal->addLayout(centro, 1);
    principal->addWidget(PanelInformacion);
    setMinimumSize(ScaleValue(640), ScaleValue(400));
}

void TfZULTPRIN::leerParametrosCaptura()
{
    // PARAPRES as the attendance data module keeps it open; the form's own table otherwise.
    QString configuracion;
    // The on-screen keypad's switch: the prompts and the multi-order grid show the keypad when
    // the site's attendance parameters ask for it ("NO" without them).
    QString teclado = QStringLiteral("NO");
    TMDPresencia *presencia = TMDPresencia::Instancia();
    TOKTTable *parametros =
        presencia && presencia->Parametros->Active() ? presencia->Parametros : Parapres;
    if (parametros->Active()) {
        if (plat::Field *campo = parametros->FindField(QStringLiteral("CfgCapturaDatos")))
            configuracion = campo->AsString();
        if (plat::Field *campo = parametros->FindField(QStringLiteral("ActivarKeyPadEnPantalla")))
            teclado = campo->AsString().trimmed();
    }
    KeyPadEnPantalla() = teclado;
    const auto si = [&configuracion](const char *clave) {
        return GetValorOpcion(QString::fromLatin1(clave), configuracion) == QLatin1String("SI");
    };
    SolicitarConformidad = si("SolicitarConformidad");
    SolicitarGradoAvance = si("SolicitarGradoAvance");
    SolicitarCodigoProceso = si("SolicitarCodigoProceso");
    SolicitarPDefectuosas = si("SolicitarPiezasDefectuosas");
    CentroProcesoDesdeLista = si("CentroProcesoDesdeLista");
    FiltroCentroProceso = GetValorOpcion(QStringLiteral("FiltroCentroProceso"), configuracion);
}

plat::SpeedButton *TfZULTPRIN::BotonTecla(const QString &Tecla) const
{
    return m_teclas.value(Tecla);
}

plat::SpeedButton *TfZULTPRIN::BotonAccion(const QString &Tecla) const
{
    return m_acciones.value(Tecla);
}

void TfZULTPRIN::resizeEvent(QResizeEvent *event)
{
    // The layouts keep both halves equal; the framework's resize handler runs after them.
    plat::Form::resizeEvent(event);
    ajustarMensajeDisplay();
}

void TfZULTPRIN::ajustarMensajeDisplay()
{
    using namespace formulario_terminal;
    QFont fuente = fuenteNegrita(font(), 16);
    bool partir = false;
    if (mensajeRetenido()) {
        // The room the message has: the Display's, less its margins and the clock beside it.
        const QMargins margenes = Display->layout()->contentsMargins();
        const int ancho = Display->contentsRect().width() - margenes.left() - margenes.right() -
                          m_relojDisplay->sizeHint().width() - Display->layout()->spacing();
        const int alto = Display->contentsRect().height();
        const QString texto = m_textoDisplay->text();
        // A message longer than the line is read whole on two lines, in a smaller text.
        if (ancho > 0 && QFontMetrics(fuente).horizontalAdvance(texto) > ancho) {
            partir = true;
            for (int pixeles = 15; pixeles >= 9; --pixeles) {
                fuente = fuenteNegrita(font(), pixeles);
                const QRect necesario = QFontMetrics(fuente).boundingRect(
                    QRect(0, 0, ancho, 10 * alto), Qt::TextWordWrap | Qt::AlignCenter, texto);
                if (necesario.height() <= alto && necesario.width() <= ancho)
                    break;
            }
        }
    }
    m_textoDisplay->setWordWrap(partir);
    m_textoDisplay->setFont(fuente);
}

// --- Keys ----------------------------------------------------------------------------------------

void TfZULTPRIN::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter and Space run the focused action button, as a click does (F8 and F9 only move the
    // focus to their buttons and count on this).
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) &&
        !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        auto *boton = qobject_cast<plat::SpeedButton *>(focusWidget());
        if (boton && boton->isEnabled()) {
            Key = 0;
            boton->click();
            return;
        }
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift);
    const Qt::KeyboardModifiers modificadores =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ninguno = modificadores == Qt::NoModifier;
    const bool soloMayusculas = modificadores == Qt::ShiftModifier;
    const auto enfocar = [this](const char *tecla) {
        if (plat::SpeedButton *boton = BotonTecla(QString::fromLatin1(tecla)))
            boton->setFocus(Qt::ShortcutFocusReason);
    };
    switch (Key) {
    case Qt::Key_F1:
        enfocar("F1");
        if (ninguno)
            pb_EntradaClick();
        break;
    case Qt::Key_F2:
        if (ninguno) {
            enfocar("F2");
            pb_SalidaClick();
        }
        break;
    case Qt::Key_F3:
        if (soloMayusculas) {
            enfocar("SF3");
            pb_MonitorizacionClick();
            break;
        }
        enfocar("F3");
        if (ninguno)
            pb_IncidenciaClick();
        break;
    case Qt::Key_F6:
        if (soloMayusculas) {
            enfocar("SF6");
            pb_IntroducirParteClick();
            break;
        }
        enfocar("F6");
        if (ninguno)
            pb_InicioTrabajoClick();
        break;
    case Qt::Key_F7:
        enfocar("F7");
        if (ninguno)
            pb_FinalTrabajoClick();
        break;
    case Qt::Key_F8:
        enfocar("F8");
        break;
    case Qt::Key_F9:
        enfocar("F9");
        break;
    case Qt::Key_F11:
        enfocar("F11");
        if (ninguno)
            pb_EmitirDocumentoOTClick();
        break;
    case Qt::Key_F12:
        enfocar("F12");
        if (ninguno)
            pb_ConsultaPartesOTClick();
        break;
    default:
        break;
    }
}

void TfZULTPRIN::RecuperarFoco(QWidget *Preferido)
{
    // A dialog or a menu still open keeps the focus; so does any control that has it, in the
    // Terminal or in a window the operator opened (the monitor, beside the Terminal in the
    // frame). Only a focus that fell on no control comes back.
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    if (QApplication::focusWidget())
        return;
    // A window the action opened beside the Terminal in the frame (the monitor) stays in front:
    // focusing the Terminal would bring its own sub-window over it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *subventana = qobject_cast<QMdiSubWindow *>(w)) {
            QMdiArea *area = subventana->mdiArea();
            if (area && area->activeSubWindow() && area->activeSubWindow() != subventana)
                return;
            break;
        }
    }
    window()->activateWindow();
    QWidget *destino = Preferido && isAncestorOf(Preferido) ? Preferido : m_ultimoFoco.data();
    if (!destino)
        destino = BotonTecla(QStringLiteral("F1"));
    if (destino)
        destino->setFocus(Qt::OtherFocusReason);
}

void TfZULTPRIN::vigilarFoco(QWidget *Anterior, QWidget *Actual)
{
    if (Actual && isAncestorOf(Actual)) {
        m_ultimoFoco = Actual;
        return;
    }
    // The focus went nowhere (a dialog or popup closed and gave it to no one): it comes back
    // once the closing is over.
    if (!Actual && Anterior)
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::focusWidget())
                RecuperarFoco(nullptr);
        });
}

void TfZULTPRIN::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

// --- Actions -------------------------------------------------------------------------------------

// Gives the focus back to the Terminal when an action ends, however it ends.
class FocoAlTerminar
{
public:
    FocoAlTerminar(TfZULTPRIN &Terminal, const QString &Tecla)
        : m_terminal(&Terminal)
        , m_tecla(Tecla)
    {}
    ~FocoAlTerminar()
    {
        if (m_terminal)
            m_terminal->RecuperarFoco(m_terminal->BotonTecla(m_tecla));
    }
    FocoAlTerminar(const FocoAlTerminar &) = delete;
    FocoAlTerminar &operator=(const FocoAlTerminar &) = delete;

private:
    QPointer<TfZULTPRIN> m_terminal;
    QString m_tecla;
};

std::function<void(TfZULTPRIN &)> &TfZULTPRIN::Accion(const QString &Tecla)
{
    return m_reemplazos[Tecla];
}

void TfZULTPRIN::accionPresencia(const QString &TipoMarcaje)
{
    if (PedirOperario()) {
        QString resultado;
        RegistrarMarcaje(TipoMarcaje, resultado);
    }
    InicializarDatosMarcaje();
}

// Each action starts from a clean Display and ends with the focus back on the Terminal, on
// the button of its key, so the next key or scan is never lost to a closed dialog; a database
// failure ends it with one message (EjecutarAccion).
#define DUVUROV_ACCION(Metodo, Tecla, Propio)                                                      \
    void TfZULTPRIN::Metodo()                                                                      \
    {                                                                                              \
        BorrarMensajeDisplay();                                                                    \
        const FocoAlTerminar foco(*this, QStringLiteral(Tecla));                                   \
        EjecutarAccion([this] {                                                                    \
            const auto reemplazo = m_reemplazos.constFind(QStringLiteral(Tecla));                  \
            if (reemplazo != m_reemplazos.constEnd() && *reemplazo) {                              \
                const std::function<void(TfZULTPRIN &)> accion = *reemplazo;                       \
                accion(*this);                                                                     \
                return;                                                                            \
            }                                                                                      \
            Propio;                                                                                \
        });                                                                                        \
    }

DUVUROV_ACCION(pb_EntradaClick, "F1", accionPresencia(marcajes::kEntrada))
DUVUROV_ACCION(pb_SalidaClick, "F2", accionPresencia(marcajes::kSalida))
DUVUROV_ACCION(pb_IncidenciaClick, "F3", accionPresencia(marcajes::kIncidencia))
DUVUROV_ACCION(pb_InicioTrabajoClick, "F6", accionPresencia(marcajes::kInicioTrabajo))
DUVUROV_ACCION(pb_FinalTrabajoClick, "F7", accionPresencia(marcajes::kFinalTrabajo))
DUVUROV_ACCION(pb_InicioParadaClick, "F8", accionPresencia(marcajes::kInicioParada))
DUVUROV_ACCION(pb_FinalParadaClick, "F9", accionPresencia(marcajes::kFinalParada))
DUVUROV_ACCION(pb_IntroducirParteClick, "SF6", accionPresencia(marcajes::kParte))
DUVUROV_ACCION(pb_EmitirDocumentoOTClick, "F11", (void)0)
DUVUROV_ACCION(pb_ConsultaPartesOTClick, "F12", (void)0)
DUVUROV_ACCION(pb_MonitorizacionClick, "SF3", (void)AbrirMonitorCentros())

#undef DUVUROV_ACCION

// --- Displays ------------------------------------------------------------------------------------

QString TfZULTPRIN::FechaEnTexto(plat::DateTime Fecha)
{
    const QDate dia = Fecha.date();
    return QString::number(dia.day()) + QStringLiteral(" de ") + NombreMes(dia.month()) +
           QStringLiteral(" de ") + QString::number(dia.year());
}

plat::DateTime TfZULTPRIN::FechaMarcaje() const
{
    return FechaManual.value() != -1 ? FechaManual : plat::today();
}

plat::DateTime TfZULTPRIN::HoraMarcaje() const
{
    return HoraManual.value() != -1 ? HoraManual : plat::now().timePart();
}

void TfZULTPRIN::Timer1Timer()
{
    const QString reloj = FechaEnTexto(FechaMarcaje()) + QStringLiteral(" - Hora ") +
                          HoraMarcaje().time().toString(QStringLiteral("H:mm:ss"));
    (mensajeRetenido() ? m_relojDisplay : m_textoDisplay)->setText(reloj);
}

// A message is kept in the Display while the clock stands beside it.
bool TfZULTPRIN::mensajeRetenido() const
{
    return !m_relojDisplay->isHidden();
}

void TfZULTPRIN::colorDisplay(const QColor &Color)
{
    for (QLabel *etiqueta : {m_textoDisplay, m_relojDisplay})
        formulario_terminal::colorTexto(*etiqueta, Color);
}

// The clock's colour: red while the manual date and time is on, purple otherwise.
QColor TfZULTPRIN::colorReloj() const
{
    using namespace formulario_terminal;
    return FechaManual.value() != -1 || HoraManual.value() != -1 ? kRojo : kPurpura;
}

void TfZULTPRIN::MostrarMensajeDisplay(const QString &Tipo, const QString &Mensaje)
{
    using namespace formulario_terminal;
    colorDisplay(colorReloj());
    if (Tipo == QLatin1String("Informacion") || Tipo == QLatin1String("Error"))
        colorTexto(*m_textoDisplay, Tipo == QLatin1String("Error") ? kRojo : kAguamarina);
    // The message keeps the Display's main place; the clock goes on ticking beside it.
    m_textoDisplay->setText(Mensaje);
    m_relojDisplay->show();
    Timer1Timer();
    ajustarMensajeDisplay();
    m_textoDisplay->repaint();
}

void TfZULTPRIN::BorrarMensajeDisplay()
{
    m_avisoRestablecida = false;
    // While the database does not answer, that is what the Display says between messages.
    if (!ConexionDisponible()) {
        MostrarMensajeDisplay(QStringLiteral("Error"), TextoSinConexion());
        return;
    }
    m_relojDisplay->hide();
    m_relojDisplay->clear();
    colorDisplay(colorReloj());
    Timer1Timer();
    ajustarMensajeDisplay();
}

void TfZULTPRIN::MostrarInformacion(const QString &Texto)
{
    if (Texto.startsWith(u'+'))
        m_textoInformacion->setText(m_textoInformacion->text() + QStringLiteral(", ") +
                                    Texto.mid(1));
    else
        m_textoInformacion->setText(Texto);
    m_textoInformacion->repaint();
}

QString TfZULTPRIN::TextoDisplay() const
{
    return m_textoDisplay->text();
}

QString TfZULTPRIN::TextoRelojDisplay() const
{
    return mensajeRetenido() ? m_relojDisplay->text() : QString();
}

QString TfZULTPRIN::TextoInformacion() const
{
    return m_textoInformacion->text();
}

void TfZULTPRIN::InicializarDatosMarcaje()
{
    CodigoOperario.clear();
    CodigoIncidencia.clear();
    NumeroOrden.clear();
    UnidadInterna.clear();
    NumeroOrdenUnidad.clear();
    PiezasBuenas.clear();
    PiezasDefectuosas.clear();
    TiempoInvertido.clear();
    GradoAvance.clear();
    FactorTiempo = QStringLiteral("1");
    MostrarInformacion(QString());
}

// --- Operator and look-ups -----------------------------------------------------------------------

bool TfZULTPRIN::PedirOperario()
{
    CodigoOperario.clear();
    QString codigo;
    // A code that names no operator is told and asked again, from an empty entry, until one is
    // known or the operator gives up with an empty answer.
    for (;;) {
        codigo.clear();
        MensajePedirValor(QStringLiteral("Introduzca su Código de Operario:"), codigo);
        if (codigo.isEmpty())
            return false;
        // The operator is known by the code alone; a code that cannot be one is not looked up.
        if (formulario_terminal::codigoOperarioValido(codigo) && ExisteOperario(codigo))
            break;
        MensajeAviso(QStringLiteral("¡El operario no está definido!"));
    }
    CodigoOperario = codigo;
    MostrarInformacion(QStringLiteral("Operario: ") +
                       Operario->FieldByName(QStringLiteral("Nombre"))->AsString());
    return true;
}

bool TfZULTPRIN::abrirConsulta(TOKTQuery &Consulta, const QString &Sentencia,
                               const QString &Consecuencia)
{
    Consulta.Close();
    Consulta.SetSQL(Sentencia);
    // A failure is told in the Terminal's words and ends the action: never "not found".
    AbrirConsultaTerminal(Consulta, Consecuencia);
    return Consulta.Active() && !Consulta.IsEmpty();
}

bool TfZULTPRIN::ExisteOperario(const QString &Codigo)
{
    if (Codigo.isEmpty())
        return false;
    return abrirConsulta(*Operario,
                         QStringLiteral("SELECT * FROM OPERARIO   WHERE Codigo = ") +
                             TextoLiteralSQL(Codigo),
                         consecuencias_terminal::Operario());
}

bool TfZULTPRIN::ExisteProceso(const QString &Codigo)
{
    if (Codigo.isEmpty())
        return false;
    return abrirConsulta(*Proceso,
                         QStringLiteral("SELECT * FROM PROCESO   WHERE Codigo = ") +
                             TextoLiteralSQL(Codigo),
                         consecuencias_terminal::Centro());
}

bool TfZULTPRIN::ExisteOrden(const QString &NumeroOrden)
{
    // The number is placed in the statement as it is: only a whole number may get there.
    if (!formulario_terminal::numeroOrdenValido(NumeroOrden))
        return false;
    return abrirConsulta(
        *Orden, QStringLiteral("SELECT * FROM ORDENF   WHERE NumeroOrden = ") + NumeroOrden,
        consecuencias_terminal::Orden());
}

bool TfZULTPRIN::ExisteUnidadINT(const QString &NumeroOrden, const QString &Unidad)
{
    if (Unidad.isEmpty() || !formulario_terminal::numeroOrdenValido(NumeroOrden))
        return false;
    UdadINT->SetReadOnly(false);
    return abrirConsulta(*UdadINT,
                         QStringLiteral("SELECT * FROM UDADINT   WHERE NumeroOrden = ") +
                             NumeroOrden + QStringLiteral("    AND Unidad = ") +
                             TextoLiteralSQL(Unidad) + QStringLiteral("    AND TipoOperacion <> ") +
                             TextoLiteralSQL(QStringLiteral("Control")),
                         consecuencias_terminal::Unidad());
}

bool TfZULTPRIN::ExisteIncidencia(const QString &Codigo, QString *Descripcion)
{
    // INCIDENC's code is a small whole number: anything else names no incidence.
    const std::optional<qint64> codigo = CodigoEnteroSQL(Codigo.trimmed(), 32767, 10);
    if (!codigo)
        return false;
    const plat::sql::Result fila =
        ConsultaTerminal(QStringLiteral("SELECT Descripcion FROM INCIDENC WHERE Codigo = ?"),
                         {int(*codigo)}, consecuencias_terminal::Incidencia());
    if (fila.rowCount() == 0)
        return false;
    if (Descripcion)
        *Descripcion = fila.value(0, 0).toString();
    return true;
}
