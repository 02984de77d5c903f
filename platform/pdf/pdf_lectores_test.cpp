// The writer's files read back by outside readers: qpdf checks the structure, pdftotext finds
// every text where it was drawn.
#include "pdf/pdf_vectorial_writer.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

using plat::BrushStyle;
using plat::PenStyle;
using plat::TPdfVectorialWriter;

constexpr double kMmPorPunto = 25.4 / 72;

struct Salida
{
    int codigo = -1;
    QString texto;
};

Salida ejecutar(const QString &Programa, const QStringList &Argumentos)
{
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(Programa, Argumentos);
    if (!proceso.waitForFinished(60000))
        return {-1, proceso.errorString()};
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromUtf8(proceso.readAll())};
}

void comprobarConQpdf(const QString &Ruta)
{
    const Salida salida = ejecutar(QStringLiteral("qpdf"), {QStringLiteral("--check"), Ruta});
    EXPECT_EQ(salida.codigo, 0) << salida.texto.toStdString();
}

struct Palabra
{
    QString texto;
    double xMm = 0;
    double arribaMm = 0;
};

// The words pdftotext finds on every page, with the left and the top of each in millimetres.
QList<Palabra> palabras(const QString &Ruta)
{
    const Salida salida =
        ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Ruta, QStringLiteral("-")});
    EXPECT_EQ(salida.codigo, 0) << salida.texto.toStdString();
    static const QRegularExpression patron(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="[-\d.]+">(.*?)</word>)re"));
    QList<Palabra> lista;
    for (auto it = patron.globalMatch(salida.texto); it.hasNext();) {
        const auto m = it.next();
        lista.append({QTextDocumentFragment::fromHtml(m.captured(3)).toPlainText(),
                      m.captured(1).toDouble() * kMmPorPunto,
                      m.captured(2).toDouble() * kMmPorPunto});
    }
    return lista;
}

TEST(PdfLectores, QpdfAceptaCadaDocumento)
{
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.SaveToFile(carpeta.filePath(QStringLiteral("vacio.pdf")));
    comprobarConQpdf(carpeta.filePath(QStringLiteral("vacio.pdf")));

    QImage imagen(30, 20, QImage::Format_ARGB32);
    imagen.fill(QColor(0, 128, 0, 128));
    for (int pagina = 0; pagina < 3; ++pagina) {
        escritor.BeginPage(pagina == 1 ? 148 : 210, pagina == 1 ? 210 : 297);
        escritor.SetFont(QStringLiteral("Courier New"), 9 + pagina, Qt::blue, pagina == 1, true);
        escritor.DrawText(20, 20, QStringLiteral("Página %1 (de 3) \\ € ñ").arg(pagina + 1));
        escritor.DrawLine(10, 30, 100, 30, 2, 300, Qt::red, PenStyle::Dotted);
        escritor.DrawRect(10, 40, 60, 60, 0, 0, 1, 150, Qt::black, PenStyle::Solid, Qt::yellow,
                          BrushStyle::Solid);
        for (int i = 0; i < pagina; ++i)
            escritor.DrawGraphic(10 + 30 * i, 70, 35 + 30 * i, 90, imagen);
    }
    const QString ruta = carpeta.filePath(QStringLiteral("tres.pdf"));
    escritor.SaveToFile(ruta);
    comprobarConQpdf(ruta);
    // Saved again after more pages, a blank one among them, over the same file.
    escritor.BeginPage(210, 297);
    escritor.BeginPage(210, 297);
    escritor.DrawGraphic(10, 10, 50, 50, imagen);
    escritor.SaveToFile(ruta);
    comprobarConQpdf(ruta);
    const Salida paginas =
        ejecutar(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), ruta});
    EXPECT_EQ(paginas.texto.trimmed(), QStringLiteral("5"));
}

TEST(PdfLectores, PdftotextEncuentraCadaTextoDondeSeDibujo)
{
    struct Texto
    {
        double x, y;
        QString texto;
    };
    const QList<Texto> textos = {
        {20, 15, QStringLiteral("Línea ñ Ñ €")},
        {105.5, 40.25, QStringLiteral("(entre) [corchetes] a\\b")},
        {10, 280, QStringLiteral("Pie de página: 1/1")},
    };
    QTemporaryDir carpeta;
    TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    for (const Texto &t : textos)
        escritor.DrawText(t.x, t.y, t.texto);
    escritor.BeginPage(210, 297);
    escritor.DrawText(50, 100, QStringLiteral("Segunda"));
    const QString ruta = carpeta.filePath(QStringLiteral("textos.pdf"));
    escritor.SaveToFile(ruta);

    const QList<Palabra> halladas = palabras(ruta);
    // Each text is found word by word: the first word where the text was drawn, the others
    // after it on the same line.
    int siguiente = 0;
    for (const Texto &t : textos) {
        const QStringList esperadas = t.texto.split(QLatin1Char(' '));
        ASSERT_LE(siguiente + esperadas.size(), halladas.size());
        const Palabra &primera = halladas[siguiente];
        EXPECT_NEAR(primera.xMm, t.x, 0.5) << t.texto.toStdString();
        EXPECT_NEAR(primera.arribaMm, t.y, 0.5) << t.texto.toStdString();
        for (const QString &esperada : esperadas) {
            EXPECT_EQ(halladas[siguiente].texto, esperada);
            EXPECT_NEAR(halladas[siguiente].arribaMm, t.y, 0.5);
            ++siguiente;
        }
    }
    ASSERT_EQ(halladas.size(), siguiente + 1);
    EXPECT_EQ(halladas.last().texto, QStringLiteral("Segunda"));
    EXPECT_NEAR(halladas.last().xMm, 50, 0.5);
    EXPECT_NEAR(halladas.last().arribaMm, 100, 0.5);
}

// Texts outside code page 1252, and texts in a face without a standard twin, are embedded:
// pdftotext reads every one back exactly, pdffonts lists each face as an embedded subset with a
// ToUnicode map, qpdf accepts the file and poppler draws the glyphs (ink inside each text's box).
TEST(PdfLectores, CualquierCaracterSeLeeYSeDibuja)
{
    struct Caso
    {
        QString fuente;
        bool negrita, cursiva;
        QString texto;
    };
    const QList<Caso> casos = {
        {QStringLiteral("Arial"), false, false, QStringLiteral("Ωμέγα ελληνικά Αθήνα")},
        {QStringLiteral("Arial"), true, false, QStringLiteral("Łódź Őrség Ωhm ∑ ≤ ★")},
        {QStringLiteral("Arial"), false, true, QStringLiteral("日本語 中文汉字 한국어 カタカナ")},
        {QStringLiteral("Courier New"), false, false, QStringLiteral("Код ΑΒΓ mezcla ñ 東京")},
        {QStringLiteral("DejaVu Sans"), false, false, QStringLiteral("Año (1) \\ € sólo 1252")},
        {QStringLiteral("DejaVu Sans"), true, true, QStringLiteral("Ελλάδα 北京 España")},
        // Codes past 13, 40, 41 and 92 in one face: bytes a literal string escapes.
        {QStringLiteral("DejaVu Sans"), false, false,
         QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ αβγδεζηθικλμνξοπρστυφχψω")},
        {QStringLiteral("DejaVu Sans"), false, false,
         QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")},
        {QStringLiteral("DejaVu Sans"), false, false,
         QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя")},
    };
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("unicode.pdf"));
    TPdfVectorialWriter escritor;
    escritor.BeginPage(210, 297);
    for (int i = 0; i < casos.size(); ++i) {
        const Caso &c = casos[i];
        escritor.SetFont(c.fuente, 12, Qt::black, c.negrita, c.cursiva);
        escritor.DrawText(20, 20 + 15 * i, c.texto);
    }
    escritor.SaveToFile(ruta);
    comprobarConQpdf(ruta);

    const QList<Palabra> halladas = palabras(ruta);
    QStringList leidas;
    for (const Palabra &p : halladas)
        leidas << p.texto;
    QStringList esperadas;
    for (const Caso &c : casos)
        esperadas << c.texto.split(u' ');
    EXPECT_EQ(leidas, esperadas);
    for (int i = 0; i < casos.size(); ++i) {
        const auto primera = std::find_if(halladas.begin(), halladas.end(), [&](const Palabra &p) {
            return p.texto == casos[i].texto.section(u' ', 0, 0);
        });
        ASSERT_NE(primera, halladas.end());
        EXPECT_NEAR(primera->xMm, 20, 0.5);
    }

    // Each face once, as a CID TrueType subset with its map.
    const Salida fuentes = ejecutar(QStringLiteral("pdffonts"), {ruta});
    ASSERT_EQ(fuentes.codigo, 0) << fuentes.texto.toStdString();
    QStringList incrustadas;
    for (const QString &linea : fuentes.texto.split(u'\n')) {
        if (!linea.contains(QLatin1String("CID TrueType")))
            continue;
        const QStringList campos = linea.simplified().split(u' ');
        ASSERT_GE(campos.size(), 8) << linea.toStdString();
        // name type... encoding emb sub uni object generation
        EXPECT_EQ(
            campos.mid(campos.size() - 5, 3),
            (QStringList{QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")}))
            << linea.toStdString();
        EXPECT_EQ(campos[0].indexOf(u'+'), 6) << linea.toStdString();
        incrustadas << campos[0].mid(7);
    }
    incrustadas.sort();
    EXPECT_EQ(
        incrustadas,
        (QStringList{QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold"),
                     QStringLiteral("DejaVuSans-BoldOblique"), QStringLiteral("LiberationMono"),
                     QStringLiteral("LiberationSans"), QStringLiteral("LiberationSans-Bold"),
                     QStringLiteral("LiberationSans-Italic"), QStringLiteral("WenQuanYiMicroHei")}))
        << fuentes.texto.toStdString();
    // Only the glyphs used travel: the Chinese face alone is megabytes whole.
    EXPECT_LT(QFile(ruta).size(), 120 * 1024);

    // Drawn at 72 dots an inch, every text leaves ink in its first character's box, and poppler
    // reports no trouble with the fonts.
    const Salida dibujo =
        ejecutar(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), ruta, carpeta.filePath(QStringLiteral("pagina"))});
    ASSERT_EQ(dibujo.codigo, 0) << dibujo.texto.toStdString();
    EXPECT_TRUE(dibujo.texto.trimmed().isEmpty()) << dibujo.texto.toStdString();
    const QImage pagina(carpeta.filePath(QStringLiteral("pagina.png")));
    ASSERT_FALSE(pagina.isNull());
    for (const Palabra &p : halladas) {
        const QRect caja(int(p.xMm / kMmPorPunto), int(p.arribaMm / kMmPorPunto), 8, 10);
        int tinta = 0;
        for (int y = caja.top(); y <= caja.bottom(); ++y) {
            for (int x = caja.left(); x <= caja.right(); ++x)
                tinta += qGray(pagina.pixel(x, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(tinta, 2) << p.texto.toStdString();
    }
}

// The width a reader gives a text is the one the face's own advances give it, in the standard
// fonts (a face with their metrics) and in the embedded ones alike, so a text laid out by the
// screen's measures fills the same room on paper.
TEST(PdfLectores, LosAnchosSonLosDeLaFuente)
{
    struct Caso
    {
        QString fuente;
        bool negrita;
        QString texto;
    };
    const QList<Caso> casos = {
        {QStringLiteral("Arial"), false, QStringLiteral("Descripción_larga_de_la_columna_0123")},
        {QStringLiteral("Arial"), true, QStringLiteral("TOTAL_GENERAL_DEL_LISTADO")},
        {QStringLiteral("Arial"), false, QStringLiteral("Ελληνικό_κείμενο_στη_στήλη")},
        {QStringLiteral("DejaVu Sans"), false,
         QStringLiteral("Descripción_larga_de_la_columna_0123")},
        {QStringLiteral("DejaVu Sans"), true, QStringLiteral("Wide_WWW_mmm_iii_0123")},
        {QStringLiteral("Courier New"), false, QStringLiteral("Columna_fija_Ωμέγα")},
    };
    constexpr double kPuntos = 10;
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("anchos.pdf"));
    TPdfVectorialWriter escritor;
    escritor.BeginPage(297, 210);
    for (int i = 0; i < casos.size(); ++i) {
        escritor.SetFont(casos[i].fuente, kPuntos, Qt::black, casos[i].negrita, false);
        escritor.DrawText(10, 10 + 12 * i, casos[i].texto);
    }
    escritor.SaveToFile(ruta);

    const Salida salida =
        ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), ruta, QStringLiteral("-")});
    static const QRegularExpression patron(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="[-\d.]+" xMax="([-\d.]+)" yMax="[-\d.]+">)re"));
    QList<double> anchos;
    for (auto it = patron.globalMatch(salida.texto); it.hasNext();) {
        const auto m = it.next();
        anchos << (m.captured(2).toDouble() - m.captured(1).toDouble()) * kMmPorPunto;
    }
    ASSERT_EQ(anchos.size(), casos.size()) << salida.texto.toStdString();
    for (int i = 0; i < casos.size(); ++i) {
        QFont fuente(casos[i].fuente);
        fuente.setBold(casos[i].negrita);
        fuente.setPixelSize(100);
        const QRawFont cara = QRawFont::fromFont(fuente);
        const QList<quint32> glifos = cara.glyphIndexesForString(casos[i].texto);
        double ancho = 0;
        for (const QPointF &avance : cara.advancesForGlyphIndexes(glifos))
            ancho += avance.x();
        const double esperadoMm = ancho / 100 * kPuntos * kMmPorPunto;
        EXPECT_NEAR(anchos[i], esperadoMm, 0.2) << casos[i].texto.toStdString();
    }
}

} // namespace
