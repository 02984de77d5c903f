/*
 * Builds and runs a frameless-in-layout progress window whose creator is handed to the services
 * tools as a callback, so callers get it without naming the class. The constructor lays out the
 * text panel and the bar and connects the key handler, but shows nothing. Each new text passes
 * through SetTextoProgreso, which measures it and then resizes and moves the window. Showing it
 * remembers the window that was active, and the destructor activates that one again. Esc reports
 * back through the shared ListadoCancelado flag and never closes the window itself.
 */
#include "ventana_progreso.h"

#include "services/herramientas_servicios.h"
#include "services/teclas_estandar.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ventana_progreso {

// "fGENEPROG", or "fGENEPROG_n" with the first n free among the owner's components.
QString nombreLibre(const plat::Component &owner)
{
    QString nombre = QStringLiteral("fGENEPROG");
    // The plain name is tried first. With "fGENEPROG" and "fGENEPROG_1" taken the result is
    // "fGENEPROG_2"; a name freed meanwhile is used again.
    for (int n = 1; owner.FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEPROG_") + QString::number(n);
    return nombre;
}

constexpr int kAltoPanel = 21;
constexpr int kAltoBarra = 19;
constexpr int kMargenPanel = 10; // each side: the panel is 20 narrower than the window
// Milliseconds, so it is not passed through ScaleValue as the sizes above are.
constexpr int kIntervaloRepintado = 1000;

} // namespace ventana_progreso

TfGENEPROG::TfGENEPROG(plat::Component &owner)
    : QWidget(FormularioPrincipal(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , plat::Component(&owner)
{
    using namespace ventana_progreso;
    SetName(nombreLibre(owner));
    setCursor(Qt::WaitCursor);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    auto *contenido = new QVBoxLayout;
    contenido->setContentsMargins(ScaleValue(kMargenPanel), 0, ScaleValue(kMargenPanel), 0);
    // The stretch of 1 gives this layout the height left over by the bar, which sits outside the
    // side margins and spans the full width.
    capa->addLayout(contenido, 1);

    PanelProgreso = new QFrame(this);
    PanelProgreso->setObjectName(QStringLiteral("PanelProgreso"));
    PanelProgreso->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelProgreso->setBackgroundRole(QPalette::Base);
    PanelProgreso->setAutoFillBackground(true);
    contenido->addWidget(PanelProgreso, 0, Qt::AlignVCenter);
    auto *capaPanel = new QHBoxLayout(PanelProgreso);
    capaPanel->setContentsMargins(ScaleValue(4), 0, ScaleValue(4), 0);
    EditProgreso = new QLabel(PanelProgreso);
    EditProgreso->setObjectName(QStringLiteral("EditProgreso"));
    QFont negrita = EditProgreso->font();
    negrita.setBold(true);
    EditProgreso->setFont(negrita);
    capaPanel->addWidget(EditProgreso);

    BarraProgreso = new QProgressBar(this);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setRange(0, 0); // busy: no count is known
    BarraProgreso->setTextVisible(false);
    BarraProgreso->setFixedHeight(ScaleValue(kAltoBarra));
    capa->addWidget(BarraProgreso);

    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer"));
    timer->setInterval(kIntervaloRepintado);
    // update has several overloads, so the one without arguments is picked explicitly. It only
    // schedules a paint, and the timer fires only while events are being served.
    connect(timer, &QTimer::timeout, EditProgreso, qOverload<>(&QWidget::update));
    timer->start();

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [](QWidget &, QChar &) {};

    // The window also works without a services form; it then keeps the settings made above.
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->ConfigurarForm(*this);
}

TfGENEPROG::~TfGENEPROG()
{
    // The QPointer is null if that window was destroyed meanwhile, and a hidden one is not
    // activated.
    if (m_ventanaAnterior && m_ventanaAnterior->isVisible())
        m_ventanaAnterior->activateWindow();
}

const QString &TfGENEPROG::PreguntaCancelacion()
{
    static const QString texto = QStringLiteral(
        "El listado será cancelado a continuación. ¿Desea continuar con el listado?");
    return texto;
}

void TfGENEPROG::SetTextoProgreso(const QString &Texto)
{
    // The text goes in first because the resize measures the label's new size hint.
    EditProgreso->setText(Texto);
    EditProgresoChange();
}

void TfGENEPROG::EditProgresoChange()
{
    if (!EditProgreso)
        return;
    // The panel's design height, or the text's own when the (scaled) font is taller.
    PanelProgreso->setFixedHeight(std::max(ScaleValue(ventana_progreso::kAltoPanel),
                                           EditProgreso->fontMetrics().height() + ScaleValue(4)));
    // At scale 1 the minimum holds up to a text 290 wide (40 + 290 = 330); a text 300 wide gives
    // 340.
    int ancho = ScaleValue(kAnchoMinimo);
    const int texto = EditProgreso->sizeHint().width();
    if (ancho < ScaleValue(kMargenTexto) + texto)
        ancho = ScaleValue(kMargenTexto) + texto;
    const int alto = ScaleValue(kAlto);
    setFixedSize(ancho, alto);

    QRect principal;
    if (const QWidget *formulario = parentWidget(); formulario && formulario->isVisible())
        principal = formulario->frameGeometry();
    else if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        principal = pantalla->availableGeometry();
    // With neither a visible main form nor a screen the rectangle stays null and the window is
    // resized but not moved. Otherwise, a form at left 40 and 1101 wide puts a 330 wide window at
    // 40 + 771 / 2 = 425.
    if (!principal.isValid())
        return;
    // Integer division truncates towards zero, as the placement asks.
    move(principal.left() + (principal.width() - ancho) / 2,
         principal.top() + principal.height() - alto - ScaleValue(kDistanciaAlPie));
}

void TfGENEPROG::FormKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Escape)
        return;
    // Key is a reference, so the caller sees 0 and not Esc once this returns.
    Key = 0;
    QString respuesta;
    MensajePregunta(PreguntaCancelacion(), QStringLiteral("NO"), respuesta);
    // Assigned on every answer, so a later "SI" also clears a cancellation set by an earlier Esc.
    // An empty answer counts as cancelling.
    Servicios().ListadoCancelado = respuesta != QLatin1String("SI");
}

void TfGENEPROG::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->SetInternacionalizacion(*this);
    // The window takes the keys while it is up, so Esc reaches its question.
    if (QWidget *activa = QApplication::activeWindow(); activa && activa != this)
        m_ventanaAnterior = activa;
    // Must follow the capture above: once this window is active, the previous one can no longer be
    // found.
    activateWindow();
    // Paints at once instead of queuing it, since the operation holds the main thread and may not
    // serve events for a while.
    repaint();
}

void InstalarVentanaProgreso()
{
    // Each call makes a new window, still hidden and without text; the code that opens it supplies
    // both.
    HerramientasServicios().CrearVentanaProgreso = [](plat::Component &owner) {
        return new TfGENEPROG(owner); // the owner frees it, or MensajeProgreso("OFF")
    };
}
