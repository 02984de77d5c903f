#pragma once

#include <QString>

class TOKTTable;
namespace plat {
class DataSet;
class Field;
} // namespace plat

// Line and document numbers, and the inserts that stay safe when two stations take the same
// number at once.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosContadores
{
public:
    // Numbers are the highest in use plus an increment, read when they are needed: two stations
    // may read the same one, and the inserts below absorb that by retrying with the next number
    // when the key clashes, so no number is ever stored twice and no row is lost.
    //
    // The next number for the last field of Tabla's primary key among the records whose other
    // key fields hold the current record's values (the caller fills them before asking): their
    // highest number plus Incremento, or Incremento when there is none. ValorMin and ValorMax
    // (-1: none) bound the numbers looked at. A text counter counts only values that read as
    // numbers ("0012" is 12, "A12" is ignored). A failed question is no answer: it reaches the
    // caller (plat::SilentAbort once the runner has said why), never a number already in use.
    static int ContadorLinea(TOKTTable &Tabla, int Incremento, int ValorMin, int ValorMax);
    // The highest value of the first key field of the named table plus Incremento; a failed
    // question reaches the caller as above.
    static int ContadorLinea(const QString &NombreTabla, int Incremento);
    // Runs SentenciaSQL on the company's database with every NombreVariable (case counts)
    // replaced by a number, ValorInicial first; while the key clashes it tries the next one, up
    // to "MaxIteraciones=n" attempts (100 by default; "Ilimitadas" allows a million). Gives the
    // number used, or what the statement answered instead (its rows, or the error text after the
    // last clash or another failure). Shows nothing.
    static QString DoInsertarRegistro(const QString &SentenciaSQL, const QString &NombreVariable,
                                      int ValorInicial, const QString &Opciones = QString());
    // Posts the record being inserted in Tabla with Campo set to its number; while the key
    // clashes the record is given the next number and posted again (up to 1000 times). When it
    // had to be renumbered the user is told "El <campo> ha sido reasignado con el número <n>".
    // Any other failure is warned about, leaves the record as the failed post left it and marks
    // a running transaction of the services form as failed. True when the record was posted.
    static bool GrabarRegistroSeguro(plat::DataSet &Tabla, plat::Field &Campo);
};
