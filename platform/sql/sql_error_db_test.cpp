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
