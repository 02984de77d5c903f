// Office documents: PDF files printed page by page and viewed through QtPdf, documents opened on
// the desktop (never a program), rich-text page margins, the PDF driver's settings, Word
// documents filled by their XML, LibreOffice's conversions and PDF signatures through pdfsig.
#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "services/documentos_oficina.h"
#include "services/documentos_oficina_zip.h"
#include "services/documentos_registro.h"
#include "services/geneinic.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "registry/registry.h"

#include "data/xlsx_test_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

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
    static QByteArray leerTodo(const QString &Ruta)
    {
        QFile f(Ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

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

// "Print to file", from the printer dialog or named by the caller ("PDF:" and the file): the
// document is written whole to that file, as it stands (both pages, the landscape one still
// landscape), and no printer gets a job. A target that cannot be written, or no file named,
// leaves an older file there as it was and tells the user why.
TEST_F(DocumentosOficina, ImprimirPDFAArchivo)
{
    const QString original = ruta(QStringLiteral("original.pdf"));
    escribirPDF(original);
    int trabajos = 0;
    ImpresorasTrabajosPDF() = [&](const QString &, int) {
        ++trabajos;
        return std::unique_ptr<QPrinter>();
    };
    QDir(carpeta.path()).mkdir(u"salida"_s);
    const QString elegido = ruta(u"salida/elegido.pdf"_s);
    const QString anterior = ruta(u"salida/anterior.pdf"_s);
    const QByteArray viejo = "%PDF-1.4 un archivo anterior";
    QFile viejoArchivo(anterior);
    ASSERT_TRUE(viejoArchivo.open(QIODevice::WriteOnly));
    viejoArchivo.write(viejo);
    viejoArchivo.close();
    const struct
    {
        const char *caso;
        QString dialogo; // what the dialog answers when no printer is named
        QString impresora;
        QString archivo; // the file that must hold the document, if any
        int paginas;
    } casos[] = {
        {"desde el diálogo", u"PDF:"_s + elegido, QString(), elegido, 2},
        {"nombrado", QString(), u"PDF:"_s + anterior, anterior, 2},
        {"carpeta que no existe", QString(), u"PDF:"_s + ruta(u"no/existe.pdf"_s), QString(), 0},
        {"sin archivo", u"PDF: "_s, QString(), QString(), 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(elegido);
        presentador->clear();
        FormulariosDocumentos().DialogoImpresora = [&] {
            return std::optional<QString>(c.dialogo);
        };
        EXPECT_EQ(ImprimirPDF(original, c.impresora), c.paginas);
        EXPECT_EQ(trabajos, 0);
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        if (c.archivo.isEmpty()) {
            ASSERT_EQ(avisos.size(), 1);
            EXPECT_TRUE(avisos[0].contains(u"original.pdf"_s)) << avisos[0].toStdString();
            EXPECT_FALSE(QFile::exists(elegido));
            continue;
        }
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
        EXPECT_EQ(leerTodo(c.archivo), leerTodo(original));
        QPdfDocument escrito;
        ASSERT_EQ(escrito.load(c.archivo), QPdfDocument::Error::None);
        ASSERT_EQ(escrito.pageCount(), 2);
        EXPECT_GT(escrito.pagePointSize(1).width(), escrito.pagePointSize(1).height());
    }
    // Nothing but the files asked for, and no partial file beside them.
    EXPECT_EQ(QDir(ruta(u"salida"_s)).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"anterior.pdf"_s}));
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

namespace documentos_oficina_gui_test {

constexpr const char *kEspacioW =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A Word package whose body is Cuerpo (the XML inside w:body).
QByteArray paqueteWord(const QString &Cuerpo)
{
    const QByteArray documento =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ") +
        kEspacioW + "><w:body>" + Cuerpo.toUtf8() + "</w:body></w:document>";
    return paquete_zip::EscribirPaquete({
        {u"[Content_Types].xml"_s,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats."
         "org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
         "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document."
         "main+xml\"/></Types>"},
        {u"_rels/.rels"_s,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
         "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http:"
         "//schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {u"word/document.xml"_s, documento},
    });
}

QString parrafo(const QString &Runs)
{
    return u"<w:p>"_s + Runs + u"</w:p>"_s;
}
QString run(const QString &Texto)
{
    return u"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">"_s + Texto + u"</w:t></w:r>"_s;
}

void escribir(const QString &Ruta, const QByteArray &Datos)
{
    QFile f(Ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Datos);
}

// Runs a program of the machine with an argument list; its standard output.
QByteArray ejecutar(const QString &Programa, const QStringList &Argumentos, int *Codigo = nullptr)
{
    QProcess p;
    p.start(Programa, Argumentos);
    p.waitForFinished(120000);
    if (Codigo)
        *Codigo = p.exitCode();
    return p.readAllStandardOutput();
}

// PATH changed for one test, put back after it.
class GuardaPath
{
public:
    explicit GuardaPath(const QByteArray &Nuevo)
        : m_anterior(qgetenv("PATH"))
    {
        qputenv("PATH", Nuevo);
    }
    ~GuardaPath() { qputenv("PATH", m_anterior); }

private:
    QByteArray m_anterior;
};

} // namespace documentos_oficina_gui_test

// The fields of a Word package are filled by name, however Word wrote them: a simple and a
// complex merge field, a bookmark, placeholders split over runs, a row of lines repeated per
// line; a name without a value stays, and so do blank runs, the other parts and the run
// properties. The result is a sound zip package that an independent reader opens.
TEST_F(DocumentosOficina, RellenarDocumentoWordPorSuXML)
{
    const QString cuerpo =
        parrafo(u"<w:fldSimple w:instr=\" MERGEFIELD Nombre \\* MERGEFORMAT \">"_s +
                run(u"«Nombre»"_s) + u"</w:fldSimple>"_s) +
        parrafo(run(u"Importe: "_s) +
                u"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                "<w:r><w:instrText xml:space=\"preserve\"> MERGEFIELD </w:instrText></w:r>"
                "<w:r><w:instrText>Importe</w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"_s +
                run(u"«Importe»"_s) + u"<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"_s +
                run(u" €"_s)) +
        parrafo(u"<w:bookmarkStart w:id=\"0\" w:name=\"Fecha\"/>"_s + run(u"dd/mm/aaaa"_s) +
                u"<w:bookmarkEnd w:id=\"0\"/>"_s) +
        parrafo(run(u"Cliente: «Cli"_s) + run(u"ente» y {{No"_s) + run(u"ta}}."_s)) +
        parrafo(run(u"«SinValor»"_s) + run(u" "_s) + run(u"fin"_s)) + u"<w:tbl><w:tr><w:tc>"_s +
        parrafo(run(u"Texto"_s)) + u"</w:tc><w:tc>"_s + parrafo(run(u"Cantidad"_s)) +
        u"</w:tc></w:tr><w:tr><w:tc>"_s + parrafo(run(u"«Linea.Texto»"_s)) + u"</w:tc><w:tc>"_s +
        parrafo(u"<w:fldSimple w:instr=\" MERGEFIELD Cantidad \"/>"_s) +
        u"</w:tc></w:tr></w:tbl>"_s;
    const QString documento = ruta(u"oferta.docx"_s);
    escribir(documento, paqueteWord(cuerpo));
    const QString valores = u"Nombre=Ana O'Neil <ana>\r\nimporte=1.234,5\r\nFecha=01/02/2024\r\n"
                            "Cliente=Talleres Ñandú\r\nNota=Primera\r\n"
                            "Linea=Texto=Tornillo·de acero|Cantidad=12|\r\n"
                            "Linea=Texto=Tuerca|Cantidad=3|\r\n"_s;
    EXPECT_TRUE(ReemplazarValoresDocumentoWord(documento, valores));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    EXPECT_EQ(GetTextFromWordDocument(documento),
              u"Ana O'Neil <ana>\r\nImporte: 1.234,5 €\r\n01/02/2024\r\n"
              "Cliente: Talleres Ñandú y Primera.\r\n«SinValor» fin\r\nTexto\r\nCantidad\r\n"
              "Tornillo\r\nde acero\r\n12\r\nTuerca\r\n3\r\n"_s);

    QMap<QString, QByteArray> partes;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerZip(documento, partes, error)) << error.toStdString();
    EXPECT_EQ(partes.keys(),
              (QStringList{u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"word/document.xml"_s}));
    const QString xml = QString::fromUtf8(partes.value(u"word/document.xml"_s));
    EXPECT_TRUE(xml.contains(u"O'Neil &lt;ana>"_s) || xml.contains(u"O'Neil &lt;ana&gt;"_s))
        << "the value is escaped as XML";
    EXPECT_EQ(xml.count(u"<w:b/>"_s), 15) << "the filled runs keep the properties of the runs";
    EXPECT_FALSE(xml.contains(u"MERGEFIELD"_s)) << "the fields became their values";

    // Nothing to fill leaves the file as it was; a file that is no Word document is told, and
    // left as it was.
    const QByteArray antes = leerTodo(documento);
    EXPECT_TRUE(ReemplazarValoresDocumentoWord(documento, QString()));
    EXPECT_EQ(leerTodo(documento), antes);
    const QString roto = ruta(u"roto.docx"_s);
    escribir(roto, QByteArray("PK\x03\x04", 4) + "no es un paquete");
    EXPECT_FALSE(ReemplazarValoresDocumentoWord(roto, valores));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(
        avisos[0].contains(u"No se han podido rellenar los campos del documento \"roto.docx\""_s))
        << avisos[0].toStdString();
    EXPECT_EQ(leerTodo(roto), QByteArray("PK\x03\x04", 4) + "no es un paquete");
}

// Opening a Word document fills it first and opens it on the desktop, then waits for the user
// to say that it is saved and closed.
TEST_F(DocumentosOficina, AbrirDocumentoWordRellenaYAbreEnElEscritorio)
{
    const QString documento = ruta(u"carta.DOCX"_s);
    escribir(documento, paqueteWord(parrafo(run(u"Estimado «Nombre»:"_s))));
    QStringList abiertos;
    AbridorDocumentos() = [&](const QString &Ruta) {
        abiertos.append(Ruta);
        EXPECT_EQ(GetTextFromWordDocument(Ruta), u"Estimado Ana:\r\n"_s) << "filled before";
        return true;
    };
    EXPECT_TRUE(AbrirDocumentoWord(documento, u"Nombre=Ana"_s));
    EXPECT_EQ(abiertos, QStringList{documento});
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Information);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(u"pulse Aceptar"_s));

    // A desktop without a word processor: told, false.
    presentador->clear();
    AbridorDocumentos() = [](const QString &) { return false; };
    EXPECT_FALSE(AbrirDocumentoWord(documento, QString()));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Information).isEmpty());
}

// RTF text: accents written as code-page bytes and as Unicode escapes, paragraphs and tabs;
// the font table and other destinations left out.
TEST_F(DocumentosOficina, TextoDeDocumentoRTF)
{
    const QString rtf = ruta(u"nota.rtf"_s);
    escribir(rtf, "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                  "{\\*\\generator Prueba;}\\f0 Cami\\'f3n\\tab 3\\par "
                  "\\uc1 Se\\u241?or \\u8364? 5\\par}");
    EXPECT_EQ(GetTextFromRTFDocument(rtf), u"Camión\t3\r\nSeñor € 5\r\n"_s);
    EXPECT_EQ(GetTextFromWordDocument(rtf), u"Camión\t3\r\nSeñor € 5\r\n"_s);
    EXPECT_TRUE(presentador->texts().isEmpty());

    const QString texto = ruta(u"nota.txt"_s);
    escribir(texto, "sin formato");
    EXPECT_EQ(GetTextFromRTFDocument(texto), QString());
    EXPECT_EQ(GetTextFromRTFDocument(ruta(u"falta.rtf"_s)), QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 2);
}

// Documents that are not .docx go through LibreOffice: an RTF document is filled (converted to
// a Word package under its own name) and printed as a Word document through the PDF printing.
// Without LibreOffice the user is told so and nothing is printed.
TEST_F(DocumentosOficina, DocumentosDeLibreOffice)
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    const QString rtf = ruta(u"aviso.rtf"_s);
    escribir(rtf, "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Aviso para "
                  "\\'ab Cliente\\'bb, m\\'e1quina 7\\par}");
    EXPECT_TRUE(ReemplazarValoresDocumentoWord(rtf, u"Cliente=Talleres Ñandú"_s));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(leerTodo(rtf).startsWith("PK")) << "a Word package now";
    EXPECT_TRUE(GetTextFromWordDocument(rtf).contains(u"Aviso para Talleres Ñandú, máquina 7"_s))
        << GetTextFromWordDocument(rtf).toStdString();

    QStringList trabajos;
    ImpresorasTrabajosPDF() = [&](const QString &Impresora, int Pagina) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(ruta(u"hoja%1.pdf"_s.arg(Pagina)));
        trabajos.append(Impresora);
        return p;
    };
    FormulariosDocumentos().DialogoImpresora = [] { return std::optional<QString>(u"Laser"_s); };
    EXPECT_TRUE(ImprimirDocumentoExt(rtf, QString(), u"DOC"_s));
    EXPECT_EQ(trabajos, QStringList{u"Laser"_s});
    // The printed sheet is the page drawn as an image: something dark is on it.
    QPdfDocument hoja;
    ASSERT_EQ(hoja.load(ruta(u"hoja0.pdf"_s)), QPdfDocument::Error::None);
    EXPECT_GE(centroOscuro(hoja.render(0, (hoja.pagePointSize(0) / 2).toSize())).x(), 0);
    int qpdf = -1;
    ejecutar(u"qpdf"_s, {u"--check"_s, ruta(u"hoja0.pdf"_s)}, &qpdf);
    EXPECT_EQ(qpdf, 0);

    // Printed to a file: the converted document itself, its text as written.
    trabajos.clear();
    const QString archivo = ruta(u"aviso-impreso.pdf"_s);
    FormulariosDocumentos().DialogoImpresora = [&] {
        return std::optional<QString>(u"PDF:"_s + archivo);
    };
    EXPECT_TRUE(ImprimirDocumentoExt(rtf, QString(), u"DOC"_s));
    EXPECT_TRUE(trabajos.isEmpty());
    ejecutar(u"qpdf"_s, {u"--check"_s, archivo}, &qpdf);
    EXPECT_EQ(qpdf, 0);
    EXPECT_TRUE(QString::fromUtf8(ejecutar(u"pdftotext"_s, {archivo, u"-"_s}))
                    .contains(u"Aviso para Talleres Ñandú, máquina 7"_s));

    // Without LibreOffice: a clear message, nothing printed.
    presentador->clear();
    trabajos.clear();
    {
        GuardaPath sinProgramas(carpeta.path().toLocal8Bit());
        EXPECT_FALSE(ImprimirDocumentoExt(rtf, u"Laser"_s, u"DOC"_s));
    }
    EXPECT_TRUE(trabajos.isEmpty());
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(u"LibreOffice no está instalado"_s)) << avisos[0].toStdString();

    // A type that is neither is nothing to print.
    presentador->clear();
    EXPECT_FALSE(ImprimirDocumentoExt(rtf, u"L"_s, u"XLS"_s));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// A PDF the program writes is signed with a throwaway certificate of an NSS database that has a
// password (read from a file by the NSS tools, never on a command line); the signature checks
// valid; a byte changed afterwards makes it invalid; an unsigned PDF has none. A wrong password,
// or no store, signs nothing and leaves no target.
TEST_F(DocumentosOficina, FirmaElectronicaDePDF)
{
    for (const char *programa : {"certutil", "pdfsig"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty())
            GTEST_SKIP() << programa << " no está instalado";
    }
    const QString almacen = ruta(u"nssdb"_s);
    ASSERT_TRUE(QDir().mkpath(almacen));
    const QString clave = ruta(u"clave.txt"_s);
    escribir(clave, "clave de prueba 1");
    QFile::setPermissions(clave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString ruido = ruta(u"ruido"_s);
    escribir(ruido, QByteArray(64, 'x') + QUuid::createUuid().toByteArray());
    int codigo = -1;
    ejecutar(u"certutil"_s, {u"-N"_s, u"-d"_s, u"sql:"_s + almacen, u"-f"_s, clave}, &codigo);
    ASSERT_EQ(codigo, 0);
    ejecutar(u"certutil"_s,
             {u"-S"_s,
              u"-d"_s,
              u"sql:"_s + almacen,
              u"-f"_s,
              clave,
              u"-z"_s,
              ruido,
              u"-n"_s,
              u"Firma de prueba"_s,
              u"-s"_s,
              u"CN=Firma de prueba,O=Duvurov"_s,
              u"-x"_s,
              u"-t"_s,
              u"CTu,Cu,Cu"_s,
              u"-k"_s,
              u"rsa"_s,
              u"-g"_s,
              u"2048"_s,
              u"-v"_s,
              u"12"_s},
             &codigo);
    ASSERT_EQ(codigo, 0);
    const auto configurar = [&](const QString &Clave) {
        const QString ini = ruta(u"DAZEVE.INI"_s);
        escribir(ini, (u"[Firma]\r\nAlmacenCertificadosFirma="_s + almacen +
                       u"\r\nArchivoClaveAlmacenFirma="_s + Clave +
                       u"\r\nCertificadoFirmaPDF=Firma de prueba\r\n"_s)
                          .toUtf8());
        Servicios().ArchivoINI = ini;
    };
    configurar(clave);

    const QString original = ruta(u"informe.pdf"_s);
    escribirPDF(original);
    const QString firmado = ruta(u"informe firmado.pdf"_s);
    ASSERT_TRUE(FirmarPDF(original, firmado)) << presentador->texts().join(u'\n').toStdString();
    QString datos;
    EXPECT_TRUE(VerificarFirmaElectronica(firmado, datos))
        << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(datos.contains(u"Firmante: Firma de prueba\r\n"_s)) << datos.toStdString();
    EXPECT_TRUE(datos.contains(u"Firma: válida\r\n"_s)) << datos.toStdString();
    EXPECT_TRUE(datos.contains(u"Documento firmado: completo"_s)) << datos.toStdString();
    EXPECT_TRUE(presentador->texts().isEmpty());
    QPdfDocument leido;
    EXPECT_EQ(leido.load(firmado), QPdfDocument::Error::None);
    EXPECT_EQ(leido.pageCount(), 2);

    // The certificate chosen by the thumbprint of the company's settings (written with colons),
    // when the configuration names none.
    const QByteArray der = ejecutar(u"certutil"_s, {u"-L"_s, u"-d"_s, u"sql:"_s + almacen, u"-n"_s,
                                                    u"Firma de prueba"_s, u"-r"_s});
    ASSERT_FALSE(der.isEmpty());
    const QByteArray huella = QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex(':');
    escribir(ruta(u"DAZEVE.INI"_s),
             (u"[Firma]\r\nAlmacenCertificadosFirma="_s + almacen +
              u"\r\nArchivoClaveAlmacenFirma="_s + clave + u"\r\n[Configuración "_s +
              ObtenerUsuarioWindows() + u"]\r\nCertificadoFirmaElectronica="_s +
              QString::fromLatin1(huella) + u"\r\n"_s)
                 .toUtf8());
    const QString porHuella = ruta(u"por huella.pdf"_s);
    ASSERT_TRUE(FirmarPDF(original, porHuella)) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(VerificarFirmaElectronica(porHuella, datos));
    configurar(clave);

    // One byte changed inside the signed range.
    QByteArray bytes = leerTodo(firmado);
    const qsizetype posicion = bytes.indexOf("/MediaBox");
    ASSERT_GT(posicion, 0);
    bytes[posicion + 1] = 'm';
    const QString alterado = ruta(u"alterado.pdf"_s);
    escribir(alterado, bytes);
    datos = u"antes"_s;
    EXPECT_FALSE(VerificarFirmaElectronica(alterado, datos));
    EXPECT_TRUE(datos.isEmpty());
    QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0], u"La firma electrónica del documento \"alterado.pdf\" no es válida (el "
                         "documento se ha modificado después de firmarlo)."_s);

    presentador->clear();
    EXPECT_FALSE(VerificarFirmaElectronica(original, datos));
    avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(u"no está firmado"_s)) << avisos[0].toStdString();

    // A wrong password and a missing store: the reason, no target written.
    const QString otraClave = ruta(u"otra.txt"_s);
    escribir(otraClave, "otra");
    configurar(otraClave);
    const QString destino = ruta(u"nunca.pdf"_s);
    presentador->clear();
    EXPECT_FALSE(FirmarPDF(original, destino));
    configurar(clave);
    QDir(almacen).removeRecursively();
    EXPECT_FALSE(FirmarPDF(original, destino));
    EXPECT_FALSE(QFile::exists(destino));
    avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 2);
    for (const QString &aviso : avisos)
        EXPECT_TRUE(
            aviso.startsWith(u"Se ha producido un error al firmar el archivo PDF. Motivo: "_s))
            << aviso.toStdString();
    EXPECT_TRUE(avisos[0].contains(u"clave"_s)) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].contains(u"no es un almacén de certificados"_s))
        << avisos[1].toStdString();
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
