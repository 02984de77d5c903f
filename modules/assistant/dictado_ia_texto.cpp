// The text routines of dictation: spoken dataset references and the merging of the dictated
// text with a control's. They keep no state and run on any thread.
#include "dictado_ia.h"

#include <QRegularExpression>

namespace {

const QString kArroba = QStringLiteral("@");

} // namespace

bool NumberWordToDigits(const QString &Word, QString &Digits)
{
    Digits.clear();
    QString palabra = Word.trimmed().toLower();
    if (palabra.isEmpty())
        return false;
    const bool soloCifras = std::all_of(palabra.cbegin(), palabra.cend(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (soloCifras) {
        Digits = palabra;
        return true;
    }
    palabra.replace(u'á', u'a')
        .replace(u'é', u'e')
        .replace(u'í', u'i')
        .replace(u'ó', u'o')
        .replace(u'ú', u'u');
    static const char *const kPalabras[] = {"un",    "uno",  "una",   "dos",  "tres",  "cuatro",
                                            "cinco", "seis", "siete", "ocho", "nueve", "diez"};
    static const int kValores[] = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (size_t i = 0; i < std::size(kPalabras); ++i) {
        if (palabra == QLatin1String(kPalabras[i])) {
            Digits = QString::number(kValores[i]);
            return true;
        }
    }
    return false;
}

QString NormalizeTranscription(const QString &Texto)
{
    // "arroba" and one digit or one of the number words, as whole words. Each match is replaced
    // where it stands, so that "arroba uno" in a text never changes "arroba unos" elsewhere.
    static const QRegularExpression patron(
        QStringLiteral("\\barroba\\s+(\\d|(?:un|uno|una|dos|tres|cuatro|cinco|seis|siete|ocho|"
                       "nueve|diez))\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString resultado;
    qsizetype desde = 0;
    for (QRegularExpressionMatchIterator it = patron.globalMatch(Texto); it.hasNext();) {
        const QRegularExpressionMatch coincidencia = it.next();
        QString cifras;
        if (!NumberWordToDigits(coincidencia.captured(1), cifras))
            continue;
        resultado += Texto.mid(desde, coincidencia.capturedStart() - desde) + kArroba + cifras;
        desde = coincidencia.capturedEnd();
    }
    return resultado + Texto.mid(desde);
}

QString CombinarTextoDictado(const QString &Nuevo, const QString &Actual, const QString &Separador)
{
    QString resultado = Nuevo.isEmpty()    ? Actual
                        : Actual.isEmpty() ? Nuevo
                                           : Actual + Separador + Nuevo;
    if (resultado.endsWith(QLatin1String("\r\n")))
        resultado.chop(2);
    return resultado.trimmed();
}
