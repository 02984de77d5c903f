// The user's own entries in the main menu, the drawing of menu separators and popping a menu up
// under a control.
#include "geneinic.h"

#include <QMenu>
#include <QMenuBar>

void TfGENEINIC::PersonalizarMenuUsuario(const QString &CodUsuario, const QString &Aplicacion,
                                         QMenuBar &MenuPrincipal)
{
    Q_UNUSED(CodUsuario);
    Q_UNUSED(Aplicacion);
    Q_UNUSED(MenuPrincipal);
}

void TfGENEINIC::ItemMenuUsuarioOnClick(QAction &Sender)
{
    Q_UNUSED(Sender);
}

void TfGENEINIC::ItemConfiguracionInformesPersonalizadosOnClick(QAction &Sender)
{
    Q_UNUSED(Sender);
}

int TfGENEINIC::OnMeasureMenuItem(const QAction &Item) const
{
    Q_UNUSED(Item);
    return 0;
}

void TfGENEINIC::OnDrawMenuItem(const QAction &Item, QPainter &Canvas, const QRect &ARect,
                                bool Selected)
{
    Q_UNUSED(Item);
    Q_UNUSED(Canvas);
    Q_UNUSED(ARect);
    Q_UNUSED(Selected);
}

void TfGENEINIC::ShowPopUpMenu(QMenu &PopUpMenu, QWidget &Control, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    PopUpMenu.popup(Control.mapToGlobal(QPoint(0, Control.height())));
}
