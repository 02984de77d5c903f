#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TOKTTable;

// Records changed or deleted by their key values, multiple deletion, and the gap opened in a
// document's line numbers so that a line can be inserted before another.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosEdicionRegistros
{
public:
    // Sets the fields Campos of the record with the key values of Posicion to Valores (same
    // positions; a time field takes its value read as a time) through a table of its own, then
    // refreshes Tabla. True when the record was changed, and when Posicion or Campos is empty
    // (nothing to do); false when no record has that key, when the key has more than six fields
    // or when the change could not be posted (then cancelled).
    static bool EditarRegistro(TOKTTable &Tabla, const QString &Posicion, const QString &Campos,
                               const QString &Valores);
    static bool EditarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                       const QString &Campos, const QString &Valores);
    // Deletes the record with the key values of Posicion (keys of one to six fields) through a
    // table of its own. True when it was deleted or did not exist (also for an empty Posicion);
    // false when the deletion failed or the key has more than six fields.
    static bool EliminarRegistro(TOKTTable &Tabla, const QString &Posicion);
    static bool EliminarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion);
    // Asks the user for the WHERE clause of a table's fields; empty or "Cancelar" gives up.
    // Nothing is asked until the range dialog installs itself.
    static std::function<QString(const QString &NombreTabla)> &ClausulaWHERETabla();
    // Opens a gap in the line numbers of a document: every line of the document of the record
    // at Posicion (a bookmark of Tabla on its primary index) from that line on moves one number
    // up, highest first, in one transaction, so that the line at Posicion becomes free. The
    // document is the primary key's fields before the last (the line number, a whole number).
    // On any failure nothing has moved and the user is told "¡ Se ha producido un error
    // insertando la línea !"; false then.
    static bool InsertaLineaTablaOK(TOKTTable &Tabla, const QByteArray &Posicion);
};
