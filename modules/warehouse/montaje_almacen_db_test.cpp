// The assembly movements of kits and the assembly cost, on each engine: placed right before a
// sale and right after a return, removed by their link to the triggering movement alone, and
// written or removed all together.
#include "almacen_db_test_support.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "testing/test_support.h"

#include <cstring>

class MontajeAlmacenDb : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        AlmacenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"COMPONEN", "OPERCION", "PROCESO", "PARAPROD", "ALMACEN"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({QStringLiteral("UPDATE PARAALMA SET ControlAlmacenes = 'NO', ControlNumeroLote "
                                 "= 'NO', ControlVersion = 'NO', ControlUbicaciones = 'NO', "
                                 "MontajeAutomatico = 'AUTO'"),
                  QStringLiteral("INSERT INTO PARAPROD (IdRegistro, IncluirDesperdicioEnCoste) "
                                 "VALUES (1, 'NO')"),
                  QStringLiteral("INSERT INTO ARTICULO (Codigo, MontajeAutomatico) VALUES "
                                 "('KIT', 'SI')"),
                  QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES ('X')"),
                  QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES ('Y')")});
        componente(QStringLiteral("KIT"), 1, QStringLiteral("X"), 3, QStringLiteral("Pieza"));
        almacen.reset();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    void componente(const QString &Padre, int Secuencia, const QString &Componente, double Cantidad,
                    const QString &Tipo)
    {
        empresaActual().execute(
            QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                           "CodigoComponente, CodigoRutaComponente, Cantidad, Tipo) VALUES (?, "
                           "'', ?, ?, '', ?, ?)"),
            {Padre, Secuencia, Componente, Cantidad, Tipo});
    }

    // A movement recorded by the module: its number.
    int grabar(const QString &Articulo, const QString &Tipo, plat::DateTime Fecha,
               plat::DateTime Hora, double Cantidad, double Precio, int Documento, int Linea,
               int Cuenta = 5)
    {
        int numero = 0;
        QString mensaje;
        EXPECT_TRUE(almacen->InsertarMovimiento({Articulo, Fecha, Hora, Tipo, Cuenta,
                                                 QStringLiteral("GEN"), Cantidad, Precio,
                                                 Cantidad * Precio, Documento, Linea, QString(),
                                                 plat::DateTime(), QString(), QString(), QString()},
                                                numero, mensaje))
            << mensaje.toStdString();
        return numero;
    }

    // The movements as "article type quantity price day time", by number.
    QStringList movimientos()
    {
        const plat::sql::Result r = empresaActual().execute(
            QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, Cantidad, Precio, Fecha, Hora "
                           "FROM MOVIMTO ORDER BY Numero"));
        QStringList l;
        for (int f = 0; f < r.rowCount(); ++f) {
            l << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(r.value(f, 0).toString(), r.value(f, 1).toString())
                     .arg(r.value(f, 2).toDouble())
                     .arg(r.value(f, 3).toDouble())
                     .arg(r.value(f, 4).value<plat::DateTime>().toQDateTime().toString(
                         QStringLiteral("yyyy-MM-dd")))
                     .arg(r.value(f, 5).value<plat::DateTime>().toQDateTime().toString(
                         QStringLiteral("HH:mm:ss")));
        }
        return l;
    }

    static plat::DateTime hora(int H, int M, int S) { return plat::DateTime::encodeTime(H, M, S); }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }
};
INSTANTIATE_FOR_ENGINES(MontajeAlmacenDb);

// A sale of 2 kits of 3 X each: the kit's entry at its assembly cost and 6 X out (an exit is
// valued at the average price when recorded), a ten-thousandth of a day (8,64 s) before the
// sale; a sale just after midnight moves them to the day before. A return is followed by the kit's
// exit and the components' entries at their average price; one just before midnight moves them to
// the next day.
TEST_P(MontajeAlmacenDb, MovimientosDeMontajeJuntoAlDisparador)
{
    // X costs 4 on average: the kit costs 12.
    grabar(QStringLiteral("X"), QStringLiteral("EC"), dia(2026, 3, 1), hora(8, 0, 0), 100, 4, 0, 0);
    struct Caso
    {
        const char *tipo;
        int h, m, s;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"SV", 10, 0, 0, {"KIT EOF 2 12 2026-03-02 09:59:51", "X SOF 6 4 2026-03-02 09:59:51"}},
        {"SV", 0, 0, 5, {"KIT EOF 2 12 2026-03-01 23:59:42", "X SOF 6 4 2026-03-01 23:59:42"}},
        {"EDV", 23, 59, 59, {"KIT SOF 2 0 2026-03-03 00:00:08", "X EOF 6 4 2026-03-03 00:00:08"}},
        {"EDV", 12, 0, 0, {"KIT SOF 2 0 2026-03-02 12:00:08", "X EOF 6 4 2026-03-02 12:00:08"}},
    };
    int documento = 0;
    for (const Caso &caso : casos) {
        ++documento;
        const int n = grabar(QStringLiteral("KIT"), QString::fromLatin1(caso.tipo), dia(2026, 3, 2),
                             hora(caso.h, caso.m, caso.s), 2, 20, documento, 1);
        const int antes = int(movimientos().size());
        EXPECT_TRUE(almacen->InsertarMovimientosMontaje(n)) << caso.tipo;
        EXPECT_EQ(movimientos().mid(antes), caso.esperado) << caso.tipo << caso.h;
        // Removing them leaves the rest.
        EXPECT_TRUE(almacen->EliminarMovimientosMontaje(n));
        EXPECT_EQ(movimientos().size(), antes);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Only the triggering movement's assembly is removed: the same document line with another
// account or at another moment keeps its movements; waste rows go too. (X has no price here,
// so the kit costs 0.)
TEST_P(MontajeAlmacenDb, SeEliminaSoloLoDelDisparador)
{
    componente(QStringLiteral("KIT"), 2, QStringLiteral("Y"), 1, QStringLiteral("Desperdicio"));
    const int venta = grabar(QStringLiteral("KIT"), QStringLiteral("SV"), dia(2026, 3, 2),
                             hora(10, 0, 0), 1, 20, 50, 1);
    ASSERT_TRUE(almacen->InsertarMovimientosMontaje(venta));
    const int otraCuenta = grabar(QStringLiteral("KIT"), QStringLiteral("SV"), dia(2026, 3, 2),
                                  hora(10, 0, 0), 1, 20, 50, 1, 6);
    ASSERT_TRUE(almacen->InsertarMovimientosMontaje(otraCuenta));
    const int otroMomento = grabar(QStringLiteral("KIT"), QStringLiteral("SV"), dia(2026, 3, 2),
                                   hora(11, 0, 0), 1, 20, 50, 1);
    ASSERT_TRUE(almacen->InsertarMovimientosMontaje(otroMomento));
    const QStringList todos = movimientos();
    ASSERT_EQ(todos.size(), 12);
    EXPECT_EQ(todos.mid(1, 3),
              (QStringList{"KIT EOF 1 0 2026-03-02 09:59:51", "X SOF 3 0 2026-03-02 09:59:51",
                           "Y EDE 1 0 2026-03-02 09:59:51"}));

    EXPECT_TRUE(almacen->EliminarMovimientosMontaje(venta));
    QStringList quedan = todos;
    quedan.remove(1, 3);
    EXPECT_EQ(movimientos(), quedan);
    // Nothing left to remove.
    EXPECT_TRUE(almacen->EliminarMovimientosMontaje(venta));
    EXPECT_EQ(movimientos(), quedan);
    EXPECT_FALSE(almacen->EliminarMovimientosMontaje(999));
}

// A write that fails halfway leaves nothing of the assembly; a deletion that fails halfway
// leaves all of it.
TEST_P(MontajeAlmacenDb, UnFalloAMitadNoDejaNada)
{
    componente(QStringLiteral("KIT"), 2, QStringLiteral("Y"), 2, QStringLiteral("Pieza"));
    const int venta = grabar(QStringLiteral("KIT"), QStringLiteral("SV"), dia(2026, 3, 2),
                             hora(10, 0, 0), 1, 20, 50, 1);
    const QStringList antes = movimientos();
    runNative(
        "CREATE TRIGGER falla_y BEFORE INSERT ON MOVIMTO WHEN NEW.CodigoArticulo = 'Y' "
        "BEGIN SELECT RAISE(ABORT, 'Y bloqueado'); END;",
        "CREATE FUNCTION $S.falla_y() RETURNS trigger AS $$ BEGIN IF NEW.codigoarticulo = 'Y' "
        "THEN RAISE EXCEPTION 'Y bloqueado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql; "
        "CREATE TRIGGER falla_y BEFORE INSERT ON $S.movimto FOR EACH ROW EXECUTE FUNCTION "
        "$S.falla_y();");
    EXPECT_FALSE(almacen->InsertarMovimientosMontaje(venta));
    EXPECT_EQ(movimientos(), antes);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().front().startsWith(QStringLiteral(
        "No se han grabado los movimientos de montaje del artículo KIT (movimiento 1)")))
        << avisos().front().toStdString();
    EXPECT_TRUE(avisos().front().endsWith(QStringLiteral("No ha quedado grabado ninguno.")));
    runNative("DROP TRIGGER falla_y;", "DROP TRIGGER falla_y ON $S.movimto;");

    presentador->clear();
    ASSERT_TRUE(almacen->InsertarMovimientosMontaje(venta));
    const QStringList conMontaje = movimientos();
    ASSERT_EQ(conMontaje.size(), 4);
    runNative(
        "CREATE TRIGGER falla_y BEFORE DELETE ON MOVIMTO WHEN OLD.CodigoArticulo = 'Y' "
        "BEGIN SELECT RAISE(ABORT, 'Y bloqueado'); END;",
        "CREATE OR REPLACE FUNCTION $S.falla_y() RETURNS trigger AS $$ BEGIN IF "
        "OLD.codigoarticulo = 'Y' THEN RAISE EXCEPTION 'Y bloqueado'; END IF; RETURN OLD; END "
        "$$ LANGUAGE plpgsql; CREATE TRIGGER falla_y BEFORE DELETE ON $S.movimto FOR EACH ROW "
        "EXECUTE FUNCTION $S.falla_y();");
    EXPECT_FALSE(almacen->EliminarMovimientosMontaje(venta));
    EXPECT_EQ(movimientos(), conMontaje);
    EXPECT_FALSE(avisos().isEmpty());
}

// With "SI" a sale and a return ask first ("NO" makes nothing); a kit of sub-assemblies alone
// makes nothing; another type makes the component exits without the kit's own movement.
TEST_P(MontajeAlmacenDb, PreguntasYCasosSinMovimientos)
{
    ejecutar({QStringLiteral("UPDATE PARAALMA SET MontajeAutomatico = 'SI'")});
    almacen->Parametros->Refresh();
    const int venta = grabar(QStringLiteral("KIT"), QStringLiteral("SV"), dia(2026, 3, 2),
                             hora(10, 0, 0), 1, 20, 50, 1);
    const int devolucion = grabar(QStringLiteral("KIT"), QStringLiteral("EDV"), dia(2026, 3, 2),
                                  hora(10, 0, 0), 1, 20, 51, 1);
    presentador->answerQuestion(false);
    presentador->answerQuestion(false);
    EXPECT_TRUE(almacen->InsertarMovimientosMontaje(venta));
    EXPECT_TRUE(almacen->InsertarMovimientosMontaje(devolucion));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              (QStringList{QStringLiteral("¿Desea incluir los movimientos de montaje ahora?"),
                           QStringLiteral("¿Desea realizar los movimientos de desmontaje "
                                          "ahora?")}));
    EXPECT_EQ(movimientos().size(), 2);

    const int salida = grabar(QStringLiteral("KIT"), QStringLiteral("SI"), dia(2026, 3, 2),
                              hora(12, 0, 0), 2, 0, 52, 1);
    EXPECT_TRUE(almacen->InsertarMovimientosMontaje(salida));
    EXPECT_EQ(movimientos().mid(3), QStringList{"X SOF 6 0 2026-03-02 11:59:51"});

    ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, MontajeAutomatico) VALUES ('KIT2', "
                             "'SI')")});
    componente(QStringLiteral("KIT2"), 1, QStringLiteral("S"), 1, QStringLiteral("Conjunto"));
    const int otra = grabar(QStringLiteral("KIT2"), QStringLiteral("SV"), dia(2026, 3, 2),
                            hora(13, 0, 0), 1, 20, 53, 1);
    EXPECT_TRUE(almacen->InsertarMovimientosMontaje(otra));
    EXPECT_EQ(movimientos().size(), 5);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 2);
}

// Components 10 and 5 (quantities 1 and 2) and an operation of 0,5 h preparation at 20 pieces
// an hour at 40 an hour: 10 + 10 + 20 + 2 = 42. Waste counts only when the production
// parameters say so, subtracted.
TEST_P(MontajeAlmacenDb, CosteDeMontaje)
{
    ejecutar({QStringLiteral("INSERT INTO PROCESO (Codigo, TarifaCTS) VALUES ('P1', 40)"),
              QStringLiteral("INSERT INTO PROCESO (Codigo, TarifaCTS) VALUES ('P2', 30)"),
              QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, "
                             "CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                             "UnidadTiempo) VALUES ('C', '', 10, 'P1', 0.5, 20, 'P/Hora')"),
              QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, "
                             "CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                             "UnidadTiempo) VALUES ('C', 'R', 10, 'P2', 0, 0.1, 'H/Pieza')")});
    grabar(QStringLiteral("X"), QStringLiteral("EC"), dia(2026, 3, 1), hora(8, 0, 0), 1, 10, 0, 0);
    grabar(QStringLiteral("Y"), QStringLiteral("EC"), dia(2026, 3, 1), hora(8, 0, 0), 1, 5, 0, 0);
    componente(QStringLiteral("C"), 1, QStringLiteral("X"), 1, QStringLiteral("Pieza"));
    componente(QStringLiteral("C"), 2, QStringLiteral("Y"), 2, QStringLiteral("Pieza"));
    componente(QStringLiteral("C"), 3, QStringLiteral("Y"), 1, QStringLiteral("Desperdicio"));
    EXPECT_DOUBLE_EQ(almacen->PrecioCosteMontaje(QStringLiteral("C"), QString()), 42);
    ejecutar({QStringLiteral("UPDATE PARAPROD SET IncluirDesperdicioEnCoste = 'SI'")});
    EXPECT_DOUBLE_EQ(almacen->PrecioCosteMontaje(QStringLiteral("C"), QString()), 37);
    // Time per piece: 0,1 h at 30.
    EXPECT_DOUBLE_EQ(almacen->PrecioCosteMontaje(QStringLiteral("C"), QStringLiteral("R")), 3);
    EXPECT_DOUBLE_EQ(almacen->PrecioCosteMontaje(QStringLiteral("NADA"), QString()), 0);
    EXPECT_TRUE(presentador->texts().isEmpty());
}
