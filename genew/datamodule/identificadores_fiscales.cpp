// Bank and tax identifiers: SEPA check digits, IBAN, creditor identifiers, BIC codes, the DNI
// letter, the form of Spanish personal identifiers, EU VAT numbers and ISO country codes.

#include "identificadores_fiscales.h"

#include "sentencias_sql.h"

#include "common/cp1252.h"
#include "common/identificadores_espanoles.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_texto.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace identificadores_fiscales {

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool esCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// One row of the EU VAT table: the characters the number proper may hold and its lengths.
struct FormatoIVA
{
    const char *prefijo;
    bool capitales; // digits and capitals; otherwise digits only
    std::initializer_list<int> longitudes;
};

const FormatoIVA *formatoIVA(QStringView prefijo)
{
    static const FormatoIVA kFormatos[] = {
        {"AT", true, {9}},
        {"BE", false, {9, 10}},
        {"BG", false, {9, 10}},
        {"CY", true, {9}},
        {"CZ", false, {8, 9, 10}},
        {"DE", false, {9}},
        {"DK", false, {8}},
        {"EE", false, {9}},
        {"EL", false, {9}},
        {"FI", false, {8}},
        {"FR", true, {11}},
        {"GB", true, {5, 9, 12}},
        {"XI", true, {5, 9, 12}},
        {"HR", false, {11}},
        {"HU", false, {8}},
        {"IE", true, {8, 9}},
        {"IT", false, {11}},
        {"LT", false, {9, 12}},
        {"LU", false, {8}},
        {"LV", false, {11}},
        {"MT", false, {8}},
        {"NL", true, {12}},
        {"PL", false, {10}},
        {"PT", false, {9}},
        {"RO", false, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"SE", false, {12}},
        {"SI", false, {8}},
        {"SK", false, {10}},
    };
    for (const FormatoIVA &formato : kFormatos) {
        if (prefijo == QLatin1String(formato.prefijo))
            return &formato;
    }
    return nullptr;
}

} // namespace identificadores_fiscales

QString DatosIdentificadoresFiscales::DigitosControlSEPA(const QString &Dato, const QString &Pais)
{
    using namespace identificadores_fiscales;
    // Checked before any change of case: some letters outside ASCII have ASCII capitals
    // ("ß" is "SS", the dotless "ı" is "I").
    const QString original = Dato + Pais;
    const bool ascii = std::all_of(original.cbegin(), original.cend(), [](QChar c) {
        return esDigito(c) || esCapital(c) || (c >= u'a' && c <= u'z');
    });
    if (!ascii)
        return QString();
    const QString texto = original.toUpper() + QStringLiteral("00");
    // The remainder is carried digit by digit: the number has as many digits as the text and
    // two per letter, far beyond any integer type.
    int resto = 0;
    for (QChar c : texto) {
        if (esDigito(c))
            resto = (resto * 10 + (c.unicode() - u'0')) % 97;
        else
            resto = (resto * 100 + (c.unicode() - u'A' + 10)) % 97;
    }
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QLatin1Char('0'));
}

QString DatosIdentificadoresFiscales::CalculaIBAN(const QString &CCC, const QString &Pais)
{
    if (CCC.size() != 20 ||
        !std::all_of(CCC.cbegin(), CCC.cend(), identificadores_fiscales::esDigito))
        return QString();
    const QString digitos = DigitosControlSEPA(CCC, Pais);
    return digitos.isEmpty() ? QString() : Pais + digitos + CCC;
}

QString DatosIdentificadoresFiscales::CalculaIdentificadorAcreedorSEPA(const QString &PaisISO,
                                                                       const QString &Sufijo,
                                                                       const QString &CIF)
{
    return PaisISO + DigitosControlSEPA(CIF, PaisISO) + Sufijo + CIF;
}

QString DatosIdentificadoresFiscales::GetInternationalBankId(const QString &CodigoEntidad,
                                                             const QString &CodigoSucursal,
                                                             const QString &DigitosControl,
                                                             const QString &NumeroCuenta)
{
    QString resultado = CalculaIBAN(CodigoEntidad + CodigoSucursal + DigitosControl + NumeroCuenta,
                                    QStringLiteral("ES"));
    QString lista;
    try {
        lista = LeerArchivoAnsi(
            QDir(CarpetaProgramaEfectiva()).filePath(QStringLiteral("CodigosBIC.TXT")));
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No se puede abrir el fichero de Códigos BIC!"));
        return resultado;
    }
    for (const QString &linea : LineasDeTexto(lista)) {
        if (GetElementoLista(0, linea, QStringLiteral(";")) == CodigoEntidad) {
            resultado += u'|' + GetElementoLista(2, linea, QStringLiteral(";"));
            break;
        }
    }
    return resultado;
}

QString DatosIdentificadoresFiscales::CalcularLetraNIF(qint64 NumeroDNI)
{
    // A negative number has no letter; the remainder would index before the table.
    if (NumeroDNI < 0)
        return QString();
    return QString(QLatin1Char(kLetrasControlDNI[NumeroDNI % 23]));
}

bool DatosIdentificadoresFiscales::EsDocumentoNacionalValido(const QString &Id)
{
    // [0-9] and not \d, which takes digits of every script; anchored on the whole text, so a
    // final line break is not let through as "$" would.
    static const QRegularExpression kForma(QRegularExpression::anchoredPattern(
        QStringLiteral("([a-zA-Z][0-9]{7}[a-zA-Z])|([0-9]{8}[a-zA-Z])|([a-zA-Z][0-9]{8})")));
    return kForma.match(Id).hasMatch();
}

bool DatosIdentificadoresFiscales::ValidaNIFComunitarioPorLongitud(const QString &AVat)
{
    using namespace identificadores_fiscales;
    QString numero = AVat.trimmed().toUpper();
    numero.remove(u' ').remove(u'-').remove(u'.');
    if (numero.size() < 3)
        return false;
    const FormatoIVA *formato = formatoIVA(QStringView(numero).left(2));
    if (!formato)
        return false;
    const QStringView resto = QStringView(numero).mid(2);
    if (std::find(formato->longitudes.begin(), formato->longitudes.end(), int(resto.size())) ==
        formato->longitudes.end())
        return false;
    return std::all_of(resto.begin(), resto.end(), [formato](QChar c) {
        return esDigito(c) || (formato->capitales && esCapital(c));
    });
}

QString DatosIdentificadoresFiscales::GetCodigoPaisISO(const QString &Codigo)
{
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("SELECT CodigoPaisISO FROM PAIS   WHERE Codigo = ") +
            TextoLiteralSQL(Codigo),
        QStringLiteral("Database"));
    const QString iso =
        resultado.Correcto ? LineasDeTexto(resultado.Texto).value(0).trimmed() : QString();
    return iso.isEmpty() ? Codigo : iso;
}
