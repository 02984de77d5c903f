#pragma once

#include <QString>

class QMenuBar;

// The personal dashboard's entry in the main window (the dashboard itself is TfGENEDASH,
// genew/web/panel_personal.h).

// The dashboard's situation for the run: "Activado", "Desactivado", "Oculto" or "Minimizado";
// empty until the entry first reads SituacionInicialMiDashboard of the user's section.
QString &SituacionMiDashboard();

// Reads the situation when it is still empty (default "Desactivado") and does nothing unless
// it is "Activado", "Minimizado" or "Oculto". Otherwise makes sure that MenuPrincipal's menu
// "Aplicacion" holds, at position 5, a separator and, at position 6, the submenu "Mi Dashboard"
// (named "MiDashboard") with "Abrir Mi Dashboard", "Cerrar Mi Dashboard", a separator,
// "Guardar la Configuración Actual de Mi Dashboard", a separator, "Ocultar Mi Dashboard" and
// "Mostrar Mi Dashboard", all enabled and bound to the dashboard's handlers; unless "Oculto",
// opens the dashboard as the program "fGENEDASH" (normal size, or minimised for "Minimizado");
// then "Oculto" becomes "Activado". Without the menu "Aplicacion" no menu is added.
void AbrirMiDashboard(QMenuBar *MenuPrincipal);
// The main menu the entry last worked on (nullptr before, or once it is gone).
QMenuBar *MenuPrincipalMiDashboard();
// Enables the dashboard submenu's items for an open dashboard (all) or a closed one (only
// "Abrir Mi Dashboard"). Nothing when the menu was never added.
void HabilitarMenuMiDashboard(bool Abierto);
