// The supplier side of the order book: what of a purchase-order line is still to receive, what
// of a supplier offer line was ordered or is still to accept, and what suppliers offered
// against a purchase-request line.
#include "pedidos_almacen_internos.h"

#include "data/sesion_empresa.h"
#include "datamodule/monedas.h"

// Works out, for one line of a purchase order, supplier offer or purchase request, what is still
// open or already taken up. The first two answers come from functions in the company database; the
// rest are built here from SELECTs on the company connection. An offer counts as accepted by what
// purchase-order lines refer to it, and that one sum feeds both accepted amounts and the quantity
// still to accept. Nothing is stored or cached, so each call reflects the rows as they are at that
// moment.
double TMDAlmacen::CantidadPteRecibirPedido(int NumeroPedido, int Linea)
{
    return pedidos_almacen::funcionServidor("fnBrelto_CantidadPteRecibirPedido",
                                            {NumeroPedido, Linea});
}

double TMDAlmacen::ImportePteRecibirPedido(int NumeroPedido, int Linea)
{
    return pedidos_almacen::funcionServidor("fnBrelto_ImportePteRecibirPedido",
                                            {NumeroPedido, Linea});
}

// Values what is still to receive at the order's own price and in its own currency. With 10
// ordered, 4 received and a price of 2.5, the base is 6 x 2.5 = 15 before discounts.
double TMDAlmacen::ImportePteRecibirMOriginalPedido(int NumeroPedido, int Linea)
{
    using namespace pedidos_almacen;
    if (NumeroPedido == 0)
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT lp.Estado, lp.Cantidad, lp.Precio, lp.Dto1, lp.Dto2, lp.Dto3, "
                       "p.Cambio, p.CodigoMoneda FROM LPEDIDOC lp JOIN PEDIDOC p ON "
                       "lp.NumeroPedido = p.NumeroPedido WHERE lp.NumeroPedido = ? AND lp.Linea "
                       "= ?"),
        {NumeroPedido, Linea});
    // The row count is tested first because there is no state to read in an empty result. The join
    // also leaves out a line whose order header does not exist, which then gives 0.
    if (r.rowCount() == 0 || r.value(0, 0).toString().trimmed() == QLatin1String("Terminado"))
        return 0;
    // Whatever the line's state, only its own receipts count: another line's receipts of the
    // same order say nothing of this one.
    const double recibida = numero(QStringLiteral("SELECT SUM(Cantidad) FROM LENTRADA WHERE "
                                                  "NumeroPedido = ? AND LineaPedido = ?"),
                                   {NumeroPedido, Linea});
    // A line without receipts has a NULL sum, which numero turns into 0, so the whole ordered
    // quantity is pending.
    const double pendiente = r.value(0, 1).toDouble() - recibida;
    // Receiving more than was ordered gives 0, not a negative amount.
    if (pendiente <= 0)
        return 0;
    // Rounding follows the decimals of the order's currency, and the three discounts are applied
    // in order, so swapping them could change the last decimal.
    return importeConDescuentos(pendiente * r.value(0, 2).toDouble(),
                                DecimalesMoneda(r.value(0, 7).toInt()), r.value(0, 3).toDouble(),
                                r.value(0, 4).toDouble(), r.value(0, 5).toDouble());
}

double TMDAlmacen::CantidadAceptadaOfertaProveedor(int NumeroOferta, int Linea)
{
    if (NumeroOferta == 0)
        return 0;
    // Purchase lines count whatever their state, so a finished order still uses up the offer.
    return pedidos_almacen::numero(QStringLiteral("SELECT SUM(Cantidad) FROM LPEDIDOC WHERE "
                                                  "NumeroOferta = ? AND LineaOferta = ?"),
                                   {NumeroOferta, Linea});
}

double TMDAlmacen::ImporteAceptadoOfertaProveedor(int NumeroOferta, int Linea)
{
    // The last argument asks for the amount in the company currency; the next method differs only
    // in asking for the offer's own.
    return pedidos_almacen::importeAceptado("LOFERTAP", "OFERTAP", NumeroOferta, Linea,
                                            CantidadAceptadaOfertaProveedor(NumeroOferta, Linea),
                                            true);
}

double TMDAlmacen::ImporteAceptadoMOriginalOfertaProveedor(int NumeroOferta, int Linea)
{
    return pedidos_almacen::importeAceptado("LOFERTAP", "OFERTAP", NumeroOferta, Linea,
                                            CantidadAceptadaOfertaProveedor(NumeroOferta, Linea),
                                            false);
}

double TMDAlmacen::CantidadOfertadaSolicitud(int NumeroSolicitud, int Linea)
{
    if (NumeroSolicitud == 0)
        return 0;
    // Offers from different suppliers for the same request line are added together: offers of 100
    // and 80 give 180, which may be more than was requested.
    return pedidos_almacen::numero(QStringLiteral("SELECT SUM(Cantidad) FROM LOFERTAP WHERE "
                                                  "NumeroSolicitud = ? AND LineaSolicitud = ?"),
                                   {NumeroSolicitud, Linea});
}

double TMDAlmacen::CantidadPteAceptarOfertaProveedor(int NumeroOferta, int Linea)
{
    using namespace pedidos_almacen;
    if (NumeroOferta == 0)
        return 0;
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT NumeroOferta, Estado, Cantidad FROM LOFERTAP WHERE NumeroOferta "
                       "= ? AND Linea = ?"),
        {NumeroOferta, Linea});
    // Offer lines end in state "Terminada", while purchase-order lines use "Terminado"; the two
    // texts are not interchangeable. A closed line has nothing left to accept, however little of
    // it was ordered.
    if (r.rowCount() == 0 || r.value(0, 1).toString().trimmed() == QLatin1String("Terminada"))
        return 0;
    const double pendiente =
        r.value(0, 2).toDouble() - CantidadAceptadaOfertaProveedor(NumeroOferta, Linea);
    // Ordering 12 against an offer of 10 leaves 0, not -2.
    return pendiente > 0 ? pendiente : 0;
}
