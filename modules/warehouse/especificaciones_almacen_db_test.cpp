// Price specifications of customers and suppliers on each engine: the order of precedence of
// their sources, ranges of date and quantity, net prices, currencies, references to work-order
// operations and units, the line amount and the colour of a degree of progress.
#include "especificaciones_almacen_db_test_support.h"

#include "common/colores_fuentes.h"

#include <vector>

class EspecificacionesAlmacenDb : public EspecificacionesDbTest
{
protected:
    QStringList tablasPropias() const override
    {
        return {QStringLiteral("GACLIART"), QStringLiteral("CLIEARTI"), QStringLiteral("GACLIARR"),
                QStringLiteral("CLIEARTR"), QStringLiteral("PROVARTI"), QStringLiteral("PROVARTR"),
                QStringLiteral("OORDEN"),   QStringLiteral("UDADCOM"),  QStringLiteral("UDADEXT")};
    }
};
INSTANTIATE_FOR_ENGINES(EspecificacionesAlmacenDb);

namespace {

// One more source of a customer's price, and the price, three discounts and commission that
// the look-up with ranges gives once it is there.
struct Nivel
{
    const char *fuente;
    const char *sql;
    std::vector<double> esperado;
};

} // namespace

// Every source wins over the ones before it: the customer's tariff and base discounts, the
// groups' specification, the customer-article one, the dated tariff, the groups' range row
// and the customer-article range rows (the highest line first). A price in a range row
// resets the discounts; a range row with only a discount keeps the earlier price.
TEST_P(EspecificacionesAlmacenDb, CadaFuenteDelPrecioDeVentaGanaALaAnterior)
{
    const Nivel niveles[] = {
        {"tarifa del cliente y descuentos del artículo", "", {12, 1, 2, 3, 4}},
        {"especificación de los grupos",
         "INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta, "
         "DtoLinea1, DtoLinea2, DtoLinea3, Comision) VALUES ('Z1', 'F1', 13, 0.5, 0, 0, 0)",
         {13, 0.5, 0, 0, 4}},
        {"especificación del cliente y el artículo",
         "INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, EsPrecioNeto, PrecioVenta, "
         "DtoLinea1, DtoLinea2, DtoLinea3, Comision) VALUES (1, 'A1', 'NO', 14, 8, 0, 0, 6)",
         {14, 8, 0, 0, 6}},
        {"tarifa con fechas",
         "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio, DesdeFecha, HastaFecha) "
         "VALUES ('A1', 3, 11, '2026-03-01 00:00:00.000', '2026-03-31 00:00:00.000')",
         {11, 8, 0, 0, 6}},
        {"tarifa con fechas de número mayor",
         "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio, DesdeFecha, HastaFecha) "
         "VALUES ('A1', 4, 9, '2026-03-01 00:00:00.000', '2026-03-31 00:00:00.000')",
         {11, 8, 0, 0, 6}},
        {"rango de los grupos",
         "INSERT INTO GACLIARR (GrupoAnalisisCliente, GrupoAnalisisArticulo, Linea, DesdeFecha, "
         "HastaFecha, DesdeCantidad, HastaCantidad, PrecioVenta, DtoLinea1, DtoLinea2, "
         "DtoLinea3, Comision) VALUES ('Z1', 'F1', 1, '2026-03-01 00:00:00.000', "
         "'2026-03-31 00:00:00.000', 1, 10, 15, 0, 0, 0, 0)",
         {15, 0, 0, 0, 6}},
        {"rango del cliente con solo un descuento",
         "INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
         "DesdeCantidad, HastaCantidad, PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, Comision) "
         "VALUES (1, 'A1', 1, '2026-03-01 00:00:00.000', '2026-03-31 00:00:00.000', 1, 10, 0, "
         "0, 3, 0, 0)",
         {15, 0, 3, 0, 6}},
        {"rango del cliente de línea mayor",
         "INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
         "DesdeCantidad, HastaCantidad, PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, Comision) "
         "VALUES (1, 'A1', 2, '2026-03-01 00:00:00.000', '2026-03-31 00:00:00.000', 1, 10, 16, "
         "0, 0, 0, 7)",
         {16, 0, 0, 0, 7}},
    };
    for (const Nivel &n : niveles) {
        if (*n.sql)
            ejecutar({QString::fromUtf8(n.sql)});
        EXPECT_EQ(numeros(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"),
                                                                   dia(2026, 3, 15), 5, 1)),
                  n.esperado)
            << n.fuente;
    }
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// Both bounds of both ranges hold; just outside them the row does not apply.
TEST_P(EspecificacionesAlmacenDb, LosLimitesDeLosRangosSeIncluyen)
{
    ejecutar({QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, "
                             "DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad, PrecioVenta) "
                             "VALUES (1, 'A1', 1, '2026-03-01 00:00:00.000', '2026-03-31 "
                             "00:00:00.000', 5, 10, 20)")});
    struct Caso
    {
        plat::DateTime fecha;
        double cantidad;
        double precio;
    };
    const Caso casos[] = {
        {dia(2026, 3, 1), 5, 20},  {dia(2026, 3, 31), 10, 20},   {dia(2026, 2, 28), 5, 12},
        {dia(2026, 4, 1), 10, 12}, {dia(2026, 3, 15), 4.99, 12}, {dia(2026, 3, 15), 10.01, 12},
    };
    for (const Caso &c : casos) {
        const QVariantList r =
            almacen
                ->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"), c.fecha, c.cantidad, 1)
                .toList();
        EXPECT_DOUBLE_EQ(r.value(0).toDouble(), c.precio)
            << c.fecha.date().toString(Qt::ISODate).toStdString() << " " << c.cantidad;
    }
}

// The price in the document's currency: divided by the rate given, or by the customer's
// currency's when none is; a tariff kept in its own currency is left alone.
TEST_P(EspecificacionesAlmacenDb, ElPrecioSePasaALaMonedaDelDocumento)
{
    parametros(QStringLiteral("TarifaEnMonedaOriginal = 'NO'"));
    struct Caso
    {
        int cliente;
        double cambio;
        double precio;
    };
    for (const Caso &c : {Caso{1, 0, 6}, Caso{1, 4, 3}, Caso{2, 0, 10}, Caso{2, 2, 5}}) {
        EXPECT_DOUBLE_EQ(almacen
                             ->MirarEspecificacionRangoCliente(c.cliente, QStringLiteral("A1"),
                                                               dia(2026, 3, 15), 1, c.cambio)
                             .toList()
                             .value(0)
                             .toDouble(),
                         c.precio)
            << c.cliente << " " << c.cambio;
    }
    parametros(QStringLiteral("TarifaEnMonedaOriginal = 'SI'"));
    EXPECT_DOUBLE_EQ(
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"), dia(2026, 3, 15), 1, 0)
            .toList()
            .value(0)
            .toDouble(),
        12);
}

// A net price takes no discount and no range; asked with no exchange rate in another currency
// it is refused with a message instead of a price of 0.
TEST_P(EspecificacionesAlmacenDb, UnPrecioNetoNoLlevaDescuentosNiRangos)
{
    ejecutar({QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, EsPrecioNeto, "
                             "PrecioVenta, DtoLinea1) VALUES (1, 'A1', 'SI', 20, 5)"),
              QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, "
                             "DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad, PrecioVenta) "
                             "VALUES (1, 'A1', 1, '2026-03-01 00:00:00.000', '2026-03-31 "
                             "00:00:00.000', 0, 10, 99)")});
    const QVariantList plana =
        almacen
            ->MirarEspecificacionCliente(1, QStringLiteral("A1"),
                                         QStringLiteral("PrecioVenta;DtoLinea1;DtoLinea2"))
            .toList();
    EXPECT_EQ(plana, (QVariantList{20.0, 0.0, 0.0}));
    EXPECT_EQ(numeros(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"),
                                                               dia(2026, 3, 15), 5, 0)),
              (std::vector<double>{20, 0, 0, 0, 4}));

    parametros(QStringLiteral("TarifaEnMonedaOriginal = 'NO'"));
    EXPECT_DOUBLE_EQ(
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"), dia(2026, 3, 15), 5, 2)
            .toList()
            .value(0)
            .toDouble(),
        10);
    EXPECT_TRUE(presentador->texts().isEmpty());
    EXPECT_TRUE(
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"), dia(2026, 3, 15), 5, 0)
            .isNull());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("El precio neto del artículo A1 para el "
                                                   "cliente 1 no se puede pasar a la moneda del "
                                                   "documento: el cambio es 0.")});
}

// A customer-article row whose price and discounts are all 0 states no discount; the number of
// discounts in use clears the others whatever the sources say.
TEST_P(EspecificacionesAlmacenDb, DescuentosDeclaradosYNumeroDeDescuentos)
{
    ejecutar({QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, EsPrecioNeto, "
                             "PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, Comision) VALUES (1, "
                             "'A1', 'NO', 0, 0, 0, 0, 9)")});
    struct Caso
    {
        int numeroDtos;
        std::vector<double> esperado;
    };
    for (const Caso &c :
         {Caso{3, {12, 1, 2, 3, 9}}, Caso{2, {12, 1, 2, 0, 9}}, Caso{1, {12, 1, 0, 0, 9}}}) {
        parametros(QStringLiteral("NumeroDtosLineaVenta = %1").arg(c.numeroDtos));
        EXPECT_EQ(numeros(almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("A1"),
                                                                   dia(2026, 3, 15), 1, 1)),
                  c.esperado)
            << c.numeroDtos;
    }
}

// Whose base discounts win: the customer's under "Cliente" when any is stated, else the
// article's; the article's otherwise, else the customer's.
TEST_P(EspecificacionesAlmacenDb, PrioridadDeLosDescuentosDeLinea)
{
    ejecutar({QStringLiteral("UPDATE ARTICULO SET DtoLinea1 = 0, DtoLinea2 = 0, DtoLinea3 = 0 "
                             "WHERE Codigo = 'A1'"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, DtoLinea1) VALUES "
                             "('A2', 'Tuerca', 9)")});
    struct Caso
    {
        const char *prioridad;
        int cliente;
        const char *articulo;
        std::vector<double> dtos;
    };
    const Caso casos[] = {
        {"Cliente", 2, "A2", {5, 6, 7}},  {"Cliente", 1, "A2", {9, 0, 0}},
        {"Articulo", 2, "A2", {9, 0, 0}}, {"Articulo", 2, "A1", {5, 6, 7}},
        {"Articulo", 9, "A1", {0, 0, 0}},
    };
    for (const Caso &c : casos) {
        parametros(
            QStringLiteral("PrioridadDtosLineaVenta = '%1'").arg(QLatin1String(c.prioridad)));
        EXPECT_EQ(numeros(almacen->MirarEspecificacionCliente(
                      c.cliente, QString::fromLatin1(c.articulo),
                      QStringLiteral("DtoLinea1;DtoLinea2;DtoLinea3"))),
                  c.dtos)
            << c.prioridad << " " << c.cliente << " " << c.articulo;
    }
}

// The requested fields: up to the first empty name, descriptions in the customer's language,
// an option key of a field's lines, a field the article lacks left unassigned; an unknown
// article is Null. Numbers come back as numbers.
TEST_P(EspecificacionesAlmacenDb, CamposPedidosAlCliente)
{
    const auto mirar = [&](int Cliente, const char *Campos) {
        return almacen
            ->MirarEspecificacionCliente(Cliente, QStringLiteral("A1"), QString::fromUtf8(Campos))
            .toList();
    };
    EXPECT_EQ(mirar(1, "Descripcion;;Tarifa"), QVariantList{QStringLiteral("Screw")});
    EXPECT_EQ(mirar(2, "Descripcion;DescripcionAmpliada;Tarifa"),
              (QVariantList{QStringLiteral("Tornillo"), QStringLiteral("Largo"), 1}));
    EXPECT_EQ(mirar(1, "DescripcionAmpliada;TextoAviso:Talla;CodigoEAN"),
              (QVariantList{QStringLiteral("Long"), QStringLiteral("M"), QStringLiteral("841")}));
    for (const char *vacio : {"", ";Tarifa"}) {
        const QVariantList r = mirar(1, vacio);
        ASSERT_EQ(r.size(), 1);
        EXPECT_FALSE(r.at(0).isValid());
    }
    const QVariantList r = mirar(1, "NoExiste;PrecioVenta;Comision");
    ASSERT_EQ(r.size(), 3);
    EXPECT_FALSE(r.at(0).isValid());
    EXPECT_EQ(r.at(1).metaType(), QMetaType::fromType<double>());
    EXPECT_DOUBLE_EQ(r.at(1).toDouble(), 12);
    EXPECT_DOUBLE_EQ(r.at(2).toDouble(), 4);
    // Without a customer the tariff is number 1.
    EXPECT_DOUBLE_EQ(mirar(9, "PrecioVenta").value(0).toDouble(), 10);
    EXPECT_TRUE(
        almacen
            ->MirarEspecificacionCliente(1, QStringLiteral("NOEX"), QStringLiteral("PrecioVenta"))
            .isNull());
    EXPECT_TRUE(
        almacen->MirarEspecificacionRangoCliente(1, QStringLiteral("NOEX"), dia(2026, 3, 1), 1, 1)
            .isNull());
}

// A specification row overrides only what it states; a field the specification tables lack
// keeps the article's value and stops nothing.
TEST_P(EspecificacionesAlmacenDb, UnaEspecificacionSoloCambiaLoQueDeclara)
{
    ejecutar({QStringLiteral("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, "
                             "Descripcion, CodigoEAN) VALUES ('Z1', 'F1', 'Del grupo', '999')"),
              QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, "
                             "DescripcionAmpliada, PrecioVenta) VALUES (1, 'A1', 'Del cliente', "
                             "0)")});
    EXPECT_EQ(almacen
                  ->MirarEspecificacionCliente(
                      1, QStringLiteral("A1"),
                      QStringLiteral("Tarifa;Descripcion;DescripcionAmpliada;CodigoEAN;"
                                     "PrecioVenta"))
                  .toList(),
              (QVariantList{2, QStringLiteral("Del grupo"), QStringLiteral("Del cliente"),
                            QStringLiteral("841"), 12.0}));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// The supplier's price: the supplier-article row's as it is (its currency), else the last
// gross purchase price divided by the rate, in the alternative purchase unit when the article
// has one. Discounts and descriptions from the sources in order; all numbers.
TEST_P(EspecificacionesAlmacenDb, EspecificacionDelProveedor)
{
    const auto mirar = [&](const char *Campos, double Cambio) {
        return almacen
            ->MirarEspecificacionProveedor(1, QStringLiteral("A1"), QString::fromUtf8(Campos),
                                           Cambio)
            .toList();
    };
    // No specification: the article's purchase price (no entries yet), the article's discounts.
    EXPECT_EQ(mirar("PrecioCompra;DtoLinea1;DtoLinea3;Descripcion", 2),
              (QVariantList{4.0, 1.0, 3.0, QStringLiteral("Screw")}));
    ejecutar({QStringLiteral("UPDATE ARTICULO SET UnidadAlternativaCompra = 'CAJ', "
                             "FactorConversionCompra = 12 WHERE Codigo = 'A1'")});
    // The alternative unit counts only where purchases are counted in it.
    EXPECT_EQ(mirar("PrecioCompra", 0), QVariantList{8.0});
    parametros(QStringLiteral("CantidadUdAltCompra = 'SI'"));
    EXPECT_EQ(mirar("PrecioCompra", 0), QVariantList{96.0});
    ejecutar(
        {QStringLiteral("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, "
                        "PrecioCompra, DtoLinea1, DtoLinea2, DtoLinea3, "
                        "DescripcionAmpliada) VALUES (1, 'A1', 7, 5, 0, 0, '+Con arandela')")});
    EXPECT_EQ(mirar("PrecioCompra;DtoLinea1;DtoLinea2;DescripcionAmpliada;Descuento", 2),
              (QVariantList{7.0, 5.0, 0.0, QStringLiteral("Long\r\nCon arandela"), QVariant()}));
    EXPECT_TRUE(presentador->texts().isEmpty());

    // A field the supplier-article table lacks is said, not thrown; the article's value stays.
    EXPECT_EQ(mirar("CodigoEAN;PrecioCompra", 1), (QVariantList{QStringLiteral("841"), 7.0}));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("La especificación de proveedor y artículo no "
                                                   "tiene el campo CodigoEAN: se deja el valor "
                                                   "de las demás fuentes.")});
    EXPECT_TRUE(
        almacen->MirarEspecificacionProveedor(1, QString(), QStringLiteral("PrecioCompra"), 1)
            .isNull());
    EXPECT_TRUE(almacen
                    ->MirarEspecificacionProveedor(1, QStringLiteral("NOEX"),
                                                   QStringLiteral("PrecioCompra"), 1)
                    .isNull());
}

// The purchase price of what a reference names: an outside operation of a work order (its
// tariff in the document's currency), a bought unit, a unit processed outside. An operation
// done inside, or a reference whose order is not a number, gives nothing.
TEST_P(EspecificacionesAlmacenDb, EspecificacionDeReferenciasDeOrden)
{
    ejecutar({QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, TipoOperacion, "
                             "Tarifa, CodigoComponente, Descripcion, DescripcionAmpliada) VALUES "
                             "(100, 10, 'Externa', 30, 'A1', 'Pintar', 'En rojo')"),
              QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, TipoOperacion, "
                             "Tarifa) VALUES (100, 20, 'Interna', 40)"),
              QStringLiteral("INSERT INTO UDADCOM (NumeroOrden, Unidad, Precio, Descripcion) "
                             "VALUES (100, 'U1', 2.5, 'Caja')"),
              QStringLiteral("INSERT INTO UDADEXT (NumeroOrden, Unidad, PrecioTrabajos) VALUES "
                             "(100, 'U''2', 3.5)")});
    const QString campos = QStringLiteral("PrecioCompra;Descripcion;DescripcionAmpliada");
    struct Caso
    {
        const char *referencia;
        QVariantList esperado;
    };
    const Caso casos[] = {
        {"OF:100/10",
         {15.0, QStringLiteral("Pintar"), QStringLiteral("Artículo: A1 - Tornillo\r\nEn rojo")}},
        {"OF:100/20", {QVariant(), QVariant(), QVariant()}},
        {"OF:1 OR 1=1/10", {QVariant(), QVariant(), QVariant()}},
        {"UC:100/U1", {2.5, QStringLiteral("Caja"), QString()}},
        {"UE:100/U'2", {3.5, QString(), QString()}},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(
            almacen->MirarEspecificacionProveedor(1, QString::fromUtf8(c.referencia), campos, 2)
                .toList(),
            c.esperado)
            << c.referencia;
    }
}

// The supplier's range rows from the last line back: the first that holds the date and the
// quantity applies (its price not divided by the rate, the discounts it states); the number
// of purchase discounts clears the others.
TEST_P(EspecificacionesAlmacenDb, RangosDelProveedor)
{
    ejecutar({QStringLiteral("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, "
                             "PrecioCompra, DtoLinea1, DtoLinea2, DtoLinea3) VALUES (1, 'A1', 7, "
                             "0, 0, 0)"),
              QStringLiteral("INSERT INTO PROVARTR (CodigoProveedor, CodigoArticulo, Linea, "
                             "DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad, PrecioCompra, "
                             "DtoLinea2) VALUES (1, 'A1', 1, '2026-03-01 00:00:00.000', "
                             "'2026-03-31 00:00:00.000', 1, 100, 6, 0)"),
              QStringLiteral("INSERT INTO PROVARTR (CodigoProveedor, CodigoArticulo, Linea, "
                             "DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad, PrecioCompra, "
                             "DtoLinea2) VALUES (1, 'A1', 2, '2026-03-01 00:00:00.000', "
                             "'2026-03-31 00:00:00.000', 50, 100, 0, 4)")});
    struct Caso
    {
        plat::DateTime fecha;
        double cantidad;
        int numeroDtos;
        std::vector<double> esperado;
    };
    const Caso casos[] = {
        {dia(2026, 4, 1), 10, 3, {7, 0, 0, 0}},
        {dia(2026, 3, 1), 10, 3, {6, 0, 0, 0}},
        {dia(2026, 3, 31), 100, 3, {7, 0, 4, 0}},
        {dia(2026, 3, 31), 100, 1, {7, 0, 0, 0}},
    };
    for (const Caso &c : casos) {
        parametros(QStringLiteral("NumeroDtosLineaCompra = %1").arg(c.numeroDtos));
        EXPECT_EQ(numeros(almacen->MirarEspecificacionRangoProveedor(1, QStringLiteral("A1"),
                                                                     c.fecha, c.cantidad, 2)),
                  c.esperado)
            << c.cantidad << " " << c.numeroDtos;
    }
}

// Cascaded discounts, each step rounded to the currency's decimals.
TEST_P(EspecificacionesAlmacenDb, ImporteDeLineaConDescuentosEnCascada)
{
    struct Caso
    {
        double cantidad, precio, dto1, dto2, dto3;
        int moneda;
        double importe;
    };
    const Caso casos[] = {
        {3, 10, 10, 10, 0, 1, 24.30},
        {1, 9.99, 33.333, 0, 0, 1, 6.66},
        {7, 1.15, 0, 0, 0, 3, 8},
        {2, 100, 50, 50, 50, 1, 25},
    };
    for (const Caso &c : casos) {
        EXPECT_DOUBLE_EQ(
            almacen->CalculaImporteLinea(c.cantidad, c.precio, c.dto1, c.dto2, c.dto3, c.moneda),
            c.importe);
    }
}

TEST_P(EspecificacionesAlmacenDb, ColorDelGradoDeAvance)
{
    EXPECT_EQ(almacen->ColorGradoAvance(QStringLiteral("0")), ValorColor(0x008000));
    EXPECT_EQ(almacen->ColorGradoAvance(QStringLiteral("1")), ValorColor(0xFF0000));
    EXPECT_EQ(almacen->ColorGradoAvance(QStringLiteral("2")), ValorColor(0xFF00FF));
    EXPECT_EQ(almacen->ColorGradoAvance(QStringLiteral("3")), ValorColor(0x0000FF));
    EXPECT_EQ(almacen->ColorGradoAvance(QStringLiteral("9")), ValorColor(0x008000));
}
