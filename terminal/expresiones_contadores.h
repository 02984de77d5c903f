#pragma once

#include <QString>

#include <array>

// The counter language of the attendance office: formulas that compute a counter from others,
// and conditions that set a yes/no counter.
//
// The counter array holds counter n at element n. Fixed elements: 100 the day's shift hours,
// 101 presence, 102 and 103 the imputable and the other absence incidences, 104 activity, 105
// overtime; 200 + n the hours of absence incidence n (so incidence codes go from 0 to 799).
//
// Formula (read as tokens; blanks separate them):
//   formula  := operando { operador operando }
//   operador := "+" | "-" | "*" | "x" (multiply) | "/"
//   operando := [ "+" | "-" ] ( numero | "C" n | "I" n | "(" formula ")" )
// Operations go strictly from left to right, with no precedence: C1+C2*2 is (C1+C2)*2. Brackets
// group. "C" n reads counter n (0 to 999), "I" n the hours of incidence n (0 to 799); the letters
// in either case. Numbers take "," or "." as the decimal point.
// What cannot be read is an ErrorFormula (a conversion error: the action ends with a warning)
// naming the fault and its place: an unknown operand, a counter or incidence out of range, a
// missing operand, unbalanced brackets, a division by zero, a result too large, more than
// kLongitudMaximaFormula characters or kProfundidadMaximaFormula nested brackets.
//
// Condition: comparisons (">=", "<=", "<>", ">", "<", "=") of two formulas, joined by "O" (or
// "OR") and "Y" (or "AND"); "Y" binds more loosely, so "a O b Y c" is (a O b) Y c. A part
// without a comparison is false. Every part is read, so a faulty one is always reported.

inline constexpr int kNumeroContadores = 1000;
inline constexpr int kContadorIncidencias = 200; // element of incidence 0

using ArrayContadores = std::array<double, kNumeroContadores>;

double ValorFormulaContadores(const QString &Formula, const ArrayContadores &Contadores);
bool ValorCondicionContadores(const QString &Condicion, const ArrayContadores &Contadores);

// The element of counter Codigo; throws plat::ConversionError naming Que ("el contador") when
// the code lies outside the array.
int IndiceContador(qint64 Codigo, const QString &Que);
// The element of incidence Codigo, or -1 when the array has none for it (below 0 or from 800).
int IndiceIncidencia(qint64 Codigo);
