#pragma once

#include <QString>

class QToolButton;
class QWidget;

// What the two sources of the documents window share.
namespace documentos_electronicos {

// A flat toolbar button with its name, text and hint.
QToolButton *boton(QWidget *Padre, const QString &Nombre, const QString &Texto,
                   const QString &Consejo);
// Whether the location names an existing file (not a folder, an address or nothing).
bool esArchivoExistente(const QString &Ubicacion);

} // namespace documentos_electronicos
