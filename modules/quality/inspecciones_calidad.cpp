// Pending inspections of a lot, skip-lot exemption of a delivery and countable pieces of a
// production operation.
#include "modulo_calidad.h"

#include "calidad_internos.h"

#include "data/sesion_empresa.h"
#include "datamodule/apertura_tablas.h"

#include <QRegularExpression>
#include <QStringList>

namespace inspecciones_calidad {

using namespace modulo_calidad;

// The progress window while a check runs, closed on every way out.
class Progreso
{
public:
    // The window opens on construction, so the object must have a name: an unnamed temporary would
    // be destroyed, and the window closed, before the query ran.
    Progreso(const QString &Titulo, const QString &Mensaje)
    {
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"), Titulo, Mensaje);
    }
    // Runs on a normal return and also when a database error passes through the caller.
    ~Progreso()
    {
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
    }
    // A copy would send its own "OFF" and close the window while the first object is still in use.
    Progreso(const Progreso &) = delete;
    Progreso &operator=(const Progreso &) = delete;
};

// The inspection plans of an operation: each value of OORDEN.CodigoGama may hold several codes,
// one per line; blank ones are none.
QStringList codigosGama(const plat::sql::Result &Filas)
{
    // A run of CR and LF counts as one break, so "G3\r\nG'2" gives two codes. Being static, the
    // expression is built only once.
    static const QRegularExpression saltos(QStringLiteral("[\r\n]+"));
    QStringList codigos;
    for (int i = 0; i < Filas.rowCount(); ++i) {
        for (const QString &linea : Filas.value(i, 0).toString().split(saltos)) {
            const QString codigo = linea.trimmed();
            // A code repeated in several lines or rows is kept once, in its first position, so no
            // parameter is spent on it twice.
            if (!codigo.isEmpty() && !codigos.contains(codigo))
                codigos.append(codigo);
        }
    }
    return codigos;
}

} // namespace inspecciones_calidad

// A database error is not caught here: it reaches the caller, who must not take it for "nothing
// pending".
bool TMDCalidad::TieneInspeccionesPendientes(const QString &CodigoArticulo,
                                             const QString &NumeroLote)
{
    using namespace inspecciones_calidad;
    // Tested before the window opens, so an incomplete key shows no progress and runs no query.
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return false;
    const Progreso progreso(QStringLiteral("Comprobando Inspecciones Pendientes"),
                            QStringLiteral("Procesando..."));
    // An EOF entry carries its production order as document number; the order's operations
    // are inspected as "OF:" order "/" sequence.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 M.NumeroDocumento FROM MOVIMTO M JOIN INSPECC I ON "
                       "I.NumeroDocumento LIKE 'OF:' + CAST(M.NumeroDocumento AS "
                       "VARCHAR(20)) + '/%' WHERE M.CodigoArticulo = ? AND M.NumeroLote = ? "
                       "AND M.TipoMovimiento = ? AND I.Estado = ?"),
        {CodigoArticulo, NumeroLote, QStringLiteral("EOF"), QStringLiteral("Pendiente")});
    // One row is enough for the answer, hence TOP 1. The "/" in the pattern ends the order number,
    // so order 50 looks for 'OF:50/%' and does not match 'OF:500/20'.
    return r.rowCount() > 0;
}

// Counts the recent good inspections, picks the plan level that this count reaches and lets its
// frequency decide. Every doubtful case returns false, which means that the delivery is inspected.
bool TMDCalidad::EsInspeccionExenta(int CodigoProveedor, const QString &CodigoArticulo,
                                    const QString &CodigoGama)
{
    using namespace inspecciones_calidad;
    // The three queries bind these values by position, so each must name supplier, article and
    // plan in this order. INSPECC holds the supplier in CodigoCuenta.
    const QVariantList clave{CodigoProveedor, CodigoArticulo, CodigoGama};
    try {
        plat::sql::Connection &cx = m_sesion.Conexion();
        const plat::sql::Result plan = cx.execute(
            QStringLiteral("SELECT InspeccionesIniciales FROM NIVINSP WHERE CodigoProveedor = ? "
                           "AND CodigoArticulo = ? AND CodigoGama = ?"),
            clave);
        if (plan.rowCount() == 0)
            return false;
        const int iniciales = plan.value(0, 0).toInt();

        // The run of good inspections, from the latest back to the last bad one.
        int cuenta = iniciales;
        // The loop stops at the first bad inspection, so it needs the newest first; the report
        // number settles equal dates.
        const plat::sql::Result inspecciones = cx.execute(
            QStringLiteral("SELECT Estado, CantidadDefectuosas FROM INSPECC WHERE CodigoCuenta = "
                           "? AND CodigoArticulo = ? AND CodigoGama = ? ORDER BY Fecha DESC, "
                           "NumeroInforme DESC"),
            clave);
        for (int i = 0; i < inspecciones.rowCount(); ++i) {
            // An unfinished inspection neither lengthens nor breaks the run, even if it already
            // has defects.
            if (inspecciones.value(i, 0).toString().trimmed() != QLatin1String("Terminado"))
                continue;
            if (inspecciones.value(i, 1).toDouble() == 0) {
                ++cuenta;
                continue;
            }
            // The initial credit only holds while no bad inspection is found. With a credit of 3,
            // two good ones after a bad one give 3 + 2 - 3 = 2; without the bad one the count
            // stays at 5.
            cuenta -= iniciales;
            break;
        }

        const plat::sql::Result niveles = cx.execute(
            QStringLiteral("SELECT Linea, NumInspeccionesMin, FrecuenciaInspeccion FROM LNIVINSP "
                           "WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND CodigoGama = ? "
                           "ORDER BY Linea DESC"),
            clave);
        for (int i = 0; i < niveles.rowCount(); ++i) {
            if (niveles.value(i, 1).toInt() >= cuenta)
                continue;
            const int frecuencia = niveles.value(i, 2).toInt();
            // Must come before the modulo below, where a frequency of 0 would divide by zero.
            if (frecuencia < 1) {
                MensajeAviso(QStringLiteral("El nivel %1 del plan de inspección del proveedor %2, "
                                            "artículo %3 y gama %4 tiene una frecuencia de "
                                            "inspección %5 no válida (debe ser al menos 1): la "
                                            "entrega se inspecciona.")
                                 .arg(niveles.value(i, 0).toInt())
                                 .arg(CodigoProveedor)
                                 .arg(CodigoArticulo, CodigoGama)
                                 .arg(frecuencia));
                return false;
            }
            // The + 1 is the present delivery. With frequency 4, a count of 2 gives 3 and is
            // exempt, while a count of 3 gives 4 and is inspected. Frequency 1 never exempts.
            return (cuenta + 1) % frecuencia != 0;
        }
        // No level has a minimum below the count, as after a recent bad inspection.
        return false;
    } catch (const plat::Error &error) {
        // Without the history the delivery is inspected.
        avisarFallo(QStringLiteral("comprobar si la entrega del artículo %1 del proveedor %2 "
                                   "está exenta de inspección")
                        .arg(CodigoArticulo)
                        .arg(CodigoProveedor),
                    error);
        return false;
    }
}

// Looks first at the operation's own inspections and only then at its plans. Database errors go to
// the caller.
bool TMDCalidad::HayInspeccionConPiezasContables(int NumeroOrden, int NumeroSecuencia)
{
    using namespace inspecciones_calidad;
    if (NumeroOrden <= 0 || NumeroSecuencia <= 0)
        return false;
    plat::sql::Connection &cx = m_sesion.Conexion();
    const plat::sql::Result propias = cx.execute(
        QStringLiteral("SELECT MAX(PiezasContables) FROM INSPECC WHERE NumeroDocumento = ?"),
        {QStringLiteral("OF:%1/%2").arg(NumeroOrden).arg(NumeroSecuencia)});
    // 'SI' sorts after 'NO', so MAX gives 'SI' if one inspection among several has it. Without
    // inspections MAX is NULL, which reads as empty text and goes on to the plans.
    if (propias.rowCount() > 0 && propias.value(0, 0).toString().trimmed() == QLatin1String("SI"))
        return true;

    const QStringList gamas = codigosGama(
        cx.execute(QStringLiteral("SELECT CodigoGama FROM OORDEN WHERE NumeroOrden = ? AND "
                                  "NumeroSecuencia = ?"),
                   {NumeroOrden, NumeroSecuencia}));
    // One "?" per code, in groups that stay well within the engines' parameter limits.
    constexpr qsizetype kGrupo = 500;
    // 1200 codes make groups of 500, 500 and 200. Without codes the loop is not entered, so an
    // empty "IN ()" is never sent.
    for (qsizetype desde = 0; desde < gamas.size(); desde += kGrupo) {
        const QStringList grupo = gamas.mid(desde, kGrupo);
        QStringList marcas;
        QVariantList valores;
        for (const QString &codigo : grupo) {
            // Only the marks go into the statement text; the codes are bound, so one with a quote,
            // such as G'2, needs no escaping.
            marcas.append(QStringLiteral("?"));
            valores.append(codigo);
        }
        // Must be added after the codes, because its "?" comes after the IN list.
        valores.append(QStringLiteral("SI"));
        const plat::sql::Result marcados =
            cx.execute(QStringLiteral("SELECT COUNT(*) FROM GCNTROL WHERE Codigo IN (%1) AND "
                                      "PiezasContables = ?")
                           .arg(marcas.join(QStringLiteral(", "))),
                       valores);
        if (marcados.rowCount() > 0 && marcados.value(0, 0).toLongLong() > 0)
            return true;
    }
    return false;
}
