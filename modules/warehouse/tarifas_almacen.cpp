// Operation prices and automatic tariffs: the specification of an operation done outside by a
// supplier (the route operation of an article or a work order's operation, overridden by the
// supplier's specification and its range rows), the recalculation of an article's sales
// tariffs from its cost with the proposal of the tariffs the user confirms, and the unit cost
// of a costing from its auxiliary tables. Every value goes bound; a failed read reaches the
// caller as plat::Error.
#include "especificaciones_almacen_internos.h"
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/herramientas_dialogos.h"
#include "datamodule/parametros_generales.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/connection.h"

#include <optional>
#include <vector>

namespace tarifas_almacen {

using especificaciones_almacen::Fila;
using especificaciones_almacen::leerFila;

const QString kDescripcionAmpliada = QStringLiteral("DescripcionAmpliada");
// This name is not read from any table: the look-up appends it to the requested fields and fills
// it with "SI" or "NO" itself.
const QString kTieneEspecificacion = QStringLiteral("TieneEspecificacion");

// The operation a look-up starts from: the work order's (OORDEN, or OORDALT for an alternative
// line) or the article route's (OPERCION, or OPERALT).
struct Operacion
{
    // Holds no row when the look-up finds nothing, so callers test hay() before trusting its
    // values.
    Fila fila;
    // Tells the readers which column carries the price: Tarifa in a work order's operation, Precio
    // in an article route's.
    bool deOrden = false;
};

// A NumeroOrden other than 0 selects the work order, and then CodigoArticulo, CodigoRuta and
// NumeroOperacion play no part in the search. Otherwise those three are the key and
// NumeroSecuencia is ignored. In both cases a Linea other than 0 switches to the table of
// alternatives, so 0 can never address an alternative line.
Operacion leerOperacion(const QString &CodigoArticulo, const QString &CodigoRuta,
                        int NumeroOperacion, int NumeroOrden, int NumeroSecuencia, int Linea)
{
    if (NumeroOrden != 0) {
        if (Linea == 0)
            return {leerFila(QStringLiteral("SELECT * FROM OORDEN WHERE NumeroOrden = ? AND "
                                            "NumeroSecuencia = ?"),
                             {NumeroOrden, NumeroSecuencia}),
                    true};
        return {leerFila(QStringLiteral("SELECT * FROM OORDALT WHERE NumeroOrden = ? AND "
                                        "NumeroSecuencia = ? AND Linea = ?"),
                         {NumeroOrden, NumeroSecuencia, Linea}),
                true};
    }
    if (Linea == 0)
        return {leerFila(QStringLiteral("SELECT * FROM OPERCION WHERE CodigoArticulo = ? AND "
                                        "CodigoRuta = ? AND NumeroOperacion = ?"),
                         {CodigoArticulo, CodigoRuta, NumeroOperacion}),
                false};
    return {leerFila(QStringLiteral("SELECT * FROM OPERALT WHERE CodigoArticulo = ? AND "
                                    "CodigoRuta = ? AND NumeroOperacion = ? AND Linea = ?"),
                     {CodigoArticulo, CodigoRuta, NumeroOperacion, Linea}),
            false};
}

// "Artículo: code - description" of the article an operation works on.
QString cabeceraArticulo(const QString &Codigo, const Fila &Articulo)
{
    return QStringLiteral("Artículo: ") + Codigo + QStringLiteral(" - ") +
           Articulo.texto(QStringLiteral("Descripcion"));
}

Fila leerArticulo(const QString &Codigo)
{
    return leerFila(QStringLiteral("SELECT Descripcion, DescripcionAmpliada FROM ARTICULO WHERE "
                                   "Codigo = ?"),
                    {Codigo});
}

// A number as the list editor reads and shows it (Spanish decimal comma, no thousands).
QString numeroLista(double Valor)
{
    // Fifteen significant digits hide binary noise, so a sum stored as 0.30000000000000004 is
    // written "0,3". The replacement is enough because QString::number always writes a point and
    // no group separators.
    return QString::number(Valor, 'g', 15).replace(u'.', u',');
}

// The VAT percentage of the article's tax type; 0 outside the table.
double porcentajeIVA(int TipoIVA)
{
    // The sign is tested before the cast to size_t, since a negative type would otherwise become a
    // huge index.
    const auto &tabla = PorcentajeIVA();
    return TipoIVA >= 0 && TipoIVA < int(tabla.size()) ? tabla[size_t(TipoIVA)] : 0;
}

// One tariff row of the article as the recalculation reads it.
struct FilaTarifa
{
    // Together with the article code this identifies the TARIFA row to update, and it is also how
    // a line returned by the list editor is matched to its row.
    int numero = 0;
    double precio = 0;
    // A margin of 0 means the row has none of its own, and the general margin parameter is used in
    // its place when the price is calculated.
    double margen = 0;
    bool conIVA = false;
    // "SI" rows are rewritten without asking, "I" rows are proposed to the user, and rows with
    // other values are left alone.
    QString recalculo;
    double redondeo = 0;
};

} // namespace tarifas_almacen

// Builds the answer in two passes over the same slots: first the values of the operation, then
// those the supplier states on top of them. The result is a list in the order of Campos with the
// specification flag added, so callers read it by position. A field that neither source fills
// stays a null QVariant.
QVariant TMDAlmacen::MirarEspecificacionOperacion(int CodigoProveedor,
                                                  const QString &CodigoArticulo,
                                                  const QString &CodigoRuta, int NumeroOperacion,
                                                  int NumeroOrden, int NumeroSecuencia,
                                                  const QString &Campos, int LineaOperacionAlt)
{
    using namespace tarifas_almacen;
    // Campos may already end in a semicolon: "Precio;" becomes "Precio;;TieneEspecificacion" and
    // then "Precio;TieneEspecificacion". Without the replacement the empty name between the two
    // semicolons would count as one more slot.
    QString lista = Campos + QStringLiteral(";") + kTieneEspecificacion;
    lista.replace(QStringLiteral(";;"), QStringLiteral(";"));
    // One slot per name, counted from the separators: one semicolon gives two slots. The loops
    // below write to the slot with the same index as the name, so this count and the list of names
    // must agree.
    QVariantList resultado(lista.count(u';') + 1);
    const QStringList nombres = especificaciones_almacen::camposPedidos(lista);

    // The operation itself.
    const Operacion operacion = leerOperacion(CodigoArticulo, CodigoRuta, NumeroOperacion,
                                              NumeroOrden, NumeroSecuencia, LineaOperacionAlt);
    const Fila &op = operacion.fila;
    const QString componente = op.texto(QStringLiteral("CodigoComponente"));
    if (op.hay()) {
        QString sufijo;
        // Only a work order has a version and a lot to show. With version 2 and lot 15 the suffix
        // is ", Ver: 2, Lote: 15"; blank values and the lot "Auto" are left out.
        if (operacion.deOrden) {
            const Fila orden =
                leerFila(QStringLiteral("SELECT * FROM ORDEN WHERE Numero = ?"), {NumeroOrden});
            const QString version = orden.texto(QStringLiteral("Version")).trimmed();
            const QString lote = orden.texto(QStringLiteral("NumeroLote")).trimmed();
            if (!version.isEmpty())
                sufijo += QStringLiteral(", Ver: ") + version;
            if (!lote.isEmpty() && lote != QLatin1String("Auto"))
                sufijo += QStringLiteral(", Lote: ") + lote;
        }
        for (int i = 0; i < nombres.size(); ++i) {
            const QString &campo = nombres[i];
            // Precio has to be tested before the general case, because the price of a work order's
            // operation is stored under another column name, Tarifa. Unlike the other columns, it
            // is filled even when the operation leaves it empty.
            if (campo == QLatin1String("Precio")) {
                resultado[i] = op.numero(operacion.deOrden ? QStringLiteral("Tarifa")
                                                           : QStringLiteral("Precio"));
            } else if (campo == kTieneEspecificacion) {
                // Provisional value that the supplier's row may replace. When neither the
                // operation nor the supplier's row exists, nothing sets the flag and it stays null
                // rather than "NO".
                resultado[i] = QStringLiteral("NO");
            } else if (campo == kDescripcionAmpliada && operacion.deOrden) {
                // The extended description of an order's operation is put together from three
                // parts: the heading of the component with the suffix, the component's own long
                // text and the operation's text. If the component is not in ARTICULO the slot
                // stays null.
                const Fila articulo = leerArticulo(componente);
                if (articulo.hay())
                    resultado[i] = cabeceraArticulo(componente, articulo) + sufijo + CRLF +
                                   articulo.texto(kDescripcionAmpliada) + CRLF +
                                   op.texto(kDescripcionAmpliada);
            } else if (!op.texto(campo).isEmpty()) {
                resultado[i] = op.valor(campo);
            }
        }
    }

    // The supplier's specification of the operation overrides what it states.
    const Fila proveedor =
        leerFila(QStringLiteral("SELECT * FROM PROVOPE WHERE CodigoProveedor = ? AND "
                                "CodigoArticulo = ? AND CodigoRuta = ? AND NumeroOperacion = ?"),
                 {CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion});
    // The supplier's row is searched by article, route and operation even when the operation came
    // from a work order. A caller that passes an order must therefore fill those codes too, or the
    // supplier's values will not be found.
    if (proveedor.hay()) {
        for (int i = 0; i < nombres.size(); ++i) {
            const QString &campo = nombres[i];
            if (campo == kTieneEspecificacion) {
                // The flag speaks of the price, not of the row: it is "SI" only if the caller
                // asked for Precio and the supplier declares one. A request for just
                // DescripcionAmpliada gets "NO" even when the supplier's row exists.
                const bool conPrecio = Campos.contains(QLatin1String("Precio")) &&
                                       especificaciones_almacen::numeroDeclarado(
                                           proveedor.valor(QStringLiteral("Precio")));
                resultado[i] = conPrecio ? QStringLiteral("SI") : QStringLiteral("NO");
                continue;
            }
            // A number the row leaves at 0 states nothing, as an empty text does.
            if (proveedor.esNumerica(campo)) {
                if (especificaciones_almacen::numeroDeclarado(proveedor.valor(campo)))
                    resultado[i] = proveedor.valor(campo);
                continue;
            }
            const QString texto = proveedor.texto(campo);
            if (texto.isEmpty())
                continue;
            if (campo != kDescripcionAmpliada) {
                resultado[i] = texto;
            } else if (operacion.deOrden) {
                // A text beginning with "+" adds its lines to the operation's own.
                const QString propio = texto.startsWith(u'+')
                                           ? op.texto(kDescripcionAmpliada) + CRLF + texto.mid(1)
                                           : texto;
                // This assignment replaces the whole text of the first pass, so the heading has to
                // be built again here.
                resultado[i] =
                    cabeceraArticulo(componente, leerArticulo(componente)) + CRLF + propio;
            } else {
                const QString articulo = op.texto(QStringLiteral("CodigoArticulo"));
                resultado[i] = cabeceraArticulo(articulo, leerArticulo(articulo)) + CRLF +
                               op.texto(kDescripcionAmpliada);
            }
        }
    }
    return resultado;
}

// Refines the price and times step by step, each step overriding the one before: the operation,
// the supplier's specification, the currency conversion and finally the range row. The order
// matters, because the conversion must be done before a range price is put in, which is taken as
// it stands.
QVariant TMDAlmacen::MirarEspecificacionRangoOperacion(const OperacionExterior &Exterior,
                                                       plat::DateTime Fecha, double Cantidad,
                                                       double Cambio)
{
    const int CodigoProveedor = Exterior.CodigoProveedor;
    const QString &CodigoArticulo = Exterior.CodigoArticulo;
    const QString &CodigoRuta = Exterior.CodigoRuta;
    const int NumeroOperacion = Exterior.NumeroOperacion;
    const int NumeroOrden = Exterior.NumeroOrden;
    const int NumeroSecuencia = Exterior.NumeroSecuencia;
    const int LineaOpAlternativa = Exterior.LineaOperacionAlt;
    using namespace tarifas_almacen;
    using especificaciones_almacen::comoNumero;
    // The positions are the contract with the caller: price, "SI" or "NO" for whether a range row
    // gave the price, preparation time and execution time.
    QVariantList resultado{QVariant(), QStringLiteral("NO"), QVariant(), QVariant()};
    const Operacion operacion = leerOperacion(CodigoArticulo, CodigoRuta, NumeroOperacion,
                                              NumeroOrden, NumeroSecuencia, LineaOpAlternativa);
    if (operacion.fila.hay()) {
        resultado[0] = operacion.fila.numero(operacion.deOrden ? QStringLiteral("Tarifa")
                                                               : QStringLiteral("Precio"));
        resultado[2] = operacion.fila.numero(QStringLiteral("TiempoPreparacionPrev"));
        resultado[3] = operacion.fila.numero(QStringLiteral("TiempoEjecucionPrev"));
    }

    const QVariant s = MirarEspecificacionOperacion(
        CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, NumeroOrden, NumeroSecuencia,
        QStringLiteral("Precio;TiempoPreparacionPrev;TiempoEjecucionPrev"), LineaOpAlternativa);
    if (s.isNull())
        return QVariant();
    const QVariantList especificacion = s.toList();
    // The positions follow the field list passed just above. The flag that the look-up adds as a
    // fourth value is not used here.
    resultado[0] = comoNumero(especificacion.value(0));
    const double preparacion = comoNumero(especificacion.value(1));
    const double ejecucion = comoNumero(especificacion.value(2));
    if (preparacion != 0 || ejecucion != 0) {
        resultado[2] = preparacion;
        resultado[3] = ejecucion;
    }

    // A Cambio of 0 from the caller asks for the rate of the supplier's account to be looked up;
    // any other value is used as given.
    if (EsCero(Cambio))
        Cambio = especificaciones_almacen::cambioCuenta("PROVEEDR", CodigoProveedor);
    // With no rate found, 1 leaves the price unchanged and keeps the division below from having a
    // zero divisor.
    if (EsCero(Cambio))
        Cambio = 1;
    // A price of the supplier's own specification is in the supplier's currency already.
    const bool deProveedor =
        leerFila(QStringLiteral("SELECT CodigoProveedor FROM PROVOPE WHERE CodigoProveedor = ? "
                                "AND CodigoArticulo = ? AND CodigoRuta = ? AND NumeroOperacion = "
                                "?"),
                 {CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion})
            .hay();
    // Without a supplier's row the price is the operation's own and is converted here: 100 at a
    // rate of 1.25 becomes 80.
    if (!deProveedor)
        resultado[0] = ValorFloatValido(resultado[0].toDouble() / Cambio, 0);

    // The range row of the highest line that holds Fecha and Cantidad (bounds inclusive).
    const Fila rango = leerFila(
        QStringLiteral("SELECT TOP 1 * FROM PROVOPER WHERE CodigoProveedor = ? AND CodigoArticulo "
                       "= ? AND CodigoRuta = ? AND NumeroOperacion = ? AND DesdeFecha <= ? AND "
                       "HastaFecha >= ? AND DesdeCantidad <= ? AND HastaCantidad >= ? ORDER BY "
                       "Linea DESC"),
        {CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, QVariant::fromValue(Fecha),
         QVariant::fromValue(Fecha), Cantidad, Cantidad});
    // Where ranges overlap, only the row with the highest Linea is looked at. If its price is 0
    // the search does not go on to a lower line: the earlier price and times stay and the flag
    // remains "NO".
    const double precio = rango.numero(QStringLiteral("Precio"));
    if (rango.hay() && precio != 0) {
        resultado[0] = precio;
        resultado[1] = QStringLiteral("SI");
        const double prep = rango.numero(QStringLiteral("TiempoPreparacionPrev"));
        const double ejec = rango.numero(QStringLiteral("TiempoEjecucionPrev"));
        // The two times are replaced as a pair. A range row with preparation 0 and execution 5
        // turns earlier times of 10 and 4 into 0 and 5; a row with both at 0 keeps the earlier
        // ones.
        if (prep != 0 || ejec != 0) {
            resultado[2] = prep;
            resultado[3] = ejec;
        }
    }
    return resultado;
}

// Works in two stages over one reading of the tariffs: it writes the automatic rows straight away,
// then offers the "I" rows in a list editor and writes what comes back. It does nothing unless the
// general parameter is "SI" and the article exists.
void TMDAlmacen::RecalculaTarifaAuto(const QString &CodigoArticulo)
{
    using namespace tarifas_almacen;
    if (ParametroAlmacen(QStringLiteral("RecalculoTarifaAuto")) != QLatin1String("SI"))
        return;
    const Fila articulo = leerFila(QStringLiteral("SELECT PrecioStandard, TipoIVA FROM ARTICULO "
                                                  "WHERE Codigo = ?"),
                                   {CodigoArticulo});
    if (!articulo.hay())
        return;
    // The parameter decides which cost the tariffs start from. An unknown or empty setting leaves
    // the method here, so that no tariff is calculated from the initial base of 0.
    const QString tipoPrecio = ParametroAlmacen(QStringLiteral("TipoPrecioRecalculoTarifa"));
    double base = 0;
    if (tipoPrecio == QLatin1String("Precio Medio"))
        base = PrecioMedio(CodigoArticulo);
    else if (tipoPrecio == QLatin1String("Precio Compra"))
        base = UltimoPrecioCompra(CodigoArticulo, QString());
    else if (tipoPrecio == QLatin1String("Precio Standard"))
        base = articulo.numero(QStringLiteral("PrecioStandard"));
    else
        return;

    const double margenDefecto =
        TextoANumero(ParametroAlmacen(QStringLiteral("PorcentajeMargenTarifa")));
    const double iva = porcentajeIVA(int(articulo.numero(QStringLiteral("TipoIVA"))));

    const plat::sql::Result filas = m_sesion.Conexion().execute(
        QStringLiteral("SELECT NumeroTarifa, Precio, PorcentajeMargen, AplicarIVA, "
                       "RecalculoTarifaAuto, RedondeoA FROM TARIFA WHERE CodigoArticulo = ? "
                       "ORDER BY NumeroTarifa"),
        {CodigoArticulo});
    // The rows are kept in memory because three loops need them: the automatic update, the
    // building of the proposals and the search for each row's rounding step when the answers are
    // written.
    std::vector<FilaTarifa> tarifas;
    for (int i = 0; i < filas.rowCount(); ++i) {
        FilaTarifa t;
        t.numero = filas.value(i, 0).toInt();
        t.precio = filas.value(i, 1).toDouble();
        t.margen = filas.value(i, 2).toDouble();
        t.conIVA = filas.value(i, 3).toString().trimmed() == QLatin1String("SI");
        t.recalculo = filas.value(i, 4).toString().trimmed();
        t.redondeo = filas.value(i, 5).toDouble();
        tarifas.push_back(t);
    }
    // Writes one tariff; without a Margen the stored percentage is left untouched. A database
    // error is caught here, unlike in the reads, so a row that fails gives a warning and the
    // remaining rows are still processed. An update that touches no row, for example because the
    // tariff was deleted meanwhile, gives the same warning.
    const auto grabar = [&](int Numero, double Precio, std::optional<double> Margen,
                            const QString &Aviso) {
        try {
            const plat::sql::Result r =
                Margen ? m_sesion.Conexion().execute(
                             QStringLiteral("UPDATE TARIFA SET Precio = ?, "
                                            "PorcentajeMargen = ? WHERE "
                                            "CodigoArticulo = ? AND NumeroTarifa "
                                            "= ?"),
                             {Precio, *Margen, CodigoArticulo, Numero})
                       : m_sesion.Conexion().execute(
                             QStringLiteral("UPDATE TARIFA SET Precio = ? WHERE "
                                            "CodigoArticulo = ? AND NumeroTarifa "
                                            "= ?"),
                             {Precio, CodigoArticulo, Numero});
            if (r.rowsAffected == 0)
                MensajeAviso(Aviso);
        } catch (const plat::Error &) {
            MensajeAviso(Aviso);
        }
    };

    // The automatic rows follow the cost at once.
    bool hayPropuestas = false;
    for (const FilaTarifa &t : tarifas) {
        if (t.recalculo == QLatin1String("I"))
            hayPropuestas = true;
        if (t.recalculo != QLatin1String("SI"))
            continue;
        const double margen = t.margen != 0 ? t.margen : margenDefecto;
        // The margin is applied first and the VAT on top of it: a base of 100 with a 25% margin
        // and 21% VAT gives 151.25 before rounding to the row's step. The cast makes the
        // multiplications run in long double, so less error reaches the rounding.
        const double precio = RedondearMultiplo(
            (long double)base * (1 + margen / 100) * (1 + (t.conIVA ? iva : 0) / 100), t.redondeo);
        grabar(t.numero, precio, std::nullopt,
               QStringLiteral("¡No ha sido posible grabar la nueva tarifa!"));
    }
    // With nothing to propose, neither the last receipt nor the editor is needed.
    if (!hayPropuestas)
        return;

    // The rows marked "I" are proposed from the last receipt's price and discount.
    double precioCompra = base;
    double descuento = 0;
    // Only the purchase price setting has a receipt line to take a discount from. For the other
    // settings, or when the line is not found, the proposal starts from the base with a discount
    // of 0.
    if (tipoPrecio == QLatin1String("Precio Compra")) {
        const Fila linea = leerFila(QStringLiteral("SELECT Precio, Dto1 FROM LENTRADA WHERE "
                                                   "NumeroRegistro = ? AND CodigoArticulo = ?"),
                                    {UltimoDocumentoEntrada(CodigoArticulo), CodigoArticulo});
        if (linea.hay()) {
            precioCompra = linea.numero(QStringLiteral("Precio"));
            descuento = linea.numero(QStringLiteral("Dto1"));
        }
    }
    QStringList lineas;
    // The editor's rule accepts a single step for the whole list, so the step of the last proposed
    // row is the one it gets.
    double paso = 0;
    for (const FilaTarifa &t : tarifas) {
        if (t.recalculo != QLatin1String("I"))
            continue;
        const double margen = t.margen != 0 ? t.margen : margenDefecto;
        const double ivaFila = t.conIVA ? iva : 0;
        // A price of 200 with a 10% discount is 180, a 20% margin makes it 216 and 21% VAT 261.36,
        // which is then rounded to the row's step.
        const double propuesto =
            RedondearMultiplo((long double)precioCompra * (1 - descuento / 100) *
                                  (1 + margen / 100) * (1 + ivaFila / 100),
                              t.redondeo);
        // The seven values must keep the order of DefinicionCampos below, and the reading of the
        // answer relies on the same positions: 5 for the margin and 6 for the new price.
        lineas.append(QString::number(t.numero) + u'|' + numeroLista(precioCompra) + u'|' +
                      numeroLista(descuento) + u'|' + numeroLista(t.precio) + u'|' +
                      numeroLista(ivaFila) + u'|' + numeroLista(t.margen) + u'|' +
                      numeroLista(propuesto) + u'|');
        paso = t.redondeo;
    }
    const auto &editor = HerramientasDialogos().MantenimientoLista;
    // Without an editor, or in silent mode, the proposals are dropped because nobody can confirm
    // them. The automatic rows have already been written by then.
    const ServiciosAplicacion *servicios = ServiciosInstalados();
    if (!editor || (servicios && servicios->EnModoSilencioso()))
        return;
    // The rounding step goes into the rule as a number with a decimal point, which the rule
    // reads; a decimal comma would split the field definitions.
    const QString parametros =
        QStringLiteral("Titulo=Nuevas Tarifas Propuestas\r\nFormato=0,0,420,0\r\nNumeroCampos="
                       "7\r\nDefinicionCampos=NumeroTarifa,ftInteger,0,ReadOnly;PrecioCompra,"
                       "ftFloat,0,ReadOnly;Descuento,ftFloat,0,ReadOnly;PrecioTarifa,ftFloat,0,"
                       "ReadOnly;IVA,ftFloat,0,ReadOnly;PorcentajeMargen,ftFloat,0,,PrecioNuevo->(("
                       "PrecioCompra*(1-(Descuento/100))*(1+(PorcentajeMargen/100))))*(1+(IVA/"
                       "100))#") +
        QString::number(paso, 'g', 15) +
        QStringLiteral(";PrecioNuevo,ftFloat,0,,PorcentajeMargen->(((PrecioNuevo/(1+(IVA/100)))*"
                       "100/(PrecioCompra*(1-(Descuento/100))))-100)#0.01;\r\n");
    // In the list, the margin and the new price each recalculate the other: with the figures 180
    // net cost and 21% VAT, a price of 261.36 gives back a margin of 20. An empty answer writes
    // nothing, since it has no line that starts with a number.
    for (const QString &linea : LineasDeTexto(editor(parametros, lineas.join(CRLF)))) {
        const QStringList campos = linea.split(u'|');
        bool esNumero = false;
        const int numero = campos.value(0).trimmed().toInt(&esNumero);
        // Blank or incomplete lines are skipped, which also guarantees that positions 5 and 6
        // exist when they are read below.
        if (!esNumero || campos.size() < 7)
            continue;
        // The list's rule rounds every row to one step: each row keeps its own.
        double redondeo = 0;
        for (const FilaTarifa &t : tarifas) {
            if (t.numero == numero)
                redondeo = t.redondeo;
        }
        // The price is rounded again with the row's own step, while the margin is stored as the
        // list returned it. The two may therefore differ slightly from an exact calculation.
        grabar(numero, RedondearMultiplo(TextoANumero(campos.at(6)), redondeo),
               TextoANumero(campos.at(5)), QStringLiteral("¡Tarifa no actualizada!"));
    }
}

// Adds up the cost of a costing document from its auxiliary tables. Materials, internal operations
// and external operations are also handed back separately through the reference parameters.
double TMDAlmacen::PrecioCostoUnitario(const QString &NumeroDocumento, double Cantidad,
                                       double &PrecioMateriales, double &PrecioOperacionesInt,
                                       double &PrecioOperacionesExt)
{
    using namespace tarifas_almacen;
    // The outputs are cleared before anything else, so the early return below leaves them at 0
    // instead of with the caller's old values.
    PrecioMateriales = PrecioOperacionesInt = PrecioOperacionesExt = 0;
    if (TieneExtension(QStringLiteral("PrecioCostoUnitario")))
        return 0;
    if (Cantidad == 0) {
        // The offer line's quantity; a document that is not "offer/line" names none.
        bool ofertaValida = false;
        bool lineaValida = false;
        const int oferta = NumeroDocumento.section(u'/', 0, 0).trimmed().toInt(&ofertaValida);
        const int linea = NumeroDocumento.section(u'/', 1, 1).trimmed().toInt(&lineaValida);
        if (ofertaValida && lineaValida)
            Cantidad = leerFila(QStringLiteral("SELECT Cantidad FROM LOFERTA WHERE NumeroOferta "
                                               "= ? AND Linea = ?"),
                                {oferta, linea})
                           .numero(QStringLiteral("Cantidad"));
    }
    if (Cantidad == 0)
        Cantidad = 1;

    // The statement must take the document as its only parameter and name its total S, because the
    // value is read by that name.
    const auto suma = [&NumeroDocumento](const char *Sql) {
        return leerFila(QString::fromLatin1(Sql), {NumeroDocumento}).numero(QStringLiteral("S"));
    };
    PrecioMateriales = suma("SELECT SUM(Importe) AS S FROM COMPOAUX WHERE NumeroDocumento = ?");

    double lote =
        leerFila(QStringLiteral("SELECT CantidadLote FROM RUTAAUX WHERE NumeroDocumento = ?"),
                 {NumeroDocumento})
            .numero(QStringLiteral("CantidadLote"));
    // A missing or zero lot counts as one piece, so the whole preparation is charged to a single
    // unit and the division below has a valid divisor.
    if (lote == 0)
        lote = 1;
    const plat::sql::Result operaciones = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Precio, PorcentajeMargen, TipoOperacion, TiempoPreparacionPrev, "
                       "TiempoEjecucionPrev, UnidadTiempo FROM OPERAUX WHERE NumeroDocumento = ? "
                       "ORDER BY NumeroDocumento, CodigoArticulo, CodigoRuta"),
        {NumeroDocumento});
    for (int i = 0; i < operaciones.rowCount(); ++i) {
        const double precio = operaciones.value(i, 0).toDouble();
        // The operation's margin is included here, so it reaches the preparation as well as the
        // execution: a price of 20 with a 10% margin gives 22.
        const double importe = precio * (1 + operaciones.value(i, 1).toDouble() / 100);
        // Preparation is done once per lot and shared among its pieces: 5 units of time at 22 in a
        // lot of 10 add 11 to each piece.
        const double preparacion =
            operaciones.value(i, 3).toDouble() * ValorFloatValido(importe / lote, 0);
        const double ejecucion = operaciones.value(i, 4).toDouble();
        if (operaciones.value(i, 2).toString().trimmed() == QLatin1String("Interna")) {
            PrecioOperacionesInt += preparacion;
            // "P/Hora": pieces per hour; any other unit: time per piece.
            if (operaciones.value(i, 5).toString().trimmed() == QLatin1String("P/Hora")) {
                // The rate is divided by the pieces made in an hour: 22 at 40 pieces per hour is
                // 0.55 each. With 0 pieces declared nothing is added. For the other units the time
                // multiplies instead, so 0.05 per piece at 22 gives 1.1.
                if (ejecucion != 0)
                    PrecioOperacionesInt += ValorFloatValido(importe / ejecucion, 0);
            } else if (precio != 0) {
                PrecioOperacionesInt += ejecucion * importe;
            }
        } else {
            // Every type other than "Interna" ends here, an empty one included. The amount is
            // taken as the price of one piece, so the execution time and its unit do not count.
            PrecioOperacionesExt += preparacion + importe;
        }
    }
    // The amounts in MARGNAUX enter only the returned total, so it can differ from the sum of the
    // three reference parameters.
    return PrecioMateriales + PrecioOperacionesInt + PrecioOperacionesExt +
           suma("SELECT SUM(Resultado) AS S FROM MARGNAUX WHERE NumeroDocumento = ?");
}
