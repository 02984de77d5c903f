/*
 * Marks the MDI frame as well as the window for deletion, so that closing leaves no empty frame.
 */
#include "ventanas_informes.h"

#include <QMdiSubWindow>
#include <QWidget>

void CerrarVentanaInforme(QWidget &Ventana)
{
    Ventana.setAttribute(Qt::WA_DeleteOnClose);
    if (auto *marco = qobject_cast<QMdiSubWindow *>(Ventana.parentWidget())) {
        marco->setAttribute(Qt::WA_DeleteOnClose);
        marco->close();
    } else {
        Ventana.close();
    }
}
