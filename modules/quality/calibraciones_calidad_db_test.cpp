// Calibrations on each engine: the last calibration of an equipment, the next date by calendar
// months, a locked date, the date asked for when there is no calibration, and the equipment due.
#include "calidad_db_test_support.h"

#include "base/regional.h"

#include <QStringList>

namespace calibraciones_calidad_db_test {

using Calibraciones = CalidadDbTest;

// The next calibration date of an equipment, as dd/mm/yyyy; empty for NULL.
QString proximaFecha(plat::sql::Connection &Conexion, const char *Equipo)
{
    // Reads the column straight from the table rather than through TMDCalidad, so the tests check
    // what was really written.
    const plat::sql::Result r = Conexion.execute(
        QStringLiteral("SELECT FechaProximaCalibracion FROM EQUIPO WHERE CodigoEquipo = ?"),
        {QLatin1String(Equipo)});
    // A missing equipment and a NULL date both give the empty string. A test that must tell them
    // apart has to count the rows itself, as the one for X1 does.
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return QString();
    return plat::regional::dateToStr(r.value(0, 0).value<plat::DateTime>());
}

TEST_P(Calibraciones, LaProximaCalibracionSumaMesesDeCalendario)
{
    // Adding months keeps the day where the target month has it and otherwise falls back to that
    // month's last day: 31/01 plus 1 month is 28/02 in 2026 but 29/02 in 2024, and 30/11/2025 plus
    // 3 months crosses the year to 28/02/2026. An interval of 0 gives the calibration date itself.
    const struct
    {
        const char *calibracion;
        int intervalo;
        const char *proxima;
    } casos[] = {
        {"2026-01-31", 1, "28/02/2026"}, {"2024-01-31", 1, "29/02/2024"},
        {"2026-03-31", 1, "30/04/2026"}, {"2026-01-15", 12, "15/01/2027"},
        {"2025-11-30", 3, "28/02/2026"}, {"2026-05-10", 0, "10/05/2026"},
    };
    int n = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.calibracion);
        // A code of its own for each case, E1 to E6, keeps the rows left by earlier cases out of
        // the result.
        const QString equipo = QStringLiteral("E%1").arg(++n);
        // An earlier calibration that is not the last.
        ejecutar({QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, "
                                 "FechaProxCalBloqueada) VALUES ('%1', %2, 'NO')")
                      .arg(equipo)
                      .arg(caso.intervalo),
                  QStringLiteral("INSERT INTO CALIBRAC (CodigoEquipo, Fecha) VALUES ('%1', "
                                 "'2020-06-30 00:00:00.000')")
                      .arg(equipo),
                  QStringLiteral("INSERT INTO CALIBRAC (CodigoEquipo, Fecha) VALUES ('%1', %2)")
                      .arg(equipo, sqlDia(caso.calibracion))});
        // Taking the first row found could give 30/06/2020 here; the later date must win. The
        // expected text uses MM because Qt date patterns write the month in capitals, while
        // dateToStr gives the same dd/mm/yyyy form.
        EXPECT_EQ(plat::regional::dateToStr(calidad->FechaUltimaCalibracion(equipo)),
                  QDate::fromString(QLatin1String(caso.calibracion), Qt::ISODate)
                      .toString(QStringLiteral("dd/MM/yyyy")));
        // The method reports nothing back, so its effect is read from EQUIPO afterwards.
        calidad->AjustaFechaProximaCalibracion(equipo);
        EXPECT_EQ(proximaFecha(empresaActual(), qPrintable(equipo)), QLatin1String(caso.proxima));
    }
    // An equipment without calibrations gives day 0, the value that stands for no date, and no
    // error.
    EXPECT_EQ(calidad->FechaUltimaCalibracion(QStringLiteral("NINGUNO")).value(), 0);
    // No case may have warned or asked for anything. Any text that did appear is printed with the
    // failure.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(Calibraciones, UnaFechaBloqueadaOUnEquipoDesconocidoNoCambian)
{
    // B1 is locked with 'SI'. Unlocked, its calibration of 31/01/2026 and interval of 1 would move
    // the date to 28/02/2026, so finding 01/12/2026 again proves that the lock was kept. X1 has a
    // calibration but no row in EQUIPO.
    ejecutar({QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, "
                             "FechaProxCalBloqueada, FechaProximaCalibracion) VALUES ('B1', 1, "
                             "'SI', '2026-12-01 00:00:00.000')"),
              QStringLiteral("INSERT INTO CALIBRAC (CodigoEquipo, Fecha) VALUES ('B1', "
                             "'2026-01-31 00:00:00.000')"),
              QStringLiteral("INSERT INTO CALIBRAC (CodigoEquipo, Fecha) VALUES ('X1', "
                             "'2026-01-31 00:00:00.000')")});
    calidad->AjustaFechaProximaCalibracion(QStringLiteral("B1"));
    calidad->AjustaFechaProximaCalibracion(QStringLiteral("X1"));
    EXPECT_EQ(proximaFecha(empresaActual(), "B1"), QLatin1String("01/12/2026"));
    // proximaFecha would give an empty string for X1 whether or not a row had been added, so only
    // the count shows that none was created.
    EXPECT_EQ(empresaActual()
                  .execute(QStringLiteral("SELECT COUNT(*) FROM EQUIPO WHERE CodigoEquipo = 'X1'"))
                  .value(0, 0)
                  .toInt(),
              0);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(Calibraciones, SinCalibracionSePideLaFechaHastaQueEsValidaOVacia)
{
    // Neither equipment has a row in CALIBRAC, which is what leads to the prompt. Both start with
    // a date, so a write that should not happen would show.
    ejecutar({QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, "
                             "FechaProximaCalibracion) VALUES ('N1', 6, "
                             "'2026-01-01 00:00:00.000')"),
              QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, "
                             "FechaProximaCalibracion) VALUES ('N2', 6, "
                             "'2026-01-01 00:00:00.000')")});
    const QString pregunta =
        QStringLiteral("Introduzca la Fecha de Próxima Calibración para el Equipo N1");
    const QString incorrecta = QStringLiteral(
        "¡La fecha de Fecha de Próxima Calibración es incorrecta! Repita por favor.");

    // A date that does not exist, then a valid one.
    presentador->answerPrompt(QStringLiteral("31/02/2026"));
    // Answers are used in the order they are queued: 31/02/2026 meets the first prompt and this
    // one the repeated prompt.
    presentador->answerPrompt(QStringLiteral("15/03/2026"));
    calidad->AjustaFechaProximaCalibracion(QStringLiteral("N1"));
    // A method that gave up after the rejected date would leave the second answer unused.
    EXPECT_TRUE(presentador->allAnswersUsed());
    // The presenter keeps prompts and messages in one list, so this also checks their order:
    // question, rejection, the same question again.
    EXPECT_EQ(presentador->texts(), (QStringList{pregunta, incorrecta, pregunta}));
    EXPECT_EQ(proximaFecha(empresaActual(), "N1"), QLatin1String("15/03/2026"));

    // An empty answer, or a cancelled prompt, says so and writes nothing.
    for (const std::optional<QString> &respuesta :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        // Drops the texts of the previous round; otherwise the count of two below would include
        // them.
        presentador->clear();
        presentador->answerPrompt(respuesta);
        calidad->AjustaFechaProximaCalibracion(QStringLiteral("N2"));
        // An ASSERT, because reading position 1 of a shorter list would be out of range.
        ASSERT_EQ(presentador->texts().size(), 2);
        EXPECT_EQ(presentador->texts().at(1),
                  QStringLiteral("No se ha indicado la Fecha de Próxima Calibración del Equipo "
                                 "N2: su fecha no se ha cambiado."));
        // N2 can serve both rounds because the first one must leave its date as it was.
        EXPECT_EQ(proximaFecha(empresaActual(), "N2"), QLatin1String("01/01/2026"));
    }
}

TEST_P(Calibraciones, LosEquiposSinCalibrarSeAdelantanPorSusDiasDeAviso)
{
    QStringList sql;
    // Code, next date ("" for none), notice days ("NULL" for none), discharge date.
    const auto equipo = [&sql](const char *Codigo, const char *Proxima, const char *Dias,
                               const char *Baja) {
        // Dias goes in without quotes, so it can be a number or the word NULL; the dates bring
        // their quotes from sqlDia. Passing the four values in one arg call fills all the places
        // in a single pass, so a value is never searched for further place marks.
        sql << QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, Descripcion, "
                              "FechaProximaCalibracion, DiasAntelacion, FechaBaja) VALUES ('%1', "
                              "'Equipo %1', %2, %3, %4)")
                   .arg(QLatin1String(Codigo), *Proxima ? sqlDia(Proxima) : QStringLiteral("NULL"),
                        QLatin1String(Dias), *Baja ? sqlDia(Baja) : QStringLiteral("NULL"));
    };
    equipo("E1", "2026-03-05", "7", "");           // 26/02 with its notice: due
    equipo("E2", "2026-03-10", "5", "");           // 05/03: not yet
    equipo("E3", "2026-02-01", "0", "2025-12-31"); // discharged
    equipo("E4", "", "30", "");                    // no next date
    equipo("E5", "2026-03-01", "0", "");           // on the day: due
    equipo("E6", "2026-02-20", "NULL", "");        // no notice days: due
    equipo("E7", "1899-12-30", "0", "");           // day 0 is no date
    equipo("E8", "2026-02-25", "0", "1899-12-30"); // discharge at day 0 is none: due
    ejecutar(sql);
    // The notice days decide whether an equipment is listed, but the order follows the next date
    // itself: E1 is due from 26/02 and still comes last, with 05/03. Lines are joined by CR LF,
    // with none after the last.
    EXPECT_EQ(calidad->GetEquiposSinCalibrar(dia(2026, 3, 1)),
              QStringLiteral("20/02/2026|E6|Equipo E6\r\n25/02/2026|E8|Equipo E8\r\n"
                             "01/03/2026|E5|Equipo E5\r\n05/03/2026|E1|Equipo E1"));
    // The earliest date with its notice taken off is E3's 01/02, and that one is discharged, so
    // nothing is due on 1 January and the list is empty.
    EXPECT_EQ(calidad->GetEquiposSinCalibrar(dia(2026, 1, 1)), QString());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

TEST_P(Calibraciones, UnaSentenciaFallidaNoEscribeNadaYLoDice)
{
    // The table is dropped after the equipment is stored, so the equipment can still be read and
    // it is the search for its last calibration that fails.
    ejecutar({QStringLiteral("INSERT INTO EQUIPO (CodigoEquipo, IntervaloCalibracion, "
                             "FechaProximaCalibracion) VALUES ('F1', 1, "
                             "'2026-01-01 00:00:00.000')"),
              QStringLiteral("DROP TABLE CALIBRAC")});
    // Without the calibrations the user is not asked for a date the table may already hold.
    calidad->AjustaFechaProximaCalibracion(QStringLiteral("F1"));
    EXPECT_EQ(proximaFecha(empresaActual(), "F1"), QLatin1String("01/01/2026"));
    // Exactly one text means the warning alone, without a prompt before or after it. The ASSERT
    // also protects the call to first() below.
    ASSERT_EQ(presentador->texts().size(), 1) << presentador->texts().join(u'\n').toStdString();
    // Only the start is compared, because the reason that follows comes from the database and
    // differs between engines.
    EXPECT_TRUE(presentador->texts().first().startsWith(
        QStringLiteral("No se ha podido ajustar la fecha de la próxima calibración del equipo F1. "
                       "Motivo: ")));
    // The reads alone are errors for their callers: lecturas_fallidas_calidad_db_test.cpp.
}

// TEST_P only defines the tests; this gives them the engines to run on, and without it none of
// them would run.
INSTANTIATE_FOR_ENGINES(Calibraciones);

} // namespace calibraciones_calidad_db_test
