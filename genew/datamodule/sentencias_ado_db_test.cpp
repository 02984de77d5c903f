/*
 * Exercises, against a real database, buffered statement results, statements on a plain
 * connection, inserts written as text records, and query parameters made by name. The tests start
 * from one small table, VALORES, that the fixture fills before the test body runs. They judge a
 * call by the text or flag it returns, by rows read back apart from the routine under test, and by
 * what the presenter was asked to show. Several tests change rows or settings halfway, so the
 * order of their steps decides the expected values.
 */
#include "datamodule/modulo_datos.h"
#include "insert_sql.h"
#include "sentencias_ado.h"
#include "sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"
#include "dataset/field.h"

#include "base/presenter.h"

#include <QFile>
#include <QTemporaryDir>

using Kind = plat::Presenter::Kind;

// Builds on the database fixture and adds the table the tests share. CREATE TABLE runs without
// looking for an existing VALORES, so each test needs a database where that table is not there
// yet.
class SentenciasAdoDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the statements below need the database it prepares.
        BasesDatosDbTest::SetUp();
        // A return from the base's SetUp does not end this one, so a skip or fatal failure there
        // has to be asked for. Without this check the statements would run with no database
        // prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three rows differ in C on purpose: a text, NULL and an empty text, so that a
        // condition on NULL and one on '' can be told apart. Row 1 also has a CR LF inside its
        // memo, while rows 2 and 3 leave the memo NULL. Changing these rows changes the expected
        // texts of several tests.
        ejecutar({QStringLiteral("CREATE TABLE VALORES (N INTEGER DEFAULT 0 NOT NULL, "
                                 "C VARCHAR(40) DEFAULT '' NULL, M TEXT NULL, "
                                 "CONSTRAINT VALORES_Clave1 PRIMARY KEY (N))"),
                  QStringLiteral("INSERT INTO VALORES (N, C, M) VALUES (1, 'A', 'a' + CHAR(13) + "
                                 "CHAR(10) + 'b')"),
                  QStringLiteral("INSERT INTO VALORES (N, C) VALUES (2, NULL)"),
                  QStringLiteral("INSERT INTO VALORES (N, C) VALUES (3, '')")});
    }

    // Passes no connection, so the database name picks it. Correcto is dropped: a failure comes
    // back as its error text, which then fails the comparison with the expected rows.
    static QString ado(const QString &sentencia, const QString &opciones = QString(),
                       const QString &base = QStringLiteral("Database"))
    {
        return DatosSentenciasADO::EjecutarSentenciaADOSQL(nullptr, sentencia, base, opciones)
            .Texto;
    }
};
INSTANTIATE_FOR_ENGINES(SentenciasAdoDb);

// The steps build on each other: one buffer serves the whole test, and an answer kept early
// decides what a later call returns.
TEST_P(SentenciasAdoDb, ElBufferRespondeLoQueYaSePregunto)
{
    TModuloDatos modulo(nullptr);
    BufferSentenciasSQL buffer;
    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM VALORES");
    // Captures by reference, so a change made to modulo.BufferActivado further down counts for the
    // calls after it.
    const auto preguntar = [&](const QString &sentencia, const QString &opciones,
                               const QString &base = QStringLiteral("Database")) {
        return modulo.EjecutarSentenciaSQLBuffer(sentencia, buffer, base, opciones);
    };

    // Without it in use, every call asks the database.
    EXPECT_EQ(preguntar(cuenta, QString()).Texto, QStringLiteral("3"));
    // The answer above came straight from the database and left no entry behind.
    EXPECT_EQ(buffer.Count(), 0);

    // This call stores "3". The one after the INSERT must still give "3" although the table then
    // has four rows, which proves that it did not reach the database.
    EXPECT_EQ(preguntar(cuenta, QStringLiteral("BufferActivado")).Texto, QStringLiteral("3"));
    EXPECT_EQ(preguntar(QStringLiteral("SELECT N FROM VALORES\r\nWHERE N > 5"),
                        QStringLiteral("BufferActivado"))
                  .Texto,
              QString());
    // Goes through db and not through the module, so the buffer does not learn of the new row.
    db->execute(QStringLiteral("INSERT INTO VALORES (N, C) VALUES (9, 'Z')"));
    EXPECT_EQ(preguntar(cuenta, QStringLiteral("BufferActivado")).Texto, QStringLiteral("3"));
    // An empty answer and a statement with a line break are kept like any other.
    EXPECT_EQ(preguntar(QStringLiteral("SELECT N FROM VALORES\r\nWHERE N > 5"),
                        QStringLiteral("BufferActivado"))
                  .Texto,
              QString());
    // Other options shape the text otherwise: asked again.
    EXPECT_EQ(preguntar(cuenta, QStringLiteral("BufferActivado,NoEliminarUltimoCRLF")).Texto,
              QStringLiteral("4\r\n"));
    // The module's switch puts it in use for every call.
    modulo.BufferActivado = true;
    // The options are part of the question: with "BufferActivado" the old "3" is still found,
    // while the same statement with no options has no entry yet and gets the current "4".
    EXPECT_EQ(preguntar(cuenta, QStringLiteral("BufferActivado")).Texto, QStringLiteral("3"));
    EXPECT_EQ(preguntar(cuenta, QString()).Texto, QStringLiteral("4"));
    EXPECT_EQ(preguntar(cuenta, QString()).Texto, QStringLiteral("4"));

    // The same statement on another database is another question.
    baseGeneral().execute(
        QStringLiteral("CREATE TABLE VALORES (N INTEGER DEFAULT 0, CONSTRAINT VALORES_Clave1 "
                       "PRIMARY KEY (N))"));
    // The new table in the general database is empty, hence "0". A buffer that looked at the
    // statement alone would answer "4" here.
    EXPECT_EQ(preguntar(cuenta, QString(), QStringLiteral("DatabaseGeneral")).Texto,
              QStringLiteral("0"));
    // The same database by another name is the same question.
    EXPECT_EQ(preguntar(cuenta, QString(), catalogName).Texto, QStringLiteral("4"));

    // A failure is not kept: once the statement can run, it gives its rows.
    const QString columnaNueva = QStringLiteral("SELECT MAX(Nueva) FROM VALORES");
    // Fails because the column does not exist yet. The statement and options are repeated
    // unchanged below, so a failure that had been kept would come back there.
    const ResultadoSentenciaSQL fallo = preguntar(columnaNueva, QStringLiteral("Silenciosa"));
    EXPECT_FALSE(fallo.Correcto);
    // NOT NULL with a default fills the rows already present with 7, so MAX(Nueva) gives "7".
    db->execute(QStringLiteral("ALTER TABLE VALORES ADD Nueva INTEGER DEFAULT 7 NOT NULL"));
    const ResultadoSentenciaSQL despues = preguntar(columnaNueva, QStringLiteral("Silenciosa"));
    EXPECT_TRUE(despues.Correcto) << despues.Texto.toStdString();
    EXPECT_EQ(despues.Texto, QStringLiteral("7"));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(SentenciasAdoDb, ConexionPropiaYTextoReducido)
{
    // The cases run in order on the same rows. The UPDATE has to stay last: it turns row 3's empty
    // C into 'B', and the cases before it that look for C = '' expect row 3 as it was. In the
    // first case NULL and the empty text look alike, as nothing after the "|". C = '' finds rows 2
    // and 3, but with "ForzarNULL" it means IS NULL and row 3 drops out.
    const struct
    {
        const char *sentencia;
        const char *opciones;
        const char *esperado;
    } casos[] = {
        {"SELECT N, C FROM VALORES ORDER BY N", "", "1|A\r\n2|\r\n3|"},
        {"select N, C from VALORES where N = 1", "", "1|A"},
        {"SELECT N FROM VALORES ORDER BY N", "NoEliminarUltimoCRLF", "1\r\n2\r\n3\r\n"},
        // A memo keeps its line breaks alone and loses them beside other columns.
        {"SELECT M FROM VALORES WHERE N = 1", "", "a\r\nb"},
        {"SELECT M, N FROM VALORES WHERE N = 1", "", "a b|1"},
        {"SELECT M, N FROM VALORES WHERE N = 1", "DelimitadorCRLFMemo=<br>", "a<br>b|1"},
        // Comparisons with NULL, and with '' when forced.
        {"SELECT N FROM VALORES WHERE C = NULL", "", "2"},
        {"SELECT N FROM VALORES WHERE C = '' ORDER BY N", "", "2\r\n3"},
        {"SELECT N FROM VALORES WHERE C = '' ORDER BY N", "ForzarNULL", "2"},
        // Only SELECT gives rows.
        {"(SELECT N FROM VALORES)", "", ""},
        {"UPDATE VALORES SET C = 'B' WHERE N = 3", "", ""},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(ado(QString::fromUtf8(caso.sentencia), QString::fromUtf8(caso.opciones)),
                  QString::fromUtf8(caso.esperado))
            << caso.sentencia << " [" << caso.opciones << "]";
    }
    // The UPDATE gave an empty text, which alone does not tell whether it ran; the changed row
    // does.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT C FROM VALORES WHERE N = 3")),
              QStringList{QStringLiteral("B")});

    // The connection the caller gives, and the connections by name.
    EXPECT_EQ(DatosSentenciasADO::EjecutarSentenciaADOSQL(db.get(),
                                                          QStringLiteral("SELECT COUNT(*) "
                                                                         "FROM VALORES"),
                                                          QString(), QString())
                  .Texto,
              QStringLiteral("3"));
    // GENERALES is made in the general database, so a 7 read back shows that the name led to that
    // connection.
    baseGeneral().execute(QStringLiteral("CREATE TABLE GENERALES (N INTEGER DEFAULT 0)"));
    baseGeneral().execute(QStringLiteral("INSERT INTO GENERALES (N) VALUES (7)"));
    EXPECT_EQ(ado(QStringLiteral("SELECT N FROM GENERALES"), QString(),
                  QStringLiteral("DatabaseGeneral")),
              QStringLiteral("7"));
    // The text after "?" is taken as the database's own name, so this reaches the same table as
    // "DatabaseGeneral" above.
    EXPECT_EQ(ado(QStringLiteral("SELECT N FROM GENERALES"), QString(), u'?' + general),
              QStringLiteral("7"));
    // The short form is the statement runner's.
    EXPECT_EQ(
        DatosSentenciasADO::EjecutarSentenciaADOSQL(QStringLiteral("SELECT C FROM VALORES WHERE "
                                                                   "N = 1"),
                                                    QStringLiteral("Database"))
            .Texto,
        QStringLiteral("A"));
    EXPECT_TRUE(presentador->shown().empty());
}

// A server named by the options must be one of the installation's: the connection's stored
// credentials never go to another host.
TEST_P(SentenciasAdoDb, SoloLosServidoresConfigurados)
{
    // The option's value ends at the comma, so "Silenciosa" is read as a word of its own and not
    // as part of the server's name.
    EXPECT_EQ(ado(QStringLiteral("SELECT C FROM VALORES WHERE N = 1"),
                  QStringLiteral("ServerName=servidor,Silenciosa")),
              QStringLiteral("A"));
    // The doubled backslash is C++ escaping: the setting is PLANTA\SQL. The option below gives it
    // in small letters, so the names are compared without regard to case.
    Servicios().NombreServidorSQL = QStringLiteral("PLANTA\\SQL");
    EXPECT_EQ(ado(QStringLiteral("SELECT C FROM VALORES WHERE N = 1"),
                  QStringLiteral("ServerName=planta\\sql")),
              QStringLiteral("A"));

    // An UPDATE is used because it would leave a trace in row 1 if it ran.
    const ResultadoSentenciaSQL ajeno = DatosSentenciasADO::EjecutarSentenciaADOSQL(
        nullptr, QStringLiteral("UPDATE VALORES SET C = 'X' WHERE N = 1"),
        QStringLiteral("Database"), QStringLiteral("ServerName=atacante.example.com,"));
    EXPECT_FALSE(ajeno.Correcto);
    EXPECT_TRUE(ajeno.Texto.startsWith(
        QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: El servidor "
                       "atacante.example.com")));
    // The warning carries exactly the returned text, and there is one of them.
    EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{ajeno.Texto});
    // Row 1 still has its 'A': the refusal came before the statement was sent.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT C FROM VALORES WHERE N = 1")),
              QStringList{QStringLiteral("A")});
}

TEST_P(SentenciasAdoDb, UnFalloSeAvisaYSeRegistra)
{
    // The folder goes away with this object at the end of the test, and the log written in it too.
    QTemporaryDir carpeta;
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("errores.log"));
    // INCIDENC does not exist at this point, and the condition on ClaveAcceso carries a literal
    // that must not reach the log as written.
    const ResultadoSentenciaSQL fallo = DatosSentenciasADO::EjecutarSentenciaADOSQL(
        nullptr, QStringLiteral("SELECT Codigo FROM INCIDENC WHERE ClaveAcceso = 'x'"),
        QStringLiteral("Database"), QString());
    EXPECT_FALSE(fallo.Correcto);
    // Texto is the fixed beginning followed by Motivo, so a caller can take the reason alone
    // without cutting the text.
    EXPECT_EQ(fallo.Texto,
              QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                  fallo.Motivo);
    // No table is created here.
    EXPECT_FALSE(empresaActual().catalog().tableExists(QStringLiteral("INCIDENC")));
    // One warning; the statement, masked, and the engine's words only in the error log.
    EXPECT_EQ(presentador->texts(), QStringList{fallo.Texto});
    // Opened without the text flag so that the CR LF closing the record is compared as it was
    // written.
    QFile log(Servicios().ArchivoLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linea = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(linea.contains(u'|' + fallo.Texto + QStringLiteral(" Base de datos: ")))
        << linea.toStdString();
    // The literal 'x' is logged as '*****' while the rest of the statement stays readable.
    EXPECT_TRUE(linea.endsWith(QStringLiteral(" Sentencia SQL: SELECT Codigo FROM INCIDENC WHERE "
                                              "ClaveAcceso = '*****'\r\n")))
        << linea.toStdString();

    // The warning of the first failure is still recorded; unless it is cleared, the check for
    // silence below would fail.
    presentador->clear();
    EXPECT_FALSE(DatosSentenciasADO::EjecutarSentenciaADOSQL(nullptr,
                                                             QStringLiteral("UPDATE NOEXISTE "
                                                                            "SET A = 1"),
                                                             QStringLiteral("Database"),
                                                             QStringLiteral("Silenciosa"))
                     .Correcto);
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(SentenciasAdoDb, InsertaLosValoresTalCualSon)
{
    // A record is the table's name on its first line, then one line of column=value for each
    // column. The N values rise from case to case because the rows are read back ordered by N and
    // compared with this list as a whole; a new case needs a free N in that order. Quotes,
    // semicolons and comment marks in a value must come back unchanged. The "·" becomes CR LF
    // under "SustituirCRLF" and stays as it is without options.
    const struct
    {
        const char *registro;
        const char *opciones;
        const char *esperado; // N|C|M as read back
    } casos[] = {
        {"VALORES\r\nN=10\r\nC=x", "", "10|x|"},
        {"VALORES\r\nN=11\r\nC=O'Neil", "", "11|O'Neil|"},
        {"VALORES\r\nN=12\r\nC=O'Neil", "NoSustituirComillaSimple", "12|O'Neil|"},
        {"VALORES\r\nN=13\r\nC=dijo \"hola\"", "", "13|dijo \"hola\"|"},
        {"VALORES\r\nN=14\r\nC=a;b'); DROP TABLE VALORES; --", "SustituirSubCRLF",
         "14|a;b'); DROP TABLE VALORES; --|"},
        {"VALORES\r\nN=15\r\nM=uno·dos", "SustituirCRLF", "15||uno\r\ndos"},
        {"VALORES\r\nN=16\r\nM=uno·dos", "", "16||uno·dos"},
        // An empty value leaves the column to its default; a line without "=" is no column.
        {"VALORES\r\nN=17\r\nC=\r\n=z\r\nsuelta", "", "17||"},
        {"dbo.VALORES\r\nN=18\r\nC=y", "ADOConnection", "18|y|"},
    };
    for (const auto &caso : casos) {
        EXPECT_TRUE(DatosInsertSQL::InsertSQL(QString::fromUtf8(caso.registro),
                                              QStringLiteral("Database"),
                                              QString::fromUtf8(caso.opciones)))
            << caso.registro;
    }
    QStringList esperadas;
    for (const auto &caso : casos)
        esperadas.append(QString::fromUtf8(caso.esperado));
    // N >= 10 leaves out the fixture's rows 1 to 3. A NULL and an empty text both read back as
    // nothing, so N=10 with no memo gives "10|x|".
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT N, C, M FROM VALORES WHERE N >= 10 ORDER BY N")),
              esperadas);
    // Inserted after the comparison above, so its row is not in the expected list.
    EXPECT_TRUE(DatosInsertSQL::InsertADOSQL(QStringLiteral("VALORES\r\nN=19"),
                                             QStringLiteral("Database")));

    // A table not created yet is created first, in its own database.
    EXPECT_TRUE(DatosInsertSQL::InsertSQL(
        QStringLiteral("INCIDENC\r\nCodigo=4\r\nDescripcion=Avería"), QStringLiteral("Database")));
    // The row is read from the company's database, where "Database" leads, to show that the table
    // was created there.
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Codigo, Descripcion FROM INCIDENC")),
              QStringList{QStringLiteral("4|Avería")});
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(SentenciasAdoDb, UnRegistroInservibleNoSeInserta)
{
    // Two records have no value to insert, and two carry a name that is not a plain identifier,
    // once as column and once as table. In the column case N=20 is good on its own, yet the whole
    // record is refused.
    const struct
    {
        const char *registro;
        const char *aviso;
    } casos[] = {
        {"VALORES\r\nN=\r\nC=", "No es posible insertar el registro en VALORES: no tiene ningún "
                                "valor."},
        {"VALORES", "No es posible insertar el registro en VALORES: no tiene ningún valor."},
        {"VALORES\r\nN=20\r\nC) VALUES (1); DROP TABLE VALORES; --=x",
         "No es posible insertar el registro en VALORES: el nombre de columna 'C) VALUES (1); DROP "
         "TABLE VALORES; --' no es válido."},
        {"VALORES (N) VALUES (1);--\r\nN=21",
         "No es posible insertar el registro: el nombre de tabla 'VALORES (N) VALUES (1);--' no es "
         "válido."},
    };
    for (const auto &caso : casos) {
        // Cleared for each case, since the check below expects that case's warning and no other.
        presentador->clear();
        EXPECT_FALSE(
            DatosInsertSQL::InsertSQL(QString::fromUtf8(caso.registro), QStringLiteral("Database")))
            << caso.registro;
        EXPECT_EQ(presentador->texts(Kind::Warning), QStringList{QString::fromUtf8(caso.aviso)});
    }
    // The three rows of the fixture are still all there is: no refused record left a row, not even
    // N=20 or N=21.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT COUNT(*) FROM VALORES")),
              QStringList{QStringLiteral("3")});

    // A row the database refuses: warned about, or not under "Silenciosa".
    presentador->clear();
    // N=1 is already taken and N is the primary key, so the record is well formed and it is the
    // database that refuses it.
    EXPECT_FALSE(DatosInsertSQL::InsertSQL(QStringLiteral("VALORES\r\nN=1\r\nC=otra"),
                                           QStringLiteral("Database")));
    // ASSERT and not EXPECT, because first() below must not be called on an empty list.
    ASSERT_EQ(presentador->texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(Kind::Warning)
                    .first()
                    .startsWith(QStringLiteral(
                        "Error. No es posible ejecutar la sentencia SQL. Motivo: ")));
    presentador->clear();
    EXPECT_FALSE(DatosInsertSQL::InsertSQL(QStringLiteral("VALORES\r\nN=1\r\nC=otra"),
                                           QStringLiteral("Database"),
                                           QStringLiteral("Silenciosa")));
    // "Silenciosa" also holds back the warning for a record without values, which is refused
    // before a row is tried.
    EXPECT_FALSE(DatosInsertSQL::InsertSQL(QStringLiteral("VALORES"), QStringLiteral("Database"),
                                           QStringLiteral("Silenciosa")));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(SentenciasAdoDb, ParametrosCreadosPorNombre)
{
    TOKTQuery consulta;
    consulta.SetDatabaseName(QString()); // the company's database
    // A parameter made before the text names it, and one made again with another type: each
    // name is one parameter, bound at every place the text names it.
    DatosSentenciasADO::CrearParametro(consulta, QStringLiteral("$Texto"),
                                       plat::ParamDirection::Input, plat::FieldType::String, 255);
    // $Texto appears twice, the second time in small letters, and #N once: three places in the
    // text for two parameters.
    consulta.SetSQL(QStringLiteral("SELECT N FROM VALORES WHERE C = :$Texto OR (N = :#N AND "
                                   "C <> :$texto) ORDER BY N"));
    DatosSentenciasADO::CrearParametro(consulta, QStringLiteral("#N"), plat::ParamDirection::Input,
                                       plat::FieldType::Float, 8);
    // Same name but for its case, so the Float of size 8 made just above becomes an Integer of
    // size 4 and the count stays at 2.
    DatosSentenciasADO::CrearParametro(consulta, QStringLiteral("#n"), plat::ParamDirection::Input,
                                       plat::FieldType::Integer, 4);
    ASSERT_EQ(consulta.Parameters().Count(), 2);
    const plat::Parameter &numero = consulta.ParamByName(QStringLiteral("#N"));
    EXPECT_EQ(numero.DataType(), plat::FieldType::Integer);
    EXPECT_EQ(numero.Size(), 4);
    // The size given before SetSQL is still 255: setting the text did not replace the parameter
    // made earlier.
    EXPECT_EQ(consulta.ParamByName(QStringLiteral("$TEXTO")).Size(), 255);

    // Values go in before Open, which is when the parameters are bound.
    consulta.ParamByName(QStringLiteral("$Texto")).SetValue(QStringLiteral("a"));
    consulta.ParamByName(QStringLiteral("#N")).SetValue(3);
    consulta.Open();
    QStringList hallados;
    for (; !consulta.Eof(); consulta.Next())
        hallados.append(consulta.FieldByName(QStringLiteral("N"))->AsString());
    // Row 1 matches the first condition, its 'A' being equal to 'a' because the database compares
    // without regard to case. Row 3 matches the second: its N is 3 and its empty C differs from
    // 'a'. Row 2 meets neither, as its C is NULL and its N is not 3.
    EXPECT_EQ(hallados, QStringList({QStringLiteral("1"), QStringLiteral("3")}));
}
