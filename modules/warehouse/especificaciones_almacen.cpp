// Price specifications of customers and suppliers: the commercial conditions of an article for
// a customer or a supplier, looked up in a fixed order of sources, each overriding the earlier
// ones only with what it states. Also the amount of a line after its cascaded discounts and the
// colour of a degree of progress.
//
// Order of the sales look-up: the article (its fields, the customer's tariff, the base line
// discounts of the customer or the article), the specification of the customer's and the
// article's analysis groups, the customer-article specification. The look-up with ranges then
// adds the dated tariff, the group range row and the customer-article range row (a price in a
// range row resets the three discounts first). The purchase look-up: the article (or the work
// order's operation or unit a reference names), then the supplier-article specification, then
// its range rows.
#include "especificaciones_almacen_internos.h"
#include "modulo_almacen.h"

#include "common/colores_fuentes.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/referencias_documento.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/grupos_analisis.h"
#include "datamodule/monedas.h"
#include "datamodule/parametros_generales.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <QColor>

#include <array>

namespace especificaciones_almacen {

// Reads the field from the current record of the general parameters. A closed or empty table and
// an unknown field give an empty string, so callers that compare with "SI" or "Cliente" fall into
// their other branch, and a count read with toInt becomes 0.
QString parametroGeneral(const QString &Campo)
{
    TOKTTable &parametros = ParamGenerales();
    if (!parametros.Active() || parametros.IsEmpty())
        return QString();
    const plat::Field *campo = parametros.FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

// Three cases give the same invalid QVariant: a column the query did not return, a result without
// rows and a Null. Callers that must tell a lacking column from a Null ask tiene or esNumerica.
// The value comes from row 0, whatever number of rows the query returned.
QVariant Fila::valor(const QString &Campo) const
{
    const int columna = m_resultado.columnIndex(Campo);
    if (columna < 0 || !hay())
        return QVariant();
    const QVariant v = m_resultado.value(0, columna);
    return v.isNull() ? QVariant() : v;
}

QString Fila::texto(const QString &Campo) const
{
    const QVariant v = valor(Campo);
    if (!v.isValid())
        return QString();
    // The exact type is tested because dates need the day-first text here; the remaining types
    // take Qt's own conversion in the last line.
    if (v.canConvert<plat::DateTime>() && v.metaType() == QMetaType::fromType<plat::DateTime>())
        return v.value<plat::DateTime>().toQDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

double Fila::numero(const QString &Campo) const
{
    return comoNumero(valor(Campo));
}

// Judges by the column's type and not by the value, so a Null number is still numeric and a result
// without rows can answer. Dates count as numeric: superponer then tests them through comoNumero,
// where a date of value 0 counts as not stated.
bool Fila::esNumerica(const QString &Campo) const
{
    const int columna = m_resultado.columnIndex(Campo);
    if (columna < 0)
        return false;
    const QMetaType tipo = m_resultado.columns[size_t(columna)].type;
    return tipo == QMetaType::fromType<int>() || tipo == QMetaType::fromType<qlonglong>() ||
           tipo == QMetaType::fromType<double>() || tipo == QMetaType::fromType<plat::DateTime>();
}

Fila leerFila(const QString &Sql, const QVariantList &Valores)
{
    return Fila(Sesion().Conexion().execute(Sql, Valores));
}

// Stops at the first empty name instead of skipping it: "A;B;" gives A and B, but "A;;B" gives
// just A, and an empty Campos gives an empty list. The position of a name here is the position of
// its value in the answer of the look-ups.
QStringList camposPedidos(const QString &Campos)
{
    QStringList nombres;
    for (const QString &nombre : Campos.split(u';')) {
        if (nombre.isEmpty())
            break;
        nombres.append(nombre);
    }
    return nombres;
}

double comoNumero(const QVariant &Valor)
{
    if (!Valor.isValid() || Valor.isNull())
        return 0;
    if (Valor.metaType() == QMetaType::fromType<plat::DateTime>())
        return Valor.value<plat::DateTime>().value();
    if (Valor.metaType() == QMetaType::fromType<QString>())
        return TextoANumero(Valor.toString());
    return Valor.toDouble();
}

bool numeroDeclarado(const QVariant &Valor)
{
    return Valor.isValid() && !Valor.isNull() && !EsCero(comoNumero(Valor));
}

// Tabla is put into the text of the statement because a table name cannot be a bound parameter;
// pass a fixed table name that has the columns Codigo and CodigoMoneda. An unknown account gives
// no row, and an account without currency gives a Null from the left join. Both come back as 0,
// which the caller must replace before dividing.
double cambioCuenta(const char *Tabla, int Codigo)
{
    const Fila fila = leerFila(QStringLiteral("SELECT M.Cambio FROM %1 C LEFT JOIN MONEDA M ON "
                                              "C.CodigoMoneda = M.Codigo WHERE C.Codigo = ?")
                                   .arg(QLatin1String(Tabla)),
                               {Codigo});
    return ValorFloatValido(fila.numero(QStringLiteral("Cambio")), 0);
}

namespace {

const QString kDescripcion = QStringLiteral("Descripcion");
const QString kDescripcionAmpliada = QStringLiteral("DescripcionAmpliada");

// A requested element: the field's name and, after ":", the key of an option line.
struct Pedido
{
    QString campo;
    QString clave;
};

// Cuts at the first colon: "Campo:Clave" gives campo "Campo" and clave "Clave", and a later colon
// stays in the key. "Campo:" leaves the key empty, so it is treated like a plain "Campo".
Pedido pedido(const QString &Elemento)
{
    const int dosPuntos = Elemento.indexOf(u':');
    if (dosPuntos < 0)
        return {Elemento, QString()};
    return {Elemento.left(dosPuntos), Elemento.mid(dosPuntos + 1)};
}

// The value of a field for an element: the field's own value (numbers stay numbers), or the
// key's value in its option lines.
QVariant valorPedido(const Fila &Origen, const Pedido &P)
{
    if (P.clave.isEmpty())
        return Origen.valor(P.campo);
    return GetValorOpcion(P.clave, Origen.texto(P.campo));
}

// What a specification row states overrides the element: a number or date that is not Null
// and not zero, a text that is not empty.
void superponer(QVariant &Elemento, const Fila &Origen, const Pedido &P)
{
    // An element with a key takes the text path even when its column is numeric, since what is
    // wanted is the option's text and not the column's number.
    if (Origen.esNumerica(P.campo) && P.clave.isEmpty()) {
        const QVariant v = Origen.valor(P.campo);
        if (numeroDeclarado(v))
            Elemento = v;
        return;
    }
    const QString texto =
        P.clave.isEmpty() ? Origen.texto(P.campo) : GetValorOpcion(P.clave, Origen.texto(P.campo));
    if (!texto.isEmpty())
        Elemento = texto;
}

std::array<double, 3> descuentos(const Fila &Origen)
{
    return {Origen.numero(QStringLiteral("DtoLinea1")), Origen.numero(QStringLiteral("DtoLinea2")),
            Origen.numero(QStringLiteral("DtoLinea3"))};
}

// Decides whether a record states discounts of its own. One discount other than zero is enough for
// the three to be taken together, zeros included, so that discounts of two records are not mixed.
bool algunoDeclarado(const std::array<double, 3> &Dtos)
{
    return !EsCero(Dtos[0]) || !EsCero(Dtos[1]) || !EsCero(Dtos[2]);
}

// The analysis groups of a customer and an article in the default categories of their profiles.
struct Grupos
{
    QString cliente;
    QString articulo;
};

Grupos gruposAnalisis(int CodigoCliente, const QString &CodigoArticulo)
{
    // The customer's code is passed as text, like the article's. The two groups together form the
    // key of GACLIART and GACLIARR.
    return {DatosGruposAnalisis::GrupoAnalisisDelDato(
                QStringLiteral("CLIENTE"),
                DatosGruposAnalisis::CategoriaGrupoPorDefecto(QStringLiteral("Cliente")),
                QString::number(CodigoCliente), QString()),
            DatosGruposAnalisis::GrupoAnalisisDelDato(
                QStringLiteral("ARTICULO"),
                DatosGruposAnalisis::CategoriaGrupoPorDefecto(QStringLiteral("Articulo")),
                CodigoArticulo, QString())};
}

// Applies the range row of a sales specification: a price resets the three discounts, each
// discount and the commission stated replaces its element. Elements: price, three discounts,
// commission.
void aplicarRangoVenta(QVariantList &Resultado, const Fila &Rango)
{
    if (!Rango.hay())
        return;
    const double precio = Rango.numero(QStringLiteral("PrecioVenta"));
    if (!EsCero(precio)) {
        // The discounts are reset before those of the same row are applied, so the order of these
        // two steps matters. With {100, 5, 3, 0, 2} and a row of price 80 and first discount 10,
        // the reset gives {80, 0, 0, 0, 2} and the loop below {80, 10, 0, 0, 2}. Without a price
        // in the row, the 3 would have stayed.
        Resultado[0] = precio;
        Resultado[1] = Resultado[2] = Resultado[3] = 0.0;
    }
    const std::array<double, 3> dtos = descuentos(Rango);
    for (int i = 0; i < 3; ++i) {
        if (!EsCero(dtos[size_t(i)]))
            Resultado[i + 1] = dtos[size_t(i)];
    }
    const double comision = Rango.numero(QStringLiteral("Comision"));
    if (!EsCero(comision))
        Resultado[4] = comision;
}

// With NumeroDtos 1 only the first discount stays, with 2 the first two.
void limitarDescuentos(QVariantList &Resultado, const QString &NumeroDtos)
{
    // An empty parameter or one that is not a number becomes 0 and, like 3, limits nothing. With
    // 1, {100, 10, 5, 2} becomes {100, 10, 0, 0}. Positions 1 to 3 must hold the discounts, as
    // they do in the sales and the purchase range look-ups.
    const int numero = NumeroDtos.toInt();
    if (numero == 1)
        Resultado[2] = Resultado[3] = 0.0;
    else if (numero == 2)
        Resultado[3] = 0.0;
}

// Gives exactly Elementos numbers: a position past the end of the list, or one that no source
// filled, becomes 0. The range look-ups can then index and divide without testing for invalid
// values.
QVariantList comoNumeros(const QVariant &Especificacion, int Elementos)
{
    const QVariantList lista = Especificacion.toList();
    QVariantList numeros;
    for (int i = 0; i < Elementos; ++i)
        numeros.append(comoNumero(lista.value(i)));
    return numeros;
}

QVariant dateVariant(plat::DateTime Fecha)
{
    return QVariant::fromValue(Fecha);
}

// Tells that a specification table lacks a requested field (the field keeps its earlier value).
void avisarCampoInexistente(const QString &Tabla, const QString &Campo)
{
    MensajeAviso(QStringLiteral("La especificación de %1 no tiene el campo %2: se deja el valor "
                                "de las demás fuentes.")
                     .arg(Tabla, Campo));
}

// A whole number from the part of a reference; false when it is not one.
bool parteNumerica(const QString &Parte, const QString &Referencia, int &Numero)
{
    bool ok = false;
    // Numero is written even on failure, when Qt's toInt leaves 0 in it, so callers must go by the
    // returned flag and not by the number.
    Numero = GetParteReferencia(Parte, Referencia).trimmed().toInt(&ok);
    return ok;
}

} // namespace
} // namespace especificaciones_almacen

// Returns a list with one value per name in Campos, in the same order, or an invalid QVariant when
// the article does not exist. The sources are applied one after another on the same list, so
// moving a block changes which one wins. An element that no source fills stays invalid inside the
// list.
QVariant TMDAlmacen::MirarEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo,
                                                const QString &Campos)
{
    using namespace especificaciones_almacen;
    // The extension list is empty in this program; a hook would answer here.
    if (TieneExtension(QStringLiteral("MirarEspecificacionCliente")))
        return QVariant();
    const Fila articulo =
        leerFila(QStringLiteral("SELECT * FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (!articulo.hay())
        return QVariant();
    // An unknown customer does not end the look-up: the price then comes from tariff 1, the
    // discounts from the article, and no translation is read.
    const Fila cliente =
        leerFila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente});
    const Fila traduccion =
        cliente.hay() ? leerFila(QStringLiteral("SELECT * FROM DESARTIC WHERE CodigoArticulo = ? "
                                                "AND Idioma = ?"),
                                 {CodigoArticulo, cliente.texto(QStringLiteral("Idioma"))})
                      : Fila();

    // Base line discounts, always the three of one record.
    std::array<double, 3> base{0, 0, 0};
    // The record with priority gives way to the other only when its three discounts are zero. With
    // article 10/0/0 and customer 0/5/0, the parameter "Cliente" gives 0/5/0 and another value
    // gives 10/0/0, not 10/5/0 in either case.
    if (parametroGeneral(QStringLiteral("PrioridadDtosLineaVenta")) == QLatin1String("Cliente")) {
        if (cliente.hay())
            base = descuentos(cliente);
        if (!algunoDeclarado(base))
            base = descuentos(articulo);
    } else {
        base = descuentos(articulo);
        if (!algunoDeclarado(base) && cliente.hay())
            base = descuentos(cliente);
    }

    const QStringList nombres = camposPedidos(Campos);
    QList<Pedido> pedidos;
    for (const QString &nombre : nombres)
        pedidos.append(pedido(nombre));
    // The list has at least one element, so a call with no field names still gets a list with one
    // invalid value, which callers can tell from the invalid QVariant of a missing article.
    QVariantList resultado(qMax(1, int(pedidos.size())));

    // The article, the customer's tariff and the base discounts.
    const int tarifa = cliente.hay() ? int(cliente.numero(QStringLiteral("Tarifa"))) : 0;
    for (int i = 0; i < pedidos.size(); ++i) {
        const QString &campo = pedidos[i].campo;
        QVariant &e = resultado[i];
        if (campo == QLatin1String("PrecioVenta")) {
            // The tariff is read without looking at its dates; the look-up with ranges does that
            // later. If there is no row for this tariff the price is 0, which a later
            // specification can still replace.
            const Fila precio = leerFila(QStringLiteral("SELECT Precio FROM TARIFA WHERE "
                                                        "CodigoArticulo = ? AND NumeroTarifa = ?"),
                                         {CodigoArticulo, cliente.hay() ? tarifa : 1});
            e = precio.numero(QStringLiteral("Precio"));
        } else if (campo == QLatin1String("Tarifa")) {
            e = tarifa;
        } else if (campo == QLatin1String("DtoLinea1") || campo == QLatin1String("DtoLinea2") ||
                   campo == QLatin1String("DtoLinea3")) {
            // The last character of the name selects the discount: "DtoLinea2" gives digit 2 and
            // so index 1. The exact comparison above keeps the digit between 1 and 3.
            e = base[size_t(campo.back().digitValue() - 1)];
        } else if (campo == kDescripcion || campo == kDescripcionAmpliada) {
            e = articulo.texto(campo);
            // An existing translation row replaces the article's text even when its own field is
            // empty. The language was the customer's, so without a customer the article's text
            // stays.
            if (cliente.hay() && traduccion.hay())
                e = traduccion.texto(campo);
        } else if (articulo.tiene(campo)) {
            e = valorPedido(articulo, pedidos[i]);
        }
    }

    // The specification of the customer's and the article's analysis groups. A field the
    // specification tables lack is no condition they state: it keeps the earlier value.
    const Grupos grupos = gruposAnalisis(CodigoCliente, CodigoArticulo);
    const Fila grupo = leerFila(QStringLiteral("SELECT * FROM GACLIART WHERE "
                                               "GrupoAnalisisCliente = ? AND "
                                               "GrupoAnalisisArticulo = ?"),
                                {grupos.cliente, grupos.articulo});
    if (grupo.hay()) {
        // A group price brings its own discounts, zeros included, because the earlier ones
        // belonged to another price. With base discount 10 and a group row of price 50 and
        // discount 0, the result is 0; without a group price, the 10 stays. This holds when
        // PrecioVenta is among the requested names; otherwise a discount of zero overrides
        // nothing.
        const bool precioDeGrupo = nombres.contains(QStringLiteral("PrecioVenta")) &&
                                   !EsCero(grupo.numero(QStringLiteral("PrecioVenta")));
        for (int i = 0; i < pedidos.size(); ++i) {
            const QString &campo = pedidos[i].campo;
            // CodigoEAN keeps the value taken from the article even if the specification has a
            // column of that name.
            if (campo == QLatin1String("CodigoEAN") || !grupo.tiene(campo))
                continue;
            if (campo.contains(QLatin1String("DtoLinea")) && precioDeGrupo &&
                grupo.esNumerica(campo))
                resultado[i] = grupo.numero(campo);
            else
                superponer(resultado[i], grupo, pedidos[i]);
        }
    }

    // The customer-article specification: a net price takes no discount.
    const Fila especifica = leerFila(QStringLiteral("SELECT * FROM CLIEARTI WHERE CodigoCliente = "
                                                    "? AND CodigoArticulo = ?"),
                                     {CodigoCliente, CodigoArticulo});
    if (especifica.hay()) {
        const bool neto =
            especifica.texto(QStringLiteral("EsPrecioNeto")).trimmed() == QLatin1String("SI");
        // Here a single discount is enough for the three to be taken as they stand, and the price
        // counts even if it was not requested. Specification 0/5/0 over base 10/0/0 gives 0/5/0,
        // or 0/0/0 when the price is net. A row that states neither a price nor a discount leaves
        // the earlier discounts, since superponer ignores zeros.
        const bool declarada = algunoDeclarado(descuentos(especifica)) ||
                               !EsCero(especifica.numero(QStringLiteral("PrecioVenta")));
        for (int i = 0; i < pedidos.size(); ++i) {
            const QString &campo = pedidos[i].campo;
            if (campo == QLatin1String("CodigoEAN") || !especifica.tiene(campo))
                continue;
            if (campo.contains(QLatin1String("DtoLinea")) && declarada &&
                especifica.esNumerica(campo))
                resultado[i] = neto ? 0.0 : especifica.numero(campo);
            else
                superponer(resultado[i], especifica, pedidos[i]);
        }
    }
    return resultado;
}

// Returns five numbers in a fixed order: price, three discounts and commission. aplicarRangoVenta
// and limitarDescuentos rely on these positions. Cambio divides the price unless the parameter
// TarifaEnMonedaOriginal is "SI": 120 with a Cambio of 1.2 gives 100.
QVariant TMDAlmacen::MirarEspecificacionRangoCliente(int CodigoCliente,
                                                     const QString &CodigoArticulo,
                                                     plat::DateTime Fecha, double Cantidad,
                                                     double Cambio)
{
    using namespace especificaciones_almacen;
    if (TieneExtension(QStringLiteral("MirarEspecificacionRangoCliente")))
        return QVariant();
    const QVariant plana =
        MirarEspecificacionCliente(CodigoCliente, CodigoArticulo,
                                   QStringLiteral("PrecioVenta;DtoLinea1;DtoLinea2;DtoLinea3;"
                                                  "Comision"));
    // An invalid answer means that the article was not found or an extension took over. It must be
    // tested before comoNumeros, which would turn it into five zeros that look like a real answer.
    if (plana.isNull())
        return QVariant();
    QVariantList resultado = comoNumeros(plana, 5);
    const bool monedaOriginal =
        parametroGeneral(QStringLiteral("TarifaEnMonedaOriginal")) == QLatin1String("SI");

    // A net price of the customer-article pair ends the look-up: no range, no discount count.
    const Fila neto = leerFila(QStringLiteral("SELECT EsPrecioNeto FROM CLIEARTI WHERE "
                                              "CodigoCliente = ? AND CodigoArticulo = ?"),
                               {CodigoCliente, CodigoArticulo});
    if (neto.texto(QStringLiteral("EsPrecioNeto")).trimmed() == QLatin1String("SI")) {
        if (monedaOriginal)
            return resultado;
        // On this path a Cambio of 0 is not replaced by the customer's currency or by 1, as
        // happens further down. The user is told and the caller gets an invalid QVariant instead
        // of a price in the wrong currency.
        if (EsCero(Cambio)) {
            MensajeAviso(QStringLiteral("El precio neto del artículo %1 para el cliente %2 no se "
                                        "puede pasar a la moneda del documento: el cambio es 0.")
                             .arg(CodigoArticulo)
                             .arg(CodigoCliente));
            return QVariant();
        }
        resultado[0] = ValorFloatValido(resultado[0].toDouble() / Cambio, 0);
        return resultado;
    }

    // The lowest tariff whose dates hold Fecha, whatever the customer's own tariff.
    const Fila fechada = leerFila(QStringLiteral("SELECT TOP 1 Precio FROM TARIFA WHERE "
                                                 "CodigoArticulo = ? AND DesdeFecha <= ? AND "
                                                 "HastaFecha >= ? ORDER BY NumeroTarifa"),
                                  {CodigoArticulo, dateVariant(Fecha), dateVariant(Fecha)});
    // A dated tariff replaces the price found so far, including that of a specification, but
    // leaves the discounts and the commission. Without a tariff for the date the query has no row,
    // the number is 0 and the earlier price stays.
    if (!EsCero(fechada.numero(QStringLiteral("Precio"))))
        resultado[0] = fechada.numero(QStringLiteral("Precio"));

    // The given Cambio comes first, then that of the customer's currency, then 1. The last step
    // keeps the division at the end from dividing by zero when the customer or its currency has
    // none.
    if (EsCero(Cambio))
        Cambio = cambioCuenta("CLIENTE", CodigoCliente);
    if (EsCero(Cambio))
        Cambio = 1;

    // The range rows (both bounds inclusive, the highest line wins): the groups', then the
    // customer-article pair's, which wins over it.
    const QString rangos = QStringLiteral(" AND DesdeFecha <= ? AND HastaFecha >= ? AND "
                                          "DesdeCantidad <= ? AND HastaCantidad >= ? ORDER BY "
                                          "Linea DESC");
    const Grupos grupos = gruposAnalisis(CodigoCliente, CodigoArticulo);
    // The values follow the question marks: first the two of the key, then the date twice and the
    // quantity twice for the bounds in rangos. The same row, applied before the customer-article
    // one, loses to it wherever both state something; a price in the later row also clears the
    // discounts set here.
    aplicarRangoVenta(resultado, leerFila(QStringLiteral("SELECT TOP 1 * FROM GACLIARR WHERE "
                                                         "GrupoAnalisisCliente = ? AND "
                                                         "GrupoAnalisisArticulo = ?") +
                                              rangos,
                                          {grupos.cliente, grupos.articulo, dateVariant(Fecha),
                                           dateVariant(Fecha), Cantidad, Cantidad}));
    aplicarRangoVenta(resultado,
                      leerFila(QStringLiteral("SELECT TOP 1 * FROM CLIEARTR WHERE CodigoCliente "
                                              "= ? AND CodigoArticulo = ?") +
                                   rangos,
                               {CodigoCliente, CodigoArticulo, dateVariant(Fecha),
                                dateVariant(Fecha), Cantidad, Cantidad}));

    // The limit comes after both range rows so that it also covers the discounts they brought. The
    // conversion comes last because tariff and range prices are both still unconverted up to here;
    // dividing earlier would leave a range price undivided.
    limitarDescuentos(resultado, parametroGeneral(QStringLiteral("NumeroDtosLineaVenta")));
    if (!monedaOriginal)
        resultado[0] = ValorFloatValido(resultado[0].toDouble() / Cambio, 0);
    return resultado;
}

// CodigoArticulo may be an article's code or a reference to a work order's operation or unit, and
// this decides where the main fields come from. The answer is a list in the order of Campos, or an
// invalid QVariant for an empty code or an unknown article. A reference that finds no document
// still gets a list, with what the other sources state.
QVariant TMDAlmacen::MirarEspecificacionProveedor(int CodigoProveedor,
                                                  const QString &CodigoArticulo,
                                                  const QString &Campos, double Cambio)
{
    using namespace especificaciones_almacen;
    if (TieneExtension(QStringLiteral("MirarEspecificacionProveedor")))
        return QVariant();
    if (CodigoArticulo.isEmpty())
        return QVariant();
    const bool esArticulo = EsReferenciaSinPrefijo(CodigoArticulo);
    // For a reference this row stays empty, so its later reads give empty texts and zeros without
    // a test at each place.
    Fila articulo;
    if (esArticulo) {
        articulo =
            leerFila(QStringLiteral("SELECT * FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
        if (!articulo.hay())
            return QVariant();
    }
    const Fila proveedor =
        leerFila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor});
    const Fila traduccion =
        proveedor.hay()
            ? leerFila(QStringLiteral("SELECT * FROM DESARTIC WHERE CodigoArticulo = ? AND "
                                      "Idioma = ?"),
                       {CodigoArticulo, proveedor.texto(QStringLiteral("Idioma"))})
            : Fila();
    // Searched with the code as it came, so a reference can have a specification of its own. It is
    // read this early because the price of an article looks in it first, although its other fields
    // are applied at the end.
    const Fila especifica = leerFila(QStringLiteral("SELECT * FROM PROVARTI WHERE "
                                                    "CodigoProveedor = ? AND CodigoArticulo = ?"),
                                     {CodigoProveedor, CodigoArticulo});

    // The work order's operation or unit a reference names; an order or sequence that is not a
    // number names none.
    const bool esOperacion = EsReferenciaOF(CodigoArticulo);
    // The three kinds exclude one another, tested in this order, so a code that matches more than
    // one test is handled as the first.
    const bool esComprada = !esOperacion && EsReferenciaUC(CodigoArticulo);
    const bool esExterior = !esOperacion && !esComprada && EsReferenciaUE(CodigoArticulo);
    Fila documento;
    int orden = 0;
    int secuencia = 0;
    if (esOperacion && parteNumerica(QStringLiteral("OF"), CodigoArticulo, orden) &&
        parteNumerica(QStringLiteral("SEC"), CodigoArticulo, secuencia)) {
        documento = leerFila(QStringLiteral("SELECT * FROM OORDEN WHERE NumeroOrden = ? AND "
                                            "NumeroSecuencia = ?"),
                             {orden, secuencia});
    } else if ((esComprada || esExterior) &&
               parteNumerica(QStringLiteral("OT"), CodigoArticulo, orden)) {
        const QString unidad = GetParteReferencia(
            esComprada ? QStringLiteral("UC") : QStringLiteral("UE"), CodigoArticulo);
        documento =
            leerFila(QStringLiteral("SELECT * FROM %1 WHERE NumeroOrden = ? AND Unidad = ?")
                         .arg(esComprada ? QLatin1String("UDADCOM") : QLatin1String("UDADEXT")),
                     {orden, unidad});
    }

    // Replaced before the first division below. Here a Cambio of 0 means 1, without looking at the
    // supplier's currency.
    if (EsCero(Cambio))
        Cambio = 1;

    // Base line discounts: the supplier's or the article's, the three of one record.
    std::array<double, 3> base{0, 0, 0};
    // The three discounts come from a single record. With "Proveedor", a supplier whose discounts
    // are zero yields to the article; otherwise an article whose discounts are zero, or a
    // reference, yields to the supplier.
    if (parametroGeneral(QStringLiteral("PrioridadDtosLineaCompra")) ==
        QLatin1String("Proveedor")) {
        if (proveedor.hay() && algunoDeclarado(descuentos(proveedor)))
            base = descuentos(proveedor);
        else if (esArticulo)
            base = descuentos(articulo);
    } else {
        if (esArticulo)
            base = descuentos(articulo);
        if (!algunoDeclarado(base) && proveedor.hay())
            base = descuentos(proveedor);
    }

    const QStringList nombres = camposPedidos(Campos);
    QVariantList resultado(qMax(1, int(nombres.size())));
    static const QStringList kPrincipales = {QStringLiteral("PrecioCompra"),
                                             QStringLiteral("Descuento"), kDescripcion,
                                             kDescripcionAmpliada};
    for (int i = 0; i < nombres.size(); ++i) {
        const QString &campo = nombres[i];
        QVariant &e = resultado[i];
        // These fields depend on what the code names, so they are decided before the general
        // reading of the article. Where a branch leaves with continue, or has no case for the
        // field, as with Descuento for an article, the element stays invalid until the
        // specification below fills it.
        if (kPrincipales.contains(campo)) {
            if (esOperacion) {
                // Only an operation done outside is bought.
                if (!documento.hay() ||
                    documento.texto(QStringLiteral("TipoOperacion")).trimmed() !=
                        QLatin1String("Externa"))
                    continue;
                if (campo == QLatin1String("PrecioCompra")) {
                    e = ValorFloatValido(documento.numero(QStringLiteral("Tarifa")) / Cambio, 0);
                } else if (campo == kDescripcionAmpliada) {
                    const QString componente = documento.texto(QStringLiteral("CodigoComponente"));
                    const Fila delComponente = leerFila(
                        QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                        {componente});
                    // The buyer needs to know which piece the operation is done on, so the
                    // component's code and description go first and the operation's long text on
                    // the next line.
                    e = QStringLiteral("Artículo: ") + componente + QStringLiteral(" - ") +
                        delComponente.texto(kDescripcion) + CRLF +
                        documento.texto(kDescripcionAmpliada);
                } else {
                    e = documento.texto(campo);
                }
            } else if (esComprada || esExterior) {
                if (!documento.hay())
                    continue;
                if (campo == QLatin1String("PrecioCompra"))
                    e = documento.numero(esComprada ? QStringLiteral("Precio")
                                                    : QStringLiteral("PrecioTrabajos"));
                else
                    e = documento.texto(campo);
            } else if (campo == kDescripcion || campo == kDescripcionAmpliada) {
                e = articulo.texto(campo);
                if (proveedor.hay() && traduccion.hay())
                    e = traduccion.texto(campo);
            } else if (campo == QLatin1String("PrecioCompra")) {
                // The agreed price goes first and is neither divided by Cambio nor converted
                // between units. The last purchase price is searched when that is zero and the
                // code is an article; a reference of none of the three kinds ends with 0.
                double precio = especifica.numero(QStringLiteral("PrecioCompra"));
                if (EsCero(precio) && esArticulo) {
                    // The supplier's last gross purchase price, in the purchase unit.
                    precio = ValorFloatValido(UltimoPrecioCompra(CodigoArticulo, plat::DateTime(),
                                                                 CodigoProveedor,
                                                                 QStringLiteral("PrecioBruto")) /
                                                  Cambio,
                                              0);
                    const double factor = articulo.numero(QStringLiteral("FactorConversionCompra"));
                    // The last price is per stock unit, so it is multiplied to get that of the
                    // purchase unit: 2.50 with a factor of 12 gives 30.00. A factor of 0 is
                    // skipped, because it would turn a known price into 0.
                    if (TieneUnidadAlternativa(CodigoArticulo, QStringLiteral("Compra")) &&
                        !EsCero(factor))
                        precio = RedondearDecimales(precio * factor, 2);
                }
                e = precio;
            }
        } else if (campo == QLatin1String("DtoLinea1") || campo == QLatin1String("DtoLinea2") ||
                   campo == QLatin1String("DtoLinea3")) {
            e = base[size_t(campo.back().digitValue() - 1)];
        } else if (articulo.tiene(campo)) {
            e = articulo.valor(campo);
        }
    }

    // The supplier-article specification.
    if (especifica.hay()) {
        // A row that states a price or a discount imposes its three discounts, zeros included.
        // With base 10/5/0, a row of price 20 without discounts gives 0/0/0, and a row of
        // discounts 3/0/0 without price gives 3/0/0. Other numeric fields override just when they
        // are not zero.
        const bool declarada = algunoDeclarado(descuentos(especifica)) ||
                               !EsCero(especifica.numero(QStringLiteral("PrecioCompra")));
        for (int i = 0; i < nombres.size(); ++i) {
            const QString &campo = nombres[i];
            // This field keeps the article's value, whatever the supplier's row says.
            if (campo == QLatin1String("UnidadAlternativaCompra"))
                continue;
            if (!especifica.tiene(campo)) {
                // The main fields may be lacking in the table without a notice, because the
                // article or the document has already answered for them. For other names the user
                // is told and the earlier value stays.
                if (!kPrincipales.contains(campo))
                    avisarCampoInexistente(QStringLiteral("proveedor y artículo"), campo);
                continue;
            }
            if (especifica.esNumerica(campo)) {
                if (campo.contains(QLatin1String("DtoLinea")) && declarada)
                    resultado[i] = especifica.numero(campo);
                else if (numeroDeclarado(especifica.valor(campo)))
                    resultado[i] = especifica.valor(campo);
                continue;
            }
            const QString texto = especifica.texto(campo);
            if (texto.isEmpty())
                continue;
            // A long description that begins with "+" is added to the earlier one instead of
            // replacing it: "+Con certificado" keeps the previous text and puts "Con certificado"
            // on a new line, without the sign.
            if (campo == kDescripcionAmpliada && texto.startsWith(u'+'))
                resultado[i] = resultado[i].toString() + CRLF + texto.mid(1);
            else
                resultado[i] = texto;
        }
    }
    return resultado;
}

QVariant TMDAlmacen::MirarEspecificacionRangoProveedor(int CodigoProveedor,
                                                       const QString &CodigoArticulo,
                                                       plat::DateTime Fecha, double Cantidad,
                                                       double Cambio)
{
    using namespace especificaciones_almacen;
    // The order of these names fixes the positions of the result: price at 0 and discounts at 1 to
    // 3. The columns 4 to 7 of the range query follow the same order, so the copy below can add 4
    // to the index.
    const QVariant plana = MirarEspecificacionProveedor(
        CodigoProveedor, CodigoArticulo,
        QStringLiteral("PrecioCompra;DtoLinea1;DtoLinea2;DtoLinea3"), Cambio);
    if (plana.isNull())
        return QVariant();
    QVariantList resultado = comoNumeros(plana, 4);

    // The range rows from the last line back; the first that holds Fecha and Cantidad (bounds
    // inclusive) applies. Its price stays in the supplier's currency and resets no discount.
    const plat::sql::Result rangos = m_sesion.Conexion().execute(
        QStringLiteral("SELECT DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad, "
                       "PrecioCompra, DtoLinea1, DtoLinea2, DtoLinea3 FROM PROVARTR WHERE "
                       "CodigoProveedor = ? AND CodigoArticulo = ? ORDER BY Linea"),
        {CodigoProveedor, CodigoArticulo});
    for (int fila = rangos.rowCount() - 1; fila >= 0; --fila) {
        const auto n = [&](int Columna) { return comoNumero(rangos.value(fila, Columna)); };
        // Dates are compared as numbers, with their time part if they have one. A Null bound reads
        // as 0, so a row whose HastaCantidad is Null does not hold a positive quantity.
        if (!(n(0) <= Fecha.value() && Fecha.value() <= n(1) && n(2) <= Cantidad &&
              Cantidad <= n(3)))
            continue;
        for (int i = 0; i < 4; ++i) {
            if (!EsCero(n(4 + i)))
                resultado[i] = n(4 + i);
        }
        // Ends the search at the highest line that fits. Without it the lower lines would also be
        // applied and would override this one.
        break;
    }
    limitarDescuentos(resultado, parametroGeneral(QStringLiteral("NumeroDtosLineaCompra")));
    return resultado;
}

// The discounts are applied in cascade and each step is rounded to the currency's decimals, so the
// result can differ from rounding once at the end. With two decimals, 1 x 1.03 with discounts 10
// and 10 gives 0.93 and then 0.84, while a single rounding of 0.8343 would give 0.83. Keep the
// order and the roundings, or the amounts of lines will change.
double TMDAlmacen::CalculaImporteLinea(double Cantidad, double Precio, double Dto1, double Dto2,
                                       double Dto3, int CodigoMoneda)
{
    if (TieneExtension(QStringLiteral("CalculaImporteLinea")))
        return 0;
    try {
        const int decimales = DecimalesMoneda(CodigoMoneda);
        const auto r = [decimales](long double Valor) {
            return RedondearDecimales(Valor, decimales);
        };
        const double a = r((long double)Cantidad * Precio);
        const double b = r(a * (1 - (long double)Dto1 / 100));
        const double c = r(b * (1 - (long double)Dto2 / 100));
        return ValorFloatValido(r(c * (1 - (long double)Dto3 / 100)), 0);
    } catch (const plat::Error &) {
        // A plat::Error during the calculation becomes an amount of 0, which the caller cannot
        // tell from a line that is really worth 0. Exceptions of other types pass through.
        return 0;
    }
}

qint32 TMDAlmacen::ColorGradoAvance(const QString &GradoAvance)
{
    // Dark green is the colour for whatever is not exactly "1", "2" or "3", including an empty
    // text or one with spaces around the digit.
    QColor color(0, 128, 0);
    if (GradoAvance == QLatin1String("1"))
        color = QColor(0, 0, 255);
    else if (GradoAvance == QLatin1String("2"))
        color = QColor(255, 0, 255);
    else if (GradoAvance == QLatin1String("3"))
        color = QColor(255, 0, 0);
    // The red goes in the lowest byte and the blue in the third, the reverse of Qt's own QRgb, so
    // color.rgb() is no substitute. Pure red gives 255 and pure blue 16711680.
    const ValorColor valor = color.red() | (color.green() << 8) | (color.blue() << 16);
    return Aplicacion().GetBetterColor(valor);
}
