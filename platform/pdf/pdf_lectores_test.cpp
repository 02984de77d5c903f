// The writer's files read back by outside readers: qpdf checks the structure, pdftotext finds
// every text where it was drawn.
#include "pdf/pdf_vectorial_writer.h"

#include <QImage>
#include <QProcess>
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

} // namespace
