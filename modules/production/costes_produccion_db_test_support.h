/*
 * Sets up a company database and two data modules for each test, and lets the test write rows for
 * order 100 and read the outcome back as short texts. SetUp creates the tables and parameter rows
 * before it builds the modules, and TearDown destroys the modules in reverse before the base
 * class's own teardown. Rows go in by plain inserts that bypass the modules, so stocks, prices and
 * links between rows are just what the test gives. The helpers that change a parameter or ask for
 * a cost go through the production module, so it has to exist by then.
 */
#pragma once

// The warehouse and production data modules on each engine over the tables that the unit cost,
// the repricing and the default reports read and write; rows are written directly.
#include "modulo_produccion.h"
#include "modulo_sistema_produccion.h"

#include "data/sesion_empresa.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "base/datetime.h"
#include "sql/connection.h"

#include <memory>

namespace costes_produccion_db_test {

// Days fall in May 2026, so Dia has to be 1 to 31. A row written with dia(4) comes after a limit
// of dia(3).
inline plat::DateTime dia(int Dia)
{
    return plat::DateTime::encodeDate(2026, 5, Dia);
}

inline plat::DateTime hora(int Hora)
{
    return plat::DateTime::encodeTime(Hora, 0, 0);
}

// The warehouse and production data modules on a company with the tables the costs read; the
// production module's hook into the warehouse installed as the program installs it.
class CostesProduccionDbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so its outcome is checked
        // here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the costs read, and what posting a default report writes and reads.
        for (const char *tabla :
             {"PARAPROD", "PARAALMA", "PARTE", "PARTMAT", "MOVIMTO", "OORDEN", "CORDEN", "ARTICULO",
              "ORDEN", "OPERARIO", "COMPONEN", "OPERCION", "PROCESO", "BONO", "PARAPRIM",
              "INCIDENC", "LPEDIDOC", "NALMACEN", "ALMACEN"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        // parametro updates PARAPROD and does not insert, so its row must exist first. Tests start
        // from real costs, by operation, with waste left out.
        ejecutar({QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, "
                                 "CalculoCosteUnGlobal, IncluirDesperdicioEnCoste) VALUES (1, "
                                 "'Real', 'NO', 'NO')"),
                  QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, "
                                 "ControlNumeroLote, ControlVersion, ControlUbicaciones) VALUES "
                                 "(1, 'NO', 'NO', 'NO', 'NO')"),
                  QStringLiteral("INSERT INTO PARAPRIM (IdRegistro, ActANoControl, "
                                 "ActParadaImputable, ActParadaNoImputable) VALUES (1, 80, 90, "
                                 "70)")});
        // Built once the tables and parameter rows exist, and in this order: production comes last
        // because its services reach into the warehouse.
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ModuloSistemaAlmacen().InstalarServicios();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        ModuloSistemaProduccion().InstalarServicios();
        produccion = std::make_unique<TMDProduccion>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        // The hook goes before the production module, so the warehouse is not left calling into a
        // destroyed object.
        TMDAlmacen::InstalarCosteUnitarioOrden(nullptr);
        produccion.reset();
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Campo is pasted into the statement as a column name, so it must be a column of PARAPROD;
    // Valor is bound. The update has no WHERE because the table holds the single row from SetUp.
    void parametro(const char *Campo, const char *Valor)
    {
        db->execute(QStringLiteral("UPDATE PARAPROD SET %1 = ?").arg(QLatin1String(Campo)),
                    {QString::fromLatin1(Valor)});
        produccion->RefrescarParametros();
    }

    // An operation of order 100.
    void operacion(int Secuencia, const char *Componente, int Operacion)
    {
        // parte writes no sequence: a report meets its operation through component and operation
        // number, so that pair must match one given here.
        db->execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                   "CodigoComponente, NumeroOperacion) VALUES (100, ?, ?, ?)"),
                    {Secuencia, QString::fromLatin1(Componente), Operacion});
    }

    // A work report of order 100, numbered by the fixture.
    struct Parte
    {
        // Designated initialisers must follow this order of declaration, and a field left out
        // keeps its default. The tests write external work with operario 0.
        int operario = 1;
        const char *componente = "C";
        int operacion = 10;
        double buenas = 0, defectuosas = 0;
        double tarifa = 0, preparacion = 0, ejecucion = 0, importe = 0;
        double tiempoOperario = 0, tarifaOperario = 0;
        const char *contables = "SI";
        int inspeccion = 0;
        int dia = 1;
        // 0 means that the report made no stock entry, which keeps its component out of
        // RecalculaEntradasPosteriores.
        int movimientoEntrada = 0;
    };
    void parte(const Parte &P)
    {
        // Amounts left out are stored as 0, not NULL; a test that needs empty columns has to
        // update the row afterwards.
        db->execute(
            QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                           "NumeroOrden, CodigoComponente, NumeroOperacion, CantidadTerminada, "
                           "CantidadDefectuosas, Tarifa, TiempoPreparacion, TiempoEjecucion, "
                           "Importe, TiempoOperario, TarifaOperario, PiezasContables, "
                           "NumeroInformeInspeccion, NumeroMovimientoEntrada) VALUES (?, ?, ?, "
                           "?, 100, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {P.operario, QVariant::fromValue(dia(P.dia)), QVariant::fromValue(hora(8)),
             ++numeroParte, QString::fromLatin1(P.componente), P.operacion, P.buenas, P.defectuosas,
             P.tarifa, P.preparacion, P.ejecucion, P.importe, P.tiempoOperario, P.tarifaOperario,
             QString::fromLatin1(P.contables), P.inspeccion, P.movimientoEntrada});
    }

    // A material line of order 100 for component C.
    void material(int Operacion, const char *Material, double Cantidad, double Importe,
                  int Movimiento = 0, int Dia = 1)
    {
        // With Importe 0 the cost has to come from the movement named in Movimiento: 2 units
        // issued at 4 give 8. The movement need not exist.
        db->execute(QStringLiteral("INSERT INTO PARTMAT (NumeroOrden, CodigoComponente, Linea, "
                                   "CodigoMaterial, Cantidad, Importe, NumeroMovimiento, "
                                   "NumeroOperacion, Fecha) VALUES (100, 'C', ?, ?, ?, ?, ?, ?, "
                                   "?)"),
                    {++lineaMaterial, QString::fromLatin1(Material), Cantidad, Importe, Movimiento,
                     Operacion, QVariant::fromValue(dia(Dia))});
    }

    void articulo(const char *Codigo, double PrecioStandard, const char *Comportamiento = "")
    {
        db->execute(
            QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard, "
                           "Comportamiento) VALUES (?, ?, ?)"),
            {QString::fromLatin1(Codigo), PrecioStandard, QString::fromLatin1(Comportamiento)});
    }

    // A movement with its running stock and average price as they stand.
    void movimiento(int Numero, const char *Articulo, const char *Tipo, int Dia, double Cantidad,
                    double Precio, int Orden = 0, int Linea = 0, double Stock = 0, double Medio = 0)
    {
        // The amount is worked out here, so 4 units at 7 are stored as 28. Stock and Medio are
        // stored as given, even if they do not add up, so a rebuilt column shows as a changed
        // value.
        db->execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, TipoMovimiento, "
                                   "Fecha, Hora, Cantidad, Precio, Importe, NumeroDocumento, "
                                   "LineaDocumento, StockArticulo, PrecioMedio) VALUES (?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {Numero, QString::fromLatin1(Articulo), QString::fromLatin1(Tipo),
                     QVariant::fromValue(dia(Dia)), QVariant::fromValue(hora(8)), Cantidad, Precio,
                     Cantidad * Precio, Orden, Linea, Stock, Medio});
    }

    // Price, amount, running stock and average price of a movement.
    QString columnas(int Numero)
    {
        return filas(*db, QStringLiteral("SELECT Precio, Importe, StockArticulo, PrecioMedio FROM "
                                         "MOVIMTO WHERE Numero = %1")
                              .arg(Numero))
            .value(0);
    }

    // The cost and its three parts, joined for a comparison.
    QString desglose(int Secuencia, plat::DateTime Fecha = plat::DateTime())
    {
        // Starting at -1 shows whether the routine sets the three parts even with nothing to cost:
        // a part left alone would print as -1.
        double interno = -1, externo = -1, materiales = -1;
        const double total = produccion->CalculaPrecioCosteUnitarioDesglosado(
            100, Secuencia, interno, externo, materiales, Fecha);
        // arg prints a double with six significant digits, so tiny rounding differences do not
        // reach the comparison.
        return QStringLiteral("%1 = %2 + %3 + %4")
            .arg(total)
            .arg(interno)
            .arg(externo)
            .arg(materiales);
    }

    int numeroParte = 0;
    int lineaMaterial = 0;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;
};

} // namespace costes_produccion_db_test
