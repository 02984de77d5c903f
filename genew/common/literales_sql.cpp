/*
 * Turns variants, texts and numbers into SQL literals and back into plain values. A variant is
 * sorted by its exact type with the helpers of the namespace, and that choice picks the
 * conversion; the readers EnteroSQL, VariantATexto and VariantAFloat first replace a list by its
 * first element. Literals in quotes end in TextoLiteralSQL, which does the quoting. The one
 * setting read from outside is the date format of Servicios(), used by VariantATextoSQL.
 */
#include "literales_sql.h"

#include "numeros_fechas.h"

#include "common/valores_servicios.h"

#include "base/datetime.h"
#include "base/regional.h"
#include "sql/identifiers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace literales_sql {

// The date-time a variant holds, when it holds one.
std::optional<plat::DateTime> fechaDeVariant(const QVariant &valor)
{
    const int tipo = valor.userType();
    if (tipo == qMetaTypeId<plat::DateTime>())
        return valor.value<plat::DateTime>();
    // An invalid date or time counts as no date, so the caller goes on to its later branches.
    if (tipo == QMetaType::QDateTime && valor.toDateTime().isValid())
        return plat::DateTime::fromQDateTime(valor.toDateTime());
    if (tipo == QMetaType::QDate && valor.toDate().isValid())
        return plat::DateTime::fromDate(valor.toDate());
    if (tipo == QMetaType::QTime && valor.toTime().isValid())
        return plat::DateTime::fromTime(valor.toTime());
    return std::nullopt;
}

// The signed kinds always fit in qint64, while the unsigned ones need a range check first; hence
// two classes.
enum class LiteralesEntero { Ninguno, ConSigno, SinSigno };

// Whether a variant's type is one of the integers, and which kind.
LiteralesEntero claseEntero(int tipo)
{
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return LiteralesEntero::ConSigno;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return LiteralesEntero::SinSigno;
    default:
        return LiteralesEntero::Ninguno;
    }
}

// Bytes stay out of claseEntero because the callers differ: EnteroSQL reads one as a number,
// VariantATexto gives the empty text for it.
bool esByte(int tipo)
{
    return tipo == QMetaType::UChar || tipo == QMetaType::Char || tipo == QMetaType::SChar;
}

bool esReal(int tipo)
{
    return tipo == QMetaType::Double || tipo == QMetaType::Float;
}

// An empty list becomes a null variant, so the null check that follows in the callers covers it
// too. Only one level is opened: a list inside the list comes back as a list.
QVariant primerElemento(const QVariant &valor)
{
    if (valor.userType() == QMetaType::QVariantList) {
        const QVariantList lista = valor.toList();
        return lista.isEmpty() ? QVariant() : lista.first();
    }
    if (valor.userType() == QMetaType::QStringList) {
        const QStringList lista = valor.toStringList();
        return lista.isEmpty() ? QVariant() : QVariant(lista.first());
    }
    return valor;
}

} // namespace literales_sql

QString TextoLiteralSQL(const QString &Texto)
{
    return plat::sql::textLiteral(Texto);
}

// Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 is written 0.3. NumeroExactoSQL is
// the one that keeps every digit.
QString NumeroLiteralSQL(double Valor)
{
    if (!std::isfinite(Valor))
        return QStringLiteral("NULL");
    return QString::number(Valor, 'g', 15); // the C locale: "." and no grouping
}

std::optional<qint64> CodigoEnteroSQL(const QString &Texto, qint64 Maximo, int MaximoCifras)
{
    if (Texto.isEmpty() || Texto.size() > MaximoCifras)
        return std::nullopt;
    // Checked before the conversion because toLongLong would also take a sign or blanks around the
    // number. Leading zeros count towards MaximoCifras: "007" is refused when the limit is 2.
    for (const QChar c : Texto) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool correcto = false;
    const qint64 numero = Texto.toLongLong(&correcto);
    if (!correcto || numero > Maximo)
        return std::nullopt;
    return numero;
}

std::optional<qint64> EnteroSQL(const QVariant &Valor)
{
    const QVariant valor = literales_sql::primerElemento(Valor);
    // A null variant may still carry a type, and converting it would give 0 instead of nothing.
    if (valor.isNull())
        return std::nullopt;
    const int tipo = valor.userType();
    const literales_sql::LiteralesEntero clase = literales_sql::claseEntero(tipo);
    if (clase == literales_sql::LiteralesEntero::ConSigno || literales_sql::esByte(tipo))
        return valor.toLongLong();
    if (clase == literales_sql::LiteralesEntero::SinSigno) {
        const qulonglong sinSigno = valor.toULongLong();
        if (sinSigno > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(sinSigno);
    }
    if (tipo == QMetaType::Bool)
        return valor.toBool() ? 1 : 0;
    if (literales_sql::esReal(tipo)) {
        // Rounded as the current rounding mode does, halves to the even one; 2^63 itself is
        // beyond, so the bounds compare exactly.
        const double redondeado = std::nearbyint(valor.toDouble());
        // The largest qint64, 2^63 - 1, has no double of its own and would round up to this limit,
        // hence >= at the top; -2^63 is itself a qint64, hence < at the bottom.
        constexpr double kLimite = 9223372036854775808.0; // 2^63
        if (!std::isfinite(redondeado) || redondeado < -kLimite || redondeado >= kLimite)
            return std::nullopt;
        return qint64(redondeado);
    }
    QString texto;
    if (tipo == QMetaType::QString)
        texto = valor.toString();
    else if (tipo == QMetaType::QByteArray)
        texto = QString::fromUtf8(valor.toByteArray());
    else
        return std::nullopt;
    qint64 entero = 0;
    if (!plat::regional::tryStrToInt(texto, entero))
        return std::nullopt;
    return entero;
}

QString NumeroSeisDecimalesSQL(double Valor)
{
    // formatFloat writes the regional decimal separator, which SQL would not read as a decimal
    // point.
    QString texto = plat::regional::formatFloat(QStringLiteral("0.000000"), Valor);
    texto.replace(plat::regional::kDecimalSeparator, u'.');
    return texto;
}

// Looks for the shortest text that reads back as the same double. For 1.23456789, "1.234568"
// fails, as do 7 and 8 digits, and 9 digits match. Very small or large values may come out with an
// exponent, such as 1e-07.
QString NumeroExactoSQL(double Valor)
{
    if (!std::isfinite(Valor) || Valor == 0.0)
        return QStringLiteral("0");
    const QString seis = NumeroSeisDecimalesSQL(Valor);
    if (seis.toDouble() == Valor)
        return seis;
    for (int cifras = 7; cifras < 17; ++cifras) {
        const QString texto = QString::number(Valor, 'g', cifras);
        if (texto.toDouble() == Valor)
            return texto;
    }
    // Seventeen significant digits identify any double, so no comparison is needed here.
    return QString::number(Valor, 'g', 17);
}

QString TextoFechaHoraSQL(plat::DateTime Valor, const QString &FormatoFecha, bool Milesimas)
{
    // A value on a whole second gets the same text whether or not Milesimas is set.
    const bool conMilesimas = Milesimas && Valor.time().msec() != 0;
    const QString hora =
        conMilesimas ? QStringLiteral(" hh:nn:ss.zzz") : QStringLiteral(" hh:nn:ss");
    return plat::regional::formatDateTime(FormatoFecha + hora, Valor);
}

QString VariantATextoSQL(const QVariant &Valor, const QString &Opciones)
{
    // Found anywhere in Opciones, with the same capitals.
    const bool sinComillas = Opciones.contains(QLatin1String("Desentrecomillar"));
    const QString nulo = sinComillas ? QString() : QStringLiteral("NULL");
    if (Valor.isNull())
        return nulo;
    const int tipo = Valor.userType();
    QString texto;
    // Dates, reals and Booleans are handled before the general conversion to QString, which would
    // accept them too but write them in Qt's own format.
    if (const std::optional<plat::DateTime> fecha = literales_sql::fechaDeVariant(Valor)) {
        texto = TextoFechaHoraSQL(*fecha, Servicios().FormatoFechaSQL, false);
    } else if (literales_sql::esReal(tipo)) {
        const double numero = Valor.toDouble();
        if (!std::isfinite(numero))
            return nulo;
        texto = NumeroSeisDecimalesSQL(numero);
    } else if (literales_sql::claseEntero(tipo) != literales_sql::LiteralesEntero::Ninguno) {
        const std::optional<qint64> entero = EnteroSQL(Valor);
        if (!entero)
            return nulo;
        texto = QString::number(*entero);
    } else if (tipo == QMetaType::Bool) {
        // A type that matches no branch leaves the text empty, so it is written as '' and not as
        // NULL.
        texto = Valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    } else if (Valor.canConvert<QString>()) {
        texto = Valor.toString();
    }
    // O'Neil becomes O''Neil here and 'O''Neil' below; doing both would double the quotes twice.
    if (sinComillas)
        return texto.replace(u'\'', QStringLiteral("''"));
    return TextoLiteralSQL(texto);
}

QString VariantATexto(const QVariant &Valor)
{
    const QVariant valor = literales_sql::primerElemento(Valor);
    if (valor.isNull())
        return QString();
    const int tipo = valor.userType();
    if (literales_sql::esByte(tipo))
        return QString();
    if (const std::optional<plat::DateTime> fecha = literales_sql::fechaDeVariant(valor))
        return plat::regional::dateTimeToStr(*fecha);
    if (literales_sql::esReal(tipo))
        return plat::regional::floatToStr(valor.toDouble());
    if (tipo == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (tipo == QMetaType::QByteArray)
        return QString::fromUtf8(valor.toByteArray());
    return valor.canConvert<QString>() ? valor.toString() : QString();
}

double VariantAFloat(const QVariant &Valor)
{
    const QVariant valor = literales_sql::primerElemento(Valor);
    if (valor.isNull())
        return 0.0;
    const int tipo = valor.userType();
    // A date counts as its number of days, the fraction being the time.
    if (const std::optional<plat::DateTime> fecha = literales_sql::fechaDeVariant(valor))
        return fecha->value();
    if (tipo == QMetaType::QString)
        return TextoAFloat(valor.toString());
    if (tipo == QMetaType::QByteArray)
        return TextoAFloat(QString::fromUtf8(valor.toByteArray()));
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    return ok && std::isfinite(numero) ? numero : 0.0;
}

// One comma at the end and one blank on each side of a comma are removed before splitting, so
// "uno, O'Neil,,nada," gives 'uno','O''Neil','nada'.
QString EntrecomillarLista(const QString &Lista)
{
    QString lista = Lista;
    if (lista.endsWith(u','))
        lista.chop(1);
    lista.replace(QStringLiteral(", "), QStringLiteral(","));
    lista.replace(QStringLiteral(" ,"), QStringLiteral(","));
    QStringList literales;
    for (const QString &elemento : lista.split(u',')) {
        if (!elemento.isEmpty())
            literales.append(TextoLiteralSQL(elemento));
    }
    // IN () is not valid SQL, so an empty list still yields one literal.
    return literales.isEmpty() ? QStringLiteral("''") : literales.join(u',');
}

// Each original character is looked at once, so the escapes added are not escaped again. With "\"
// as Escape, "50%_a" becomes "50\%\_a"; "[" is included because it opens a character set in SQL
// Server.
QString PatronLikeLiteral(const QString &Texto, QChar Escape)
{
    QString patron;
    patron.reserve(Texto.size());
    for (const QChar c : Texto) {
        if (c == Escape || c == u'%' || c == u'_' || c == u'[')
            patron += Escape;
        patron += c;
    }
    return patron;
}
