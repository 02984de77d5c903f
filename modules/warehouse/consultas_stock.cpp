// Stock, lot, version and location queries: the present stocks from the company database's
// functions, the stocks at a date from the running columns of the latest movement, and the
// stock of a combination of codes summed over the movements from the last inventory on.
#include "modulo_almacen.h"

#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace consultas_stock {

// Dates reach the statements as bound plat::DateTime values, not as text, so no date format enters
// the SQL.
QVariant fecha(plat::DateTime valor)
{
    return QVariant::fromValue(valor);
}

// The first day after the bound's own: "Fecha < it" lets in every movement of the bound's day
// whatever its time.
QVariant finDelDia(plat::DateTime valor)
{
    // floor() drops the time of day: a bound of 100.75 and one of 100.0 both give 101, and "Fecha
    // < 101" still takes in a movement stored at 100.9.
    return fecha(plat::DateTime(std::floor(valor.value()) + 1));
}

// A statement built with its bound values.
struct Sentencia
{
    // Holds one "?" for each entry of valores, in the same order; whoever appends a marker must
    // append its value in the same step.
    QString sql;
    QVariantList valores;

    // " AND Campo = ?"; an empty code matches the rows without one (empty or NULL).
    void codigo(const char *Campo, const QString &Valor)
    {
        // The column name goes into the text as it is, so it must be a literal of the program;
        // only Valor is bound.
        const QLatin1String campo(Campo);
        // This branch adds no marker and so no value either, which keeps sql and valores in step.
        if (Valor.isEmpty()) {
            sql += QStringLiteral(" AND (%1 = '' OR %1 IS NULL)").arg(campo);
        } else {
            sql += QStringLiteral(" AND %1 = ?").arg(campo);
            valores << Valor;
        }
    }

    // Runs on the connection of the global Sesion(), since this struct holds no session of its
    // own; a failed statement throws through to the caller.
    plat::sql::Result ejecutar() const { return Sesion().Conexion().execute(sql, valores); }
};

// True only for an article whose row says exactly "Sin Stock", apart from surrounding blanks. An
// article without a row gives false, so its movements are still looked up.
bool sinStock(const QString &CodigoArticulo)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT Comportamiento FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    return r.rowCount() > 0 && r.value(0, 0).toString().trimmed() == QLatin1String("Sin Stock");
}

// The one number a company database function answers (0 for NULL).
double funcionServidor(const char *Funcion, const QVariantList &Argumentos)
{
    // One marker per argument: two arguments give "SELECT dbo.Name(?, ?)". The function name
    // itself becomes part of the text and must come from the program.
    QStringList marcas;
    for (qsizetype i = 0; i < Argumentos.size(); ++i)
        marcas << QStringLiteral("?");
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT dbo.%1(%2)")
            .arg(QLatin1String(Funcion), marcas.join(QLatin1String(", "))),
        Argumentos);
    return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0;
}

// The running column of the latest row of the article (with Campo equal to Valor when Campo
// is given) up to Fecha (0: no bound); NumeroMovimiento gets the row's number.
double ultimaFila(const char *Columna, const QString &CodigoArticulo, const char *Campo,
                  const QString &Valor, plat::DateTime Fecha, int &NumeroMovimiento)
{
    // Set before the early returns, so that 0 tells the caller that no movement backs the answer.
    NumeroMovimiento = 0;
    if (CodigoArticulo.isEmpty() || sinStock(CodigoArticulo))
        return 0;
    // The stock is not summed here: each movement row carries the running stock after it, so the
    // latest row already holds the answer. That makes the result depend on RegeneraMovimientos
    // having been run after any change to earlier rows.
    Sentencia s;
    s.sql = QStringLiteral("SELECT TOP 1 %1, Fecha, Hora, Numero FROM MOVIMTO WHERE "
                           "CodigoArticulo = ?")
                .arg(QLatin1String(Columna));
    s.valores << CodigoArticulo;
    // A null Campo means no filter at all, while a given Campo with an empty Valor restricts the
    // search to the rows without that code.
    if (Campo)
        s.codigo(Campo, Valor);
    // A DateTime of 0 stands for "no date" throughout these queries.
    if (Fecha.value() != 0) {
        s.sql += QStringLiteral(" AND Fecha < ?");
        s.valores << finDelDia(Fecha);
    }
    // Hora and then Numero break the ties: of two movements of the same day and hour, the one with
    // the higher number is the latest.
    s.sql += QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC");
    const plat::sql::Result r = s.ejecutar();
    if (r.rowCount() == 0)
        return 0;
    // Column 3 is Numero; the order of the SELECT list above must stay as it is.
    NumeroMovimiento = r.value(0, 3).toInt();
    return r.value(0, 0).toDouble();
}

// A lot's stock: near zero is zero, and then no movement counts.
double stockLote(double Stock, int &NumeroMovimiento)
{
    if (TMDAlmacen::ElLoteEstaACero(Stock)) {
        NumeroMovimiento = 0;
        return 0;
    }
    return Stock;
}

} // namespace consultas_stock

// Present stock as the database function answers it. The "Sin Stock" and empty code checks of the
// dated queries are not made on this side.
double TMDAlmacen::StockArticulo(const QString &CodigoArticulo)
{
    return consultas_stock::funcionServidor("fnBrelto_StockArticulo", {CodigoArticulo});
}

double TMDAlmacen::StockConsignacion(const QString &CodigoArticulo, const QString &Version)
{
    return consultas_stock::funcionServidor("fnBrelto_StockConsignacion",
                                            {CodigoArticulo, Version});
}

double TMDAlmacen::StockAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    return consultas_stock::funcionServidor("fnBrelto_StockAlmacen",
                                            {CodigoArticulo, CodigoAlmacen});
}

// Gives the function's answer as it comes; the near-zero rounding of the overload that also
// returns the movement number is not applied here.
double TMDAlmacen::StockLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    return consultas_stock::funcionServidor("fnBrelto_StockLote", {CodigoArticulo, NumeroLote});
}

double TMDAlmacen::StockVersion(const QString &CodigoArticulo, const QString &Version)
{
    return consultas_stock::funcionServidor("fnBrelto_StockVersion", {CodigoArticulo, Version});
}

// The date 0 asks for the present stock, with no upper bound on the movements.
double TMDAlmacen::StockArticulo(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                 const QString &Version, const QString &NumeroLote,
                                 const QString &Ubicacion)
{
    return StockArticuloFecha(CodigoArticulo, CodigoAlmacen, Version, NumeroLote, Ubicacion,
                              plat::DateTime());
}

double TMDAlmacen::StockArticuloFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                      const QString &Version, const QString &NumeroLote,
                                      const QString &Ubicacion, plat::DateTime Fecha)
{
    // Picks the cheapest source for the codes given: with none or one of them, a database function
    // or a running column answers; with two or more there is no running column for the
    // combination, and the movements are added up.
    if (CodigoArticulo.isEmpty() || consultas_stock::sinStock(CodigoArticulo))
        return 0;
    const bool controlAlmacenes = ParametroActivo(QStringLiteral("ControlAlmacenes"));
    const bool controlVersion = ParametroActivo(QStringLiteral("ControlVersion"));
    const bool controlLote = ParametroActivo(QStringLiteral("ControlNumeroLote"));
    const bool controlUbicaciones = ParametroActivo(QStringLiteral("ControlUbicaciones"));
    // A code whose control is switched off is dropped here and from then on counts as not given.
    // With ControlUbicaciones off, asking for warehouse A1 and location X is the same as asking
    // for A1 alone.
    QString almacen = controlAlmacenes ? CodigoAlmacen : QString();
    QString version = controlVersion ? Version : QString();
    QString lote = controlLote ? NumeroLote : QString();
    QString ubicacion = controlUbicaciones ? Ubicacion : QString();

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

    const bool conFecha = Fecha.value() != 0;
    const int dados = int(!almacen.isEmpty()) + int(!version.isEmpty()) + int(!lote.isEmpty()) +
                      int(!ubicacion.isEmpty());
    if (dados == 0)
        return conFecha ? StockArticuloFecha(CodigoArticulo, Fecha) : StockArticulo(CodigoArticulo);
    if (dados == 1) {
        if (!almacen.isEmpty())
            return conFecha ? StockAlmacenFecha(CodigoArticulo, almacen, Fecha)
                            : StockAlmacen(CodigoArticulo, almacen);
        if (!version.isEmpty())
            return conFecha ? StockVersionFecha(CodigoArticulo, version, Fecha)
                            : StockVersion(CodigoArticulo, version);
        if (!lote.isEmpty()) {
            // The marker text has served its purpose in dados; the query needs the empty code,
            // which stands for the rows without a lot.
            if (loteEnBlanco)
                lote.clear();
            return conFecha ? StockLoteFecha(CodigoArticulo, lote, Fecha)
                            : StockLote(CodigoArticulo, lote);
        }
        // Exactly one code is given and the other three were ruled out above, so it is the
        // location.
        return conFecha ? StockUbicacionFecha(CodigoArticulo, ubicacion, Fecha)
                        : StockUbicacion(CodigoArticulo, ubicacion);
    }

    // Counting starts at the last inventory up to the bound (up to today without one).
    const plat::DateTime fechaInventario =
        controlLote
            ? FechaUltimoInventario(
                  CodigoArticulo, conFecha ? Fecha : plat::DateTime::fromDate(QDate::currentDate()))
            : plat::DateTime();
    // Without lot control fechaInventario is 0: no lower bound is added below, this hour goes
    // unused, and the sum runs from the article's first movement.
    const plat::DateTime horaInventario = HoraInventario(CodigoArticulo, fechaInventario);
    // Only now can the marker text go, after dados has counted it; codigo() then looks for the
    // rows without a lot. loteEnBlanco stays true for the rounding at the end.
    if (loteEnBlanco)
        lote.clear();

    consultas_stock::Sentencia s;
    s.sql = QStringLiteral("SELECT TipoMovimiento, Fecha, Hora, Cantidad FROM MOVIMTO WHERE "
                           "CodigoArticulo = ?");
    s.valores << CodigoArticulo;
    if (controlLote && !todosLotes)
        s.codigo("NumeroLote", lote);
    if (controlUbicaciones && !todasUbicaciones)
        s.codigo("Ubicacion", ubicacion);
    if (controlVersion && !version.isEmpty())
        s.codigo("Version", version);
    if (controlAlmacenes && !almacen.isEmpty())
        s.codigo("CodigoAlmacen", almacen);
    if (conFecha) {
        s.sql += QStringLiteral(" AND Fecha < ?");
        s.valores << consultas_stock::finDelDia(Fecha);
    }
    if (fechaInventario.value() != 0) {
        // With an inventory on day 5 at 9:00, a movement of day 5 at 8:00 is left out, while those
        // of day 5 from 9:00 on and of day 6 at 7:00 are counted. Without an hour the whole day of
        // the inventory is taken in.
        if (horaInventario.value() != 0) {
            s.sql += QStringLiteral(" AND (Fecha > ? OR (Fecha = ? AND Hora >= ?))");
            s.valores << consultas_stock::fecha(fechaInventario)
                      << consultas_stock::fecha(fechaInventario)
                      << consultas_stock::fecha(horaInventario);
        } else {
            s.sql += QStringLiteral(" AND Fecha >= ?");
            s.valores << consultas_stock::fecha(fechaInventario);
        }
    }
    // The loop below depends on this order, because an inventory row replaces whatever was added
    // up before it.
    s.sql += QStringLiteral(" ORDER BY Fecha, Hora, Numero");
    const plat::sql::Result r = s.ejecutar();

    // The inventory rows of one count (consecutive, of one day) add up to the new stock; any
    // other movement between them starts a new count.
    double total = 0;
    // The starting value has no effect on the first inventory row, since nuevoRecuento begins as
    // true.
    double diaInventario = -1;
    bool nuevoRecuento = true;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString tipo = r.value(i, 0).toString().trimmed();
        const double dia = r.value(i, 1).value<plat::DateTime>().value();
        const double cantidad = r.value(i, 3).toDouble();
        const bool inventario = tipo == QLatin1String("I");
        // Any row that is not an inventory, even one that changes no stock, closes the current
        // count, as does a change of day. On one day, an entry of 4, inventories of 10 and 5, an
        // exit of 3 and an inventory of 7 leave the total at 4, 10, 15, 12 and finally 7.
        if (!inventario || dia != diaInventario)
            nuevoRecuento = true;
        // Inventories are handled inside this branch, so it relies on EsMovimientoEntrada
        // accepting "I". An entry of defective goods does not add to the total.
        if (EsMovimientoEntrada(tipo) && !EsMovimientoDefectuosas(tipo)) {
            if (inventario && nuevoRecuento) {
                total = cantidad;
                diaInventario = dia;
                nuevoRecuento = false;
            } else {
                total += cantidad;
            }
        } else if (EsMovimientoSalida(tipo)) {
            total -= cantidad;
        }
    }
    // Adding and subtracting doubles can leave a residue such as 0.00003, which for a single lot
    // would look like remaining stock. Totals over all lots are returned unrounded.
    if ((!lote.isEmpty() || loteEnBlanco) && ElLoteEstaACero(total))
        total = 0;
    return total;
}

// Passes no Campo, so the latest row of the article in any warehouse, lot or version answers.
double TMDAlmacen::StockArticuloFecha(const QString &CodigoArticulo, plat::DateTime Fecha)
{
    int numero = 0;
    return consultas_stock::ultimaFila("StockArticulo", CodigoArticulo, nullptr, QString(), Fecha,
                                       numero);
}

double TMDAlmacen::StockAlmacenFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                     plat::DateTime Fecha)
{
    // An empty warehouse gives 0 at once; ultimaFila would otherwise look for the rows without a
    // warehouse, as it does for an empty lot, version or location.
    if (CodigoAlmacen.isEmpty())
        return 0;
    int numero = 0;
    return consultas_stock::ultimaFila("StockAlmacen", CodigoArticulo, "CodigoAlmacen",
                                       CodigoAlmacen, Fecha, numero);
}

double TMDAlmacen::StockLote(const QString &CodigoArticulo, const QString &NumeroLote,
                             int &NumeroMovimiento)
{
    // Reads the running column rather than the database function, because the number of the
    // movement is wanted too. A failed statement leaves as a plat::Error that names the article,
    // with the number at 0; the dated overloads let the SqlError through unchanged.
    try {
        return consultas_stock::stockLote(
            consultas_stock::ultimaFila("StockLote", CodigoArticulo, "NumeroLote", NumeroLote,
                                        plat::DateTime(), NumeroMovimiento),
            NumeroMovimiento);
    } catch (const plat::sql::SqlError &error) {
        NumeroMovimiento = 0;
        throw plat::Error(QStringLiteral("Error localizando el stock del artículo %1\n%2")
                              .arg(CodigoArticulo, error.message()));
    }
}

double TMDAlmacen::StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote,
                                  plat::DateTime Fecha)
{
    int numero = 0;
    return StockLoteFecha(CodigoArticulo, NumeroLote, Fecha, numero);
}

double TMDAlmacen::StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote,
                                  plat::DateTime Fecha, int &NumeroMovimiento)
{
    // NumeroMovimiento goes to both functions by reference: ultimaFila fills it while the
    // arguments are evaluated, and only then does stockLote run and reset it to 0 if the stock is
    // near zero.
    return consultas_stock::stockLote(consultas_stock::ultimaFila("StockLote", CodigoArticulo,
                                                                  "NumeroLote", NumeroLote, Fecha,
                                                                  NumeroMovimiento),
                                      NumeroMovimiento);
}

double TMDAlmacen::StockVersionFecha(const QString &CodigoArticulo, const QString &Version,
                                     plat::DateTime Fecha)
{
    int numero = 0;
    return StockVersionFecha(CodigoArticulo, Version, Fecha, numero);
}

// Versions get no near-zero rounding, so the number of the movement is kept even when its stock is
// 0.
double TMDAlmacen::StockVersionFecha(const QString &CodigoArticulo, const QString &Version,
                                     plat::DateTime Fecha, int &NumeroMovimiento)
{
    return consultas_stock::ultimaFila("StockVersion", CodigoArticulo, "Version", Version, Fecha,
                                       NumeroMovimiento);
}

// The present stock of a location is its dated query without a date: the running column of its
// latest movement, not a database function.
double TMDAlmacen::StockUbicacion(const QString &CodigoArticulo, const QString &Ubicacion)
{
    return StockUbicacionFecha(CodigoArticulo, Ubicacion, plat::DateTime());
}

double TMDAlmacen::StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion,
                                       plat::DateTime Fecha)
{
    int numero = 0;
    return StockUbicacionFecha(CodigoArticulo, Ubicacion, Fecha, numero);
}

double TMDAlmacen::StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion,
                                       plat::DateTime Fecha, int &NumeroMovimiento)
{
    return consultas_stock::ultimaFila("StockUbicacion", CodigoArticulo, "Ubicacion", Ubicacion,
                                       Fecha, NumeroMovimiento);
}

bool TMDAlmacen::ElLoteEstaACero(double Cantidad)
{
    // Both limits are included and both signs count: 0.0001 and -0.00005 are zero, 0.0002 is not.
    // Callers use it to drop the residue of decimal sums.
    return Cantidad >= -0.0001 && Cantidad <= 0.0001;
}

bool TMDAlmacen::EsLoteReservado(const QString &CodigoArticulo, const QString &NumeroLote)
{
    // The extension list is empty in this program; a hook would answer here.
    if (TieneExtension(QStringLiteral("ListaNumerosLote")))
        return false;
    if (CodigoArticulo.isEmpty())
        return false;
    // The text holds entries "article;lot", one a line (or separated by ","): the database
    // narrows the orders, the entries are then compared whole.
    const QString entrada = CodigoArticulo + u';' + NumeroLote;
    // LIKE finds the entry anywhere in the text, so a search for "P;L1" also brings orders that
    // hold only "P;L10" or "XP;L1". These are discarded by the comparison below. Closed orders
    // reserve nothing.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Numero, NumerosLoteReservados FROM ORDEN WHERE Situacion <> "
                       "'Cerrada' AND NumerosLoteReservados LIKE ?"),
        {QStringLiteral("%") + entrada + u'%'});
    // The "+" takes a run of separators as one, so a line end "\r\n" does not produce an empty
    // entry between two lots.
    static const QRegularExpression separadores(QStringLiteral("[\\r\\n,|]+"));
    for (int i = 0; i < r.rowCount(); ++i) {
        const QStringList entradas = r.value(i, 1).toString().split(separadores);
        for (const QString &e : entradas) {
            // Blanks around an entry and differences of case do not matter, but the article and
            // lot must match in full.
            if (e.trimmed().compare(entrada, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString TMDAlmacen::UbicacionLote(const QString &CodigoArticulo, const QString &NumeroLote,
                                  int &NumeroMovimiento)
{
    // Cleared first, so an empty article or lot returns no location together with number 0.
    NumeroMovimiento = 0;
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return QString();
    // Both searches below share this list, so a movement type missing from it can never supply the
    // location of a lot.
    const QString tipos = QStringLiteral(" AND TipoMovimiento IN ('I', 'EC', 'EOF', 'EI', 'ET', "
                                         "'EDF')");
    // Turns the number found by a search into the location of that row and reports the number
    // through Numero. Each call overwrites Numero, so after the fallback it describes the second
    // search and not the first.
    auto ubicacionDe = [](const plat::sql::Result &r, int &Numero) {
        Numero = r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
        if (Numero == 0)
            return QString();
        const plat::sql::Result u = Sesion().Conexion().execute(
            QStringLiteral("SELECT Ubicacion FROM MOVIMTO WHERE Numero = ?"), {Numero});
        return u.rowCount() > 0 ? u.value(0, 0).toString() : QString();
    };
    // The latest entry or inventory of the lot at a location, not older than the lot's last
    // inventory at that location, leaving both with stock.
    QString ubicacion = ubicacionDe(
        m_sesion.Conexion().execute(
            QStringLiteral("SELECT TOP 1 Numero FROM MOVIMTO M WHERE CodigoArticulo = ? AND "
                           "NumeroLote = ?") +
                tipos +
                QStringLiteral(
                    " AND Ubicacion <> '' AND NOT EXISTS (SELECT 1 FROM MOVIMTO M1 WHERE "
                    "M1.CodigoArticulo = ? AND M1.NumeroLote = ? AND M1.Ubicacion = "
                    "M.Ubicacion AND M1.TipoMovimiento = 'I' AND M1.Fecha > M.Fecha) AND "
                    "StockLote > 0 AND StockUbicacion > 0 ORDER BY Fecha DESC, Hora DESC, "
                    "Numero DESC"),
            {CodigoArticulo, NumeroLote, CodigoArticulo, NumeroLote}),
        NumeroMovimiento);
    // The fallback asks only that the lot had stock after the movement; it drops the conditions on
    // the location's stock and later inventories. It also accepts rows without a location, so the
    // result can be empty while NumeroMovimiento is not 0.
    if (ubicacion.isEmpty()) {
        ubicacion = ubicacionDe(
            m_sesion.Conexion().execute(
                QStringLiteral("SELECT TOP 1 Numero FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                               "NumeroLote = ?") +
                    tipos +
                    QStringLiteral(" AND StockLote > 0 ORDER BY Fecha DESC, Hora DESC, "
                                   "Numero DESC"),
                {CodigoArticulo, NumeroLote}),
            NumeroMovimiento);
    }
    return ubicacion;
}

plat::DateTime TMDAlmacen::FechaUltimoMovimiento(const QString &CodigoArticulo)
{
    // The null QString means every warehouse; an empty but non-null one would select the movements
    // without a warehouse.
    return FechaUltimoMovimientoAlmacen(CodigoArticulo, QString());
}

plat::DateTime TMDAlmacen::FechaUltimoMovimientoAlmacen(const QString &CodigoArticulo,
                                                        const QString &CodigoAlmacen)
{
    if (CodigoArticulo.isEmpty())
        return plat::DateTime();
    consultas_stock::Sentencia s;
    s.sql = QStringLiteral("SELECT TOP 1 Fecha, Hora, Numero FROM MOVIMTO WHERE CodigoArticulo "
                           "= ?");
    s.valores << CodigoArticulo;
    // Tests isNull() and not isEmpty() on purpose: a null code adds no condition, while "" goes to
    // codigo() and matches the rows without a warehouse. Replacing one test with the other would
    // change the answer for "".
    if (!CodigoAlmacen.isNull())
        s.codigo("CodigoAlmacen", CodigoAlmacen);
    // An article with only "I" and "R" rows therefore gives the date 0, as does one that has no
    // movements.
    s.sql += QStringLiteral(" AND TipoMovimiento <> 'I' AND TipoMovimiento <> 'R' ORDER BY Fecha "
                            "DESC, Hora DESC, Numero DESC");
    const plat::sql::Result r = s.ejecutar();
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return plat::DateTime();
    return r.value(0, 0).value<plat::DateTime>();
}

plat::DateTime TMDAlmacen::FechaCaducidadLote(const QString &CodigoArticulo,
                                              const QString &NumeroLote)
{
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return plat::DateTime();
    // Rows with a null date or the date 0 are skipped, so a later movement without an expiry does
    // not hide an earlier one that has it: if day 1 carries an expiry and day 4 none, that of day
    // 1 is returned.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 FechaCaducidad FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                       "NumeroLote = ? AND FechaCaducidad IS NOT NULL AND FechaCaducidad <> ? "
                       "ORDER BY Fecha DESC, Hora DESC, Numero DESC"),
        {CodigoArticulo, NumeroLote, consultas_stock::fecha(plat::DateTime())});
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return plat::DateTime();
    return r.value(0, 0).value<plat::DateTime>();
}

QString TMDAlmacen::VersionLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return QString();
    // Ordered by version and not by date: with rows of versions "A", "" and "B" the answer is "B",
    // whichever moved last. An empty version sorts below the others, so it is returned only when
    // the lot has no other.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 Version FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                       "NumeroLote = ? ORDER BY Version DESC"),
        {CodigoArticulo, NumeroLote});
    return r.rowCount() > 0 ? r.value(0, 0).toString() : QString();
}
