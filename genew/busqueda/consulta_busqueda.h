#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The language of the general search's one line of text and the one statement a search runs.
//
// Modes, carried by the first characters of the text:
//   Comprehensiva  "mesa, silla"            a row matches when any word occurs in its columns
//   Restrictiva    "&mesa, silla"           ... when every word occurs
//   Directa        "*A1;>5"                 the values filter the columns by position
//   Limitada       "Buscar en Col>> mesa"   the words are sought in that one column
// A word may hold "**" (any run of characters); a word starting with "¬" must not occur. Every
// other character of a word stands for itself: "%", "_" and "[" are escaped, so the user's text
// never becomes a pattern of its own. Words compare without regard to case or accents, as the SQL
// layer's LIKE does.
//
// Field filter values (the field filter dialog, or the direct mode's values):
//   ">v" from v, "<v" up to v, "a..b" from a to b, "x**y" a pattern, anything else an exact
//   value; a leading "¬" negates the condition. The rules see the value with its "¬", so "¬>5"
//   is the exact value ">5" negated. One reading (InterpretarValorFiltro) serves both the check
//   and the condition, so they always agree on the kind of a value.
// Values are checked by the column's type before they reach the statement: dates as the user
// types them (dd/mm/yyyy), integers, small integers and numbers as the Spanish settings write
// them; a pattern is accepted on text columns only. Checked values are written as literals of
// their type (dates in the SQL date format), texts with their quotes doubled; a filter line
// whose column the table does not have is ignored.

// A line of the column list: "name,type word,length" (ftString, ftMemo, ftDateTime, ftInteger,
// ftSmallInt, ftFloat, ftUnknown).
struct ColumnaBusqueda
{
    QString Nombre;
    QString Tipo;
};
QList<ColumnaBusqueda> LeerListaCampos(const QStringList &ListaCampos);

enum class ModoBusqueda { Comprehensiva, Restrictiva, Directa, Limitada };
ModoBusqueda ModoDeTexto(const QString &Texto);
QString LetraModo(ModoBusqueda Modo);    // "C", "R", "D", "L"
QString NombreModo(ModoBusqueda Modo);   // "Comprehensiva", ...
QString EtiquetaModo(ModoBusqueda Modo); // "Búsqueda Comprehensiva", ...

// "Buscar en " + Columnas + ">> ": the text of the limited mode.
QString TextoBusquedaLimitada(const QString &Columnas);
// The column list of a limited text (between "Buscar en " and the first ">>"); empty otherwise.
QString ColumnaLimitada(const QString &Texto);

// The reading of one field filter value.
struct ValorFiltro
{
    enum class Clase { Exacto, Desde, Hasta, Rango, Patron };
    Clase Tipo = Clase::Exacto;
    bool Negado = false;
    QString Inferior; // Exacto, Desde, Rango (may be empty)
    QString Superior; // Hasta, Rango (may be empty), Patron (as typed, "**" included)
};
ValorFiltro InterpretarValorFiltro(const QString &Valor);

// Fills Destino with Inicial's lines ("name=") and gives line i the i-th value of Texto (its
// first character, "*", dropped; values separated by ";" or ","), for as many values as lines.
void AsignarValoresDirectos(const QString &Texto, const QString &Inicial, QStringList &Destino);

// True when Texto is an integer from -32768 to 32767; otherwise, when Campo is given, warns
// "¡El valor de <Campo> es incorrecto! Repita por favor.".
bool EsEnteroCortoValido(const QString &Texto, const QString &Campo = QString());
// A typed date (dd/mm/yyyy) in the SQL date format, date part only; the zero date's text when it
// is no date.
QString FechaTextoASQL(const QString &Texto);

// Checks the field filters before a search: a limited text over several columns is refused
// with a warning; a direct text spreads its values over FiltroCampos first (from
// FiltroCamposInicial); every filled value is checked by its column's type, each failure warned
// about with the column's caption. True when the search may run.
bool ValidarFiltroCampos(const QString &Texto, const QStringList &ListaCampos,
                         const QString &FiltroCamposInicial, QStringList &FiltroCampos);

// The condition of the field filters ("name=value" lines; empty values filter nothing); empty
// when none applies.
QString CondicionFiltroCampos(const QStringList &FiltroCampos, const QStringList &ListaCampos);
// The text of a row that the words are sought in: the columns of Lineas, each as text (empty
// for null), joined by blanks. An index on it serves the searches
// (plat::sql::Connection::createContainsIndex); empty for no columns.
QString TextoFilaBusqueda(const QStringList &Lineas);
// The condition of the words (one text, separated by ","; a leading "&" joins them with AND)
// over the columns of Lineas joined into one text; empty for no words.
QString CondicionTextoBuscar(const QStringList &Lineas, const QString &Palabras);

// What one search is made of.
struct PeticionBusqueda
{
    QString NombreTabla;       // as written in FROM
    QString Texto;             // the search box
    QStringList ListaCampos;   // "name,type,length" of the searchable columns
    QStringList FiltroCampos;  // "name=value"
    QString FiltroRestrictivo; // the caller's condition, empty for none
    QString CamposVisibles;    // the SELECT's columns; "*" when empty
    QString CamposIndice;      // the primary index's columns, ";"-list; empty for none
    QString Limite;            // "Número Máximo de Registros a Mostrar": a number or "Todos"
};
// The search's condition (the caller's, the field filters' and the words', joined with AND);
// empty when nothing restricts the rows.
QString CondicionBusqueda(const PeticionBusqueda &Peticion);
// The row limit: 0 for "Todos", the setting as a number, 100 when it is not one.
int LimiteFilas(const QString &Limite);
// The statement: SELECT [TOP n] columns FROM table [WHERE ...] [ORDER BY key].
QString SentenciaBusqueda(const PeticionBusqueda &Peticion);
