#include "render_chat_ia.h"

#include "texto_chat_ia.h"

// (Being written: the Markdown converter, the SQL buttons, the maps and the template.)

TRenderChatIA::TRenderChatIA(const AjustesMapasChat &Ajustes)
    : FAjustes(Ajustes)
{}

void TRenderChatIA::LoadTemplate(const QString &FileName) {}

QString TRenderChatIA::ApplyTemplate(const QString &Body, bool ConAviso) const
{
    return Body;
}

QString TRenderChatIA::MarkdownToPage(const QString &Markdown)
{
    return ApplyTemplate(MarkdownToHtml(Markdown), true);
}

QString TRenderChatIA::MarkdownToHtml(const QString &Markdown)
{
    return QStringLiteral("<pre>") + texto_chat_ia::HtmlEscape(Markdown) + QStringLiteral("</pre>");
}

QString TRenderChatIA::RenderSqlToggles(const QString &Html)
{
    return Html;
}

QString TRenderChatIA::ResolveMapAddresses(const QString &Html)
{
    return Html;
}

QString TRenderChatIA::RenderMaps(const QString &Html) const
{
    return Html;
}

bool TRenderChatIA::GeocodeAddress(const QString &Address, QString &Latitud, QString &Longitud)
{
    return false;
}

QString CuerpoInformeTokens(const QList<TTokenUsage> &Filas, int Conversaciones)
{
    return QString();
}
