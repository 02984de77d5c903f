#pragma once

#include "services/geneinic.h"

#include "base/component.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The progress window "fGENEPROG" of long operations: the operation's caption, its text
// (EditProgreso, which sizes the window to itself) and a bar that only says work goes on, since
// the operations that show it count nothing. The services form opens, updates and closes it
// (TfGENEINIC::MensajeProgreso); the window has no cancel button, as those operations have no
// way to stop. It stands over the main form without being modal: the caller's work goes on and
// serves the window's events when it updates the text.
class TfGENEPROG : public QWidget, public plat::Component, public VentanaProgreso
{
    Q_OBJECT

public:
    // The window, owned by owner and named "fGENEPROG" (with "_n" after it while another
    // window of that name exists), over the main form when there is one.
    explicit TfGENEPROG(plat::Component &owner);
    ~TfGENEPROG() override;

    QLabel *EditProgreso = nullptr;
    QProgressBar *BarraProgreso = nullptr;

    void SetTextoProgreso(const QString &Texto) override;
    // The window fitted to its text (at least its design width) and centred on the main form.
    void EditProgresoChange();

    static constexpr int kAnchoMinimo = 360;
};

// Installs the window as the services form's progress window.
void InstalarVentanaProgreso();
