#include "common/rutinas_xml.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rutinas_xml_test {

// An invoice with a header attribute, an attribute-only customer, lines of text children, a
// character-data note with a line break, an entity and an attribute-only lot.
const char *const kFactura = R"(<?xml version="1.0" encoding="UTF-8"?>
<Factura Numero="7" Serie="A">
  <Cliente Codigo="C1"/>
  <Lineas>
    <Linea Orden="1">
      <Articulo>TORNILLO</Articulo>
      <Cantidad Unidad="ud">5</Cantidad>
    </Linea>
    <Linea Orden="2">
      <Articulo>TUERCA &amp; ARANDELA &lt;M8&gt;</Articulo>
      <Nota><![CDATA[uno
dos <b>]]></Nota>
      <Lote Numero="L9"/>
    </Linea>
  </Lineas>
</Factura>)";

// Expected record lines written with "~" for the attribute separator, "#" for the field
// separator and "^" for the line-break separator.
QString conSeparadores(const char *texto, const QString &a, const QString &f, const QString &n)
{
    QString resultado = QString::fromUtf8(texto);
    resultado.replace(u'~', a).replace(u'#', f).replace(u'^', n);
    return resultado;
}

struct Lectura
{
    QString registros;
    QString a, f, n;
};

Lectura leer(const QString &xml, const QString &etiqueta)
{
    Lectura l;
    l.registros = GetAtributosEtiquetaXML(QString(), xml, etiqueta, l.a, l.f, l.n);
    return l;
}

} // namespace rutinas_xml_test

using namespace rutinas_xml_test;

// Each text child of a line makes a record line; attribute-only children join the current one;
// every item carries its ancestors' attributes; entities come unescaped and character data keeps
// its line break as the separator.
TEST(RutinasXML, RegistrosDeUnaFactura)
{
    const Lectura l = leer(QString::fromUtf8(kFactura), QStringLiteral("Factura.Lineas.Linea"));
    // Nothing in the document reaches 253: the three highest codes.
    EXPECT_EQ(l.a, QString(QChar(255)));
    EXPECT_EQ(l.f, QString(QChar(254)));
    EXPECT_EQ(l.n, QString(QChar(253)));
    EXPECT_EQ(l.registros,
              conSeparadores("Articulo:Orden=1~Numero=7~Serie=A~Texto=TORNILLO~#\r\n"
                             "Cantidad:Unidad=ud~Orden=1~Numero=7~Serie=A~Texto=5~#\r\n"
                             "Articulo:Orden=2~Numero=7~Serie=A~Texto=TUERCA & ARANDELA <M8>~#\r\n"
                             "Nota:Orden=2~Numero=7~Serie=A~CData=uno^dos <b>~#"
                             "Lote:Orden=2~Numero=7~Serie=A~Numero=L9~#\r\n",
                             l.a, l.f, l.n));

    // Comments, processing instructions and whitespace change nothing.
    QString comentado = QString::fromUtf8(kFactura);
    comentado.replace(QStringLiteral("<Articulo>"), QStringLiteral("<!-- a --><Articulo><?pi x?>"));
    comentado.replace(QStringLiteral("<Lote"),
                      QStringLiteral("<!-- <Lote Numero=\"X\"/> --><Lote"));
    EXPECT_EQ(leer(comentado, QStringLiteral("Factura.Lineas.Linea")).registros, l.registros);
}

// Elements at the tag path without children give one item each, all in one record line; a
// sibling whose name begins with the last part of the path is taken too; an element that is
// not there gives nothing.
TEST(RutinasXML, ElementosSoloConAtributos)
{
    struct Caso
    {
        const char *xml;
        const char *etiqueta;
        const char *esperado;
    } casos[] = {
        {"<F><L a=\"1\"/><L a=\"2\" b=\"3\"/></F>", "F.L", "a=1~#a=2~b=3~#\r\n"},
        {"<F x=\"0\"><L a=\"1\"/></F>", "F.L", "x=0~a=1~#\r\n"},
        {"<F><Linea n=\"1\"/><Lineas n=\"2\"/></F>", "F.Linea", "n=1~#n=2~#\r\n"},
        {"<F><Linea n=\"1\"/><LineasIva n=\"2\"/></F>", "F.Linea", "n=1~#Iva:n=2~#\r\n"},
        {"<F><L a=\"1\"/><L/></F>", "F.L", "a=1~#\r\n"},
        {"<F><L a=\"1\"/></F>", "F.M", ""},
        {"<F><L a=\"1\"/></F>", "G.L", ""},
        {"<F>texto</F>", "F", "Texto=texto~#\r\n"},
        {"<F>  <L/>  </F>", "F.L", ""},
        // Prefixed names as written; the declaration is an attribute like the rest.
        {"<i:F xmlns:i=\"urn:i\"><i:L>1</i:L></i:F>", "i:F.i:L", "xmlns:i=urn:i~Texto=1~#\r\n"},
    };
    for (const Caso &c : casos) {
        const Lectura l = leer(QString::fromUtf8(c.xml), QString::fromUtf8(c.etiqueta));
        EXPECT_EQ(l.registros, conSeparadores(c.esperado, l.a, l.f, l.n)) << c.xml;
    }
}

// A text of white space gives no walk line whether its blanks are written as they are or as
// character references, also when a comment splits it; a text with anything else is kept whole.
TEST(RutinasXML, TextosEnBlanco)
{
    struct Caso
    {
        const char *contenido; // of the second line
        const char *esperado;
    } casos[] = {
        {"\n", "Linea:n=0~#Linea:n=1~#\r\n"},
        {"&#10;", "Linea:n=0~#Linea:n=1~#\r\n"},
        {"&#32;", "Linea:n=0~#Linea:n=1~#\r\n"},
        {" &#9;&#13;&#10;\t", "Linea:n=0~#Linea:n=1~#\r\n"},
        {"&#32;<!-- nota -->&#10; ", "Linea:n=0~#Linea:n=1~#\r\n"},
        {"&#32;x&#10;", "Linea:n=0~#\r\nLinea:n=1~Texto= x^~#\r\n"},
        {"&#32;<!-- nota -->x", "Linea:n=0~#\r\nLinea:n=1~Texto= x~#\r\n"},
    };
    for (const Caso &c : casos) {
        const QString xml = QStringLiteral("<Factura><Lineas><Linea n=\"0\"/><Linea n=\"1\">") +
                            QString::fromUtf8(c.contenido) +
                            QStringLiteral("</Linea></Lineas></Factura>");
        const Lectura l = leer(xml, QStringLiteral("Factura.Lineas"));
        EXPECT_EQ(l.registros, conSeparadores(c.esperado, l.a, l.f, l.n)) << c.contenido;
    }
}

// A text or attribute value holding line breaks (CR LF, a lone LF or CR, from the source or
// from character references) keeps its record line whole, even when a line of it spells the
// tag path; GetValorAtributoXML gives the breaks back as CR LF.
TEST(RutinasXML, SaltosDeLineaEnTextosYAtributos)
{
    const QString xml = QStringLiteral("<Pedido><Linea Ref=\"A\">primera\nsegunda&#13;&#10;"
                                       "tercera&#13;cuarta</Linea><Linea Ref=\"B\" "
                                       "Nota=\"x&#10;y\">Pedido.Linea\nfalsa</Linea></Pedido>");
    const Lectura l = leer(xml, QStringLiteral("Pedido.Linea"));
    EXPECT_EQ(l.registros, conSeparadores("Ref=A~Texto=primera^segunda^tercera^cuarta~#"
                                          "Ref=B~Nota=x^y~Texto=Pedido.Linea^falsa~#\r\n",
                                          l.a, l.f, l.n));
    EXPECT_EQ(GetValorAtributoXML(QString(), xml, QStringLiteral("Pedido.Linea"),
                                  QStringLiteral("Texto"), QString(), QString(), 0),
              QStringLiteral("primera\r\nsegunda\r\ntercera\r\ncuarta"));
    EXPECT_EQ(GetValorAtributoXML(QString(), xml, QStringLiteral("Pedido.Linea"),
                                  QStringLiteral("Texto"), QStringLiteral("X"), QString(), 1),
              QString());

    // The same inside items below the tag path, picked by a match.
    const QString anidado = QStringLiteral("<P><L n=\"1\"><Obs>a\nb</Obs></L></P>");
    EXPECT_EQ(GetValorAtributoXML(QString(), anidado, QStringLiteral("P.L"),
                                  QStringLiteral("Texto"), QStringLiteral("Obs"),
                                  QStringLiteral("n=1"), 0),
              QStringLiteral("a\r\nb"));
}

// Separators never equal a character that an entity or a reference brings into the document.
TEST(RutinasXML, SeparadoresLibres)
{
    const Lectura l =
        leer(QStringLiteral("<r><e a=\"&#255;\">&#254;x&#xFD;</e></r>"), QStringLiteral("r.e"));
    EXPECT_EQ(l.a, QString(QChar(252)));
    EXPECT_EQ(l.f, QString(QChar(251)));
    EXPECT_EQ(l.n, QString(QChar(250)));
    EXPECT_EQ(l.registros, QStringLiteral("a=ÿ") + l.a + QStringLiteral("Texto=þxý") + l.a + l.f +
                               QStringLiteral("\r\n"));

    // With every code from 255 down to 32 taken, the private use area serves.
    QString todos;
    for (char16_t c = 0x21; c <= 0xFF; ++c)
        todos += QChar(c);
    const Lectura lleno =
        leer(QStringLiteral("<r><e><![CDATA[") + todos + QStringLiteral("]]></e></r>"),
             QStringLiteral("r.e"));
    EXPECT_EQ(lleno.a, QString(QChar(0xE000)));
    EXPECT_EQ(lleno.f, QString(QChar(0xE001)));
    EXPECT_EQ(lleno.n, QString(QChar(0xE002)));
}

// One value picked by the matching arguments.
TEST(RutinasXML, GetValorAtributoXML)
{
    const QString xml = QString::fromUtf8(kFactura);
    const QString ruta = QStringLiteral("Factura.Lineas.Linea");
    struct Caso
    {
        const char *atributo;
        const char *matchCampo;
        const char *matchAtributo;
        int matchRegistro;
        const char *esperado;
    } casos[] = {
        // Without MatchCampo: the first item of the first record; its first pair carries the
        // sub-path, so "Orden" is not found there, while later pairs are.
        {"Orden", "", "", 0, ""},
        {"numero", "", "", 0, "7"},
        {"TEXTO", "", "", 0, "TORNILLO"},
        // With MatchCampo.
        {"CData", "Nota", "Orden=2", 0, "uno\r\ndos <b>"},
        {"Texto", "Articulo", "", 3, "TUERCA & ARANDELA <M8>"},
        {"Texto", "Articulo", "Orden=2", 0, "TUERCA & ARANDELA <M8>"},
        {"Unidad", "Cantidad", "Texto=5", 0, "ud"},
        {"Numero", "Lote", "Numero=L9", 0, "7"}, // the first pair of the name: the header's
        {"Texto", "Articulo", "", 0, ""},        // nothing to match on
        {"Texto", "Cantidad", "Orden=9", 0, ""},
        {"Texto", "Articulo", "", 9, ""},
        {"Texto", "Cantidad", "Orden=1|Unidad=ud", 0, "5"},
        {"Texto", "Cantidad", "Orden=1|Unidad=kg", 0, ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(GetValorAtributoXML(QString(), xml, ruta, QString::fromUtf8(c.atributo),
                                      QString::fromUtf8(c.matchCampo),
                                      QString::fromUtf8(c.matchAtributo), c.matchRegistro),
                  QString::fromUtf8(c.esperado))
            << c.atributo << " " << c.matchCampo << " " << c.matchAtributo << " "
            << c.matchRegistro;
    }
    EXPECT_EQ(GetValorAtributoXML(QString(), xml, QStringLiteral("Factura.Nada"),
                                  QStringLiteral("Texto"), QString(), QString(), 0),
              QString());
    EXPECT_TRUE(ContieneTodosLosValores(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(ContieneTodosLosValores(QStringLiteral("abc"), QStringLiteral("a|c")));
    EXPECT_FALSE(ContieneTodosLosValores(QStringLiteral("abc"), QStringLiteral("a|C")));
}

// Documents that are not well formed, and files that cannot be read, raise ErrorXML with a
// Spanish message; a file's declared encoding is honoured.
TEST(RutinasXML, DocumentosNoValidosYArchivos)
{
    for (const char *xml : {"", "texto", "<a>", "<a><b></a>", "<a x=1/>", "<a></a><b/>",
                            "<a>&noexiste;</a>", "<a x=\"1\" x=\"2\"/>", "<a><![CDATA[x</a>"}) {
        QString a, f, n;
        try {
            GetAtributosEtiquetaXML(QString(), QString::fromUtf8(xml), QStringLiteral("a"), a, f,
                                    n);
            ADD_FAILURE() << "aceptado: " << xml;
        } catch (const ErrorXML &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("El documento XML no está bien "
                                                              "formado")))
                << e.what();
        }
        EXPECT_THROW(GetValorAtributoXML(QString(), QString::fromUtf8(xml), QStringLiteral("a"),
                                         QStringLiteral("x"), QString(), QString(), 0),
                     ErrorXML)
            << xml;
    }
    // Nesting deeper than any real document.
    const QString profundo = QString(QStringLiteral("<a>")).repeated(300) +
                             QString(QStringLiteral("</a>")).repeated(300);
    QString a, f, n;
    EXPECT_THROW(GetAtributosEtiquetaXML(QString(), profundo, QStringLiteral("a"), a, f, n),
                 ErrorXML);

    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("doc.xml"));
    EXPECT_THROW(GetAtributosEtiquetaXML(ruta, QString(), QStringLiteral("a"), a, f, n), ErrorXML);
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a><b c=\"Cami\xF3n\">"
                  "A\xF1o\r\nnuevo</b></a>");
    archivo.close();
    // The file is read, the text argument ignored.
    EXPECT_EQ(GetValorAtributoXML(ruta, QStringLiteral("<x/>"), QStringLiteral("a.b"),
                                  QStringLiteral("Texto"), QString(), QString(), 0),
              QStringLiteral("Año\r\nnuevo"));
    EXPECT_EQ(GetValorAtributoXML(ruta, QString(), QStringLiteral("a.b"), QStringLiteral("c"),
                                  QString(), QString(), 0),
              QStringLiteral("Camión"));
}

TEST(RutinasXML, GetXMLNameSpace)
{
    const QString texto =
        QStringLiteral("<Invoice xmlns=\"urn:def\" xmlns:cbc=\"urn:cbc\"\n"
                       "  xmlns:cac=\"urn:cac\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">");
    struct Caso
    {
        const char *uri;
        const char *prefijo;
    } casos[] = {
        {"urn:cbc", "cbc"}, {"urn:cac", "cac"}, {"http://www.w3.org/2000/09/xmldsig#", "ds"},
        {"urn:def", ""}, // the default namespace has no prefix
        {"urn:otro", ""},   {"urn:cb", ""},     {"", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(GetXMLNameSpace(texto, QString::fromUtf8(c.uri)), QString::fromUtf8(c.prefijo))
            << c.uri;
    }
    EXPECT_EQ(GetXMLNameSpace(QStringLiteral("<a xmlns:p='urn:p'/>"), QStringLiteral("urn:p")),
              QString()); // single quotes are not read
}
