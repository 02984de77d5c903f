#include "navegador_web_incrustado.h"

#include "instalacion_navegador.h"
#include "services/geneinic.h"
#include "services/herramientas_servicios.h"
#include "services/navegador_web.h"
#include "services/servicios_estandar.h"

#include "common/cp1252.h"
#include "common/mensajes.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "datamodule/nombres_tablas.h"
#include "dialogs/dialogos_generales.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "forms/controls.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <unistd.h>

namespace navegador_incrustado {

const QUrl kBlanco(QStringLiteral("about:blank"));

// Chromium refuses to run as root inside its sandbox, and then ends the whole process. The
// variable is read once, when the first page makes the engine's context: a program run as root
// (a container, a kiosk started by the system) shows its pages without the sandbox rather than
// dying.
void prepararMotor()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Our own pages: local files, the blank page and the HTML given to setHtml (a "data:" address).
bool esPaginaPropia(const QUrl &Direccion)
{
    const QString esquema = Direccion.scheme().toLower();
    return Direccion.isLocalFile() || Direccion == kBlanco || esquema == QLatin1String("data");
}

// A page that goes only where the control may go, and runs scripts only on web pages. The
// setting is changed before the new document exists, so it holds for the whole page.
class Pagina : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        const bool web = EsDireccionWeb(url);
        if (!web && !esPaginaPropia(url))
            return false;
        if (isMainFrame)
            settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, web);
        return true;
    }
    // A page's console is not the program's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {}
};

// This station's page file: the temporary name of the services form (instance 0) when the
// general database can give one, else one of this process.
QString archivoPagina()
{
    QString nombre;
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        try {
            nombre = DatosNombresTablas::NombreTablaTemporal(servicios, 0);
        } catch (const std::exception &) {
            nombre.clear();
        }
    }
    if (nombre.isEmpty())
        nombre = QStringLiteral("NAVEGADOR_") + QString::number(QCoreApplication::applicationPid());
    return CarpetaTemporalEfectiva() + nombre + QStringLiteral(".html");
}

} // namespace navegador_incrustado

// --- The browser control -----------------------------------------------------------------------

NavegadorIncrustado::NavegadorIncrustado(QWidget *parent)
    : QWebEngineView(parent)
{
    navegador_incrustado::prepararMotor();
    auto *pagina = new navegador_incrustado::Pagina(this);
    QWebEngineSettings *ajustes = pagina->settings();
    ajustes->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // Our pages are written in the ANSI code page and declare no encoding.
    ajustes->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    setPage(pagina);
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_cargando = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool Correcta) {
        m_cargando = false;
        m_ultimaCorrecta = Correcta;
    });
    // window.print() in a page asks for the printer as the print button does.
    connect(pagina, &QWebEnginePage::printRequested, this, [this] { ImprimirWebBrowser(this); });
}

bool NavegadorIncrustado::DireccionNavegable(const QUrl &Direccion)
{
    if (EsDireccionWeb(Direccion) || Direccion == navegador_incrustado::kBlanco)
        return true;
    return !ArchivoLocalExistente(Direccion.toString()).isEmpty();
}

bool NavegadorIncrustado::Navegar(const QString &Direccion)
{
    const QString direccion = Direccion.trimmed();
    QUrl url(direccion);
    if (!EsDireccionWeb(url) && url != navegador_incrustado::kBlanco) {
        url = ArchivoLocalExistente(direccion);
        if (url.isEmpty())
            return false;
    }
    m_inicializado = true;
    m_cargando = true;
    // The same file written anew is read again: load() of the shown address fetches it anew.
    load(url);
    return true;
}

void NavegadorIncrustado::MostrarHtml(const QString &Html)
{
    m_inicializado = true;
    m_cargando = true;
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    setHtml(Html, navegador_incrustado::kBlanco);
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
    WebBrowser1 = new NavegadorIncrustado(Panel2);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    contenido->addWidget(WebBrowser1);
    capa->addWidget(Panel2, 1);
    FormCreate();
}

void TfGENEWEBB::FormCreate()
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        ServiciosEstandar::SetFormDimensionStd(*this, QString());
        servicios->ConfigurarForm(*this);
        servicios->SetInternacionalizacion(*this, QString());
    } else {
        CentrarEnFormularioPrincipal(*this);
    }
}

bool TfGENEWEBB::Ir()
{
    if (WebBrowser1->Navegar(URL->text()))
        return true;
    MensajeAviso(
        QStringLiteral("¡No se puede mostrar la dirección \"") + URL->text().trimmed() +
        QStringLiteral("\"! Solo se muestran páginas locales y direcciones http o https."));
    return false;
}

void TfGENEWEBB::pbAnteriorClick()
{
    WebBrowser1->back();
}

void TfGENEWEBB::pbSiguienteClick()
{
    WebBrowser1->forward();
}

// --- Services --------------------------------------------------------------------------------

void ShowWebBrowser(const QString &URL, const QString &Opciones)
{
    const bool interactivo = Opciones.contains(QLatin1String("Interactivo"));
    TfGENEWEBB ventana(&plat::Component::Application());
    ventana.PanelControl->setVisible(interactivo);
    ventana.URL->setText(URL);
    // Without the address bar a refused address leaves nothing to show.
    if (!ventana.Ir() && !interactivo)
        return;
    plat::presenter().execModal(ventana);
}

QString MostrarTextoEnWebBrowser(const QString &Texto, NavegadorIncrustado *WebBrowser)
{
    if (!WebBrowser)
        return {};
    const QString archivo = navegador_incrustado::archivoPagina();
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

void NavegarAPaginaEnBlanco(NavegadorIncrustado *WebBrowser)
{
    MostrarTextoEnWebBrowser(QString(), WebBrowser);
    Esperar(100);
}

void ImprimirWebBrowser(NavegadorIncrustado *WebBrowser, const QString &)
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
    // The page is laid out for the printer by the engine; the printer must live until it ends.
    QEventLoop espera;
    bool impresa = false;
    QObject::connect(WebBrowser, &QWebEngineView::printFinished, &espera, [&](bool Correcta) {
        impresa = Correcta;
        espera.quit();
    });
    WebBrowser->print(&impresora);
    espera.exec();
    if (!impresa)
        MensajeAviso(QStringLiteral("¡No se ha podido imprimir la página!"));
}

void InstalarNavegadorWeb()
{
    HerramientasServicios().MostrarNavegadorWeb = [](const QString &URL, const QString &Opciones) {
        ShowWebBrowser(URL, Opciones);
    };
}
