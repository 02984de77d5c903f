/*
 * Adds a "Mi Dashboard" submenu to the program's main menu and opens the dashboard form in the
 * state the personal settings ask for. AbrirMiDashboard leads: it settles the state, finds the
 * menu bar, adds the submenu if it is not there yet and then shows the form, unless the state is
 * "Oculto". The remembered menu bar and the state live in function-local statics handed out by
 * reference, so all callers share them. Menu entries are found again by object name, which makes
 * those names part of the logic.
 */
#include "mi_dashboard.h"

#include "common/rutinas_sistema.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/configuracion_personal.h"
#include "web/panel_personal.h"

#include "base/component.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace mi_dashboard {

// Returned by reference so that AbrirMiDashboard can set it. The QPointer becomes null when the
// bar is destroyed, and later calls then simply find no menu.
QPointer<QMenuBar> &menuPrincipal()
{
    static QPointer<QMenuBar> menu;
    return menu;
}

// An action's name: its objectName, or its menu's when it has none (compared without case).
bool seLlama(QAction *Accion, const QString &Nombre)
{
    QString nombre = Accion->objectName();
    if (nombre.isEmpty() && Accion->menu())
        nombre = Accion->menu()->objectName();
    return nombre.compare(Nombre, Qt::CaseInsensitive) == 0;
}

QMenu *submenu(const QList<QAction *> &Acciones, const QString &Nombre)
{
    // Looks at this one level only, without descending, and returns the first match.
    for (QAction *accion : Acciones) {
        if (accion->menu() && seLlama(accion, Nombre))
            return accion->menu();
    }
    return nullptr;
}

QMenu *menuDashboard()
{
    // Goes from the bar to "Aplicacion" to "MiDashboard"; a missing step gives nullptr, which
    // callers must expect.
    QMenuBar *barra = menuPrincipal();
    QMenu *aplicacion = barra ? submenu(barra->actions(), QStringLiteral("Aplicacion")) : nullptr;
    return aplicacion ? submenu(aplicacion->actions(), QStringLiteral("MiDashboard")) : nullptr;
}

void anadirElementos(QMenu &Aplicacion)
{
    // The list is a snapshot from before the insertions, so both go before the action that was at
    // index 5: the result is separator, submenu, old action. With five actions or fewer value()
    // gives nullptr, and Qt then appends both at the end.
    const QList<QAction *> acciones = Aplicacion.actions();
    const auto antesDe = [&acciones](int Posicion) { return acciones.value(Posicion, nullptr); };
    QAction *separador = new QAction(&Aplicacion);
    separador->setSeparator(true);
    Aplicacion.insertAction(antesDe(5), separador);
    auto *menu = new QMenu(QStringLiteral("Mi Dashboard"), &Aplicacion);
    menu->setObjectName(QStringLiteral("MiDashboard"));
    // seLlama looks at the action's name first. The name is also what stops AbrirMiDashboard from
    // adding the submenu twice.
    menu->menuAction()->setObjectName(QStringLiteral("MiDashboard"));
    Aplicacion.insertMenu(antesDe(5), menu);
    // An entry with a null name stands for a separator.
    const struct
    {
        const char *nombre;
        const char *texto;
        void (*manejador)();
    } elementos[] = {
        {"AbrirMiDashboard", "Abrir Mi Dashboard", &TfGENEDASH::AbrirMiDashboardClick},
        {"CerrarMiDashboard", "Cerrar Mi Dashboard", &TfGENEDASH::CerrarMiDashboardClick},
        {nullptr, nullptr, nullptr},
        {"GuardarConfiguracionActualMiDashboard", "Guardar la Configuración Actual de Mi Dashboard",
         &TfGENEDASH::GuardarConfiguracionActualMiDashboardClick},
        {nullptr, nullptr, nullptr},
        {"OcultarMiDashboard", "Ocultar Mi Dashboard", &TfGENEDASH::OcultarMiDashboardClick},
        {"MostrarMiDashboard", "Mostrar Mi Dashboard", &TfGENEDASH::MostrarMiDashboardClick},
    };
    for (const auto &e : elementos) {
        if (!e.nombre) {
            menu->addSeparator();
            continue;
        }
        QAction *accion = menu->addAction(QString::fromUtf8(e.texto));
        accion->setObjectName(QString::fromLatin1(e.nombre));
        // The handler pointer is captured by value because the array is gone when the action
        // fires. With the action as context, the connection ends with it.
        QObject::connect(accion, &QAction::triggered, accion, [m = e.manejador] { m(); });
    }
}

} // namespace mi_dashboard

QString &SituacionMiDashboard()
{
    // Empty means not read yet; AbrirMiDashboard then loads it from the settings.
    static QString situacion;
    return situacion;
}

QMenuBar *MenuPrincipalMiDashboard()
{
    return mi_dashboard::menuPrincipal();
}

void HabilitarMenuMiDashboard(bool Abierto)
{
    QMenu *menu = mi_dashboard::menuDashboard();
    if (!menu)
        return;
    // With Abierto false only "AbrirMiDashboard" stays enabled, so the user can still open the
    // dashboard.
    for (QAction *accion : menu->actions()) {
        if (!accion->isSeparator())
            accion->setEnabled(Abierto ||
                               mi_dashboard::seLlama(accion, QStringLiteral("AbrirMiDashboard")));
    }
}

void AbrirMiDashboard(QMenuBar *MenuPrincipal)
{
    QString &situacion = SituacionMiDashboard();
    if (situacion.isEmpty())
        situacion = DatosArchivosINI::LeerValorArchivoINI(
            QString(), SeccionConfiguracionPersonal(),
            QStringLiteral("SituacionInicialMiDashboard"), QStringLiteral("Desactivado"));
    const QString oculto = QStringLiteral("Oculto");
    const QString minimizado = QStringLiteral("Minimizado");
    // Any other value, including the default "Desactivado", returns before the menu is touched, so
    // no submenu is added either.
    if (situacion != QLatin1String("Activado") && situacion != minimizado && situacion != oculto)
        return;

    // A bar passed in wins, then the one already remembered; the main form is searched only when
    // there is neither.
    if (MenuPrincipal)
        mi_dashboard::menuPrincipal() = MenuPrincipal;
    else if (!mi_dashboard::menuPrincipal() && FormularioPrincipal())
        mi_dashboard::menuPrincipal() = FormularioPrincipal()->findChild<QMenuBar *>();
    if (QMenuBar *barra = mi_dashboard::menuPrincipal()) {
        QMenu *aplicacion = mi_dashboard::submenu(barra->actions(), QStringLiteral("Aplicacion"));
        if (aplicacion &&
            !mi_dashboard::submenu(aplicacion->actions(), QStringLiteral("MiDashboard")))
            mi_dashboard::anadirElementos(*aplicacion);
        HabilitarMenuMiDashboard(true);
    }

    if (situacion != oculto) {
        QWidget *formulario = TfGENEDASH::Instancia();
        DatosVentanasPrograma::LlamarPrograma(
            [] { return new TfGENEDASH(&plat::Component::Application()); }, formulario,
            QStringLiteral("fGENEDASH"), QString());
        // Asked again after the call, since the instance read before it may have been null.
        if (TfGENEDASH *dashboard = TfGENEDASH::Instancia()) {
            // When the form sits inside another widget, it is that container which must be
            // minimised or restored.
            QWidget *ventana = dashboard->parentWidget() ? dashboard->parentWidget() : dashboard;
            if (situacion == minimizado)
                ventana->showMinimized();
            else
                ventana->showNormal();
        }
    } else {
        // A hidden start creates no form, only the menu. Moving the state on to "Activado" lets
        // the next call open the dashboard.
        situacion = QStringLiteral("Activado");
    }
}
