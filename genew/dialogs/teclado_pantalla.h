#pragma once

#include "forms/form.h"

#include <QPointer>
#include <QString>

class QModelIndex;
class QTimer;
class TOKTDBGrid;
namespace plat {
class Field;
class Panel;
class SpeedButton;
} // namespace plat

// "Teclado Numérico": the on-screen keypad for touch screens. A small window of seventeen keys
// that types into the focused control of another form (its parent form): a single-line edit or
// a data grid. It never takes the focus: its window does not accept it, its keys take none, and
// after a key the focus goes back to the parent form's control.
//
// One keypad at most exists in the process (fGENEKPAD): ActivarKeyPad asks for it, the timer's
// tick shows it (a tick while one exists reuses it for the new parent form), DesactivarKeyPad or
// closing its window frees it.
class TfGENEKPAD : public plat::Form
{
    Q_OBJECT

public:
    explicit TfGENEKPAD(plat::Component *owner);

    // The form whose focused control receives the keys.
    QPointer<QWidget> ParentForm;
    // "," while a decimal comma typed into a grid waits for the next digit, else empty.
    QString ComaPendiente;

    plat::Panel *Panel1 = nullptr;

    // A key of the keypad by its caption ("7", ",", "+", "Supr", "Intro" ...).
    void BotonClick(const QString &Caption);
    // The key button of a caption, or nullptr.
    plat::SpeedButton *Tecla(const QString &Caption) const;

    // The grid cell the keypad typed into last: a key in any other cell starts from an empty
    // text, so that the first key replaces a value the cell was given (its default, or what it
    // held), as a prompt's proposed value is replaced. Intro, which leaves the cell, forgets it.
    bool EsCeldaTecleada(const TOKTDBGrid &Rejilla, const QModelIndex &Celda) const;
    void RecordarCelda(TOKTDBGrid &Rejilla, const QModelIndex &Celda);
    void OlvidarCelda();

private:
    QPointer<TOKTDBGrid> m_rejillaTecleada;
    int m_filaTecleada = -1;
    int m_columnaTecleada = -1;
};

// The process-wide switch of the keypad ("NO" at start; the Terminal sets it from its
// attendance parameters). Callers test it for "SI"; the timer refuses to show the keypad only
// when it is exactly "NO".
QString &KeyPadEnPantalla();
// The keypad shown now, or nullptr.
TfGENEKPAD *fGENEKPAD();
// The one-shot timer (100 ms) that shows the keypad once the caller's own form is shown.
QTimer &TimerKeyPad();

// Asks for the keypad beside ParentForm: the form and the options are kept and the timer
// started. Opciones: "Posicion=Derecha", "Posicion=Arriba" or "Posicion=Abajo" (the first found,
// in that order) place the pair centred on the screen with the keypad at that side; anything
// else centres the keypad on the screen and leaves the form where it is.
void ActivarKeyPad(QWidget &ParentForm, const QString &Opciones);
// The timer's tick: stops the timer; unless KeyPadEnPantalla is "NO", shows the keypad (the one
// that exists, else a new one) for the kept form, places both and gives the focus back to the
// form.
void TimerKeyPadTimer();
// Frees the keypad when one exists and is visible; a keypad asked for and not shown yet is no
// longer wanted either (the timer stops).
void DesactivarKeyPad();
// Whether a field can hold Texto as typed so far: a text field no longer than its size, a whole
// number field digits after an optional minus within its range, a decimal field digits with one
// decimal separator; other fields take any text. An empty text is always held.
bool TextoAdmitidoPorCampo(const plat::Field &Campo, const QString &Texto);
// The form that the keypad shown now types into, and the options it was asked for with (when
// Opciones is given); nullptr when no keypad is shown.
QWidget *FormularioKeyPadActual(QString *Opciones = nullptr);
