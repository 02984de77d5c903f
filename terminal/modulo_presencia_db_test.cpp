#include "modulo_presencia.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <memory>

namespace {

using plat::DateTime;

DateTime hora(int h, int m = 0)
{
    return DateTime::encodeTime(h, m, 0);
}

// The day the cases run on, and the days around it.
DateTime dia(int desplazamiento = 0)
{
    return DateTime::encodeDate(2025, 3, 10).addDays(desplazamiento);
}

struct FilaHorario
{
    int numero;
    const char *tipoHorario;
    const char *tipoTurno;
    DateTime i1, f1, i2, f2, inicioParada, finalParada;
    double horas;
    const char *agrupacion;
};

// The schedules of the cases. Calendar n follows schedule n on every day around dia().
const FilaHorario kHorarios[] = {
    {1, "Fijo", "Diurno", hora(8), hora(13), hora(15), hora(18), {}, {}, 8, ""},
    {2, "Fijo", "Diurno", hora(8), hora(17), {}, {}, hora(13), hora(14), 8, ""},
    {3, "Fijo", "Nocturno", hora(22), hora(6), {}, {}, {}, {}, 8, ""},
    {4, "Fijo", "Nocturno", hora(22), hora(6), {}, {}, hora(2), hora(2, 30), 7.5, ""},
    {6, "Fijo", "Diurno", hora(6), hora(14), {}, {}, {}, {}, 8, ""},
    {7, "Fijo", "Diurno", hora(14), hora(22), {}, {}, {}, {}, 8, ""},
    {8, "Automatico", "Diurno", {}, {}, {}, {}, {}, {}, 8, "6,7"},
    {9, "Automatico", "Diurno", {}, {}, {}, {}, {}, {}, 13, "10"},
    {10, "Fijo", "Diurno", hora(6), hora(19), {}, {}, {}, {}, 13, ""},
    {11, "Automatico", "Diurno", {}, {}, {}, {}, {}, {}, 8, "2,3"},
    {12, "Automatico", "Diurno", {}, {}, {}, {}, {}, {}, 8, "7,6"},
    {13, "Automatico", "Diurno", {}, {}, {}, {}, {}, {}, 8, "6,X"},
    {14, "Variable", "Diurno", {}, {}, {}, {}, {}, {}, 8, "X"},
};

} // namespace

// The attendance data module on each engine, on the model database as the company's: the
// general data module, then the attendance module, with the schedules above.
class PresenciaDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    }

    void TearDown() override
    {
        presencia.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Creates the module, and the tables of the cases through the framework (from the
    // structure files), with the schedules, calendars and parameters given.
    void crearModulo(const QString &ajuste = QStringLiteral("SI"),
                     const QString &imputarNocturnas = QStringLiteral("NO"))
    {
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        for (const char *tabla : {"HORARIO", "CALENDAR", "CALENOPE", "OPERARIO"}) {
            ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") +
                                                                  QLatin1String(tabla),
                                                              QStringLiteral("Database"))
                            .Correcto);
        }
        for (const FilaHorario &h : kHorarios) {
            db->execute(
                QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, HoraInicio1, "
                               "HoraFinal1, HoraInicio2, HoraFinal2, HoraInicioParada, "
                               "HoraFinalParada, NumeroHoras, Agrupacion) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {h.numero, QString::fromLatin1(h.tipoHorario), QString::fromLatin1(h.tipoTurno),
                 QVariant::fromValue(h.i1), QVariant::fromValue(h.f1), QVariant::fromValue(h.i2),
                 QVariant::fromValue(h.f2), QVariant::fromValue(h.inicioParada),
                 QVariant::fromValue(h.finalParada), h.horas, QString::fromLatin1(h.agrupacion)});
            for (int d = -1; d <= 3; ++d) {
                db->execute(QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) "
                                           "VALUES (?, ?, ?)"),
                            {h.numero, QVariant::fromValue(dia(d)), h.numero});
            }
        }
        parametros(ajuste, imputarNocturnas);
    }

    void parametros(const QString &ajuste, const QString &imputarNocturnas)
    {
        ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM PARAPRES"),
                                                          QStringLiteral("Database"))
                        .Correcto);
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, AjusteTiempoAHorario, "
                                   "ImputarNocturnasDiaSalida) VALUES (1, ?, ?)"),
                    {ajuste, imputarNocturnas});
        presencia->Parametros->Close();
        ASSERT_TRUE(presencia->ParametrosOK());
    }

    void operario(int codigo, QVariant calendario)
    {
        db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario) "
                                   "VALUES (?, 'Operario', ?)"),
                    {codigo, calendario});
    }

    // Creates (or drops) PARAPRES as a view whose rows cannot be read, through the engine's own
    // interface: the SQL layer writes no views.
    void vistaIlegible(bool crear)
    {
        if (crear) {
            runNative("CREATE VIEW PARAPRES AS SELECT funcion_inexistente(1) AS IdRegistro",
                      "CREATE VIEW $S.parapres AS SELECT CAST(1/0 AS smallint) AS idregistro");
        } else {
            runNative("DROP VIEW PARAPRES", "DROP VIEW $S.parapres");
        }
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
};
INSTANTIATE_FOR_ENGINES(PresenciaDb);

// --- The module and its parameters
// ----------------------------------------------------------------

TEST_P(PresenciaDb, CreacionDejaLosParametrosAbiertosEnSuFila)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo(QStringLiteral("NO")));
    EXPECT_EQ(&MDPresencia(), presencia.get());
    EXPECT_TRUE(presencia->Parametros->Active());
    EXPECT_EQ(
        presencia->Parametros->FieldByName(QStringLiteral("AjusteTiempoAHorario"))->AsString(),
        QStringLiteral("NO"));
    EXPECT_EQ(presencia->Parametro(QStringLiteral("ajustetiempoahorario")).toString(),
              QStringLiteral("NO"));
    // The components the routines work through, by name as the module's design gives them.
    for (const char *nombre : {"Parametros", "Lectura", "Marcaje", "Horario", "Proceso", "Partef",
                               "UInterna", "Bono", "Diario", "Query", "QryMarcaje"}) {
        EXPECT_NE(presencia->FindComponent(QLatin1String(nombre)), nullptr) << nombre;
    }
    EXPECT_TRUE(presencia->OperarioPresente(999, dia(), hora(8)));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // A table that does not exist yet is created by the opening, and read as an empty row.
    presencia.reset();
    db->execute(QStringLiteral("DROP TABLE PARAPRES"));
    presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
    EXPECT_TRUE(presencia->Parametros->Active());
    EXPECT_TRUE(presencia->Parametro(QStringLiteral("AjusteTiempoAHorario")).isNull());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(PresenciaDb, ParametrosIlegiblesTerminanLaAccionNoElPrograma)
{
    // A PARAPRES that exists but cannot be read (a view whose rows fail), made through the
    // engine itself: the framework's opening would call it fatal and end the program.
    ASSERT_NO_FATAL_FAILURE(vistaIlegible(true));
    ASSERT_NO_THROW(presencia =
                        std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion()));
    EXPECT_FALSE(fGENEINIC().TerminacionSolicitada());
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Error).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_TRUE(avisos.last().startsWith(
        QStringLiteral("¡No es posible leer los parámetros de presencia (tabla PARAPRES)!")))
        << avisos.join(u'\n').toStdString();

    // An action that needs them says so again and ends; the program goes on.
    presentador->clear();
    EXPECT_FALSE(presencia->ParametrosOK());
    EXPECT_THROW(presencia->Parametro(QStringLiteral("DiasHorizonte")), plat::SilentAbort);
    EXPECT_THROW(presencia->CalculaTiempoCalendario(1, dia(), hora(8), dia(), hora(9)),
                 plat::SilentAbort);
    EXPECT_GE(presentador->texts(plat::Presenter::Kind::Warning).size(), 3);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Error).isEmpty());
    EXPECT_FALSE(fGENEINIC().TerminacionSolicitada());

    // Once the table can be read, the next action finds its parameters.
    ASSERT_NO_FATAL_FAILURE(vistaIlegible(false));
    presentador->clear();
    EXPECT_TRUE(presencia->ParametrosOK());
    EXPECT_TRUE(presencia->Parametros->Active());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The row read serves the parameters for a bounded time: a change made at another station is
// seen once that time has passed, at once after ParametrosOK, and when the table was closed.
TEST_P(PresenciaDb, ParametrosLeidosSirvenUnTiempoAcotado)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo(QStringLiteral("NO")));
    plat::sql::Connection &empresa = empresaActual();
    const auto ajuste = [this] {
        return presencia->Parametro(QStringLiteral("AjusteTiempoAHorario")).toString();
    };
    const auto cambiar = [this](const char *Valor) {
        db->execute(QStringLiteral("UPDATE PARAPRES SET AjusteTiempoAHorario = ?"),
                    {QString::fromLatin1(Valor)});
    };
    presencia->VigenciaParametrosMs = 3600 * 1000;
    EXPECT_EQ(ajuste(), QStringLiteral("NO"));
    cambiar("SI");
    const quint64 antes = empresa.executedCount();
    EXPECT_EQ(ajuste(), QStringLiteral("NO"));
    EXPECT_TRUE(presencia->Parametro(QStringLiteral("ImputarNocturnasDiaSalida")).isValid());
    EXPECT_EQ(empresa.executedCount(), antes);

    // Once its time has passed the row is read again.
    presencia->VigenciaParametrosMs = 0;
    EXPECT_EQ(ajuste(), QStringLiteral("SI"));
    EXPECT_GT(empresa.executedCount(), antes);

    presencia->VigenciaParametrosMs = 3600 * 1000;
    cambiar("NO");
    ASSERT_TRUE(presencia->ParametrosOK());
    EXPECT_EQ(ajuste(), QStringLiteral("NO"));
    cambiar("SI");
    presencia->Parametros->Close();
    EXPECT_EQ(ajuste(), QStringLiteral("SI"));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// --- Scheduled time between two instants
// ------------------------------------------------------------

namespace {

struct CasoTiempo
{
    const char *regla;
    int calendario; // and schedule
    int diaInicio;
    DateTime inicio;
    int diaFinal;
    DateTime final_;
    double horas;
};

// Adjustment to the schedule on. Schedule 1: 08-13 and 15-18; 2: 08-17 with a break 13-14;
// 3: night 22-06; 4: night 22-06 with a break 02:00-02:30.
const CasoTiempo kCasosTiempo[] = {
    {"D1 both before the first interval: counted in full", 1, 0, hora(6), 0, hora(7, 30), 1.5},
    {"D2", 1, 0, hora(6), 0, hora(10), 2},
    {"D3 ends in the gap", 1, 0, hora(6), 0, hora(14), 5},
    {"D4", 1, 0, hora(6), 0, hora(16), 6},
    {"D5 covers both intervals", 1, 0, hora(6), 0, hora(20), 8},
    {"D6", 1, 0, hora(9), 0, hora(12), 3},
    {"D7", 1, 0, hora(9), 0, hora(14, 30), 4},
    {"D8", 1, 0, hora(9), 0, hora(17), 6},
    {"D9", 1, 0, hora(9), 0, hora(19), 7},
    {"D10 wholly in the gap: counted in full", 1, 0, hora(13, 30), 0, hora(14, 30), 1},
    {"D11", 1, 0, hora(14), 0, hora(16), 1},
    {"D12", 1, 0, hora(14), 0, hora(19), 3},
    {"D13", 1, 0, hora(15, 30), 0, hora(17), 1.5},
    {"D14", 1, 0, hora(16), 0, hora(19, 30), 2},
    {"D15 wholly after: counted in full", 1, 0, hora(18, 30), 0, hora(20), 1.5},
    {"D5 single interval, break inside", 2, 0, hora(7), 0, hora(18), 8},
    {"D6 break outside", 2, 0, hora(8), 0, hora(12), 4},
    {"D6 break inside", 2, 0, hora(12), 0, hora(15), 2},
    {"D9 single interval", 2, 0, hora(16), 0, hora(19), 1},
    {"D15 single interval", 2, 0, hora(18), 0, hora(19), 1},
    {"N2 then N9 across midnight", 3, 0, hora(21), 1, hora(7), 8},
    {"N1 wholly before the night: counted in full", 3, 0, hora(20), 0, hora(21), 1},
    {"N2", 3, 0, hora(20), 0, hora(23), 1},
    {"N5", 3, 0, hora(23), 0, hora(23, 30), 0.5},
    {"N8", 3, 0, hora(1), 0, hora(5), 4},
    {"N9", 3, 0, hora(5), 0, hora(7), 1},
    {"N1 in the day between nights", 3, 0, hora(7), 0, hora(9), 2},
    {"night with its break after midnight", 4, 0, hora(21), 1, hora(7), 7.5},
    {"a middle day counts its shift hours", 1, 0, hora(17), 2, hora(9), 10},
    {"equal instants", 1, 0, hora(9), 0, hora(9), 0},
    {"end before start on one day", 1, 0, hora(10), 0, hora(9), 0},
    {"end date before start date", 1, 1, hora(8), 0, hora(18), 0},
};

} // namespace

TEST_P(PresenciaDb, TiempoSegunHorarioPorReglas)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo());
    // The operator of each calendar follows it: his time is the calendar's.
    for (int calendario : {1, 2, 3, 4})
        operario(calendario, calendario);
    for (const CasoTiempo &caso : kCasosTiempo) {
        SCOPED_TRACE(caso.regla);
        EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(caso.calendario, dia(caso.diaInicio),
                                                            caso.inicio, dia(caso.diaFinal),
                                                            caso.final_),
                         caso.horas);
        EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunCalendario(caso.calendario,
                                                                 dia(caso.diaInicio), caso.inicio,
                                                                 dia(caso.diaFinal), caso.final_),
                         caso.horas);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(PresenciaDb, TiempoSinAjusteYSinHorario)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo(QStringLiteral("NO")));
    operario(50, QVariant()); // no calendar at all
    // Without adjustment, the elapsed time less the break inside it.
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(1, dia(), hora(6), dia(), hora(14)), 8);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(2, dia(), hora(6), dia(), hora(14)), 7);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(2, dia(), hora(14), dia(), hora(16)), 2);
    // No schedule: the elapsed time, across midnight too.
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunCalendario(50, dia(), hora(22), dia(1), hora(2)),
                     4);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(99, dia(), hora(6), dia(), hora(9, 15)),
                     3.25);
    // An automatic schedule whose only candidate overlaps 12 hours or more gives no schedule,
    // and so the elapsed time.
    ASSERT_NO_FATAL_FAILURE(parametros(QStringLiteral("SI"), QStringLiteral("NO")));
    EXPECT_EQ(presencia->CalculaNumeroHorarioCalendario(9, dia(), hora(6), hora(19)), 0);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(9, dia(), hora(6), dia(), hora(19)), 13);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// --- The schedule of a day -----------------------------------------------------------------------

TEST_P(PresenciaDb, HorarioAutomaticoPorSolape)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo());
    struct Caso
    {
        const char *que;
        int calendario;
        DateTime primero, ultimo;
        int horario;
    } const casos[] = {
        {"morning marks pick the morning shift", 8, hora(6), hora(14), 6},
        {"afternoon marks pick the afternoon shift", 8, hora(14, 30), hora(21), 7},
        {"a tie keeps the first listed", 8, hora(10), hora(18), 6},
        {"a tie keeps the first listed, other order", 12, hora(10), hora(18), 7},
        {"no marks: the first of the group", 8, {}, {}, 6},
        {"night marks pick the night shift", 11, hora(21, 30), hora(6, 15), 3},
        {"a candidate of 12 hours or more is never chosen", 9, hora(6), hora(19), 0},
        {"a fixed schedule is itself", 1, hora(7), hora(19), 1},
        {"no marks on a fixed schedule without group", 1, {}, {}, 1},
        {"no marks and a group that is not a number", 14, {}, {}, 14},
        {"a variable schedule is itself", 14, hora(8), hora(9), 14},
        {"no calendar row", 99, hora(8), hora(9), 0},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.que);
        EXPECT_EQ(presencia->CalculaNumeroHorarioCalendario(caso.calendario, dia(), caso.primero,
                                                            caso.ultimo),
                  caso.horario);
    }
    // An element of the group that is not a number reaches the caller, once the ones before it
    // have been weighed.
    EXPECT_THROW(presencia->CalculaNumeroHorarioCalendario(13, dia(), hora(6), hora(14)),
                 plat::ConversionError);
}

TEST_P(PresenciaDb, HorarioDelOperario)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo());
    operario(20, 1);
    operario(21, 8);
    // Operator 20 has his own schedule (2) on the day after dia().
    db->execute(QStringLiteral(
                    "INSERT INTO CALENOPE (CodigoOperario, Fecha, NumeroHorario) VALUES (?, ?, ?)"),
                {20, QVariant::fromValue(dia(1)), 2});

    EXPECT_EQ(presencia->CalculaNumeroHorario(20, dia(), hora(8), hora(18)), 1);
    EXPECT_EQ(presencia->CalculaNumeroHorario(20, dia(1), hora(8), hora(18)), 2);
    EXPECT_EQ(presencia->CalculaNumeroHorario(21, dia(), hora(14, 30), hora(21)), 7);
    EXPECT_EQ(presencia->CalculaNumeroHorario(777, dia(), hora(8), hora(18)), 0);
    // Marks across midnight stay on their first day unless the night belongs to the exit's.
    EXPECT_EQ(presencia->CalculaNumeroHorario(20, dia(), hora(22), hora(6)), 1);
    ASSERT_NO_FATAL_FAILURE(parametros(QStringLiteral("SI"), QStringLiteral("SI")));
    EXPECT_EQ(presencia->CalculaNumeroHorario(20, dia(), hora(22), hora(6)), 2);
    EXPECT_EQ(presencia->CalculaNumeroHorario(20, dia(), hora(8), hora(18)), 1);

    // Shift hours: his own schedule's for the day, else his calendar's; none for a stranger.
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurno(20, dia()), 8);
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurno(20, dia(1)), 8);
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurnoCalendario(4, dia()), 7.5);
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurnoCalendario(10, dia()), 13);
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurno(777, dia()), 0);
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurnoCalendario(99, dia()), 0);
    db->execute(QStringLiteral("UPDATE CALENOPE SET NumeroHorario = 4"));
    EXPECT_DOUBLE_EQ(presencia->HorasPorTurno(20, dia(1)), 7.5);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The operator's own day and his calendar's day are read together: every way one of them can be
// missing or empty gives the schedule, and the scheduled time, that each gives when read alone.
TEST_P(PresenciaDb, HorarioDelOperarioSinCalendarioNiDia)
{
    ASSERT_NO_FATAL_FAILURE(crearModulo());
    operario(30, 1);
    operario(31, QVariant()); // no calendar
    operario(32, 1);
    operario(33, 1);
    operario(34, 98); // a calendar with a holiday
    operario(35, 8);  // an automatic calendar
    operario(36, 97); // a calendar without any day
    const auto propio = [this](int Operario, int Dia, QVariant Numero) {
        db->execute(QStringLiteral("INSERT INTO CALENOPE (CodigoOperario, Fecha, NumeroHorario) "
                                   "VALUES (?, ?, ?)"),
                    {Operario, QVariant::fromValue(dia(Dia)), Numero});
    };
    propio(31, 0, 2);
    propio(32, 0, 0);  // his own day at 0
    propio(33, 0, 55); // a schedule HORARIO lacks
    propio(35, 1, 1);
    const auto calendario = [this](int Codigo, int Dia, QVariant Numero) {
        db->execute(
            QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) VALUES (?, ?, ?)"),
            {Codigo, QVariant::fromValue(dia(Dia)), Numero});
    };
    calendario(98, 0, 0); // a holiday
    calendario(98, 1, QVariant(QMetaType::fromType<int>()));
    calendario(98, 2, 2);

    struct Caso
    {
        const char *que;
        int operario;
        int dia;
        DateTime primero, ultimo;
        int horario;
        double horas; // scheduled time from the first to the last mark of the day
    } const casos[] = {
        {"his calendar's schedule", 30, 0, hora(7), hora(18), 1, 8},
        {"no calendar, a day of his own", 31, 0, hora(7), hora(18), 2, 8},
        {"no calendar and no day of his own", 31, 1, hora(7), hora(18), 0, 11},
        {"his own day at 0 gives way to the calendar", 32, 0, hora(7), hora(18), 1, 8},
        {"his own schedule missing from HORARIO", 33, 0, hora(7), hora(18), 55, 11},
        {"a holiday of the calendar", 34, 0, hora(7), hora(18), 0, 11},
        {"a calendar day without a number", 34, 1, hora(7), hora(18), 0, 11},
        {"the calendar's next day", 34, 2, hora(7), hora(18), 2, 8},
        {"the calendar lacks the day", 30, 10, hora(7), hora(18), 0, 11},
        {"a calendar without days", 36, 0, hora(7), hora(18), 0, 11},
        {"an automatic calendar picks by the marks", 35, 0, hora(14, 30), hora(21), 7, 6.5},
        {"his own fixed day before the automatic calendar", 35, 1, hora(14, 30), hora(21), 1, 3},
        {"an operator that does not exist", 777, 0, hora(7), hora(18), 0, 11},
    };
    const auto comprobar = [&](const Caso &caso, double horas) {
        SCOPED_TRACE(caso.que);
        EXPECT_EQ(presencia->CalculaNumeroHorario(caso.operario, dia(caso.dia), caso.primero,
                                                  caso.ultimo),
                  caso.horario);
        EXPECT_DOUBLE_EQ(presencia->CalculaTiempoSegunCalendario(caso.operario, dia(caso.dia),
                                                                 caso.primero, dia(caso.dia),
                                                                 caso.ultimo),
                         horas);
    };
    for (const Caso &caso : casos)
        comprobar(caso, caso.horas);
    // No marks: the first schedule of an automatic one's group.
    EXPECT_EQ(presencia->CalculaNumeroHorario(35, dia(), {}, {}), 6);
    EXPECT_EQ(presencia->CalculaNumeroHorario(34, dia(), {}, {}), 0);

    // A schedule numbered 0 is the one of the days without a number (and of the operators
    // that do not exist): 09:00 to 10:00.
    db->execute(QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, HoraInicio1, "
                               "HoraFinal1, NumeroHoras) VALUES (0, 'Fijo', 'Diurno', ?, ?, 1)"),
                {QVariant::fromValue(hora(9)), QVariant::fromValue(hora(10))});
    for (const Caso &caso : casos)
        comprobar(caso, caso.horario == 0 ? 1 : caso.horas);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(97, dia(), hora(7), dia(), hora(18)), 1);
    EXPECT_DOUBLE_EQ(presencia->CalculaTiempoCalendario(98, dia(), hora(7), dia(), hora(18)), 1);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// --- The break inside a presence
// --------------------------------------------------------------------

TEST(TiempoParada, PorTurno)
{
    struct Caso
    {
        const char *que;
        DateTime inicioParada, finalParada;
        const char *turno;
        DateTime entrada, salida;
        double horas;
    } const casos[] = {
        {"day, break inside", hora(13), hora(14), "Diurno", hora(8), hora(17), 1},
        {"day, break past the exit", hora(16, 30), hora(17, 30), "Diurno", hora(8), hora(17), 0},
        {"no break", {}, {}, "Diurno", hora(8), hora(17), 0},
        {"day, break at the very edges", hora(8), hora(17), "Diurno", hora(8), hora(17), 9},
        {"night, break after midnight", hora(2), hora(2, 30), "Nocturno", hora(22), hora(6), 0.5},
        {"night, break before midnight", hora(23), hora(23, 30), "Nocturno", hora(22), hora(6),
         0.5},
        {"night, break after the exit", hora(7), hora(7, 30), "Nocturno", hora(22), hora(6), 0},
        {"night, break at the entry is not after it", hora(22), hora(22, 30), "Nocturno", hora(22),
         hora(6), 0},
        {"night, break across midnight", hora(23, 30), hora(0, 30), "Nocturno", hora(22), hora(6),
         1},
        {"night, break across midnight before the entry", hora(21, 30), hora(0, 30), "Nocturno",
         hora(22), hora(6), 0},
        {"night not across midnight is read as a day", hora(2), hora(3), "Nocturno", hora(1),
         hora(5), 1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.que);
        EXPECT_DOUBLE_EQ(TMDPresencia::TiempoParada(caso.inicioParada, caso.finalParada,
                                                    QString::fromLatin1(caso.turno), caso.entrada,
                                                    caso.salida),
                         caso.horas);
    }
}
