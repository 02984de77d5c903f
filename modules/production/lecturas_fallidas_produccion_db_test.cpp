// Reads that fail, on each engine: production parameters that cannot be read end the action
// (the opening has said why), never switches read as off or a cost type read as none.
#include "produccion_db_test_support.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include <functional>

namespace lecturas_fallidas_produccion_db_test {

using Kind = plat::Presenter::Kind;

class LecturasFallidasProduccionDb : public ConLecturasFallidas<ProduccionDbTest>
{
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasProduccionDb);

TEST_P(LecturasFallidasProduccionDb, UnaLecturaFallidaLlegaAlQueLlama)
{
    struct Caso
    {
        const char *rutina;
        std::function<void()> llamar;
    } const casos[] = {
        {"ParametroProduccion",
         [&] { produccion->ParametroProduccion(QStringLiteral("TipoCalculoCostes")); }},
        {"RefrescarParametros", [&] { produccion->RefrescarParametros(); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        presentador->clear();
        // Closed as a creation that could not open it leaves it.
        produccion->Parametros->Close();
        EXPECT_NO_THROW(c.llamar());
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();

        produccion->Parametros->Close();
        const std::function<void()> reponer = apartar("PARAPROD", true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(comoLlega(c.llamar), Llega::FinDeLaAccion);
        EXPECT_FALSE(presentador->texts(Kind::Error).isEmpty());
        reponer();
        ASSERT_FALSE(HasFatalFailure());
    }
}

} // namespace lecturas_fallidas_produccion_db_test
