#pragma once

#include <QString>

class QObject;

// The stored formats a user may use in an application, and the caption path of a menu item.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosFormatosPersonalizados
{
public:
    // The names (Descripcion) of the stored formats of FILTRO, in the company's database, of the
    // kind Tipo ("ConsultasSQL" is the kind "SQL") that the user may use in any of the
    // applications of Aplicacion (a comma list): a row is taken for the first application found
    // among its AplicacionesContenedoras (without regard to case, not trimmed) whose
    // UsuariosAutorizados is empty or holds the user's profile code. With both CodUsuario and
    // Aplicacion empty every row of the kind is taken; with only Aplicacion empty none. One
    // name per line, each ended by CR LF, in the order of Descripcion; empty when the company
    // has no FILTRO. Other failures of the read reach the caller.
    static QString GetFormatosPersonalizados(const QString &CodUsuario, const QString &Aplicacion,
                                             const QString &Tipo);
    // The caption path of a menu item (a QAction; empty for anything else): a top-level item's
    // caption; otherwise the item's caption preceded by each of its parents' up to the top-level
    // item (left out), each followed by a blank; a parent whose Tag (the action's data) is 102
    // adds nothing, one whose Tag is 101 is captioned "A > B" and makes the path "B <path> (A)".
    static QString ExtraerCaptiondeArbol(QObject *Sender);
};
