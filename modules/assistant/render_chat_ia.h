#pragma once

#include <QHash>
#include <QList>
#include <QString>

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
class TRenderChatIA
{
public:
    explicit TRenderChatIA(const AjustesMapasChat &Ajustes = {});

    // The page template: read from a file (UTF-8), or given.
    void LoadTemplate(const QString &FileName);
    void SetTemplate(const QString &Html) { FHTMLTemplate = Html; }
    const QString &Template() const { return FHTMLTemplate; }
    // The application font the template's "{{MAIN_FONT}}" names.
    void SetMainFont(const QString &Fuente) { FMainFont = Fuente; }

    // The template with its placeholders replaced (the warning block only with ConAviso) and
    // every h2 made h3.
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

private:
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
// conversation from 1 to Conversaciones with a row per question and its total.
QString CuerpoInformeTokens(const QList<TTokenUsage> &Filas, int Conversaciones);
