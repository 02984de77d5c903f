#include "navegador_web.h"

#include "common/cp1252.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace navegador_web {

// A local file named by an address: a "file:" address, or a path (a one-letter scheme is a
// drive). Empty for any other address.
QString rutaLocal(const QUrl &Direccion)
{
    if (Direccion.isLocalFile())
        return Direccion.toLocalFile();
    if (Direccion.scheme().size() <= 1)
        return QString(Direccion.toString()).replace(u'\\', u'/');
    return {};
}

// Our pages are written in the ANSI code page or in UTF-8: a text that is valid UTF-8 is read
// as such, any other as ANSI.
QString decodificar(const QByteArray &Bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(Bytes);
    if (!utf8.hasError())
        return texto;
    return TextoDeAnsi(Bytes);
}

// The page without its scripts: the rich-text engine runs none, but would show their text.
QString sinScripts(QString Html)
{
    static const QRegularExpression scripts(
        QStringLiteral("<script\\b[^>]*>.*?</script\\s*>|<script\\b[^>]*/>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return Html.remove(scripts);
}

} // namespace navegador_web

// --- The browser control -----------------------------------------------------------------------

bool EsDireccionWeb(const QUrl &Direccion)
{
    const QString esquema = Direccion.scheme().toLower();
    return Direccion.isValid() && !Direccion.host().isEmpty() &&
           (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

AbridorPaginaWeb &AbridorPaginasWeb()
{
    static AbridorPaginaWeb abridor = [](const QUrl &Direccion) {
        return QDesktopServices::openUrl(Direccion);
    };
    return abridor;
}

NavegadorWeb::NavegadorWeb(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &Enlace) {
        if (EsDireccionWeb(Enlace))
            AbridorPaginasWeb()(Enlace);
        else if (!navegador_web::rutaLocal(Enlace).isEmpty())
            setSource(Enlace);
    });
}

bool NavegadorWeb::Navegar(const QString &Direccion)
{
    const QString direccion = Direccion.trimmed();
    const QUrl url(direccion);
    if (EsDireccionWeb(url))
        return AbridorPaginasWeb() && AbridorPaginasWeb()(url);
    const QUrl archivo = ArchivoLocalExistente(direccion);
    if (archivo.isEmpty())
        return false;
    // The same file written anew is read again: a page file is rewritten on every call.
    if (archivo == source())
        reload();
    else
        setSource(archivo, QTextDocument::HtmlResource);
    return true;
}

QUrl ArchivoLocalExistente(const QString &Direccion)
{
    const QUrl url(Direccion);
    // A path is taken as written (a "\\" is a folder separator), not as an address.
    const QString ruta = url.scheme().size() <= 1 ? QString(Direccion).replace(u'\\', u'/')
                                                  : navegador_web::rutaLocal(url);
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        return {};
    return QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath());
}

QVariant NavegadorWeb::loadResource(int type, const QUrl &name)
{
    // Only local files are read: an image or style sheet of a page never reaches the network.
    QUrl resuelta = source().resolved(name);
    const QString ruta = navegador_web::rutaLocal(resuelta.isEmpty() ? name : resuelta);
    if (ruta.isEmpty())
        return {};
    if (type != QTextDocument::HtmlResource)
        return QTextBrowser::loadResource(type, QUrl::fromLocalFile(ruta));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    const QString pagina = navegador_web::sinScripts(navegador_web::decodificar(archivo.readAll()));
    // An empty file is the blank page, not a missing one.
    return pagina.isEmpty() ? QStringLiteral("<html></html>") : pagina;
}

void NavegadorWeb::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    if (navegador_web::rutaLocal(name).isEmpty())
        return;
    QTextBrowser::doSetSource(name, type);
}
