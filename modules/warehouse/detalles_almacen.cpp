// Detail lists: the rows behind a figure (an article's pending quantities, a partner's open
// documents, a document's stock movements), shown read-only in the framework's list window.
// Rows are built value by value and joined only when handed over, so a ";" or "|" inside a
// value never splits it; every value in a statement is bound.
#include "pedidos_almacen_internos.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/sesion_empresa.h"
#include "datamodule/herramientas_dialogos.h"
#include "datamodule/herramientas_manejadores.h"

#include "base/errors.h"
#include "base/wait_cursor.h"

#include <QRegularExpression>

#include <functional>

namespace pedidos_almacen {
namespace {

using Fila = QStringList;

// A value as the list window reads it: dates as dd/mm/yyyy (empty for none), numbers in
// general format with ",", texts as they are with "|" (the window's separator) shown as "¦".
QString textoValor(const QVariant &Valor)
{
    // Tested before the type, because a NULL number would otherwise convert to 0 and appear as a
    // figure.
    if (Valor.isNull())
        return QString();
    // The platform's date type is not one of Qt's built-in ids, so it is compared by meta type
    // before the switch. A date whose value is 0 stands for no date and gives an empty cell.
    if (Valor.metaType() == QMetaType::fromType<plat::DateTime>()) {
        const plat::DateTime fecha = Valor.value<plat::DateTime>();
        return fecha.value() == 0 ? QString() : plat::regional::dateToStr(fecha);
    }
    // Integers take the default branch and are written by toString; only floating-point values
    // need the number format.
    switch (Valor.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return textoNumero(Valor.toDouble());
    default:
        return Valor.toString().replace(u'|', QChar(0x00A6));
    }
}

// Keeps the order of the SELECT list, so callers pick cells by column position: changing a
// statement's columns means changing the indexes that read them.
Fila filaDe(const plat::sql::Result &r, int f)
{
    Fila fila;
    for (int c = 0; c < r.columnCount(); ++c)
        fila << textoValor(r.value(f, c));
    return fila;
}

// What the list window is told about one list. It is filled by position, as in Lista{title, 600,
// true, QString(), fields}, so reordering the members would break the callers.
struct Lista
{
    QString titulo;
    int ancho = 600;
    bool sinRedimensionar = true;
    // Name of the field to be totalled, one of those in campos; empty sends no totals parameter.
    QString totalizador;
    // One entry for each cell of a row and in the same order, since rows carry values without
    // names.
    QStringList campos; // "name,type,length"
};

// Turns the definition into "Name=value" lines and each row into one line of cells joined by "|",
// then passes both texts to the window.
void mostrar(const Lista &l, const QList<Fila> &Filas)
{
    // The window is a function installed elsewhere. When none is set the detail ends silently.
    const auto &ventana = HerramientasDialogos().MantenimientoLista;
    if (!ventana)
        return;
    QStringList parametros{QStringLiteral("Titulo=") + l.titulo,
                           QStringLiteral("Formato=0,0,%1,0;").arg(l.ancho),
                           QStringLiteral("NumeroCampos=%1").arg(l.campos.size()),
                           QStringLiteral("DefinicionCampos=") + l.campos.join(u';')};
    // Option and totals lines are added only when they apply, so the parameter text varies in
    // length.
    if (l.sinRedimensionar)
        parametros << QStringLiteral("Opciones=NoRedimensionarGrid");
    parametros << QStringLiteral("Modo=Consulta");
    if (!l.totalizador.isEmpty())
        parametros << QStringLiteral("CamposTotalizadores=") + l.totalizador;
    QStringList lineas;
    for (const Fila &fila : Filas) {
        Fila limpia;
        // Cells taken from a reference list or from a number never passed through textoValor, so
        // the separator is replaced here for all of them. On cells already treated it changes
        // nothing.
        for (const QString &valor : fila)
            limpia << QString(valor).replace(u'|', QChar(0x00A6));
        lineas << limpia.join(u'|');
    }
    ventana(parametros.join(CRLF), lineas.join(CRLF));
}

// Runs the gathering of a detail; a failure is said and nothing is shown.
void conAviso(const std::function<void()> &Detalle)
{
    // The details call mostrar as their last step, so an error while gathering skips the window.
    // Leaving the try block also ends any wait cursor before the message appears. Errors of other
    // types pass through to the caller.
    try {
        Detalle();
    } catch (const plat::Error &error) {
        MensajeAviso(QStringLiteral("No se ha podido preparar el detalle. Motivo: ") +
                     error.message());
    }
}

// A line of an order-reference list: "number/line;quantity" or "number;quantity[;OT]".
struct Referencia
{
    QString numero, linea, cantidad;
    // True for "OT" lines, whose number is looked up in ORDENF instead of ORDEN.
    bool trabajo = false;
};

Referencia referencia(const QString &Linea)
{
    const QString primera = Linea.section(u';', 0, 0);
    return Referencia{primera.section(u'/', 0, 0).trimmed(), primera.section(u'/', 1, 1).trimmed(),
                      Linea.section(u';', 1, 1).trimmed(),
                      Linea.section(u';', 2, 2).trimmed() == QLatin1String("OT")};
}

// The first row of a statement as values; Vacios empty values without a row.
Fila primeraFila(const QString &Sql, const QVariantList &Valores, int Vacios)
{
    // Vacios has to equal the number of selected columns: the callers join the result to other
    // cells, and a shorter row would shift every value after it under the wrong field.
    const plat::sql::Result r = Sesion().Conexion().execute(Sql, Valores);
    if (r.rowCount() == 0)
        return Fila(Vacios, QString());
    return filaDe(r, 0);
}

// Matches the row built in detalleEnviar: date, quantity, "number/line", then the two customer
// cells. The number is a text field because it carries the slash and the line.
const QStringList kCamposEnviar{
    QStringLiteral("FechaEntrega,ftDateTime,0"), QStringLiteral("Cantidad,ftFloat,0"),
    QStringLiteral("NumeroRegistro,ftString,15"), QStringLiteral("CodigoCliente,ftInteger,0"),
    QStringLiteral("Nombre,ftString,40")};

// The sales-order lines of a pending or planned quantity, with their date and customer.
void detalleEnviar(TMDAlmacen &Almacen, const QString &CodigoArticulo, const QString &Referencias,
                   const QString &Titulo)
{
    QList<Fila> filas;
    {
        // The block limits the wait cursor to the queries, so it is gone before the window opens.
        const plat::WaitCursor reloj;
        for (const QString &linea : LineasDeTexto(Referencias)) {
            const Referencia ref = referencia(linea);
            // The list gives the quantity as text; it is parsed and then converted for this
            // article with the key 'VentaAMedida'. The purchase detail does the same with
            // 'CompraAMedida'.
            const double cantidad = Almacen.ConvertirCantidad(
                numeroDeTexto(ref.cantidad), CodigoArticulo, QStringLiteral("VentaAMedida"));
            const QVariantList clave{ref.numero.toInt(), ref.linea.toInt()};
            // Date and customer are read separately, so a missing line blanks only the date and a
            // missing header only the customer; the row keeps its quantity and reference.
            const Fila fecha = primeraFila(QStringLiteral("SELECT FechaEntrega FROM LPEDIDO "
                                                          "WHERE NumeroRegistro = ? AND Linea = ?"),
                                           clave, 1);
            const Fila cliente = primeraFila(QStringLiteral("SELECT CodigoCliente, Nombre FROM "
                                                            "PEDIDO WHERE NumeroRegistro = ?"),
                                             {ref.numero.toInt()}, 2);
            // Three cells plus the two of the customer make the five that kCamposEnviar declares.
            filas << (Fila{fecha.value(0), textoNumero(cantidad), ref.numero + u'/' + ref.linea} +
                      cliente);
        }
    }
    mostrar(Lista{Titulo + CodigoArticulo, 600, true, QString(), kCamposEnviar}, filas);
}

// A production order's delivery date, customer code and customer name.
Fila datosOrden(const QString &Numero)
{
    // The outer join keeps an order whose customer is not in CLIENTE: the date and code remain and
    // only the name is empty.
    return primeraFila(QStringLiteral("SELECT O.FechaEntrega, O.CodigoCliente, C.Nombre FROM "
                                      "ORDEN O LEFT OUTER JOIN CLIENTE C ON C.Codigo = "
                                      "O.CodigoCliente WHERE O.Numero = ?"),
                       {Numero.toInt()}, 3);
}

} // namespace
} // namespace pedidos_almacen

// The quantity method fills lista with the order lines behind its figure, and detalleEnviar turns
// each into a row. The total it returns is not used, so the detail rests on the same selection as
// the figure.
void TMDAlmacen::VerDetalleCantidadPendienteEnviar(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    if (CodigoArticulo.isEmpty())
        return;
    // The lambda may capture by reference because conAviso runs it before returning.
    conAviso([&] {
        QString lista;
        CantidadPteEnviarYLista(CodigoArticulo, FiltroLineasPedido(), lista);
        detalleEnviar(*this, CodigoArticulo, lista,
                      QStringLiteral("Detalle de Cantidad Pendiente de Enviar del Artículo: "));
    });
}

// Same path as the pending detail, but the list comes from CantidadPreEnviarYLista, which asks for
// the lines in state 'Previsto'.
void TMDAlmacen::VerDetalleCantidadPrevistoEnviar(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    if (CodigoArticulo.isEmpty())
        return;
    conAviso([&] {
        QString lista;
        CantidadPreEnviarYLista(CodigoArticulo, FiltroLineasPedido(), lista);
        detalleEnviar(*this, CodigoArticulo, lista,
                      QStringLiteral("Detalle de Cantidad Previsto de Enviar del Artículo: "));
    });
}

// Unlike the sales details, one statement reads line and header together, and the row gains the
// line's Destino.
void TMDAlmacen::VerDetalleCantidadPendienteRecibir(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    // The extension list is empty in this program; a hook would do the whole work here.
    if (TieneExtension(QStringLiteral("VerDetalleCantidadPendienteRecibir")) ||
        CodigoArticulo.isEmpty())
        return;
    conAviso([&] {
        QString lista;
        CantidadPteRecibirYLista(CodigoArticulo, FiltroLineasPedido(), lista, QString());
        QList<Fila> filas;
        {
            const plat::WaitCursor reloj;
            for (const QString &linea : LineasDeTexto(lista)) {
                const Referencia ref = referencia(linea);
                const double cantidad = ConvertirCantidad(
                    numeroDeTexto(ref.cantidad), CodigoArticulo, QStringLiteral("CompraAMedida"));
                // The outer join starts at the line, so a line whose header is absent still gives
                // its date and destination.
                const plat::sql::Result r = m_sesion.Conexion().execute(
                    QStringLiteral("SELECT L.FechaEntrega, L.Destino, P.CodigoProveedor, "
                                   "P.Nombre FROM LPEDIDOC L LEFT OUTER JOIN PEDIDOC P ON "
                                   "L.NumeroPedido = P.NumeroPedido WHERE L.NumeroPedido = ? AND "
                                   "L.Linea = ?"),
                    {ref.numero.toInt(), ref.linea.toInt()});
                // A reference without its order line gives six empty cells, quantity and number
                // included, so the list still has one row for each reference.
                if (r.rowCount() == 0) {
                    filas << Fila(6, QString());
                    continue;
                }
                const Fila leida = filaDe(r, 0);
                // Destino is the second column read but the last one shown, hence leida.value(1)
                // at the end.
                filas << Fila{leida.value(0), textoNumero(cantidad), ref.numero + u'/' + ref.linea,
                              leida.value(2), leida.value(3),        leida.value(1)};
            }
        }
        mostrar(
            Lista{QStringLiteral("Detalle de Cantidad Pendiente de Recibir del Artículo: ") +
                      CodigoArticulo,
                  600,
                  true,
                  QString(),
                  {QStringLiteral("FechaEntrega,ftDateTime,0"),
                   QStringLiteral("Cantidad,ftFloat,0"), QStringLiteral("NumeroPedido,ftString,15"),
                   QStringLiteral("CodigoProveedor,ftInteger,0"),
                   QStringLiteral("Nombre,ftString,40"), QStringLiteral("Destino,ftString,20")}},
            filas);
    });
}

// The list mixes two kinds of order, told apart by the "OT" mark, and both are brought to the same
// three cells before the row is built.
void TMDAlmacen::VerDetalleCantidadPendienteFabricar(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    if (CodigoArticulo.isEmpty())
        return;
    conAviso([&] {
        QString lista;
        PendienteFabricacionYLista(CodigoArticulo, lista);
        QList<Fila> filas;
        {
            const plat::WaitCursor reloj;
            for (const QString &linea : LineasDeTexto(lista)) {
                const Referencia ref = referencia(linea);
                // Parsed and written again so that it has the list's number format; no unit
                // conversion is applied here.
                const QString cantidad = textoNumero(numeroDeTexto(ref.cantidad));
                // An "OT" reference takes its FechaInicio, which is shown under the FechaEntrega
                // field; the others take the delivery date of ORDEN. Both branches return three
                // cells, so the row is built the same way.
                const Fila datos =
                    ref.trabajo
                        ? primeraFila(
                              QStringLiteral("SELECT OT.FechaInicio, OT.CodigoCliente, C.Nombre "
                                             "FROM ORDENF OT LEFT OUTER JOIN CLIENTE C ON C.Codigo "
                                             "= OT.CodigoCliente WHERE OT.NumeroOrden = ?"),
                              {ref.numero.toInt()}, 3)
                        : datosOrden(ref.numero);
                filas << Fila{datos.value(0), cantidad, ref.numero, datos.value(1), datos.value(2)};
            }
        }
        mostrar(
            Lista{QStringLiteral("Detalle de Cantidad Pendiente de Fabricar del Artículo: ") +
                      CodigoArticulo,
                  600,
                  true,
                  QString(),
                  {QStringLiteral("FechaEntrega,ftDateTime,0"),
                   QStringLiteral("Cantidad,ftFloat,0"), QStringLiteral("NumeroOrden,ftString,15"),
                   QStringLiteral("CodigoCliente,ftInteger,0"),
                   QStringLiteral("Nombre,ftString,40")}},
            filas);
    });
}

// Each reference names an order and a sequence, or an "OT" number alone. Whatever branch a
// reference takes, its row must end with seven cells to match the fields declared at the end.
void TMDAlmacen::VerDetalleCantidadReservadaFabricacion(const QString &CodigoArticulo)
{
    using namespace pedidos_almacen;
    if (CodigoArticulo.isEmpty())
        return;
    conAviso([&] {
        QString ordenes;
        QString secuencias;
        // The call fills two lists, and only the one by sequence is shown, as it also identifies
        // the component.
        ListaReservadoFabricacion(CodigoArticulo, ordenes, secuencias);
        QList<Fila> filas;
        {
            const plat::WaitCursor reloj;
            for (const QString &linea : LineasDeTexto(secuencias)) {
                const Referencia ref = referencia(linea);
                const QString cantidad = textoNumero(numeroDeTexto(ref.cantidad));
                if (ref.trabajo) {
                    // For an "OT" the last two cells are the order's own article and its
                    // description, read in the same statement as the customer.
                    const Fila d = primeraFila(
                        QStringLiteral("SELECT OT.FechaInicio, OT.CodigoCliente, C.Nombre, "
                                       "OT.CodigoArticulo, A.Descripcion FROM ORDENF OT LEFT "
                                       "OUTER JOIN CLIENTE C ON C.Codigo = OT.CodigoCliente LEFT "
                                       "OUTER JOIN ARTICULO A ON A.Codigo = OT.CodigoArticulo "
                                       "WHERE OT.NumeroOrden = ?"),
                        {ref.numero.toInt()}, 5);
                    filas << Fila{d.value(0), cantidad,   ref.numero, d.value(1),
                                  d.value(2), d.value(3), d.value(4)};
                    continue;
                }
                const QString orden = ref.numero + u'/' + ref.linea;
                // datosOrden returns blanks for a missing order and for one with empty data alike,
                // so existence is asked first. For a missing order the component is then not
                // looked up.
                const plat::sql::Result existe = m_sesion.Conexion().execute(
                    QStringLiteral("SELECT Numero FROM ORDEN WHERE Numero = ?"),
                    {ref.numero.toInt()});
                if (existe.rowCount() == 0) {
                    // Three cells plus four empty ones keep the seven-column layout.
                    filas << (Fila{QString(), cantidad, orden} + Fila(4, QString()));
                    continue;
                }
                const Fila o = datosOrden(ref.numero);
                // The article shown is the component of that sequence in OORDEN, not the article
                // the order produces.
                const Fila componente = primeraFila(
                    QStringLiteral("SELECT O.CodigoComponente, A.Descripcion FROM OORDEN O LEFT "
                                   "OUTER JOIN ARTICULO A ON A.Codigo = O.CodigoComponente "
                                   "WHERE O.NumeroOrden = ? AND O.NumeroSecuencia = ?"),
                    {ref.numero.toInt(), ref.linea.toInt()}, 2);
                filas << (Fila{o.value(0), cantidad, orden, o.value(1), o.value(2)} + componente);
            }
        }
        mostrar(
            Lista{QStringLiteral("Detalle de Cantidad Reservada en Fabricación del Artículo: ") +
                      CodigoArticulo,
                  600,
                  true,
                  QString(),
                  {QStringLiteral("FechaEntrega,ftDateTime,0"),
                   QStringLiteral("Cantidad,ftFloat,0"), QStringLiteral("NumeroOrden,ftString,15"),
                   QStringLiteral("CodigoCliente,ftInteger,0"),
                   QStringLiteral("Nombre,ftString,40"),
                   QStringLiteral("CodigoArticulo,ftString,30"),
                   QStringLiteral("Descripcion,ftString,40")}},
            filas);
    });
}

void TMDAlmacen::VerDetalleMovimientosDocumento(const QString &NumeroDocumento,
                                                const QString &TiposMovimiento)
{
    using namespace pedidos_almacen;
    // The trimmed text is used for the match, the message and the title, so surrounding spaces do
    // not matter.
    const QString texto = NumeroDocumento.trimmed();
    if (texto.isEmpty())
        return;
    // The document and its line are numbers: anything else is said, never put into a statement.
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,9})(?:/([0-9]{1,9}))?$"));
    // "120/3" captures 120 and 3, while "120" leaves the second capture empty; "120/" does not
    // match. At most nine digits are accepted, so the largest value, 999999999, fits an int and
    // toInt cannot overflow.
    const QRegularExpressionMatch partes = forma.match(texto);
    if (!partes.hasMatch()) {
        MensajeAviso(QStringLiteral("El documento \"%1\" no es válido: se espera su número, o su "
                                    "número y su línea separados por \"/\" (por ejemplo 120/3).")
                         .arg(texto));
        return;
    }
    // The inner join leaves out movements whose article is not in ARTICULO.
    QString sql = QStringLiteral("SELECT M.CodigoArticulo, A.Descripcion, M.Fecha, "
                                 "M.TipoMovimiento, M.CodigoCuenta, M.CodigoAlmacen, M.Cantidad, "
                                 "M.Version, M.NumeroLote FROM MOVIMTO M JOIN ARTICULO A ON "
                                 "M.CodigoArticulo = A.Codigo WHERE M.NumeroDocumento = ?");
    // Values are bound by position, so they must be added in the order of the question marks:
    // document, then line, then types.
    QVariantList valores{partes.captured(1).toInt()};
    if (!partes.captured(2).isEmpty()) {
        sql += QStringLiteral(" AND M.LineaDocumento = ?");
        valores << partes.captured(2).toInt();
    }
    QStringList marcas;
    // "EC, SV" adds two marks and two values, giving IN (?, ?). Blank parts, as after a trailing
    // comma, are skipped.
    for (const QString &tipo : TiposMovimiento.split(u',')) {
        if (tipo.trimmed().isEmpty())
            continue;
        marcas << QStringLiteral("?");
        valores << tipo.trimmed();
    }
    // With no type given the condition is left out and every type is listed; an empty IN () would
    // not be valid SQL.
    if (!marcas.isEmpty())
        sql +=
            QStringLiteral(" AND M.TipoMovimiento IN (") + marcas.join(QStringLiteral(", ")) + u')';
    // Movements of one day are put in order by time, and those of the same time by number.
    sql += QStringLiteral(" ORDER BY M.Fecha, M.Hora, M.Numero");
    QList<Fila> filas;
    // Has its own handler because its message differs from that of conAviso; the return keeps the
    // window from opening with an incomplete list.
    try {
        const plat::WaitCursor reloj;
        const plat::sql::Result r = m_sesion.Conexion().execute(sql, valores);
        for (int f = 0; f < r.rowCount(); ++f)
            filas << filaDe(r, f);
    } catch (const plat::Error &error) {
        MensajeAviso(QStringLiteral("¡Error al intentar ver detalle de movimientos!") + CRLF +
                     error.message());
        return;
    }
    // The nine fields follow the nine selected columns one by one. A document without movements
    // still opens the window, with no rows.
    mostrar(Lista{QStringLiteral("Detalle de Movimientos del Documento: ") + texto,
                  600,
                  true,
                  QString(),
                  {QStringLiteral("CodigoArticulo,ftString,30"),
                   QStringLiteral("Descripcion,ftString,40"), QStringLiteral("Fecha,ftDateTime,0"),
                   QStringLiteral("TipoMovimiento,ftString,5"),
                   QStringLiteral("CodigoCuenta,ftInteger,0"),
                   QStringLiteral("CodigoAlmacen,ftString,8"), QStringLiteral("Cantidad,ftFloat,0"),
                   QStringLiteral("Version,ftString,6"), QStringLiteral("NumeroLote,ftString,20")}},
            filas);
}

namespace pedidos_almacen {
namespace {

// A partner's open documents: the statement's columns (each with the name the ordering dialog
// offers), its tables and condition on the partner, the ordering dialog's title and the alias
// whose columns the dates are ordered by (else the lines' alias), and values added to each row.
struct Documentos
{
    // Parallel to nombres: columnas holds the SQL expressions with alias, nombres the bare names
    // that are offered and, once chosen, placed after an alias in ORDER BY.
    QStringList columnas;
    QStringList nombres;
    QString tablas;
    // Must hold exactly one question mark, because the partner's code is the only value bound.
    QString condicion;
    QString tituloOrden;
    QString aliasLineas;
    QString aliasFechas;
    // Optional; called for each row after reading, to insert cells that no column supplies. The
    // fields in lista must count those cells too.
    std::function<void(TMDAlmacen &, Fila &)> anadir;
    // Its title is a prefix ending in ": ", to which the partner's code is added.
    Lista lista;
};

// Shared path of the partner details: ask for the order, build and run the statement, complete
// each row, show the list. The public methods differ only in the Documentos they prepare.
void detalleDocumentos(TMDAlmacen &Almacen, int Codigo, const Documentos &d)
{
    // Code 0 means no partner, so nothing is asked or shown.
    if (Codigo == 0)
        return;
    conAviso([&] {
        QString orden;
        // Without a selection dialog installed, the statement runs with no ORDER BY.
        const auto &seleccion = HerramientasManejadores().SeleccionOpciones;
        if (seleccion) {
            // Offers one name per line and keeps the first line of the answer. An empty answer is
            // not among the names, so the list is still shown, just unordered.
            const QString elegido = seleccion(QStringLiteral("Titulo=") + d.tituloOrden + CRLF +
                                                  QStringLiteral("Formato=0,0,300,0") + CRLF +
                                                  QStringLiteral("Opciones=Ordenada"),
                                              d.nombres.join(CRLF))
                                        .section(CRLF, 0, 0)
                                        .trimmed();
            // Only a name the dialog offered orders the statement.
            if (d.nombres.contains(elegido)) {
                // Where the date lives in the header, it must be ordered by the header's alias:
                // choosing "Fecha" for delivery notes gives ORDER BY A.Fecha, while "Cantidad"
                // gives ORDER BY L.Cantidad.
                const bool fecha =
                    !d.aliasFechas.isEmpty() && elegido.contains(QLatin1String("Fecha"));
                // A column name cannot be bound as a value, so it is joined into the text; the
                // check against nombres limits it to the fixed names.
                orden = QStringLiteral(" ORDER BY ") + (fecha ? d.aliasFechas : d.aliasLineas) +
                        u'.' + elegido;
            }
        }
        QList<Fila> filas;
        {
            const plat::WaitCursor reloj;
            const plat::sql::Result r = Sesion().Conexion().execute(
                QStringLiteral("SELECT ") + d.columnas.join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM ") + d.tablas + QStringLiteral(" WHERE ") + d.condicion +
                    orden,
                {Codigo});
            for (int f = 0; f < r.rowCount(); ++f) {
                Fila fila = filaDe(r, f);
                // Runs after the whole row is read, so it can use the document and line numbers in
                // the first two cells.
                if (d.anadir)
                    d.anadir(Almacen, fila);
                filas << fila;
            }
        }
        // The description is const, so the title is completed on a copy.
        Lista lista = d.lista;
        lista.titulo += QString::number(Codigo);
        mostrar(lista, filas);
    });
}

// Turns a cell back into a number, for the document and line at positions 0 and 1. A missing or
// non-numeric cell gives 0.
int entero(const Fila &f, int i)
{
    return f.value(i).toInt();
}

// Ten fields for nine selected columns: CantidadPendiente, at position 6, is the cell that anadir
// inserts.
const QStringList kCamposOfertas{
    QStringLiteral("NumeroOferta,ftInteger,0"),    QStringLiteral("Linea,ftSmallint,0"),
    QStringLiteral("FechaOferta,ftDateTime,0"),    QStringLiteral("CodigoArticulo,ftString,30"),
    QStringLiteral("Descripcion,ftString,40"),     QStringLiteral("Cantidad,ftFloat,0"),
    QStringLiteral("CantidadPendiente,ftFloat,0"), QStringLiteral("FechaEntrega,ftDateTime,0"),
    QStringLiteral("Importe,ftFloat,0"),           QStringLiteral("Estado,ftString,10")};

// Used for customers and suppliers alike: the first cell holds NumeroAlbaran in one case and
// NumeroRegistro in the other, under the same field name.
const QStringList kCamposEntregas{
    QStringLiteral("NumeroRegistro,ftInteger,0"), QStringLiteral("Linea,ftSmallint,0"),
    QStringLiteral("Fecha,ftDateTime,0"),         QStringLiteral("CodigoArticulo,ftString,30"),
    QStringLiteral("Descripcion,ftString,40"),    QStringLiteral("Cantidad,ftFloat,0"),
    QStringLiteral("Importe,ftFloat,0")};

// Importe receives the TotalFactura column already multiplied by the exchange rate.
const QStringList kCamposFacturas{QStringLiteral("NumeroFactura,ftInteger,0"),
                                  QStringLiteral("Fecha,ftDateTime,0"),
                                  QStringLiteral("Importe,ftFloat,0")};

// The nine columns of offer and order lines, the first one being the document number.
Documentos lineasDocumento(const char *Numero, const char *Fecha, const char *Cabecera)
{
    // Sets only names, columns and the line alias. The caller still has to supply tables,
    // condition, dialog title, inserted cells and list.
    Documentos d;
    d.nombres = QStringList{QLatin1String(Numero),          QStringLiteral("Linea"),
                            QLatin1String(Fecha),           QStringLiteral("CodigoArticulo"),
                            QStringLiteral("Descripcion"),  QStringLiteral("Cantidad"),
                            QStringLiteral("FechaEntrega"), QStringLiteral("Importe"),
                            QStringLiteral("Estado")};
    // Each name becomes a column of the lines, as L.Cantidad, except the amount, which is
    // multiplied by the header's rate: with "O" it is (L.Importe*O.Cambio) AS Importe.
    for (const QString &n : std::as_const(d.nombres)) {
        d.columnas << (n == QLatin1String("Importe")
                           ? QStringLiteral("(L.Importe*%1.Cambio) AS Importe")
                                 .arg(QLatin1String(Cabecera))
                           : QStringLiteral("L.") + n);
    }
    // aliasFechas stays empty, so a chosen date is ordered by the line's column, the same one that
    // is selected.
    d.aliasLineas = QStringLiteral("L");
    return d;
}

// The lines of delivery notes (or receipts) not invoiced yet: Cabecera joined with its lines by
// Numero, the header's alias A (or E) giving the date and the rate, of the partner CampoCuenta.
Documentos entregasSinFacturar(const char *Cabecera, const char *Lineas, const char *Numero,
                               const char *Alias, const char *CampoCuenta, const QString &Titulo)
{
    const QString numero = QLatin1String(Numero), alias = QLatin1String(Alias);
    Documentos d;
    // These names and the columns below must keep the same order and number, as must
    // kCamposEntregas.
    d.nombres = QStringList{numero,
                            QStringLiteral("Linea"),
                            QStringLiteral("Fecha"),
                            QStringLiteral("CodigoArticulo"),
                            QStringLiteral("Descripcion"),
                            QStringLiteral("Cantidad"),
                            QStringLiteral("Importe")};
    d.columnas = QStringList{QStringLiteral("L.") + numero,
                             QStringLiteral("L.Linea"),
                             alias + QStringLiteral(".Fecha"),
                             QStringLiteral("L.CodigoArticulo"),
                             QStringLiteral("L.Descripcion"),
                             QStringLiteral("L.Cantidad"),
                             QStringLiteral("(L.Importe * %1.Cambio) AS Importe").arg(alias)};
    // For delivery notes this gives "ALBARAN A JOIN LALBARAN L ON A.NumeroAlbaran =
    // L.NumeroAlbaran".
    d.tablas = QStringLiteral("%1 %2 JOIN %3 L ON %2.%4 = L.%4")
                   .arg(QLatin1String(Cabecera), alias, QLatin1String(Lineas), numero);
    // Both NULL and 0 mean not invoiced. The parentheses are essential: AND binds tighter than OR,
    // so without them the lines with NULL would be returned for every partner.
    d.condicion = QStringLiteral("(L.NumeroFactura IS NULL OR L.NumeroFactura = 0) AND %1.%2 = ?")
                      .arg(alias, QLatin1String(CampoCuenta));
    d.tituloOrden = QStringLiteral("Seleccion de Ordenación");
    d.aliasLineas = QStringLiteral("L");
    // The date is a header column here, so ordering by it needs the header's alias.
    d.aliasFechas = alias;
    d.lista = Lista{Titulo, 600, true, QStringLiteral("Importe"), kCamposEntregas};
    return d;
}

// The invoices of a partner: table Tabla, of the partner CampoCuenta.
Documentos facturas(const char *Tabla, const char *CampoCuenta, const QString &Titulo, int Ancho)
{
    Documentos d;
    d.nombres = QStringList{QStringLiteral("NumeroFactura"), QStringLiteral("Fecha"),
                            QStringLiteral("TotalFactura")};
    // The total is converted with the invoice's own rate but keeps its name.
    d.columnas = QStringList{QStringLiteral("F.NumeroFactura"), QStringLiteral("F.Fecha"),
                             QStringLiteral("(F.TotalFactura*F.Cambio) AS TotalFactura")};
    d.tablas = QLatin1String(Tabla) + QStringLiteral(" F");
    d.condicion = QStringLiteral("F.%1 = ?").arg(QLatin1String(CampoCuenta));
    d.tituloOrden = QStringLiteral("Seleccion de Ordenación");
    // There is a single table, so F serves for every column, dates included, and aliasFechas is
    // not needed.
    d.aliasLineas = QStringLiteral("F");
    // The false leaves out the option that blocks resizing of the grid.
    d.lista = Lista{Titulo, Ancho, false, QStringLiteral("Importe"), kCamposFacturas};
    return d;
}

} // namespace
} // namespace pedidos_almacen

void TMDAlmacen::VerDetalleOfertasPendientesCliente(int CodigoCliente)
{
    using namespace pedidos_almacen;
    Documentos d = lineasDocumento("NumeroOferta", "FechaOferta", "O");
    d.tablas = QStringLiteral("OFERTA O JOIN LOFERTA L ON O.NumeroOferta = L.NumeroOferta");
    // Both the state and the customer are tested on the offer's lines, so an offer appears with
    // just its matching lines.
    d.condicion = QStringLiteral("L.Estado IN ('Solicitada', 'Ofertada') AND L.CodigoCliente = ?");
    d.tituloOrden = QStringLiteral("Selección de la Ordenación");
    // Inserts the pending quantity between Cantidad and FechaEntrega, as kCamposOfertas expects.
    // It calls the module once for each row, so long lists cost more queries.
    d.anadir = [](TMDAlmacen &a, Fila &f) {
        f.insert(6, textoNumero(a.CantidadPteAceptarOferta(entero(f, 0), entero(f, 1))));
    };
    d.lista = Lista{QStringLiteral("Detalle de Ofertas Pendientes de Aceptar del Cliente: "), 600,
                    true, QStringLiteral("Importe"), kCamposOfertas};
    detalleDocumentos(*this, CodigoCliente, d);
}

void TMDAlmacen::VerDetallePedidosPendientesCliente(int CodigoCliente)
{
    using namespace pedidos_almacen;
    Documentos d = lineasDocumento("NumeroRegistro", "Fecha", "P");
    d.tablas = QStringLiteral("PEDIDO P JOIN LPEDIDO L ON P.NumeroRegistro = L.NumeroRegistro");
    d.condicion = QStringLiteral("L.Estado IN ('Previsto', 'Pendiente') AND L.CodigoCliente = ?");
    d.tituloOrden = QStringLiteral("Seleccion de Ordenación");
    // The order of the two insertions matters. After the first one Importe is at position 8, so 9
    // places the pending amount between it and Estado. The other way round, the pending amount
    // would end up after Estado.
    d.anadir = [](TMDAlmacen &a, Fila &f) {
        f.insert(6, textoNumero(a.CantidadPteEnviarPedido(entero(f, 0), entero(f, 1))));
        f.insert(9, textoNumero(a.ImportePteEnviarPedido(entero(f, 0), entero(f, 1), QString())));
    };
    // Totals the pending amount rather than the full one, and declares eleven fields: nine read
    // and two inserted.
    d.lista =
        Lista{QStringLiteral("Detalle de Pedidos Pendientes de Enviar del Cliente: "),
              600,
              true,
              QStringLiteral("ImportePendiente"),
              {QStringLiteral("NumeroRegistro,ftInteger,0"), QStringLiteral("Linea,ftSmallint,0"),
               QStringLiteral("Fecha,ftDateTime,0"), QStringLiteral("CodigoArticulo,ftString,30"),
               QStringLiteral("Descripcion,ftString,40"), QStringLiteral("Cantidad,ftFloat,0"),
               QStringLiteral("CantidadPendiente,ftFloat,0"),
               QStringLiteral("FechaEntrega,ftDateTime,0"), QStringLiteral("Importe,ftFloat,0"),
               QStringLiteral("ImportePendiente,ftFloat,0"), QStringLiteral("Estado,ftString,10")}};
    detalleDocumentos(*this, CodigoCliente, d);
}

void TMDAlmacen::VerDetalleAlbaranesPendientesCliente(int CodigoCliente)
{
    using namespace pedidos_almacen;
    // Header and lines are joined by NumeroAlbaran; alias A gives the date, the exchange rate and
    // the customer.
    detalleDocumentos(
        *this, CodigoCliente,
        entregasSinFacturar("ALBARAN", "LALBARAN", "NumeroAlbaran", "A", "CodigoCliente",
                            QStringLiteral("Detalle de Albaranes Pendientes de Facturar del "
                                           "Cliente: ")));
}

void TMDAlmacen::VerDetalleFacturasCliente(int CodigoCliente)
{
    using namespace pedidos_almacen;
    // No state is tested: all the customer's invoices are listed.
    detalleDocumentos(*this, CodigoCliente,
                      facturas("FACTURA", "CodigoCliente",
                               QStringLiteral("Detalle de Facturas Realizadas del Cliente: "),
                               450));
}

void TMDAlmacen::VerDetalleOfertasPendientesProveedor(int CodigoProveedor)
{
    using namespace pedidos_almacen;
    Documentos d = lineasDocumento("NumeroOferta", "FechaOferta", "O");
    d.tablas = QStringLiteral("OFERTAP O JOIN LOFERTAP L ON O.NumeroOferta = L.NumeroOferta");
    // A supplier's offer line has a single open state here, against two for customers.
    d.condicion = QStringLiteral("L.Estado = 'Pendiente' AND L.CodigoProveedor = ?");
    d.tituloOrden = QStringLiteral("Selección de la Ordenación");
    d.anadir = [](TMDAlmacen &a, Fila &f) {
        f.insert(6, textoNumero(a.CantidadPteAceptarOfertaProveedor(entero(f, 0), entero(f, 1))));
    };
    d.lista = Lista{QStringLiteral("Detalle de Ofertas Pendientes de Aceptar del Proveedor: "), 600,
                    true, QStringLiteral("Importe"), kCamposOfertas};
    detalleDocumentos(*this, CodigoProveedor, d);
}

void TMDAlmacen::VerDetallePedidosPendientesProveedor(int CodigoProveedor)
{
    using namespace pedidos_almacen;
    Documentos d = lineasDocumento("NumeroPedido", "Fecha", "P");
    d.tablas = QStringLiteral("PEDIDOC P JOIN LPEDIDOC L ON P.NumeroPedido = L.NumeroPedido");
    d.condicion = QStringLiteral("L.Estado IN ('Previsto', 'Pendiente') AND L.CodigoProveedor = ?");
    d.tituloOrden = QStringLiteral("Seleccion de Ordenación");
    // Only the pending quantity is inserted, so the total stays on the full Importe of the lines.
    d.anadir = [](TMDAlmacen &a, Fila &f) {
        f.insert(6, textoNumero(a.CantidadPteRecibirPedido(entero(f, 0), entero(f, 1))));
    };
    // Order lines have the same layout as offer lines, so the offer fields are copied and only the
    // number and date fields, at positions 0 and 2, are renamed.
    QStringList campos = kCamposOfertas;
    campos[0] = QStringLiteral("NumeroRegistro,ftInteger,0");
    campos[2] = QStringLiteral("Fecha,ftDateTime,0");
    d.lista = Lista{QStringLiteral("Detalle de Pedidos Pendientes de Enviar del Proveedor: "), 600,
                    true, QStringLiteral("Importe"), campos};
    detalleDocumentos(*this, CodigoProveedor, d);
}

void TMDAlmacen::VerDetalleRecepcionesPendientesProveedor(int CodigoProveedor)
{
    using namespace pedidos_almacen;
    // Here the header is ENTRADA with alias E, joined to its lines by NumeroRegistro.
    detalleDocumentos(
        *this, CodigoProveedor,
        entregasSinFacturar("ENTRADA", "LENTRADA", "NumeroRegistro", "E", "CodigoProveedor",
                            QStringLiteral("Detalle de Recepciones Pendientes de Facturar del "
                                           "Proveedor: ")));
}

void TMDAlmacen::VerDetalleFacturasProveedor(int CodigoProveedor)
{
    using namespace pedidos_almacen;
    detalleDocumentos(*this, CodigoProveedor,
                      facturas("FACTURAC", "CodigoProveedor",
                               QStringLiteral("Detalle de Facturas Realizadas del Proveedor: "),
                               600));
}

double TMDAlmacen::CantidadPreEnviarYLista(const QString &CodigoArticulo,
                                           const FiltroLineasPedido &Filtro, QString &Lista)
{
    // The state is fixed to 'Previsto'; the helper returns the quantity and writes the matching
    // order lines into Lista.
    return pedidos_almacen::pendienteEnviarEnEstado(QStringLiteral("Previsto"), CodigoArticulo,
                                                    Filtro, Lista);
}

// Tells which table holds an order number. ORDEN is asked first, so a number present in both
// answers "Produccion".
QString TMDAlmacen::OrigenOF(int NumeroOrden)
{
    using namespace pedidos_almacen;
    if (m_sesion.Conexion()
            .execute(QStringLiteral("SELECT Numero FROM ORDEN WHERE Numero = ?"), {NumeroOrden})
            .rowCount() > 0)
        return QStringLiteral("Produccion");
    if (m_sesion.Conexion()
            .execute(QStringLiteral("SELECT NumeroOrden FROM ORDENF WHERE NumeroOrden = ?"),
                     {NumeroOrden})
            .rowCount() > 0)
        return QStringLiteral("Fabricacion");
    // An empty text means the number is in neither table, so callers have to allow for it.
    return QString();
}
