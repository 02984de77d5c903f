#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTreeWidget;

// View utilities of the services form (utilidades_vista.cpp): the window menu of the main form's
// open windows, the error and warning list, printing a tree, suspending a control's painting,
// the mark of the dictation target and the restart offered after a settings form closes.
//
// Dictation mark (TfGENEINIC::MarcarControlDictado). The caller stores the target in
// DictadoControlObjetivo first. "ON" with a control saves, and then replaces:
// - its style elements: the control's own style sheet, which becomes one that paints its
//   background in its own (marked) colour, so that the application's style sheet no longer
//   paints the client area;
// - its colour: a published "Color" property when the control has one, else the colour Qt
//   widgets keep as their own, the palette's Base and Window roles; it becomes pale pink
//   (15461375, #FFEBEB).
// Any other mode puts back on DictadoControlObjetivo what was saved and clears the flags and
// the target.

namespace utilidades_vista {

// The colour that marks the dictation target.
inline constexpr int kColorDictado = 15461375;

// The text that VerDetalleListaErrores shows (HTML): empty when the list has no "$Error$" nor
// "$Warning$" line. The lines are HTML already and are not escaped; the title is.
QString TextoDetalleListaErrores(const QString &ListaErrores, const QString &Titulo,
                                 const QString &Fuente);
// A whole tree as printed text: a blank line before each top-level node, five blanks a level,
// " - " and the node's text with every "|" as ", "; lines end with CR LF.
QString TextoArbol(const QTreeWidget &Arbol);

// How the program is started again after a settings change: the program, its arguments and the
// folder it starts in; true when it started. Tests replace it.
using ReinicioPrograma = std::function<bool(const QString &Programa, const QStringList &Argumentos,
                                            const QString &Carpeta)>;
extern ReinicioPrograma ReiniciarPrograma;

} // namespace utilidades_vista
