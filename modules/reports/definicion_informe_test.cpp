#include "reports/almacen_informes.h"
#include "reports/definicion_informe.h"

#include "datamodule/parametros_sentencias.h"

#include <gtest/gtest.h>

namespace {

// The example of a report over two tables with a titled column, an outer link, a date variable
// and a descending order by a titled field.
DefinicionInforme ejemplo()
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("T1"), QStringLiteral("T2")};
    d.Columnas = {QStringLiteral("T1.A"), QStringLiteral("T2.B AS 'Nombre'")};
    d.Vinculos = {QStringLiteral("T1.K = T2.K (No Restrictivo)")};
    d.Restricciones = {QStringLiteral("T1.F >= :&Desde")};
    d.Ordenacion = {QStringLiteral("T2.B AS 'Nombre' DESC")};
    return d;
}

TEST(DefinicionInforme, SentenciaDelEjemplo)
{
    EXPECT_EQ(ConstruirSentenciaSQL(ejemplo()),
              QStringLiteral("SELECT T1.A, T2.B AS 'Nombre'\r\nFROM T1\r\n"
                             "LEFT JOIN T2 ON  T1.K = T2.K\r\nWHERE T1.F >= :&Desde\r\n"
                             "ORDER BY T2.B DESC\r\n"));
}

TEST(DefinicionInforme, TablasYUniones)
{
    struct Caso
    {
        QStringList tablas;
        QStringList vinculos;
        const char *from;
    } casos[] = {
        // No links: every table, an implicit cross join.
        {{"T1", "T2", "T3"}, {}, "FROM T1, T2, T3\r\n"},
        // The left field of the main table: the right field's table is joined; a link between two
        // other tables joins its left field's table; tables no link names take no part.
        {{"T1", "T2", "T3", "T4"},
         {"T1.K = T2.K", "T3.K = T2.K"},
         "FROM T1\r\nJOIN T2 ON  T1.K = T2.K\r\nJOIN T3 ON  T3.K = T2.K\r\n"},
        // Links on one table and kind make one join, the later ones added from the last backwards;
        // an outer and an inner link on one table stay two joins.
        {{"T1", "T2"},
         {"T1.A = T2.A", "T1.B = T2.B", "T1.C = T2.C"},
         "FROM T1\r\nJOIN T2 ON  T1.A = T2.A AND T1.C = T2.C AND T1.B = T2.B\r\n"},
        {{"T1", "T2"},
         {"T1.A = T2.A", "T1.B = T2.B (No Restrictivo)"},
         "FROM T1\r\nJOIN T2 ON  T1.A = T2.A\r\nLEFT JOIN T2 ON  T1.B = T2.B\r\n"},
        // A link to a constant.
        {{"T1", "T2"}, {"T2.Tipo = 'A'"}, "FROM T1\r\nJOIN T2 ON  T2.Tipo = 'A'\r\n"},
    };
    for (const Caso &caso : casos) {
        DefinicionInforme d;
        d.Tablas = caso.tablas;
        d.Vinculos = caso.vinculos;
        d.Columnas = {QStringLiteral("T1.A")};
        EXPECT_EQ(ConstruirSentenciaSQL(d),
                  QStringLiteral("SELECT T1.A\r\n") + QString::fromUtf8(caso.from))
            << caso.from;
    }
    EXPECT_EQ(ConstruirSentenciaSQL(DefinicionInforme()), QString());
    DefinicionInforme sinColumnas;
    sinColumnas.Tablas = {QStringLiteral("T1")};
    EXPECT_EQ(ConstruirSentenciaSQL(sinColumnas), QStringLiteral("SELECT \r\nFROM T1\r\n"));
}

TEST(DefinicionInforme, OrdenPorExpresionYNoPorSuTitulo)
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("T1")};
    d.Columnas = {QStringLiteral("T1.A"), QStringLiteral("(ISNULL(T1.B,0)*2) AS 'Total, neto'")};
    d.Ordenacion = {QStringLiteral("_Expresion AS 'Total, neto' DESC"), QStringLiteral("T1.A"),
                    QStringLiteral("_Expresion AS 'Sin columna'")};
    // The expression keeps its own commas; a sort by a title no column has is left out.
    EXPECT_EQ(ConstruirSentenciaSQL(d),
              QStringLiteral("SELECT T1.A, (ISNULL(T1.B,0)*2) AS 'Total, neto'\r\nFROM T1\r\n"
                             "ORDER BY (ISNULL(T1.B,0)*2) DESC, T1.A\r\n"));
}

TEST(DefinicionInforme, TextoDeLaDefinicionIdaYVuelta)
{
    DefinicionInforme d = ejemplo();
    d.Columnas.append(QStringLiteral("(COALESCE(T1.C,0)) AS 'C'"));
    d.Restricciones.append(QStringLiteral("T1.G IN ('a','b')"));
    d.Grupos = {QStringLiteral("T2.B AS 'Nombre'")};
    d.Sumatorios = {QStringLiteral("_Expresion AS 'Con, coma'")};
    d.FormatoColumnas = TextoFormatoColumnas({10, -1, 12.5});
    d.Opciones = QStringLiteral("FormatoColumnar,OrientacionApaisada,");
    d.UsuariosAutorizados = QStringLiteral("ADMIN,ANA,");
    d.AplicacionesContenedoras = QStringLiteral("Terminal,");

    const QString texto = d.Texto();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("ListaTablas=T1,T2,\r\nListaColumnas=T1.A,T2.B "
                                                "AS 'Nombre',(COALESCE(T1.C[coma]0)) AS 'C',")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\nFormatoColumnas=10|-1|12.5|\r\n")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\nAplicacionesContenedoras=Terminal,")));
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), 10);
    EXPECT_EQ(DefinicionInforme::Leer(texto), d);

    // A stored text with its keys in another order and one missing reads by name.
    const DefinicionInforme leida = DefinicionInforme::Leer(
        QStringLiteral("Opciones=FormatoFicha(2,5),\r\nListaTablas=ARTICULO,\r\nOtra=x"));
    EXPECT_EQ(leida.Tablas, QStringList{QStringLiteral("ARTICULO")});
    EXPECT_TRUE(leida.Columnas.isEmpty());
    EXPECT_TRUE(leida.FormatoColumnas.isEmpty());
}

TEST(DefinicionInforme, OpcionesDePagina)
{
    const OpcionesInforme ficha = OpcionesInforme::Leer(QStringLiteral("FormatoFicha(2,5),"));
    EXPECT_TRUE(ficha.FormatoFicha);
    EXPECT_EQ(ficha.ColumnasFicha, 2);
    EXPECT_EQ(ficha.LineasMemoFicha, 5);
    EXPECT_EQ(ficha.Texto(), QStringLiteral("FormatoFicha(2,5),"));
    const OpcionesInforme mala = OpcionesInforme::Leer(QStringLiteral("FormatoFicha(x,99),"));
    EXPECT_EQ(mala.ColumnasFicha, 1);
    EXPECT_EQ(mala.LineasMemoFicha, 50);
    const OpcionesInforme columnas = OpcionesInforme::Leer(
        QStringLiteral("FormatoColumnar,OrientacionApaisada,SepararPorPaginas,"));
    EXPECT_FALSE(columnas.FormatoFicha);
    EXPECT_TRUE(columnas.Apaisada);
    EXPECT_TRUE(columnas.SepararPorPaginas);
    EXPECT_EQ(OpcionesInforme::Leer(columnas.Texto()), columnas);
}

TEST(DefinicionInforme, AnchosDeColumna)
{
    // 63 pixels of a portrait page at 3 pixels a millimetre are 10 %, and back.
    EXPECT_DOUBLE_EQ(PorcentajeAnchoColumna(63, false), 10.0);
    EXPECT_EQ(PixelesAnchoColumna(10.0, false), 63);
    EXPECT_EQ(PixelesAnchoColumna(PorcentajeAnchoColumna(100, true), true), 100);
    // Written with "." whatever the locale; read with either separator, a missing entry kept.
    EXPECT_EQ(TextoFormatoColumnas({33.3333333333333, -1}), QStringLiteral("33.3333333333333|-1|"));
    EXPECT_EQ(LeerFormatoColumnas(QStringLiteral("12,5|-1||7.25|")),
              (QList<double>{12.5, -1, 0, 7.25}));
    EXPECT_TRUE(LeerFormatoColumnas(QString()).isEmpty());
}

TEST(DefinicionInforme, VariablesTitulosYNombres)
{
    const QString sql =
        QStringLiteral("SELECT T.A AS 'Uno', T.B AS 'Dos'\r\nFROM T\r\nWHERE T.F >= "
                       ":&Desde(DiaActual) AND T.C IN ( :*Clientes ) AND T.N = "
                       ":#Num,\r\nAND T.F <= :&Desde(DiaActual) AND T.S = :$Serie");
    EXPECT_EQ(VariablesSentencia(sql),
              (QStringList{QStringLiteral(":#Num"), QStringLiteral(":&Desde(DiaActual)"),
                           QStringLiteral(":$Serie"), QStringLiteral(":*Clientes")}));
    EXPECT_EQ(TitulosSentencia(sql),
              (QStringList{QStringLiteral("'Uno'"), QStringLiteral("'Dos'")}));

    EXPECT_EQ(NombreCampoResultado(QStringLiteral("CLIENTE.NombreFiscal")),
              QStringLiteral("NombreFiscal"));
    EXPECT_EQ(NombreCampoResultado(QStringLiteral("(A+B) AS 'O''Brien'")),
              QStringLiteral("O'Brien"));
    EXPECT_EQ(TituloColumnaInforme(QStringLiteral("CLIENTE.FechaAlta")), QStringLiteral("F.Alta"));
    EXPECT_EQ(TituloColumnaInforme(QStringLiteral("(A+B) AS 'O''Brien'")),
              QStringLiteral("OBrien"));
    const QString ga = ColumnaGrupoAnalisis(QStringLiteral("ARTICULO"), {QStringLiteral("Codigo")},
                                            QStringLiteral("Familia"));
    EXPECT_EQ(NombreCampoResultado(ga), QStringLiteral("Familia"));
}

} // namespace

// A definition read from an exchange file builds its SQL from the file's pieces as they stand: one
// that would write (a second statement, a write inside a piece) builds a text that the check
// before every run (a report's and the designer's test alike) refuses, so nothing is run.
TEST(DefinicionInforme, UnaDefinicionQueEscribiriaNoPasaLaComprobacion)
{
    const QByteArray cabecera = "NombreTabla=GeneradorInformes\r\nDescripcion=Malo\r\n"
                                "Instrucciones=ListaTablas=T,\xb7";
    const struct
    {
        const char *nombre;
        QByteArray linea;
    } casos[] = {
        {"a second statement after a restriction",
         "ListaColumnas=T.A,\xb7ListaRestricciones=T.A = 1; DELETE FROM T,"},
        {"a statement after a column", "ListaColumnas=T.A; DROP TABLE T,"},
        {"a write inside a column", "ListaColumnas=(SELECT 1) INTO X,"},
        {"a second statement after a link",
         "ListaColumnas=T.A,\xb7ListaVinculos=T.A = T2.A; UPDATE T SET A = 0,"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const InformeAlmacenado informe = LeerIntercambioInforme(cabecera + caso.linea + "\r\n");
        const QString sql = ConstruirSentenciaSQL(DefinicionInforme::Leer(informe.Definicion));
        EXPECT_FALSE(DatosParametrosSentencias::EsConsultaDeLectura(sql)) << sql.toStdString();
    }
    // The same file without the writing piece passes.
    const InformeAlmacenado bueno =
        LeerIntercambioInforme(cabecera + "ListaColumnas=T.A,\xb7ListaRestricciones=T.A = 1,\r\n");
    EXPECT_TRUE(DatosParametrosSentencias::EsConsultaDeLectura(
        ConstruirSentenciaSQL(DefinicionInforme::Leer(bueno.Definicion))));
}
