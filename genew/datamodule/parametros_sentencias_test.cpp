#include "parametros_sentencias.h"

#include "data/query.h"

#include "base/errors.h"
#include "dataset/parameters.h"

#include <gtest/gtest.h>

TEST(ParametrosSentencias, MarcasDeUnaSentencia)
{
    struct Caso
    {
        const char *sentencia;
        const char *opciones;
        const char *esperado;
    };
    const Caso casos[] = {
        {"SELECT * FROM T WHERE A = :$Nombre AND B >= :&Desde(01/01/2024) AND C = :$Nombre", "",
         "$Nombre\r\n&Desde\r\n$Nombre_1\r\n"},
        {"SELECT * FROM T WHERE A = :$Nombre AND B >= :&Desde(01/01/2024) AND C = :$nombre",
         "ConValoresPorDefecto", "$Nombre\r\n&Desde(01/01/2024)\r\n$nombre_1\r\n"},
        // A mark ends at a blank or a line break.
        {"SELECT * FROM T WHERE A = :#Cantidad\r\nAND B = :*Lista", "", "#Cantidad\r\n*Lista\r\n"},
        // A cast ("::") and colons that start no mark are passed over.
        {"SELECT '10:30', :$A FROM T WHERE X::int = :$B", "", "$A\r\n$B\r\n"},
        // Nothing inside a literal, a quoted or bracketed name or a comment is a mark.
        {"SELECT ':$No', \":#No\", [:&No] FROM T -- :$Tampoco\r\nWHERE A = :$Si /* :*No */", "",
         "$Si\r\n"},
        {"SELECT 'it''s :$No' FROM T WHERE A = :$Si", "", "$Si\r\n"},
        // A time written in the statement is no mark; the name stops at what is not a letter,
        // a digit or "_".
        {"SELECT * FROM T WHERE H > 10:30 AND A IN (:*Lista) AND B=:$Nombre,C", "",
         "*Lista\r\n$Nombre\r\n"},
        // A default is only what brackets close without blanks.
        {"SELECT :#N(0), :$T (x) FROM T", "ConValoresPorDefecto", "#N(0)\r\n$T\r\n"},
        {"SELECT * FROM T", "", ""},
        {"", "", ""},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(DatosParametrosSentencias::GetParametrosSentenciaSQL(
                      QString::fromUtf8(caso.sentencia), QString::fromUtf8(caso.opciones)),
                  QString::fromUtf8(caso.esperado))
            << caso.sentencia;
    }
}

TEST(ParametrosSentencias, TablaPrincipal)
{
    struct Caso
    {
        const char *sentencia;
        const char *esperado;
    };
    const Caso casos[] = {
        {"SELECT A, (SELECT MAX(X) FROM DET WHERE DET.ID = CAB.ID) FROM CAB", "CAB"},
        {"select a from articulo where b = 1", "ARTICULO"},
        {"SELECT A\r\nFROM CAB", ""},
        {"SELECT 1", ""},
        {"SELECT * FROM (SELECT X FROM DET) D JOIN CAB ON 1 = 1", ""},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(DatosParametrosSentencias::GetMainSQLTable(QString::fromUtf8(caso.sentencia)),
                  QString::fromUtf8(caso.esperado))
            << caso.sentencia;
    }
}

// Stored statements run only when they read.
TEST(ParametrosSentencias, ConsultasDeLectura)
{
    struct Caso
    {
        const char *sentencia;
        bool lectura;
    };
    const Caso casos[] = {
        {"SELECT * FROM T WHERE A = :$Nombre AND B >= :&Desde(01/01/2024)", true},
        {"WITH X AS (SELECT 1 AS A) SELECT A FROM X;", true},
        {"select 'DELETE FROM T; DROP TABLE T' AS Texto, [Update] FROM T -- DELETE", true},
        {"SELECT * FROM T; DELETE FROM T", false},
        {"DELETE FROM T WHERE A = :$A", false},
        {"UPDATE T SET A = 1", false},
        {"SELECT * INTO COPIA FROM T", false},
        {"WITH X AS (DELETE FROM T RETURNING *) SELECT * FROM X", false},
        {"EXEC sp_borrar", false},
        {"SELECT 'sin cerrar FROM T", false},
        // Marks and their defaults are values wherever they stand.
        {"SELECT * FROM T WHERE A IN (:*Lista) AND B = :&D(01/01/2024) AND C = '10:30'", true},
        {"", false},
        // A write hidden behind a mark: a mark's name and its default end where the binder
        // ends them, so whatever follows is read as SQL.
        {"SELECT * FROM T WHERE A = :$x/**/DELETE/**/FROM/**/X", false},
        {"SELECT * FROM T WHERE A = :$x/**/;DELETE FROM T", false},
        {"SELECT * FROM T WHERE A = :#x(1)/**/DELETE/**/FROM/**/T", false},
        {"SELECT * FROM T WHERE A = :$x( DELETE FROM T)", false},
        {"SELECT * FROM T WHERE A = :$x(1)--\nDELETE FROM T", false},
        {"SELECT * FROM T WHERE A = :$x(')/**/; DELETE FROM T; --", false},
        {"SELECT * FROM T WHERE A = :$x -- :$y\n;DELETE FROM T", false},
        {"SELECT * FROM T WHERE A = ':$x' + '; DELETE FROM T'", true},
        // A default with a quote in it ends at its bracket: the quote opens nothing.
        {"SELECT * FROM T WHERE A = :$x(') AND B = :$y", true},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(DatosParametrosSentencias::EsConsultaDeLectura(QString::fromUtf8(caso.sentencia)),
                  caso.lectura)
            << caso.sentencia;
    }
}

// The values go to parameters, one per occurrence; a list goes to one parameter per element; no
// value ever changes the statement's text.
TEST(ParametrosSentencias, ValoresEnUnaListaNoEnElTexto)
{
    TOKTQuery consulta;
    consulta.SetSQL(QStringLiteral("SELECT * FROM T WHERE A = :$Nombre AND B IN :*Codigos AND "
                                   "C IN (:*Otros) AND D = :$nombre AND E IN :*Vacia AND "
                                   "F >= :&Desde(DiaActual)"));
    const QString raro = QStringLiteral("x' OR 1=1 -- |) ;");
    DatosParametrosSentencias::AsignaParametrosQuery(
        consulta, QStringList{raro, QStringLiteral("1, 2 ,3"), QStringLiteral("a|b"),
                              QStringLiteral("otro"), QString(), QStringLiteral("01/02/2024")});
    EXPECT_EQ(consulta.SQL(),
              QStringLiteral("SELECT * FROM T WHERE A = :$Nombre AND B IN (:$Codigos__0, "
                             ":$Codigos__1, :$Codigos__2) AND C IN (:$Otros__0) AND D = "
                             ":$nombre_2 AND E IN (NULL) AND F >= :&Desde"));
    const plat::ParameterList &p = consulta.Parameters();
    ASSERT_EQ(p.Count(), 7);
    EXPECT_EQ(p.Items(0).Value(), QVariant(raro));
    EXPECT_EQ(p.ParamByName(QStringLiteral("$Codigos__1")).Value(), QVariant(QStringLiteral("2")));
    EXPECT_EQ(p.ParamByName(QStringLiteral("$Otros__0")).Value(), QVariant(QStringLiteral("a|b")));
    EXPECT_EQ(p.ParamByName(QStringLiteral("$nombre_2")).Value(), QVariant(QStringLiteral("otro")));
    EXPECT_EQ(p.ParamByName(QStringLiteral("&Desde")).DataType(), plat::FieldType::DateTime);

    // The text form splits at "|"; a statement that writes takes values only when allowed.
    consulta.SetSQL(QStringLiteral("DELETE FROM T WHERE A = :#A"));
    EXPECT_THROW(DatosParametrosSentencias::AsignaParametrosQuery(consulta, QStringLiteral("1|")),
                 plat::DatabaseError);
    DatosParametrosSentencias::AsignaParametrosQuery(consulta, QStringList{QStringLiteral("7")},
                                                     QStringLiteral("PermitirEscritura"));
    EXPECT_EQ(consulta.ParamByName(QStringLiteral("#A")).Value(), QVariant(7));
}
