// An operator's day, the counters and the incidence statistics on each engine.
#include "modulo_presencia.h"

#include "common/evaluador_formulas.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/result.h"

#include <memory>
#include <vector>

namespace {

using plat::DateTime;

// A time of day with no date part: the value is a fraction of a day, so hm(12) is 0.5.
DateTime hm(int h, int m = 0)
{
    return DateTime::encodeTime(h, m, 0);
}

// The day the cases are built around, 10 March 2025, moved by a number of days that may be
// negative: -20 gives 18 February, still in the same year for the yearly maximum.
DateTime diaCaso(int desplazamiento = 0)
{
    return DateTime::encodeDate(2025, 3, 10).addDays(desplazamiento);
}

// A mark of a case: its kind, time, day (from diaCaso()) and incidence.
struct M
{
    // Stored as it stands in TipoMarcaje, so it must be spelled exactly as the module's mark kinds
    // are.
    const char *tipo;
    DateTime hora;
    int dia = 0;
    int incidencia = 0;
    // A value of 0 means not set, and marcas() then uses dia; any other value wins over dia.
    DateTime fecha = {}; // a date of its own instead of dia
};

} // namespace

// The attendance module on the model database, with schedules, calendars and operators:
// operator n follows calendar n, which follows schedule n around diaCaso().
class HorasPresenciaDb : public BasesDatosDbTest
{
protected:
    // Builds the modules first, then empties the tables, inserts the master rows and finally
    // writes the parameters, because parametros() works through the presencia object.
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp(), so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        // Emptied so that the figures depend only on the rows of the test. A failed deletion ends
        // SetUp(), and GoogleTest then does not run the test body.
        for (const char *tabla : {"HORARIO", "CALENDAR", "CALENOPE", "OPERARIO", "MARCAJE",
                                  "INCIDENC", "CONTADOR", "FRANJAHO", "LBLOQUE", "PARAPRES"}) {
            ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") +
                                                                  QLatin1String(tabla),
                                                              QStringLiteral("Database"))
                            .Correcto);
        }
        // One HORARIO row: two working intervals, a break and, for an automatic schedule, the list
        // of schedules it chooses among. Each shift adds up to the 8 hours written in NumeroHoras:
        // schedule 1 is 5 + 3, schedule 2 is 9 less a break of 1, schedule 3 runs from 22:00 to
        // 06:00. Schedule 8 has no times of its own and groups 6 and 7.
        struct H
        {
            int numero;
            const char *tipo, *turno;
            DateTime i1, f1, i2, f2, ip, fp;
            const char *agrupacion;
        } const horarios[] = {
            {1, "Fijo", "Diurno", hm(8), hm(13), hm(15), hm(18), {}, {}, ""},
            {2, "Fijo", "Diurno", hm(8), hm(17), {}, {}, hm(13), hm(14), ""},
            {3, "Fijo", "Nocturno", hm(22), hm(6), {}, {}, {}, {}, ""},
            {5, "Variable", "Diurno", hm(8), hm(16), {}, {}, {}, {}, ""},
            {6, "Fijo", "Diurno", hm(6), hm(14), {}, {}, {}, {}, ""},
            {7, "Fijo", "Diurno", hm(14), hm(22), {}, {}, {}, {}, ""},
            {8, "Automatico", "Diurno", {}, {}, {}, {}, {}, {}, "6,7"},
        };
        for (const H &h : horarios) {
            db->execute(
                QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, HoraInicio1, "
                               "HoraFinal1, HoraInicio2, HoraFinal2, HoraInicioParada, "
                               "HoraFinalParada, NumeroHoras, Agrupacion) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, 8, ?)"),
                {h.numero, QString::fromLatin1(h.tipo), QString::fromLatin1(h.turno),
                 QVariant::fromValue(h.i1), QVariant::fromValue(h.f1), QVariant::fromValue(h.i2),
                 QVariant::fromValue(h.f2), QVariant::fromValue(h.ip), QVariant::fromValue(h.fp),
                 QString::fromLatin1(h.agrupacion)});
            // The calendar covers 9 to 13 March only. A test that needs the shift hours of another
            // day has to add its own rows.
            for (int d = -1; d <= 3; ++d) {
                db->execute(QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) "
                                           "VALUES (?, ?, ?)"),
                            {h.numero, QVariant::fromValue(diaCaso(d)), h.numero});
            }
            db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario) "
                                       "VALUES (?, 'Operario', ?)"),
                        {h.numero, h.numero});
        }
        // Incidence 5 is imputable up to 3 hours a year, 6 is not imputable, and 850 serves the
        // case of a code with no element in the counter array.
        db->execute(QStringLiteral(
            "INSERT INTO INCIDENC (Codigo, Descripcion, Imputable, HorasMaximoAno) VALUES "
            "(5, 'Médico', 'SI', 3), (6, 'Gestiones', 'NO', 0), (850, 'Lejana', 'SI', 0)"));
        parametros();
    }

    // Runs even when SetUp() stopped early, and resetting an empty pointer does nothing. The
    // modules go in reverse order of creation, before the base's own teardown.
    void TearDown() override
    {
        presencia.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Replaces the single parameter row with the defaults and then applies extra, the text of an
    // SQL SET clause such as "MultiploHorasActividad = 0.25". Each call starts from the defaults
    // again, so changes do not add up between calls.
    void parametros(const QString &extra = QString())
    {
        db->execute(QStringLiteral("DELETE FROM PARAPRES"));
        // Hours are the unit: the tolerance of 0.1 is 6 minutes and a multiple of 0.5 is half an
        // hour. With ImputarNocturnasDiaSalida at 'NO', a night belongs to the day on which it
        // begins.
        db->execute(QStringLiteral(
            "INSERT INTO PARAPRES (IdRegistro, AjusteTiempoAHorario, ImputarNocturnasDiaSalida, "
            "ToleranciaHorarioEntrada, MultiploHorasExtra, MultiploHorasActividad, "
            "MultiploHorasIncidencia, CuantificacionHoras, ListaContadores) VALUES "
            "(1, 'SI', 'NO', 0.1, 0.5, 0, 0.5, 0, '1,2')"));
        if (!extra.isEmpty())
            db->execute(QStringLiteral("UPDATE PARAPRES SET ") + extra);
        // Closed once the row is rewritten, so that ParametrosOK() is not answered from a table
        // still open on the previous row.
        presencia->Parametros->Close();
        // A failed ASSERT in a helper returns only from the helper; the calling test goes on,
        // already marked as failed.
        ASSERT_TRUE(presencia->ParametrosOK());
    }

    // Inserts the marks in the order given, all with the same schedule number. The day's query
    // sorts by date, time and Numero, so for marks at the same minute the order of the list
    // decides: an exit at 10:00 listed before an incidence at 10:00 is also read before it.
    void marcas(int operario, int horario, const std::vector<M> &lista)
    {
        for (const M &m : lista) {
            db->execute(QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                                       "TipoMarcaje, CodigoIncidencia, NumeroHorario) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?)"),
                        {++numero, operario,
                         QVariant::fromValue(m.fecha.value() != 0 ? m.fecha : diaCaso(m.dia)),
                         QVariant::fromValue(m.hora), QString::fromLatin1(m.tipo), m.incidencia,
                         horario});
        }
    }

    // Computes one day with fixed arguments: tolerance 0.1, overtime multiple 0.5, no activity
    // multiple, incidence multiple 0.5. They equal the defaults of parametros(), but they are
    // passed directly, so changing those columns does not change them here. The incidence list is
    // handed back only when lista is given.
    TMDPresencia::HorasDia horasDia(int operario, DateTime fecha, QStringList *lista = nullptr)
    {
        TMDPresencia::HorasDia horas;
        QStringList incidencias;
        presencia->CalculaHorasOperario(operario, fecha, 0.1, 0.5, 0, 0.5, horas, incidencias);
        if (lista)
            *lista = incidencias;
        return horas;
    }

    // The statistics rows: "operator/incidence: before + since".
    QStringList estadisticas()
    {
        // Read through the connection of the statistics table itself, which need not be the one db
        // uses. The fixed order lets the tests compare whole lists and take the first row as
        // operator 1, incidence 5.
        const plat::sql::Result r = presencia->TemporalIncidencias->Connection()->execute(
            QStringLiteral("SELECT CodigoOperario, CodigoIncidencia, HorasAcumuladasAnt, "
                           "HorasAcumuladasPost FROM ") +
            DatosNombresTablas::NombreTablaOriginal(presencia->TemporalIncidencias->TableName()) +
            QStringLiteral(" ORDER BY CodigoOperario, CodigoIncidencia"));
        QStringList filas;
        for (int f = 0; f < r.rowCount(); ++f) {
            // arg() writes a double in its short general form, so 6.0 appears as 6 and a half hour
            // as 0.5, as the expected texts have them.
            filas.append(QStringLiteral("%1/%2: %3 + %4")
                             .arg(r.value(f, 0).toInt())
                             .arg(r.value(f, 1).toInt())
                             .arg(r.value(f, 2).toDouble())
                             .arg(r.value(f, 3).toDouble()));
        }
        return filas;
    }

    // Declared before presencia, so that member destruction also takes presencia first.
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    // The last mark number used. It grows across calls within a test, even after marks are
    // deleted, and starts again at 0 with each test's new fixture.
    int numero = 0;
};
INSTANTIATE_FOR_ENGINES(HorasPresenciaDb);

// One complete day for each kind of schedule, with the presence, activity and overtime expected
// from it.
TEST_P(HorasPresenciaDb, HorasDelDiaPorTipoDeHorario)
{
    struct Caso
    {
        const char *que;
        // The schedule is both the one written on the marks and the one expected back. For
        // operator 8 it is 7, although the calendar names the automatic schedule 8.
        int operario, horario;
        std::vector<M> marcas;
        // The three figures part on the variable day. From 08:05 to 16:00 is 7.9167 hours of
        // presence; the shift of 8 is within 7.9167 + 0.1, so the activity is raised to 8.
        // Overtime is taken before that raise: -0.0833 taken to a multiple of 0.5 gives -0.5.
        double presencia, actividad, extra;
        bool ausencia;
    } const casos[] = {
        {"split fixed day, late entry forgiven",
         1,
         1,
         {{"Entrada", hm(8)}, {"Salida", hm(13)}, {"Entrada", hm(15, 5)}, {"Salida", hm(18)}},
         8,
         8,
         0,
         false},
        {"a single interval with its break",
         2,
         2,
         {{"Entrada", hm(8)}, {"Salida", hm(17)}},
         8,
         8,
         0,
         false},
        {"a night across midnight",
         3,
         3,
         {{"Entrada", hm(22)}, {"Salida", hm(6), 1}},
         8,
         8,
         0,
         false},
        {"variable: short by less than the tolerance",
         5,
         5,
         {{"Entrada", hm(8, 5)}, {"Salida", hm(16)}},
         8 - 5 / 60.0,
         8,
         -0.5,
         false},
        {"automatic, the marks' schedule",
         8,
         7,
         {{"Entrada", hm(14)}, {"Salida", hm(22)}},
         8,
         8,
         0,
         false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.que);
        marcas(caso.operario, caso.horario, caso.marcas);
        const TMDPresencia::HorasDia h = horasDia(caso.operario, diaCaso());
        // Times are stored as fractions of a day, so hours such as 8 - 5/60 are compared with a
        // small margin instead of exactly.
        EXPECT_NEAR(h.HorasPresencia, caso.presencia, 1e-9);
        EXPECT_NEAR(h.HorasActividad, caso.actividad, 1e-9);
        EXPECT_NEAR(h.HorasExtra, caso.extra, 1e-9);
        EXPECT_DOUBLE_EQ(h.HorasTurno, 8);
        EXPECT_EQ(h.EsAusencia, caso.ausencia);
        EXPECT_EQ(h.NumeroHorario, caso.horario);
        EXPECT_EQ(h.EsNocturno, caso.horario == 3);
        EXPECT_EQ(presencia->CalcularDatosHorario(caso.operario, diaCaso()).NumeroHorario,
                  caso.horario);
        // The next case starts without marks; schedules, calendars and operators stay.
        db->execute(QStringLiteral("DELETE FROM MARCAJE"));
    }
}

TEST_P(HorasPresenciaDb, SalidasSinEntradaYDiasSinMarcas)
{
    // A second exit without a new entry pairs with nothing: 08-12 is counted once.
    marcas(1, 1, {{"Entrada", hm(8)}, {"Salida", hm(12)}, {"Salida", hm(14)}});
    TMDPresencia::HorasDia h = horasDia(1, diaCaso());
    EXPECT_DOUBLE_EQ(h.HorasPresencia, 4);
    EXPECT_DOUBLE_EQ(h.HorasExtra, -4);
    // An entry without its exit counts nothing.
    marcas(1, 1, {{"Entrada", hm(8), 1}, {"Salida", hm(13), 1}, {"Entrada", hm(15), 1}});
    // The pair from 08:00 to 13:00 gives the 5 hours; the entry at 15:00 stays open and adds none.
    EXPECT_DOUBLE_EQ(horasDia(1, diaCaso(1)).HorasPresencia, 5);
    // A day without marks is an absence, short by its whole shift.
    h = horasDia(1, diaCaso(2));
    EXPECT_TRUE(h.EsAusencia);
    // Without marks no schedule is found for the day, yet the shift hours are asked for by
    // operator and date, which is why the overtime below is 0 - 8 and not 0.
    EXPECT_EQ(h.NumeroHorario, 0);
    EXPECT_DOUBLE_EQ(h.HorasActividad, 0);
    EXPECT_DOUBLE_EQ(h.HorasExtra, -8);
    // None of these days is an error for the user, so no message may have been presented.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Computes the same three days twice and expects identical figures, then checks that a single day
// can be computed again without disturbing the others.
TEST_P(HorasPresenciaDb, CalcularDosVecesNoCambiaNada)
{
    // Each day: out for the doctor (incidence 5, at most 3 hours a year) from 10 to 12.
    const auto dia_ = [](int d) {
        // Presence is 2 + 1 + 3 = 6 hours, and the incidence lasts 2 hours, from its mark at 10:00
        // to the entry at 12:00.
        return std::vector<M>{{"Entrada", hm(8), d},        {"Salida", hm(10), d},
                              {"Incidencia", hm(10), d, 5}, {"Entrada", hm(12), d},
                              {"Salida", hm(13), d},        {"Entrada", hm(15), d},
                              {"Salida", hm(18), d}};
    };
    for (int d = 0; d <= 2; ++d)
        marcas(1, 1, dia_(d));
    // An hour used earlier in the year, and one of the year before, which does not count.
    marcas(1, 1,
           {{"Incidencia", hm(16), -20, 5},
            {"Entrada", hm(17), -20},
            {"Incidencia", hm(16), 0, 5, DateTime::encodeDate(2024, 12, 20)},
            {"Entrada", hm(17), 0, 0, DateTime::encodeDate(2024, 12, 20)}});

    presencia->InicializarCalculoEstadistico(1, 2, diaCaso(), 0.5);
    ASSERT_TRUE(presencia->CalculoEstadisticoInicializado());
    // A row exists for each operator of the range and each incidence, even with no hours. The 1 is
    // the hour of 18 February; the hour of December 2024 is left out.
    EXPECT_EQ(estadisticas(), (QStringList{"1/5: 1 + 0", "1/6: 0 + 0", "1/850: 0 + 0", "2/5: 0 + 0",
                                           "2/6: 0 + 0", "2/850: 0 + 0"}));

    // The room under the yearly maximum: 3 - 1 before, then what the earlier days used.
    const double imputadas[] = {2, 0, 0};
    // The second pass shows that stored hours are replaced: adding them again would give 12
    // instead of 6 in the statistics.
    for (int pasada = 0; pasada < 2; ++pasada) {
        SCOPED_TRACE(pasada);
        for (int d = 0; d <= 2; ++d) {
            QStringList lista;
            const TMDPresencia::HorasDia h = horasDia(1, diaCaso(d), &lista);
            // The list carries the incidence's full 2 hours every day, including the days on which
            // the maximum leaves nothing to impute.
            EXPECT_EQ(lista, QStringList{QStringLiteral("5;2;Ausencia")});
            EXPECT_DOUBLE_EQ(h.HorasPresencia, 6);
            EXPECT_DOUBLE_EQ(h.HorasImputadas, imputadas[d]);
            EXPECT_DOUBLE_EQ(h.HorasActividad, 6 + imputadas[d]);
        }
        // The hours since the start are those of the incidence, 3 days of 2 hours, and not the 2
        // hours actually imputed.
        EXPECT_EQ(estadisticas(), (QStringList{"1/5: 1 + 6", "1/6: 0 + 0", "1/850: 0 + 0",
                                               "2/5: 0 + 0", "2/6: 0 + 0", "2/850: 0 + 0"}));
    }
    // A day computed again alone, and a day whose marks changed, replace their own hours.
    EXPECT_DOUBLE_EQ(horasDia(1, diaCaso(1)).HorasImputadas, 0);
    // Only the incidence mark of the third day goes; its entries and exits stay. Computing that
    // day again has to take its 2 hours out of the total, 6 - 2 = 4.
    db->execute(QStringLiteral("DELETE FROM MARCAJE WHERE TipoMarcaje = 'Incidencia' AND "
                               "Fecha = ?"),
                {QVariant::fromValue(diaCaso(2))});
    // Called for what it stores in the statistics; the returned figures are not needed.
    horasDia(1, diaCaso(2));
    EXPECT_EQ(estadisticas().first(), QStringLiteral("1/5: 1 + 4"));

    // Initialising again starts over; finishing drops the tables, twice without a word.
    presencia->InicializarCalculoEstadistico(1, 1, diaCaso(1), 0.5);
    // Starting one day later moves the 2 hours of 10 March to the part before, 1 + 2 = 3. The part
    // since the start is 0 because no day has been computed yet, and operator 2 is outside the new
    // range.
    EXPECT_EQ(estadisticas(), (QStringList{"1/5: 3 + 0", "1/6: 0 + 0", "1/850: 0 + 0"}));
    presencia->FinalizarCalculoEstadistico();
    presencia->FinalizarCalculoEstadistico();
    // The second call to finish finds nothing left to drop and must neither throw nor present a
    // message.
    EXPECT_FALSE(presencia->CalculoEstadisticoInicializado());
    // Without statistics nothing is imputed or kept.
    EXPECT_DOUBLE_EQ(horasDia(1, diaCaso()).HorasImputadas, 0);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Checks hours that cross midnight between two years, first asked for directly and then through
// the yearly statistics.
TEST_P(HorasPresenciaDb, IncidenciasAlCambiarDeAno)
{
    const DateTime nochevieja = DateTime::encodeDate(2024, 12, 31);
    const DateTime anoNuevo = DateTime::encodeDate(2025, 1, 1);
    // A night incidence from 23:00 on the year's last day, back at 03:00 on the next; a stop
    // across the same midnight; and a day incidence early in the new year.
    marcas(3, 3,
           {{"Entrada", hm(22), 0, 0, nochevieja},
            {"Incidencia", hm(23), 0, 5, nochevieja},
            {"Entrada", hm(3), 0, 0, anoNuevo},
            {"Inicio Parada", hm(23, 30), 0, 6, nochevieja},
            {"Final Parada", hm(1), 0, 6, anoNuevo},
            {"Salida", hm(6), 0, 0, anoNuevo}});
    // Half an hour of incidence 5 that lies wholly in the new year, the only part the statistics
    // below should find.
    marcas(3, 3,
           {{"Incidencia", hm(23), 0, 5, DateTime::encodeDate(2025, 1, 2)},
            {"Entrada", hm(23, 30), 0, 0, DateTime::encodeDate(2025, 1, 2)}});
    // From 23:00 to the return at 03:00 is 4 hours, with both dates inside the range.
    EXPECT_DOUBLE_EQ(presencia->CalculaHorasIncidencia(3, nochevieja, anoNuevo, 5, 0.5), 4);
    // The stop runs from 23:30 to 01:00, so its 1.5 hours are counted across midnight as well.
    EXPECT_DOUBLE_EQ(presencia->CalculaHorasIncidencia(3, nochevieja, anoNuevo, 6, 0.5), 1.5);
    // With the range ending on 31 December, the return at 03:00 falls outside it. The 7 hours
    // expected equal the stretch from 23:00 to the end of the shift at 06:00.
    EXPECT_DOUBLE_EQ(presencia->CalculaHorasIncidencia(3, nochevieja, nochevieja, 5, 0.5), 7);

    // The year's statistics start on 1 January: the night that began in December is not
    // the new year's.
    presencia->InicializarCalculoEstadistico(3, 3, DateTime::encodeDate(2025, 1, 5), 0.5);
    EXPECT_EQ(estadisticas(), (QStringList{"3/5: 0.5 + 0", "3/6: 0 + 0", "3/850: 0 + 0"}));
}

// The total between two instants must hold each night once, although its entry and exit lie on
// different days.
TEST_P(HorasPresenciaDb, TiempoSegunMarcajesCuentaLaNocheUnaVez)
{
    marcas(
        3, 3,
        {{"Entrada", hm(22)}, {"Salida", hm(6), 1}, {"Entrada", hm(22), 1}, {"Salida", hm(6), 2}});
    // The first night's 8 hours are held until the entry at 22:00 on the second day, which adds
    // them to the total and opens the next night. The second night's 8 are added when the walk
    // ends, giving 16.
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunMarcajes(3, diaCaso(), hm(0), diaCaso(2), hm(12)),
                     16);
    // The entry at 22:00 on the last day is later than the window's end at 12:00 and is dropped,
    // which leaves one complete night.
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunMarcajes(3, diaCaso(), hm(0), diaCaso(1), hm(12)),
                     8);
    // The entry at 07:50 is moved to the shift's start at 08:00, so the whole day gives 5 + 3 = 8.
    // When the window opens at 10:00 that entry is dropped and one at 10:00 takes its place: 3 + 3
    // = 6.
    marcas(1, 1,
           {{"Entrada", hm(7, 50)}, {"Salida", hm(13)}, {"Entrada", hm(15)}, {"Salida", hm(18)}});
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunMarcajes(1, diaCaso(), hm(0), diaCaso(), hm(23)),
                     8);
    // Inside the window only: the first pair is cut at the window's start.
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunMarcajes(1, diaCaso(), hm(10), diaCaso(), hm(23)),
                     6);
}

// Covers calculated, conditional and band counters, the choice of counters to list, and the
// failures that must leave the array cleared.
TEST_P(HorasPresenciaDb, ContadoresDelDia)
{
    parametros(QStringLiteral("MultiploHorasActividad = 0.25"));
    // Rebuilds the three counter tables from nothing. The failure cases each spoil one row, so
    // this has to run again before the next case.
    const auto configurar = [this] {
        for (const char *tabla : {"CONTADOR", "FRANJAHO", "LBLOQUE"})
            db->execute(QStringLiteral("DELETE FROM ") + QLatin1String(tabla));
        // Counter 2 applies to schedules 1 and 3 only, and 8 to a schedule that no operator here
        // has. Counter 7 repeats C1 with a minimum of 1: C1 is exactly 1 on the day tested and
        // 0,00 is expected, so reaching the minimum is not enough.
        db->execute(
            QStringLiteral("INSERT INTO CONTADOR (Codigo, DescripcionAbreviada, Tipo, Formula, "
                           "HorariosAplicables, TiempoMinimo) VALUES "
                           "(1, 'Saldo', 'Calculado', 'C104-C100+1', '', 0), "
                           "(2, 'Doble', 'Calculado', 'C1*2', '1,3', 0), "
                           "(3, 'Completo', 'Condicional', 'C101>=8 Y C105>=0', '', 0), "
                           "(4, 'Mañana', 'Franja', '', '', 0), "
                           "(6, 'Noche', 'Franja', '', '', 0), "
                           "(7, 'Minimo', 'Calculado', 'C1', '', 1), "
                           "(8, 'Otro', 'Calculado', 'C1', '99', 0)"));
        db->execute(QStringLiteral(
            "INSERT INTO FRANJAHO (NumeroHorario, DesdeHora, HastaHora, NumeroBloque) VALUES "
            "(1, '08:00', '12:00', 1), (3, '22:00', '06:00', 2)"));
        // Links the bands to their counters: presence in the morning band goes to counter 4 and in
        // the night band to counter 6. Counter 5 has no CONTADOR row, so the full list shows no
        // line for it.
        db->execute(QStringLiteral("INSERT INTO LBLOQUE (CodigoBloque, ContadorPresencia, "
                                   "ContadorAusencia) VALUES (1, 4, 5), (2, 6, 5)"));
    };
    configurar();
    marcas(1, 1,
           {{"Entrada", hm(7, 55)}, {"Salida", hm(13)}, {"Entrada", hm(15)}, {"Salida", hm(18)}});
    // In an hour before the band opens at 22:00 and out an hour before it closes at 06:00, so the
    // band holds 7 of the 8 hours worked.
    marcas(3, 3, {{"Entrada", hm(21)}, {"Salida", hm(5), 1}});

    ArrayContadores c{};
    EXPECT_EQ(presencia->VerListaContadores(1, diaCaso(), QStringLiteral("todos"), c),
              QStringLiteral("Saldo: 1,00\r\nDoble: 2,00\r\nCompleto: 1,00\r\nMañana: 4,00\r\n"
                             "Noche: 0,00\r\nMinimo: 0,00\r\nOtro: 0,00\r\n"));
    // C100 and C104 are operands of counter 1's formula: 8 - 8 + 1 gives the 1,00 listed, and
    // counter 2 doubles it.
    EXPECT_DOUBLE_EQ(c[100], 8);
    EXPECT_DOUBLE_EQ(c[104], 8);
    // The default list, and a list of codes.
    EXPECT_EQ(presencia->VerListaContadores(1, diaCaso(), QString(), c),
              QStringLiteral("Saldo: 1,00\r\nDoble: 2,00\r\n"));
    EXPECT_EQ(presencia->VerListaContadores(1, diaCaso(), QStringLiteral("4"), c),
              QStringLiteral("Mañana: 4,00\r\n"));

    // A band across midnight: from 22:00 to the exit at 05:00 the next day.
    EXPECT_NEAR(
        presencia->HorasPresencia(QStringLiteral("22:00"), QStringLiteral("06:00"), 3, diaCaso()),
        7, 1e-6);
    EXPECT_NEAR(
        presencia->HorasPresencia(QStringLiteral("23:00"), QStringLiteral("02:00"), 3, diaCaso()),
        3, 1e-6);
    // The returned text is not checked here; the call fills the array that the next two lines
    // read.
    presencia->VerListaContadores(3, diaCaso(), QStringLiteral("6"), c);
    EXPECT_NEAR(c[6], 7, 1e-6);
    EXPECT_DOUBLE_EQ(c[2], 2 * c[1]); // schedule 3 is among the second counter's

    // A band whose limit is not a time, a formula that cannot be evaluated and a code beyond
    // the array: a clear message, and the array left cleared.
    struct Caso
    {
        // One failure: the statement that spoils a single row and a fragment that the error
        // message must contain.
        const char *que;
        const char *sentencia;
        const char *mensaje;
    } const casos[] = {
        {"division by zero", "UPDATE CONTADOR SET Formula = 'C1/C99' WHERE Codigo = 2",
         "Contador 2: Error en la fórmula: división por cero"},
        {"unknown operand", "UPDATE CONTADOR SET Formula = 'C1+Horas' WHERE Codigo = 2",
         "no es un número, un contador ni una incidencia"},
        {"unbalanced brackets", "UPDATE CONTADOR SET Formula = '(C1+2' WHERE Codigo = 2",
         "falta el paréntesis de cierre"},
        {"counter beyond the array", "UPDATE CONTADOR SET Codigo = 1000 WHERE Codigo = 8",
         "El contador 1000 no existe"},
        {"block counter beyond the array",
         "UPDATE LBLOQUE SET ContadorPresencia = 1200 WHERE CodigoBloque = 1",
         "El contador de presencia 1200 no existe"},
        {"band time", "UPDATE FRANJAHO SET HastaHora = '25:00' WHERE NumeroHorario = 1",
         "La hora «25:00» de una franja horaria no es válida."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.que);
        // Undoes the previous case's change, so that each message comes from its own statement
        // alone.
        configurar();
        db->execute(QString::fromUtf8(caso.sentencia));
        // Filled with a value other than 0, so that the zeros counted afterwards can only come
        // from the call.
        c.fill(9);
        try {
            presencia->VerListaContadores(1, diaCaso(), QStringLiteral("TODOS"), c);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "sin error";
        } catch (const plat::ConversionError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(caso.mensaje)))
                << error.message().toStdString();
        }
        // Every element must be 0, so no partial result may remain from counters worked out before
        // the one that failed.
        EXPECT_EQ(std::count(c.begin(), c.end(), 0.0), kNumeroContadores);
    }
    configurar();
    // A long formula is refused before anything is read.
    db->execute(QStringLiteral("UPDATE CONTADOR SET Formula = ? WHERE Codigo = 1"),
                {QStringLiteral("1+").repeated(5000) + u'1'});
    // The formula stored has 10,001 characters: "1+" 5,000 times and a final 1. It is well formed,
    // so its length is the reason for the refusal.
    EXPECT_THROW(presencia->VerListaContadores(1, diaCaso(), QStringLiteral("TODOS"), c),
                 plat::ConversionError);
}

// Checks that an incidence code too high for the array still reaches the totals by kind.
TEST_P(HorasPresenciaDb, IncidenciaFueraDelArray)
{
    // Incidence 850 has no element of its own; its hours still count among the imputable.
    marcas(1, 1,
           {{"Entrada", hm(8)},
            {"Incidencia", hm(10), 0, 850},
            {"Entrada", hm(12)},
            {"Salida", hm(13)}});
    ArrayContadores c{};
    // Codes 102 and 103 have no CONTADOR row, which leaves the description before the colon blank.
    // The 2 hours run from the incidence at 10:00 to the entry at 12:00.
    EXPECT_EQ(presencia->VerListaContadores(1, diaCaso(), QStringLiteral("102,103"), c),
              QStringLiteral(": 2,00\r\n: 0,00\r\n"));
    EXPECT_DOUBLE_EQ(c[102], 2);
    // Incidence 850 is marked imputable, so none of its hours may appear in this element.
    EXPECT_DOUBLE_EQ(c[103], 0);
}
