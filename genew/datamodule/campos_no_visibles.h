#pragma once

#include <QString>

// The signed-on user's hidden fields.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosCamposNoVisibles
{
public:
    // Whether the signed-on user's list (CamposNoVisiblesUsuario) hides NombreCampo: the rule of
    // EsCampoNoVisibleUsuario (common/campos_no_visibles.h). False before sign-on; the password
    // column is hidden from every signed-on user, whatever exceptions his list names.
    static bool EsCampoNoVisibleUsuarioActual(const QString &NombreCampo);
};
