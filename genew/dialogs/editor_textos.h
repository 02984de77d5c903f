#pragma once

#include "base/component.h"

#include <QDialog>

class QPlainTextEdit;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// "Editor de Textos": a plain multi-line text editor, made for each call of EditarTexto.
class TfGENETEXT : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENETEXT(plat::Component *owner, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;
};

// Edits Texto in the text editor: the edited text when the user accepts, else Texto unchanged.
// Parametros: "Titulo" (the caption) and "Formato" (left, top, width, height; 0 or a part that
// is not a whole number leaves the value of the last "Formato"). Without a place the editor is
// centred on the screen; the user's moves are not remembered.
QString EditarTexto(const QString &Parametros, const QString &Texto);
