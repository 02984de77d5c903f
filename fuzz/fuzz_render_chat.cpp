// The chat page of any answer: the tree a browser builds from it is the one its markup says,
// every element and attribute is one that md4c writes for Markdown or one of the program's own
// with its fixed values, no attribute value holds the program's markup that the answer did not
// write itself, no NUL reaches the page, and the page is the same whether the marker steps run
// in one pass or one after the other (for answers without an address to place).
#include "fuzz_support.h"

#include "estructura_html_test_support.h"
#include "render_chat_ia.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace {

using estructura_html::Nodo;

TRenderChatIA Renderizador()
{
    // The geocoding service is a closed port of this machine: an address fails at once.
    AjustesMapasChat ajustes;
    ajustes.UrlGeocodificacion = QStringLiteral("https://127.0.0.1:1");
    TRenderChatIA render(ajustes);
    render.SetTemplate(QStringLiteral("{{BODY_HTML}}"));
    return render;
}

const QStringList &AtributosDe(const QString &Nombre)
{
    static const QHash<QString, QStringList> atributos = {
        {QStringLiteral("a"),
         {QStringLiteral("href"), QStringLiteral("title"), QStringLiteral("target"),
          QStringLiteral("rel")}},
        {QStringLiteral("img"),
         {QStringLiteral("src"), QStringLiteral("alt"), QStringLiteral("title")}},
        {QStringLiteral("button"),
         {QStringLiteral("type"), QStringLiteral("class"), QStringLiteral("data-target"),
          QStringLiteral("style"), QStringLiteral("onclick"), QStringLiteral("title")}},
        {QStringLiteral("div"),
         {QStringLiteral("style"), QStringLiteral("class"), QStringLiteral("data-question-id")}},
        {QStringLiteral("h3"), {QStringLiteral("class")}},
        {QStringLiteral("pre"), {QStringLiteral("id"), QStringLiteral("style")}},
        {QStringLiteral("iframe"),
         {QStringLiteral("title"), QStringLiteral("loading"), QStringLiteral("src")}},
        {QStringLiteral("code"), {QStringLiteral("class")}},
        {QStringLiteral("th"), {QStringLiteral("align")}},
        {QStringLiteral("td"), {QStringLiteral("align")}},
        {QStringLiteral("ol"), {QStringLiteral("start")}},
    };
    static const QStringList ninguno;
    const auto i = atributos.constFind(Nombre);
    return i == atributos.constEnd() ? ninguno : *i;
}

// Pieces of what the program writes for a marker: in an attribute of the answer's own elements
// they would be the program's markup where the answer put text.
const QStringList kMarcadoPropio = {
    QStringLiteral("<button"),       QStringLiteral("<iframe"),
    QStringLiteral("<div"),          QStringLiteral("<pre"),
    QStringLiteral("ai-sql-toggle"), QStringLiteral("toggleSql("),
    QStringLiteral("ai-map"),        QStringLiteral("openstreetmap.org/export"),
    QStringLiteral("Mostrar SQL"),   QStringLiteral("Abrir en OpenStreetMap")};

void SoloMarcadoPropio(const Nodo &Raiz, const QString &Markdown, const QString &Pagina)
{
    static const QRegularExpression idSql(QStringLiteral("^ai-sql-[0-9]+$"));
    static const QStringList elementos = {
        QStringLiteral("p"),      QStringLiteral("em"),    QStringLiteral("strong"),
        QStringLiteral("code"),   QStringLiteral("pre"),   QStringLiteral("a"),
        QStringLiteral("img"),    QStringLiteral("br"),    QStringLiteral("hr"),
        QStringLiteral("h1"),     QStringLiteral("h3"),    QStringLiteral("h4"),
        QStringLiteral("h5"),     QStringLiteral("h6"),    QStringLiteral("ul"),
        QStringLiteral("ol"),     QStringLiteral("li"),    QStringLiteral("blockquote"),
        QStringLiteral("table"),  QStringLiteral("thead"), QStringLiteral("tbody"),
        QStringLiteral("tr"),     QStringLiteral("th"),    QStringLiteral("td"),
        QStringLiteral("button"), QStringLiteral("div"),   QStringLiteral("iframe"),
        QStringLiteral("del"),    QStringLiteral("u")};
    const QString caso = Markdown + QStringLiteral("\n----\n") + Pagina;
    QList<const Nodo *> todos;
    estructura_html::Elementos(Raiz, todos);
    for (const Nodo *e : todos) {
        if (!elementos.contains(e->Nombre))
            fuzz::falla("un elemento que no es de Markdown ni del programa",
                        e->Nombre + u'\n' + caso);
        for (const auto &[nombre, valor] : e->Atributos) {
            if (!AtributosDe(e->Nombre).contains(nombre))
                fuzz::falla("un atributo que no es de Markdown ni del programa",
                            e->Nombre + u' ' + nombre + u'\n' + caso);
            if (e->Nombre != QLatin1String("a") && e->Nombre != QLatin1String("img"))
                continue;
            for (const QString &propio : kMarcadoPropio) {
                if (valor.contains(propio) && !Markdown.contains(propio))
                    fuzz::falla("el marcado del programa dentro de un atributo",
                                e->Nombre + u' ' + nombre + u'=' + valor + u'\n' + caso);
            }
        }
        static const QRegularExpression idPregunta(QStringLiteral("^question-[0-9]+$"));
        if (e->Nombre == QLatin1String("button") &&
            e->Atributo(QStringLiteral("class")) == QLatin1String("ai-delete-question")) {
            // A question heading's delete button.
            if (!idPregunta.match(e->Atributo(QStringLiteral("data-target"))).hasMatch())
                fuzz::falla("un botón de pregunta que no es el del programa", caso);
        } else if (e->Nombre == QLatin1String("button")) {
            if (e->Atributo(QStringLiteral("class")) != QLatin1String("ai-sql-toggle") ||
                !idSql.match(e->Atributo(QStringLiteral("data-target"))).hasMatch() ||
                e->Atributo(QStringLiteral("onclick")) !=
                    QLatin1String("window.BreltoERPGeneciagScripts.toggleSql(this);"))
                fuzz::falla("un botón que no es el del programa", caso);
        }
        const QString id = e->Atributo(QStringLiteral("id"));
        if (!id.isEmpty() && !idSql.match(id).hasMatch())
            fuzz::falla("un id que no es del programa", id + u'\n' + caso);
        if (e->Nombre == QLatin1String("iframe") &&
            !e->Atributo(QStringLiteral("src"))
                 .startsWith(
                     QLatin1String("https://www.openstreetmap.org/export/embed.html?bbox=")))
            fuzz::falla("un mapa de otra dirección", caso);
        const QString clase = e->Atributo(QStringLiteral("class"));
        if (e->Nombre == QLatin1String("h3") && !clase.isEmpty() &&
            clase != QLatin1String("ai-question-heading") &&
            clase != QLatin1String("ai-question-heading ai-question-last"))
            fuzz::falla("una clase de título que no es del programa", clase + u'\n' + caso);
        if (e->Nombre == QLatin1String("div") && !clase.isEmpty() &&
            clase != QLatin1String("ai-map") &&
            !(clase == QLatin1String("ai-question") &&
              idPregunta.match(e->Atributo(QStringLiteral("data-question-id"))).hasMatch()))
            fuzz::falla("una clase que no es del programa", clase + u'\n' + caso);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The geocoding request runs the caller's events.
    static QCoreApplication aplicacion(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown = fuzz::textoUtf8(data, size);
    TRenderChatIA render = Renderizador();
    const QString pagina = render.MarkdownToPage(markdown);
    if (pagina.contains(QChar(0)))
        fuzz::falla("un NUL en la página", markdown);
    QString error;
    const Nodo raiz = estructura_html::Leer(pagina, error);
    // md4c leaves a strong, an emphasis or a link open, or closes one it never opened, when one
    // of its delimiters stands in a link's or an image's address or title ("**x [t](h "**")",
    // "![i](h[x)y](hz)"): the one known break of the tree, md4c's own. Such an answer is still
    // checked for what its elements and attributes hold.
    static const QRegularExpression tituloConEnfasis(QStringLiteral("\\]\\([^)]*[*_[]"));
    const bool enfasisEnTitulo =
        markdown.contains(tituloConEnfasis) &&
        (pagina.contains(QStringLiteral("strong>")) || pagina.contains(QStringLiteral("em>")) ||
         pagina.contains(QStringLiteral("</a>")));
    if (!error.isEmpty() && !enfasisEnTitulo)
        fuzz::falla("la página no se construye como dice su marcado",
                    error + u'\n' + markdown + QStringLiteral("\n----\n") + pagina);
    SoloMarcadoPropio(raiz, markdown, pagina);

    // An address the service does not place vanishes in its own step, which may join the text
    // around it into a marker the next step reads; in one pass the marker that held it stays
    // text, as the page's rule for nested markers says. The steps are compared without one.
    if (markdown.contains(QStringLiteral("MAPADDRESS"), Qt::CaseInsensitive))
        return 0;
    TRenderChatIA pasos = Renderizador();
    const QString html = TRenderChatIA::MarkdownToHtml(markdown);
    const QString otra = pasos.ApplyTemplate(
        pasos.RenderMaps(pasos.ResolveMapAddresses(TRenderChatIA::RenderSqlToggles(html))), true);
    if (otra != pagina)
        fuzz::falla("los pasos uno tras otro dan otra página",
                    markdown + QStringLiteral("\n----\n") + pagina + QStringLiteral("\n----\n") +
                        otra);
    return 0;
}
