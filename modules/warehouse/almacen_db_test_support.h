#pragma once

// The warehouse module on each engine for its query tests: the tables it reads made from the
// structure files, the general data module, the module's start-up (its company database
// functions) and TMDAlmacen itself; movements are written as rows with their running columns.
#include "modulo_almacen.h"
#include "modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/datetime.h"

#include <memory>

class AlmacenDbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"MOVIMTO", "ARTICULO", "PARAALMA", "NALMACEN", "ORDEN", "ENTRADA", "LENTRADA"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, "
                                 "ControlNumeroLote, ControlVersion, ControlUbicaciones) VALUES "
                                 "(1, 'SI', 'SI', 'SI', 'SI')"),
                  QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard, "
                                 "PrecioCompra) VALUES ('A1', 'Tornillo', 7.5, 6.25)")});
        // The module's own start-up: what the program runs after registering the modules.
        ModuloSistemaAlmacen().InstalarServicios();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // The switches of PARAALMA ("SI"/"NO"), read by a new data module.
    void controles(const char *Almacenes, const char *Lote, const char *Version,
                   const char *Ubicaciones)
    {
        almacen.reset();
        ejecutar({QStringLiteral("UPDATE PARAALMA SET ControlAlmacenes = '%1', ControlNumeroLote "
                                 "= '%2', ControlVersion = '%3', ControlUbicaciones = '%4'")
                      .arg(QLatin1String(Almacenes), QLatin1String(Lote), QLatin1String(Version),
                           QLatin1String(Ubicaciones))});
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    // A movement of article A1 (unless Columnas names CodigoArticulo): number, type, day
    // ("2026-03-01"), time ("10:00"), quantity, and further columns with their SQL values.
    void mov(int Numero, const char *Tipo, const char *Dia, const char *Hora, double Cantidad,
             const QString &Columnas = QString(), const QString &Valores = QString())
    {
        const bool conArticulo = Columnas.contains(QLatin1String("CodigoArticulo"));
        ejecutar({QStringLiteral("INSERT INTO MOVIMTO (Numero, %1TipoMovimiento, Fecha, Hora, "
                                 "Cantidad%2) VALUES (%3, %4'%5', '%6 00:00:00.000', '1899-12-30 "
                                 "%7:00.000', %8%9)")
                      .arg(conArticulo ? QString() : QStringLiteral("CodigoArticulo, "),
                           Columnas.isEmpty() ? QString() : QStringLiteral(", ") + Columnas)
                      .arg(Numero)
                      .arg(conArticulo ? QString() : QStringLiteral("'A1', "), QLatin1String(Tipo),
                           QLatin1String(Dia), QLatin1String(Hora))
                      .arg(Cantidad)
                      .arg(Valores.isEmpty() ? QString() : QStringLiteral(", ") + Valores)});
    }

    static plat::DateTime dia(int Anio, int Mes, int Dia)
    {
        return plat::DateTime::encodeDate(Anio, Mes, Dia);
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
