/*
 * Turns typed text into numbers, dates and times, and numbers and date parts into the text that is
 * shown. Parsing and number formatting go through plat::regional, so the separators are decided
 * there. Redondear, RedondearDecimales and RedondearMultiplo share redondearExtendido and its
 * tolerance, so a change there moves all three. The four validators parse, pass the verdict to
 * avisar and return it whether or not a warning goes out.
 */
#include "numeros_fechas.h"

#include "mensajes.h"

#include "common/valores_servicios.h"

#include "base/regional.h"

#include <cmath>
#include <limits>

namespace numeros_fechas {

// Works on the magnitude and puts the sign back at the end, so -2.5 becomes -3 just as 2.5 becomes
// 3. NaN and infinity fail the comparison with 2^63 and leave through the other branch unchanged,
// which RedondearDecimales relies on to notice an overflow.
long double redondearExtendido(long double valor)
{
    const long double absoluto = std::fabs(valor);
    const long double conMedio = absoluto + 0.5000001L;
    long double entero;
    // Below 2^63 the sum fits a signed 64-bit integer, as the rounding was always computed.
    if (conMedio < 9223372036854775808.0L) {
        entero = std::trunc(conMedio);
    } else {
        entero = std::trunc(absoluto);
        if (absoluto - entero > 0.5L)
            entero += 1.0L;
    }
    return valor < 0 ? -entero : entero;
}

// The validators' warning, shown only when the field has a caption.
void avisar(bool valido, const char *plantilla, const QString &campo)
{
    if (!valido && !campo.isEmpty())
        MensajeAviso(QString::fromUtf8(plantilla).arg(campo));
}

QString dosDigitos(int valor)
{
    return QStringLiteral("%1").arg(valor, 2, 10, QLatin1Char('0'));
}

} // namespace numeros_fechas

QString ComaDecimalRegional(const QString &Texto)
{
    // A single point counts as decimal even in "1.000", which becomes "1,000" and then reads as
    // one.
    if (Texto.count(u'.') != 1 || Texto.contains(plat::regional::kDecimalSeparator))
        return Texto;
    QString conComa = Texto;
    conComa.replace(u'.', plat::regional::kDecimalSeparator);
    return conComa;
}

double TextoANumero(const QString &Texto, const QString &Opciones)
{
    QString texto = Texto;
    if (Opciones.contains(QLatin1String("PuntoDecimal"))) {
        // The commas go first: once the point has become the decimal comma, removing commas would
        // drop it too and "1,234.5" would read as 12345.
        texto.remove(u',');
        texto.replace(u'.', plat::regional::kDecimalSeparator);
    } else {
        texto.remove(plat::regional::kThousandSeparator);
    }
    double valor = 0;
    return plat::regional::tryStrToFloat(texto, valor) ? valor : 0.0;
}

double TextoAFloat(const QString &Texto)
{
    double valor = 0;
    return plat::regional::tryStrToFloat(Texto, valor) ? valor : 0.0;
}

double ValorFloatValido(double Valor, double ValorDefecto)
{
    return std::isfinite(Valor) ? Valor : ValorDefecto;
}

double Redondear(long double Valor)
{
    return double(numeros_fechas::redondearExtendido(Valor));
}

double RedondearDecimales(long double Valor, int Decimales)
{
    long double factor = 1.0L;
    for (int i = 0; i < Decimales; ++i)
        factor *= 10.0L;
    const double resultado = double(numeros_fechas::redondearExtendido(Valor * factor) / factor);
    // With 5000 decimals the factor overflows to infinity, and infinity divided by infinity is
    // NaN, hence the fallback.
    return std::isfinite(resultado) ? resultado : double(Valor);
}

double RedondearMultiplo(long double Valor, long double Paso)
{
    if (Paso == 0.0L)
        return double(Valor);
    return double(Paso * numeros_fechas::redondearExtendido(Valor / Paso));
}

bool EsCero(double Valor)
{
    return std::fabs(static_cast<long double>(Valor)) <= 0.00001L;
}

QString FormatearNumero(int Plantilla, long double Valor)
{
    const double valor = std::isfinite(Valor) ? double(Valor) : 0.0;
    const QString &plantilla = (Plantilla >= 1 && Plantilla <= 5)
                                   ? Servicios().PlantillasExtendidas[Plantilla]
                                   : Servicios().PlantillaEstandar;
    return plat::regional::formatFloat(plantilla, valor);
}

int AnyoDeFecha(plat::DateTime Fecha)
{
    return Fecha.date().year();
}

int MesDeFecha(plat::DateTime Fecha)
{
    return Fecha.date().month();
}

int DiaDeFecha(plat::DateTime Fecha)
{
    return Fecha.date().day();
}

QString AnyoDosDigitos(plat::DateTime Fecha)
{
    // Padded to four digits first so that right(2) has two to take: year 5 goes through "0005" to
    // "05".
    return QStringLiteral("%1").arg(AnyoDeFecha(Fecha), 4, 10, QLatin1Char('0')).right(2);
}

QString MesDosDigitos(plat::DateTime Fecha)
{
    return numeros_fechas::dosDigitos(MesDeFecha(Fecha));
}

QString DiaDosDigitos(plat::DateTime Fecha)
{
    return numeros_fechas::dosDigitos(DiaDeFecha(Fecha));
}

int AnyoCuatroDigitos(int Anyo)
{
    if (Anyo < 50)
        return Anyo + 2000;
    if (Anyo < 100)
        return Anyo + 1900;
    return Anyo;
}

plat::DateTime SumarMeses(plat::DateTime Fecha, int Meses)
{
    // A clipped day is not remembered: 31 January 2024 plus one month and then one more gives 29
    // March, while plus two at once gives 31 March.
    return plat::DateTime::fromDateTime(Fecha.date().addMonths(Meses), Fecha.time());
}

double HoraAHorasDecimales(plat::DateTime Hora)
{
    const QTime hora = Hora.time();
    return hora.hour() + hora.minute() / 60.0 + hora.second() / 3600.0;
}

plat::DateTime HorasDecimalesAHora(double Horas)
{
    // Written as a negated range so that NaN, which fails both comparisons, is turned away too.
    if (!(Horas >= 0.0 && Horas < 24.0))
        return plat::DateTime(0.0);
    const qint64 segundos = std::llround(Horas * 3600.0);
    // Rounding can reach midnight: 23.99999999 hours are 86399.99996 seconds, rounded to 86400,
    // which would give hour 24.
    if (segundos >= 24 * 3600)
        return plat::DateTime(0.0);
    return plat::DateTime::encodeTime(int(segundos / 3600), int(segundos / 60 % 60),
                                      int(segundos % 60));
}

bool EsEnteroValido(const QString &Texto, const QString &Campo)
{
    qint64 valor = 0;
    // Parsed into 64 bits and then checked against the 32-bit range, so 2147483648 is refused
    // instead of wrapping to a negative number.
    const bool valido = plat::regional::tryStrToInt(Texto, valor) &&
                        valor >= std::numeric_limits<qint32>::min() &&
                        valor <= std::numeric_limits<qint32>::max();
    numeros_fechas::avisar(valido, "¡El valor de %1 es incorrecto! Repita por favor.", Campo);
    return valido;
}

bool EsFloatValido(const QString &Texto, const QString &Campo)
{
    double valor = 0;
    const bool valido = plat::regional::tryStrToFloat(Texto, valor);
    numeros_fechas::avisar(valido, "¡El valor de %1 es incorrecto! Repita por favor.", Campo);
    return valido;
}

bool EsFechaValida(const QString &Texto, const QString &Campo)
{
    plat::DateTime fecha;
    // The limit is compared only once the parse has succeeded; otherwise the comparison would
    // judge a date that was never read.
    const bool valido = plat::regional::tryStrToDate(Texto, fecha) &&
                        fecha > plat::regional::strToDate(QStringLiteral("1/1/1890"));
    numeros_fechas::avisar(valido, "¡La fecha de %1 es incorrecta! Repita por favor.", Campo);
    return valido;
}

bool EsHoraValida(const QString &Texto, const QString &Campo)
{
    plat::DateTime hora;
    const bool valido = plat::regional::tryStrToTime(Texto, hora);
    numeros_fechas::avisar(valido, "¡La hora de %1 es incorrecta! Repita por favor.", Campo);
    return valido;
}
