#pragma once

#include <QString>

class QAction;
namespace plat {
class Component;
} // namespace plat

// The adaptation of a form to the installation while the form framework configures it (display
// templates, date and hour fields, read-only data sets, the main form's hint, menus) and the
// closing of the application's forms (adaptacion_formularios.cpp). They use nothing of the
// services form; the controls hidden for the user and the administrator's hints, which keep the
// form's list of hidden controls, are TfGENEINIC's.
class AdaptacionFormularios
{
public:
    // The display template of a field by its name (upper-cased): the second extended template
    // for a price ("PRECIO"), the third for an amount ("IMPORTE"); else the extended template of
    // the first of the five fragment lists (in order, each in list order) with a fragment in the
    // name; else the third for a total ("TOTAL"); else PlantillaEstandar.
    static QString ReasignaPlantilla(const QString &NombreCampo);
    // A field whose DisplayFormat is the placeholder "#,###.##" gets ReasignaPlantilla of its
    // FieldName; another component its DisplayFormat and Mask properties likewise, by its
    // Expression property (empty when it has none). Any other format is kept. A date-time field
    // whose component name holds "HORA" shows "HH:MM:SS", has no edit format and reads and takes
    // its text through DatosNavegacion::GetTextHora and SetTextHora; any other date-time field
    // reads it through GetTextFecha.
    static void ReasignaPlantillaComponente(plat::Component &Componente);
    // ReasignaPlantillaComponente for each component Sender owns, in order.
    static void ReasignaPlantillaComponentes(plat::Component &Sender);
    // Once the general data module exists: the tables and queries the form owns become
    // read-only.
    static void ReasignaSoloLectura(plat::Component &Componente);
    // The main form's caption becomes the long part of Hint ("short|long"; all without "|").
    static void ApplicationOnHint(const QString &Hint);
    // The items of MenuItem's submenu, and theirs: an item captioned "--" is disabled. In the
    // themed mode the submenus also measure and draw their items through OnMeasureMenuItem and
    // OnDrawMenuItem (InstalarDibujoMenu, menus_usuario.h).
    static void AsignarDrawItem(QAction &MenuItem);
    // Frees, from the last to the first, the application's data modules and its forms except
    // the main form and the framework's ("fGE..."), of which only the eight listed ones
    // (fGENEPARA, fGENECSQL, fGENEGANA, fGENECUSR, fGENEUSQL, fGENECINF, fGENEMTEX, fGENEUINF)
    // are freed.
    static void CierraFormsAplicacion();
};
