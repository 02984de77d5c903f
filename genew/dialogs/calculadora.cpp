/*
 * A calculator run as a modal dialog that returns the number left on its display. Clicks arrive
 * through pulsarAnimado, keystrokes through keyPressEvent and FormKeyPress; both end in
 * PanelClick, apart from backspace, which edits the display directly. The state is three texts:
 * the display, the first operand in DisplayCaptionAnt and the pending operation in FuncionActual.
 */
#include "calculadora.h"

#include "common/escala_pantalla.h"
#include "common/rutinas_sistema.h"
#include "dialogos_generales.h"
#include "services/marco_formularios.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "forms/controls.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace calculadora {

bool esOperacion(const QString &Funcion)
{
    return Funcion == QLatin1String("Sumar") || Funcion == QLatin1String("Restar") ||
           Funcion == QLatin1String("Multiplicar") || Funcion == QLatin1String("Dividir");
}

// Keeps at most two decimals, and later steps read this text back: 1 / 3 shows 0.33, and times 3
// then gives 0.99. A starting value of 3.14159 left untouched likewise returns as 3.14.
QString formatear(double valor)
{
    return plat::regional::formatFloat(QStringLiteral("0.##"), valor);
}

bool leer(const QString &texto, double &valor)
{
    return plat::regional::tryStrToFloat(texto, valor);
}

struct Tecla
{
    // Names the button, as "fn" plus this text, and is also what PanelClick receives, so it must
    // match the names compared there.
    const char *funcion;
    const char *caption;
    int columna; // 1..5
    int fila;    // 1..4
};

constexpr Tecla kTeclas[] = {
    {"Apagar", "Off", 1, 1},
    {"PonerACero", "C", 1, 4},
    {"7", "7", 2, 1},
    {"8", "8", 3, 1},
    {"9", "9", 4, 1},
    {"4", "4", 2, 2},
    {"5", "5", 3, 2},
    {"6", "6", 4, 2},
    {"1", "1", 2, 3},
    {"2", "2", 3, 3},
    {"3", "3", 4, 3},
    {"0", "0", 2, 4},
    {"PuntoDecimal", ",", 3, 4},
    {"Igual", "=", 4, 4},
    {"Sumar", "+", 5, 1},
    {"Restar", "-", 5, 2},
    {"Multiplicar", "x", 5, 3},
    {"Dividir", "/", 5, 4},
};

// One form serves successive calls; the QPointer turns null if the form is deleted, and
// Calculadora then makes another.
QPointer<TfGENECALC> s_calculadora;

} // namespace calculadora

TfGENECALC::TfGENECALC(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENECALC"));
    setWindowTitle(QStringLiteral("Calculadora"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *capa = new QGridLayout(this);
    capa->setContentsMargins(ScaleValue(5), ScaleValue(6), ScaleValue(5), ScaleValue(6));
    capa->setSpacing(0);
    PanelDisplay = new plat::Panel(this, this, QStringLiteral("PanelDisplay"));
    PanelDisplay->SetBevelOuter(plat::Bevel::Lowered);
    auto *capaDisplay = new QHBoxLayout(PanelDisplay);
    capaDisplay->setContentsMargins(4, 2, 4, 2);
    Display = new QLabel(QStringLiteral("0"), PanelDisplay);
    Display->setObjectName(QStringLiteral("Display"));
    Display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    capaDisplay->addWidget(Display);
    capa->addWidget(PanelDisplay, 0, 0, 1, 6);
    capa->setColumnMinimumWidth(1, ScaleValue(11)); // column 1 stands apart at the left

    for (const calculadora::Tecla &tecla : calculadora::kTeclas) {
        const QString funcion = QString::fromLatin1(tecla.funcion);
        auto *boton = new plat::SpeedButton(this, this, QStringLiteral("fn") + funcion);
        boton->setText(QString::fromLatin1(tecla.caption));
        boton->setFixedSize(ScaleValue(25), ScaleValue(25));
        // Clicking a button leaves the focus where it was, so typed keys keep reaching the
        // dialog's keyPressEvent.
        boton->setFocusPolicy(Qt::NoFocus);
        boton->setProperty("Tag", 1);
        boton->SetOnClick([this, funcion](QWidget &) { pulsarAnimado(funcion); });
        // Key column 1 goes to grid column 0, which leaves grid column 1 as the gap; columns 2 to
        // 5 keep their number.
        const int columna = tecla.columna == 1 ? 0 : tecla.columna;
        capa->addWidget(boton, tecla.fila, columna);
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
    adjustSize();
}

void TfGENECALC::MostrarValor(double Valor)
{
    Display->setText(calculadora::formatear(Valor));
}

void TfGENECALC::pulsarAnimado(const QString &Funcion)
{
    if (auto *boton = findChild<plat::SpeedButton *>(QStringLiteral("fn") + Funcion)) {
        boton->setDown(true);
        // Draws the pressed look at once, before the wait, instead of leaving it to a later paint
        // event.
        boton->repaint();
        Esperar(75);
        boton->setDown(false);
    }
    PanelClick(Funcion);
}

// Applies one key to the state, strictly left to right without precedence. For 2 + 3 x 4 =, Sumar
// becomes pending; 3 moves the 2 to DisplayCaptionAnt; Multiplicar first works out 5 and becomes
// pending; 4 moves the 5 aside; Igual shows 20.
void TfGENECALC::PanelClick(const QString &Funcion)
{
    QString n = Funcion;
    if (n == QLatin1String("Apagar")) {
        close();
        return;
    }
    if (n == QLatin1String("PonerACero")) {
        FuncionActual.clear();
        DisplayCaptionAnt.clear();
        Display->setText(QStringLiteral("0"));
        return;
    }
    if (Display->text() == QLatin1String("Error"))
        Display->setText(QStringLiteral("0"));
    // A second operation closes the first: with Sumar pending, Multiplicar becomes
    // "IgualMultiplicar" and is handled by the Igual branch below.
    if (calculadora::esOperacion(n) && calculadora::esOperacion(FuncionActual))
        n = QStringLiteral("Igual") + n;
    if (n == QLatin1String("PuntoDecimal")) {
        if (!Display->text().contains(u','))
            Display->setText(Display->text() + u',');
        return;
    }
    if (calculadora::esOperacion(n)) {
        FuncionActual = n;
        return;
    }
    if (n.startsWith(QLatin1String("Igual"))) {
        // Nothing is pending after a finished result, so pressing = again does not repeat the
        // operation.
        if (!calculadora::esOperacion(FuncionActual))
            return;
        double a = 0;
        double b = 0;
        const bool legibles =
            calculadora::leer(DisplayCaptionAnt, a) && calculadora::leer(Display->text(), b);
        if (!legibles || (FuncionActual == QLatin1String("Dividir") && b == 0)) {
            Display->setText(QStringLiteral("Error"));
            FuncionActual.clear();
            DisplayCaptionAnt.clear();
            return;
        }
        double resultado = 0;
        if (FuncionActual == QLatin1String("Sumar"))
            resultado = a + b;
        else if (FuncionActual == QLatin1String("Restar"))
            resultado = a - b;
        else if (FuncionActual == QLatin1String("Multiplicar"))
            resultado = a * b;
        else
            resultado = a / b;
        MostrarValor(resultado);
        DisplayCaptionAnt.clear();
        // Cutting five characters removes "Igual", so "IgualRestar" leaves Restar pending. A plain
        // "Igual" stays as the mark of a finished result, which the next digit replaces.
        FuncionActual = n == QLatin1String("Igual") ? n : n.mid(5);
        return;
    }
    // A digit.
    if (FuncionActual.isEmpty()) {
        // Still the first number: the digit replaces a lone 0, else it is appended, even to the
        // starting value, so 12 and then 5 gives 125.
        Display->setText(Display->text() == QLatin1String("0") ? n : Display->text() + n);
    } else if (FuncionActual == QLatin1String("Igual")) {
        DisplayCaptionAnt.clear();
        FuncionActual.clear();
        Display->setText(n);
    } else if (DisplayCaptionAnt.isEmpty()) {
        // First digit of the second operand: the number shown is saved as the first operand and
        // the display starts over.
        DisplayCaptionAnt = Display->text();
        Display->setText(n);
    } else {
        Display->setText(Display->text() + n);
    }
}

void TfGENECALC::FormKeyPress(QChar Key)
{
    if (Key == u'\b') {
        QString texto = Display->text();
        // Counts as 0, so one backspace turns the error into 0, just as deleting the last
        // remaining digit does.
        if (texto == QLatin1String("Error"))
            texto = QStringLiteral("0");
        texto.chop(1);
        Display->setText(texto.isEmpty() ? QStringLiteral("0") : texto);
        return;
    }
    // isDigit also accepts digits of other scripts; the limit leaves only 0 to 9.
    if (Key.isDigit() && Key.unicode() < 128) {
        PanelClick(QString(Key));
        return;
    }
    switch (Key.unicode()) {
    case u'O':
    case u'o':
    case 27:
        PanelClick(QStringLiteral("Apagar"));
        break;
    case u'C':
    case u'c':
        PanelClick(QStringLiteral("PonerACero"));
        break;
    case u',':
    case u'.':
        PanelClick(QStringLiteral("PuntoDecimal"));
        break;
    case u'=':
    case u'\r':
        PanelClick(QStringLiteral("Igual"));
        break;
    case u'+':
        PanelClick(QStringLiteral("Sumar"));
        break;
    case u'-':
        PanelClick(QStringLiteral("Restar"));
        break;
    case u'*':
    case u'x':
    case u'X':
        PanelClick(QStringLiteral("Multiplicar"));
        break;
    case u'/':
        PanelClick(QStringLiteral("Dividir"));
        break;
    default:
        break;
    }
}

// Maps Escape, Enter and backspace by key code and other keys by their first character; a key
// without text, such as Shift, does nothing. The event is accepted without calling QDialog, so its
// own handling of Escape and Enter does not run.
void TfGENECALC::keyPressEvent(QKeyEvent *event)
{
    QChar tecla;
    switch (event->key()) {
    case Qt::Key_Escape:
        tecla = QChar(27);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        tecla = u'\r';
        break;
    case Qt::Key_Backspace:
        tecla = u'\b';
        break;
    default:
        if (!event->text().isEmpty())
            tecla = event->text().at(0);
        break;
    }
    if (!tecla.isNull())
        plat::guarded([&] { FormKeyPress(tecla); });
    event->accept();
}

// The display is the result however the dialog was closed, Off and Escape included; text that
// cannot be read as a number, such as "Error", gives 0.
void TfGENECALC::FormClose()
{
    double valor = 0;
    Resultado = calculadora::leer(Display->text(), valor) ? valor : 0;
}

double Calculadora(double ValorPorDefecto)
{
    if (!calculadora::s_calculadora)
        calculadora::s_calculadora = new TfGENECALC(&plat::Component::Application());
    TfGENECALC &calc = *calculadora::s_calculadora;
    calc.MostrarValor(ValorPorDefecto);
    CentrarEnFormularioPrincipal(calc);
    plat::presenter().execModal(calc);
    calc.FormClose();
    return calc.Resultado;
}
