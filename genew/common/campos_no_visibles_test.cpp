#include "common/campos_no_visibles.h"

#include <gtest/gtest.h>

TEST(CamposNoVisibles, UnaEntradaOcultaLosCamposQueLaContienenSalvoSusExcepciones)
{
    struct Caso
    {
        const char *lista;
        const char *campo;
        bool oculto;
    } casos[] = {
        // An entry hides every field whose name contains it, without regard to case.
        {"ClaveAcceso,Precio", "Precio", true},
        {"ClaveAcceso,Precio", "PrecioCoste", true},
        {"ClaveAcceso,Precio", "PrecioVenta", true},
        {"ClaveAcceso,Precio", "precioventa", true},
        {"ClaveAcceso,precio", "PRECIOVENTA", true},
        {"ClaveAcceso,Precio", "Cantidad", false},
        {"ClaveAcceso,Precio", "Prec", false},
        // The password column, and any field holding its name, is hidden from everybody.
        {"ClaveAcceso,", "ClaveAcceso", true},
        {"ClaveAcceso,", "ClaveAccesoAnterior", true},
        {"ClaveAcceso,", "Clave", false},
        // "-" names an exception: the field itself stays visible, the others are hidden.
        {"ClaveAcceso,Precio,-PrecioVenta", "PrecioVenta", false},
        {"ClaveAcceso,-PrecioVenta,Precio", "precioventa", false},
        {"ClaveAcceso,Precio,-PrecioVenta", "PrecioCoste", true},
        {"ClaveAcceso,Precio,-PrecioVenta", "Precio", true},
        // An exception exempts its exact name only, not the names that contain it.
        {"ClaveAcceso,Precio,-PrecioVenta", "PrecioVentaNeto", true},
        // The entries end at the first empty one.
        {"ClaveAcceso,,Precio", "Precio", false},
        {"ClaveAcceso,Precio,,-PrecioVenta", "PrecioVenta", true},
        {",Precio", "Precio", false},
        // An empty list hides nothing.
        {"", "ClaveAcceso", false},
        {"", "", false},
        {"ClaveAcceso,Precio", "", false},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(EsCampoNoVisible(QString::fromUtf8(c.campo), QString::fromUtf8(c.lista)),
                  c.oculto)
            << c.lista << " / " << c.campo;
    }
}
