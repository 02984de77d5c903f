/*
 * Shows the chat's HTML pages in an embedded browser and carries their messages back to the
 * window. A scheme of the program's own is registered at load time; ManejadorPaginas answers its
 * addresses from a folder, PaginaChat decides which navigations go ahead, and ConPoliticaSeguridad
 * writes the content policy into a page's text. VistaChatIA builds the page on the profile it is
 * given, injects the web channel library and the bridge script into the application world and
 * publishes PuenteChatIA there, whose Mensaje hands the JSON on to the window.
 */
#include "chat_ia_pagina.h"

#include "chat_ia.h"

#include "services/activacion_principal.h"

#include "base/exception_guard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace chat_ia {

namespace {

// The scheme must be known to the engine before the application object exists: this runs when
// the program is loaded, before main, in every program that can open the chat.
void registrarEsquema()
{
    QWebEngineUrlScheme esquema(kEsquema);
    // Host syntax gives these addresses a host and a path but no port, which is what
    // requestStarted takes apart.
    esquema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    esquema.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(esquema);
}

QString leerRecurso(const QString &Ruta)
{
    QFile f(Ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// An https address of a web page: opened in the desktop's browser, never in the chat.
void abrirFuera(const QUrl &Direccion)
{
    // The opener is an installable function: while none is set, or when the address is not
    // permitted, the click has no effect.
    if (activacion_principal::EsDireccionWebPermitida(Direccion) &&
        activacion_principal::AbrirDireccionWeb)
        activacion_principal::AbrirDireccionWeb(Direccion);
}

// The page a link with a target asks for: it opens the address outside and goes.
class PaginaExterna : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        abrirFuera(url);
        // The engine is still inside a call on this page, so the deletion waits for the event
        // loop. Returning false keeps the address from loading here as well.
        deleteLater();
        return false;
    }
};

// A page of the chat: the window's own addresses in the main frame (and the HTML handed over
// as a string), the map service in frames, links to the desktop's browser.
class PaginaChat : public QWebEnginePage
{
public:
    PaginaChat(QWebEngineProfile &Perfil, const QString &HostMapas, QObject *Padre)
        : QWebEnginePage(&Perfil, Padre)
        , m_hostMapas(HostMapas)
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType tipo, bool principal) override
    {
        const QString esquema = url.scheme().toLower();
        if (principal) {
            // A clicked link never navigates the chat itself, not even to one of its own
            // addresses; the scheme test below is for loads started in other ways.
            if (tipo == NavigationTypeLinkClicked) {
                abrirFuera(url);
                return false;
            }
            return esquema == QLatin1String(kEsquema) || esquema == QLatin1String("data") ||
                   url == QUrl(QStringLiteral("about:blank"));
        }
        // Frames need https and the exact map host, compared without regard to case. With an empty
        // m_hostMapas no frame may navigate.
        return esquema == QLatin1String("https") && !m_hostMapas.isEmpty() &&
               url.host().compare(m_hostMapas, Qt::CaseInsensitive) == 0;
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // The new page's address is not known yet; it arrives in PaginaExterna's
        // acceptNavigationRequest. The parent frees the page if no navigation ever comes.
        return new PaginaExterna(profile(), this);
    }
    // A page's console is not the program's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {}

private:
    QString m_hostMapas;
};

QWebEngineScript scriptMundoPropio(const QString &Nombre, const QString &Fuente,
                                   QWebEngineScript::InjectionPoint Momento)
{
    QWebEngineScript script;
    script.setName(Nombre);
    script.setSourceCode(Fuente);
    script.setInjectionPoint(Momento);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // Keeps the bridge out of the map service's frame.
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

} // namespace chat_ia

// Q_CONSTRUCTOR_FUNCTION builds an identifier from its argument, so it needs a plain name without
// "chat_ia::"; this global function provides one.
static void registrarEsquemaPaginasChat()
{
    chat_ia::registrarEsquema();
}
Q_CONSTRUCTOR_FUNCTION(registrarEsquemaPaginasChat)

namespace chat_ia {

QString ConPoliticaSeguridad(const QString &Pagina, const QString &UrlMapas)
{
    const QUrl mapas(UrlMapas.trimmed());
    QString marcos = QStringLiteral("'none'");
    if (mapas.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        !mapas.host().isEmpty()) {
        // The origin is rebuilt from the parsed parts, so a path or query in UrlMapas does not
        // reach the policy. The encoded form turns an international host name into ASCII. port()
        // is -1 when the address names none; with port 8443, ":8443" is appended.
        QString origen = QStringLiteral("https://") + mapas.host(QUrl::FullyEncoded);
        if (mapas.port() > 0)
            origen += u':' + QString::number(mapas.port());
        marcos = origen;
    }
    const QString meta =
        QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                       "'none'; script-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                       "frame-src ") +
        marcos + QStringLiteral("; base-uri 'none'; form-action 'none'\">");
    // After "<head" there must be a space or the closing ">", so "<header>" does not match while a
    // head with attributes does.
    static const QRegularExpression cabeza(QStringLiteral("<head(\\s[^>]*)?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = cabeza.match(Pagina);
    QString pagina = Pagina;
    if (m.hasMatch())
        return pagina.insert(m.capturedEnd(), meta);
    // A page without a head gets one in front of its text, so that the policy still precedes the
    // content.
    return QStringLiteral("<head>") + meta + QStringLiteral("</head>") + pagina;
}

} // namespace chat_ia

// The library's resource, named after its .qrc (outside any namespace).
static void iniciarRecursoPuente()
{
    // A resource linked in from a static library has to be initialised explicitly, or its files
    // may not be found at run time.
    Q_INIT_RESOURCE(puente_chat);
}

namespace chat_ia {

const QString &ScriptPuente()
{
    // Must come before the first read: the text is kept in a static, so a read that failed would
    // leave the script empty for the rest of the run.
    iniciarRecursoPuente();
    static const QString script = leerRecurso(QStringLiteral(":/asistente/puente_chat.js"));
    return script;
}

void PrepararMotor()
{
    // A value already present in the environment is kept; a variable set to empty text counts as
    // unset.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool IdPreguntaValido(const QString &Id)
{
    // At most nine digits, so the largest number, 999999999, still fits a 32-bit int.
    static const QRegularExpression forma(QStringLiteral("^question-[0-9]{1,9}$"));
    return forma.match(Id).hasMatch();
}

ManejadorPaginas::ManejadorPaginas(const QString &Carpeta, QObject *Padre)
    : QWebEngineUrlSchemeHandler(Padre)
    , m_carpeta(Carpeta)
{}

void ManejadorPaginas::requestStarted(QWebEngineUrlRequestJob *Peticion)
{
    const QUrl url = Peticion->requestUrl();
    // Drops the leading slash: "/chat.html" becomes "chat.html". The name must then equal one of
    // the two constants, so no other path is ever joined to the folder.
    const QString nombre = url.path().mid(1);
    if (url.host() != QLatin1String(kHost) ||
        (nombre != kPaginaChat && nombre != kPaginaInformacion)) {
        Peticion->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile archivo(QDir(m_carpeta).filePath(nombre));
    if (!archivo.open(QIODevice::ReadOnly)) {
        Peticion->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the reply after this method has returned, so the buffer belongs to the
    // request and lives as long as it does. It must be open for reading before reply().
    auto *cuerpo = new QBuffer(Peticion);
    cuerpo->setData(archivo.readAll());
    cuerpo->open(QIODevice::ReadOnly);
    Peticion->reply(QByteArrayLiteral("text/html;charset=utf-8"), cuerpo);
}

} // namespace chat_ia

PuenteChatIA::PuenteChatIA(TfGENECIAG &Ventana, QObject *Padre)
    : QObject(Padre)
    , m_ventana(&Ventana)
{}

void PuenteChatIA::Mensaje(const QString &Json)
{
    // The QPointer turns null once the window is destroyed; a message that arrives later is
    // dropped.
    if (TfGENECIAG *ventana = m_ventana.data())
        plat::guarded([&] { ventana->PaginaMensaje(Json); }, ventana);
}

VistaChatIA::VistaChatIA(TfGENECIAG &Ventana, QWebEngineProfile &Perfil, const QString &HostMapas,
                         QWidget *Padre)
    : QWebEngineView(Padre)
{
    chat_ia::PrepararMotor();
    auto *pagina = new chat_ia::PaginaChat(Perfil, HostMapas, this);
    QWebEngineSettings *ajustes = pagina->settings();
    // The page's own scripts are refused by its content policy; the bridge runs in its world.
    ajustes->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    ajustes->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    ajustes->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    ajustes->setDefaultTextEncoding(QStringLiteral("utf-8"));
    const QString qwebchannel =
        chat_ia::leerRecurso(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // The library goes in at document creation and the bridge at document ready, so QWebChannel is
    // already defined when the bridge runs.
    pagina->scripts().insert(chat_ia::scriptMundoPropio(QStringLiteral("qwebchannel"), qwebchannel,
                                                        QWebEngineScript::DocumentCreation));
    pagina->scripts().insert(chat_ia::scriptMundoPropio(
        QStringLiteral("puente"), chat_ia::ScriptPuente(), QWebEngineScript::DocumentReady));
    // The view owns the channel and the channel owns the bridge object, so both go with the view.
    m_canal = new QWebChannel(this);
    m_canal->registerObject(QStringLiteral("puenteChatIA"), new PuenteChatIA(Ventana, m_canal));
    // Must be the world given in scriptMundoPropio: the channel's transport is visible in that
    // world alone, and the bridge could not connect from another.
    pagina->setWebChannel(m_canal, QWebEngineScript::ApplicationWorld);
    // Scripts and channel are in place before the view takes the page, so its first load already
    // has them.
    setPage(pagina);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_cargando = true; });
    // The result is ignored: a failed load also ends the loading state.
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { m_cargando = false; });
}

VistaChatIA::~VistaChatIA() = default;
