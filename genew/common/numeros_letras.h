#pragma once

#include <QString>

// Numbers in Spanish words, as printed documents spell amounts, and the names of months and
// weekdays.

// Valor spelled in Spanish words, every word followed by one blank: the integer part, then
// "CON " and the cents in words when the amount, rounded to cents, has any ("12,5" gives
// "doce con cincuenta "; 5.999 rounds to "seis "). A negative amount starts with "MENOS ".
// Without "FEMENINO" in Opciones (any case) the result is in lower case with the masculine
// forms ("veintiuno", "doscientos", "veintiún mil"); with it, in upper case with the feminine
// forms ("DOSCIENTAS UNA"), the millions staying masculine ("DOSCIENTOS MILLONES").
// Amounts up to, not including, a million millions; plat::ConversionError for larger ones and
// for values that are not numbers.
QString NumeroEnLetras(const QString &Opciones, double Valor);

// The words of a group of three digits Cifras ("021"), in upper case, each followed by a blank.
// Grupo names the group: "Millones" is masculine ("VEINTIÚN"), the others feminine
// ("VEINTIUNA"); in "Miles" a lone one gives nothing, as a thousand is "MIL", not "UNA MIL".
QString TextoGrupoTresCifras(const QString &Grupo, const QString &Cifras);
// The word of the hundreds ("CIEN" for "100", "CIENTO" for "1xx", "DOSCIENTOS"/"DOSCIENTAS"),
// of the tens (with the units from 10 to 29: "ONCE", "VEINTIDOS") and of the units ("UN",
// "UNA", "DOS") of Cifras; the empty text for a digit 0. Grupo sets the gender as above.
QString TextoCentenas(const QString &Grupo, const QString &Cifras);
QString TextoDecenas(const QString &Grupo, const QString &Cifras);
QString TextoUnidades(const QString &Grupo, const QString &Cifras);

// "Enero" to "Diciembre" for 1 to 12, "Lunes" to "Domingo" for 1 to 7; empty otherwise.
QString NombreMes(int Mes);
QString NombreDiaSemana(int Dia);
