#include "sql/secrets.h"
#include "sql/sql_error.h"
#include "sql/tokenizer.h"

#include <QStringList>

#include <gtest/gtest.h>

using plat::sql::maskSecrets;
using plat::sql::SqlError;

namespace {

// Every secret in the cases below holds one of these words.
const QStringList kSecretos = {QStringLiteral("secreto"), QStringLiteral("vieja"),
                               QStringLiteral("nueva"), QStringLiteral("4321")};

bool muestraSecreto(const QString &texto)
{
    for (const QString &secreto : kSecretos) {
        if (texto.contains(secreto, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// Statements and texts as they reach a log or a message, and what they may show. Each case is
// also masked twice, which must change nothing, and the values masked are the secrets.
TEST(MaskSecrets, HidesPasswordsInStatementsAndInTextsThatQuoteThem)
{
    const struct
    {
        const char *texto;
        const char *mostrado;
    } casos[] = {
        // Passwords after the keywords of the engines' own statements.
        {"CREATE LOGIN ana WITH PASSWORD = 'secreto', CHECK_POLICY = OFF",
         "CREATE LOGIN ana WITH PASSWORD = '*****', CHECK_POLICY = OFF"},
        {"ALTER LOGIN ana WITH PASSWORD = N'nueva' OLD_PASSWORD = 'vieja'",
         "ALTER LOGIN ana WITH PASSWORD = '*****' OLD_PASSWORD = '*****'"},
        {"ALTER ROLE ana WITH LOGIN ENCRYPTED PASSWORD 'secreto' VALID UNTIL 'infinity'",
         "ALTER ROLE ana WITH LOGIN ENCRYPTED PASSWORD '*****' VALID UNTIL 'infinity'"},
        {"CREATE USER ana IDENTIFIED BY 'secreto'", "CREATE USER ana IDENTIFIED BY '*****'"},
        {"CREATE LOGIN ana WITH PASSWORD = 0x0200AB4321 HASHED",
         "CREATE LOGIN ana WITH PASSWORD = ***** HASHED"},
        // Password columns and variables, written, compared, declared and inserted.
        {"UPDATE USUARIO SET Clave = 'secreto' WHERE Codigo = 'ANA'",
         "UPDATE USUARIO SET Clave = '*****' WHERE Codigo = 'ANA'"},
        {"UPDATE USUARIO SET Password='secreto', Nombre = 'Ana'",
         "UPDATE USUARIO SET Password='*****', Nombre = 'Ana'"},
        {"UPDATE USUARIO SET Clave = CAST(UPPER('secreto') AS INT) + '4321' WHERE Codigo = 'A'",
         "UPDATE USUARIO SET Clave = CAST(UPPER('*****') AS INT) + '*****' WHERE Codigo = 'A'"},
        {"UPDATE USUARIO SET ClaveAcceso = 4321 WHERE ClaveTabla = 5",
         "UPDATE USUARIO SET ClaveAcceso = ***** WHERE ClaveTabla = 5"},
        {"SELECT Codigo FROM USUARIO WHERE 'secreto' = ClaveAcceso AND [Pwd]<>N'vieja'",
         "SELECT Codigo FROM USUARIO WHERE '*****' = ClaveAcceso AND [Pwd]<>'*****'"},
        {"DECLARE @Clave varchar(20) = 'secreto'; SET @Password = 'nueva'",
         "DECLARE @Clave varchar(20) = '*****'; SET @Password = '*****'"},
        {"INSERT INTO USUARIO (Codigo, Clave, Nombre) VALUES ('ANA', 'secreto', 'Ana')",
         "INSERT INTO USUARIO (Codigo, Clave, Nombre) VALUES ('ANA', '*****', 'Ana')"},
        {"EXEC dbo.sp_password 'vieja', 'nueva', 'ana'; SELECT 'x'",
         "EXEC dbo.sp_password '*****', '*****', '*****'; SELECT 'x'"},
        {"EXEC CambiarClave @Usuario = 'ANA', @ClaveAnterior = 'secreto'",
         "EXEC CambiarClave @Usuario = 'ANA', @ClaveAnterior = '*****'"},
        // Connection strings and URLs inside literals, whatever their spacing.
        {"SELECT * FROM OPENROWSET('SQLOLEDB', 'Server=x; User ID = sa ; Password = secreto ;', "
         "'SELECT 1')",
         "SELECT * FROM OPENROWSET('SQLOLEDB', '*****', 'SELECT 1')"},
        {"SELECT * FROM dblink('postgresql://ana:secreto@servidor/planta', 'SELECT 1')",
         "SELECT * FROM dblink('*****', 'SELECT 1')"},
        // Names that only look like passwords keep their values.
        {"SELECT ClaveTexto FROM TXIDIOMA WHERE ClaveTexto = 'Hola' AND Texto = 'Clave'",
         "SELECT ClaveTexto FROM TXIDIOMA WHERE ClaveTexto = 'Hola' AND Texto = 'Clave'"},
        {"CREATE TABLE USUARIO (Clave VARCHAR(20) DEFAULT '' NULL)",
         "CREATE TABLE USUARIO (Clave VARCHAR(20) DEFAULT '' NULL)"},
        // A statement cut short, and messages that quote statements or connections.
        {"UPDATE USUARIO SET Clave = 'secreto", "UPDATE USUARIO SET Clave = '*****'"},
        {"UPDATE USUARIO SET Nombre = 'x' -- antes Clave = 'secreto'",
         "UPDATE USUARIO SET Nombre = 'x' -- antes Clave = '*****'"},
        {"¡Falló! Sentencia: INSERT INTO USUARIO (Codigo, Clave) VALUES (NULL, 'secreto')",
         "¡Falló! Sentencia: INSERT INTO USUARIO (Codigo, Clave) VALUES (NULL, '*****')"},
        {"¡Error! Motivo: x. Sentencia SQL: UPDATE USUARIO SET Clave = 'secreto' WHERE "
         "Codigo = 'ANA'",
         "¡Error! Motivo: x. Sentencia SQL: UPDATE USUARIO SET Clave = '*****' WHERE "
         "Codigo = 'ANA'"},
        {"¡Sin conexión! Server=db;User Id=sa;Password=secreto;Database=x",
         "¡Sin conexión! Server=db;User Id=sa;Password=*****;Database=x"},
        {"¡Sin conexión! host=db password = secreto dbname=x",
         "¡Sin conexión! host=db password = ***** dbname=x"},
        {"¡Sin conexión! postgresql://ana:secreto@db/planta",
         "¡Sin conexión! postgresql://ana:*****@db/planta"},
        {"¡Falló! ALTER ROLE ana PASSWORD \"secreto\"; CREATE USER b IDENTIFIED BY 'nueva'",
         "¡Falló! ALTER ROLE ana PASSWORD '*****'; CREATE USER b IDENTIFIED BY '*****'"},
        {"¡Falló! UPDATE USUARIO SET [ClaveAcceso]=N'it''s secreto' WHERE x = 'y'",
         "¡Falló! UPDATE USUARIO SET [ClaveAcceso]='*****' WHERE x = 'y'"},
    };
    for (const auto &caso : casos) {
        const QString texto = QString::fromUtf8(caso.texto);
        const QString mostrado = QString::fromUtf8(caso.mostrado);
        QStringList valores;
        EXPECT_EQ(maskSecrets(texto, valores), mostrado) << caso.texto;
        EXPECT_EQ(maskSecrets(mostrado), mostrado) << caso.texto;
        EXPECT_FALSE(muestraSecreto(mostrado)) << caso.texto;
        EXPECT_EQ(valores.isEmpty(), mostrado == texto) << caso.texto;
    }
}

// An engine's message that repeats a password of the statement loses it; the same text inside
// a longer word stays.
TEST(MaskSecrets, CleansTheValuesFromAnEnginesWords)
{
    const QStringList valores = {QStringLiteral("secreto"), QStringLiteral("it's")};
    EXPECT_EQ(
        plat::sql::withoutSecretValues(
            QStringLiteral("near \"'secreto'\": syntax error; secretos; 'it''s' it's"), valores),
        QStringLiteral("near \"'*****'\": syntax error; secretos; '*****' *****"));
}

// A failure of the SQL layer never carries the statement in its message: the statement is a
// field of its own, masked, and the words of the message lose the statement's passwords.
TEST(SqlErrorStatement, KeepsTheStatementApartAndMasked)
{
    const QString sentencia = QStringLiteral("ALTER ROLE ana PASSWORD 'secreto'");
    const SqlError error(SqlError::Kind::Syntax,
                         QStringLiteral("Incorrect syntax: near \"'secreto'\"."),
                         QStringLiteral("near \"'secreto'\""), sentencia);
    EXPECT_EQ(error.message(), QStringLiteral("Incorrect syntax: near \"'*****'\"."));
    EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
    EXPECT_EQ(error.engineText(), QStringLiteral("near \"'*****'\""));
    EXPECT_EQ(error.statement(), QStringLiteral("ALTER ROLE ana PASSWORD '*****'"));
    const SqlError contada(SqlError(SqlError::Kind::Other, QStringLiteral("secreto")), sentencia);
    EXPECT_EQ(contada.message(), QStringLiteral("*****"));
    EXPECT_EQ(contada.statement(), error.statement());

    // The tokenizer's and the translator's own failures, on statements they cannot read.
    const QString cortadas[] = {QStringLiteral("UPDATE USUARIO SET Clave = 'secreto"),
                                QStringLiteral("UPDATE USUARIO SET Clave = 'secreto' ¤")};
    for (const QString &cortada : cortadas) {
        try {
            plat::sql::tokenizeTsql(cortada);
            FAIL() << "the tokenizer read " << cortada.toStdString();
        } catch (const SqlError &fallo) {
            EXPECT_FALSE(muestraSecreto(fallo.message())) << fallo.what();
            EXPECT_FALSE(fallo.message().contains(QLatin1String("UPDATE"))) << fallo.what();
            EXPECT_TRUE(
                fallo.statement().startsWith(QStringLiteral("UPDATE USUARIO SET Clave = '*****'")))
                << fallo.statement().toStdString();
        }
    }
    const SqlError noAdmitida = SqlError::unsupported(QStringLiteral("CREATE LOGIN"),
                                                      QStringLiteral("CREATE LOGIN ana WITH "
                                                                     "PASSWORD = 'secreto'"));
    EXPECT_EQ(noAdmitida.message(), QStringLiteral("Construcción SQL no admitida: CREATE LOGIN."));
    EXPECT_EQ(noAdmitida.statement(), QStringLiteral("CREATE LOGIN ana WITH PASSWORD = '*****'"));
}
