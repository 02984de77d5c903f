#include "identificadores_espanoles.h"

namespace identificadores_espanoles {

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool todoDigitos(QStringView texto)
{
    for (QChar c : texto) {
        if (!esDigito(c))
            return false;
    }
    return !texto.isEmpty();
}

// The remainder by 23 of the number a string of decimal digits writes, of any length.
int restoPor23(QStringView digitos)
{
    int resto = 0;
    for (QChar c : digitos)
        resto = (resto * 10 + (c.unicode() - u'0')) % 23;
    return resto;
}

QChar letraControl(QStringView digitos)
{
    return QLatin1Char(kLetrasControlDNI[restoPor23(digitos)]);
}

} // namespace identificadores_espanoles

QString CalcularNIF(const QString &NIF)
{
    QString digitos;
    for (QChar c : NIF) {
        if (identificadores_espanoles::esDigito(c))
            digitos.append(c);
    }
    if (digitos.isEmpty())
        return QString();
    return digitos + identificadores_espanoles::letraControl(digitos);
}

bool EsDNIValido(const QString &DNI)
{
    using namespace identificadores_espanoles;
    // Only digits are read as the number: a sign, a blank or a letter among the first eight
    // makes it invalid.
    if (DNI.size() != 9 || !todoDigitos(QStringView(DNI).left(8)))
        return false;
    const QChar letra = DNI.at(8);
    const QChar capital =
        letra >= u'a' && letra <= u'z' ? QChar(letra.unicode() - u'a' + u'A') : letra;
    return capital == letraControl(QStringView(DNI).left(8));
}

bool EsNIFValido(const QString &NIF)
{
    const QString numero = NIF.toUpper().chopped(NIF.isEmpty() ? 0 : 1);
    if (numero.size() < 7 || !identificadores_espanoles::todoDigitos(numero))
        return false;
    // Compared with the text as given: a small letter does not pass.
    return NIF == CalcularNIF(numero);
}

bool EsCIFValido(const QString &CIF)
{
    using namespace identificadores_espanoles;
    static const QString kPrimerasLetras = QStringLiteral("ABCDEFGHJKLMNPQRSUVWXYZ");
    const QString cif = CIF.toUpper();
    if (cif.size() < 9)
        return false;
    const QStringView digitos = QStringView(cif).mid(1, 7);
    if (!todoDigitos(digitos) || !kPrimerasLetras.contains(cif.at(0)))
        return false;

    int suma = 0;
    for (int i = 0; i < 7; ++i) {
        const int digito = digitos.at(i).unicode() - u'0';
        // First, third, fifth and seventh doubled, the two digits of the product added.
        suma += i % 2 == 0 ? (2 * digito) / 10 + (2 * digito) % 10 : digito;
    }
    const int control = (10 - suma % 10) % 10;

    const QChar primera = cif.at(0);
    QChar esperado;
    if (QStringLiteral("KNPQRSW").contains(primera)) {
        esperado = control == 0 ? QLatin1Char('J') : QChar(u'A' + control - 1);
    } else if (QStringLiteral("XYZ").contains(primera)) {
        const QString prefijo = primera == u'X'   ? QString()
                                : primera == u'Y' ? QStringLiteral("1")
                                                  : QStringLiteral("2");
        esperado = letraControl(QString(prefijo + digitos.toString()));
    } else {
        esperado = QChar(u'0' + control);
    }
    return cif.at(8) == esperado;
}
