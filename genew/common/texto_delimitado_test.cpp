#include "common/texto_delimitado.h"

#include <gtest/gtest.h>

namespace {

FormatoDelimitado formatoRegistros(QChar separador = u'|')
{
    FormatoDelimitado f;
    f.Separador = separador;
    f.SustitutoSaltoLinea = QChar(0x00B7);
    f.RecortarValores = true;
    f.SeparadorFinal = true;
    return f;
}

FormatoDelimitado formatoCSV()
{
    FormatoDelimitado f;
    f.ProtegerFormulas = true;
    return f;
}

// Values that once shifted columns or lost characters, each written in a record between two
// plain values and read back whole, in both formats.
TEST(TextoDelimitado, ValuesComeBackWholeInBothFormats)
{
    const QStringList valores = {
        QStringLiteral("simple"),
        QStringLiteral("a|b"),
        QStringLiteral("a;b"),
        QStringLiteral("dice \"hola\""),
        QStringLiteral("\""),
        QStringLiteral("línea uno\r\nlínea dos"),
        QStringLiteral("solo LF\naquí"),
        QStringLiteral("solo CR\rallí"),
        QStringLiteral("punto · medio"),
        QStringLiteral("  blancos alrededor  "),
        QStringLiteral("\r\nempieza con salto"),
        QStringLiteral("Camión ñandú €"),
        QStringLiteral("=SUMA(A1)"),
        QStringLiteral("'apostrofo"),
        QString(),
        QStringLiteral("汉字 y 😀"),
    };
    // The records' format runs with both separators, so "a|b" and "a;b" each need quotes in one
    // run and none in the other.
    for (const FormatoDelimitado &formato :
         {formatoRegistros(), formatoRegistros(u';'), formatoCSV()}) {
        for (const QString &valor : valores) {
            const QStringList fila = {QStringLiteral("A"), valor, QStringLiteral("Z")};
            // The second record shows that the value neither swallowed the line end nor left
            // anything behind for the next row.
            const QString texto = LineaDelimitada(fila, formato) + QStringLiteral("\r\n") +
                                  LineaDelimitada({QStringLiteral("siguiente")}, formato) +
                                  QStringLiteral("\r\n");
            const LecturaDelimitada lectura = LeerDelimitado(texto, formato);
            SCOPED_TRACE(texto.toStdString());
            EXPECT_EQ(lectura.LineaError, 0) << lectura.Error.toStdString();
            // ASSERT and not EXPECT, because the lines below index both rows.
            ASSERT_EQ(lectura.Filas.size(), 2);
            EXPECT_EQ(lectura.Filas[0], fila);
            EXPECT_EQ(lectura.Filas[1], QStringList{QStringLiteral("siguiente")});
        }
    }
}

TEST(TextoDelimitado, RecordsLookAsTheSuiteWritesThem)
{
    const FormatoDelimitado f = formatoRegistros();
    EXPECT_EQ(LineaDelimitada({"A", "1027", "0", "15/03/2024", "Cliente uno"}, f),
              QStringLiteral("A|1027|0|15/03/2024|Cliente uno|"));
    // A memo of two lines stays on the record's line, its break as the middle dot.
    EXPECT_EQ(CampoDelimitado(QStringLiteral("uno\r\ndos"), f), QStringLiteral("uno·dos"));
    EXPECT_EQ(LeerDelimitado(QStringLiteral("uno·dos|x|\r\n"), f).Filas.front(),
              (QStringList{QStringLiteral("uno\r\ndos"), QStringLiteral("x")}));
    // Unquoted values written by other programs are trimmed.
    EXPECT_EQ(LeerDelimitado(QStringLiteral(" a \t| b|\r\n"), f).Filas.front(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The grid's CSV is as it was: ";" and the formula guard.
    EXPECT_EQ(CampoDelimitado(QStringLiteral("=1+1"), formatoCSV()), QStringLiteral("'=1+1"));
    EXPECT_EQ(CampoDelimitado(QStringLiteral("a;b"), formatoCSV()), QStringLiteral("\"a;b\""));
    // With Texto false the minus sign draws no apostrophe; as a text, the same value would come
    // out as '-5.
    EXPECT_EQ(CampoDelimitado(QStringLiteral("-5"), formatoCSV(), false), QStringLiteral("-5"));
}

TEST(TextoDelimitado, FaultsNameTheLineOfTheirRecord)
{
    struct Caso
    {
        const char *texto;
        int linea;
    };
    const Caso casos[] = {
        {"a|b|\r\nc|\"sin cerrar|\r\nd|e|\r\n", 2},
        {"a|b|\r\nc|d|\r\ne|x\"y|\r\n", 3},
        {"a|\"cerrado\"basura|\r\n", 1},
        {"a|\"dos\r\nlineas\"|\r\nb|\"x\"y|\r\n", 3},
    };
    for (const Caso &caso : casos) {
        const LecturaDelimitada lectura =
            LeerDelimitado(QString::fromUtf8(caso.texto), formatoRegistros());
        EXPECT_EQ(lectura.LineaError, caso.linea) << caso.texto;
        EXPECT_FALSE(lectura.Error.isEmpty());
    }
    // A value in quotes may span lines: the next record's line is counted past them.
    const LecturaDelimitada buena =
        LeerDelimitado(QStringLiteral("a|\"x\r\ny\"|\r\nb|\r\n"), formatoRegistros());
    EXPECT_EQ(buena.LineaError, 0);
    EXPECT_EQ(buena.Lineas, (QList<int>{1, 3}));
}

TEST(TextoDelimitado, FilesUseCodePage1252UnlessACharacterNeedsUtf8)
{
    const QString ansi = QStringLiteral("Camión|€ 5|\r\n");
    const QByteArray bytesAnsi = CodificarTextoDelimitado(ansi);
    EXPECT_FALSE(bytesAnsi.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytesAnsi.contains('\xF3')); // ó in the code page
    EXPECT_TRUE(bytesAnsi.contains('\x80')); // €

    const QString ancho = QStringLiteral("Łódź 汉字|\r\n");
    const QByteArray bytesUtf8 = CodificarTextoDelimitado(ancho);
    EXPECT_TRUE(bytesUtf8.startsWith("\xEF\xBB\xBF"));

    for (const QByteArray &bytes : {bytesAnsi, bytesUtf8}) {
        QString texto;
        // Starts at -1 so that the 0 expected below must have been set by the call.
        int linea = -1;
        ASSERT_TRUE(DecodificarTextoDelimitado(bytes, texto, linea));
        EXPECT_EQ(linea, 0);
        EXPECT_TRUE(texto == ansi || texto == ancho);
    }

    struct Caso
    {
        QByteArray bytes;
        int linea;
    };
    // The mark is a literal of its own because the "a" after it would otherwise be read as part of
    // the hexadecimal escape. C3 needs a continuation byte and finds "|"; FF and FE never occur in
    // UTF-8. The last case passes a length, as the NUL would otherwise end the text early.
    const Caso malos[] = {
        {QByteArray("\xEF\xBB\xBF"
                    "a|\r\nb\xC3|\r\n"),
         2},
        {QByteArray("\xEF\xBB\xBF"
                    "a|\r\nb|\r\n\xFF\xFE|\r\n"),
         3},
        {QByteArray("a|\r\nb\0c|\r\n", 11), 2},
    };
    for (const Caso &caso : malos) {
        QString texto;
        int linea = 0;
        EXPECT_FALSE(DecodificarTextoDelimitado(caso.bytes, texto, linea));
        EXPECT_EQ(linea, caso.linea);
    }
}

} // namespace
