// Marks into production work reports (PARTE rows posted at once by the production data module)
// and stops into bonus records (BONO).
//
// Everything is read and written with bound values on the company connection. A transfer into
// production stores its PARTE rows, posts each of them (the production module's posting joins
// the transfer's transaction) and does what it does to the marks (the flags, or the removal of
// a direct report's mark) in one transaction: all of it or none. A posting that fails leaves
// no report, no movement and no flag, and the caller is told; the same marks can be
// transferred again once the cause is gone. A pair whose reports are stored already is refused
// with a message naming its marks; the transfers of one pair take turns among the stations, so
// two stations transferring it at once book it once. (The marks' flag does not tell: the
// transfer into work reports sets it as well.)
//
// A stop becomes a bonus record in one transaction with the flags of its marks. A bonus that
// cannot be stored is said, and its marks are flagged all the same; a stop whose bonus is stored
// already is refused, named.
#include "alta_numerada.h"
#include "data/sesion_empresa.h"
#include "marcaje.h"
#include "modulo_presencia.h"
#include "modulo_presencia_ext.h"
#include "production/modulo_produccion.h"
#include "traspaso_marcas_internos.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "data/database.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <QTime>

#include <exception>

namespace modulo_presencia_produccion {

using namespace traspaso_marcas;

const QString kSentenciaMarcaje = QStringLiteral(
    "SELECT Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, NumeroOrden, "
    "NumeroSecuencia, CodigoProceso, Observaciones, PiezasBuenas, PiezasDefectuosas, "
    "PiezasRecuperables, GradoAvance FROM MARCAJE WHERE Numero = ?");
const QString kSentenciaOperacion = QStringLiteral(
    "SELECT CodigoProceso, CodigoComponente, NumeroOperacion, CodigoGama FROM OORDEN "
    "WHERE NumeroOrden = ? AND NumeroSecuencia = ?");
const QString kSentenciaPlan =
    QStringLiteral("SELECT PiezasContables FROM GCNTROL WHERE Codigo = ?");
const QString kSentenciaParte = QStringLiteral(
    "INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, NumeroSecuencia, "
    "CodigoProceso, Tarifa, TarifaOperario, GradoAvance, FechaFinal, HoraFinal, "
    "CodigoIncidencia, CantidadTerminada, CantidadDefectuosas, CantidadRecuperable, "
    "CodigoTipoDefectuosas, PiezasContables, CodigoComponente, NumeroOperacion, "
    "TiempoPreparacion, TiempoEjecucion, TiempoOperario, Observaciones) "
    "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kSentenciaNumeroBono = QStringLiteral("SELECT MAX(NumeroBono) FROM BONO");
const QString kSentenciaBono = QStringLiteral(
    "INSERT INTO BONO (NumeroBono, CodigoOperario, Fecha, Hora, FechaFinal, HoraFinal, "
    "TipoTrabajo, Actividad, Tiempo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kSentenciaIncidencia =
    QStringLiteral("SELECT Codigo, Imputable FROM INCIDENC WHERE Codigo = ?");
const QString kSentenciaPrimas = QStringLiteral(
    "SELECT ActParadaImputable, ActParadaNoImputable FROM PARAPRIM WHERE IdRegistro = 1");

// What a transfer of an end mark wrote, as a pair's end or as a direct report: the reports of its
// operator, order and operation that end at its moment. The marks' flag cannot tell, as the
// transfer into work reports sets it too.
const QString kSentenciaPartesDelPar = QStringLiteral(
    "SELECT COUNT(*) FROM PARTE WHERE CodigoOperario = ? AND NumeroParte = 0 AND FechaFinal = ? "
    "AND HoraFinal = ? AND COALESCE(NumeroOrden, 0) = ? AND COALESCE(NumeroSecuencia, 0) = ?");
// What a stop's transfer wrote: its bonus, from the start mark's moment to the end mark's.
const QString kSentenciaBonoDeLaParada = QStringLiteral(
    "SELECT COUNT(*) FROM BONO WHERE CodigoOperario = ? AND Fecha = ? AND Hora = ? AND "
    "FechaFinal = ? AND HoraFinal = ? AND TipoTrabajo IN ('Parada Imputable', "
    "'Parada No Imputable')");

const QString kMarcaDefectos = QStringLiteral("Def:");

// A clash on a report's key (a report of the same operator that starts in the same second) is
// tried once more with the time a second later; a second clash ends the transfer.
constexpr int kReintentosClave = 1;

// A mark's day, and its time of day in whole seconds, as reports keep them.
plat::DateTime fechaDe(const marcajes::Marcaje &Marca)
{
    return Marca.Fecha.value_or(plat::DateTime()).datePart();
}

plat::DateTime horaDe(const marcajes::Marcaje &Marca)
{
    const QTime t = Marca.Hora.value_or(plat::DateTime()).time();
    return plat::DateTime::encodeTime(t.hour(), t.minute(), t.second());
}

QVariant valor(plat::DateTime d)
{
    return QVariant::fromValue(d);
}

bool leerMarca(int Numero, marcajes::Marcaje &marca)
{
    return leerFilaMarca(kSentenciaMarcaje, Numero, marca);
}

// One line of the pieces of a report: the good pieces' row (line 0) or one defect entry.
struct LineaDefectos
{
    double cantidad = 0;
    int tipo = 0;
};

// The lines of the report from the mark: with "Def:" in its remarks the row of the good pieces
// and one row per entry after it ("quantity/type" separated by ";"); otherwise one row.
QList<LineaDefectos> lineasDefectos(const marcajes::Marcaje &marca, bool &ConDesglose)
{
    const QString observaciones = marcajes::texto(marca.Observaciones);
    const qsizetype posicion = observaciones.indexOf(kMarcaDefectos);
    ConDesglose = posicion >= 0;
    if (!ConDesglose)
        return {LineaDefectos{VariantAFloat(marcajes::valorNulo(marca.PiezasDefectuosas)), 0}};
    QList<LineaDefectos> lineas{LineaDefectos{0, 0}};
    const QStringList entradas =
        observaciones.mid(posicion + kMarcaDefectos.size()).split(u';', Qt::SkipEmptyParts);
    for (const QString &entrada : entradas) {
        if (entrada.trimmed().isEmpty())
            continue;
        const QStringList partes = entrada.split(u'/');
        LineaDefectos linea;
        linea.cantidad = TextoANumero(partes.value(0).trimmed());
        bool esNumero = false;
        const int tipo = partes.value(1).trimmed().toInt(&esNumero);
        linea.tipo = esNumero ? tipo : 0;
        lineas.append(linea);
    }
    return lineas;
}

// An operation counts its pieces elsewhere when one of its control plans (codes separated by
// blanks) is a plan that counts pieces.
bool planCuentaPiezas(plat::sql::Connection &c, const QString &Gamas)
{
    const QStringList codigos = Gamas.split(u' ', Qt::SkipEmptyParts);
    for (const QString &codigo : codigos) {
        const plat::sql::Result plan = c.execute(kSentenciaPlan, {codigo});
        if (plan.rowCount() > 0 && plan.value(0, 0).toString().trimmed() == QLatin1String("SI"))
            return true;
    }
    return false;
}

// Stands for a failure of the transfer, with the text the caller is given.
[[noreturn]] void abortar(const QString &Motivo)
{
    throw TMDPresencia::ParteProduccionNoRegistrado(kParteNoRegistrado + Motivo);
}

// The message that refuses marks already transferred: the pair (or the one mark) named.
QString yaTraspasados(int Inicio, int Final)
{
    if (Inicio == 0 || Inicio == Final)
        return QStringLiteral("El marcaje %1 ya está traspasado a producción.").arg(Final);
    return QStringLiteral("Los marcajes %1 y %2 ya están traspasados a producción.")
        .arg(Inicio)
        .arg(Final);
}

} // namespace modulo_presencia_produccion

TMDPresencia::ParteProduccionNoRegistrado::ParteProduccionNoRegistrado(QString Texto)
    : m_texto(std::move(Texto))
    , m_utf8(m_texto.toUtf8())
{}

void TMDPresencia::TraspasarMarcajeAProduccion(int NumeroMarcajeInicio, int NumeroMarcajeFinal,
                                               const QString &Parametros)
{
    using namespace modulo_presencia_produccion;
    if (ExisteExtension(QStringLiteral("TraspasarMarcajeAProduccion"))) {
        MDPresenciaExt().TraspasarMarcajeAProduccion(NumeroMarcajeInicio, NumeroMarcajeFinal,
                                                     Parametros);
        return;
    }
    // The posting needs the production module: asked before anything is read or written.
    TMDProduccion &produccion = MDProduccion();
    for (TOKTTable *tabla : {Marcaje, Parte, Proceso, GControl}) {
        if (!tablaAbierta(*tabla))
            return;
    }

    // The same mark twice starts its operation with the default report.
    if (NumeroMarcajeInicio == NumeroMarcajeFinal) {
        marcajes::Marcaje marca;
        if (leerMarca(NumeroMarcajeFinal, marca)) {
            const plat::sql::Result operacion = m_sesion.Conexion().execute(
                kSentenciaOperacion, {marcajes::valorNulo(marca.NumeroOrden),
                                      marcajes::valorNulo(marca.NumeroSecuencia)});
            if (operacion.rowCount() > 0) {
                produccion.GenerarPartePorDefecto(
                    marca.CodigoOperario.value_or(0), marca.NumeroOrden.value_or(0),
                    marca.NumeroSecuencia.value_or(0), fechaDe(marca), horaDe(marca),
                    fechaDe(marca), horaDe(marca), QStringLiteral("Iniciar Operacion"));
                return;
            }
        }
    }

    const bool directo = NumeroMarcajeInicio == 0 && NumeroMarcajeFinal != 0;
    marcajes::Marcaje inicio;
    if (!directo && !leerMarca(NumeroMarcajeInicio, inicio))
        return;
    marcajes::Marcaje marca;
    if (!leerMarca(NumeroMarcajeFinal, marca))
        return;
    if (directo)
        inicio = marca;
    const QVariant operario = marcajes::valorNulo(marca.CodigoOperario);
    const plat::sql::Result filaOperario =
        operario.isNull() ? plat::sql::Result()
                          : m_sesion.Conexion().execute(kSentenciaOperario, {operario});
    if (filaOperario.rowCount() == 0)
        return;
    const double tarifaOperario = VariantAFloat(filaOperario.value(0, 1));

    double tiempo = 0;
    double tiempoPreparacion = 0;
    if (directo) {
        tiempo = numeroOpcion(QStringLiteral("Tiempo"), Parametros, 0);
        tiempoPreparacion = numeroOpcion(QStringLiteral("TiempoPreparacion"), Parametros, 0);
    } else {
        tiempo = CalculaTiempoSegunCalendario(operario.toInt(), fechaDe(inicio), horaDe(inicio),
                                              fechaDe(marca), horaDe(marca));
    }
    tiempo = RedondearDecimales(tiempo, 2);

    const QVariant orden = marcajes::valorNulo(marca.NumeroOrden);
    const QVariant secuencia = marcajes::valorNulo(marca.NumeroSecuencia);
    const plat::sql::Result operacion =
        orden.isNull() ? plat::sql::Result()
                       : m_sesion.Conexion().execute(kSentenciaOperacion, {orden, secuencia});
    const bool hayOperacion = operacion.rowCount() > 0;

    // The centre and its rate.
    QString centro = marcajes::texto(marca.CodigoProceso).trimmed();
    if (centro.isEmpty() && hayOperacion)
        centro = operacion.value(0, 0).toString().trimmed();
    QVariant tarifaCentro;
    if (!centro.isEmpty()) {
        const plat::sql::Result filaCentro =
            m_sesion.Conexion().execute(kSentenciaProceso, {centro});
        if (filaCentro.rowCount() > 0)
            tarifaCentro = filaCentro.value(0, 0);
    }

    bool conDesglose = false;
    const QList<LineaDefectos> lineas = lineasDefectos(marca, conDesglose);
    double total = VariantAFloat(marcajes::valorNulo(marca.PiezasBuenas));
    for (const LineaDefectos &linea : lineas)
        total += linea.cantidad;

    const bool preparacion = marca.TipoMarcaje.trimmed() == marcajes::kFinalPreparacion;
    const bool tiempoOperarioAuto =
        produccion.ParametroProduccion(QStringLiteral("AsignarTiempoOperarioAuto")).trimmed() ==
        QLatin1String("SI");
    const bool conOrden = !orden.isNull() && VariantAFloat(orden) != 0;

    try {
        plat::sql::runInTransaction(m_sesion.Conexion(), [&](plat::sql::Connection &c) {
            // One transfer of a pair at a time among the stations; a pair whose reports are
            // stored already is not booked again.
            c.serializeTransaction(QStringLiteral("MARCAJE produccion %1").arg(NumeroMarcajeFinal));
            const plat::sql::Result hechos =
                c.execute(kSentenciaPartesDelPar,
                          {operario, valor(fechaDe(marca)), valor(horaDe(marca)),
                           conOrden ? orden.toInt() : 0, conOrden ? secuencia.toInt() : 0});
            if (hechos.rowCount() > 0 && hechos.value(0, 0).toInt() > 0)
                abortar(yaTraspasados(directo ? 0 : NumeroMarcajeInicio, NumeroMarcajeFinal));
            const bool piezasContables =
                !(hayOperacion && planCuentaPiezas(c, operacion.value(0, 3).toString()));
            // A pair of one mark (start and end the same) is flagged once.
            QList<int> marcas{NumeroMarcajeFinal};
            if (!directo && NumeroMarcajeInicio != NumeroMarcajeFinal)
                marcas.append(NumeroMarcajeInicio);
            for (int numero : std::as_const(marcas)) {
                qint64 filas = 0;
                try {
                    filas = c.execute(directo ? kSentenciaBorrado : kSentenciaTraspasado, {numero})
                                .rowsAffected;
                } catch (const std::exception &error) {
                    abortar(QString::fromUtf8(error.what()));
                }
                if (filas != 1)
                    abortar(QStringLiteral("El marcaje %1 ya no existe.").arg(numero));
            }
            for (qsizetype i = 0; i < lineas.size(); ++i) {
                const LineaDefectos &linea = lineas.at(i);
                const QVariant terminada =
                    i == 0 ? marcajes::valorNulo(marca.PiezasBuenas) : QVariant::fromValue(0.0);
                const QVariant defectuosas = i == 0 ? marcajes::valorNulo(marca.PiezasDefectuosas)
                                                    : QVariant::fromValue(linea.cantidad);
                const double piezas = VariantAFloat(terminada) + VariantAFloat(defectuosas);
                const double parte = total == 0 ? tiempo : tiempo * piezas / total;
                // The rows of one call follow each other by a second from the start.
                plat::DateTime horaParte = horaDe(inicio).addSeconds(int(i));
                const plat::DateTime fechaParte = fechaDe(inicio);
                const auto valores = [&] {
                    return QVariantList{
                        operario,
                        valor(fechaParte),
                        valor(horaParte),
                        conOrden ? orden : QVariant(),
                        conOrden ? secuencia : QVariant(),
                        centro,
                        tarifaCentro,
                        tarifaOperario,
                        marcajes::valorNulo(marca.GradoAvance),
                        valor(fechaDe(marca)),
                        valor(horaDe(marca)),
                        marcajes::valorNulo(marca.CodigoIncidencia),
                        terminada,
                        defectuosas,
                        i == 0 ? marcajes::valorNulo(marca.PiezasRecuperables) : QVariant(),
                        i == 0 ? QVariant() : QVariant(linea.tipo),
                        piezasContables ? QStringLiteral("SI") : QStringLiteral("NO"),
                        hayOperacion ? operacion.value(0, 1) : QVariant(),
                        hayOperacion ? operacion.value(0, 2) : QVariant(),
                        preparacion ? tiempo : tiempoPreparacion,
                        preparacion ? 0.0 : parte,
                        tiempoOperarioAuto ? QVariant(parte) : QVariant(),
                        conDesglose ? QVariant(QStringLiteral(""))
                                    : marcajes::valorNulo(marca.Observaciones),
                    };
                };
                for (int intento = 0;; ++intento) {
                    try {
                        c.execute(kSentenciaParte, valores());
                        break;
                    } catch (const plat::sql::SqlError &error) {
                        if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey ||
                            intento >= kReintentosClave)
                            abortar(error.message());
                        horaParte = horaParte.addSeconds(1);
                    }
                }
                // The posting, in this transaction: a failure undoes the report, the earlier
                // rows of the call and the marks' flags with it.
                QString motivo;
                try {
                    if (produccion.ActualizarParte(operario.toInt(), 0, fechaParte, horaParte))
                        continue;
                    motivo = QStringLiteral("Error actualizando el parte de trabajo!");
                } catch (const std::exception &error) {
                    motivo = QString::fromUtf8(error.what());
                }
                throw ParteProduccionNoRegistrado(motivo);
            }
        });
    } catch (const ParteProduccionNoRegistrado &) {
        throw;
    } catch (const std::exception &error) {
        abortar(QString::fromUtf8(error.what()));
    }
}

void TMDPresencia::TraspasarMarcajeAPrimas(int NumeroMarcajeInicio, int NumeroMarcajeFinal)
{
    using namespace modulo_presencia_produccion;
    for (TOKTTable *tabla : {Marcaje, Bono}) {
        if (!tablaAbierta(*tabla))
            return;
    }
    marcajes::Marcaje inicio;
    marcajes::Marcaje marca;
    if (!leerMarca(NumeroMarcajeInicio, inicio) || !leerMarca(NumeroMarcajeFinal, marca))
        return;

    // The bonus: a failure to work it out or to store it is said, and the marks are flagged all
    // the same.
    QString falloBono;
    QString tipoTrabajo = QStringLiteral("Parada Imputable");
    QVariant actividad;
    double tiempo = 0;
    try {
        const plat::sql::Result incidencia = m_sesion.Conexion().execute(
            kSentenciaIncidencia, {marcajes::valorNulo(marca.CodigoIncidencia)});
        if (incidencia.rowCount() > 0 &&
            incidencia.value(0, 1).toString().trimmed() != QLatin1String("SI"))
            tipoTrabajo = QStringLiteral("Parada No Imputable");
        // The activity of that kind of stop; none without a parameter row. Parameters that
        // cannot be read stop the bonus: it is not written without its activity.
        const plat::sql::Result primas = m_sesion.Conexion().execute(kSentenciaPrimas);
        if (primas.rowCount() > 0)
            actividad = primas.value(0, tipoTrabajo == QLatin1String("Parada Imputable") ? 0 : 1);
        tiempo = RedondearDecimales(CalculaTiempoSegunCalendario(marca.CodigoOperario.value_or(0),
                                                                 fechaDe(inicio), horaDe(inicio),
                                                                 fechaDe(marca), horaDe(marca)),
                                    2);
    } catch (const plat::SilentAbort &) {
        // The calendar has said why.
        falloBono = QStringLiteral("¡No ha sido posible grabar el bono!");
    } catch (const std::exception &error) {
        falloBono = QStringLiteral("¡No ha sido posible grabar el bono!\r\nMotivo: ") +
                    QString::fromUtf8(error.what());
    }

    // The bonus and the flags of its marks, one transaction: a flag not set undoes the bonus.
    // A clash on the bonus number is tried once more.
    QString falloMarcas;
    bool repetida = false;
    try {
        plat::sql::runInTransaction(m_sesion.Conexion(), [&](plat::sql::Connection &c) {
            // One transfer of a stop at a time among the stations; a stop whose bonus is stored
            // already is not booked again.
            c.serializeTransaction(QStringLiteral("MARCAJE produccion %1").arg(NumeroMarcajeFinal));
            const plat::sql::Result hecho =
                c.execute(kSentenciaBonoDeLaParada,
                          {marcajes::valorNulo(marca.CodigoOperario), valor(fechaDe(inicio)),
                           valor(horaDe(inicio)), valor(fechaDe(marca)), valor(horaDe(marca))});
            if (hecho.rowCount() > 0 && hecho.value(0, 0).toInt() > 0) {
                repetida = true;
                throw plat::Error(QStringLiteral("La parada de los marcajes %1 y %2 ya está "
                                                 "traspasada a primas.")
                                      .arg(NumeroMarcajeInicio)
                                      .arg(NumeroMarcajeFinal));
            }
            if (falloBono.isEmpty()) {
                const ResultadoAltaNumerada alta = AltaNumerada(
                    c, kSentenciaNumeroBono, kSentenciaBono,
                    {QVariant(), marcajes::valorNulo(marca.CodigoOperario), valor(fechaDe(inicio)),
                     valor(horaDe(inicio)), valor(fechaDe(marca)), valor(horaDe(marca)),
                     tipoTrabajo, actividad, tiempo},
                    1 + kReintentosClave);
                if (alta.Numero == 0) {
                    falloBono =
                        QStringLiteral("¡No ha sido posible grabar el bono!") +
                        (alta.Motivo.isEmpty() ? QString()
                                               : QStringLiteral("\r\nMotivo: ") + alta.Motivo);
                }
            }
            QList<int> marcas{NumeroMarcajeFinal};
            if (NumeroMarcajeInicio != NumeroMarcajeFinal)
                marcas.append(NumeroMarcajeInicio);
            for (int numero : std::as_const(marcas)) {
                if (c.execute(kSentenciaTraspasado, {numero}).rowsAffected != 1)
                    throw plat::Error(QStringLiteral("El marcaje %1 ya no existe.").arg(numero));
            }
        });
    } catch (const std::exception &error) {
        const QString motivo = QString::fromUtf8(error.what());
        falloMarcas = (repetida ? QStringLiteral("¡No ha sido posible grabar el bono!")
                                : QStringLiteral("¡Diario de marcajes no actualizado!")) +
                      (motivo.isEmpty() ? QString() : QStringLiteral("\r\nMotivo: ") + motivo);
    }
    // The marks not flagged undid the bonus too: that is the one thing to say then.
    if (!falloMarcas.isEmpty())
        MensajeAviso(falloMarcas);
    else if (!falloBono.isEmpty())
        MensajeAviso(falloBono);
}
