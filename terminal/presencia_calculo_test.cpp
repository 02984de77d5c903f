/*
 * Checks the time arithmetic with one table of cases per test, the trace naming the row that
 * fails. Small helpers build marks and schedules directly, while the day's schedule data come from
 * datosHorarioDia itself, so the activity and incidence tests run through that function too. The
 * first three tests take the rounding and tolerance rules alone; the activity test then combines
 * them with midnight, breaks and unpaired marks. Times are decimal hours, except in the band test,
 * which converts them to instants in days.
 */
#include "presencia_calculo.h"

#include <gtest/gtest.h>

using namespace presencia;

namespace {

// Leaves NumeroHorario at 0, since the tests hand the schedule over separately. Day 100 is an
// arbitrary day, and 101 in the tables is the one after it.
Marca marca(const char *tipo, double hora, int fecha = 100, int incidencia = 0)
{
    Marca m;
    m.Tipo = QString::fromLatin1(tipo);
    m.Hora = hora;
    m.Fecha = fecha;
    m.Incidencia = incidencia;
    return m;
}

// With i2 = 0 the day has one interval, and with ip = fp = 0 it has no break. The number is 1
// throughout, which is enough because a case uses at most one schedule.
Horario horario(const char *tipo, const char *turno, double i1, double f1, double i2 = 0,
                double f2 = 0, double ip = 0, double fp = 0)
{
    Horario h;
    h.Numero = 1;
    h.TipoHorario = QString::fromLatin1(tipo);
    h.TipoTurno = QString::fromLatin1(turno);
    h.I1 = i1;
    h.F1 = f1;
    h.I2 = i2;
    h.F2 = f2;
    h.InicioParada = ip;
    h.FinalParada = fp;
    return h;
}

// Gives the schedule's number to one mark and lets datosHorarioDia fill the rest, so EsSimple and
// EsNocturno are derived by the same rules as for real rows.
DatosHorario datos(const Horario &h)
{
    // It has to be an entry: an exit here would make the day nocturnal whatever the shift, and a
    // stop would be passed over.
    Marca m = marca("Entrada", 0);
    m.NumeroHorario = h.Numero;
    return datosHorarioDia({m}, {{h.Numero, h}});
}

} // namespace

TEST(PresenciaCalculo, RedondeoAUnCuanto)
{
    struct Caso
    {
        const char *metodo;
        // The last row is one second past 8.1: 29161000 ms over 360000 truncates to 81, and
        // "Arriba" takes 82 quanta, 8.2. A quantum of 0 gives the value back unrounded.
        double cuanto, valor, esperado;
    } const casos[] = {
        {"Arriba", 0.25, 7.10, 7.25},
        {"Abajo", 0.25, 7.10, 7.00},
        {"", 0.25, 7.10, 7.10},
        {"Ninguno", 0.25, 7.10, 7.10},
        {"Arriba", 0.25, 7.25, 7.25},
        {"Abajo", 0.25, 7.25, 7.25},
        {"Arriba", 0, 7.10, 7.10},
        // On the quantum although the binary quotient is not whole.
        {"Abajo", 0.1, 8.1, 8.1},
        {"Arriba", 0.1, 0.3, 0.3},
        {"Arriba", 0.1, 8.1 + 1.0 / 3600, 8.2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(c.valor));
        EXPECT_DOUBLE_EQ(aplicarRedondeo(QString::fromLatin1(c.metodo), c.cuanto, c.valor),
                         c.esperado);
    }
}

TEST(PresenciaCalculo, RedondeoAMultiplo)
{
    struct Caso
    {
        // The negative rows go down to the multiple, -7.2 to -7.5, and whole multiples such as 7.0
        // stay even when the direction is up.
        double horas, multiplo, direccion, esperado;
    } const casos[] = {
        {7.3, 0.5, 0, 7.0},   {7.3, 0.5, 24, 7.5},  {7.3, 0, 24, 7.3},   {-7.3, 0.5, 0, -7.5},
        {-7.2, 0.5, 0, -7.5}, {-7.0, 0.5, 0, -7.0}, {7.0, 0.5, 24, 7.0}, {0.3, 0.1, 0, 0.3},
        {0.3, 0.1, 24, 0.3},  {8.0, 0.25, 4, 8.0},  {8.1, 0.25, 4, 8.0}, {3.1, 0.25, 4, 3.25},
        {0, 0.5, 24, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.horas) + " / " + std::to_string(c.multiplo) + " hacia " +
                     std::to_string(c.direccion));
        // A margin is needed because the result is a product: 3 * 0.1 is not the same double as
        // 0.3.
        EXPECT_NEAR(aplicarMultiplo(c.horas, c.multiplo, c.direccion), c.esperado, 1e-12);
    }
}

TEST(PresenciaCalculo, ToleranciaDeEntrada)
{
    const Horario fijo = horario("Fijo", "Diurno", 8, 13, 15, 18);
    const Horario variable = horario("Variable", "Diurno", 8, 13, 15, 18);
    struct Caso
    {
        const char *que;
        const Horario *h;
        double entrada, esperado;
    } const casos[] = {
        {"inside the tolerance", &fijo, 8 + 5 / 60.0, 8},
        {"at the tolerance's very edge", &fijo, 8 + 6 / 60.0, 8},
        {"one second past it", &fijo, 8 + 6 / 60.0 + 1 / 3600.0, 8 + 6 / 60.0 + 1 / 3600.0},
        {"past it", &fijo, 8 + 7 / 60.0, 8 + 7 / 60.0},
        {"early is not moved", &fijo, 7.5, 7.5},
        {"exactly at the start", &fijo, 8, 8},
        {"second interval", &fijo, 15 + 4 / 60.0, 15},
        {"variable schedule forgives nothing", &variable, 8 + 5 / 60.0, 8 + 5 / 60.0},
        {"no schedule", nullptr, 8 + 5 / 60.0, 8 + 5 / 60.0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // The tolerance of 0.1 hours is six minutes: an entry at 8:06 is exactly 360000 ms late
        // and still forgiven, while one second more keeps its own time.
        EXPECT_DOUBLE_EQ(toleranciaEntrada(c.h, c.entrada, 0.1), c.esperado);
    }
}

TEST(PresenciaCalculo, ActividadDeLosPares)
{
    const Horario partido = horario("Fijo", "Diurno", 8, 13, 15, 18);
    const Horario conParada = horario("Fijo", "Diurno", 8, 17, 0, 0, 13, 14);
    // F1 is smaller than I1 because the shift ends the next day; 22 to 6 must give 8, not -16.
    const Horario noche = horario("Fijo", "Nocturno", 22, 6);
    const Horario variable = horario("Variable", "Diurno", 8, 17);
    struct Caso
    {
        const char *que;
        const Horario *h;
        QList<Marca> marcas;
        double cuanto;
        const char *redondeoEntrada;
        // An entry at 8:07 is past the six minutes of tolerance and is not moved to 8; a quantum
        // of 0.25 then takes it up to 8.25, and 13 - 8.25 is 4.75. The pair from 8 to 8.2 is
        // shorter than that quantum and drops out before its exit is rounded.
        double esperado;
    } const casos[] = {
        {"split day",
         &partido,
         {marca("Entrada", 8), marca("Salida", 13), marca("Entrada", 15), marca("Salida", 18)},
         0,
         "",
         8},
        {"a second exit pairs with no entry already closed",
         &partido,
         {marca("Entrada", 8), marca("Salida", 12), marca("Salida", 14)},
         0,
         "",
         4},
        {"an exit before any entry counts nothing",
         &partido,
         {marca("Salida", 7), marca("Entrada", 8), marca("Salida", 12)},
         0,
         "",
         4},
        {"a missing exit counts nothing",
         &partido,
         {marca("Entrada", 8), marca("Salida", 13), marca("Entrada", 15)},
         0,
         "",
         5},
        {"late entry within the tolerance",
         &partido,
         {marca("Entrada", 8 + 5 / 60.0), marca("Salida", 13)},
         0,
         "",
         5},
        {"late entry past the tolerance",
         &partido,
         {marca("Entrada", 8 + 7 / 60.0), marca("Salida", 13)},
         0,
         "",
         5 - 7 / 60.0},
        {"entry rounded up to the quantum",
         &partido,
         {marca("Entrada", 8 + 7 / 60.0), marca("Salida", 13)},
         0.25,
         "Arriba",
         4.75},
        {"a pair shorter than the quantum",
         &partido,
         {marca("Entrada", 8), marca("Salida", 8.2)},
         0.25,
         "",
         0},
        {"the break inside the pair",
         &conParada,
         {marca("Entrada", 8), marca("Salida", 17)},
         0,
         "",
         8},
        {"night across midnight",
         &noche,
         {marca("Entrada", 22), marca("Salida", 6, 101)},
         0,
         "",
         8},
        {"variable keeps the late entry",
         &variable,
         {marca("Entrada", 8 + 5 / 60.0), marca("Salida", 17)},
         0,
         "",
         9 - 5 / 60.0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        Redondeos r;
        r.Cuantificacion = c.cuanto;
        // Exits keep an empty method and are not rounded, so the rounding of the entry alone
        // explains the result.
        r.Entradas = QString::fromLatin1(c.redondeoEntrada);
        // The schedule goes in twice: as day data for the break and the night flag, and as the row
        // itself for the entry tolerance. The false has the break deducted.
        EXPECT_NEAR(horasActividad(c.marcas, datos(*c.h), c.h, r, 0.1, false), c.esperado, 1e-9);
    }
}

TEST(PresenciaCalculo, HorasDeUnaIncidencia)
{
    // None of the three schedules has a break, so nothing is deducted and the expected hours are
    // bare spans.
    const Horario simple = horario("Fijo", "Diurno", 8, 17);
    const Horario partido = horario("Fijo", "Diurno", 8, 13, 15, 18);
    const Horario noche = horario("Fijo", "Nocturno", 22, 6);
    struct Caso
    {
        const char *que;
        const Horario *h;
        QList<Marca> marcas;
        // 0 leaves the spans unrounded; with 0.5, the span from 10:00 to 15:20 is 5.33 hours and
        // goes up to 5.5.
        double multiplo;
        double esperado;
    } const casos[] = {
        {"stop across midnight",
         &simple,
         {marca("Inicio Parada", 23, 100, 5), marca("Final Parada", 1, 101, 5)},
         0,
         2},
        {"an end without a start is ignored", &simple, {marca("Final Parada", 10, 100, 5)}, 0, 0},
        {"two starts keep the later",
         &simple,
         {marca("Inicio Parada", 9, 100, 5), marca("Inicio Parada", 10, 100, 5),
          marca("Final Parada", 11, 100, 5)},
         0,
         1},
        {"a stop of another incidence",
         &simple,
         {marca("Inicio Parada", 9, 100, 6), marca("Final Parada", 11, 100, 6)},
         0,
         0},
        {"to the end of the schedule", &simple, {marca("Incidencia", 10, 100, 5)}, 0.5, 7},
        {"next-day entry: to the end of the schedule",
         &simple,
         {marca("Incidencia", 10, 100, 5), marca("Entrada", 8, 101)},
         0.5,
         7},
        {"same-day entry, up to the multiple",
         &simple,
         {marca("Incidencia", 10, 100, 5), marca("Entrada", 15 + 20 / 60.0, 100)},
         0.5,
         5.5},
        {"followed by an exit adds nothing",
         &simple,
         {marca("Incidencia", 10, 100, 5), marca("Salida", 12, 100)},
         0.5,
         0},
        {"split day, back in the afternoon",
         &partido,
         {marca("Incidencia", 10, 100, 5), marca("Entrada", 16, 100)},
         0,
         4},
        {"split day, back in the gap",
         &partido,
         {marca("Incidencia", 10, 100, 5), marca("Entrada", 14, 100)},
         0,
         3},
        {"split day, no return", &partido, {marca("Incidencia", 10, 100, 5)}, 0, 6},
        {"split day, afternoon incidence", &partido, {marca("Incidencia", 16, 100, 5)}, 0, 2},
        {"night, back after midnight",
         &noche,
         {marca("Incidencia", 23, 100, 5), marca("Entrada", 3, 101)},
         0,
         4},
        {"night, no return", &noche, {marca("Incidencia", 23, 100, 5)}, 0, 7},
        {"night, past its end adds nothing", &noche, {marca("Incidencia", 7, 100, 5)}, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        const DatosHorario d = datos(*c.h);
        // Code 5 is the one asked for, so the row with marks of code 6 must give 0. The default
        // Redondeos rounds nothing, and the callback gives the same schedule for whatever date it
        // is asked.
        EXPECT_NEAR(
            horasIncidencia(c.marcas, 5, c.multiplo, Redondeos(), false, [&d](int) { return d; }),
            c.esperado, 1e-9);
    }
}

TEST(PresenciaCalculo, PresenciaEnUnaFranja)
{
    const double dia = 100;
    // Turns an hour of the band's first day into an instant; masDias moves it to a later day, so
    // en(6, 1) is 101.25.
    const auto en = [dia](double horas, int masDias = 0) { return dia + masDias + horas / 24; };
    struct Caso
    {
        const char *que;
        double desde, hasta;
        QList<MarcaFranja> marcas;
        // Decides the result just in the rows without marks; the others leave it empty.
        const char *anterior;
        // In hours, although the instants are in days: from 22 to an exit at 1 the next day is 3.
        double esperado;
    } const casos[] = {
        {"present before the band, no mark inside", en(8), en(12), {}, "Entrada", 4},
        {"out before the band, no mark inside", en(8), en(12), {}, "Salida", 0},
        {"leaves inside", en(8), en(12), {{en(10), QStringLiteral("Salida")}}, "", 2},
        {"comes in inside", en(8), en(12), {{en(9), QStringLiteral("Entrada")}}, "", 3},
        {"a second exit counts nothing more",
         en(8),
         en(12),
         {{en(9), QStringLiteral("Salida")}, {en(10), QStringLiteral("Salida")}},
         "",
         1},
        {"band across midnight, present throughout", en(22), en(6, 1), {}, "Entrada", 8},
        {"band across midnight, leaves after it",
         en(22),
         en(6, 1),
         {{en(1, 1), QStringLiteral("Salida")}},
         "",
         3},
        {"band across midnight, comes in before it",
         en(22),
         en(6, 1),
         {{en(23), QStringLiteral("Entrada")}},
         "",
         7},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_NEAR(
            horasPresenciaFranja(c.desde, c.hasta, c.marcas, QString::fromLatin1(c.anterior)),
            c.esperado, 1e-9);
    }
}
