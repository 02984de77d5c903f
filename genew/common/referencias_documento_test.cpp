#include "common/referencias_documento.h"

#include <gtest/gtest.h>

// The parts of references alone and of a "PP:" reference joined to a main one.
TEST(ReferenciasDocumento, GetParteReferencia)
{
    struct Caso
    {
        const char *parte;
        const char *referencia;
        const char *esperado;
    } casos[] = {
        {"OF", "OF:1234/20", "1234"},
        {"SEC", "OF:1234/20", "20"},
        {"doc", "OF:1234/20", "1234"},
        {"DOC", "OF:1234/20", "1234"},
        {"LIN", "OF:1234/20", "20"},
        {"lin", "OF:1234", ""},
        {"Doc", "1234/7", "1234"}, // no prefix: the document as it stands
        {"OF", "PP:7/1", ""},
        {"SEC", "PP:7/1", ""},
        {"of", "OF:1234/20", ""}, // other parts than Doc and Lin keep their case
        {"XX", "OF:1234/20", ""},
        {"OE", "OE:55/3", "55"},
        {"LEX", "OE:55/3", "3"},
        {"RE", "RE:9/1", "9"},
        {"II", "II:81/2", "81"},
        {"PC", "PC:300/4", "300"},
        {"AL", "AL:12/1", "12"},
        {"RE", "AL:12/1", ""},
        // A joined pair: PP and LPP read the first, the rest the second.
        {"PP", "PP:7/1,OF:1234/20", "7"},
        {"LPP", "PP:7/1,OF:1234/20", "1"},
        {"OF", "PP:7/1,OF:1234/20", "1234"},
        {"SEC", "PP:7/1,OF:1234/20", "20"},
        {"Doc", "PP:7/1,OF:1234/20", "1234"},
        {"Lin", "PP:7/1,OF:1234/20,OF:99/9", "20"},
        // The kinds of a unit: the rest after the first "/" with every further "/".
        {"UC", "UC:5/2/1", "2/1"},
        {"OT", "UC:5/2/1", "5"},
        {"UE", "UE:6/A/B", "A/B"},
        {"UI", "UI:7/3", "3"},
        {"OT", "UI:7/3", "7"},
        {"OT", "OT:44/2", "44"},
        {"UC", "OT:44/2", ""},
        {"UC", "UC:5", ""},
        {"OF", "", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(GetParteReferencia(QString::fromUtf8(c.parte), QString::fromUtf8(c.referencia)),
                  QString::fromUtf8(c.esperado))
            << c.parte << " " << c.referencia;
    }
}

// The tests of a kind find the prefix anywhere, with its case; "AL:" counts as no prefix.
TEST(ReferenciasDocumento, TiposYSinPrefijo)
{
    EXPECT_TRUE(EsReferenciaOF(QStringLiteral("OF:1/2")));
    EXPECT_TRUE(EsReferenciaOF(QStringLiteral("PP:7/1,OF:1/2")));
    EXPECT_FALSE(EsReferenciaOF(QStringLiteral("of:1/2")));
    EXPECT_TRUE(EsReferenciaRU(QStringLiteral("RU:3")));
    EXPECT_TRUE(EsReferenciaII(QStringLiteral("II:3")));
    EXPECT_FALSE(EsReferenciaPC(QStringLiteral("PC3")));

    EXPECT_FALSE(EsReferenciaSinPrefijo(QString()));
    EXPECT_TRUE(EsReferenciaSinPrefijo(QStringLiteral("AL:12/1")));
    EXPECT_TRUE(EsReferenciaSinPrefijo(QStringLiteral("TORNILLO-M8")));
    EXPECT_TRUE(EsReferenciaSinPrefijo(QStringLiteral("of:1/2")));
    for (const char *prefijo :
         {"OF:", "UC:", "UE:", "UI:", "OT:", "OE:", "II:", "RE:", "PP:", "PC:", "RU:"}) {
        EXPECT_FALSE(EsReferenciaSinPrefijo(QLatin1String(prefijo) + QLatin1String("1/1")))
            << prefijo;
    }
}
