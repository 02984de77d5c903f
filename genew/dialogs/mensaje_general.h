#pragma once

#include "base/component.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
namespace plat {
class Edit;
class Panel;
} // namespace plat

// The framework's message box (fGENEMENS): every information, warning, error, yes/no question
// and value prompt of the program is shown in it, at a size that a finger can use on a touch
// screen. Kinds (one letter):
//   "I" "Información"  information image, pbAceptar
//   "A" "Advertencia"  exclamation image, pbAceptar
//   "E" "Error"        error image, pbAceptar
//   "C" "Confirmar"    question image, pbSI and pbNO; the focus starts on pbSI when the default
//                      answer is "SI", else on pbNO
//   "P" "Pregunta"     question image, the answer panel and pbAceptar; the answer "Password"
//                      asks for an entry that starts empty and shows "*" for what is typed
// any other kind shows the text alone, with no image and no button (Esc closes it).
//
// Keys: Enter and Space run the focused button (Enter in the answer accepts it), Esc cancels
// ("NO" for a question), S and N answer a question. A prompt's starting answer is shown
// selected, so that typing replaces it; ":SelStart:" and ":SelEnd:" around a part of it are
// removed and leave only that part selected. While the on-screen
// keypad is on (KeyPadEnPantalla "SI") a prompt opens it beside the box; its keys type into
// the answer and its "Intro" accepts it.
//
// The box is made once and reused; the four texts below are what the message routine fills
// before showing it, and MensajeRespuesta is written back when it is hidden.
class TfGENEMENS : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    // The box's results: the yes button's, the OK button's, the no button's; a box closed by
    // Esc or its window's close button gives Cancelado.
    enum Resultado { Cancelado = QDialog::Rejected, Aceptado = QDialog::Accepted, SI = 6, NO = 7 };

    explicit TfGENEMENS(plat::Component *owner);
    ~TfGENEMENS() override;

    QString MensajeTipo;
    QString MensajeTexto;
    QString MensajeRespuesta;
    QString MensajeValorDefecto;
    // The caption; the kind's own when empty.
    QString MensajeTitulo;

    plat::Panel *PanelMensaje = nullptr;
    QLabel *TextoMensaje = nullptr;
    QLabel *ImagenInformacion = nullptr;
    QLabel *ImagenExclamacion = nullptr;
    QLabel *ImagenInterrogacion = nullptr;
    QLabel *ImagenError = nullptr;
    plat::Panel *PanelRespuesta = nullptr;
    plat::Edit *EditRespuesta = nullptr;
    plat::Panel *PanelControl = nullptr;
    QPushButton *pbSI = nullptr;
    QPushButton *pbAceptar = nullptr;
    QPushButton *pbNO = nullptr;

    // Shows the box modally from the four texts and returns its result.
    int Mostrar();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void FormHide();
    void Traducir();
    void Centrar();
    void AjustarLetraTexto();

    bool m_cursorCambiado = false;
    // The part of the starting answer to select once the box is shown: start and length.
    int m_seleccionInicio = -1;
    int m_seleccionLargo = 0;
};

// The message box of the process, made on first use (the application owns it).
TfGENEMENS &fGENEMENS();
// The box, or nullptr while none was made.
TfGENEMENS *fGENEMENSCreado();

// Shows Texto in the box as a message of kind Tipo (caption Titulo, or the kind's when empty)
// and returns the box's result. Respuesta: for "C" "SI" when answered yes, else "NO"
// (ValorDefecto "SI" puts the focus on yes); for "P" its value on entry is the starting answer
// and on return the accepted answer, or empty when cancelled; the keypad opened for a prompt is
// hidden again. A message asked for while the box is already shown is not shown: the answer
// comes from the box's present result.
int MensajeGeneral(const QString &Tipo, const QString &Texto, QString &Respuesta,
                   const QString &ValorDefecto, const QString &Titulo = QString());
