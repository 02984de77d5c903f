#include "datamodule/registros_db_test_support.h"
#include "parametros_sentencias.h"

#include "data/query.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "dataset/parameters.h"

class ParametrosSentenciasDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) NOT NULL, Nombre "
                                 "VARCHAR(40) NULL, Precio DECIMAL(12,4) NULL, Alta DATETIME "
                                 "NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"),
                  QStringLiteral("CREATE TABLE STOCK (Almacen INT NOT NULL, Codigo VARCHAR(20) "
                                 "NOT NULL, Precio DECIMAL(12,4) NULL, Cantidad INT NULL)"),
                  QStringLiteral("INSERT INTO ARTICULO VALUES ('A1', 'Tornillo', 1.5, "
                                 "'2024-03-05 00:00:00.000')"),
                  QStringLiteral("INSERT INTO ARTICULO VALUES ('A2', 'Tuerca', 3, "
                                 "'2024-01-10 00:00:00.000')")});
    }
};
INSTANTIATE_FOR_ENGINES(ParametrosSentenciasDb);

// The values reach the query as typed parameters, the defaults leave the statement, and the
// query runs on the engine.
TEST_P(ParametrosSentenciasDb, ValoresDeLasMarcas)
{
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Nombre <> :$Nombre AND "
                                   "Precio >= :#Minimo AND Alta >= :&Desde(01/01/2024) AND "
                                   "Precio < :#Maximo ORDER BY Codigo"));
    DatosParametrosSentencias::AsignaParametrosQuery(consulta,
                                                     QStringLiteral("O'Neil|1,5|01/02/2024|3"));
    EXPECT_FALSE(consulta.SQL().contains(QStringLiteral("(01/01/2024)")));
    const plat::ParameterList &p = consulta.Parameters();
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p.Items(0).DataType(), plat::FieldType::String);
    EXPECT_EQ(p.Items(0).Value(), QVariant(QStringLiteral("O'Neil")));
    EXPECT_EQ(p.Items(1).DataType(), plat::FieldType::Float);
    EXPECT_DOUBLE_EQ(p.Items(1).Value().toDouble(), 1.5);
    EXPECT_EQ(p.Items(2).DataType(), plat::FieldType::DateTime);
    EXPECT_EQ(p.Items(3).DataType(), plat::FieldType::Integer);
    EXPECT_EQ(p.Items(3).Value(), QVariant(3));
    consulta.Open();
    EXPECT_EQ(consulta.RecordCount(), 1);
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A1"));

    // A date that is none reaches the caller; a statement that writes is never given values.
    TOKTQuery otra(&form());
    otra.SetSQL(QStringLiteral("SELECT * FROM ARTICULO WHERE Alta >= :&Desde"));
    EXPECT_THROW(DatosParametrosSentencias::AsignaParametrosQuery(otra, QStringLiteral("mañana")),
                 plat::ConversionError);
    otra.SetSQL(QStringLiteral("DELETE FROM ARTICULO WHERE Codigo = :$Codigo"));
    EXPECT_THROW(DatosParametrosSentencias::AsignaParametrosQuery(otra, QStringLiteral("A1")),
                 plat::DatabaseError);
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")), QStringList{"2"});
}

// A write hidden behind a mark, its default or a comment is never given values, so it never
// runs as a query; the marks the check reads are those the binder binds.
TEST_P(ParametrosSentenciasDb, EscriturasOcultasTrasUnaMarca)
{
    for (const char *sentencia : {
             "SELECT Codigo FROM ARTICULO WHERE Codigo = :$x/**/DELETE/**/FROM/**/ARTICULO",
             "SELECT Codigo FROM ARTICULO WHERE Codigo = :$x(A1)/**/;DELETE FROM ARTICULO",
             "SELECT Codigo FROM ARTICULO WHERE Codigo = :$x(')/**/; DELETE FROM ARTICULO; --",
             "SELECT Codigo FROM ARTICULO WHERE Codigo = :$x /* :$y */;DELETE FROM ARTICULO",
         }) {
        SCOPED_TRACE(sentencia);
        TOKTQuery consulta(&form());
        consulta.SetDatabaseName(catalogName);
        consulta.SetSQL(QString::fromUtf8(sentencia));
        EXPECT_THROW(
            DatosParametrosSentencias::AsignaParametrosQuery(consulta, QStringLiteral("A1")),
            plat::DatabaseError);
    }
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")), QStringList{"2"});

    // A default that holds a quote is taken out whole: the statement runs with its values.
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral(
        "SELECT Codigo FROM ARTICULO WHERE Nombre <> :$x(') AND Codigo = :$y ORDER BY Codigo"));
    DatosParametrosSentencias::AsignaParametrosQuery(consulta, QStringLiteral("nadie|A2"));
    consulta.Open();
    ASSERT_EQ(consulta.RecordCount(), 1);
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A2"));
}

TEST_P(ParametrosSentenciasDb, ObjetosYColumnasComunes)
{
    EXPECT_EQ(DatosParametrosSentencias::GetCommonFields(QStringLiteral("ARTICULO"),
                                                         QStringLiteral("STOCK"), QString()),
              QStringLiteral("Codigo,Precio"));
    EXPECT_EQ(DatosParametrosSentencias::GetCommonFields(
                  QStringLiteral("ARTICULO"), QStringLiteral("STOCK"), QStringLiteral("precio")),
              QStringLiteral("Codigo"));
    EXPECT_EQ(DatosParametrosSentencias::GetCommonFields(QStringLiteral("ARTICULO"),
                                                         QStringLiteral("NOHAY"), QString()),
              QString());
    EXPECT_EQ(DatosParametrosSentencias::GetCommonFields(QStringLiteral("ARTICULO'"),
                                                         QStringLiteral("X"), QString()),
              QString());

    struct Caso
    {
        const char *nombre;
        const char *tipo;
    };
    const Caso casos[] = {
        {"[dbo].[ARTICULO]", "Table"},
        {"fnBreltoCalculo", "Function"},
        {"spBreltoProceso", "Stored Procedure"},
        {"vwBreltoVista", "View"},
        {"NADA", "Other"},
        {"NADA'; DROP TABLE ARTICULO; --", "Other"},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(DatosParametrosSentencias::TipoObjetoSQLServer(QString::fromUtf8(caso.nombre),
                                                                 QStringLiteral("Database")),
                  QString::fromUtf8(caso.tipo))
            << caso.nombre;
    }
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")), QStringList{"2"});

    TOKTTable &t = tabla(QStringLiteral("ARTICULO"));
    EXPECT_FALSE(DatosParametrosSentencias::TieneFiltros(t));
    t.SetFilter(QStringLiteral("\r\n"));
    EXPECT_FALSE(DatosParametrosSentencias::TieneFiltros(t));
    t.SetFilter(QStringLiteral("Precio > 2"));
    EXPECT_TRUE(DatosParametrosSentencias::TieneFiltros(t));
}
