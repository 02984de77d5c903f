// The chat page of answers written against it: markers left open, nested, inside attributes,
// code, links and tables, and in numbers past what a page can hold. The page's tree must be the
// one its markup says (a browser would build no other), the program's markup must stand only
// where a marker stood in the text, and the rest of the answer must stay text.
#include "estructura_html_test_support.h"
#include "render_chat_ia.h"
#include "texto_chat_ia.h"

#include "net/http_test_server.h"

#include "testing/test_certificates.h"

#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using estructura_html::Nodo;
using testsupport::HttpTestServer;

namespace render_chat_ia_hostil_test {

// A renderer whose geocoding service is a closed port of this machine: an address fails at
// once and nothing reaches outside.
TRenderChatIA Renderizador()
{
    AjustesMapasChat ajustes;
    ajustes.UrlGeocodificacion = QStringLiteral("https://127.0.0.1:1");
    TRenderChatIA render(ajustes);
    render.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
    return render;
}

// The page's tree; a failure when a browser would build another one.
Nodo Arbol(const QString &Html)
{
    QString error;
    Nodo raiz = estructura_html::Leer(Html, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return raiz;
}

// Whether every element is one that md4c writes for Markdown or one of the program's own, with
// the attributes each has and the program's fixed values: nothing of the answer became an
// element or an attribute of its own.
void SoloMarcadoPropio(const Nodo &Raiz)
{
    static const QRegularExpression idSql(QStringLiteral("^ai-sql-[0-9]+$"));
    const auto permitidos = [](const QString &Nombre) -> QStringList {
        static const QHash<QString, QStringList> atributos = {
            {QStringLiteral("a"),
             {QStringLiteral("href"), QStringLiteral("title"), QStringLiteral("target"),
              QStringLiteral("rel")}},
            {QStringLiteral("img"),
             {QStringLiteral("src"), QStringLiteral("alt"), QStringLiteral("title")}},
            {QStringLiteral("button"),
             {QStringLiteral("type"), QStringLiteral("class"), QStringLiteral("data-target"),
              QStringLiteral("style"), QStringLiteral("onclick")}},
            {QStringLiteral("div"), {QStringLiteral("style"), QStringLiteral("class")}},
            {QStringLiteral("pre"), {QStringLiteral("id"), QStringLiteral("style")}},
            {QStringLiteral("iframe"),
             {QStringLiteral("title"), QStringLiteral("loading"), QStringLiteral("src")}},
            {QStringLiteral("code"), {QStringLiteral("class")}},
            {QStringLiteral("th"), {QStringLiteral("align")}},
            {QStringLiteral("td"), {QStringLiteral("align")}},
            {QStringLiteral("ol"), {QStringLiteral("start")}},
        };
        return atributos.value(Nombre);
    };
    static const QStringList elementos = {
        QStringLiteral("p"),      QStringLiteral("em"),    QStringLiteral("strong"),
        QStringLiteral("code"),   QStringLiteral("pre"),   QStringLiteral("a"),
        QStringLiteral("img"),    QStringLiteral("br"),    QStringLiteral("hr"),
        QStringLiteral("h1"),     QStringLiteral("h3"),    QStringLiteral("h4"),
        QStringLiteral("h5"),     QStringLiteral("h6"),    QStringLiteral("ul"),
        QStringLiteral("ol"),     QStringLiteral("li"),    QStringLiteral("blockquote"),
        QStringLiteral("table"),  QStringLiteral("thead"), QStringLiteral("tbody"),
        QStringLiteral("tr"),     QStringLiteral("th"),    QStringLiteral("td"),
        QStringLiteral("button"), QStringLiteral("div"),   QStringLiteral("iframe")};
    QList<const Nodo *> todos;
    estructura_html::Elementos(Raiz, todos);
    for (const Nodo *e : todos) {
        SCOPED_TRACE(e->Nombre.toStdString());
        EXPECT_TRUE(elementos.contains(e->Nombre));
        for (const auto &[nombre, valor] : e->Atributos)
            EXPECT_TRUE(permitidos(e->Nombre).contains(nombre)) << nombre.toStdString();
        if (e->Nombre == QLatin1String("button")) {
            EXPECT_EQ(e->Atributo(QStringLiteral("class")), QStringLiteral("ai-sql-toggle"));
            EXPECT_TRUE(idSql.match(e->Atributo(QStringLiteral("data-target"))).hasMatch());
            EXPECT_EQ(e->Atributo(QStringLiteral("onclick")),
                      QStringLiteral("window.BreltoERPGeneciagScripts.toggleSql(this);"));
        }
        const QString id = e->Atributo(QStringLiteral("id"));
        const QString clase = e->Atributo(QStringLiteral("class"));
        EXPECT_TRUE(id.isEmpty() || idSql.match(id).hasMatch()) << id.toStdString();
        EXPECT_TRUE(e->Nombre != QLatin1String("iframe") ||
                    e->Atributo(QStringLiteral("src"))
                        .startsWith(QLatin1String(
                            "https://www.openstreetmap.org/export/embed.html?bbox=")));
        EXPECT_TRUE(e->Nombre != QLatin1String("div") || clase.isEmpty() ||
                    clase == QLatin1String("ai-map"))
            << clase.toStdString();
    }
}

// The first element of that name under a node, depth first.
const Nodo *Primero(const Nodo &Raiz, const QString &Nombre)
{
    QList<const Nodo *> todos;
    estructura_html::Elementos(Raiz, todos);
    for (const Nodo *e : todos) {
        if (e->Nombre == Nombre)
            return e;
    }
    return nullptr;
}

} // namespace render_chat_ia_hostil_test

using namespace render_chat_ia_hostil_test;

// Each answer as its page: the tree the page's markup gives (a map: "div(iframe a)", a SQL
// button: "button div(pre)"), the program's markup only where a marker stood, the answer's own
// text as text; and the same page whether the marker steps run one after the other or in one
// pass.
TEST(RenderChatIAHostil, MarkersWhereverTheAnswerPutsThem)
{
    const QString mapa = QStringLiteral("div(iframe a)");
    const QString sql = QStringLiteral("button div(pre)");
    const QString nul(QChar(0));
    const struct
    {
        const char *nombre;
        QString md;
        QString esqueleto;
        QString texto; // the page's text, when it is checked
    } casos[] = {
        {"SQL markers never closed",
         QStringLiteral("Antes [[SQLTOGGLE|ai-sql-1|[[SQLTOGGLE|ai-sql-1|[[SQLTOGGLE|ai-sql-1| y"),
         QStringLiteral("p"),
         QStringLiteral(
             "Antes [[SQLTOGGLE|ai-sql-1|[[SQLTOGGLE|ai-sql-1|[[SQLTOGGLE|ai-sql-1| y\n")},
        {"block SQL markers never closed",
         QStringLiteral("[[SQLTOGGLEBLOCK|ai-sql-1|SELECT [[SQLTOGGLEBLOCK|ai-sql-2|"),
         QStringLiteral("p"),
         QStringLiteral("[[SQLTOGGLEBLOCK|ai-sql-1|SELECT [[SQLTOGGLEBLOCK|ai-sql-2|\n")},
        {"map markers never closed", QStringLiteral("[[MAP|[[MAP|[[MAP|1|2|x"), QStringLiteral("p"),
         QStringLiteral("[[MAP|[[MAP|[[MAP|1|2|x\n")},
        {"address markers never closed", QStringLiteral("[[MAPADDRESS|[[MAPADDRESS|Sol"),
         QStringLiteral("p"), QStringLiteral("[[MAPADDRESS|[[MAPADDRESS|Sol\n")},
        {"closed by one bracket", QStringLiteral("[[MAP|1|2|x] y]"), QStringLiteral("p"),
         QStringLiteral("[[MAP|1|2|x] y]\n")},
        {"a SQL marker inside a map marker: the inner one is the marker",
         QStringLiteral("[[MAP|1|2|[[SQLTOGGLE|ai-sql-1|x]]]]"),
         QStringLiteral("p(button) div(pre) p"), QStringLiteral("[[MAP|1|2|Mostrar SQLx]]\n")},
        {"a map marker inside another", QStringLiteral("[[MAP|1|2|[[MAP|3|4|y]]]]"),
         QStringLiteral("p ") + mapa + QStringLiteral(" p"),
         QStringLiteral("[[MAP|1|2|Abrir en OpenStreetMap]]\n")},
        {"in an image's alt text", QStringLiteral("![[[MAP|1|2|x]]](https://a.example/i.png)"),
         QStringLiteral("p(img)"), QString()},
        {"in an image's title",
         QStringLiteral("![i](https://a.example/i.png \"[[SQLTOGGLE|ai-sql-1|x]]\")"),
         QStringLiteral("p(img)"), QString()},
        {"in a link's title", QStringLiteral("[t](https://a.example \"[[MAP|1|2|x]]\")"),
         QStringLiteral("p(a)"), QStringLiteral("t\n")},
        {"a link's whole text", QStringLiteral("[[[MAP|1|2|x]]](https://a.example)"), mapa,
         QString()},
        {"inside a link's text", QStringLiteral("[ver [[MAP|1|2|x]] aquí](https://a.example)"),
         QStringLiteral("p(a) ") + mapa + QStringLiteral(" p(a)"), QString()},
        {"a SQL button inside a link's text",
         QStringLiteral("[ver [[SQLTOGGLE|ai-sql-1|x]]](https://a.example)"),
         QStringLiteral("p(a) ") + sql, QString()},
        {"a code span", QStringLiteral("`[[MAP|1|2|x]]`"), mapa, QString()},
        {"a code span inside a paragraph", QStringLiteral("a `[[SQLTOGGLE|ai-sql-1|x]]` b"),
         QStringLiteral("p(code(button)) div(pre) p"), QString()},
        {"a code block", QStringLiteral("```\r\n[[MAP|1|2|x]]\r\n```"),
         QStringLiteral("pre(code(") + mapa + QStringLiteral("))"), QString()},
        {"never closed in a code block", QStringLiteral("```\r\n[[SQLTOGGLE|ai-sql-1|\r\n```"),
         QStringLiteral("pre(code)"), QStringLiteral("[[SQLTOGGLE|ai-sql-1|\n\n")},
        {"inside emphasis", QStringLiteral("a *b [[MAP|1|2|x]] c* d"),
         QStringLiteral("p(em) ") + mapa + QStringLiteral(" p(em)"), QString()},
        {"all the strong text", QStringLiteral("**[[SQLTOGGLE|ai-sql-1|x]]**"), sql, QString()},
        {"across a tag: no marker", QStringLiteral("[[MAP|1|2|*x*]]"), QStringLiteral("p(em)"),
         QStringLiteral("[[MAP|1|2|x]]\n")},
        {"a table's cell", QStringLiteral("| a |\r\n|---|\r\n| [[MAP\\|1\\|2\\|x]] |"),
         QStringLiteral("table(thead(tr(th)) tbody(tr(td(") + mapa + QStringLiteral("))))"),
         QString()},
        {"a list item", QStringLiteral("- [[MAP|1|2|x]]"),
         QStringLiteral("ul(li(") + mapa + QStringLiteral("))"), QString()},
        {"a loose list item", QStringLiteral("- a\r\n\r\n  [[MAP|1|2|x]]"),
         QStringLiteral("ul(li(p ") + mapa + QStringLiteral("))"), QString()},
        {"a heading", QStringLiteral("## [[MAP|1|2|x]]"),
         QStringLiteral("h3(") + mapa + QStringLiteral(")"), QString()},
        {"a quote", QStringLiteral("> [[MAP|1|2|x]]"),
         QStringLiteral("blockquote(") + mapa + QStringLiteral(")"), QString()},
        {"two in a sentence", QStringLiteral("a [[MAP|1|2|x]] b [[SQLTOGGLE|ai-sql-1|y]] c"),
         QStringLiteral("p ") + mapa + QStringLiteral(" p(button) div(pre) p"), QString()},
        {"the program's dataset line",
         QStringLiteral("<b>Id dataset: @3</b> [[SQLTOGGLE|ai-sql-3|select%201]]"),
         QStringLiteral("p(strong button) div(pre)"), QString()},
        {"only blanks between a SQL panel and a map",
         QStringLiteral("a [[SQLTOGGLE|ai-sql-1|x]]  [[MAP|1|2|x]] b"),
         QStringLiteral("p(button) div(pre) ") + mapa + QStringLiteral(" p"), QString()},
        {"only blanks between a SQL panel and a map whose statement runs over a line",
         QStringLiteral("l\r\n[[SQLTOGGLE|ai-sql-1|\r\n") + nul +
             QStringLiteral("2|xx]]  [[MAP|1|2|x]]1quq"),
         QStringLiteral("p(button) div(pre) ") + mapa + QStringLiteral(" p"), QString()},
        {"a map out of range inside a sentence", QStringLiteral("a [[MAP|91|2|x]] b"),
         QStringLiteral("p"), QStringLiteral("a  b\n")},
        {"a map out of range alone", QStringLiteral("[[MAP|91|2|x]]"), QString(), QString()},
        {"NUL characters",
         QStringLiteral("a") + nul + QStringLiteral("b [[MAP|1|2|x") + nul +
             QStringLiteral("]]\r\n\r\n[[MAP|") + nul + QStringLiteral("|2|y]]"),
         QStringLiteral("p ") + mapa, QString()},
        {"a NUL encoded in a statement", QStringLiteral("[[SQLTOGGLE|ai-sql-1|SELECT%00x]]"), sql,
         QStringLiteral("Mostrar SQLSELECT\uFFFDx\n")},
        {"markup in a map's label", QStringLiteral("[[MAP|1|2|<b onclick=\"x\">]]"), mapa,
         QString()},
        {"markup in a statement",
         QStringLiteral("[[SQLTOGGLE|ai-sql-1|%3Cscript%3Ealert(1)%3C%2Fscript%3E]]"), sql,
         QStringLiteral("Mostrar SQL<script>alert(1)</script>\n")},
        {"an id that is not the program's",
         QStringLiteral("[[SQLTOGGLE|x\" onclick=\"y|z]] [[SQLTOGGLE|ai-sql-1 |z]]"),
         QStringLiteral("p"),
         QStringLiteral("[[SQLTOGGLE|x\" onclick=\"y|z]] [[SQLTOGGLE|ai-sql-1 |z]]\n")},
    };
    TRenderChatIA render = Renderizador();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString pagina = render.MarkdownToPage(caso.md);
        SCOPED_TRACE(pagina.toStdString());
        const Nodo raiz = Arbol(pagina);
        EXPECT_EQ(estructura_html::Esqueleto(raiz), caso.esqueleto);
        SoloMarcadoPropio(raiz);
        if (!caso.texto.isNull()) {
            EXPECT_EQ(estructura_html::Texto(raiz).remove(u'\r'), caso.texto);
        }
        EXPECT_FALSE(pagina.contains(QChar(0)));
        TRenderChatIA pasos = Renderizador();
        const QString html = TRenderChatIA::MarkdownToHtml(caso.md);
        EXPECT_EQ(pagina, pasos.ApplyTemplate(pasos.RenderMaps(pasos.ResolveMapAddresses(
                                                  TRenderChatIA::RenderSqlToggles(html))),
                                              true));
    }
}

// A marker in an attribute stays the attribute's text, as written.
TEST(RenderChatIAHostil, AttributesKeepTheirMarkersAsText)
{
    TRenderChatIA render = Renderizador();
    const Nodo raiz = Arbol(render.MarkdownToPage(
        QStringLiteral("![[[MAP|1|2|x]]](https://a.example/i.png \"[[SQLTOGGLE|ai-sql-1|y]]\") "
                       "[t](https://a.example \"[[MAP|3|4|&quot;z&quot;]]\")")));
    const Nodo *imagen = Primero(raiz, QStringLiteral("img"));
    const Nodo *enlace = Primero(raiz, QStringLiteral("a"));
    ASSERT_TRUE(imagen && enlace);
    EXPECT_EQ(imagen->Atributo(QStringLiteral("alt")), QStringLiteral("[[MAP|1|2|x]]"));
    EXPECT_EQ(imagen->Atributo(QStringLiteral("title")),
              QStringLiteral("[[SQLTOGGLE|ai-sql-1|y]]"));
    EXPECT_EQ(enlace->Atributo(QStringLiteral("title")), QStringLiteral("[[MAP|3|4|\"z\"]]"));
}

// A marker in a question is the question's text; the answer's markers are rendered.
TEST(RenderChatIAHostil, MarkersInAQuestionAreText)
{
    TRenderChatIA render = Renderizador();
    const QString md = QStringLiteral(
        "\r\n\r\n---\r\n### <div class=\"ai-question\" data-question-id=\"question-1\">"
        "[[MAP|1|2|x]] [[SQLTOGGLE|ai-sql-1|y]]</div>\r\n\r\n[[MAP|3|4|z]]");
    const QString pagina = render.MarkdownToPage(md);
    const Nodo raiz = Arbol(pagina);
    EXPECT_EQ(estructura_html::Esqueleto(raiz), QStringLiteral("hr h3(div button) div(iframe a)"));
    EXPECT_TRUE(pagina.contains(
        QStringLiteral("data-question-id=\"question-1\">[[MAP|1|2|x]] [[SQLTOGGLE|ai-sql-1|y]]"
                       "</div>")));
    TRenderChatIA pasos = Renderizador();
    EXPECT_EQ(pagina, pasos.RenderMaps(pasos.ResolveMapAddresses(
                          TRenderChatIA::RenderSqlToggles(TRenderChatIA::MarkdownToHtml(md)))));
}

// A NUL typed in a question reaches the page as md4c writes one of an answer: the replacement
// character, never the NUL itself.
TEST(RenderChatIAHostil, ANulInAQuestionIsNotInThePage)
{
    TRenderChatIA render = Renderizador();
    const QString md =
        QStringLiteral("---\r\n### <div class=\"ai-question\" data-question-id=\"question-1\">a") +
        QChar(0) + QStringLiteral("b</div>\r\n\r\nc") + QChar(0);
    const QString pagina = render.MarkdownToPage(md);
    EXPECT_FALSE(pagina.contains(QChar(0)));
    EXPECT_TRUE(pagina.contains(QStringLiteral("data-question-id=\"question-1\">a\uFFFDb</div>")))
        << pagina.toStdString();
    EXPECT_EQ(estructura_html::Esqueleto(Arbol(pagina)), QStringLiteral("hr h3(div button) p"));
}

// What a page takes has a limit: 50 maps and 1,000 SQL buttons; the markers past them stay
// text. A coordinate or a statement of a megabyte is read no further than it needs.
TEST(RenderChatIAHostil, LimitsOfAPage)
{
    TRenderChatIA render = Renderizador();
    QString mapas;
    for (int i = 0; i < 60; ++i)
        mapas += QStringLiteral("[[MAP|1|2|n%1]] ").arg(i);
    const Nodo conMapas = Arbol(render.MarkdownToPage(mapas));
    QList<const Nodo *> elementos;
    estructura_html::Elementos(conMapas, elementos);
    EXPECT_EQ(std::count_if(elementos.begin(), elementos.end(),
                            [](const Nodo *e) { return e->Nombre == QLatin1String("iframe"); }),
              50);
    EXPECT_TRUE(estructura_html::Texto(conMapas).contains(
        QStringLiteral("[[MAP|1|2|n50]] [[MAP|1|2|n51]]")));

    QString botones;
    for (int i = 0; i < 1001; ++i)
        botones += QStringLiteral("[[SQLTOGGLE|ai-sql-%1|x]]\r\n\r\n").arg(i);
    const QString conBotones = render.MarkdownToPage(botones);
    EXPECT_EQ(conBotones.count(QStringLiteral("<button ")), 1000);
    EXPECT_TRUE(conBotones.endsWith(QStringLiteral("<p>[[SQLTOGGLE|ai-sql-1000|x]]</p>\n")));

    // A statement past 64 KB is shown as written, not formatted.
    const QString larga = QStringLiteral("select  a from t ") + QString(70000, u'x');
    const Nodo sentencia = Arbol(render.MarkdownToPage(
        QStringLiteral("[[SQLTOGGLE|ai-sql-1|") +
        QString::fromLatin1(QUrl::toPercentEncoding(larga)) + QStringLiteral("]]")));
    const Nodo *panel = Primero(sentencia, QStringLiteral("pre"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(estructura_html::Texto(*panel), larga);

    // A coordinate of a megabyte is none: the map vanishes.
    const QString unos(1024 * 1024, u'1');
    EXPECT_EQ(render.MarkdownToPage(QStringLiteral("[[MAP|") + unos + QStringLiteral("|2|x]]")),
              QStringLiteral("\n"));
    QString resultado = QStringLiteral("previo");
    EXPECT_FALSE(texto_chat_ia::NormalizeCoordinate(QString(33, u'0') + QStringLiteral("1"), 90,
                                                    -90, resultado));
    EXPECT_TRUE(resultado.isEmpty());
}

// A line's block quotes and list items nest 32 deep at most: past them the marks are text.
TEST(RenderChatIAHostil, NestingOfALine)
{
    TRenderChatIA render = Renderizador();
    const struct
    {
        const char *nombre;
        QString md;
        const char *elemento;
    } casos[] = {
        {"quotes", QString(100, u'>') + QStringLiteral(" [[MAP|1|2|x]]"), "blockquote"},
        {"quotes with blanks", QStringLiteral("> ").repeated(100) + QStringLiteral("x"),
         "blockquote"},
        {"list items", QStringLiteral("- ").repeated(100) + QStringLiteral("x"), "li"},
        {"numbered items", QStringLiteral("1. ").repeated(100) + QStringLiteral("x"), "li"},
        {"mixed", QStringLiteral("> - 2) * + ").repeated(40) + QStringLiteral("x"), "li"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString pagina = render.MarkdownToPage(caso.md);
        const Nodo raiz = Arbol(pagina);
        // Each mark opens one element, a list item two (the list and the item).
        EXPECT_LE(estructura_html::Profundidad(raiz), 2 * 32 + 3) << pagina.toStdString();
        EXPECT_GE(estructura_html::Profundidad(raiz), 32) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QLatin1String(caso.elemento)));
    }
    // Up to 32, everything nests as Markdown says.
    const Nodo treinta = Arbol(render.MarkdownToPage(QString(32, u'>') + QStringLiteral(" x")));
    EXPECT_EQ(estructura_html::Profundidad(treinta), 33);
    EXPECT_EQ(estructura_html::Texto(treinta).trimmed(), QStringLiteral("x"));
}

// Answers of a megabyte of open markers come out as the text they are.
TEST(RenderChatIAHostil, AMegabyteOfOpenMarkersIsText)
{
    TRenderChatIA render = Renderizador();
    for (const QString &unidad : {QStringLiteral("[[SQLTOGGLE|ai-sql-1|"), QStringLiteral("[[MAP|"),
                                  QStringLiteral("[[MAPADDRESS|"), QStringLiteral("[[MAP|1|2|")}) {
        SCOPED_TRACE(unidad.toStdString());
        const QString md = unidad.repeated(1024 * 1024 / unidad.size());
        const Nodo raiz = Arbol(render.MarkdownToPage(md));
        EXPECT_EQ(estructura_html::Esqueleto(raiz), QStringLiteral("p"));
        EXPECT_EQ(estructura_html::Texto(raiz), md + u'\n');
    }
}

// The geocoding service is asked for 10 new addresses a page at most, and never for an address
// longer than any address.
class GeocodificacionHostil : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        certificados = std::make_unique<testsupport::TestCertificates>();
    }
    static void TearDownTestSuite() { certificados.reset(); }

    void SetUp() override
    {
        if (!certificados->ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados->error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados->serverConfiguration());
        servidor->handler = [](const HttpTestServer::Request &) {
            return std::optional(HttpTestServer::json(R"([{"lat":"40.4","lon":"-3.7"}])"));
        };
    }

    static inline std::unique_ptr<testsupport::TestCertificates> certificados;
    std::unique_ptr<HttpTestServer> servidor;
};

TEST_F(GeocodificacionHostil, AFewAddressesAPage)
{
    AjustesMapasChat ajustes;
    ajustes.UrlGeocodificacion = servidor->url(QStringLiteral("/")).toString();
    ajustes.CaFile = certificados->authority();
    TRenderChatIA render(ajustes);
    render.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
    QString md;
    for (int i = 0; i < 14; ++i)
        md += QStringLiteral("[[MAPADDRESS|Calle %1]]\r\n\r\n").arg(i);
    md += QStringLiteral("[[MAPADDRESS|") + QString(600, u'a') + QStringLiteral("]]");

    EXPECT_EQ(render.MarkdownToPage(md).count(QStringLiteral("<iframe")), 10);
    EXPECT_EQ(servidor->requests.size(), 10);
    // The next page finds the ten placed, and asks for the other four.
    EXPECT_EQ(render.MarkdownToPage(md).count(QStringLiteral("<iframe")), 14);
    EXPECT_EQ(servidor->requests.size(), 14);
    QString latitud;
    QString longitud;
    EXPECT_FALSE(render.GeocodeAddress(QString(513, u'a'), latitud, longitud));
    EXPECT_EQ(servidor->requests.size(), 14);
}
