#pragma once

#include <QString>

class TOKTDBGrid;
namespace plat {
class Component;
}

// Routines over the grids and data-aware controls of a form: the signed-on user's hidden fields
// applied to them, a column hidden, the last column widened to the grid.

// Applies the signed-on user's list (nothing happens while it is empty) to the components that
// Form owns directly, each taken in order and put to every test (EsCampoNoVisibleUsuario):
// - a control (a widget) that publishes "DataField" is hidden when that field is hidden;
// - a TOKTDBGrid hides each column whose field is hidden, the others stay as they are;
// - a report label is disabled, so that it does not print, when its "DataField", its
//   "Expression" or its own component name is hidden.
// There is no report library yet, so a report label is recognised by what it publishes: any
// component with an "Expression" property, and any component that is not a widget and
// publishes "Enabled" together with "DataField" or "Caption" (a printable label).
void OcultarCamposNoVisiblesUsuario(plat::Component &Form);

// Hides the first column of Grid that shows the field NombreCampo (name compared exactly).
void OcultarColumnaGrid(const QString &NombreCampo, TOKTDBGrid &Grid);
// Widens the last visible column so that the columns fill the grid's visible width; nothing when
// they fill it already, when the grid has no columns, or while its data set is closed. With
// "AjustarScrollBar" in Opciones room is kept for a vertical scroll bar that is not shown yet.
void AjustarUltimaColumnaGrid(TOKTDBGrid &Grid, const QString &Opciones);
