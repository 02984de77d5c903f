#include "datamodule/fallos_sentencias.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/presenter.h"
#include "sql/sql_error.h"

using Kind = plat::Presenter::Kind;

namespace {

struct CasoTexto
{
    const char *sentencia;
    const char *opciones;
    const char *esperado;
};

} // namespace

class SentenciasSqlDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({QStringLiteral("CREATE TABLE VALORES (N INTEGER DEFAULT 0, C VARCHAR(20) "
                                 "DEFAULT '' NULL, F DECIMAL(28,8) NULL, D DATETIME NULL, "
                                 "M TEXT NULL, B BIT NULL, rowguid VARCHAR(40) NULL, "
                                 "CONSTRAINT VALORES_Clave1 PRIMARY KEY (N))"),
                  QStringLiteral("INSERT INTO VALORES (N, C, F, D, M, B, rowguid) VALUES (1, 'A', "
                                 "1.5, '2024-03-25 09:05:03', 'a' + CHAR(13) + CHAR(10) + 'b', 1, "
                                 "'R1')"),
                  QStringLiteral("INSERT INTO VALORES (N, C, F, D, M, B, rowguid) VALUES (2, 'B', "
                                 "NULL, '2024-03-26', NULL, 0, 'R2')"),
                  QStringLiteral("INSERT INTO VALORES (N, C) VALUES (3, 'Error grave')")});
    }

    ResultadoSentenciaSQL ejecutarSQL(const QString &sentencia, const QString &opciones = {},
                                      const QString &base = QStringLiteral("Database"))
    {
        return DatosSentencias::EjecutarSentenciaSQL(sentencia, base, opciones);
    }
};
INSTANTIATE_FOR_ENGINES(SentenciasSqlDb);

// The text result, option by option, as its callers split it back.
TEST_P(SentenciasSqlDb, FormatoDelTexto)
{
    const CasoTexto casos[] = {
        {"", "", ""},
        {"SELECT N, C FROM VALORES WHERE N < 3 ORDER BY N", "", "1|A\r\n2|B"},
        // The first word in any case, and after blanks or a line break.
        {"select N, C from VALORES where N < 3 order by N", "", "1|A\r\n2|B"},
        {"  SELECT\r\nN FROM VALORES WHERE N = 1", "", "1"},
        {"SELECT N, C FROM VALORES WHERE N < 3 ORDER BY N", "NoEliminarUltimoCRLF",
         "1|A\r\n2|B\r\n"},
        {"SELECT N, C FROM VALORES WHERE N < 3 ORDER BY N", "DelimitadorStd=;", "1;A\r\n2;B"},
        {"SELECT N, C FROM VALORES WHERE N < 3 ORDER BY N", "Silenciosa,DelimitadorStd=##",
         "1##A\r\n2##B"},
        {"SELECT N, C FROM VALORES WHERE N < 3 ORDER BY N", "DelimitadorStd=,", "1|A\r\n2|B"},
        {"SELECT N, C FROM VALORES WHERE N < 3 ORDER BY N", "FieldNamesON", "N|C\r\n1|A\r\n2|B"},
        {"SELECT N, C FROM VALORES WHERE N > 10", "FieldNamesON", ""},
        {"SELECT N, C FROM VALORES WHERE N = 1", "FormatoINI", "N=1·C=A"},
        // Numbers, NULL and the decimal point.
        {"SELECT F, N FROM VALORES WHERE N < 3 ORDER BY N", "", "1,5|1\r\n|2"},
        {"SELECT F, N FROM VALORES WHERE N < 3 ORDER BY N", "PuntoDecimal", "1.5|1\r\n0|2"},
        {"SELECT F FROM VALORES WHERE N = 1", "PuntoDecimal", "1,5"},
        // Dates with their time, or without at midnight; bits.
        {"SELECT D, B FROM VALORES WHERE N < 3 ORDER BY N", "",
         "25/03/2024 9:05:03|True\r\n"
         "26/03/2024|False"},
        // A memo keeps its line breaks alone and loses them beside other columns.
        {"SELECT M FROM VALORES WHERE N = 1", "", "a\r\nb"},
        {"SELECT M, C FROM VALORES WHERE N = 1", "", "a b|A"},
        {"SELECT M, C FROM VALORES WHERE N = 1", "DelimitadorCRLFMemo=<br>", "a<br>b|A"},
        // rowguid never shows its value; left out, it leaves its separator when last.
        {"SELECT N, rowguid FROM VALORES WHERE N = 1", "", "1|"},
        {"SELECT N, rowguid FROM VALORES WHERE N = 1", "rowguidOFF", "1|"},
        {"SELECT rowguid, N FROM VALORES WHERE N = 1", "rowguidOFF", "1"},
        {"SELECT rowguid, N FROM VALORES WHERE N = 1", "FormatoINI", "rowguid=·N=1"},
        {"SELECT rowguid, N FROM VALORES WHERE N = 1", "FieldNamesON,rowguidOFF", "N\r\n1"},
        // Statements without rows give nothing; "Query" reads rows whatever the first word.
        {"UPDATE VALORES SET C = 'A' WHERE N = 1", "", ""},
        {"(SELECT N FROM VALORES WHERE N = 2)", "", ""},
        {"(SELECT N FROM VALORES WHERE N = 2)", "Query", "2"},
        // A comparison with NULL in a SELECT means IS NULL; also with '' under "ForzarNULL".
        {"SELECT N FROM VALORES WHERE F = NULL ORDER BY N", "", "2\r\n3"},
        {"SELECT N FROM VALORES WHERE M = '' ORDER BY N", "ForzarNULL", "2\r\n3"},
        {"SELECT N FROM VALORES WHERE C = 'x = NULL'", "", ""},
    };
    for (const CasoTexto &caso : casos) {
        const ResultadoSentenciaSQL resultado =
            ejecutarSQL(QString::fromUtf8(caso.sentencia), QString::fromUtf8(caso.opciones));
        EXPECT_TRUE(resultado.Correcto) << caso.sentencia << " " << resultado.Texto.toStdString();
        EXPECT_EQ(resultado.Texto, QString::fromUtf8(caso.esperado))
            << caso.sentencia << " [" << caso.opciones << "]";
    }
    // A procedure gives its rows.
    const ResultadoSentenciaSQL indices = ejecutarSQL(QStringLiteral("EXEC sp_helpindex VALORES"));
    EXPECT_TRUE(indices.Correcto);
    EXPECT_TRUE(indices.Texto.startsWith(QStringLiteral("VALORES_Clave1|")))
        << indices.Texto.toStdString();
    EXPECT_TRUE(indices.Texto.endsWith(QStringLiteral("|N"))) << indices.Texto.toStdString();
    // A value that holds the word "Error" is a value.
    const ResultadoSentenciaSQL error =
        ejecutarSQL(QStringLiteral("SELECT C FROM VALORES WHERE N = 3"));
    EXPECT_TRUE(error.Correcto);
    EXPECT_EQ(error.Texto, QStringLiteral("Error grave"));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(SentenciasSqlDb, LasSentenciasSinFilasCambianLaBaseDeDatos)
{
    // A NULL assigned in an UPDATE stays an assignment.
    EXPECT_TRUE(ejecutarSQL(QStringLiteral("UPDATE VALORES SET C = NULL WHERE N = 1")).Correcto);
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT N FROM VALORES WHERE C IS NULL")),
              QStringList{QStringLiteral("1")});
    // Connections by name: the general database, and a catalog after "?".
    baseGeneral().execute(QStringLiteral("CREATE TABLE GENERALES (N INTEGER DEFAULT 0)"));
    EXPECT_TRUE(ejecutarSQL(QStringLiteral("INSERT INTO GENERALES (N) VALUES (7)"), {},
                            QStringLiteral("DatabaseGeneral"))
                    .Correcto);
    EXPECT_EQ(ejecutarSQL(QStringLiteral("SELECT N FROM GENERALES"), {}, u'?' + general).Texto,
              QStringLiteral("7"));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(SentenciasSqlDb, UnFalloDevuelveSuTextoYNoTerminaElPrograma)
{
    // One warning, the result's text, and nothing that quotes the statement.
    const ResultadoSentenciaSQL fallo = ejecutarSQL(QStringLiteral("SELECT NoExiste FROM VALORES"));
    EXPECT_FALSE(fallo.Correcto);
    EXPECT_EQ(fallo.Texto,
              QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                  fallo.Motivo);
    EXPECT_EQ(presentador->texts(), QStringList{fallo.Texto});
    EXPECT_EQ(presentador->shown().front().kind, Kind::Warning);
    EXPECT_FALSE(fallo.Texto.contains(QStringLiteral("FROM VALORES")));
    // The result carries the failure itself, for a caller that passes it on.
    ASSERT_TRUE(fallo.Fallo);
    EXPECT_THROW(std::rethrow_exception(fallo.Fallo), plat::sql::SqlError);

    presentador->clear();
    EXPECT_FALSE(
        ejecutarSQL(QStringLiteral("SELECT NoExiste FROM VALORES"), QStringLiteral("Silenciosa"))
            .Correcto);
    EXPECT_TRUE(presentador->shown().empty());

    // In the process's silent mode the warning is collected instead.
    presentador->clear();
    form().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    EXPECT_FALSE(ejecutarSQL(QStringLiteral("SELECT NoExiste FROM VALORES")).Correcto);
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(form().MensajeProceso, QStringLiteral("\r\n") + fallo.Texto);
    form().SetGradoSilencioProceso(QString());

    // The statement runs again after its table is created, and fails then: the second kind of
    // failure, reported as a warning that does not end the program.
    presentador->clear();
    const ResultadoSentenciaSQL segundo =
        ejecutarSQL(QStringLiteral("SELECT NoExiste FROM OPERARIO"));
    EXPECT_FALSE(segundo.Correcto);
    EXPECT_TRUE(segundo.Texto.startsWith(
        QStringLiteral("Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: ")));
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("OPERARIO")));
    EXPECT_EQ(presentador->texts(), QStringList{segundo.Texto});
    EXPECT_EQ(presentador->shown().front().kind, Kind::Warning);
    EXPECT_FALSE(form().TerminacionSolicitada());
}

// The statement reaches an administrator's details of the warning with its passwords masked.
TEST_P(SentenciasSqlDb, ElMensajeDeErrorNoMuestraClaves)
{
    RecordarUsuarioAdministrador(Servicios().UsuarioActual, true); // as his sign-on finds him
    const struct
    {
        const char *sentencia;
        const char *mostrada;
    } casos[] = {
        {"UPDATE NOEXISTE SET ClaveAcceso = 'secreto1' WHERE Codigo = 'ANA'",
         "UPDATE NOEXISTE SET ClaveAcceso = '*****' WHERE Codigo = 'ANA'"},
        {"SELECT Codigo FROM NOEXISTE WHERE [ClaveAcceso]<>N'secreto2'",
         "SELECT Codigo FROM NOEXISTE WHERE [ClaveAcceso]<>'*****'"},
        {"INSERT INTO NOEXISTE (Codigo, ClaveAcceso, Nombre) VALUES ('ANA', 'secreto3', 'Ana'), "
         "('LUIS', 'secreto4', UPPER('x'))",
         "INSERT INTO NOEXISTE (Codigo, ClaveAcceso, Nombre) VALUES ('ANA', '*****', 'Ana'), "
         "('LUIS', '*****', UPPER('x'))"},
        {"EXEC dbo.sp_password 'secreto5', 'secreto6', 'sa'",
         "EXEC dbo.sp_password '*****', '*****', '*****'"},
        {"SELECT * FROM OPENROWSET('SQLOLEDB', 'Server=x;Pwd=secreto7', 'SELECT 1')",
         "SELECT * FROM OPENROWSET('SQLOLEDB', '*****', 'SELECT 1')"},
        {"UPDATE NOEXISTE SET ClaveAcceso = 'secreto8",
         "UPDATE NOEXISTE SET ClaveAcceso = '*****'"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sentencia);
        presentador->clear();
        EXPECT_FALSE(
            ejecutarSQL(QString::fromUtf8(caso.sentencia), QStringLiteral("No Crear Tabla"))
                .Correcto);
        ASSERT_EQ(presentador->shown().size(), 1u);
        const plat::ScriptedPresenter::Shown &aviso = presentador->shown().front();
        EXPECT_TRUE(aviso.details.contains(QString::fromUtf8(caso.mostrada)))
            << aviso.details.toStdString();
        EXPECT_FALSE(aviso.details.contains(QStringLiteral("secreto")))
            << aviso.details.toStdString();
        EXPECT_FALSE(aviso.text.contains(QStringLiteral("secreto"))) << aviso.text.toStdString();
    }
    RecordarUsuarioAdministrador(QString(), false);
}

// A statement on tables not created yet creates them from the structure files, each in its own
// database, and then gives its rows.
TEST_P(SentenciasSqlDb, CreaLasTablasQueFaltan)
{
    // The active company plays no part in where the tables go.
    Servicios().EmpresaActual = 5;
    EXPECT_EQ(ejecutarSQL(QStringLiteral("SELECT COUNT(*) FROM MARCAJE")).Texto,
              QStringLiteral("0"));
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("MARCAJE")));

    const ResultadoSentenciaSQL alta = ejecutarSQL(
        QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (4, 'Avería')"));
    EXPECT_TRUE(alta.Correcto) << alta.Texto.toStdString();
    EXPECT_EQ(ejecutarSQL(QStringLiteral("SELECT Codigo, Descripcion FROM INCIDENC")).Texto,
              QStringLiteral("4|Avería"));

    // The general database's tables go there, named with or without the database.
    EXPECT_EQ(ejecutarSQL(QStringLiteral("select o.Nombre from OPERARIO o join dbo.PROCESO p on "
                                         "p.Codigo = o.Nombre left join ") +
                          general + QStringLiteral(".dbo.USUARIO u on u.Codigo = o.Nombre"))
                  .Texto,
              QString());
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("OPERARIO")));
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("PROCESO")));
    EXPECT_TRUE(baseGeneral().catalog().tableExists(QStringLiteral("USUARIO")));
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("USUARIO")));
    EXPECT_TRUE(ejecutarSQL(QStringLiteral("SELECT IdRegistro FROM LOCKTAB"), QString(),
                            QStringLiteral("DatabaseGeneral"))
                    .Correcto);
    EXPECT_TRUE(baseGeneral().catalog().tableExists(QStringLiteral("LOCKTAB")));

    // Without creation, and for a table the structure files do not define, the failure stays.
    const ResultadoSentenciaSQL sinCrear = ejecutarSQL(QStringLiteral("SELECT * FROM PARTEF"),
                                                       QStringLiteral("No Crear Tabla,Silenciosa"));
    EXPECT_FALSE(sinCrear.Correcto);
    EXPECT_EQ(sinCrear.TipoError, plat::sql::SqlError::Kind::MissingTable);
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("PARTEF")));
    EXPECT_FALSE(
        ejecutarSQL(QStringLiteral("SELECT * FROM NODEFINIDA"), QStringLiteral("Silenciosa"))
            .Correcto);
    EXPECT_TRUE(presentador->shown().empty());
}
