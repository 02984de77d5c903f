// The side menu, favourites and the search of menu options.

#include "menu_lateral.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "geneinic.h"

#include "common/conversiones_texto.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/formatos_personalizados.h"
#include "services/busqueda_seleccion.h"
#include "services/intercambio_listas.h"

#include "base/wait_cursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace menu_lateral {

// Turns the main form's menu bar into two trees in a side panel, one of the whole menu and one of
// the user's favourites, and runs the option picked in them or in a search. CreacionMenuLateral
// makes the widgets once. RebuildMainMenu then fills both trees and picks the one to show, so it
// must run again after the menu, the user or the company changes. The functions share no pointers:
// they find the widgets by object name under the main form, which must therefore be set
// beforehand. Trees and search carry menu paths, resolved to a QAction only when used.
const QStringList kOpcionesExcluidas = {QStringLiteral("Salir"),
                                        QStringLiteral("Cambio de Empresa"),
                                        QStringLiteral("Configuración Personal")};

// Compares the raw caption, so "&Ventana" must keep its ampersand to be left out. Only top-level
// items are tested here; deeper separators are handled where the sub-items are walked.
bool superiorOmitido(const QAction &Item)
{
    return Item.isSeparator() || Item.text() == QLatin1String("-") ||
           Item.text() == QLatin1String("&Ventana");
}

QString sinAmpersand(QString Texto)
{
    return Texto.remove(u'&');
}

// Appends the leaves' paths in menu order. A skipped item takes its whole sub-menu with it, so
// visible options under a hidden sub-menu are not offered. Disabled options are. Captions are
// compared without "&", so "&Salir" matches the excluded "Salir".
void recogerRutas(QMenu &Menu, QStringList &Rutas)
{
    for (QAction *item : Menu.actions()) {
        if (!item->isVisible() || item->isSeparator() || item->text() == QLatin1String("-") ||
            kOpcionesExcluidas.contains(sinAmpersand(item->text())))
            continue;
        if (item->menu())
            recogerRutas(*item->menu(), Rutas);
        else
            Rutas.append(RutaMenu(*item));
    }
}

// When two items have equivalent paths the first one wins. An item that opens a sub-menu can
// itself be the match, because its own path is tested before its children are searched.
QAction *buscarEn(const QList<QAction *> &Items, const QString &Ruta)
{
    for (QAction *item : Items) {
        if (!item->isSeparator() && TfGENEINIC::SonTextosEquivalentes(RutaMenu(*item), Ruta))
            return item;
        if (item->menu()) {
            if (QAction *hallado = buscarEn(item->menu()->actions(), Ruta))
                return hallado;
        }
    }
    return nullptr;
}

QMenuBar *MenuPrincipal(QWidget *Form)
{
    return Form ? Form->findChild<QMenuBar *>(QStringLiteral("MainMenu1")) : nullptr;
}

// This text is the key that links tree items, stored favourites and search results to the menu, so
// changing its form would orphan the favourites already stored. In the test menu, "Ventas" under
// "&Procesos" and "&Informes" gives "Informes Ventas".
QString RutaMenu(QAction &Item)
{
    return sinAmpersand(DatosFormatosPersonalizados::ExtraerCaptiondeArbol(&Item));
}

QStringList RutasMenu(QMenuBar &Menu)
{
    QStringList rutas;
    for (QAction *superior : Menu.actions()) {
        if (!superiorOmitido(*superior) && superior->menu())
            recogerRutas(*superior->menu(), rutas);
    }
    return rutas;
}

QAction *BuscarItemPorRuta(QMenuBar &Menu, const QString &Ruta)
{
    return buscarEn(Menu.actions(), Ruta);
}

// completeBaseName drops only the last suffix: a program file "app.v2.exe" with company 3 gives
// "app.v2_3".
QString SeccionFavoritos()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u'_' +
           QString::number(Servicios().EmpresaActual);
}

// Reads the setting again on each call, so a change of user or company takes effect without any
// cache to reset. Blank lines are dropped, but the others keep their spaces, since they are later
// compared exactly with RutaMenu.
QStringList Favoritos()
{
    const QString guardados = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("Favoritos"), QString());
    QStringList lista;
    for (const QString &linea : LineasDeTexto(GetSeccionTexto(SeccionFavoritos(), guardados))) {
        if (!linea.trimmed().isEmpty())
            lista.append(linea);
    }
    return lista;
}

// Searches under the main form, whichever form the panel was created on. Returns nullptr without a
// main form or when no child has both the name and the type, and callers must test for it.
template <typename T> T *componente(const QString &Nombre)
{
    QWidget *principal = FormularioPrincipal();
    return principal ? principal->findChild<T *>(Nombre) : nullptr;
}

QTreeWidget *barraGrupos(const QString &Nombre)
{
    return componente<QTreeWidget>(Nombre);
}

QTreeWidget *nuevaBarra(QWidget &Padre, const QString &Nombre)
{
    auto *barra = new QTreeWidget(&Padre);
    barra->setObjectName(Nombre);
    barra->setHeaderHidden(true);
    barra->setColumnCount(1);
    barra->setIndentation(ScaleValue(8));
    barra->setFont(fGENEINIC().FuenteAplicacion);
    // The tree itself is the connection's context, so the handler goes away with it. Groups,
    // separators and sub-menu headings hold no path and fall out at the empty test.
    QObject::connect(barra, &QTreeWidget::itemActivated, barra, [](QTreeWidgetItem *item, int) {
        QMenuBar *menu = MenuPrincipal(FormularioPrincipal());
        const QString ruta = item ? item->data(0, Qt::UserRole).toString() : QString();
        if (!menu || ruta.isEmpty())
            return;
        if (QAction *accion = BuscarItemPorRuta(*menu, ruta)) {
            // The item is coloured before the action runs because the action may rebuild the menu,
            // and clear() would delete the item. The colour lasts until the next rebuild.
            item->setForeground(0, Qt::blue);
            fGENEINIC().GrupoItemClick(*accion);
        }
    });
    return barra;
}

// Item is nullptr for the favourites group, which mirrors no menu and so stays enabled and
// visible. The group is created inside the tree first because setHidden has no effect on an item
// outside a view.
QTreeWidgetItem *nuevoGrupo(QTreeWidget &Barra, const QAction *Item, const QString &Titulo)
{
    auto *grupo = new QTreeWidgetItem(&Barra, {Titulo});
    QFont fuente = fGENEINIC().FuenteAplicacion;
    fuente.setBold(true);
    grupo->setFont(0, fuente);
    if (Item) {
        grupo->setDisabled(!Item->isEnabled());
        grupo->setHidden(!Item->isVisible());
    }
    return grupo;
}

// The items of Item's sub-items into Grupo (AnadirOpcionesGrupo): on the menu bar every visible
// sub-item, indented by its depth; on the favourites bar only the leaves that are favourites,
// captioned with their path.
void anadirOpcionesGrupo(QAction &Item, bool EsFavoritos, const QStringList &ListaFavoritos,
                         int Profundidad, QTreeWidgetItem &Grupo)
{
    const QList<QAction *> hijos = Item.menu() ? Item.menu()->actions() : QList<QAction *>();
    for (qsizetype i = 0; i < hijos.size(); ++i) {
        QAction &hijo = *hijos[i];
        // Skipping here also skips the recursion below, so everything under a hidden sub-menu
        // disappears with it.
        if (!hijo.isVisible())
            continue;
        const bool separador = hijo.isSeparator() || hijo.text() == QLatin1String("-");
        QTreeWidgetItem *nuevo = nullptr;
        if (!EsFavoritos) {
            // Only a separator between two other entries becomes a dotted line. One at either end
            // of its menu falls through and is added as "-".
            if (separador && i > 0 && i + 1 < hijos.size()) {
                // Avoids two dotted lines in a row when all the entries between two separators are
                // hidden: for A, separator, hidden B, separator, C the second separator finds B
                // hidden and a dotted line as the last item added, so it is dropped.
                const bool previoOculto = !hijos[i - 1]->isVisible();
                const bool ultimoSeparador =
                    Grupo.childCount() > 0 &&
                    Grupo.child(Grupo.childCount() - 1)->text(0).startsWith(u'\x00B7');
                if (!(previoOculto && ultimoSeparador)) {
                    auto *linea = new QTreeWidgetItem(&Grupo, {QString(12, QChar(0x00B7))});
                    linea->setDisabled(true);
                }
                continue;
            }
            // Sub-menus are not nested in the tree: their options are children of the same group,
            // and the depth shows only as blanks in the caption, three a level. "Ventas" at depth
            // 1 gets three blanks, its heading "Informes" at depth 0 none.
            nuevo = new QTreeWidgetItem(
                &Grupo, {QString(Profundidad * 3, u' ') +
                         (separador ? QStringLiteral("-") : sinAmpersand(hijo.text()))});
        } else if (!separador && !hijo.menu() && ListaFavoritos.contains(RutaMenu(hijo))) {
            nuevo = new QTreeWidgetItem(&Grupo, {RutaMenu(hijo)});
        }
        if (nuevo) {
            nuevo->setDisabled(!hijo.isEnabled());
            nuevo->setToolTip(0, hijo.toolTip());
            // A favourite without an image of its own shows its parent's.
            const QIcon imagen = !hijo.icon().isNull() || !EsFavoritos ? hijo.icon() : Item.icon();
            if (!imagen.isNull())
                nuevo->setIcon(0, imagen);
            // Only leaves receive a path, which is what makes them respond to activation.
            if (!separador && !hijo.menu())
                nuevo->setData(0, Qt::UserRole, RutaMenu(hijo));
        }
        // Runs on the favourites bar too, where the sub-menu adds no item of its own but its
        // leaves may be favourites. Grupo is passed on unchanged, which keeps the list flat.
        if (hijo.menu())
            anadirOpcionesGrupo(hijo, EsFavoritos, ListaFavoritos, Profundidad + 1, Grupo);
    }
}

// A toolbar button. A caption with a leading "*" makes a square, flat button that shows only
// the theme's icon of its name when the theme has one (its caption otherwise); any other caption
// makes a raised button three times as wide as high.
QToolButton *boton(QWidget &Barra, const QString &Nombre, const QString &Pista,
                   const QString &Caption)
{
    auto *b = new QToolButton(&Barra);
    b->setObjectName(Nombre);
    b->setToolTip(Pista);
    b->setFont(fGENEINIC().FuenteAplicacion);
    // The toolbar's height less its top and bottom margins, using the same 28 and 3 as
    // CreacionMenuLateral; change them together. Unscaled that is 28 - 2 * 3 = 22, so the wide
    // button measures 66 by 22.
    const int alto = ScaleValue(28) - 2 * ScaleValue(3);
    if (Caption.startsWith(u'*')) {
        b->setText(Caption.mid(1));
        QImage icono;
        // The icon is looked up by the button's object name, not by its caption. If icono stays
        // null the button shows its caption without the "*".
        fGENEINIC().AsignarIcono(Nombre, icono);
        if (!icono.isNull()) {
            b->setIcon(QPixmap::fromImage(icono));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        b->setFixedSize(alto, alto);
        b->setAutoRaise(true);
    } else {
        b->setText(Caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFixedSize(3 * alto, alto);
        b->setAutoRaise(false);
    }
    // Barra must already have its layout. The order of the calls is the order of the buttons from
    // left to right.
    Barra.layout()->addWidget(b);
    return b;
}

// Sets both trees and the switch together so that they cannot disagree, and does nothing if one of
// the three is missing. The switch's caption names the view a click would lead to, not the current
// one. setChecked does not emit clicked, so this does not call ConmutarMenuFavoritos back.
void mostrarFavoritos(bool Favoritos_)
{
    QTreeWidget *menu = barraGrupos(QStringLiteral("GroupBarMenu"));
    QTreeWidget *favoritos = barraGrupos(QStringLiteral("GroupBarFavoritos"));
    auto *conmutar = componente<QToolButton>(QStringLiteral("pbConmutarMenu"));
    if (!menu || !favoritos || !conmutar)
        return;
    menu->setVisible(!Favoritos_);
    favoritos->setVisible(Favoritos_);
    conmutar->setChecked(Favoritos_);
    conmutar->setText(Favoritos_ ? QStringLiteral("Menú") : QStringLiteral("Favoritos"));
}

} // namespace menu_lateral

// Compares whole texts after folding both: "Camión" equals "CAMION" but not "Camiones".
bool TfGENEINIC::SonTextosEquivalentes(const QString &Texto1, const QString &Texto2)
{
    return TextoPlegado(Texto1) == TextoPlegado(Texto2);
}

void TfGENEINIC::CreacionMenuLateral(QWidget &Form)
{
    using namespace menu_lateral;
    // The panel's name marks the work as done, so a second call on the same form changes nothing,
    // not even the trees' contents.
    if (Form.findChild<QWidget *>(QStringLiteral("PanelGroupBarMenu")))
        return;
    const plat::WaitCursor espera;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelGroupBarMenu"));
    panel->setFixedWidth(2 * Servicios().DesplazamientoLateral);
    auto *capa = new QVBoxLayout(panel);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    auto *barra = new QWidget(panel);
    barra->setObjectName(QStringLiteral("ToolBarGroupBarMenu"));
    barra->setFixedHeight(ScaleValue(28));
    auto *capaBarra = new QHBoxLayout(barra);
    capaBarra->setContentsMargins(ScaleValue(3), ScaleValue(3), ScaleValue(3), ScaleValue(3));
    capaBarra->setSpacing(ScaleValue(8));
    capa->addWidget(barra);
    connect(boton(*barra, QStringLiteral("pbConfigurar"), QStringLiteral("Configurar Favoritos"),
                  QStringLiteral("*CF")),
            &QToolButton::clicked, this, [this] { ConfigurarFavoritos(); });
    connect(boton(*barra, QStringLiteral("pbExpandir"), QStringLiteral("Expandir todos los grupos"),
                  QStringLiteral("*EX")),
            &QToolButton::clicked, this, [this] { ExpandirGruposMenuLateral(); });
    connect(boton(*barra, QStringLiteral("pbCompactar"),
                  QStringLiteral("Colapsar todos los grupos"), QStringLiteral("*CO")),
            &QToolButton::clicked, this, [this] { ColapsarGruposMenuLateral(); });
    connect(boton(*barra, QStringLiteral("pbBuscar"),
                  QStringLiteral("Buscar Opción de Menú (Alt + F11)"), QStringLiteral("*BU")),
            &QToolButton::clicked, this, [this] { pbBuscarOpcionMenu(); });
    QToolButton *conmutar =
        boton(*barra, QStringLiteral("pbConmutarMenu"), QStringLiteral("Conmutar Menú/Favoritos"),
              QStringLiteral("Menú"));
    conmutar->setCheckable(true);
    connect(conmutar, &QToolButton::clicked, this, [this] { ConmutarMenuFavoritos(); });
    capaBarra->addStretch();

    QTreeWidget *grupos = nuevaBarra(*panel, QStringLiteral("GroupBarMenu"));
    // Both trees start hidden and mostrarFavoritos reveals one of them. When the interface mode is
    // not "Lateral" the rebuild returns early and they stay hidden.
    grupos->hide();
    capa->addWidget(grupos);
    if (MenuPrincipal(&Form)) {
        QTreeWidget *favoritos = nuevaBarra(*panel, QStringLiteral("GroupBarFavoritos"));
        favoritos->hide();
        capa->addWidget(favoritos);
    }

    if (auto *ventana = qobject_cast<QMainWindow *>(&Form)) {
        auto *muelle = new QDockWidget(ventana);
        muelle->setObjectName(QStringLiteral("DockGroupBarMenu"));
        // An empty widget takes the place of the dock's title bar. With no dock features either,
        // the user cannot close, move or float the panel.
        muelle->setTitleBarWidget(new QWidget(muelle));
        muelle->setFeatures(QDockWidget::NoDockWidgetFeatures);
        muelle->setWidget(panel);
        ventana->addDockWidget(Qt::LeftDockWidgetArea, muelle);
    } else {
        // setParent leaves a widget hidden, hence the explicit show(). The height is taken from
        // the form once, at this moment.
        panel->setParent(&Form);
        panel->setGeometry(0, 0, panel->width(), Form.height());
        panel->show();
    }
    // Must come after the panel is placed in the form: the rebuild finds the trees by searching
    // the main form's children, and until then the panel has no parent.
    RebuildMainMenu(MenuPrincipal(&Form));
}

// The view is chosen last because the choice depends on how many items ConstruirFavoritos added. A
// rebuild therefore discards the view the user had switched to.
void TfGENEINIC::RebuildMainMenu(QMenuBar *MainMenu)
{
    if (Servicios().ModalidadInterfazOperativa != QLatin1String("Lateral"))
        return;
    QMenuBar *menu = MainMenu ? MainMenu : menu_lateral::MenuPrincipal(FormularioPrincipal());
    ConstruirMenuLateral(menu);
    ConstruirFavoritos(menu);
    ActualizarVistaMenuLateral();
}

void TfGENEINIC::ConstruirMenuLateral(QMenuBar *MainMenu, QTreeWidget *GroupBar)
{
    using namespace menu_lateral;
    QTreeWidget *barra = GroupBar ? GroupBar : barraGrupos(QStringLiteral("GroupBarMenu"));
    if (!MainMenu || !barra)
        return;
    const plat::WaitCursor espera;
    // Deletes the old items, so pointers to them die here, and the expanded state and colours of
    // visited options are lost.
    barra->clear();
    for (QAction *superior : MainMenu->actions()) {
        if (superiorOmitido(*superior))
            continue;
        const QString titulo = sinAmpersand(superior->text());
        QTreeWidgetItem *grupo = nuevoGrupo(*barra, superior, titulo);
        anadirOpcionesGrupo(*superior, false, {}, 0, *grupo);
        grupo->setExpanded(titulo == QLatin1String("Procesos"));
    }
}

// Items follow the order of the menu, not the order in which the favourites were stored.
void TfGENEINIC::ConstruirFavoritos(QMenuBar *MainMenu, QTreeWidget *GroupBar)
{
    using namespace menu_lateral;
    QTreeWidget *barra = GroupBar ? GroupBar : barraGrupos(QStringLiteral("GroupBarFavoritos"));
    if (!MainMenu || !barra)
        return;
    const plat::WaitCursor espera;
    const QStringList favoritos = Favoritos();
    barra->clear();
    QTreeWidgetItem *grupo = nuevoGrupo(*barra, nullptr, QStringLiteral("Favoritos"));
    for (QAction *superior : MainMenu->actions()) {
        if (!superiorOmitido(*superior))
            anadirOpcionesGrupo(*superior, true, favoritos, 0, *grupo);
    }
    grupo->setExpanded(true);
}

void TfGENEINIC::ActualizarVistaMenuLateral()
{
    QTreeWidget *favoritos = menu_lateral::barraGrupos(QStringLiteral("GroupBarFavoritos"));
    if (!favoritos)
        return;
    const QTreeWidgetItem *primero = favoritos->topLevelItem(0);
    // Counts the items shown, not the favourites stored: a user whose favourites have all left the
    // menu gets the full menu instead of an empty list.
    menu_lateral::mostrarFavoritos(primero && primero->childCount() > 0);
}

void TfGENEINIC::ConmutarMenuFavoritos()
{
    QTreeWidget *menu = menu_lateral::barraGrupos(QStringLiteral("GroupBarMenu"));
    // isHidden tells whether the tree itself was hidden, so the switch works even while the window
    // is not on screen, when isVisible would be false for both trees.
    if (menu)
        menu_lateral::mostrarFavoritos(!menu->isHidden());
}

namespace menu_lateral {

// Acts only on the tree that the switch's checked state says is showing; the other keeps its
// groups as they are.
void abrirGrupos(bool Abrir)
{
    auto *conmutar = componente<QToolButton>(QStringLiteral("pbConmutarMenu"));
    QTreeWidget *barra =
        barraGrupos(conmutar && conmutar->isChecked() ? QStringLiteral("GroupBarFavoritos")
                                                      : QStringLiteral("GroupBarMenu"));
    if (!barra)
        return;
    for (int i = 0; i < barra->topLevelItemCount(); ++i)
        barra->topLevelItem(i)->setExpanded(Abrir);
}

} // namespace menu_lateral

void TfGENEINIC::ExpandirGruposMenuLateral()
{
    menu_lateral::abrirGrupos(true);
}

void TfGENEINIC::ColapsarGruposMenuLateral()
{
    menu_lateral::abrirGrupos(false);
}

void TfGENEINIC::ConfigurarFavoritos()
{
    using namespace menu_lateral;
    QMenuBar *menu = MenuPrincipal(FormularioPrincipal());
    if (!menu)
        return;
    const QStringList favoritos = Favoritos();
    QStringList disponibles = RutasMenu(*menu);
    // A path already among the favourites is not offered again, so the two lists start without a
    // path in common. Stored favourites that the menu no longer has remain in the second list and
    // are saved again.
    disponibles.removeIf([&](const QString &ruta) { return favoritos.contains(ruta); });
    QString listaA = TextoDeLineas(disponibles);
    QString listaB = favoritos.join(QStringLiteral("\r\n"));
    IntercambiarListas(QStringLiteral("Titulo=Configuración de Favoritos\r\n"
                                      "TituloListaA=Programas Disponibles\r\n"
                                      "TituloListaB=Favoritos\r\n"),
                       listaA, listaB);
    // Cancelled, B comes back as it was: the favourites are stored unchanged.
    const QString guardados = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("Favoritos"), QString());
    // The setting holds sections for other programs and companies too, so its full text, read
    // again after the dialog, is passed on with the new text for this one section.
    GrabarConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("Favoritos"),
        SetSeccionTexto(SeccionFavoritos(), guardados, TextoDeLineas(LineasDeTexto(listaB))));
    // Must follow the save, because ConstruirFavoritos reads the favourites from the stored
    // setting. The favourites are then shown even if the list is empty, unlike after a rebuild.
    ConstruirFavoritos(menu);
    mostrarFavoritos(true);
}

void TfGENEINIC::pbBuscarOpcionMenu()
{
    using namespace menu_lateral;
    QMenuBar *menu = MenuPrincipal(FormularioPrincipal());
    if (!menu)
        return;
    const QString eleccion =
        BuscarYSeleccionarOpcion(QStringLiteral("Titulo=Buscar y Seleccionar una Opción de Menú"),
                                 TextoDeLineas(RutasMenu(*menu)));
    // An empty choice ends the search without a message; the notice below is for a path that
    // matches no menu item.
    if (eleccion.isEmpty())
        return;
    // The action is triggered directly, not through GrupoItemClick, so a search does not minimise
    // the open windows.
    if (QAction *item = BuscarItemPorRuta(*menu, eleccion))
        item->trigger();
    else
        MensajeInformacion(QStringLiteral("No se ha encontrado la opción de menú ") + eleccion);
}

// Options whose caption starts with "Ayuda de", ampersands aside, leave the open windows as they
// are.
void TfGENEINIC::GrupoItemClick(QAction &MenuItem)
{
    // The open windows are minimised first, except the bottom one and the assistant's chat, so
    // that the option's window opens in front.
    if (!MenuItem.text().remove(u'&').startsWith(QLatin1String("Ayuda de"))) {
        QWidget *principal = FormularioPrincipal();
        if (auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr) {
            const QList<QMdiSubWindow *> hijas = area->subWindowList();
            // subWindowList() returns creation order by default, so the bound spares the window
            // created last: of three, 0 and 1 are minimised and 2 stays. With one window or none
            // the loop does not run.
            for (qsizetype i = 0; i + 1 < hijas.size(); ++i) {
                const QWidget *contenido = hijas[i]->widget();
                if (contenido && contenido->objectName().startsWith(QLatin1String("fGENECIAG")))
                    continue;
                hijas[i]->showMinimized();
            }
        }
    }
    // The test comes after the minimising, so a disabled option still minimises the windows but is
    // not triggered.
    if (MenuItem.isEnabled())
        MenuItem.trigger();
}
