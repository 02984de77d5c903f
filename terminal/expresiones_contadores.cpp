// The counter language: formulas read as tokens and evaluated from left to right, and the
// conditions built on them.
#include "expresiones_contadores.h"

#include "common/evaluador_formulas.h"

#include "base/errors.h"

#include <QStringList>

#include <cmath>

namespace expresiones_contadores {

// A reader of one formula: pos is the index of the next character.
class Lector
{
public:
    // Both arguments are kept by reference, so the text and the counter array must outlive the
    // reader. ValorFormulaContadores meets this by building a temporary and using it within one
    // expression.
    Lector(const QString &texto, const ArrayContadores &contadores)
        : m_texto(texto)
        , m_contadores(contadores)
    {}

    // Call it once per reader, since m_pos is not put back to the start. It reads one whole
    // expression and then insists that nothing but blanks is left.
    double formula()
    {
        // Checked before any reading because the length also bounds recursion: each leading sign
        // makes operando call itself without raising the bracket depth. Place 0 marks a fault of
        // the whole formula, while places inside the text count from 1.
        if (m_texto.size() > kLongitudMaximaFormula) {
            throw ErrorFormula(QStringLiteral("tiene %1 caracteres y el máximo admitido es %2")
                                   .arg(m_texto.size())
                                   .arg(kLongitudMaximaFormula),
                               0);
        }
        blancos();
        if (m_pos >= m_texto.size())
            throw ErrorFormula(QStringLiteral("la fórmula está vacía"), 0);
        const double valor = expresion(0);
        blancos();
        // expresion returns at the first character that is not an operator, so leftover text is a
        // fault, and its first character decides which. In "C1 C2" reading stops at index 3 and
        // the error gives position 4.
        if (m_pos < m_texto.size()) {
            if (m_texto.at(m_pos) == u')')
                throw ErrorFormula(QStringLiteral("sobra un paréntesis de cierre"), m_pos + 1);
            throw ErrorFormula(
                QStringLiteral("falta un operador antes de «%1»").arg(m_texto.mid(m_pos, 10)),
                m_pos + 1);
        }
        return valor;
    }

private:
    void blancos()
    {
        while (m_pos < m_texto.size() && m_texto.at(m_pos).isSpace())
            ++m_pos;
    }

    // Lower case "x" multiplies but "X" does not, so "10X3" is read as one token and refused.
    static bool esOperador(QChar c)
    {
        return c == u'+' || c == u'-' || c == u'*' || c == u'x' || c == u'/';
    }

    // Folds each operand into a running result as soon as it is read, which is what gives the
    // strict left to right order. With C1 = 3 and C2 = 4, C1+C2*2 goes 3, 7, 14. It stops, without
    // consuming it, at a closing bracket or anything else that is no operator.
    double expresion(int profundidad)
    {
        double resultado = operando(profundidad);
        for (;;) {
            blancos();
            if (m_pos >= m_texto.size() || !esOperador(m_texto.at(m_pos)))
                return resultado;
            const QChar operador = m_texto.at(m_pos);
            // Saved before the operand is read, because m_pos will have moved past it when a
            // division by zero or an overflow has to be placed at the operator.
            const int posicionOperador = int(m_pos);
            ++m_pos;
            const double valor = operando(profundidad);
            if (operador == u'+') {
                resultado += valor;
            } else if (operador == u'-') {
                resultado -= valor;
            } else if (operador == u'/') {
                if (valor == 0)
                    throw ErrorFormula(QStringLiteral("división por cero"), posicionOperador + 1);
                resultado /= valor;
            } else {
                resultado *= valor;
            }
            // Tested after every operation, so an overflow is reported at the operator that caused
            // it and an infinity never enters the next step.
            if (!std::isfinite(resultado)) {
                throw ErrorFormula(QStringLiteral("el resultado es demasiado grande"),
                                   posicionOperador + 1);
            }
        }
    }

    // Reads one signed operand: a bracketed expression, a counter, an incidence or a number. A
    // sign applies to its operand alone, so -C1+4 with C1 = 3 is -3+4 = 1.
    double operando(int profundidad)
    {
        blancos();
        if (m_pos >= m_texto.size())
            throw ErrorFormula(QStringLiteral("falta un operando al final"), int(m_pos));
        const QChar c = m_texto.at(m_pos);
        if (c == u'+' || c == u'-') {
            ++m_pos;
            // The recursion lets signs pile up, so "--3" is 3. The depth is passed on unchanged
            // because it counts brackets, not signs.
            const double valor = operando(profundidad);
            return c == u'-' ? -valor : valor;
        }
        if (c == u'(') {
            const int abierto = int(m_pos) + 1;
            // profundidad is the number of brackets already open, so exactly
            // kProfundidadMaximaFormula levels are accepted and the next one throws before
            // recursing further.
            if (profundidad >= kProfundidadMaximaFormula) {
                throw ErrorFormula(QStringLiteral("hay más de %1 paréntesis anidados")
                                       .arg(kProfundidadMaximaFormula),
                                   abierto);
            }
            ++m_pos;
            const double valor = expresion(profundidad + 1);
            blancos();
            // The inner expression may also have stopped at text it could not continue with: "(C1
            // C2)" ends up here, reported at the opening bracket.
            if (m_pos >= m_texto.size() || m_texto.at(m_pos) != u')') {
                throw ErrorFormula(
                    QStringLiteral("falta el paréntesis de cierre del abierto en la posición %1")
                        .arg(abierto),
                    abierto);
            }
            ++m_pos;
            return valor;
        }
        const qsizetype inicio = m_pos;
        // Takes more characters than a valid operand can hold, so that the error can quote the
        // whole faulty word. Stopping at "x" is what splits "10x3" into 10, x and 3.
        while (m_pos < m_texto.size() &&
               (m_texto.at(m_pos).isLetterOrNumber() || m_texto.at(m_pos) == u'.' ||
                m_texto.at(m_pos) == u',' || m_texto.at(m_pos) == u'_') &&
               m_texto.at(m_pos) != u'x') {
            ++m_pos;
        }
        const QString token = m_texto.mid(inicio, m_pos - inicio);
        const int posicion = int(inicio) + 1;
        // Nothing was taken, so c is a character that cannot start an operand, such as the "*" in
        // "C1+*2".
        if (token.isEmpty()) {
            throw ErrorFormula(QStringLiteral("falta un operando antes de «%1»").arg(c), posicion);
        }
        const QChar letra = token.at(0).toUpper();
        if (letra == u'C' || letra == u'I') {
            bool correcto = false;
            const QStringView cifras = QStringView(token).mid(1);
            // Nine digits at most keep the conversion from overflowing, and the loop admits ASCII
            // digits alone, since isLetterOrNumber lets other scripts through. Leading zeros are
            // harmless: C007 is counter 7.
            bool soloCifras = !cifras.isEmpty() && cifras.size() <= 9;
            for (QChar d : cifras)
                soloCifras = soloCifras && d >= u'0' && d <= u'9';
            const qint64 n = soloCifras ? cifras.toLongLong(&correcto) : 0;
            if (!correcto) {
                throw ErrorFormula(QStringLiteral("«%1» no es un contador ni una incidencia "
                                                  "(C o I seguida de su número)")
                                       .arg(token),
                                   posicion);
            }
            if (letra == u'C') {
                // No lower bound is needed, as n was built from digits without a sign.
                if (n >= kNumeroContadores) {
                    throw ErrorFormula(QStringLiteral("el contador %1 no existe (van del 0 al %2)")
                                           .arg(n)
                                           .arg(kNumeroContadores - 1),
                                       posicion);
                }
                return m_contadores[size_t(n)];
            }
            const int indice = IndiceIncidencia(n);
            if (indice < 0) {
                throw ErrorFormula(
                    QStringLiteral("la incidencia %1 no tiene contador (van de la 0 a la %2)")
                        .arg(n)
                        .arg(kNumeroContadores - kContadorIncidencias - 1),
                    posicion);
            }
            return m_contadores[size_t(indice)];
        }
        QString numero = token;
        numero.replace(u',', u'.');
        bool correcto = numero.count(u'.') <= 1 && numero.at(0) != u'.';
        for (QChar d : numero)
            correcto = correcto && ((d >= u'0' && d <= u'9') || d == u'.');
        const double valor = correcto ? numero.toDouble(&correcto) : 0;
        if (!correcto) {
            throw ErrorFormula(
                QStringLiteral("«%1» no es un número, un contador ni una incidencia").arg(token),
                posicion);
        }
        return valor;
    }

    const QString &m_texto;
    const ArrayContadores &m_contadores;
    qsizetype m_pos = 0;
};

// The tolerance is relative for large values and a fixed 1e-9 when both are below 1, so rounding
// does not spoil an equality: 0.1+0.2 equals 0.3 here.
bool iguales(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

// One comparison; false without a comparison operator.
bool comparacion(const QString &texto, const ArrayContadores &contadores)
{
    qsizetype pos = -1;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'<' || c == u'>' || c == u'=') {
            pos = i;
            break;
        }
    }
    if (pos < 0)
        return false;
    // Two characters are tried first, so "C1>=3" is not taken as ">" followed by "=3". For "C1=3"
    // the pair is "=3", which is cut back to "=".
    QString operador = texto.mid(pos, 2);
    if (operador != QLatin1String(">=") && operador != QLatin1String("<=") &&
        operador != QLatin1String("<>")) {
        operador.truncate(1);
    }
    // Each side is a formula of its own, so an empty side throws and error positions count from
    // the start of that side. A second comparison sign stays in the right side and is refused
    // there.
    const double izquierda = ValorFormulaContadores(texto.left(pos), contadores);
    const double derecha = ValorFormulaContadores(texto.mid(pos + operador.size()), contadores);
    if (operador == QLatin1String("="))
        return iguales(izquierda, derecha);
    if (operador == QLatin1String("<>"))
        return !iguales(izquierda, derecha);
    if (operador == QLatin1String(">="))
        return izquierda > derecha || iguales(izquierda, derecha);
    if (operador == QLatin1String("<="))
        return izquierda < derecha || iguales(izquierda, derecha);
    // Strict comparisons leave out values within the tolerance, so for finite values exactly one
    // of "<", "=" and ">" holds.
    if (operador == QLatin1String(">"))
        return izquierda > derecha && !iguales(izquierda, derecha);
    return izquierda < derecha && !iguales(izquierda, derecha);
}

} // namespace expresiones_contadores

int IndiceContador(qint64 Codigo, const QString &Que)
{
    if (Codigo < 0 || Codigo >= kNumeroContadores) {
        throw plat::ConversionError(
            QStringLiteral("%1 %2 no existe: los contadores van del 0 al %3")
                .arg(Que)
                .arg(Codigo)
                .arg(kNumeroContadores - 1));
    }
    // Narrowing to int loses nothing after the range check.
    return int(Codigo);
}

int IndiceIncidencia(qint64 Codigo)
{
    // 1000 - 200 leaves codes 0 to 799, so the last one lands on element 999. Callers must test
    // for -1 before indexing.
    if (Codigo < 0 || Codigo >= kNumeroContadores - kContadorIncidencias)
        return -1;
    return kContadorIncidencias + int(Codigo);
}

double ValorFormulaContadores(const QString &Formula, const ArrayContadores &Contadores)
{
    return expresiones_contadores::Lector(Formula, Contadores).formula();
}

bool ValorCondicionContadores(const QString &Condicion, const ArrayContadores &Contadores)
{
    // The whole condition is measured here, since the limit inside Lector sees one side of one
    // comparison at a time.
    if (Condicion.size() > kLongitudMaximaFormula) {
        throw ErrorFormula(QStringLiteral("tiene %1 caracteres y el máximo admitido es %2")
                               .arg(Condicion.size())
                               .arg(kLongitudMaximaFormula),
                           0);
    }
    QString texto = Condicion;
    // The words are reduced to single letters so that one split per level is enough. Matching is
    // case sensitive, and no valid operand contains "Y" or "O".
    texto.replace(QLatin1String("AND"), QLatin1String("Y"));
    texto.replace(QLatin1String("OR"), QLatin1String("O"));
    // Every part is evaluated (no short cut), so a faulty part is reported whatever the others.
    bool todas = true;
    // Splitting on "Y" first makes it the looser joint: "C1>0 O C2>0 Y C3>0" gives the groups
    // "C1>0 O C2>0" and "C3>0", and each group needs one true comparison.
    for (const QString &conjuncion : texto.split(u'Y')) {
        bool alguna = false;
        // comparacion stands to the left of "||" on purpose: the other way round, a true alguna
        // would skip it and hide its errors.
        for (const QString &parte : conjuncion.split(u'O'))
            alguna = expresiones_contadores::comparacion(parte.trimmed(), Contadores) || alguna;
        todas = todas && alguna;
    }
    return todas;
}
