#pragma once

#include "base/component.h"

#include <QDialog>
#include <QString>

class QLabel;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// "Calculadora": the pocket calculator whose result goes back into a numeric field. Made once
// for the run and kept: an operation left pending at "Off" is still pending at the next call,
// since only the display is set on opening.
//
// Keys are buttons named "fn" followed by their function ("fn7", "fnSumar", "fnPuntoDecimal",
// "fnIgual", "fnPonerACero", "fnApagar"). The display reads and writes numbers the Spanish way
// ("2,5"), formatted "0.##".
class TfGENECALC : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENECALC(plat::Component *owner, QWidget *parent = nullptr);

    // The pending function: empty, "Sumar", "Restar", "Multiplicar", "Dividir" or "Igual" (a
    // result is shown).
    QString FuncionActual;
    // The first operand as it was shown; empty when none is held.
    QString DisplayCaptionAnt;
    // The value handed back when the calculator closes.
    double Resultado = 0;

    plat::Panel *PanelDisplay = nullptr;
    QLabel *Display = nullptr;

    // A key of the calculator by its function name without "fn" ("7", "Sumar", "Apagar" ...).
    void PanelClick(const QString &Funcion);
    // A typed key: digits, "+", "-", "*", "x", "/", "," or ".", "=", Enter, "C", "O", Esc and
    // Backspace.
    void FormKeyPress(QChar Key);
    // Shows Valor in the display ("0.##").
    void MostrarValor(double Valor);
    // Closing: Resultado becomes the display read as a number (0 when it does not read); the
    // form is only hidden, for the next call.
    void FormClose();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pulsarAnimado(const QString &Funcion);
};

// Opens the run's calculator modally with ValorPorDefecto in its display; its result (the
// display read as a number, 0 when it does not read).
double Calculadora(double ValorPorDefecto);
