/*
 * Checks the counter language through its two public functions, ValorFormulaContadores and
 * ValorCondicionContadores, against one fixed set of counters. Each test walks a table of cases
 * and puts the case in the trace, so a failure names the formula concerned. Accepted formulas are
 * compared by value, refused ones by the text of their ErrorFormula, and conditions by their truth
 * value.
 */
#include "expresiones_contadores.h"

#include "common/evaluador_formulas.h"

#include <gtest/gtest.h>

namespace {

// The expected values in all the tables depend on these numbers, so changing one means recomputing
// the cases that read it.
ArrayContadores contadores()
{
    // The empty braces set every counter not assigned below to zero.
    ArrayContadores c{};
    c[1] = 3;
    c[2] = 4;
    // Zero by intent: it is the divisor in C1/C3 and the false side of the conditions.
    c[3] = 0;
    c[100] = 8;
    c[104] = 9.5;
    c[105] = 1.5;
    c[101] = 8;
    c[999] = 7;
    // Element 200 + 5, read as I5, so "I5*2" gives 4.5.
    c[205] = 2.25;
    return c;
}

} // namespace

TEST(ExpresionesContadores, Formulas)
{
    struct Caso
    {
        const char *formula;
        double valor;
    } const casos[] = {
        {"C1+C2*2", 14}, // left to right, no precedence
        {"C104-C100", 1.5}, {"10x3", 30},   {"c1 + c2", 7}, {"I5*2", 4.5},   {"C999", 7},
        {"C1+(C2*2)", 11},  {"1,5+0.5", 2}, {"-C1+4", 1},   {"C1/C2", 0.75}, {"((C1))", 3},
    };
    const ArrayContadores c = contadores();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.formula);
        EXPECT_DOUBLE_EQ(ValorFormulaContadores(QString::fromLatin1(caso.formula), c), caso.valor);
    }
}

// Each row pairs a formula with a fragment of the expected detail, leaving out the parts that
// vary, such as the valid range.
TEST(ExpresionesContadores, FormulasQueNoSePuedenLeer)
{
    struct Caso
    {
        QString formula;
        const char *detalle;
    } const casos[] = {
        {QStringLiteral("C1/C3"), "división por cero"},
        {QStringLiteral("10X3"), "«10X3» no es un número, un contador ni una incidencia"},
        {QStringLiteral("C1+Z"), "«Z» no es un número, un contador ni una incidencia"},
        {QStringLiteral("C1000"), "el contador 1000 no existe"},
        {QStringLiteral("I800"), "la incidencia 800 no tiene contador"},
        {QStringLiteral("C"), "«C» no es un contador ni una incidencia"},
        {QStringLiteral("(C1+C2"), "falta el paréntesis de cierre"},
        {QStringLiteral("C1+C2)"), "sobra un paréntesis de cierre"},
        {QStringLiteral("C1 C2"), "falta un operador"},
        {QStringLiteral("C1+"), "falta un operando al final"},
        {QStringLiteral(""), "la fórmula está vacía"},
        {QStringLiteral("1+").repeated(5000) + u'1', "tiene 10001 caracteres"},
        {QStringLiteral("(").repeated(101) + u'1' + QStringLiteral(")").repeated(101),
         "paréntesis anidados"},
    };
    const ArrayContadores c = contadores();
    for (const Caso &caso : casos) {
        // Cut to 40 characters because one of the cases is 10001 characters long.
        SCOPED_TRACE(caso.formula.left(40).toStdString());
        try {
            ValorFormulaContadores(caso.formula, c);
            // Reached when the formula was accepted. Without it, a case that stopped throwing
            // would pass unnoticed.
            ADD_FAILURE() << "sin error";
        } catch (const ErrorFormula &error) {
            // The fragments hold accents and «», hence fromUtf8 here, where the other tables use
            // fromLatin1 on plain ASCII text.
            EXPECT_TRUE(error.detalle().contains(QString::fromUtf8(caso.detalle)))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Error en la fórmula: ")));
        }
    }
}

TEST(ExpresionesContadores, Condiciones)
{
    struct Caso
    {
        const char *condicion;
        bool valor;
    } const casos[] = {
        {"C101>=8 Y C105>0", true},
        {"C101>=8 Y C3>0", false},
        {"C101>=8 AND C105>0", true},
        {"C1>0 O C2>0 Y C3>0", false}, // (C1>0 O C2>0) Y C3>0
        {"C3>0 O C1>0", true},
        {"C3>0 OR C1>0", true},
        {"C1=3", true},
        {"C1<>3", false},
        {"C1<=3", true},
        {"C1<3", false},
        {"C2>C1", true},
        {"C1+C2*2 = 14", true},
        {"C1", false},                 // no comparison
        {"C1>0 Y C2>0 Y C3>0", false}, // every conjunct counts
    };
    const ArrayContadores c = contadores();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.condicion);
        EXPECT_EQ(ValorCondicionContadores(QString::fromLatin1(caso.condicion), c), caso.valor);
    }
    // A faulty part is reported even when the others decide the answer.
    EXPECT_THROW(ValorCondicionContadores(QStringLiteral("C3>0 Y C1/C3>0"), c), ErrorFormula);
    // The right side is empty, which is an error and not a false comparison.
    EXPECT_THROW(ValorCondicionContadores(QStringLiteral("C1>"), c), ErrorFormula);
}
