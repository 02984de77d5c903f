/*
 * Checks the number and date helpers, mostly through tables whose rows pair an input with the
 * result wanted; a failing row prints its input. The plain tests cover parsing, rounding,
 * formatting and calendar arithmetic. The validator tests share a fixture with a scripted
 * presenter, so a warning can be read back as text: first as a shown message, then, in silent
 * mode, from the services.
 */
#include "common/numeros_fechas.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using plat::DateTime;

namespace {

DateTime numerosFecha(int anyo, int mes, int dia, int h = 0, int m = 0, int s = 0)
{
    return DateTime::fromDateTime(QDate(anyo, mes, dia), QTime(h, m, s));
}

} // namespace

TEST(NumerosFechas, TextoANumeroYTextoAFloat)
{
    // The same text can mean two numbers: "12.5" gives 125 in the Spanish notation, where the
    // point is removed, and 12.5 with "PuntoDecimal", where it becomes the decimal comma.
    const struct
    {
        const char *texto, *opciones;
        double esperado;
    } casos[] = {
        {"1.234.567,89", "", 1234567.89}, // Spanish thousands and decimals
        {"1,234,567.89", "PuntoDecimal", 1234567.89},
        {"12,5", "", 12.5},
        {"12.5", "PuntoDecimal", 12.5},
        {"12.5", "", 125}, // the point is a thousands separator here
        {"-3,25", "", -3.25},
        {"  7 ", "", 7},
        {"abc", "", 0}, // not a number
        {"12a", "", 0},
        {"", "", 0},
        {"1,2,3", "", 0},
        {"1e3", "", 1000},
        {"1e999", "", 0}, // out of range reads as no number
        {"nan", "", 0},
        {"12,5", "OpcionesPuntoDecimalX", 125}, // the option is found anywhere in the text
    };
    for (const auto &c : casos) {
        EXPECT_DOUBLE_EQ(TextoANumero(QString::fromUtf8(c.texto), QString::fromUtf8(c.opciones)),
                         c.esperado)
            << c.texto << " / " << c.opciones;
    }
    // TextoAFloat removes nothing before parsing, so "1.234,5", which TextoANumero would read as
    // 1234.5, gives 0 here.
    EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("1.234,5")), 0); // no thousands separators
    EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("x")), 0);
}

TEST(NumerosFechas, ComaDecimalRegionalLeeElPuntoComoComa)
{
    // One point and no comma is a decimal point typed on a keypad; anything else is left alone.
    const struct
    {
        const char *texto, *esperado;
    } casos[] = {{"2.5", "2,5"},         {".5", ",5"},
                 {"1.000", "1,000"},     {"2,5", "2,5"},
                 {"1.234,5", "1.234,5"}, {"1.234.567", "1.234.567"},
                 {"12", "12"},           {"", ""},
                 {"a.b", "a,b"}};
    for (const auto &c : casos)
        EXPECT_EQ(ComaDecimalRegional(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado))
            << c.texto;
    // The two functions chained, as for a typed amount: without the first step the point would be
    // removed and "2.5" would read as 25.
    EXPECT_DOUBLE_EQ(TextoANumero(ComaDecimalRegional(QStringLiteral("2.5"))), 2.5);
}

TEST(NumerosFechas, ValorFloatValido)
{
    EXPECT_EQ(ValorFloatValido(2.5, 1), 2.5);
    EXPECT_EQ(ValorFloatValido(std::numeric_limits<double>::infinity(), 1), 1);
    EXPECT_EQ(ValorFloatValido(std::nan(""), -1), -1);
}

TEST(NumerosFechas, Redondeos)
{
    // The tolerance in numbers: 2.49999995 plus 0.5000001 is 3.00000005, cut to 3, while 2.4999990
    // plus 0.5000001 is 2.9999991, cut to 2. The 1e19 rows lie above 2^63, about 9.22e18, and so
    // take the branch that truncates without adding the half first.
    const struct
    {
        long double valor;
        double esperado;
    } redondear[] = {
        {2.5L, 3},       {-2.5L, -3},      {2.4L, 2}, {-2.4L, -2},
        {0.0L, 0},       {2.49999995L, 3}, // within a ten-millionth below one half: rounds up
        {2.4999990L, 2},                   // further below: rounds down
        {1e19L, 1e19},                     // beyond 64-bit integers
        {-1e19L, -1e19},
    };
    for (const auto &c : redondear)
        EXPECT_DOUBLE_EQ(Redondear(c.valor), c.esperado) << double(c.valor);

    // The fractional literals carry no L suffix, so they are doubles widened to long double and
    // keep the double's error. 2.675 is stored slightly low; times 100 it is just under 267.5, and
    // the tolerance still lifts it to 268, hence 2.68.
    const struct
    {
        long double valor;
        int decimales;
        double esperado;
    } decimales[] = {
        {1.005, 2, 1.01}, // the double lies just below 1.005 and still rounds up
        {2.675, 2, 2.68},    {-1.005, 2, -1.01}, {1.23456, 0, 1}, {1.5, -3, 2}, // no decimals
        {123.456, 1, 123.5},
    };
    for (const auto &c : decimales) {
        EXPECT_DOUBLE_EQ(RedondearDecimales(c.valor, c.decimales), c.esperado)
            << double(c.valor) << " a " << c.decimales;
    }
    // A result that is not finite gives the value back.
    EXPECT_DOUBLE_EQ(RedondearDecimales(1e300L, 5000), 1e300);

    // Divided, rounded and multiplied back: 17 / 5 is 3.4, so 3 steps make 15; 18 / 5 is 3.6, so 4
    // steps make 20; 0.37 / 0.25 is 1.48, so one step.
    EXPECT_DOUBLE_EQ(RedondearMultiplo(17, 5), 15);
    EXPECT_DOUBLE_EQ(RedondearMultiplo(18, 5), 20);
    EXPECT_DOUBLE_EQ(RedondearMultiplo(0.37L, 0.25L), 0.25);
    EXPECT_DOUBLE_EQ(RedondearMultiplo(7.3L, 0), 7.3);
}

TEST(NumerosFechas, EsCeroEnPrecisionExtendida)
{
    EXPECT_TRUE(EsCero(0));
    EXPECT_TRUE(EsCero(-0.000001));
    EXPECT_TRUE(EsCero(0.00001 / 2));
    // The double nearest to 0.00001 lies just above the bound held in extended precision.
    EXPECT_FALSE(EsCero(0.00001));
    EXPECT_FALSE(EsCero(0.0001));
}

TEST(NumerosFechas, FormatearNumeroConLasPlantillas)
{
    GuardaValoresServicios guarda;
    // The template is written with "," for thousands and "." for decimals, yet the output carries
    // the Spanish separators: 1234.5 shows as "1.234,50".
    Servicios().PlantillaEstandar = QStringLiteral("#,##0.00");
    Servicios().PlantillasExtendidas[2] = QStringLiteral("0.0000");
    EXPECT_EQ(FormatearNumero(0, 1234.5L), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatearNumero(2, 1234.5L), QStringLiteral("1234,5000"));
    EXPECT_EQ(FormatearNumero(9, 1234.5L), QStringLiteral("1.234,50")); // outside: the standard
    EXPECT_EQ(FormatearNumero(0, std::numeric_limits<long double>::quiet_NaN()),
              QStringLiteral("0,00"));
    // Infinity is replaced by zero before formatting, so its minus sign goes as well.
    EXPECT_EQ(FormatearNumero(0, -std::numeric_limits<long double>::infinity()),
              QStringLiteral("0,00"));
}

TEST(NumerosFechas, PartesDeFechas)
{
    const DateTime fecha = numerosFecha(2024, 3, 5, 7, 5, 9);
    EXPECT_EQ(AnyoDeFecha(fecha), 2024);
    EXPECT_EQ(MesDeFecha(fecha), 3);
    EXPECT_EQ(DiaDeFecha(fecha), 5);
    EXPECT_EQ(AnyoDosDigitos(fecha), QStringLiteral("24"));
    EXPECT_EQ(AnyoDosDigitos(numerosFecha(987, 1, 1)), QStringLiteral("87"));
    EXPECT_EQ(AnyoDosDigitos(numerosFecha(5, 1, 1)), QStringLiteral("05"));
    EXPECT_EQ(MesDosDigitos(fecha), QStringLiteral("03"));
    EXPECT_EQ(DiaDosDigitos(numerosFecha(2024, 11, 25)), QStringLiteral("25"));
    EXPECT_EQ(DiaDosDigitos(fecha), QStringLiteral("05"));
    // Day count 0 is 30 December 1899, so the year is not yet 1900.
    EXPECT_EQ(AnyoDeFecha(DateTime(0)), 1899);

    const struct
    {
        // The pairs 49/50 and 99/100 stand on either side of the two limits, where an off-by-one
        // would show.
        int anyo, esperado;
    } anyos[] = {{0, 2000}, {49, 2049}, {50, 1950}, {99, 1999}, {100, 100}, {2024, 2024}};
    for (const auto &c : anyos)
        EXPECT_EQ(AnyoCuatroDigitos(c.anyo), c.esperado) << c.anyo;
}

TEST(NumerosFechas, SumarMeses)
{
    const struct
    {
        // Rows cross a year in both directions (November plus 3, May minus 17), and some carry an
        // hour to prove that the time of day is kept.
        DateTime fecha;
        int meses;
        DateTime esperado;
    } casos[] = {
        {numerosFecha(2024, 1, 31, 10, 30), 1, numerosFecha(2024, 2, 29, 10, 30)}, // last day
        {numerosFecha(2023, 1, 31), 1, numerosFecha(2023, 2, 28)},
        {numerosFecha(2024, 3, 31), -1, numerosFecha(2024, 2, 29)},
        {numerosFecha(2024, 11, 15, 8), 3, numerosFecha(2025, 2, 15, 8)},
        {numerosFecha(2024, 5, 15), -17, numerosFecha(2022, 12, 15)},
        {numerosFecha(1899, 12, 29, 6), 1, numerosFecha(1900, 1, 29, 6)}, // before the epoch
    };
    for (const auto &c : casos) {
        EXPECT_EQ(SumarMeses(c.fecha, c.meses), c.esperado)
            << c.fecha.toQDateTime().toString().toStdString() << " + " << c.meses;
    }
}

TEST(NumerosFechas, HorasDecimales)
{
    EXPECT_DOUBLE_EQ(HoraAHorasDecimales(numerosFecha(2024, 1, 1, 8, 30)), 8.5);
    EXPECT_DOUBLE_EQ(HoraAHorasDecimales(DateTime::encodeTime(1, 0, 36, 900)), 1.01);
    EXPECT_DOUBLE_EQ(HoraAHorasDecimales(DateTime(0)), 0);

    const struct
    {
        // Hours become whole seconds before they are split: 23.999 hours are 86396.4 seconds, so
        // 86396, which is 23:59:56; 12.3456 hours are 44444.16, so 44444, which is 12:20:44.
        double horas;
        DateTime esperado;
    } casos[] = {
        {8.5, DateTime::encodeTime(8, 30, 0)},
        {8.25, DateTime::encodeTime(8, 15, 0)},
        {0.01, DateTime::encodeTime(0, 0, 36)}, // the seconds are kept
        {1.0 / 3600, DateTime::encodeTime(0, 0, 1)},
        {23.999, DateTime::encodeTime(23, 59, 56)},
        {12.3456, DateTime::encodeTime(12, 20, 44)},
        {25, DateTime(0)}, // no time of day
        {24, DateTime(0)},
        {23.99999999, DateTime(0)}, // rounds to 24:00
        {-1, DateTime(0)},
        {150, DateTime(0)},
        {std::nan(""), DateTime(0)},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(HorasDecimalesAHora(c.horas), c.esperado)
            << c.horas << " da " << HorasDecimalesAHora(c.horas).time().toString().toStdString();
    }
    // There and back keeps every whole second.
    for (int segundos = 0; segundos < 24 * 3600; segundos += 599) {
        // The step of 599 seconds is ten minutes less one second, so the seconds run through all
        // values from 0 to 59 while the minutes vary too.
        const DateTime hora =
            DateTime::encodeTime(segundos / 3600, segundos / 60 % 60, segundos % 60);
        EXPECT_EQ(HorasDecimalesAHora(HoraAHorasDecimales(hora)), hora) << segundos;
    }
}

// Gives each test its own services, presenter and clock, built in the order written and destroyed
// in reverse. The clock stands at 1 June 2026, 09:00, so that no result hangs on the day the tests
// run.
class ValidadoresTest : public ::testing::Test
{
protected:
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    plat::ScopedClock reloj{DateTime::fromDateTime(QDate(2026, 6, 1), QTime(9, 0))};
};

TEST_F(ValidadoresTest, ValidanYAvisanSoloConCampo)
{
    const char *const kValor = "¡El valor de Cantidad es incorrecto! Repita por favor.";
    const char *const kFecha = "¡La fecha de Cantidad es incorrecta! Repita por favor.";
    const char *const kHora = "¡La hora de Cantidad es incorrecta! Repita por favor.";
    const struct
    {
        // The validators share one signature, so one table can drive them through a function
        // pointer. Some rows stand on the limits: 2147483648 is one past the largest 32-bit
        // integer, and 1/1/1890 is itself refused while 2 January passes.
        bool (*validador)(const QString &, const QString &);
        const char *texto;
        bool valido;
        const char *aviso; // with the caption "Cantidad"
    } casos[] = {
        {EsEnteroValido, "123", true, nullptr},
        {EsEnteroValido, "-2147483648", true, nullptr},
        {EsEnteroValido, "2147483648", false, kValor},
        {EsEnteroValido, "12a", false, kValor},
        {EsEnteroValido, "", false, kValor},
        {EsFloatValido, "12,5", true, nullptr},
        {EsFloatValido, "12.5", false, kValor},
        {EsFloatValido, "doce", false, kValor},
        {EsFechaValida, "2/1/1890", true, nullptr},
        {EsFechaValida, "1/1/1890", false, kFecha},
        {EsFechaValida, "31/2/2024", false, kFecha},
        {EsFechaValida, "15/06/26", true, nullptr},
        {EsFechaValida, "mañana", false, kFecha},
        {EsHoraValida, "8:30", true, nullptr},
        {EsHoraValida, "23:59:59", true, nullptr},
        {EsHoraValida, "24:00", false, kHora},
        {EsHoraValida, "8h", false, kHora},
    };
    using Kind = plat::Presenter::Kind;
    for (const auto &c : casos) {
        // The second call of a row may leave a warning, so the record is emptied here; otherwise
        // the next row's silent check would fail.
        guion->clear();
        EXPECT_EQ(c.validador(QString::fromUtf8(c.texto), QString()), c.valido) << c.texto;
        EXPECT_TRUE(guion->shown().empty()) << c.texto; // an empty caption validates silently
        EXPECT_EQ(c.validador(QString::fromUtf8(c.texto), QStringLiteral("Cantidad")), c.valido)
            << c.texto;
        const QStringList esperados =
            c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList{};
        EXPECT_EQ(guion->texts(Kind::Warning), esperados) << c.texto;
        // Counted without naming a kind, so a message of some other kind beside the warning is
        // caught as well.
        EXPECT_EQ(guion->texts().size(), esperados.size()) << c.texto;
    }
}

TEST_F(ValidadoresTest, EnModoSilenciosoElAvisoSeRecoge)
{
    // Silent mode leaves the verdict as it is and only changes where the warning goes: into
    // MensajeProceso, behind a line break.
    fGENEINIC().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    EXPECT_FALSE(EsFechaValida(QStringLiteral("1/1/1890"), QStringLiteral("Fecha Alta")));
    EXPECT_TRUE(guion->shown().empty());
    EXPECT_EQ(fGENEINIC().MensajeProceso,
              QStringLiteral("\r\n¡La fecha de Fecha Alta es incorrecta! Repita por favor."));
}
