// The personal dashboard on the offscreen screen: its menu and opening by the start-up
// situation, its parts and their addresses, and the arrangement kept per user.
#include "web/panel_personal.h"

#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "datamodule/archivos_ini.h"
#include "dialogs/configuracion_personal.h"
#include "services/geneinic.h"
#include "web/mi_dashboard.h"
#include "web/navegador_web_incrustado.h"
#include "web/navegador_web_incrustado_test_support.h"

#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The main form with its menu "Aplicacion" of six items and its MDI area, a configuration file
// of the test's own, and the parts' pages on a loopback server.
class PanelPersonal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        Servicios().ArchivoINI = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        SituacionMiDashboard().clear();
        principal = std::make_unique<QWidget>();
        auto *capa = new QVBoxLayout(principal.get());
        menu = new QMenuBar(principal.get());
        QMenu *aplicacion = menu->addMenu(QStringLiteral("Aplicación"));
        aplicacion->setObjectName(QStringLiteral("Aplicacion"));
        for (int i = 0; i < 6; ++i)
            aplicacion->addAction(QStringLiteral("Elemento %1").arg(i));
        area = new QMdiArea(principal.get());
        capa->setMenuBar(menu);
        capa->addWidget(area);
        principal->resize(1200, 900);
        principal->show();
        FijarFormularioPrincipal(principal.get());
        for (const char *parte : {"Ventas", "Stock", "Calidad"})
            web.paginas["/" + QByteArray(parte)] = "<html><head><title>" + QByteArray(parte) +
                                                   "</title></head><body><p>Cifras de " +
                                                   QByteArray(parte) + "</p></body></html>";
    }
    void TearDown() override
    {
        if (TfGENEDASH::Instancia()) {
            presentador->answerQuestion(false);
            TfGENEDASH::CerrarMiDashboardClick();
        }
        liberarCerradas();
        FijarFormularioPrincipal(nullptr);
        principal.reset();
        SituacionMiDashboard().clear();
    }

    void configurar(const QString &Situacion, const QString &Partes, const QString &Arreglo)
    {
        QFile archivo(Servicios().ArchivoINI);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write((QStringLiteral("[") + SeccionConfiguracionPersonal() +
                       QStringLiteral("]\r\nSituacionInicialMiDashboard=") + Situacion +
                       QStringLiteral("\r\nCfgMiDashboardDefault=") + Partes +
                       QStringLiteral("\r\nCfgMiDashboard=") + Arreglo + QStringLiteral("\r\n"))
                          .toUtf8());
    }

    QString leer(const char *Clave)
    {
        return DatosArchivosINI::LeerValorArchivoINI(QString(), SeccionConfiguracionPersonal(),
                                                     QString::fromLatin1(Clave), QString());
    }

    // The windows a close left to be freed are freed.
    static void liberarCerradas()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QMenu *aplicacion() const { return menu->findChild<QMenu *>(QStringLiteral("Aplicacion")); }
    QMenu *submenu() const { return menu->findChild<QMenu *>(QStringLiteral("MiDashboard")); }
    QAction *elemento(const char *Nombre) const
    {
        return submenu() ? submenu()->findChild<QAction *>(QString::fromLatin1(Nombre)) : nullptr;
    }

    QList<Qt::DockWidgetArea> zonas(TfGENEDASH &Dashboard) const
    {
        QList<Qt::DockWidgetArea> lista;
        for (QDockWidget *parte : std::as_const(Dashboard.VParts))
            lista.append(Dashboard.MainDockSite->dockWidgetArea(parte));
        return lista;
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    std::unique_ptr<QWidget> principal;
    QMenuBar *menu = nullptr;
    QMdiArea *area = nullptr;
    pruebas_web::ServidorPaginas web;
};

TEST(PartesDashboard, LeerPartes)
{
    const struct
    {
        const char *texto;
        QStringList partes; // title > address
    } casos[] = {
        {"", {}},
        {"Ventas|https://a.example/v·Stock|https://b.example/s·",
         {QStringLiteral("Ventas>https://a.example/v"),
          QStringLiteral("Stock>https://b.example/s")}},
        {"Ventas|https://a.example/v", {QStringLiteral("Ventas>https://a.example/v")}},
        {"··Solo título·", {QStringLiteral("Solo título>")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        QStringList partes;
        for (const ParteDashboard &parte : LeerPartesDashboard(QString::fromUtf8(c.texto)))
            partes.append(parte.Titulo + u'>' + parte.Direccion);
        EXPECT_EQ(partes, c.partes);
    }
}

// The start-up situation decides the menu and the window: "Desactivado" (or none) adds nothing;
// the others add the submenu at positions 5 and 6 of "Aplicacion"; "Activado" opens the window
// at normal size, "Minimizado" minimised, "Oculto" not at all (a later "Abrir Mi Dashboard"
// opens it) and becomes "Activado".
TEST_F(PanelPersonal, SituacionInicial)
{
    const struct
    {
        const char *situacion;
        bool menu;
        const char *ventana; // "", "normal", "minimizada"
        const char *despues;
    } casos[] = {
        {"", false, "", "Desactivado"},           {"Desactivado", false, "", "Desactivado"},
        {"Activado", true, "normal", "Activado"}, {"Minimizado", true, "minimizada", "Minimizado"},
        {"Oculto", true, "", "Activado"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacion);
        TearDown();
        SetUp();
        configurar(QString::fromLatin1(c.situacion), QStringLiteral("Ventas|") + web.url("/Ventas"),
                   QString());
        AbrirMiDashboard(menu);
        EXPECT_EQ(SituacionMiDashboard(), QString::fromLatin1(c.despues));
        EXPECT_EQ(submenu() != nullptr, c.menu);
        TfGENEDASH *dashboard = TfGENEDASH::Instancia();
        EXPECT_EQ(dashboard != nullptr, *c.ventana != 0);
        if (dashboard) {
            auto *sub = qobject_cast<QMdiSubWindow *>(dashboard->parentWidget());
            ASSERT_NE(sub, nullptr) << "a window of the main form";
            EXPECT_EQ(sub->isMinimized(), QLatin1String(c.ventana) == QLatin1String("minimizada"));
        }
        if (!c.menu)
            continue;
        const QList<QAction *> acciones = aplicacion()->actions();
        ASSERT_EQ(acciones.size(), 8);
        EXPECT_TRUE(acciones[5]->isSeparator());
        EXPECT_EQ(acciones[6]->menu(), submenu());
        QStringList textos;
        for (QAction *a : submenu()->actions())
            textos.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(textos, (QStringList{QStringLiteral("Abrir Mi Dashboard"),
                                       QStringLiteral("Cerrar Mi Dashboard"), QStringLiteral("-"),
                                       QStringLiteral("Guardar la Configuración Actual de Mi "
                                                      "Dashboard"),
                                       QStringLiteral("-"), QStringLiteral("Ocultar Mi Dashboard"),
                                       QStringLiteral("Mostrar Mi Dashboard")}));
        // Calling the entry again adds no second submenu.
        AbrirMiDashboard(menu);
        EXPECT_EQ(aplicacion()->actions().size(), 8);
        if (!dashboard) {
            elemento("AbrirMiDashboard")->trigger();
            ASSERT_NE(TfGENEDASH::Instancia(), nullptr);
            EXPECT_FALSE(TfGENEDASH::Instancia()->parentWidget()->isMinimized());
        }
        elemento("OcultarMiDashboard")->trigger();
        EXPECT_TRUE(TfGENEDASH::Instancia()->parentWidget()->isMinimized());
        elemento("MostrarMiDashboard")->trigger();
        EXPECT_FALSE(TfGENEDASH::Instancia()->parentWidget()->isMinimized());
    }
}

// Three parts and no arrangement are docked in list order, each browser showing its page (our
// own page saying why for an address that is not a web page); a title takes its browser back to
// its address. The arrangement is saved on request and on closing with "SI", kept on closing
// with "NO", and taken again at the next opening; an emptied arrangement docks the parts afresh.
TEST_F(PanelPersonal, PartesYArreglo)
{
    const QString partes = QStringLiteral("Ventas|") + web.url("/Ventas") +
                           QStringLiteral("·Stock|") + web.url("/Stock") +
                           QStringLiteral("·Local|file:///etc/passwd·");
    configurar(QStringLiteral("Activado"), partes, QString());
    AbrirMiDashboard(menu);
    TfGENEDASH *dashboard = TfGENEDASH::Instancia();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_EQ(dashboard->VParts.size(), 3);
    const QList<Qt::DockWidgetArea> arriba(3, Qt::TopDockWidgetArea);
    EXPECT_EQ(zonas(*dashboard), arriba);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dashboard->VParts[i]->objectName(), QStringLiteral("VPart_%1").arg(i));
        EXPECT_EQ(dashboard->Labels[i]->objectName(), QStringLiteral("Label_%1").arg(i));
        EXPECT_EQ(dashboard->WebBrowsers[i]->objectName(), QStringLiteral("WebBrowser_%1").arg(i));
        EXPECT_TRUE(pruebas_web::esperarCarga(*dashboard->WebBrowsers[i])) << i;
        EXPECT_TRUE(dashboard->VParts[i]->isVisible()) << "drawn inside the dashboard";
    }
    EXPECT_EQ(dashboard->Labels[1]->text(), QStringLiteral("Stock"));
    EXPECT_EQ(dashboard->WebBrowsers[0]->title(), QStringLiteral("Ventas"));
    EXPECT_TRUE(pruebas_web::textoPagina(*dashboard->WebBrowsers[1])
                    .contains(QStringLiteral("Cifras de Stock")));
    EXPECT_TRUE(pruebas_web::textoPagina(*dashboard->WebBrowsers[2])
                    .contains(QStringLiteral("no es una página web")));
    EXPECT_EQ(web.pedidas("/Ventas").size(), 1);
    // The test's main form is not the program's, whose client area the dashboard fills.
    dashboard->parentWidget()->resize(area->viewport()->size());
    pruebas_web::capturar(*principal, "mi_dashboard");

    EXPECT_TRUE(pruebas_web::cargaTras(*dashboard->WebBrowsers[0], [&] {
        QTest::mouseClick(dashboard->Labels[0], Qt::LeftButton);
    }));
    EXPECT_EQ(web.pedidas("/Ventas").size(), 2) << "the title goes to the address again";
    QTest::mouseClick(dashboard->Labels[2], Qt::LeftButton);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1)
        << "a local file is not opened";

    // The third part moved to the bottom and saved through the menu; closing with "NO" keeps it.
    dashboard->MainDockSite->addDockWidget(Qt::BottomDockWidgetArea, dashboard->VParts[2]);
    elemento("GuardarConfiguracionActualMiDashboard")->trigger();
    const QString guardado = leer("CfgMiDashboard");
    EXPECT_FALSE(guardado.isEmpty());
    dashboard->MainDockSite->addDockWidget(Qt::LeftDockWidgetArea, dashboard->VParts[0]);
    presentador->answerQuestion(false);
    elemento("CerrarMiDashboard")->trigger();
    liberarCerradas();
    EXPECT_EQ(TfGENEDASH::Instancia(), nullptr);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList{QStringLiteral("¿Desea guardar la configuración actual del dashboard?")});
    EXPECT_EQ(leer("CfgMiDashboard"), guardado);
    EXPECT_TRUE(elemento("AbrirMiDashboard")->isEnabled());
    for (const char *otro : {"CerrarMiDashboard", "GuardarConfiguracionActualMiDashboard",
                             "OcultarMiDashboard", "MostrarMiDashboard"})
        EXPECT_FALSE(elemento(otro)->isEnabled()) << otro;

    elemento("AbrirMiDashboard")->trigger();
    dashboard = TfGENEDASH::Instancia();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(elemento("CerrarMiDashboard")->isEnabled());
    EXPECT_EQ(zonas(*dashboard),
              (QList<Qt::DockWidgetArea>{Qt::TopDockWidgetArea, Qt::TopDockWidgetArea,
                                         Qt::BottomDockWidgetArea}));

    // Closing with "SI" saves the arrangement as it stands.
    dashboard->MainDockSite->addDockWidget(Qt::LeftDockWidgetArea, dashboard->VParts[1]);
    presentador->answerQuestion(true);
    TfGENEDASH::CerrarMiDashboardClick();
    liberarCerradas();
    TfGENEDASH::AbrirMiDashboardClick();
    dashboard = TfGENEDASH::Instancia();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(zonas(*dashboard),
              (QList<Qt::DockWidgetArea>{Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea,
                                         Qt::BottomDockWidgetArea}));

    // The personal configuration empties the arrangement when the list changes: the parts are
    // docked afresh.
    configurar(QStringLiteral("Activado"),
               QStringLiteral("Ventas|") + web.url("/Ventas") + QStringLiteral("·Stock|") +
                   web.url("/Stock") + QStringLiteral("·Calidad|") + web.url("/Calidad"),
               QString());
    dashboard->RestablecerConfiguracionPreviaMiDashboardClick();
    EXPECT_EQ(zonas(*dashboard), arriba);
    EXPECT_EQ(dashboard->Labels[2]->text(), QStringLiteral("Calidad"));
}

// An empty list opens the window with no parts; the menu's handlers do nothing while the
// dashboard is not open.
TEST_F(PanelPersonal, SinPartesYSinVentana)
{
    configurar(QStringLiteral("Activado"), QString(), QString());
    TfGENEDASH::CerrarMiDashboardClick();
    TfGENEDASH::OcultarMiDashboardClick();
    TfGENEDASH::MostrarMiDashboardClick();
    TfGENEDASH::GuardarConfiguracionActualMiDashboardClick();
    EXPECT_TRUE(leer("CfgMiDashboard").isEmpty());
    EXPECT_TRUE(presentador->texts().isEmpty());
    AbrirMiDashboard(menu);
    ASSERT_NE(TfGENEDASH::Instancia(), nullptr);
    EXPECT_TRUE(TfGENEDASH::Instancia()->VParts.isEmpty());
    EXPECT_TRUE(TfGENEDASH::Instancia()->ListaVParts.isEmpty());
}
