#include "common/metodos_publicados.h"

#include "sql/sql_error.h"
#include "testing/sql_fixture.h"

// The engines name a missing table in their own words; the SQL layer's kind says it on both.
class MetodosPublicadosDb : public testsupport::SqlTest
{
};
INSTANTIATE_FOR_ENGINES(MetodosPublicadosDb);

TEST_P(MetodosPublicadosDb, TablaQueNoExistePorSuClase)
{
    const auto fallo = [this](const QString &sentencia) -> std::unique_ptr<plat::sql::SqlError> {
        try {
            db->execute(sentencia);
        } catch (const plat::sql::SqlError &error) {
            return std::make_unique<plat::sql::SqlError>(error);
        }
        return nullptr;
    };
    const auto falta = fallo(QStringLiteral("SELECT Numero FROM MARCAJE WHERE Numero = 1"));
    ASSERT_TRUE(falta);
    EXPECT_TRUE(EsErrorTablaNoExiste(*falta)) << falta->message().toStdString();
    // The engine's own text says it in its own words, which the text rule need not know.
    EXPECT_FALSE(falta->engineText().isEmpty());

    db->execute(QStringLiteral("CREATE TABLE MARCAJE (Numero INTEGER DEFAULT 0)"));
    const auto columna = fallo(QStringLiteral("SELECT NoExiste FROM MARCAJE"));
    ASSERT_TRUE(columna);
    EXPECT_FALSE(EsErrorTablaNoExiste(*columna)) << columna->message().toStdString();
}
