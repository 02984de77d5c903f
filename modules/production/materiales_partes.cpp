// The materials a work report's pieces use: the earlier issues of the report reversed, and the
// order's components for the operation issued from its reserved batches, then the oldest
// batches with stock, then without batch; the components deducted by hand only after the
// operator has confirmed or corrected the proposal. Each issued line is one stock movement and
// one PARTMAT row, and the report keeps the movement numbers.
//
// The proposal is worked out before anything is written (every question asked then), from the
// stored stock of each batch plus what reversing the report's earlier issues gives back, less
// what the lines already proposed take. The write runs inside the posting's transaction.
#include "modulo_produccion.h"
#include "produccion_internos.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/sesion_empresa.h"
#include "datamodule/herramientas_dialogos.h"
#include "warehouse/modulo_almacen.h"

#include "base/errors.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <algorithm>
#include <map>

namespace materiales_partes {

using namespace produccion;

// PARTMAT.Descripcion and CodigoMaterial.
constexpr int kLongitudDescripcion = 40;
// Longest code and, below, longest batch number taken from the operator. Planning checks them, so
// a text that is too long stops the posting before the materials are written.
constexpr int kLongitudCodigo = 30;
constexpr int kLongitudLote = 20;
constexpr double kTolerancia = 0.000001;

// Ends the action by throwing. It does not return, so the code after a guarded call can rely on
// the condition just checked.
[[noreturn]] void abortar(const QString &Mensaje)
{
    throw plat::Error(Mensaje);
}

// Key of the batch adjustments, for example "M1|L5". masAntiguos recovers the batch by cutting off
// the "M1|" prefix, so the two must change together.
QString claveLote(const QString &Articulo, const QString &Lote)
{
    return Articulo + u'|' + Lote;
}

// What a movement does to its batch's stock: an exit takes, an entry gives.
double efectoEnStock(const QString &Tipo, double Cantidad)
{
    // For 5 units an exit gives -5 and an entry 5. Issuing a movement adds this value to the
    // adjustments; reversing one subtracts it.
    return EsMovimientoSalida(Tipo) ? -Cantidad : Cantidad;
}

// One component row of the order's list for the operation.
struct Componente
{
    QString Codigo;
    QString Descripcion;
    // Quantity for one piece made. On a component deducted by hand, 0 means that the operator is
    // asked for it.
    double Cantidad = 0;
    QString Tipo;
    double Precio = 0;
};

// The proposal of the report: the context shared by its passes.
struct Propuesta
{
    // planificarMateriales fills these members by position, so their order counts. The first six
    // are references: the proposal must not outlive the objects it was given.
    TMDProduccion &Modulo;
    TMDAlmacen &Almacen;
    const DatosParte &Parte;
    const Operacion &Op;
    const QString &CodigoAlmacen;
    // Pending change in each batch's stock that the database does not show yet. The passes read
    // and update this one map, so two lines do not count on the same units.
    AjustesLote &Ajustes;
    bool Lotes = false;
    bool Versiones = false;

    void anadir(std::vector<LineaMaterial> &Lineas, const Componente &c, double Cantidad,
                const QString &Version, const QString &Lote, plat::DateTime Caducidad)
    {
        Lineas.push_back(LineaMaterial{c.Codigo, c.Descripcion, c.Tipo, Cantidad, c.Precio, Version,
                                       Lote, Caducidad});
    }

    // The order's reserved batches of the component, in their order, while Q remains.
    void reservados(std::vector<LineaMaterial> &Lineas, const Componente &c, double &Q,
                    const QString &Version)
    {
        // Q comes in as the quantity still needed and goes out as the part the reserved batches
        // could not cover. With Q at 10 and batches holding 4 and 3, two lines are added and Q
        // ends at 3.
        for (const QString &linea : Op.LotesReservados) {
            if (Q <= kTolerancia)
                break;
            if (linea.section(u';', 0, 0).trimmed() != c.Codigo)
                continue;
            // Everything after the first ";" is the batch, so a batch number may contain that sign
            // itself. An entry without batch is passed over.
            const QString lote = linea.section(u';', 1).trimmed();
            if (lote.isEmpty())
                continue;
            // Stored stock plus the pending change; a batch that is not in the map adds 0. Stock 2
            // with 3 given back by an earlier issue leaves 5 to take.
            const double s =
                Almacen.StockLote(c.Codigo, lote) + Ajustes.value(claveLote(c.Codigo, lote));
            if (s <= kTolerancia)
                continue;
            const double toma = std::min(s, Q);
            anadir(Lineas, c, toma, Version, lote, Almacen.FechaCaducidadLote(c.Codigo, lote));
            // Booked at once, so a batch listed twice, or wanted by a later component, is offered
            // with just what is left.
            Ajustes[claveLote(c.Codigo, lote)] -= toma;
            Q -= toma;
        }
    }

    // The oldest batches with stock of the component in the order's warehouse (by batch
    // number), leaving out the order's reserved ones, while Q remains.
    void masAntiguos(std::vector<LineaMaterial> &Lineas, const Componente &c, double &Q,
                     const QString &Version, const QString &MensajeFallo)
    {
        struct Lote
        {
            double Stock = 0;
            plat::DateTime Caducidad;
            bool Leido = false;
        };
        // The map sorts batch numbers as text, and that is the order of use: "L10" is taken before
        // "L9".
        std::map<QString, Lote> lotes;
        try {
            const plat::sql::Result r =
                Sesion().Conexion().execute(Almacen.SentenciaSQLMovLote(c.Codigo, CodigoAlmacen));
            const int colLote = r.columnIndex(QStringLiteral("NumeroLote"));
            const int colStock = r.columnIndex(QStringLiteral("StockLote"));
            const int colCaducidad = r.columnIndex(QStringLiteral("FechaCaducidad"));
            for (int f = 0; f < r.rowCount(); ++f) {
                Lote &l = lotes[r.value(f, colLote).toString().trimmed()];
                l.Stock = r.value(f, colStock).toDouble();
                l.Caducidad = fechaDe(r.value(f, colCaducidad));
                l.Leido = true;
            }
        } catch (const std::exception &) {
            // A failed read has to stop the posting. Going on would look like a component without
            // batches, and its quantity would be proposed without a batch number.
            abortar(MensajeFallo);
        }
        // A batch the report's earlier issues emptied is available again.
        const QString prefijo = c.Codigo + u'|';
        for (auto it = Ajustes.cbegin(); it != Ajustes.cend(); ++it) {
            if (it.key().startsWith(prefijo) && it.value() > kTolerancia) {
                const QString lote = it.key().mid(prefijo.size());
                // Batches already read are skipped, because the loop below adds the adjustment to
                // their stored stock. A batch missing from the read starts at 0, so one emptied by
                // an earlier issue of 5 counts 0 + 5.
                if (!lote.isEmpty() && !lotes.count(lote))
                    lotes[lote] = Lote{0, Almacen.FechaCaducidadLote(c.Codigo, lote), false};
            }
        }
        for (const auto &[lote, datos] : lotes) {
            if (Q <= kTolerancia)
                break;
            if (Op.LotesReservados.contains(c.Codigo + u';' + lote))
                continue;
            const double s = datos.Stock + Ajustes.value(claveLote(c.Codigo, lote));
            if (s <= kTolerancia)
                continue;
            const double toma = std::min(s, Q);
            anadir(Lineas, c, toma, Version, lote, datos.Caducidad);
            Ajustes[claveLote(c.Codigo, lote)] -= toma;
            Q -= toma;
        }
    }

    // Reads the order's component rows for this operation, manual or automatic according to
    // Manuales, sorted by code so that batches are shared out in a steady order. With Mantener, a
    // component that has a purchase line for Destino is left out.
    std::vector<Componente> componentes(bool Manuales, const QString &Destino, bool Mantener)
    {
        QString sql = QStringLiteral("SELECT CO.CodigoComponente, CO.Descripcion, CO.Cantidad, "
                                     "CO.Tipo, CO.Precio");
        QVariantList valores;
        if (Mantener) {
            sql += QStringLiteral(", ISNULL((SELECT TOP 1 LP.NumeroPedido FROM LPEDIDOC LP WHERE "
                                  "LP.CodigoArticulo = CO.CodigoComponente AND LP.Destino = ?), "
                                  "0) AS NumeroPedidoCompra");
            // Bound first because its placeholder stands in the select list, ahead of the three in
            // the WHERE clause.
            valores.append(Destino);
        } else {
            // A constant keeps the column in place, so the loop can read position 5 in both cases.
            sql += QStringLiteral(", 0 AS NumeroPedidoCompra");
        }
        // A component not marked for manual deduction (also one without the mark) is issued
        // at once.
        sql += QStringLiteral(" FROM CORDEN CO WHERE CO.NumeroOrden = ? AND CO.CodigoArticulo = "
                              "? AND CO.NumeroOperacion = ? AND ") +
               (Manuales ? QStringLiteral("CO.DescuentoManual = 'SI'")
                         : QStringLiteral("(CO.DescuentoManual IS NULL OR CO.DescuentoManual <> "
                                          "'SI')")) +
               QStringLiteral(" ORDER BY CO.CodigoComponente");
        valores.append({Parte.NumeroOrden, Op.CodigoComponente, Op.NumeroOperacion});
        const plat::sql::Result r = Sesion().Conexion().execute(sql, valores);
        std::vector<Componente> lista;
        for (int f = 0; f < r.rowCount(); ++f) {
            if (r.value(f, 5).toInt() != 0)
                continue; // bought for this operation: its stock stays
            lista.push_back(Componente{r.value(f, 0).toString().trimmed(),
                                       r.value(f, 1).toString().trimmed(), r.value(f, 2).toDouble(),
                                       r.value(f, 3).toString().trimmed(),
                                       r.value(f, 4).toDouble()});
        }
        return lista;
    }
};

// A zero value stands for no date and gives an empty field rather than a false day.
QString textoFecha(plat::DateTime Fecha)
{
    return Fecha.value() == 0 ? QString() : Fecha.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The proposed lines as the list editor shows them: eight fields, each followed by "|".
QString textoLineas(const std::vector<LineaMaterial> &Lineas)
{
    QStringList filas;
    for (const LineaMaterial &l : Lineas) {
        QStringList campos{
            l.CodigoArticulo,      l.Descripcion, l.Tipo,       textoNumero(l.Cantidad),
            textoNumero(l.Precio), l.Version,     l.NumeroLote, textoFecha(l.FechaCaducidad)};
        // A "|" inside a value would shift the fields after it when the row is split again, so it
        // becomes a space.
        for (QString &campo : campos)
            campo.replace(u'|', u' ');
        filas.append(campos.join(u'|') + u'|');
    }
    return filas.join(CRLF);
}

// The lines the operator confirmed: the proposal edited in the list editor. The proposal as it
// stands where no dialog can be shown (the silent mode, no editor installed).
std::vector<LineaMaterial> confirmarManuales(TMDProduccion &Modulo, bool Lotes, bool Versiones,
                                             const std::vector<LineaMaterial> &Propuestas)
{
    const auto &editor = HerramientasDialogos().MantenimientoLista;
    const ServiciosAplicacion *servicios = ServiciosInstalados();
    if (!editor || (servicios && servicios->EnModoSilencioso()))
        return Propuestas;
    Q_UNUSED(Modulo);
    // The attendance parameter that puts the keypad on screen, when the table is there.
    bool keypad = false;
    try {
        const plat::sql::Result r = Sesion().Conexion().execute(
            QStringLiteral("SELECT TOP 1 ActivarKeyPadEnPantalla FROM PARAPRES"));
        keypad = r.rowCount() > 0 && r.value(0, 0).toString().trimmed() == QLatin1String("SI");
    } catch (const std::exception &) {
        // An unreadable parameter costs just the keypad; the confirmation goes on.
        keypad = false;
    }
    // The eight fields must keep the order in which textoLineas writes them and the loop below
    // reads them. Version, batch and expiry are declared even when their control is off, so that
    // the positions do not move.
    const QString parametros =
        QStringLiteral("Titulo=Material Utilizado Propuesto\r\nFormato=0,0,700,0;\r\n"
                       "NumeroCampos=") +
        QString::number(8) + CRLF +
        (keypad ? QStringLiteral("Opciones=ActivarKeyPadEnPantalla")
                : QStringLiteral("Opciones=")) +
        CRLF +
        QStringLiteral("DefinicionCampos=CodigoArticulo,ftString,30,,,,ARTICULO;Descripcion,"
                       "ftString,40;Tipo,ftString,15;Cantidad,ftFloat,0;Precio,ftFloat,0;") +
        (Versiones ? QStringLiteral("Version,ftString,15;")
                   : QStringLiteral("Version,ftString,-1;")) +
        (Lotes ? QStringLiteral("NumeroLote,ftString,20;FechaCaducidad,ftDateTime,0;")
               : QStringLiteral("NumeroLote,ftString,-1;FechaCaducidad,ftDateTime,-1;")) +
        CRLF;
    QString respuesta = editor(parametros, textoLineas(Propuestas));
    // A cancelled editor gives the rows as they were given.
    if (respuesta.startsWith(QLatin1String("Cancelar")))
        return Propuestas;
    std::vector<LineaMaterial> lineas;
    for (const QString &fila : LineasDeTexto(respuesta)) {
        if (fila.trimmed().isEmpty())
            continue;
        // value() gives an empty text for a missing field, so a row with too few fields does not
        // read out of range.
        const QStringList campos = fila.split(u'|');
        LineaMaterial l;
        l.CodigoArticulo = campos.value(0).trimmed();
        l.Descripcion = campos.value(1).trimmed();
        l.Tipo = campos.value(2).trimmed();
        l.Cantidad = TextoANumero(ComaDecimalRegional(campos.value(3).trimmed()));
        l.Precio = TextoANumero(ComaDecimalRegional(campos.value(4).trimmed()));
        l.Version = campos.value(5).trimmed();
        l.NumeroLote = campos.value(6).trimmed();
        // A row with a description but no code is kept: it is a free-text material, which carries
        // its own price and amount into PARTMAT.
        if (l.CodigoArticulo.isEmpty() && l.Descripcion.isEmpty())
            continue;
        if (l.CodigoArticulo.size() > kLongitudCodigo || l.NumeroLote.size() > kLongitudLote) {
            abortar(QStringLiteral("El material ") + l.CodigoArticulo +
                    QStringLiteral(" o su número de lote ") + l.NumeroLote +
                    QStringLiteral(" es demasiado largo: no se ha actualizado el parte."));
        }
        lineas.push_back(l);
    }
    return lineas;
}

} // namespace materiales_partes

namespace produccion {

// Builds the plan in four steps: note the earlier issues and what they give back, propose the
// automatic components, propose and confirm the manual ones, then settle the version, batch and
// stock alert of each line. Ajustes belongs to the caller and comes back changed by the planned
// lines. escribirMateriales carries the plan out later.
PlanMateriales planificarMateriales(TMDProduccion &Modulo, const DatosParte &Parte,
                                    const Operacion &Op, const QString &Almacen,
                                    AjustesLote &Ajustes)
{
    using namespace materiales_partes;
    PlanMateriales plan;
    plan.Consume = true;
    plat::sql::Connection &c = Sesion().Conexion();

    // The report's earlier issues: reversed before the new ones, so their stock is available.
    for (const QString &linea : Parte.NumeroMovimientoSalida.split(u'\n')) {
        // The list holds one number per line. Trimming removes the CR left by splitting at LF;
        // blank lines, other text and 0 are passed over.
        bool ok = false;
        const int numero = linea.trimmed().toInt(&ok);
        if (!ok || numero == 0)
            continue;
        plan.MovimientosPrevios.push_back(numero);
        const plat::sql::Result r = c.execute(
            QStringLiteral("SELECT CodigoArticulo, NumeroLote, TipoMovimiento, Cantidad FROM "
                           "MOVIMTO WHERE Numero = ?"),
            {numero});
        if (r.rowCount() > 0 && !r.value(0, 1).toString().trimmed().isEmpty()) {
            // Subtracting the effect undoes the movement: an issue of 5 from a batch gives it +5,
            // and a waste entry of 2 gives it -2.
            Ajustes[claveLote(r.value(0, 0).toString().trimmed(),
                              r.value(0, 1).toString().trimmed())] -=
                efectoEnStock(r.value(0, 2).toString().trimmed(), r.value(0, 3).toDouble());
        }
    }
    // Without an operation the plan holds just the earlier issues, so writing it reverses them and
    // issues nothing new.
    if (!Op.Existe)
        return plan;

    TMDAlmacen &almacen = MDAlmacen();
    Propuesta p{Modulo, almacen, Parte, Op, Almacen, Ajustes};
    p.Lotes = almacen.ParametroActivo(QStringLiteral("ControlNumeroLote"));
    p.Versiones = almacen.ParametroActivo(QStringLiteral("ControlVersion"));
    // Defective pieces have used material too: 6 good and 1 defective at 2 units a piece need 14.
    const double n = Parte.CantidadTerminada + Parte.CantidadDefectuosas;
    const QString orden = QString::number(Parte.NumeroOrden);
    const QString secuencia = QString::number(Parte.NumeroSecuencia);
    // componentes compares this text with LPEDIDOC.Destino, so its form must stay the same: order
    // 100 and sequence 20 give "OF:100/20".
    const QString destino = QStringLiteral("OF:") + orden + u'/' + secuencia;
    const bool mantener = Modulo.ParametroActivo(QStringLiteral("MantenerStockEntradasComp"));

    // Automatic components.
    std::vector<LineaMaterial> lineas;
    for (const Componente &comp : p.componentes(false, destino, mantener)) {
        double q = n * comp.Cantidad;
        const bool desperdicio = comp.Tipo == QLatin1String("Desperdicio");
        // Waste goes into stock instead of being drawn from a batch, and a zero or negative need
        // has nothing to take, so both skip the search. reservados has to run first, since
        // masAntiguos covers the q it leaves.
        if (p.Lotes && !desperdicio && q > 0) {
            p.reservados(lineas, comp, q, QString());
            if (q > kTolerancia) {
                p.masAntiguos(lineas, comp, q, QString(),
                              QStringLiteral("Error filtrando los movimientos de lotes mas "
                                             "antiguos"));
            }
        }
        // What the batches did not cover, or the whole quantity when the search was skipped: a
        // need of 10 with 7 in batches gives a last line of 3. The absolute value lets a negative
        // quantity through as well.
        if (std::abs(q) > kTolerancia) {
            QString lote;
            if (p.Lotes && !desperdicio) {
                MensajePedirValor(QStringLiteral("¡El movimiento de salida del componente ") +
                                      comp.Codigo +
                                      QStringLiteral(" no lleva número de lote!. Introduzca ahora "
                                                     "el Número de Lote si lo desea: "),
                                  lote);
                // An empty answer is accepted and leaves the line without batch.
                lote = lote.trimmed();
                if (lote.size() > kLongitudLote) {
                    abortar(QStringLiteral("El número de lote ") + lote +
                            QStringLiteral(" tiene más de %1 caracteres: no se ha actualizado el "
                                           "parte.")
                                .arg(kLongitudLote));
                }
            }
            p.anadir(lineas, comp, q, QString(), lote, plat::DateTime());
            // A batch typed by the operator is booked like a proposed one, so that a later
            // component does not count on the same units.
            if (!lote.isEmpty())
                Ajustes[claveLote(comp.Codigo, lote)] -= q;
        }
    }

    // Manual components: proposed, then confirmed by the operator.
    const AjustesLote antesManuales = Ajustes;
    std::vector<LineaMaterial> manuales;
    for (const Componente &comp : p.componentes(true, destino, mantener)) {
        const QString version =
            p.Versiones ? Modulo.VersionComponenteOrden(Parte.NumeroOrden, comp.Codigo) : QString();
        double q = 0;
        if (comp.Cantidad != 0) {
            q = n * comp.Cantidad;
        } else {
            QString respuesta = QStringLiteral("0");
            MensajePedirValor(QStringLiteral("Introduzca la cantidad para el componente ") +
                                  comp.Codigo + QStringLiteral(" de la OF/Secuencia ") + orden +
                                  u'/' + secuencia + u':',
                              respuesta);
            // The answer is a quantity per piece: 0.5 for 8 pieces gives 4. Left at "0", the
            // component gets no line.
            q = TextoANumero(ComaDecimalRegional(respuesta.trimmed())) * n;
        }
        if (p.Lotes && q > 0) {
            p.reservados(manuales, comp, q, version);
            if (q > kTolerancia) {
                p.masAntiguos(manuales, comp, q, version,
                              QStringLiteral("Error con los movimientos de los lotes mas "
                                             "antiguos"));
            }
        }
        // Unlike for the automatic components, no batch is asked for here; the operator can fill
        // it in where the list editor is shown.
        if (std::abs(q) > kTolerancia)
            p.anadir(manuales, comp, q, version, QString(), plat::DateTime());
    }
    Ajustes = antesManuales;
    // With "NO" the manual lines are dropped and the automatic ones are still issued.
    if (Modulo.ParametroProduccion(QStringLiteral("SolicitarDtoMateriales")) ==
        QLatin1String("NO")) {
        manuales.clear();
    } else if (!manuales.empty()) {
        manuales = confirmarManuales(Modulo, p.Lotes, p.Versiones, manuales);
    }
    for (const LineaMaterial &l : manuales) {
        if (!l.NumeroLote.isEmpty()) {
            // Must choose the type as escribirMateriales does, or the adjustments would not match
            // the stock written. A confirmed issue of 4 books -4, and waste of 4 books +4.
            const QString tipo = l.Tipo == QLatin1String("Desperdicio") ? QStringLiteral("EDE")
                                                                        : QStringLiteral("SOF");
            Ajustes[claveLote(l.CodigoArticulo, l.NumeroLote)] += efectoEnStock(tipo, l.Cantidad);
        }
    }
    lineas.insert(lineas.end(), manuales.begin(), manuales.end());

    // Each line as it will be issued: its version and batch under the controls in force, and
    // the stock alert of the exit, shown now rather than while the write is open.
    plan.Ubicacion = almacen.UbicacionEntradaProceso(Op.CodigoProceso);
    for (LineaMaterial &l : lineas) {
        const QString versionOrden =
            Modulo.VersionComponenteOrden(Parte.NumeroOrden, l.CodigoArticulo);
        // A version already on the line wins over the order's. With the control off it is cleared,
        // so a version typed in the editor does not reach the movement.
        if (p.Versiones)
            l.Version = l.Version.isEmpty() ? versionOrden : l.Version;
        else
            l.Version.clear();
        if (!p.Lotes)
            l.NumeroLote.clear();
        if (!l.CodigoArticulo.isEmpty()) {
            almacen.ComprobacionAlertaStockArticulo(l.CodigoArticulo, Almacen, versionOrden,
                                                    l.NumeroLote, plan.Ubicacion, l.Cantidad);
        }
    }
    plan.Lineas = std::move(lineas);
    return plan;
}

// Carries out the plan inside the caller's transaction, which an error thrown from here must roll
// back, reversals included. Returns the new movement numbers, each followed by CRLF, the form in
// which planificarMateriales reads the report's list on a later posting.
QString escribirMateriales(TMDProduccion &Modulo, const DatosParte &Parte, const Operacion &Op,
                           const QString &Almacen, const PlanMateriales &Plan)
{
    using namespace materiales_partes;
    Q_UNUSED(Modulo);
    plat::sql::Connection &c = Sesion().Conexion();
    TMDAlmacen &almacen = MDAlmacen();

    // 1. The earlier issues go, with their material rows; the report's list then holds only
    // the issues made now (a later posting never meets a number already reversed).
    for (const int numero : Plan.MovimientosPrevios) {
        // The material rows go first, while the movement they name still exists. A movement that
        // cannot be removed stops the posting, since its stock would otherwise stay taken
        // alongside the new issue.
        c.execute(QStringLiteral("DELETE FROM PARTMAT WHERE NumeroMovimiento = ?"), {numero});
        if (!almacen.EliminarMovimiento(numero))
            abortar(QStringLiteral("¡Error eliminando el movimiento de salida de materiales!"));
    }
    // The reversed issues are not replaced, so the list handed back is empty.
    if (!Op.Existe)
        return QString();
    // Free-text materials have no movement: the report's own are found by its operation and
    // moment.
    c.execute(QStringLiteral("DELETE FROM PARTMAT WHERE NumeroMovimiento = 0 AND NumeroOrden = ? "
                             "AND CodigoComponente = ? AND NumeroOperacion = ? AND Fecha = ? AND "
                             "Hora = ?"),
              {Parte.NumeroOrden, Op.CodigoComponente, Op.NumeroOperacion, valorFecha(Parte.Fecha),
               valorFecha(Parte.Hora)});

    QString lista;
    for (const LineaMaterial &l : Plan.Lineas) {
        const QString tipo =
            l.Tipo == QLatin1String("Desperdicio") ? QStringLiteral("EDE") : QStringLiteral("SOF");
        // Both are filled by InsertarMovimiento: the number, still 0 for a line without movement,
        // and the reason for a refusal.
        int numero = 0;
        QString motivo;
        // Filled by position, so the values must follow the order of the struct's members. Date
        // and time are the report's, not the moment of writing.
        const TMDAlmacen::MovimientoAlmacen movimiento{l.CodigoArticulo,
                                                       Parte.Fecha,
                                                       Parte.Hora,
                                                       tipo,
                                                       0,
                                                       Almacen,
                                                       l.Cantidad,
                                                       0,
                                                       0,
                                                       Parte.NumeroOrden,
                                                       Parte.NumeroSecuencia,
                                                       l.NumeroLote,
                                                       plat::DateTime(),
                                                       l.Version,
                                                       QString(),
                                                       Plan.Ubicacion};
        if (!almacen.InsertarMovimiento(movimiento, numero, motivo)) {
            abortar(QStringLiteral("¡Error insertando movimiento!. Motivo: ") + motivo);
        }

        QVariant descripcion = l.Descripcion.left(kLongitudDescripcion);
        // Price and amount stay null for an article; a free-text line stores its own, 3 units at
        // 2.5 giving 7.5.
        QVariant precio;
        QVariant importe;
        if (!l.CodigoArticulo.isEmpty()) {
            const plat::sql::Result r =
                c.execute(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                          {l.CodigoArticulo});
            // The article's own description replaces the one on the line, cut to the column's
            // length; a code missing from ARTICULO gives an empty text.
            descripcion =
                r.rowCount() > 0 ? r.value(0, 0).toString().left(kLongitudDescripcion) : QString();
        } else {
            precio = l.Precio;
            importe = l.Precio * l.Cantidad;
        }
        // Another session may insert the same line number between the read and the insert. The
        // duplicate key then makes the loop read the maximum again, up to kIntentosNumeracion
        // attempts; other errors are thrown on at once.
        for (int intento = 1;; ++intento) {
            const plat::sql::Result r =
                c.execute(QStringLiteral("SELECT MAX(Linea) FROM PARTMAT WHERE NumeroOrden = ? AND "
                                         "CodigoComponente = ?"),
                          {Parte.NumeroOrden, Op.CodigoComponente});
            const int linea = (r.rowCount() > 0 ? r.value(0, 0).toInt() : 0) + 1;
            try {
                c.execute(QStringLiteral("INSERT INTO PARTMAT (NumeroOrden, CodigoComponente, "
                                         "Linea, CodigoMaterial, NumeroLote, Descripcion, Fecha, "
                                         "Hora, Cantidad, Precio, Importe, NumeroMovimiento, "
                                         "NumeroOperacion, Version) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?)"),
                          {Parte.NumeroOrden, Op.CodigoComponente, linea, l.CodigoArticulo,
                           l.NumeroLote, descripcion, valorFecha(Parte.Fecha),
                           valorFecha(Parte.Hora), l.Cantidad, precio, importe, numero,
                           Op.NumeroOperacion, l.Version});
                break;
            } catch (const plat::sql::SqlError &error) {
                if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey ||
                    intento >= kIntentosNumeracion) {
                    throw;
                }
            }
        }
        // Lines without movement stay off the list; a later posting finds their rows by operation
        // and moment instead.
        if (numero != 0)
            lista += QString::number(numero) + CRLF;
    }
    return lista;
}

} // namespace produccion
