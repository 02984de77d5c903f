#include "common/evaluador_formulas.h"

#include "base/regional.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct CasoValor
{
    const char *formula;
    const char *variables;
    double esperado;
};

struct CasoError
{
    const char *formula;
    const char *variables;
    const char *detalle;
    int posicion;
};

QString u8(const char *texto)
{
    return QString::fromUtf8(texto);
}

void comprobarValores(const std::vector<CasoValor> &casos)
{
    for (const auto &c : casos) {
        try {
            EXPECT_NEAR(EvaluarFormula(u8(c.formula), u8(c.variables)), c.esperado, 1e-9)
                << c.formula << " | " << c.variables;
        } catch (const ErrorFormula &e) {
            ADD_FAILURE() << c.formula << " | " << c.variables << ": " << e.what();
        }
    }
}

void comprobarErrores(const std::vector<CasoError> &casos)
{
    for (const auto &c : casos) {
        try {
            const double valor = EvaluarFormula(u8(c.formula), u8(c.variables));
            ADD_FAILURE() << c.formula << " | " << c.variables << " gave " << valor;
        } catch (const ErrorFormula &e) {
            EXPECT_EQ(e.detalle(), u8(c.detalle)) << c.formula << " | " << c.variables;
            EXPECT_EQ(e.posicion(), c.posicion) << c.formula << " | " << c.variables;
        }
    }
}

} // namespace

TEST(EvaluadorFormulas, PrecedenciaSignosYParentesis)
{
    comprobarValores({
        {"2+3*4", "", 14},
        {"2*3+4*5", "", 26},
        {"10-2-3", "", 5}, // left to right
        {"100/10/2", "", 5},
        {"2+3-4+5", "", 6},
        {"1.5+1,5", "", 3}, // both decimal points
        {".5*4", "", 2},
        {"5,*2", "", 10},
        {"(2+3)*4", "", 20},
        {"5-(2-3)", "", 6},
        {"2*(3+4)*(1+1)", "", 28},
        {"((2))", "", 2},
        {"-(2+3)", "", -5},
        {"3*-2", "", -6},
        {"6/-3", "", -2},
        {"-2*3", "", -6},
        {"2*-(1+2)", "", -6},
        {"5--1", "", 6},
        {"5+-1", "", 4},
        {"--3", "", 3},
        {"+3", "", 3},
        {"6:3", "", 2},
        {"2x3", "", 6},
        {"2 x 3", "", 6},
        {" 2 +\t3 ", "", 5},
        {"2\r\n*3", "", 6},
        {"0/5", "", 0},
        {"1/3*3", "", 1},
        {"1e3+1", "", 1001},
        {"1,5E2", "", 150},
        {"2e-1", "", 0.2},
    });
}

TEST(EvaluadorFormulas, RedondeoAMultiplo)
{
    comprobarValores({
        {"17#5", "", 15},
        {"18#5", "", 20},
        {"17,5#5", "", 20}, // halves away from zero
        {"-17#5", "", -15},
        {"-17,5#5", "", -20},
        {"2*17#5", "", 35}, // left to right with "*" and "/"
        {"17#5*2", "", 30},
        {"((1+2)*(3+4))#5", "", 20},
        {"7#0", "", 7}, // a step 0 leaves the value as it is
        {"1,234#0,01", "", 1.23},
        {"2+17#5", "", 17},
    });
}

TEST(EvaluadorFormulas, Variables)
{
    comprobarValores({
        {"Cantidad*Precio", "Cantidad=3\r\nPrecio=2,5", 7.5},
        {"Cantidad*Precio", "Cantidad=3\nPrecio=2.5", 7.5},
        {"A*B", "A=2\r\nA=5\r\nB=3", 6}, // the first line of a name holds
        {"2-A", "A=-3", 5},
        {"A*-B", "A=2\r\nB=-4", 8},
        {"A x B", "A=2\nB=4", 8},
        {"2xA", "A=4", 8},
        {"x*2", "x=3", 6}, // where a factor is expected, "x" is a name
        {"x x x", "x=3", 9},
        {"Año*2", "Año=3", 6},
        {"_a1*2", "_a1=1,5", 3},
        {"A/B", "A=1\r\nB=4\r\nTexto=abc\r\nsin igual\r\n\r\n", 0.25}, // unused lines unread
        {"A*2", " A = 3 ", 6},
        {"A+1", "A=2=3", 3}, // the value ends at a second "="
        {"(A+B)#C", "A=12\nB=5\nC=5", 15},
    });
    // A value as the regional number format writes it, large ones with an exponent.
    EXPECT_DOUBLE_EQ(EvaluarFormula(QStringLiteral("A/1E20"),
                                    QStringLiteral("A=") + plat::regional::floatToStr(1.5e20)),
                     1.5);
    EXPECT_DOUBLE_EQ(EvaluarFormula(QStringLiteral("A*3"),
                                    QStringLiteral("A=") + plat::regional::floatToStr(-0.25)),
                     -0.75);
}

// A name is a whole token: it is never found inside a longer name, whatever the order of the
// variable lines.
TEST(EvaluadorFormulas, NombreNoSeSustituyeDentroDeOtro)
{
    comprobarValores({
        {"A2020+A", "A=1\r\nA2020=5", 6},
        {"A2020+A", "A2020=5\r\nA=1", 6},
        {"A+AB", "A=1\r\nAB=10", 11},
        {"Precio*PrecioBase", "Precio=2\r\nPrecioBase=3", 6},
    });
    comprobarErrores({
        {"A2020*2", "A=1", "la variable «A2020» no está definida", 1},
        {"a*2", "A=3", "la variable «a» no está definida", 1}, // names keep their case
    });
}

TEST(EvaluadorFormulas, FactoresIlegiblesYDivisionPorCero)
{
    comprobarErrores({
        {"A*2", "A=", "la variable «A» no tiene valor", 1},
        {"2*A", "", "la variable «A» no está definida", 3},
        {"A*2", "A=abc", "el valor «abc» de la variable «A» no es un número", 1},
        {"A*2", "A=1.234,5", "el valor «1.234,5» de la variable «A» no es un número", 1},
        {"A*2", "A=2+3", "el valor «2+3» de la variable «A» no es un número", 1},
        {"A*2", "A=-", "el valor «-» de la variable «A» no es un número", 1},
        {"1.2.3", "", "«1.2.3» no es un número válido", 1},
        {"2+1,2.3", "", "«1,2.3» no es un número válido", 3},
        {".", "", "«.» no es un número válido", 1},
        {"1E999", "", "«1E999» no es un número válido", 1},
        {"5/0", "", "división por cero", 2},
        {"5:(2-2)", "", "división por cero", 2},
        {"1+4/0,0", "", "división por cero", 4},
        {"A/B", "A=1\nB=0", "división por cero", 2},
        {"1E308*10", "", "el resultado es demasiado grande", 6},
        {"1E308+1E308", "", "el resultado es demasiado grande", 6},
    });
}

TEST(EvaluadorFormulas, SintaxisNoValida)
{
    comprobarErrores({
        {"", "", "la fórmula está vacía", 0},
        {"  \t", "", "la fórmula está vacía", 0},
        {"2*", "", "falta un número o una variable al final", 3},
        {"2+", "", "falta un número o una variable al final", 3},
        {"-", "", "falta un número o una variable al final", 2},
        {"2**3", "", "falta un número o una variable antes de «*»", 3},
        {"*2", "", "falta un número o una variable antes de «*»", 1},
        {"#2", "", "falta un número o una variable antes de «#»", 1},
        {"(2+3", "", "falta el paréntesis de cierre del abierto en la posición 1", 5},
        {"((2+3)*4", "", "falta el paréntesis de cierre del abierto en la posición 1", 9},
        {"2+3)", "", "sobra un paréntesis de cierre", 4},
        {"(2))+1", "", "sobra un paréntesis de cierre", 4},
        {")(", "", "falta un número o una variable antes de «)»", 1},
        {"()", "", "falta un número o una variable antes de «)»", 2},
        {"2(3)", "", "falta un operador antes de «(»", 2},
        {"(2)3", "", "falta un operador antes de «3»", 4},
        {"2 3", "", "falta un operador antes de «3»", 3},
        {"2 ,5", "", "falta un operador antes de «,5»", 3},
        {"2A", "A=1", "falta un operador antes de «A»", 2},
        {"A B", "A=1\nB=2", "falta un operador antes de «B»", 3},
        {"2X3", "", "falta un operador antes de «X3»", 2},
        {"2$3", "", "el carácter «$» no es válido", 2},
        {"2+3;", "", "el carácter «;» no es válido", 4},
        {"(2+3;)", "", "el carácter «;» no es válido", 5},
        {"2*😀", "", "el carácter «😀» no es válido", 3},
    });
}

TEST(EvaluadorFormulas, LongitudYProfundidadAcotadas)
{
    // The longest formula admitted evaluates; a longer one is refused before it is read.
    QString larga = QStringLiteral("1");
    while (larga.size() + 2 <= kLongitudMaximaFormula)
        larga += QStringLiteral("+1");
    EXPECT_DOUBLE_EQ(EvaluarFormula(larga), (larga.size() + 1) / 2);

    try {
        EvaluarFormula(QStringLiteral("1+").repeated(5000));
        ADD_FAILURE() << "10.000 characters were evaluated";
    } catch (const ErrorFormula &e) {
        EXPECT_EQ(e.detalle(), QStringLiteral("tiene 10000 caracteres y el máximo admitido es %1")
                                   .arg(kLongitudMaximaFormula));
        EXPECT_EQ(e.posicion(), 0);
    }

    const int maximo = kProfundidadMaximaFormula;
    const QString anidada =
        QString(maximo, u'(') + QStringLiteral("-2") + QString(maximo, u')') + QStringLiteral("*3");
    EXPECT_DOUBLE_EQ(EvaluarFormula(anidada), -6);
    try {
        EvaluarFormula(QString(maximo + 1, u'(') + u'1' + QString(maximo + 1, u')'));
        ADD_FAILURE() << "too deep a nesting was evaluated";
    } catch (const ErrorFormula &e) {
        EXPECT_EQ(e.detalle(), QStringLiteral("hay más de %1 paréntesis anidados").arg(maximo));
        EXPECT_EQ(e.posicion(), maximo + 1);
    }
    // Within the length allowed, brackets that never close stop at the depth bound.
    EXPECT_THROW(EvaluarFormula(QString(kLongitudMaximaFormula, u'(')), ErrorFormula);
    EXPECT_THROW(EvaluarFormula(QString(kLongitudMaximaFormula, u')')), ErrorFormula);
    EXPECT_THROW(EvaluarFormula(QString(kLongitudMaximaFormula, u'-')), ErrorFormula);
}

// Any text either has a finite value or fails with ErrorFormula: random texts over the
// formula's alphabet, and every prefix of a few formulas.
TEST(EvaluadorFormulas, TextosCualesquieraNoRompen)
{
    const QString alfabeto = QStringLiteral("0123456789.,+-*/x:#() AeE_$");
    std::mt19937 azar(20240611);
    std::uniform_int_distribution<int> largo(0, 40);
    std::uniform_int_distribution<int> letra(0, int(alfabeto.size()) - 1);
    const QString variables = QStringLiteral("A=2\r\nx=0\r\ne=1,5\r\nE=-1");
    std::vector<QString> textos;
    for (int i = 0; i < 20000; ++i) {
        QString texto;
        for (int n = largo(azar); n > 0; --n)
            texto += alfabeto.at(letra(azar));
        textos.push_back(texto);
    }
    for (const char *semilla : {"((A+2)*-3,5)#0,5/x", "1e3x2:A--(E)", "17#5+(2x(3-e))"}) {
        const QString texto = u8(semilla);
        for (qsizetype n = 0; n <= texto.size(); ++n)
            textos.push_back(texto.left(n));
    }
    int valores = 0;
    for (const QString &texto : textos) {
        try {
            EXPECT_TRUE(std::isfinite(EvaluarFormula(texto, variables))) << texto.toStdString();
            ++valores;
        } catch (const ErrorFormula &e) {
            EXPECT_FALSE(e.detalle().isEmpty()) << texto.toStdString();
        }
    }
    EXPECT_GT(valores, 0);
}

TEST(EvaluadorFormulas, MensajeYFormasDeLlamada)
{
    try {
        EvaluarFormula(QStringLiteral("5/0"));
        ADD_FAILURE() << "no error";
    } catch (const plat::ConversionError &e) {
        // The global handler treats it as a conversion error: a warning with this text.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Error en la fórmula: división por cero (posición 2)."));
    }
    try {
        EvaluarFormula(QString());
        ADD_FAILURE() << "no error";
    } catch (const ErrorFormula &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error en la fórmula: la fórmula está vacía."));
    }

    EXPECT_DOUBLE_EQ(EvaluarOperaciones(QStringLiteral("2+3*4")), 14);
    EXPECT_THROW(EvaluarOperaciones(QStringLiteral("A+1")), ErrorFormula);

    double valor = 7;
    QString error;
    EXPECT_TRUE(
        IntentarEvaluarFormula(QStringLiteral("A*2"), QStringLiteral("A=1,5"), valor, &error));
    EXPECT_DOUBLE_EQ(valor, 3);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(
        IntentarEvaluarFormula(QStringLiteral("A*2"), QStringLiteral("A="), valor, &error));
    EXPECT_DOUBLE_EQ(valor, 3); // left as it was
    EXPECT_EQ(error, QStringLiteral("Error en la fórmula: la variable «A» no tiene valor "
                                    "(posición 1)."));
    EXPECT_FALSE(IntentarEvaluarFormula(QStringLiteral("(1"), QString(), valor));
}
