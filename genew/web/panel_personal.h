#pragma once

#include "base/component.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class NavegadorIncrustado;
class QDockWidget;
class QMainWindow;
namespace plat {
class Label;
} // namespace plat

// "Mi Dashboard" (TfGENEDASH): the user's start page inside the main window, a set of web parts
// that he arranges by dragging them within the window. Which parts exist is the list
// CfgMiDashboardDefault of his section of the configuration file ("Configuración " and the
// system user's name), kept by the personal configuration; how they are arranged is
// CfgMiDashboard, written here.
//
// Each part is a dock widget of the dock site MainDockSite (a QMainWindow inside the window),
// named "VPart_" and its number, holding its title ("Label_" and the number) and an embedded
// browser ("WebBrowser_" and the number) on the part's address (http or https only; any other
// shows our own page saying so). Clicking the title goes back to that address. The arrangement
// is the dock site's state (QMainWindow::saveState), stored as hexadecimal text; empty means
// none saved.
//
// States: not open; open and normal; open and minimised ("Ocultar"); closed (of the dashboard
// menu only "Abrir Mi Dashboard" is enabled).

// The parts of a CfgMiDashboardDefault text: entries joined by "·" (a trailing one allowed),
// each the title, "|" and the address. Empty entries are left out.
struct ParteDashboard
{
    QString Titulo;
    QString Direccion;
};
QList<ParteDashboard> LeerPartesDashboard(const QString &CfgMiDashboardDefault);

class TfGENEDASH : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEDASH(plat::Component *owner, QWidget *parent = nullptr);
    ~TfGENEDASH() override;

    // The open dashboard; nullptr when it is not open.
    static TfGENEDASH *Instancia();

    QMainWindow *MainDockSite = nullptr;
    // One line per part: title, "|", address.
    QStringList ListaVParts;
    QList<QDockWidget *> VParts;
    QList<plat::Label *> Labels;
    QList<NavegadorIncrustado *> WebBrowsers;

    // The menu's handlers. Each but the first does nothing while the dashboard is not open.
    static void AbrirMiDashboardClick();
    static void CerrarMiDashboardClick();
    static void GuardarConfiguracionActualMiDashboardClick();
    static void OcultarMiDashboardClick();
    static void MostrarMiDashboardClick();
    // Discards the parts and builds them again from the stored keys.
    Q_INVOKABLE void RestablecerConfiguracionPreviaMiDashboardClick();
    // The part's title was clicked: its browser goes to its address again.
    void LabelClick(int Parte);

    // Builds the parts from CfgMiDashboardDefault and arranges them as CfgMiDashboard says
    // (docked in list order when it is empty).
    void ConstruirMiDashboard();
    void LiberarPartesMiDashboard();
    // Writes the arrangement as CfgMiDashboard; a file that cannot be written is warned about.
    void GuardarMiDashboard();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MostrarParte(int Parte);
    QString DireccionParte(int Parte) const;
};
