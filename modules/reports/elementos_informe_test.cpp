#include "reports/elementos_informe.h"

#include <gtest/gtest.h>

namespace {

QString tipoDe(const QString &campo)
{
    if (campo.endsWith(QLatin1String("Importe")))
        return QStringLiteral("ftFloat");
    if (campo.endsWith(QLatin1String("Fecha")))
        return QStringLiteral("ftDateTime");
    if (campo.endsWith(QLatin1String("Foto")))
        return QStringLiteral("ftBlob");
    return QStringLiteral("ftString");
}

DefinicionInforme informe()
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE")};
    d.Columnas = {
        QStringLiteral("PEDIDO.Numero"),  QStringLiteral("CLIENTE.NombreCliente AS 'Cliente'"),
        QStringLiteral("PEDIDO.Importe"), QStringLiteral("(PEDIDO.Importe*2) AS 'Doble'"),
        QStringLiteral("PEDIDO.Foto"),    QStringLiteral("(CLIENTE.Zona) AS 'Zona'")};
    d.Restricciones = {QStringLiteral("PEDIDO.Fecha >= :&Desde"),
                       QStringLiteral("PEDIDO.Numero = CLIENTE.Ultimo")};
    d.Vinculos = {QStringLiteral("PEDIDO.Cliente = CLIENTE.Codigo (No Restrictivo)")};
    d.Ordenacion = {QStringLiteral("CLIENTE.NombreCliente AS 'Cliente' DESC"),
                    QStringLiteral("_Expresion AS 'Doble'"), QStringLiteral("PEDIDO.Numero")};
    d.Grupos = {QStringLiteral("CLIENTE.NombreCliente AS 'Cliente'"),
                QStringLiteral("_Expresion AS 'Zona'")};
    d.Sumatorios = {QStringLiteral("PEDIDO.Importe"), QStringLiteral("_Expresion AS 'Doble'")};
    return d;
}

TEST(ElementosInforme, Operandos)
{
    EXPECT_EQ(ElementoRestriccion(
                  QStringLiteral("T.Serie"), QStringLiteral("IN"),
                  OperandoVariable(QStringLiteral("Series"), QStringLiteral("ftString"), true)),
              QStringLiteral("T.Serie IN ( :*Series )"));
    EXPECT_EQ(OperandoVariable(QStringLiteral("Fecha Desde"), QStringLiteral("ftDateTime"), false),
              QStringLiteral(":&FechaDesde"));
    EXPECT_EQ(OperandoVariable(QStringLiteral("Nombre"), QStringLiteral("ftString"), false),
              QStringLiteral(":$Nombre"));
    EXPECT_EQ(OperandoVariable(QStringLiteral("Minimo"), QStringLiteral("ftBCD"), false),
              QStringLiteral(":#Minimo"));
    EXPECT_EQ(OperandoConstante(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(OperandoConstanteMultiple(QStringLiteral("a,b,,c,")),
              QStringLiteral("('a','b','c')"));
    EXPECT_EQ(ElementoVinculo(QStringLiteral("A.K"), QStringLiteral("B.K"), true),
              QStringLiteral("A.K = B.K (No Restrictivo)"));
    EXPECT_EQ(ElementoExpresion(QStringLiteral("  "), QStringLiteral("X")), QString());
    EXPECT_EQ(ElementoExpresion(QStringLiteral("A+B"), QStringLiteral("Suma")),
              QStringLiteral("(A+B) AS 'Suma'"));
    EXPECT_EQ(AlternarDescendente(QStringLiteral("T.A")), QStringLiteral("T.A DESC"));
    EXPECT_EQ(AlternarDescendente(QStringLiteral("T.A DESC")), QStringLiteral("T.A"));
    EXPECT_TRUE(EsRelacionDeLista(QStringLiteral("NOT IN")));
}

TEST(ElementosInforme, Candidatos)
{
    const DefinicionInforme d = informe();
    EXPECT_EQ(
        CandidatosOrden(d),
        (QStringList{QStringLiteral("PEDIDO.Numero"),
                     QStringLiteral("CLIENTE.NombreCliente AS 'Cliente'"),
                     QStringLiteral("PEDIDO.Importe"), QStringLiteral("_Expresion AS 'Doble'"),
                     QStringLiteral("PEDIDO.Foto"), QStringLiteral("_Expresion AS 'Zona'")}));
    // Groups: text, whole-number and date fields, and every expression; sums: float fields and
    // the expressions that begin with "(".
    EXPECT_EQ(CandidatosGrupo(d, tipoDe),
              (QStringList{QStringLiteral("PEDIDO.Numero"),
                           QStringLiteral("CLIENTE.NombreCliente AS 'Cliente'"),
                           QStringLiteral("_Expresion AS 'Doble'"),
                           QStringLiteral("_Expresion AS 'Zona'")}));
    EXPECT_EQ(
        CandidatosSumatorio(d, tipoDe),
        (QStringList{QStringLiteral("PEDIDO.Importe"), QStringLiteral("_Expresion AS 'Doble'"),
                     QStringLiteral("_Expresion AS 'Zona'")}));
    EXPECT_TRUE(EsColumnaDeGrupo(d, d.Columnas.at(1)));
    EXPECT_TRUE(EsColumnaDeGrupo(d, d.Columnas.at(5)));
    EXPECT_FALSE(EsColumnaDeGrupo(d, d.Columnas.at(3)));
}

TEST(ElementosInforme, Retitular)
{
    DefinicionInforme d = informe();
    // A field retitled with its abbreviation keeps no title; its order keeps its direction.
    RetitularColumna(d, 1, QStringLiteral("N.Cliente"));
    EXPECT_EQ(d.Columnas.at(1), QStringLiteral("CLIENTE.NombreCliente"));
    EXPECT_EQ(d.Ordenacion.at(0), QStringLiteral("CLIENTE.NombreCliente DESC"));
    EXPECT_EQ(d.Grupos.at(0), QStringLiteral("CLIENTE.NombreCliente"));
    RetitularColumna(d, 1, QStringLiteral("NombreCliente"));
    EXPECT_EQ(d.Columnas.at(1), QStringLiteral("CLIENTE.NombreCliente"));
    RetitularColumna(d, 1, QStringLiteral("Razón"));
    EXPECT_EQ(d.Columnas.at(1), QStringLiteral("CLIENTE.NombreCliente AS 'Razón'"));
    // An expression keeps its text; its orders and sums follow the new title.
    RetitularColumna(d, 3, QStringLiteral("Dos veces"));
    EXPECT_EQ(d.Columnas.at(3), QStringLiteral("(PEDIDO.Importe*2) AS 'Dos veces'"));
    EXPECT_EQ(d.Ordenacion.at(1), QStringLiteral("_Expresion AS 'Dos veces'"));
    EXPECT_EQ(d.Sumatorios.at(1), QStringLiteral("_Expresion AS 'Dos veces'"));
    EXPECT_NE(
        ConstruirSentenciaSQL(d).indexOf(QStringLiteral("ORDER BY CLIENTE.NombreCliente DESC, "
                                                        "(PEDIDO.Importe*2), PEDIDO.Numero")),
        -1);
}

TEST(ElementosInforme, EliminarConSusDependientes)
{
    DefinicionInforme d = informe();
    EliminarColumna(d, 3); // the expression: its order and sum go with it
    EXPECT_EQ(d.Ordenacion, (QStringList{QStringLiteral("CLIENTE.NombreCliente AS 'Cliente' DESC"),
                                         QStringLiteral("PEDIDO.Numero")}));
    EXPECT_EQ(d.Sumatorios, QStringList{QStringLiteral("PEDIDO.Importe")});
    EliminarColumna(d, 1); // a titled field: its titled order and group go too
    EXPECT_EQ(d.Ordenacion, QStringList{QStringLiteral("PEDIDO.Numero")});
    EXPECT_EQ(d.Grupos, QStringList{QStringLiteral("_Expresion AS 'Zona'")});

    // A table: every element naming one of its fields on either side, inside expressions too.
    DefinicionInforme t = informe();
    EliminarTabla(t, QStringLiteral("CLIENTE"));
    EXPECT_EQ(t.Tablas, QStringList{QStringLiteral("PEDIDO")});
    EXPECT_EQ(t.Columnas,
              (QStringList{QStringLiteral("PEDIDO.Numero"), QStringLiteral("PEDIDO.Importe"),
                           QStringLiteral("(PEDIDO.Importe*2) AS 'Doble'"),
                           QStringLiteral("PEDIDO.Foto")}));
    EXPECT_EQ(t.Restricciones, QStringList{QStringLiteral("PEDIDO.Fecha >= :&Desde")});
    EXPECT_TRUE(t.Vinculos.isEmpty());
    EXPECT_EQ(t.Ordenacion, (QStringList{QStringLiteral("_Expresion AS 'Doble'"),
                                         QStringLiteral("PEDIDO.Numero")}));
    EXPECT_TRUE(t.Grupos.isEmpty());
}

} // namespace

namespace {

TEST(ElementosInforme, AnchosDeColumna)
{
    DefinicionInforme d = informe();
    const auto titulo = [](const QString &e) { return int(TituloElemento(e).size()) * 7; };
    // First layout: every column as wide as its title plus 8, groups included (they were new).
    QList<AnchoColumnaInforme> anchos = AnchosTrasCambio(d, {}, titulo);
    ASSERT_EQ(anchos.size(), 6);
    EXPECT_EQ(anchos.at(0).Ancho, 8);
    EXPECT_EQ(anchos.at(1).Ancho, 9 * 7 + 8);
    // Laid out again: groups hide; a widened column keeps its width; a group removed comes back.
    anchos[2].Ancho = 120;
    anchos = AnchosTrasCambio(d, anchos, titulo);
    EXPECT_EQ(anchos.at(1).Ancho, -1);
    EXPECT_EQ(anchos.at(5).Ancho, -1);
    EXPECT_EQ(anchos.at(2).Ancho, 120);
    d.Grupos.removeFirst();
    anchos = AnchosTrasCambio(d, anchos, titulo);
    EXPECT_EQ(anchos.at(1).Ancho, 9 * 7 + 8);

    // 63 pixels are 10 % of a portrait page and come back as 63; a stored text with another
    // number of entries is ignored.
    const QList<AnchoColumnaInforme> dos = {{QStringLiteral("T.A"), 63},
                                            {QStringLiteral("T.B"), -1}};
    EXPECT_EQ(FormatoColumnasDeAnchos(dos, false), QStringLiteral("10|-1|"));
    EXPECT_EQ(AnchosDeFormatoColumnas(QStringLiteral("10|-1|"), 2, false), (QList<int>{63, -1}));
    EXPECT_FALSE(AnchosDeFormatoColumnas(QStringLiteral("10|"), 2, false).has_value());
    EXPECT_EQ(AnchosDeFormatoColumnas(QStringLiteral("10|"), 1, true), QList<int>{89});

    // Fitted to 190 mm: the visible widths and one pixel between them fill 570 pixels.
    QList<AnchoColumnaInforme> ajuste = {{QStringLiteral("A"), 100},
                                         {QStringLiteral("B"), -1},
                                         {QStringLiteral("C"), 37},
                                         {QStringLiteral("D"), 250}};
    AjustarAnchos(ajuste, 190);
    int total = -1;
    for (const AnchoColumnaInforme &c : ajuste)
        total += c.Ancho < 0 ? 0 : c.Ancho + 1;
    EXPECT_EQ(total, 570);
    EXPECT_EQ(ajuste.at(1).Ancho, -1);
}

} // namespace
