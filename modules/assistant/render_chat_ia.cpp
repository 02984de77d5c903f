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
#include <utility>

// How a conversation becomes its page:
//   Markdown --MarkdownToHtml--> HTML with the markers as text
//            --RenderSqlToggles--> SQL buttons --ResolveMapAddresses--> [[MAP|...]] markers
//            --RenderMaps--> maps --ApplyTemplate--> the page.
// The Markdown between two of the program's question headings is converted on its own, so that
// an answer cannot reach into what follows it (an unclosed code fence, a link definition), and
// the headings and their separators are written here. MarkdownToPage does the same steps piece
// by piece straight into the page, the three marker steps as one pass (RenderMarkers), so that a
// conversation of a megabyte is read once and never copied whole from step to step; the tests
// hold it to the steps one after the other.

using texto_chat_ia::HtmlEscape;
using texto_chat_ia::HtmlUnescape;

namespace {

const QString kServicioGeocodificacion = QStringLiteral("https://nominatim.openstreetmap.org");
const QString kServicioMapas = QStringLiteral("https://www.openstreetmap.org");
const QString kRecursoPlantilla = QStringLiteral(":/asistente/IAHTMLTemplate.html");

constexpr QByteArrayView kInicioPregunta = "### <div class=\"ai-question\" data-question-id=\"";
constexpr QByteArrayView kFinPregunta = "</div>";
constexpr QByteArrayView kLineaDataSet = "<b>Id dataset: @";
constexpr QByteArrayView kCabeceraPregunta = "<hr>\n<h3 class=\"ai-question-heading";
constexpr qsizetype kFinClasePregunta = kCabeceraPregunta.size();
constexpr QByteArrayView kUltimaPregunta = " ai-question-last";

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
        case '\0':
            // As md4c writes a NUL of the Markdown: the page holds none.
            Html += "\xEF\xBF\xBD";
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

// An address that md4c wrote into a link or an image: where the attribute's name begins, where
// its value begins and where its closing quote is.
struct Direccion
{
    qsizetype Nombre = 0;
    qsizetype Valor = 0;
    qsizetype Cierre = 0;
    bool Imagen = false;
};

// The next address of md4c's output from Desde, which moves past it. Raw HTML is off, so every
// "<" of that output opens one of md4c's own tags.
std::optional<Direccion> SiguienteDireccion(QByteArrayView Html, qsizetype &Desde)
{
    static constexpr QByteArrayView enlace = "<a href=\"";
    static constexpr QByteArrayView imagen = "<img src=\"";
    for (qsizetype etiqueta = Html.indexOf('<', Desde); etiqueta >= 0;
         etiqueta = Html.indexOf('<', etiqueta + 1)) {
        const QByteArrayView resto = Html.sliced(etiqueta);
        const bool esEnlace = resto.startsWith(enlace);
        if (!esEnlace && !resto.startsWith(imagen))
            continue;
        Direccion d;
        d.Imagen = !esEnlace;
        d.Nombre = etiqueta + (esEnlace ? 2 : 4);
        d.Valor = etiqueta + (esEnlace ? enlace.size() : imagen.size());
        d.Cierre = Html.indexOf('"', d.Valor);
        if (d.Cierre < 0)
            break;
        Desde = d.Cierre + 1;
        return d;
    }
    Desde = Html.size();
    return std::nullopt;
}

bool Permitida(QByteArrayView Html, const Direccion &D)
{
    return DireccionPermitida(Html.sliced(D.Valor, D.Cierre - D.Valor), D.Imagen);
}

// md4c's output from Inicio on, with the addresses that may not stay taken out of their tags:
// "<a href="x" title="t">" becomes "<a title="t">". Most pages have none, and are not copied.
void QuitarDireccionesProhibidas(QByteArray &Html, qsizetype Inicio)
{
    qsizetype desde = Inicio;
    bool alguna = false;
    while (const std::optional<Direccion> d = SiguienteDireccion(Html, desde)) {
        if (!Permitida(Html, *d)) {
            alguna = true;
            break;
        }
    }
    if (!alguna)
        return;
    const QByteArray convertido = Html.sliced(Inicio);
    Html.truncate(Inicio);
    qsizetype copiado = 0;
    desde = 0;
    while (const std::optional<Direccion> d = SiguienteDireccion(convertido, desde)) {
        if (!Permitida(convertido, *d)) {
            Html.append(QByteArrayView(convertido).sliced(copiado, d->Nombre - copiado));
            copiado = d->Cierre + 1;
        }
    }
    Html.append(QByteArrayView(convertido).sliced(copiado));
}

// One piece of Markdown, converted by md4c and appended.
void AnadirMarkdown(QByteArray &Html, const QByteArray &Markdown)
{
    if (Markdown.isEmpty())
        return;
    const qsizetype inicio = Html.size();
    const unsigned banderas = MD_DIALECT_COMMONMARK | MD_FLAG_TABLES | MD_FLAG_NOHTML;
    if (md_html(Markdown.constData(), static_cast<MD_SIZE>(Markdown.size()), AnadirSalida, &Html,
                banderas, MD_HTML_FLAG_SKIP_UTF8_BOM) != 0) {
        // md4c only fails for want of memory: the text, escaped, is still shown.
        Html.truncate(inicio);
        Html += "<pre>";
        AnadirEscapado(Html, Markdown);
        Html += "</pre>\n";
        return;
    }
    QuitarDireccionesProhibidas(Html, inicio);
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

// A line of Markdown and its line break. Its first kAnidamiento block-quote and list-item marks
// ("> ", "- ", "* ", "+ ", "1. ", "1) ") open what they open; a mark past them is escaped and the
// rest of the line is text: md4c would open an element inside the last for every mark, and a
// line of them a page millions of elements deep.
void AnadirLinea(QByteArray &Trozo, QByteArrayView Linea)
{
    constexpr int kAnidamiento = 32;
    const qsizetype n = Linea.size();
    const auto blanco = [&](qsizetype k) { return k < n && (Linea[k] == ' ' || Linea[k] == '\t'); };
    int marcas = 0;
    qsizetype i = 0;
    while (i < n) {
        while (blanco(i))
            ++i;
        qsizetype marca = -1; // the character that makes the mark
        if (i < n && Linea[i] == '>') {
            marca = i;
        } else if (i < n && (Linea[i] == '-' || Linea[i] == '*' || Linea[i] == '+') &&
                   blanco(i + 1)) {
            marca = i;
        } else {
            qsizetype k = i;
            while (k < n && k - i < 9 && Linea[k] >= '0' && Linea[k] <= '9')
                ++k;
            if (k > i && k < n && (Linea[k] == '.' || Linea[k] == ')') && blanco(k + 1))
                marca = k;
        }
        if (marca < 0)
            break;
        if (++marcas > kAnidamiento) {
            Trozo += Linea.first(marca);
            Trozo += '\\';
            Trozo += Linea.sliced(marca);
            Trozo += '\n';
            return;
        }
        i = marca + 1;
    }
    Trozo += Linea;
    Trozo += '\n';
}

// The text with every CR LF and every lone CR made LF, in one pass and in place.
QByteArray LineasLF(QByteArray Texto)
{
    qsizetype escrito = Texto.indexOf('\r');
    if (escrito < 0)
        return Texto;
    char *datos = Texto.data();
    const qsizetype n = Texto.size();
    for (qsizetype leido = escrito; leido < n; ++leido) {
        if (datos[leido] != '\r') {
            datos[escrito++] = datos[leido];
            continue;
        }
        datos[escrito++] = '\n';
        if (leido + 1 < n && datos[leido + 1] == '\n')
            ++leido;
    }
    Texto.truncate(escrito);
    return Texto;
}

// The HTML of a conversation's Markdown, handed to Pieza piece by piece in order (UTF-8): the
// HTML of the Markdown between two question headings, and each heading with the separator before
// it (EsPregunta). A heading piece is ASCII up to kFinClasePregunta, where the last heading of
// the page gets kUltimaPregunta. The caller joins the pieces, so that a page is built without
// copying the whole of it from step to step.
template <typename Funcion> void ConvertirMarkdown(const QString &Markdown, Funcion &&Pieza)
{
    const QByteArray md = LineasLF(Markdown.toUtf8());
    QByteArray html;  // the piece being written
    QByteArray trozo; // the Markdown since the last question heading
    // The two lines before the current one: a heading is the program's only right after the
    // separator line "---" that follows a blank line (or the start).
    QByteArrayView anterior;
    bool hayAnterior = false;
    bool anteAnteriorEnBlanco = true;
    const auto pasar = [&](QByteArrayView linea) {
        anteAnteriorEnBlanco = !hayAnterior || anterior.isEmpty();
        anterior = linea;
        hayAnterior = true;
    };
    const auto entregar = [&](bool esPregunta) {
        if (!html.isEmpty())
            Pieza(html, esPregunta);
        html.truncate(0);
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
                entregar(false);
                html += kCabeceraPregunta;
                html += "\"><div class=\"ai-question\" data-question-id=\"";
                html += pregunta->Id;
                html += "\">";
                AnadirEscapado(html, pregunta->Texto);
                html += "</div><button type=\"button\" class=\"ai-delete-question\" "
                        "data-target=\"";
                html += pregunta->Id;
                html += "\" title=\"Eliminar esta pregunta y su respuesta\">Eliminar</button>"
                        "</h3>\n";
                entregar(true);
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

        AnadirLinea(trozo, linea);
        pasar(linea);
        inicio = fin + 1;
    }
    AnadirMarkdown(html, trozo);
    entregar(false);
}

// ---- Markers ----

using texto_chat_ia::MarcadorChat;
using texto_chat_ia::SustitucionMarcador;

// An address this long is no address: it is not asked for.
constexpr qsizetype kLongitudDireccion = 512;

SustitucionMarcador ComoTexto(QStringView Texto)
{
    return {Texto.toString(), {}, false};
}

SustitucionMarcador Desaparece()
{
    return {{}, {}, true};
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

// The button and hidden panel of a SQL marker; a marker whose id is not the program's own stays
// as the text it is. The statement comes as md4c wrote it: escaped and URL-encoded.
SustitucionMarcador BotonSql(const MarcadorChat &Marcador)
{
    static const QRegularExpression idValido(QStringLiteral("^ai-sql-[0-9]+$"));
    const QString id = Marcador.Campos[0].toString();
    if (!idValido.match(id).hasMatch())
        return ComoTexto(Marcador.Texto);
    // A statement longer than any a report needs is shown as written: formatting it would
    // only take long.
    constexpr qsizetype kLongitudFormato = 64 * 1024;
    QString sentencia =
        QUrl::fromPercentEncoding(HtmlUnescape(Marcador.Campos[1].toString()).toUtf8());
    // "%00" decodes to a NUL: written as md4c writes a NUL of the Markdown, the page holds none.
    sentencia.replace(QChar(0), QChar::ReplacementCharacter);
    if (sentencia.size() <= kLongitudFormato)
        sentencia = texto_chat_ia::FormatSQL(sentencia);
    SustitucionMarcador boton;
    boton.EsBloque = true;
    boton.EnLinea =
        QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"") + id +
        QStringLiteral("\" style=\"display:inline-block; margin-left:8px; vertical-align:middle;\" "
                       "onclick=\"window.BreltoERPGeneciagScripts.toggleSql(this);\">Mostrar SQL"
                       "</button>");
    boton.Bloque =
        QStringLiteral("<div style=\"display:none; width:100%; box-sizing:border-box; "
                       "clear:both; padding-top:1em;\"><pre id=\"") +
        id +
        QStringLiteral("\" style=\"display:none; width:100%; box-sizing:border-box; "
                       "margin:0; white-space:pre-wrap; font-family:Consolas, monospace; "
                       "background:#f7f7f7; border:1px solid #ddd; padding:10px; "
                       "border-radius:6px;\">") +
        // "[" as an entity too, so that no later step takes the statement's text for a marker.
        HtmlEscape(sentencia).replace(QLatin1Char('['), QLatin1String("&#91;")) +
        QStringLiteral("</pre></div>");
    return boton;
}

// The embedded map of a position on the map service, labelled; nothing when a coordinate is not
// a number in range. The texts come escaped, as they stand in the page.
QString Mapa(const QString &Servicio, const QString &LatitudHtml, const QString &LongitudHtml,
             const QString &EtiquetaHtml)
{
    QString latitud;
    QString longitud;
    if (!texto_chat_ia::NormalizeCoordinate(HtmlUnescape(LatitudHtml), 90, -90, latitud) ||
        !texto_chat_ia::NormalizeCoordinate(HtmlUnescape(LongitudHtml), 180, -180, longitud))
        return QString();
    QString etiqueta = HtmlUnescape(EtiquetaHtml).trimmed();
    if (etiqueta.isEmpty())
        etiqueta = QStringLiteral("Ubicación");
    const double lat = latitud.toDouble();
    const double lon = longitud.toDouble();
    using texto_chat_ia::FormatCoordinate;
    const QString caja = FormatCoordinate(lon - 0.015) + QLatin1Char(',') +
                         FormatCoordinate(lat - 0.01) + QLatin1Char(',') +
                         FormatCoordinate(lon + 0.015) + QLatin1Char(',') +
                         FormatCoordinate(lat + 0.01);
    const QString enlace = Servicio + QStringLiteral("/?mlat=") + latitud +
                           QStringLiteral("&mlon=") + longitud + QStringLiteral("#map=16/") +
                           latitud + QLatin1Char('/') + longitud;
    return QStringLiteral("<div class=\"ai-map\"><iframe title=\"") + HtmlEscape(etiqueta) +
           QStringLiteral("\" loading=\"lazy\" src=\"") +
           HtmlEscape(Servicio + QStringLiteral("/export/embed.html")) + QStringLiteral("?bbox=") +
           Codificado(caja) + QStringLiteral("&amp;layer=mapnik&amp;marker=") +
           Codificado(latitud + QLatin1Char(',') + longitud) +
           QStringLiteral("\"></iframe><a href=\"") + HtmlEscape(enlace) +
           QStringLiteral("\" target=\"_blank\" rel=\"noopener\">Abrir en OpenStreetMap</a></div>");
}

SustitucionMarcador BloqueMapa(const QString &Servicio, QStringView LatitudHtml,
                               QStringView LongitudHtml, QStringView EtiquetaHtml)
{
    return {
        QString(),
        Mapa(Servicio, LatitudHtml.toString(), LongitudHtml.toString(), EtiquetaHtml.toString()),
        true};
}

} // namespace

// What the marker steps of one page share: the replacements made so far, so that equal markers
// are replaced alike and an address is asked once a page, and how much more the page may take.
// Each ask of the geocoding service may wait for it: past its limit an address vanishes, as one
// the service does not place. Each map loads a page of the map service and each button carries
// its statement: past their limits, markers stay the text they are.
struct MarcadoresPagina
{
    QHash<QString, SustitucionMarcador> Hechas;
    int Consultas = 10;
    int Mapas = 50;
    int BotonesSql = 1000;

    // What the marker becomes: what Hacer makes of it, the first time the page meets it.
    template <typename Funcion>
    SustitucionMarcador Sustituir(const MarcadorChat &Marcador, Funcion &&Hacer)
    {
        int &quedan = Marcador.Clase == MarcadorChat::Tipo::Sql ? BotonesSql : Mapas;
        if (quedan <= 0)
            return ComoTexto(Marcador.Texto);
        const QString clave = Marcador.Texto.toString();
        auto hecha = Hechas.constFind(clave);
        if (hecha == Hechas.constEnd())
            hecha = Hechas.insert(clave, Hacer(Marcador));
        if (!hecha->Bloque.isEmpty())
            --quedan;
        return *hecha;
    }
};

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

QStringList TRenderChatIA::PartesPlantilla(bool ConAviso) const
{
    static const QString aviso = QStringLiteral(
        "<div class=\"ai-warning\">Las respuestas generadas por la inteligencia artificial "
        "generativa pueden contener errores, omisiones o información inexacta. Se recomienda "
        "revisar y verificar la información antes de utilizarla para la toma de decisiones."
        "</div>");
    static const QLatin1String cuerpo("{{BODY_HTML}}");
    const std::pair<QLatin1String, QString> sustitutos[] = {
        {QLatin1String("{{WARNING_HTML}}"), ConAviso ? aviso : QString()},
        {QLatin1String("{{MAIN_FONT}}"), FuenteSegura(FMainFont)},
    };
    // One pass over the template: what is put in is not searched again, so a question that
    // holds a placeholder's text stays as typed.
    QStringList partes(1);
    qsizetype desde = 0;
    qsizetype llave = FHTMLTemplate.indexOf(QLatin1String("{{"));
    while (llave >= 0) {
        const QStringView resto = QStringView(FHTMLTemplate).sliced(llave);
        qsizetype siguiente = llave + 2;
        if (resto.startsWith(cuerpo)) {
            partes.last() += QStringView(FHTMLTemplate).sliced(desde, llave - desde);
            partes.append(QString());
            desde = siguiente = llave + cuerpo.size();
        } else {
            for (const auto &[nombre, valor] : sustitutos) {
                if (resto.startsWith(nombre)) {
                    partes.last() += QStringView(FHTMLTemplate).sliced(desde, llave - desde);
                    partes.last() += valor;
                    desde = siguiente = llave + nombre.size();
                    break;
                }
            }
        }
        llave = FHTMLTemplate.indexOf(QLatin1String("{{"), siguiente);
    }
    partes.last() += QStringView(FHTMLTemplate).sliced(desde);
    return partes;
}

namespace {

void CambiarH2PorH3(QString &Pagina)
{
    Pagina.replace(QLatin1String("<h2>"), QLatin1String("<h3>"));
    Pagina.replace(QLatin1String("</h2>"), QLatin1String("</h3>"));
}

} // namespace

QString TRenderChatIA::ApplyTemplate(const QString &Body, bool ConAviso) const
{
    QString pagina = PartesPlantilla(ConAviso).join(Body);
    CambiarH2PorH3(pagina);
    return pagina;
}

QString TRenderChatIA::MarkdownToPage(const QString &Markdown)
{
    // The body goes straight into the page piece by piece, the markers of each piece of answers
    // rendered as it comes: a long conversation is not copied whole from step to step.
    const QStringList partes = PartesPlantilla(true);
    QString pagina;
    if (partes.size() == 2) {
        pagina.reserve(partes.at(0).size() + partes.at(1).size() + Markdown.size() * 4);
        pagina = partes.at(0);
    }
    qsizetype claseUltima = -1;
    MarcadoresPagina marcadores;
    ConvertirMarkdown(Markdown, [&](const QByteArray &Pieza, bool EsPregunta) {
        if (EsPregunta) {
            claseUltima = pagina.size() + kFinClasePregunta;
            pagina += QString::fromUtf8(Pieza);
        } else {
            pagina += RenderMarkers(QString::fromUtf8(Pieza), marcadores);
        }
    });
    if (claseUltima >= 0)
        pagina.insert(claseUltima, QLatin1String(kUltimaPregunta.data(), kUltimaPregunta.size()));
    if (partes.size() == 2) {
        pagina += partes.at(1);
        CambiarH2PorH3(pagina);
        return pagina;
    }
    // A template without the body, or with it more than once.
    return ApplyTemplate(pagina, true);
}

QString TRenderChatIA::MarkdownToHtml(const QString &Markdown)
{
    QByteArray html;
    html.reserve(Markdown.size() * 2);
    qsizetype claseUltima = -1;
    ConvertirMarkdown(Markdown, [&](const QByteArray &Pieza, bool EsPregunta) {
        if (EsPregunta)
            claseUltima = html.size() + kFinClasePregunta;
        html += Pieza;
    });
    if (claseUltima >= 0)
        html.insert(claseUltima, kUltimaPregunta);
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
    MarcadoresPagina pagina;
    return texto_chat_ia::SustituirMarcadores(Html, [&pagina](const MarcadorChat &m) {
        if (m.Clase != MarcadorChat::Tipo::Sql)
            return ComoTexto(m.Texto);
        return pagina.Sustituir(m, BotonSql);
    });
}

QString TRenderChatIA::ResolveMapAddresses(const QString &Html)
{
    MarcadoresPagina pagina;
    return texto_chat_ia::SustituirMarcadores(Html, [&](const MarcadorChat &m) {
        if (m.Clase != MarcadorChat::Tipo::Direccion)
            return ComoTexto(m.Texto);
        const QString clave = m.Texto.toString();
        auto hecha = pagina.Hechas.constFind(clave);
        if (hecha != pagina.Hechas.constEnd())
            return *hecha;
        QString latitud;
        QString longitud;
        QString direccion;
        // The address goes back escaped: the page stays sound until RenderMaps reads it.
        const SustitucionMarcador sustitucion =
            SituarDireccion(m.Campos[0], latitud, longitud, direccion, pagina)
                ? ComoTexto(QStringLiteral("[[MAP|") + latitud + QLatin1Char('|') + longitud +
                            QLatin1Char('|') + direccion + QStringLiteral("]]"))
                : Desaparece();
        return *pagina.Hechas.insert(clave, sustitucion);
    });
}

QString TRenderChatIA::RenderMaps(const QString &Html) const
{
    const QString servicio = SinBarraFinal(FAjustes.UrlMapas, kServicioMapas);
    MarcadoresPagina pagina;
    return texto_chat_ia::SustituirMarcadores(Html, [&](const MarcadorChat &m) {
        if (m.Clase != MarcadorChat::Tipo::Mapa)
            return ComoTexto(m.Texto);
        return pagina.Sustituir(m, [&servicio](const MarcadorChat &Mapa) {
            return BloqueMapa(servicio, Mapa.Campos[0], Mapa.Campos[1], Mapa.Campos[2]);
        });
    });
}

QString TRenderChatIA::RenderMarkers(const QString &Html, MarcadoresPagina &Pagina)
{
    // The three steps in one pass over the page, with the same outcome: an address placed by
    // the service becomes its map at once.
    const QString servicio = SinBarraFinal(FAjustes.UrlMapas, kServicioMapas);
    const auto hacer = [&](const MarcadorChat &m) {
        switch (m.Clase) {
        case MarcadorChat::Tipo::Sql:
            return BotonSql(m);
        case MarcadorChat::Tipo::Direccion: {
            QString latitud;
            QString longitud;
            QString direccion;
            if (!SituarDireccion(m.Campos[0], latitud, longitud, direccion, Pagina))
                return Desaparece();
            return BloqueMapa(servicio, latitud, longitud, direccion);
        }
        case MarcadorChat::Tipo::Mapa:
            break;
        }
        return BloqueMapa(servicio, m.Campos[0], m.Campos[1], m.Campos[2]);
    };
    return texto_chat_ia::SustituirMarcadores(
        Html, [&](const MarcadorChat &m) { return Pagina.Sustituir(m, hacer); });
}

bool TRenderChatIA::SituarDireccion(QStringView DireccionHtml, QString &Latitud, QString &Longitud,
                                    QString &Direccion, MarcadoresPagina &Pagina)
{
    const QString direccion = HtmlUnescape(DireccionHtml.toString()).trimmed();
    if (!FGeocodedLocations.contains(direccion)) {
        if (Pagina.Consultas <= 0)
            return false;
        --Pagina.Consultas;
    }
    if (!GeocodeAddress(direccion, Latitud, Longitud))
        return false;
    Direccion = HtmlEscape(direccion);
    return true;
}

bool TRenderChatIA::GeocodeAddress(const QString &Address, QString &Latitud, QString &Longitud)
{
    Latitud.clear();
    Longitud.clear();
    if (Address.trimmed().isEmpty() || Address.size() > kLongitudDireccion)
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
