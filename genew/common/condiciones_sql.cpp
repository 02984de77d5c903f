// WHERE conditions: a field between two bounds, and comparisons with the empty text widened to
// NULL values.
#include "literales_sql.h"

#include "numeros_fechas.h"

#include "common/valores_servicios.h"

#include "base/regional.h"

#include <vector>

namespace condiciones_sql {

// A bound of an integer field: its digits, or "0" when it is not a non-zero integer.
QString entero(const QString &texto)
{
    return QString::number(EnteroSQL(texto).value_or(0));
}

// A bound of a date field: the number of days, written as a quoted date.
QString condicionesFecha(const QString &texto)
{
    const plat::DateTime fecha(TextoAFloat(texto));
    return TextoLiteralSQL(plat::regional::formatDateTime(Servicios().FormatoFechaSQL, fecha));
}

struct CondicionesLiteral
{
    qsizetype inicio; // position of the opening quote
    qsizetype fin;    // one past the closing quote
};

// The statement with every double-quoted text turned into a single-quoted one, and where its
// single-quoted texts lie afterwards. An unclosed text runs to the end.
QString normalizarComillas(const QString &sentencia, std::vector<CondicionesLiteral> &literales)
{
    QString salida;
    salida.reserve(sentencia.size() + 8);
    const qsizetype n = sentencia.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sentencia.at(i);
        if (c != u'\'' && c != u'"') {
            salida += c;
            ++i;
            continue;
        }
        const qsizetype inicio = salida.size();
        QString contenido;
        bool cerrado = false;
        ++i;
        while (i < n) {
            if (sentencia.at(i) == c) {
                if (i + 1 < n && sentencia.at(i + 1) == c) { // a doubled quote stands for one
                    contenido += c;
                    i += 2;
                    continue;
                }
                ++i;
                cerrado = true;
                break;
            }
            contenido += sentencia.at(i++);
        }
        contenido.replace(u'\'', QStringLiteral("''"));
        salida += u'\'' + contenido;
        if (cerrado)
            salida += u'\'';
        literales.push_back({inicio, salida.size()});
    }
    return salida;
}

bool enLiteral(const std::vector<CondicionesLiteral> &literales, qsizetype posicion)
{
    for (const CondicionesLiteral &l : literales) {
        if (posicion >= l.inicio && posicion < l.fin)
            return true;
    }
    return false;
}

bool caracterDeNombre(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// The position of the keyword WHERE outside the literals, -1 when there is none.
qsizetype posicionWhere(const QString &sentencia, const std::vector<CondicionesLiteral> &literales)
{
    const QLatin1String where("WHERE");
    for (qsizetype p = sentencia.indexOf(where, 0, Qt::CaseInsensitive); p >= 0;
         p = sentencia.indexOf(where, p + 1, Qt::CaseInsensitive)) {
        const bool inicioPalabra = p == 0 || !caracterDeNombre(sentencia.at(p - 1));
        const qsizetype despues = p + where.size();
        const bool finPalabra =
            despues >= sentencia.size() || !caracterDeNombre(sentencia.at(despues));
        if (inicioPalabra && finPalabra && !enLiteral(literales, p))
            return p;
    }
    return -1;
}

struct CondicionesComparacion
{
    qsizetype inicio; // the blank before the operator
    qsizetype fin;    // one past the empty literal
    bool igual;       // " = ''" rather than " <> ''"
};

} // namespace condiciones_sql

QString CondicionRangoSQL(const QString &Campo, const QString &Desde, const QString &Hasta,
                          const QString &TipoCampo)
{
    const bool comoEntero = TipoCampo == QLatin1String("CAST_AS_INTEGER");
    const bool entero = comoEntero || TipoCampo == QLatin1String("ftInteger") ||
                        TipoCampo == QLatin1String("ftSmallint");
    const bool real = TipoCampo == QLatin1String("ftFloat") || TipoCampo == QLatin1String("ftBCD");
    const bool fecha =
        TipoCampo == QLatin1String("ftDate") || TipoCampo == QLatin1String("ftDateTime");

    bool incluirNulos = false;
    QString desde, hasta;
    if (entero) {
        desde = condiciones_sql::entero(Desde);
        hasta = condiciones_sql::entero(Hasta);
        incluirNulos = desde == QLatin1String("0");
    } else if (real) {
        desde = NumeroLiteralSQL(TextoANumero(Desde));
        hasta = NumeroLiteralSQL(TextoANumero(Hasta));
        incluirNulos = TextoANumero(Desde) == 0.0;
    } else if (fecha) {
        desde = condiciones_sql::condicionesFecha(Desde);
        hasta = condiciones_sql::condicionesFecha(Hasta);
        incluirNulos = Desde.isEmpty();
    } else {
        desde = TextoLiteralSQL(Desde);
        hasta = TextoLiteralSQL(Hasta);
        incluirNulos = TipoCampo == QLatin1String("ftString") && Desde.isEmpty();
    }

    const QString campo = comoEntero ? QStringLiteral("CAST(%1 AS INTEGER)").arg(Campo) : Campo;
    const bool iguales = entero ? desde == hasta : Desde == Hasta;
    QString condicion;
    if (iguales) {
        condicion = u'(' + campo + QStringLiteral(" = ") + desde + u')';
    } else {
        // Two blanks between AND and CAST, as these conditions were always written.
        const QString y = comoEntero ? QStringLiteral(" AND  ") : QStringLiteral(" AND ");
        condicion = u'(' + campo + QStringLiteral(" >= ") + desde + y + campo +
                    QStringLiteral(" <= ") + hasta + u')';
    }
    if (incluirNulos)
        condicion = QStringLiteral("(%1 OR (%2 IS NULL))").arg(condicion, Campo);
    return condicion;
}

QString AjustarCondicionesVacias(const QString &SentenciaSQL)
{
    std::vector<condiciones_sql::CondicionesLiteral> literales;
    QString sentencia = condiciones_sql::normalizarComillas(SentenciaSQL, literales);
    const qsizetype where = condiciones_sql::posicionWhere(sentencia, literales);
    if (where < 0)
        return sentencia;

    // The comparisons with an empty literal after WHERE: " = ''" and " <> ''" whose operator
    // stands outside the literals and whose literal is exactly the empty text.
    std::vector<condiciones_sql::CondicionesComparacion> comparaciones;
    for (const condiciones_sql::CondicionesLiteral &l : literales) {
        if (l.fin - l.inicio != 2 || l.inicio <= where)
            continue;
        const QStringView antes = QStringView(sentencia).left(l.inicio);
        if (antes.endsWith(QLatin1String(" = ")))
            comparaciones.push_back({l.inicio - 3, l.fin, true});
        else if (antes.endsWith(QLatin1String(" <> ")))
            comparaciones.push_back({l.inicio - 4, l.fin, false});
    }

    // From the last to the first, so that the positions of the others stay right.
    for (auto c = comparaciones.rbegin(); c != comparaciones.rend(); ++c) {
        if (c->inicio <= where || condiciones_sql::enLiteral(literales, c->inicio))
            continue;
        qsizetype inicioOperando = c->inicio;
        while (inicioOperando > 0) {
            const QChar anterior = sentencia.at(inicioOperando - 1);
            if (anterior == u' ' || anterior == u'(' || anterior == u')' || anterior == u'\n' ||
                anterior == u'\r')
                break;
            --inicioOperando;
        }
        const QString operando = sentencia.mid(inicioOperando, c->inicio - inicioOperando);
        // Nothing to compare, or a literal on the left: left as written.
        if (operando.isEmpty() || operando.contains(u'\''))
            continue;
        const QString ampliada =
            c->igual ? QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(operando)
                     : QStringLiteral("(%1 <> '' AND %1 IS NOT NULL)").arg(operando);
        sentencia.replace(inicioOperando, c->fin - inicioOperando, ampliada);
    }
    return sentencia;
}
