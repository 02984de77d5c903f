#pragma once

// Test support for the embedded browser: waiting for a page, reading it through a script of the
// application's own (which runs even where the page's scripts are off), a loopback web server
// with a few pages, and pictures of the forms for a person to look at.

#include "web/navegador_web_incrustado.h"

#include "net/http_test_server.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QSignalSpy>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>

#include <memory>

namespace pruebas_web {

inline constexpr int kEspera = 30000;

// Waits for the navigation under way to end; whether it showed its page.
inline bool esperarCarga(NavegadorIncrustado &Navegador)
{
    if (!Navegador.Cargando())
        return Navegador.UltimaCargaCorrecta();
    QSignalSpy fin(&Navegador, &QWebEngineView::loadFinished);
    if (!fin.wait(kEspera))
        return false;
    return fin.takeLast().at(0).toBool();
}

// Runs Accion (a back or forward step, a click) and waits for the navigation it starts.
template <typename Accion> bool cargaTras(NavegadorIncrustado &Navegador, Accion &&accion)
{
    QSignalSpy fin(&Navegador, &QWebEngineView::loadFinished);
    accion();
    if (fin.isEmpty() && !fin.wait(kEspera))
        return false;
    return fin.takeLast().at(0).toBool();
}

// The value of Script on the page shown, run apart from the page's own scripts.
inline QVariant ejecutarScript(NavegadorIncrustado &Navegador, const QString &Script)
{
    struct Estado
    {
        QEventLoop bucle;
        QVariant valor;
        bool hecho = false;
    };
    auto estado = std::make_shared<Estado>();
    Navegador.page()->runJavaScript(Script, QWebEngineScript::ApplicationWorld,
                                    [estado](const QVariant &Valor) {
                                        estado->valor = Valor;
                                        estado->hecho = true;
                                        estado->bucle.quit();
                                    });
    if (!estado->hecho) {
        QTimer::singleShot(kEspera, &estado->bucle, &QEventLoop::quit);
        estado->bucle.exec();
    }
    return estado->valor;
}

inline QString textoPagina(NavegadorIncrustado &Navegador)
{
    return ejecutarScript(Navegador, QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

// A web server on 127.0.0.1 serving the pages given by path (the query is not part of the
// path), in UTF-8; any other path is "404 Not Found".
class ServidorPaginas
{
public:
    QHash<QByteArray, QByteArray> paginas;
    testsupport::HttpTestServer servidor;

    ServidorPaginas()
    {
        servidor.handler = [this](const testsupport::HttpTestServer::Request &Peticion) {
            testsupport::HttpTestServer::Reply respuesta;
            const QByteArray ruta = Peticion.target.split('?').value(0);
            respuesta.headers = {{"Content-Type", "text/html; charset=utf-8"}};
            if (paginas.contains(ruta)) {
                respuesta.body = paginas.value(ruta);
            } else {
                respuesta.status = 404;
                respuesta.reason = "Not Found";
                respuesta.body = "<html><body>No existe</body></html>";
            }
            return std::optional(respuesta);
        };
    }
    QString url(const char *Ruta) const
    {
        return servidor.url(QString::fromLatin1(Ruta)).toString();
    }
    // The requests for a path (with its query), in order.
    QList<QByteArray> pedidas(const QByteArray &Ruta) const
    {
        QList<QByteArray> lista;
        for (const auto &peticion : servidor.requests) {
            if (peticion.target.split('?').value(0) == Ruta)
                lista.append(peticion.target);
        }
        return lista;
    }
};

// Saves a picture of Ventana as <name>.png in the folder DUVUROV_CAPTURAS names, when it names
// one: the forms are looked at by a person, not compared by the tests.
inline void capturar(QWidget &Ventana, const char *Nombre)
{
    const QString carpeta = qEnvironmentVariable("DUVUROV_CAPTURAS");
    if (carpeta.isEmpty())
        return;
    // A modal form under the scripted presenter is not on the screen, and the engine draws
    // only what is; it draws its frame a moment after the page has loaded.
    Ventana.show();
    QEventLoop pausa;
    QTimer::singleShot(1500, &pausa, &QEventLoop::quit);
    pausa.exec();
    Ventana.grab().save(
        QDir(carpeta).filePath(QString::fromLatin1(Nombre) + QStringLiteral(".png")));
}

} // namespace pruebas_web
