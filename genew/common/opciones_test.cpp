#include "common/opciones.h"

#include "base/errors.h"

#include <gtest/gtest.h>

TEST(Opciones, GetValorOpcion)
{
    const QString opciones =
        QStringLiteral("Posicion=Derecha\r\nModo=Inicio\rFactorTiempo=0,75\nFormula=A=B+1\r\n"
                       "Modo=Segundo\r\nsin igual\r\nClave = Valor\r\nVacia=\r\n");
    const struct
    {
        const char *clave, *esperado;
    } casos[] = {
        {"Posicion", "Derecha"},
        {"POSICION", "Derecha"},  // names match without regard to case
        {"Modo", "Inicio"},       // lone CR ends a line; the first of two lines wins
        {"FactorTiempo", "0,75"}, // lone LF ends a line
        {"Formula", "A=B+1"},     // the value keeps every "=" after the first
        {"sin igual", ""},        // a line without "=" is ignored
        {"Clave", ""},            // the name holds the blank: "Clave "
        {"Clave ", " Valor"},
        {"Vacia", ""},
        {"Ausente", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(GetValorOpcion(QString::fromUtf8(c.clave), opciones),
                  QString::fromUtf8(c.esperado))
            << c.clave;
    }
    EXPECT_EQ(GetValorOpcion(QStringLiteral("x"), QString()), QString());
}

TEST(Opciones, GetValorOpcionConAcentosEnOtraCaja)
{
    EXPECT_EQ(GetValorOpcion(QStringLiteral("CÓDIGO"), QStringLiteral("Código=7")),
              QStringLiteral("7"));
}

TEST(Opciones, GetValorOpcionDefecto)
{
    const QString opciones = QStringLiteral("A=1\r\nB=\r\n");
    EXPECT_EQ(GetValorOpcionDefecto(QStringLiteral("A"), opciones, QStringLiteral("9")),
              QStringLiteral("1"));
    EXPECT_EQ(GetValorOpcionDefecto(QStringLiteral("B"), opciones, QStringLiteral("9")),
              QStringLiteral("9")); // present but empty
    EXPECT_EQ(GetValorOpcionDefecto(QStringLiteral("C"), opciones, QStringLiteral("9")),
              QStringLiteral("9"));
}

TEST(Opciones, SetValorOpcion)
{
    const struct
    {
        const char *antes, *clave, *valor, *despues;
    } casos[] = {
        {"A=1\r\nB=2", "B", "3", "A=1\r\nB=3\r\n"},            // replaced, every line ends CR LF
        {"A=1\r\nB=2\r\n", "C", "4", "A=1\r\nB=2\r\nC=4\r\n"}, // appended
        {"A=1\r\nB=2\r\n", "a", "", "B=2\r\n"},                // an empty value removes the line
        {"A=1\rB=2", "X", "", "A=1\r\nB=2\r\n"}, // nothing to remove; lone CR -> CR LF
        {"modo=x\r\nModo=y", "MODO", "z", "MODO=z\r\nModo=y\r\n"}, // the first match, named anew
        {"", "A", "1", "A=1\r\n"},
        {"", "A", "", ""},
    };
    for (const auto &c : casos) {
        QString opciones = QString::fromUtf8(c.antes);
        SetValorOpcion(QString::fromUtf8(c.clave), QString::fromUtf8(c.valor), opciones);
        EXPECT_EQ(opciones, QString::fromUtf8(c.despues)) << c.antes << " / " << c.clave;
    }
}

TEST(Opciones, ValoresDeUnaLista)
{
    QStringList lista = {QStringLiteral("SERVER NAME=SRV"), QStringLiteral("OTRA")};
    EXPECT_EQ(GetValorLista(QStringLiteral("server name"), lista), QStringLiteral("SRV"));
    SetValorLista(QStringLiteral("USER NAME"), QStringLiteral("sa"), lista);
    SetValorLista(QStringLiteral("SERVER NAME"), QString(), lista);
    EXPECT_EQ(lista, QStringList({QStringLiteral("OTRA"), QStringLiteral("USER NAME=sa")}));
    EXPECT_EQ(IndiceOpcion(QStringLiteral("OTRA"), lista), -1); // a line without "=" has no name
}

TEST(Opciones, GetSeccionTexto)
{
    const QString texto = QStringLiteral(
        "cabecera\r\n[General]\r\nA=1\r\nB=2\r\n[Lineas]\r\nC=3\r\n[Rota]\r\nD=[x]\r\n[Fin]");
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("General"), texto), QStringLiteral("A=1\r\nB=2\r\n"));
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("[General]"), texto),
              GetSeccionTexto(QStringLiteral("General"), texto));
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("Lineas"), texto), QStringLiteral("C=3\r\n"));
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("Rota"), texto), QStringLiteral("D=")); // "[" ends it
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("general"), texto), QString()); // case-sensitive
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("Fin"), texto), QString()); // no CR LF after header
    EXPECT_EQ(GetSeccionTexto(QStringLiteral("Falta"), texto), QString());
    EXPECT_EQ(GetSeccionTexto(QString(), texto), texto);
}

TEST(Opciones, InsertarElementoLista)
{
    const struct
    {
        int posicion;
        const char *lista, *elemento, *separador, *esperado;
    } casos[] = {
        {1, "a|b", "x", "|", "a|x|b|"},
        {0, "a|b", "x", "|", "x|a|b|"},
        {2, "a|b|", "x", "|", "a|b|x|"},  // a trailing separator makes no empty element
        {0, "", "x", "|", "x|"},          // into an empty list
        {1, "a;;b", "x", ";", "a;x;;b;"}, // empty elements in the middle stay
        {1, "uno, dos", "tres", ", ", "uno, tres, dos, "},
        {1, "a|b", "x", "", "a|x|b|"}, // an empty separator stands for "|"
    };
    for (const auto &c : casos) {
        EXPECT_EQ(InsertarElementoLista(c.posicion, QString::fromUtf8(c.lista),
                                        QString::fromUtf8(c.elemento),
                                        QString::fromUtf8(c.separador)),
                  QString::fromUtf8(c.esperado))
            << c.lista;
    }
    EXPECT_THROW(
        InsertarElementoLista(3, QStringLiteral("a|b"), QStringLiteral("x"), QStringLiteral("|")),
        plat::Error);
    EXPECT_THROW(
        InsertarElementoLista(-1, QStringLiteral("a|b"), QStringLiteral("x"), QStringLiteral("|")),
        plat::Error);
}
