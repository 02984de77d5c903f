#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace plat {
class DataSet;
} // namespace plat

// What the standard data-set, grid and drawing handlers (TfGENEINIC, manejadores_estandar.cpp)
// need from units of the framework that are built elsewhere: the option picker, the search
// dialog and the user-field viewer. Each is replaceable and answers "nothing" until its unit
// installs it; tests install their own. Reached through HerramientasManejadores().
struct HerramientasManejadoresEstandar
{
    // The option picker: Parametros are option lines ("Titulo=", "Formato=", "Descripcion=",
    // "Opciones="), Datos one choice a line (a leading "*" marks the default). The answer is the
    // chosen line, or a text beginning with "Cancelar" (or empty) when nothing was chosen. Until
    // it is installed nothing is ever chosen.
    std::function<QString(const QString &Parametros, const QString &Datos)> SeleccionOpciones;
    // The search dialog on a table: the chosen record's key values (a list, or one value), Null
    // when the user cancels. Until it is installed the answer is Null.
    std::function<QVariant(const QString &NombreTabla, const QString &Opciones)> BuscarDatos;
    // The user fields of the data set's current record, shown for editing after a post. Until it
    // is installed nothing is shown.
    std::function<void(plat::DataSet &DataSet)> VisualizarCamposUsuarioRegistro;
};
HerramientasManejadoresEstandar &HerramientasManejadores();
