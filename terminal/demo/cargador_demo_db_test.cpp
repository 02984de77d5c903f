#include "demo/cargador_demo.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"
#include "production/modulo_produccion.h"
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "common/claves_usuario.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/errors.h"

#include <memory>

// The demo data loaded on each engine into a general database and a company database that the
// load creates, on a fixed day.
class DatosDemoDb : public BasesDatosDbTest
{
protected:
    void TearDown() override
    {
        presencia.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    plat::ScopedClock reloj{plat::DateTime::fromDateTime(QDate(2025, 3, 12), QTime(9, 30))};
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
};
INSTANTIATE_FOR_ENGINES(DatosDemoDb);

TEST_P(DatosDemoDb, SeCargaYSeLeeDeVuelta)
{
    empresa(1); // dropped at the end
    int escritas = 0;
    ASSERT_NO_THROW(escritas = CargarDatosDemo(ArchivoDatosDemo()));
    EXPECT_EQ(Servicios().EmpresaActual, 1);
    // 2025 and 2026 have 261 working days each: three calendars of 522 days. Then the
    // production side: articles, warehouse, production and bonus parameters, control plans,
    // orders, operations, materials and their stock.
    EXPECT_EQ(escritas, 1 + 1 + 1 + 1 + 1 + 3 + 3 * 522 + 4 + 4 + 4 + 3 + 2 + 2 + 1 + 1 + 7 + 9 +
                            6 + 1 + 1 + 1 + 2 + 2 + 6 + 4 + 4);

    // The general database: the company and the user to sign on with.
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT Codigo, Abreviatura FROM EMPRESA")),
              QStringList{QStringLiteral("1|DEMO")});
    const QStringList usuario =
        filas(baseGeneral(),
              QStringLiteral("SELECT Codigo, Categoria, Empresas, ClaveAcceso FROM USUARIO"));
    ASSERT_EQ(usuario.size(), 1);
    EXPECT_TRUE(usuario.at(0).startsWith(QStringLiteral("DEMO|Administrador|1|$argon2id$")));
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("1234"), usuario.at(0).section(u'|', 3)),
              ResultadoClave::Correcta);

    // The company's database, which the load made and left active.
    EXPECT_EQ(fGENEINIC().Database->DatabaseName(), empresa(1));
    plat::sql::Connection &bd = empresaActual();
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT COUNT(*) FROM OPERARIO")),
              QStringList{QStringLiteral("4")});
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT NumeroOrden FROM ORDENF WHERE Situacion = "
                                       "'Cerrada'")),
              QStringList{QStringLiteral("1003")});
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT NumeroOrden, Unidad FROM UDADINT WHERE "
                                       "TipoOperacion = 'Control'")),
              QStringList{QStringLiteral("1001|030")});
    EXPECT_EQ(bd.execute(QStringLiteral("SELECT FechaInicio FROM ORDENF WHERE NumeroOrden = 1001"))
                  .value(0, 0)
                  .value<plat::DateTime>()
                  .date(),
              QDate(2025, 3, 2));
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT Codigo, COUNT(*), MIN(Fecha), MAX(Fecha) FROM "
                                       "CALENDAR GROUP BY Codigo ORDER BY Codigo"))
                  .size(),
              3);
    const QStringList incidencias =
        filas(bd, QStringLiteral("SELECT Codigo, Imputable FROM INCIDENC ORDER BY Codigo"));
    EXPECT_EQ(incidencias.size(), 4);

    // The modules read it as the terminal does.
    modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
    EXPECT_EQ(presencia->Parametro(QStringLiteral("CfgCapturaDatos"))
                  .toString()
                  .section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("SolicitarConformidad=SI"));
    EXPECT_EQ(presencia->Parametro(QStringLiteral("DiasHorizonte")).toInt(), 7);
    const plat::DateTime hoy = plat::today();
    // Ana works the day shift (06-14, break 10:00-10:30), Luis the split one, Marta the night.
    EXPECT_EQ(presencia->CalculaNumeroHorario(1, hoy, {}, {}), 1);
    EXPECT_EQ(presencia->CalculaNumeroHorario(2, hoy, {}, {}), 2);
    EXPECT_EQ(presencia->CalculaNumeroHorario(3, hoy, {}, {}), 3);
    EXPECT_DOUBLE_EQ(
        presencia->CalculaTiempoSegunCalendario(1, hoy, plat::DateTime::encodeTime(5, 30, 0), hoy,
                                                plat::DateTime::encodeTime(14, 0, 0)),
        7.5);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunCalendario(
                         3, hoy, plat::DateTime::encodeTime(22, 0, 0), hoy.addDays(1),
                         plat::DateTime::encodeTime(6, 0, 0)),
                     7.5);
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurno(2, hoy), 8);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // A second load replaces the rows it finds: the same data, no key clash.
    presencia.reset();
    modulo.reset();
    ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM CALENDAR")),
              QStringList{QStringLiteral("1566")});
    EXPECT_EQ(filas(baseGeneral(), QStringLiteral("SELECT COUNT(*) FROM USUARIO")),
              QStringList{QStringLiteral("1")});
}

TEST_P(DatosDemoDb, SituacionDeLasUnidadesDeUnaOrden)
{
    empresa(1);
    ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
    // The work reports' table, made by the framework from the structure files.
    modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM PARTEF"),
                                                      QStringLiteral("Database"))
                    .Correcto);
    const auto parte = [this](int operario, int hora, const char *unidad, double tiempo,
                              double importe, double buenas, double malas, const char *grado) {
        empresaActual().execute(
            QStringLiteral("INSERT INTO PARTEF (CodigoOperario, Fecha, Hora, NumeroOrden, Unidad, "
                           "Tiempo, Importe, CantidadRealizada, CantidadDefectuosas, GradoAvance, "
                           "ImporteGastos, Kilometros) VALUES (?, ?, ?, 1001, ?, ?, ?, ?, ?, ?, 5, "
                           "0)"),
            {operario, QVariant::fromValue(plat::today()),
             QVariant::fromValue(plat::DateTime::encodeTime(hora, 0, 0)),
             QString::fromLatin1(unidad), tiempo, importe, buenas, malas,
             QString::fromLatin1(grado)});
    };
    parte(1, 8, "010", 2, 60, 10, 1, "2");
    parte(2, 9, "010", 1.5, 45, 4, 0, "1");
    parte(1, 10, "040", 1, 22, 5, 0, "3");
    TMDFabricacion fabricacion(&plat::Component::Application(), Sesion());
    const auto situacion = [&fabricacion](const QString &unidad, const QString &opciones) {
        return fabricacion.SituacionUnidadINT(1001, unidad, plat::DateTime::encodeDate(1980, 1, 1),
                                              plat::DateTime::encodeDate(2100, 12, 31), opciones);
    };
    EXPECT_EQ(fabricacion.SituacionUnidadINT(1001, QStringLiteral("010")),
              (QVariantList{3.5, 105.0, 14.0, 1.0, QStringLiteral("2")}));
    EXPECT_EQ(situacion(QString(), QString()),
              (QVariantList{4.5, 127.0, 19.0, 1.0, QStringLiteral("3")}));
    // A control unit adds up the units after it up to the next control unit.
    EXPECT_EQ(fabricacion.GetUnidadesDependientes(1001, QStringLiteral("030")),
              QStringLiteral("040"));
    EXPECT_EQ(situacion(QStringLiteral("030"), QStringLiteral("TipoOperacion=Control")),
              (QVariantList{1.0, 22.0, 5.0, 0.0, QStringLiteral("3")}));
    // A unit with a quote reaches the statement as a literal and finds nothing.
    EXPECT_EQ(situacion(QStringLiteral("0' OR '1'='1"), QString()),
              (QVariantList{0.0, 0.0, 0.0, 0.0, QStringLiteral("0")}));
    // Dates outside the reports' day find nothing either.
    EXPECT_EQ(fabricacion
                  .SituacionUnidadINT(1001, QStringLiteral("010"), plat::today().addDays(1),
                                      plat::today().addDays(2), QString())
                  .at(0),
              QVariant(0.0));
    // With the expenses in the costs, each report's ImporteGastos is added.
    empresaActual().execute(QStringLiteral("INSERT INTO PARAFABR (IdRegistro, "
                                           "IncluirGastosEnCostes) VALUES (1, 'SI')"));
    fabricacion.Parametros->Close();
    fabricacion.ModuloDatosCreate();
    EXPECT_EQ(fabricacion.SituacionUnidadINT(1001, QStringLiteral("010")).at(1), QVariant(115.0));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The production side of the demo: each order's operations on centres that exist, matching the
// units the terminal works on (unit "010" is sequence 10, on the same centre); every article
// of an order or of its materials has a standard price; every material has stock; and the
// production and bonus parameters are there.
TEST_P(DatosDemoDb, LasOrdenesSePuedenProducir)
{
    empresa(1);
    ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
    plat::sql::Connection &bd = empresaActual();
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT Numero, CodigoArticulo FROM ORDEN ORDER BY Numero")),
              QStringList({"1001|EJE-20", "1002|SOP-07"}));
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT COUNT(*) FROM OORDEN O WHERE NOT EXISTS (SELECT 1 "
                                       "FROM PROCESO P WHERE P.Codigo = O.CodigoProceso)")),
              QStringList{"0"});
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT U.NumeroOrden, U.Unidad FROM UDADINT U WHERE "
                                       "U.NumeroOrden IN (1001, 1002) AND NOT EXISTS (SELECT 1 "
                                       "FROM OORDEN O WHERE O.NumeroOrden = U.NumeroOrden AND "
                                       "O.NumeroSecuencia = CAST(U.Unidad AS INTEGER) AND "
                                       "O.CodigoProceso = U.CodigoProceso)")),
              QStringList());
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT A.Codigo FROM (SELECT CodigoArticulo AS Codigo FROM "
                                       "ORDEN UNION SELECT CodigoComponente FROM CORDEN) A WHERE "
                                       "NOT EXISTS (SELECT 1 FROM ARTICULO R WHERE R.Codigo = "
                                       "A.Codigo AND R.PrecioStandard > 0)")),
              QStringList());
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT O.NumeroOrden, O.NumeroSecuencia, G.PiezasContables "
                                       "FROM OORDEN O JOIN GCNTROL G ON G.Codigo = O.CodigoGama "
                                       "ORDER BY O.NumeroOrden, O.NumeroSecuencia")),
              QStringList({"1001|30|SI", "1002|20|NO"}));

    modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    ModuloSistemaAlmacen().InstalarServicios();
    TMDAlmacen almacen(&plat::Component::Application(), Sesion());
    const plat::sql::Result materiales =
        bd.execute(QStringLiteral("SELECT CodigoComponente FROM CORDEN ORDER BY CodigoComponente"));
    QStringList stocks;
    for (int f = 0; f < materiales.rowCount(); ++f) {
        const QString codigo = materiales.value(f, 0).toString();
        stocks.append(codigo + u'=' + QString::number(almacen.StockArticulo(codigo)));
    }
    EXPECT_EQ(stocks, QStringList({"CHAPA-3=300", "F114-D25=80", "RODAM-6205=100", "TORN-M8=500"}));

    TMDProduccion produccion(&plat::Component::Application(), Sesion());
    EXPECT_EQ(produccion.ParametroProduccion(QStringLiteral("TipoCalculoCostes")),
              QStringLiteral("A Precio Standard"));
    EXPECT_TRUE(produccion.ParametroActivo(QStringLiteral("AsignarTiempoOperarioAuto")));
    EXPECT_EQ(filas(bd, QStringLiteral("SELECT ActANoControl, ActParadaImputable, "
                                       "ActParadaNoImputable FROM PARAPRIM WHERE IdRegistro = 1")),
              QStringList{"80|60|0"});
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The demo company's currency keeps two decimals: the amount of a work report made from a mark
// is rounded to cents, not to whole units.
TEST_P(DatosDemoDb, LosImportesConservanDosDecimales)
{
    empresa(1);
    ASSERT_NO_THROW(CargarDatosDemo(ArchivoDatosDemo()));
    modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
    EXPECT_EQ(Servicios().DecimalesMonedaBase, 2);
    EXPECT_EQ(Servicios().AbreviaturaMonedaBase, QStringLiteral("EUR"));
    EXPECT_EQ(modulo->DecimalesMoneda(1), 2);
    // The work reports' table, made by the framework from the structure files.
    ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM PARTEF"),
                                                      QStringLiteral("Database"))
                    .Correcto);

    // A work report entered with its time on unit 020 of order 1001 (28 an hour): 0,37 h.
    empresaActual().execute(
        QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
                       "NumeroOrden, UnidadInterna, PiezasBuenas, GradoAvance) VALUES (100, 1, "
                       "?, ?, 'Parte', 1001, '020', 4, '2')"),
        {QVariant::fromValue(plat::today()),
         QVariant::fromValue(plat::DateTime::encodeTime(9, 0, 0))});
    presencia->TraspasarMarcajeAFabricacion(0, 100, QStringLiteral("Tiempo=0,37"));
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT Tiempo, Tarifa, Importe FROM PARTEF WHERE "
                                              "NumeroOrden = 1001 AND Unidad = '020'")),
        QStringList{QStringLiteral("0.37|28|10.36")});
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST(DatosDemo, FormatoDelArchivo)
{
    const QList<TablaDemo> tablas =
        LeerDatosDemo(QStringLiteral("; comment\n\n[T1]\nA | B\n1 | x y \n2|\n[T2]\nC\n"));
    ASSERT_EQ(tablas.size(), 2);
    EXPECT_EQ(tablas.at(0).Nombre, QStringLiteral("T1"));
    EXPECT_EQ(tablas.at(0).Columnas, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    ASSERT_EQ(tablas.at(0).Filas.size(), 2);
    EXPECT_EQ(tablas.at(0).Filas.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("x y")}));
    EXPECT_EQ(tablas.at(0).Filas.at(1), (QStringList{QStringLiteral("2"), QString()}));
    EXPECT_TRUE(tablas.at(1).Filas.isEmpty());

    for (const char *malo : {"1|2\n", "[T]\nA|B\n1\n", "[T]\nA\n1|2\n"}) {
        SCOPED_TRACE(malo);
        EXPECT_THROW(LeerDatosDemo(QString::fromLatin1(malo)), plat::Error);
    }
}
