// The manufacturing data module: progress, real dates and situation of component and external
// units, the last report of an operator, and what an order cost, delivered and made.
#include "modulo_fabricacion.h"
#include "modulo_fabricacion_consultas.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "data/table.h"

#include "base/regional.h"
#include "dataset/field.h"

#include <algorithm>

namespace modulo_fabricacion_unidades {

// What a purchase-order line names as its destination: "UC:" (component) or "UE:" (external),
// the order, "/" and the unit, as a quoted literal.
QString destino(const char *Prefijo, int NumeroOrden, const QString &Unidad)
{
    // The prefix, order and unit are joined first and quoted as one text, so a quote inside the
    // unit goes through TextoLiteralSQL as well. Prefix "UE:", order 5001 and unit A1 give the
    // literal for UE:5001/A1, ready to be appended after "Destino = ".
    return TextoLiteralSQL(QString::fromLatin1(Prefijo) + QString::number(NumeroOrden) + u'/' +
                           Unidad);
}

// The progress code of a component or external unit from the four values of its statement:
// planned quantity, open line, closed line, quantity done.
QString gradoAvance(const QString &Fila)
{
    // The positions are fixed by the select lists of GradoAvanceUnidadCOM and
    // GradoAvanceUnidadEXT: planned first, the two columns of lineasPedido next, quantity done
    // last. A column added before any of them shifts every reading here.
    const double prevista = TextoANumero(GetElementoLista(0, Fila));
    // lineasPedido turns a missing line into 0, so any other text means that at least one such
    // line exists.
    const bool abierta = GetElementoLista(1, Fila) != QLatin1String("0");
    const bool cerrada = GetElementoLista(2, Fila) != QLatin1String("0");
    const double hecha = TextoANumero(GetElementoLista(3, Fila));
    // With one line still open and another closed the unit is under way, whatever the quantities
    // say.
    if (abierta && cerrada)
        return QStringLiteral("2");
    // While the only lines are open the code never reaches "3": planned 10 and done 10 still gives
    // "2", and only a done quantity of 0 gives "1".
    if (abierta)
        return hecha != 0 ? QStringLiteral("2") : QStringLiteral("1");
    // Once every purchase line found is closed the quantities decide: planned 10 gives "2" with 4
    // done and "3" with 10 or more.
    if (cerrada)
        return hecha >= prevista ? QStringLiteral("3") : QStringLiteral("2");
    // No purchase line at all, yet something may have been done, for instance material taken
    // without an order. The test for 0 comes before the comparison, otherwise a unit planned at 0
    // with nothing done would answer "3".
    if (hecha == 0)
        return QStringLiteral("0");
    return hecha >= prevista ? QStringLiteral("3") : QStringLiteral("2");
}

// The open and closed purchase lines of a destination, as the progress statements ask them.
QString lineasPedido(const QString &Destino)
{
    // MAX(NumeroPedido) serves only as a test of existence, with ISNULL giving 0 when no line
    // matches. The text starts with a comma because it continues a select list that already holds
    // the planned quantity; the open line becomes element 1 and the closed one element 2.
    return QStringLiteral("     , ISNULL((SELECT MAX(NumeroPedido) FROM LPEDIDOC               "
                          "WHERE Estado = 'Pendiente'                 AND Destino = ") +
           Destino +
           QStringLiteral("), 0)     , ISNULL((SELECT MAX(NumeroPedido) FROM LPEDIDOC"
                          "               WHERE Estado <> 'Pendiente'"
                          "                 AND Destino = ") +
           Destino + QStringLiteral("), 0)");
}

// The date of the last receipt of a destination's purchase lines.
plat::DateTime ultimaEntrada(const QString &Destino)
{
    // The inner joins drop purchase lines without a receipt, so MAX sees only goods that came in.
    // Receipts are matched on order number and line together, as the line number alone repeats
    // from one purchase order to another.
    return modulo_fabricacion::fecha(
        QStringLiteral("SELECT MAX(E.Fecha) FROM LPEDIDOC LP   JOIN LENTRADA LE     ON "
                       "LP.NumeroPedido = LE.NumeroPedido    AND LP.Linea = LE.LineaPedido   "
                       "JOIN ENTRADA E     ON LE.NumeroRegistro = E.NumeroRegistro   WHERE "
                       "LP.Destino = ") +
        Destino);
}

// The latest promised date of a destination's purchase lines.
plat::DateTime ultimaEntrega(const QString &Destino)
{
    // Lines count whatever their Estado. The final-date methods fall back on this when nothing
    // shows that the unit was received or used.
    return modulo_fabricacion::fecha(
        QStringLiteral("SELECT MAX(FechaEntrega) FROM LPEDIDOC   WHERE Destino = ") + Destino);
}

// The sums of the first two values (quantity, amount) of a statement's rows.
QVariantList sumas(const QString &Sentencia)
{
    // The statement must select the quantity first and the amount second. One without rows gives
    // {0, 0}, so callers get two numbers in either case.
    double cantidad = 0;
    double importe = 0;
    for (const QString &fila : modulo_fabricacion::filas(Sentencia)) {
        cantidad += TextoANumero(GetElementoLista(0, fila));
        importe += TextoANumero(GetElementoLista(1, fila));
    }
    return {cantidad, importe};
}

// Lower limit for the SituacionUnidad overloads called without dates. They go through the same
// range condition as the dated ones, so rows dated before 1980 stay out of those totals too.
plat::DateTime desdeSiempre()
{
    return plat::DateTime::encodeDate(1980, 1, 1);
}

// Upper limit that goes with desdeSiempre; rows dated after the year 2100 are left out.
plat::DateTime hastaSiempre()
{
    return plat::DateTime::encodeDate(2100, 12, 31);
}

// The date range condition on a date column, as the situations write it.
QString rango(const char *Campo, plat::DateTime Desde, plat::DateTime Hasta)
{
    // The column name enters the condition as given, so a statement that joins tables has to pass
    // it with its alias, as "E.Fecha" in SituacionUnidadEXT.
    return CondicionRangoSQL(QString::fromLatin1(Campo), modulo_fabricacion::fechaRango(Desde),
                             modulo_fabricacion::fechaRango(Hasta), QStringLiteral("ftDateTime"));
}

} // namespace modulo_fabricacion_unidades

void TMDFabricacion::UltimaFechaOperario(int CodigoOperario, plat::DateTime &Fecha,
                                         plat::DateTime &Hora)
{
    // Both results are cleared first, so an operator without reports leaves them empty instead of
    // keeping what the caller had in them.
    Fecha = plat::DateTime();
    Hora = plat::DateTime();
    // The time is the second sort key: of two reports that end on the same day, the one with the
    // later HoraFinal is taken. Date and time come from that same row.
    const QStringList filas = modulo_fabricacion::filas(
        QStringLiteral("SELECT TOP 1 FechaFinal, HoraFinal FROM PARTEF  WHERE CodigoOperario = ") +
        QString::number(CodigoOperario) +
        QStringLiteral(" ORDER BY FechaFinal DESC, HoraFinal DESC"));
    if (filas.isEmpty())
        return;
    const QString fecha = GetElementoLista(0, filas.first());
    const QString hora = GetElementoLista(1, filas.first());
    // Each part is converted only when it has text, so a report with a date and no time sets Fecha
    // and leaves Hora empty.
    if (!fecha.isEmpty())
        Fecha = plat::regional::strToDateTime(fecha);
    if (!hora.isEmpty())
        Hora = plat::regional::strToDateTime(hora);
}

QString TMDFabricacion::GradoAvanceUnidadCOM(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    // Without an order or a unit there is no destination to look for, so the answer is "0" and no
    // statement runs.
    if (NumeroOrden == 0 || Unidad.isEmpty())
        return QStringLiteral("0");
    const QString orden = QString::number(NumeroOrden);
    const QString unidad = TextoLiteralSQL(Unidad);
    // The planned quantity is multiplied by the article's FactorConversionCompra before it is
    // compared with the consumption: 10 units with a factor of 2.5 count as 25. A factor of 0 or
    // null leaves the 10 as it is. The outer join keeps a unit whose article is not in ARTICULO;
    // its factor is then null and the plain quantity is used.
    const QStringList filas = modulo_fabricacion::filas(
        QStringLiteral("SELECT CASE WHEN ISNULL(A.FactorConversionCompra, 0) = 0       THEN "
                       "UC.Cantidad       ELSE UC.Cantidad*A.FactorConversionCompra END "
                       "CantidadPrevista") +
        mu::lineasPedido(mu::destino("UC:", NumeroOrden, Unidad)) +
        QStringLiteral("     , ISNULL((SELECT SUM(Cantidad) FROM PARTMATF"
                       "               WHERE NumeroOrden = ") +
        orden + QStringLiteral("                 AND Unidad = ") + unidad +
        QStringLiteral("), 0) FROM UDADCOM UC LEFT OUTER JOIN ARTICULO A ON A.Codigo = "
                       "UC.CodigoArticulo WHERE UC.NumeroOrden = ") +
        orden + QStringLiteral("   AND UC.Unidad = ") + unidad);
    // An order and unit that are not in UDADCOM give no row, which reads as not started.
    return filas.isEmpty() ? QStringLiteral("0") : mu::gradoAvance(filas.first());
}

// Works as GradoAvanceUnidadCOM does, but the quantity done is what the receipts in LENTRADA
// brought for the destination, and the planned quantity is taken without conversion.
QString TMDFabricacion::GradoAvanceUnidadEXT(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    if (NumeroOrden == 0 || Unidad.isEmpty())
        return QStringLiteral("0");
    const QString destino = mu::destino("UE:", NumeroOrden, Unidad);
    const QStringList filas = modulo_fabricacion::filas(
        QStringLiteral("SELECT Cantidad") + mu::lineasPedido(destino) +
        QStringLiteral("     , ISNULL((SELECT SUM(Cantidad) FROM LENTRADA"
                       "               WHERE Destino = ") +
        destino + QStringLiteral("), 0) FROM UDADEXT WHERE NumeroOrden = ") +
        QString::number(NumeroOrden) + QStringLiteral("   AND Unidad = ") +
        TextoLiteralSQL(Unidad));
    return filas.isEmpty() ? QStringLiteral("0") : mu::gradoAvance(filas.first());
}

plat::DateTime TMDFabricacion::FechaInicioRealUnidadCOM(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    // Open and closed purchase lines count alike. A unit ordered on 3 March and first consumed on
    // 10 March starts on 3 March.
    const plat::DateTime pedido = modulo_fabricacion::fecha(
        QStringLiteral("SELECT MIN(Fecha) FROM LPEDIDOC   WHERE Destino = ") +
        mu::destino("UC:", NumeroOrden, Unidad));
    const plat::DateTime consumo = modulo_fabricacion::fecha(
        QStringLiteral("SELECT MIN(Fecha) FROM PARTMATF   WHERE NumeroOrden = ") +
        QString::number(NumeroOrden) + QStringLiteral("    AND Unidad = ") +
        TextoLiteralSQL(Unidad));
    // A side without a date counts as 0, the smallest date: the start is then unknown.
    return std::min(pedido, consumo);
}

plat::DateTime TMDFabricacion::FechaInicioRealUnidadEXT(int NumeroOrden, const QString &Unidad)
{
    // An external unit has no material reports to compare with, so its first purchase line alone
    // sets the start.
    return modulo_fabricacion::fecha(
        QStringLiteral("SELECT MIN(Fecha) FROM LPEDIDOC   WHERE Destino = ") +
        modulo_fabricacion_unidades::destino("UE:", NumeroOrden, Unidad));
}

plat::DateTime TMDFabricacion::FechaInicioRealUnidadINT(int NumeroOrden, const QString &Unidad)
{
    // Internal units are followed through work reports, which hold order and unit in separate
    // columns; no "UC:" or "UE:" destination is involved.
    return modulo_fabricacion::fecha(
        QStringLiteral("SELECT MIN(Fecha) FROM PARTEF   WHERE NumeroOrden = ") +
        QString::number(NumeroOrden) + QStringLiteral("    AND Unidad = ") +
        TextoLiteralSQL(Unidad));
}

plat::DateTime TMDFabricacion::FechaFinalRealUnidadCOM(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    const QString destino = mu::destino("UC:", NumeroOrden, Unidad);
    const plat::DateTime consumo = modulo_fabricacion::fecha(
        QStringLiteral("SELECT MAX(Fecha) FROM PARTMATF   WHERE NumeroOrden = ") +
        QString::number(NumeroOrden) + QStringLiteral("    AND Unidad = ") +
        TextoLiteralSQL(Unidad));
    // A side without a date counts as 0 and loses against any real date, so here one known side is
    // enough, unlike in FechaInicioRealUnidadCOM.
    const plat::DateTime fin = std::max(mu::ultimaEntrada(destino), consumo);
    // With neither receipt nor consumption the promised delivery date is returned, so the result
    // may be a date that is still to come.
    return fin.value() != 0 ? fin : mu::ultimaEntrega(destino);
}

plat::DateTime TMDFabricacion::FechaFinalRealUnidadEXT(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    const QString destino = mu::destino("UE:", NumeroOrden, Unidad);
    const plat::DateTime entrada = mu::ultimaEntrada(destino);
    // The same fallback as for components: the last receipt when there is one, else the latest
    // promised date.
    return entrada.value() != 0 ? entrada : mu::ultimaEntrega(destino);
}

plat::DateTime TMDFabricacion::FechaFinalRealUnidadINT(int NumeroOrden, const QString &Unidad)
{
    // The last work report, with no fallback: there is no purchase line to take a promised date
    // from.
    return modulo_fabricacion::fecha(
        QStringLiteral("SELECT MAX(Fecha) FROM PARTEF   WHERE NumeroOrden = ") +
        QString::number(NumeroOrden) + QStringLiteral("    AND Unidad = ") +
        TextoLiteralSQL(Unidad));
}

QVariantList TMDFabricacion::SituacionUnidadCOM(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    return SituacionUnidadCOM(NumeroOrden, Unidad, mu::desdeSiempre(), mu::hastaSiempre());
}

QVariantList TMDFabricacion::SituacionUnidadCOM(int NumeroOrden, const QString &Unidad,
                                                plat::DateTime DesdeFecha,
                                                plat::DateTime HastaFecha)
{
    namespace mu = modulo_fabricacion_unidades;
    QString sentencia =
        QStringLiteral("SELECT Cantidad, Importe FROM PARTMATF   WHERE NumeroOrden = ") +
        QString::number(NumeroOrden) + QStringLiteral("    AND ") +
        mu::rango("Fecha", DesdeFecha, HastaFecha);
    // An empty unit leaves the condition out, and the sums then cover the material of the whole
    // order.
    if (!Unidad.isEmpty())
        sentencia += QStringLiteral("  AND Unidad = ") + TextoLiteralSQL(Unidad);
    return mu::sumas(sentencia);
}

QVariantList TMDFabricacion::SituacionUnidadEXT(int NumeroOrden, const QString &Unidad)
{
    namespace mu = modulo_fabricacion_unidades;
    return SituacionUnidadEXT(NumeroOrden, Unidad, mu::desdeSiempre(), mu::hastaSiempre());
}

QVariantList TMDFabricacion::SituacionUnidadEXT(int NumeroOrden, const QString &Unidad,
                                                plat::DateTime DesdeFecha,
                                                plat::DateTime HastaFecha)
{
    namespace mu = modulo_fabricacion_unidades;
    // The date range applies to the receipt header, while quantity and amount come from its lines;
    // hence the join.
    QString sentencia = QStringLiteral("SELECT L.Cantidad, L.Importe FROM LENTRADA L JOIN "
                                       "ENTRADA E   ON L.NumeroRegistro = E.NumeroRegistro   "
                                       "WHERE ") +
                        mu::rango("E.Fecha", DesdeFecha, HastaFecha);
    // For a whole order the slash before the % is what separates order numbers: "UE:50/%" finds
    // UE:50/A1 but not UE:501/A1.
    if (!Unidad.isEmpty())
        sentencia += QStringLiteral("  AND L.Destino = ") + mu::destino("UE:", NumeroOrden, Unidad);
    else
        sentencia += QStringLiteral("  AND L.Destino LIKE ") +
                     TextoLiteralSQL(QStringLiteral("UE:") + QString::number(NumeroOrden) +
                                     QStringLiteral("/%"));
    return mu::sumas(sentencia);
}

// The cost is the sum of four parts: material reports, external receipts with and without an
// exchange rate, and work reports. Bought components enter through the material reports when they
// are consumed; the receipts are read for "UE:" destinations only, so a component is not counted
// twice.
double TMDFabricacion::ValoracionRealOrden(int NumeroOrden)
{
    namespace mf = modulo_fabricacion;
    const QString orden = QString::number(NumeroOrden);
    const QString patron = TextoLiteralSQL(QStringLiteral("UE:") + orden + QStringLiteral("/%"));
    const double materiales = mf::numero(
        QStringLiteral("SELECT SUM(Importe) FROM PARTMATF    WHERE NumeroOrden = ") + orden);
    // Receipts with an exchange rate are converted line by line: an Importe of 100 at a Cambio of
    // 1.2 adds 120.
    const double exteriorDivisa = mf::numero(
        QStringLiteral("SELECT SUM(L.Importe * E.Cambio)   FROM LENTRADA L JOIN ENTRADA E   ON "
                       "L.NumeroRegistro = E.NumeroRegistro   WHERE Destino LIKE ") +
        patron + QStringLiteral("  AND E.Cambio <> 0"));
    // A Cambio of 0 means that there is nothing to convert. These receipts need a sum of their
    // own, since multiplying by 0 would make their cost vanish.
    const double exterior =
        mf::numero(QStringLiteral("SELECT SUM(L.Importe)   FROM LENTRADA L JOIN ENTRADA E   ON "
                                  "L.NumeroRegistro = E.NumeroRegistro   WHERE Destino LIKE ") +
                   patron + QStringLiteral("  AND E.Cambio = 0"));
    // IncluirGastosEnCostes decides whether expenses and travel count. With it, a report of 100
    // with 20 of expenses and 30 kilometres at 0.5 adds 135; without it, 100. The price per
    // kilometre belongs to the order, hence the join with ORDENF.
    const double interior = mf::numero(
        IncluirGastosEnCostes()
            ? QStringLiteral("SELECT SUM(P.Importe + P.ImporteGastos + (P.Kilometros * "
                             "O.PrecioKilometro)) FROM PARTEF P   JOIN ORDENF O     ON "
                             "P.NumeroOrden = O.NumeroOrden    WHERE P.NumeroOrden = ") +
                  orden
            : QStringLiteral("SELECT SUM(Importe) FROM PARTEF    WHERE NumeroOrden = ") + orden);
    return materiales + exteriorDivisa + exterior + interior;
}

double TMDFabricacion::CantidadServidaOT(int NumeroOrden)
{
    namespace mf = modulo_fabricacion;
    // NumeroAlbaran holds a text that names delivery-note lines, not a single number. The rows are
    // joined with line breaks so that lineasAlbaran reads them as one list.
    const QString lista =
        mf::filas(QStringLiteral("SELECT NumeroAlbaran FROM ORDENF  WHERE NumeroOrden = ") +
                  QString::number(NumeroOrden))
            .join(u'\n');
    double cantidad = 0;
    // Each pair is looked up by itself, so only the delivery-note lines named in the order count.
    // An order that names none gives 0.
    for (const auto &[albaran, linea] : mf::lineasAlbaran(lista)) {
        cantidad += mf::numero(
            QStringLiteral("SELECT Cantidad FROM LALBARAN  WHERE NumeroAlbaran = ") +
            QString::number(albaran) + QStringLiteral(" AND Linea = ") + QString::number(linea));
    }
    return cantidad;
}

double TMDFabricacion::CantidadFabricadaOT(int NumeroOrden)
{
    return modulo_fabricacion::numero(
        QStringLiteral("SELECT SUM(Cantidad) FROM MOVIMTO   WHERE NumeroDocumento = ") +
        QString::number(NumeroOrden) +
        QStringLiteral("  AND (LineaDocumento = 0 OR LineaDocumento IS NULL)  AND "
                       "TipoMovimiento = ") +
        TextoLiteralSQL(QStringLiteral("EOF")));
}
