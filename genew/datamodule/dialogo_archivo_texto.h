#pragma once

#include <QString>

// The shared dialog of the text files that the system exports and imports: the file chosen to
// save (Guardar) or to open, through the presenter, starting from Propuesto; empty when
// cancelled. Saving offers text files first.
QString ElegirArchivoTexto(bool Guardar, const QString &Titulo, const QString &Propuesto);
