#include "campos_no_visibles.h"
#include "common/valores_servicios.h"

#include <gtest/gtest.h>

// The data module answers for the signed-on user: nothing is hidden before anyone signs on, and
// the password column is hidden from every user, even one whose own list names it as an
// exception.
TEST(CamposNoVisiblesUsuarioActual, ClaveAccesoOcultaParaTodoUsuarioYNadaAntesDeEntrar)
{
    GuardaValoresServicios valores;
    Servicios().CamposNoVisiblesUsuario.clear();
    EXPECT_FALSE(
        DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("ClaveAcceso")));
    EXPECT_FALSE(
        DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("PrecioVenta")));

    for (const char *lista : {"ClaveAcceso,", "ClaveAcceso,Precio,-PrecioVenta,",
                              "ClaveAcceso,-ClaveAcceso", "ClaveAcceso,,-claveacceso"}) {
        Servicios().CamposNoVisiblesUsuario = QString::fromUtf8(lista);
        EXPECT_TRUE(
            DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("claveacceso")))
            << lista;
        EXPECT_TRUE(
            DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("ClaveAccesoWeb")))
            << lista;
    }
    Servicios().CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Precio,-PrecioVenta,");
    EXPECT_TRUE(
        DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("PrecioCoste")));
    EXPECT_FALSE(
        DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("PrecioVenta")));
    EXPECT_FALSE(DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(QStringLiteral("Cantidad")));
}
