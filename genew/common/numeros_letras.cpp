#include "numeros_letras.h"

#include "common/numeros_fechas.h"

#include "base/errors.h"
#include "base/regional.h"

#include <cmath>

namespace numeros_letras {

// How "one" is written where it closes a number: before a noun in the masculine ("UN MILLON",
// "VEINTIÚN MIL"), at the end of a masculine number ("VEINTIUNO"), or in the feminine
// ("VEINTIUNA"). The hundreds follow the gender ("DOSCIENTOS" or "DOSCIENTAS").
enum class LetrasFormaUno { Un, Uno, Una };

struct LetrasDigitos
{
    int centenas = 0;
    int decenas = 0;
    int unidades = 0;
};

// The last three characters of Cifras as digits; a missing or non-digit character counts 0.
LetrasDigitos digitos(const QString &Cifras)
{
    const QString tres = Cifras.right(3).rightJustified(3, u'0');
    auto digito = [](QChar c) { return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0; };
    return {digito(tres.at(0)), digito(tres.at(1)), digito(tres.at(2))};
}

LetrasDigitos digitos(int grupo)
{
    return {grupo / 100, grupo / 10 % 10, grupo % 10};
}

LetrasFormaUno formaDeGrupo(const QString &Grupo)
{
    return Grupo == QLatin1String("Millones") ? LetrasFormaUno::Un : LetrasFormaUno::Una;
}

QString centenas(LetrasDigitos d, LetrasFormaUno forma)
{
    static const char *const kMasculino[] = {"DOSCIENTOS",  "TRESCIENTOS", "CUATROCIENTOS",
                                             "QUINIENTOS",  "SEISCIENTOS", "SETECIENTOS",
                                             "OCHOCIENTOS", "NOVECIENTOS"};
    static const char *const kFemenino[] = {"DOSCIENTAS",  "TRESCIENTAS", "CUATROCIENTAS",
                                            "QUINIENTAS",  "SEISCIENTAS", "SETECIENTAS",
                                            "OCHOCIENTAS", "NOVECIENTAS"};
    if (d.centenas == 0)
        return QString();
    if (d.centenas == 1)
        return QLatin1String(d.decenas == 0 && d.unidades == 0 ? "CIEN" : "CIENTO");
    const auto &palabras = forma == LetrasFormaUno::Una ? kFemenino : kMasculino;
    return QLatin1String(palabras[d.centenas - 2]);
}

QString decenas(LetrasDigitos d, LetrasFormaUno forma)
{
    static const char *const kDiez[] = {"DIEZ",      "ONCE",      "DOCE",      "TRECE",
                                        "CATORCE",   "QUINCE",    "DIECISEIS", "DIECISIETE",
                                        "DIECIOCHO", "DIECINUEVE"};
    static const char *const kVeinte[] = {
        "VEINTE",      "",           "VEINTIDOS",   "VEINTITRES", "VEINTICUATRO",
        "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
    static const char *const kDecenas[] = {"TREINTA", "CUARENTA", "CINCUENTA", "SESENTA",
                                           "SETENTA", "OCHENTA",  "NOVENTA"};
    switch (d.decenas) {
    case 0:
        return QString();
    case 1:
        return QLatin1String(kDiez[d.unidades]);
    case 2:
        if (d.unidades == 1) {
            switch (forma) {
            case LetrasFormaUno::Un:
                return QStringLiteral("VEINTIÚN");
            case LetrasFormaUno::Uno:
                return QStringLiteral("VEINTIUNO");
            case LetrasFormaUno::Una:
                return QStringLiteral("VEINTIUNA");
            }
        }
        return QLatin1String(kVeinte[d.unidades]);
    default:
        return QLatin1String(kDecenas[d.decenas - 3]);
    }
}

QString unidades(LetrasDigitos d, LetrasFormaUno forma)
{
    static const char *const kUnidades[] = {"",      "UN",   "DOS",   "TRES", "CUATRO",
                                            "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
    if (d.unidades != 1)
        return QLatin1String(kUnidades[d.unidades]);
    switch (forma) {
    case LetrasFormaUno::Un:
        break;
    case LetrasFormaUno::Uno:
        return QStringLiteral("UNO");
    case LetrasFormaUno::Una:
        return QStringLiteral("UNA");
    }
    return QStringLiteral("UN");
}

// The words of one group of three digits, each followed by a blank. In a thousands group a lone
// one is left out: a thousand is "MIL".
QString grupo(LetrasDigitos d, LetrasFormaUno forma, bool grupoMiles)
{
    QString texto;
    if (d.centenas != 0)
        texto += centenas(d, forma) + u' ';
    if (d.decenas != 0)
        texto += decenas(d, forma) + u' ';
    const bool milSolo = grupoMiles && d.centenas == 0 && d.decenas == 0 && d.unidades == 1;
    if (d.unidades != 0 && d.decenas != 1 && d.decenas != 2 && !milSolo) {
        if (d.decenas != 0)
            texto += QLatin1String("Y ");
        texto += unidades(d, forma) + u' ';
    }
    return texto;
}

// The words of a count of millions (up to 999.999): "UN MILLON ", "VEINTIÚN MILLONES ",
// "MIL QUINIENTOS MILLONES ". Millions are masculine in every form.
QString textoMillones(qint64 millones)
{
    if (millones == 1)
        return QStringLiteral("UN MILLON ");
    const LetrasDigitos miles = digitos(static_cast<int>(millones / 1000));
    const LetrasDigitos unidades = digitos(static_cast<int>(millones % 1000));
    QString texto;
    if (millones >= 1000)
        texto += grupo(miles, LetrasFormaUno::Un, true) + QLatin1String("MIL ");
    texto += grupo(unidades, LetrasFormaUno::Un, false);
    return texto + QLatin1String("MILLONES ");
}

// The words of a whole number below a million millions; "CERO " for 0. FormaFinal is the form
// of a one that closes the number (and the gender of the thousands and units).
QString entero(qint64 numero, LetrasFormaUno formaFinal)
{
    if (numero == 0)
        return QStringLiteral("CERO ");
    const qint64 millones = numero / 1'000'000;
    const int miles = static_cast<int>(numero / 1000 % 1000);
    const int unidades = static_cast<int>(numero % 1000);
    // Before "MIL" a masculine one is "UN" ("VEINTIÚN MIL"), a feminine one stays "UNA".
    const LetrasFormaUno formaMiles =
        formaFinal == LetrasFormaUno::Una ? LetrasFormaUno::Una : LetrasFormaUno::Un;
    QString texto;
    if (millones != 0)
        texto += textoMillones(millones);
    if (miles != 0)
        texto += grupo(digitos(miles), formaMiles, true) + QLatin1String("MIL ");
    if (unidades != 0)
        texto += grupo(digitos(unidades), formaFinal, false);
    return texto;
}

QString conMayuscula(const QString &texto)
{
    return texto.isEmpty() ? texto : texto.left(1).toUpper() + texto.mid(1);
}

} // namespace numeros_letras

QString NumeroEnLetras(const QString &Opciones, double Valor)
{
    constexpr qint64 kLimiteCentimos = 100'000'000'000'000; // a million millions, in cents
    if (!std::isfinite(Valor)) {
        throw plat::ConversionError(
            QStringLiteral("No se puede escribir en letras un valor que no es un número"));
    }
    const bool femenino = Opciones.toUpper().contains(QLatin1String("FEMENINO"));
    // Rounded to cents before anything is spelled, so 5,999 reads as six and not as five with
    // no cents.
    const double absoluto = RedondearDecimales(std::fabs(Valor), 2);
    if (absoluto * 100 >= static_cast<double>(kLimiteCentimos)) {
        throw plat::ConversionError(
            QStringLiteral("El importe %1 es demasiado grande para escribirlo en letras")
                .arg(plat::regional::floatToStr(Valor)));
    }
    const qint64 totalCentimos = std::llround(absoluto * 100);
    const numeros_letras::LetrasFormaUno forma =
        femenino ? numeros_letras::LetrasFormaUno::Una : numeros_letras::LetrasFormaUno::Uno;

    QString texto;
    if (Valor < 0 && totalCentimos != 0)
        texto += QLatin1String("MENOS ");
    texto += numeros_letras::entero(totalCentimos / 100, forma);
    if (totalCentimos % 100 != 0)
        texto += QLatin1String("CON ") + numeros_letras::entero(totalCentimos % 100, forma);
    return femenino ? texto : texto.toLower();
}

QString TextoGrupoTresCifras(const QString &Grupo, const QString &Cifras)
{
    return numeros_letras::grupo(numeros_letras::digitos(Cifras),
                                 numeros_letras::formaDeGrupo(Grupo),
                                 Grupo == QLatin1String("Miles"));
}

QString TextoCentenas(const QString &Grupo, const QString &Cifras)
{
    return numeros_letras::centenas(numeros_letras::digitos(Cifras),
                                    numeros_letras::formaDeGrupo(Grupo));
}

QString TextoDecenas(const QString &Grupo, const QString &Cifras)
{
    return numeros_letras::decenas(numeros_letras::digitos(Cifras),
                                   numeros_letras::formaDeGrupo(Grupo));
}

QString TextoUnidades(const QString &Grupo, const QString &Cifras)
{
    return numeros_letras::unidades(numeros_letras::digitos(Cifras),
                                    numeros_letras::formaDeGrupo(Grupo));
}

QString NombreMes(int Mes)
{
    return numeros_letras::conMayuscula(plat::regional::longMonthName(Mes));
}

QString NombreDiaSemana(int Dia)
{
    return numeros_letras::conMayuscula(plat::regional::longDayName(Dia));
}
