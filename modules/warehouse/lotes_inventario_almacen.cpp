// Around an article's stock: the alert before an exit, the lots with stock and their latest
// movement, inventory days, inventory count documents and the valuation of a stock at a date,
// routes of versions, the account of a movement and lot sizing.
#include "modulo_almacen.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "data/database.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "datamodule/ejecutar_query.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace lotes_inventario_almacen {

// Wraps a date so that it can be bound as a statement parameter; no date text is built, so the
// result does not depend on an engine's date format.
QVariant fecha(plat::DateTime valor)
{
    return QVariant::fromValue(valor);
}

// The first day after Valor's own, as the exclusive end of a range of days.
QVariant finDelDia(plat::DateTime valor)
{
    // Used with "Fecha < ?": dropping the time and adding a day makes 45000.75 into 45001, so
    // movements at any hour of day 45000 are still inside the range.
    return fecha(plat::DateTime(std::floor(valor.value()) + 1));
}

// A date option of Parametros (dd/mm/yyyy); Defecto when missing or no date. A date before 1900
// is kept as it is: every date the engines hold is a valid bound.
plat::DateTime fechaOpcion(const QString &Clave, const QString &Parametros, const QString &Defecto)
{
    // A text that is present but is no date falls back to Defecto without a message, so Defecto
    // must itself be a valid date.
    plat::DateTime valor;
    if (plat::regional::tryStrToDate(GetValorOpcionDefecto(Clave, Parametros, Defecto), valor))
        return valor;
    return plat::regional::strToDate(Defecto);
}

bool tieneOpcion(const QString &Clave, const QString &Parametros)
{
    // An option written with an empty value counts as not given.
    return !GetValorOpcion(Clave, Parametros).isEmpty();
}

// The purchase price of the article from its supplier-article row; 0 when there is none.
double precioEspecificacionProveedor(int CodigoProveedor, const QString &CodigoArticulo)
{
    // Being outside the class it reaches the connection through Sesion(), not m_sesion. A NULL
    // price also comes back as 0, so the caller can't tell it from a missing row.
    const plat::sql::Result r =
        Sesion().Conexion().execute(QStringLiteral("SELECT PrecioCompra FROM PROVARTI WHERE "
                                                   "CodigoProveedor = ? AND CodigoArticulo = ?"),
                                    {CodigoProveedor, CodigoArticulo});
    return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0;
}

// Whole text of digits only: "12" is a code number, "1e5", "-3" or " 7x" are not.
bool esNumeroExacto(const QString &Texto, qint64 &Numero)
{
    // Outer spaces are accepted. The limit of 18 digits keeps the value inside a qint64, so the
    // conversion below can't overflow. Numero is written only when the answer is true.
    const QString t = Texto.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return false;
    // Compared with '0' to '9' and not with isDigit(), which would also accept digits of other
    // scripts.
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
    }
    Numero = t.toLongLong();
    return true;
}

// No row and a NULL both come out as an empty string. That matters for MIN and MAX, which return
// one row holding NULL when nothing matches.
QString texto(const plat::sql::Result &r)
{
    return r.rowCount() > 0 ? r.value(0, 0).toString() : QString();
}

} // namespace lotes_inventario_almacen

// Takes Cantidad from the present stock and shows one warning if the rest falls below the limit
// chosen in the settings. It returns nothing, so it can't tell its caller to stop the exit. With
// stock 10, an exit of 8 and a minimum of 5, the rest is 2 and the "Bajo Minimo" alert appears.
void TMDAlmacen::ComprobacionAlertaStockArticulo(const QString &CodigoArticulo,
                                                 const QString &CodigoAlmacen,
                                                 const QString &Version, const QString &NumeroLote,
                                                 const QString &Ubicacion, double Cantidad)
{
    if (CodigoArticulo.isEmpty())
        return;
    // The setting picks one of three limits; any other text, the empty one included, turns the
    // alert off before the article is read.
    const QString alerta = ParametroAlmacen(QStringLiteral("AlertaStockArticulo")).trimmed();
    const bool sinStock = alerta == QLatin1String("Sin Stock");
    const bool bajoMinimo = alerta == QLatin1String("Bajo Minimo");
    const bool puntoPedido = alerta == QLatin1String("Punto Pedido");
    if (!sinStock && !bajoMinimo && !puntoPedido)
        return;
    const plat::sql::Result articulo = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Comportamiento, StockMinimo, PuntoPedido FROM ARTICULO WHERE "
                       "Codigo = ?"),
        {CodigoArticulo});
    if (articulo.rowCount() == 0)
        return;
    // Articles whose behaviour is one of these two are left out of the alert whatever their stock.
    const QString comportamiento = articulo.value(0, 0).toString().trimmed();
    if (comportamiento == QLatin1String("Sin Stock") ||
        comportamiento == QLatin1String("Sin Movimientos"))
        return;
    // With warehouse control on, an article that has no row for this warehouse gives no alert.
    // COUNT(*) returns a row in any case, so its value is read without checking for one.
    if (ParametroActivo(QStringLiteral("ControlAlmacenes")) && !CodigoAlmacen.isEmpty()) {
        const plat::sql::Result r = m_sesion.Conexion().execute(
            QStringLiteral("SELECT COUNT(*) FROM ALMACEN WHERE CodigoArticulo = ? AND "
                           "CodigoAlmacen = ?"),
            {CodigoArticulo, CodigoAlmacen});
        if (r.value(0, 0).toInt() == 0)
            return;
    }
    // Only the out-of-stock alert looks at the version, lot and location. The minimum and the
    // order point are stored per article, so they are compared with a stock not narrowed to those
    // three. Cantidad is subtracted here, so the call belongs before the exit is recorded;
    // afterwards it would be counted twice.
    const double resto =
        (sinStock ? StockArticulo(CodigoArticulo, CodigoAlmacen, Version, NumeroLote, Ubicacion)
                  : StockArticulo(CodigoArticulo, CodigoAlmacen, QString(), QString(), QString())) -
        Cantidad;
    // The comparisons are strict: a rest of exactly 0, or exactly at the minimum or the order
    // point, gives no warning.
    QString aviso;
    if (sinStock && resto < 0)
        aviso = QStringLiteral(" sin stock");
    else if (bajoMinimo && resto < articulo.value(0, 1).toDouble())
        aviso = QStringLiteral(" bajo stock mínimo");
    else if (puntoPedido && resto < articulo.value(0, 2).toDouble())
        aviso = QStringLiteral(" bajo punto de pedido");
    if (!aviso.isEmpty())
        MensajeAviso(QStringLiteral("Alerta: Artículo ") + CodigoArticulo + aviso);
}

// Opens MovLote on the latest movement of each lot that moved in the period and whose stock is
// within the limits. The movement numbers are worked out here first, and the dataset's statement
// then only lists them. Parametros may carry DesdeFecha, HastaFecha, DesdeStock and HastaStock.
void TMDAlmacen::CargarDatosMovLote(TOKTQuery &MovLote, const QString &CodigoArticulo,
                                    const QString &Parametros)
{
    // The far date serves as the default for both ends. Without HastaFecha the period is open
    // towards the future; without DesdeFecha it starts on that far day too, so the call finds no
    // lots dated before it. Callers who want lots have to give DesdeFecha.
    const QString sinFecha = QStringLiteral("31/12/9940");
    const plat::DateTime desde =
        lotes_inventario_almacen::fechaOpcion(QStringLiteral("DesdeFecha"), Parametros, sinFecha);
    const plat::DateTime hasta =
        lotes_inventario_almacen::fechaOpcion(QStringLiteral("HastaFecha"), Parametros, sinFecha);
    // Giving either limit changes the meaning of the other: with neither, only lots with positive
    // stock pass; with HastaStock=50 alone, the lower limit drops to -999999999 and a lot at -3 is
    // included.
    const bool conLimites =
        lotes_inventario_almacen::tieneOpcion(QStringLiteral("DesdeStock"), Parametros) ||
        lotes_inventario_almacen::tieneOpcion(QStringLiteral("HastaStock"), Parametros);
    const double desdeStock =
        conLimites ? TextoANumero(GetValorOpcionDefecto(QStringLiteral("DesdeStock"), Parametros,
                                                        QStringLiteral("-999999999")))
                   : 0.000001;
    const double hastaStock = TextoANumero(GetValorOpcionDefecto(
        QStringLiteral("HastaStock"), Parametros, QStringLiteral("999999999")));

    // The lots that moved in the period, and each lot's latest movement up to its end (one
    // ordered read: the last row seen of a lot is its latest).
    const plat::sql::Result lotes = m_sesion.Conexion().execute(
        QStringLiteral("SELECT DISTINCT NumeroLote FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                       "NumeroLote IS NOT NULL AND NumeroLote <> '' AND Fecha >= ? AND Fecha < ?"),
        {CodigoArticulo, lotes_inventario_almacen::fecha(plat::DateTime(std::floor(desde.value()))),
         lotes_inventario_almacen::finDelDia(hasta)});
    // When this stays empty the statement below asks for movement -1, because "IN ()" is not valid
    // SQL; the dataset then opens with its columns and, as long as no movement has that number,
    // without rows.
    QStringList numeros;
    if (lotes.rowCount() > 0) {
        // Used as a set; the 0 means nothing. Both reads pass the lot through ClaveComparacion, so
        // the keys of one can be looked up in the other.
        QHash<QString, int> enPeriodo;
        for (int i = 0; i < lotes.rowCount(); ++i)
            enPeriodo.insert(ClaveComparacion(lotes.value(i, 0).toString()), 0);
        // Numero is the last sort key, so two movements of a lot with the same date and time still
        // have a fixed order. NULL lots drop out because NULL <> '' is not true.
        const plat::sql::Result filas = m_sesion.Conexion().execute(
            QStringLiteral("SELECT NumeroLote, StockLote, Numero FROM MOVIMTO WHERE "
                           "CodigoArticulo = ? AND NumeroLote <> '' AND Fecha < ? ORDER BY "
                           "Fecha, Hora, Numero"),
            {CodigoArticulo, lotes_inventario_almacen::finDelDia(hasta)});
        QHash<QString, std::pair<double, int>> ultima;
        // Each later row overwrites the earlier one of its lot, so changing the ORDER BY above
        // would change which movement is kept.
        for (int i = 0; i < filas.rowCount(); ++i) {
            const QString clave = ClaveComparacion(filas.value(i, 0).toString());
            if (enPeriodo.contains(clave))
                ultima[clave] = {filas.value(i, 1).toDouble(), filas.value(i, 2).toInt()};
        }
        // A QHash has no useful order; that does no harm, since the final statement sorts by
        // article and lot.
        for (auto it = ultima.cbegin(); it != ultima.cend(); ++it) {
            // As StockLoteFecha answers: a lot within 0.0001 of 0 has no movement to show.
            const double stock = it->first;
            if (!ElLoteEstaACero(stock) && stock >= desdeStock && stock <= hastaStock)
                numeros << QString::number(it->second);
        }
    }
    MovLote.Close();
    MovLote.SetDatabaseName(QStringLiteral("OKTPDX")); // the company database
    // The numbers come from the database as integers: written as digits.
    MovLote.SetSQL(
        QStringLiteral("SELECT M1.CodigoArticulo, M1.NumeroLote, M1.StockLote, "
                       "M1.Fecha, M1.Hora, M1.Numero, M1.FechaCaducidad, M1.Ubicacion "
                       "FROM MOVIMTO M1 WHERE %1 ORDER BY M1.CodigoArticulo, "
                       "M1.NumeroLote")
            .arg(numeros.isEmpty()
                     ? QStringLiteral("M1.Numero = -1")
                     : QStringLiteral("M1.Numero IN (%1)").arg(numeros.join(QLatin1String(", ")))));
    // A failure ends in a warning and not in an exception, so the caller gets no signal from this
    // method that the dataset did not load.
    if (!DatosQuery::EjecutarQuery(MovLote, QStringLiteral("Silencio")))
        MensajeAviso(QStringLiteral("Error cargando datos de lotes"));
}

// Returns the statement as text and does not run it, so the values go in as literals and not as
// parameters. It selects each lot's latest movement if that leaves stock and is not older than the
// article's last inventory movement (type 'I').
QString TMDAlmacen::SentenciaSQLMovLote(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    // One literal fills the three places marked %1 below.
    const QString articulo = TextoLiteralSQL(CodigoArticulo);
    // The subquery sorts by date, time and number downwards to single out one movement per lot.
    // The closing IS NULL branch is needed for articles never inventoried: comparing a date with a
    // NULL maximum is not true, and all their lots would vanish.
    QString sql =
        QStringLiteral(
            "SELECT DISTINCT M1.Numero, M1.CodigoArticulo, M1.NumeroLote, M1.Fecha, M1.Hora, "
            "M1.StockLote, M1.TipoMovimiento, M1.CodigoAlmacen, M1.FechaCaducidad, M1.Ubicacion "
            "FROM MOVIMTO M1 WHERE M1.CodigoArticulo = %1 AND M1.NumeroLote IS NOT NULL AND "
            "M1.NumeroLote <> '' AND M1.Numero = (SELECT TOP 1 M2.Numero FROM MOVIMTO M2 WHERE "
            "M2.CodigoArticulo = M1.CodigoArticulo AND M2.NumeroLote = M1.NumeroLote ORDER BY "
            "M2.Fecha DESC, M2.Hora DESC, M2.Numero DESC) AND M1.StockLote > 0 AND (M1.Fecha >= "
            "(SELECT CAST(MAX(M3.Fecha) AS DATETIME) FROM MOVIMTO M3 WHERE M3.CodigoArticulo = %1 "
            "AND M3.TipoMovimiento = 'I') OR (SELECT MAX(M3.Fecha) FROM MOVIMTO M3 WHERE "
            "M3.CodigoArticulo = %1 AND M3.TipoMovimiento = 'I') IS NULL)")
            .arg(articulo);
    // Tests the warehouse of the lot's latest movement. A lot that moved in A1 and later in A2 is
    // therefore absent when A1 is asked for. The text is added after arg() has run, so a % in the
    // code is not read as a marker.
    if (!CodigoAlmacen.isEmpty())
        sql += QStringLiteral(" AND M1.CodigoAlmacen = ") + TextoLiteralSQL(CodigoAlmacen);
    sql += QStringLiteral(" ORDER BY M1.NumeroLote, M1.Fecha, M1.Hora");
    return sql;
}

// Finds the earliest inventory movement on or after the day of FechaActual, not the first ever
// made. An empty date comes back when there is no article, when lot control is off or when no such
// movement exists.
plat::DateTime TMDAlmacen::FechaPrimerInventario(const QString &CodigoArticulo,
                                                 plat::DateTime FechaActual)
{
    if (CodigoArticulo.isEmpty() || !ParametroActivo(QStringLiteral("ControlNumeroLote")))
        return plat::DateTime();
    // The time is cut from FechaActual, so an inventory made earlier on the same day still counts.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 Fecha FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                       "TipoMovimiento = 'I' AND Fecha >= ? ORDER BY Fecha"),
        {CodigoArticulo,
         lotes_inventario_almacen::fecha(plat::DateTime(std::floor(FechaActual.value())))});
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return plat::DateTime();
    return r.value(0, 0).value<plat::DateTime>();
}

// Builds the lines of a count document from text and has EscribirInventario store them. Records
// are separated by a line break or a middle dot and fields by '|'; field 0 is the article and
// field 2 the quantity, while field 1 is not read. "A1||5·A2||3" gives two lines. The result is
// the new document's code, or an empty string after a failure or when an extension is present.
QString TMDAlmacen::GenerarInventario(const QString &DatosArticulo, const QString &Descripcion,
                                      const QString &Opciones)
{
    Q_UNUSED(Opciones); // only for the extension hook
    if (TieneExtension(QStringLiteral("GenerarInventario")))
        return QString();
    // The clock is read once and split into day and time, so a call around midnight can't store
    // the new day with the old time.
    const plat::DateTime ahora = plat::now();
    const plat::DateTime hoy = ahora.datePart();
    std::vector<LineaInventario> lineas;
    QStringList sinProveedor;
    try {
        QString datos = DatosArticulo;
        // After this replacement one split handles both separators.
        datos.replace(QChar(0x00B7), u'\n');
        for (const QString &linea : datos.split(u'\n')) {
            // QStringList::value returns an empty string for a missing field, so a record with too
            // few fields does not read out of range.
            const QStringList valores = linea.trimmed().split(u'|');
            const QString articulo = valores.value(0).trimmed();
            if (articulo.isEmpty())
                continue;
            LineaInventario l;
            l.CodigoArticulo = articulo;
            l.Cantidad = TextoANumero(valores.value(2).trimmed());
            // The average price comes first; only when it is 0 is the supplier's purchase price
            // looked up.
            l.Precio = PrecioMedio(articulo);
            if (l.Precio == 0) {
                const plat::sql::Result r = m_sesion.Conexion().execute(
                    QStringLiteral("SELECT CodigoProveedor, FactorConversionCompra FROM "
                                   "ARTICULO WHERE Codigo = ?"),
                    {articulo});
                // An unknown article and an article without a supplier both give 0 and are
                // skipped. Past that check r is sure to hold a row, which the read of the factor
                // relies on.
                const int proveedor = r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
                if (proveedor == 0) {
                    // Set aside for one message at the end; the other articles are still written.
                    sinProveedor << articulo;
                    continue;
                }
                l.Precio =
                    lotes_inventario_almacen::precioEspecificacionProveedor(proveedor, articulo);
                // Turns the price of a purchase unit into that of a stock unit: 12.00 with factor
                // 10 becomes 1.20, rounded to 2 decimals. Factor 0 leaves the price as it is and
                // avoids the division.
                const double factor = r.value(0, 1).toDouble();
                if (factor != 0)
                    l.Precio = RedondearDecimales(l.Precio / factor, 2);
            }
            lineas.push_back(l);
        }
        // Called even when no line is left, in which case the document consists of its header
        // alone.
        const int codigo = EscribirInventario(m_sesion.Conexion(), Descripcion, lineas, hoy,
                                              plat::DateTime(ahora.timePart()));
        // Comes after the writing because the message quotes the code of the new document.
        if (!sinProveedor.isEmpty())
            MensajeAviso(QStringLiteral("Sin precio medio ni proveedor; no se incluyen en el "
                                        "inventario %1 los artículos: %2")
                             .arg(codigo)
                             .arg(sinProveedor.join(QLatin1String(", "))));
        return QString::number(codigo);
    } catch (const plat::Error &error) {
        // Database errors end here as a message, and the empty string tells the caller that no
        // code is available.
        MensajeAviso(QStringLiteral("No se ha podido generar el inventario.\n") + error.message());
        return QString();
    }
}

// Stores the header in INVENT and its lines in LINVENT within one transaction, so that a failure
// in a line does not leave half a document, and returns the code it assigned.
int TMDAlmacen::EscribirInventario(plat::sql::Connection &Conexion, const QString &Descripcion,
                                   const std::vector<LineaInventario> &Lineas, plat::DateTime Fecha,
                                   plat::DateTime Hora)
{
    return plat::sql::runInTransaction(Conexion, [&] {
        // Stations writing inventories queue here; a clash on the code with a writer that
        // does not queue takes the next number, within the same transaction.
        Conexion.serializeTransaction(QStringLiteral("INVENT"));
        int codigo = 0;
        for (int intento = 0;; ++intento) {
            // Codes are kept as text, where "9" sorts after "10", so they are read and compared as
            // numbers. Codes that are not plain digits are passed over: "9", "10" and "X3" lead to
            // 11, and an empty table to 1.
            const plat::sql::Result r =
                Conexion.execute(QStringLiteral("SELECT Codigo FROM INVENT"));
            qint64 mayor = 0;
            for (int i = 0; i < r.rowCount(); ++i) {
                qint64 n = 0;
                if (lotes_inventario_almacen::esNumeroExacto(r.value(i, 0).toString(), n) &&
                    n > mayor)
                    mayor = n;
            }
            // Checked before adding 1, since the next code would no longer fit in an int.
            if (mayor >= std::numeric_limits<int>::max())
                throw plat::Error(QStringLiteral("No quedan códigos de inventario libres."));
            codigo = int(mayor) + 1;
            // On a duplicate code the loop goes round again and reads the codes afresh, which
            // picks up the one that got in the way. Other errors are thrown on at once, and so is
            // a duplicate on the attempt after 100 retries, so the loop can't run for ever.
            try {
                Conexion.execute(QStringLiteral("INSERT INTO INVENT (Codigo, Descripcion, Fecha, "
                                                "Hora) VALUES (?, ?, ?, ?)"),
                                 {QString::number(codigo), Descripcion,
                                  lotes_inventario_almacen::fecha(Fecha),
                                  lotes_inventario_almacen::fecha(Hora)});
                break;
            } catch (const plat::sql::SqlError &error) {
                if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey || intento >= 100)
                    throw;
            }
        }
        // Lines are numbered from 1 in the order received. An article listed twice gives two
        // lines; they are not added together.
        int linea = 0;
        for (const LineaInventario &l : Lineas) {
            Conexion.execute(QStringLiteral("INSERT INTO LINVENT (Codigo, Linea, CodigoArticulo, "
                                            "Cantidad, Precio, Importe) VALUES (?, ?, ?, ?, ?, "
                                            "?)"),
                             {QString::number(codigo), ++linea, l.CodigoArticulo, l.Cantidad,
                              l.Precio, l.Precio * l.Cantidad});
        }
        return codigo;
    });
}

// Values the stock of an article at a date, in one warehouse or, with CodigoAlmacen empty, without
// one. The three reference parameters are outputs and are overwritten, and the amount is also the
// return value: 12 units at 2.5 give 30. An unknown TipoValoracion leaves the price, and so the
// amount, at 0.
double TMDAlmacen::GetInventarioArticulo(const QString &CodigoAlmacen,
                                         const QString &CodigoArticulo,
                                         plat::DateTime FechaInventario,
                                         const QString &TipoValoracion, double &Cantidad,
                                         double &Precio, double &Importe)
{
    Cantidad = CodigoAlmacen.isEmpty()
                   ? StockArticuloFecha(CodigoArticulo, FechaInventario)
                   : StockAlmacenFecha(CodigoArticulo, CodigoAlmacen, FechaInventario);
    Precio = 0;
    // A column name can't be bound as a parameter, so it is put into the text; the calls below
    // pass fixed names. A missing article gives 0.
    auto campoArticulo = [&](const char *Campo) {
        const plat::sql::Result r = m_sesion.Conexion().execute(
            QStringLiteral("SELECT %1 FROM ARTICULO WHERE Codigo = ?").arg(QLatin1String(Campo)),
            {CodigoArticulo});
        return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0.0;
    };
    if (TipoValoracion == QLatin1String("PrecioStandard")) {
        Precio = campoArticulo("PrecioStandard");
    } else if (TipoValoracion == QLatin1String("PrecioMedio")) {
        // This is the one valuation that is asked for at the inventory date; the other branches
        // look up their price without passing a date.
        Precio = PrecioMedioFecha(CodigoArticulo, FechaInventario);
    } else if (TipoValoracion == QLatin1String("PrecioCompra")) {
        Precio = campoArticulo("PrecioCompra");
        // An article without a purchase price of its own is valued at its last purchase, as in the
        // next branch.
        if (Precio == 0)
            Precio = UltimoPrecioCompra(CodigoArticulo, QString());
    } else if (TipoValoracion == QLatin1String("UltPrecioCompra")) {
        Precio = UltimoPrecioCompra(CodigoArticulo, QString());
    } else if (TipoValoracion.contains(QLatin1String("PrecioTarifa"))) {
        // The tariff number is the second word; anything but a number values at 0.
        qint64 tarifa = 0;
        // In "PrecioTarifa 3" the second word is 3. "PrecioTarifa" alone has none and
        // "PrecioTarifa 40000" is over the limit, so both skip the query and keep price 0.
        if (lotes_inventario_almacen::esNumeroExacto(TipoValoracion.section(u' ', 1, 1), tarifa) &&
            tarifa <= 32767) {
            const plat::sql::Result r = m_sesion.Conexion().execute(
                QStringLiteral("SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND "
                               "NumeroTarifa = ?"),
                {CodigoArticulo, int(tarifa)});
            Precio = r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0;
        }
    }
    // The product is not rounded here.
    Importe = Cantidad * Precio;
    return Importe;
}

// Looks for the route of the given version first and, failing that, for the lowest route code of
// the article in any version. Unless the option includes them, routes in other situations than in
// force or blank are ignored in both searches.
QString TMDAlmacen::VersionARuta(const QString &CodigoArticulo, const QString &Version,
                                 const QString &Opciones)
{
    // Holds no parameters of its own, so it can be added to either statement without disturbing
    // the order of the bound values. The option is looked for inside Opciones with exactly this
    // spelling.
    const QString vigente =
        Opciones.contains(QLatin1String("IncluirDisconinuadas"))
            ? QString()
            : QStringLiteral(" AND (Situacion = 'En Vigor' OR Situacion = '' OR Situacion IS "
                             "NULL)");
    // MIN alone would give an empty text both for no route and for a route with an empty code; the
    // COUNT beside it tells the two apart. If a version has several routes, the lowest code wins.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT MIN(CodigoRuta), COUNT(CodigoRuta) FROM RUTA WHERE "
                       "CodigoArticulo = ? AND Version = ?") +
            vigente,
        {CodigoArticulo, Version});
    const QString ruta = lotes_inventario_almacen::texto(r);
    if (!ruta.isEmpty())
        return ruta;
    if (r.rowCount() > 0 && r.value(0, 1).toInt() > 0)
        return QString(); // the version's route has an empty code
    // Returns the word "null" as text, which is not an empty result, and so prevents the fallback
    // to another version's route.
    if (Opciones.contains(QLatin1String("GetRutaNula")))
        return QStringLiteral("null");
    return lotes_inventario_almacen::texto(m_sesion.Conexion().execute(
        QStringLiteral("SELECT MIN(CodigoRuta) FROM RUTA WHERE CodigoArticulo = ?") + vigente,
        {CodigoArticulo}));
}

// Takes the highest version when several share the route. Unlike VersionARuta it does not look at
// Situacion, so a discontinued route still gives its version; no match gives an empty string.
QString TMDAlmacen::RutaAVersion(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    return lotes_inventario_almacen::texto(m_sesion.Conexion().execute(
        QStringLiteral("SELECT MAX(Version) FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
        {CodigoArticulo, CodigoRuta}));
}

// Finds the customer or supplier behind a stock movement and returns its name. The result is empty
// when the movement does not exist, when its type has no account, or when the code is not in the
// table.
QString TMDAlmacen::NombreCuentaMovimiento(int NumeroMovimiento)
{
    const plat::sql::Result m = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TipoMovimiento, CodigoCuenta, NumeroDocumento, LineaDocumento FROM "
                       "MOVIMTO WHERE Numero = ?"),
        {NumeroMovimiento});
    if (m.rowCount() == 0)
        return QString();
    const QString tipo = m.value(0, 0).toString().trimmed();
    const int cuenta = m.value(0, 1).toInt();
    const int documento = m.value(0, 2).toInt();
    // The movement type normally settles which table the account code belongs to; transfers are
    // the exception handled next.
    bool proveedor = EsMovimientoCuentaProveedor(tipo);
    bool cliente = EsMovimientoCuentaCliente(tipo);
    // For these two types the answers above are replaced. The second query runs only if the first
    // finds no supplier, and a transfer matched by neither counts as a customer's, so it gets past
    // the check below.
    if (tipo == QLatin1String("ET") || tipo == QLatin1String("ST")) {
        // A transfer's account is a supplier when the document it came from says so.
        proveedor =
            m_sesion.Conexion()
                    .execute(QStringLiteral("SELECT COUNT(*) FROM LALBACOP WHERE NumeroAlbaran = "
                                            "? AND Linea = ? AND CodigoProveedor = ?"),
                             {documento, m.value(0, 3).toInt(), cuenta})
                    .value(0, 0)
                    .toInt() > 0 ||
            m_sesion.Conexion()
                    .execute(QStringLiteral("SELECT COUNT(*) FROM ENTRADA WHERE NumeroRegistro = "
                                            "? AND CodigoProveedor = ?"),
                             {documento, cuenta})
                    .value(0, 0)
                    .toInt() > 0;
        cliente = !proveedor;
    }
    if (!proveedor && !cliente)
        return QString();
    // The table name is one of two fixed words, and only the code is bound. If both flags were
    // set, the supplier's table would be used.
    return lotes_inventario_almacen::texto(m_sesion.Conexion().execute(
        QStringLiteral("SELECT Nombre FROM %1 WHERE Codigo = ?")
            .arg(proveedor ? QLatin1String("PROVEEDR") : QLatin1String("CLIENTE")),
        {cuenta}));
}

// Rounds a quantity up to what can be ordered or made: at least LoteMinimo, then in steps of
// LoteOptimo above it. A size of 0 means that the rule does not apply, so with both at 0 the
// quantity returns unchanged.
double TMDAlmacen::CalcularLoteOptimo(double LoteMinimo, double LoteOptimo, double Cantidad)
{
    // Whole lots up: 0.499999 rather than 0.5, so that a remainder below about a millionth of
    // a lot adds none.
    if (LoteMinimo == 0) {
        // Must come before the division by LoteOptimo.
        if (LoteOptimo == 0)
            return Cantidad;
        // For 250 in lots of 100, 2.5 + 0.499999 rounds to 3 and gives 300; for exactly 200 it is
        // 2.499999, which rounds to 2 and stays at 200.
        return LoteOptimo * Redondear(Cantidad / LoteOptimo + 0.499999);
    }
    // Applies to a Cantidad of 0 as well, which gives a full minimum lot.
    if (LoteMinimo > Cantidad)
        return LoteMinimo;
    if (LoteOptimo == 0)
        return Cantidad;
    // Only the part above the minimum is rounded to lots: with minimum 50, lot 20 and quantity 95,
    // 45 / 20 is 2.25, which goes up to 3 and gives 50 + 60 = 110. A quantity equal to the minimum
    // adds no lot.
    return LoteMinimo + LoteOptimo * Redondear((Cantidad - LoteMinimo) / LoteOptimo + 0.499999);
}
