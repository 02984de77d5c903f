#pragma once

#include "base/component.h"

#include <QDialog>

namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// "Conformidad a los datos introducidos": the modal dialog in which the operator accepts (F9) or
// refuses (F8) the summary of a mark. The Terminal places the summary's labels and edits on
// PanelPrincipal; PanelControl at the bottom holds the two buttons, each half of its width.
// Closing hides it; its owner frees it.
class TfQEDAACEP : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfQEDAACEP(plat::Component *owner, QWidget *parent = nullptr);

    plat::Panel *PanelPrincipal = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbConforme = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

    // The design height of PanelControl (scaled when shown).
    static constexpr int kAltoPanelControl = 49;

    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);

protected:
    void showEvent(QShowEvent *event) override;
};
