#include "render_chat_ia.h"

#include "texto_chat_ia.h"

#include "net/http_request.h"
#include "net/transfer_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <md4c-html.h>

#include <chrono>
#include <optional>

// How a conversation becomes its page:
//   Markdown --MarkdownToHtml--> HTML with the markers as text
//            --RenderSqlToggles--> SQL buttons --ResolveMapAddresses--> [[MAP|...]] markers
//            --RenderMaps--> maps --ApplyTemplate--> the page.
// MarkdownToHtml converts the text between two of the program's question headings on its own,
// so that an answer cannot reach into what follows it (an unclosed code fence, a link
// definition), and writes the headings itself. It works on the UTF-8 bytes in one pass: a
// conversation of a megabyte turns into its page in a few milliseconds.

using texto_chat_ia::HtmlEscape;
using texto_chat_ia::HtmlUnescape;

namespace {

const QString kServicioGeocodificacion = QStringLiteral("https://nominatim.openstreetmap.org");
const QString kServicioMapas = QStringLiteral("https://www.openstreetmap.org");
const QString kRecursoPlantilla = QStringLiteral(":/asistente/IAHTMLTemplate.html");

constexpr QByteArrayView kInicioPregunta = "### <div class=\"ai-question\" data-question-id=\"";
constexpr QByteArrayView kFinPregunta = "</div>";
constexpr QByteArrayView kLineaDataSet = "<b>Id dataset: @";

// ---- Markdown ----

void AnadirSalida(const MD_CHAR *Texto, MD_SIZE Tamano, void *Datos)
{
    static_cast<QByteArray *>(Datos)->append(Texto, static_cast<qsizetype>(Tamano));
}

void AnadirEscapado(QByteArray &Html, QByteArrayView Texto)
{
    for (const char c : Texto) {
        switch (c) {
        case '&':
            Html += "&amp;";
            break;
        case '<':
            Html += "&lt;";
            break;
        case '>':
            Html += "&gt;";
            break;
        case '"':
            Html += "&quot;";
            break;
        case '\'':
            Html += "&#39;";
            break;
        case '\n':
            Html += "<br>";
            break;
        default:
            Html += c;
        }
    }
}

// Whether an address that md4c wrote into a link or an image may stay. md4c escapes every
// character a browser would skip (blanks, controls) and decodes entities first, so the scheme is
// what the text shows before the first ":".
bool DireccionPermitida(QByteArrayView Direccion, bool Imagen)
{
    qsizetype i = 0;
    while (i < Direccion.size() && Direccion.at(i) != ':' && Direccion.at(i) != '/' &&
           Direccion.at(i) != '?' && Direccion.at(i) != '#')
        ++i;
    if (i == Direccion.size() || Direccion.at(i) != ':')
        return true; // no scheme: a place on the page itself
    const QByteArray esquema = Direccion.first(i).toByteArray().toLower();
    if (esquema == "http" || esquema == "https")
        return true;
    return Imagen ? esquema == "data" : esquema == "mailto";
}

// md4c's output with the addresses that may not stay taken out of their tags. Raw HTML is off,
// so every "<" of that output opens one of md4c's own tags.
void AnadirSinDireccionesProhibidas(QByteArray &Html, const QByteArray &Convertido)
{
    static constexpr QByteArrayView enlace = "<a href=\"";
    static constexpr QByteArrayView imagen = "<img src=\"";
    qsizetype desde = 0;
    qsizetype etiqueta = Convertido.indexOf('<');
    while (etiqueta >= 0) {
        const QByteArrayView resto = QByteArrayView(Convertido).sliced(etiqueta);
        const bool esEnlace = resto.startsWith(enlace);
        if (esEnlace || resto.startsWith(imagen)) {
            const qsizetype nombre = etiqueta + (esEnlace ? 2 : 4);
            const qsizetype valor = etiqueta + (esEnlace ? enlace.size() : imagen.size());
            const qsizetype cierre = Convertido.indexOf('"', valor);
            if (cierre < 0)
                break;
            if (!DireccionPermitida(QByteArrayView(Convertido).sliced(valor, cierre - valor),
                                    !esEnlace)) {
                // "<a href="x" title="t">" becomes "<a title="t">".
                Html.append(QByteArrayView(Convertido).sliced(desde, nombre - desde));
                desde = cierre + 1;
            }
            etiqueta = Convertido.indexOf('<', cierre);
        } else {
            etiqueta = Convertido.indexOf('<', etiqueta + 1);
        }
    }
    Html.append(QByteArrayView(Convertido).sliced(desde));
}

// One piece of Markdown, converted by md4c and appended.
void AnadirMarkdown(QByteArray &Html, const QByteArray &Markdown)
{
    if (Markdown.isEmpty())
        return;
    QByteArray convertido;
    convertido.reserve(Markdown.size() + Markdown.size() / 4);
    const unsigned banderas = MD_DIALECT_COMMONMARK | MD_FLAG_TABLES | MD_FLAG_NOHTML;
    if (md_html(Markdown.constData(), static_cast<MD_SIZE>(Markdown.size()), AnadirSalida,
                &convertido, banderas, MD_HTML_FLAG_SKIP_UTF8_BOM) != 0) {
        // md4c only fails for want of memory: the text, escaped, is still shown.
        Html += "<pre>";
        AnadirEscapado(Html, Markdown);
        Html += "</pre>\n";
        return;
    }
    AnadirSinDireccionesProhibidas(Html, convertido);
}

// A question heading of the program that starts at the line Linea: its id and the question,
// which ends at the first line (this one or a later one, before any blank line) that ends with
// "</div>". Fin is where the heading's last line ends.
struct Pregunta
{
    QByteArrayView Id;
    QByteArrayView Texto;
    qsizetype Fin = 0;
};

std::optional<Pregunta> LeerPregunta(const QByteArray &Md, qsizetype Linea)
{
    const QByteArrayView resto = QByteArrayView(Md).sliced(Linea + kInicioPregunta.size());
    static constexpr QByteArrayView prefijo = "question-";
    if (!resto.startsWith(prefijo))
        return std::nullopt;
    qsizetype k = prefijo.size();
    while (k < resto.size() && resto.at(k) >= '0' && resto.at(k) <= '9')
        ++k;
    if (k == prefijo.size() || !resto.sliced(k).startsWith("\">"))
        return std::nullopt;
    const qsizetype inicioTexto = Linea + kInicioPregunta.size() + k + 2;
    qsizetype inicioLinea = Linea;
    while (inicioLinea < Md.size()) {
        qsizetype fin = Md.indexOf('\n', inicioLinea);
        if (fin < 0)
            fin = Md.size();
        if (fin == inicioLinea)
            return std::nullopt; // a blank line: the question never closed
        const QByteArrayView linea = QByteArrayView(Md).sliced(inicioLinea, fin - inicioLinea);
        if (linea.endsWith(kFinPregunta) && fin - kFinPregunta.size() >= inicioTexto) {
            return Pregunta{
                resto.first(k),
                QByteArrayView(Md).sliced(inicioTexto, fin - kFinPregunta.size() - inicioTexto),
                fin};
        }
        inicioLinea = fin + 1;
    }
    return std::nullopt;
}

// ---- Markers ----

// Html with every match of Patron replaced by Sustituto of it, in one pass. Equal matches get
// the same replacement without asking again (an address is looked up once a page).
template <typename Funcion>
QString ReemplazarCadaUna(const QString &Html, const QRegularExpression &Patron,
                          Funcion &&Sustituto)
{
    if (!Html.contains(QLatin1String("[[")))
        return Html;
    QRegularExpressionMatchIterator coincidencias = Patron.globalMatch(Html);
    if (!coincidencias.hasNext())
        return Html;
    QString salida;
    salida.reserve(Html.size() + Html.size() / 8);
    QHash<QString, QString> hechas;
    qsizetype desde = 0;
    while (coincidencias.hasNext()) {
        const QRegularExpressionMatch m = coincidencias.next();
        salida += QStringView(Html).sliced(desde, m.capturedStart() - desde);
        const QString texto = m.captured(0);
        auto hecha = hechas.constFind(texto);
        if (hecha == hechas.constEnd())
            hecha = hechas.insert(texto, Sustituto(m));
        salida += *hecha;
        desde = m.capturedEnd();
    }
    salida += QStringView(Html).sliced(desde);
    return salida;
}

QString SinBarraFinal(QString Url, const QString &PorDefecto)
{
    Url = Url.trimmed();
    while (Url.endsWith(QLatin1Char('/')))
        Url.chop(1);
    return Url.isEmpty() ? PorDefecto : Url;
}

QString Codificado(const QString &Texto)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Texto));
}

// A font name as it may stand in the template's style sheet or an attribute.
QString FuenteSegura(const QString &Fuente)
{
    QString segura;
    for (const QChar c : Fuente) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
            c == QLatin1Char('_') || c == QLatin1Char('.'))
            segura += c;
    }
    segura = segura.trimmed();
    return segura.isEmpty() ? QStringLiteral("Segoe UI") : segura;
}

} // namespace

TRenderChatIA::TRenderChatIA(const AjustesMapasChat &Ajustes)
    : FAjustes(Ajustes)
    , FHTMLTemplate(DefaultTemplate())
{}

QString TRenderChatIA::DefaultTemplate()
{
    static const QString plantilla = [] {
        QFile recurso(kRecursoPlantilla);
        return recurso.open(QIODevice::ReadOnly) ? QString::fromUtf8(recurso.readAll()) : QString();
    }();
    return plantilla;
}

void TRenderChatIA::LoadTemplate(const QString &FileName)
{
    QFile archivo(FileName);
    if (!archivo.open(QIODevice::ReadOnly)) {
        FHTMLTemplate = DefaultTemplate();
        return;
    }
    FHTMLTemplate = QString::fromUtf8(archivo.readAll());
    if (FHTMLTemplate.startsWith(QChar(0xFEFF)))
        FHTMLTemplate.remove(0, 1);
}

QString TRenderChatIA::ApplyTemplate(const QString &Body, bool ConAviso) const
{
    static const QString aviso = QStringLiteral(
        "<div class=\"ai-warning\">Las respuestas generadas por la inteligencia artificial "
        "generativa pueden contener errores, omisiones o información inexacta. Se recomienda "
        "revisar y verificar la información antes de utilizarla para la toma de decisiones."
        "</div>");
    const std::pair<QLatin1String, QString> sustitutos[] = {
        {QLatin1String("{{WARNING_HTML}}"), ConAviso ? aviso : QString()},
        {QLatin1String("{{BODY_HTML}}"), Body},
        {QLatin1String("{{MAIN_FONT}}"), FuenteSegura(FMainFont)},
    };
    // One pass over the template: what is put in is not searched again, so a question that
    // holds a placeholder's text stays as typed.
    QString pagina;
    pagina.reserve(FHTMLTemplate.size() + Body.size() + aviso.size());
    qsizetype desde = 0;
    qsizetype llave = FHTMLTemplate.indexOf(QLatin1String("{{"));
    while (llave >= 0) {
        qsizetype siguiente = llave + 2;
        for (const auto &[nombre, valor] : sustitutos) {
            if (QStringView(FHTMLTemplate).sliced(llave).startsWith(nombre)) {
                pagina += QStringView(FHTMLTemplate).sliced(desde, llave - desde);
                pagina += valor;
                desde = siguiente = llave + nombre.size();
                break;
            }
        }
        llave = FHTMLTemplate.indexOf(QLatin1String("{{"), siguiente);
    }
    pagina += QStringView(FHTMLTemplate).sliced(desde);
    pagina.replace(QLatin1String("<h2>"), QLatin1String("<h3>"));
    pagina.replace(QLatin1String("</h2>"), QLatin1String("</h3>"));
    return pagina;
}

QString TRenderChatIA::MarkdownToPage(const QString &Markdown)
{
    return ApplyTemplate(
        RenderMaps(ResolveMapAddresses(RenderSqlToggles(MarkdownToHtml(Markdown)))), true);
}

QString TRenderChatIA::MarkdownToHtml(const QString &Markdown)
{
    QByteArray md = Markdown.toUtf8();
    md.replace("\r\n", "\n");
    md.replace('\r', '\n');

    QByteArray html;
    html.reserve(md.size() + md.size() / 2);
    QByteArray trozo; // the Markdown since the last question heading
    trozo.reserve(qMin<qsizetype>(md.size(), 64 * 1024));
    // The two lines before the current one: a heading is the program's only right after the
    // separator line "---" that follows a blank line (or the start).
    QByteArrayView anterior;
    bool hayAnterior = false;
    bool anteAnteriorEnBlanco = true;
    qsizetype claseUltima = -1; // where the last heading's class attribute ends
    const auto pasar = [&](QByteArrayView linea) {
        anteAnteriorEnBlanco = !hayAnterior || anterior.isEmpty();
        anterior = linea;
        hayAnterior = true;
    };

    qsizetype inicio = 0;
    while (inicio < md.size()) {
        qsizetype fin = md.indexOf('\n', inicio);
        if (fin < 0)
            fin = md.size();
        const QByteArrayView linea = QByteArrayView(md).sliced(inicio, fin - inicio);

        if (linea.startsWith(kInicioPregunta) && hayAnterior && anterior == "---" &&
            anteAnteriorEnBlanco) {
            if (const std::optional<Pregunta> pregunta = LeerPregunta(md, inicio)) {
                // The separator is the program's too: it is written here, so that an answer
                // left inside a code block cannot take it in.
                trozo.chop(anterior.size() + 1);
                AnadirMarkdown(html, trozo);
                trozo.truncate(0);
                html += "<hr>\n";
                html += "<h3 class=\"ai-question-heading";
                claseUltima = html.size();
                html += "\"><div class=\"ai-question\" data-question-id=\"";
                html += pregunta->Id;
                html += "\">";
                AnadirEscapado(html, pregunta->Texto);
                html += "</div><button type=\"button\" class=\"ai-delete-question\" "
                        "data-target=\"";
                html += pregunta->Id;
                html += "\" title=\"Eliminar esta pregunta y su respuesta\">Eliminar</button>"
                        "</h3>\n";
                pasar(linea);
                inicio = pregunta->Fin + 1;
                continue;
            }
        }

        if (linea.startsWith(kLineaDataSet)) {
            // The program's dataset line before its SQL marker: raw HTML is off, so its bold
            // goes in as Markdown.
            qsizetype k = kLineaDataSet.size();
            while (k < linea.size() && linea.at(k) >= '0' && linea.at(k) <= '9')
                ++k;
            if (k > kLineaDataSet.size() && linea.sliced(k).startsWith("</b> [[")) {
                trozo += "**Id dataset: @";
                trozo += linea.sliced(kLineaDataSet.size(), k - kLineaDataSet.size());
                trozo += "**";
                trozo += linea.sliced(k + 4);
                trozo += '\n';
                pasar(linea);
                inicio = fin + 1;
                continue;
            }
        }

        trozo += linea;
        trozo += '\n';
        pasar(linea);
        inicio = fin + 1;
    }
    AnadirMarkdown(html, trozo);
    if (claseUltima >= 0)
        html.insert(claseUltima, " ai-question-last");
    return QString::fromUtf8(html);
}

QString TRenderChatIA::NeutralizeQuestionHeadings(const QString &Respuesta)
{
    static const QLatin1String inicio("### <div class=\"ai-question\"");
    if (!Respuesta.contains(inicio))
        return Respuesta;
    QString texto;
    texto.reserve(Respuesta.size() + 16);
    qsizetype linea = 0;
    while (linea < Respuesta.size()) {
        qsizetype fin = linea;
        while (fin < Respuesta.size() && Respuesta.at(fin) != QLatin1Char('\n') &&
               Respuesta.at(fin) != QLatin1Char('\r'))
            ++fin;
        if (fin < Respuesta.size())
            ++fin; // the line break stays with its line
        const QStringView entera = QStringView(Respuesta).sliced(linea, fin - linea);
        if (entera.startsWith(inicio))
            texto += QLatin1Char('\\');
        texto += entera;
        linea = fin;
    }
    return texto;
}

QString TRenderChatIA::RenderSqlToggles(const QString &Html)
{
    static const QRegularExpression marcador(
        QStringLiteral("(?:<p>)?\\[\\[(SQLTOGGLE|SQLTOGGLEBLOCK)\\|([^|\\]]+)\\|([^\\]]*)\\]\\]"
                       "(?:</p>)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression idValido(QStringLiteral("^ai-sql-[0-9]+$"));
    return ReemplazarCadaUna(Html, marcador, [](const QRegularExpressionMatch &m) {
        const QString id = m.captured(2);
        // An id that is not the program's own is no button: the marker stays as its text.
        if (!idValido.match(id).hasMatch())
            return m.captured(0);
        const QString sentencia = QUrl::fromPercentEncoding(HtmlUnescape(m.captured(3)).toUtf8());
        return QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"") +
               id +
               QStringLiteral(
                   "\" style=\"display:inline-block; margin-left:8px; vertical-align:middle;\" "
                   "onclick=\"window.BreltoERPGeneciagScripts.toggleSql(this);\">Mostrar SQL"
                   "</button><div style=\"display:none; width:100%; box-sizing:border-box; "
                   "clear:both; padding-top:1em;\"><pre id=\"") +
               id +
               QStringLiteral("\" style=\"display:none; width:100%; box-sizing:border-box; "
                              "margin:0; white-space:pre-wrap; font-family:Consolas, monospace; "
                              "background:#f7f7f7; border:1px solid #ddd; padding:10px; "
                              "border-radius:6px;\">") +
               HtmlEscape(texto_chat_ia::FormatSQL(sentencia)) + QStringLiteral("</pre></div>");
    });
}

QString TRenderChatIA::ResolveMapAddresses(const QString &Html)
{
    static const QRegularExpression marcador(
        QStringLiteral("(?:<p>)?\\[\\[MAPADDRESS\\|([^\\]]+)\\]\\](?:</p>)?"),
        QRegularExpression::CaseInsensitiveOption);
    return ReemplazarCadaUna(Html, marcador, [this](const QRegularExpressionMatch &m) {
        const QString direccion = HtmlUnescape(m.captured(1)).trimmed();
        QString latitud;
        QString longitud;
        if (!GeocodeAddress(direccion, latitud, longitud))
            return QString();
        // The address goes back escaped: the page stays sound until RenderMaps reads it.
        return QStringLiteral("[[MAP|") + latitud + QLatin1Char('|') + longitud + QLatin1Char('|') +
               HtmlEscape(direccion) + QStringLiteral("]]");
    });
}

QString TRenderChatIA::RenderMaps(const QString &Html) const
{
    static const QRegularExpression marcador(
        QStringLiteral("(?:<p>)?\\[\\[MAP\\|([^|\\]]+)\\|([^|\\]]+)\\|([^\\]]*)\\]\\](?:</p>)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QString servicio = SinBarraFinal(FAjustes.UrlMapas, kServicioMapas);
    return ReemplazarCadaUna(Html, marcador, [&servicio](const QRegularExpressionMatch &m) {
        QString latitud;
        QString longitud;
        if (!texto_chat_ia::NormalizeCoordinate(HtmlUnescape(m.captured(1)), 90, -90, latitud) ||
            !texto_chat_ia::NormalizeCoordinate(HtmlUnescape(m.captured(2)), 180, -180, longitud))
            return QString();
        QString etiqueta = HtmlUnescape(m.captured(3)).trimmed();
        if (etiqueta.isEmpty())
            etiqueta = QStringLiteral("Ubicación");
        const double lat = latitud.toDouble();
        const double lon = longitud.toDouble();
        using texto_chat_ia::FormatCoordinate;
        const QString caja = FormatCoordinate(lon - 0.015) + QLatin1Char(',') +
                             FormatCoordinate(lat - 0.01) + QLatin1Char(',') +
                             FormatCoordinate(lon + 0.015) + QLatin1Char(',') +
                             FormatCoordinate(lat + 0.01);
        const QString enlace = servicio + QStringLiteral("/?mlat=") + latitud +
                               QStringLiteral("&mlon=") + longitud + QStringLiteral("#map=16/") +
                               latitud + QLatin1Char('/') + longitud;
        return QStringLiteral("<div class=\"ai-map\"><iframe title=\"") + HtmlEscape(etiqueta) +
               QStringLiteral("\" loading=\"lazy\" src=\"") +
               HtmlEscape(servicio + QStringLiteral("/export/embed.html")) +
               QStringLiteral("?bbox=") + Codificado(caja) +
               QStringLiteral("&amp;layer=mapnik&amp;marker=") +
               Codificado(latitud + QLatin1Char(',') + longitud) +
               QStringLiteral("\"></iframe><a href=\"") + HtmlEscape(enlace) +
               QStringLiteral("\" target=\"_blank\" rel=\"noopener\">Abrir en OpenStreetMap</a>"
                              "</div>");
    });
}

bool TRenderChatIA::GeocodeAddress(const QString &Address, QString &Latitud, QString &Longitud)
{
    Latitud.clear();
    Longitud.clear();
    if (Address.trimmed().isEmpty())
        return false;
    const auto guardada = FGeocodedLocations.constFind(Address);
    if (guardada != FGeocodedLocations.constEnd()) {
        const qsizetype barra = guardada->indexOf(QLatin1Char('|'));
        if (barra < 0)
            return false;
        Latitud = guardada->left(barra);
        Longitud = guardada->mid(barra + 1);
        return true;
    }

    plat::net::TransferSettings ajustes;
    ajustes.connectTimeout = std::chrono::seconds(5);
    ajustes.stallTimeout = std::chrono::seconds(10);
    ajustes.caFile = FAjustes.CaFile;
    QByteArray cuerpo;
    try {
        const QUrl direccion(SinBarraFinal(FAjustes.UrlGeocodificacion, kServicioGeocodificacion) +
                             QStringLiteral("/search?format=jsonv2&limit=1&q=") +
                             Codificado(Address));
        plat::net::HttpRequest peticion(plat::net::HttpMethod::Get, direccion, ajustes);
        peticion.setHeader("User-Agent", "BreltoERP/27");
        peticion.setHeader("Accept-Language", "es");
        peticion.setMaxResponseSize(1024 * 1024);
        const std::optional<plat::net::HttpResponse> respuesta = peticion.send();
        if (!respuesta || respuesta->status != 200)
            return false;
        cuerpo = respuesta->body;
    } catch (const plat::Error &) {
        // The service is out of reach, slow or refused: the marker is left out this time.
        return false;
    }

    const QJsonDocument documento = QJsonDocument::fromJson(cuerpo);
    if (!documento.isArray() || documento.array().isEmpty() ||
        !documento.array().first().isObject())
        return false;
    const QJsonObject lugar = documento.array().first().toObject();
    const auto texto = [&lugar](const char *nombre) {
        const QJsonValue valor = lugar.value(QLatin1String(nombre));
        return valor.isDouble() ? QString::number(valor.toDouble(), 'f', 8) : valor.toString();
    };
    QString latitud;
    QString longitud;
    if (!texto_chat_ia::NormalizeCoordinate(texto("lat"), 90, -90, latitud) ||
        !texto_chat_ia::NormalizeCoordinate(texto("lon"), 180, -180, longitud))
        return false;
    FGeocodedLocations.insert(Address, latitud + QLatin1Char('|') + longitud);
    Latitud = latitud;
    Longitud = longitud;
    return true;
}

QString CuerpoInformeTokens(const QList<TTokenUsage> &Filas, int Conversaciones)
{
    static const QString columnas =
        QStringLiteral("<colgroup><col style=\"width:64%\"><col style=\"width:12%\">"
                       "<col style=\"width:12%\"><col style=\"width:12%\"></colgroup>");
    const auto cabecera = [](const char *primera) {
        return QStringLiteral("<thead><tr><th>") + QString::fromUtf8(primera) +
               QStringLiteral("</th><th style=\"text-align:right\">Entrada</th>"
                              "<th style=\"text-align:right\">Salida</th>"
                              "<th style=\"text-align:right\">Total</th></tr></thead>");
    };
    const auto numero = [](qint64 valor, const QString &antes, const QString &despues) {
        return QStringLiteral("<td style=\"text-align:right\">") + antes + QString::number(valor) +
               despues + QStringLiteral("</td>");
    };

    qint64 entrada = 0;
    qint64 salida = 0;
    for (const TTokenUsage &fila : Filas) {
        entrada += fila.InputTokens;
        salida += fila.OutputTokens;
    }
    const QString rojo = QStringLiteral("<b style=\"color:#c62828\">");
    const QString negrita = QStringLiteral("<b>");
    const QString finNegrita = QStringLiteral("</b>");
    QString cuerpo =
        QStringLiteral("<h3 style=\"color:#5B9BD5\">Coste de las preguntas de la sesión actual "
                       "(en tokens)</h3><h3>Resumen de todas las conversaciones de la sesión</h3>"
                       "<table class=\"ai-tokens\">") +
        columnas + cabecera("Alcance") +
        QStringLiteral("<tbody><tr><td><b>Todas las conversaciones</b></td>") +
        numero(entrada, rojo, finNegrita) + numero(salida, rojo, finNegrita) +
        numero(entrada + salida, rojo, finNegrita) + QStringLiteral("</tr></tbody></table><hr>");

    for (int conversacion = 1; conversacion <= Conversaciones; ++conversacion) {
        const QString id = QStringLiteral("ai-tokens-") + QString::number(conversacion);
        cuerpo += QStringLiteral("<h3><span style=\"margin-right:4px\">Conversación N.</span>") +
                  QString::number(conversacion) +
                  QStringLiteral(" <button type=\"button\" class=\"ai-token-toggle\" "
                                 "data-target=\"") +
                  id +
                  QStringLiteral("\">Ocultar Info</button></h3><table class=\"ai-tokens\" id=\"") +
                  id + QStringLiteral("\">") + columnas + cabecera("Pregunta") +
                  QStringLiteral("<tbody>");
        qint64 entradaConversacion = 0;
        qint64 salidaConversacion = 0;
        for (const TTokenUsage &fila : Filas) {
            if (fila.ConversationId != conversacion)
                continue;
            entradaConversacion += fila.InputTokens;
            salidaConversacion += fila.OutputTokens;
            cuerpo += QStringLiteral("<tr><td>") +
                      HtmlEscape(texto_chat_ia::NormalizeLineBreaks(fila.Question))
                          .replace(QLatin1String("\r\n"), QLatin1String("<br>")) +
                      QStringLiteral("</td>") + numero(fila.InputTokens, {}, {}) +
                      numero(fila.OutputTokens, {}, {}) +
                      numero(fila.InputTokens + fila.OutputTokens, {}, {}) +
                      QStringLiteral("</tr>");
        }
        cuerpo += QStringLiteral("<tr><td><b>Total</b></td>") +
                  numero(entradaConversacion, negrita, finNegrita) +
                  numero(salidaConversacion, negrita, finNegrita) +
                  numero(entradaConversacion + salidaConversacion, negrita, finNegrita) +
                  QStringLiteral("</tr></tbody></table>");
    }
    return cuerpo;
}
