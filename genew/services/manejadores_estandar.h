#pragma once

#include <QString>
#include <QStringList>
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

// The page-header band of a listing, as the listing form keeps it between pages: the restrictions
// memo and the band's labels with their design tops. TfGENEINIC::PageHeaderBeforePrint moves
// them for the page about to print. Heights and tops are pixels at the design's scale.
struct CabeceraListado
{
    // Kept by the listing form.
    QString MemoRestricciones;            // the restrictions text (may be empty)
    int AlturaDisenoBanda = 0;            // the band's height as designed
    QStringList TopsDisenoEtiquetas;      // lines "label name=design top"
    bool Apaisado = false;                // the report page is landscape
    bool RestriccionesPendientes = false; // the restrictions are still to print (first page)

    // What the band prints with: the memo enabled and its height, the band's height and the
    // labels' tops as lines "label name=top", in the order of TopsDisenoEtiquetas.
    bool MemoHabilitado = false;
    int AlturaMemo = 0;
    int AlturaBanda = 0;
    QStringList TopsEtiquetas;
};
