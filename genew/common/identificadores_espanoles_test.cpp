/*
 * Runs CalcularNIF, EsDNIValido, EsNIFValido and EsCIFValido over tables of literal texts, one
 * table per test, and compares each result with the one in its row. The checks are EXPECT ones, so
 * a row that fails prints its text and the loop goes on to the next. Texts are decoded with
 * fromUtf8 because some rows hold characters outside ASCII.
 */
#include "common/identificadores_espanoles.h"

#include <gtest/gtest.h>

// The control letter: digits run together, anything else dropped, remainders 0 and 22 at the
// ends of the table; numbers longer than any integer type.
TEST(IdentificadoresEspanoles, CalcularNIF)
{
    // For "12345678", 23 * 536768 is 12345664, which leaves 14, and position 14 of the letter
    // table, counted from 0, is Z. A letter already present is dropped like a hyphen and worked
    // out again, so "12.345.678-Z" ends in a single Z.
    struct Caso
    {
        const char *nif;
        const char *esperado;
    } casos[] = {
        {"12345678", "12345678Z"}, // remainder 14
        {"12-345 678", "12345678Z"},
        {"12.345.678-Z", "12345678Z"},
        {"00000023", "00000023T"}, // remainder 0
        {"00000022", "00000022E"}, // remainder 22
        {"0", "0T"},
        {"1234567", "1234567L"},
        {"-1234567", "1234567L"}, // the sign is dropped with the rest
        {"123456789012345678901234567890", "123456789012345678901234567890S"},
        {"", ""},
        {"ABC-", ""},
        {"٣٤٥", ""}, // digits of other scripts are not decimal digits here
    };
    for (const Caso &c : casos) {
        // CalcularNIF returns a null QString when there are no digits; it compares equal to the
        // empty one, so the rows that expect "" hold.
        EXPECT_EQ(CalcularNIF(QString::fromUtf8(c.nif)), QString::fromUtf8(c.esperado)) << c.nif;
    }
}

// DNI and NIF side by side: the DNI takes a small letter, the NIF compares the text as given.
TEST(IdentificadoresEspanoles, DNIYNIF)
{
    // Each row carries both answers for one text, which pins down where the two rules part: the
    // exact length of nine and the capital letter.
    struct Caso
    {
        const char *texto;
        bool dni;
        bool nif;
        // Printed when the row fails, to say which rule it stands for.
        const char *motivo;
    } casos[] = {
        {"12345678Z", true, true, "remainder 14"},
        {"12345678z", true, false, "a small letter: a DNI, not a NIF"},
        {"00000023T", true, true, "remainder 0"},
        {"00000022E", true, true, "remainder 22"},
        {"1234567L", false, true, "seven digits: a NIF, not a DNI"},
        {"12345678A", false, false, "wrong letter"},
        {"12345678ZZ", false, false, "ten characters"},
        {"1234A678Z", false, false, "a letter among the digits"},
        {"Z12345678", false, false, "the letter in front"},
        {"-1234567Z", false, false, "a sign"},
        {"+1234567Z", false, false, "a sign"},
        {" 12345678Z", false, false, "a blank"},
        {"12345678 Z", false, false, "a blank"},
        {"12345678Z ", false, false, "a blank"},
        {"123456L", false, false, "too short for either"},
        {"", false, false, "empty"},
        {"Z", false, false, "a letter alone"},
        {"12345678Ñ", false, false, "not a control letter"},
    };
    for (const Caso &c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(EsDNIValido(texto), c.dni) << "DNI " << c.texto << ": " << c.motivo;
        EXPECT_EQ(EsNIFValido(texto), c.nif) << "NIF " << c.texto << ": " << c.motivo;
    }
    // The number of 99 ones leaves 10 by 23, whose letter is X, so this Z is wrong for the NIF,
    // while the DNI fails on length alone.
    const QString largo = QString(99, u'1') + QStringLiteral("Z");
    EXPECT_FALSE(EsDNIValido(largo));
    EXPECT_EQ(EsNIFValido(CalcularNIF(QString(99, u'1'))), true); // any length of digits
    EXPECT_FALSE(EsNIFValido(largo));
}

// Companies by kind of first letter, foreign residents, and mutations of valid ones.
TEST(IdentificadoresEspanoles, CIFYNIE)
{
    // For A58818501 the doubled digits 5, 8, 8 and 0 give 1, 7, 7 and 0, the others add 8 + 1 + 5,
    // and the sum 29 leaves control 1. For Q2826000H the sum is 22, so control 8 becomes the
    // eighth letter, H.
    struct Caso
    {
        const char *cif;
        bool valido;
        const char *motivo;
    } casos[] = {
        {"A58818501", true, "a digit as control"},
        {"B12345674", true, "a digit as control"},
        {"B00000000", true, "control 0 as a digit"},
        {"Q2826000H", true, "a letter as control"},
        {"P0800000B", true, "a letter as control"},
        {"S2800568D", true, "a letter as control"},
        {"N0000000J", true, "control 0 as a letter"},
        {"X1234567L", true, "NIE: the seven digits alone"},
        {"Y1234567X", true, "NIE: the digits behind 1"},
        {"Z1234567R", true, "NIE: the digits behind 2"},
        {"a58818501", true, "small letters are upper-cased"},
        {"q2826000h", true, "small letters are upper-cased"},
        {"A588185019999", true, "characters after the ninth are not looked at"},
        {"A58818502", false, "control changed"},
        {"A58818511", false, "a digit changed"},
        {"Q28260008", false, "a letter-controlled CIF with a digit"},
        {"B1234567D", false, "a digit-controlled CIF with a letter"},
        {"N00000000", false, "a letter-controlled CIF with a digit"},
        {"X1234567X", false, "NIE letter of the wrong prefix"},
        {"I58818501", false, "I is never a first letter"},
        {"O58818501", false, "O is never a first letter"},
        {"T58818501", false, "T is never a first letter"},
        {"558818501", false, "a digit first"},
        {"A5881850", false, "eight characters"},
        {"A-5881850", false, "a sign among the digits"},
        {"A+8818501", false, "a sign among the digits"},
        {"A 8818501", false, "a blank among the digits"},
        {"A5881850A1", false, "a letter among the digits"},
        {"", false, "empty"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(EsCIFValido(QString::fromUtf8(c.cif)), c.valido) << c.cif << ": " << c.motivo;
    }
    // Long enough and with digits in the seven middle places, so it is the first character that
    // rejects it.
    EXPECT_FALSE(EsCIFValido(QString(100, u'9')));
}
