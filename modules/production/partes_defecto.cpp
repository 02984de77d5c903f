// The default work report of an order operation: written from the operation's planned data to
// start it, to finish it, or to finish it with the standard quantity and times still missing,
// and then posted like any report.
#include "modulo_produccion.h"
#include "produccion_internos.h"

#include "common/mensajes.h"
#include "data/database.h"

#include "base/errors.h"
#include "data/sesion_empresa.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QTime>

#include <algorithm>

namespace partes_defecto {

const QString kIniciar = QStringLiteral("Iniciar Operacion");
const QString kFinalizar = QStringLiteral("Finalizar Operacion");
const QString kFinalizarStandard = QStringLiteral("Finalizar Operacion con Datos Standard");

// How many report numbers are tried when other stations take the next one first.
constexpr int kIntentosNumeroParte = 10;

using produccion::numeroDe;

// The time of day of Hora cut to whole seconds, as a time text keeps it.
plat::DateTime horaEnSegundos(plat::DateTime Hora)
{
    const QTime t = Hora.time();
    return plat::DateTime::encodeTime(t.hour(), t.minute(), t.second());
}

// The order operation's planned data that a default report takes.
struct Operacion
{
    QString proceso, componente, unidadTiempo, tipo;
    int numeroOperacion = 0;
    double tarifa = 0, cantidad = 0, tiempoPreparacionPrev = 0, tiempoEjecucionPrev = 0;
};

bool leerOperacion(int NumeroOrden, int NumeroSecuencia, Operacion &O)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT CodigoProceso, CodigoComponente, NumeroOperacion, Tarifa, "
                       "Cantidad, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, "
                       "TipoOperacion FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
        {NumeroOrden, NumeroSecuencia});
    if (r.rowCount() == 0)
        return false;
    O.proceso = r.value(0, 0).toString().trimmed();
    O.componente = r.value(0, 1).toString().trimmed();
    O.numeroOperacion = int(numeroDe(r.value(0, 2)));
    O.tarifa = numeroDe(r.value(0, 3));
    O.cantidad = numeroDe(r.value(0, 4));
    O.tiempoPreparacionPrev = numeroDe(r.value(0, 5));
    O.tiempoEjecucionPrev = numeroDe(r.value(0, 6));
    O.unidadTiempo = r.value(0, 7).toString().trimmed();
    O.tipo = r.value(0, 8).toString().trimmed();
    return true;
}

// What the report says was done.
struct Trabajo
{
    double cantidad = 0, tiempoPreparacion = 0, tiempoEjecucion = 0;
};

// The standard finish: the pieces still missing from the operation's quantity, their planned
// run time, and the planned set-up time when none has been reported yet. Situacion holds the
// good pieces and the set-up time reported so far (empty without reports).
Trabajo trabajoStandard(const Operacion &O, const QVariantList &Situacion)
{
    Trabajo t;
    const double buenas = Situacion.isEmpty() ? 0 : numeroDe(Situacion.value(0));
    t.cantidad = std::max(0.0, O.cantidad - buenas);
    if (O.unidadTiempo == QLatin1String("P/Hora"))
        t.tiempoEjecucion = O.tiempoEjecucionPrev != 0 ? t.cantidad / O.tiempoEjecucionPrev : 0;
    else
        t.tiempoEjecucion = O.tiempoEjecucionPrev * t.cantidad;
    if (O.tiempoPreparacionPrev != 0 && numeroDe(Situacion.value(1)) == 0)
        t.tiempoPreparacion = O.tiempoPreparacionPrev;
    return t;
}

int siguienteNumeroParte()
{
    const plat::sql::Result r =
        Sesion().Conexion().execute(QStringLiteral("SELECT MAX(NumeroParte) FROM PARTE"));
    return (r.rowCount() > 0 ? int(numeroDe(r.value(0, 0))) : 0) + 1;
}

} // namespace partes_defecto

bool TMDProduccion::GenerarPartePorDefecto(int CodigoOperario, int NumeroOrden, int NumeroSecuencia,
                                           plat::DateTime Fecha, plat::DateTime Hora,
                                           plat::DateTime FechaFinal, plat::DateTime HoraFinal,
                                           const QString &Modo)
{
    using namespace partes_defecto;
    if (TieneExtension(QStringLiteral("GenerarPartePorDefecto")))
        return false;
    try {
        const plat::DateTime hora = horaEnSegundos(Hora);
        const plat::DateTime horaFinal = horaEnSegundos(HoraFinal);

        QVariantList situacion;
        if (Modo == kFinalizarStandard) {
            situacion = SituacionOperacionVar(NumeroOrden, NumeroSecuencia,
                                              QStringLiteral("CantidadTerminada;TiempoPreparacion"),
                                              plat::DateTime());
        } else if (Modo == kIniciar &&
                   GradoAvanceOperacion(NumeroOrden, NumeroSecuencia) != QLatin1String("0")) {
            return true; // already started
        }

        Operacion operacion;
        if (!leerOperacion(NumeroOrden, NumeroSecuencia, operacion))
            return true;

        const Trabajo trabajo =
            Modo == kFinalizarStandard ? trabajoStandard(operacion, situacion) : Trabajo();
        const int operario = operacion.tipo == QLatin1String("Externa") ? 0 : CodigoOperario;
        QString gradoAvance;
        if (Modo == kFinalizarStandard || Modo == kFinalizar)
            gradoAvance = QStringLiteral("3");
        else if (Modo == kIniciar)
            gradoAvance = QStringLiteral("1");

        double tarifaOperario = 0, tiempoOperario = 0;
        if (ParametroActivo(QStringLiteral("AsignarTiempoOperarioAuto"))) {
            const plat::sql::Result r = m_sesion.Conexion().execute(
                QStringLiteral("SELECT TarifaHoraria FROM OPERARIO WHERE Codigo = ?"), {operario});
            tarifaOperario = r.rowCount() > 0 ? numeroDe(r.value(0, 0)) : 0;
            tiempoOperario = trabajo.tiempoEjecucion;
        }

        // The next report number; taken again when another station used it first.
        int numeroParte = 0;
        for (int intento = 1;; ++intento) {
            numeroParte = siguienteNumeroParte();
            try {
                m_sesion.Conexion().execute(
                    QStringLiteral(
                        "INSERT INTO PARTE (CodigoOperario, Fecha, Hora, FechaFinal, HoraFinal, "
                        "NumeroParte, NumeroOrden, NumeroSecuencia, CodigoProceso, "
                        "CodigoComponente, NumeroOperacion, Tarifa, CantidadTerminada, "
                        "TiempoPreparacion, TiempoEjecucion, TarifaOperario, TiempoOperario, "
                        "PiezasContables, GradoAvance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?, 'SI', ?)"),
                    {operario, QVariant::fromValue(Fecha), QVariant::fromValue(hora),
                     QVariant::fromValue(FechaFinal), QVariant::fromValue(horaFinal), numeroParte,
                     NumeroOrden, NumeroSecuencia, operacion.proceso, operacion.componente,
                     operacion.numeroOperacion, operacion.tarifa, trabajo.cantidad,
                     trabajo.tiempoPreparacion, trabajo.tiempoEjecucion, tarifaOperario,
                     tiempoOperario, gradoAvance});
                break;
            } catch (const plat::sql::SqlError &error) {
                if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey ||
                    intento >= kIntentosNumeroParte)
                    throw;
            }
        }

        // The report stays written when its posting fails: posting it again completes it.
        if (!ActualizarParte(operario, numeroParte, Fecha, hora))
            throw plat::Error(QStringLiteral("Error actualizando el parte de trabajo!"));
        return true;
    } catch (const plat::Error &error) {
        MensajeAviso(QStringLiteral("¡Generación incorrecta del parte de trabajo!\n") +
                     error.message());
        return false;
    }
}
