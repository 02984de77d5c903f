// One line of a sales order, a purchase order or a customer offer: what was sent, is still to
// send or to plan and its amount, what was received and when, and what of an offer was
// accepted into orders.
#include "funciones_sql.h"
#include "pedidos_almacen_internos.h"

#include "common/numeros_fechas.h"
#include "datamodule/monedas.h"

#include "base/errors.h"
#include "data/sesion_empresa.h"

#include <algorithm>
#include <cmath>

namespace pedidos_almacen {

// Calls a scalar function of the database and returns its number through numero. The name becomes
// part of the statement's text, so callers pass a fixed literal, while the arguments are bound in
// order: two of them give "SELECT dbo.name(?, ?)".
double funcionServidor(const char *Funcion, const QVariantList &Argumentos)
{
    QStringList marcas;
    for (qsizetype i = 0; i < Argumentos.size(); ++i)
        marcas << QStringLiteral("?");
    return numero(QStringLiteral("SELECT dbo.%1(%2)")
                      .arg(QLatin1String(Funcion), marcas.join(QLatin1String(", "))),
                  Argumentos);
}

namespace {

// Keeps a remainder from going below zero: 10 ordered less 12 delivered is 0, not -2.
double positivo(double Valor)
{
    return Valor > 0 ? Valor : 0;
}

// A customer offer line's price, discounts, currency (0 counts as 1) and rate (0 counts as 1);
// false without the line.
struct PrecioOferta
{
    double precio = 0, dto1 = 0, dto2 = 0, dto3 = 0, cambio = 1;
    int moneda = 1;
};

// Reads line and header in one inner join, so a line whose header is missing also counts as no
// line. When it returns false, p keeps the values it came with.
bool precioOferta(const char *Lineas, const char *Cabeceras, int NumeroOferta, int Linea,
                  PrecioOferta &p)
{
    // Only the two table names go into the text, which lets one query serve any pair of line and
    // header tables with these columns.
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT LO.Precio, LO.Dto1, LO.Dto2, LO.Dto3, O.CodigoMoneda, O.Cambio "
                       "FROM %1 LO JOIN %2 O ON LO.NumeroOferta = O.NumeroOferta WHERE "
                       "LO.NumeroOferta = ? AND LO.Linea = ?")
            .arg(QLatin1String(Lineas), QLatin1String(Cabeceras)),
        {NumeroOferta, Linea});
    if (r.rowCount() == 0)
        return false;
    p.precio = r.value(0, 0).toDouble();
    p.dto1 = r.value(0, 1).toDouble();
    p.dto2 = r.value(0, 2).toDouble();
    p.dto3 = r.value(0, 3).toDouble();
    p.moneda = r.value(0, 4).toInt() == 0 ? 1 : r.value(0, 4).toInt();
    // A null rate reads as 0 and so also becomes 1, which leaves the amount unchanged instead of
    // converting at zero.
    p.cambio = r.value(0, 5).toDouble() == 0 ? 1 : r.value(0, 5).toDouble();
    return true;
}

} // namespace

// The accepted amount of an offer line: in the company currency (converted at the offer's
// rate, then rounded to the offer currency's decimals) or in the offer's own.
double importeAceptado(const char *Lineas, const char *Cabeceras, int NumeroOferta, int Linea,
                       double Aceptada, bool AlCambio)
{
    PrecioOferta p;
    if (!precioOferta(Lineas, Cabeceras, NumeroOferta, Linea, p))
        return 0;
    const double bruto = Aceptada * p.precio;
    const double base = AlCambio ? ValorAlCambio(bruto, p.cambio) : bruto;
    // The discounts apply to the whole amount, after any conversion, and not to the unit price: 4
    // accepted at 2.5 enter as 10. The decimals are the offer currency's in both modes.
    return importeConDescuentos(base, DecimalesMoneda(p.moneda), p.dto1, p.dto2, p.dto3);
}

} // namespace pedidos_almacen

// Asks the shared TFuncionesSQL object and then looks at its Error, which must be read straight
// after the call, before another function is asked. The caller gets either the quantity or a
// DatabaseError.
double TMDAlmacen::CantidadEnviadaPedido(int NumeroRegistro, int Linea)
{
    TFuncionesSQL &funciones = FuncionesSQL();
    const double cantidad = funciones.CantidadEnviadaPedido(NumeroRegistro, Linea);
    // The function answers 0 after a failure: the failure reaches the caller instead, so that
    // it is not taken for a line with nothing sent.
    if (!funciones.Error().isEmpty()) {
        // The database's text is inserted last, so a percent sign followed by a digit inside it is
        // not taken for a placeholder.
        throw plat::DatabaseError(QStringLiteral("No se ha podido consultar la cantidad enviada "
                                                 "de la línea %1 del pedido %2.\n%3")
                                      .arg(Linea)
                                      .arg(NumeroRegistro)
                                      .arg(funciones.Error()));
    }
    return cantidad;
}

double TMDAlmacen::CantidadPteEnviarPedido(int NumeroRegistro, int Linea)
{
    // Record number 0 stands for no order and is answered without asking the server.
    if (NumeroRegistro == 0)
        return 0;
    return pedidos_almacen::funcionServidor("fnBrelto_CantidadPteEnviarPedido",
                                            {NumeroRegistro, Linea});
}

// TipoCalculo goes to the server function as it comes; nothing here checks its value.
double TMDAlmacen::ImportePteEnviarPedido(int NumeroRegistro, int Linea, const QString &TipoCalculo)
{
    if (NumeroRegistro == 0)
        return 0;
    return pedidos_almacen::funcionServidor("fnBrelto_ImportePteEnviarPedido",
                                            {NumeroRegistro, Linea, TipoCalculo});
}

double TMDAlmacen::ImportePteEnviarMOriginalPedido(int NumeroRegistro, int Linea)
{
    return ImportePteEnviarPedido(NumeroRegistro, Linea, QStringLiteral("MonedaOriginal"));
}

// The line's state decides. A "Pendiente" line gives what is ordered less what is delivered, a
// "Previsto" line gives its quantity less that of the order's other lines, and any other state or
// a missing line gives 0.
double TMDAlmacen::CantidadAPlanificarPedido(int NumeroRegistro, int Linea, const QString &Opciones)
{
    using namespace pedidos_almacen;
    if (NumeroRegistro == 0)
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Estado, Cantidad, CodigoArticulo FROM LPEDIDO WHERE "
                       "NumeroRegistro = ? AND Linea = ?"),
        {NumeroRegistro, Linea});
    if (r.rowCount() == 0)
        return 0;
    const QString estado = r.value(0, 0).toString().trimmed();
    const double cantidad = r.value(0, 1).toDouble();
    if (estado == QLatin1String("Pendiente")) {
        // The article decides which column holds the delivered quantity. A column name cannot be a
        // bound parameter, so it is put into the statement's text.
        const QString columna = columnaEntregada(r.value(0, 2).toString());
        const double entregada =
            numero(QStringLiteral("SELECT SUM(%1) FROM LALBARAN WHERE NumeroRegistro = ? AND "
                                  "LineaRegistro = ?")
                       .arg(columna),
                   {NumeroRegistro, Linea});
        // With 10 ordered and 4 delivered, 6 are left to plan; an excess delivery leaves 0.
        return positivo(cantidad - entregada);
    }
    if (estado == QLatin1String("Previsto")) {
        // Looks for the word anywhere in the text, so Opciones can carry other options beside it.
        // The forecast line then keeps its full quantity.
        if (Opciones.contains(QLatin1String("EquipararPrevistosAPendientes")))
            return cantidad;
        // The firm lines of an order consume its forecast line.
        const double otras = numero(QStringLiteral("SELECT SUM(Cantidad) FROM LPEDIDO WHERE "
                                                   "NumeroRegistro = ? AND Linea <> ?"),
                                    {NumeroRegistro, Linea});
        // A forecast of 100 with 30 and 20 on the order's other lines leaves 50; with 120 on them
        // it leaves 0.
        return positivo(cantidad - otras);
    }
    return 0;
}

double TMDAlmacen::CantidadRecibidaPedido(int NumeroPedido, int Linea)
{
    // The extension list is empty in this program; a hook would answer here.
    if (TieneExtension(QStringLiteral("CantidadRecibidaPedido")))
        return 0;
    return pedidos_almacen::funcionServidor("fnBrelto_CantidadRecibidaPedido",
                                            {NumeroPedido, Linea});
}

// Fetches the dates of all receipts of the line and reduces them here to the latest, the earliest
// or the mean. The result is an empty date for order 0, for a line without dated receipts and for
// an unknown mode.
plat::DateTime TMDAlmacen::FechaRecepcionPedido(int NumeroPedido, int Linea,
                                                const QString &UltimaPrimeraMedia)
{
    using namespace pedidos_almacen;
    if (NumeroPedido == 0)
        return plat::DateTime();
    // The receipts of this one order line, read afresh on every call: nothing of an earlier
    // call's selection is kept.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT E.Fecha FROM LENTRADA L JOIN ENTRADA E ON E.NumeroRegistro = "
                       "L.NumeroRegistro WHERE L.NumeroPedido = ? AND L.LineaPedido = ? AND "
                       "E.Fecha IS NOT NULL"),
        {NumeroPedido, Linea});
    std::vector<double> fechas;
    // One date per receipt line, not per receipt: an entry with two lines for this order line
    // weighs twice in the mean.
    for (int f = 0; f < r.rowCount(); ++f)
        fechas.push_back(r.value(f, 0).value<plat::DateTime>().value());
    // Needed by all that follows: the maximum or minimum of an empty list cannot be dereferenced,
    // and the mean would divide by zero.
    if (fechas.empty())
        return plat::DateTime();
    if (UltimaPrimeraMedia == QLatin1String("Ultima"))
        return plat::DateTime(*std::max_element(fechas.begin(), fechas.end()));
    if (UltimaPrimeraMedia == QLatin1String("Primera"))
        return plat::DateTime(*std::min_element(fechas.begin(), fechas.end()));
    if (UltimaPrimeraMedia == QLatin1String("Media")) {
        double suma = 0;
        for (const double fecha : fechas)
            suma += fecha;
        // Cuts the mean to a whole day: day numbers 100 and 103 average 101.5 and give day 101.
        return plat::DateTime(std::trunc(suma / double(fechas.size())));
    }
    return plat::DateTime();
}

// True for a currency with no decimals, whose amounts are whole units.
bool TMDAlmacen::TieneRedondeo(int CodigoMoneda)
{
    return pedidos_almacen::numero(QStringLiteral("SELECT Decimales FROM MONEDA WHERE Codigo = ?"),
                                   {CodigoMoneda}) == 0;
}

// Adds up the order lines that name this offer line, in whatever order they are. Without the check
// for 0, order lines holding a 0 as their offer would be added together.
double TMDAlmacen::CantidadAceptadaOferta(int NumeroOferta, int Linea)
{
    if (NumeroOferta == 0)
        return 0;
    return pedidos_almacen::numero(QStringLiteral("SELECT SUM(Cantidad) FROM LPEDIDO WHERE "
                                                  "NumeroOferta = ? AND LineaOferta = ?"),
                                   {NumeroOferta, Linea});
}

// An offer line in state "Aceptada" has nothing left, whatever quantity reached the orders.
// Otherwise 10 offered with 4 in orders leaves 6, and 12 in orders leaves 0.
double TMDAlmacen::CantidadPteAceptarOferta(int NumeroOferta, int Linea)
{
    using namespace pedidos_almacen;
    if (NumeroOferta == 0)
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT NumeroOferta, Estado, Cantidad FROM LOFERTA WHERE NumeroOferta = "
                       "? AND Linea = ?"),
        {NumeroOferta, Linea});
    if (r.rowCount() == 0 || r.value(0, 1).toString().trimmed() == QLatin1String("Aceptada"))
        return 0;
    return positivo(r.value(0, 2).toDouble() - CantidadAceptadaOferta(NumeroOferta, Linea));
}

// The quantity comes from the orders, but price, discounts, currency and rate come from the offer,
// so a price changed in the order does not alter this amount.
double TMDAlmacen::ImporteAceptadoOferta(int NumeroOferta, int Linea)
{
    return pedidos_almacen::importeAceptado("LOFERTA", "OFERTA", NumeroOferta, Linea,
                                            CantidadAceptadaOferta(NumeroOferta, Linea), true);
}

// Same calculation without the conversion; the offer's rate is read but not applied.
double TMDAlmacen::ImporteAceptadoMOriginalOferta(int NumeroOferta, int Linea)
{
    return pedidos_almacen::importeAceptado("LOFERTA", "OFERTA", NumeroOferta, Linea,
                                            CantidadAceptadaOferta(NumeroOferta, Linea), false);
}
