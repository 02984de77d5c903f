// The lot numbers of a recording: the automatic lot with its counter, the lot asked of the
// user, and the serial numbers proposed for a work order's entries.
#include "modulo_almacen.h"
#include "movimientos_almacen_internos.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/table.h"
#include "datamodule/herramientas_dialogos.h"
#include "datamodule/posiciones_tabla.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QStringList>

#include <cmath>
#include <exception>
#include <memory>

namespace movimientos_almacen {

namespace lotes {

// The lock between stations that guards the lot counter of PARAALMA while it is read and
// advanced, and how long one attempt waits for it before the user is asked.
const QString kCerrojoContador = QStringLiteral("PARAALMA.ContadorNLote");
constexpr int kEsperaCerrojoMs = 1500;

// A refusal carries no lot, so a caller that reads only the lot gets an empty text.
ResultadoLote fallo(const QString &Motivo)
{
    return ResultadoLote{false, QString(), Motivo};
}

// The refusal of a lot that does not fit in MOVIMTO.NumeroLote; empty when it fits.
QString motivoLoteLargo(const QString &Lote, bool Automatico)
{
    // The limit itself is still allowed.
    if (Lote.size() <= kLongitudNumeroLote)
        return QString();
    // The lot is joined by concatenation and arg works only on the literal with the two figures,
    // so a percent sign inside a lot is not taken for a place marker.
    return (Automatico ? QStringLiteral("El número de lote automático ")
                       : QStringLiteral("El número de lote ")) +
           Lote +
           QStringLiteral(" tiene %1 caracteres y un número de lote admite como máximo %2.")
               .arg(Lote.size())
               .arg(kLongitudNumeroLote) +
           (Automatico ? QStringLiteral(" Revise el prefijo de los números de lote en los "
                                        "parámetros de almacén.")
                       : QString());
}

// Puts the counter behind the lot with a slash, padded to at least eight digits: "A" and 7 give
// "A/00000007", and an empty lot gives "00000007" without the slash. A larger counter is not cut;
// it makes the lot longer.
QString conContador(const QString &Lote, qlonglong Contador)
{
    return (Lote.isEmpty() ? QString() : Lote + u'/') +
           QStringLiteral("%1").arg(Contador, 8, 10, QChar(u'0'));
}

// For these two types the document number is the number of a work order, which is what allows
// ORDEN to be read with it.
bool esTipoDeOrden(const QString &Tipo)
{
    return Tipo == QLatin1String("EOF") || Tipo == QLatin1String("EDF");
}

// ORDEN.NumeroLote of a work order, trimmed ("" when the order does not exist).
QString loteDeOrden(plat::sql::Connection &Conexion, int Orden)
{
    const plat::sql::Result r = Conexion.execute(
        QStringLiteral("SELECT TOP 1 NumeroLote FROM ORDEN WHERE Numero = ?"), {Orden});
    return r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
}

// True when the order sets no lot of its own. An order that does not exist arrives here as an
// empty text and is therefore treated as automatic too.
bool esLoteAutomaticoDeOrden(const QString &LoteOrden)
{
    return LoteOrden.isEmpty() ||
           LoteOrden.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0;
}

// Appends the counter to Lote: under the lock, the counter is advanced in the database (a
// counter switched off meanwhile is left alone) and the value it held is taken.
ResultadoLote anadirContador(TMDAlmacen &Modulo, const QString &Lote)
{
    plat::sql::Connection &c = conexion();
    std::unique_ptr<plat::sql::HeldLock> cerrojo;
    // An attempt that runs out of time gives no lock, and the user decides whether to try again;
    // the loop has no other limit. Once held, the lock is released when cerrojo is destroyed, so
    // the early returns and exceptions below do not leave it taken.
    while (!(cerrojo = c.lock(kCerrojoContador, kEsperaCerrojoMs))) {
        if (!PreguntarReintentarBloqueo()) {
            return fallo(QStringLiteral("El contador de números de lote de los parámetros de "
                                        "almacén está bloqueado por otro usuario: no se ha "
                                        "asignado ningún número de lote."));
        }
    }
    const plat::sql::Result r = c.execute(
        QStringLiteral("SELECT TOP 1 IdRegistro, ContadorNLote FROM PARAALMA ORDER BY IdRegistro"));
    // A counter at 0 is switched off. That is not an error: the lot goes back as it came, without
    // a number.
    if (r.rowCount() == 0 || r.value(0, 1).toLongLong() == 0)
        return ResultadoLote{true, Lote, QString()};
    const QVariant id = r.value(0, 0);
    // Refused before the counter moves, so that no number is lost.
    QString motivo = motivoLoteLargo(conContador(Lote, r.value(0, 1).toLongLong()), true);
    if (!motivo.isEmpty())
        return fallo(motivo);
    // The condition on the counter is repeated inside the update, so one set to 0 since it was
    // read is not started again. In that case no row changes and the lot stays without a number.
    const plat::sql::Result avance =
        c.execute(QStringLiteral("UPDATE PARAALMA SET ContadorNLote = ContadorNLote + 1 WHERE "
                                 "IdRegistro = ? AND ContadorNLote <> 0"),
                  {id});
    if (avance.rowsAffected == 0)
        return ResultadoLote{true, Lote, QString()};
    // The value is read back after the update and this call takes the one before it. With the
    // counter at 7 the row becomes 8 and the lot carries 00000007. The lock must cover both
    // statements, or another station could advance the counter between them and both would work
    // out the same number.
    const plat::sql::Result nuevo =
        c.execute(QStringLiteral("SELECT ContadorNLote FROM PARAALMA WHERE IdRegistro = ?"), {id});
    // The number is settled from here on, so other stations need not wait for the check and the
    // refresh.
    cerrojo.reset();
    const QString lote = conContador(Lote, nuevo.value(0, 0).toLongLong() - 1);
    // Measured again because the number comes from the value read back, which need not be the one
    // checked before the update.
    motivo = motivoLoteLargo(lote, true);
    if (!motivo.isEmpty())
        return fallo(motivo);
    // The module's parameter row shows the counter as it is now.
    try {
        // The number is already taken in the database, so an error in this refresh must not turn
        // the result into a refusal.
        DatosPosicionesTabla::RefrescarTabla(Modulo.Parametros);
    } catch (const std::exception &) {
        // The row is read again the next time the table opens.
    }
    return ResultadoLote{true, lote, QString()};
}

// The proposed serial numbers after the user's edit in the list maintenance; as proposed in the
// silent mode, where no dialog can be shown, and while no list editor is installed.
std::vector<QString> editarPropuestas(const std::vector<QString> &Propuestas)
{
    // Both ways out return the proposals unchanged, so a recording without a user still gets its
    // full list of serial numbers.
    const auto &editor = HerramientasDialogos().MantenimientoLista;
    const ServiciosAplicacion *servicios = ServiciosInstalados();
    if (!editor || (servicios && servicios->EnModoSilencioso()))
        return Propuestas;
    QStringList lineas;
    for (const QString &p : Propuestas)
        lineas.append(p);
    const QString parametros = QStringLiteral("Titulo=Números de Lote Propuestos") + CRLF +
                               QStringLiteral("NumeroCampos=1") + CRLF +
                               QStringLiteral("Opciones=NoPermitirInsercion") + CRLF +
                               QStringLiteral("DefinicionCampos=NumeroLote,ftString,20;");
    std::vector<QString> editadas;
    // A line comes back with its fields separated by bars and the lot is the first one. Blank lots
    // are dropped, so the user can shorten the list, even down to nothing.
    for (const QString &linea : LineasDeTexto(editor(parametros, lineas.join(CRLF)))) {
        const QString lote = linea.section(u'|', 0, 0).trimmed();
        if (!lote.isEmpty())
            editadas.push_back(lote);
    }
    return editadas;
}

// The serial numbers of a range "first-last" of a work order: from the first on, with its
// width, every number that the article has not used yet, until there are as many as Cantidad;
// past the last number plus 100 each further one is asked for.
bool propuestasDeRango(plat::sql::Connection &Conexion, const DatosMovimiento &Movimiento,
                       const QString &Rango, std::vector<QString> &Propuestas, QString &Motivo)
{
    // value() gives an empty text for a missing part, which then fails to convert, so "100" is
    // refused in the same place as "A-B". A text with two dashes gives three parts and is refused
    // as well.
    const QStringList partes = Rango.split(u'-');
    bool primeroValido = false;
    bool ultimoValido = false;
    const QString primero = partes.value(0).trimmed();
    const qlonglong desde = primero.toLongLong(&primeroValido);
    const qlonglong hasta = partes.value(1).trimmed().toLongLong(&ultimoValido);
    if (partes.size() != 2 || !primeroValido || !ultimoValido || desde < 0) {
        Motivo = QStringLiteral("El lote de la orden %1, %2, no es un rango de números de serie "
                                "(primero-último).")
                     .arg(Movimiento.NumeroDocumento)
                     .arg(Rango);
        return false;
    }
    // Only whole units receive a serial number: a quantity of 2.9 asks for 2.
    const qlonglong cantidad = qlonglong(std::trunc(Movimiento.Cantidad));
    // The width is that of the first number as written, zeros included: "0098-0120" gives 0098,
    // 0099, 0100. A number that outgrows the width is written in full.
    const int ancho = int(primero.size());
    for (qlonglong candidato = desde;;) {
        const QString numero = QStringLiteral("%1").arg(candidato, ancho, 10, QChar(u'0'));
        // A number the article has already used is skipped without counting towards the quantity,
        // so the search can run past the end of the range.
        const plat::sql::Result usado = Conexion.execute(
            QStringLiteral(
                "SELECT TOP 1 Numero FROM MOVIMTO WHERE CodigoArticulo = ? AND NumeroLote = ?"),
            {Movimiento.CodigoArticulo, numero});
        if (usado.rowCount() == 0)
            Propuestas.push_back(numero);
        ++candidato;
        if (qlonglong(Propuestas.size()) >= cantidad)
            break;
        // The candidate has already been advanced here. With a range ending in 120, the numbers up
        // to 220 are tried without a question, and from 221 on the user is asked before each one.
        if (candidato > hasta + 100) {
            QString respuesta;
            MensajePregunta(QStringLiteral("¡Los Números de Serie que exceden a los definidos en "
                                           "la orden son demasiados!. ¿Desea continuar?"),
                            QStringLiteral("NO"), respuesta);
            // Any answer other than SI stops the search. What has been found so far is kept and
            // still counts as a success, so there may be fewer proposals than units.
            if (respuesta != QLatin1String("SI"))
                break;
        }
    }
    return true;
}

// The two work order types name the order as well as the article, since the number typed belongs
// to that order; for other types the article is enough.
QString textoPeticionLote(const DatosMovimiento &m)
{
    if (m.TipoMovimiento == QLatin1String("EOF")) {
        return QStringLiteral("Introduzca el Número de Lote para la OF: ") +
               QString::number(m.NumeroDocumento) + QStringLiteral(" (Artículo: ") +
               m.CodigoArticulo + QStringLiteral("): ");
    }
    if (m.TipoMovimiento == QLatin1String("EDF")) {
        return QStringLiteral("Introduzca el Número de Lote para las piezas defectuosas de la "
                              "OF: ") +
               QString::number(m.NumeroDocumento) + QStringLiteral(" (Artículo: ") +
               m.CodigoArticulo + QStringLiteral("): ");
    }
    return QStringLiteral("Introduzca el Número de Lote para el Artículo: ") + m.CodigoArticulo +
           QStringLiteral(": ");
}

// Discards whatever was prepared: the result has no lots, only the reason.
LotesAlta falloLotes(const QString &Motivo)
{
    LotesAlta r;
    r.Correcto = false;
    r.Motivo = Motivo;
    return r;
}

} // namespace lotes

ResultadoLote numeroLoteAutomatico(TMDAlmacen &Modulo, const QString &TipoMovimiento,
                                   int NumeroDocumento, int LineaDocumento)
{
    // Without lot control the function leaves before the counter is touched, so no number is
    // spent.
    if (!Modulo.ParametroActivo(QStringLiteral("ControlNumeroLote")))
        return ResultadoLote{};
    try {
        const bool deOrden = lotes::esTipoDeOrden(TipoMovimiento);
        const bool deDocumento = deOrden || TipoMovimiento == QLatin1String("EC");
        const QString prefijo = Modulo.ParametroAlmacen(QStringLiteral("PrefijoNLote")).trimmed();

        // The digits of the document number: "DOC" alone, or followed by a figure outside 1-8,
        // gives 8; "DOC:0" the plain number.
        int digitos = 0;
        if (prefijo.startsWith(QLatin1String("DOC"))) {
            // The figure is the fifth character, after "DOC" and one separator: "DOC:6" gives 6. A
            // prefix too short to have it gives a null character, which falls outside the digits
            // and ends as 8.
            const QChar cifra = prefijo.size() > 4 ? prefijo.at(4) : QChar();
            digitos = cifra >= u'0' && cifra <= u'9' ? cifra.unicode() - u'0' : 0;
            if (digitos < 1 || digitos > 8)
                digitos = 8;
            // This has to follow the range check, which has just turned the 0 of "DOC:0" into 8. A
            // width of 0 pads nothing, so document 123 stays "123".
            if (prefijo.contains(QLatin1String("DOC:0")))
                digitos = 0;
        }
        QString lote;
        // The width is a minimum: a document number with more digits is written whole. Types other
        // than the work order ones and EC get neither document nor line.
        if (prefijo.startsWith(QLatin1String("DOC")) && deDocumento)
            lote = QStringLiteral("%1").arg(NumeroDocumento, digitos, 10, QChar(u'0'));
        // LIN counts only as the second part of the prefix, after its first slash; without a slash
        // value(1) is empty and no line is added.
        if (prefijo.split(u'/').value(1).trimmed() == QLatin1String("LIN") && deDocumento)
            lote += u'/' + QStringLiteral("%1").arg(LineaDocumento, 4, 10, QChar(u'0'));
        // A lot set on the order is added to the document part or, when there is none, takes its
        // place: "00000123/L7" or just "L7".
        if (deOrden) {
            const QString loteOrden = lotes::loteDeOrden(conexion(), NumeroDocumento);
            if (!lotes::esLoteAutomaticoDeOrden(loteOrden))
                lote = lote.isEmpty() ? loteOrden : lote + u'/' + loteOrden;
        }
        // The module's parameter row is used here only to avoid the lock when the counter is off.
        // The number itself comes from the database, read under the lock in anadirContador.
        if (Modulo.ParametroAlmacen(QStringLiteral("ContadorNLote")).toLongLong() == 0) {
            const QString motivo = lotes::motivoLoteLargo(lote, true);
            return motivo.isEmpty() ? ResultadoLote{true, lote, QString()} : lotes::fallo(motivo);
        }
        return lotes::anadirContador(Modulo, lote);
    } catch (const std::exception &error) {
        return lotes::fallo(QStringLiteral("No se ha podido asignar el número de lote. Motivo: ") +
                            QString::fromUtf8(error.what()));
    }
}

// Gives the lots to record for one movement: a list of serial numbers in serial mode, otherwise a
// single lot. It also changes the movement, leaving in NumeroLote the lot that was assigned.
// Serial mode takes the document number for a work order without looking at the type.
LotesAlta lotesDelMovimiento(TMDAlmacen &Modulo, DatosMovimiento &Movimiento, bool ModoSerie)
{
    LotesAlta resultado;
    try {
        if (ModoSerie) {
            const QString loteOrden = lotes::loteDeOrden(conexion(), Movimiento.NumeroDocumento);
            std::vector<QString> propuestas;
            // In serial mode an order's own lot must be a range of numbers; any other text refuses
            // the recording.
            if (!lotes::esLoteAutomaticoDeOrden(loteOrden)) {
                QString motivo;
                if (!lotes::propuestasDeRango(conexion(), Movimiento, loteOrden, propuestas,
                                              motivo)) {
                    return lotes::falloLotes(motivo);
                }
            } else {
                // The counter advances once for the whole entry, not once per unit: the units
                // share this base and differ in the figures added below.
                const ResultadoLote base =
                    numeroLoteAutomatico(Modulo, Movimiento.TipoMovimiento,
                                         Movimiento.NumeroDocumento, Movimiento.LineaDocumento);
                if (!base.Correcto)
                    return lotes::falloLotes(base.Motivo);
                Movimiento.NumeroLote = base.Lote;
                const qlonglong cantidad = qlonglong(std::trunc(Movimiento.Cantidad));
                // The unit number follows the base without a separator, in at least four digits:
                // base "00000007" and a quantity of 3 give 000000070001 to 000000070003.
                for (qlonglong i = 1; i <= cantidad; ++i) {
                    propuestas.push_back(base.Lote +
                                         QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')));
                }
            }
            propuestas = lotes::editarPropuestas(propuestas);
            // This must be read before the list is moved away on the next line. When the user has
            // emptied the list the entry stops being serial and is recorded under the movement's
            // single lot.
            resultado.Seriales = !propuestas.empty();
            resultado.Lotes = resultado.Seriales ? std::move(propuestas)
                                                 : std::vector<QString>{Movimiento.NumeroLote};
        } else {
            // These two words are requests and not lots. Any other text, an empty one included, is
            // kept as the lot.
            if (Movimiento.NumeroLote == QLatin1String("AUTOMATICO") ||
                Movimiento.NumeroLote == QLatin1String("MANUAL")) {
                // Noted now because NumeroLote is about to be overwritten with the automatic lot.
                const bool pedir = Movimiento.NumeroLote == QLatin1String("MANUAL");
                const ResultadoLote base =
                    numeroLoteAutomatico(Modulo, Movimiento.TipoMovimiento,
                                         Movimiento.NumeroDocumento, Movimiento.LineaDocumento);
                if (!base.Correcto)
                    return lotes::falloLotes(base.Motivo);
                Movimiento.NumeroLote = base.Lote;
                // The automatic lot is already in place when the user is asked, so a counter in
                // use has advanced by then and a different answer does not give its number back.
                if (pedir)
                    MensajePedirValor(lotes::textoPeticionLote(Movimiento), Movimiento.NumeroLote);
            }
            resultado.Lotes = {Movimiento.NumeroLote};
        }
    } catch (const std::exception &error) {
        return lotes::falloLotes(
            QStringLiteral("No se han podido preparar los números de lote. Motivo: ") +
            QString::fromUtf8(error.what()));
    }
    // Lots typed, edited or lengthened with a unit number have not been measured yet. One that is
    // too long refuses the whole movement, so part of its serial numbers is never passed on alone.
    for (const QString &lote : resultado.Lotes) {
        const QString motivo = lotes::motivoLoteLargo(lote, false);
        if (!motivo.isEmpty())
            return lotes::falloLotes(motivo);
    }
    return resultado;
}

} // namespace movimientos_almacen

// Shows the reason of a refusal as a notice and then returns an empty lot. An empty lot can also
// come from a successful call, so the return value alone does not tell the caller that something
// failed.
QString TMDAlmacen::AsignaNumeroLoteAutomatico(const QString &TipoMovimiento, int NumeroDocumento,
                                               int LineaDocumento)
{
    const movimientos_almacen::ResultadoLote r = movimientos_almacen::numeroLoteAutomatico(
        *this, TipoMovimiento, NumeroDocumento, LineaDocumento);
    if (!r.Correcto)
        MensajeAviso(r.Motivo);
    return r.Lote;
}
