#pragma once

#include <QTextBrowser>

#include <functional>

class QUrl;

// A light browser for our own HTML where no script and no web page is wanted (the detail
// viewer's texts): a QTextBrowser, which runs no script and loads nothing from the network, and
// costs nothing to load. Web pages and the framework's browser services are the embedded
// browser's (navegador_web_incrustado.h).

// Our HTML shown without scripts. Links to local pages are followed in it, http and https links
// go to the desktop's browser, others are ignored.
class NavegadorWeb : public QTextBrowser
{
    Q_OBJECT

public:
    explicit NavegadorWeb(QWidget *parent = nullptr);

    // Shows Direccion: a local file ("file:" or a path) here; an http or https address in the
    // desktop's browser. False, with nothing shown, for any other address.
    bool Navegar(const QString &Direccion);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
};

// How an http or https address is opened in the desktop's browser (replaceable by tests);
// false when it could not be opened.
using AbridorPaginaWeb = std::function<bool(const QUrl &Direccion)>;
AbridorPaginaWeb &AbridorPaginasWeb();
// A path (a one-letter scheme is a drive, a "\" a folder separator) or a "file:" address as the
// absolute address of a local file that exists; empty for any other address and for a file that
// is not there.
QUrl ArchivoLocalExistente(const QString &Direccion);
// Whether Direccion is an http or https address with a host.
bool EsDireccionWeb(const QUrl &Direccion);
