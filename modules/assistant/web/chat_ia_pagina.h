#pragma once

// The chat window's pages: a browser per page of the window, served from the window's private
// folder under an address scheme of the program, with a content policy that runs no script of
// the page, and the bridge script that the program injects into a world of its own.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

class QWebChannel;
class QWebEngineProfile;
class TfGENECIAG;

namespace chat_ia {

// The scheme of the pages' addresses and the host name under which a window serves them.
inline constexpr char kEsquema[] = "duvurov-ia";
inline constexpr char kHost[] = "conversacion";
// The pages a window serves.
inline const QString kPaginaChat = QStringLiteral("chat.html");
inline const QString kPaginaInformacion = QStringLiteral("informacion.html");

// The page with its content policy as the first element of its head: no script (neither the
// page's nor an outside one), inline styles, images only as data: addresses, frames only from
// the map service's host (UrlMapas, an https address; none when it is not one), nothing else.
QString ConPoliticaSeguridad(const QString &Pagina, const QString &UrlMapas);
// The bridge script (pagina/puente_chat.js).
const QString &ScriptPuente();
// Makes ready the engine's start: run as root, without Chromium's sandbox (which would end the
// process). Before the first profile or page.
void PrepararMotor();
// Whether a question id from a page is one the program gives ("question-" and digits).
bool IdPreguntaValido(const QString &Id);

// Serves the window's two pages from its folder, and nothing else.
class ManejadorPaginas : public QWebEngineUrlSchemeHandler
{
public:
    ManejadorPaginas(const QString &Carpeta, QObject *Padre);
    void requestStarted(QWebEngineUrlRequestJob *Peticion) override;

private:
    QString m_carpeta;
};

} // namespace chat_ia

// The object a page's bridge talks to, through the channel of the bridge's world.
class PuenteChatIA : public QObject
{
    Q_OBJECT

public:
    PuenteChatIA(TfGENECIAG &Ventana, QObject *Padre);

public slots:
    void Mensaje(const QString &Json);

private:
    QPointer<TfGENECIAG> m_ventana;
};

// A browser of the chat window on the window's own profile: its pages come only from the
// window's folder (frames only from the map service), its links open in the desktop's browser,
// no context menu, and the bridge with its channel in every page.
class VistaChatIA : public QWebEngineView
{
    Q_OBJECT

public:
    VistaChatIA(TfGENECIAG &Ventana, QWebEngineProfile &Perfil, const QString &HostMapas,
                QWidget *Padre);
    ~VistaChatIA() override;

    // A page has been asked for since the view was made.
    bool Inicializado() const { return m_inicializado; }
    void SetInicializado() { m_inicializado = true; }
    bool Cargando() const { return m_cargando; }

private:
    bool m_inicializado = false;
    bool m_cargando = false;
    QWebChannel *m_canal = nullptr;
};
