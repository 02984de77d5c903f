#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct MarcadoresPagina;

// Where the public geocoding and map services are (settings, see ajustes_ia.h).
struct AjustesMapasChat
{
    QString UrlGeocodificacion;
    QString UrlMapas;
    // A PEM file of the authorities that sign the geocoding service's certificate; empty: the
    // system's.
    QString CaFile;
};

// The chat page of a conversation built from its Markdown: the Markdown as HTML with raw HTML
// off (only the program's own question headings come through, rebuilt with the question escaped
// and the id checked), the SQL buttons, the map markers and the page template.
//
// What reaches the page:
// - Markdown (CommonMark with tables) through md4c with raw HTML off: every "<" of an answer is
//   text. Links keep their address only for http, https and mailto (and addresses without a
//   scheme); images only for http, https and data. Any other address is dropped. A line opens
//   32 block quotes and list items at most; marks past them are text.
// - The program's question headings: the line
//     ### <div class="ai-question" data-question-id="question-N">typed question</div>
//   right after the separator line "---" (the question may run over several lines, up to the
//   first that ends with "</div>"). It becomes an h3 holding that element, the question escaped,
//   and a delete button (class "ai-delete-question", data-target the id); the last question's h3
//   also has the class "ai-question-last". Any other line that looks like one is text.
// - The dataset line the program writes ("<b>Id dataset: @N</b> " before a SQL marker), in bold.
// - Markers: [[SQLTOGGLE|ai-sql-N|statement]] and [[SQLTOGGLEBLOCK|...]] become a button and a
//   hidden panel with the formatted statement; a marker whose id is not "ai-sql-" and digits is
//   left as the text it is. [[MAPADDRESS|address]] becomes [[MAP|lat|lon|address]] when the
//   geocoding service places it, else nothing; [[MAP|lat|lon|label]] becomes an embedded map
//   when both coordinates are in range, else nothing. Markers are read in the page's text alone
//   (never inside a tag, so never in an alt text or a title), each within one run of text, the
//   innermost of nested ones (texto_chat_ia::SustituirMarcadores): the page is written in one
//   pass, in time linear in its length however many markers are left open. A panel or a map
//   never stands inside a paragraph or a link: they are closed before it and opened again after
//   it, so the browser builds the tree the markup says. A page holds at most 50 maps and 1,000
//   SQL buttons (more stay text) and asks the geocoding service for 10 new addresses (more
//   vanish); a statement past 64 KB is shown as written, not formatted.
//
// The page's buttons run nothing of their own: the program's page script handles their clicks by
// their classes and data-target attributes.
class TRenderChatIA
{
public:
    explicit TRenderChatIA(const AjustesMapasChat &Ajustes = {});

    // The page template: read from a file (UTF-8), or given. A file that cannot be read leaves
    // the program's own template, which is also the one a new renderer starts with.
    void LoadTemplate(const QString &FileName);
    void SetTemplate(const QString &Html) { FHTMLTemplate = Html; }
    const QString &Template() const { return FHTMLTemplate; }
    static QString DefaultTemplate();
    // The application font the template's "{{MAIN_FONT}}" names.
    void SetMainFont(const QString &Fuente) { FMainFont = Fuente; }

    // The template with its placeholders replaced (the warning block only with ConAviso) and
    // every h2 made h3. The texts put in are not searched for placeholders again.
    QString ApplyTemplate(const QString &Body, bool ConAviso) const;
    // The whole chat page of a conversation's Markdown.
    QString MarkdownToPage(const QString &Markdown);

    // The steps of MarkdownToPage.
    static QString MarkdownToHtml(const QString &Markdown);
    static QString RenderSqlToggles(const QString &Html);
    QString ResolveMapAddresses(const QString &Html);
    QString RenderMaps(const QString &Html) const;
    // The position of an address through the geocoding service, cached for the window's life.
    bool GeocodeAddress(const QString &Address, QString &Latitud, QString &Longitud);
    const QHash<QString, QString> &GeocodedLocations() const { return FGeocodedLocations; }

    // An answer of the service as it may go into the conversation: a line of it that starts
    // like one of the program's question headings gets a backslash before it, so that it shows
    // as the text it is and is never taken for a question.
    static QString NeutralizeQuestionHeadings(const QString &Respuesta);

private:
    // The template cut at each "{{BODY_HTML}}", its other placeholders replaced.
    QStringList PartesPlantilla(bool ConAviso) const;
    // RenderSqlToggles, ResolveMapAddresses and RenderMaps in one pass, with what the page's
    // earlier pieces left.
    QString RenderMarkers(const QString &Html, MarcadoresPagina &Pagina);
    // The position of an address as it stands in the page (escaped), and the address escaped
    // again after trimming; false also when the page may ask the service no more.
    bool SituarDireccion(QStringView DireccionHtml, QString &Latitud, QString &Longitud,
                         QString &Direccion, MarcadoresPagina &Pagina);

    AjustesMapasChat FAjustes;
    QString FHTMLTemplate;
    QString FMainFont = QStringLiteral("Segoe UI");
    QHash<QString, QString> FGeocodedLocations;
};

// What one question of a chat window cost in tokens.
struct TTokenUsage
{
    int ConversationId = 0;
    QString Question;
    qint64 InputTokens = 0;
    qint64 OutputTokens = 0;
};

// The body of the token page: the sums of every conversation of the window, then a table per
// conversation from 1 to Conversaciones with a row per question and its total. Each
// conversation's heading has a button (class "ai-token-toggle", data-target the table's id)
// that hides and shows its table.
QString CuerpoInformeTokens(const QList<TTokenUsage> &Filas, int Conversaciones);
