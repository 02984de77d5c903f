#pragma once

#include <QString>

// Fields hidden from the signed-on user. Sign-on fills Servicios().CamposNoVisiblesUsuario with
// "ClaveAcceso," and the user's own list; forms apply it when they are built.

// Whether the list hides NombreCampo. ListaCampos holds entries separated by ","; they are read
// up to the first empty one. An entry that contains "-" and whose text after its first
// character equals the name (without regard to case) is an exception: the name is visible.
// Otherwise the name is hidden when some entry occurs inside it, without regard to case: "Precio"
// hides Precio, PrecioCoste and PrecioVenta, and "-PrecioVenta" in the same list keeps
// PrecioVenta visible. An empty list hides nothing.
bool EsCampoNoVisible(const QString &NombreCampo, const QString &ListaCampos);

// Whether the signed-on user's list (Servicios().CamposNoVisiblesUsuario) hides NombreCampo, by
// the rule above; false before sign-on (the list is empty). Once a user has signed on, the
// password column and every field whose name holds "ClaveAcceso" are hidden whatever
// exceptions his own list names: no setting shows anyone the stored passwords.
bool EsCampoNoVisibleUsuario(const QString &NombreCampo);
