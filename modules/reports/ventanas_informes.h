#pragma once

class QWidget;

// Closes one of the module's windows and frees it: its frame in the main form's MDI area when it
// has one, else the window itself.
void CerrarVentanaInforme(QWidget &Ventana);
