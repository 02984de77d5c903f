/*
 * Pins the exact output of the chat page renderer and of the text routines under it, mostly by
 * comparing whole strings or fragments of HTML. The tests climb in layers: plain text functions,
 * then Markdown to HTML, then SQL buttons and maps, then the template and the token page. Small
 * helpers build conversations and markers in the form the renderer reads, so a change of that form
 * has to be made in them too. The geocoding tests share a fixture that runs a local TLS server,
 * whose status and body each test sets before asking and whose recorded requests show when the
 * cache was used. Most tables run one loop over named cases, and the trace names the one that
 * failed.
 */
#include "render_chat_ia.h"
#include "texto_chat_ia.h"

#include "net/http_test_server.h"

#include "testing/test_certificates.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpTestServer;

namespace render_chat_ia_test {

// A conversation as the chat window writes it: for each exchange a blank line, the separator,
// the question heading, a blank line and the answer.
QString Intercambio(int Numero, const QString &Pregunta, const QString &Respuesta)
{
    // The blank line before "---" matters: in Markdown a "---" right under text underlines it as a
    // heading instead of standing as a separator. The question goes in unescaped, so a test can
    // pass markup and see what the renderer makes of it.
    return QStringLiteral("\r\n\r\n---\r\n### <div class=\"ai-question\" data-question-id=\"") +
           QStringLiteral("question-") + QString::number(Numero) + QStringLiteral("\">") +
           Pregunta + QStringLiteral("</div>\r\n\r\n") + Respuesta;
}

// Builds a SQL marker with its statement percent-encoded, so that a "|", a "]]" or a line break in
// the SQL cannot be taken for part of the marker: "SELECT 1" goes in as "SELECT%201". The id goes
// in as given, which lets a test pass a bad one.
QString Marcador(const QString &Id, const QString &Sentencia)
{
    // Percent-encoding yields ASCII alone, so reading the bytes as Latin-1 loses nothing, even for
    // a statement with accents.
    return QStringLiteral("[[SQLTOGGLE|") + Id + QLatin1Char('|') +
           QString::fromLatin1(QUrl::toPercentEncoding(Sentencia)) + QStringLiteral("]]");
}

// Every address of a link, an image or a frame of the HTML.
QStringList Direcciones(const QString &Html)
{
    // Matches double-quoted values only; an unquoted "src=x" is not found here, which is why the
    // hostile cases look for that form separately. The static expression is compiled once.
    static const QRegularExpression atributo(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    // Addresses are collected as they stand in the HTML, entities included, so an expected "&" has
    // to be written "&amp;".
    QStringList direcciones;
    for (auto it = atributo.globalMatch(Html); it.hasNext();)
        direcciones.append(it.next().captured(1));
    return direcciones;
}

// Builds the server's reply. The content type says JSON whatever the body holds, so a body that is
// not JSON has to be refused for what it contains and not for its header.
HttpTestServer::Reply Respuesta(int Estado, const QByteArray &Cuerpo)
{
    HttpTestServer::Reply reply;
    reply.status = Estado;
    reply.reason = Estado == 200 ? "OK" : "Error";
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = Cuerpo;
    return reply;
}

// A stand-in of the geocoding service over TLS with the tests' own authority; each test says
// what it answers.
class Geocodificacion : public ::testing::Test
{
protected:
    // The certificates are made once for the whole suite and shared by its tests, since they do
    // not change from one test to the next.
    static void SetUpTestSuite()
    {
        certificados = std::make_unique<testsupport::TestCertificates>();
    }
    // Frees the certificates after the suite's last test; being static, the pointer would
    // otherwise hold them until the program ends.
    static void TearDownTestSuite() { certificados.reset(); }

    // Each test gets a server of its own, so its list of requests starts empty. When the
    // certificates could not be made, the skip returns from here and the test body does not run,
    // so the null server is not touched.
    void SetUp() override
    {
        if (!certificados->ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados->error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados->serverConfiguration());
        // The handler reads the fixture's status and body when a request arrives, not when it is
        // set. A test can therefore change the answer between two requests by assigning those
        // fields.
        servidor->handler = [this](const HttpTestServer::Request &) {
            return std::optional(Respuesta(estado, cuerpo));
        };
    }

    // Settings that point at the running server, so call it only after SetUp has made one. The
    // authority file is what lets the client accept the server's certificate; without it the
    // system's authorities would be used and the connection refused.
    AjustesMapasChat ajustes() const
    {
        AjustesMapasChat a;
        a.UrlGeocodificacion = servidor->url(QStringLiteral("/")).toString();
        a.UrlMapas = QStringLiteral("https://mapas.example");
        a.CaFile = certificados->authority();
        return a;
    }

    static inline std::unique_ptr<testsupport::TestCertificates> certificados;
    // Made anew in SetUp and destroyed with the fixture object, which gtest creates once per test.
    std::unique_ptr<HttpTestServer> servidor;
    int estado = 200;
    // Seven decimals on purpose: the renderer keeps six, so 40.4167754 becomes 40.416775, and
    // -3.7037902 becomes -3.703790, written -3.70379 without its final zero.
    QByteArray cuerpo = R"([{"place_id":1,"lat":"40.4167754","lon":"-3.7037902"}])";
};

} // namespace render_chat_ia_test
using render_chat_ia_test::Direcciones;
using render_chat_ia_test::Geocodificacion;
using render_chat_ia_test::Intercambio;
using render_chat_ia_test::Marcador;
using render_chat_ia_test::Respuesta;

// ---- The text routines ----

TEST(TextoChatIA, CompactAndFormatSql)
{
    using texto_chat_ia::CompactSQL;
    using texto_chat_ia::FormatSQL;
    // Both functions are fed the same raw input, so each row shows two results of one statement:
    // on a single line, and broken into clauses.
    const struct
    {
        const char *nombre;
        // The statement as it may arrive, with "ins" tags, tabs, line breaks and comments still in
        // it.
        QString entrada;
        QString compacta;
        // Clauses start a line, while ON, AND and OR go on lines of their own indented by two
        // blanks, also within parentheses. The keywords that start these lines come out in
        // capitals: "from" becomes "FROM", but the leading "select" keeps its case. Words inside
        // quotes or comments break nothing.
        QString formateada;
    } casos[] = {
        {"one-line join on four lines",
         QStringLiteral("select p.codigo, c.nombre from pedidos p inner join clientes c on "
                        "p.cliente = c.codigo"),
         QStringLiteral("select p.codigo, c.nombre from pedidos p inner join clientes c on "
                        "p.cliente = c.codigo"),
         QStringLiteral("select p.codigo, c.nombre\r\nFROM pedidos p\r\nINNER JOIN clientes c"
                        "\r\n  ON p.cliente = c.codigo")},
        {"ins tags, blanks and every clause",
         QStringLiteral("  <INS class=\"x\">SELECT</ins>\tarticulo,\r\n SUM(cantidad)  FROM "
                        "movimto m LEFT  JOIN articulo a ON a.codigo=m.articulo JOIN almacen "
                        "b ON 1=1 WHERE fecha > 0 AND (tipo = 1 or tipo = 2) GROUP BY articulo "
                        "HAVING SUM(cantidad) > 0 ORDER  BY 2 "),
         QStringLiteral("SELECT articulo, SUM(cantidad) FROM movimto m LEFT JOIN articulo a ON "
                        "a.codigo=m.articulo JOIN almacen b ON 1=1 WHERE fecha > 0 AND (tipo = "
                        "1 or tipo = 2) GROUP BY articulo HAVING SUM(cantidad) > 0 ORDER BY 2"),
         QStringLiteral("SELECT articulo, SUM(cantidad)\r\nFROM movimto m\r\nLEFT JOIN "
                        "articulo a\r\n  ON a.codigo=m.articulo\r\nJOIN almacen b\r\n  ON 1=1"
                        "\r\nWHERE fecha > 0\r\n  AND (tipo = 1\r\n  OR tipo = 2)\r\nGROUP BY "
                        "articulo\r\nHAVING SUM(cantidad) > 0\r\nORDER BY 2")},
        {"quoted text keeps its blanks and words",
         QStringLiteral("SELECT [mi  campo], \"Otro  Nombre\" FROM t WHERE n = 'pan  and "
                        "vino' AND m = 'it''s  from' OR x = 1"),
         QStringLiteral("SELECT [mi  campo], \"Otro  Nombre\" FROM t WHERE n = 'pan  and vino' "
                        "AND m = 'it''s  from' OR x = 1"),
         QStringLiteral("SELECT [mi  campo], \"Otro  Nombre\"\r\nFROM t\r\nWHERE n = 'pan  and "
                        "vino'\r\n  AND m = 'it''s  from'\r\n  OR x = 1")},
        {"a line comment does not swallow the rest",
         QStringLiteral("SELECT a -- la columna a */ x\r\nFROM t /* from  where */ WHERE b = 1"),
         QStringLiteral("SELECT a /* la columna a * / x */ FROM t /* from  where */ WHERE b = 1"),
         QStringLiteral("SELECT a /* la columna a * / x */\r\nFROM t /* from  where */\r\nWHERE "
                        "b = 1")},
        {"an unclosed quote runs to the end", QStringLiteral("SELECT 'abierta   from"),
         QStringLiteral("SELECT 'abierta   from"), QStringLiteral("SELECT 'abierta   from")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Compares the one-line form, where the keywords keep the case they were written in.
        EXPECT_EQ(CompactSQL(caso.entrada), caso.compacta);
        // FormatSQL gets the original input and not the compacted one, so it has to drop tags and
        // extra blanks by itself.
        EXPECT_EQ(FormatSQL(caso.entrada), caso.formateada);
    }
}

// Line breaks of three kinds become one kind, and escaping and unescaping undo each other by
// exactly one level.
TEST(TextoChatIA, LineBreaksAndHtmlEscaping)
{
    // A CR LF pair is one break, a lone CR or LF is one too. So the final "d\r\r\n" holds two
    // breaks, a lone CR and then a pair, and gives two CR LF.
    EXPECT_EQ(texto_chat_ia::NormalizeLineBreaks(QStringLiteral("a\rb\nc\r\nd\r\r\n")),
              QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n"));
    const QString crudo = QStringLiteral("<a href=\"x\">'&amp;' ñ</a>");
    // The "&amp;" already in the raw text is escaped again to "&amp;amp;", since the input is
    // taken as plain text and not as HTML. The accented letter stays as it is.
    const QString escapado =
        QStringLiteral("&lt;a href=&quot;x&quot;&gt;&#39;&amp;amp;&#39; ñ&lt;/a&gt;");
    EXPECT_EQ(texto_chat_ia::HtmlEscape(crudo), escapado);
    EXPECT_EQ(texto_chat_ia::HtmlUnescape(escapado), crudo);
    // An entity outside the escaped set, or one without its semicolon, is left as written.
    EXPECT_EQ(texto_chat_ia::HtmlUnescape(QStringLiteral("&nbsp;&amp")),
              QStringLiteral("&nbsp;&amp"));
}

// A coordinate is plain decimal text with a point or a comma, blanks around it allowed, and comes
// out with a point, at most six decimals and no needless zeros or plus sign. Exponents, "nan",
// units and a second separator are refused, though a general number parser might take some of
// them.
TEST(TextoChatIA, NormalizeCoordinate)
{
    const struct
    {
        const char *texto;
        // The limit in both directions: the loop passes it as the maximum and its negative as the
        // minimum. The limits themselves are valid, as the rows with 90, -90 and -180 show.
        double maximo;
        bool valida;
        // Range is judged before rounding: 90.0000001 is refused although six decimals would make
        // it 90. In turn, -0.0000001 rounds to zero and loses its sign, giving "0" and not "-0".
        const char *resultado;
    } casos[] = {
        {"40,5", 90, true, "40.5"},
        {" -3,7 ", 180, true, "-3.7"},
        {"+2.50", 90, true, "2.5"},
        {"90", 90, true, "90"},
        {"-90", 90, true, "-90"},
        {"-180", 180, true, "-180"},
        {"40.12345678", 90, true, "40.123457"},
        {".5", 90, true, "0.5"},
        {"-0.0000001", 90, true, "0"},
        {"91", 90, false, ""},
        {"90.0000001", 90, false, ""},
        {"180.5", 180, false, ""},
        {"", 90, false, ""},
        {"abc", 90, false, ""},
        {"1,234,5", 90, false, ""},
        {"1e1", 90, false, ""},
        {"nan", 90, false, ""},
        {"40.5 N", 90, false, ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.texto);
        // Starts with a text so that the empty result expected of an invalid coordinate proves the
        // function cleared it, and not that it left it alone.
        QString resultado = QStringLiteral("previo");
        EXPECT_EQ(texto_chat_ia::NormalizeCoordinate(QString::fromUtf8(caso.texto), caso.maximo,
                                                     -caso.maximo, resultado),
                  caso.valida);
        EXPECT_EQ(resultado, QString::fromUtf8(caso.resultado));
    }
}

// ---- Markdown and the question headings ----

// The program's headings become the question element with the question escaped once and a
// delete button; only the last one is marked last; the answers are Markdown.
TEST(RenderChatIA, QuestionHeadingsReachThePageEscaped)
{
    // The ids are 1 and 7 with nothing between, so the page must take each id from its heading and
    // not count the questions. The first question also holds every character that escaping
    // changes, and a ready-made entity.
    const QString md =
        Intercambio(
            1, QStringLiteral("<script>alert(\"x\")</script> & 'y' &amp;"),
            QStringLiteral("Respuesta **uno**\r\n\r\n| A | B |\r\n|---|---|\r\n| 1 | 2 |")) +
        Intercambio(7, QStringLiteral("línea uno\r\nlínea dos"), QStringLiteral("Dos"));
    const QString html = TRenderChatIA::MarkdownToHtml(md);

    // The "&amp;" typed in the question shows up as "&amp;amp;", which a browser displays as the
    // user typed it. The delete button carries the same id as the element before it in
    // data-target.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<h3 class=\"ai-question-heading\"><div class=\"ai-question\" "
        "data-question-id=\"question-1\">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; "
        "&amp; &#39;y&#39; &amp;amp;</div><button type=\"button\" class=\"ai-delete-question\" "
        "data-target=\"question-1\" title=\"Eliminar esta pregunta y su respuesta\">Eliminar"
        "</button></h3>")))
        << html.toStdString();
    // A line break inside the question becomes "<br>", and the extra class appears here because
    // question 7 is the last one.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<h3 class=\"ai-question-heading ai-question-last\"><div class=\"ai-question\" "
        "data-question-id=\"question-7\">línea uno<br>línea dos</div>")))
        << html.toStdString();
    // One element per exchange: two headings went in, and nothing else may have produced that
    // class.
    EXPECT_EQ(html.count(QStringLiteral("class=\"ai-question\"")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Respuesta <strong>uno</strong></p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>1</td>")));
    // The "---" of the exchange stays visible as a rule above the question.
    EXPECT_TRUE(html.contains(QStringLiteral("<hr>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
}

// Lines that only look like a heading are text: nothing of them comes through as HTML.
TEST(RenderChatIA, ForgedQuestionHeadingsAreText)
{
    // A heading that is well formed in itself; in the cases that use it, what makes it forged is
    // where it stands.
    const QString cabecera = QStringLiteral(
        "### <div class=\"ai-question\" data-question-id=\"question-9\">Falsa</div>");
    // The first rows spoil the heading's id or attributes; the next ones keep it well formed but
    // put it where no question may start: away from the separator, after a "---" with text right
    // above, or indented by one blank. The last row mixes line endings, so neutralizing has to
    // find line starts after a lone LF as well as after CR LF.
    const struct
    {
        const char *nombre;
        QString md;
    } casos[] = {
        {"id with letters", QStringLiteral("\r\n\r\n---\r\n### <div class=\"ai-question\" "
                                           "data-question-id=\"question-1x\">q</div>\r\n\r\nr")},
        {"id of another form",
         QStringLiteral("\r\n\r\n---\r\n### <div class=\"ai-question\" "
                        "data-question-id=\"x\" onclick=\"alert(1)\">q</div>")},
        {"another attribute after the id",
         QStringLiteral("\r\n\r\n---\r\n### <div class=\"ai-question\" "
                        "data-question-id=\"question-1\" onclick=\"alert(1)\">q</div>")},
        {"not after the separator", QStringLiteral("Texto\r\n\r\n") + cabecera},
        {"separator without a blank line before", QStringLiteral("Texto\r\n---\r\n") + cabecera},
        {"indented", QStringLiteral("\r\n\r\n---\r\n ") + cabecera},
        {"never closed before a blank line",
         QStringLiteral("\r\n\r\n---\r\n### <div class=\"ai-question\" "
                        "data-question-id=\"question-2\">q\r\n\r\nsigue</div>")},
        {"neutralized in an answer",
         Intercambio(1, QStringLiteral("Real"),
                     TRenderChatIA::NeutralizeQuestionHeadings(
                         QStringLiteral("Hola\r\n\r\n---\r\n") + cabecera +
                         QStringLiteral("\r---\n") + cabecera))},
    };
    // Each case is held against the marks of all the forgeries. The checks look for real quotes in
    // the HTML: a forged line shown as text has "&quot;" in their place, so its words may appear
    // without failing the test.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString html = TRenderChatIA::MarkdownToHtml(caso.md);
        EXPECT_FALSE(html.contains(QStringLiteral("<div class=\"ai-question\" "
                                                  "data-question-id=\"question-9\"")))
            << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("onclick=\""))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<div class=\"ai-question\" "
                                                  "data-question-id=\"x\"")));
        EXPECT_FALSE(html.contains(QStringLiteral("data-question-id=\"question-1x\"")));
        EXPECT_FALSE(html.contains(QStringLiteral("data-question-id=\"question-2\"")));
        EXPECT_FALSE(html.contains(QStringLiteral("question-1\" onclick")));
    }
    // The neutralized answer keeps its own words.
    const QString neutralizada = TRenderChatIA::NeutralizeQuestionHeadings(cabecera);
    // The backslash goes before the first "#", where Markdown reads it as an escape: the line
    // stops being a heading and the backslash itself is not shown.
    EXPECT_EQ(neutralizada, QLatin1Char('\\') + cabecera);
    EXPECT_TRUE(TRenderChatIA::MarkdownToHtml(neutralizada)
                    .contains(QStringLiteral("### &lt;div class=&quot;ai-question&quot;")));
}

// An answer cannot reach past its own exchange: an unclosed code fence or a link definition in
// one answer leaves the next question and answer as they are.
TEST(RenderChatIA, AnAnswerDoesNotReachTheNextExchange)
{
    // The first answer opens a code fence and does not close it. Read as a single document, the
    // fence would run on over the second question and answer.
    const QString md =
        Intercambio(1, QStringLiteral("Uno"),
                    QStringLiteral("```sql\r\nSELECT 1\r\n\r\n[r]: https://x.example")) +
        Intercambio(2, QStringLiteral("Dos"), QStringLiteral("Ver [enlace][r]."));
    const QString html = TRenderChatIA::MarkdownToHtml(md);
    // The code block is closed before the separator of the second exchange, whose heading is still
    // recognised and counts as the last.
    EXPECT_TRUE(html.contains(QStringLiteral("</code></pre>\n<hr>\n<h3 class=\"ai-question-heading "
                                             "ai-question-last\"><div class=\"ai-question\" "
                                             "data-question-id=\"question-2\">Dos</div>")))
        << html.toStdString();
    // The reference finds no definition within its own exchange, so Markdown leaves the brackets
    // as text.
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Ver [enlace][r].</p>"))) << html.toStdString();
}

// Raw HTML of an answer is text; no link or image keeps an address of a scheme that runs or
// reads something.
TEST(RenderChatIA, HostileMarkdownIsHarmless)
{
    // Several rows spell the same scheme in other ways: mixed case, "&#106;" or "&#x6A;" for the
    // "j", "&colon;" for the colon. Markdown decodes entities in an address, so the scheme has to
    // be judged on the decoded text.
    const char *casos[] = {
        "<script>alert(1)</script>",
        "<img src=x onerror=alert(1)>",
        "Texto <b onmouseover=alert(1)>negrita</b>",
        "[a](javascript:alert(1))",
        "[a](JaVaScRiPt:alert(1) \"titulo\")",
        "[a](&#106;avascript:alert(1))",
        "[a](&#x6A;avascript&colon;alert(1))",
        "[a](<javascript:alert(1)>)",
        "<javascript:alert(1)>",
        "[a][r]\n\n[r]: javascript:alert(1)",
        "![i](javascript:alert(1))",
        "[a](vbscript:msgbox)",
        "[a](data:text/html;base64,PHNjcmlwdD4=)",
        "[a](file:///etc/passwd)",
        "[![i](x.png)](javascript:alert(1))",
    };
    for (const char *caso : casos) {
        SCOPED_TRACE(caso);
        const QString html = TRenderChatIA::MarkdownToHtml(
            Intercambio(1, QStringLiteral("P"), QString::fromUtf8(caso)));
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        // Looks for the raw, unquoted form of the answer; an image the renderer writes has its
        // address in quotes and does not match.
        EXPECT_FALSE(html.contains(QStringLiteral("<img src=x"), Qt::CaseInsensitive));
        EXPECT_FALSE(html.contains(QStringLiteral("<b "), Qt::CaseInsensitive));
        for (const QString &direccion : Direcciones(html)) {
            // An address with a colon must start with http or mailto; one without a colon, such as
            // "x.png", has no scheme and may stay.
            EXPECT_FALSE(direccion.contains(QLatin1Char(':')) &&
                         !direccion.startsWith(QLatin1String("http")) &&
                         !direccion.startsWith(QLatin1String("mailto:")))
                << html.toStdString();
            // Also catches a spelling the colon check would miss, such as an address whose colon
            // is still written as an entity.
            EXPECT_FALSE(direccion.contains(QLatin1String("script"), Qt::CaseInsensitive));
        }
    }
    // What may stay, stays.
    const QString html = TRenderChatIA::MarkdownToHtml(
        QStringLiteral("[w](https://ejemplo.es/a?b=1&c=2 \"t\") [m](mailto:a@b.es) [r](#arriba) "
                       "![p](data:image/png;base64,AAAA) [x](javascript:alert(1) \"queda\")"));
    // Four addresses for five links and images: the last link lost its own. The "&" of the first
    // query string is escaped, as an attribute needs.
    EXPECT_EQ(Direcciones(html),
              (QStringList{QStringLiteral("https://ejemplo.es/a?b=1&amp;c=2"),
                           QStringLiteral("mailto:a@b.es"), QStringLiteral("#arriba"),
                           QStringLiteral("data:image/png;base64,AAAA")}));
    // Dropping an address keeps the element, its title and its text; only the href is gone, so
    // there is nothing to follow.
    EXPECT_TRUE(html.contains(QStringLiteral("<a title=\"queda\">x</a>"))) << html.toStdString();
}

// ---- SQL buttons ----

TEST(RenderChatIA, SqlTogglesShowTheFormattedStatement)
{
    // The quoted value holds markup, an ampersand and double quotes, so the panel shows whether
    // the statement is escaped after it is formatted.
    const QString sentencia =
        QStringLiteral("select a from t inner join u on t.k = u.k where n = '<b>&\"x\"'");
    // The button's data-target and the id of the "pre" must be the same text, since that is what
    // ties a click to its panel. Both the "div" and the "pre" start hidden. The statement inside
    // has its clauses broken and capitalised and then its characters escaped.
    const QString esperado =
        QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"ai-sql-123\" "
                       "style=\"display:inline-block; margin-left:8px; vertical-align:middle;\" "
                       "onclick=\"window.BreltoERPGeneciagScripts.toggleSql(this);\">Mostrar SQL"
                       "</button><div style=\"display:none; width:100%; box-sizing:border-box; "
                       "clear:both; padding-top:1em;\"><pre id=\"ai-sql-123\" style=\"display:"
                       "none; width:100%; box-sizing:border-box; margin:0; white-space:pre-wrap; "
                       "font-family:Consolas, monospace; background:#f7f7f7; border:1px solid "
                       "#ddd; padding:10px; border-radius:6px;\">select a\r\nFROM t\r\nINNER JOIN "
                       "u\r\n  ON t.k = u.k\r\nWHERE n = &#39;&lt;b&gt;&amp;&quot;x&quot;&#39;"
                       "</pre></div>");
    // The marker carries the statement percent-encoded, so no character of the SQL meets the HTML
    // around the marker.
    const QString codificada = QString::fromLatin1(QUrl::toPercentEncoding(sentencia));
    // The input here is HTML already, so quotes in a bad id arrive as "&quot;". In the first row
    // the paragraph disappears: a panel cannot stand inside one, and nothing else was left in it.
    // The second row repeats an id, and both markers are still rendered.
    const struct
    {
        const char *nombre;
        QString html;
        QString resultado;
    } casos[] = {
        {"in a paragraph",
         QStringLiteral("<p>[[SQLTOGGLE|ai-sql-123|") + codificada + QStringLiteral("]]</p>"),
         esperado},
        {"the block form, any case, twice",
         QStringLiteral("a[[SqlToggleBlock|ai-sql-123|") + codificada +
             QStringLiteral("]]b[[SQLTOGGLEBLOCK|ai-sql-123|") + codificada + QStringLiteral("]]"),
         QLatin1Char('a') + esperado + QLatin1Char('b') + esperado},
        {"an id that is not the program's stays text",
         QStringLiteral("<p>[[SQLTOGGLE|ai-sql-1&quot; onclick=&quot;x|SELECT]]</p>"),
         QStringLiteral("<p>[[SQLTOGGLE|ai-sql-1&quot; onclick=&quot;x|SELECT]]</p>")},
        {"no marker", QStringLiteral("<p>[[otra cosa]]</p>"),
         QStringLiteral("<p>[[otra cosa]]</p>")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(TRenderChatIA::RenderSqlToggles(caso.html), caso.resultado);
    }

    // Through the whole page: the program's dataset line in bold before its button.
    TRenderChatIA render;
    // With a template of the body alone, the page is just what the conversation produced.
    render.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
    // The first marker has a good id and two blanks in its statement; the second has an id with
    // quotes and an event attribute, which must leave the whole marker as text.
    const QString pagina = render.MarkdownToPage(Intercambio(
        1, QStringLiteral("Ventas"),
        QStringLiteral("Hay 3.\r\n\r\n<b>Id dataset: @2</b> ") +
            Marcador(QStringLiteral("ai-sql-55"), QStringLiteral("SELECT  x FROM t")) +
            QStringLiteral("\r\n\r\n") +
            Marcador(QStringLiteral("mal\" onclick=\"alert(1)"), QStringLiteral("SELECT 1"))));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<p><strong>Id dataset: @2</strong> <button "
                                               "type=\"button\" class=\"ai-sql-toggle\" "
                                               "data-target=\"ai-sql-55\"")))
        << pagina.toStdString();
    // The two blanks after SELECT are down to one, so the statement was decoded and formatted on
    // its way through the page.
    EXPECT_TRUE(pagina.contains(QStringLiteral(">SELECT x\r\nFROM t</pre></div>")));
    // Only the marker with a valid id became a button.
    EXPECT_EQ(pagina.count(QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\"")), 1);
    EXPECT_FALSE(pagina.contains(QStringLiteral("onclick=\"alert")));
}

// ---- Maps ----

TEST(RenderChatIA, MapMarkers)
{
    // Default settings leave the map address empty, and the expected markup shows the service used
    // in that case.
    TRenderChatIA render;
    // The frame spans 0.015 degrees of longitude and 0.01 of latitude to each side of the point.
    // For 40.5, -3.7 that gives west -3.715, south 40.49, east -3.685 and north 40.51, in that
    // order, with the commas encoded as "%2C".
    const QString mapa = QStringLiteral(
        "<div class=\"ai-map\"><iframe title=\"Ubicación\" loading=\"lazy\" "
        "src=\"https://www.openstreetmap.org/export/embed.html?bbox=-3.715%2C40.49%2C-3.685%2C40.51"
        "&amp;layer=mapnik&amp;marker=40.5%2C-3.7\"></iframe><a href=\"https://www.openstreetmap"
        ".org/?mlat=40.5&amp;mlon=-3.7#map=16/40.5/-3.7\" target=\"_blank\" rel=\"noopener\">"
        "Abrir en OpenStreetMap</a></div>");
    // The first two rows write the same point differently and must give the same map, with the
    // default title when the label is empty or blank. A map that cannot be placed leaves nothing,
    // not even the paragraph it stood alone in: "a<p>...</p>b" becomes "ab".
    const struct
    {
        const char *nombre;
        QString html;
        QString resultado;
    } casos[] = {
        {"decimal commas and no label", QStringLiteral("<p>[[MAP|40,5|-3,7|]]</p>"), mapa},
        {"blank label, lower case", QStringLiteral("x[[map| 40.50 | -3.700 |  ]]y"),
         QLatin1Char('x') + mapa + QLatin1Char('y')},
        {"latitude 91 vanishes", QStringLiteral("a<p>[[MAP|91|-3.7|Norte]]</p>b"),
         QStringLiteral("ab")},
        {"longitude 181 vanishes", QStringLiteral("[[MAP|40|181|x]]"), QString()},
        {"not a number vanishes", QStringLiteral("[[MAP|cuarenta|3|x]]"), QString()},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(render.RenderMaps(caso.html), caso.resultado);
    }

    // A label as md4c escaped it is escaped once on the page; the map service is the setting's.
    AjustesMapasChat ajustes;
    // This address ends in a slash and the expected links have a single one after the host, so a
    // setting works with or without it.
    ajustes.UrlMapas = QStringLiteral("https://mapas.example/");
    TRenderChatIA propio(ajustes);
    propio.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
    // Zero is a valid latitude and longitude and must not be taken for a missing value; the frame
    // then runs from -0.015, -0.01 to 0.015, 0.01.
    const QString pagina = propio.MarkdownToPage(
        Intercambio(1, QStringLiteral("Dónde"), QStringLiteral("[[MAP|0|0|Calle <A> & \"B\"]]")));
    EXPECT_TRUE(pagina.contains(QStringLiteral(
        "<iframe title=\"Calle &lt;A&gt; &amp; &quot;B&quot;\" loading=\"lazy\" "
        "src=\"https://mapas.example/export/embed.html?bbox=-0.015%2C-0.01%2C0.015%2C0.01&amp;")))
        << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("href=\"https://mapas.example/?mlat=0&amp;mlon=0")));
}

// One GET with the address encoded and the service's headers; the place is cached after
// success, so the second ask goes nowhere.
TEST_F(Geocodificacion, AnAddressIsPlacedAndCached)
{
    TRenderChatIA render(ajustes());
    QString latitud;
    QString longitud;
    // An assertion that stops the test, because what follows reads the coordinates and the request
    // this call should have produced.
    ASSERT_TRUE(
        render.GeocodeAddress(QStringLiteral("Plaza Mayor, Madrid & ñ"), latitud, longitud));
    EXPECT_EQ(latitud, QStringLiteral("40.416775"));
    EXPECT_EQ(longitud, QStringLiteral("-3.70379"));
    // Stops the test when there is no request, before the next line reads the first element.
    ASSERT_EQ(servidor->requests.size(), 1);
    // A reference into the server's list, so its fields are checked here before anything is asked
    // again.
    const HttpTestServer::Request &peticion = servidor->requests.at(0);
    EXPECT_TRUE(peticion.encrypted);
    EXPECT_EQ(peticion.method, "GET");
    // The "&" of the address goes as "%26", or it would start another parameter of the query;
    // blanks go as "%20" and the "ñ" as its two UTF-8 bytes, "%C3%B1". One result is requested,
    // since only the first place is used.
    EXPECT_EQ(peticion.target, "/search?format=jsonv2&limit=1&q=Plaza%20Mayor%2C%20Madrid%20%26%20"
                               "%C3%B1");
    EXPECT_EQ(peticion.header("User-Agent"), "BreltoERP/27");
    EXPECT_EQ(peticion.header("Accept-Language"), "es");
    // The cache is keyed by the address as plain text and holds the normalized coordinates joined
    // by "|".
    EXPECT_EQ(render.GeocodedLocations().value(QStringLiteral("Plaza Mayor, Madrid & ñ")),
              QStringLiteral("40.416775|-3.70379"));

    EXPECT_TRUE(
        render.GeocodeAddress(QStringLiteral("Plaza Mayor, Madrid & ñ"), latitud, longitud));
    EXPECT_EQ(latitud + QLatin1Char('|') + longitud, QStringLiteral("40.416775|-3.70379"));
    // Still one request: the second call was answered from the cache with the same coordinates.
    EXPECT_EQ(servidor->requests.size(), 1);

    // Through the page: the address as a map labelled with it; one request for the new address.
    render.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
    // This time the coordinates come as JSON numbers and not as texts; both forms must be
    // accepted.
    cuerpo = R"([{"lat":41.38,"lon":2.17}])";
    // The two markers differ only in the blanks around the address, which are trimmed before the
    // lookup, so they count as one address.
    const QString pagina = render.MarkdownToPage(
        Intercambio(1, QStringLiteral("Dónde"),
                    QStringLiteral("Aquí:\r\n\r\n[[MAPADDRESS| Rambla & Co, Barcelona ]]\r\n\r\n"
                                   "[[MAPADDRESS|Rambla & Co, Barcelona]]")));
    // Both markers become maps, and the "&" of the label is escaped once, not twice, although the
    // address was escaped when read from the page and unescaped for the service.
    EXPECT_EQ(pagina.count(QStringLiteral(
                  "<div class=\"ai-map\"><iframe title=\"Rambla &amp; Co, Barcelona\" "
                  "loading=\"lazy\" src=\"https://mapas.example/export/embed.html?bbox=2.155%2C"
                  "41.37%2C2.185%2C41.39&amp;layer=mapnik&amp;marker=41.38%2C2.17\">")),
              2)
        << pagina.toStdString();
    // One request from the first part of the test and one from the page, for two markers.
    EXPECT_EQ(servidor->requests.size(), 2);
}

// Whatever is not a 200 with an array whose first place has both coordinates in range is a
// failure, and failures are not cached: the next ask goes to the service again.
TEST_F(Geocodificacion, FailuresAreNotCached)
{
    // The rows with status 500 and 302 carry usable coordinates, so the status alone must refuse
    // them. The rows with status 200 fail on the shape of the body or on the values: no place, no
    // array, places that are not objects, or a coordinate out of range or absent.
    const struct
    {
        const char *nombre;
        int estado;
        QByteArray cuerpo;
    } casos[] = {
        {"server error", 500, R"([{"lat":"40","lon":"-3"}])"},
        {"not found", 404, "[]"},
        {"redirect", 302, R"([{"lat":"40","lon":"-3"}])"},
        {"empty array", 200, "[]"},
        {"an object", 200, R"({"lat":"40","lon":"-3"})"},
        {"an array of texts", 200, R"(["40","-3"])"},
        {"not JSON", 200, "<html>error</html>"},
        {"latitude out of range", 200, R"([{"lat":"95","lon":"-3"}])"},
        {"longitude missing", 200, R"([{"lat":"40"}])"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        estado = caso.estado;
        cuerpo = caso.cuerpo;
        // Each case counts its own requests from zero.
        servidor->requests.clear();
        // A new renderer per case, so no place found or remembered earlier can change the count.
        TRenderChatIA render(ajustes());
        // Filled beforehand to show that a failure empties both outputs.
        QString latitud = QStringLiteral("x");
        QString longitud = QStringLiteral("y");
        EXPECT_FALSE(render.GeocodeAddress(QStringLiteral("Calle Falsa 123"), latitud, longitud));
        EXPECT_TRUE(latitud.isEmpty() && longitud.isEmpty());
        EXPECT_TRUE(render.GeocodedLocations().isEmpty());
        EXPECT_FALSE(render.GeocodeAddress(QStringLiteral("Calle Falsa 123"), latitud, longitud));
        // Two calls, two requests: the failed answer was not kept.
        EXPECT_EQ(servidor->requests.size(), 2);

        // On the page the marker is gone, asked once however often it appears.
        servidor->requests.clear();
        render.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
        const QString pagina = render.MarkdownToPage(QStringLiteral(
            "Antes\r\n\r\n[[MAPADDRESS|Calle Falsa 123]]\r\n\r\n[[MAPADDRESS|Calle Falsa 123]]"));
        // Each marker stood alone in its paragraph, so both paragraphs go and only the line feed
        // after each remains: one after "Antes" and one for each marker, three in all.
        EXPECT_EQ(pagina, QStringLiteral("<p>Antes</p>\n\n\n"));
        // Within one page a failed address is remembered and its second marker does not ask again,
        // unlike two direct calls to GeocodeAddress.
        EXPECT_EQ(servidor->requests.size(), 1);
    }
}

// Cases in which no request may reach the server: a blank address, a certificate that cannot be
// verified, and a port where nothing answers.
TEST_F(Geocodificacion, NoRequestForABlankAddressOrAnUnreachableService)
{
    TRenderChatIA render(ajustes());
    QString latitud;
    QString longitud;
    EXPECT_FALSE(render.GeocodeAddress(QStringLiteral("  "), latitud, longitud));
    EXPECT_TRUE(servidor->requests.isEmpty());

    // A certificate that the given authority did not sign, and a closed port.
    AjustesMapasChat otra = ajustes();
    // The server's certificate is checked against another authority, so the connection fails
    // during the TLS handshake and the server sees no HTTP request.
    otra.CaFile = certificados->otherAuthority();
    TRenderChatIA desconfiado(otra);
    EXPECT_FALSE(desconfiado.GeocodeAddress(QStringLiteral("Madrid"), latitud, longitud));
    EXPECT_TRUE(servidor->requests.isEmpty());
    AjustesMapasChat cerrado = ajustes();
    cerrado.UrlGeocodificacion = QStringLiteral("https://127.0.0.1:1");
    TRenderChatIA sinServicio(cerrado);
    EXPECT_FALSE(sinServicio.GeocodeAddress(QStringLiteral("Madrid"), latitud, longitud));
    // An unreachable service leaves the cache empty, just like a bad answer.
    EXPECT_TRUE(sinServicio.GeocodedLocations().isEmpty());
}

// ---- The template ----

TEST(RenderChatIA, TemplatePlaceholdersAndHeadings)
{
    TRenderChatIA render;
    // Holds the body twice, a name the renderer does not know and a placeholder that is not
    // closed; the last two must come out as written.
    render.SetTemplate(QStringLiteral(
        "<style>body{font-family:\"{{MAIN_FONT}}\"}</style>{{WARNING_HTML}}|{{BODY_HTML}}|"
        "{{BODY_HTML}}|{{OTRO}}|{{MAIN_FONT"));
    render.SetMainFont(QStringLiteral("Noto Sans"));
    // A body that contains placeholder names itself, as an answer might; they must stay text,
    // because what is put in is not searched again. Its h2 becomes h3.
    const QString cuerpo = QStringLiteral("<h2>Título</h2>{{MAIN_FONT}}{{WARNING_HTML}}");
    const QString cuerpoH3 = QStringLiteral("<h3>Título</h3>{{MAIN_FONT}}{{WARNING_HTML}}");
    EXPECT_EQ(render.ApplyTemplate(cuerpo, false),
              QStringLiteral("<style>body{font-family:\"Noto Sans\"}</style>|") + cuerpoH3 +
                  QLatin1Char('|') + cuerpoH3 + QStringLiteral("|{{OTRO}}|{{MAIN_FONT"));
    // With an empty body the two bars around its place end up together, so the expected text ends
    // in "||" right after the warning.
    const QString conAviso = render.ApplyTemplate(QString(), true);
    EXPECT_TRUE(conAviso.contains(QStringLiteral(
        "</style><div class=\"ai-warning\">Las respuestas generadas por la inteligencia "
        "artificial generativa pueden contener errores, omisiones o información inexacta. Se "
        "recomienda revisar y verificar la información antes de utilizarla para la toma de "
        "decisiones.</div>||")));

    // A font name cannot close the style sheet or the attribute it stands in.
    render.SetMainFont(QStringLiteral("Mala\"}</style><script>x</script>"));
    // The quotes, braces, angle brackets and slashes are taken out of the font name and its
    // letters are kept, which leaves one odd but harmless word inside the quotes of the style
    // rule.
    EXPECT_TRUE(render.ApplyTemplate(QString(), false)
                    .startsWith(QStringLiteral("<style>body{font-family:\"Malastylescriptx"
                                               "script\"}</style>")));
}

// Checks what the built-in template must contain for the rest of the page to work, and what
// happens when a file takes its place.
TEST(RenderChatIA, DefaultTemplateAndLoading)
{
    const QString propia = TRenderChatIA::DefaultTemplate();
    // The placeholders, the end-of-document element and a style for the classes that the question
    // headings, SQL buttons, token tables and warning use. Renaming one of those classes in the
    // markup means changing the template too.
    for (const char *parte : {"{{WARNING_HTML}}", "{{BODY_HTML}}", "{{MAIN_FONT}}",
                              "id=\"final-documento\"", ".ai-question", ".ai-delete-question",
                              ".ai-sql-toggle", ".ai-token-toggle", ".ai-warning", "<head>"}) {
        SCOPED_TRACE(parte);
        EXPECT_TRUE(propia.contains(QString::fromUtf8(parte)));
    }
    // Nothing from outside and no script of its own.
    EXPECT_FALSE(propia.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    // Forbidding "http" anywhere in the template rules out absolute web addresses for styles,
    // images or fonts.
    EXPECT_FALSE(propia.contains(QStringLiteral("http"), Qt::CaseInsensitive));
    EXPECT_FALSE(propia.contains(QStringLiteral("@import"), Qt::CaseInsensitive));
    // The body comes before the end-of-document element.
    EXPECT_LT(propia.indexOf(QStringLiteral("{{BODY_HTML}}")),
              propia.indexOf(QStringLiteral("final-documento\"></div>")));

    TRenderChatIA render;
    EXPECT_EQ(render.Template(), propia);
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("IAHTMLTemplate.html"));
    {
        // The inner block closes the file when it ends, so its content is on disk before the
        // template is loaded.
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as bytes: a UTF-8 byte order mark first, which must not reach the template, and
        // "ñ" as C3 B1. A hex escape takes in every hex digit after it, so each one here is
        // followed by a character that is not one.
        f.write("\xEF\xBB\xBF<p>{{BODY_HTML}} \xC3\xB1</p>");
    }
    render.LoadTemplate(archivo);
    EXPECT_EQ(render.Template(), QStringLiteral("<p>{{BODY_HTML}} ñ</p>"));
    // The line feed comes from the Markdown heading, and the rest of the line from the template.
    // This template has no place for the warning, so none appears.
    EXPECT_EQ(render.MarkdownToPage(QStringLiteral("## Hola")),
              QStringLiteral("<p><h3>Hola</h3>\n ñ</p>"));
    // A missing file brings back the built-in template; it does not leave the one loaded before.
    render.LoadTemplate(carpeta.filePath(QStringLiteral("no-existe.html")));
    EXPECT_EQ(render.Template(), propia);
}

// ---- The token page ----

TEST(RenderChatIA, TokenPageBodyWithTwoConversations)
{
    // The rows of conversation 1 are not together, so they have to be gathered by their id.
    // Conversation 3 is past the two that are shown.
    const QList<TTokenUsage> filas = {
        {1, QStringLiteral("¿Ventas <hoy>?\rY & ayer"), 100, 20},
        {2, QStringLiteral("Stock"), 5, 7},
        {1, QStringLiteral("Otra"), 1, 2},
        {3, QStringLiteral("De una conversación que no se muestra"), 1000, 1000},
    };
    const QString cuerpo = CuerpoInformeTokens(filas, 2);
    // The cell openings repeated in the expected page, plain and in bold red; only the summary row
    // uses the red one.
    const QString derecha = QStringLiteral("<td style=\"text-align:right\">");
    const QString rojo = derecha + QStringLiteral("<b style=\"color:#c62828\">");
    // The same column widths serve the summary and the conversation tables, so their figures line
    // up: 64 and three times 12 make 100 percent.
    const QString columnas =
        QStringLiteral("<colgroup><col style=\"width:64%\"><col style=\"width:12%\">"
                       "<col style=\"width:12%\"><col style=\"width:12%\"></colgroup>");
    const QString cabecera = QStringLiteral(
        "</th><th style=\"text-align:right\">Entrada</th><th style=\"text-align:right\">Salida"
        "</th><th style=\"text-align:right\">Total</th></tr></thead>");
    // The summary counts every row, conversation 3 included: 100 + 5 + 1 + 1000 = 1106 in, 20 + 7
    // + 2 + 1000 = 1029 out, 2135 together. Conversation 1 adds up to 101 and 22, so 123, and
    // conversation 2 to 5 and 7, so 12. Questions are escaped, and the lone CR in the first
    // becomes "<br>".
    const QString esperado =
        QStringLiteral("<h3 style=\"color:#5B9BD5\">Coste de las preguntas de la sesión actual "
                       "(en tokens)</h3><h3>Resumen de todas las conversaciones de la sesión"
                       "</h3><table class=\"ai-tokens\">") +
        columnas + QStringLiteral("<thead><tr><th>Alcance") + cabecera +
        QStringLiteral("<tbody><tr><td><b>Todas las conversaciones</b></td>") + rojo +
        QStringLiteral("1106</b></td>") + rojo + QStringLiteral("1029</b></td>") + rojo +
        QStringLiteral("2135</b></td></tr></tbody></table><hr>"
                       "<h3><span style=\"margin-right:4px\">Conversación N.</span>1 <button "
                       "type=\"button\" class=\"ai-token-toggle\" data-target=\"ai-tokens-1\">"
                       "Ocultar Info</button></h3><table class=\"ai-tokens\" id=\"ai-tokens-1\">") +
        columnas + QStringLiteral("<thead><tr><th>Pregunta") + cabecera +
        QStringLiteral("<tbody><tr><td>¿Ventas &lt;hoy&gt;?<br>Y &amp; ayer</td>") + derecha +
        QStringLiteral("100</td>") + derecha + QStringLiteral("20</td>") + derecha +
        QStringLiteral("120</td></tr><tr><td>Otra</td>") + derecha + QStringLiteral("1</td>") +
        derecha + QStringLiteral("2</td>") + derecha +
        QStringLiteral("3</td></tr><tr><td><b>Total</b></td>") + derecha +
        QStringLiteral("<b>101</b></td>") + derecha + QStringLiteral("<b>22</b></td>") + derecha +
        QStringLiteral("<b>123</b></td></tr></tbody></table>"
                       "<h3><span style=\"margin-right:4px\">Conversación N.</span>2 <button "
                       "type=\"button\" class=\"ai-token-toggle\" data-target=\"ai-tokens-2\">"
                       "Ocultar Info</button></h3><table class=\"ai-tokens\" id=\"ai-tokens-2\">") +
        columnas + QStringLiteral("<thead><tr><th>Pregunta") + cabecera +
        QStringLiteral("<tbody><tr><td>Stock</td>") + derecha + QStringLiteral("5</td>") + derecha +
        QStringLiteral("7</td>") + derecha +
        QStringLiteral("12</td></tr><tr><td><b>Total</b></td>") + derecha +
        QStringLiteral("<b>5</b></td>") + derecha + QStringLiteral("<b>7</b></td>") + derecha +
        QStringLiteral("<b>12</b></td></tr></tbody></table>");
    EXPECT_EQ(cuerpo, esperado);

    // No conversation yet: the summary alone, with zeros.
    const QString vacio = CuerpoInformeTokens({}, 0);
    // With no rows the sums stay at zero and the summary row is still written.
    EXPECT_TRUE(vacio.contains(rojo + QStringLiteral("0</b></td>")));
    // A count of zero gives no conversation heading at all.
    EXPECT_FALSE(vacio.contains(QStringLiteral("Conversación N.")));
}
