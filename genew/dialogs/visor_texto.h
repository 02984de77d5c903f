#pragma once

#include <QString>

// Shows a long text to the user in a modal window ("fGENEDETA"): plain text in a read-only memo,
// or, with the option "Interprete=HTML", our own HTML. Opciones are lines "Fuente=name,size",
// "Formato=width,height" and words. An empty or blank text opens nothing. Error lists, import
// reports, diagnostics and notices are shown through it.
void VisualizarDetalle(const QString &Texto, const QString &Titulo,
                       const QString &Opciones = QString());
