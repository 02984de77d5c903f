/*
 * Compares the stored scramble with codes worked out by hand, then covers the wrap of the key,
 * malformed input and a change of key. The expectations are computed from the default key, so a
 * test that sets another key has to put the default back before it ends.
 */
#include "common/clave_almacenada.h"

#include "services/geneinic.h"

#include "base/errors.h"

#include <gtest/gtest.h>

namespace {

// The text's i-th character (from 0) scrambled by hand with the default key.
uint claveCodigo(QChar c, int i)
{
    // Repeats the pairing rule here instead of calling the code under test, so a change to the
    // rule there shows up as a failure.
    return c.unicode() ^ kClaveEncriptacionOKTDefecto.at((i + 1) % 6).unicode();
}

} // namespace

TEST(ClaveAlmacenadaTest, FormaDecimalYHexadecimal)
{
    AmbitoGENEINIC servicios;
    // The last letter is outside ASCII but still below 256. Its code after the exclusive-or
    // therefore fits three decimal or two hexadecimal digits, which the size checks below rely on.
    const QString texto = QStringLiteral("Clave ñ");
    QString decimal, hex;
    for (int i = 0; i < texto.size(); ++i) {
        decimal += QString::number(claveCodigo(texto[i], i)).rightJustified(3, u'0');
        hex += QString::number(claveCodigo(texto[i], i), 16).toUpper().rightJustified(2, u'0');
    }
    EXPECT_EQ(servicios->EncriptarTextoOKT(texto, QString()), decimal);
    EXPECT_EQ(servicios->EncriptarTextoOKT(texto, QStringLiteral("Formato=HEX")), hex);
    // The option is matched with regard to case: lower-case "hex" is not recognised and the
    // decimal form comes out.
    EXPECT_EQ(servicios->EncriptarTextoOKT(texto, QStringLiteral("hex")), decimal);
    EXPECT_EQ(decimal.size(), 3 * texto.size());
    EXPECT_EQ(hex.size(), 2 * texto.size());
    EXPECT_EQ(DesencriptarTextoOKT(decimal), texto);
    EXPECT_EQ(servicios->EncriptarTextoOKT(QString(), QString()), QString());
    EXPECT_EQ(servicios->EncriptarTextoOKT(QString(), QStringLiteral("HEX")), QString());
    EXPECT_EQ(DesencriptarTextoOKT(QString()), QString());
}

TEST(ClaveAlmacenadaTest, ElSeptimoCaracterUsaLaClaveDelPrimero)
{
    const QString grupos = EncriptarTexto(QStringLiteral("aaaaaaa"), QString());
    // Position 6 starts at character 18, since a group takes three digits, and its key index (6 +
    // 1) % 6 is 1, the same as for position 0.
    EXPECT_EQ(grupos.mid(0, 3), grupos.mid(18, 3));
    EXPECT_NE(grupos.mid(0, 3), grupos.mid(3, 3));
    // The first character pairs with the key's second.
    EXPECT_EQ(grupos.mid(0, 3).toUInt(), uint(u'a' ^ kClaveEncriptacionOKTDefecto[1].unicode()));
}

TEST(ClaveAlmacenadaTest, LecturaDeTextosFueraDeForma)
{
    const QString cifrado = EncriptarTexto(QStringLiteral("Hola"), QString());
    // One or two characters left over at the end are ignored.
    EXPECT_EQ(DesencriptarTextoOKT(cifrado + QStringLiteral("1")), QStringLiteral("Hola"));
    // Eleven characters make three whole groups and two left over, so the fourth letter is lost.
    EXPECT_EQ(DesencriptarTextoOKT(cifrado.left(11)), QStringLiteral("Hol"));
    // A group that is no number becomes the key character of its position.
    EXPECT_EQ(DesencriptarTextoOKT(cifrado.left(3) + QStringLiteral("x1y")),
              QStringLiteral("H") + kClaveEncriptacionOKTDefecto[2]);
    // A code above 999 is written whole and does not come back through the fixed groups.
    const QString ancho = EncriptarTexto(QStringLiteral("€"), QString());
    // The exclusive-or with an ASCII letter changes just the low seven bits of 0x20AC, so the code
    // stays between 8320 and 8447: four digits, of which the reader takes the first three as a
    // group.
    EXPECT_EQ(ancho, QString::number(0x20AC ^ kClaveEncriptacionOKTDefecto[1].unicode()));
    EXPECT_GT(ancho.size(), 3);
    EXPECT_NE(DesencriptarTextoOKT(ancho), QStringLiteral("€"));
}

TEST(ClaveAlmacenadaTest, LaClaveEsUnAjuste)
{
    const QString conDefecto = EncriptarTexto(QStringLiteral("secreto"), QString());
    FijarClaveEncriptacionOKT(QStringLiteral("abcdef"));
    const QString conOtra = EncriptarTexto(QStringLiteral("secreto"), QString());
    EXPECT_NE(conOtra, conDefecto);
    EXPECT_EQ(DesencriptarTextoOKT(conOtra), QStringLiteral("secreto"));
    // One key for each reason to refuse: too short, too long, upper case, a digit, and a letter
    // outside a to z.
    for (const char *mala : {"abc", "abcdefg", "ABCDEF", "abcde1", "abcdeñ"})
        EXPECT_THROW(FijarClaveEncriptacionOKT(QString::fromUtf8(mala)), plat::Error) << mala;
    // The refused keys have not disturbed the one set before them.
    EXPECT_EQ(ClaveEncriptacionOKT(), QStringLiteral("abcdef"));
    // Besides testing the reset, this restores the key that the other tests expect, because the
    // setting outlives the test.
    FijarClaveEncriptacionOKT(QString());
    EXPECT_EQ(ClaveEncriptacionOKT(), kClaveEncriptacionOKTDefecto);
    EXPECT_EQ(EncriptarTexto(QStringLiteral("secreto"), QString()), conDefecto);
}
