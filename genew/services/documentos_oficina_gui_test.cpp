// Office documents: PDF files printed page by page and viewed through QtPdf, documents opened on
// the desktop (never a program), rich-text page margins, the PDF driver's settings, and the
// operations this system does not have.
#include "common/valores_servicios.h"
#include "services/documentos_oficina.h"
#include "services/documentos_registro.h"
#include "services/geneinic.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "registry/registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace documentos_oficina_gui_test {

// A PDF of two A4 pages, the first portrait and the second landscape, each with a black square
// of 30 points at its top-left corner.
void escribirPDF(const QString &Archivo)
{
    QPdfWriter escritor(Archivo);
    escritor.setResolution(72);
    escritor.setPageSize(QPageSize(QPageSize::A4));
    escritor.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter lienzo(&escritor);
    lienzo.fillRect(QRect(0, 0, 30, 30), Qt::black);
    escritor.setPageOrientation(QPageLayout::Landscape);
    escritor.newPage();
    lienzo.fillRect(QRect(0, 0, 30, 30), Qt::black);
    lienzo.end();
}

// Where the dark square of a rendered page lies (its paper is transparent): its centre as
// fractions of the page.
QPointF centroOscuro(const QImage &Imagen)
{
    double x = 0, y = 0;
    int n = 0;
    for (int j = 0; j < Imagen.height(); ++j) {
        for (int i = 0; i < Imagen.width(); ++i) {
            const QRgb pixel = Imagen.pixel(i, j);
            if (qAlpha(pixel) > 128 && qGray(pixel) < 64) {
                x += i;
                y += j;
                ++n;
            }
        }
    }
    if (n == 0)
        return {-1, -1};
    return {x / n / Imagen.width(), y / n / Imagen.height()};
}

} // namespace documentos_oficina_gui_test

using namespace documentos_oficina_gui_test;
using namespace Qt::Literals::StringLiterals;

class DocumentosOficina : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        formularios = FormulariosDocumentos();
        trabajos = ImpresorasTrabajosPDF();
        abridor = AbridorDocumentos();
    }
    void TearDown() override
    {
        FormulariosDocumentos() = formularios;
        ImpresorasTrabajosPDF() = trabajos;
        AbridorDocumentos() = abridor;
    }
    QString ruta(const QString &Nombre) const { return QDir(carpeta.path()).filePath(Nombre); }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    FormulariosDocumentosRegistro formularios;
    ImpresoraTrabajoPDF trabajos;
    AbridorDocumentoEscritorio abridor;
};

// A two-page PDF is printed as two jobs of one portrait page each, on the printer the dialog
// chose; the landscape page is turned a quarter clockwise, so its top-left square comes out at
// the top right. A cancelled dialog prints nothing; a file that is not a PDF is an error.
TEST_F(DocumentosOficina, ImprimirPDFUnTrabajoPorPaginaYApaisadaGirada)
{
    const QString original = ruta(QStringLiteral("original.pdf"));
    escribirPDF(original);
    QPdfDocument leido;
    ASSERT_EQ(leido.load(original), QPdfDocument::Error::None);
    ASSERT_EQ(leido.pageCount(), 2);
    EXPECT_GT(leido.pagePointSize(1).width(), leido.pagePointSize(1).height());

    QStringList impresoras;
    ImpresorasTrabajosPDF() = [&](const QString &Impresora, int Pagina) {
        impresoras.append(Impresora);
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setOutputFileName(ruta(QStringLiteral("trabajo%1.pdf").arg(Pagina + 1)));
        return p;
    };
    FormulariosDocumentos().DialogoImpresora = [] { return std::optional<QString>(u"Laser"_s); };
    EXPECT_EQ(ImprimirPDF(original, QString()), 2);
    EXPECT_EQ(impresoras, (QStringList{u"Laser"_s, u"Laser"_s}));

    // The square's centre: 15 points into the portrait page; on the landscape page 15 points from
    // its top and left, which the quarter turn takes to the top right of the sheet.
    const QPointF esperados[] = {{15 / 595.0, 15 / 842.0}, {1 - 15 / 595.0, 15 / 842.0}};
    for (int trabajo = 1; trabajo <= 2; ++trabajo) {
        SCOPED_TRACE(trabajo);
        QPdfDocument hoja;
        ASSERT_EQ(hoja.load(ruta(QStringLiteral("trabajo%1.pdf").arg(trabajo))),
                  QPdfDocument::Error::None);
        ASSERT_EQ(hoja.pageCount(), 1);
        const QSizeF puntos = hoja.pagePointSize(0);
        EXPECT_LT(puntos.width(), puntos.height()) << "every sheet is portrait";
        const QPointF centro = centroOscuro(hoja.render(0, (puntos / 2).toSize()));
        EXPECT_NEAR(centro.x(), esperados[trabajo - 1].x(), 0.01);
        EXPECT_NEAR(centro.y(), esperados[trabajo - 1].y(), 0.01);
    }

    impresoras.clear();
    FormulariosDocumentos().DialogoImpresora = [] { return std::optional<QString>(); };
    EXPECT_EQ(ImprimirPDF(original, QString()), 0);
    EXPECT_TRUE(impresoras.isEmpty());

    // A printer the system does not know prints on the default one.
    EXPECT_EQ(ImprimirPDF(original, QStringLiteral("No existe")), 2);
    EXPECT_FALSE(impresoras.contains(u"No existe"_s));

    QFile texto(ruta(QStringLiteral("texto.pdf")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("no es un pdf");
    texto.close();
    for (const QString &archivo : {ruta(QStringLiteral("texto.pdf")), ruta(u"falta.pdf"_s)}) {
        EXPECT_THROW(ImprimirPDF(archivo, QStringLiteral("Laser")), plat::Error);
        EXPECT_THROW(delete CrearVisorPDF(archivo), plat::Error);
    }

    // The viewer shows the document's pages.
    std::unique_ptr<QWidget> visor(CrearVisorPDF(original));
    auto *vista = qobject_cast<QPdfView *>(visor.get());
    ASSERT_NE(vista, nullptr);
    ASSERT_NE(vista->document(), nullptr);
    EXPECT_EQ(vista->document()->pageCount(), 2);
}

// Only documents are opened: a program, a script or a launcher is refused whatever its name,
// and so are addresses and missing files, each with its reason.
TEST_F(DocumentosOficina, AbrirDocumentoRechazaProgramas)
{
    QStringList abiertos;
    AbridorDocumentos() = [&](const QString &Ruta) {
        abiertos.append(Ruta);
        return true;
    };
    const auto escribir = [&](const QString &Nombre, const QByteArray &Contenido, bool ejecutable) {
        QFile f(ruta(Nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenido);
        f.close();
        if (ejecutable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return ruta(Nombre);
    };
    QFile elf(QStringLiteral("/bin/true"));
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    const QByteArray programa = elf.readAll();
    const QString pdf = ruta(QStringLiteral("plano.pdf"));
    escribirPDF(pdf);

    const struct
    {
        const char *caso;
        QString ubicacion;
        bool abre;
    } casos[] = {
        {"a PDF", pdf, true},
        {"a PDF as a file address", QUrl::fromLocalFile(pdf).toString(), true},
        {"a text", escribir(u"nota.txt"_s, "hola\n", false), true},
        {"an executable named as a PDF", escribir(u"falso.pdf"_s, "%PDF-1.4\n", true), false},
        {"a program's content named as a PDF", escribir(u"binario.pdf"_s, programa, false), false},
        {"a script named as a text", escribir(u"guion.txt"_s, "#!/bin/sh\nrm -rf ~\n", false),
         false},
        {"a script by its name", escribir(u"guion.sh"_s, "echo hola\n", false), false},
        {"a launcher", escribir(u"lanzador.desktop"_s, "[Desktop Entry]\nExec=sh\n", false), false},
        {"a web address", u"https://example.com/plano.pdf"_s, false},
        {"a missing file", ruta(u"falta.pdf"_s), false},
        {"a folder", carpeta.path(), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        abiertos.clear();
        presentador->clear();
        EXPECT_EQ(AbrirDocumento(c.ubicacion), c.abre);
        EXPECT_EQ(abiertos.size(), c.abre ? 1 : 0);
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), c.abre ? 0 : 1);
    }
}

// The rich-text page: margins in centimetres or inches made dots, halves to even, less the
// printer's offsets; an empty unit keeps the rectangle.
TEST(DocumentosOficinaMargenes, RectanguloPaginaTextoEnriquecido)
{
    const QRect actual(1, 2, 3, 4);
    const struct
    {
        const char *caso;
        double izquierdo, derecho, superior, inferior;
        const char *unidad;
        MetricasImpresoraTexto impresora;
        QRect esperado; // left, top, right edge, bottom edge
    } casos[] = {
        {"2,54 cm at 600 dpi",
         2.54,
         0,
         0,
         0,
         "Centimeters",
         {600, 600, 0, 0, 4960, 7016},
         QRect(QPoint(600, 0), QPoint(4959, 7015))},
        {"inches with offsets",
         1,
         1,
         0.5,
         0.5,
         "Inches",
         {300, 300, 50, 40, 2480, 3508},
         QRect(QPoint(250, 110), QPoint(2129, 3317))},
        {"halves to even",
         2.5,
         3.5,
         0.5,
         1.5,
         "x",
         {1, 1, 0, 0, 100, 100},
         QRect(QPoint(2, 0), QPoint(95, 97))},
        {"no unit", 1, 1, 1, 1, "", {600, 600, 0, 0, 4960, 7016}, actual},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(RectanguloPaginaTextoEnriquecido(actual, c.izquierdo, c.derecho, c.superior,
                                                   c.inferior, QString::fromLatin1(c.unidad),
                                                   c.impresora),
                  c.esperado);
    }
}

// The PDF driver's settings: the values that are not empty are written under the key, and read
// back as lines in the order named.
TEST_F(DocumentosOficina, ConfiguracionDelControladorPDF)
{
    const QString anterior = plat::Registry::setStoreFile(ruta(u"registro.json"_s));
    const QString clave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Pruebas\\Programa");
    EXPECT_TRUE(SetConfigPDFCreator(
        QStringLiteral("AutoSaveDirectory=/tmp/pdf\r\nAutoSaveFilename=\r\nUseAutosave=1"), clave));
    EXPECT_EQ(GetConfigPDFCreator(QStringLiteral("UseAutosave,AutoSaveDirectory"), clave),
              QStringLiteral("UseAutosave=1\r\nAutoSaveDirectory=/tmp/pdf"));
    EXPECT_FALSE(plat::Registry::current()
                     .value(plat::RegistryRoot::CurrentUser, u"Software\\Pruebas\\Programa"_s,
                            u"AutoSaveFilename"_s)
                     .has_value());
    plat::Registry::setStoreFile(anterior);
}

// What this system does not have answers so, and writes and runs nothing: no exchange file,
// batch file or process appears in the temporary folder. A PDF document prints through QtPdf.
TEST_F(DocumentosOficina, OperacionesNoDisponiblesNoEscribenNiEjecutanNada)
{
    const QString documento = ruta(QStringLiteral("carta.doc"));
    QString datos = QStringLiteral("antes");
    const struct
    {
        const char *caso;
        std::function<bool()> llamada;
    } casos[] = {
        {"fill a Word document",
         [&] { return ReemplazarValoresDocumentoWord(documento, u"Nombre=Ana"_s); }},
        {"open a Word document", [&] { return AbrirDocumentoWord(documento, u"Nombre=Ana"_s); }},
        {"print a Word document",
         [&] { return ImprimirDocumentoExt(documento, u"L"_s, u"DOC"_s); }},
        {"check a signature", [&] { return VerificarFirmaElectronica(documento, datos); }},
        {"sign a PDF", [&] { return FirmarPDF(ruta(u"a.pdf"_s), ruta(u"b.pdf"_s)); }},
        {"text of a Word document", [&] { return !GetTextFromWordDocument(documento).isEmpty(); }},
        {"text of an RTF document", [&] { return !GetTextFromRTFDocument(documento).isEmpty(); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        presentador->clear();
        EXPECT_FALSE(c.llamada());
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos.first().contains(u"no está disponible"_s))
            << avisos.first().toStdString();
    }
    EXPECT_TRUE(datos.isEmpty());
    EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A type that is neither is nothing to print; a PDF prints through QtPdf.
    presentador->clear();
    EXPECT_FALSE(ImprimirDocumentoExt(documento, u"L"_s, u"XLS"_s));
    EXPECT_TRUE(presentador->texts().isEmpty());
    const QString pdf = ruta(QStringLiteral("informe.pdf"));
    escribirPDF(pdf);
    int paginas = 0;
    ImpresorasTrabajosPDF() = [&](const QString &, int Pagina) {
        ++paginas;
        auto p = std::make_unique<QPrinter>();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(ruta(QStringLiteral("salida%1.pdf").arg(Pagina)));
        return p;
    };
    EXPECT_TRUE(ImprimirDocumentoExt(pdf, u"Laser"_s, u"PDF"_s));
    EXPECT_EQ(paginas, 2);
}

// Remote support: the client of the program folder is started when it is there and may be run;
// otherwise its download page goes to the desktop's browser (a client that may not be run is
// never started).
TEST_F(DocumentosOficina, SoporteRemotoClienteODescarga)
{
    QTemporaryDir programa;
    ASSERT_TRUE(programa.isValid());
    Servicios().DirectorioPrograma = programa.path() + u'/';
    QStringList direcciones;
    FormulariosDocumentos().AbrirDireccionWeb = [&](const QString &Direccion) {
        direcciones.append(Direccion);
        return true;
    };
    AccesoSoporteRemotoClick();
    EXPECT_EQ(direcciones, QStringList{QString::fromUtf16(kSoporteRemotoDescarga)});
    EXPECT_TRUE(QUrl(direcciones.value(0)).scheme() == u"https"_s);

    const QString cliente =
        QDir(programa.path()).filePath(QString::fromUtf16(kSoporteRemotoPrograma));
    const QString marca = ruta(u"iniciado"_s);
    QFile guion(cliente);
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    guion.write(("#!/bin/sh\necho \"$#\" > '" + marca + "'\n").toUtf8());
    guion.close();
    direcciones.clear();
    AccesoSoporteRemotoClick();
    EXPECT_EQ(direcciones.size(), 1) << "not runnable: the download page";
    EXPECT_FALSE(QFile::exists(marca));

    guion.setPermissions(guion.permissions() | QFileDevice::ExeOwner);
    direcciones.clear();
    AccesoSoporteRemotoClick();
    EXPECT_TRUE(direcciones.isEmpty());
    QFile iniciado(marca);
    for (int espera = 0; espera < 100 && !iniciado.exists(); ++espera)
        QThread::msleep(50);
    ASSERT_TRUE(iniciado.open(QIODevice::ReadOnly)) << "the client was started";
    EXPECT_EQ(iniciado.readAll().trimmed(), QByteArray("0")) << "without arguments";
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
}
