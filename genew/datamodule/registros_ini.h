#pragma once

#include <QList>
#include <QString>

#include <functional>

// INI records: the editor of a record's lines against its default lines, and the text of an INI
// file made readable.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosRegistrosINI
{
public:
    // An INI record is a text of lines "name=value" separated by CR LF (LF alone also ends a
    // line when read); a name is the text before the first "=", found without regard to case,
    // and the first line of a name wins.
    //
    // The record as the editor starts from it: one line per default line, in their order, with
    // the current record's value when it has that name (an empty current value stays empty;
    // a value is kept as it is, "NULL" inside it included) and the default value otherwise;
    // names the defaults lack are dropped. Each line ends in CR LF.
    static QString FusionarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                       const QString &LineasRegistroINI);
    // Edits an INI record in the record editor (FormularioRegistroINI): the merged record's
    // lines, each edited as its option in OpcionesLineas says (a "," list: a drop-down list;
    // "ELLIPSIS...": the editor's button). Parametros: "Formato" (left, top, width, height; a 0
    // keeps that one as the editor has it), "Descripcion", "Accion" ("CancelacionEfectiva").
    // Accepted: the edited lines, each "name=value" and CR LF. Cancelled: "Cancelada" and CR LF
    // under CancelacionEfectiva, else the merged record. Titulo defaults to "Editor de Registro
    // INI"; TituloColumnas holds the two column titles separated by ";".
    // Lines of LineasRegistroINI that the defaults do not name, names given again and lines
    // without "=" are not dropped: the user is warned which they are, they are edited after the
    // others (a line without "=" is not edited) and come back after them, in their order.
    static QString EditarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                     const QString &LineasRegistroINI, const QString &Titulo,
                                     const QString &TituloColumnas, const QString &OpcionesLineas,
                                     const QString &Parametros);
    // What the record editor is given and gives back.
    struct EdicionRegistroINI
    {
        struct Linea
        {
            QString Nombre;
            QString Valor;
            // The line's option: "ELLIPSIS..." (for "ELLIPSIS_VALORES:" the values already
            // chosen marked by a "*" after them), a "," list of values, or empty.
            QString Opcion;
            // A line of the record that its defaults do not name (or a name given again): kept,
            // after the others, with no option.
            bool Desconocida = false;
            // A line without "=": Nombre is the whole line, given back as it is.
            bool SinIgual = false;
        };
        QString Titulo;
        QString TituloNombres;
        QString TituloValores;
        QString Descripcion;
        QList<Linea> Lineas;
        // The editor's remembered position and size; 0 keeps the editor's default for that one
        // (left and top both 0: centred on the main window).
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
    };
    // The record editor: edits Edicion's values and position in place; true when accepted. The
    // name-and-value editor form (busqueda/editor_registro_ini.h) unless replaced.
    static std::function<bool(EdicionRegistroINI &Edicion)> &FormularioRegistroINI();
    // The text of an INI file made readable: a line break before every "[", runs of three line
    // breaks made two (one pass), and no line break at the very start.
    static QString NormalizarArchivoINI(const QString &Datos);
};
