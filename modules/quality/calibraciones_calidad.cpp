// Calibration dates of measuring equipment and the equipment due for calibration.
#include "modulo_calidad.h"

#include "calidad_internos.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"

#include "base/regional.h"
#include "data/sesion_empresa.h"

#include <QStringList>

namespace calibraciones_calidad {

using namespace modulo_calidad;

// A date-time read from a result: 0 for NULL and for what is not a date.
plat::DateTime fechaDe(const QVariant &Valor)
{
    if (Valor.isNull())
        return plat::DateTime();
    // A value that already is a date-time is returned as it is, which avoids a detour through
    // text.
    if (Valor.metaType() == QMetaType::fromType<plat::DateTime>())
        return Valor.value<plat::DateTime>();
    plat::DateTime leida;
    const QString texto = Valor.toString().trimmed();
    // The regional format is tried before ISO, so a text that both could read follows the regional
    // settings.
    if (plat::regional::tryStrToDateTime(texto, leida))
        return leida;
    const QDateTime iso = QDateTime::fromString(texto, Qt::ISODateWithMs);
    return iso.isValid() ? plat::DateTime::fromQDateTime(iso) : plat::DateTime();
}

// The latest calibration of the equipment (0 for none); throws plat::Error when the statement
// fails.
plat::DateTime ultimaCalibracion(const QString &CodigoEquipo)
{
    // MAX answers one row with NULL for equipment without calibrations, so the 0 comes from
    // fechaDe rather than from the row count.
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT MAX(Fecha) FROM CALIBRAC WHERE CodigoEquipo = ?"), {CodigoEquipo});
    return r.rowCount() > 0 ? fechaDe(r.value(0, 0)) : plat::DateTime();
}

} // namespace calibraciones_calidad

// A failed statement reaches the caller as plat::Error, unlike in AjustaFechaProximaCalibracion,
// which reports it and returns.
plat::DateTime TMDCalidad::FechaUltimaCalibracion(const QString &CodigoEquipo)
{
    return calibraciones_calidad::ultimaCalibracion(CodigoEquipo);
}

// Sets the next date from the last calibration plus the equipment's interval in months, or from
// the operator's answer when there is no calibration yet. The UPDATE is the only write and the
// last step, so each early return or error before it leaves the stored date as it was.
void TMDCalidad::AjustaFechaProximaCalibracion(const QString &CodigoEquipo)
{
    using namespace calibraciones_calidad;
    plat::DateTime proxima;
    try {
        const plat::DateTime ultima = ultimaCalibracion(CodigoEquipo);
        const plat::sql::Result equipo = m_sesion.Conexion().execute(
            QStringLiteral("SELECT FechaProxCalBloqueada, IntervaloCalibracion FROM EQUIPO WHERE "
                           "CodigoEquipo = ?"),
            {CodigoEquipo});
        // Equipment that does not exist, or whose next date is locked with "SI", is left alone
        // without a message. The check comes before the prompt, so nobody is asked for a date that
        // would not be stored.
        if (equipo.rowCount() == 0 ||
            equipo.value(0, 0).toString().trimmed() == QLatin1String("SI"))
            return;
        if (ultima.value() != 0) {
            // An empty interval counts as 0 months.
            proxima = SumarMeses(ultima, equipo.value(0, 1).toInt());
        } else {
            const QString pregunta =
                QStringLiteral("Introduzca la Fecha de Próxima Calibración para el Equipo ") +
                CodigoEquipo;
            for (;;) {
                // Each prompt starts empty: a prompt that leaves its value as it was (the silent
                // mode) then ends the loop.
                QString respuesta;
                MensajePedirValor(pregunta, respuesta);
                respuesta = respuesta.trimmed();
                if (respuesta.isEmpty()) {
                    MensajeAviso(QStringLiteral("No se ha indicado la Fecha de Próxima Calibración "
                                                "del Equipo %1: su fecha no se ha cambiado.")
                                     .arg(CodigoEquipo));
                    return;
                }
                // The answer has to pass both checks; the second one also fills proxima. Otherwise
                // the question is asked again, until a date is accepted or the answer is empty.
                if (EsFechaValida(respuesta, QStringLiteral("Fecha de Próxima Calibración")) &&
                    plat::regional::tryStrToDate(respuesta, proxima))
                    break;
            }
        }
        m_sesion.Conexion().execute(
            QStringLiteral("UPDATE EQUIPO SET FechaProximaCalibracion = ? WHERE "
                           "CodigoEquipo = ?"),
            {fecha(proxima), CodigoEquipo});
    } catch (const plat::Error &error) {
        avisarFallo(QStringLiteral("ajustar la fecha de la próxima calibración del equipo %1")
                        .arg(CodigoEquipo),
                    error);
    }
}

// DesdeFecha is the latest day on which a warning period may begin. With a next calibration on 20
// April and DiasAntelacion 10, the equipment is listed from 10 April on, but not on the 9th. A
// real discharge date excludes the equipment whether it is past or future.
QString TMDCalidad::GetEquiposSinCalibrar(plat::DateTime DesdeFecha)
{
    using namespace calibraciones_calidad;
    // A next date at day 0 or before is none; a discharge date before day 1 is none either.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT FechaProximaCalibracion, CodigoEquipo, Descripcion FROM EQUIPO "
                       "WHERE FechaProximaCalibracion IS NOT NULL AND "
                       "FechaProximaCalibracion > ? AND DATEADD(day, "
                       "-ISNULL(DiasAntelacion, 0), FechaProximaCalibracion) <= ? AND "
                       "(FechaBaja IS NULL OR FechaBaja < ?) ORDER BY "
                       "FechaProximaCalibracion, CodigoEquipo"),
        {fecha(plat::DateTime(0)), fecha(DesdeFecha), fecha(plat::DateTime(1))});
    QStringList lineas;
    for (int i = 0; i < r.rowCount(); ++i) {
        // Each line is "date|code|description". The date goes through fechaDe first, so its text
        // does not depend on how the engine returned it.
        lineas.append(VariantATexto(QVariant::fromValue(fechaDe(r.value(i, 0)))) + u'|' +
                      r.value(i, 1).toString() + u'|' + r.value(i, 2).toString());
    }
    // Lines are separated but the last one has no line end, and with nothing due the result is an
    // empty text.
    return lineas.join(CRLF);
}
