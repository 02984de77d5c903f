/*
 * Builds the user's dashboard as dock widgets with embedded browsers, from two stored texts: the
 * list of parts and the saved arrangement. The list is split, one dock is added for each entry,
 * the arrangement is restored over them, and then the parts not hidden load their pages. A part's
 * position in the list is its index in ListaVParts, VParts, Labels and WebBrowsers alike, so these
 * are filled and emptied together. The static menu handlers reach the window through one shared
 * pointer, which the constructor sets and closeEvent clears.
 */
#include "web/panel_personal.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/parametros_aplicacion.h"
#include "datamodule/archivos_ini.h"
#include "dialogs/configuracion_personal.h"
#include "services/marco_formularios.h"
#include "services/navegador_web.h"
#include "services/servicios_estandar.h"
#include "web/mi_dashboard.h"
#include "web/navegador_web_incrustado.h"

#include "base/errors.h"
#include "forms/controls.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace panel_personal {

// The single open dashboard. Being a QPointer, it also turns null by itself when the window is
// destroyed without passing through closeEvent, for example together with its parent.
QPointer<TfGENEDASH> &abierto()
{
    static QPointer<TfGENEDASH> dashboard;
    return dashboard;
}

const QString kCfgMiDashboardDefault = QStringLiteral("CfgMiDashboardDefault");
const QString kCfgMiDashboard = QStringLiteral("CfgMiDashboard");

// A missing key reads as an empty text, which the callers take as "no parts" or "no arrangement".
QString leer(const QString &Clave)
{
    return DatosArchivosINI::LeerValorArchivoINI(QString(), SeccionConfiguracionPersonal(), Clave,
                                                 QString());
}

// Our page for a part whose address is not a web page: what it holds, and why it is not shown.
QString paginaNoWeb(const QString &Direccion)
{
    return QStringLiteral("<html><body style=\"font-family: sans-serif\"><p>La dirección \"") +
           Direccion.toHtmlEscaped() +
           QStringLiteral("\" no es una página web: solo se muestran direcciones http o "
                          "https.</p></body></html>");
}

// The dashboard's window in the main window's MDI area (itself when it is not in one).
QWidget *ventana(TfGENEDASH &Dashboard)
{
    // Inside an MDI area the frame that is minimised, restored or closed is the subwindow; doing
    // it to the dashboard itself would leave the frame as it was.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(Dashboard.parentWidget()))
        return sub;
    return &Dashboard;
}

} // namespace panel_personal

QList<ParteDashboard> LeerPartesDashboard(const QString &CfgMiDashboardDefault)
{
    QList<ParteDashboard> partes;
    for (const QString &entrada : CfgMiDashboardDefault.split(u'·', Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only entries of no characters; one made of blanks is dropped here.
        if (entrada.trimmed().isEmpty())
            continue;
        // Only the first two fields count: "A|x|y" gives title "A" and address "x", and "A" alone
        // gives an empty address, which later shows the explanatory page.
        partes.append({entrada.section(u'|', 0, 0), entrada.section(u'|', 1, 1)});
    }
    return partes;
}

TfGENEDASH::TfGENEDASH(plat::Component *owner, QWidget *parent)
    : QWidget(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEDASH"));
    setWindowTitle(QStringLiteral("Mi Dashboard"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    resize(987, 683);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    MainDockSite = new QMainWindow(this);
    // A QMainWindow is always made a window of its own, which its parent never shows: it is
    // turned into a plain child so that the parts are drawn inside the dashboard.
    MainDockSite->setWindowFlags(Qt::Widget);
    MainDockSite->setObjectName(QStringLiteral("MainDockSite"));
    MainDockSite->setDockNestingEnabled(true);
    MainDockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                                 QMainWindow::AllowTabbedDocks);
    capa->addWidget(MainDockSite);
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->EscalaFormulario(*this);
        servicios->ConfigurarAspecto(*this);
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Fit"));
    }
    // Registered before the parts are built, so Instancia() already answers with this window while
    // they are being created.
    panel_personal::abierto() = this;
    ConstruirMiDashboard();
}

TfGENEDASH::~TfGENEDASH()
{
    // Runs in the destructor body, while MainDockSite and the lists still exist; the base classes
    // are torn down afterwards.
    LiberarPartesMiDashboard();
}

TfGENEDASH *TfGENEDASH::Instancia()
{
    return panel_personal::abierto();
}

// Can be called at any time to rebuild: the old parts go first, so the numbering starts at 0 again
// and no object name is repeated. With an empty list the dashboard stays open without parts and
// the saved arrangement is not read.
void TfGENEDASH::ConstruirMiDashboard()
{
    LiberarPartesMiDashboard();
    const QList<ParteDashboard> partes =
        LeerPartesDashboard(panel_personal::leer(panel_personal::kCfgMiDashboardDefault));
    if (partes.isEmpty())
        return;
    const int margen = ScaleValue(5);
    const int alto = ScaleValue(15);
    for (int i = 0; i < partes.size(); ++i) {
        const ParteDashboard &parte = partes[i];
        ListaVParts.append(parte.Titulo + u'|' + parte.Direccion);
        auto *panel = new QDockWidget(MainDockSite);
        // saveState and restoreState recognise a dock by its object name, so it must be set and
        // unique. As it holds the position and not the title, a saved arrangement applies to
        // whatever part now has that number.
        panel->setObjectName(QStringLiteral("VPart_") + QString::number(i));
        panel->setWindowTitle(parte.Titulo);
        // DockWidgetClosable is left out: the user can move or float a part, but gets no button to
        // close it.
        panel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        auto *contenido = new QWidget(panel);
        auto *capa = new QVBoxLayout(contenido);
        capa->setContentsMargins(margen, 0, margen, margen);
        capa->setSpacing(0);
        auto *titulo =
            new plat::Label(this, contenido, QStringLiteral("Label_") + QString::number(i));
        titulo->setText(parte.Titulo);
        titulo->setFixedHeight(alto);
        titulo->setAlignment(Qt::AlignCenter);
        titulo->setCursor(Qt::PointingHandCursor);
        titulo->setToolTip(QStringLiteral("Ir a la dirección de la configuración inicial"));
        // The label's mouse events pass through eventFilter, which finds the part by the label's
        // index in Labels.
        titulo->installEventFilter(this);
        auto *navegador = new NavegadorIncrustado(contenido);
        navegador->setObjectName(QStringLiteral("WebBrowser_") + QString::number(i));
        capa->addWidget(titulo);
        capa->addWidget(navegador, 1);
        panel->setWidget(contenido);
        MainDockSite->addDockWidget(Qt::TopDockWidgetArea, panel);
        VParts.append(panel);
        Labels.append(titulo);
        WebBrowsers.append(navegador);
    }
    const QByteArray arreglo =
        QByteArray::fromHex(panel_personal::leer(panel_personal::kCfgMiDashboard).toLatin1());
    // Must come after all the docks are added, since restoreState places the docks it finds by
    // name. Without a saved state they stay in the top area in list order.
    if (!arreglo.isEmpty())
        MainDockSite->restoreState(arreglo);
    for (int i = 0; i < VParts.size(); ++i) {
        // isHidden and not isVisible: during the constructor the window is not shown yet, so no
        // part is visible and none would load. A part that the arrangement hides is not loaded.
        if (!VParts[i]->isHidden())
            MostrarParte(i);
    }
}

void TfGENEDASH::LiberarPartesMiDashboard()
{
    // Deleting a dock also deletes its content widget with the label and browser inside. Labels
    // and WebBrowsers then hold dead pointers, so they are only cleared, never deleted one by one.
    for (QDockWidget *panel : std::as_const(VParts)) {
        MainDockSite->removeDockWidget(panel);
        delete panel;
    }
    VParts.clear();
    Labels.clear();
    WebBrowsers.clear();
    ListaVParts.clear();
}

QString TfGENEDASH::DireccionParte(int Parte) const
{
    // An index out of range gives an empty text, through QStringList::value. The title cannot
    // contain "|", because LeerPartesDashboard cuts it there, so field 1 is the address.
    return ListaVParts.value(Parte).section(u'|', 1, 1);
}

void TfGENEDASH::MostrarParte(int Parte)
{
    if (Parte < 0 || Parte >= WebBrowsers.size())
        return;
    const QString direccion = DireccionParte(Parte).trimmed();
    if (EsDireccionWeb(QUrl(direccion)))
        WebBrowsers[Parte]->Navegar(direccion);
    else
        WebBrowsers[Parte]->MostrarHtml(panel_personal::paginaNoWeb(direccion));
}

// The warning is given here and not in MostrarParte, so building a dashboard with a wrong address
// shows the explanatory page without interrupting, and only a click brings up the message.
void TfGENEDASH::LabelClick(int Parte)
{
    if (Parte < 0 || Parte >= WebBrowsers.size())
        return;
    MostrarParte(Parte);
    if (!EsDireccionWeb(QUrl(DireccionParte(Parte).trimmed())))
        MensajeAviso(QStringLiteral("¡No se puede abrir la dirección \"") +
                     DireccionParte(Parte).trimmed() +
                     QStringLiteral("\"! Solo se abren direcciones http o https."));
}

bool TfGENEDASH::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // For an object that is not a label the cast gives null, which is not in Labels, so
        // indexOf returns -1 and the event follows its normal course.
        const qsizetype parte = Labels.indexOf(qobject_cast<plat::Label *>(watched));
        if (parte >= 0) {
            LabelClick(int(parte));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfGENEDASH::GuardarMiDashboard()
{
    // The state is binary, and hexadecimal keeps it on one line of plain text: bytes 00 FF become
    // "00ff". A write error ends in the warning, so a close that asked to save still goes on.
    try {
        DatosArchivosINI::GrabarValorArchivoINI(
            QString(), SeccionConfiguracionPersonal(), panel_personal::kCfgMiDashboard,
            QString::fromLatin1(MainDockSite->saveState().toHex()));
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("¡No se puede guardar la configuración de Mi Dashboard! ") +
                     e.message());
    }
}

void TfGENEDASH::RestablecerConfiguracionPreviaMiDashboardClick()
{
    ConstruirMiDashboard();
}

// The question decides only whether to save; the close is accepted whatever the answer. The shared
// pointer is cleared at once because the object may live on until the event loop frees it, and a
// new dashboard can be opened before that. The comparison with this keeps a late close from
// clearing the pointer of a newer window.
void TfGENEDASH::closeEvent(QCloseEvent *event)
{
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Desea guardar la configuración actual del dashboard?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("SI"))
        GuardarMiDashboard();
    HabilitarMenuMiDashboard(false);
    event->accept();
    if (panel_personal::abierto() == this)
        panel_personal::abierto() = nullptr;
    // A closed dashboard waiting to be freed is no longer the program "fGENEDASH": a new one may
    // open meanwhile under that name.
    SetName(QString());
    // Outside the main window's MDI area nothing else frees it.
    if (!qobject_cast<QMdiSubWindow *>(parentWidget()))
        deleteLater();
}

void TfGENEDASH::AbrirMiDashboardClick()
{
    AbrirMiDashboard(MenuPrincipalMiDashboard());
    // The start-up situation may have opened it minimised, or it may have been minimised since;
    // asking for it from the menu brings it to normal size.
    if (TfGENEDASH *dashboard = Instancia())
        panel_personal::ventana(*dashboard)->showNormal();
}

void TfGENEDASH::CerrarMiDashboardClick()
{
    if (TfGENEDASH *dashboard = Instancia())
        panel_personal::ventana(*dashboard)->close();
}

void TfGENEDASH::GuardarConfiguracionActualMiDashboardClick()
{
    if (TfGENEDASH *dashboard = Instancia())
        dashboard->GuardarMiDashboard();
}

void TfGENEDASH::OcultarMiDashboardClick()
{
    // Only minimised: the parts stay loaded, nothing is asked and Instancia() keeps answering.
    if (TfGENEDASH *dashboard = Instancia())
        panel_personal::ventana(*dashboard)->showMinimized();
}

void TfGENEDASH::MostrarMiDashboardClick()
{
    if (TfGENEDASH *dashboard = Instancia())
        panel_personal::ventana(*dashboard)->showNormal();
}
