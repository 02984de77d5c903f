#pragma once

#include <QString>

class QWidget;

QString &NombreInformeSeleccionado();
QWidget *CrearVentanaInformeUsuario(const QString &Nombre);
QWidget *UltimaVentanaInformeUsuario();
