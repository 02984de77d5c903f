#include "datamodule/configuracion_usuario.h"
#include "datamodule/registros_db_test_support.h"

#include "common/valores_servicios.h"
#include "services/menu_lateral.h"

#include "common/rutinas_sistema.h"
#include "forms/controls.h"
#include "services/busqueda_seleccion.h"
#include "services/intercambio_listas.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>

// A main window with a test menu, in the "Lateral" arrangement, for two users.
class MenuLateralDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *codigo : {"ANA", "LUIS"}) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES (?, ?, ?)"),
                {QString::fromLatin1(codigo), QString::fromLatin1(codigo),
                 QStringLiteral("Normal")});
        }
        Servicios().UsuarioActual = QStringLiteral("ANA");
        Servicios().ModalidadInterfazOperativa = QStringLiteral("Lateral");
        Servicios().DesplazamientoLateral = 100;

        ventana = std::make_unique<QMainWindow>();
        ventana->setObjectName(QStringLiteral("fPRUEBA"));
        auto *menu = new QMenuBar(ventana.get());
        menu->setObjectName(QStringLiteral("MainMenu1"));
        ventana->setMenuBar(menu);
        QMenu *procesos = menu->addMenu(QStringLiteral("&Procesos"));
        opcion(*procesos, "&Órdenes de fabricación");
        procesos->addSeparator();
        camion = opcion(*procesos, "Camión de reparto");
        QMenu *informes = procesos->addMenu(QStringLiteral("&Informes"));
        opcion(*informes, "Ventas");
        opcion(*procesos, "Oculto")->setVisible(false);
        opcion(*procesos, "&Salir");
        opcion(*menu->addMenu(QStringLiteral("&Ventana")), "Cascada");
        QMenu *aplicacion = menu->addMenu(QStringLiteral("&Aplicación"));
        opcion(*aplicacion, "Cambio de Empresa");
        opcion(*aplicacion, "Configuración Personal");
        opcion(*aplicacion, "Acerca de");
        FijarFormularioPrincipal(ventana.get());
    }

    void TearDown() override
    {
        FijarFormularioPrincipal(nullptr);
        ventana.reset();
        RegistrosDbTest::TearDown();
    }

    QAction *opcion(QMenu &menu, const char *caption)
    {
        QAction *accion = menu.addAction(QString::fromUtf8(caption));
        QObject::connect(accion, &QAction::triggered, accion,
                         [this, accion] { pulsadas.append(accion->text()); });
        return accion;
    }

    QTreeWidget *barra(const char *nombre)
    {
        return ventana->findChild<QTreeWidget *>(QString::fromLatin1(nombre));
    }

    // The captions of a bar: each group, then its items indented by two blanks.
    static QStringList textos(QTreeWidget &barra)
    {
        QStringList lista;
        for (int g = 0; g < barra.topLevelItemCount(); ++g) {
            const QTreeWidgetItem *grupo = barra.topLevelItem(g);
            lista.append(grupo->text(0) + (grupo->isExpanded() ? QStringLiteral(" +") : QString()));
            for (int i = 0; i < grupo->childCount(); ++i)
                lista.append(QStringLiteral("  ") + grupo->child(i)->text(0));
        }
        return lista;
    }

    // The exchanger's answer: Elegidas moved from A to B, then accepted.
    void elegirFavoritos(const QStringList &Elegidas)
    {
        presentador->answerModal([Elegidas](QDialog &dialogo) {
            auto &x = dynamic_cast<TfGENEXLIS &>(dialogo);
            for (int i = 0; i < x.ListaA->count(); ++i)
                x.ListaA->item(i)->setSelected(Elegidas.contains(x.ListaA->item(i)->text()));
            TfGENEXLIS::Pasar(*x.ListaA, *x.ListaB, false);
            return int(QDialog::Accepted);
        });
    }

    std::unique_ptr<QMainWindow> ventana;
    QAction *camion = nullptr;
    QStringList pulsadas;
};
INSTANTIATE_FOR_ENGINES(MenuLateralDb);

// The side panel built from the test menu: one group per top-level menu but "Ventana", only
// "Procesos" open, separators as dotted lines, sub-menus indented, hidden items left out; the
// paths offered leave out "Salir", "Cambio de Empresa" and "Configuración Personal".
TEST_P(MenuLateralDb, SideMenuIsBuiltFromTheMainMenu)
{
    form().CreacionMenuLateral(*ventana);
    QTreeWidget *menu = barra("GroupBarMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(barra("GroupBarFavoritos"), nullptr);
    const QString puntos(12, QChar(0x00B7));
    EXPECT_EQ(textos(*menu), QStringList({"Procesos +", "  Órdenes de fabricación", "  " + puntos,
                                          "  Camión de reparto", "  Informes", "     Ventas",
                                          "  Salir", "Aplicación", "  Cambio de Empresa",
                                          "  Configuración Personal", "  Acerca de"}));
    EXPECT_EQ(menu_lateral::RutasMenu(*ventana->findChild<QMenuBar *>()),
              QStringList(
                  {"Órdenes de fabricación", "Camión de reparto", "Informes Ventas", "Acerca de"}));
    // No favourites yet: the menu shows, and the switch is up.
    EXPECT_FALSE(menu->isHidden());
    EXPECT_TRUE(barra("GroupBarFavoritos")->isHidden());
    auto *conmutar = ventana->findChild<QToolButton *>(QStringLiteral("pbConmutarMenu"));
    ASSERT_NE(conmutar, nullptr);
    EXPECT_FALSE(conmutar->isChecked());
    EXPECT_EQ(conmutar->text(), QStringLiteral("Favoritos"));

    // Clicking an item clicks the real menu item.
    QTreeWidgetItem *item = menu->topLevelItem(0)->child(2);
    emit menu->itemActivated(item, 0);
    EXPECT_EQ(pulsadas, QStringList{QStringLiteral("Camión de reparto")});

    // Outside the "Lateral" arrangement a rebuild does nothing.
    camion->setVisible(false);
    Servicios().ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    form().RebuildMainMenu();
    EXPECT_EQ(menu->topLevelItem(0)->childCount(), 6);
    Servicios().ModalidadInterfazOperativa = QStringLiteral("Lateral");
    form().RebuildMainMenu();
    EXPECT_EQ(menu->topLevelItem(0)->childCount(), 5);
}

// The search finds "Camión" from "camion" and clicks it; a choice written with other accents
// or case still finds its item; one that no item has is reported.
TEST_P(MenuLateralDb, MenuSearchIgnoresCaseAndAccents)
{
    form().CreacionMenuLateral(*ventana);
    QStringList filtradas;
    presentador->answerModal([&filtradas](QDialog &dialogo) {
        auto &b = dynamic_cast<TfGENEBOPC &>(dialogo);
        b.Busqueda->setText(QStringLiteral("camion"));
        for (int i = 0; i < b.ListaOpciones->count(); ++i)
            filtradas.append(b.ListaOpciones->item(i)->text());
        b.Resultado = b.ListaOpciones->currentItem()->text();
        return int(QDialog::Accepted);
    });
    form().pbBuscarOpcionMenu();
    EXPECT_EQ(filtradas, QStringList{QStringLiteral("Camión de reparto")});
    EXPECT_EQ(pulsadas, QStringList{QStringLiteral("Camión de reparto")});

    for (const char *eleccion : {"ORDENES DE FABRICACION", "informes ventas", "No existe"}) {
        presentador->answerModal([eleccion](QDialog &dialogo) {
            dynamic_cast<TfGENEBOPC &>(dialogo).Resultado = QString::fromUtf8(eleccion);
            return int(QDialog::Accepted);
        });
        form().pbBuscarOpcionMenu();
    }
    EXPECT_EQ(pulsadas, QStringList({"Camión de reparto", "&Órdenes de fabricación", "Ventas"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information),
              QStringList{QStringLiteral("No se ha encontrado la opción de menú No existe")});
    EXPECT_TRUE(
        TfGENEINIC::SonTextosEquivalentes(QStringLiteral("Camión"), QStringLiteral("CAMION")));
    EXPECT_FALSE(
        TfGENEINIC::SonTextosEquivalentes(QStringLiteral("Camión"), QStringLiteral("Camiones")));
}

// Favourites are kept per user: ANA's chosen favourites show in her favourites bar and are
// stored in her setting; LUIS has none and sees the menu; a cancelled configuration keeps
// them; a favourite no longer in the menu stays stored but shows no item.
TEST_P(MenuLateralDb, FavouritesAreKeptPerUser)
{
    // A favourite without an image of its own shows its parent menu's.
    QPixmap rojo(16, 16);
    rojo.fill(Qt::red);
    for (QMenu *submenu : ventana->findChildren<QMenu *>()) {
        if (submenu->title() == QLatin1String("&Informes"))
            submenu->menuAction()->setIcon(QIcon(rojo));
    }
    form().CreacionMenuLateral(*ventana);
    elegirFavoritos({QStringLiteral("Camión de reparto"), QStringLiteral("Informes Ventas")});
    form().ConfigurarFavoritos();
    QTreeWidget *favoritos = barra("GroupBarFavoritos");
    EXPECT_EQ(textos(*favoritos),
              QStringList({"Favoritos +", "  Camión de reparto", "  Informes Ventas"}));
    EXPECT_TRUE(favoritos->topLevelItem(0)->child(0)->icon(0).isNull());
    EXPECT_FALSE(favoritos->topLevelItem(0)->child(1)->icon(0).isNull());
    EXPECT_FALSE(favoritos->isHidden());
    const QString guardado = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        QStringLiteral("ANA"), QStringLiteral("Favoritos"), QString());
    EXPECT_TRUE(guardado.contains(u'[' + menu_lateral::SeccionFavoritos() + u']'));
    EXPECT_EQ(menu_lateral::Favoritos(), QStringList({"Camión de reparto", "Informes Ventas"}));

    Servicios().UsuarioActual = QStringLiteral("LUIS");
    form().RebuildMainMenu();
    EXPECT_EQ(favoritos->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(favoritos->isHidden());
    EXPECT_FALSE(barra("GroupBarMenu")->isHidden());

    Servicios().UsuarioActual = QStringLiteral("ANA");
    presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
    form().ConfigurarFavoritos();
    EXPECT_EQ(menu_lateral::Favoritos(), QStringList({"Camión de reparto", "Informes Ventas"}));
    EXPECT_FALSE(favoritos->isHidden());

    camion->setVisible(false);
    form().RebuildMainMenu();
    EXPECT_EQ(textos(*favoritos), QStringList({"Favoritos +", "  Informes Ventas"}));
    EXPECT_EQ(menu_lateral::Favoritos().size(), 2);
}
