// An article's identity and history: resolving the codes a user may type, EAN-13 check digits,
// tracing movements and lots to their documents, and proposing the lots to take stock from.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/clock.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "sql/connection.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace codigos_lotes_almacen {

// Gives the trimmed value from the first row; a result without rows and a blank column both come
// back empty, so callers that test isEmpty() cannot tell the two apart.
QString texto(const plat::sql::Result &r, int Columna = 0)
{
    return r.rowCount() > 0 ? r.value(0, Columna).toString().trimmed() : QString();
}

// An integer column's value as a document number: empty for NULL and 0.
QString numero(const plat::sql::Result &r, int Columna)
{
    // The row count is tested first because value(0, ...) needs a row to read.
    if (r.rowCount() == 0 || r.value(0, Columna).isNull())
        return QString();
    const QString t = r.value(0, Columna).toString().trimmed();
    return t == QLatin1String("0") ? QString() : t;
}

// The first of the articles a code matched; several of them are said, since the code does not
// tell them apart.
QString primeraCoincidencia(const plat::sql::Result &r, const QString &Codigo)
{
    // Only a result of two or more rows brings up the message; with none or one the user sees
    // nothing here.
    if (r.rowCount() > 1) {
        QStringList articulos;
        // Ten codes at most go into the message: with 12 matches it lists the first ten and then
        // "...".
        for (int i = 0; i < r.rowCount() && i < 10; ++i)
            articulos << r.value(i, 0).toString().trimmed();
        if (r.rowCount() > 10)
            articulos << QStringLiteral("...");
        MensajeAviso(QStringLiteral("El código %1 corresponde a varios artículos (%2); se toma "
                                    "el artículo %3.")
                         .arg(Codigo, articulos.join(QLatin1String(", ")), articulos.first()));
    }
    // The first row wins, so the ORDER BY of the caller's query decides which article is taken.
    return r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
}

// The customer's or supplier's side of an article code look-up.
struct CodigosTercero
{
    // The extension name handed to TieneExtension before any other work; when that says yes, the
    // look-up returns false with an empty article.
    const char *metodo;
    // This and the next two fields are pasted into the SQL text as identifiers, so they must be
    // fixed literals and not user input; typed values travel as ? parameters.
    const char *tabla;    // CLIENTE, PROVEEDR
    const char *tablaArt; // CLIEARTI, PROVARTI
    const char *campo;    // CodigoCliente, CodigoProveedor
    const char *nombre;   // "cliente", "proveedor"
};

// Shared look-up for customers and suppliers. It asks for whatever is missing, searches the
// party's own article table and then falls back on the general article codes. Codigo and
// CualquierCodigo are copies, so what the user types here stays here and only CodigoArticulo goes
// back to the caller.
bool existeCodigoTercero(TMDAlmacen &Almacen, const CodigosTercero &t, int Codigo,
                         QString CualquierCodigo, QString &CodigoArticulo)
{
    CodigoArticulo.clear();
    if (Almacen.TieneExtension(QLatin1String(t.metodo)))
        return false;
    // Code 0 means the party is not known yet, so the user is asked; a blank answer ends the
    // look-up with false.
    if (Codigo == 0) {
        QString valor;
        MensajePedirValor(QStringLiteral("Código de %1").arg(QLatin1String(t.nombre)), valor);
        valor = valor.trimmed();
        if (valor.isEmpty())
            return false;
        bool ok = false;
        Codigo = valor.toInt(&ok);
        // Text that is not a number, or is 0, is refused without a query; 0 has to be refused
        // because it already stands for "not given".
        const bool existe =
            ok && Codigo != 0 &&
            Sesion().Conexion()
                    .execute(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Codigo = ?")
                                 .arg(QLatin1String(t.tabla)),
                             {Codigo})
                    .value(0, 0)
                    .toInt() > 0;
        if (!existe) {
            MensajeAviso(QStringLiteral("No existe el %1 %2").arg(QLatin1String(t.nombre), valor));
            return false;
        }
        // A code supplied by the caller is kept and searched under the party just typed; the
        // article is asked for only when none was supplied.
        if (CualquierCodigo.isEmpty()) {
            // The article among the customer's (supplier's) own: none chosen is no article.
            QString articulo;
            MensajePedirValor(
                QStringLiteral("Artículo del %1 %2").arg(QLatin1String(t.nombre)).arg(Codigo),
                articulo);
            articulo = articulo.trimmed();
            // True with an empty CodigoArticulo: the party was valid but no article was picked.
            // Callers must therefore test the article too, not just the return value.
            if (articulo.isEmpty())
                return true;
            CualquierCodigo = articulo;
        }
    }
    // Reached with an empty code only when the caller gave the party but no article; nothing is
    // asked in that case.
    if (CualquierCodigo.isEmpty())
        return false;
    {
        plat::WaitCursor cursor;
        // The typed text may be our article code or the party's alternative one. The ordering
        // makes the lowest article code the one taken when several rows match.
        const plat::sql::Result r = Sesion().Conexion().execute(
            QStringLiteral("SELECT CodigoArticulo FROM %1 WHERE %2 = ? AND (CodigoArticulo = ? "
                           "OR CodigoAlternativo = ?) ORDER BY CodigoArticulo")
                .arg(QLatin1String(t.tablaArt), QLatin1String(t.campo)),
            {Codigo, CualquierCodigo, CualquierCodigo});
        CodigoArticulo = primeraCoincidencia(r, CualquierCodigo);
    }
    if (!CodigoArticulo.isEmpty())
        return true;
    // No row for this party: the code is tried as a general one, so an article that was never
    // linked to the customer or supplier can still be found.
    return Almacen.ExisteCodigoArticulo(CualquierCodigo, CodigoArticulo);
}

} // namespace codigos_lotes_almacen

// Resolves a code in two steps, and an exact article code beats any other match. If "100" is an
// article and also the EAN of article "200", the result is "100" and no message appears.
bool TMDAlmacen::ExisteCodigoArticulo(const QString &CualquierCodigo, QString &CodigoArticulo)
{
    // The output is cleared before the input is read, so the two arguments must be different
    // strings; passing the same variable twice would wipe the code being searched.
    CodigoArticulo.clear();
    if (CualquierCodigo.isEmpty())
        return false;
    plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {CualquierCodigo});
    CodigoArticulo = codigos_lotes_almacen::texto(r);
    if (CodigoArticulo.isEmpty()) {
        // Second step, only when no article has that very code. One text is compared with three
        // columns, so different articles can match through different ones; primeraCoincidencia
        // then warns and takes the lowest code.
        r = m_sesion.Conexion().execute(
            QStringLiteral("SELECT Codigo FROM ARTICULO WHERE CodigoAlternativo = ? OR "
                           "CodigoEAN = ? OR NumeroPlano = ? ORDER BY Codigo"),
            {CualquierCodigo, CualquierCodigo, CualquierCodigo});
        CodigoArticulo = codigos_lotes_almacen::primeraCoincidencia(r, CualquierCodigo);
    }
    return !CodigoArticulo.isEmpty();
}

// Binds the shared look-up to the customer tables. CodigoCliente 0 makes it ask the user for the
// customer, and true can come with an empty CodigoArticulo.
bool TMDAlmacen::ExisteCodigoClienteArticulo(int CodigoCliente, const QString &CualquierCodigo,
                                             QString &CodigoArticulo)
{
    static const codigos_lotes_almacen::CodigosTercero clientes = {
        "ExisteCodigoClienteArticulo", "CLIENTE", "CLIEARTI", "CodigoCliente", "cliente"};
    return codigos_lotes_almacen::existeCodigoTercero(*this, clientes, CodigoCliente,
                                                      CualquierCodigo, CodigoArticulo);
}

// Same contract as the customer version, over PROVEEDR and PROVARTI.
bool TMDAlmacen::ExisteCodigoProveedorArticulo(int CodigoProveedor, const QString &CualquierCodigo,
                                               QString &CodigoArticulo)
{
    static const codigos_lotes_almacen::CodigosTercero proveedores = {
        "ExisteCodigoProveedorArticulo", "PROVEEDR", "PROVARTI", "CodigoProveedor", "proveedor"};
    return codigos_lotes_almacen::existeCodigoTercero(*this, proveedores, CodigoProveedor,
                                                      CualquierCodigo, CodigoArticulo);
}

// Builds a 13-digit code from the first 12 digits. A 13th character is neither read nor checked
// but replaced, so to validate a full code the caller compares CodigoNuevo with what it passed. On
// false, CodigoNuevo is left untouched.
bool TMDAlmacen::CodigoEAN(const QString &CodigoAntiguo, QString &CodigoNuevo)
{
    if (CodigoAntiguo.size() != 12 && CodigoAntiguo.size() != 13)
        return false;
    int impares = 0;
    int pares = 0;
    for (int i = 0; i < 12; ++i) {
        // Only the characters '0' to '9' pass, which the subtraction below relies on to get the
        // digit's value.
        const QChar c = CodigoAntiguo.at(i);
        if (c < u'0' || c > u'9')
            return false;
        (i % 2 == 0 ? impares : pares) += c.unicode() - u'0';
    }
    // For 123456789012 the digits in odd places add up to 26 and those in even places to 22; 26 +
    // 3 * 22 = 92, which leaves 2, so the check digit is 8. The outer % 10 turns the 10 obtained
    // from a sum ending in 0 into 0.
    const int control = (10 - (impares + 3 * pares) % 10) % 10;
    CodigoNuevo = CodigoAntiguo.left(12) + QChar(u'0' + control);
    return true;
}

// Describes in one line of text where a movement came from. The movement type decides which table
// its document and line numbers point to; an unknown movement or a type without a branch gives an
// empty string.
QString TMDAlmacen::TrazabilidadMovimiento(int NumeroMovimiento)
{
    auto &cx = m_sesion.Conexion();
    const plat::sql::Result m = cx.execute(QStringLiteral("SELECT TipoMovimiento, "
                                                          "NumeroDocumento, LineaDocumento FROM "
                                                          "MOVIMTO WHERE Numero = ?"),
                                           {NumeroMovimiento});
    if (m.rowCount() == 0)
        return QString();
    const QString tipo = m.value(0, 0).toString().trimmed();
    const int documento = m.value(0, 1).toInt();
    const int linea = m.value(0, 2).toInt();
    QString t;
    // Puts the separator only between parts, so a missing first part does not leave a leading
    // comma.
    auto anadir = [&t](const QString &Separador, const QString &Parte) {
        if (!t.isEmpty())
            t += Separador;
        t += Parte;
    };
    // Both types point to a goods-in line, by register number and line. A full result reads like
    // "Destino:X, N.Ped:120/3, N.Alb:77".
    if (tipo == QLatin1String("EC") || tipo == QLatin1String("SDC")) {
        const plat::sql::Result r = cx.execute(
            QStringLiteral("SELECT LE.Destino, LE.NumeroPedido, LE.LineaPedido, EN.NumeroAlbaran "
                           "FROM LENTRADA LE JOIN ENTRADA EN ON LE.NumeroRegistro = "
                           "EN.NumeroRegistro WHERE LE.NumeroRegistro = ? AND LE.Linea = ?"),
            {documento, linea});
        const QString destino = codigos_lotes_almacen::texto(r, 0);
        if (!destino.isEmpty())
            t = QStringLiteral("Destino:") + destino;
        // An order number of NULL or 0 becomes empty here, and the order part is then left out
        // together with its line.
        const QString pedido = codigos_lotes_almacen::numero(r, 1);
        if (!pedido.isEmpty())
            anadir(QStringLiteral(", "),
                   QStringLiteral("N.Ped:") + pedido + u'/' + codigos_lotes_almacen::texto(r, 2));
        anadir(QStringLiteral(", "), QStringLiteral("N.Alb:") + codigos_lotes_almacen::texto(r, 3));
    } else if (tipo == QLatin1String("SV") || tipo == QLatin1String("EDV")) {
        // For these types the document is a delivery note line, from which the invoice and the
        // order register are taken, each only if it is set.
        const plat::sql::Result r =
            cx.execute(QStringLiteral("SELECT LA.NumeroFactura, LA.NumeroRegistro, "
                                      "LA.LineaRegistro FROM LALBARAN LA WHERE LA.NumeroAlbaran "
                                      "= ? AND LA.Linea = ?"),
                       {documento, linea});
        const QString factura = codigos_lotes_almacen::numero(r, 0);
        if (!factura.isEmpty())
            t = QStringLiteral("Fra:") + factura;
        const QString registro = codigos_lotes_almacen::numero(r, 1);
        if (!registro.isEmpty())
            anadir(QStringLiteral(", "), QStringLiteral("Reg.Ped:") + registro + u'/' +
                                             codigos_lotes_almacen::texto(r, 2));
    } else if (tipo == QLatin1String("EOF") || tipo == QLatin1String("EDF") ||
               tipo == QLatin1String("SOF") || tipo == QLatin1String("EDE")) {
        // These types carry a production order number; the movement's line is not used. The
        // order's own NumeroPedido comes first, and ORDENF is asked only when that is blank or the
        // order does not exist.
        QString pedido = codigos_lotes_almacen::texto(cx.execute(
            QStringLiteral("SELECT O.NumeroPedido FROM ORDEN O WHERE O.Numero = ?"), {documento}));
        if (pedido.isEmpty())
            pedido = codigos_lotes_almacen::texto(
                cx.execute(QStringLiteral("SELECT F.NumeroPedido FROM ORDENF F WHERE "
                                          "F.NumeroOrden = ?"),
                           {documento}));
        if (!pedido.isEmpty())
            t = QStringLiteral("Reg.Ped:") + pedido;
    }
    return t;
}

// Lists the documents behind one lot of an article, one per line, such as "AL:500/2" or "RE:81/1",
// each ended by a line break, the last one included. Movement types without a prefix below are
// read but add nothing.
QString TMDAlmacen::TrazabilidadArticulo(const QString &CodigoArticulo, const QString &Version,
                                         const QString &NumeroLote)
{
    // The documents in the order they first moved the lot.
    QString sql = QStringLiteral("SELECT TipoMovimiento, NumeroDocumento, LineaDocumento FROM "
                                 "MOVIMTO WHERE CodigoArticulo = ? AND NumeroLote = ?");
    QVariantList valores{CodigoArticulo, NumeroLote};
    // No version means movements stored without one, be it as an empty string or as NULL; it does
    // not mean every version.
    if (Version.isEmpty()) {
        sql += QStringLiteral(" AND (Version = '' OR Version IS NULL)");
    } else {
        sql += QStringLiteral(" AND Version = ?");
        valores << Version;
    }
    // Grouping joins the several movements of one document line into a single row, placed by its
    // earliest date and, on equal dates, by its lowest movement number.
    sql += QStringLiteral(" GROUP BY TipoMovimiento, NumeroDocumento, LineaDocumento ORDER BY "
                          "MIN(Fecha), MIN(Numero)");
    const plat::sql::Result r = m_sesion.Conexion().execute(sql, valores);
    QString t;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString tipo = r.value(i, 0).toString().trimmed();
        const QString documento = r.value(i, 1).toString();
        const QString linea = r.value(i, 2).toString();
        if (tipo == QLatin1String("SV") || tipo == QLatin1String("EDV"))
            t += QStringLiteral("AL:") + documento + u'/' + linea + QStringLiteral("\r\n");
        else if (tipo == QLatin1String("EC") || tipo == QLatin1String("SDC"))
            t += QStringLiteral("RE:") + documento + u'/' + linea + QStringLiteral("\r\n");
        else if (tipo == QLatin1String("EOF"))
            t += QStringLiteral("OF:") + documento + QStringLiteral("\r\n");
    }
    return t;
}

// Shorthand that asks for the lots with an empty version.
QString TMDAlmacen::ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                                     const QString &NumerosLotePorDefecto, double Cantidad,
                                     const QString &TipoUnidad)
{
    return ListaNumerosLote(CodigoAlmacen, CodigoArticulo, NumerosLotePorDefecto, Cantidad,
                            TipoUnidad, QString());
}

// Proposes lots until Cantidad is covered, one line each as "lot;quantity;expiry;warehouse;". With
// lots A of 6 and B of 8, asking for 10 gives A 6 and B 4; asking for 20 gives A 6, B 8 and a last
// line without lot for the missing 6. Cantidad 0 lists all the stock found, and a negative one
// gives an empty text.
QString TMDAlmacen::ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                                     const QString &NumerosLotePorDefecto, double Cantidad,
                                     const QString &TipoUnidad, const QString &Version)
{
    if (TieneExtension(QStringLiteral("ListaNumerosLote")))
        return QString();
    auto &cx = m_sesion.Conexion();
    const plat::sql::Result articulo =
        cx.execute(QStringLiteral("SELECT UnidadAlternativaCompra, UnidadAlternativaVenta, "
                                  "FactorConversionCompra, FactorConversionVenta FROM ARTICULO "
                                  "WHERE Codigo = ?"),
                   {CodigoArticulo});
    // An unknown article gives an empty text, without even the line for the missing quantity.
    if (CodigoArticulo.isEmpty() || articulo.rowCount() == 0)
        return QString();
    plat::WaitCursor cursor;
    const bool venta = TipoUnidad == QLatin1String("Venta");
    // From the stock unit to the unit asked for, when the article has one.
    QString modo;
    // If the article has no alternative unit, or TipoUnidad is neither of these two, modo stays
    // empty and quantities remain in the stock unit. Cantidad must come in the same unit as the
    // result, since it is compared after conversion.
    if (TipoUnidad == QLatin1String("Compra") &&
        !codigos_lotes_almacen::texto(articulo, 0).isEmpty())
        modo = QStringLiteral("MedidaACompra");
    else if (venta && !codigos_lotes_almacen::texto(articulo, 1).isEmpty())
        modo = QStringLiteral("MedidaAVenta");

    QStringList lineas;
    QSet<QString> propuestos;
    double total = 0;
    const bool conCantidad = Cantidad != 0;
    // The part of Stock (in the stock unit) still wanted; a line when it is positive.
    auto proponer = [&](const QString &Lote, double Stock, const QString &Caducidad) {
        // Converted first, then cut to what is still missing: with 6 already proposed of 10 and a
        // lot of 8, q becomes 4 and total ends exactly at 10.
        double q = modo.isEmpty() ? Stock : ConvertirCantidad(Stock, CodigoArticulo, modo);
        if (conCantidad && total + q >= Cantidad)
            q = Cantidad - total;
        if (q <= 0)
            return;
        total += q;
        lineas << Lote + u';' + plat::regional::floatToStr(q) + u';' + Caducidad + u';' +
                      CodigoAlmacen + u';';
    };
    // Without a quantity nothing ever counts as covered, so both passes below run through all
    // their lots.
    auto cubierto = [&] { return conCantidad && total >= Cantidad; };

    // The default lots first, in the order given, each once.
    for (const QString &linea : LineasDeTexto(NumerosLotePorDefecto)) {
        const QString lote = linea.trimmed();
        if (lote.isEmpty() || cubierto())
            continue;
        const QString clave = ClaveComparacion(lote);
        if (propuestos.contains(clave))
            continue;
        // Noted before the reservation and stock tests, so a default lot rejected here is not
        // tried again below. That matters for sales, where the second pass does not look at
        // reservations and would bring a reserved default lot back.
        propuestos.insert(clave);
        if (EsLoteReservado(CodigoArticulo, lote))
            continue;
        const double stock =
            StockArticulo(CodigoArticulo, CodigoAlmacen, QString(), lote, QStringLiteral("Todas"));
        // Default lots are proposed without an expiry date, so the third field of their lines is
        // empty.
        if (stock > 0)
            proponer(lote, stock, QString());
    }

    // The others since the last inventory, earliest expiry first (no expiry before any, as the
    // database orders them), then by lot.
    if (!cubierto()) {
        const plat::DateTime inventario = FechaUltimoInventario(CodigoArticulo, plat::now());
        QString sql = QStringLiteral("SELECT NumeroLote, MAX(FechaCaducidad) FROM MOVIMTO WHERE "
                                     "CodigoArticulo = ?");
        QVariantList valores{CodigoArticulo};
        // A date value of 0 stands for no inventory, and then the movements are searched without a
        // lower date limit.
        if (inventario.value() != 0) {
            sql += QStringLiteral(" AND Fecha >= ?");
            valores << QVariant::fromValue(inventario);
        }
        // This only picks candidate lots from their movements; the quantity proposed comes from
        // StockArticulo further down.
        sql += QStringLiteral(" AND StockLote > 0");
        if (!CodigoAlmacen.isEmpty()) {
            sql += QStringLiteral(" AND CodigoAlmacen = ?");
            valores << CodigoAlmacen;
        }
        // One row per lot with its latest expiry. MAX skips NULLs, so the date is NULL only when
        // none of the lot's selected movements has one.
        sql += QStringLiteral(" GROUP BY NumeroLote");
        const plat::sql::Result r = cx.execute(sql, valores);
        struct Candidato
        {
            QString lote;
            bool conCaducidad;
            double caducidad;
        };
        std::vector<Candidato> candidatos;
        for (int i = 0; i < r.rowCount(); ++i) {
            const QVariant c = r.value(i, 1);
            candidatos.push_back({r.value(i, 0).toString().trimmed(), !c.isNull(),
                                  c.isNull() ? 0 : c.value<plat::DateTime>().value()});
        }
        // The lot breaks ties to keep the order predictable: C without expiry, and B and A with
        // the same date, come out as C, A, B.
        std::sort(candidatos.begin(), candidatos.end(), [](const Candidato &a, const Candidato &b) {
            if (a.conCaducidad != b.conCaducidad)
                return !a.conCaducidad;
            if (a.caducidad != b.caducidad)
                return a.caducidad < b.caducidad;
            return ClaveComparacion(a.lote) < ClaveComparacion(b.lote);
        });
        // With no candidate at all, the blank lot is tried, so stock held without a lot number can
        // still be proposed.
        if (candidatos.empty())
            candidatos.push_back({QString(), false, 0});
        for (const Candidato &c : candidatos) {
            if (cubierto())
                break;
            const QString clave = ClaveComparacion(c.lote);
            if (propuestos.contains(clave))
                continue;
            // The blank lot has to be asked for by the text "En Blanco"; its own empty name is
            // used only in the resulting line.
            const double stock = StockArticulo(
                CodigoArticulo, CodigoAlmacen, Version,
                c.lote.isEmpty() ? QStringLiteral("En Blanco") : c.lote, QStringLiteral("Todas"));
            if (stock <= 0)
                continue;
            // Reserved lots are passed over except when the quantity is for a sale; the blank lot
            // is not checked for reservation.
            if (!venta && !c.lote.isEmpty() && EsLoteReservado(CodigoArticulo, c.lote))
                continue;
            propuestos.insert(clave);
            // A stored date of 0 is shown as no expiry, the same as NULL.
            proponer(c.lote, stock,
                     c.conCaducidad && c.caducidad != 0
                         ? plat::regional::dateToStr(plat::DateTime(c.caducidad))
                         : QString());
        }
    }
    // The uncovered rest goes on a line with an empty lot and no closing semicolon: 20 wanted and
    // 14 found in warehouse W gives ";6;;W".
    if (conCantidad && total < Cantidad)
        lineas << u';' + plat::regional::floatToStr(Cantidad - total) + QStringLiteral(";;") +
                      CodigoAlmacen;
    return lineas.join(QLatin1String("\r\n"));
}

// One line per EOF movement of the order, by document line and then movement number. Repeated and
// blank lots are kept, so the lines match the movements one to one.
QString TMDAlmacen::ListaNumerosLoteOF(int NumeroOrden)
{
    if (NumeroOrden == 0)
        return QString();
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT NumeroLote FROM MOVIMTO WHERE NumeroDocumento = ? AND "
                       "TipoMovimiento = 'EOF' ORDER BY LineaDocumento, Numero"),
        {NumeroOrden});
    QStringList lotes;
    for (int i = 0; i < r.rowCount(); ++i)
        lotes << r.value(i, 0).toString();
    return lotes.join(QLatin1String("\r\n"));
}

// Empty both for an article without a version and for a code that does not exist.
QString TMDAlmacen::VersionActual(const QString &CodigoArticulo)
{
    return codigos_lotes_almacen::texto(m_sesion.Conexion().execute(
        QStringLiteral("SELECT Version FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo}));
}
