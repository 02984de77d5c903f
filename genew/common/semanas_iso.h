#pragma once

#include "base/datetime.h"

// Week arithmetic of ISO 8601 for calendars and week-based planning: weeks begin on Monday and
// week 1 of a year is the week that holds its first Thursday (so it holds 4 January). A date is
// the framework's date-time; only its day counts, never its time of day.

// The ISO weekday: 1 for Monday to 7 for Sunday.
int DiaSemana(plat::DateTime Fecha);
// The ISO week number, 1 to 53.
int Semana(plat::DateTime Fecha);
// The week-numbering year of the date's week (the calendar year of its Thursday: the last days
// of December may belong to the next year, the first days of January to the previous one) and
// the week number.
void EjercicioYSemana(plat::DateTime Fecha, int &ElEjercicio, int &Semana);
// The number of ISO weeks of the year: 53 when 1 January is a Thursday, or a Wednesday in a leap
// year; 52 otherwise.
int UltimaSemanaEjercicio(int ElEjercicio);
// The date of weekday DiaDeSemana (1 = Monday) in week Semana of the week-numbering year
// Ejercicio (1 to 9999). A combination that names no day (week 0 or beyond the year's last, a
// weekday outside 1 to 7) throws plat::ConversionError.
plat::DateTime FechaSemana(int Ejercicio, int Semana, int DiaDeSemana);
