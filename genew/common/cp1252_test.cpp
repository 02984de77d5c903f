/*
 * Checks the code page 1252 conversions in both directions, first character by character, then
 * over all 256 byte values, and finally through real files. Expected bytes are written as
 * hexadecimal escapes, so the file check does not depend on the reading function being right.
 */
#include "common/cp1252.h"

#include "base/errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Cp1252, Caracteres)
{
    const struct
    {
        unsigned char byte;
        char16_t caracter;
    } casos[] = {
        {0x41, u'A'},
        {0x00, u'\0'},
        {0x7F, 0x007F},
        {0x80, u'€'},
        {0x85, u'…'},
        {0x8A, u'Š'},
        {0x91, u'‘'},
        {0x96, u'–'},
        {0x9F, u'Ÿ'},
        {0xA0, 0x00A0},
        {0xAA, u'ª'},
        {0xBA, u'º'},
        {0xBF, u'¿'},
        {0xC1, u'Á'},
        {0xD1, u'Ñ'},
        {0xE1, u'á'},
        {0xF1, u'ñ'},
        {0xFC, u'ü'},
        {0xFF, u'ÿ'},
        // The bytes the code page leaves undefined keep their number.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const auto &c : casos) {
        // Built from a count and a character so that byte 0 is kept as content.
        const QByteArray byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(TextoDeAnsi(byte), QString(QChar(c.caracter))) << int(c.byte);
        EXPECT_EQ(TextoAAnsi(QString(QChar(c.caracter))), byte) << int(c.byte);
    }
    // Every byte sequence survives the round trip.
    QByteArray todos;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        todos += static_cast<char>(b);
    EXPECT_EQ(TextoAAnsi(TextoDeAnsi(todos)), todos);
    // One character per byte, also for the zero byte in front, which must not end the text.
    EXPECT_EQ(TextoDeAnsi(todos).size(), 256);
}

TEST(Cp1252, CaracteresQueFaltan)
{
    // One "?" for each character the code page lacks, also for one outside the 16-bit range.
    EXPECT_EQ(TextoAAnsi(QStringLiteral("Año ∑ 😀 fin")), QByteArray("A\xF1o ? ? fin"));
    // A letter with an unsupported accent becomes "?", not its plain base letter.
    EXPECT_EQ(TextoAAnsi(QStringLiteral("ā")), QByteArray("?"));
    EXPECT_TRUE(EsTextoAnsi(QStringLiteral("Camión nº 5 — 10 €")));
    EXPECT_FALSE(EsTextoAnsi(QStringLiteral("∑")));
    EXPECT_EQ(TextoAAnsi(QString()), QByteArray());
}

TEST(Cp1252, Archivos)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString nombre = carpeta.filePath(QStringLiteral("datos.txt"));
    const QString texto = QStringLiteral("Línea 1: 10 €\r\n“Pieza” nº 2 – ÑANDÚ\r\n");
    EscribirArchivoAnsi(nombre, texto);
    QFile archivo(nombre);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // The literal is split before "AND" because a hexadecimal escape takes every hexadecimal digit
    // that follows, and "A" would be read as part of \xD1.
    EXPECT_EQ(archivo.readAll(), QByteArray("L\xEDnea 1: 10 \x80\r\n\x93Pieza\x94 n\xBA 2 \x96 \xD1"
                                            "AND\xDA\r\n"));
    EXPECT_EQ(LeerArchivoAnsi(nombre), texto);

    EXPECT_THROW(LeerArchivoAnsi(carpeta.filePath(QStringLiteral("no.txt"))), plat::Error);
    // The folders "no/hay" do not exist and writing must not create them.
    EXPECT_THROW(EscribirArchivoAnsi(carpeta.filePath(QStringLiteral("no/hay/x.txt")), texto),
                 plat::Error);
}
