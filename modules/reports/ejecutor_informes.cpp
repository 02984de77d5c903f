// Temporary stand-in until the runner lands.
#include "ejecutor_informes.h"

#include <QWidget>

QString &NombreInformeSeleccionado()
{
    static QString nombre;
    return nombre;
}
QWidget *CrearVentanaInformeUsuario(const QString &Nombre)
{
    NombreInformeSeleccionado() = Nombre;
    return nullptr;
}
QWidget *UltimaVentanaInformeUsuario() { return nullptr; }
