#pragma once

#include "base/component.h"

#include <QDialog>
#include <QTextBrowser>

#include <functional>

class QUrl;
namespace plat {
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The browser of the framework. No web engine is built into this system: our own HTML (the
// texts and pages the framework writes) shows in a QTextBrowser, which runs no script and loads
// nothing from the network; a real web page (an http or https address) is handed to the
// desktop's browser. Any other kind of address is refused.

// A browser control: our HTML shown without scripts. Links to local pages are followed in it,
// http and https links go to the desktop's browser, others are ignored.
class NavegadorWeb : public QTextBrowser
{
    Q_OBJECT

public:
    explicit NavegadorWeb(QWidget *parent = nullptr);

    // Whether it has shown anything yet: a browser that has navigated nowhere cannot print.
    bool Inicializado() const { return m_inicializado; }
    // Shows Direccion: a local file ("file:" or a path) here; an http or https address in the
    // desktop's browser. False, with nothing shown, for any other address.
    bool Navegar(const QString &Direccion);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    bool m_inicializado = false;
};

// How an http or https address is opened in the desktop's browser (replaceable by tests);
// false when it could not be opened.
using AbridorPaginaWeb = std::function<bool(const QUrl &Direccion)>;
AbridorPaginaWeb &AbridorPaginasWeb();
// Whether Direccion is an http or https address with a host.
bool EsDireccionWeb(const QUrl &Direccion);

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
    NavegadorWeb *WebBrowser1 = nullptr;

    // Navigates to the address in the bar; an address that is not ours nor the web's is
    // warned about.
    Q_INVOKABLE void Ir();
    Q_INVOKABLE void pbAplicarClick() { Ir(); }
    Q_INVOKABLE void pbAnteriorClick();
    Q_INVOKABLE void pbSiguienteClick();

    // The standard dimensions, configuration and texts of the framework's forms.
    void FormCreate();
};

// Opens the browser window on URL, modally: the address bar and history buttons only when
// Opciones holds "Interactivo". An http or https address goes to the desktop's browser and the
// window then shows the address bar only in the interactive mode (with nothing to show without
// it, no window is opened). The window is freed when it closes.
void ShowWebBrowser(const QString &URL, const QString &Opciones);
// Writes Texto (in the ANSI code page) to this station's HTML file in the temporary folder
// (deleted first) and shows it in WebBrowser. Without a browser nothing happens and no file is
// written. The file's path, empty when nothing was written.
QString MostrarTextoEnWebBrowser(const QString &Texto, NavegadorWeb *WebBrowser);
// The blank page, then 100 ms with the events served.
void NavegarAPaginaEnBlanco(NavegadorWeb *WebBrowser);
// Prints the page shown through the printer dialog (the presenter). A browser that has shown
// nothing yet is told "El control TEdgeBrowser no está inicializado." and prints nothing.
// Opciones is not read.
void ImprimirWebBrowser(NavegadorWeb *WebBrowser, const QString &Opciones = QString());
