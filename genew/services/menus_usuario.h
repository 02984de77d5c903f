#pragma once

#include <QList>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The user's own menu entries and the drawing of menu items (TfGENEINIC::PersonalizarMenuUsuario
// and its neighbours in menus_usuario.cpp).
//
// Menus are Qt's: a main menu is a QMenuBar, its top-level items the bar's actions with their
// QMenu, and an item is named by its action's objectName, or its menu's when the action has none
// (compared without regard to case). A Tag is the action's data.

// The forms the user's entries open, each built by another unit of the framework (the
// stored-query runner, the custom-report runner and its configuration). Each does nothing until
// its unit installs it; tests install their own. Reached through FormulariosMenuUsuario().
struct FormulariosMenuUsuarioHooks
{
    // Creates the stored-query form (TfGENEUSQL) as a child window of the main form; the entry
    // then calls its published EjecutarConsultaSQL(QString) with the query's name. nullptr when
    // none was made.
    std::function<QWidget *()> CrearConsultaSQL;
    // Makes Informe the custom report to run and creates the report form (TfGENEUINF) that runs
    // it; nullptr when none was made.
    std::function<QWidget *(const QString &Informe)> CrearInformeUsuario;
    // Opens the custom-report configuration form (TfGENECINF, "fGENECINF") the way the general
    // data module's LlamarPrograma opens a program: the one open already, else a new one.
    std::function<void()> LlamarConfiguracionInformes;
};
FormulariosMenuUsuarioHooks &FormulariosMenuUsuario();

// The height of the system's menu bar at the forms' own scale (96 DPI), from which the rows of
// a column of a long menu are counted.
inline constexpr int kAltoBarraMenuSistema = 20;
// The dynamic property of an action that starts a new column of its menu.
inline constexpr char kPropiedadSaltoColumna[] = "SaltoColumna";

// The rows that fit in a column of a menu: AltoPantalla over AltoFila (at least 1).
int FilasPorColumnaMenu(int AltoPantalla, int AltoFila);
// The 0-based indexes of the items that start a new column in a menu of NumeroItems items: every
// positive multiple of FilasPorColumna, when the menu has more items than that; none otherwise.
QList<int> SaltosColumnaMenu(int NumeroItems, int FilasPorColumna);

// Makes Menu (and its submenus) measure its items with TfGENEINIC::OnMeasureMenuItem and draw
// its "--" items with TfGENEINIC::OnDrawMenuItem, through a style of its own that leaves every
// other item to the application's style. Installing it again changes nothing.
void InstalarDibujoMenu(QMenu &Menu);
