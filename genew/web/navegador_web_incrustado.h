#pragma once

#include "base/component.h"

#include <QDialog>
#include <QWebEngineView>

class QUrl;
namespace plat {
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The embedded browser of the framework (QtWebEngine) and the services around it: the window
// "Explorador Web", our own text shown as a page, the blank page and printing a page.
//
// These live in the library genew_web, the only one of the framework that links QtWebEngine:
// loading it costs every process that links it, so the rest of the framework and its tests do
// not. Our own HTML that needs no script and no web page (the detail viewer) keeps the plain
// text browser of navegador_web.h.

// A browser control on one page. It opens web pages (http and https, scripts allowed), our own
// pages (local files, and the blank page, with scripts switched off: they are written from
// records and messages that anyone may have typed) and nothing else: a link or a redirect to
// another kind of address is not followed. Its pages share one profile kept in memory for the
// run (cookies of a web page's login last until the program ends).
class NavegadorIncrustado : public QWebEngineView
{
    Q_OBJECT

public:
    explicit NavegadorIncrustado(QWidget *parent = nullptr);

    // Whether it has been sent anywhere yet: a browser that has shown nothing cannot print.
    bool Inicializado() const { return m_inicializado; }
    // Between a navigation's start and its end.
    bool Cargando() const { return m_cargando; }
    // Whether the last navigation that ended showed its page (false for an unreachable server).
    bool UltimaCargaCorrecta() const { return m_ultimaCorrecta; }

    // Goes to Direccion: an http or https address, "about:blank", or a local page (a "file:"
    // address or a path, which must exist). False, going nowhere, for anything else.
    bool Navegar(const QString &Direccion);
    // Shows our own HTML, with no scripts run.
    void MostrarHtml(const QString &Html);

    // Whether the control opens Direccion (a path is taken as a local page).
    static bool DireccionNavegable(const QUrl &Direccion);

private:
    bool m_inicializado = false;
    bool m_cargando = false;
    bool m_ultimaCorrecta = false;
};

// "Explorador Web": a modal window on an address, with an address bar and history buttons
// shown only in the interactive mode. Freed when it closes.
class TfGENEWEBB : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEWEBB(plat::Component *owner, QWidget *parent = nullptr);

    plat::Panel *PanelControl = nullptr;
    plat::Label *Label1 = nullptr;
    plat::Edit *URL = nullptr;
    plat::SpeedButton *pbAplicar = nullptr;
    plat::SpeedButton *pbAnterior = nullptr;
    plat::SpeedButton *pbSiguiente = nullptr;
    plat::Panel *Panel2 = nullptr;
    NavegadorIncrustado *WebBrowser1 = nullptr;

    // Navigates to the address in the bar; an address the browser does not open is warned
    // about. False when it was refused.
    Q_INVOKABLE bool Ir();
    Q_INVOKABLE void pbAplicarClick() { Ir(); }
    Q_INVOKABLE void pbAnteriorClick();
    Q_INVOKABLE void pbSiguienteClick();

    // The standard dimensions, configuration and texts of the framework's forms.
    void FormCreate();
};

// Opens the browser window on URL, modally: the address bar and history buttons only when
// Opciones holds "Interactivo". An address the browser does not open is warned about, and then
// no window opens unless it is interactive (where another address can be typed). The window is
// freed when it closes.
void ShowWebBrowser(const QString &URL, const QString &Opciones);
// Writes Texto (in the ANSI code page) to this station's HTML file in the temporary folder
// (deleted first) and shows it in WebBrowser, without running its scripts. Without a browser
// nothing happens and no file is written. The file's path, empty when nothing was written.
QString MostrarTextoEnWebBrowser(const QString &Texto, NavegadorIncrustado *WebBrowser);
// The blank page, then 100 ms with the events served.
void NavegarAPaginaEnBlanco(NavegadorIncrustado *WebBrowser);
// Prints the page shown, after the printer dialog (through the presenter). A browser that has
// shown nothing yet is told "El control del navegador no está inicializado." and prints nothing.
// Opciones is not read.
void ImprimirWebBrowser(NavegadorIncrustado *WebBrowser, const QString &Opciones = QString());
