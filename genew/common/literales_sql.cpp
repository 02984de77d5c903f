#include "literales_sql.h"

#include "numeros_fechas.h"

#include "services/valores_servicios.h"

#include "base/datetime.h"
#include "base/regional.h"

#include <cmath>
#include <optional>

namespace {

// The date-time a variant holds, when it holds one.
std::optional<plat::DateTime> literalesFechaDeVariant(const QVariant &valor)
{
    const int tipo = valor.userType();
    if (tipo == qMetaTypeId<plat::DateTime>())
        return valor.value<plat::DateTime>();
    if (tipo == QMetaType::QDateTime && valor.toDateTime().isValid())
        return plat::DateTime::fromQDateTime(valor.toDateTime());
    if (tipo == QMetaType::QDate && valor.toDate().isValid())
        return plat::DateTime::fromDate(valor.toDate());
    if (tipo == QMetaType::QTime && valor.toTime().isValid())
        return plat::DateTime::fromTime(valor.toTime());
    return std::nullopt;
}

bool literalesEsEntero(int tipo)
{
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool literalesEsByte(int tipo)
{
    return tipo == QMetaType::UChar || tipo == QMetaType::Char || tipo == QMetaType::SChar;
}

bool literalesEsReal(int tipo)
{
    return tipo == QMetaType::Double || tipo == QMetaType::Float;
}

QVariant literalesPrimerElemento(const QVariant &valor)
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

} // namespace

QString TextoLiteralSQL(const QString &Texto)
{
    QString doblado = Texto;
    doblado.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doblado + u'\'';
}

QString NumeroLiteralSQL(double Valor)
{
    if (!std::isfinite(Valor))
        return QStringLiteral("NULL");
    return QString::number(Valor, 'g', 15); // the C locale: "." and no grouping
}

QString VariantATextoSQL(const QVariant &Valor, const QString &Opciones)
{
    const bool sinComillas = Opciones.contains(QLatin1String("Desentrecomillar"));
    const QString nulo = sinComillas ? QString() : QStringLiteral("NULL");
    if (Valor.isNull())
        return nulo;
    const int tipo = Valor.userType();
    QString texto;
    if (const std::optional<plat::DateTime> fecha = literalesFechaDeVariant(Valor)) {
        texto = fecha->value() == 0.0
                    ? FechaCeroSQL()
                    : plat::regional::formatDateTime(
                          FormatoFechaSQLAplicacion + QStringLiteral(" hh:nn:ss"), *fecha);
    } else if (literalesEsReal(tipo)) {
        const double numero = Valor.toDouble();
        if (!std::isfinite(numero))
            return nulo;
        texto = plat::regional::formatFloat(QStringLiteral("0.000000"), numero);
        texto.replace(plat::regional::kDecimalSeparator, u'.');
    } else if (literalesEsEntero(tipo)) {
        texto = Valor.toString();
    } else if (tipo == QMetaType::Bool) {
        texto = Valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    } else if (Valor.canConvert<QString>()) {
        texto = Valor.toString();
    }
    if (sinComillas)
        return texto.replace(u'\'', QStringLiteral("''"));
    return TextoLiteralSQL(texto);
}

QString VariantATexto(const QVariant &Valor)
{
    const QVariant valor = literalesPrimerElemento(Valor);
    if (valor.isNull())
        return QString();
    const int tipo = valor.userType();
    if (literalesEsByte(tipo))
        return QString();
    if (const std::optional<plat::DateTime> fecha = literalesFechaDeVariant(valor))
        return plat::regional::dateTimeToStr(*fecha);
    if (literalesEsReal(tipo))
        return plat::regional::floatToStr(valor.toDouble());
    if (tipo == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (tipo == QMetaType::QByteArray)
        return QString::fromUtf8(valor.toByteArray());
    return valor.canConvert<QString>() ? valor.toString() : QString();
}

double VariantAFloat(const QVariant &Valor)
{
    const QVariant valor = literalesPrimerElemento(Valor);
    if (valor.isNull())
        return 0.0;
    const int tipo = valor.userType();
    if (const std::optional<plat::DateTime> fecha = literalesFechaDeVariant(valor))
        return fecha->value();
    if (tipo == QMetaType::QString)
        return TextoAFloat(valor.toString());
    if (tipo == QMetaType::QByteArray)
        return TextoAFloat(QString::fromUtf8(valor.toByteArray()));
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    return ok && std::isfinite(numero) ? numero : 0.0;
}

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
    return literales.isEmpty() ? QStringLiteral("''") : literales.join(u',');
}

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
