/*
 * Prepares a database in which order-book questions can be asked, and gives tests short calls to
 * fill it. SetUp lets the base fixture connect, creates the extra tables, stores one parameter row
 * and two currencies, and then rebuilds the data module and the warehouse module for company 1.
 * The insert helpers write rows directly, without going through the program's own logic, so a test
 * controls each quantity and state. Rows added later are read by the next call, but the unit
 * switches are held by an open table and have to be changed through unidades.
 */
#pragma once

// The warehouse module with the order, delivery, offer and production tables, and a company
// whose general parameters are open (the unit switches live there), on each engine.
#include "almacen_db_test_support.h"

#include "common/valores_servicios.h"
#include "data/sesion_empresa.h"
#include "data/table.h"

class PedidosAlmacenDbTest : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        // Has to come first: creating the tables and running the inserts below need what the base
        // prepares.
        AlmacenDbTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it is
        // checked here; otherwise the tables would be created without a usable engine.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla :
             {"PARAGENE", "MONEDA",   "PEDIDO",  "LPEDIDO", "ALBARAN", "LALBARAN",
              "PEDIDOC",  "LPEDIDOC", "OFERTA",  "LOFERTA", "OFERTAP", "LOFERTAP",
              "FACTURA",  "FACTURAC", "CLIENTE", "ALMACEN", "OORDEN",  "CORDEN",
              "PARTE",    "ORDENF",   "UDADINT", "UDADCOM", "PARTEF",  "PROVOPE"}) {
            // ASSERT leaves SetUp at the first table that cannot be created, which keeps later
            // inserts from failing for a less obvious reason.
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        // The parameter row must exist: unidades only updates it, and parametroGeneral gives an
        // empty text for an empty table. The two currencies differ in decimals, 2 and 0, which
        // matters where amounts are rounded.
        ejecutar({QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"),
                  QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES "
                                 "(1, 'Euro', 2)"),
                  QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES "
                                 "(2, 'Yen', 0)")});
        // A company is active (the company connection is not the model database), so the
        // general data module opens its parameters.
        almacen.reset();
        // The warehouse module is dropped before the general data module and created again after
        // it, so it does not exist while the general parameters are missing.
        modulo.reset();
        empresa(1);
        // The company number and the model alias are set before the data module is created,
        // because it opens the parameters while being built.
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        // If the parameters were not open, each switch would read as not "SI" and tests would fail
        // on quantities instead; stopping here shows the messages the program gave.
        ASSERT_TRUE(modulo->ParamGenerales->Active())
            << presentador->texts().join(u'\n').toStdString();
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    // The unit switches of the general parameters ("SI"/"NO"), read again.
    void unidades(const char *Compra, const char *Venta, const char *VentaEnPedido)
    {
        // No WHERE is needed because SetUp leaves a single parameter row.
        ejecutar(
            {QStringLiteral("UPDATE PARAGENE SET CantidadUdAltCompra = '%1', "
                            "CantidadUdAltVenta = '%2', UdAltVentaEnPedido = '%3'")
                 .arg(QLatin1String(Compra), QLatin1String(Venta), QLatin1String(VentaEnPedido))});
        // An open table keeps the values it has read, so without closing and opening it the next
        // quantity would still follow the old switches.
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    // An article with its stock unit and alternative units and factors.
    void articulo(const char *Codigo, const char *Unidad, const char *Compra, double FactorCompra,
                  const char *Venta, double FactorVenta)
    {
        // A factor is the number of stock units in one alternative unit: with 12, 2 boxes are 24
        // units; with 0.5, 6 bags are 3 units. An empty unit with factor 0 stands for an article
        // without that alternative.
        ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadMedida, "
                                 "UnidadAlternativaCompra, FactorConversionCompra, "
                                 "UnidadAlternativaVenta, FactorConversionVenta) VALUES ('%1', "
                                 "'Artículo %1', '%2', '%3', %4, '%5', %6)")
                      .arg(QLatin1String(Codigo), QLatin1String(Unidad), QLatin1String(Compra))
                      .arg(FactorCompra)
                      .arg(QLatin1String(Venta))
                      .arg(FactorVenta)});
    }

    // A sales-order line: register, line, article, quantity, state, delivery day.
    void lineaPedido(int Registro, int Linea, const char *Articulo, double Cantidad,
                     const char *Estado, const char *Dia = "2026-04-01",
                     const QString &Columnas = QString(), const QString &Valores = QString())
    {
        // Columnas and Valores extend the INSERT and must match in number and order, without a
        // leading comma, since it is added here. Columnas is put in first, so a "%" followed by a
        // digit inside it would be taken as a placeholder by the later arg calls.
        ejecutar({QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, "
                                 "Cantidad, Estado, FechaEntrega%1) VALUES (%2, %3, '%4', %5, "
                                 "'%6', '%7 00:00:00.000'%8)")
                      .arg(Columnas.isEmpty() ? QString() : QStringLiteral(", ") + Columnas)
                      .arg(Registro)
                      .arg(Linea)
                      .arg(QLatin1String(Articulo))
                      .arg(Cantidad)
                      .arg(QLatin1String(Estado), QLatin1String(Dia),
                           Valores.isEmpty() ? QString() : QStringLiteral(", ") + Valores)});
    }

    // A delivery-note line serving a sales-order line.
    void entrega(int Albaran, int Linea, int Registro, int LineaRegistro, double Cantidad,
                 double Cantidad2 = 0)
    {
        // Registro and LineaRegistro must name an existing order line for the delivery to count.
        // Cantidad2 is the quantity in the other unit and is 0 unless given, so tests that count
        // by it have to pass it.
        ejecutar({QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, "
                                 "LineaRegistro, Cantidad, Cantidad2) VALUES (%1, %2, %3, %4, "
                                 "%5, %6)")
                      .arg(Albaran)
                      .arg(Linea)
                      .arg(Registro)
                      .arg(LineaRegistro)
                      .arg(Cantidad)
                      .arg(Cantidad2)});
    }

    // A purchase-order line: order, line, article, quantity, state.
    void lineaCompra(int Pedido, int Linea, const char *Articulo, double Cantidad,
                     const char *Estado, const QString &Columnas = QString(),
                     const QString &Valores = QString())
    {
        // The delivery day is the same for each line, so tests cannot tell purchase lines apart by
        // date. Extra columns and values follow the same pairing as in lineaPedido.
        ejecutar({QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, "
                                 "Cantidad, Estado, FechaEntrega%1) VALUES (%2, %3, '%4', %5, "
                                 "'%6', '2026-04-01 00:00:00.000'%7)")
                      .arg(Columnas.isEmpty() ? QString() : QStringLiteral(", ") + Columnas)
                      .arg(Pedido)
                      .arg(Linea)
                      .arg(QLatin1String(Articulo))
                      .arg(Cantidad)
                      .arg(QLatin1String(Estado),
                           Valores.isEmpty() ? QString() : QStringLiteral(", ") + Valores)});
    }

    // A receipt line (with its receipt on a day) serving a purchase-order line.
    void recepcion(int Registro, int Linea, int Pedido, int LineaPedido, double Cantidad,
                   const char *Dia = "2026-03-01")
    {
        ejecutar({QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, NumeroPedido, "
                                 "LineaPedido, Cantidad) VALUES (%1, %2, %3, %4, %5)")
                      .arg(Registro)
                      .arg(Linea)
                      .arg(Pedido)
                      .arg(LineaPedido)
                      .arg(Cantidad)});
        if (filas(*db, QStringLiteral("SELECT NumeroRegistro FROM ENTRADA WHERE NumeroRegistro "
                                      "= %1")
                           .arg(Registro))
                .isEmpty()) {
            // The exchange rate of 1 leaves amounts unchanged when they are taken to the company
            // currency.
            ejecutar({QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, Fecha, Cambio) VALUES "
                                     "(%1, '%2 00:00:00.000', 1)")
                          .arg(Registro)
                          .arg(QLatin1String(Dia))});
        }
    }
};
