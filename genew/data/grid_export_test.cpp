// The CSV fields of the grid's export and their reading back.

#include "data/grid_export.h"

#include <gtest/gtest.h>

TEST(CampoCSV, EncierraEscapaYProtegeLosTextos)
{
    // The guard goes on before the enclosing: ="a;b" first becomes '="a;b" and then has its quotes
    // doubled and is enclosed. A text that already starts with an apostrophe gets another, so that
    // reading takes off just one.
    const struct
    {
        const char *valor;
        bool texto;
        const char *escrito;
    } casos[] = {
        {"llano", true, "llano"},
        {"", true, ""},
        {"dice \"hola\"", true, "\"dice \"\"hola\"\"\""},
        {"uno;dos", true, "\"uno;dos\""},
        {"a\nb", true, "\"a\nb\""},
        {"a\rb", true, "\"a\rb\""},
        {"=1+1", true, "'=1+1"},
        {"+34", true, "'+34"},
        {"-x", true, "'-x"},
        {"@a", true, "'@a"},
        {"\tx", true, "'\tx"},
        {"\rx", true, "\"'\rx\""},
        {"'x", true, "''x"},
        {"=\"a;b\"", true, "\"'=\"\"a;b\"\"\""},
        {"-2,5", false, "-2,5"}, // a number is written as it is
        {"x=1", true, "x=1"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.valor);
        const QString valor = QString::fromUtf8(caso.valor);
        const QString escrito = CampoCSV(valor, caso.texto);
        EXPECT_EQ(escrito, QString::fromUtf8(caso.escrito));
        // Read back as one field of one row, it is the value again.
        const QList<QStringList> filas = LeerCSV(escrito + QStringLiteral("\r\n"));
        ASSERT_EQ(filas.size(), 1);
        EXPECT_EQ(filas[0], QStringList{valor});
    }
}

TEST(CampoCSV, LeeFilasConMarcaDeOrdenYSinSaltoFinal)
{
    // The literal is split after the mark because the "A" that follows would otherwise be taken as
    // another hexadecimal digit. The line break inside quotes does not end its row, and ";" alone
    // makes two empty fields.
    const QString texto = QStringLiteral("\xFEFF"
                                         "A;B\r\n1;\"x\r\ny\"\r\n;\r\n2;z");
    const QList<QStringList> filas = LeerCSV(texto);
    ASSERT_EQ(filas.size(), 4);
    EXPECT_EQ(filas[0], (QStringList{"A", "B"}));
    EXPECT_EQ(filas[1], (QStringList{"1", "x\r\ny"}));
    EXPECT_EQ(filas[2], (QStringList{"", ""}));
    EXPECT_EQ(filas[3], (QStringList{"2", "z"}));
}
