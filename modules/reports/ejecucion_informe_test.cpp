/*
 * Checks how AjustarListadoInforme carries a report definition into a listing, with no database.
 * One definition and one field set go through the column layout first, then the card layout, so
 * the second half shows which settings the layout option alone switches off. The field tags are
 * shared state between the two runs.
 */
#include "reports/ejecucion_informe.h"
#include "reports/listado_informe.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <gtest/gtest.h>

namespace {

TEST(EjecucionInforme, AjustesDelListado)
{
    // Two plain columns, one renamed column and one expression, so that both ways of naming a
    // result field are met.
    DefinicionInforme d;
    d.Columnas = {QStringLiteral("CLIENTE.Zona AS 'Zona'"), QStringLiteral("PEDIDO.Numero"),
                  QStringLiteral("PEDIDO.Importe"),
                  QStringLiteral("(PEDIDO.Importe*2) AS 'Doble'")};
    d.Grupos = {QStringLiteral("CLIENTE.Zona AS 'Zona'")};
    d.Sumatorios = {QStringLiteral("PEDIDO.Importe"), QStringLiteral("_Expresion AS 'Doble'")};
    d.FormatoColumnas = QStringLiteral("-1|20|30.5|25|");
    d.Opciones = QStringLiteral("FormatoColumnar,OrientacionApaisada,SepararPorPaginas,");

    // The fields follow the order of Columnas, since widths are matched by place: -1 belongs to
    // field 0, Zona. Declared before both listings, it also outlives them.
    plat::DataSet filas;
    for (const char *campo : {"Zona", "Numero", "Importe", "Doble"})
        filas.AddField(QString::fromUtf8(campo), plat::FieldType::Float);
    TfGENELPRO listado;
    listado.DataSet = &filas;
    AjustarListadoInforme(listado, QStringLiteral("Ventas por zona"), d, true);
    EXPECT_EQ(listado.Titulo, QStringLiteral("Ventas por zona"));
    EXPECT_EQ(listado.Orientacion, QPageLayout::Landscape);
    EXPECT_TRUE(listado.SepararPorPaginas);
    EXPECT_TRUE(listado.ListarSoloTotales);
    EXPECT_FALSE(listado.EsFormatoFicha);
    EXPECT_EQ(listado.FormatoColumnas, d.FormatoColumnas);
    // "PEDIDO.Importe" gives the part after the dot, "_Expresion AS 'Doble'" gives its alias.
    EXPECT_EQ(listado.ColumnasConTotales, QStringLiteral("Importe,Doble"));
    EXPECT_EQ(listado.GroupExpression, QStringLiteral("Zona"));
    EXPECT_EQ(filas.Fields(0)->Tag(), TfGENELPRO::kTagOculto);
    EXPECT_NE(filas.Fields(1)->Tag(), TfGENELPRO::kTagOculto);

    // Cards: no hidden column, no totals, no groups, whatever the definition holds.
    d.Opciones = QStringLiteral("FormatoFicha(2,4),");
    // Clears the tag left by the column run, otherwise the last check would see the old value.
    filas.Fields(0)->SetTag(0);
    TfGENELPRO fichas;
    fichas.DataSet = &filas;
    AjustarListadoInforme(fichas, QStringLiteral("Fichas"), d, false);
    EXPECT_TRUE(fichas.EsFormatoFicha);
    EXPECT_EQ(fichas.NumeroColumnasFicha, 2);
    EXPECT_EQ(fichas.NumeroLineasMemoFicha, 4);
    // With no totals the listing receives the word "Ninguna", not an empty text, although
    // Sumatorios still holds two entries.
    EXPECT_EQ(fichas.ColumnasConTotales, QStringLiteral("Ninguna"));
    EXPECT_TRUE(fichas.GroupExpression.isEmpty());
    EXPECT_TRUE(fichas.FormatoColumnas.isEmpty());
    EXPECT_EQ(fichas.Orientacion, QPageLayout::Portrait);
    EXPECT_EQ(filas.Fields(0)->Tag(), 0);
}

} // namespace
