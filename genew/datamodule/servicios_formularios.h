#pragma once

#include <QString>

// What the general data module gives the form framework's standard handlers: the search table
// kept per control (BUSQUEDA.TXT), the deletion of a record's dependants and whether a form is
// open.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosServiciosFormularios
{
public:
    // The search table of a control: lines "control name=table" of BUSQUEDA.TXT in the working
    // folder (DirectorioTrabajo; the current folder while it is empty). GetTablaBusqueda gives
    // the table of the first line named NombreControl (without regard to case), empty when
    // there is none or the file cannot be read. SetTablaBusqueda replaces that line's value, or
    // adds the line, and writes the file again (UTF-8); a failed write is warned about ("No ha
    // sido posible grabar los datos en la tabla de búsquedas. Motivo: ...") and nothing is
    // raised. The answer of SetTablaBusqueda is always empty.
    static QString GetTablaBusqueda(const QString &NombreControl);
    static QString SetTablaBusqueda(const QString &NombreControl, const QString &NombreTabla);
    // A form of that name (case counts) is open inside the main form's MDI area.
    static bool FormActivado(const QString &NombreForm);
};
