#include "common/semanas_iso.h"

#include "base/errors.h"

#include <gtest/gtest.h>

namespace semanas_iso_test {

plat::DateTime fecha(int anyo, int mes, int dia, double hora = 0)
{
    return plat::DateTime::encodeDate(anyo, mes, dia).addDays(hora);
}

} // namespace semanas_iso_test

using semanas_iso_test::fecha;

// Days around year ends whose week belongs to the neighbouring year, with and without a time of
// day.
TEST(SemanasISO, DiasAlrededorDelCambioDeAnyo)
{
    struct Caso
    {
        int anyo, mes, dia;
        int diaSemana, ejercicio, semana;
    } casos[] = {
        {2021, 1, 1, 5, 2020, 53},   // a Friday: the last week of 2020
        {2024, 12, 31, 2, 2025, 1},  // a Tuesday: the first week of 2025
        {2020, 1, 6, 1, 2020, 2},    // its week's Monday a week earlier lies in 2019
        {2019, 12, 30, 1, 2020, 1},  // week 1 of 2020 begins in December
        {2020, 12, 31, 4, 2020, 53}, // 2020 has 53 weeks
        {2021, 1, 4, 1, 2021, 1},
        {2022, 1, 2, 7, 2021, 52}, // a Sunday closes the last week of 2021
        {2026, 1, 1, 4, 2026, 1},  // a Thursday opens week 1
        {1900, 1, 1, 1, 1900, 1},  // 1900 begins on a Monday
        {1899, 12, 31, 7, 1899, 52},
        {2000, 1, 1, 6, 1999, 52},   // a leap year beginning on Saturday
        {2004, 12, 31, 5, 2004, 53}, // a leap year beginning on Thursday
        {2099, 12, 31, 4, 2099, 53}, // 2099 begins on a Thursday
        {2100, 1, 1, 5, 2099, 53},
        {2100, 12, 31, 5, 2100, 52},
    };
    for (const Caso &c : casos) {
        for (double hora : {0.0, 0.5, 0.99999}) {
            const plat::DateTime f = fecha(c.anyo, c.mes, c.dia, hora);
            const std::string caso = std::to_string(c.anyo) + "-" + std::to_string(c.mes) + "-" +
                                     std::to_string(c.dia) + " +" + std::to_string(hora);
            int ejercicio = 0;
            int semana = 0;
            EjercicioYSemana(f, ejercicio, semana);
            EXPECT_EQ(DiaSemana(f), c.diaSemana) << caso;
            EXPECT_EQ(Semana(f), c.semana) << caso;
            EXPECT_EQ(ejercicio, c.ejercicio) << caso;
            EXPECT_EQ(semana, c.semana) << caso;
        }
    }
}

// Every year from 1900 to 2100: 28 December lies in the year's last week and 4 January in its
// first; every day of the weeks around the change of year goes and comes back through
// FechaSemana; week numbers rise by one each Monday.
TEST(SemanasISO, AnyosDe1900A2100)
{
    int semanas53 = 0;
    for (int anyo = 1900; anyo <= 2100; ++anyo) {
        const int ultima = UltimaSemanaEjercicio(anyo);
        ASSERT_TRUE(ultima == 52 || ultima == 53) << anyo;
        semanas53 += ultima == 53;
        EXPECT_EQ(Semana(fecha(anyo, 12, 28)), ultima) << anyo;
        EXPECT_EQ(Semana(fecha(anyo, 1, 4)), 1) << anyo;

        const plat::DateTime lunes = FechaSemana(anyo, 1, 1);
        EXPECT_EQ(DiaSemana(lunes), 1) << anyo;
        EXPECT_LE(fecha(anyo - 1, 12, 29), lunes) << anyo;
        EXPECT_GE(fecha(anyo, 1, 4), lunes) << anyo;

        int semanaAnterior = 0;
        int ejercicioAnterior = 0;
        EjercicioYSemana(fecha(anyo - 1, 12, 20), ejercicioAnterior, semanaAnterior);
        for (plat::DateTime dia = fecha(anyo - 1, 12, 21); dia <= fecha(anyo, 1, 14);
             dia = dia.addDays(1)) {
            int ejercicio = 0;
            int semana = 0;
            EjercicioYSemana(dia, ejercicio, semana);
            EXPECT_EQ(FechaSemana(ejercicio, semana, DiaSemana(dia)), dia) << anyo;
            const int esperada = DiaSemana(dia) != 1 ? semanaAnterior
                                 : semanaAnterior == UltimaSemanaEjercicio(ejercicioAnterior)
                                     ? 1
                                     : semanaAnterior + 1;
            EXPECT_EQ(semana, esperada) << dia.date().toString(Qt::ISODate).toStdString();
            semanaAnterior = semana;
            ejercicioAnterior = ejercicio;
        }
        // The last week's Sunday is the day before next year's first Monday.
        EXPECT_EQ(FechaSemana(anyo, ultima, 7).addDays(1), FechaSemana(anyo + 1, 1, 1)) << anyo;
    }
    // 71 of every 400 years have 53 weeks; these 201 years hold 36.
    EXPECT_EQ(semanas53, 36);
}

TEST(SemanasISO, SemanasDelAnyoYFechasDeSemana)
{
    EXPECT_EQ(UltimaSemanaEjercicio(2020), 53); // begins on Wednesday, leap year
    EXPECT_EQ(UltimaSemanaEjercicio(2015), 53); // begins on Thursday
    EXPECT_EQ(UltimaSemanaEjercicio(2021), 52);
    EXPECT_EQ(UltimaSemanaEjercicio(2019), 52); // begins on Tuesday
    EXPECT_EQ(UltimaSemanaEjercicio(2014), 52); // begins on Wednesday, not a leap year

    EXPECT_EQ(FechaSemana(2020, 1, 1), fecha(2019, 12, 30));
    EXPECT_EQ(FechaSemana(2021, 1, 1), fecha(2021, 1, 4));
    EXPECT_EQ(FechaSemana(2020, 53, 5), fecha(2021, 1, 1));
    EXPECT_EQ(FechaSemana(2025, 1, 2), fecha(2024, 12, 31));

    // Combinations that name no day.
    for (const auto &[ejercicio, semana, dia] : {std::tuple{2021, 53, 1},
                                                 {2021, 0, 1},
                                                 {2021, 1, 0},
                                                 {2021, 1, 8},
                                                 {2020, 54, 1},
                                                 {0, 1, 1},
                                                 {10000, 1, 1}}) {
        EXPECT_THROW(FechaSemana(ejercicio, semana, dia), plat::ConversionError)
            << ejercicio << " " << semana << " " << dia;
    }
}
