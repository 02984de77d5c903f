#pragma once

// The quality module on each engine for its tests: the tables it reads made from the structure
// files, the parameter row with its category levels (A 95, B 90.5, C 50, D 0), the general data
// module and TMDCalidad itself.
#include "quality/modulo_calidad.h"

#include "data/sesion_empresa.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/datetime.h"
#include "base/scripted_presenter.h"

#include <memory>

class CalidadDbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"PARACALI", "ENTRADA", "LENTRADA", "INSPECC", "NIVINSP", "LNIVINSP", "MOVIMTO",
              "OORDEN", "GCNTROL", "CALIBRAC", "EQUIPO"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({QStringLiteral(
            "INSERT INTO PARACALI (IdRegistro, NivelCategoriaProveedorA, NivelCategoriaProveedorB, "
            "NivelCategoriaProveedorC, NivelCategoriaProveedorD) VALUES (1, 95, 90.5, 50, 0)")});
        calidad = std::make_unique<TMDCalidad>(&plat::Component::Application(), Sesion());
        presentador->clear();
    }

    void TearDown() override
    {
        calidad.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    static plat::DateTime dia(int Anio, int Mes, int Dia)
    {
        return plat::DateTime::encodeDate(Anio, Mes, Dia);
    }

    // A date as the test statements write it.
    static QString sqlDia(const char *Dia) { return QStringLiteral("'%1 00:00:00.000'").arg(Dia); }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDCalidad> calidad;
};
