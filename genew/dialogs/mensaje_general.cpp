/*
 * Shows one reusable modal box for notices, confirmations and prompts, and hands the user's answer
 * back to the caller. MensajeGeneral copies the request into the box's fields, Mostrar runs it,
 * and FormShow rebuilds the whole view from those fields, since the previous message's state is
 * still in the widgets. Closing the box runs FormHide, which saves a prompt's text before exec
 * returns, so MensajeGeneral can then turn result and text into the reply. The single instance
 * belongs to the application component. The override cursor and the on-screen keypad are shared
 * with the rest of the program, so both are put back after use.
 */
#include "mensaje_general.h"

#include "common/escala_pantalla.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "datamodule/textos_idioma.h"
#include "dialogs/teclado_pantalla.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "forms/controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace mensaje_general {

// Sizes at 96 DPI, scaled by ScaleValue: a box readable at arm's length on a 1280x720 touch
// screen, with buttons a finger hits.
constexpr int kAnchoCaja = 640;
constexpr int kLadoImagen = 64;
constexpr int kAltoBoton = 56;
constexpr int kAnchoBoton = 160;
constexpr int kAltoRespuesta = 48;
// Size of the message before any shrinking, and of the typed answer. Letter sizes are in points
// and do not go through ScaleValue, unlike the measures above.
constexpr int kPuntosTexto = 18;
// The shrinking stops here even if the text is still taller than kAltoMaximoTexto.
constexpr int kPuntosMinimosTexto = 10;
constexpr int kPuntosBotones = 16;
// A long text shrinks its letter until it fits in this height.
constexpr int kAltoMaximoTexto = 380;

// Markers a caller may put in a prompt's starting answer to say which part begins selected;
// FormShow strips them before showing the text.
const QString kSelStart = QStringLiteral(":SelStart:");
const QString kSelEnd = QStringLiteral(":SelEnd:");

// The QPointer turns null by itself when the box is destroyed, so fGENEMENS() can build another
// instead of returning a dangling reference.
QPointer<TfGENEMENS> &instancia()
{
    static QPointer<TfGENEMENS> caja;
    return caja;
}

// Title used when the caller gives none. The match is exact and case-sensitive, and an unknown
// kind gets an empty title.
QString tituloDelTipo(const QString &Tipo)
{
    if (Tipo == QLatin1String("I"))
        return QStringLiteral("Información");
    if (Tipo == QLatin1String("A"))
        return QStringLiteral("Advertencia");
    if (Tipo == QLatin1String("E"))
        return QStringLiteral("Error");
    if (Tipo == QLatin1String("C"))
        return QStringLiteral("Confirmar");
    if (Tipo == QLatin1String("P"))
        return QStringLiteral("Pregunta");
    return QString();
}

// Builds one of the kind pictures. It starts explicitly hidden, so showing the box does not reveal
// it; FormShow shows the one that matches the kind.
QLabel *imagen(TfGENEMENS &caja, QStyle::StandardPixmap icono, const QString &nombre)
{
    auto *etiqueta = new QLabel(&caja);
    etiqueta->setObjectName(nombre);
    const int lado = ScaleValue(kLadoImagen);
    // The style's icon may be smaller than asked for: it is drawn at the box's size.
    const QPixmap dibujo = caja.style()->standardIcon(icono, nullptr, &caja).pixmap(lado, lado);
    etiqueta->setPixmap(dibujo.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    etiqueta->setFixedSize(lado, lado);
    etiqueta->setAlignment(Qt::AlignCenter);
    etiqueta->hide();
    return etiqueta;
}

// Builds a button that closes the box with its own result code. The connection has the box as its
// context object, so it ends with the box.
QPushButton *boton(TfGENEMENS &caja, QWidget *padre, const QString &texto, const QString &nombre,
                   int resultado)
{
    auto *pb = new QPushButton(texto, padre);
    pb->setObjectName(nombre);
    QFont letra = pb->font();
    letra.setBold(true);
    letra.setPointSize(kPuntosBotones);
    pb->setFont(letra);
    pb->setMinimumSize(ScaleValue(kAnchoBoton), ScaleValue(kAltoBoton));
    // Lets Enter press the button that has the focus: after tabbing from pbSI to pbNO, Enter
    // answers No whatever the default was.
    pb->setAutoDefault(true);
    QObject::connect(pb, &QPushButton::clicked, &caja,
                     [&caja, resultado] { caja.done(resultado); });
    return pb;
}

// Translates a text of the box into the run's language, when one is in effect.
QString traducido(const QString &Texto)
{
    if (Texto.isEmpty() || Servicios().IdiomaAplicacion.isEmpty())
        return Texto;
    return DatosIdioma::GetMsgIdioma(Texto);
}

} // namespace mensaje_general

// Builds every control once, for all kinds of message; what is visible, the texts and the default
// button are decided on each showing by FormShow. The dialog has no parent widget, so its lifetime
// hangs on the component owner alone.
TfGENEMENS::TfGENEMENS(plat::Component *owner)
    : QDialog(nullptr)
    , plat::Component(owner)
{
    using namespace mensaje_general;
    SetName(QStringLiteral("fGENEMENS"));
    setObjectName(QStringLiteral("fGENEMENS"));
    // A single border with the system button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(ScaleValue(16), ScaleValue(16), ScaleValue(16), ScaleValue(12));
    capa->setSpacing(ScaleValue(12));

    PanelMensaje = new plat::Panel(this, this, QStringLiteral("PanelMensaje"));
    PanelMensaje->SetBevelOuter(plat::Bevel::None);
    auto *capaMensaje = new QHBoxLayout(PanelMensaje);
    capaMensaje->setContentsMargins(0, 0, 0, 0);
    capaMensaje->setSpacing(ScaleValue(16));
    ImagenInformacion =
        imagen(*this, QStyle::SP_MessageBoxInformation, QStringLiteral("ImagenInformacion"));
    ImagenExclamacion =
        imagen(*this, QStyle::SP_MessageBoxWarning, QStringLiteral("ImagenExclamacion"));
    ImagenInterrogacion =
        imagen(*this, QStyle::SP_MessageBoxQuestion, QStringLiteral("ImagenInterrogacion"));
    ImagenError = imagen(*this, QStyle::SP_MessageBoxCritical, QStringLiteral("ImagenError"));
    // A hidden widget takes no room in a layout, so the four pictures share one place and the text
    // moves up to whichever is shown.
    for (QLabel *i : {ImagenInformacion, ImagenExclamacion, ImagenInterrogacion, ImagenError})
        capaMensaje->addWidget(i, 0, Qt::AlignTop);
    TextoMensaje = new QLabel(PanelMensaje);
    TextoMensaje->setObjectName(QStringLiteral("TextoMensaje"));
    // Messages may carry "<" or "&", from an error text for instance; as plain text they appear
    // literally instead of being read as markup.
    TextoMensaje->setTextFormat(Qt::PlainText);
    TextoMensaje->setWordWrap(true);
    TextoMensaje->setAlignment(Qt::AlignCenter);
    TextoMensaje->setTextInteractionFlags(Qt::NoTextInteraction);
    TextoMensaje->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont letraTexto = TextoMensaje->font();
    letraTexto.setBold(true);
    letraTexto.setPointSize(kPuntosTexto);
    TextoMensaje->setFont(letraTexto);
    capaMensaje->addWidget(TextoMensaje, 1);
    capa->addWidget(PanelMensaje, 1);

    PanelRespuesta = new plat::Panel(this, this, QStringLiteral("PanelRespuesta"));
    PanelRespuesta->SetBevelOuter(plat::Bevel::None);
    auto *capaRespuesta = new QHBoxLayout(PanelRespuesta);
    capaRespuesta->setContentsMargins(0, 0, 0, 0);
    EditRespuesta = new plat::Edit(this, PanelRespuesta, QStringLiteral("EditRespuesta"));
    QFont letraRespuesta = EditRespuesta->font();
    letraRespuesta.setBold(true);
    letraRespuesta.setPointSize(kPuntosTexto);
    EditRespuesta->setFont(letraRespuesta);
    EditRespuesta->setMinimumHeight(ScaleValue(kAltoRespuesta));
    capaRespuesta->addWidget(EditRespuesta);
    capa->addWidget(PanelRespuesta);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->SetBevelOuter(plat::Bevel::None);
    auto *capaControl = new QHBoxLayout(PanelControl);
    capaControl->setContentsMargins(0, 0, 0, 0);
    capaControl->setSpacing(ScaleValue(16));
    pbSI = boton(*this, PanelControl, QStringLiteral("&SI"), QStringLiteral("pbSI"), SI);
    pbAceptar = boton(*this, PanelControl, QStringLiteral("&Aceptar"), QStringLiteral("pbAceptar"),
                      Aceptado);
    pbNO = boton(*this, PanelControl, QStringLiteral("&No"), QStringLiteral("pbNO"), NO);
    // The stretches on both sides keep the visible buttons centred, be it Aceptar alone or the SI
    // and No pair.
    capaControl->addStretch(1);
    capaControl->addWidget(pbSI);
    capaControl->addWidget(pbAceptar);
    capaControl->addWidget(pbNO);
    capaControl->addStretch(1);
    capa->addWidget(PanelControl);

    // With the width fixed, adjustSize can only change the height, and AjustarLetraTexto can work
    // out the text's width before the layout has run.
    setFixedWidth(ScaleValue(kAnchoCaja));

    // The standard keys reach the box's controls (F2's calculator on a prompt, the key buffer);
    // Enter and Esc stay the box's own: they answer it.
    VistaPreviaTeclas &vista = VistaPreviaTeclas::De(*this);
    vista.OnKeyDown = [](QWidget &formulario, int &Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape)
            return;
        // Without a services form yet, or any more, the key simply goes on unchanged to the
        // control.
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyDownStandard(&formulario, Key, Shift);
    };
    vista.OnKeyPress = [](QWidget &formulario, QChar &Key) {
        if (Key == QChar(u'\r') || Key == QChar(u'\n') || Key == QChar(0x1b))
            return;
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyPressStandard(&formulario, Key);
    };
}

// Covers a box destroyed while still showing. Override cursors form a stack, so the one pushed by
// FormShow must be popped exactly once; the flag tells whether FormHide already did it.
TfGENEMENS::~TfGENEMENS()
{
    if (m_cursorCambiado)
        QGuiApplication::restoreOverrideCursor();
}

int TfGENEMENS::Mostrar()
{
    // The box is a window of its own (it outlives any form); the window manager keeps it over
    // the window that was active, or over the main form.
    QWidget *sobre = QApplication::activeWindow();
    // The box cannot be its own transient parent, so if it is itself the active window the main
    // form is used.
    if (!sobre || sobre == this)
        sobre = FormularioPrincipal();
    // Forces the native window to be created; before that windowHandle() is null and no transient
    // parent could be set.
    winId();
    if (windowHandle()) {
        windowHandle()->setTransientParent(sobre && sobre != this ? sobre->windowHandle()
                                                                  : nullptr);
    }
    // Must come before exec, so that the box first appears with its final contents, size and
    // place.
    FormShow();
    return exec();
}

void TfGENEMENS::FormShow()
{
    using namespace mensaje_general;
    // 1. The normal cursor while the box waits, whatever the caller shows (an hourglass).
    if (!m_cursorCambiado && QGuiApplication::overrideCursor()) {
        // Pushed on top of the caller's cursor rather than replacing it, so one restore in
        // FormHide brings the hourglass back.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_cursorCambiado = true;
    }
    // Drops the answer left by the previous message.
    setResult(Cancelado);
    setWindowTitle(MensajeTitulo.isEmpty() ? tituloDelTipo(MensajeTipo) : MensajeTitulo);
    TextoMensaje->setText(MensajeTexto);

    // 4. Everything hidden, then what the kind shows.
    for (QLabel *i : {ImagenInformacion, ImagenExclamacion, ImagenInterrogacion, ImagenError})
        i->hide();
    // The default mark is cleared too: otherwise pbSI, default in an earlier confirmation, could
    // remain so in a later notice.
    for (QPushButton *b : {pbSI, pbAceptar, pbNO}) {
        b->hide();
        b->setDefault(false);
    }
    PanelRespuesta->hide();
    PanelControl->show();
    EditRespuesta->setEchoMode(QLineEdit::Normal);
    EditRespuesta->setStyleSheet(QString());
    EditRespuesta->clear();
    // -1 means showEvent has nothing to select; only a prompt that is not a password changes it.
    m_seleccionInicio = -1;

    QWidget *foco = nullptr;
    const QString &tipo = MensajeTipo;
    if (tipo == QLatin1String("I") || tipo == QLatin1String("A") || tipo == QLatin1String("E")) {
        (tipo == QLatin1String("I")   ? ImagenInformacion
         : tipo == QLatin1String("A") ? ImagenExclamacion
                                      : ImagenError)
            ->show();
        pbAceptar->show();
        pbAceptar->setDefault(true);
        foco = pbAceptar;
    } else if (tipo == QLatin1String("C")) {
        ImagenInterrogacion->show();
        pbSI->show();
        pbNO->show();
        // Only the exact text "SI" makes yes the default; an empty or any other value falls to No.
        QPushButton *defecto = MensajeValorDefecto == QLatin1String("SI") ? pbSI : pbNO;
        defecto->setDefault(true);
        foco = defecto;
    } else if (tipo == QLatin1String("P")) {
        ImagenInterrogacion->show();
        PanelRespuesta->show();
        pbAceptar->show();
        pbAceptar->setDefault(true);
        // "Password" as the starting answer is a request for masked typing, not a text to show:
        // the edit stays empty. Character 42 is the asterisk.
        if (MensajeRespuesta == QLatin1String("Password")) {
            EditRespuesta->setEchoMode(QLineEdit::Password);
            EditRespuesta->setStyleSheet(
                QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        } else {
            QString texto = MensajeRespuesta;
            const qsizetype inicio = texto.indexOf(kSelStart);
            const qsizetype fin = texto.indexOf(kSelEnd);
            // Both markers must be present and in order, otherwise the text is shown as given. The
            // end marker is removed first so that the start position stays valid. For
            // "ab:SelStart:cd:SelEnd:", inicio is 2 and fin is 14; the text becomes "abcd" and the
            // selection starts at 2 with length 14 - 2 - 10 = 2.
            if (inicio >= 0 && fin > inicio) {
                texto.remove(fin, kSelEnd.size());
                texto.remove(inicio, kSelStart.size());
                m_seleccionInicio = int(inicio);
                m_seleccionLargo = int(fin - inicio - kSelStart.size());
            } else {
                // As an edit given the focus: the whole answer selected, so that what is typed
                // replaces it.
                m_seleccionInicio = 0;
                m_seleccionLargo = int(texto.size());
            }
            EditRespuesta->setText(texto);
        }
        foco = EditRespuesta;
    } else {
        // A kind of its own: the text alone.
        PanelControl->hide();
    }
    // Translation goes first because it can change the text's length, and with it the letter size
    // that fits.
    Traducir();
    AjustarLetraTexto();
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    // 2. The size the contents take, then the place.
    adjustSize();
    // Needs the size adjustSize has just set, as it centres by width() and height().
    Centrar();
    if (tipo == QLatin1String("P") && KeyPadEnPantalla() == QLatin1String("SI"))
        ActivarKeyPad(*this, QStringLiteral("Posicion=Derecha"));
}

void TfGENEMENS::Traducir()
{
    using namespace mensaje_general;
    if (Servicios().IdiomaAplicacion.isEmpty())
        return;
    setWindowTitle(traducido(windowTitle()));
    TextoMensaje->setText(traducido(TextoMensaje->text()));
    for (QPushButton *b : {pbSI, pbAceptar, pbNO})
        b->setText(traducido(b->text()));
}

// Finds the largest letter, from 18 points down to 10 one point at a time, at which the wrapped
// text fits the maximum height. It restarts from 18 each time because the label still has the size
// the previous message needed.
void TfGENEMENS::AjustarLetraTexto()
{
    using namespace mensaje_general;
    QFont letra = TextoMensaje->font();
    letra.setPointSize(kPuntosTexto);
    TextoMensaje->setFont(letra);
    // The box less its two side margins, the picture and the gap beside it: at 96 DPI, 640 - 32 -
    // 64 - 16 = 528. The picture's room is taken off even for a kind that shows none.
    int ancho = ScaleValue(kAnchoCaja) - ScaleValue(32) - ScaleValue(kLadoImagen) - ScaleValue(16);
    while (letra.pointSize() > kPuntosMinimosTexto &&
           TextoMensaje->heightForWidth(ancho) > ScaleValue(kAltoMaximoTexto)) {
        letra.setPointSize(letra.pointSize() - 1);
        TextoMensaje->setFont(letra);
    }
}

// Centres the box on the visible main form, or on the primary screen's free area when there is
// none. For a form starting at x = 100 and 1280 wide, a box 640 wide goes to 100 + (1280 - 640) /
// 2 = 420.
void TfGENEMENS::Centrar()
{
    QWidget *principal = FormularioPrincipal();
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    if (principal && principal->isVisible() && principal != this) {
        const QRect marco = principal->frameGeometry();
        int x = marco.left() + (marco.width() - width()) / 2;
        const int y = marco.top() + (marco.height() - height()) / 2;
        // The sideways shift applies only once the main form has been activated, and never to the
        // placing on the screen.
        if (servicios && servicios->MainFormActivated)
            x += Servicios().DesplazamientoLateral;
        move(x, y);
        return;
    }
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    const QRect s = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1280, 720);
    move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
}

void TfGENEMENS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The selection asked for by the starting answer, once the edit has its focus.
    if (m_seleccionInicio >= 0 && PanelRespuesta->isVisible())
        EditRespuesta->setSelection(m_seleccionInicio, m_seleccionLargo);
}

// QDialog::done hides the box, so this runs for a button, a key or the close button alike, and
// before exec returns to Mostrar.
void TfGENEMENS::hideEvent(QHideEvent *event)
{
    FormHide();
    QDialog::hideEvent(event);
}

// Takes the typed text whatever the result was; MensajeGeneral discards it unless the prompt was
// accepted.
void TfGENEMENS::FormHide()
{
    if (MensajeTipo == QLatin1String("P"))
        MensajeRespuesta = EditRespuesta->text();
    if (m_cursorCambiado) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorCambiado = false;
    }
}

void TfGENEMENS::keyPressEvent(QKeyEvent *event)
{
    // S and N answer a question (the buttons' mnemonics also take Alt+S and Alt+N).
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (MensajeTipo == QLatin1String("C") &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        if (event->key() == Qt::Key_S) {
            done(SI);
            return;
        }
        if (event->key() == Qt::Key_N) {
            done(NO);
            return;
        }
    }
    // QDialog gives Enter and Esc their meaning: Enter clicks the default button and Esc rejects
    // the box.
    QDialog::keyPressEvent(event);
}

TfGENEMENS &fGENEMENS()
{
    QPointer<TfGENEMENS> &caja = mensaje_general::instancia();
    if (!caja)
        caja = new TfGENEMENS(&plat::Component::Application()); // the application owns it
    return *caja;
}

// Unlike fGENEMENS(), never creates the box: it returns null while there is none.
TfGENEMENS *fGENEMENSCreado()
{
    return mensaje_general::instancia();
}

// Shows a message and waits for it. Respuesta goes in as a prompt's starting text and comes out as
// "SI" or "NO" for a confirmation, or as the typed text for a prompt; for other kinds it is left
// as it was. The returned code tells more: a confirmation closed with Esc gives "NO" in Respuesta
// but does not return the NO button's code.
int MensajeGeneral(const QString &Tipo, const QString &Texto, QString &Respuesta,
                   const QString &ValorDefecto, const QString &Titulo)
{
    TfGENEMENS &caja = fGENEMENS();
    int resultado = TfGENEMENS::Cancelado;
    // The keypad a form was using (the Terminal's) goes back to it after a prompt.
    QString opcionesTeclado;
    // Noted before showing, because a prompt may take the keypad for itself. The QPointer matters
    // as the form could be destroyed while the box waits.
    const QPointer<QWidget> formularioTeclado = FormularioKeyPadActual(&opcionesTeclado);
    if (caja.isVisible()) {
        // A message raised while the box is up (a timer's, a nested failure's) is not shown
        // over it: its answer is the box's present result.
        resultado = caja.result();
    } else {
        // Set only when the box is free; a nested call must not overwrite the request still on
        // screen.
        caja.MensajeTipo = Tipo;
        caja.MensajeTexto = Texto;
        caja.MensajeRespuesta = Respuesta;
        caja.MensajeValorDefecto = ValorDefecto;
        caja.MensajeTitulo = Titulo;
        resultado = caja.Mostrar();
    }
    if (Tipo == QLatin1String("C")) {
        Respuesta = resultado == TfGENEMENS::SI ? QStringLiteral("SI") : QStringLiteral("NO");
    } else if (Tipo == QLatin1String("P")) {
        // A cancelled prompt and an accepted empty one both give an empty text; only the returned
        // code tells them apart.
        Respuesta = resultado == TfGENEMENS::Aceptado ? caja.MensajeRespuesta : QString();
        // A nested call gets here with the box still up and must leave the keypad to the prompt
        // that is using it.
        if (!caja.isVisible() && KeyPadEnPantalla() == QLatin1String("SI")) {
            // A prompt answered before the keypad's timer fired does not open it afterwards.
            DesactivarKeyPad();
            // The keypad is given back only to a form that still exists and is visible, and not to
            // the box itself, which has just closed.
            if (formularioTeclado && formularioTeclado != &caja && formularioTeclado->isVisible())
                ActivarKeyPad(*formularioTeclado, opcionesTeclado);
        }
    }
    return resultado;
}
