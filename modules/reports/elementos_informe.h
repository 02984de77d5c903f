#pragma once

#include "definicion_informe.h"

#include <QString>
#include <QStringList>

#include <QList>

#include <functional>
#include <optional>
#include <utility>

// How the custom report designer composes the elements of its lists (definicion_informe.h) and
// what removing or retitling one does to the others. Free of widgets: the designer's window
// asks the user and calls these.

// The relations a restriction offers: the text shown and the SQL operator.
inline const std::pair<const char *, const char *> kRelacionesRestriccion[] = {
    {"Igual a", "="},
    {"Mayor que", ">"},
    {"Menor que", "<"},
    {"Mayor o igual que", ">="},
    {"Menor o igual que", "<="},
    {"Distinto de", "<>"},
    {"Incluido en", "IN"},
    {"No incluido en", "NOT IN"},
};
// Whether a relation takes a list ("IN", "NOT IN").
bool EsRelacionDeLista(const QString &Operador);

// An expression column: "(" expression ") AS " and the quoted title; the empty text for an empty
// expression.
QString ElementoExpresion(const QString &Expresion, const QString &Titulo);
// The quoted title of a column element ("" for none), and the text before its title.
QString TituloElemento(const QString &Elemento);
QString BaseElemento(const QString &Elemento);

// The operands of a restriction: a constant (quoted), a list of constants ("(" the quoted
// values ")", empty values dropped), or a variable. A variable's blanks are removed; its mark
// follows the type of the restricted field ("ftInteger", "ftSmallint", "ftFloat", "ftBCD": ":#";
// "ftDateTime": ":&"; any other ":$"); a list variable is "( :*" name " )".
QString OperandoConstante(const QString &Valor);
QString OperandoConstanteMultiple(const QString &Valores);
QString OperandoVariable(const QString &Nombre, const QString &TipoCampo, bool Multiple);
QString ElementoRestriccion(const QString &Campo, const QString &Operador, const QString &Operando);
QString ElementoVinculo(const QString &Izquierda, const QString &Derecha, bool NoRestrictivo);

// An order element turned descending, or ascending when it was.
QString AlternarDescendente(const QString &Orden);
// Whether a column prints in the group header rather than as a column: the groups hold it, or
// hold "_Expresion AS " and its title.
bool EsColumnaDeGrupo(const DefinicionInforme &Definicion, const QString &Columna);

// What the order, group and sum pickers offer. Expression columns are offered as
// "_Expresion AS " and their title. TipoCampo gives a field's type name ("ftString", ...) for
// "TABLE.Field"; groups take text, whole-number and date fields, sums float and BCD fields.
using TipoDeCampo = std::function<QString(const QString &Campo)>;
QStringList CandidatosOrden(const DefinicionInforme &Definicion);
QStringList CandidatosGrupo(const DefinicionInforme &Definicion, const TipoDeCampo &TipoCampo);
QStringList CandidatosSumatorio(const DefinicionInforme &Definicion, const TipoDeCampo &TipoCampo);

// Column Indice retitled: an expression keeps its expression under the new title; a field drops
// its title when the answer is empty or the field's abbreviation, else takes it (unless it is the
// field's own name). Order, group and sum elements of that column follow.
void RetitularColumna(DefinicionInforme &Definicion, int Indice, const QString &Titulo);
// A table removed with every element that names it: its columns, orders, groups and sums, and
// the restrictions and links that name one of its fields on either side.
void EliminarTabla(DefinicionInforme &Definicion, const QString &Tabla);
// Column Indice removed with its orders, groups and sums (titled ones too).
void EliminarColumna(DefinicionInforme &Definicion, int Indice);

// --- Column widths of the format page --------------------------------------------------------
// A column of the format grid: its element and its width in screen pixels, -1 when it is not
// printed as a column (a group column).
struct AnchoColumnaInforme
{
    QString Elemento;
    int Ancho = 0;

    bool operator==(const AnchoColumnaInforme &) const = default;
};
// The grid after the columns or groups changed: a new column is as wide as its title
// (AnchoTitulo, in pixels) plus 8; a group column -1; a column that stops being a group its
// title's width plus 8 again; any other keeps its width.
QList<AnchoColumnaInforme> AnchosTrasCambio(const DefinicionInforme &Definicion,
                                            const QList<AnchoColumnaInforme> &Anterior,
                                            const std::function<int(const QString &)> &AnchoTitulo);
// The widths as the stored percentages of the page ("-1" kept), and back: none when the stored
// entries are not one per column; percentages to pixels round halves to even.
QString FormatoColumnasDeAnchos(const QList<AnchoColumnaInforme> &Columnas, bool Apaisada,
                                double PixelesPorMilimetro = 3.0);
std::optional<QList<int>> AnchosDeFormatoColumnas(const QString &FormatoColumnas, int Columnas,
                                                  bool Apaisada, double PixelesPorMilimetro = 3.0);
// The visible columns fitted to Milimetros: each takes its share of the width in proportion,
// and the last visible column takes the rounding, so that the widths plus one pixel between
// columns fill it exactly. Nothing changes with fewer than two pixels to share.
void AjustarAnchos(QList<AnchoColumnaInforme> &Columnas, int Milimetros,
                   double PixelesPorMilimetro = 3.0);
