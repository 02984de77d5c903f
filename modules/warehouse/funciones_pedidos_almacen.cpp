// The company database's order functions, the same on both engines: each is one SELECT over
// the order and delivery tables that the SQL layer runs inside the function. A line still to
// send (receive) is its ordered quantity less what its delivery-note (receipt) lines count,
// never below 0, and nothing for a "Terminado" or "Anulado" line; its amount is that share of
// the line's amount, in the company currency at the header's rate (0 counts as 1) unless the
// calculation kind is "MonedaOriginal".
#include "funciones_servidor_internos.h"
#include "modulo_almacen.h"

#include <utility>
#include <vector>

namespace funciones_pedidos_almacen {

using funciones_servidor_almacen::Funcion;

// The pending quantity of the line L of an order-line table, from its delivery table D.
QString pendiente(const char *Entregas, const char *NumeroEntrega, const char *LineaEntrega,
                  const char *NumeroLinea)
{
    return QStringLiteral("L.Cantidad - (SELECT coalesce(sum(D.Cantidad), 0) FROM %1 D WHERE "
                          "D.%2 = L.%4 AND D.%3 = L.Linea)")
        .arg(QLatin1String(Entregas), QLatin1String(NumeroEntrega), QLatin1String(LineaEntrega),
             QLatin1String(NumeroLinea));
}

// The line's pending quantity or amount (Valor over the row P of Estado, Cantidad, Importe,
// Cambio, Pendiente), 0 when nothing is pending.
QString sobreLinea(const char *Valor, const char *Lineas, const char *Cabeceras,
                   const char *NumeroLinea, const QString &Pendiente)
{
    return QStringLiteral(
               "SELECT coalesce((SELECT CASE WHEN P.Estado IN ('Terminado', 'Anulado') OR "
               "P.Pendiente <= 0 THEN 0 ELSE %1 END FROM (SELECT L.Estado, L.Cantidad, "
               "L.Importe, H.Cambio, %5 AS Pendiente FROM %2 L LEFT JOIN %3 H ON H.%4 = L.%4 "
               "WHERE L.%4 = :numero AND L.Linea = :linea) P), 0)")
        .arg(QLatin1String(Valor), QLatin1String(Lineas), QLatin1String(Cabeceras),
             QLatin1String(NumeroLinea), Pendiente);
}

const char *const kImportePendiente =
    "CASE WHEN P.Cantidad = 0 THEN 0 ELSE P.Pendiente * coalesce(P.Importe, 0) / P.Cantidad * "
    "(CASE WHEN %1 OR P.Cambio IS NULL OR P.Cambio = 0 THEN 1 ELSE P.Cambio END) END";

const std::vector<Funcion> &funciones()
{
    static const std::vector<Funcion> lista = [] {
        const QString enviar =
            pendiente("LALBARAN", "NumeroRegistro", "LineaRegistro", "NumeroRegistro");
        const QString recibir =
            pendiente("LENTRADA", "NumeroPedido", "LineaPedido", "NumeroPedido");
        const QByteArray importeEnviar = QString::fromLatin1(kImportePendiente)
                                             .arg(QStringLiteral(":tipo = 'MonedaOriginal'"))
                                             .toLatin1();
        const QByteArray importeRecibir =
            QString::fromLatin1(kImportePendiente).arg(QStringLiteral("1 = 0")).toLatin1();
        const std::pair<const char *, const char *> numero{"numero", "integer"};
        const std::pair<const char *, const char *> linea{"linea", "integer"};
        return std::vector<Funcion>{
            {"fnBrelto_CantidadEnviadaPedido",
             {numero, linea},
             QStringLiteral("SELECT coalesce(sum(Cantidad), 0) FROM LALBARAN WHERE "
                            "NumeroRegistro = :numero AND LineaRegistro = :linea")},
            {"fnBrelto_CantidadPteEnviarPedido",
             {numero, linea},
             sobreLinea("P.Pendiente", "LPEDIDO", "PEDIDO", "NumeroRegistro", enviar)},
            {"fnBrelto_ImportePteEnviarPedido",
             {numero, linea, {"tipo", "text"}},
             sobreLinea(importeEnviar.constData(), "LPEDIDO", "PEDIDO", "NumeroRegistro", enviar)},
            {"fnBrelto_CantidadRecibidaPedido",
             {numero, linea},
             QStringLiteral("SELECT coalesce(sum(Cantidad), 0) FROM LENTRADA WHERE "
                            "NumeroPedido = :numero AND LineaPedido = :linea")},
            {"fnBrelto_CantidadPteRecibirPedido",
             {numero, linea},
             sobreLinea("P.Pendiente", "LPEDIDOC", "PEDIDOC", "NumeroPedido", recibir)},
            {"fnBrelto_ImportePteRecibirPedido",
             {numero, linea},
             sobreLinea(importeRecibir.constData(), "LPEDIDOC", "PEDIDOC", "NumeroPedido",
                        recibir)},
        };
    }();
    return lista;
}

} // namespace funciones_pedidos_almacen

void TMDAlmacen::RegistrarFuncionesPedidos()
{
    for (const funciones_servidor_almacen::Funcion &f : funciones_pedidos_almacen::funciones())
        funciones_servidor_almacen::registrar(f);
}
