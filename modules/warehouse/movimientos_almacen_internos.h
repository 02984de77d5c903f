#pragma once

// What the recording, changing and deleting of stock movements share between their files.

#include "base/datetime.h"
#include "modulo_almacen.h"
#include "sql/connection.h"

#include <QString>

#include <vector>

class TMDAlmacen;

namespace movimientos_almacen {

// The width of MOVIMTO.NumeroLote: a longer lot would be cut or refused by the database.
inline constexpr int kLongitudNumeroLote = 20;
// A clash on the movement's number (another station wrote the same number at the same moment)
// is tried again with a new number up to this many attempts in all.
inline constexpr int kIntentosNumeroMovimiento = 100;
// The numbers above the highest that the reserving function tries before it gives up (a clash).
inline constexpr int kNumerosOcupadosSeguidos = 1000;

// One row of MOVIMTO as these methods write it (the running columns are the regeneration's).
using DatosMovimiento = TMDAlmacen::MovimientoAlmacen;

// The running stocks to recompute after a write: the keys of a row and its moment.
struct ClaveRegeneracion
{
    QString CodigoArticulo;
    QString CodigoAlmacen;
    QString NumeroLote;
    QString Version;
    QString Ubicacion;
    plat::DateTime Fecha;
    plat::DateTime Hora;
    int Numero = 0;
};

// --- escritura_movimientos_almacen.cpp --------------------------------------------------------

// The company connection.
plat::sql::Connection &conexion();

// ARTICULO.Comportamiento of an article ("" when it has none or does not exist). Throws SqlError.
QString comportamientoArticulo(plat::sql::Connection &Conexion, const QString &CodigoArticulo);
// Whether the article's ARTICULO.ControlNumerosSerie is "SI". Throws SqlError.
bool articuloConNumerosSerie(plat::sql::Connection &Conexion, const QString &CodigoArticulo);

// Gives the SQL layer the company database's function fnBrelto_NumeroMovimientoLibre(catalog),
// which takes the next free movement number for the calling transaction (see
// escritura_movimientos_almacen.cpp). Once per process; the warehouse module calls it when it
// is created and at start-up.
void registrarNumeracionMovimientos();

// What GrabarMovimientos did.
struct ResultadoGrabacion
{
    bool Correcto = false;
    std::vector<int> Numeros; // the number of each row written, in order
    int Intentos = 0;         // INSERTs tried in all (more than the rows after clashes)
    QString Motivo;           // why nothing was written
};
// Writes the rows, all or none (in a transaction of its own, or in the caller's): each takes
// the next free number (fnBrelto_NumeroMovimientoLibre: the highest in use plus one, past the
// numbers other stations hold uncommitted) and is written by one INSERT with bound values and
// Auto "SI". Only a clash on the number is tried again, with a new number, up to
// kIntentosNumeroMovimiento attempts per row; any other failure ends the call with its reason,
// as does the last clash. Usable from any thread with a connection of its own. SentenciaMaximo,
// when given, reads the highest number in use instead (plus one, no reservation).
ResultadoGrabacion GrabarMovimientos(plat::sql::Connection &Conexion,
                                     const std::vector<DatosMovimiento> &Filas,
                                     const QString &SentenciaMaximo = QString());

// What borrarMovimiento found and deleted.
struct Borrado
{
    bool Encontrado = false;
    QString Comportamiento; // of the deleted row's article
    // One key per distinct warehouse, lot, version and location deleted, at the row's moment.
    std::vector<ClaveRegeneracion> Claves;
};
// Deletes movement Numero and, when it is one of a set of serial rows (SerialesActivos: the lot
// control is on), the rows of the same document line, moment, article and type; together,
// in a transaction of its own or the caller's. Regenerates nothing. Throws SqlError.
Borrado borrarMovimiento(plat::sql::Connection &Conexion, int Numero, bool SerialesActivos);

// The stored row of movement Numero (its running columns left out); false when there is none.
// Throws SqlError.
bool leerMovimiento(plat::sql::Connection &Conexion, int Numero, DatosMovimiento &Movimiento);

// --- lotes_movimientos_almacen.cpp ------------------------------------------------------------

// The automatic lot number, or why none could be made (Correcto false: the counter stayed
// locked, a statement failed, the number would be longer than a lot).
struct ResultadoLote
{
    bool Correcto = true;
    QString Lote;
    QString Motivo;
};
ResultadoLote numeroLoteAutomatico(TMDAlmacen &Modulo, const QString &TipoMovimiento,
                                   int NumeroDocumento, int LineaDocumento);

// The lots of a recording: one per row to write (one row, or one per serial number), or why
// they could not be made.
struct LotesAlta
{
    bool Correcto = true;
    std::vector<QString> Lotes;
    bool Seriales = false; // one row of quantity 1 (-1) per lot
    QString Motivo;
};
// Steps of the recording that make lot numbers: proposed serial numbers (shown for editing in
// the list maintenance outside the silent mode), the automatic lot, or the lot asked of the
// user. Movimiento.NumeroLote may change (the base lot of the serial numbers).
LotesAlta lotesDelMovimiento(TMDAlmacen &Modulo, DatosMovimiento &Movimiento, bool ModoSerie);

} // namespace movimientos_almacen
