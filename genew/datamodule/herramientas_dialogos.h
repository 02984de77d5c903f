#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The dialogs that the general data module opens, each built by the dialogs of the framework
// above it and installed at start-up (composicion.cpp); tests of the data module that open one
// start the program's installation. Until one is installed the routine that needs it does nothing
// (or answers "cancelled"). Reached through HerramientasDialogos().

// A record described row by row for the field viewer in its mode "VisorAgregarDatos": the rows
// (name and value, in order), the look-up entry of each row (empty for none), the memo texts by
// row name, and how many leading rows are fixed. On acceptance the rows hold the edited values.
struct EdicionFilasRegistro
{
    QString Titulo;
    QList<QPair<QString, QString>> Filas;
    QStringList Conexiones;
    QList<QPair<QString, QString>> Memos;
    int FilasFijas = 0;
};

struct HerramientasDialogosModulo
{
    // The list editor: Parametros option lines, Datos its lines; the edited lines, or a text
    // beginning with "Cancelar" when cancelled.
    std::function<QString(const QString &Parametros, const QString &Datos)> MantenimientoLista;
    // The picker of the companies to consolidate: their codes (a list), Null when cancelled.
    std::function<QVariant()> SeleccionEmpresasAConsolidar;
    // The detail text viewer, on a text with a title.
    std::function<void(const QString &Texto, const QString &Titulo)> VisualizarDetalle;
    // The field viewer on a record described row by row; true when the user accepted.
    std::function<bool(EdicionFilasRegistro &Edicion)> EditarFilasRegistro;
};
HerramientasDialogosModulo &HerramientasDialogos();
