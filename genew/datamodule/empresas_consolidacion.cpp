// The companies of a consolidation, as the user picks them.
#include "modulo_datos.h"

#include "dialogs/copia_empresas.h"
#include "services/geneinic.h"

void TModuloDatos::CrearListaEmpresasAConsolidar()
{
    // A choice that is cancelled leaves no companies of an earlier one behind.
    QStringList &lista = fGENEINIC().ListaEmpresasAConsolidar;
    lista.clear();
    const QVariant codigos = fGENECOPI().SeleccionEmpresasAConsolidar();
    if (!codigos.isNull())
        lista = codigos.toStringList();
}
