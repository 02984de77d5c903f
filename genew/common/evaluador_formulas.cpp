#include "common/evaluador_formulas.h"

#include "common/numeros_fechas.h"

#include "base/regional.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace evaluador_formulas {

QString mensaje(const QString &Detalle, int Posicion)
{
    QString texto = QStringLiteral("Error en la fórmula: ") + Detalle;
    if (Posicion > 0)
        texto += QStringLiteral(" (posición %1)").arg(Posicion);
    return texto + u'.';
}

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool esInicioNombre(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool esCaracterNombre(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool esOperadorProducto(QChar c)
{
    return c == u'*' || c == u'x' || c == u'/' || c == u':' || c == u'#';
}

// The end of the number that starts at Inicio of Texto: digits and decimal points, then an
// exponent only when "e" or "E" is followed by digits (with an optional sign), so that "2e" is
// the number 2 followed by a name.
int finNumero(const QString &Texto, int Inicio)
{
    int i = Inicio;
    while (i < Texto.size() &&
           (esDigito(Texto.at(i)) || Texto.at(i) == u'.' || Texto.at(i) == u','))
        ++i;
    if (i < Texto.size() && (Texto.at(i) == u'e' || Texto.at(i) == u'E')) {
        int j = i + 1;
        if (j < Texto.size() && (Texto.at(j) == u'+' || Texto.at(j) == u'-'))
            ++j;
        if (j < Texto.size() && esDigito(Texto.at(j))) {
            while (j < Texto.size() && esDigito(Texto.at(j)))
                ++j;
            i = j;
        }
    }
    return i;
}

// A number token read with the regional settings, either decimal point accepted: "." and ","
// both become the regional separator. False for more than one decimal point, no digit, or a
// value out of range.
bool leerNumero(const QString &Token, double &Valor)
{
    const auto exponente =
        std::find_if(Token.cbegin(), Token.cend(), [](QChar c) { return c == u'e' || c == u'E'; });
    const QString mantisa = Token.left(exponente - Token.cbegin());
    if (mantisa.count(u'.') + mantisa.count(u',') > 1)
        return false;
    if (!std::any_of(mantisa.cbegin(), mantisa.cend(), esDigito))
        return false;
    QString regional = Token;
    regional.replace(u'.', plat::regional::kDecimalSeparator);
    regional.replace(u',', plat::regional::kDecimalSeparator);
    return plat::regional::tryStrToFloat(regional, Valor);
}

// The character at Pos of Texto between quotes, both halves of a surrogate pair together.
QString describir(const QString &Texto, qsizetype Pos)
{
    const qsizetype largo = Texto.at(Pos).isHighSurrogate() && Pos + 1 < Texto.size() ? 2 : 1;
    return QStringLiteral("«%1»").arg(Texto.mid(Pos, largo));
}

// The variable lines by name, first line first; values stay text until a formula uses them.
QHash<QString, QString> leerVariables(const QString &Variables)
{
    QHash<QString, QString> resultado;
    const QStringList lineas = Variables.split(u'\n');
    for (QString linea : lineas) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nombre = linea.left(igual).trimmed();
        const qsizetype segundo = linea.indexOf(u'=', igual + 1);
        const QString valor =
            linea.mid(igual + 1, segundo < 0 ? -1 : segundo - igual - 1).trimmed();
        if (!nombre.isEmpty() && !resultado.contains(nombre))
            resultado.insert(nombre, valor);
    }
    return resultado;
}

// A recursive descent over the formula's text. Every routine starts at Pos, skips blanks itself
// and leaves Pos after what it read. Brackets are the only recursion, bounded by
// kProfundidadMaximaFormula.
class Analizador
{
public:
    Analizador(const QString &Texto, const QHash<QString, QString> &Variables)
        : texto(Texto)
        , variables(Variables)
    {}

    double formula()
    {
        saltarBlancos();
        if (pos >= texto.size())
            throw ErrorFormula(QStringLiteral("la fórmula está vacía"), 0);
        const double valor = expresion();
        if (pos < texto.size()) {
            if (texto.at(pos) == u')')
                throw ErrorFormula(QStringLiteral("sobra un paréntesis de cierre"), pos + 1);
            faltaOperador();
        }
        return valor;
    }

private:
    const QString &texto;
    const QHash<QString, QString> &variables;
    qsizetype pos = 0;
    int profundidad = 0;

    void saltarBlancos()
    {
        while (pos < texto.size() && texto.at(pos).isSpace())
            ++pos;
    }

    // Stops at the end, at ")" or at an additive operator; anything else after a factor is a
    // missing operator or a character the formula may not hold.
    double expresion()
    {
        double resultado = termino();
        for (;;) {
            saltarBlancos();
            if (pos >= texto.size())
                return resultado;
            const QChar op = texto.at(pos);
            if (op != u'+' && op != u'-')
                return resultado;
            const qsizetype posicionOperador = pos;
            ++pos;
            const double valor = termino();
            resultado = comprobado(op == u'+' ? resultado + valor : resultado - valor,
                                   posicionOperador + 1);
        }
    }

    double termino()
    {
        const bool negativo = signos();
        double acumulado = factor();
        for (;;) {
            saltarBlancos();
            if (pos >= texto.size())
                break;
            const QChar op = texto.at(pos);
            if (!esOperadorProducto(op)) {
                if (op == u'+' || op == u'-' || op == u')')
                    break;
                faltaOperador();
            }
            const qsizetype posicionOperador = pos;
            ++pos;
            const bool negativoFactor = signos();
            double valor = factor();
            if (negativoFactor)
                valor = -valor;
            if (op == u'/' || op == u':') {
                if (valor == 0)
                    throw ErrorFormula(QStringLiteral("división por cero"), posicionOperador + 1);
                acumulado = acumulado / valor;
            } else if (op == u'#') {
                acumulado = RedondearMultiplo(acumulado, valor);
            } else {
                acumulado = acumulado * valor;
            }
            acumulado = comprobado(acumulado, posicionOperador + 1);
        }
        return negativo ? -acumulado : acumulado;
    }

    // A run of signs before a factor; true when it holds an odd number of "-".
    bool signos()
    {
        bool negativo = false;
        for (;;) {
            saltarBlancos();
            if (pos < texto.size() && (texto.at(pos) == u'-' || texto.at(pos) == u'+')) {
                negativo = negativo != (texto.at(pos) == u'-');
                ++pos;
            } else {
                return negativo;
            }
        }
    }

    double factor()
    {
        saltarBlancos();
        if (pos >= texto.size())
            throw ErrorFormula(QStringLiteral("falta un número o una variable al final"),
                               int(pos) + 1);
        const QChar c = texto.at(pos);
        const qsizetype inicio = pos;
        if (esDigito(c) || c == u'.' || c == u',') {
            pos = finNumero(texto, pos);
            const QString token = texto.mid(inicio, pos - inicio);
            double valor = 0;
            if (!leerNumero(token, valor))
                throw ErrorFormula(QStringLiteral("«%1» no es un número válido").arg(token),
                                   int(inicio) + 1);
            return valor;
        }
        if (esInicioNombre(c)) {
            while (pos < texto.size() && esCaracterNombre(texto.at(pos)))
                ++pos;
            return variable(texto.mid(inicio, pos - inicio), int(inicio) + 1);
        }
        if (c == u'(') {
            if (profundidad >= kProfundidadMaximaFormula)
                throw ErrorFormula(QStringLiteral("hay más de %1 paréntesis anidados")
                                       .arg(kProfundidadMaximaFormula),
                                   int(inicio) + 1);
            ++profundidad;
            ++pos;
            const double valor = expresion();
            saltarBlancos();
            if (pos >= texto.size())
                throw ErrorFormula(QStringLiteral("falta el paréntesis de cierre del abierto en "
                                                  "la posición %1")
                                       .arg(inicio + 1),
                                   int(pos) + 1);
            if (texto.at(pos) != u')')
                faltaOperador();
            ++pos;
            --profundidad;
            return valor;
        }
        if (c == u')' || esOperadorProducto(c))
            throw ErrorFormula(QStringLiteral("falta un número o una variable antes de %1")
                                   .arg(describir(texto, pos)),
                               int(pos) + 1);
        throw ErrorFormula(QStringLiteral("el carácter %1 no es válido").arg(describir(texto, pos)),
                           int(pos) + 1);
    }

    double variable(const QString &Nombre, int Posicion) const
    {
        const auto encontrada = variables.constFind(Nombre);
        if (encontrada == variables.cend())
            throw ErrorFormula(QStringLiteral("la variable «%1» no está definida").arg(Nombre),
                               Posicion);
        QString valor = encontrada.value();
        if (valor.isEmpty())
            throw ErrorFormula(QStringLiteral("la variable «%1» no tiene valor").arg(Nombre),
                               Posicion);
        bool negativo = false;
        if (valor.at(0) == u'-' || valor.at(0) == u'+') {
            negativo = valor.at(0) == u'-';
            valor = valor.mid(1).trimmed();
        }
        double numero = 0;
        if (valor.isEmpty() || finNumero(valor, 0) != valor.size() || !leerNumero(valor, numero))
            throw ErrorFormula(QStringLiteral("el valor «%1» de la variable «%2» no es un número")
                                   .arg(encontrada.value(), Nombre),
                               Posicion);
        return negativo ? -numero : numero;
    }

    // What stands where an operator was expected: a name, a number or a bracket lacks the
    // operator before it; anything else may not appear in a formula.
    [[noreturn]] void faltaOperador() const
    {
        const QChar c = texto.at(pos);
        qsizetype fin = pos;
        if (esCaracterNombre(c)) {
            while (fin < texto.size() && esCaracterNombre(texto.at(fin)))
                ++fin;
        } else if (c == u'.' || c == u',') {
            fin = finNumero(texto, pos);
        } else if (c == u'(') {
            fin = pos + 1;
        }
        if (fin > pos)
            throw ErrorFormula(
                QStringLiteral("falta un operador antes de «%1»").arg(texto.mid(pos, fin - pos)),
                int(pos) + 1);
        throw ErrorFormula(QStringLiteral("el carácter %1 no es válido").arg(describir(texto, pos)),
                           int(pos) + 1);
    }

    static double comprobado(double Valor, qsizetype Posicion)
    {
        if (!std::isfinite(Valor))
            throw ErrorFormula(QStringLiteral("el resultado es demasiado grande"), int(Posicion));
        return Valor;
    }
};

} // namespace evaluador_formulas

ErrorFormula::ErrorFormula(const QString &Detalle, int Posicion)
    : plat::ConversionError(evaluador_formulas::mensaje(Detalle, Posicion))
    , m_detalle(Detalle)
    , m_posicion(Posicion)
{}

double EvaluarFormula(const QString &Formula, const QString &Variables)
{
    if (Formula.size() > kLongitudMaximaFormula)
        throw ErrorFormula(QStringLiteral("tiene %1 caracteres y el máximo admitido es %2")
                               .arg(Formula.size())
                               .arg(kLongitudMaximaFormula),
                           0);
    const QHash<QString, QString> variables = evaluador_formulas::leerVariables(Variables);
    return evaluador_formulas::Analizador(Formula, variables).formula();
}

double EvaluarOperaciones(const QString &Expresion)
{
    return EvaluarFormula(Expresion);
}

bool IntentarEvaluarFormula(const QString &Formula, const QString &Variables, double &Valor,
                            QString *Error)
{
    try {
        Valor = EvaluarFormula(Formula, Variables);
        return true;
    } catch (const ErrorFormula &e) {
        if (Error)
            *Error = e.message();
        return false;
    }
}
