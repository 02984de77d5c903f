// The embedded faces' subsets read back by FreeType (through QRawFont): every glyph used keeps its
// outline and its advance under its new number, the parts of composite glyphs included; a face
// whose tables do not hold together is refused by name.
#include "pdf/pdf_fuentes.h"

#include "base/errors.h"

#include <QFile>
#include <QFont>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

using plat::pdf::CaraIncrustada;

QRawFont cara(const QString &Familia, bool Negrita = false)
{
    QFont fuente(Familia);
    fuente.setBold(Negrita);
    fuente.setPixelSize(100);
    return QRawFont::fromFont(fuente);
}

TEST(CaraIncrustada, ElSubconjuntoConservaContornosYAvances)
{
    struct Caso
    {
        QString familia;
        bool negrita;
        QString texto;
    };
    // Accented Greek and Latin letters are composites in these faces.
    const QList<Caso> casos = {
        {QStringLiteral("Liberation Sans"), false, QStringLiteral("Ωμέγα ÁÉÍÓÚ ǅ ŐőŰű ł")},
        {QStringLiteral("DejaVu Sans"), true, QStringLiteral("Ελλάδα ἄλφα Ǻǻ ∑★")},
        {QStringLiteral("WenQuanYi Micro Hei"), false, QStringLiteral("東京部品 한국어 カタカナ")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.familia.toStdString());
        const QRawFont original = cara(c.familia, c.negrita);
        ASSERT_EQ(original.familyName(), c.familia);
        CaraIncrustada incrustada(original);
        ASSERT_TRUE(incrustada.Embebible());
        QList<QPair<quint16, quint16>> usados; // face glyph, subset code
        for (const QChar ch : c.texto) {
            const quint16 glifo = incrustada.GlifoDe(ch.unicode());
            ASSERT_NE(glifo, 0) << QString(ch).toStdString();
            usados.append({glifo, incrustada.Usar(glifo, ch.unicode())});
        }
        // Codes in order of first use, one per distinct glyph.
        quint16 mayor = 0;
        for (const auto &[glifo, codigo] : usados) {
            EXPECT_LE(codigo, mayor + 1);
            mayor = std::max(mayor, codigo);
        }
        const QByteArray programa = incrustada.Programa();
        QRawFont subconjunto;
        subconjunto.loadFromData(programa, 100, QFont::PreferNoHinting);
        ASSERT_TRUE(subconjunto.isValid());
        EXPECT_EQ(subconjunto.unitsPerEm(), original.unitsPerEm());
        for (const auto &[glifo, codigo] : usados) {
            const QPainterPath esperado = original.pathForGlyph(glifo);
            const QPainterPath hallado = subconjunto.pathForGlyph(codigo);
            EXPECT_EQ(hallado.elementCount(), esperado.elementCount()) << glifo;
            EXPECT_TRUE(hallado.boundingRect().toAlignedRect() ==
                        esperado.boundingRect().toAlignedRect())
                << glifo;
            EXPECT_NEAR(subconjunto.advancesForGlyphIndexes(QList<quint32>{codigo}).value(0).x(),
                        original.advancesForGlyphIndexes(QList<quint32>{glifo}).value(0).x(), 0.01)
                << glifo;
        }
        // Far smaller than the face.
        EXPECT_LT(programa.size(), original.fontTable("glyf").size() / 10);
    }
}

// A face whose glyph locations run past its glyph table, or back, is refused with its name.
TEST(CaraIncrustada, UnaTablaLocaRotaSeRechaza)
{
    QFile archivo(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    QByteArray datos = archivo.readAll();
    // The table directory: find loca and make its tenth entry point far past glyf.
    const auto u16 = [&](qsizetype En) {
        return quint16((uchar(datos[En]) << 8) | uchar(datos[En + 1]));
    };
    const auto u32 = [&](qsizetype En) { return (quint32(u16(En)) << 16) | u16(En + 2); };
    qsizetype loca = -1;
    qsizetype head = -1;
    for (int t = 0; t < u16(4); ++t) {
        if (datos.mid(12 + 16 * t, 4) == "loca")
            loca = qsizetype(u32(12 + 16 * t + 8));
        if (datos.mid(12 + 16 * t, 4) == "head")
            head = qsizetype(u32(12 + 16 * t + 8));
    }
    ASSERT_GT(loca, 0);
    ASSERT_GT(head, 0);
    ASSERT_EQ(u16(head + 50), 1) << "offsets largos";
    for (int b = 0; b < 4; ++b)
        datos[loca + 10 * 4 + b] = char(0x7F);
    QRawFont rota;
    rota.loadFromData(datos, 100, QFont::PreferNoHinting);
    ASSERT_TRUE(rota.isValid());
    try {
        CaraIncrustada incrustada(rota);
        FAIL() << "aceptada";
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("La fuente DejaVuSans no se puede incluir en el PDF: la tabla "
                                 "loca no corresponde a glyf"));
    }
}

} // namespace
