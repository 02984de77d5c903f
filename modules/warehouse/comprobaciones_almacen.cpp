// Pricing of manufacturing entries, interactive registration of an article, the article's row
// held for editing, and checks on movements, versions and lots.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/apertura_tablas.h"
#include "datamodule/busquedas_registros.h"
#include "datamodule/dialogo_registro.h"

#include "base/clock.h"
#include "base/errors.h"
#include "sql/connection.h"

#include <optional>

namespace comprobaciones_almacen {

// The latest movement (by date, time and number) of the article whose column Columna holds
// Valor, in the warehouse when given, dated up to Fecha when it is not 0; whether it is
// NumeroMovimiento. An empty value also matches a row that holds none.
bool esUltimo(const QString &CodigoArticulo, const char *Columna, const QString &Valor,
              const QString &CodigoAlmacen, int NumeroMovimiento, plat::DateTime Fecha)
{
    // An empty article code answers false without a query.
    if (CodigoArticulo.isEmpty())
        return false;
    // A column name cannot be bound as a parameter, so it goes into the SQL text. Callers must
    // pass a fixed column name here, never a value that was typed in.
    const QString columna = QLatin1String(Columna);
    QString sentencia = QStringLiteral("SELECT TOP 1 Numero FROM MOVIMTO WHERE CodigoArticulo = ? "
                                       "AND (%1 = ? OR (? = '' AND %1 IS NULL))")
                            .arg(columna);
    // Valor is bound twice, for the comparison and for the test of an empty value. The values must
    // follow the order of the question marks, so each condition below appends its own together
    // with its text.
    QVariantList valores{CodigoArticulo, Valor, Valor};
    if (!CodigoAlmacen.isEmpty()) {
        sentencia += QStringLiteral(" AND CodigoAlmacen = ?");
        valores.append(CodigoAlmacen);
    }
    // A default DateTime has the value 0 and means no date limit; the two methods without a Fecha
    // argument rely on this.
    if (Fecha.value() != 0) {
        sentencia += QStringLiteral(" AND Fecha <= ?");
        valores.append(QVariant::fromValue(Fecha));
    }
    // The number settles ties: of movements 3 and 5 with the same date and time, 5 is the latest.
    sentencia += QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC");
    const plat::sql::Result r = Sesion().Conexion().execute(sentencia, valores);
    // When nothing matches, the answer is false for whatever number is given.
    return r.rowCount() > 0 && r.value(0, 0).toInt() == NumeroMovimiento;
}

// The movement to price, as MOVIMTO holds it.
struct Movimiento
{
    QString articulo, tipo, almacen, lote, version, ubicacion;
    int documento = 0;
    int linea = 0;
    double cantidad = 0;
    // The price and amount found before pricing are kept because AsignarPrecioMovimiento writes
    // them back if the recalculation fails.
    double precio = 0;
    double importe = 0;
    plat::DateTime fecha, hora;
};

// Returns nullopt when the number has no row. The columns are read by position, so the SELECT list
// and the indexes below must be changed together.
std::optional<Movimiento> leerMovimiento(int Numero)
{
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, CodigoAlmacen, NumeroLote, Version, "
                       "Ubicacion, NumeroDocumento, LineaDocumento, Cantidad, Precio, Importe, "
                       "Fecha, Hora FROM MOVIMTO WHERE Numero = ?"),
        {Numero});
    if (r.rowCount() == 0)
        return std::nullopt;
    Movimiento m;
    m.articulo = r.value(0, 0).toString();
    // The type is compared whole with "EOF", and padding blanks from the column would make that
    // comparison fail.
    m.tipo = r.value(0, 1).toString().trimmed();
    m.almacen = r.value(0, 2).toString();
    m.lote = r.value(0, 3).toString();
    m.version = r.value(0, 4).toString();
    m.ubicacion = r.value(0, 5).toString();
    m.documento = r.value(0, 6).toInt();
    m.linea = r.value(0, 7).toInt();
    m.cantidad = r.value(0, 8).toDouble();
    m.precio = r.value(0, 9).toDouble();
    m.importe = r.value(0, 10).toDouble();
    m.fecha = r.value(0, 11).value<plat::DateTime>();
    m.hora = r.value(0, 12).value<plat::DateTime>();
    return m;
}

// Used both to set the new price and to put the old one back. Price and amount go in one statement
// so that the row does not hold one without the other.
void escribirPrecio(int Numero, double Precio, double Importe)
{
    Sesion().Conexion().execute(
        QStringLiteral("UPDATE MOVIMTO SET Precio = ?, Importe = ? WHERE Numero = ?"),
        {Precio, Importe, Numero});
}

} // namespace comprobaciones_almacen

// Finds a unit price, writes it to the movement and recalculates what follows. The price comes
// from the article's standard price or from the order's cost, and failing that from the assembly
// cost. The caller gets no result: a failure reaches the user as a warning.
void TMDAlmacen::AsignarPrecioMovimiento(int NumeroMovimiento)
{
    using namespace comprobaciones_almacen;
    try {
        const std::optional<Movimiento> m = leerMovimiento(NumeroMovimiento);
        // A missing movement or one of another type is left as it is, with no message.
        if (!m || m->tipo != QLatin1String("EOF"))
            return;
        const plat::sql::Result metodo = m_sesion.Conexion().execute(
            QStringLiteral("SELECT TOP 1 TipoCalculoCostes FROM PARAPROD ORDER BY IdRegistro"));
        // With no row in PARAPROD, or with another method in it, the cost of the order is used.
        const bool aPrecioStandard =
            metodo.rowCount() > 0 &&
            metodo.value(0, 0).toString().trimmed() == QLatin1String("A Precio Standard");
        double precio = 0;
        if (aPrecioStandard) {
            const plat::sql::Result estandar = m_sesion.Conexion().execute(
                QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"),
                {m->articulo});
            // A missing article gives 0, which leads on to the assembly cost below.
            precio = estandar.rowCount() > 0 ? estandar.value(0, 0).toDouble() : 0;
        } else {
            // The unit cost of the order operation the entry comes from (order and sequence),
            // which the production module works out.
            const CosteUnitarioOrden &coste = CosteUnitarioOrdenInstalado();
            // The cost function is supplied by another module and may be empty. Calling it then
            // would fail, so the user is told and the movement keeps its price.
            if (!coste) {
                MensajeAviso(QStringLiteral("La entrada de fabricación %1 (orden %2) no se ha "
                                            "valorado: este programa no tiene el módulo de "
                                            "producción que calcula el coste de las órdenes, y "
                                            "los costes de producción no se calculan \"A Precio "
                                            "Standard\".")
                                 .arg(NumeroMovimiento)
                                 .arg(m->documento));
                return;
            }
            precio = coste(m->documento, m->linea);
        }
        // Without a price, the cost of assembling one unit from its components.
        if (precio == 0)
            precio = PrecioCosteMontaje(m->articulo, QString());
        // Zero means that no source had a price. Nothing has been written yet, so there is nothing
        // to restore, and the message names the sources that were tried.
        if (precio == 0) {
            MensajeAviso(
                aPrecioStandard
                    ? QStringLiteral("La entrada de fabricación %1 no se ha valorado: el "
                                     "artículo %2 no tiene precio estándar ni coste de "
                                     "montaje.")
                          .arg(NumeroMovimiento)
                          .arg(m->articulo)
                    : QStringLiteral("La entrada de fabricación %1 no se ha valorado: la "
                                     "operación %2 de la orden %3 no tiene coste y el artículo "
                                     "%4 no tiene coste de montaje.")
                          .arg(NumeroMovimiento)
                          .arg(m->linea)
                          .arg(m->documento)
                          .arg(m->articulo));
            return;
        }
        // Four units at 2.5 give an amount of 10. The row must be written before
        // RegeneraMovimientos is called, so that the recalculation finds the new price in it.
        escribirPrecio(NumeroMovimiento, precio, m->cantidad * precio);
        // The running average price of the movements after it depends on this price.
        bool regenerado = false;
        // The inner try is there to put the old price and amount back before the error goes on to
        // the outer catch, which shows it. Without it the movement would keep a price that the
        // later averages do not reflect.
        try {
            regenerado = RegeneraMovimientos({m->articulo, m->almacen, m->lote, m->version,
                                              m->ubicacion, m->fecha, m->hora, NumeroMovimiento});
        } catch (const plat::Error &) {
            escribirPrecio(NumeroMovimiento, m->precio, m->importe);
            throw;
        }
        // A result of false is a failure without an exception, so the old values are restored here
        // as well, with a message of its own.
        if (!regenerado) {
            escribirPrecio(NumeroMovimiento, m->precio, m->importe);
            MensajeAviso(QStringLiteral("La entrada de fabricación %1 no se ha valorado: no se han "
                                        "podido recalcular los stocks y el precio medio del "
                                        "artículo %2.")
                             .arg(NumeroMovimiento)
                             .arg(m->articulo));
        }
    } catch (const plat::Error &error) {
        MensajeAviso(QStringLiteral("No se ha podido valorar el movimiento %1. Motivo: %2")
                         .arg(NumeroMovimiento)
                         .arg(error.message()));
    }
}

// Offers to create an article that was not found. It returns false if the user declines or lacks
// the access, and otherwise what the record dialog returns.
bool TMDAlmacen::AltaArticulo(const QString &CodigoArticulo)
{
    QString respuesta;
    // "NO" is the default answer, and an answer other than "SI" ends the method.
    MensajePregunta(QStringLiteral("No existe el Artículo. ¿Desea crearlo ahora?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return false;
    // The access must be exactly "Total"; a lesser level on the article master is refused.
    if (Accesos().TipoAccesoPrograma(m_sesion.Usuario(), QStringLiteral("Maestro de Artículos")) !=
        QLatin1String("Total")) {
        MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para dar de alta artículos!"));
        return false;
    }
    // The order of these fields is also the order of porDefecto and of the values looked up, so a
    // new field must be added at the same place in both lists.
    const QString campos =
        QStringLiteral("Descripcion;TipoIVA;StockMinimo;StockMaximo;PuntoPedido");
    QStringList porDefecto{QString(), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0")};
    // If the lookup returns values, they replace the defaults one by one. An empty value found
    // there replaces its default too.
    const QVariant existentes =
        DatosBusquedas::MirarRegistroSinTabla(QStringLiteral("ARTICULO"), CodigoArticulo, campos);
    if (!existentes.isNull()) {
        const QVariantList valores = existentes.toList();
        // Both sizes limit the loop, so a longer or shorter list of values cannot run past either
        // end.
        for (qsizetype i = 0; i < valores.size() && i < porDefecto.size(); ++i)
            porDefecto[i] = valores.at(i).toString();
    }
    // The values are joined by ";": one inside a description would shift the others.
    porDefecto[0].replace(u';', u',');
    // For example, a description "Tornillo; M8" with the other defaults is passed as "Tornillo,
    // M8;1;0;0;0", which is still five values.
    return DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTICULO"), CodigoArticulo, campos, porDefecto.join(u';'),
        QStringLiteral("Insertar"));
}

// On true, the Articulo table is left on the article's row and in edit state, so the caller has to
// save or cancel the edit.
bool TMDAlmacen::HaBloqueadoArticulo(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return false;
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*Articulo))
        return false;
    if (!Articulo->FindKey(QVariantList{CodigoArticulo})) {
        MensajeAviso(QStringLiteral("¡ Error: No existe el artículo ") + CodigoArticulo +
                     QStringLiteral(" !"));
        return false;
    }
    // The edit is tried again for as long as the user asks for it; there is no limit of attempts.
    // Refusing returns false with the row not in edit.
    for (;;) {
        try {
            Articulo->Edit();
            return true;
        } catch (const plat::Error &) {
            if (!PreguntarReintentarBloqueo())
                return false;
        }
    }
}

bool TMDAlmacen::EsUltimoMovimientoLote(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                        const QString &NumeroLote, int NumeroMovimiento)
{
    return EsUltimoMovimientoLoteFecha(CodigoArticulo, CodigoAlmacen, NumeroLote, NumeroMovimiento,
                                       plat::DateTime());
}

bool TMDAlmacen::EsUltimoMovimientoLoteFecha(const QString &CodigoArticulo,
                                             const QString &CodigoAlmacen,
                                             const QString &NumeroLote, int NumeroMovimiento,
                                             plat::DateTime Fecha)
{
    // An empty CodigoAlmacen drops the warehouse condition, so the lot is then checked over all
    // warehouses.
    return comprobaciones_almacen::esUltimo(CodigoArticulo, "NumeroLote", NumeroLote, CodigoAlmacen,
                                            NumeroMovimiento, Fecha);
}

bool TMDAlmacen::EsUltimoMovimientoVersion(const QString &CodigoArticulo, const QString &Version,
                                           int NumeroMovimiento)
{
    return EsUltimoMovimientoVersionFecha(CodigoArticulo, Version, NumeroMovimiento,
                                          plat::DateTime());
}

bool TMDAlmacen::EsUltimoMovimientoVersionFecha(const QString &CodigoArticulo,
                                                const QString &Version, int NumeroMovimiento,
                                                plat::DateTime Fecha)
{
    // The empty warehouse is deliberate in effect: a version's latest movement is looked for
    // across all warehouses, unlike a lot's.
    return comprobaciones_almacen::esUltimo(CodigoArticulo, "Version", Version, QString(),
                                            NumeroMovimiento, Fecha);
}

bool TMDAlmacen::ExisteVersion(const QString &CodigoArticulo, const QString &Version)
{
    // With this extension present, any version is accepted and the article's list is not read.
    if (TieneExtension(QStringLiteral("ExisteVersion")))
        return true;
    // ListaVersiones ends each version with a line break, so a plain split would leave an empty
    // last entry and an empty Version would be found.
    const QStringList versiones =
        ListaVersiones(CodigoArticulo).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Whole entries are compared without regard to case: "b" matches "B", but "A" does not match
    // "A1".
    return versiones.contains(Version, Qt::CaseInsensitive);
}

// A lot counts as existing only if its latest movement is not older than the article's last
// inventory; older movements alone do not make it exist.
bool TMDAlmacen::ExisteNumeroLote(const QString &CodigoArticulo, const QString &NumeroLote)
{
    using namespace comprobaciones_almacen;
    if (CodigoArticulo.isEmpty())
        return false;
    // As in esUltimo, an empty lot also matches rows where the lot is NULL, which an equality test
    // alone would miss.
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT TOP 1 Fecha FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                       "(NumeroLote = ? OR (? = '' AND NumeroLote IS NULL)) ORDER BY Fecha "
                       "DESC"),
        {CodigoArticulo, NumeroLote, NumeroLote});
    // No movement, or a latest one without a date, leaves nothing to compare with the inventory.
    if (r.rowCount() == 0 || r.value(0, 0).isNull())
        return false;
    const plat::DateTime ultima = r.value(0, 0).value<plat::DateTime>();
    // The same day counts: with an inventory on 1 March, a last movement on 1 March gives true and
    // one on 28 February gives false.
    return ultima.value() >= FechaUltimoInventario(CodigoArticulo, plat::today()).value();
}
