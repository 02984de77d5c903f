#include "navegador_web.h"

#include "geneinic.h"

#include "common/cp1252.h"
#include "common/mensajes.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/dialogos_generales.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "forms/controls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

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

// This station's page file: the temporary name of the services form (instance 0) when the
// general database can give one, else one of this process.
QString archivoPagina()
{
    QString nombre;
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        try {
            nombre = TModuloDatos::NombreTablaTemporal(servicios, 0);
        } catch (const std::exception &) {
            nombre.clear();
        }
    }
    if (nombre.isEmpty())
        nombre = QStringLiteral("NAVEGADOR_") + QString::number(QCoreApplication::applicationPid());
    return CarpetaTemporalEfectiva() + nombre + QStringLiteral(".html");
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
    // A path is taken as written (a "\" is a folder separator), not as an address.
    const QString ruta = url.scheme().size() <= 1 ? QString(direccion).replace(u'\\', u'/')
                                                  : navegador_web::rutaLocal(url);
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        return false;
    const QUrl archivo = QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath());
    // The same file written anew is read again: a page file is rewritten on every call.
    if (archivo == source())
        reload();
    else
        setSource(archivo, QTextDocument::HtmlResource);
    m_inicializado = true;
    return true;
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

// --- The browser window -----------------------------------------------------------------------

TfGENEWEBB::TfGENEWEBB(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEWEBB"));
    setWindowTitle(QStringLiteral("Explorador Web"));
    resize(953, 570);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(33);
    auto *barra = new QHBoxLayout(PanelControl);
    barra->setContentsMargins(4, 2, 4, 2);
    Label1 = new plat::Label(this, PanelControl, QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("URL"));
    URL = new plat::Edit(this, PanelControl, QStringLiteral("URL"));
    URL->setText(QStringLiteral("http://"));
    const auto boton = [this](const char *nombre, const char *texto, void (TfGENEWEBB::*accion)()) {
        auto *b = new plat::SpeedButton(this, PanelControl, QString::fromLatin1(nombre));
        b->setText(QString::fromUtf8(texto));
        b->SetOnClick([this, accion](QWidget &) { (this->*accion)(); });
        return b;
    };
    pbAplicar = boton("pbAplicar", "Ir", &TfGENEWEBB::pbAplicarClick);
    pbAnterior = boton("pbAnterior", "Anterior", &TfGENEWEBB::pbAnteriorClick);
    pbSiguiente = boton("pbSiguiente", "Siguiente", &TfGENEWEBB::pbSiguienteClick);
    barra->addWidget(Label1);
    barra->addWidget(URL, 1);
    barra->addWidget(pbAplicar);
    barra->addStretch();
    barra->addWidget(pbAnterior);
    barra->addWidget(pbSiguiente);
    connect(URL, &QLineEdit::returnPressed, this, [this] { Ir(); });
    capa->addWidget(PanelControl);

    Panel2 = new plat::Panel(this, this, QStringLiteral("Panel2"));
    auto *contenido = new QVBoxLayout(Panel2);
    contenido->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new NavegadorWeb(Panel2);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    contenido->addWidget(WebBrowser1);
    capa->addWidget(Panel2, 1);
    FormCreate();
}

void TfGENEWEBB::FormCreate()
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        servicios->SetFormDimensionStd(*this, QString());
        servicios->ConfigurarForm(*this);
        servicios->SetInternacionalizacion(*this, QString());
    } else {
        CentrarEnFormularioPrincipal(*this);
    }
}

void TfGENEWEBB::Ir()
{
    if (WebBrowser1->Navegar(URL->text()))
        return;
    MensajeAviso(
        QStringLiteral("¡No se puede mostrar la dirección \"") + URL->text().trimmed() +
        QStringLiteral("\"! Solo se muestran páginas locales y direcciones http o https."));
}

void TfGENEWEBB::pbAnteriorClick()
{
    WebBrowser1->backward();
}

void TfGENEWEBB::pbSiguienteClick()
{
    WebBrowser1->forward();
}

// --- Services --------------------------------------------------------------------------------

void ShowWebBrowser(const QString &URL, const QString &Opciones)
{
    const bool interactivo = Opciones.contains(QLatin1String("Interactivo"));
    // A web page has nothing to show here without the address bar: it goes straight to the
    // desktop's browser.
    if (!interactivo && EsDireccionWeb(QUrl(URL.trimmed()))) {
        if (!AbridorPaginasWeb() || !AbridorPaginasWeb()(QUrl(URL.trimmed())))
            MensajeAviso(QStringLiteral("¡No se puede abrir la dirección \"") + URL.trimmed() +
                         QStringLiteral("\" en el navegador!"));
        return;
    }
    TfGENEWEBB ventana(&plat::Component::Application());
    ventana.PanelControl->setVisible(interactivo);
    ventana.URL->setText(URL);
    ventana.Ir();
    plat::presenter().execModal(ventana);
}

QString MostrarTextoEnWebBrowser(const QString &Texto, NavegadorWeb *WebBrowser)
{
    if (!WebBrowser)
        return {};
    const QString archivo = navegador_web::archivoPagina();
    QFile::remove(archivo);
    try {
        EscribirArchivoAnsi(archivo, Texto);
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("¡No se puede escribir la página \"") + archivo +
                     QStringLiteral("\"! ") + e.message());
        return {};
    }
    WebBrowser->Navegar(QUrl::fromLocalFile(archivo).toString());
    return archivo;
}

void NavegarAPaginaEnBlanco(NavegadorWeb *WebBrowser)
{
    MostrarTextoEnWebBrowser(QString(), WebBrowser);
    Esperar(100);
}

void ImprimirWebBrowser(NavegadorWeb *WebBrowser, const QString &)
{
    if (!WebBrowser || !WebBrowser->Inicializado()) {
        MensajeInformacion(QStringLiteral("El control del navegador no está inicializado."));
        return;
    }
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impresora, WebBrowser);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    WebBrowser->document()->print(&impresora);
}
