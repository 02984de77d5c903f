#pragma once

#include <QString>

#include <functional>

class QObject;
namespace plat {
class Field;
} // namespace plat

// Record dialog and pick-list check: routines of the general data module that need no instance of
// it (modulo_datos.h).
class DatosDialogoRegistro
{
public:
    // Creates (Modo "Insertar", also any other text and the empty one) or edits (Modo "Editar")
    // one record of NombreTabla in the database NombreBaseDatos through the field viewer: the key
    // rows (values of Clave, ";"-separated, in key order) fixed, then one row per field of
    // CamposASolicitar (";"; an element "TABLE>Field>>Options" or "?Field>Field>A/B>TABLE" is a
    // look-up entry of the viewer naming its field second) proposed with ValoresPorDefecto (";",
    // same order; for "Editar" the record's values when empty). Date-time fields named
    // "...HORA..." (any case) are shown and read as times. On "&Grabar" the record is written:
    // a value a field refuses is warned about and the others still go; true when the record was
    // posted. False without a word when the table cannot be opened, the record to edit is not
    // found (keys of more than 5 fields find nothing) or there is no row to show.
    static bool MantenerRegistroSinTabla(const QString &NombreTabla, const QString &Clave,
                                         const QString &CamposASolicitar,
                                         const QString &ValoresPorDefecto, const QString &Modo,
                                         const QString &NombreBaseDatos = QString());
    // Instruction lines edited in the INI-record editor ("Mantenimiento de Instrucciones", columns
    // "Instrucción;Valor"), against ValoresPorDefecto (LineasInstrucciones when empty). The
    // editor is reached through InstalarEditorRegistroINI; until one is installed the lines come
    // back as given.
    static QString MantenerRegistroInstrucciones(const QString &LineasInstrucciones,
                                                 const QString &ValoresPorDefecto);
    using EditorRegistroINI = std::function<QString(
        const QString &LineasPorDefecto, const QString &Lineas, const QString &Titulo,
        const QString &TituloColumnas, const QString &OpcionesLineas, const QString &Parametros)>;
    static void InstalarEditorRegistroINI(EditorRegistroINI Editor);
    // Whether Campo's text is one the control being edited offers: for a grid whose selected
    // field is Campo, an item of the pick list of a column showing Campo (exactly, case counts);
    // for a combo box, one of its items. Warns and answers false when it is not; true for no
    // control, another control, or a grid on another field.
    static bool ValidacionPickList(QObject *Sender, const plat::Field &Campo);
};
