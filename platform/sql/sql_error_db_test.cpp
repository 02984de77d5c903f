#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

using plat::sql::SqlError;
using testsupport::SqlTest;

class SqlErrorDb : public SqlTest
{
};
INSTANTIATE_FOR_ENGINES(SqlErrorDb);

// Statements with a password that fail in the tokenizer, the translator or the engine: the
// failure's message and engine words never hold the password, and the statement is kept apart,
// masked, for diagnosis.
TEST_P(SqlErrorDb, AFailedStatementKeepsItsPasswordOutOfTheMessage)
{
    db->execute(
        QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(10) NOT NULL, Clave "
                       "VARCHAR(20) NULL, CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))"));
    const struct
    {
        const char *sentencia;
        const char *guardada;
        bool soloPostgres; // the engine that repeats the value in its message
    } casos[] = {
        {"CREATE LOGIN ana WITH PASSWORD = 'secreto'", "CREATE LOGIN ana WITH PASSWORD = '*****'",
         false},
        {"UPDATE USUARIO SET Clave = 'secreto' 'x'", "UPDATE USUARIO SET Clave = '*****' 'x'",
         false},
        {"UPDATE USUARIO SET Clave = 'secreto", "UPDATE USUARIO SET Clave = '*****'", false},
        {"UPDATE NOEXISTE SET Password = 'secreto'", "UPDATE NOEXISTE SET Password = '*****'",
         false},
        {"UPDATE USUARIO SET Clave = 'secreto' WHERE NoExiste = 1",
         "UPDATE USUARIO SET Clave = '*****' WHERE NoExiste = 1", false},
        {"INSERT INTO USUARIO (Codigo, Clave) VALUES (NULL, 'secreto')",
         "INSERT INTO USUARIO (Codigo, Clave) VALUES (NULL, '*****')", false},
        {"UPDATE USUARIO SET Clave = CAST('secreto' AS INT)",
         "UPDATE USUARIO SET Clave = CAST('*****' AS integer)", true},
    };
    for (const auto &caso : casos) {
        if (caso.soloPostgres && !isPostgres())
            continue;
        try {
            db->execute(QString::fromUtf8(caso.sentencia));
            ADD_FAILURE() << "ran: " << caso.sentencia;
        } catch (const SqlError &error) {
            for (const QString &texto : {error.message(), QString::fromUtf8(error.what()),
                                         error.engineText(), error.statement()}) {
                EXPECT_FALSE(texto.contains(QLatin1String("secreto"))) << texto.toStdString();
                EXPECT_FALSE(texto != error.statement() &&
                             texto.contains(QLatin1String("SET Clave")))
                    << texto.toStdString();
            }
            EXPECT_EQ(error.statement(), QString::fromUtf8(caso.guardada)) << caso.sentencia;
        }
    }
}

// A text holding NUL is refused alike on both engines, in a parameter or in the statement: a
// key that differs from another only after the NUL is never taken for it, and nothing changes.
TEST_P(SqlErrorDb, ATextHoldingNulIsRefusedAndChangesNothing)
{
    db->execute(QStringLiteral("CREATE TABLE INFORME (Nombre VARCHAR(40) NOT NULL, Texto "
                               "VARCHAR(200) NULL, CONSTRAINT INFORME_Nombre1 PRIMARY KEY "
                               "(Nombre))"));
    db->execute(QStringLiteral("INSERT INTO INFORME (Nombre, Texto) VALUES (?, ?)"),
                {QStringLiteral("Ventas"), QStringLiteral("SELECT 1")});
    const QString conNul = QStringLiteral("Ventas") + QChar(0) + QStringLiteral("2");
    const struct
    {
        const char *caso;
        QString sentencia;
        QVariantList parametros;
    } casos[] = {
        {"a key",
         QStringLiteral("INSERT INTO INFORME (Nombre, Texto) VALUES (?, ?)"),
         {conNul, QStringLiteral("SELECT 2")}},
        {"a value",
         QStringLiteral("UPDATE INFORME SET Texto = ? WHERE Nombre = ?"),
         {conNul, QStringLiteral("Ventas")}},
        {"a key read", QStringLiteral("DELETE FROM INFORME WHERE Nombre = ?"), {conNul}},
        {"the statement",
         QStringLiteral("UPDATE INFORME SET Texto = 'a") + QChar(0) + QStringLiteral("b'"),
         {}},
    };
    for (const auto &caso : casos) {
        try {
            db->execute(caso.sentencia, caso.parametros);
            ADD_FAILURE() << "ran: " << caso.caso;
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.message().contains(u"carácter nulo")) << caso.caso;
        }
    }
    const auto filas = db->execute(QStringLiteral("SELECT Nombre, Texto FROM INFORME"));
    ASSERT_EQ(filas.rowCount(), 1);
    EXPECT_EQ(filas.value(0, 0).toString(), QStringLiteral("Ventas"));
    EXPECT_EQ(filas.value(0, 1).toString(), QStringLiteral("SELECT 1"));
    // Binary values are not text: a NUL in them is kept.
    db->execute(QStringLiteral("CREATE TABLE ADJUNTO (Id INT NOT NULL, Datos VARBINARY(MAX) "
                               "NULL)"));
    const QByteArray binario("a\0b", 3);
    db->execute(QStringLiteral("INSERT INTO ADJUNTO (Id, Datos) VALUES (1, ?)"), {binario});
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Datos FROM ADJUNTO")).value(0, 0).toByteArray(),
              binario);
}
