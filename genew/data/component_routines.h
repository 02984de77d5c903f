#pragma once

#include "base/datetime.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>

class TOKTDatabase;
class TOKTDBGrid;
namespace plat {
class Field;
}

// The free routines that the data components share: a statement's rows as one text, SQL
// literals written by the column's SQL type, the elements of a list of values of any kind, and
// table names without their owner.

// The date pattern of date literals written by the components (stored-format codes d, m, y).
// Each table sets it from its connection's FormatoFechaSQL when it opens, so it follows the
// connection of the table opened last; empty until then.
extern QString FormatoFechaSQLActual;

// The rows of SentenciaSQL as text: a one-column row gives its value, a row of several columns
// its values joined by "|" (line breaks inside a long text become one blank); rows end with CR LF
// but the last. It runs on Conexion when given (nothing runs, and the text is empty, while
// Conexion is not connected), else on a connection made from CadenaConexion; with neither it
// gives the empty text. Errors of the statement reach the caller.
QString EjecutarSQLATexto(const QString &SentenciaSQL, TOKTDatabase *Conexion,
                          const QString &CadenaConexion);

// Valor, a text as the user and the fields write it (Spanish settings), as the SQL literal of a
// column of SQL type TipoSQL ("int", "varchar", "datetime", ...; compared as written, case
// counts) named NombreCampo:
//   "decimal": a number with six decimals and "." (not quoted); "0" for zero or no number;
//   "int", "smallint": the integer quoted ('12'; '0' when EnteroSQL reads none);
//   "varchar", "text" and any other type: the text quoted, inner quotes doubled;
//   "datetime": the date-time quoted, with its time: FormatoFechaSQLActual (or, while that is
//     empty, the application's FormatoFechaSQL) followed by " hh:nn:ss" (and ".zzz"
//     when the milliseconds are not zero); for a field whose name holds "Hora" the time of day
//     on 30 December 1899. A text that is no date-time is 0 (30 December 1899).
QString LiteralSQLPorTipo(const QString &Valor, const QString &TipoSQL, const QString &NombreCampo);
// The same for a value as a field holds it (QString, int, double, plat::DateTime, ...), with no
// round trip through text: a date-time keeps its milliseconds, a number every digit it has. The
// conditions of the table's windows are written with it, so that no row is skipped or repeated.
// Integer types ("int", "smallint", "tinyint", "bigint") take the integer EnteroSQL reads from
// the value, quoted, '0' when it reads none (a Boolean is '1' or '0', 2.5 is '2'). Null is
// written as the empty text of its type ('0', 0, '').
QString LiteralSQLDeValor(const QVariant &Valor, const QString &TipoSQL,
                          const QString &NombreCampo);
// The value to bind in place of that literal: a date-time as itself (milliseconds kept), an
// integer as a whole number, a text as a text, a decimal or other real number as the exact
// digits the literal writes (no binary rounding reaches a numeric column); Null as the empty
// value of its type. A statement that binds it reads the same whatever the value.
QVariant ValorSQLDeValor(const QVariant &Valor, const QString &TipoSQL, const QString &NombreCampo);

// One element of a list of values of any kind, as callers write the start and end values of a
// key range: SetRange({12, Fecha}, {12, Fecha + 1}).
class TVarRec
{
public:
    enum class Tipo {
        Entero,
        Booleano,
        Caracter,
        Flotante,
        FechaHora,
        Texto,
        PunteroTexto,
        Variante
    };

    TVarRec(int valor)
        : m_tipo(Tipo::Entero)
        , m_valor(valor)
    {}
    TVarRec(qint64 valor)
        : m_tipo(Tipo::Entero)
        , m_valor(valor)
    {}
    TVarRec(bool valor)
        : m_tipo(Tipo::Booleano)
        , m_valor(valor)
    {}
    TVarRec(QChar valor)
        : m_tipo(Tipo::Caracter)
        , m_valor(QString(valor))
    {}
    TVarRec(char valor)
        : m_tipo(Tipo::Caracter)
        , m_valor(QString(QLatin1Char(valor)))
    {}
    TVarRec(double valor)
        : m_tipo(Tipo::Flotante)
        , m_valor(valor)
    {}
    TVarRec(plat::DateTime valor)
        : m_tipo(Tipo::FechaHora)
        , m_valor(QVariant::fromValue(valor))
    {}
    TVarRec(const QString &valor)
        : m_tipo(Tipo::Texto)
        , m_valor(valor)
    {}
    // A null pointer stands for Null.
    TVarRec(const char *valor)
        : m_tipo(Tipo::PunteroTexto)
        , m_valor(valor ? QVariant(QString::fromUtf8(valor)) : QVariant())
    {}
    TVarRec(const QVariant &valor)
        : m_tipo(Tipo::Variante)
        , m_valor(valor)
    {}

    Tipo tipo() const { return m_tipo; }
    const QVariant &valor() const { return m_valor; }

private:
    Tipo m_tipo;
    QVariant m_valor;
};

// The element as a variant: integers, Booleans and numbers as themselves, a character or a text
// as a text, a date-time as its text (dd/mm/yyyy, and h:nn:ss unless at midnight), a variant as
// it is, a null text pointer as Null.
QVariant VarRecAVariant(const TVarRec &Elemento);

// "dbo.MARCAJE" gives "MARCAJE"; a name without "." or with more than one stays as it is.
QString QuitarPropietarioTabla(const QString &NombreTabla);

// The field of the first column of Grid bound to a field whose name is NombreCampo (without
// regard to case); nullptr when none is.
plat::Field *CampoDeColumnaDBGrid(const TOKTDBGrid &Grid, const QString &NombreCampo);
// The field names of Grid's columns bound to a field, in column order, each followed by ","
// unless its column is the last one: "Fecha,Operario" (a "," stays at the end when the last
// columns are bound to no field).
QString ListaCamposColumnasDBGrid(const TOKTDBGrid &Grid);

// The names (text before the first "=", empty for a line without one) of a list of name=value
// lines, joined by ",".
QString ListaNombresSeparadosPorComas(const QStringList &Lista);
// Element Elemento (from 0) of line Linea of Lista cut at Separador ("|" when empty); the empty
// text for a line the list lacks.
QString TokenDeLineaLista(const QStringList &Lista, int Linea, int Elemento,
                          const QString &Separador);

// A plain message box of the application, shown also in the silent mode (the components report
// binding failures so).
void MostrarMensajeComponente(const QString &Texto);
// The text of an error for a message: the Spanish message of the system's errors.
QString TextoDeError(const std::exception &Error);
