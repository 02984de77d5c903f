// The rating of a supplier from the inspections of its deliveries.
#include "modulo_calidad.h"

#include "calidad_internos.h"

#include "base/wait_cursor.h"
#include "data/sesion_empresa.h"

#include <QHash>
#include <QList>

#include <array>

namespace proveedores_calidad {

using namespace modulo_calidad;

// Demerit points as a counter index: a negative value counts as 0, one above 100 as 100.
int indicePuntos(const QVariant &Puntos)
{
    if (Puntos.isNull())
        return 0;
    return qBound(0, qRound(Puntos.toDouble()), 100);
}

// How many delivered lines sit at each number of demerit points, 0 to 100.
using Contadores = std::array<qint64, 101>;

// Counts the lines of receipt Registro with a positive quantity. A receipt inspected line by
// line has inspections whose document is the register number, "/" and anything after it; each
// line then counts at its own inspections (none: perfect). Otherwise the receipt's own
// inspections count once each, and without any every line counts as perfect.
void contarEntrada(plat::sql::Connection &Conexion, int Registro, Contadores &n)
{
    const QString registro = QString::number(Registro);
    // A prefix match whatever the collation: the register number holds only digits, so the
    // pattern has no character LIKE would read as a wildcard or a class.
    const plat::sql::Result porLinea =
        Conexion.execute(QStringLiteral("SELECT NumeroDocumento, PuntosDemerito FROM INSPECC WHERE "
                                        "NumeroDocumento LIKE ?"),
                         {registro + QStringLiteral("/%")});
    if (porLinea.rowCount() > 0) {
        QHash<QString, QList<int>> puntos;
        for (int i = 0; i < porLinea.rowCount(); ++i)
            puntos[porLinea.value(i, 0).toString().trimmed()].append(
                indicePuntos(porLinea.value(i, 1)));
        const plat::sql::Result lineas = Conexion.execute(
            QStringLiteral("SELECT Linea FROM LENTRADA WHERE NumeroRegistro = ? AND Cantidad > 0 "
                           "ORDER BY Linea"),
            {Registro});
        for (int i = 0; i < lineas.rowCount(); ++i) {
            const auto inspecciones =
                puntos.constFind(registro + u'/' + QString::number(lineas.value(i, 0).toInt()));
            if (inspecciones == puntos.constEnd()) {
                ++n[0];
                continue;
            }
            for (int p : *inspecciones)
                ++n[size_t(p)];
        }
        return;
    }
    const plat::sql::Result propias = Conexion.execute(
        QStringLiteral("SELECT PuntosDemerito FROM INSPECC WHERE NumeroDocumento = ?"), {registro});
    if (propias.rowCount() > 0) {
        for (int i = 0; i < propias.rowCount(); ++i)
            ++n[size_t(indicePuntos(propias.value(i, 0)))];
        return;
    }
    const plat::sql::Result lineas = Conexion.execute(
        QStringLiteral("SELECT COUNT(*) FROM LENTRADA WHERE NumeroRegistro = ? AND Cantidad > 0"),
        {Registro});
    n[0] += lineas.rowCount() > 0 ? lineas.value(0, 0).toLongLong() : 0;
}

} // namespace proveedores_calidad

QString TMDCalidad::CategoriaProveedor(int CodigoProveedor, plat::DateTime DesdeFecha,
                                       plat::DateTime HastaFecha, double &IQS)
{
    using namespace proveedores_calidad;
    const plat::WaitCursor reloj;
    Contadores n{};
    try {
        plat::sql::Connection &cx = m_sesion.Conexion();
        const plat::sql::Result entradas = cx.execute(
            QStringLiteral("SELECT NumeroRegistro FROM ENTRADA WHERE CodigoProveedor = ? AND "
                           "Fecha >= ? AND Fecha <= ? ORDER BY NumeroRegistro"),
            {CodigoProveedor, fecha(DesdeFecha), fecha(HastaFecha)});
        for (int i = 0; i < entradas.rowCount(); ++i)
            contarEntrada(cx, entradas.value(i, 0).toInt(), n);
    } catch (const plat::Error &error) {
        // A rating from part of the deliveries would be wrong: none is given.
        avisarFallo(QStringLiteral("calcular la categoría del proveedor %1").arg(CodigoProveedor),
                    error);
        IQS = -1;
        return QStringLiteral("?");
    }

    // A perfect line weighs 1 point, so that all-perfect deliveries rate 100.
    double ponderado = double(n[0]);
    double total = double(n[0]);
    for (size_t p = 1; p <= 100; ++p) {
        ponderado += double(p) * double(n[p]);
        total += double(n[p]);
    }
    IQS = total > 0 ? 101 - ponderado / total : -1;

    const struct
    {
        const char *campo;
        const char *categoria;
    } niveles[] = {{"NivelCategoriaProveedorA", "A"},
                   {"NivelCategoriaProveedorB", "B"},
                   {"NivelCategoriaProveedorC", "C"},
                   {"NivelCategoriaProveedorD", "D"}};
    for (const auto &nivel : niveles) {
        if (IQS >= ParametroNumerico(QLatin1String(nivel.campo)))
            return QLatin1String(nivel.categoria);
    }
    return QStringLiteral("?");
}
