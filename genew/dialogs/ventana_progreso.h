#pragma once

#include "services/ventana_progreso_servicios.h"

#include "base/component.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

// The progress window "fGENEPROG" of long operations (listings, exports, copies, user queries):
// the operation's caption, one line of progress text (EditProgreso, inside the lowered panel
// PanelProgreso) and, at the foot, a bar that only says work goes on, since the operations that
// show it count nothing. The services form opens, updates and closes it
// (TfGENEINIC::MensajeProgreso); the operation runs on the main thread and serves the window's
// events whenever it updates the text.
//
// It stays on top of the application with the hourglass cursor, 330 pixels wide (or the text's
// width + 40 when that is more) and 78 high, centred across the main form 150 pixels above its
// bottom edge. Esc asks whether to go on: any answer but "SI" sets Servicios().ListadoCancelado,
// which the running operation tests between its steps; the window stays until its owner closes
// it.
class TfGENEPROG : public QWidget, public plat::Component, public VentanaProgreso
{
    Q_OBJECT

public:
    // The window, owned by owner and named "fGENEPROG" (with "_n" after it while another
    // window of that name exists), over the main form when there is one.
    explicit TfGENEPROG(plat::Component &owner);
    ~TfGENEPROG() override;

    QFrame *PanelProgreso = nullptr;
    QLabel *EditProgreso = nullptr;
    QProgressBar *BarraProgreso = nullptr;

    void SetTextoProgreso(const QString &Texto) override;
    // Sizes the window to its text and places it over the main form (the primary screen's
    // work area when there is no main form on screen).
    void EditProgresoChange();
    // Esc: the cancel question. Other keys do nothing.
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);

    // Sizes before the screen scale.
    static constexpr int kAnchoMinimo = 330;
    static constexpr int kMargenTexto = 40;
    static constexpr int kAlto = 78;
    static constexpr int kDistanciaAlPie = 150;

    static const QString &PreguntaCancelacion();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The window that had the keys before this one took them; it gets them back at the end.
    QPointer<QWidget> m_ventanaAnterior;
};

// Installs the window as the services form's progress window.
void InstalarVentanaProgreso();
