#pragma once

#include <QString>

// The companies of a consolidation, as the user picks them.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosConsolidacion
{
public:
    // Asks the user for the companies to consolidate (the company picker of the record copy
    // form) and keeps their codes in the services form's ListaEmpresasAConsolidar, in the list's
    // order; the list is left empty when the user cancels or picks none.
    static void CrearListaEmpresasAConsolidar();
};
