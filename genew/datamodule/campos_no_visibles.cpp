// The signed-on user's hidden fields.
#include "modulo_datos.h"

#include "common/campos_no_visibles.h"

bool TModuloDatos::EsCampoNoVisibleUsuarioActual(const QString &NombreCampo)
{
    return EsCampoNoVisibleUsuario(NombreCampo);
}
