#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QMenuBar;
class QWidget;

// The side menu of the main window ("Lateral" interface mode), its favourites and the search of
// menu options. The main menu (the main form's QMenuBar named "MainMenu1") stays the one source
// of truth: every side-menu item and every search result ends by triggering the real QAction,
// found again by its menu path at the moment of the click.
//
// Components made on the main form, looked up by these names later:
// - "PanelGroupBarMenu": the side panel (a left dock of a QMainWindow; placed at the form's
//   left edge otherwise), twice DesplazamientoLateral wide;
// - "ToolBarGroupBarMenu": its toolbar with the buttons pbConfigurar, pbExpandir, pbCompactar,
//   pbBuscar and pbConmutarMenu (checkable: down while the favourites show);
// - "GroupBarMenu" and "GroupBarFavoritos": the two group bars, tree views whose top-level items
//   are the groups (one per top-level menu, or the one group "Favoritos") and whose children
//   are the options. An option item holds its menu path in Qt::UserRole.
//
// A menu path is the item's caption path (DatosFormatosPersonalizados::ExtraerCaptiondeArbol) with
// every "&" removed. The paths offered (favourites, search) leave out the top-level items "-" and
// "&Ventana", hidden items, separators, and "Salir", "Cambio de Empresa" and "Configuración
// Personal"; a path is a leaf's.
//
// Favourites are kept per user in the user setting "Favoritos": one section per program and
// company ("<program>_<company>"), one menu path a line. A favourite that is no longer in the
// menu stays stored and shows no item.

namespace menu_lateral {

// The main form's "MainMenu1"; nullptr when it has none.
QMenuBar *MenuPrincipal(QWidget *Form);
// The paths a user may choose from, in menu order.
QStringList RutasMenu(QMenuBar &Menu);
// A menu item's path.
QString RutaMenu(QAction &Item);
// The first item, depth-first with each item before its sub-items (hidden ones included), whose
// path equals Ruta without regard to case or accents; nullptr when none does.
QAction *BuscarItemPorRuta(QMenuBar &Menu, const QString &Ruta);
// The section of the favourites for this program and company.
QString SeccionFavoritos();
// The current user's favourites for this program and company.
QStringList Favoritos();

} // namespace menu_lateral
