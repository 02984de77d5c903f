// Movement pricing, article registration and movement checks on each engine: the latest
// movement of a lot or version, versions and lots that exist, the article's row put in edit,
// the record dialog of a new article driven offscreen, and the pricing of manufacturing entries.
#include "warehouse/modulo_almacen.h"

#include "app/composicion.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/visor_campos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"

#include <QDialog>

#include <memory>

namespace comprobaciones_almacen_db_test {

plat::DateTime dia(int Dia)
{
    return plat::DateTime::encodeDate(2026, 3, Dia);
}

plat::DateTime hora(int Hora)
{
    return plat::DateTime(Hora / 24.0);
}

class ComprobacionesAlmacenDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"PARAGENE", "PARAALMA", "ARTICULO", "MOVIMTO", "PARAPROD",
                                  "COMPONEN", "OPERCION", "PROCESO"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"),
                  QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes) VALUES "
                                 "(1, 'A Precio Standard')")});
        // A company is active (the company connection is not the model database), so the
        // general data module opens its parameters.
        empresa(1);
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        presentador->clear();
    }

    void TearDown() override
    {
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // A movement: number, article, day of March 2026, hour, type, warehouse, lot, version,
    // quantity and price; bound as the program binds them.
    void movimiento(int Numero, const QString &Articulo, int Dia, int Hora, const char *Tipo,
                    const char *Almacen, const char *Lote, const char *Version, double Cantidad = 1,
                    double Precio = 0)
    {
        db->execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, "
                                   "TipoMovimiento, CodigoAlmacen, NumeroLote, Version, "
                                   "Cantidad, Precio, Importe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?)"),
                    {Numero, Articulo, QVariant::fromValue(dia(Dia)),
                     QVariant::fromValue(hora(Hora)), QString::fromLatin1(Tipo),
                     QString::fromLatin1(Almacen), QString::fromLatin1(Lote),
                     QString::fromLatin1(Version), Cantidad, Precio, Cantidad * Precio});
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    // Price, amount and running columns of a movement.
    QStringList columnas(int Numero)
    {
        return filas(empresaActual(),
                     QStringLiteral("SELECT Precio, Importe, StockArticulo, PrecioMedio FROM "
                                    "MOVIMTO WHERE Numero = %1")
                         .arg(Numero));
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
INSTANTIATE_FOR_ENGINES(ComprobacionesAlmacenDb);

// The latest movement of a lot (in a warehouse, up to a date) and of a version: by date, time
// and number; a lot that never moved in the warehouse is nobody's latest.
TEST_P(ComprobacionesAlmacenDb, UltimoMovimientoDeLoteYVersion)
{
    movimiento(1, QStringLiteral("P"), 1, 8, "EC", "A1", "L1", "V1");
    movimiento(2, QStringLiteral("P"), 2, 8, "EC", "A2", "L1", "V1");
    movimiento(3, QStringLiteral("P"), 2, 7, "SV", "A1", "L1", "V2");
    movimiento(4, QStringLiteral("P"), 3, 9, "EC", "A1", "L2", "V2");
    movimiento(5, QStringLiteral("P"), 1, 8, "SV", "A1", "L1", "V1");
    movimiento(6, QStringLiteral("Q"), 9, 8, "EC", "A1", "L1", "V1");

    struct Caso
    {
        const char *articulo, *almacen, *lote;
        int numero, diaLimite;
        bool ultimo;
    };
    const Caso lotes[] = {
        {"P", "", "L1", 2, 0, true},
        {"P", "", "L1", 3, 0, false},
        {"P", "A1", "L1", 3, 0, true},
        {"P", "A1", "L1", 5, 1, true}, // same day and time as 1: the higher number
        {"P", "A1", "L1", 1, 1, false},
        {"P", "", "L1", 5, 1, true},
        {"P", "A3", "L1", 1, 0, false}, // never moved in A3
        {"P", "", "L2", 4, 0, true},
        {"P", "", "L2", 4, 2, false},
        {"", "", "L1", 2, 0, false},
        {"P", "", "L1' OR ''='", 2, 0, false},
    };
    for (const Caso &c : lotes) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.articulo, c.almacen, c.lote)
                         .arg(c.numero)
                         .toStdString());
        const plat::DateTime limite = c.diaLimite ? dia(c.diaLimite) : plat::DateTime();
        EXPECT_EQ(almacen->EsUltimoMovimientoLoteFecha(QString::fromUtf8(c.articulo),
                                                       QString::fromUtf8(c.almacen),
                                                       QString::fromUtf8(c.lote), c.numero, limite),
                  c.ultimo);
        if (c.diaLimite == 0) {
            EXPECT_EQ(almacen->EsUltimoMovimientoLote(QString::fromUtf8(c.articulo),
                                                      QString::fromUtf8(c.almacen),
                                                      QString::fromUtf8(c.lote), c.numero),
                      c.ultimo);
        }
    }

    EXPECT_TRUE(almacen->EsUltimoMovimientoVersion(QStringLiteral("P"), QStringLiteral("V1"), 2));
    EXPECT_TRUE(almacen->EsUltimoMovimientoVersion(QStringLiteral("P"), QStringLiteral("V2"), 4));
    EXPECT_FALSE(almacen->EsUltimoMovimientoVersion(QStringLiteral("P"), QStringLiteral("V2"), 3));
    EXPECT_TRUE(almacen->EsUltimoMovimientoVersionFecha(QStringLiteral("P"), QStringLiteral("V2"),
                                                        3, dia(2)));
    EXPECT_TRUE(almacen->EsUltimoMovimientoVersionFecha(QStringLiteral("P"), QStringLiteral("V1"),
                                                        5, dia(1)));
    EXPECT_FALSE(almacen->EsUltimoMovimientoVersion(QString(), QStringLiteral("V1"), 2));
    EXPECT_TRUE(presentador->texts().isEmpty());
    // A failed statement reaches the caller: lecturas_fallidas_almacen_db_test.cpp.
}

// The versions of an article, sorted without regard to case and without repeats; a version is
// found whatever its case. The extension hooks give their defaults.
TEST_P(ComprobacionesAlmacenDb, VersionesDelArticulo)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, Version, OtrasVersiones) VALUES "
                             "('P', 'B', 'C  A b')"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, Version, OtrasVersiones) VALUES "
                             "('Q', '', 'a b c')"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('R', 'Sin')")});
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("P")), QStringLiteral("A\r\nB\r\nC\r\n"));
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("R")), QString());
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("NOEX")), QString());
    EXPECT_TRUE(almacen->ExisteVersion(QStringLiteral("Q"), QStringLiteral("B")));
    EXPECT_TRUE(almacen->ExisteVersion(QStringLiteral("P"), QStringLiteral("c")));
    EXPECT_FALSE(almacen->ExisteVersion(QStringLiteral("P"), QStringLiteral("D")));
    EXPECT_FALSE(almacen->ExisteVersion(QStringLiteral("R"), QString()));
    EXPECT_FALSE(almacen->ExisteVersion(QStringLiteral("NOEX"), QStringLiteral("A")));

    almacen->ListaExtensiones = QStringLiteral(":ListaVersiones:");
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("P")), QString());
    EXPECT_FALSE(almacen->ExisteVersion(QStringLiteral("P"), QStringLiteral("A")));
    almacen->ListaExtensiones = QStringLiteral(":ExisteVersion:");
    EXPECT_TRUE(almacen->ExisteVersion(QStringLiteral("P"), QStringLiteral("Z")));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// A lot exists while it has moved on or after the article's last inventory up to today.
TEST_P(ComprobacionesAlmacenDb, LoteQueExiste)
{
    plat::ScopedClock reloj(plat::DateTime(dia(10).value() + 0.5));
    movimiento(1, QStringLiteral("P"), 2, 8, "EC", "A1", "L1", "");
    movimiento(2, QStringLiteral("P"), 5, 9, "I", "A1", "", "");
    movimiento(3, QStringLiteral("P"), 5, 8, "EC", "A1", "L2", "");
    movimiento(4, QStringLiteral("P"), 6, 8, "EC", "A1", "L3", "");
    movimiento(5, QStringLiteral("Q"), 3, 8, "EC", "A1", "L1", "");
    movimiento(6, QStringLiteral("Q"), 12, 8, "I", "A1", "", ""); // after today: not counted
    struct Caso
    {
        const char *articulo, *lote;
        bool existe;
    };
    const Caso casos[] = {
        {"P", "L1", false}, // its latest movement precedes the inventory
        {"P", "L2", true},  // the inventory's own day
        {"P", "L3", true},  {"Q", "L1", true},           {"P", "L9", false},
        {"", "L1", false},  {"P", "L1' OR ''='", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.articulo, c.lote).toStdString());
        EXPECT_EQ(
            almacen->ExisteNumeroLote(QString::fromUtf8(c.articulo), QString::fromUtf8(c.lote)),
            c.existe);
    }
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// The article's row put in edit; an empty code holds nothing; an unknown article is said.
TEST_P(ComprobacionesAlmacenDb, ArticuloEnEdicion)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P''1', "
                             "'Pieza')")});
    EXPECT_FALSE(almacen->HaBloqueadoArticulo(QString()));
    EXPECT_TRUE(presentador->texts().isEmpty());

    EXPECT_FALSE(almacen->HaBloqueadoArticulo(QStringLiteral("NOEX")));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("¡ Error: No existe el artículo NOEX !")});

    presentador->clear();
    ASSERT_TRUE(almacen->HaBloqueadoArticulo(QStringLiteral("P'1")));
    EXPECT_EQ(almacen->Articulo->State(), plat::DataSetState::Edit);
    almacen->Articulo->FieldByName(QStringLiteral("Descripcion"))
        ->SetAsString(QStringLiteral("Pieza nueva"));
    almacen->Articulo->Post();
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'P''1'")),
              QStringList{QStringLiteral("Pieza nueva")});
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// Registering an unknown article: declined, refused to a user without full access to the
// article master, and created through the record dialog with the proposed values.
TEST_P(ComprobacionesAlmacenDb, AltaDeArticulo)
{
    InstalarServicios();
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    baseGeneral().execute(QStringLiteral("DELETE FROM USUARIO WHERE Codigo = 'ADMIN'"));
    baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, "
                                         "ProgramasSoloLectura) VALUES ('ADMIN', 'Admin', "
                                         "'Maestro de Artículos')"));
    const QString nuevo = QStringLiteral("N'1");
    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'N''1'");

    presentador->answerQuestion(false);
    EXPECT_FALSE(almacen->AltaArticulo(nuevo));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList{QStringLiteral("No existe el Artículo. ¿Desea crearlo ahora?")});

    presentador->clear();
    presentador->answerQuestion(true);
    EXPECT_FALSE(almacen->AltaArticulo(nuevo));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "¡Ud. no tiene autorización para dar de alta artículos!")});
    EXPECT_EQ(filas(empresaActual(), cuenta), QStringList{QStringLiteral("0")});

    baseGeneral().execute(
        QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = '' WHERE Codigo = 'ADMIN'"));
    presentador->clear();
    presentador->answerQuestion(true);
    QStringList propuestos;
    presentador->answerModal([&propuestos](QDialog &d) {
        auto &visor = dynamic_cast<TfGENEVLIS &>(d);
        for (int fila = 2; fila < visor.RowCount(); ++fila)
            propuestos.append(visor.NombreFila(fila) + u'=' + visor.ValorFila(fila));
        visor.SetValorFila(2, QStringLiteral("Arandela"));
        visor.pbGrabarClick();
        return visor.result();
    });
    EXPECT_TRUE(almacen->AltaArticulo(nuevo));
    EXPECT_EQ(propuestos,
              (QStringList{QStringLiteral("Descripcion="), QStringLiteral("TipoIVA=1"),
                           QStringLiteral("StockMinimo=0"), QStringLiteral("StockMaximo=0"),
                           QStringLiteral("PuntoPedido=0")}));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT Descripcion, TipoIVA FROM ARTICULO "
                                                    "WHERE Codigo = 'N''1'")),
              QStringList{QStringLiteral("Arandela|1")});
}

// Only a manufacturing entry is priced, at the standard price when the production costs are
// "A Precio Standard"; a price this program cannot work out is said and nothing is written.
TEST_P(ComprobacionesAlmacenDb, PrecioDeEntradaDeFabricacion)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('P''1', "
                             "2.5)"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('S', 0)")});
    movimiento(1, QStringLiteral("P'1"), 1, 8, "EOF", "A1", "", "", 4, 0);
    movimiento(2, QStringLiteral("P'1"), 1, 9, "SV", "A1", "", "", 2, 7);
    movimiento(3, QStringLiteral("S"), 1, 8, "EOF", "A1", "", "", 4, 1);

    almacen->AsignarPrecioMovimiento(2);
    EXPECT_EQ(columnas(2).value(0).section(u'|', 0, 1), QStringLiteral("7|14"));
    almacen->AsignarPrecioMovimiento(99);
    EXPECT_TRUE(presentador->texts().isEmpty());

    almacen->AsignarPrecioMovimiento(1);
    EXPECT_EQ(columnas(1).value(0).section(u'|', 0, 1), QStringLiteral("2.5|10"));
    EXPECT_TRUE(presentador->texts().isEmpty());

    // No standard price and nothing to assemble it from: not priced, and said.
    almacen->AsignarPrecioMovimiento(3);
    EXPECT_EQ(columnas(3).value(0).section(u'|', 0, 1), QStringLiteral("1|4"));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "La entrada de fabricación 3 no se ha valorado: el artículo S no "
                            "tiene precio estándar ni coste de montaje.")});
    // With components: priced at the cost of assembling one unit (2 of P'1 at its average 2,5,
    // and half an hour of a process at 6 an hour).
    presentador->clear();
    ejecutar({QStringLiteral("UPDATE MOVIMTO SET PrecioMedio = 2.5 WHERE Numero = 2"),
              QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                             "CodigoComponente, Cantidad, Tipo) VALUES ('S', '', 1, 'P''1', 2, "
                             "'Pieza')"),
              QStringLiteral("INSERT INTO PROCESO (Codigo, TarifaCTS) VALUES ('MONT', 6)"),
              QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, "
                             "CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev) VALUES "
                             "('S', '', 10, 'MONT', 0, 0.5)")});
    almacen->AsignarPrecioMovimiento(3);
    EXPECT_EQ(columnas(3).value(0).section(u'|', 0, 1), QStringLiteral("8|32"));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();

    // Production costs of another method, in a program without the production module that works
    // out an order's cost: said, and nothing written.
    presentador->clear();
    ejecutar({QStringLiteral("UPDATE PARAPROD SET TipoCalculoCostes = 'Real'"),
              QStringLiteral("UPDATE MOVIMTO SET Precio = 0, Importe = 0, NumeroDocumento = 12 "
                             "WHERE Numero = 1")});
    almacen->AsignarPrecioMovimiento(1);
    EXPECT_EQ(columnas(1).value(0).section(u'|', 0, 1), QStringLiteral("0|0"));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "La entrada de fabricación 1 (orden 12) no se ha valorado: este "
                            "programa no tiene el módulo de producción que calcula el coste de "
                            "las órdenes, y los costes de producción no se calculan \"A Precio "
                            "Standard\".")});
}

// Not at standard prices, an entry is priced at the unit cost of its order operation (order and
// sequence) that the production module installs; without that cost, at the assembly cost; a
// program without the production module says it cannot price it.
TEST_P(ComprobacionesAlmacenDb, PrecioDeEntradaAlCosteDeLaOrden)
{
    struct Restaurar
    {
        ~Restaurar() { TMDAlmacen::InstalarCosteUnitarioOrden(nullptr); }
    } restaurar;
    QList<QPair<int, int>> preguntas;
    TMDAlmacen::InstalarCosteUnitarioOrden([&preguntas](int Orden, int Secuencia) {
        preguntas.append({Orden, Secuencia});
        return Orden == 12 && Secuencia == 20 ? 3.25 : 0.0;
    });
    ejecutar({QStringLiteral("UPDATE PARAPROD SET TipoCalculoCostes = 'Real'"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('P', 9)"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('S', 9)"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('Q', 9)"),
              QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                             "CodigoComponente, Cantidad, Tipo) VALUES ('S', '', 1, 'P', 2, "
                             "'Pieza')")});
    movimiento(1, QStringLiteral("P"), 1, 8, "EC", "A1", "", "", 10, 1.5);
    movimiento(2, QStringLiteral("P"), 2, 8, "EOF", "A1", "", "", 4, 0);
    movimiento(3, QStringLiteral("S"), 2, 8, "EOF", "A1", "", "", 2, 0);
    movimiento(4, QStringLiteral("Q"), 3, 8, "EOF", "A1", "", "", 2, 0);
    ejecutar({QStringLiteral("UPDATE MOVIMTO SET NumeroDocumento = 12, LineaDocumento = 20 WHERE "
                             "Numero = 2"),
              QStringLiteral("UPDATE MOVIMTO SET NumeroDocumento = 12, LineaDocumento = 30 WHERE "
                             "Numero IN (3, 4)")});
    ASSERT_TRUE(almacen->RegeneraMovimientos(
        {QStringLiteral("P"), QString(), QString(), QString(), QString(), dia(1), hora(0), 0}));

    // The order's cost, not the standard price; the running average follows it.
    almacen->AsignarPrecioMovimiento(2);
    EXPECT_EQ(columnas(2), QStringList{QStringLiteral("3.25|13|14|2")});
    // No cost of the order: the cost of assembling S from two P at their average 2.
    almacen->AsignarPrecioMovimiento(3);
    EXPECT_EQ(columnas(3).value(0).section(u'|', 0, 1), QStringLiteral("4|8"));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    // Neither: nothing written, and said.
    almacen->AsignarPrecioMovimiento(4);
    EXPECT_EQ(columnas(4).value(0).section(u'|', 0, 1), QStringLiteral("0|0"));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "La entrada de fabricación 4 no se ha valorado: la operación 30 de "
                            "la orden 12 no tiene coste y el artículo Q no tiene coste de "
                            "montaje.")});
    EXPECT_EQ(preguntas, (QList<QPair<int, int>>{{12, 20}, {12, 30}, {12, 30}}));
}

// Pricing an entry regenerates the article's running columns from it on: the rows end as a
// price written by hand followed by the regeneration leaves a twin article's rows.
TEST_P(ComprobacionesAlmacenDb, PrecioDeEntradaRegeneraLosMovimientos)
{
    ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('P', 3)"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, PrecioStandard) VALUES ('G', 3)")});
    for (const auto &[articulo, base] : {std::pair{"P", 10}, std::pair{"G", 20}}) {
        const QString codigo = QString::fromLatin1(articulo);
        movimiento(base, codigo, 1, 8, "EC", "A1", "L1", "", 2, 1);
        movimiento(base + 1, codigo, 2, 8, "EOF", "A1", "L1", "", 2, 0);
        movimiento(base + 2, codigo, 3, 8, "SV", "A1", "L1", "", 1, 0);
    }
    almacen->AsignarPrecioMovimiento(11);
    empresaActual().execute(
        QStringLiteral("UPDATE MOVIMTO SET Precio = 3, Importe = 6 WHERE Numero = 21"));
    ASSERT_TRUE(almacen->RegeneraMovimientos({QStringLiteral("G"), QStringLiteral("A1"),
                                              QStringLiteral("L1"), QString(), QString(), dia(2),
                                              hora(8), 21}));
    for (int n = 10; n <= 12; ++n)
        EXPECT_EQ(columnas(n), columnas(n + 10)) << n;
    EXPECT_EQ(columnas(11).value(0).section(u'|', 0, 1), QStringLiteral("3|6"));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

} // namespace comprobaciones_almacen_db_test
