#include "listado_informe.h"

// The report preview window is not built yet: the listing is freed unseen.
QWidget *PrevisualizarListado(std::unique_ptr<TfGENELPRO> Listado)
{
    return nullptr;
}
