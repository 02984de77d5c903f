// A working day at the Terminal, action by action through its keys, with the transfer of marks
// into work reports and the schedule of exits switched on: the marks and the reports it leaves,
// each value worked out from the rules of the actions, the registration, the transfer and the
// calendar. And every prompt of the actions given what an operator should not type.
#include "formulario_terminal.h"
#include "marcaje.h"
#include "marco_principal.h"
#include "modulo_fabricacion.h"
#include "modulo_presencia.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "sql/values.h"
#include "testing/test_support.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace jornada_terminal_db_test {

using plat::DateTime;

// An answer to a prompt: nullopt cancels it.
using Contestacion = std::optional<QString>;

// The day the cases run on (a Tuesday) and the day before.
const QDate kHoy(2026, 3, 17);
const QDate kAyer(2026, 3, 16);

// Three operators on three calendars:
//   7 (rate 12) on calendar 1: schedule 1, day shift 08:00-17:00 with a break 13:00-14:00.
//   8 (rate 14) on calendar 2: nights 22:00-06:00 with a break 02:00-02:30; the night that
//     starts on the 16th is schedule 2 and the one that starts on the 17th schedule 3 (the
//     same hours), so the day a night is looked up on shows in the number stamped.
//   9 (rate 10) on calendar 3: schedule 4, a split shift 08:00-13:00 and 15:00-19:00, no break.
// Centres SOLD (rate 20) and CORTE (rate 18). Order 5001 is open: unit 10 (OP10, SOLD, 100
// pieces, rate 30), unit 20 (OP20, CORTE, 100, rate 25) and the control unit C9; order 5002 is
// closed. Stop code 5.
const QStringList kDatosJornada = {
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario, TarifaHoraria) "
                   "VALUES (7, 'Ana Pérez', 1, 12)"),
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario, TarifaHoraria) "
                   "VALUES (8, 'Luis Gómez', 2, 14)"),
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario, TarifaHoraria) "
                   "VALUES (9, 'Marta Ruiz', 3, 10)"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('SOLD', "
                   "'Soldadura', 20)"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('CORTE', "
                   "'Corte láser', 18)"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5001, "
                   "'Bastidor', 'Abierta')"),
    QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion, Situacion) VALUES (5002, "
                   "'Soporte', 'Cerrada')"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad, Tarifa) VALUES (5001, '10', 'OP10', "
                   "'Soldar largueros', 'Normal', 'SOLD', 100, 30)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad, Tarifa) VALUES (5001, '20', 'OP20', "
                   "'Cortar refuerzos', 'Normal', 'CORTE', 100, 25)"),
    QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, Descripcion, "
                   "TipoOperacion, CodigoProceso, Cantidad, Tarifa) VALUES (5001, 'C9', 'CT90', "
                   "'Control final', 'Control', 'CORTE', 100, 40)"),
    QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (5, 'Avería de máquina')"),
};

// One action of the day: when (date and time), the key, the prompts answered in order, the
// questions answered in order, and the confirmation dialogs accepted.
struct Paso
{
    QDate fecha;
    const char *hora;
    const char *tecla;
    QList<Contestacion> valores;
    QList<bool> preguntas = {};
    int conformidades = 0;
};

} // namespace jornada_terminal_db_test

using namespace jornada_terminal_db_test;

class JornadaTerminalDb : public BasesDatosDbTest
{
protected:
    static QVariant hora(int h, int m = 0)
    {
        return QVariant::fromValue(DateTime::encodeTime(h, m, 0));
    }

    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"OPERARIO", "PROCESO", "ORDENF", "UDADINT", "INCIDENC", "PARAPRES", "MARCAJE",
              "PARTEF", "PARAFABR", "HORARIO", "CALENDAR", "CALENOPE"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        for (const QString &sentencia : kDatosJornada)
            db->execute(sentencia);
        const QString horario = QStringLiteral(
            "INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, HoraInicio1, HoraFinal1, "
            "HoraInicio2, HoraFinal2, HoraInicioParada, HoraFinalParada, NumeroHoras) VALUES "
            "(?, 'Fijo', ?, ?, ?, ?, ?, ?, ?, ?)");
        const QVariant cero = hora(0);
        db->execute(horario, {1, QStringLiteral("Diurno"), hora(8), hora(17), cero, cero, hora(13),
                              hora(14), 8});
        for (int numero : {2, 3}) {
            db->execute(horario, {numero, QStringLiteral("Nocturno"), hora(22), hora(6), cero, cero,
                                  hora(2), hora(2, 30), 7.5});
        }
        db->execute(horario, {4, QStringLiteral("Diurno"), hora(8), hora(13), hora(15), hora(19),
                              cero, cero, 9});
        const QString calendario =
            QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) VALUES (?, ?, ?)");
        const auto dia = [](QDate d) { return QVariant::fromValue(DateTime::fromDate(d)); };
        db->execute(calendario, {1, dia(kAyer), 1});
        db->execute(calendario, {1, dia(kHoy), 1});
        db->execute(calendario, {2, dia(kAyer), 2});
        db->execute(calendario, {2, dia(kHoy), 3});
        db->execute(calendario, {3, dia(kAyer), 4});
        db->execute(calendario, {3, dia(kHoy), 4});
        // Two days of horizon, progress "1" by default, marks transferred at once, time fitted to
        // the schedule, a night belongs to the day it ends; the progress and the defective
        // pieces are asked.
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte, "
                                   "GradoAvanceDefecto, TraspasoMarcajesAuto, "
                                   "AjusteTiempoAHorario, ImputarNocturnasDiaSalida, "
                                   "CfgCapturaDatos) VALUES (1, 2, '1', 'SI', 'SI', 'SI', ?)"),
                    {QStringLiteral("SolicitarGradoAvance=SI\r\nSolicitarPiezasDefectuosas=SI")});
        reloj = std::make_unique<plat::ScopedClock>(DateTime::fromDateTime(kHoy, QTime(0, 0, 0)));
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        presencia->Parametros->SetDatabaseName(QStringLiteral("OKTPDX"));
        presencia->Parametros->Open();
        fabricacion = std::make_unique<TMDFabricacion>(&plat::Component::Application(), Sesion());
        InstalarSeguimientosMarcaje();
        terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
        terminal->resize(1024, 700);
        terminal->show();
    }

    void TearDown() override
    {
        Seguimientos() = SeguimientosMarcaje();
        terminal.reset();
        fabricacion.reset();
        presencia.reset();
        reloj.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Runs one action at its date and time with its answers; every answer must be used and no
    // dialog left without one.
    void ejecutar(const Paso &paso)
    {
        reloj->clock().set(DateTime::fromDateTime(
            paso.fecha, QTime::fromString(QString::fromLatin1(paso.hora), u"HH:mm")));
        for (const Contestacion &valor : paso.valores)
            presentador->answerPrompt(valor);
        for (bool si : paso.preguntas)
            presentador->answerQuestion(si);
        for (int i = 0; i < paso.conformidades; ++i)
            presentador->answerModal([](QDialog &) { return int(QDialog::Accepted); });
        terminal->Accion(QString::fromLatin1(paso.tecla))(*terminal);
        const std::string donde =
            paso.fecha.toString(Qt::ISODate).toStdString() + " " + paso.hora + " " + paso.tecla;
        EXPECT_TRUE(presentador->allAnswersUsed()) << donde;
        EXPECT_EQ(presentador->unanswered(), 0) << donde;
        // Whatever the action did, it leaves a clean entry state.
        EXPECT_TRUE(terminal->CodigoOperario.isEmpty()) << donde;
        EXPECT_TRUE(terminal->NumeroOrden.isEmpty()) << donde;
        EXPECT_TRUE(terminal->PiezasBuenas.isEmpty()) << donde;
    }

    // The rows of a statement, one line each: null as "-", dates as yyyy-MM-dd, times of day as
    // HH:mm:ss, floats in their shortest form, texts without trailing blanks.
    QStringList lineas(const QString &Sentencia, QList<int> ColumnasFecha)
    {
        const plat::sql::Result r = db->execute(Sentencia);
        QStringList resultado;
        for (int f = 0; f < r.rowCount(); ++f) {
            QStringList v;
            for (int c = 0; c < r.columnCount(); ++c) {
                const QVariant x = r.value(f, c);
                DateTime momento;
                if (x.isNull())
                    v.append(QStringLiteral("-"));
                else if (plat::sql::dateTimeOf(x, momento))
                    v.append(momento.toQDateTime().toString(
                        ColumnasFecha.contains(c) ? u"yyyy-MM-dd" : u"HH:mm:ss"));
                else if (x.metaType().id() == QMetaType::Double)
                    v.append(QString::number(x.toDouble(), 'g', 15));
                else
                    v.append(x.toString().trimmed());
            }
            resultado.append(v.join(u'|'));
        }
        return resultado;
    }

    // Numero|CodigoOperario|Fecha|Hora|TipoMarcaje|CodigoIncidencia|NumeroOrden|UnidadInterna|
    // CodigoProceso|PiezasBuenas|PiezasDefectuosas|GradoAvance|NumeroHorario|TraspasadoProduccion
    QStringList marcajes()
    {
        return lineas(QStringLiteral("SELECT Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
                                     "CodigoIncidencia, NumeroOrden, UnidadInterna, "
                                     "CodigoProceso, PiezasBuenas, PiezasDefectuosas, "
                                     "GradoAvance, NumeroHorario, TraspasadoProduccion FROM "
                                     "MARCAJE ORDER BY Numero"),
                      {2});
    }

    // CodigoOperario|Fecha|Hora|FechaFinal|HoraFinal|NumeroOrden|Unidad|CodigoProceso|
    // CodigoOperacion|Tiempo|Tarifa|Importe|GradoAvance|CantidadRealizada|CantidadDefectuosas|
    // CodigoIncidencia|NumeroMarcaje
    QStringList partes()
    {
        return lineas(QStringLiteral("SELECT CodigoOperario, Fecha, Hora, FechaFinal, "
                                     "HoraFinal, NumeroOrden, Unidad, CodigoProceso, "
                                     "CodigoOperacion, Tiempo, Tarifa, Importe, GradoAvance, "
                                     "CantidadRealizada, CantidadDefectuosas, CodigoIncidencia, "
                                     "NumeroMarcaje FROM PARTEF ORDER BY CodigoOperario, Fecha, "
                                     "Hora, NumeroMarcaje"),
                      {1, 3});
    }

    // Every report has its end mark flagged, and every flagged mark belongs to a report: a
    // finish (flagged) carries the report's number, its start (flagged) is the start of a
    // report of the same operator.
    void comprobarTraspasos(const std::string &Donde)
    {
        const QStringList sinParte = lineas(
            QStringLiteral("SELECT M.Numero FROM MARCAJE M WHERE M.TraspasadoProduccion = 'SI' "
                           "AND M.TipoMarcaje IN ('Final Trabajo', 'Final Parada') AND NOT "
                           "EXISTS (SELECT 1 FROM PARTEF P WHERE P.NumeroMarcaje = M.Numero "
                           "AND P.CodigoOperario = M.CodigoOperario)"),
            {});
        EXPECT_TRUE(sinParte.isEmpty())
            << Donde << ": flagged without report " << sinParte.join(u',').toStdString();
        const QStringList inicioSinParte = lineas(
            QStringLiteral("SELECT M.Numero FROM MARCAJE M WHERE M.TraspasadoProduccion = 'SI' "
                           "AND M.TipoMarcaje IN ('Inicio Trabajo', 'Inicio Parada') AND NOT "
                           "EXISTS (SELECT 1 FROM PARTEF P WHERE P.CodigoOperario = "
                           "M.CodigoOperario AND P.Fecha = M.Fecha AND P.Hora = M.Hora)"),
            {});
        EXPECT_TRUE(inicioSinParte.isEmpty()) << Donde << ": start flagged without report "
                                              << inicioSinParte.join(u',').toStdString();
        const QStringList finalSinMarca = lineas(
            QStringLiteral("SELECT P.NumeroMarcaje FROM PARTEF P JOIN MARCAJE M ON M.Numero = "
                           "P.NumeroMarcaje AND M.CodigoOperario = P.CodigoOperario WHERE "
                           "M.TipoMarcaje IN ('Final Trabajo', 'Final Parada') AND "
                           "(M.TraspasadoProduccion IS NULL OR M.TraspasadoProduccion <> 'SI')"),
            {});
        EXPECT_TRUE(finalSinMarca.isEmpty()) << Donde << ": report whose mark is not flagged "
                                             << finalSinMarca.join(u',').toStdString();
    }

    // The starting value of each prompt shown with Texto, in order.
    QStringList propuestas(const QString &Texto)
    {
        QStringList valores;
        for (const plat::ScriptedPresenter::Shown &visto : presentador->shown()) {
            if (visto.kind == plat::Presenter::Kind::Prompt && visto.text == Texto)
                valores.append(visto.value);
        }
        return valores;
    }

    // Warnings and questions as shown, in order: "A:" a warning, "P:" a question.
    QStringList avisosYPreguntas()
    {
        QStringList vistos;
        for (const plat::ScriptedPresenter::Shown &visto : presentador->shown()) {
            if (visto.kind == plat::Presenter::Kind::Warning)
                vistos.append(QStringLiteral("A:") + visto.text);
            else if (visto.kind == plat::Presenter::Kind::Question)
                vistos.append(QStringLiteral("P:") + visto.text);
        }
        return vistos;
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<TMDFabricacion> fabricacion;
    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TfZULTPRIN> terminal;
};
INSTANTIATE_FOR_ENGINES(JornadaTerminalDb);

TEST_P(JornadaTerminalDb, UnDiaConTurnoDeNocheTurnoPartidoYParteDirecto)
{
    const Paso pasos[] = {
        // --- Operator 8, the night from the 16th to the 17th.
        // #1 entry; nothing earlier to offer.
        {kAyer, "22:00", "F1", {QStringLiteral("8")}},
        // #2 start on 5001/20; the centre is the unit's, CORTE.
        {kAyer, "22:05", "F6", {QStringLiteral("8"), QStringLiteral("5001/20")}},
        // #3 the next morning he advances the work in hand (taken with "SI"). Unit 20 is not the
        // first of its order: pending = made by unit 10 (0) - made by unit 20 (0) = 0, the
        // proposal "0"; 30 good + 1 defective exceed it, a warning, accepted. Not finished: "2".
        {kHoy,
         "05:30",
         "F7",
         {QStringLiteral("8"), QStringLiteral("30"), QStringLiteral("1")},
         {true, false}},
        // #4 exit: the start #2 is closed by #3 (same order, unit and centre): nothing asked.
        {kHoy, "06:00", "F2", {QStringLiteral("8")}},

        // --- Operator 7, the day shift; operator 9, the split shift.
        // #5 entry.
        {kHoy, "07:58", "F1", {QStringLiteral("7")}},
        // A closed order and a control unit (the start's look-up skips control units, so it is
        // "not found", and "NO" ends the action): no mark.
        {kHoy, "07:59", "F6", {QStringLiteral("9"), QStringLiteral("5002/10")}},
        {kHoy, "07:59", "F6", {QStringLiteral("9"), QStringLiteral("5001/C9")}, {false}},
        // #6 operator 9 enters.
        {kHoy, "08:00", "F1", {QStringLiteral("9")}},
        // #7 operator 7 starts on 5001/10 (centre SOLD), in the same second as #6.
        {kHoy, "08:00", "F6", {QStringLiteral("7"), QStringLiteral("5001/10")}},
        // An operator who does not exist: no mark.
        {kHoy, "08:01", "F1", {QStringLiteral("99"), std::nullopt}},
        // #8 advance: unit 10 is the first: pending = 100 - 0, the proposal "100"; 40 good, no
        // defective (empty: the column stays null), not finished: "2".
        {kHoy,
         "10:00",
         "F7",
         {QStringLiteral("7"), QStringLiteral("40"), QString()},
         {true, false}},
        // #9 a stop: nothing pending after the advance; code 5 on centre SOLD (typed in lower
        // case, written as PROCESO keeps it).
        {kHoy, "10:05", "F8", {QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("sold")}},
        // #10 end of the stop: incidence and centre from its start.
        {kHoy, "10:25", "F9", {QStringLiteral("7")}},
        // #11 resume with a fixed-width code: "00005001" is order 5001, "10" the unit; the unit's
        // highest progress is "2", nothing asked.
        {kHoy, "10:30", "F6", {QStringLiteral("7"), QStringLiteral("0000500110")}},
        // #12 operator 9 starts on 5001/20 (its progress so far is "2").
        {kHoy, "12:00", "F6", {QStringLiteral("9"), QStringLiteral("5001/20")}},
        // #13 operator 7 finishes: pending = 100 - 40 = 60, the proposal "60"; 58 + 2 do not
        // exceed it; finished: "3".
        {kHoy,
         "15:00",
         "F7",
         {QStringLiteral("7"), QStringLiteral("58"), QStringLiteral("2")},
         {true, true}},
        // #14 a direct report on 5001-20: pending = made by unit 10 (40 + 58) - made by unit 20
        // (30) = 68, the proposal "68"; 10 good, no defective; time "1,5" (the proposal "0");
        // not finished: "2". Transferred at once, so its mark is removed.
        {kHoy,
         "15:30",
         "SF6",
         {QStringLiteral("7"), QStringLiteral("5001-20"), QStringLiteral("10"), QString(),
          QStringLiteral("1,5")},
         {false}},
        // #14 again (the highest number plus one, freed by the removal): operator 9 finishes.
        // Pending = 98 - (30 + 10) = 58, the proposal "58"; 50 good; finished: "3".
        {kHoy, "16:00", "F7", {QStringLiteral("9"), QStringLiteral("50"), QString()}, {true, true}},
        // #15 operator 7 leaves: #7 closed by #8, #11 by #13, the stop #9 by #10: nothing asked.
        {kHoy, "17:00", "F2", {QStringLiteral("7")}},
        // #16 an incidence after the exit, its description confirmed.
        {kHoy, "17:05", "F3", {QStringLiteral("7"), QStringLiteral("5")}, {}, 1},
        // #17 operator 9 leaves.
        {kHoy, "19:00", "F2", {QStringLiteral("9")}},
    };
    for (const Paso &paso : pasos)
        ejecutar(paso);

    EXPECT_EQ(
        marcajes(),
        QStringList({
            // A mark's schedule and flag are the table's defaults (0, empty) until an exit
            // stamps the one and a transfer sets the other ("SI" on both marks of a pair).
            // The entry and the exit of a night: the entry's time (22:00) is later than the
            // exit's (06:00) and nights belong to the day they end, so the schedule is the
            // one of the 17th on calendar 2: 3 (not the 16th's 2).
            QStringLiteral("1|8|2026-03-16|22:00:00|Entrada|-|-|-|-|-|-|-|3|"),
            QStringLiteral("2|8|2026-03-16|22:05:00|Inicio Trabajo|-|5001|20|CORTE|-|-|-|0|SI"),
            QStringLiteral("3|8|2026-03-17|05:30:00|Final Trabajo|-|5001|20|CORTE|30|1|2|0|SI"),
            QStringLiteral("4|8|2026-03-17|06:00:00|Salida|-|-|-|-|-|-|-|3|"),
            // Calendar 1 on the 17th: schedule 1, a fixed one, stamped on entry and exit.
            QStringLiteral("5|7|2026-03-17|07:58:00|Entrada|-|-|-|-|-|-|-|1|"),
            // Calendar 3 on the 17th: schedule 4.
            QStringLiteral("6|9|2026-03-17|08:00:00|Entrada|-|-|-|-|-|-|-|4|"),
            QStringLiteral("7|7|2026-03-17|08:00:00|Inicio Trabajo|-|5001|10|SOLD|-|-|-|0|SI"),
            QStringLiteral("8|7|2026-03-17|10:00:00|Final Trabajo|-|5001|10|SOLD|40|-|2|0|SI"),
            QStringLiteral("9|7|2026-03-17|10:05:00|Inicio Parada|5|-|-|SOLD|-|-|-|0|SI"),
            QStringLiteral("10|7|2026-03-17|10:25:00|Final Parada|5|-|-|SOLD|-|-|-|0|SI"),
            QStringLiteral("11|7|2026-03-17|10:30:00|Inicio Trabajo|-|5001|10|SOLD|-|-|-|0|SI"),
            QStringLiteral("12|9|2026-03-17|12:00:00|Inicio Trabajo|-|5001|20|CORTE|-|-|-|0|SI"),
            QStringLiteral("13|7|2026-03-17|15:00:00|Final Trabajo|-|5001|10|SOLD|58|2|3|0|SI"),
            QStringLiteral("14|9|2026-03-17|16:00:00|Final Trabajo|-|5001|20|CORTE|50|-|3|0|SI"),
            QStringLiteral("15|7|2026-03-17|17:00:00|Salida|-|-|-|-|-|-|-|1|"),
            QStringLiteral("16|7|2026-03-17|17:05:00|Incidencia|5|-|-|-|-|-|-|0|"),
            QStringLiteral("17|9|2026-03-17|19:00:00|Salida|-|-|-|-|-|-|-|4|"),
        }))
        << marcajes().join(u'\n').toStdString();

    EXPECT_EQ(
        partes(),
        QStringList({
            // #7-#8: 08:00-10:00 on schedule 1: the start is not after I1 (08:00) and the end
            // not after F1 (17:00): "hf - I1" = 2 h; the break 13:00-14:00 is not inside
            // 08:00-10:00. A unit: its rate 30; 2 x 30 = 60. No defective: null.
            QStringLiteral("7|2026-03-17|08:00:00|2026-03-17|10:00:00|5001|10|SOLD|OP10|2|30|60|"
                           "2|40|-|-|8"),
            // #9-#10, the stop: 10:05-10:25 inside the first interval, hf - hi = 20 min = 0.33 h.
            // No unit: SOLD's rate 20 + the operator's 12 = 32; 0.33 x 32 = 10.56.
            QStringLiteral("7|2026-03-17|10:05:00|2026-03-17|10:25:00|-|-|SOLD|-|0.33|32|10.56|"
                           "-|-|-|5|10"),
            // #11-#13: 10:30-15:00 inside the first interval, 4.5 h, less the break 13:00-14:00
            // that lies wholly inside: 3.5 h; 3.5 x 30 = 105.
            QStringLiteral("7|2026-03-17|10:30:00|2026-03-17|15:00:00|5001|10|SOLD|OP10|3.5|30|"
                           "105|3|58|2|-|13"),
            // #14, the direct report: start and end are its own mark; "Tiempo=1,5" gives 1.5 h;
            // the unit's rate 25: 37.5.
            QStringLiteral("7|2026-03-17|15:30:00|2026-03-17|15:30:00|5001|20|CORTE|OP20|1.5|25|"
                           "37.5|2|10|-|-|14"),
            // #2-#3, the night: on the 16th 22:05 to midnight lies after I1 (22:00): hf - hi =
            // 1 h 55 min, and the break (02:00-02:30, before the entry) is not in it; on the
            // 17th 00:00 to 05:30 lies before F1 (06:00): 5 h 30 min, less the break that lies
            // inside: 5 h. 6 h 55 min = 6.9167 h, 6.92; 6.92 x 25 = 173.
            QStringLiteral("8|2026-03-16|22:05:00|2026-03-17|05:30:00|5001|20|CORTE|OP20|6.92|25|"
                           "173|2|30|1|-|3"),
            // #12-#14, the split shift: 12:00-16:00 starts in the first interval and ends in the
            // second: (F1 - hi) + (hf - I2) = 1 h + 1 h = 2 h, not the 4 h elapsed; 2 x 25 = 50.
            // Its key holds the end mark's number 14, which the direct report's row also holds:
            // they are different reports of different operators.
            QStringLiteral("9|2026-03-17|12:00:00|2026-03-17|16:00:00|5001|20|CORTE|OP20|2|25|50|"
                           "3|50|-|-|14"),
        }))
        << partes().join(u'\n').toStdString();
    comprobarTraspasos("jornada");

    const QString piezas = QStringLiteral("Introduzca la cantidad de Piezas Buenas:");
    EXPECT_EQ(propuestas(piezas), QStringList({"0", "100", "60", "68", "58"}));
    EXPECT_EQ(propuestas(QStringLiteral("Introduzca el Tiempo invertido:")), QStringList({"0"}));
    EXPECT_EQ(
        avisosYPreguntas(),
        QStringList({
            QStringLiteral("P:¿Desea finalizar la OT/Unidad: 5001/20 en la que estaba trabajando?"),
            QStringLiteral("A:¡La cantidad de piezas indicada supera a la Cantidad Pendiente!"),
            QStringLiteral("P:¿Queda la operación terminada?"),
            QStringLiteral("A:¡La Orden de Trabajo 5002 está cerrada!"),
            QStringLiteral("P:¡No existe la Orden/Unidad 5001/C9! ¿Desea continuar?"),
            QStringLiteral("A:¡El operario no está definido!"),
            QStringLiteral("P:¿Desea finalizar la OT/Unidad: 5001/10 en la que estaba trabajando?"),
            QStringLiteral("P:¿Queda la operación terminada?"),
            QStringLiteral("P:¿Desea finalizar la OT/Unidad: 5001/10 en la que estaba trabajando?"),
            QStringLiteral("P:¿Queda la operación terminada?"),
            QStringLiteral("P:¿Queda la operación terminada?"),
            QStringLiteral("P:¿Desea finalizar la OT/Unidad: 5001/20 en la que estaba trabajando?"),
            QStringLiteral("P:¿Queda la operación terminada?"),
        }))
        << avisosYPreguntas().join(u'\n').toStdString();
}

// What an operator should not type, at every prompt of the actions, with the transfer on: each
// case starts from operator 7 working on 5001/10 since 08:00 (mark 1) and operator 8 with nothing
// pending, at 09:00. A refused answer gives its warning (or ends the action silently) and leaves
// no mark and no report of its own; what an earlier step of the same action rightly wrote (a
// pending work the operator agreed to finish) stays, with its report and both flags.
TEST_P(JornadaTerminalDb, RespuestasNoValidasNoDejanNadaAMedias)
{
    const QString piezas =
        QStringLiteral("¡El valor de Piezas Buenas es incorrecto! Repita por favor.");
    const QString defectuosas =
        QStringLiteral("¡El valor de Piezas Defectuosas es incorrecto! Repita por favor.");
    const QString tiempo =
        QStringLiteral("¡El valor de Tiempo Invertido es incorrecto! Repita por favor.");
    const QString incidencia = QStringLiteral("¡La incidencia no está definida!");
    const QString centro = QStringLiteral("¡El Centro de Proceso no está definido!");
    const auto orden = [](const char *Orden) {
        return QStringLiteral("¡No existe la Orden de Trabajo ") + QString::fromUtf8(Orden) + u'!';
    };
    const Contestacion cancelar = std::nullopt;
    const QString s7 = QStringLiteral("7");
    const QString s8 = QStringLiteral("8");
    const QString o20 = QStringLiteral("5001/20");
    const struct
    {
        const char *tecla;
        QList<Contestacion> valores;
        QList<bool> preguntas;
        QStringList avisos;
        QStringList nuevas = {}; // the kinds of the marks the action writes, in order
        bool conformidadRechazada = false;
    } casos[] = {
        // The order/unit code of a start (a cancel is an empty answer: it offers a multi-order
        // start, refused), of a direct report and of a finish not taken from the work in hand.
        {"F6", {s8, cancelar}, {false}, {}},
        {"SF6", {s8, QStringLiteral("abc")}, {}, {orden("abc")}},
        {"SF6", {s8, QStringLiteral("-1/10")}, {}, {orden("")}},
        {"SF6", {s8, QStringLiteral("99999999999/10")}, {}, {orden("99999999999")}},
        {"SF6", {s8, QString()}, {false}, {}},
        {"F7", {s7, QStringLiteral("abc")}, {false}, {orden("abc")}},
        {"F7", {s7, QStringLiteral("5001/99")}, {false, false}, {}},
        {"F7", {s7, cancelar}, {false, false}, {}},
        // The centre of a stop.
        {"F8", {s8, QStringLiteral("5"), QStringLiteral("-1")}, {}, {centro}},
        {"F8",
         {s8, QStringLiteral("5"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")},
         {},
         {centro}},
        {"F8", {s8, QStringLiteral("5"), QStringLiteral("%")}, {}, {centro}},
        // The incidence of an incidence mark and of a stop; a refused description.
        {"F3", {s8, QStringLiteral("abc")}, {}, {incidencia}},
        {"F3", {s8, QStringLiteral("-5")}, {}, {incidencia}},
        {"F3", {s8, QStringLiteral("99999999999")}, {}, {incidencia}},
        {"F3", {s8, QString()}, {}, {}},
        {"F3", {s8, cancelar}, {}, {}},
        {"F3", {s8, QStringLiteral("5")}, {}, {}, {}, true},
        {"F8", {s8, cancelar}, {}, {}},
        // The good pieces of a finish and of a direct report.
        {"F7", {s7, QStringLiteral("1,5")}, {true}, {piezas}},
        {"F7", {s7, QStringLiteral("1.000")}, {true}, {piezas}},
        {"F7", {s7, QStringLiteral("$-1")}, {true}, {piezas}},
        {"SF6", {s8, o20, QStringLiteral("abc")}, {}, {piezas}},
        {"SF6", {s8, o20, QStringLiteral("-1")}, {}, {piezas}},
        {"SF6", {s8, o20, QStringLiteral("99999999999")}, {}, {piezas}},
        {"SF6", {s8, o20, QString()}, {}, {}},
        {"SF6", {s8, o20, cancelar}, {}, {}},
        // The defective pieces (an empty answer is none there, so a refused count is not
        // asked again: the action ends).
        {"F7", {s7, QStringLiteral("1"), QStringLiteral("99999999999")}, {true}, {defectuosas}},
        {"F7", {s7, QStringLiteral("1"), QStringLiteral("0,5")}, {true}, {defectuosas}},
        {"F7", {s7, QStringLiteral("1"), QStringLiteral("$-1")}, {true}, {defectuosas}},
        {"SF6", {s8, o20, QStringLiteral("0"), QStringLiteral("x")}, {}, {defectuosas}},
        // The time of a direct report; a point typed for the decimal comma is read as the comma
        // (the report is then written: see the end of this test).
        {"SF6", {s8, o20, QStringLiteral("0"), QString(), QString()}, {}, {}},
        {"SF6", {s8, o20, QStringLiteral("0"), QString(), QStringLiteral("inf")}, {}, {tiempo}},
        {"SF6", {s8, o20, QStringLiteral("0"), QString(), QStringLiteral("nan")}, {}, {tiempo}},
        {"SF6", {s8, o20, QStringLiteral("0"), QString(), QStringLiteral("100000")}, {}, {tiempo}},
        // A new stop or start while working: the pending work is refused, or its finish is
        // refused at its pieces (nothing written), or it is finished and then the new stop or
        // start is refused (the finish stays, transferred).
        {"F8", {s7}, {false}, {}},
        {"F8", {s7, QStringLiteral("abc")}, {true}, {piezas}},
        {"F8",
         {s7, QStringLiteral("40"), QString(), QStringLiteral("abc")},
         {true, false},
         {incidencia},
         {QStringLiteral("Final Trabajo")}},
        {"F6",
         {s7, QStringLiteral("40"), QString(), cancelar},
         {true, false, false},
         {},
         {QStringLiteral("Final Trabajo")}},
        // An exit whose open work is to be finished but is refused at its pieces: the exit is
        // written, the work stays open and untransferred.
        {"F2", {s7, QStringLiteral("abc")}, {true}, {piezas}, {QStringLiteral("Salida")}},
        // A finish whose summary the operator does not accept.
        {"F7", {s7, QStringLiteral("40"), QString()}, {true, false}, {}, {}, true},
    };

    const QString inicio = QStringLiteral(
        "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, NumeroOrden, "
        "UnidadInterna, CodigoProceso) VALUES (1, 7, ?, ?, 'Inicio Trabajo', 5001, '10', "
        "'SOLD')");
    for (const auto &caso : casos) {
        db->execute(QStringLiteral("DELETE FROM PARTEF"));
        db->execute(QStringLiteral("DELETE FROM MARCAJE"));
        db->execute(inicio, {QVariant::fromValue(DateTime::fromDate(kHoy)), hora(8)});
        presentador->clear();
        terminal->SolicitarConformidad = caso.conformidadRechazada;
        if (caso.conformidadRechazada)
            presentador->answerModal([](QDialog &) { return int(QDialog::Rejected); });
        // A refused value is asked again from an empty entry, and the operator gives up there;
        // not where an empty answer is itself an answer (no defective pieces, no centre).
        QList<Contestacion> valores = caso.valores;
        if (!caso.avisos.isEmpty() && !caso.avisos.contains(defectuosas) &&
            !caso.avisos.contains(centro))
            valores.append(cancelar);
        // An order given up on offers a multi-order start, refused.
        QList<bool> preguntas = caso.preguntas;
        if (!caso.avisos.isEmpty() &&
            caso.avisos.first().startsWith(QStringLiteral("¡No existe la Orden de Trabajo")))
            preguntas.append(false);
        ejecutar({kHoy, "09:00", caso.tecla, valores, preguntas});
        terminal->SolicitarConformidad = false;

        QString respuestas;
        for (const Contestacion &r : caso.valores)
            respuestas += u'[' + r.value_or(QStringLiteral("<cancelar>")) + u']';
        const std::string donde = caso.tecla + (" " + respuestas.toStdString());
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning), caso.avisos) << donde;
        const QStringList marcas = marcajes();
        QStringList nuevas;
        for (const QString &marca : marcas.mid(1))
            nuevas.append(marca.section(u'|', 4, 4));
        EXPECT_EQ(nuevas, caso.nuevas) << donde << "\n" << marcas.join(u'\n').toStdString();
        // The start is flagged only when a finish closed it with its report.
        const bool finalizado = caso.nuevas.contains(QStringLiteral("Final Trabajo"));
        EXPECT_EQ(marcas.value(0).section(u'|', 13, 13),
                  finalizado ? QStringLiteral("SI") : QString())
            << donde;
        EXPECT_EQ(partes().size(), finalizado ? 1 : 0) << donde;
        comprobarTraspasos(donde);
    }

    // A count the whole-number check reads as hexadecimal is written as the number it read, in
    // the mark and in its report.
    db->execute(QStringLiteral("DELETE FROM PARTEF"));
    db->execute(QStringLiteral("DELETE FROM MARCAJE"));
    db->execute(inicio, {QVariant::fromValue(DateTime::fromDate(kHoy)), hora(8)});
    presentador->clear();
    ejecutar(
        {kHoy, "09:00", "F7", {s7, QStringLiteral("$A"), QStringLiteral("$2")}, {true, false}});
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
    EXPECT_EQ(marcajes().value(1).section(u'|', 9, 10), QStringLiteral("10|2"));
    EXPECT_EQ(partes().value(0).section(u'|', 13, 14), QStringLiteral("10|2"));

    // A direct report's time typed with a point, as the keypad of a numeric pad gives it, is
    // read as the decimal comma: 1.5 is an hour and a half.
    db->execute(QStringLiteral("DELETE FROM PARTEF"));
    db->execute(QStringLiteral("DELETE FROM MARCAJE"));
    presentador->clear();
    ejecutar({kHoy,
              "09:30",
              "SF6",
              {s8, o20, QStringLiteral("0"), QString(), QStringLiteral("1.5")},
              {false}});
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning), QStringList());
    ASSERT_EQ(partes().size(), 1);
    EXPECT_EQ(partes().value(0).section(u'|', 9, 9), QStringLiteral("1.5"))
        << partes().value(0).toStdString();
}

// An exit closes what is left open, in the order it was started, each with its own report: the
// open work, then two stops of different codes (which another source of marks can leave open
// together), offered once each, each finish closing the stop it was offered for.
TEST_P(JornadaTerminalDb, SalidaCierraCadaParadaYTrabajoAbiertos)
{
    const QString marca = QStringLiteral(
        "INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
        "CodigoIncidencia, NumeroOrden, UnidadInterna, CodigoProceso) VALUES (?, 7, ?, ?, ?, ?, "
        "?, ?, ?)");
    const QVariant hoy = QVariant::fromValue(DateTime::fromDate(kHoy));
    const QVariant n;
    db->execute(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (6, 'Sin "
                               "material')"));
    db->execute(marca, {1, hoy, hora(8), QStringLiteral("Entrada"), n, n, n, n});
    db->execute(marca, {2, hoy, hora(8, 10), marcajes::kInicioTrabajo, n, 5001,
                        QStringLiteral("10"), QStringLiteral("SOLD")});
    db->execute(
        marca, {3, hoy, hora(9), QStringLiteral("Inicio Parada"), 5, n, n, QStringLiteral("SOLD")});
    db->execute(marca, {4, hoy, hora(9, 30), QStringLiteral("Inicio Parada"), 6, n, n,
                        QStringLiteral("CORTE")});
    // The work finished (12 good, no defective, not finished), then both stops.
    ejecutar({kHoy,
              "10:00",
              "F2",
              {QStringLiteral("7"), QStringLiteral("12"), QString()},
              {true, false, true, true}});
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({QStringLiteral("Tiene pendiente de finalizar el trabajo de la OT/Unidad "
                                          "5001/10. ¿Desea finalizarlo ahora?"),
                           QStringLiteral("¿Queda la operación terminada?"),
                           QStringLiteral("¡Hay una Parada con el Código 5 iniciada!. ¿Desea "
                                          "darla por Finalizada?"),
                           QStringLiteral("¡Hay una Parada con el Código 6 iniciada!. ¿Desea "
                                          "darla por Finalizada?")}));
    const QStringList marcas = marcajes();
    ASSERT_EQ(marcas.size(), 8) << marcas.join(u'\n').toStdString();
    EXPECT_EQ(marcas.mid(4).replaceInStrings(
                  QRegularExpression(QStringLiteral("\\|[^|]*\\|[^|]*$")), QString()),
              QStringList({QStringLiteral("5|7|2026-03-17|10:00:00|Final Trabajo|-|5001|10|SOLD|12|"
                                          "-|2"),
                           QStringLiteral("6|7|2026-03-17|10:00:00|Final Parada|5|-|-|SOLD|-|-|-"),
                           QStringLiteral("7|7|2026-03-17|10:00:00|Final Parada|6|-|-|CORTE|-|-|-"),
                           QStringLiteral("8|7|2026-03-17|10:00:00|Salida|-|-|-|-|-|-|-")}))
        << marcas.join(u'\n').toStdString();
    // Stop 5: 09:00-10:00 = 1 h at SOLD's 20 + 12; stop 6: 09:30-10:00 = 0.5 h at CORTE's 18 +
    // 12; the work 08:10-10:00 = 1.83 h at the unit's 30 = 54.9.
    EXPECT_EQ(partes(),
              QStringList({
                  QStringLiteral("7|2026-03-17|08:10:00|2026-03-17|10:00:00|5001|10|SOLD|OP10|"
                                 "1.83|30|54.9|2|12|-|-|5"),
                  QStringLiteral("7|2026-03-17|09:00:00|2026-03-17|10:00:00|-|-|SOLD|-|1|32|32|-|"
                                 "-|-|5|6"),
                  QStringLiteral("7|2026-03-17|09:30:00|2026-03-17|10:00:00|-|-|CORTE|-|0.5|30|"
                                 "15|-|-|-|6|7"),
              }))
        << partes().join(u'\n').toStdString();
    comprobarTraspasos("salida");
}
