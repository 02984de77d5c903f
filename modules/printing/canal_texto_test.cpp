// The text channel: plain letters for the printer, one byte each, and the feeds that place a
// text-mode line on its print line.
#include "canal_texto.h"

#include <limits>

#include <gtest/gtest.h>

namespace canal_texto_test {

TEST(CanalTexto, QuitarAcentosDejaLetrasLlanasYUnBlancoPorLoDemas)
{
    struct Caso
    {
        const char16_t *texto, *esperado;
    } casos[] = {
        {u"Línea Ñ", u"Linea N"},
        {u"áéíóú ÁÉÍÓÚ ñÑ", u"aeiou AEIOU nN"},
        {u"Total: 12,50 €", u"Total: 12,50  "},
        // Only the table's letters keep a letter: other accents, ç and ü become blanks.
        {u"àçüÄ", u"    "},
        // Every code below 127 stays, controls included; 127 itself is a blank.
        {u"a\tb\x1b|~\x7f", u"a\tb\x1b|~ "},
        // A character outside the basic plane is one blank.
        {u"ok \U0001F600!", u"ok  !"},
        {u"", u""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(QuitarAcentos(QString::fromUtf16(c.texto)), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.texto).toStdString();
    }
}

TEST(CanalTexto, LaImpresoraRecibeUnByteLlanoPorCaracter)
{
    EXPECT_EQ(BytesTextoImpresora(QStringLiteral("Línea Ñ")), QByteArray("Linea N"));
    EXPECT_EQ(BytesTextoImpresora(QStringLiteral("5 €")), QByteArray("5  "));
    // Control sequences of the printer's own language reach it as they are.
    EXPECT_EQ(BytesTextoImpresora(QStringLiteral("\x1b"
                                                 "E negrita")),
              QByteArray("\x1b"
                         "E negrita"));
}

TEST(CanalTexto, ColocarLineaSubeBajaOSeQueda)
{
    const QByteArray Retroceso("\x1bj$");
    struct Caso
    {
        const char *nombre;
        int actual, destino;
        QByteArray movimiento;
    } casos[] = {
        {"sube dos líneas", 5, 3, Retroceso + Retroceso},
        {"sube a la primera", 1, 0, Retroceso},
        {"misma línea: bloque vacío", 4, 4, QByteArray()},
        {"baja tres líneas", 2, 5, QByteArray("\n\n\n")},
        {"baja desde el principio", 0, 1, QByteArray("\n")},
    };
    for (const Caso &c : casos) {
        int posicion = c.actual;
        const QList<QByteArray> bloques =
            ColocarLineaModoTexto(c.destino, posicion, QStringLiteral("   Línea Ñ"));
        ASSERT_EQ(bloques.size(), 3) << c.nombre;
        EXPECT_EQ(bloques[0], c.movimiento) << c.nombre;
        EXPECT_EQ(bloques[1], QByteArray("   Linea N")) << c.nombre;
        EXPECT_EQ(bloques[2], QByteArray("\r")) << c.nombre;
        EXPECT_EQ(posicion, c.destino) << c.nombre;
    }
}

TEST(CanalTexto, UnMovimientoDesmesuradoCabeEnUnBloque)
{
    // A position far past any sheet: the move is cut to the 65535 bytes of one raw block instead
    // of asking for gigabytes.
    int posicion = 0;
    QList<QByteArray> bloques =
        ColocarLineaModoTexto(std::numeric_limits<int>::max(), posicion, QStringLiteral("x"));
    EXPECT_EQ(bloques[0].size(), 65535);
    EXPECT_EQ(bloques[0].count('\n'), 65535);
    EXPECT_EQ(posicion, std::numeric_limits<int>::max());

    posicion = std::numeric_limits<int>::max();
    bloques = ColocarLineaModoTexto(std::numeric_limits<int>::min(), posicion, QString());
    EXPECT_EQ(bloques[0].size(), 65535);
    EXPECT_TRUE(bloques[0].startsWith("\x1bj$\x1bj$"));
    EXPECT_EQ(bloques[1], QByteArray());
    EXPECT_EQ(posicion, std::numeric_limits<int>::min());
}

} // namespace canal_texto_test
