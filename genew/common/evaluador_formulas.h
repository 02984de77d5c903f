#pragma once

#include "base/errors.h"

#include <QString>

// The arithmetic evaluator behind the calculation rules of a list's columns: numbers, named
// variables, the four operations, rounding to a multiple and brackets.
//
// Grammar (blanks separate tokens and are otherwise ignored):
//   formula    := expresion
//   expresion  := termino { ("+" | "-") termino }
//   termino    := { "+" | "-" } factor { operador { "+" | "-" } factor }
//   operador   := "*" | "x" (multiply), "/" | ":" (divide), "#" (round to a multiple)
//   factor     := numero | variable | "(" expresion ")"
//   numero     := digits with at most one decimal point, "." or ",", and an optional exponent
//                 ("1,5E20", as the regional number format writes large values); no thousands
//   variable   := a letter or "_" followed by letters, digits and "_"
// "*", "/" and "#" bind tighter than "+" and "-"; both levels go from left to right. A sign at
// the start of a term applies to the whole term, a sign after "*", "/" or "#" to the next factor
// ("3*-2" is -6; "5--1" is 6). An "x" is the multiply operator where an operator is expected
// ("2x3", "A x B") and part of a name where a factor is expected ("x2", "Maximo").
//
// A formula is read as tokens, never rewritten as text: a variable stands only for a whole name
// ("A" is not replaced inside "A2020"). Anything the evaluator cannot read is an ErrorFormula
// with a Spanish message and the position of the fault: an empty formula or factor, an unknown
// variable or one whose value is not a number, unbalanced brackets, a division by zero, a result
// too large for a number, more than kLongitudMaximaFormula characters or more than
// kProfundidadMaximaFormula nested brackets. Evaluation takes time linear in the formula's length
// and bounded stack.

inline constexpr int kLongitudMaximaFormula = 4000;
inline constexpr int kProfundidadMaximaFormula = 100;

// A formula that cannot be evaluated. A conversion error to the global handler: the action that
// needed the value ends with a warning and the program goes on.
class ErrorFormula : public plat::ConversionError
{
public:
    // Posicion counts characters of the formula from 1; 0 when the fault has no one place.
    ErrorFormula(const QString &Detalle, int Posicion);
    const QString &detalle() const { return m_detalle; }
    int posicion() const { return m_posicion; }

private:
    QString m_detalle;
    int m_posicion;
};

// The value of Formula. Variables holds lines "Nombre=Valor" (CR LF or LF between lines): a name
// used in Formula takes the value of its first line, read as a number with "." or "," as the
// decimal point; the value ends at a second "=". Blank lines, lines without "=" and variables the
// formula does not use are never read. Names are compared with regard to case.
// Throws ErrorFormula.
double EvaluarFormula(const QString &Formula, const QString &Variables = QString());

// The value of an expression without variables (EvaluarFormula with no variable lines).
double EvaluarOperaciones(const QString &Expresion);

// EvaluarFormula as an answer: true and Valor set when the formula has a value; false, Valor
// left as it was and the message in *Error (when given) otherwise.
bool IntentarEvaluarFormula(const QString &Formula, const QString &Variables, double &Valor,
                            QString *Error = nullptr);
