#include "datamodule/modulo_datos.h"
#include "identificadores_fiscales.h"
#include "services/bases_datos_db_test_support.h"

#include "testing/test_support.h"

#include <memory>

class IdentificadoresFiscalesDb : public BasesDatosDbTest
{
protected:
    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(IdentificadoresFiscalesDb);

// The ISO code of a country of PAIS; the code itself for a country missing or without one, and
// while the table does not exist yet (it is created from the structure files); a code holding a
// quote is a literal like any other.
TEST_P(IdentificadoresFiscalesDb, GetCodigoPaisISO)
{
    modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    presentador->clear();
    EXPECT_EQ(DatosIdentificadoresFiscales::GetCodigoPaisISO(QStringLiteral("034")),
              QStringLiteral("034"));
    ejecutar({QStringLiteral("INSERT INTO PAIS (Codigo, Descripcion, CodigoPaisISO) VALUES "
                             "('034', 'España', 'ES')"),
              QStringLiteral("INSERT INTO PAIS (Codigo, Descripcion, CodigoPaisISO) VALUES "
                             "('276', 'Alemania', 'DE')"),
              QStringLiteral("INSERT INTO PAIS (Codigo, Descripcion, CodigoPaisISO) VALUES "
                             "('999', 'Sin código', '')"),
              QStringLiteral("INSERT INTO PAIS (Codigo, Descripcion, CodigoPaisISO) VALUES "
                             "('O''X', 'Comilla', 'OX')")});
    struct Caso
    {
        const char *codigo;
        const char *iso;
    } casos[] = {
        {"034", "ES"},  {"276", "DE"}, {"999", "999"},
        {"123", "123"}, {"O'X", "OX"}, {"' OR ''='", "' OR ''='"},
        {"", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(DatosIdentificadoresFiscales::GetCodigoPaisISO(QString::fromUtf8(c.codigo)),
                  QString::fromUtf8(c.iso))
            << c.codigo;
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}
