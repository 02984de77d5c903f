// Locations: the default entry and exit location of a warehouse, a process centre and an order,
// and where an article's stock lies by location, warehouse, lot and version. The stocks of many
// combinations come from one ordered read of the article's movements, each combination keeping
// its own running count, so that listing a thousand combinations costs one read.
#include "modulo_almacen.h"

#include "common/opciones.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/clock.h"
#include "base/regional.h"
#include "sql/connection.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace ubicaciones_almacen {

QString texto(const plat::sql::Result &r)
{
    return r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
}

// A location field (UbicacionEntrada, UbicacionSalida) of a warehouse.
QString ubicacionAlmacen(const QString &CodigoAlmacen, const QString &Campo)
{
    if (CodigoAlmacen.isEmpty())
        return QString();
    return texto(Sesion().Conexion().execute(
        QStringLiteral("SELECT %1 FROM NALMACEN WHERE Codigo = ?").arg(Campo), {CodigoAlmacen}));
}

// The four codes of a movement, in the order of CombinacionStock.
enum Dimension { Almacen, Version, Lote, Ubicacion };

// How StockArticulo reads one combination once the switches of PARAALMA are applied.
struct Lectura
{
    int dados = 0;                // codes given
    std::array<bool, 4> filtra{}; // dimensions that select rows
    std::array<QString, 4> valor; // their values
    bool lote = false;            // a lot (or the rows without lot) is asked for
    int dimension = -1;           // with one code given: which one
};

Lectura lectura(const TMDAlmacen::CombinacionStock &c, const TMDAlmacen::ControlesStock &ctl)
{
    QString almacen = ctl.Almacenes ? c.CodigoAlmacen : QString();
    QString version = ctl.Versiones ? c.Version : QString();
    QString lote = ctl.Lotes ? c.NumeroLote : QString();
    QString ubicacion = ctl.Ubicaciones ? c.Ubicacion : QString();
    bool todosLotes = false;
    bool loteEnBlanco = false;
    bool todasUbicaciones = false;
    if (lote == QLatin1String("Todos")) {
        lote.clear();
        todosLotes = true;
    } else if (lote == QLatin1String("En Blanco")) {
        loteEnBlanco = true;
    }
    if (ubicacion == QLatin1String("Todas")) {
        ubicacion.clear();
        todasUbicaciones = true;
    }
    Lectura l;
    l.dados = int(!almacen.isEmpty()) + int(!version.isEmpty()) + int(!lote.isEmpty()) +
              int(!ubicacion.isEmpty());
    if (loteEnBlanco)
        lote.clear();
    l.lote = !lote.isEmpty() || loteEnBlanco;
    if (l.dados == 1) {
        l.dimension = !almacen.isEmpty()                  ? Almacen
                      : !version.isEmpty()                ? Version
                      : (!lote.isEmpty() || loteEnBlanco) ? Lote
                                                          : Ubicacion;
    }
    l.filtra = {ctl.Almacenes && !almacen.isEmpty(), ctl.Versiones && !version.isEmpty(),
                ctl.Lotes && !todosLotes, ctl.Ubicaciones && !todasUbicaciones};
    l.valor = {almacen, version, lote, ubicacion};
    return l;
}

// The running count of one selection of rows: the inventory rows of one count (consecutive in
// the selection, of one day) add up to the new stock; any other row between them starts a new
// count.
enum class Clase { Entrada, Inventario, Salida, Otra };

struct Recuento
{
    double total = 0;
    double diaInventario = -1;
    bool nuevoRecuento = true;

    void anadir(Clase clase, double Dia, double Cantidad)
    {
        const bool inventario = clase == Clase::Inventario;
        if (!inventario || Dia != diaInventario)
            nuevoRecuento = true;
        if (clase == Clase::Entrada || inventario) {
            if (inventario && nuevoRecuento) {
                total = Cantidad;
                diaInventario = Dia;
                nuevoRecuento = false;
            } else {
                total += Cantidad;
            }
        } else if (clase == Clase::Salida) {
            total -= Cantidad;
        }
    }
};

// Movement types classified once each.
class Clases
{
public:
    Clase de(const QString &Tipo)
    {
        const auto it = m_clases.constFind(Tipo);
        if (it != m_clases.cend())
            return it.value();
        const QString tipo = Tipo.trimmed();
        Clase clase = Clase::Otra;
        if (tipo == QLatin1String("I"))
            clase = Clase::Inventario;
        else if (EsMovimientoEntrada(tipo) && !EsMovimientoDefectuosas(tipo))
            clase = Clase::Entrada;
        else if (EsMovimientoSalida(tipo))
            clase = Clase::Salida;
        m_clases.insert(Tipo, clase);
        return clase;
    }

private:
    QHash<QString, Clase> m_clases;
};

// A number for each code as the database compares codes: texts that compare equal share it.
// Each distinct text is folded once.
class Identificadores
{
public:
    int de(const QString &Texto)
    {
        const auto it = m_porTexto.constFind(Texto);
        if (it != m_porTexto.cend())
            return it.value();
        const QString clave = TMDAlmacen::ClaveComparacion(Texto);
        auto j = m_porClave.constFind(clave);
        if (j == m_porClave.cend())
            j = m_porClave.insert(clave, int(m_porClave.size()));
        m_porTexto.insert(Texto, j.value());
        return j.value();
    }

private:
    QHash<QString, int> m_porTexto;
    QHash<QString, int> m_porClave;
};

// The codes a combination selects by: its pattern of dimensions and their numbers (-1 for a
// dimension that does not select).
using ClaveCombinacion = std::array<int, 5>;

struct HashClave
{
    size_t operator()(const ClaveCombinacion &c) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (int v : c)
            h = (h ^ size_t(unsigned(v))) * 1099511628211ull;
        return h;
    }
};

ClaveCombinacion claveFila(const std::array<int, 4> &Fila, int Patron)
{
    ClaveCombinacion clave{Patron, -1, -1, -1, -1};
    for (int d = 0; d < 4; ++d) {
        if (Patron & (1 << d))
            clave[size_t(d) + 1] = Fila[size_t(d)];
    }
    return clave;
}

// The distinct non-empty values of a column of the article's movements in the period, sorted
// without regard to case.
QStringList valoresDistintos(const char *Columna, const QString &CodigoArticulo,
                             const QString &Periodo, const QVariantList &ValoresPeriodo)
{
    const QString columna = QLatin1String(Columna);
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT DISTINCT %1 FROM MOVIMTO WHERE CodigoArticulo = ? AND %1 IS NOT "
                       "NULL AND %1 <> ''")
                .arg(columna) +
            Periodo,
        QVariantList{CodigoArticulo} + ValoresPeriodo);
    QStringList valores;
    QSet<QString> vistos;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString v = r.value(i, 0).toString().trimmed();
        if (!vistos.contains(TMDAlmacen::ClaveComparacion(v))) {
            vistos.insert(TMDAlmacen::ClaveComparacion(v));
            valores << v;
        }
    }
    std::sort(valores.begin(), valores.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return valores;
}

} // namespace ubicaciones_almacen

QString TMDAlmacen::ClaveComparacion(const QString &Codigo)
{
    QString t = Codigo;
    while (t.endsWith(u' '))
        t.chop(1);
    const QString descompuesto = t.normalized(QString::NormalizationForm_D);
    QString clave;
    clave.reserve(descompuesto.size());
    for (QChar c : descompuesto) {
        if (c.category() != QChar::Mark_NonSpacing)
            clave += c;
    }
    return clave.toCaseFolded();
}

QString TMDAlmacen::UbicacionEntrada(const QString &CodigoAlmacen)
{
    return ubicaciones_almacen::ubicacionAlmacen(CodigoAlmacen, QStringLiteral("UbicacionEntrada"));
}

QString TMDAlmacen::UbicacionSalida(int NumeroOrden)
{
    Q_UNUSED(NumeroOrden);
    return QString();
}

QString TMDAlmacen::UbicacionEntradaAlmacen(const QString &CodigoAlmacen)
{
    if (!ParametroActivo(QStringLiteral("ControlUbicaciones")))
        return QString();
    if (!ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return ParametroAlmacen(QStringLiteral("UbicacionEntrada")).trimmed();
    return ubicaciones_almacen::ubicacionAlmacen(CodigoAlmacen, QStringLiteral("UbicacionEntrada"));
}

QString TMDAlmacen::UbicacionSalidaAlmacen(const QString &CodigoAlmacen)
{
    if (!ParametroActivo(QStringLiteral("ControlUbicaciones")))
        return QString();
    if (!ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return ParametroAlmacen(QStringLiteral("UbicacionSalida")).trimmed();
    return ubicaciones_almacen::ubicacionAlmacen(CodigoAlmacen, QStringLiteral("UbicacionSalida"));
}

// A process centre's own location only while locations are followed; else, or when it has
// none, the production warehouse's (or the single default).
static QString ubicacionProceso(TMDAlmacen &Almacen, const QString &CodigoProceso,
                                const QString &Campo)
{
    QString ubicacion;
    if (Almacen.ParametroActivo(QStringLiteral("ControlUbicaciones")) && !CodigoProceso.isEmpty())
        ubicacion = ubicaciones_almacen::texto(Sesion().Conexion().execute(
            QStringLiteral("SELECT %1 FROM PROCESO WHERE Codigo = ?").arg(Campo), {CodigoProceso}));
    if (!ubicacion.isEmpty())
        return ubicacion;
    if (!Almacen.ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return Almacen.ParametroAlmacen(Campo).trimmed();
    return ubicaciones_almacen::ubicacionAlmacen(
        Almacen.ParametroAlmacen(QStringLiteral("AlmacenProduccion")).trimmed(), Campo);
}

QString TMDAlmacen::UbicacionEntradaProceso(const QString &CodigoProceso)
{
    return ubicacionProceso(*this, CodigoProceso, QStringLiteral("UbicacionEntrada"));
}

QString TMDAlmacen::UbicacionSalidaProceso(const QString &CodigoProceso)
{
    return ubicacionProceso(*this, CodigoProceso, QStringLiteral("UbicacionSalida"));
}

QString TMDAlmacen::UbicacionSalidaOF(int NumeroOrden)
{
    if (!ParametroActivo(QStringLiteral("ControlUbicaciones")))
        return QString();
    if (!ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return ParametroAlmacen(QStringLiteral("UbicacionSalida")).trimmed();
    QString almacen = ubicaciones_almacen::texto(m_sesion.Conexion().execute(
        QStringLiteral("SELECT CodigoAlmacen FROM ORDEN WHERE Numero = ?"), {NumeroOrden}));
    if (almacen.isEmpty())
        almacen = ParametroAlmacen(QStringLiteral("AlmacenProduccion")).trimmed();
    return ubicaciones_almacen::ubicacionAlmacen(almacen, QStringLiteral("UbicacionSalida"));
}

QString TMDAlmacen::UbicacionSalidaOT(int NumeroOrden)
{
    Q_UNUSED(NumeroOrden); // work orders take their materials from the manufacturing warehouse
    if (!ParametroActivo(QStringLiteral("ControlUbicaciones")))
        return QString();
    if (!ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return ParametroAlmacen(QStringLiteral("UbicacionSalida")).trimmed();
    return ubicaciones_almacen::ubicacionAlmacen(
        ParametroAlmacen(QStringLiteral("AlmacenFabricacion")).trimmed(),
        QStringLiteral("UbicacionSalida"));
}

std::vector<double>
TMDAlmacen::StockCombinaciones(const QString &CodigoArticulo,
                               const std::vector<CombinacionStock> &Combinaciones)
{
    namespace ua = ubicaciones_almacen;
    if (CodigoArticulo.isEmpty() || Combinaciones.empty())
        return std::vector<double>(Combinaciones.size(), 0.0);
    const plat::sql::Result articulo = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Comportamiento FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (ua::texto(articulo) == QLatin1String("Sin Stock"))
        return std::vector<double>(Combinaciones.size(), 0.0);
    const ControlesStock ctl = ControlesStockActuales();
    // Sums start at the last inventory up to today.
    const plat::DateTime fechaInventario =
        ctl.Lotes
            ? FechaUltimoInventario(CodigoArticulo, plat::DateTime::fromDate(QDate::currentDate()))
            : plat::DateTime();
    return StockCombinaciones(m_sesion.Conexion(), ctl, CodigoArticulo, Combinaciones,
                              fechaInventario, HoraInventario(CodigoArticulo, fechaInventario));
}

std::vector<double>
TMDAlmacen::StockCombinaciones(plat::sql::Connection &Conexion, const ControlesStock &ctl,
                               const QString &CodigoArticulo,
                               const std::vector<CombinacionStock> &Combinaciones,
                               plat::DateTime FechaInventario, plat::DateTime HoraInventario)
{
    namespace ua = ubicaciones_almacen;
    std::vector<double> stocks(Combinaciones.size(), 0.0);
    std::vector<ua::Lectura> lecturas;
    lecturas.reserve(Combinaciones.size());
    bool porUltimaFila = false;
    bool porSuma = false;
    for (const CombinacionStock &c : Combinaciones) {
        lecturas.push_back(ua::lectura(c, ctl));
        porUltimaFila |= lecturas.back().dados <= 1;
        porSuma |= lecturas.back().dados >= 2;
    }

    std::array<ua::Identificadores, 4> ids;

    // Fewer than two codes: the running column of the latest movement (of the code's value),
    // the last row seen in one read in (Fecha, Hora, Numero) order.
    std::array<QHash<int, double>, 4> ultima;
    double ultimaArticulo = 0;
    if (porUltimaFila) {
        const plat::sql::Result r = Conexion.execute(
            QStringLiteral("SELECT CodigoAlmacen, Version, NumeroLote, Ubicacion, StockAlmacen, "
                           "StockVersion, StockLote, StockUbicacion, StockArticulo FROM MOVIMTO "
                           "WHERE CodigoArticulo = ? ORDER BY Fecha, Hora, Numero"),
            {CodigoArticulo});
        for (int i = 0; i < r.rowCount(); ++i) {
            for (int d = 0; d < 4; ++d)
                ultima[size_t(d)][ids[size_t(d)].de(r.value(i, d).toString())] =
                    r.value(i, 4 + d).toDouble();
            ultimaArticulo = r.value(i, 8).toDouble();
        }
    }

    // Two codes or more: the movements from the last inventory on, summed per combination.
    if (porSuma) {
        // Combinations that select the same rows share one count.
        std::unordered_map<ua::ClaveCombinacion, int, ua::HashClave> indice;
        std::vector<ua::Recuento> recuentos;
        std::vector<int> patrones;
        std::vector<int> deCombinacion(Combinaciones.size(), -1);
        for (size_t i = 0; i < lecturas.size(); ++i) {
            const ua::Lectura &l = lecturas[i];
            if (l.dados < 2)
                continue;
            int patron = 0;
            std::array<int, 4> valores{};
            for (int d = 0; d < 4; ++d) {
                patron |= l.filtra[size_t(d)] ? 1 << d : 0;
                valores[size_t(d)] = ids[size_t(d)].de(l.valor[size_t(d)]);
            }
            if (std::find(patrones.begin(), patrones.end(), patron) == patrones.end())
                patrones.push_back(patron);
            const auto [it, nueva] =
                indice.try_emplace(ua::claveFila(valores, patron), int(recuentos.size()));
            if (nueva)
                recuentos.emplace_back();
            deCombinacion[i] = it->second;
        }

        // The day matters only to inventory rows.
        QString sql = QStringLiteral("SELECT TipoMovimiento, CASE WHEN TipoMovimiento = 'I' THEN "
                                     "Fecha END, Cantidad, CodigoAlmacen, Version, NumeroLote, "
                                     "Ubicacion FROM MOVIMTO WHERE CodigoArticulo = ?");
        QVariantList valores{CodigoArticulo};
        if (FechaInventario.value() != 0) {
            const QVariant f = QVariant::fromValue(FechaInventario);
            if (HoraInventario.value() != 0) {
                sql += QStringLiteral(" AND (Fecha > ? OR (Fecha = ? AND Hora >= ?))");
                valores << f << f << QVariant::fromValue(HoraInventario);
            } else {
                sql += QStringLiteral(" AND Fecha >= ?");
                valores << f;
            }
        }
        sql += QStringLiteral(" ORDER BY Fecha, Hora, Numero");
        const plat::sql::Result r = Conexion.execute(sql, valores);
        ua::Clases clases;
        std::array<int, 4> fila{};
        for (int i = 0; i < r.rowCount(); ++i) {
            // Defective pieces (Otra) change no stock but still end a count in progress.
            const ua::Clase clase = clases.de(r.value(i, 0).toString());
            for (int d = 0; d < 4; ++d)
                fila[size_t(d)] = ids[size_t(d)].de(r.value(i, 3 + d).toString());
            const double dia =
                clase == ua::Clase::Inventario ? r.value(i, 1).value<plat::DateTime>().value() : 0;
            const double cantidad = r.value(i, 2).toDouble();
            for (int patron : patrones) {
                const auto it = indice.find(ua::claveFila(fila, patron));
                if (it != indice.end())
                    recuentos[size_t(it->second)].anadir(clase, dia, cantidad);
            }
        }
        for (size_t i = 0; i < lecturas.size(); ++i) {
            if (deCombinacion[i] < 0)
                continue;
            const double total = recuentos[size_t(deCombinacion[i])].total;
            stocks[i] = lecturas[i].lote && ElLoteEstaACero(total) ? 0 : total;
        }
    }

    for (size_t i = 0; i < lecturas.size(); ++i) {
        const ua::Lectura &l = lecturas[i];
        if (l.dados == 0) {
            stocks[i] = ultimaArticulo;
        } else if (l.dados == 1) {
            const size_t d = size_t(l.dimension);
            stocks[i] = ultima[d].value(ids[d].de(l.valor[d]), 0.0);
        }
    }
    return stocks;
}

QString TMDAlmacen::CalculaUbicacionesArticulo(const QString &CodigoArticulo,
                                               const QString &Parametros)
{
    namespace ua = ubicaciones_almacen;
    if (CodigoArticulo.isEmpty())
        return QString();
    // The period: each date bounds it only when given.
    QString periodo;
    QVariantList valoresPeriodo;
    plat::DateTime desde;
    plat::DateTime hasta;
    if (plat::regional::tryStrToDate(GetValorOpcion(QStringLiteral("DesdeFecha"), Parametros),
                                     desde)) {
        periodo += QStringLiteral(" AND Fecha >= ?");
        valoresPeriodo << QVariant::fromValue(desde.datePart());
    }
    if (plat::regional::tryStrToDate(GetValorOpcion(QStringLiteral("HastaFecha"), Parametros),
                                     hasta)) {
        periodo += QStringLiteral(" AND Fecha < ?");
        valoresPeriodo << QVariant::fromValue(plat::DateTime(hasta.datePart().value() + 1));
    }
    const ControlesStock ctl = ControlesStockActuales();
    auto lista = [&](const char *Columna, bool Control) {
        QStringList valores;
        if (Control)
            valores = ua::valoresDistintos(Columna, CodigoArticulo, periodo, valoresPeriodo);
        if (valores.isEmpty())
            valores << QString();
        return valores;
    };
    const QStringList ubicaciones =
        ua::valoresDistintos("Ubicacion", CodigoArticulo, periodo, valoresPeriodo);
    if (ubicaciones.isEmpty())
        return QString();
    const QStringList almacenes = lista("CodigoAlmacen", ctl.Almacenes);
    const QStringList versiones = lista("Version", ctl.Versiones);
    const QStringList lotes = lista("NumeroLote", ctl.Lotes);

    std::vector<CombinacionStock> combinaciones;
    combinaciones.reserve(
        size_t(ubicaciones.size() * almacenes.size() * versiones.size() * lotes.size()));
    for (const QString &u : ubicaciones)
        for (const QString &a : almacenes)
            for (const QString &v : versiones)
                for (const QString &l : lotes)
                    combinaciones.push_back({a, v, l, u});
    const std::vector<double> stocks = StockCombinaciones(CodigoArticulo, combinaciones);
    QString t;
    for (size_t i = 0; i < combinaciones.size(); ++i) {
        if (stocks[i] == 0)
            continue;
        const CombinacionStock &c = combinaciones[i];
        t += c.Ubicacion + u'|' + c.CodigoAlmacen + u'|' + c.NumeroLote + u'|' + c.Version + u'|' +
             plat::regional::floatToStr(stocks[i]) + QStringLiteral("|\r\n");
    }
    return t;
}
