// Reads that fail, on each engine: a quality answer is then an error for its caller, never "no
// inspection pending", "no countable pieces", "never calibrated", "no equipment due" or a level
// of 0 that would rate a supplier "A". Each case puts one table out of reach and asks.
#include "calidad_db_test_support.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "data/table.h"

#include <functional>

namespace lecturas_fallidas_calidad_db_test {

using Kind = plat::Presenter::Kind;

class LecturasFallidasCalidadDb : public ConLecturasFallidas<CalidadDbTest>
{
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasCalidadDb);

TEST_P(LecturasFallidasCalidadDb, UnaLecturaFallidaLlegaAlQueLlama)
{
    ejecutar(
        {QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, "
                        "FechaProximaCalibracion) VALUES ('F1', 1, '2026-01-01 00:00:00.000')"),
         QStringLiteral("INSERT INTO CALIBRAC (CodigoEquipo, Fecha) VALUES ('F1', "
                        "'2025-12-01 00:00:00.000')")});
    struct Caso
    {
        const char *rutina;
        const char *tabla;
        bool ilegible;
        std::function<void()> llamar;
        Llega llega;
    } const casos[] = {
        {"TieneInspeccionesPendientes", "INSPECC", false,
         [&] { calidad->TieneInspeccionesPendientes(QStringLiteral("A1"), QStringLiteral("L1")); },
         Llega::ErrorSQL},
        {"HayInspeccionConPiezasContables", "INSPECC", false,
         [&] { calidad->HayInspeccionConPiezasContables(5, 10); }, Llega::ErrorSQL},
        {"FechaUltimaCalibracion", "CALIBRAC", false,
         [&] { calidad->FechaUltimaCalibracion(QStringLiteral("F1")); }, Llega::ErrorSQL},
        {"GetEquiposSinCalibrar", "EQUIPO", false,
         [&] { calidad->GetEquiposSinCalibrar(dia(2026, 1, 1)); }, Llega::ErrorSQL},
        {"ParametroNumerico", "PARACALI", true,
         [&] {
             calidad->Parametros->Close();
             calidad->ParametroNumerico(QStringLiteral("NivelCategoriaProveedorA"));
         },
         Llega::FinDeLaAccion},
    };

    // With every table in reach, the same questions answer without a word.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        EXPECT_NO_THROW(c.llamar());
    }
    ASSERT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(calidad->FechaUltimaCalibracion(QStringLiteral("F1")), dia(2025, 12, 1));
    EXPECT_DOUBLE_EQ(calidad->ParametroNumerico(QStringLiteral("NivelCategoriaProveedorA")), 95);

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        presentador->clear();
        const std::function<void()> reponer = apartar(c.tabla, c.ilegible);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(comoLlega(c.llamar), c.llega);
        // Nobody answered for the failure with a warning; an opening that failed has said why.
        if (c.llega == Llega::FinDeLaAccion) {
            EXPECT_FALSE(presentador->texts(Kind::Error).isEmpty());
        } else {
            EXPECT_TRUE(presentador->texts().isEmpty())
                << presentador->texts().join(u'\n').toStdString();
        }
        reponer();
        ASSERT_FALSE(HasFatalFailure());
    }
}

} // namespace lecturas_fallidas_calidad_db_test
