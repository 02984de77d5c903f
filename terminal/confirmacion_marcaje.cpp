/*
 * Builds the dialog's two panels and two buttons, then routes its keys. The constructor hooks the
 * key preview to FormKeyDown and FormKeyPress; F9 and F8 click a button, whose handler ends the
 * dialog with accept() or reject(), so keyboard and mouse take the same path. Other keys go to the
 * installed form services, when there are some.
 */
#include "confirmacion_marcaje.h"

#include "common/escala_pantalla.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "forms/controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfQEDAACEP::TfQEDAACEP(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fQEDAACEP"));
    setObjectName(QStringLiteral("fQEDAACEP"));
    setWindowTitle(QStringLiteral("Conformidad a los datos introducidos"));

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    PanelPrincipal = new plat::Panel(this, this, QStringLiteral("PanelPrincipal"));
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(ScaleValue(kAltoPanelControl));
    // The stretch of 1 gives PanelPrincipal all the height that the fixed PanelControl leaves.
    capa->addWidget(PanelPrincipal, 1);
    capa->addWidget(PanelControl);

    // The buttons share PanelControl's width in halves, whatever its size.
    auto *botones = new QHBoxLayout(PanelControl);
    botones->setContentsMargins(0, 0, 0, 0);
    botones->setSpacing(0);
    pbConforme = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbConforme"));
    pbCancelar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbCancelar"));
    pbConforme->setText(QStringLiteral("F9    =    Conforme"));
    pbCancelar->setText(QStringLiteral("F8   =   Cancelar"));
    for (plat::SpeedButton *boton : {pbConforme, pbCancelar}) {
        boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        boton->setFocusPolicy(Qt::StrongFocus);
        QFont fuente = boton->font();
        fuente.setBold(true);
        fuente.setPixelSize(ScaleValue(16));
        boton->setFont(fuente);
        botones->addWidget(boton, 1);
    }
    pbConforme->SetOnClick([this](QWidget &) { accept(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    // Done last, so that the services receive a form whose panels, buttons and key hooks already
    // exist. Without services the dialog still answers F8 and F9.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->AbrirTablasForm(*this);
    }
}

void TfQEDAACEP::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_F9) {
        // Cleared through the reference before click(), which runs the button's handler at once:
        // the caller gets back 0, not F9.
        Key = 0;
        pbConforme->click();
    } else if (Key == Qt::Key_F8) {
        Key = 0;
        pbCancelar->click();
    } else if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->FormKeyDownStandard(this, Key, Shift);
    }
}

void TfQEDAACEP::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

void TfQEDAACEP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Repeated at each showing, so a dialog shown again starts on Conforme even if Cancelar had
    // the focus when it was hidden.
    pbConforme->setFocus(Qt::ActiveWindowFocusReason);
}
