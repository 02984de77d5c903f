#include "semanas_iso.h"

#include "base/errors.h"

#include <QDate>

#include <cmath>

namespace semanas_iso {

// The calendar day of Fecha: the whole part of the count (toward zero, as days before the epoch
// keep a fraction counted forward), so no time of day rounds it into the next day.
QDate dia(plat::DateTime Fecha)
{
    return plat::DateTime(std::trunc(Fecha.value())).date();
}

} // namespace semanas_iso

int DiaSemana(plat::DateTime Fecha)
{
    return semanas_iso::dia(Fecha).dayOfWeek();
}

int Semana(plat::DateTime Fecha)
{
    return semanas_iso::dia(Fecha).weekNumber();
}

void EjercicioYSemana(plat::DateTime Fecha, int &ElEjercicio, int &Semana)
{
    const QDate dia = semanas_iso::dia(Fecha);
    // The Thursday of the date's week decides the year.
    const QDate jueves = dia.addDays(4 - dia.dayOfWeek());
    ElEjercicio = jueves.year();
    Semana = dia.weekNumber();
}

int UltimaSemanaEjercicio(int ElEjercicio)
{
    const int diaUno = QDate(ElEjercicio, 1, 1).dayOfWeek();
    return diaUno == 4 || (diaUno == 3 && QDate::isLeapYear(ElEjercicio)) ? 53 : 52;
}

plat::DateTime FechaSemana(int Ejercicio, int Semana, int DiaDeSemana)
{
    if (Ejercicio < 1 || Ejercicio > 9999 || DiaDeSemana < 1 || DiaDeSemana > 7 || Semana < 1 ||
        Semana > UltimaSemanaEjercicio(Ejercicio)) {
        throw plat::ConversionError(
            QStringLiteral("El día %1 de la semana %2 del ejercicio %3 no existe")
                .arg(DiaDeSemana)
                .arg(Semana)
                .arg(Ejercicio));
    }
    const QDate primeroEnero(Ejercicio, 1, 1);
    const int w = primeroEnero.dayOfWeek();
    // A year beginning on Friday, Saturday or Sunday leaves that week to the year before.
    const int dias = 7 * Semana + DiaDeSemana - w - 7 + (w >= 5 ? 7 : 0);
    return plat::DateTime::fromDate(primeroEnero.addDays(dias));
}
