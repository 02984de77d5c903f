#pragma once

#include "base/component.h"

#include <QDialog>

class QAction;
class QMenuBar;
namespace plat {
class Label;
class ListBox;
class Panel;
class SpeedButton;
} // namespace plat

// "Selección de Opciones": a list of options, single or multiple choice, made for each call of
// SeleccionOpciones. Its menu "Opciones" selects all, none, the inverse, or the selection it
// opened with.
class TfGENESELE : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENESELE(plat::Component *owner, QWidget *parent = nullptr);

    plat::Label *Descripcion = nullptr;
    plat::ListBox *ListBox1 = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QAction *SeleccionarTodo = nullptr;
    QAction *DeseleccionarTodo = nullptr;
    QAction *Invertirleleccion = nullptr;
    QAction *RestaurarSeleccionInicial = nullptr;

    // The indices selected when the form was shown, each in single quotes ('0''3').
    QString SeleccionInicial;

    // Notes the initial selection (the form's show).
    void FormShow();
    void SeleccionarTodoClick();
    void DeseleccionarTodoClick();
    void InvertirleleccionClick();
    void RestaurarSeleccionInicialClick();
};

// The option picker. Datos holds one option per line; a line containing "*" starts selected and
// loses its first "*". The answer is the selected lines in list order, joined by CR LF; empty
// when nothing is chosen or the dialog is cancelled ("Cancelar" for a cancel under the option
// "AccionCancelarON"). Parametros: "Titulo", "Descripcion" (text above the list, hidden when
// empty), "Modo" ("Multiple": several lines may be selected), "Opciones" ("MenuOFF": no menu;
// "Ordenada": lines sorted first; "AccionCancelarON"), "Font" ("Normal": a regular font, else
// bold), "Formato" (left, top, width, height; 0 leaves a value unset). The picker opens where the
// user left it last unless "Formato" places it.
QString SeleccionOpciones(const QString &Parametros, const QString &Datos);
