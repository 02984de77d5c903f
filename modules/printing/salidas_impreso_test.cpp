// What the engine's text and Word outputs decide on their own: the text device's layout, which
// printer queue takes raw text, which file a document item names, and the "$field$" filling of
// a Word package.
#include "printing/salidas_impreso.h"

#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "services/documentos_oficina_word.h"
#include "services/documentos_oficina_zip.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "registry/registry.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A page of 100 x 50 pixels, a font 10 pixels high with one pixel a character: a tab stop every
// 8 pixels, lines 12 apart, three lines a page.
std::vector<std::vector<TrozoTextoASCII>> Disponer(const QStringList &Textos, double Ancho = 100)
{
    DisposicionTextoASCII d(Ancho, 50, 10, 1, [](const QString &T) { return double(T.size()); });
    for (const QString &t : Textos)
        d.Escribir(t);
    return d.Paginas();
}

QString Describir(const std::vector<std::vector<TrozoTextoASCII>> &Paginas)
{
    QStringList salida;
    for (size_t p = 0; p < Paginas.size(); ++p) {
        for (const TrozoTextoASCII &t : Paginas[p])
            salida.append(u"%1:%2,%3:%4"_s.arg(p + 1).arg(t.X).arg(t.Y).arg(t.Texto));
    }
    return salida.join(u" | "_s);
}

} // namespace

TEST(SalidasImpreso, DisposicionDelDispositivoDeTexto)
{
    struct Caso
    {
        QStringList textos;
        double ancho;
        const char *esperado;
    };
    const std::vector<Caso> casos = {
        // A line feed: the next line 2 pixels below the font; an empty line is the font's height.
        {{u"abc\r\ndef"_s}, 100, "1:0,0:abc | 1:0,12:def"},
        {{u"a\n\nb"_s}, 100, "1:0,0:a | 1:0,22:b"},
        // Three lines fit: the fourth would begin below 50 - 2 x 12.
        {{u"1\n2\n3\n4"_s}, 100, "1:0,0:1 | 1:0,12:2 | 1:0,24:3 | 2:0,0:4"},
        // A form feed starts a page; a carriage return moves nothing.
        {{u"a\fb"_s}, 100, "1:0,0:a | 2:0,0:b"},
        {{u"ab\rc"_s}, 100, "1:0,0:ab | 1:2,0:c"},
        // Without a form feed the next text goes on where the last one stopped.
        {{u"uno\n"_s, u"dos"_s}, 100, "1:0,0:uno | 1:0,12:dos"},
        {{u"uno\f"_s, u"dos"_s}, 100, "1:0,0:uno | 2:0,0:dos"},
        {{u"uno"_s, u"dos"_s}, 100, "1:0,0:uno | 1:3,0:dos"},
        // Tabs stop every eight average widths; one that passes the page starts a line.
        {{u"a\tb"_s}, 100, "1:0,0:a | 1:8,0:b"},
        {{u"abcdefgh\tb"_s}, 100, "1:0,0:abcdefgh | 1:16,0:b"},
        {{u"abcdefghi\tb"_s}, 10, "1:0,0:abcdefghi | 1:0,12:b"},
        // A piece wider than the rest of the line is cut where it fits.
        {{u"abcdefghijklmno"_s}, 10, "1:0,0:abcdefghij | 1:0,12:klmno"},
        {{u"abcdefgh\tijklm"_s}, 10, "1:0,0:abcdefgh | 1:0,12:ijklm"},
        // Nothing written, no page.
        {{u"\r\n\f"_s}, 100, ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Describir(Disponer(c.textos, c.ancho)), QString::fromUtf8(c.esperado))
            << c.textos.join(u'+').toStdString();
}

TEST(SalidasImpreso, ColasDeTextoDeCUPS)
{
    EXPECT_TRUE(EsColaTextoCUPS(u"Local Raw Printer"_s));
    EXPECT_TRUE(EsColaTextoCUPS(u" local raw  printer "_s));
    EXPECT_TRUE(EsColaTextoCUPS(u"Raw Queue"_s));
    EXPECT_FALSE(EsColaTextoCUPS(QString()));
    EXPECT_FALSE(EsColaTextoCUPS(u"Generic PCL Laser Printer"_s));
    EXPECT_FALSE(EsColaTextoCUPS(u"Epson LX-350, Raw Printer driver 1.0"_s));
}

// An item names a file of the documents folder; a name taken from a record is only a name.
TEST(SalidasImpreso, DocumentoDeUnElemento)
{
    const QMap<QString, QString> fila = {{u"Plano"_s, u"4711"_s},
                                         {u"Ruta"_s, u"../../etc/passwd"_s},
                                         {u"Carpeta"_s, u"sub/plano"_s},
                                         {u"Puntos"_s, u".."_s},
                                         {u"Vacio"_s, QString()}};
    const auto valor = [&](const QString &Campo) -> std::optional<QString> {
        if (!fila.contains(Campo))
            return std::nullopt;
        return fila.value(Campo);
    };
    const QString carpeta = u"/srv/documentos"_s;
    struct Caso
    {
        QString elemento;
        std::optional<QString> esperado;
        bool conMotivo;
    };
    const std::vector<Caso> casos = {
        {u"carta.docx"_s, u"/srv/documentos/carta.docx"_s, false},
        {u"modelos\\carta.docx"_s, u"/srv/documentos/modelos/carta.docx"_s, false},
        {u"/opt/plantillas/carta.docx"_s, u"/opt/plantillas/carta.docx"_s, false},
        {u"Camp=Plano.docx"_s, u"/srv/documentos/4711.docx"_s, false},
        {u"\\\\servidor\\planos\\P-Camp=Plano.docx"_s, u"/srv/documentos/P-4711.docx"_s, false},
        {u"Camp=Ruta.docx"_s, std::nullopt, true},
        {u"Camp=Carpeta.docx"_s, std::nullopt, true},
        {u"Camp=Puntos.docx"_s, std::nullopt, true},
        {u"Camp=Vacio.docx"_s, std::nullopt, true},
        {u"Camp=NoHay.docx"_s, std::nullopt, false},
    };
    for (const Caso &c : casos) {
        QString motivo;
        EXPECT_EQ(DocumentoDeElemento(c.elemento, carpeta, valor, motivo), c.esperado)
            << c.elemento.toStdString();
        EXPECT_EQ(!motivo.isEmpty(), c.conMotivo) << c.elemento.toStdString();
    }
    QString motivo;
    DocumentoDeElemento(u"Camp=Ruta.docx"_s, carpeta, valor, motivo);
    EXPECT_TRUE(motivo.contains(u"../../etc/passwd.docx"_s)) << motivo.toStdString();
    EXPECT_TRUE(motivo.contains(u"carpeta de documentos"_s)) << motivo.toStdString();
}

namespace {

QByteArray PaqueteWord(const QString &Cuerpo)
{
    const QByteArray documento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        Cuerpo.toUtf8() + "</w:body></w:document>";
    return paquete_zip::EscribirPaquete({{u"word/document.xml"_s, documento}});
}

QString Documento(const QByteArray &Docx)
{
    for (const paquete_zip::Entrada &e : paquete_zip::LeerPaquete(Docx)) {
        if (e.Nombre == u"word/document.xml"_s)
            return QString::fromUtf8(e.Datos);
    }
    return QString();
}

} // namespace

// "$field$" placeholders, split over runs or not, are filled once; a line feed in a value ends
// the paragraph; other "$" texts and names without a value stay.
TEST(SalidasImpreso, MarcadoresDolarDeUnDocumentoWord)
{
    const QString negrita = u"<w:rPr><w:b/></w:rPr>"_s;
    const QString cuerpo =
        u"<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r>"_s + negrita +
        u"<w:t>Orden $Numero</w:t></w:r><w:r><w:t>Orden$ de $cliente$.</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Notas: $Notas$ fin</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Precio $5 y $6; $SinValor$; «Numero»</w:t></w:r></w:p>"_s;
    const documentos_word::ValoresCampos valores = {
        {u"NumeroOrden"_s, u"OF-0007"_s},
        {u"Cliente"_s, u"Talleres $NumeroOrden$ & <Ñandú>"_s},
        {u"Notas"_s, u"primera\nsegunda"_s},
        {u"Numero"_s, u"no se usa"_s}};
    const QByteArray docx = documentos_word::RellenarDocxDolares(PaqueteWord(cuerpo), valores);
    EXPECT_EQ(documentos_word::TextoDocx(docx),
              u"Orden OF-0007 de Talleres $NumeroOrden$ & <Ñandú>.\r\nNotas: primera\r\n"
              "segunda fin\r\nPrecio $5 y $6; $SinValor$; «Numero»\r\n"_s);
    const QString xml = Documento(docx);
    // The line break made a paragraph of its own, with the same properties, and no line break.
    EXPECT_EQ(xml.count(u"<w:p>"_s) + xml.count(u"<w:p "_s), 4) << xml.toStdString();
    EXPECT_FALSE(xml.contains(u"<w:br"_s)) << xml.toStdString();
    EXPECT_FALSE(xml.contains(u"duvurov"_s)) << xml.toStdString();
    EXPECT_EQ(xml.count(u"<w:b/>"_s), 1) << "the filled run keeps its properties";

    // Not a Word package: the reason.
    EXPECT_THROW(documentos_word::RellenarDocxDolares(QByteArray("PK\x03\x04roto", 8), valores),
                 plat::Error);
    EXPECT_THROW(documentos_word::RellenarDocxDolares(
                     paquete_zip::EscribirPaquete({{u"otro.xml"_s, "<a/>"}}), valores),
                 plat::Error);
}

// A paragraph break inside a run keeps the rest of that run and the runs after it in the new
// paragraph, with the paragraph's and the run's properties.
TEST(SalidasImpreso, SaltoDeParrafoConservaPropiedades)
{
    const QString cuerpo = u"<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:i/>"
                           "</w:rPr><w:t>A $X$ B</w:t></w:r><w:r><w:t> C</w:t></w:r></w:p>"_s;
    const QByteArray docx =
        documentos_word::RellenarDocxDolares(PaqueteWord(cuerpo), {{u"X"_s, u"1\n2\n3"_s}});
    EXPECT_EQ(documentos_word::TextoDocx(docx), u"A 1\r\n2\r\n3 B C\r\n"_s);
    const QString xml = Documento(docx);
    EXPECT_EQ(xml.count(u"<w:jc w:val=\"right\"/>"_s), 3) << xml.toStdString();
    EXPECT_EQ(xml.count(u"<w:i/>"_s), 3) << xml.toStdString();
}

// The documents folder is a key of DAZEVE.INI's "Configuración"; "documentos" when it is
// missing or empty.
TEST(SalidasImpreso, CarpetaDeDocumentosDeLaConfiguracion)
{
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter guion;
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(carpeta.path()));
    plat::ScopedRegistryStore registro(carpeta.path());
    const auto leer = [&](const QByteArray &Ini) {
        QFile ini(carpeta.filePath(u"DAZEVE.INI"_s));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(Ini);
        ini.close();
        EXPECT_TRUE(LeerParametrosAplicacion(u"AnularModalidadCoat=NO"_s, {}));
        return Servicios().CarpetaDocumentosImpresos;
    };
    EXPECT_EQ(leer("[Configuraci\xF3n]\r\nCarpetaDocumentosImpresos=/srv/planos\r\n"),
              u"/srv/planos"_s);
    EXPECT_EQ(leer("[Configuraci\xF3n]\r\nCarpetaDocumentosImpresos=\r\n"), u"documentos"_s);
    EXPECT_EQ(leer("[Configuraci\xF3n]\r\n"), u"documentos"_s);
    QDir::setCurrent(anterior);
}
