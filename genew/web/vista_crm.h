#pragma once

#include "base/component.h"

#include <QDialog>
#include <QStringList>

class NavegadorIncrustado;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// The CRM's web view (TfGENEWCRM): one page of the suite's CRM, optionally filtered for one
// addressee, in a modal window with the embedded browser (http and https addresses only). Each
// navigation that ends (loaded or not) runs WebBrowser1NavigationCompleted, which keeps the
// navigation state: a refresh goes to the blank page and, once that has loaded, to the page
// again.
//
// The addressee's code travels in the address as "&filtro=" and its hexadecimal scramble
// (EncriptarTextoOKT "HEX"). That scramble is the form the CRM reads, not a protection: anyone
// with this program reverses it, so the address is treated as carrying the code in clear (an
// address without a scheme is opened as https, and the code is never shown in a message).

// The CRM web site's host name: the key HostCRM of the configuration file's section
// "Configuración", kHostCRMDefecto when it is not set.
inline constexpr char16_t kHostCRMDefecto[] = u"crm.duvurov.example";
QString HostCRM();

class TfGENEWCRM : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEWCRM(plat::Component *owner, QWidget *parent = nullptr);

    // Set by the caller before the window is shown.
    QString UrlWeb;
    QString Filtro;
    // The CRM's host, from the setting at creation.
    QString Authority;
    bool EsRefrescarPagina = false;
    bool PaginaLoginMostrado = false;
    bool CabecerasModificadas = false;

    plat::Panel *PanelBotones = nullptr;
    plat::SpeedButton *pbRefrescar = nullptr;
    NavegadorIncrustado *WebBrowser1 = nullptr;

    // The address the view stands on, and every address it was sent to, in order.
    QString DireccionActual() const { return m_actual; }
    const QStringList &Navegaciones() const { return m_navegaciones; }

    // Completes the address (a scheme, the filter) and navigates to it; false, with the warning
    // "¡ La Url no es correcta !", for an empty address or one that is not http or https.
    bool FormShow();
    Q_INVOKABLE void pbRefrescarClick();
    // A navigation has completed (the page's address is judged through UrlWeb).
    void WebBrowser1NavigationCompleted();
    // The older browser's completion event: the same rule on the address it reports.
    void WebBrowser1NavigateComplete2(const QString &Url);
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // The address of the page to show: "https://" before an address without a scheme, then
    // "&filtro=" and the scrambled code when a code is given.
    static QString CompletarDireccion(const QString &Url, const QString &Filtro);

private:
    void Navegar(const QString &Direccion);
    void NavegacionCompletada(const QString &Direccion);

    QString m_actual;
    QStringList m_navegaciones;
};

// Creates the view, gives it the address and the addressee's code, shows it modally and frees
// it. The body of DatosVentanasPrograma::AbrirURLWebCRM.
void AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario);
// Installs AbrirURLWebCRM behind HerramientasDocumentos(). Called by the start-up.
void InstalarVistaCRM();
