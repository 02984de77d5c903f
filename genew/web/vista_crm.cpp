/*
 * Shows a CRM page in a modal dialog with an embedded browser and a refresh button. AbrirURLWebCRM
 * fills in the address and filter, FormShow completes and checks them and starts loading, and only
 * then is the dialog run. A refresh takes two navigations, first to the blank page and then to
 * UrlWeb, chained by NavegacionCompletada through EsRefrescarPagina and m_actual.
 */
#include "web/vista_crm.h"

#include "common/clave_almacenada.h"
#include "common/mensajes.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/herramientas_documentos.h"
#include "dialogs/dialogos_generales.h"
#include "services/marco_formularios.h"
#include "services/navegador_web.h"
#include "web/navegador_web_incrustado.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "forms/controls.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace vista_crm {

const QString kBlanco = QStringLiteral("about:blank");

} // namespace vista_crm

// Trimmed because the host is later compared as part of a whole address, where a stray blank would
// prevent the match.
QString HostCRM()
{
    return DatosArchivosINI::LeerValorArchivoINI(QString(), QStringLiteral("Configuración"),
                                                 QStringLiteral("HostCRM"),
                                                 QString::fromUtf16(kHostCRMDefecto))
        .trimmed();
}

TfGENEWCRM::TfGENEWCRM(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEWCRM"));
    setWindowTitle(QStringLiteral("CRM"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    PanelBotones = new plat::Panel(this, this, QStringLiteral("PanelBotones"));
    auto *barra = new QHBoxLayout(PanelBotones);
    barra->setContentsMargins(4, 2, 4, 2);
    pbRefrescar = new plat::SpeedButton(this, PanelBotones, QStringLiteral("pbRefrescar"));
    pbRefrescar->setText(QStringLiteral("Refrescar"));
    pbRefrescar->setToolTip(QStringLiteral("Refrescar"));
    pbRefrescar->setAutoRaise(true);
    pbRefrescar->SetOnClick([this](QWidget &) { pbRefrescarClick(); });
    barra->addWidget(pbRefrescar);
    barra->addStretch();
    capa->addWidget(PanelBotones);
    WebBrowser1 = new NavegadorIncrustado(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    capa->addWidget(WebBrowser1, 1);
    // Every navigation that ends, loaded or not (the server's errors are the browser's page).
    connect(WebBrowser1, &QWebEngineView::loadFinished, this,
            [this](bool) { plat::guarded([this] { WebBrowser1NavigationCompleted(); }); });

    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->SetInternacionalizacion(*this, QString());
    }
    EsRefrescarPagina = false;
    PaginaLoginMostrado = false;
    CabecerasModificadas = false;
    Authority = HostCRM();
    resize(1024, 768);
    CentrarEnFormularioPrincipal(*this);
}

QString TfGENEWCRM::CompletarDireccion(const QString &Url, const QString &Filtro)
{
    QString direccion = Url.trimmed();
    if (!direccion.contains(QLatin1String("://")))
        direccion.prepend(QStringLiteral("https://"));
    if (!Filtro.isEmpty())
        direccion += QStringLiteral("&filtro=") + EncriptarTexto(Filtro, QStringLiteral("HEX"));
    return direccion;
}

// Call it once for each UrlWeb assigned: it stores the completed address back in UrlWeb, so a
// second call would add the filter again. False means that the user has been warned and nothing
// was loaded.
bool TfGENEWCRM::FormShow()
{
    const QString direccion =
        UrlWeb.trimmed().isEmpty() ? QString() : CompletarDireccion(UrlWeb, Filtro);
    if (direccion.isEmpty() || !EsDireccionWeb(QUrl(direccion))) {
        MensajeAviso(QStringLiteral("¡ La Url no es correcta !"));
        setResult(QDialog::Rejected);
        return false;
    }
    // Later navigations (a refresh) go back to the page as completed.
    UrlWeb = direccion;
    Navegar(UrlWeb);
    return true;
}

void TfGENEWCRM::pbRefrescarClick()
{
    // Set before navigating, so that the completion of the blank page is taken as the first half
    // of a refresh.
    EsRefrescarPagina = true;
    Navegar(vista_crm::kBlanco);
}

void TfGENEWCRM::Navegar(const QString &Direccion)
{
    // Recorded before the browser starts, so the completion handler finds the address that was
    // asked for. Links followed inside the page do not pass through here and leave m_actual
    // unchanged.
    m_actual = Direccion;
    m_navegaciones.append(Direccion);
    WebBrowser1->Navegar(Direccion);
}

void TfGENEWCRM::WebBrowser1NavigationCompleted()
{
    // Passes the dialog's own address, not the one the browser has loaded; the blank page of a
    // refresh is therefore recognised by m_actual and not by this argument.
    NavegacionCompletada(UrlWeb);
}

void TfGENEWCRM::WebBrowser1NavigateComplete2(const QString &Url)
{
    NavegacionCompletada(Url);
}

void TfGENEWCRM::NavegacionCompletada(const QString &Direccion)
{
    const QString direccion = Direccion.toLower();
    // Completions of "signalr" addresses, and of a blank page that no refresh asked for, change no
    // state.
    if (direccion.contains(QLatin1String("signalr")) ||
        (direccion.contains(vista_crm::kBlanco) && !EsRefrescarPagina))
        return;
    CabecerasModificadas = false;
    const QString raiz = Authority.toLower() + u'/';
    if (direccion.contains(QLatin1String("/account/index")) ||
        direccion == QStringLiteral("http://") + raiz ||
        direccion == QStringLiteral("https://") + raiz)
        PaginaLoginMostrado = true;
    // The blank page of a refresh has completed: the page itself is loaded again.
    if (EsRefrescarPagina && m_actual == vista_crm::kBlanco) {
        // Cleared before the second navigation, so that when UrlWeb completes it does not start
        // another round.
        EsRefrescarPagina = false;
        Navegar(UrlWeb);
    }
}

void AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario)
{
    TfGENEWCRM ventana(&plat::Component::Application());
    ventana.UrlWeb = Url;
    ventana.Filtro = CodigoDestinatario;
    // Checked before the dialog is run, so a wrong address gives only the warning and no empty
    // window.
    if (!ventana.FormShow())
        return;
    plat::presenter().execModal(ventana);
}

void InstalarVistaCRM()
{
    // The lambda captures nothing, so it can stay installed without depending on the life of any
    // object here. Its filter arrives as CodigoDestinatario.
    HerramientasDocumentos().AbrirURLWebCRM = [](const QString &Url, const QString &Filtro) {
        AbrirURLWebCRM(Url, Filtro);
    };
}
