// The signed-on user's hidden fields.

#include "campos_no_visibles.h"

#include "common/campos_no_visibles.h"

bool DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(const QString &NombreCampo)
{
    return EsCampoNoVisibleUsuario(NombreCampo);
}
