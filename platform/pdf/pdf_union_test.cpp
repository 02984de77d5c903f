// Joining PDF files: pages in list order, the target written whole or not at all.
#include "pdf/pdf_union.h"
#include "pdf/pdf_vectorial_writer.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plat::TPdfVectorialWriter;
using plat::UnirArchivosPDF;

// A document of one A4 page per text, each page showing its text.
QString documento(const QTemporaryDir &Carpeta, const QString &Nombre, const QStringList &Textos)
{
    TPdfVectorialWriter pdf;
    for (const QString &texto : Textos) {
        pdf.BeginPage(210, 297);
        pdf.SetFont(QStringLiteral("Arial"), 12, Qt::black, false, false);
        pdf.DrawText(20, 20, texto);
    }
    const QString ruta = Carpeta.filePath(Nombre);
    pdf.SaveToFile(ruta);
    return ruta;
}

// The text of every page, pages separated by form feeds, as pdftotext reads it.
QStringList paginas(const QString &Ruta)
{
    QProcess proceso;
    proceso.start(QStringLiteral("pdftotext"), {Ruta, QStringLiteral("-")});
    EXPECT_TRUE(proceso.waitForFinished(60000));
    QStringList lista = QString::fromUtf8(proceso.readAllStandardOutput()).split(u'\f');
    if (!lista.isEmpty() && lista.last().trimmed().isEmpty())
        lista.removeLast();
    for (QString &pagina : lista)
        pagina = pagina.trimmed();
    return lista;
}

int comprobar(const QString &Ruta)
{
    return QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), Ruta});
}

TEST(UnirArchivosPDF, JuntaLasPaginasEnElOrdenDeLaLista)
{
    QTemporaryDir carpeta;
    const QString a = documento(carpeta, QStringLiteral("a.pdf"),
                                {QStringLiteral("Orden"), QStringLiteral("Segunda")});
    const QString b = documento(carpeta, QStringLiteral("b.pdf"), {QStringLiteral("Plano")});
    const QString destino = carpeta.filePath(QStringLiteral("unido.pdf"));

    UnirArchivosPDF({a, b, a}, destino);

    EXPECT_EQ(comprobar(destino), 0);
    EXPECT_EQ(paginas(destino), (QStringList{QStringLiteral("Orden"), QStringLiteral("Segunda"),
                                             QStringLiteral("Plano"), QStringLiteral("Orden"),
                                             QStringLiteral("Segunda")}));

    // The target may be one of its own sources.
    UnirArchivosPDF({destino, b}, destino);
    EXPECT_EQ(paginas(destino).size(), 6);
    EXPECT_EQ(paginas(destino).last(), QStringLiteral("Plano"));
}

// A source that is missing, not a PDF, cut short or damaged stops the join with its name, and
// an earlier target stays as it was; no temporary file is left in the folder.
TEST(UnirArchivosPDF, UnOrigenQueNoSePuedeLeerDejaElDestinoComoEstaba)
{
    QTemporaryDir carpeta;
    const QString bueno = documento(carpeta, QStringLiteral("bueno.pdf"), {QStringLiteral("Uno")});
    const QString destino = carpeta.filePath(QStringLiteral("destino.pdf"));
    QFile::copy(bueno, destino);
    QFile original(bueno);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    const auto escribir = [&carpeta](const QString &Nombre, const QByteArray &Contenido) {
        QFile f(carpeta.filePath(Nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenido);
        return f.fileName();
    };
    const struct
    {
        const char *caso;
        QString archivo;
    } casos[] = {
        {"no existe", carpeta.filePath(QStringLiteral("falta.pdf"))},
        {"no es un PDF", escribir(QStringLiteral("texto.pdf"), "Hola, no soy un PDF\n")},
        {"cortado", escribir(QStringLiteral("cortado.pdf"), bytes.left(bytes.size() / 2))},
        {"tabla de referencias rota",
         escribir(QStringLiteral("xref.pdf"),
                  QByteArray(bytes).replace("startxref\n", "startxref\n9"))},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        try {
            UnirArchivosPDF({bueno, caso.archivo}, destino);
            ADD_FAILURE() << "se ha unido un archivo que no se puede leer";
        } catch (const plat::Error &e) {
            EXPECT_TRUE(e.message().contains(caso.archivo)) << e.message().toStdString();
        }
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    EXPECT_EQ(QDir(carpeta.path())
                  .entryList(QDir::Hidden | QDir::Files)
                  .filter(QStringLiteral("destino.pdf.")),
              QStringList());
    EXPECT_THROW(UnirArchivosPDF({}, destino), plat::Error);
}

} // namespace
