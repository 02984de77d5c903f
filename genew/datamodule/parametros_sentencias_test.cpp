#include "datamodule/modulo_datos.h"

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
        // "::" ends the walk; colons that start no mark are passed over.
        {"SELECT '10:30', :$A FROM T WHERE X::int = :$B", "", "$A\r\n"},
        {"SELECT * FROM T", "", ""},
        {"", "", ""},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(TModuloDatos::GetParametrosSentenciaSQL(QString::fromUtf8(caso.sentencia),
                                                          QString::fromUtf8(caso.opciones)),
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
        EXPECT_EQ(TModuloDatos::GetMainSQLTable(QString::fromUtf8(caso.sentencia)),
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
        {"", false},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(TModuloDatos::EsConsultaDeLectura(QString::fromUtf8(caso.sentencia)),
                  caso.lectura)
            << caso.sentencia;
    }
}
