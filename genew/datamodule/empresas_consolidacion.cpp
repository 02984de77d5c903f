// The companies of a consolidation, as the user picks them.

#include "empresas_consolidacion.h"

#include "common/servicios_aplicacion.h"
#include "herramientas_dialogos.h"

void DatosConsolidacion::CrearListaEmpresasAConsolidar()
{
    // A choice that is cancelled leaves no companies of an earlier one behind.
    QStringList &lista = Aplicacion().EmpresasAConsolidar();
    lista.clear();
    const auto &seleccion = HerramientasDialogos().SeleccionEmpresasAConsolidar;
    const QVariant codigos = seleccion ? seleccion() : QVariant();
    if (!codigos.isNull())
        lista = codigos.toStringList();
}
