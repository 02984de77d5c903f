#pragma once

#include "base/datetime.h"

#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

// Values as SQL literals, WHERE conditions, and where a table lives. The statements are written
// in SQL Server's dialect; the SQL layer runs them on the engine in use. Every value that reaches
// a statement through these routines is safe there: texts have their single quotes doubled,
// numbers are checked and written with "." as the decimal separator, and a missing value is NULL.

// Valor as an SQL literal: numbers "12.500000" (six decimals), integers their digits, texts with
// their quotes doubled, date-times in FormatoFechaSQL with " hh:nn:ss" (the date 0 is
// FechaCeroSQL()), Booleans True or False; all enclosed in single quotes unless Opciones holds
// "Desentrecomillar" (the caller then places the text inside quotes of its own, and quotes stay
// doubled). Null, a number that is not finite and an integer that EnteroSQL refuses (an unsigned
// one beyond the 64-bit signed range) give NULL without quotes, or the empty text with
// "Desentrecomillar".
QString VariantATextoSQL(const QVariant &Valor, const QString &Opciones = QString());
// Valor (or element 0 of a list) as plain text with the Spanish settings; empty for Null, for a
// byte and for anything that cannot be read.
QString VariantATexto(const QVariant &Valor);
// Valor (or element 0 of a list) as a number; texts are read with the Spanish settings; 0 for
// Null and for anything that cannot be read.
double VariantAFloat(const QVariant &Valor);

// A bracketed condition on Campo between Desde and Hasta, an equality when both are the same
// text. TipoCampo: "ftInteger", "ftSmallint", "CAST_AS_INTEGER" (a text column holding numbers),
// "ftFloat", "ftBCD" (bounds typed the Spanish way), "ftDate", "ftDateTime" (bounds as the
// number of days, written as dates in FormatoFechaSQL), or any other for texts. An
// integer bound that is not a non-zero integer becomes 0. An empty (or zero) lower bound also
// takes the rows where Campo is NULL.
QString CondicionRangoSQL(const QString &Campo, const QString &Desde, const QString &Hasta,
                          const QString &TipoCampo);
// Turns double-quoted texts into single-quoted ones and, after WHERE, widens "X = ''" to the
// rows where X is NULL as well and "X <> ''" to exclude them. Text inside literals is never
// touched.
QString AjustarCondicionesVacias(const QString &SentenciaSQL);
// Texto as a LIKE pattern that matches it alone: its wildcards "%", "_", "[" and the escape
// character itself are preceded by Escape (the pattern goes with " ESCAPE '<Escape>'").
QString PatronLikeLiteral(const QString &Texto, QChar Escape);
// "a, b,c," gives 'a','b','c' (each item a quoted text; empty items dropped; an empty list '').
QString EntrecomillarLista(const QString &Lista);

// The upper-cased name of the first table after " FROM " (written in capitals); empty when none.
QString GetTablaSentenciaSQL(const QString &SentenciaSQL);
// The table lives in the general database: it is addressed through the general database's alias
// ("GENERAL.dbo.USUARIO"), or its name, with or without owner, is one of the tables kept there.
// Names compare without regard to case.
bool EsTablaBDGeneral(const QString &Tabla);
// A temporary work table: its name, without owner, begins with TEMP and is longer than eight.
bool EsTablaTemporal(const QString &Tabla);
// The database of company Empresa: the model database's alias followed by the company's code
// (0 for the model database itself).
QString GetBaseDatosEmpresa(int Empresa);

// Texto as an SQL text literal: 'O''Neil'.
QString TextoLiteralSQL(const QString &Texto);
// A number as an SQL literal with "." as the decimal separator, up to 15 significant digits.
QString NumeroLiteralSQL(double Valor);

// The writers of literals above and those of the data components read integers, numbers and
// date-times only through the routines below, so that a value gives the same literal whichever
// routine writes it.

// The integer that Valor stands for in an integer column, the one rule by which every literal
// of an integer is written; nothing when it stands for none. It is the integer that an integer
// field would hold after taking Valor, without the field's own range:
//   integers of every width: themselves; an unsigned one beyond the 64-bit signed range: none;
//   a Boolean: 1 or 0;
//   a real number: rounded to the nearest integer, halves to the even one (2.5 gives 2); NaN,
//     the infinities and numbers beyond the 64-bit signed range: none;
//   a text or bytes, as people write integers (plat::regional::tryStrToInt): blanks around, an
//     optional sign and decimal digits, or "$" and hexadecimal digits ("12", " -7 ", "+12",
//     "$1F"); "12abc", "1e5", "12,5", "1.000", the empty text and texts beyond 64 bits: none;
//   a list: its first element; Null, a date-time and any other value: none.
std::optional<qint64> EnteroSQL(const QVariant &Valor);
// A code typed or scanned by a person, read strictly before it may reach a statement: ASCII
// digits only (no sign, blanks or control characters), at most MaximoCifras of them, and a value
// not above Maximo; nothing otherwise.
std::optional<qint64> CodigoEnteroSQL(const QString &Texto, qint64 Maximo,
                                      int MaximoCifras = std::numeric_limits<int>::max());
// A number with six decimals and "." as the decimal separator ("12.500000"), as decimal columns
// are written. Valor must be finite.
QString NumeroSeisDecimalesSQL(double Valor);
// A number with every digit it holds and "." as the decimal separator: six decimals when they
// say it all ("1.500000"), otherwise up to 17 significant digits ("1.23456789"); "0" for zero
// and for a number that is not finite.
QString NumeroExactoSQL(double Valor);
// The text of a date literal, without its quotes: Valor in FormatoFecha (stored-format codes d,
// m, y) followed by " hh:nn:ss", and by ".zzz" when Milesimas is set and Valor has milliseconds.
QString TextoFechaHoraSQL(plat::DateTime Valor, const QString &FormatoFecha, bool Milesimas);
