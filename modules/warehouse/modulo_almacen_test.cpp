/*
 * Pins down how a movement type is classified, without a database or a TMDAlmacen object.
 * Descriptions are first turned into codes, then a table of types runs through the five class
 * predicates in one loop, so covering another type takes just one more row.
 */
#include "warehouse/modulo_almacen.h"

#include <gtest/gtest.h>

// The movement types by code and by description, and their classes.
TEST(TiposMovimientoAlmacen, CodigosDescripcionesYClases)
{
    EXPECT_EQ(CodigoTipoMovimiento(QStringLiteral("Entrada Interna")), QStringLiteral("EI"));
    // A code is not a description: looking one up gives an empty string, not the code back.
    EXPECT_EQ(CodigoTipoMovimiento(QStringLiteral("EI")), QString());
    // The later description wins.
    EXPECT_EQ(CodigoTipoMovimiento(QStringLiteral("Entrada Interna / Salida Interna")),
              QStringLiteral("SI"));

    struct Caso
    {
        const char *tipo;
        bool entrada, salida, proveedor, cliente, medio;
    };
    // The predicates take descriptions as well as codes: the long sale text must answer exactly
    // like SV. Case matters, so "ei" belongs to no class, and neither does an empty type.
    const Caso casos[] = {
        {"EC", true, false, true, false, false},
        {"EDF", true, false, false, true, true},
        {"EEX", true, false, true, false, false},
        {"I", true, false, false, false, false},
        {"R", true, false, false, false, false},
        {"SDF", false, true, false, false, false},
        {"SEX", false, true, true, false, true},
        {"SV", false, true, false, true, true},
        {"Salida por Venta a Cliente", false, true, false, true, true},
        {"ei", false, false, false, false, false},
        {"", false, false, false, false, false},
    };
    for (const Caso &c : casos) {
        const QString tipo = QString::fromUtf8(c.tipo);
        EXPECT_EQ(EsMovimientoEntrada(tipo), c.entrada) << c.tipo;
        EXPECT_EQ(EsMovimientoSalida(tipo), c.salida) << c.tipo;
        EXPECT_EQ(EsMovimientoCuentaProveedor(tipo), c.proveedor) << c.tipo;
        EXPECT_EQ(EsMovimientoCuentaCliente(tipo), c.cliente) << c.tipo;
        EXPECT_EQ(EsMovimientoValoradoAMedio(tipo), c.medio) << c.tipo;
    }
    EXPECT_TRUE(EsMovimientoDefectuosas(QStringLiteral("EDF")));
    EXPECT_FALSE(EsMovimientoDefectuosas(QStringLiteral("SDF")));
}
