// Stock movements: recording, changing and deleting, and the registration of an article in a
// warehouse.
//
// A write runs in three stages, so that nothing is held open while the user is asked:
//   1. preparation: the checks of the input, the warehouse (asked when missing), the lot numbers
//      (automatic, asked, proposed serial numbers), each computed once;
//   2. in one transaction, the write and the regeneration it needs: the rows of the call (a
//      replacement's deletion with them), each under the highest number plus one, tried again
//      only on a clash of that number; then the running stocks from each written or deleted
//      row's moment on.
// A failure anywhere leaves the database as it was: a movement is never kept with running stocks
// that do not account for it. No question is asked while the transaction is open.
#include "modulo_almacen.h"
#include "movimientos_almacen_internos.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "datamodule/insert_sql.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/transaction.h"

#include <cmath>
#include <exception>

namespace movimientos_almacen {

namespace registro {

const QString kSinMovimientos = QStringLiteral("Sin Movimientos");
const QString kSinStock = QStringLiteral("Sin Stock");
// The width of NALMACEN.Codigo and MOVIMTO.CodigoAlmacen.
constexpr int kLongitudCodigoAlmacen = 8;
// Differences of price, amount or quantity below this are no change.
constexpr double kTolerancia = 0.00001;

QString textoFecha(plat::DateTime Fecha)
{
    return Fecha.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString motivo(const std::exception &Error)
{
    return QString::fromUtf8(Error.what());
}

// A movement dated before 1900 is a mistake of input (a zero or unread date).
bool fechaValida(const DatosMovimiento &m, QString &MensajeError)
{
    if (m.Fecha >= plat::DateTime::encodeDate(1900, 1, 1))
        return true;
    MensajeError = QStringLiteral("La fecha del movimiento del artículo ") + m.CodigoArticulo +
                   QStringLiteral(" (") + textoFecha(m.Fecha) +
                   QStringLiteral(") es anterior a 1900: el movimiento no se ha grabado.");
    return false;
}

// Two moments are the same when they agree to the millisecond, as the database keeps them.
bool mismoInstante(plat::DateTime a, plat::DateTime b)
{
    return std::llround(a.value() * double(plat::kMsecPerDay)) ==
           std::llround(b.value() * double(plat::kMsecPerDay));
}

bool altaArticuloAlmacen(plat::sql::Connection &Conexion, const QString &CodigoArticulo,
                         const QString &CodigoAlmacen, QString &Motivo)
{
    try {
        const plat::sql::Result articulo = Conexion.execute(
            QStringLiteral("SELECT TOP 1 StockMinimo, StockMaximo, PuntoPedido FROM ARTICULO "
                           "WHERE Codigo = ?"),
            {CodigoArticulo});
        if (articulo.rowCount() == 0) {
            Motivo = QStringLiteral("El artículo ") + CodigoArticulo +
                     QStringLiteral(" no existe: no se puede dar de alta en el almacén ") +
                     CodigoAlmacen + u'.';
            return false;
        }
        Conexion.execute(QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen, "
                                        "StockMinimo, StockMaximo, PuntoPedido) VALUES (?, ?, ?, "
                                        "?, ?)"),
                         {CodigoArticulo, CodigoAlmacen, articulo.value(0, 0), articulo.value(0, 1),
                          articulo.value(0, 2)});
        return true;
    } catch (const std::exception &error) {
        Motivo = QStringLiteral("No se ha podido dar de alta el artículo ") + CodigoArticulo +
                 QStringLiteral(" en el almacén ") + CodigoAlmacen + QStringLiteral(". Motivo: ") +
                 motivo(error);
        return false;
    }
}

// The warehouse of a movement while warehouses are controlled: asked for when missing (the
// code given is added to NALMACEN), known in NALMACEN, and the article registered in it (a
// failure to register it is a warning and the movement goes on). Throws SqlError.
bool almacenDelMovimiento(TMDAlmacen &Modulo, const QString &CodigoArticulo, QString &CodigoAlmacen,
                          QString &MensajeError)
{
    if (!Modulo.ParametroActivo(QStringLiteral("ControlAlmacenes")))
        return true;
    plat::sql::Connection &c = conexion();
    if (CodigoAlmacen.trimmed().isEmpty()) {
        // Asked once: an empty answer (cancelled, or the silent mode, which answers nothing)
        // ends the recording instead of asking forever.
        QString respuesta;
        MensajePedirValor(QStringLiteral("El movimiento del artículo ") + CodigoArticulo +
                              QStringLiteral(" no tiene el almacén asignado. Introduzca el "
                                             "código por favor: "),
                          respuesta);
        respuesta = respuesta.trimmed();
        if (respuesta.isEmpty()) {
            MensajeError = QStringLiteral("El movimiento del artículo ") + CodigoArticulo +
                           QStringLiteral(" no tiene almacén asignado: no se ha grabado.");
            return false;
        }
        if (respuesta.size() > kLongitudCodigoAlmacen) {
            MensajeError = QStringLiteral("El código de almacén ") + respuesta +
                           QStringLiteral(" tiene más de %1 caracteres: el movimiento no se ha "
                                          "grabado.")
                               .arg(kLongitudCodigoAlmacen);
            return false;
        }
        // An existing warehouse makes the insert fail unseen.
        DatosInsertSQL::InsertSQL(QStringLiteral("NALMACEN") + CRLF + QStringLiteral("Codigo=") +
                                      respuesta + CRLF + QStringLiteral("Nombre=Almacén ") +
                                      respuesta,
                                  QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        CodigoAlmacen = respuesta;
    }
    if (c.execute(QStringLiteral("SELECT TOP 1 Codigo FROM NALMACEN WHERE Codigo = ?"),
                  {CodigoAlmacen})
            .rowCount() == 0) {
        MensajeError = QStringLiteral("El almacén ") + CodigoAlmacen +
                       QStringLiteral(" no existe: el movimiento del artículo ") + CodigoArticulo +
                       QStringLiteral(" no se ha grabado.");
        return false;
    }
    if (c.execute(QStringLiteral("SELECT TOP 1 CodigoArticulo FROM ALMACEN WHERE "
                                 "CodigoArticulo = ? AND CodigoAlmacen = ?"),
                  {CodigoArticulo, CodigoAlmacen})
            .rowCount() == 0) {
        QString porque;
        if (!altaArticuloAlmacen(c, CodigoArticulo, CodigoAlmacen, porque)) {
            MensajeAviso(QStringLiteral("¡El artículo ") + CodigoArticulo +
                         QStringLiteral(" no ha sido dado de alta en el almacén en este "
                                        "momento!. ") +
                         QStringLiteral("Deberá darlo de alta posteriormente y regenerar los "
                                        "movimientos.") +
                         CRLF + QStringLiteral("Motivo: ") + porque);
        }
    }
    return true;
}

// The rows a recording writes, its lots made: one, or one of quantity 1 (-1) per serial
// number for the EOF and EDF movements of a serial-numbered article. Throws SqlError.
bool filasDelMovimiento(TMDAlmacen &Modulo, DatosMovimiento m, std::vector<DatosMovimiento> &Filas,
                        QString &MensajeError)
{
    const bool modoSerie =
        Modulo.ParametroActivo(QStringLiteral("ControlNumeroLote")) &&
        (m.TipoMovimiento == QLatin1String("EOF") || m.TipoMovimiento == QLatin1String("EDF")) &&
        std::trunc(m.Cantidad) != 0 && articuloConNumerosSerie(conexion(), m.CodigoArticulo);
    const LotesAlta lotes = lotesDelMovimiento(Modulo, m, modoSerie);
    if (!lotes.Correcto) {
        MensajeError = lotes.Motivo;
        return false;
    }
    if (!lotes.Seriales) {
        m.NumeroLote = lotes.Lotes.front();
        Filas = {m};
        return true;
    }
    const double unidad = m.Cantidad < 0 ? -1 : 1;
    Filas.clear();
    for (const QString &lote : lotes.Lotes) {
        DatosMovimiento fila = m;
        fila.Cantidad = unidad;
        fila.Importe = m.Precio * unidad;
        fila.NumeroLote = lote;
        Filas.push_back(fila);
    }
    return true;
}

ClaveRegeneracion claveDe(const DatosMovimiento &m, int Numero)
{
    return ClaveRegeneracion{m.CodigoArticulo, m.CodigoAlmacen, m.NumeroLote, m.Version,
                             m.Ubicacion,      m.Fecha,         m.Hora,       Numero};
}

std::vector<ClaveRegeneracion> clavesDe(const std::vector<DatosMovimiento> &Filas,
                                        const std::vector<int> &Numeros)
{
    std::vector<ClaveRegeneracion> claves;
    for (size_t i = 0; i < Filas.size() && i < Numeros.size(); ++i)
        claves.push_back(claveDe(Filas[i], Numeros[i]));
    return claves;
}

// A write undone: its reason is the message already composed.
struct Deshecho
{
    QString Motivo;
};

// Regenerates from each key's moment, in order, inside the write's transaction (the pass joins
// it). Throws Deshecho naming the article and day of the first pass that fails.
void regenerar(TMDAlmacen &Modulo, plat::sql::Connection &Conexion,
               const std::vector<ClaveRegeneracion> &Claves)
{
    if (Modulo.TieneExtension(QStringLiteral("RegeneraMovimientos")))
        return;
    const TMDAlmacen::ControlesStock controles = Modulo.ControlesStockActuales();
    for (const ClaveRegeneracion &c : Claves) {
        try {
            TMDAlmacen::RegenerarStocks(Conexion, controles,
                                        {c.CodigoArticulo, c.CodigoAlmacen, c.NumeroLote, c.Version,
                                         c.Ubicacion, c.Fecha, c.Hora, c.Numero});
        } catch (const std::exception &error) {
            throw Deshecho{QStringLiteral("no se han podido recalcular los stocks del artículo ") +
                           c.CodigoArticulo + QStringLiteral(" desde el ") + textoFecha(c.Fecha) +
                           QStringLiteral(": ") + motivo(error)};
        }
    }
}

bool esTipoDeMontaje(const QString &Tipo)
{
    return Tipo == QLatin1String("SV") || Tipo == QLatin1String("EOF");
}

} // namespace registro

} // namespace movimientos_almacen

bool TMDAlmacen::InsertarMovimiento(const MovimientoAlmacen &Movimiento, const QString &Opciones,
                                    int &NumeroMovimiento, QString &MensajeError)
{
    using namespace movimientos_almacen;
    NumeroMovimiento = 0;
    MensajeError.clear();
    if (TieneExtension(QStringLiteral("InsertarMovimiento")))
        return true;
    const QString &CodigoArticulo = Movimiento.CodigoArticulo;
    if (CodigoArticulo.isEmpty() || CodigoArticulo.contains(QLatin1String("OF:")))
        return true;
    DatosMovimiento m = Movimiento;
    try {
        plat::sql::Connection &c = conexion();
        const QString comportamiento = comportamientoArticulo(c, CodigoArticulo);
        if (comportamiento == registro::kSinMovimientos)
            return true;
        std::vector<DatosMovimiento> filas;
        if (!registro::fechaValida(m, MensajeError) ||
            !registro::almacenDelMovimiento(*this, m.CodigoArticulo, m.CodigoAlmacen,
                                            MensajeError) ||
            !registro::filasDelMovimiento(*this, m, filas, MensajeError)) {
            return false;
        }
        const bool regenerar = comportamiento != registro::kSinStock &&
                               !Opciones.contains(QLatin1String("SinRegeneracion"));
        ResultadoGrabacion grabacion;
        plat::sql::runInTransaction(c, [&] {
            grabacion = GrabarMovimientos(c, filas);
            if (!grabacion.Correcto)
                throw registro::Deshecho{grabacion.Motivo};
            if (regenerar)
                registro::regenerar(*this, c, registro::clavesDe(filas, grabacion.Numeros));
        });
        NumeroMovimiento = grabacion.Numeros.front();
        return true;
    } catch (const registro::Deshecho &deshecho) {
        MensajeError = QStringLiteral("No se ha grabado el movimiento del artículo ") +
                       CodigoArticulo + QStringLiteral(". Motivo: ") + deshecho.Motivo;
        return false;
    } catch (const std::exception &error) {
        MensajeError = QStringLiteral("No se ha grabado el movimiento del artículo ") +
                       CodigoArticulo + QStringLiteral(". Motivo: ") + registro::motivo(error);
        return false;
    }
}

bool TMDAlmacen::InsertarMovimiento(const MovimientoAlmacen &Movimiento, int &NumeroMovimiento,
                                    QString &MensajeError)
{
    return InsertarMovimiento(Movimiento, QString(), NumeroMovimiento, MensajeError);
}

bool TMDAlmacen::EliminarMovimiento(int NumeroMovimiento)
{
    using namespace movimientos_almacen;
    if (TieneExtension(QStringLiteral("EliminarMovimiento")))
        return true;
    if (NumeroMovimiento == 0)
        return true;
    QString motivo;
    try {
        plat::sql::Connection &c = conexion();
        plat::sql::runInTransaction(c, [&] {
            const Borrado borrado = borrarMovimiento(
                c, NumeroMovimiento, ParametroActivo(QStringLiteral("ControlNumeroLote")));
            if (borrado.Encontrado && borrado.Comportamiento != registro::kSinStock)
                registro::regenerar(*this, c, borrado.Claves);
        });
        return true;
    } catch (const registro::Deshecho &deshecho) {
        motivo = deshecho.Motivo;
    } catch (const std::exception &error) {
        motivo = registro::motivo(error);
    }
    MensajeAviso(QStringLiteral("No se ha podido eliminar el movimiento %1. Motivo: ")
                     .arg(NumeroMovimiento) +
                 motivo);
    return false;
}

bool TMDAlmacen::ModificarMovimiento(int NumeroMovimiento, const MovimientoAlmacen &Movimiento,
                                     int &NumeroMovimientoNuevo, QString &MensajeError)
{
    using namespace movimientos_almacen;
    using registro::kTolerancia;
    NumeroMovimientoNuevo = 0;
    MensajeError.clear();
    DatosMovimiento nuevo = Movimiento;
    plat::sql::Connection &c = conexion();
    QString comportamiento;
    DatosMovimiento guardado;
    try {
        comportamiento = comportamientoArticulo(c, Movimiento.CodigoArticulo);
        if (comportamiento == registro::kSinMovimientos)
            return true;
        if (!leerMovimiento(c, NumeroMovimiento, guardado))
            return true;
    } catch (const std::exception &) {
        MensajeError = QStringLiteral("¡No ha sido posible localizar el movimiento!");
        return false;
    }

    bool montaje = false;
    try {
        if (!registro::fechaValida(nuevo, MensajeError) ||
            !registro::almacenDelMovimiento(*this, nuevo.CodigoArticulo, nuevo.CodigoAlmacen,
                                            MensajeError)) {
            return false;
        }
        montaje = registro::esTipoDeMontaje(nuevo.TipoMovimiento) &&
                  TieneMontajeAutomatico(nuevo.CodigoArticulo);
    } catch (const std::exception &error) {
        MensajeError =
            QStringLiteral("Movimiento No Modificado. Motivo: ") + registro::motivo(error);
        return false;
    }
    NumeroMovimientoNuevo = NumeroMovimiento;

    // In place: the row keeps its keys and its moment, so only its own figures change.
    const bool mismaClave =
        guardado.CodigoArticulo == nuevo.CodigoArticulo &&
        guardado.CodigoAlmacen == nuevo.CodigoAlmacen && guardado.Version == nuevo.Version &&
        guardado.NumeroLote == nuevo.NumeroLote && guardado.Ubicacion == nuevo.Ubicacion &&
        registro::mismoInstante(guardado.Fecha, nuevo.Fecha) &&
        registro::mismoInstante(guardado.Hora, nuevo.Hora);
    if (mismaClave && (!montaje || (guardado.TipoMovimiento == nuevo.TipoMovimiento &&
                                    std::abs(guardado.Cantidad - nuevo.Cantidad) <= kTolerancia))) {
        // A change of price or amount alone moves the average price only where the movement
        // is not valued at the average itself.
        const bool regenerar = guardado.TipoMovimiento != nuevo.TipoMovimiento ||
                               guardado.Cantidad != nuevo.Cantidad ||
                               ((std::abs(guardado.Precio - nuevo.Precio) > kTolerancia ||
                                 std::abs(guardado.Importe - nuevo.Importe) > kTolerancia) &&
                                !EsMovimientoValoradoAMedio(nuevo.TipoMovimiento));
        try {
            plat::sql::runInTransaction(c, [&] {
                c.execute(
                    QStringLiteral(
                        "UPDATE MOVIMTO SET CodigoArticulo = ?, Fecha = ?, Hora = ?, "
                        "TipoMovimiento = ?, CodigoCuenta = ?, CodigoAlmacen = ?, Cantidad = ?, "
                        "Precio = ?, Importe = ?, NumeroDocumento = ?, LineaDocumento = ?, "
                        "NumeroLote = ?, FechaCaducidad = ?, Version = ?, Ubicacion = ?, "
                        "Observaciones = ? WHERE Numero = ?"),
                    {nuevo.CodigoArticulo, QVariant::fromValue(nuevo.Fecha),
                     QVariant::fromValue(nuevo.Hora), nuevo.TipoMovimiento, nuevo.CodigoCuenta,
                     nuevo.CodigoAlmacen, nuevo.Cantidad, nuevo.Precio, nuevo.Importe,
                     nuevo.NumeroDocumento, nuevo.LineaDocumento, nuevo.NumeroLote,
                     QVariant::fromValue(nuevo.FechaCaducidad), nuevo.Version, nuevo.Ubicacion,
                     nuevo.Observaciones, NumeroMovimiento});
                // The pass ends right after a new defective-pieces entry, which changes no
                // stock; a row changed into one has taken away what it did before, so the pass
                // runs from its moment to the end (no row named as the one just written).
                if (comportamiento != registro::kSinStock && regenerar)
                    registro::regenerar(
                        *this, c,
                        {registro::claveDe(nuevo, EsMovimientoDefectuosas(nuevo.TipoMovimiento)
                                                      ? 0
                                                      : NumeroMovimiento)});
            });
        } catch (const registro::Deshecho &deshecho) {
            MensajeError = QStringLiteral("Movimiento No Modificado. Motivo: ") + deshecho.Motivo;
            return false;
        } catch (const std::exception &error) {
            MensajeError =
                QStringLiteral("Movimiento No Modificado. Motivo: ") + registro::motivo(error);
            return false;
        }
        return true;
    }

    // Replaced: the new rows are prepared first (asking what must be asked), then the old row
    // goes and the new ones come in one transaction, so that a failed write keeps the old row.
    std::vector<DatosMovimiento> filas;
    try {
        if (!registro::filasDelMovimiento(*this, nuevo, filas, MensajeError))
            return false;
    } catch (const std::exception &error) {
        MensajeError =
            QStringLiteral("Movimiento No Modificado. Motivo: ") + registro::motivo(error);
        return false;
    }
    if (montaje && !EliminarMovimientosMontaje(NumeroMovimiento)) {
        MensajeError = QStringLiteral("Movimiento No Modificado. Motivo: no se han podido "
                                      "eliminar sus movimientos de montaje.");
        return false;
    }
    ResultadoGrabacion grabacion;
    try {
        plat::sql::runInTransaction(c, [&] {
            const Borrado borrado = borrarMovimiento(
                c, NumeroMovimiento, ParametroActivo(QStringLiteral("ControlNumeroLote")));
            grabacion = GrabarMovimientos(c, filas);
            if (!grabacion.Correcto)
                throw registro::Deshecho{grabacion.Motivo};
            if (borrado.Comportamiento != registro::kSinStock)
                registro::regenerar(*this, c, borrado.Claves);
            if (comportamiento != registro::kSinStock)
                registro::regenerar(*this, c, registro::clavesDe(filas, grabacion.Numeros));
        });
    } catch (const registro::Deshecho &deshecho) {
        MensajeError = QStringLiteral("Movimiento No Modificado. Motivo: ") + deshecho.Motivo;
        return false;
    } catch (const std::exception &error) {
        MensajeError =
            QStringLiteral("Movimiento No Modificado. Motivo: ") + registro::motivo(error);
        return false;
    }
    NumeroMovimientoNuevo = grabacion.Numeros.front();
    if (montaje && !InsertarMovimientosMontaje(NumeroMovimientoNuevo)) {
        MensajeError = QStringLiteral("No se han podido grabar los movimientos de montaje del "
                                      "movimiento %1.")
                           .arg(NumeroMovimientoNuevo);
        return false;
    }
    return true;
}

bool TMDAlmacen::ActualizarMovimiento(int NumeroMovimiento, const MovimientoAlmacen &Movimiento,
                                      int &NumeroMovimientoNuevo, QString &MensajeError)
{
    using namespace movimientos_almacen;
    if (NumeroMovimiento != 0)
        return ModificarMovimiento(NumeroMovimiento, Movimiento, NumeroMovimientoNuevo,
                                   MensajeError);
    if (!InsertarMovimiento(Movimiento, NumeroMovimientoNuevo, MensajeError))
        return false;
    // The movement stands whether or not its assembly could be recorded (the assembly warns).
    if (registro::esTipoDeMontaje(Movimiento.TipoMovimiento))
        InsertarMovimientosMontaje(NumeroMovimientoNuevo);
    return true;
}

bool TMDAlmacen::AltaArticuloAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    using namespace movimientos_almacen;
    QString porque;
    if (registro::altaArticuloAlmacen(conexion(), CodigoArticulo, CodigoAlmacen, porque))
        return true;
    MensajeAviso(porque);
    return false;
}
