#include "teclado_pantalla.h"

#include "common/servicios_aplicacion.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "services/servicios_estandar.h"

#include "base/exception_guard.h"
#include "base/regional.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace teclado_pantalla {

struct Estado
{
    QString keyPadEnPantalla = QStringLiteral("NO");
    QPointer<QWidget> formulario;
    QString opciones;
    QPointer<TfGENEKPAD> teclado;
    QPointer<QTimer> timer;
};

Estado &estado()
{
    static Estado e;
    return e;
}

struct Tecla
{
    const char *nombre;
    const char *caption;
    int columna; // 0..3
    int fila;    // 0..4
    int ancho;   // in keys
    int alto;
    const char *color;
    int altoLetra;
};

constexpr Tecla kTeclas[] = {
    {"btBorrar", "Supr", 0, 0, 1, 1, "#B00B06", 17}, // dark red
    {"btEntre", "/", 1, 0, 1, 1, "teal", 19},
    {"btPor", "*", 2, 0, 1, 1, "teal", 19},
    {"btMenos", "-", 3, 0, 1, 1, "teal", 19},
    {"bt7", "7", 0, 1, 1, 1, "navy", 19},
    {"bt8", "8", 1, 1, 1, 1, "navy", 19},
    {"bt9", "9", 2, 1, 1, 1, "navy", 19},
    {"btMas", "+", 3, 1, 1, 2, "teal", 19},
    {"bt4", "4", 0, 2, 1, 1, "navy", 19},
    {"bt5", "5", 1, 2, 1, 1, "navy", 19},
    {"bt6", "6", 2, 2, 1, 1, "navy", 19},
    {"bt1", "1", 0, 3, 1, 1, "navy", 19},
    {"bt2", "2", 1, 3, 1, 1, "navy", 19},
    {"bt3", "3", 2, 3, 1, 1, "navy", 19},
    {"btIntro", "Intro", 3, 3, 1, 2, "black", 17},
    {"bt0", "0", 0, 4, 2, 1, "navy", 19},
    {"btComa", ",", 2, 4, 1, 1, "navy", 19},
};

// The next control of Formulario after Control in tab order that takes the focus by Tab
// (wrapping); Control itself when there is none.
QWidget *siguienteControl(QWidget &Formulario, QWidget &Control)
{
    QWidget *w = Control.nextInFocusChain();
    while (w && w != &Control) {
        if (Formulario.isAncestorOf(w) && w->isVisibleTo(&Formulario) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return w;
        w = w->nextInFocusChain();
    }
    return &Control;
}

void teclaEnEdit(TfGENEKPAD &teclado, QLineEdit &edit, const QString &caption)
{
    if (caption == QLatin1String("Intro")) {
        // Return goes to the edit as the keyboard's would: a dialog takes it as its default
        // button (a prompt is answered), a form's standard keys move on. When nothing took it,
        // the focus moves to the next control.
        QPointer<QLineEdit> control(&edit);
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&edit, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        if (control)
            QApplication::sendEvent(control, &soltada);
        if (control && teclado.ParentForm && control->isVisible() &&
            teclado.ParentForm->focusWidget() == control) {
            siguienteControl(*teclado.ParentForm, *control)->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    if (caption == QLatin1String("Supr")) {
        QString texto = edit.text();
        if (edit.selectedText() == texto)
            texto.clear();
        else
            texto.chop(1);
        edit.setText(texto);
    } else {
        // The comma key types the regional decimal separator. A key replaces a selected text
        // (a prompt's proposal is shown selected), as the keyboard's keys do; otherwise it is
        // added at the end.
        const QString tecla =
            caption == QLatin1String(",") ? QString(plat::regional::kDecimalSeparator) : caption;
        if (edit.hasSelectedText())
            edit.insert(tecla);
        else
            edit.setText(edit.text() + tecla);
    }
    edit.deselect();
    edit.setCursorPosition(int(edit.text().size()));
}

void teclaEnRejilla(TfGENEKPAD &teclado, TOKTDBGrid &rejilla, const QString &caption)
{
    plat::DataSet *ds = rejilla.DataSet();
    if (!ds || !ds->Active())
        return;
    const QModelIndex actual = rejilla.currentIndex();
    const ColumnaRejilla *columna = rejilla.Modelo().Columna(actual.column());
    plat::Field *campo = columna ? columna->Field() : nullptr;
    if (caption == QLatin1String("Intro")) {
        const int columnas = rejilla.model()->columnCount();
        if (actual.column() < columnas - 1) {
            rejilla.setCurrentIndex(rejilla.model()->index(actual.row(), actual.column() + 1));
        } else {
            switch (ds->State()) {
            case plat::DataSetState::Insert:
                ds->Post();
                ds->Append();
                break;
            default:
                if (ds->State() == plat::DataSetState::Edit)
                    ds->Post();
                ds->Next();
                if (ds->Eof())
                    ds->Append();
                break;
            }
            const QModelIndex nueva = rejilla.currentIndex();
            rejilla.setCurrentIndex(rejilla.model()->index(nueva.row() < 0 ? 0 : nueva.row(), 0));
        }
        teclado.ComaPendiente.clear();
        teclado.OlvidarCelda();
        return;
    }
    if (caption == QLatin1String(",")) {
        // A numeric field cannot hold a trailing comma: it waits for the next digit.
        teclado.ComaPendiente = QStringLiteral(",");
        return;
    }
    if (!campo)
        return;
    // The first key in a cell replaces what it holds (a proposed value, as a prompt shows it
    // selected); the next ones add to what the keypad typed there.
    const bool nueva = !teclado.EsCeldaTecleada(rejilla, actual);
    QString texto = nueva ? QString() : campo->AsString();
    if (caption == QLatin1String("Supr"))
        texto.chop(1);
    else
        texto += teclado.ComaPendiente + caption;
    teclado.ComaPendiente.clear();
    // A key that would give a text the field cannot hold (too long, not a number for a numeric
    // field) is not taken.
    if (!TextoAdmitidoPorCampo(*campo, texto))
        return;
    // The keypad writes each key into the field: a numeric field cannot hold a sign alone.
    const bool numerico = campo->DataType() != plat::FieldType::String &&
                          campo->DataType() != plat::FieldType::WideString &&
                          campo->DataType() != plat::FieldType::Memo;
    if (numerico && texto == u'-')
        return;
    ds->Edit();
    campo->SetAsString(texto);
    teclado.RecordarCelda(rejilla, actual);
}

// The grid that Control belongs to (itself, or the grid whose cell editor it is), or nullptr.
TOKTDBGrid *rejillaDe(QWidget *Control)
{
    for (QWidget *w = Control; w; w = w->parentWidget()) {
        if (auto *rejilla = qobject_cast<TOKTDBGrid *>(w))
            return rejilla;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void devolverFoco(QWidget &Formulario)
{
    Formulario.activateWindow();
    if (QWidget *control = Formulario.focusWidget())
        control->setFocus(Qt::OtherFocusReason);
}

// Moves a window so that its frame's top-left corner stands at Destino. Some platforms place a
// window moved by move() with its frame off by the frame's width: the error is measured and
// taken back.
void moverMarco(QWidget &Ventana, const QPoint &Destino)
{
    Ventana.move(Destino);
    const QPoint error = Ventana.frameGeometry().topLeft() - Destino;
    if (!error.isNull())
        Ventana.move(Destino - error);
}

// Places the form and the keypad as the options ask (see ActivarKeyPad), frames included, so
// that the keypad never covers the form.
void colocar(QWidget &P, QWidget &K, const QString &Opciones)
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    const QRect s = pantalla ? pantalla->geometry() : QRect(0, 0, 1024, 768);
    const QSize p = P.frameGeometry().size();
    const QSize k = K.frameGeometry().size();
    if (Opciones.contains(QLatin1String("Posicion=Derecha"))) {
        moverMarco(P, QPoint((s.width() - p.width() - k.width() - 4) / 2, P.frameGeometry().y()));
        const QRect f = P.frameGeometry();
        moverMarco(K, QPoint(f.right() + 1 + 4, f.top() - (k.height() - p.height()) / 2));
    } else if (Opciones.contains(QLatin1String("Posicion=Arriba"))) {
        moverMarco(P, QPoint(P.frameGeometry().x(),
                             (s.height() - (p.height() + k.height()) - 4) / 2 + k.height()));
        const QRect f = P.frameGeometry();
        moverMarco(K, QPoint(f.left() - (k.width() - p.width()) / 2, f.top() - k.height() - 4));
    } else if (Opciones.contains(QLatin1String("Posicion=Abajo"))) {
        moverMarco(P,
                   QPoint(P.frameGeometry().x(), (s.height() - p.height() - k.height() - 4) / 2));
        const QRect f = P.frameGeometry();
        moverMarco(K, QPoint(f.left() - (k.width() - p.width()) / 2, f.bottom() + 1 + 4));
    } else {
        moverMarco(K, QPoint(s.left() + (s.width() - k.width()) / 2,
                             s.top() + (s.height() - k.height()) / 2));
    }
}

} // namespace teclado_pantalla

TfGENEKPAD::TfGENEKPAD(plat::Component *owner)
    : plat::Form(owner)
{
    SetName(QStringLiteral("fGENEKPAD"));
    SetCaption(QStringLiteral("Teclado Numérico"));
    // A tool window that never becomes the active window: the parent form keeps the focus.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetOnClose([](plat::Form &, plat::CloseAction &Action) { Action = plat::CloseAction::Free; });

    Panel1 = new plat::Panel(this, this, QStringLiteral("Panel1"));
    Panel1->SetBevelOuter(plat::Bevel::None);
    Panel1->setGeometry(0, 0, 207, 260);
    for (const teclado_pantalla::Tecla &t : teclado_pantalla::kTeclas) {
        auto *tecla = new plat::SpeedButton(this, Panel1, QString::fromLatin1(t.nombre));
        const QString caption = QString::fromLatin1(t.caption);
        tecla->setText(caption);
        tecla->setFocusPolicy(Qt::NoFocus);
        tecla->setGeometry(4 + 50 * t.columna, 4 + 50 * t.fila, 50 * t.ancho, 50 * t.alto);
        QFont fuente(QStringLiteral("MS Reference Sans Serif"));
        fuente.setBold(true);
        fuente.setPixelSize(t.altoLetra);
        tecla->setFont(fuente);
        tecla->setStyleSheet(QStringLiteral("QToolButton { background-color: #87CEEB; color: ") +
                             QString::fromLatin1(t.color) + QStringLiteral("; }"));
        tecla->SetOnClick([this, caption](QWidget &) { BotonClick(caption); });
    }
    setFixedSize(207, 260);
    if (ServiciosAplicacion *servicios = ServiciosInstalados()) {
        servicios->AbrirTablasForm(*this);
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Design,NoSizeable"));
    }
    // The form's configuration may scale the keys: the window takes their size, margin included.
    const QRect teclas = Panel1->childrenRect();
    const QSize tamano(teclas.right() + 1 + teclas.left(), teclas.bottom() + 1 + teclas.top());
    Panel1->setGeometry(QRect(QPoint(0, 0), tamano));
    setFixedSize(tamano);
}

plat::SpeedButton *TfGENEKPAD::Tecla(const QString &Caption) const
{
    const QList<plat::SpeedButton *> teclas = Panel1->findChildren<plat::SpeedButton *>();
    for (plat::SpeedButton *tecla : teclas) {
        if (tecla->text() == Caption)
            return tecla;
    }
    return nullptr;
}

bool TfGENEKPAD::EsCeldaTecleada(const TOKTDBGrid &Rejilla, const QModelIndex &Celda) const
{
    return m_rejillaTecleada == &Rejilla && m_filaTecleada == Celda.row() &&
           m_columnaTecleada == Celda.column() && Celda.isValid();
}

void TfGENEKPAD::RecordarCelda(TOKTDBGrid &Rejilla, const QModelIndex &Celda)
{
    m_rejillaTecleada = &Rejilla;
    m_filaTecleada = Celda.row();
    m_columnaTecleada = Celda.column();
}

void TfGENEKPAD::OlvidarCelda()
{
    m_rejillaTecleada = nullptr;
    m_filaTecleada = -1;
    m_columnaTecleada = -1;
}

void TfGENEKPAD::BotonClick(const QString &Caption)
{
    if (!ParentForm)
        return;
    QWidget *activo = ParentForm->focusWidget();
    if (TOKTDBGrid *rejilla = teclado_pantalla::rejillaDe(activo)) {
        teclado_pantalla::teclaEnRejilla(*this, *rejilla, Caption);
    } else if (auto *edit = qobject_cast<QLineEdit *>(activo)) {
        teclado_pantalla::teclaEnEdit(*this, *edit, Caption);
        if (Caption == QLatin1String("Intro"))
            return;
    }
    teclado_pantalla::devolverFoco(*ParentForm);
}

QString &KeyPadEnPantalla()
{
    return teclado_pantalla::estado().keyPadEnPantalla;
}

TfGENEKPAD *fGENEKPAD()
{
    return teclado_pantalla::estado().teclado;
}

QTimer &TimerKeyPad()
{
    teclado_pantalla::Estado &e = teclado_pantalla::estado();
    if (!e.timer) {
        e.timer = new QTimer(qApp);
        e.timer->setObjectName(QStringLiteral("TimerKeyPad"));
        e.timer->setInterval(100);
        e.timer->setSingleShot(true);
        QObject::connect(e.timer, &QTimer::timeout, e.timer,
                         [] { plat::guarded([] { TimerKeyPadTimer(); }); });
    }
    return *e.timer;
}

void ActivarKeyPad(QWidget &ParentForm, const QString &Opciones)
{
    teclado_pantalla::Estado &e = teclado_pantalla::estado();
    e.formulario = &ParentForm;
    e.opciones = Opciones;
    TimerKeyPad().start();
}

QWidget *FormularioKeyPadActual(QString *Opciones)
{
    teclado_pantalla::Estado &e = teclado_pantalla::estado();
    if (!e.teclado || !e.teclado->isVisible())
        return nullptr;
    if (Opciones)
        *Opciones = e.teclado->property("OpcionesKeyPad").toString();
    return e.teclado->ParentForm;
}

void TimerKeyPadTimer()
{
    teclado_pantalla::Estado &e = teclado_pantalla::estado();
    TimerKeyPad().stop();
    // A form closed before the tick (a prompt answered at once) gets no keypad.
    if (e.keyPadEnPantalla == QLatin1String("NO") || !e.formulario || !e.formulario->isVisible())
        return;
    // One keypad for the process: a tick while one exists moves it to the new parent form.
    if (!e.teclado)
        e.teclado = new TfGENEKPAD(&plat::Component::Application());
    TfGENEKPAD &teclado = *e.teclado;
    // A modal form (the message box's prompt) blocks every window but its own: the keypad is
    // then a window of that form, so that its keys still take the taps. Over any other form it
    // is a window of its own.
    QWidget *ventana = e.formulario->window();
    QWidget *padre = ventana->isModal() ? ventana : nullptr;
    if (teclado.parentWidget() != padre)
        teclado.setParent(padre, teclado.windowFlags());
    teclado.ParentForm = e.formulario;
    teclado.setProperty("OpcionesKeyPad", e.opciones);
    teclado.ComaPendiente.clear();
    // Placed once shown: a window not yet shown has no frame, and would be placed by its
    // inside, its frame then reaching over the form.
    teclado.show();
    teclado_pantalla::colocar(*e.formulario, teclado, e.opciones);
    teclado_pantalla::devolverFoco(*e.formulario);
}

void DesactivarKeyPad()
{
    TimerKeyPad().stop();
    teclado_pantalla::Estado &e = teclado_pantalla::estado();
    if (!e.teclado || !e.teclado->isVisible())
        return;
    delete e.teclado.data();
}

bool TextoAdmitidoPorCampo(const plat::Field &Campo, const QString &Texto)
{
    switch (Campo.DataType()) {
    case plat::FieldType::String:
    case plat::FieldType::WideString:
        return Campo.Size() <= 0 || Texto.size() <= Campo.Size();
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::LargeInt:
    case plat::FieldType::AutoInc: {
        // Digits after an optional sign, within the type's range once there is a digit.
        static const QRegularExpression entero(QStringLiteral("^-?[0-9]*$"));
        if (!entero.match(Texto).hasMatch())
            return false;
        if (Texto.isEmpty() || Texto == u'-')
            return true;
        bool correcto = false;
        const qlonglong valor = Texto.toLongLong(&correcto);
        if (!correcto)
            return false;
        if (Campo.DataType() == plat::FieldType::SmallInt)
            return valor >= -32768 && valor <= 32767;
        if (Campo.DataType() == plat::FieldType::LargeInt)
            return true;
        return valor >= std::numeric_limits<qint32>::min() &&
               valor <= std::numeric_limits<qint32>::max();
    }
    case plat::FieldType::Float: {
        // Digits with one decimal separator (the comma, or a point read as it).
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]*([,.][0-9]*)?$"));
        return decimal.match(Texto).hasMatch();
    }
    default:
        return true;
    }
}
