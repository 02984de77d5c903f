#pragma once

#include <QString>

class QWidget;
namespace plat {
class DataSet;
} // namespace plat

// What any form shows of the record under its cursor, all through the field viewer
// (visor_campos.h) or the list dialog, and the record editor for a record given as text. The
// standard keys and handlers reach them through HerramientasTeclas() and
// HerramientasManejadores(), where InstalarVisoresRegistro puts them.

// Every field of the data set's current record, read only (Ctrl+Z): fields hidden for the user
// are left out; a date-time field whose name holds "HORA" (any case) shows its time of day;
// memo texts open in the text editor.
void VisualizarCamposRegistro(plat::DataSet &Tabla);

// The site's user fields (CAMPOUSR of the general database, in OrdenCampo order) of the data
// set's current record, edited and saved. The record is read through a table of its own on the
// data set's table (a TOKTTable's, or the first table after FROM of a query's statement), found
// by the values of that table's key fields as the data set names them: a data set that lacks a
// key field, or a key of more than six fields, shows nothing and edits nothing. Nothing for a
// data set owned by a data module, for LPEDIDOC in "fCCOMRECE" and LPEDIDO in "fFACTALBA". A
// value a field refuses is warned about and skipped; the others are saved.
void VisualizarCamposUsuarioRegistro(plat::DataSet &Tabla);
// The same for a form's current record: the data set of its active grid when that is
// browsing, else its DataSource1's when browsing; nothing otherwise.
void VisualizarCamposUsuarioFormulario(QWidget &Formulario);

// The record's accesses from REGACCES (user, date, action, data), newest first, in the list
// dialog, while the access register is on. The table name and the record's key (its key texts
// joined by "|", with and without the final "|") are bound values of the question.
void VisualizarHistorialRegistroAccesos(plat::DataSet &Tabla);

// The record editor: Parametros lines "Titulo", "Opciones" (the viewer's) and
// "DefinicionCampos" (definitions separated by ";", elements by ",": 0 name, 1 type name, 4
// look-up table, 5 fixed values separated by "/", 6 search options such as "Multiseleccion");
// Datos one value per line in definition order (missing lines are empty). On "&Grabar" one line
// per field, name "=" value, each followed by CR LF; otherwise the empty text. An "ftMemo"
// value is given and returned on its line as ValorMemoEnLinea writes it ("\n" for a line
// break, "\\" for "\"); every other value as it is.
QString MantenimientoRegistro(const QString &Parametros, const QString &Datos);

// Installs the three viewers behind the standard keys and handlers. The start-up calls it.
void InstalarVisoresRegistro();
