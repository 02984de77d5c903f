#include "marcaje.h"
#include "modulo_presencia.h"

#include "common/valores_servicios.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/datetime.h"

#include <memory>

using plat::DateTime;

// The attendance data module on each engine, on the model database as the company's, with:
// schedule 5 (08:00-17:00, break 13:00-14:00) on every day of calendar 1; operators 7
// (rate 12) and 8 (rate 10) on that calendar; unit 10 of order 5001 (operation OP10, centre
// TORNO, rate 30); centres TORNO (rate 25) and PRENSA (rate 20).
class TraspasoDb : public BasesDatosDbTest
{
protected:
    static DateTime hora(int h, int m = 0, int s = 0) { return DateTime::encodeTime(h, m, s); }

    // The day the cases run on.
    static DateTime dia(int desplazamiento = 0)
    {
        return DateTime::encodeDate(2025, 3, 10).addDays(desplazamiento);
    }

    static QVariant valor(DateTime d) { return QVariant::fromValue(d); }

    // A mark as the terminal writes it; an invalid QVariant leaves the column null.
    struct Marca
    {
        int numero;
        int operario;
        DateTime fecha;
        DateTime hora;
        QString tipo;
        QVariant incidencia;
        QVariant orden;
        QVariant unidad;
        QVariant centro;
        QVariant buenas;
        QVariant defectuosas;
        QVariant avance;
    };

    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        for (const char *tabla : {"HORARIO", "CALENDAR", "CALENOPE", "OPERARIO", "UDADINT",
                                  "PROCESO", "MARCAJE", "PARTEF", "PARAPRES"}) {
            ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") +
                                                                  QLatin1String(tabla),
                                                              QStringLiteral("Database"))
                            .Correcto);
        }
        db->execute(QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, "
                                   "HoraInicio1, HoraFinal1, HoraInicioParada, HoraFinalParada, "
                                   "NumeroHoras) VALUES (5, 'Fijo', 'Diurno', ?, ?, ?, ?, 8)"),
                    {valor(hora(8)), valor(hora(17)), valor(hora(13)), valor(hora(14))});
        for (int d = -5; d <= 3; ++d) {
            db->execute(QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) "
                                       "VALUES (1, ?, 5)"),
                        {valor(dia(d))});
        }
        db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario, "
                                   "TarifaHoraria) VALUES (7, 'Siete', 1, 12), "
                                   "(8, 'Ocho', 1, 10)"));
        db->execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, "
                                   "CodigoProceso, Tarifa) VALUES (5001, '10', 'OP10', 'TORNO', "
                                   "30)"));
        db->execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES "
                                   "('TORNO', 'Torno', 25), ('PRENSA', 'Prensa', 20)"));
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, AjusteTiempoAHorario, "
                                   "DiasHorizonte) VALUES (1, 'SI', 1)"));
        presencia->Parametros->Close();
        ASSERT_TRUE(presencia->ParametrosOK());
    }

    void TearDown() override
    {
        Servicios().DecimalesMonedaBase = 2;
        presencia.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    void marcar(const Marca &m)
    {
        db->execute(QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                                   "TipoMarcaje, CodigoIncidencia, NumeroOrden, UnidadInterna, "
                                   "CodigoProceso, PiezasBuenas, PiezasDefectuosas, GradoAvance) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {m.numero, m.operario, valor(m.fecha), valor(m.hora), m.tipo, m.incidencia,
                     m.orden, m.unidad, m.centro, m.buenas, m.defectuosas, m.avance});
    }

    // The reports, one line each in key order: operator, start, end, order, unit, centre,
    // operation, time, rate, amount, progress, pieces, incidence, end mark.
    QStringList partes()
    {
        const plat::sql::Result r = db->execute(QStringLiteral(
            "SELECT CodigoOperario, Fecha, Hora, FechaFinal, HoraFinal, NumeroOrden, Unidad, "
            "CodigoProceso, CodigoOperacion, Tiempo, Tarifa, Importe, GradoAvance, "
            "CantidadRealizada, CantidadDefectuosas, CodigoIncidencia, NumeroMarcaje "
            "FROM PARTEF ORDER BY CodigoOperario, Fecha, Hora, NumeroMarcaje"));
        QStringList lineas;
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList v;
            for (int c = 0; c < r.columnCount(); ++c) {
                const QVariant &x = r.value(f, c);
                if (x.isNull())
                    v.append(QStringLiteral("-"));
                else if (x.metaType() == QMetaType::fromType<DateTime>())
                    v.append(x.value<DateTime>().toQDateTime().toString(
                        c == 1 || c == 3 ? QStringLiteral("yyyy-MM-dd")
                                         : QStringLiteral("HH:mm:ss")));
                else if (x.metaType().id() == QMetaType::Double)
                    v.append(QString::number(x.toDouble(), 'g', 15));
                else
                    v.append(x.toString());
            }
            lineas.append(v.join(u'|'));
        }
        return lineas;
    }

    // Number, flag and schedule of every mark, in number order (a mark as the terminal writes it
    // has no flag and schedule 0).
    QStringList marcajes()
    {
        return filas(*db, QStringLiteral("SELECT Numero, TraspasadoProduccion, NumeroHorario "
                                         "FROM MARCAJE ORDER BY Numero"));
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
};
INSTANTIATE_FOR_ENGINES(TraspasoDb);

// A start and a finish on a unit, a stop on a centre, a work on a centre alone: each pair is one
// report, and both its marks are flagged.
TEST_P(TraspasoDb, UnParTrasOtroSonPartesConLosValoresDeSusMarcajes)
{
    const QVariant n;
    // 1-2: work on unit 10 of order 5001, 08:00:00 to 09:30:00, without centre in the marks.
    marcar({1, 7, dia(), hora(8), marcajes::kInicioTrabajo, n, 5001, "10", n, n, n, "1"});
    marcar({2, 7, dia(), hora(9, 30), "Final Trabajo", n, 5001, "10", n, 12.0, 1.0, "3"});
    // 3-4: a stop with incidence 3 on centre PRENSA, 10:00:00 to 10:30:00.
    marcar({3, 7, dia(), hora(10), "Inicio Parada", 3, n, n, "PRENSA", n, n, n});
    marcar({4, 7, dia(), hora(10, 30), "Final Parada", 3, n, n, "PRENSA", n, n, n});
    // 5-6: work of operator 8 on order 5001 without unit and without centre, 08:00 to 08:10.
    marcar({5, 8, dia(), hora(8), marcajes::kInicioTrabajo, n, 5001, n, n, n, n, "1"});
    marcar({6, 8, dia(), hora(8, 10), "Final Trabajo", n, 5001, n, n, 4.0, 0.0, "2"});

    presencia->TraspasarMarcajeAFabricacion(1, 2, QStringLiteral("FactorTiempo=0,5"));
    presencia->TraspasarMarcajeAFabricacion(3, 4, QString());
    presencia->TraspasarMarcajeAFabricacion(5, 6, QStringLiteral("FactorTiempo=0,5"));

    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(partes(),
              QStringList({
                  // 1.5 scheduled hours (inside 08:00-17:00) × 0,5 = 0.75; the unit's rate 30,
                  // 0.75 × 30 = 22.5; the centre and the operation from the unit; progress and
                  // pieces from the end mark; no incidence in a work mark.
                  QStringLiteral("7|2025-03-10|08:00:00|2025-03-10|09:30:00|5001|10|TORNO|OP10|"
                                 "0.75|30|22.5|3|12|1|-|2"),
                  // A stop: 0.5 h (no FactorTiempo is 1); no unit, so the rate is PRENSA's 20
                  // plus the operator's 12 = 32; 0.5 × 32 = 16; no order, unit or operation.
                  QStringLiteral("7|2025-03-10|10:00:00|2025-03-10|10:30:00|-|-|PRENSA|-|0.5|32|"
                                 "16|-|-|-|3|4"),
                  // 10 minutes are 0.17 h (two decimals first), × 0,5 = 0.085, rounded 0.09
                  // (not 0.08, which the unrounded 0.1667 × 0.5 would give). No unit and no
                  // centre: empty centre, rate 0 + the operator's 10; 0.09 × 10 = 0.9.
                  QStringLiteral("8|2025-03-10|08:00:00|2025-03-10|08:10:00|5001|-||-|0.09|10|"
                                 "0.9|2|4|0|-|6"),
              }));
    EXPECT_EQ(marcajes(),
              QStringList({"1|SI|0", "2|SI|0", "3|SI|0", "4|SI|0", "5|SI|0", "6|SI|0"}));
}

// A direct report takes its dates and times from its own mark and the time from "Tiempo=", and
// its mark is removed; the amount is rounded to the base currency's decimals.
TEST_P(TraspasoDb, ParteDirectoConTiempoDado)
{
    const QVariant n;
    marcar({1, 7, dia(), hora(11, 15, 42), "Parte", n, 5001, "10", "TORNO", 5.0, n, "2"});
    marcar({2, 7, dia(), hora(12), "Parte", n, 5001, "10", "TORNO", 1.0, n, "3"});

    presencia->TraspasarMarcajeAFabricacion(0, 1, QStringLiteral("Tiempo=1,25"));
    Servicios().DecimalesMonedaBase = 0;
    presencia->TraspasarMarcajeAFabricacion(0, 2, QStringLiteral("Tiempo=1,25\r\nFactorTiempo=x"));

    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(partes(),
              QStringList({
                  // 1,25 h × the unit's 30 = 37.5 with 2 decimals.
                  QStringLiteral("7|2025-03-10|11:15:42|2025-03-10|11:15:42|5001|10|TORNO|OP10|"
                                 "1.25|30|37.5|2|5|-|-|1"),
                  // FactorTiempo that is not a number is 1; 37.5 with no decimals is 38.
                  QStringLiteral("7|2025-03-10|12:00:00|2025-03-10|12:00:00|5001|10|TORNO|OP10|"
                                 "1.25|30|38|3|1|-|-|2"),
              }));
    EXPECT_TRUE(marcajes().isEmpty());
}

// Two reports of one operator that start in the same second (two orders started at once and
// finished at once) are two rows with their real start time.
TEST_P(TraspasoDb, DosTraspasosDelMismoSegundoNoChocan)
{
    const QVariant n;
    marcar({1, 7, dia(), hora(8), marcajes::kInicioTrabajo, n, 5001, "10", n, n, n, "1"});
    marcar({2, 7, dia(), hora(8), marcajes::kInicioTrabajo, n, 5002, "20", "TORNO", n, n, "1"});
    marcar({3, 7, dia(), hora(9), "Final Trabajo", n, 5001, "10", n, 6.0, 0.0, "2"});
    marcar({4, 7, dia(), hora(9), "Final Trabajo", n, 5002, "20", "TORNO", 6.0, 0.0, "2"});

    presencia->TraspasarMarcajeAFabricacion(1, 3, QStringLiteral("FactorTiempo=0,5"));
    presencia->TraspasarMarcajeAFabricacion(2, 4, QStringLiteral("FactorTiempo=0,5"));

    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(partes(),
              QStringList({
                  QStringLiteral("7|2025-03-10|08:00:00|2025-03-10|09:00:00|5001|10|TORNO|OP10|"
                                 "0.5|30|15|2|6|0|-|3"),
                  // Unit 20 does not exist: the mark's centre, no operation, no rate, amount 0.
                  QStringLiteral("7|2025-03-10|08:00:00|2025-03-10|09:00:00|5002|20|TORNO|-|"
                                 "0.5|-|0|2|6|0|-|4"),
              }));
    EXPECT_EQ(marcajes(), QStringList({"1|SI|0", "2|SI|0", "3|SI|0", "4|SI|0"}));
}

// An operator who is not defined writes nothing and is told; a missing mark writes nothing and
// says nothing.
TEST_P(TraspasoDb, OperarioInexistenteSeAvisaYMarcajeInexistenteNo)
{
    const QVariant n;
    marcar({1, 99, dia(), hora(8), marcajes::kInicioTrabajo, n, 5001, "10", n, n, n, "1"});
    marcar({2, 99, dia(), hora(9), "Final Trabajo", n, 5001, "10", n, 1.0, 0.0, "3"});

    presencia->TraspasarMarcajeAFabricacion(1, 2, QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList({QStringLiteral("¡Parte no registrado!. Motivo: El operario 99 del "
                                          "marcaje 2 no está definido.")}));
    presentador->clear();
    presencia->TraspasarMarcajeAFabricacion(1, 7, QString());
    presencia->TraspasarMarcajeAFabricacion(6, 2, QString());
    EXPECT_TRUE(presentador->texts().isEmpty());
    EXPECT_TRUE(partes().isEmpty());
    EXPECT_EQ(marcajes(), QStringList({"1||0", "2||0"}));
}

// A flag that cannot be set undoes the report and the other flag: the pair stays as it was,
// ready to be transferred again.
TEST_P(TraspasoDb, FalloAMitadNoDejaParteNiMarca)
{
    const QVariant n;
    marcar({1, 7, dia(), hora(8), marcajes::kInicioTrabajo, n, 5001, "10", n, n, n, "1"});
    marcar({2, 7, dia(), hora(9), "Final Trabajo", n, 5001, "10", n, 1.0, 0.0, "3"});
    // The start mark refuses every update (the end mark's flag is set first).
    ASSERT_NO_FATAL_FAILURE(
        runNative("CREATE TRIGGER bloqueo BEFORE UPDATE ON MARCAJE WHEN OLD.Numero = 1 "
                  "BEGIN SELECT RAISE(ABORT, 'marcaje bloqueado'); END",
                  "CREATE FUNCTION $S.bloqueo() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN RAISE EXCEPTION 'marcaje bloqueado'; END$$; "
                  "CREATE TRIGGER bloqueo BEFORE UPDATE ON $S.marcaje FOR EACH ROW "
                  "WHEN (OLD.numero = 1) EXECUTE FUNCTION $S.bloqueo()"));

    presencia->TraspasarMarcajeAFabricacion(1, 2, QString());
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).startsWith(QStringLiteral("¡Diario de marcajes no actualizado!")))
        << avisos.at(0).toStdString();
    EXPECT_TRUE(partes().isEmpty());
    EXPECT_EQ(marcajes(), QStringList({"1||0", "2||0"}));

    // Once the mark can be written again, the same pair is transferred whole.
    ASSERT_NO_FATAL_FAILURE(
        runNative("DROP TRIGGER bloqueo", "DROP TRIGGER bloqueo ON $S.marcaje"));
    presentador->clear();
    presencia->TraspasarMarcajeAFabricacion(1, 2, QString());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(partes().size(), 1);
    EXPECT_EQ(marcajes(), QStringList({"1|SI|0", "2|SI|0"}));
}

// The exit's schedule goes on the exit and on the nearest entry before it; an exit with no
// entry in the last DiasHorizonte + 1 days changes nothing.
TEST_P(TraspasoDb, HorarioDeLaSalidaYSuEntrada)
{
    const QVariant n;
    const auto marcarPresencia = [&](int numero, DateTime fecha, DateTime h, const char *tipo) {
        marcar({numero, 7, fecha, h, tipo, n, n, n, n, n, n, n});
    };
    marcarPresencia(1, dia(), hora(7, 58), "Entrada");
    marcarPresencia(2, dia(), hora(12), "Salida");
    marcarPresencia(3, dia(), hora(13, 2), "Entrada");
    marcarPresencia(4, dia(), hora(13, 30), "Incidencia");
    marcarPresencia(5, dia(), hora(17, 5), "Salida");
    // Operator 8: an entry three days back, out of a window of 1 + 1 days.
    marcar({6, 8, dia(-3), hora(8), "Entrada", n, n, n, n, n, n, n});
    marcar({7, 8, dia(), hora(17), "Salida", n, n, n, n, n, n, n});
    // Operator 8 the next day: three marks in one second are in the order they were written, so
    // the entry written after the exit is not its entry.
    marcar({8, 8, dia(1), hora(8), "Entrada", n, n, n, n, n, n, n});
    marcar({9, 8, dia(1), hora(8), "Salida", n, n, n, n, n, n, n});
    marcar({10, 8, dia(1), hora(8), "Entrada", n, n, n, n, n, n, n});

    presencia->ReasignarHorarios(5);
    presencia->ReasignarHorarios(7);
    presencia->ReasignarHorarios(9);
    presencia->ReasignarHorarios(99);

    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // Schedule 5 is calendar 1's on the entry's day: the later entry (3) and the exit (5).
    EXPECT_EQ(marcajes(), QStringList({"1||0", "2||0", "3||5", "4||0", "5||5", "6||0", "7||0",
                                       "8||5", "9||5", "10||0"}));
}
