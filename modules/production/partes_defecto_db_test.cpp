// Default work reports on each engine: what a start, a finish and a standard finish write from
// the operation's planned data, and that the report is posted.
#include "costes_produccion_db_test_support.h"

#include "data/table.h"
#include "datamodule/posiciones_tabla.h"

#include <QTime>

namespace costes_produccion_db_test {

class PartesDefectoDbTest : public CostesProduccionDbTest
{
protected:
    void SetUp() override
    {
        CostesProduccionDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        articulo("C", 2); // what the operations make
    }

    // Order Orden, of article C, with its only operation (sequence 10, operation 10, process P1,
    // rate 12), its planned quantity, times and kind.
    void operacionPlanificada(int Orden, double Cantidad, double Preparacion, double Ejecucion,
                              const char *Unidad, const char *Tipo = "Interna")
    {
        db->execute(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo) VALUES (?, 'C')"),
                    {Orden});
        db->execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                                   "CodigoComponente, NumeroOperacion, CodigoProceso, Tarifa, "
                                   "Cantidad, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                                   "UnidadTiempo, TipoOperacion) VALUES (?, 10, 'C', 10, 'P1', 12, "
                                   "?, ?, ?, ?, ?)"),
                    {Orden, Cantidad, Preparacion, Ejecucion, QString::fromLatin1(Unidad),
                     QString::fromLatin1(Tipo)});
    }

    // A report already made on the operation of order Orden.
    void reportado(int Orden, double Buenas, double Preparacion, const char *Grado = "2")
    {
        db->execute(QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, "
                                   "NumeroOrden, NumeroSecuencia, CodigoComponente, "
                                   "NumeroOperacion, CantidadTerminada, TiempoPreparacion, "
                                   "GradoAvance, PiezasContables) VALUES (3, ?, ?, ?, ?, 10, 'C', "
                                   "10, ?, ?, ?, 'SI')"),
                    {QVariant::fromValue(dia(1)), QVariant::fromValue(hora(6)), ++numeroParte,
                     Orden, Buenas, Preparacion, QString::fromLatin1(Grado)});
    }

    bool generar(int Operario, int Orden, const char *Modo)
    {
        // A time with milliseconds: the report keeps whole seconds.
        const plat::DateTime hora = plat::DateTime::encodeTime(9, 30, 15, 700);
        return produccion->GenerarPartePorDefecto(Operario, Orden, 10, dia(2), hora, dia(2),
                                                  hora.addSeconds(3600), QString::fromLatin1(Modo));
    }

    // The reports of the order written by the default report (those dated the 2nd), one line
    // each: operator, progress, pieces, set-up and run time, operator's rate and time.
    QStringList generados(int Orden)
    {
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT CodigoOperario, GradoAvance, CantidadTerminada, "
                           "TiempoPreparacion, TiempoEjecucion, TarifaOperario, TiempoOperario "
                           "FROM PARTE WHERE NumeroOrden = ? AND Fecha = ? ORDER BY NumeroParte"),
            {Orden, QVariant::fromValue(dia(2))});
        QStringList lineas;
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList valores;
            for (int c = 0; c < r.columnCount(); ++c)
                valores.append(r.value(f, c).toString().trimmed());
            lineas.append(valores.join(u'|'));
        }
        return lineas;
    }
};
INSTANTIATE_FOR_ENGINES(PartesDefectoDbTest);

// A start writes one report with progress "1" and nothing done, copied from the operation, at
// the time cut to whole seconds and with the next report number; a second start writes nothing.
TEST_P(PartesDefectoDbTest, IniciarOperacion)
{
    operacionPlanificada(100, 100, 1.5, 0.05, "Horas");
    reportado(999, 0, 0); // another order's report holds number 1
    EXPECT_TRUE(generar(7, 100, "Iniciar Operacion"));
    EXPECT_EQ(generados(100), QStringList{QStringLiteral("7|1|0|0|0|0|0")});
    const plat::sql::Result r = db->execute(
        QStringLiteral("SELECT Hora, HoraFinal, NumeroParte, CodigoProceso, CodigoComponente, "
                       "NumeroOperacion, Tarifa, PiezasContables, FechaFinal FROM PARTE WHERE "
                       "NumeroOrden = 100"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).value<plat::DateTime>().time(), QTime(9, 30, 15));
    EXPECT_EQ(r.value(0, 1).value<plat::DateTime>().time(), QTime(10, 30, 15));
    EXPECT_EQ(r.value(0, 2).toInt(), 2);
    EXPECT_EQ(r.value(0, 3).toString().trimmed(), QStringLiteral("P1"));
    EXPECT_EQ(r.value(0, 4).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(r.value(0, 5).toInt(), 10);
    EXPECT_DOUBLE_EQ(r.value(0, 6).toDouble(), 12);
    EXPECT_EQ(r.value(0, 7).toString().trimmed(), QStringLiteral("SI"));
    EXPECT_EQ(r.value(0, 8).value<plat::DateTime>(), dia(2));

    EXPECT_TRUE(generar(7, 100, "Iniciar Operacion"));
    EXPECT_EQ(generados(100).size(), 1);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The standard finish: the pieces still missing, their planned run time, and the planned set-up
// time only while none was reported.
TEST_P(PartesDefectoDbTest, FinalizarConDatosStandard)
{
    struct Caso
    {
        const char *caso;
        double cantidad, preparacionPrev, ejecucionPrev;
        const char *unidad;
        double buenas, preparacionHecha; // already reported; buenas < 0: no report
        const char *esperado;
    };
    const Caso casos[] = {
        {"60 of 100 done, 0.05 h a piece", 100, 1.5, 0.05, "Horas", 60, 0, "7|3|40|1.5|2|0|0"},
        {"set-up already reported", 100, 1.5, 0.05, "Horas", 60, 0.5, "7|3|40|0|2|0|0"},
        {"20 pieces an hour", 100, 0, 20, "P/Hora", 60, 0, "7|3|40|0|2|0|0"},
        {"no planned rate", 100, 0, 0, "P/Hora", 60, 0, "7|3|40|0|0|0|0"},
        {"no reports yet", 50, 1, 0.1, "Horas", -1, 0, "7|3|50|1|5|0|0"},
        {"more than planned done", 100, 1, 0.1, "Horas", 120, 0, "7|3|0|1|0|0|0"},
    };
    int orden = 200;
    for (const Caso &c : casos) {
        ++orden;
        operacionPlanificada(orden, c.cantidad, c.preparacionPrev, c.ejecucionPrev, c.unidad);
        if (c.buenas >= 0)
            reportado(orden, c.buenas, c.preparacionHecha);
        EXPECT_TRUE(generar(7, orden, "Finalizar Operacion con Datos Standard")) << c.caso;
        EXPECT_EQ(generados(orden), QStringList{QString::fromLatin1(c.esperado)}) << c.caso;
    }
    // The operation without a planned rate finishes 40 pieces that cost nothing: they enter
    // stock at 0, and that is said.
    EXPECT_EQ(presentador->texts(),
              QStringList{QStringLiteral("El coste unitario calculado de la orden 204 (artículo C) "
                                         "es 0: sus 40 piezas fabricadas entran en el almacén a "
                                         "precio 0.")});
}

// The operator of an outside operation is 0; a finish carries nothing done; any other mode
// writes a report without progress; with AsignarTiempoOperarioAuto the report carries the
// operator's rate and the run time as the operator's time; an unknown operation writes nothing.
TEST_P(PartesDefectoDbTest, OperarioModoYTiempoDelOperario)
{
    db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, TarifaHoraria) VALUES (7, 20)"));
    operacionPlanificada(301, 100, 1, 0.05, "Horas", "Externa");
    operacionPlanificada(302, 100, 1, 0.05, "Horas");
    operacionPlanificada(303, 100, 1, 0.05, "Horas");
    operacionPlanificada(304, 100, 1, 0.05, "Horas");
    EXPECT_TRUE(generar(7, 301, "Iniciar Operacion"));
    EXPECT_TRUE(generar(7, 302, "Finalizar Operacion"));
    EXPECT_TRUE(generar(7, 303, "Terminar"));
    parametro("AsignarTiempoOperarioAuto", "SI");
    EXPECT_TRUE(generar(7, 304, "Finalizar Operacion con Datos Standard"));
    EXPECT_TRUE(generar(7, 399, "Iniciar Operacion"));

    EXPECT_EQ(generados(301), QStringList{QStringLiteral("0|1|0|0|0|0|0")});
    EXPECT_EQ(generados(302), QStringList{QStringLiteral("7|3|0|0|0|0|0")});
    EXPECT_EQ(generados(303), QStringList{QStringLiteral("7||0|0|0|0|0")});
    EXPECT_EQ(generados(304), QStringList{QStringLiteral("7|3|100|1|5|20|5")});
    EXPECT_TRUE(generados(399).isEmpty());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A report whose posting fails is said and answered false; the report stays written, so that
// posting it again completes it.
TEST_P(PartesDefectoDbTest, FalloAlContabilizar)
{
    // Warehouses are controlled, and order 400 has none for its finished pieces.
    db->execute(QStringLiteral("UPDATE PARAALMA SET ControlAlmacenes = 'SI'"));
    DatosPosicionesTabla::RefrescarTabla(almacen->Parametros);
    operacionPlanificada(400, 10, 0, 0.1, "Horas");
    EXPECT_FALSE(generar(7, 400, "Finalizar Operacion con Datos Standard"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral(
                  "¡Generación incorrecta del parte de trabajo!\nLa OF 400 no tiene almacén y no "
                  "hay almacén de producción en los parámetros: no se ha actualizado el parte.")});
    EXPECT_EQ(generados(400), QStringList{QStringLiteral("7|3|10|0|1|0|0")});
    EXPECT_TRUE(filas(*db, QStringLiteral("SELECT Numero FROM MOVIMTO")).isEmpty());

    // Once the order can take its pieces, posting the report again books them.
    db->execute(QStringLiteral("UPDATE PARAALMA SET ControlAlmacenes = 'NO'"));
    DatosPosicionesTabla::RefrescarTabla(almacen->Parametros);
    const int numero = filas(*db, QStringLiteral("SELECT NumeroParte FROM PARTE WHERE NumeroOrden "
                                                 "= 400"))
                           .value(0)
                           .toInt();
    EXPECT_TRUE(
        produccion->ActualizarParte(7, numero, dia(2), plat::DateTime::encodeTime(9, 30, 15)));
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT TipoMovimiento, Cantidad FROM MOVIMTO")),
              QStringList{QStringLiteral("EOF|10")});
}

} // namespace costes_produccion_db_test
