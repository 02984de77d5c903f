// The situation of an order operation from its work reports, its progress, whether it is the
// last operation of its component, the version of a component in an order and the warehouse of
// an order. Every value is bound; a failed statement reaches the caller as an error.
#include "modulo_produccion.h"
#include "produccion_internos.h"

#include "common/rutinas_texto.h"
#include "data/sesion_empresa.h"
#include "warehouse/modulo_almacen.h"

#include "sql/connection.h"

#include <optional>

namespace situacion_produccion {

// The aggregate a name of Campos reads (with the column it answers as), or none. An empty column
// of a report counts 0, so that a report with one empty value still adds the others.
std::optional<QString> agregado(const QString &Nombre)
{
    // Each expression must answer under the same name as its key, because the result is later
    // looked up by that name. In CosteEjecucion a report with an inspection number adds only its
    // Importe, others add time by rate as well: 2 hours at 20 plus an Importe of 5 give 45, or 5
    // with an inspection. The COALESCE calls there matter, since one NULL factor would make the
    // whole sum for that report NULL and lose its Importe.
    static const QHash<QString, QString> agregados = {
        {QStringLiteral("CantidadTerminada"),
         QStringLiteral(
             "SUM(CASE WHEN PiezasContables = 'SI' THEN COALESCE(CantidadTerminada, 0) ELSE 0 END) "
             "AS CantidadTerminada")},
        {QStringLiteral("CantidadDefectuosas"),
         QStringLiteral("SUM(CASE WHEN PiezasContables = 'SI' THEN COALESCE(CantidadDefectuosas, "
                        "0) ELSE 0 END) AS CantidadDefectuosas")},
        {QStringLiteral("CantidadRecuperable"),
         QStringLiteral("SUM(CASE WHEN PiezasContables = 'SI' THEN COALESCE(CantidadRecuperable, "
                        "0) ELSE 0 END) AS CantidadRecuperable")},
        {QStringLiteral("TiempoPreparacion"),
         QStringLiteral("SUM(TiempoPreparacion) AS TiempoPreparacion")},
        {QStringLiteral("TiempoEjecucion"),
         QStringLiteral("SUM(TiempoEjecucion) AS TiempoEjecucion")},
        {QStringLiteral("TiempoOperario"), QStringLiteral("SUM(TiempoOperario) AS TiempoOperario")},
        {QStringLiteral("CostePreparacion"),
         QStringLiteral(
             "SUM(COALESCE(TiempoPreparacion, 0) * COALESCE(Tarifa, 0)) AS CostePreparacion")},
        {QStringLiteral("CosteEjecucion"),
         QStringLiteral("SUM(CASE WHEN COALESCE(NumeroInformeInspeccion, 0) = 0 THEN "
                        "COALESCE(TiempoEjecucion, 0) * COALESCE(Tarifa, 0) ELSE 0 END + "
                        "COALESCE(Importe, 0)) AS CosteEjecucion")},
        {QStringLiteral("CosteOperario"),
         QStringLiteral(
             "SUM(COALESCE(TiempoOperario, 0) * COALESCE(TarifaOperario, 0)) AS CosteOperario")},
        {QStringLiteral("GradoAvance"), QStringLiteral("MAX(GradoAvance) AS GradoAvance")},
        {QStringLiteral("FechaFinalizacion"), QStringLiteral("MAX(Fecha) AS FechaFinalizacion")},
    };
    // "CantidadTerminadaParte" loses its last five letters and reads CantidadTerminada. The prefix
    // test keeps other names that end in "Parte" whole.
    QString nombre = Nombre;
    if (nombre.endsWith(QLatin1String("Parte")) && nombre.startsWith(QLatin1String("Cantidad")))
        nombre.chop(5);
    const auto it = agregados.constFind(nombre);
    if (it == agregados.cend())
        return std::nullopt;
    return *it;
}

// The column a name reads: the ...Parte names read their plain name's column.
QString columna(const QString &Nombre)
{
    // Has to shorten names exactly as agregado does, or a value that was selected would not be
    // found in the result.
    if (Nombre.endsWith(QLatin1String("Parte")) && Nombre.startsWith(QLatin1String("Cantidad")))
        return Nombre.chopped(5);
    return Nombre;
}

} // namespace situacion_produccion

// Returns one element for each name in Campos, in the same order, and at least one element in
// every case. An element that stays invalid means the name is not known, whereas a known sum
// without reports is a valid 0. A Fecha of 0 sets no date limit.
QVariantList TMDProduccion::SituacionOperacionVar(int NumeroOrden, int NumeroSecuencia,
                                                  const QString &Campos, plat::DateTime Fecha)
{
    using namespace situacion_produccion;
    // One invalid element from the start, so the early returns below still give a list with an
    // element 0.
    QVariantList resultado{QVariant()};
    if (TieneExtension(QStringLiteral("SituacionOperacionVar")))
        return resultado;
    if (NumeroOrden == 0 || Campos.isEmpty())
        return resultado;
    plat::sql::Connection &c = m_sesion.Conexion();
    if (NumeroSecuencia == 0) {
        // Sequence 0 stands for the last operation that makes the order's own article. In an order
        // with 5 for a sub-assembly and 10 and 20 for the article, it becomes 20. MAX gives NULL
        // when there is none, and the sequence then stays 0.
        const plat::sql::Result r = c.execute(
            QStringLiteral("SELECT MAX(OO.NumeroSecuencia) FROM OORDEN OO JOIN ORDEN O ON "
                           "O.Numero = OO.NumeroOrden WHERE OO.NumeroOrden = ? AND "
                           "OO.CodigoComponente = O.CodigoArticulo"),
            {NumeroOrden});
        NumeroSecuencia = r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
    }

    QStringList nombres;
    for (const QString &n : Campos.split(u';')) {
        // An empty name ends the list: "A;;B" reads only A, and a closing ";" does no harm.
        if (n.trimmed().isEmpty())
            break;
        nombres.append(n.trimmed());
    }
    QStringList partes;
    for (const QString &n : std::as_const(nombres)) {
        // A plain name and its ...Parte form share one aggregate, so it is selected once and both
        // elements read the same column.
        if (const std::optional<QString> a = agregado(n); a && !partes.contains(*a))
            partes.append(*a);
    }
    plat::sql::Result fila;
    bool leida = false;
    // With only unknown names or the pending quantity there is nothing to select, and no statement
    // is run.
    if (!partes.isEmpty()) {
        QString sql = QStringLiteral("SELECT ") + partes.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM PARTE WHERE NumeroOrden = ? AND NumeroSecuencia = ?");
        QVariantList valores{NumeroOrden, NumeroSecuencia};
        // Reports dated exactly Fecha are included.
        if (Fecha.value() > 0) {
            sql += QStringLiteral(" AND Fecha <= ?");
            valores.append(produccion::valorFecha(Fecha));
        }
        fila = c.execute(sql, valores);
        // Aggregates without GROUP BY answer one row even when no report matches; the values are
        // then NULL and are turned into empty values below.
        leida = fila.rowCount() > 0;
    }
    double pendiente = 0;
    // This quantity comes from the warehouse module, under a key such as "OF:100/10", and is not
    // limited by Fecha. It is asked after sequence 0 has been resolved, so the key carries the
    // real sequence.
    if (Campos.contains(QLatin1String("CantidadPendienteRecibir"))) {
        pendiente =
            MDAlmacen().CantidadPteRecibir(QStringLiteral("OF:") + QString::number(NumeroOrden) +
                                           u'/' + QString::number(NumeroSecuencia));
    }

    for (int i = 0; i < nombres.size(); ++i) {
        // The list already holds its first element, so it grows only from the second name on.
        if (resultado.size() <= i)
            resultado.append(QVariant());
        const QString &nombre = nombres.at(i);
        if (nombre == QLatin1String("CantidadPendienteRecibir")) {
            resultado[i] = pendiente;
            continue;
        }
        if (!agregado(nombre) || !leida)
            continue;
        const int col = fila.columnIndex(columna(nombre));
        if (col < 0)
            continue;
        const QVariant v = fila.value(0, col);
        // Empty progress is given as an empty text here, while GradoAvanceOperacion answers "0"
        // for the same operation. Sums without a value become 0.0 and a missing date becomes date
        // 0.
        if (nombre == QLatin1String("GradoAvance"))
            resultado[i] = v.isNull() ? QString() : v.toString().trimmed();
        else if (nombre == QLatin1String("FechaFinalizacion"))
            resultado[i] = QVariant::fromValue(produccion::fechaDe(v));
        else
            resultado[i] = v.isNull() ? 0.0 : v.toDouble();
    }
    return resultado;
}

// Takes the sequence as given: 0 is not replaced by the last operation as in
// SituacionOperacionVar.
QString TMDProduccion::GradoAvanceOperacion(int NumeroOrden, int NumeroSecuencia)
{
    if (NumeroOrden == 0)
        return QStringLiteral("0");
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT MAX(GradoAvance) FROM PARTE WHERE NumeroOrden = ? AND "
                       "NumeroSecuencia = ?"),
        {NumeroOrden, NumeroSecuencia});
    const QString grado = r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
    return grado.isEmpty() ? QStringLiteral("0") : grado;
}

// Looks for a later sequence that makes the same component and answers true when there is none.
// With 5 making SUB and 10 and 20 making PROD, 5 and 20 are last and 10 is not.
bool TMDProduccion::EsUltimaOperacionComponente(int NumeroOrden, int NumeroSecuencia)
{
    if (NumeroOrden == 0)
        return false;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 O.NumeroSecuencia FROM OORDEN O WHERE O.NumeroOrden = ? AND "
                       "O.CodigoComponente = (SELECT O1.CodigoComponente FROM OORDEN O1 WHERE "
                       "O1.NumeroOrden = ? AND O1.NumeroSecuencia = ?) AND O.NumeroSecuencia > ?"),
        {NumeroOrden, NumeroOrden, NumeroSecuencia, NumeroSecuencia});
    return r.rowCount() == 0;
}

// Gives an empty text without version control, for order 0, for an unknown order and for a
// component the order does not list.
QString TMDProduccion::VersionComponenteOrden(int NumeroOrden, const QString &CodigoComponente)
{
    if (NumeroOrden == 0 || !MDAlmacen().ParametroActivo(QStringLiteral("ControlVersion")))
        return QString();
    plat::sql::Connection &c = m_sesion.Conexion();
    const plat::sql::Result orden =
        c.execute(QStringLiteral("SELECT CodigoArticulo, Version FROM ORDEN WHERE Numero = ?"),
                  {NumeroOrden});
    if (orden.rowCount() == 0)
        return QString();
    // The order's own article is checked first, because its version is kept in ORDEN and not in
    // the component list.
    if (CodigoComponente == orden.value(0, 0).toString().trimmed())
        return orden.value(0, 1).toString().trimmed();
    const plat::sql::Result r =
        c.execute(QStringLiteral("SELECT TOP 1 Version FROM CORDEN WHERE NumeroOrden = ? AND "
                                 "CodigoComponente = ?"),
                  {NumeroOrden, CodigoComponente});
    return r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
}

QString TMDProduccion::CodigoAlmacenOrden(int NumeroOrden)
{
    TMDAlmacen &almacen = MDAlmacen();
    // Without warehouse control the answer is empty, even if the order has a warehouse stored.
    if (!almacen.ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return QString();
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT CodigoAlmacen FROM ORDEN WHERE Numero = ?"), {NumeroOrden});
    const QString codigo = r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
    // The production warehouse also stands in when no order with that number is found, not only
    // when the order's warehouse is blank.
    return codigo.isEmpty() ? almacen.ParametroAlmacen(QStringLiteral("AlmacenProduccion"))
                            : codigo;
}
