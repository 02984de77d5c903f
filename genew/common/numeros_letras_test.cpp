/*
 * Checks the Spanish spelling of amounts, digit groups, months and weekdays. Complete amounts go
 * through NumeroEnLetras in both genders, with their limits tested through the exception they
 * raise; the group functions are then run on the same digits side by side, so that a wrong amount
 * can be traced to the hundreds, the tens, the units or the way they are joined. Texts are
 * compared exactly, including the blank that closes an amount.
 */
#include "common/numeros_letras.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One row: an amount, its option text and the words expected. The literals are read as UTF-8
// because some carry accents ("veintiún").
struct NumeroLetrasCaso
{
    double valor;
    const char *opciones;
    const char *esperado;
};

} // namespace

TEST(NumerosLetras, NumeroEnLetras)
{
    const NumeroLetrasCaso casos[] = {
        // Zero is spelled with the letter O.
        {0, "", "cero "},
        {0, "FEMENINO", "CERO "},
        {1, "", "uno "},
        {1, "Femenino", "UNA "}, // the option is read in any case
        {15, "", "quince "},
        {16, "", "dieciseis "},
        {20, "", "veinte "},
        {21, "", "veintiuno "},
        {21, "FEMENINO", "VEINTIUNA "},
        {29, "", "veintinueve "},
        {30, "", "treinta "},
        {35, "", "treinta y cinco "},
        {41, "", "cuarenta y uno "},
        {100, "", "cien "},
        {101, "", "ciento uno "},
        {110, "", "ciento diez "},
        {201, "FEMENINO", "DOSCIENTAS UNA "},
        {500, "", "quinientos "}, // not "quinientas": every hundred takes the masculine
        {999, "", "novecientos noventa y nueve "},
        {1000, "", "mil "},
        {1001, "", "mil uno "},
        {2000, "", "dos mil "},
        // Before "mil" a masculine one is "un": "veintiún mil", not "veintiuno mil".
        {21000, "", "veintiún mil "},
        {21000, "FEMENINO", "VEINTIUNA MIL "},
        {31000, "", "treinta y un mil "},
        {101000, "", "ciento un mil "},
        {121021, "", "ciento veintiún mil veintiuno "},
        {500000, "", "quinientos mil "},
        {1000000, "", "un millon "},
        {1000000, "FEMENINO", "UN MILLON "},
        {2000000, "", "dos millones "},
        {21000000, "", "veintiún millones "},
        {21000000, "FEMENINO", "VEINTIÚN MILLONES "},
        {200000000, "FEMENINO", "DOSCIENTOS MILLONES "}, // the millions stay masculine
        {201201201, "FEMENINO", "DOSCIENTOS UN MILLONES DOSCIENTAS UNA MIL DOSCIENTAS UNA "},
        {999999999, "",
         "novecientos noventa y nueve millones novecientos noventa y nueve mil "
         "novecientos noventa y nueve "},
        // Beyond nine digits the millions are counted in thousands.
        {1000000000, "", "mil millones "},
        {1500000000, "", "mil quinientos millones "},
        {21000000000, "", "veintiún mil millones "},
        // Cents.
        {12.5, "", "doce con cincuenta "},
        {12.05, "", "doce con cinco "},
        {0.21, "", "cero con veintiuno "},
        {0.21, "FEMENINO", "CERO CON VEINTIUNA "},
        {1.005, "", "uno con uno "}, // a decimal half rounds up, whatever its binary form
        // Rounded to cents before anything is spelled.
        {5.999, "", "seis "},
        {5.995, "", "seis "},
        {5.994, "", "cinco con noventa y nueve "},
        {0.004, "", "cero "},
        {999999.999, "", "un millon "},
        // Negative amounts.
        {-0.5, "", "menos cero con cincuenta "},
        {-35, "FEMENINO", "MENOS TREINTA Y CINCO "},
        {-0.001, "", "cero "}, // nothing is left to be negative
    };
    for (const auto &c : casos) {
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row,
        // named by its amount and option.
        EXPECT_EQ(NumeroEnLetras(QString::fromUtf8(c.opciones), c.valor),
                  QString::fromUtf8(c.esperado))
            << c.valor << " " << c.opciones;
    }
}

TEST(NumerosLetras, FueraDeRango)
{
    // The limit itself is already outside the range, on both sides of zero.
    EXPECT_THROW(NumeroEnLetras(QString(), 1e12), plat::ConversionError);
    EXPECT_THROW(NumeroEnLetras(QString(), -1e12), plat::ConversionError);
    // NaN compares false with any bound, so a plain "too large" comparison does not catch it; this
    // case needs its own test.
    EXPECT_THROW(NumeroEnLetras(QString(), std::numeric_limits<double>::quiet_NaN()),
                 plat::ConversionError);
    EXPECT_THROW(NumeroEnLetras(QString(), std::numeric_limits<double>::infinity()),
                 plat::ConversionError);
    // The largest amount with cents. Near 1e12 neighbouring doubles lie about 0.0001 apart, so the
    // 99 cents survive and rounding does not push the amount up to the limit.
    EXPECT_NO_THROW(NumeroEnLetras(QString(), 999999999999.99));
}

// Shows how a group differs from its parts. For "215" the units alone are "CINCO", yet the group
// is "DOSCIENTAS QUINCE ", because the tens from 10 to 29 already hold the units. For "001" in
// "Miles" the units still give "UNA"; it is the group that leaves it out.
TEST(NumerosLetras, PalabrasDeUnGrupo)
{
    const struct
    {
        const char *grupo, *cifras, *grupoTexto, *centenas, *decenas, *unidades;
    } casos[] = {
        {"Unidades", "100", "CIEN ", "CIEN", "", ""},
        {"Unidades", "101", "CIENTO UNA ", "CIENTO", "", "UNA"},
        {"Millones", "101", "CIENTO UN ", "CIENTO", "", "UN"},
        {"Unidades", "215", "DOSCIENTAS QUINCE ", "DOSCIENTAS", "QUINCE", "CINCO"},
        {"Millones", "215", "DOSCIENTOS QUINCE ", "DOSCIENTOS", "QUINCE", "CINCO"},
        {"Miles", "021", "VEINTIUNA ", "", "VEINTIUNA", "UNA"},
        {"Millones", "021", "VEINTIÚN ", "", "VEINTIÚN", "UN"},
        {"Unidades", "047", "CUARENTA Y SIETE ", "", "CUARENTA", "SIETE"},
        // A thousand is "MIL", not "UNA MIL"; other ones in the thousands stay.
        {"Miles", "001", "", "", "", "UNA"},
        {"Miles", "101", "CIENTO UNA ", "CIENTO", "", "UNA"},
        {"Unidades", "001", "UNA ", "", "", "UNA"},
        {"Unidades", "000", "", "", "", ""},
        {"Unidades", "7", "SIETE ", "", "", "SIETE"}, // fewer digits count from the right
    };
    for (const auto &c : casos) {
        const QString grupo = QString::fromUtf8(c.grupo);
        const QString cifras = QString::fromUtf8(c.cifras);
        // The group's text closes each word with a blank, while the three functions below give the
        // bare word.
        EXPECT_EQ(TextoGrupoTresCifras(grupo, cifras), QString::fromUtf8(c.grupoTexto))
            << c.grupo << " " << c.cifras;
        EXPECT_EQ(TextoCentenas(grupo, cifras), QString::fromUtf8(c.centenas)) << c.cifras;
        EXPECT_EQ(TextoDecenas(grupo, cifras), QString::fromUtf8(c.decenas)) << c.cifras;
        EXPECT_EQ(TextoUnidades(grupo, cifras), QString::fromUtf8(c.unidades)) << c.cifras;
    }
}

TEST(NumerosLetras, MesesYDias)
{
    EXPECT_EQ(NombreMes(1), QStringLiteral("Enero"));
    EXPECT_EQ(NombreMes(9), QStringLiteral("Septiembre"));
    EXPECT_EQ(NombreMes(12), QStringLiteral("Diciembre"));
    // The numbers just outside the range give the empty text instead of an error.
    EXPECT_EQ(NombreMes(0), QString());
    EXPECT_EQ(NombreMes(13), QString());
    EXPECT_EQ(NombreDiaSemana(1), QStringLiteral("Lunes"));
    EXPECT_EQ(NombreDiaSemana(3), QStringLiteral("Miércoles"));
    EXPECT_EQ(NombreDiaSemana(6), QStringLiteral("Sábado"));
    EXPECT_EQ(NombreDiaSemana(7), QStringLiteral("Domingo"));
    EXPECT_EQ(NombreDiaSemana(8), QString());
}
