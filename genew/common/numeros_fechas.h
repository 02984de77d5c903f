#pragma once

#include "base/datetime.h"

#include <QString>

// Numbers and dates as operators type them and as screens and listings show them, with the
// system's fixed Spanish settings ("," decimal, "." thousands, day before month). A text that is
// not a number reads as 0; amounts round half away from zero. Date-times count days from
// 30 December 1899 with the time of day as the fraction.

// Texto read as a number; 0 when it is none. "PuntoDecimal" in Opciones reads the point notation
// ("1,234.5"); otherwise the Spanish one ("1.234,5").
double TextoANumero(const QString &Texto, const QString &Opciones = QString());
// A number typed with a decimal point where the Spanish comma is expected ("2.5" from a keypad
// or a keyboard's numeric pad), written with the comma; any other text is returned as it is
// (a text with a comma, or with more than one point, keeps its thousands separators).
QString ComaDecimalRegional(const QString &Texto);
// Texto read with the Spanish settings as they are (no thousands separators); 0 when no number.
double TextoAFloat(const QString &Texto);
// Valor, or ValorDefecto when Valor is infinite or not a number.
double ValorFloatValido(double Valor, double ValorDefecto);
// Valor rounded to a whole number, halves away from zero, computed in extended precision with a
// tolerance: a fraction within about a ten-millionth below one half already rounds up.
double Redondear(long double Valor);
// Valor rounded to Decimales decimals by Redondear (1.005 to two decimals gives 1.01); Valor
// itself when the result is not finite.
double RedondearDecimales(long double Valor, int Decimales);
// Valor rounded to the nearest multiple of Paso (Paso 0 leaves it as it is).
double RedondearMultiplo(long double Valor, long double Paso);
// The absolute value is at most 0.00001, compared in extended precision.
bool EsCero(double Valor);
// Valor shown with numeric template Plantilla: 0 the standard one, 1 to 5 the numbered ones of
// the services unit (any other number takes the standard one). A value that is not finite
// shows as 0.
QString FormatearNumero(int Plantilla, long double Valor);

int AnyoDeFecha(plat::DateTime Fecha);
int MesDeFecha(plat::DateTime Fecha);
int DiaDeFecha(plat::DateTime Fecha);
QString AnyoDosDigitos(plat::DateTime Fecha); // "24" for 2024, "87" for 987
QString MesDosDigitos(plat::DateTime Fecha);
QString DiaDosDigitos(plat::DateTime Fecha);
// 49 gives 2049, 50 gives 1950, 100 and beyond stay as they are.
int AnyoCuatroDigitos(int Anyo);
// Fecha moved by Meses calendar months; a day the target month lacks becomes its last day; the
// time of day stays.
plat::DateTime SumarMeses(plat::DateTime Fecha, int Meses);
// Hours + minutes / 60 + seconds / 3600 of the time of day (milliseconds ignored).
double HoraAHorasDecimales(plat::DateTime Hora);
// The time of day that decimal hours stand for, to the nearest second (8.5 gives 08:30:00, 0.01
// gives 00:00:36); 0 for a value that is no time of day (negative, 24 hours or more).
plat::DateTime HorasDecimalesAHora(double Horas);

// Validators of typed values. Each answers whether Texto holds a valid value and, when it does
// not and Campo (the field's caption) is not empty, warns the user through MensajeAviso, which
// honours the silent mode.
bool EsEnteroValido(const QString &Texto, const QString &Campo); // a 32-bit integer
bool EsFloatValido(const QString &Texto, const QString &Campo);
bool EsFechaValida(const QString &Texto, const QString &Campo); // a date after 1/1/1890
bool EsHoraValida(const QString &Texto, const QString &Campo);
