// Currencies of MONEDA, conversions at a rate, the decimals of prices and amounts in words.

#include "monedas.h"

#include "apertura_tablas.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"

#include "common/numeros_fechas.h"
#include "common/numeros_letras.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

#include <cmath>

namespace monedas {

// The current row of Moneda when the currency is found, else nothing. A MONEDA that cannot be
// read is no answer (0 decimals or a rate of 0 would be taken for the currency's own): the
// failure reaches the caller, as plat::SilentAbort once the opening has said why.
plat::Field *campoMoneda(TOKTTable &Moneda, int Codigo, const char *Campo)
{
    // The real name is resolved at the first lookup only; later lookups find it already set.
    if (Moneda.TableName().isEmpty())
        Moneda.SetTableName(DatosNombresTablas::NombreTablaReal(QStringLiteral("MONEDA")));
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(Moneda))
        throw plat::SilentAbort();
    try {
        if (!Moneda.FindKey({Codigo}))
            return nullptr;
    } catch (const plat::sql::SqlError &) {
        // Stands ahead of the plat::Error handler, whose null would pass a failed read off as a
        // currency that does not exist.
        throw; // the table could not be read
    } catch (const plat::Error &) {
        return nullptr; // a key that is no currency code
    }
    // The field shows the table's current row, so a caller takes its value before another lookup
    // moves Moneda.
    return Moneda.FindField(QLatin1String(Campo));
}

bool esVocal(QChar c)
{
    // Expects capitals: a lower-case vowel counts as a consonant here.
    return QStringLiteral("AEIOUÁÉÍÓÚÜ").contains(c);
}

QChar sinTilde(QChar c)
{
    // The two texts are matched by position, so a letter added to one needs its partner at the
    // same place in the other. "Ü" is in neither and comes back as it is.
    static const QString kConTilde = QStringLiteral("ÁÉÍÓÚ");
    static const QString kSinTilde = QStringLiteral("AEIOU");
    const qsizetype i = kConTilde.indexOf(c);
    return i < 0 ? c : kSinTilde.at(i);
}

// The Spanish plural of one word in capitals: a vowel takes "S" ("EURO", "LIBRA"); "Z" becomes
// "CES"; a final "S" or "X" stays; a consonant after a vowel takes "ES", losing the accent of a
// stressed last syllable ("DÓLAR" "DÓLARES", "FLORÍN" "FLORINES"); two consonants, as foreign
// names end, take "S" ("RAND").
QString plural(const QString &Palabra)
{
    // A word ending in a digit or a point, such as "EE.UU.", has no plural and stays whole.
    if (Palabra.isEmpty() || !Palabra.back().isLetter())
        return Palabra;
    const QChar ultima = Palabra.back();
    if (esVocal(ultima))
        return Palabra + u'S';
    if (ultima == u'S' || ultima == u'X')
        return Palabra;
    if (ultima == u'Z')
        return Palabra.chopped(1) + QStringLiteral("CES");
    // The length is tested before the letter before last is read, so a single consonant never
    // indexes outside the word.
    if (ultima == u'Y' || Palabra.size() < 2 || !esVocal(Palabra.at(Palabra.size() - 2)))
        return Palabra + u'S';
    QString palabra = Palabra;
    // Only the last vowel can lose its accent. In "DÓLAR" that is the "A", so the "Ó" is kept; in
    // "FLORÍN" it is the "Í" itself, which becomes "I".
    for (qsizetype i = palabra.size() - 1; i >= 0; --i) {
        if (esVocal(palabra.at(i))) {
            palabra[i] = sinTilde(palabra.at(i));
            break;
        }
    }
    return palabra + QStringLiteral("ES");
}

bool esSigla(const QString &Palabra)
{
    // Without a lower-case letter a word still needs one letter to count as an acronym: "USA"
    // does, "100" does not.
    bool letras = false;
    for (QChar c : Palabra) {
        if (c.isLower())
            return false;
        letras = letras || c.isLetter();
    }
    return letras;
}

} // namespace monedas

// Like the three lookups that follow, leaves the shared table Moneda on the currency it finds;
// code that relies on that table's position must expect it to move.
int TModuloDatos::DecimalesMoneda(int CodigoMoneda)
{
    const plat::Field *campo = monedas::campoMoneda(*Moneda, CodigoMoneda, "Decimales");
    return campo ? campo->AsInteger() : 0;
}

double TModuloDatos::CambioMoneda(int CodigoMoneda)
{
    const plat::Field *campo = monedas::campoMoneda(*Moneda, CodigoMoneda, "Cambio");
    return campo ? campo->AsFloat() : 0;
}

QString TModuloDatos::AbreviaturaMoneda(int CodigoMoneda)
{
    const plat::Field *campo = monedas::campoMoneda(*Moneda, CodigoMoneda, "Abreviatura");
    return campo ? campo->AsString() : QString();
}

QString TModuloDatos::DescripcionMoneda(int CodigoMoneda)
{
    const plat::Field *campo = monedas::campoMoneda(*Moneda, CodigoMoneda, "Descripcion");
    return campo ? campo->AsString() : QString();
}

int TModuloDatos::DecimalesPrecio()
{
    QString extendidas;
    try {
        // With PARAGENE closed or its field unreadable the text stays empty, no line matches and
        // the answer is 2.
        if (ParamGenerales->Active())
            extendidas =
                ParamGenerales->FieldByName(QStringLiteral("PlantillaNumericaExt"))->AsString();
    } catch (const std::exception &) {
        extendidas.clear();
    }
    static const QString kClave = QStringLiteral("PlantillaNumerica2");
    for (const QString &linea : LineasDeTexto(extendidas)) {
        if (linea.section(u'=', 0, 0) != kClave)
            continue;
        // For "PlantillaNumerica2=#,##0.000 X;Y" the key goes first, then what follows ";",
        // leaving "#,##0.000 X"; the text after the point up to the blank is "000", so prices have
        // 3 decimals. The length is what counts, not which characters are there.
        const QString plantilla = QString(linea).remove(kClave + u'=').section(u';', 0, 0);
        const qsizetype punto = plantilla.indexOf(u'.');
        const QString decimales =
            punto < 0 ? QString() : plantilla.mid(punto + 1).section(u' ', 0, 0);
        return decimales.size() > 2 ? int(decimales.size()) : 2;
    }
    return 2;
}

double TModuloDatos::ValorAlCambio(double Valor, double Cambio, const QString &Opciones)
{
    // A rate of 0, which CambioMoneda gives for a currency not found, would otherwise wipe out the
    // amount or divide by zero.
    const double cambio = Cambio == 0 ? 1 : Cambio;
    bool invertido = false;
    try {
        invertido =
            ParamGenerales->Active() &&
            ParamGenerales->FieldByName(QStringLiteral("TipoCambioInvertido"))->AsString() ==
                QLatin1String("SI");
    } catch (const std::exception &) {
        invertido = false;
    }
    // 100 at a rate of 1.25 gives 125, or 80 when the rate is inverted.
    const double convertido = invertido ? Valor * (1 / cambio) : Valor * cambio;
    if (Opciones.contains(QLatin1String("SinRedondeo")))
        return convertido;
    int decimales = Servicios().DecimalesMonedaBase;
    // "DecimalesMoneda=3,Otra" rounds to 3 decimals; a value that is no whole number leaves the
    // base currency's decimals in force.
    if (Opciones.contains(QLatin1String("DecimalesMoneda="))) {
        bool numero = false;
        const int dados =
            GetTextoEntre(Opciones, QStringLiteral("DecimalesMoneda="), QStringLiteral(","))
                .trimmed()
                .toInt(&numero);
        if (numero)
            decimales = dados;
    }
    return RedondearDecimales(convertido, decimales);
}

// Shortcuts for callers that include only monedas.h; both throw plat::FatalError while no module
// exists.
int DecimalesMoneda(int CodigoMoneda)
{
    return ModuloDatos().DecimalesMoneda(CodigoMoneda);
}

double ValorAlCambio(double Valor, double Cambio, const QString &Opciones)
{
    return ModuloDatos().ValorAlCambio(Valor, Cambio, Opciones);
}

// Applies no rate, whatever Modo says: the number is only formatted again. The "D" and "H" marks
// are taken out first because they would spoil the number, and go back at its end, so "D1500"
// comes out with its "D" last.
QString DatosMonedas::ConversionAMonedaAlternativa(const QString &Valor, const QString &Modo)
{
    Q_UNUSED(Modo)
    const bool debe = Valor.contains(u'D');
    const bool haber = Valor.contains(u'H');
    const QString numero = QString(Valor).remove(u'D').remove(u'H');
    QString texto = FormatearNumero(3, TextoANumero(numero));
    if (debe)
        texto += u'D';
    if (haber)
        texto += u'H';
    return texto;
}

QString DatosMonedas::NombreMonedaEnLetras(const QString &Descripcion, bool Plural)
{
    const QStringList palabras = Descripcion.simplified().split(u' ', Qt::SkipEmptyParts);
    // Acronyms can be told apart only when the description also has lower-case letters. "Dólar
    // USA" gives "DÓLARES USA", while in a description all in capitals every word before "DE" is
    // treated as an ordinary one.
    const bool conMinusculas = Descripcion != Descripcion.toUpper();
    QStringList resultado;
    bool cambiar = Plural;
    for (const QString &palabra : palabras) {
        const QString mayusculas = palabra.toUpper();
        // What follows "de" or "del" qualifies the name and stays singular: "Corona de Noruega"
        // gives "CORONAS DE NORUEGA".
        if (mayusculas == QLatin1String("DE") || mayusculas == QLatin1String("DEL"))
            cambiar = false;
        const bool sigla = conMinusculas && monedas::esSigla(palabra);
        resultado.append(cambiar && !sigla ? monedas::plural(mayusculas) : mayusculas);
    }
    return resultado.join(u' ');
}

QString TModuloDatos::ImporteEnLetrasConMoneda(double Importe, int CodigoMoneda)
{
    QString descripcion = DescripcionMoneda(CodigoMoneda).simplified();
    if (descripcion.isEmpty())
        descripcion = QStringLiteral("Euro");
    const QString singular = DatosMonedas::NombreMonedaEnLetras(descripcion, false);
    const bool femenino = singular.section(u' ', 0, 0).endsWith(u'A');

    // The decisions follow the amount as it is spelled: rounded to cents.
    const double redondeado = RedondearDecimales(std::fabs(Importe), 2);
    // Rounded rather than truncated, since a product such as 121.05 * 100 may fall just under
    // 12105 and lose a cent. Whole cents also settle the carry: 0.999 becomes 100 cents, so entero
    // is 1 and the name is singular.
    const qint64 centimos = std::llround(redondeado * 100);
    const qint64 entero = centimos / 100;
    const qint64 fraccion = centimos % 100;

    const QString texto = NumeroEnLetras(QStringLiteral("FEMENINO"), Importe);
    const auto masculino = [](QString palabras) {
        return palabras.replace(QLatin1String("CIENTAS"), QLatin1String("CIENTOS"))
            .replace(QLatin1String("UNA"), QLatin1String("UN"));
    };
    QString enteros = texto.section(QStringLiteral(" CON "), 0, 0).trimmed();
    if (!femenino)
        enteros = masculino(enteros);
    // The plural starts from descripcion, not from singular, which is already in capitals and no
    // longer shows which words were acronyms.
    const QString nombre =
        entero == 1 ? singular : DatosMonedas::NombreMonedaEnLetras(descripcion, true);
    if (fraccion == 0)
        return enteros + u' ' + nombre;
    // Cents take the masculine even when the currency is feminine, so this part is converted
    // whatever femenino says.
    const QString centimosEnLetras = masculino(texto.section(QStringLiteral(" CON "), 1).trimmed());
    return enteros + u' ' + nombre + QStringLiteral(" CON ") + centimosEnLetras +
           (fraccion == 1 ? QStringLiteral(" CENT") : QStringLiteral(" CENTS"));
}
