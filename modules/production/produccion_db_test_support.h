/*
 * Sets up a small database with one order and the warehouse and production modules running on it,
 * so that posting can be tested against known rows. SetUp creates the tables, fills them and only
 * then builds the modules; TearDown releases the modules in reverse before the base closes down. A
 * test fills a Parte, stores it with escribir, alters the stored row with cambiar if needed, and
 * posts it with publicar. Changes made by SQL to the parameter tables reach the modules only after
 * a refresh, which controles and parametros do themselves.
 */
#pragma once

// The production module on each engine for its tests: the tables it reads and writes made from
// the structure files, the warehouse and production parameter rows, an order with operations and
// components, the general data module, the warehouse module and TMDProduccion created and the
// production module's start-up run as the program does. Reports are written as PARTE rows and
// posted through ActualizarParte.
#include "modulo_produccion.h"
#include "modulo_sistema_produccion.h"

#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/posiciones_tabla.h"
#include "services/bases_datos_db_test_support.h"

#include "base/datetime.h"

#include <memory>

// Expected figures in the tests follow from the rows in SetUp. For example, 10 pieces on sequence
// 20 need 10 x 3 = 30 sheets of MAT, which at the 1.5 of the component line come to 45.
class ProduccionDbTest : public BasesDatosDbTest
{
protected:
    // A work report: the key and what the posting reads, with the defaults of a plain report of
    // operator 5 on order 100, sequence 20 (the last operation of the order's article).
    struct Parte
    {
        // Operator 5 has a row in OPERARIO and differs from the default operator 7 of PARAPROD, so
        // the two can be told apart in results.
        int operario = 5;
        // One day after the default day of entrada, so stock entered with the defaults is dated
        // before the report.
        plat::DateTime fecha = dia(2026, 3, 2);
        plat::DateTime hora = plat::DateTime::encodeTime(10, 0, 0);
        // Part of the key together with operator, date and time. A second report that keeps the
        // other three needs another number, or cambiar and publicar could not tell the rows apart.
        int numero = 1;
        int orden = 100;
        int secuencia = 20;
        // Has to agree with the operation of secuencia: sequence 20 runs in P2, sequences 5 and 10
        // in P1. A test that changes one changes the other.
        QString proceso = QStringLiteral("P2");
        double terminadas = 0;
        double defectuosas = 0;
        double recuperables = 0;
        double preparacion = 0;
        double ejecucion = 0;
        // Progress is text, and the highest one is found with MAX over that text.
        QString grado = QStringLiteral("2");
        // With a value other than "SI" the report's quantities stay out of the sums, while its
        // times and costs still count.
        QString contables = QStringLiteral("SI");
        // 0 matches no row of INCIDENC. The stored codes are 3, which is not imputable, and 4,
        // which is.
        int incidencia = 0;
        // Not taken from the operation's own rate of 25: a report written with 0 has no time cost
        // until the test gives a rate.
        double tarifa = 0;
    };

    void SetUp() override
    {
        // Must come first, since db and form() used below belong to the base.
        BasesDatosDbTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here or the set-up would go on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla : {"MOVIMTO", "ARTICULO", "PARAALMA", "NALMACEN", "ALMACEN", "ORDEN",
                                  "OORDEN", "CORDEN", "PARAPROD", "PARAPRIM", "PARTE", "PARTMAT",
                                  "BONO", "LPEDIDOC", "PROCESO", "INCIDENC", "OPERARIO"}) {
            // A table that cannot be made ends SetUp at once. The modules then stay null, and
            // TearDown still runs.
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        // These rows go in before the modules are created, so that what they load at start-up is
        // already there. All warehouse controls begin as 'NO'; a test turns on the ones it needs
        // with controles.
        ejecutar({
            QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlNumeroLote, "
                           "ControlVersion, ControlUbicaciones, PrefijoNLote, ContadorNLote, "
                           "MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', '', 0, 'NO')"),
            QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, "
                           "RecalculoCosteAutomatico, SolicitarDtoMateriales, OperarioPorDefecto, "
                           "MantenerStockEntradasComp) VALUES (1, 'A Precio Standard', 'NO', "
                           "'SI', 7, 'NO')"),
            QStringLiteral("INSERT INTO PARAPRIM (IdRegistro, ActANoControl, ActParadaImputable, "
                           "ActParadaNoImputable) VALUES (1, 80, 90, 70)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard) VALUES "
                           "('PROD', 'Producto', 12)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard) VALUES "
                           "('SUB', 'Subconjunto', 4)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('MAT', 'Chapa')"),
            QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('A1', 'Central')"),
            QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('PR', 'Producción')"),
            QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, CodigoCliente, "
                           "CodigoAlmacen, Version) VALUES (100, 'PROD', 40, 'A1', 'V2')"),
            QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo, "
                           "UbicacionEntrada, UbicacionSalida) VALUES ('P1', 'Corte', '', 'E1', "
                           "'S1')"),
            QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo, "
                           "UbicacionEntrada, UbicacionSalida) VALUES ('P2', 'Montaje', '', "
                           "'E2', 'S2')"),
            QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion, Imputable) VALUES (3, "
                           "'Avería', 'NO')"),
            QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion, Imputable) VALUES (4, "
                           "'Espera', 'SI')"),
            QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (5, 'Ana')"),
            // Sequence 5 makes the sub-assembly; 10 and 20 the order's article.
            QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, "
                           "NumeroOperacion, CodigoProceso, TiempoPreparacionPrev, "
                           "TiempoEjecucionPrev, UnidadTiempo, OperacionCronometrada, "
                           "OperacionPERT, TipoOperacion, Tarifa) VALUES (100, 5, 'SUB', 1, "
                           "'P1', 0.5, 0.05, 'Horas', 'NO', '', 'Interna', 20)"),
            QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, "
                           "NumeroOperacion, CodigoProceso, TiempoPreparacionPrev, "
                           "TiempoEjecucionPrev, UnidadTiempo, OperacionCronometrada, "
                           "OperacionPERT, TipoOperacion, Tarifa) VALUES (100, 10, 'PROD', 1, "
                           "'P1', 1, 0.1, 'Horas', 'SI', '', 'Interna', 30)"),
            QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, "
                           "NumeroOperacion, CodigoProceso, TiempoPreparacionPrev, "
                           "TiempoEjecucionPrev, UnidadTiempo, OperacionCronometrada, "
                           "OperacionPERT, TipoOperacion, Tarifa) VALUES (100, 20, 'PROD', 2, "
                           "'P2', 0.5, 0.2, 'Horas', 'NO', '', 'Interna', 25)"),
            // Operation 2 of the article uses 3 sheets a piece.
            QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, "
                           "NumeroOperacion, Cantidad, Descripcion, Tipo, Precio, "
                           "DescuentoManual) VALUES (100, 'PROD', 'MAT', 2, 3, 'Chapa', 'Pieza', "
                           "1.5, 'NO')"),
        });
        // The warehouse module comes before production because production methods such as
        // CodigoAlmacenOrden ask it for parameters.
        ModuloSistemaAlmacen().InstalarServicios();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        ModuloSistemaProduccion().InstalarServicios();
        produccion = std::make_unique<TMDProduccion>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        // produccion is null when SetUp was skipped or stopped early, and form() is then left
        // alone.
        if (produccion)
            form().SetGradoSilencioProceso(QString());
        // Reverse order of creation: production uses the warehouse module, and both use the
        // connection, so the base's TearDown has to be last.
        produccion.reset();
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    static plat::DateTime dia(int Anio, int Mes, int Dia)
    {
        return plat::DateTime::encodeDate(Anio, Mes, Dia);
    }

    // The warehouse switches ("SI"/"NO"), read by the module again.
    void controles(const char *Almacenes, const char *Lotes, const char *Versiones)
    {
        // No WHERE is needed because PARAALMA holds a single row. ControlUbicaciones is not
        // touched and stays 'NO'.
        db->execute(QStringLiteral("UPDATE PARAALMA SET ControlAlmacenes = ?, ControlNumeroLote "
                                   "= ?, ControlVersion = ?"),
                    {QString::fromLatin1(Almacenes), QString::fromLatin1(Lotes),
                     QString::fromLatin1(Versiones)});
        // The UPDATE goes straight to the database, so the module's open parameter table would
        // keep the old switches without this.
        DatosPosicionesTabla::RefrescarTabla(almacen->Parametros);
    }

    // Production parameters, as "Campo = valor" assignments, read by the module again.
    void parametros(const QString &Asignaciones)
    {
        // The assignments become part of the statement as they stand, so text values carry their
        // own quotes, as in "TipoCalculoCostes = 'X'".
        db->execute(QStringLiteral("UPDATE PARAPROD SET ") + Asignaciones);
        produccion->RefrescarParametros();
    }

    void escribir(const Parte &p)
    {
        // The six columns written as 0 are those a plain report has no value for yet, such as its
        // movement numbers. With NumeroInformeInspeccion at 0 the execution cost is time by rate:
        // 2 hours at 20 give 40.
        db->execute(
            QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                           "NumeroOrden, NumeroSecuencia, CodigoProceso, CantidadTerminada, "
                           "CantidadDefectuosas, CantidadRecuperable, TiempoPreparacion, "
                           "TiempoEjecucion, GradoAvance, PiezasContables, CodigoIncidencia, "
                           "Tarifa, NumeroMovimientoEntrada, NumeroMovimientoDefect, "
                           "NumeroInformeInspeccion, Importe, TiempoOperario, TarifaOperario) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, "
                           "0, 0)"),
            {p.operario, QVariant::fromValue(p.fecha), QVariant::fromValue(p.hora), p.numero,
             p.orden, p.secuencia, p.proceso, p.terminadas, p.defectuosas, p.recuperables,
             p.preparacion, p.ejecucion, p.grado, p.contables, p.incidencia, p.tarifa});
    }

    // Changes columns of a written report ("Campo = ?" assignments with their values).
    void cambiar(const Parte &p, const QString &Asignaciones, QVariantList Valores)
    {
        // Placeholders bind in order, so the key values go after the caller's. Valores must hold
        // exactly one value for each "?" in Asignaciones; it is a copy, so the caller's list does
        // not grow.
        Valores.append(
            {p.operario, QVariant::fromValue(p.fecha), QVariant::fromValue(p.hora), p.numero});
        db->execute(QStringLiteral("UPDATE PARTE SET ") + Asignaciones +
                        QStringLiteral(" WHERE CodigoOperario = ? AND Fecha = ? AND Hora = ? AND "
                                       "NumeroParte = ?"),
                    Valores);
    }

    bool publicar(const Parte &p)
    {
        // Only the key is passed, with the number ahead of the date. The row must have been
        // written before, and later changes to p's other fields have no effect unless cambiar
        // stores them.
        return produccion->ActualizarParte(p.operario, p.numero, p.fecha, p.hora);
    }

    // A purchase entry of an article into stock (with its running stocks).
    void entrada(const QString &Articulo, double Cantidad, const QString &Lote = QString(),
                 int Dia = 1, const QString &Almacen = QString())
    {
        // Entries are made at 8:00 in March 2026, so even Dia = 2 falls before a default report at
        // 10:00 that day, while Dia = 3 falls after it. A failed assertion here leaves only this
        // helper; the test is marked as failed but goes on.
        int numero = 0;
        QString motivo;
        ASSERT_TRUE(almacen->InsertarMovimiento(
            {Articulo, dia(2026, 3, Dia), plat::DateTime::encodeTime(8, 0, 0), QStringLiteral("EC"),
             1, Almacen, Cantidad, 1, Cantidad, 0, 0, Lote, plat::DateTime(), QString(), QString(),
             QString()},
            numero, motivo))
            << motivo.toStdString();
    }

    // The rows of a statement, one line each, values joined by "|".
    QStringList leer(const QString &Sentencia) { return filas(*db, Sentencia); }

    // Declared in order of creation, so that even automatic destruction would release production
    // first.
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;
};
