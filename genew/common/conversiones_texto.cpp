#include "conversiones_texto.h"

#include "common/cp1252.h"
#include "common/rutinas_texto.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/regional.h"
#include "sql/identifiers.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace conversiones_texto {

char16_t plegarAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Named character references: those of Latin-1 from U+00A0 on, in code order, then the markup
// and typographic ones.
constexpr const char *kConversionEntidadesLatin1[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct ConversionEntidad
{
    const char *nombre;
    char32_t caracter;
};

constexpr ConversionEntidad kConversionEntidadesOtras[] = {
    {"amp", U'&'},         {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},
    {"apos", U'\''},       {"euro", U'\u20AC'},   {"ndash", U'\u2013'},  {"mdash", U'\u2014'},
    {"lsquo", U'\u2018'},  {"rsquo", U'\u2019'},  {"sbquo", U'\u201A'},  {"ldquo", U'\u201C'},
    {"rdquo", U'\u201D'},  {"bdquo", U'\u201E'},  {"bull", U'\u2022'},   {"hellip", U'\u2026'},
    {"trade", U'\u2122'},  {"permil", U'\u2030'}, {"dagger", U'\u2020'}, {"Dagger", U'\u2021'},
    {"lsaquo", U'\u2039'}, {"rsaquo", U'\u203A'}, {"OElig", U'\u0152'},  {"oelig", U'\u0153'},
    {"Scaron", U'\u0160'}, {"scaron", U'\u0161'}, {"Yuml", U'\u0178'},   {"ensp", U'\u2002'},
    {"emsp", U'\u2003'},   {"thinsp", U'\u2009'},
};

const QHash<QString, char32_t> &entidades()
{
    static const QHash<QString, char32_t> entidades = [] {
        QHash<QString, char32_t> h;
        char32_t codigo = 0xA0;
        for (const char *nombre : kConversionEntidadesLatin1)
            h.insert(QLatin1String(nombre), codigo++);
        for (const auto &entidad : kConversionEntidadesOtras)
            h.insert(QLatin1String(entidad.nombre), entidad.caracter);
        return h;
    }();
    return entidades;
}

// The character of a numeric reference. Codes 128 to 159 stand for the characters of the
// Windows code page there, as browsers read them; a code that is no character gives U+FFFD.
QString caracterNumerico(qint64 codigo)
{
    if (codigo >= 0x80 && codigo <= 0x9F)
        return TextoDeAnsi(QByteArray(1, static_cast<char>(codigo)));
    if (codigo <= 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
        return QString(QChar(0xFFFD));
    const char32_t c = static_cast<char32_t>(codigo);
    return QString::fromUcs4(&c, 1);
}

// Texto with its character references decoded; an unknown name is left as it is.
QString decodificarEntidades(const QString &Texto)
{
    static const QRegularExpression referencia(
        QStringLiteral("&(#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,7});"));
    QString resultado;
    qsizetype desde = 0;
    for (auto it = referencia.globalMatch(Texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString cuerpo = m.captured(1);
        QString caracter;
        if (cuerpo.startsWith(u'#')) {
            const bool hex = cuerpo.size() > 1 && (cuerpo.at(1) == u'x' || cuerpo.at(1) == u'X');
            caracter = caracterNumerico(cuerpo.mid(hex ? 2 : 1).toLongLong(nullptr, hex ? 16 : 10));
        } else {
            const auto encontrada = entidades().constFind(cuerpo);
            if (encontrada == entidades().constEnd())
                continue;
            const char32_t c = *encontrada;
            caracter = QString::fromUcs4(&c, 1);
        }
        resultado += QStringView(Texto).mid(desde, m.capturedStart() - desde);
        resultado += caracter;
        desde = m.capturedEnd();
    }
    resultado += QStringView(Texto).mid(desde);
    return resultado;
}

// Whether a character is trimmed from the ends of a text: blanks and control characters.
bool esRecortable(QChar c)
{
    return c.unicode() <= u' ';
}

// A whole integer text read as a 32-bit integer; false when it is none.
bool textoEntero(const QString &texto, int &valor)
{
    qint64 v = 0;
    if (!plat::regional::tryStrToInt(texto, v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
        return false;
    }
    valor = static_cast<int>(v);
    return true;
}

// A number rounded to the nearest integer, halves to the even one; 0 when it does not fit.
int redondearPar(double v)
{
    if (!std::isfinite(v))
        return 0;
    double r = std::round(v); // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5 && std::fmod(r, 2.0) != 0.0)
        r -= std::copysign(1.0, v);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(r);
}

} // namespace conversiones_texto

QString StringReplaceBoyerMoore(const QString &aSourceString, const QString &aFindString,
                                const QString &aReplaceString, OpcionesReemplazo Flags,
                                const QString &Opciones)
{
    const qsizetype n = aSourceString.size();
    const qsizetype m = aFindString.size();
    if (m == 0 || m > n)
        return aSourceString;
    const bool ignorar = Flags.testFlag(OpcionReemplazo::IgnorarMayusculas);
    const bool todas = Flags.testFlag(OpcionReemplazo::ReemplazarTodo);
    const char16_t *fuente = reinterpret_cast<const char16_t *>(aSourceString.constData());
    const char16_t *busca = reinterpret_cast<const char16_t *>(aFindString.constData());
    auto plegar = [ignorar](char16_t c) {
        return ignorar ? conversiones_texto::plegarAscii(c) : c;
    };

    // Horspool's table: how far the candidate end may move on, by the source character there.
    // One entry per code unit, filled once per call; both cases of a letter share their entry.
    // Entries are capped at 65535: a shorter move is always safe, and only find texts longer
    // than that move less than they could.
    auto salto = [](qsizetype s) { return static_cast<quint16>(std::min<qsizetype>(s, 0xFFFF)); };
    auto saltos = std::make_unique_for_overwrite<quint16[]>(0x10000);
    std::fill_n(saltos.get(), 0x10000, salto(m));
    for (qsizetype p = 0; p + 1 < m; ++p)
        saltos[plegar(busca[p])] = salto(m - 1 - p);
    const char16_t ultimo = plegar(busca[m - 1]);

    QString resultado;
    resultado.reserve(n);
    qsizetype copiadoHasta = 0; // the source before this position is in the result already
    qsizetype fin = m - 1;      // the position of the candidate's last character
    while (fin < n) {
        const char16_t c = plegar(fuente[fin]);
        if (c == ultimo) {
            const qsizetype inicio = fin - (m - 1);
            qsizetype j = m - 2;
            while (j >= 0 && plegar(fuente[inicio + j]) == plegar(busca[j]))
                --j;
            if (j < 0) {
                resultado += QStringView(aSourceString).mid(copiadoHasta, inicio - copiadoHasta);
                resultado += aReplaceString;
                copiadoHasta = inicio + m;
                if (!todas)
                    break;
                fin = copiadoHasta + m - 1;
                continue;
            }
        }
        fin += saltos[c];
    }
    if (copiadoHasta == 0)
        return aSourceString;
    resultado += QStringView(aSourceString).mid(copiadoHasta);
    return resultado;
}

QString HtmlToText(const QString &Html)
{
    using RE = QRegularExpression;
    // A line break of the source right after a tag that breaks the line belongs to that break.
    static const RE saltoLinea(QStringLiteral(R"((?i)<\s*br\b[^>]*>[ \t]*(\r\n|\r|\n)?)"));
    static const RE regla(QStringLiteral(R"((?i)<\s*hr\b[^>]*>[ \t]*(\r\n|\r|\n)?)"));
    static const RE cierreBloque(
        QStringLiteral(R"((?i)<\s*/\s*(p|div|h[1-6]|tr|li)\s*>[ \t]*(\r\n|\r|\n)?)"));
    static const RE aperturaBloque(
        QStringLiteral(R"((?i)<\s*(p|div|ul|ol|table|tr|li|h[1-6])(\s[^>]*)?>)"));
    static const RE guion(QStringLiteral(R"((?is)<\s*script\b.*?</\s*script\s*>)"));
    static const RE estilo(QStringLiteral(R"((?is)<\s*style\b.*?</\s*style\s*>)"));
    static const RE etiqueta(QStringLiteral(R"((?s)<[^>]*>)"));
    static const RE blancos(QStringLiteral(R"([ \t]+)"));
    static const RE lineaEnBlanco(QStringLiteral(R"((\r\n)\s+(\r\n))"));
    static const RE lineasVacias(QStringLiteral(R"((\r\n){3,})"));

    QString texto = Html;
    texto.replace(saltoLinea, CRLF);
    texto.replace(regla, CRLF);
    texto.replace(cierreBloque, CRLF);
    texto.remove(aperturaBloque);
    texto.remove(guion);
    texto.remove(estilo);
    texto.remove(etiqueta);
    texto = conversiones_texto::decodificarEntidades(texto);
    texto.replace(QChar(0x00A0), u' ');
    texto.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    texto.replace(blancos, QStringLiteral(" "));
    texto.replace(lineaEnBlanco, QStringLiteral("\\1\\2"));
    texto.replace(lineasVacias, CRLF + CRLF);

    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && conversiones_texto::esRecortable(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && conversiones_texto::esRecortable(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

QString ImagenAStringBase64(const QString &NombreArchivo)
{
    if (!QFileInfo::exists(NombreArchivo))
        throw plat::Error(QStringLiteral("No se encuentra el archivo: %1").arg(NombreArchivo));
    QFile archivo(NombreArchivo);
    if (!archivo.open(QIODevice::ReadOnly)) {
        throw plat::Error(QStringLiteral("No se puede leer el archivo %1: %2")
                              .arg(NombreArchivo, archivo.errorString()));
    }
    const QByteArray base64 = archivo.readAll().toBase64();
    constexpr qsizetype kLinea = 76;
    QString texto;
    texto.reserve(base64.size() + base64.size() / kLinea * 2);
    for (qsizetype i = 0; i < base64.size(); i += kLinea) {
        if (i > 0)
            texto += CRLF;
        texto += QLatin1String(base64.mid(i, kLinea));
    }
    return texto;
}

QString GetElementoListaDesdeFinal(int N, const QString &Lista, const QString &Separador)
{
    if (N < 0)
        return QString();
    const QString separador = Separador.isEmpty() ? QStringLiteral("|") : Separador;
    const int ultimo = static_cast<int>(Lista.count(separador));
    return GetElementoLista(std::max(ultimo - N, 0), Lista, separador);
}

QString QuitarDuplicadosLista(const QString &Lista, const QString &Separador)
{
    const QString separador = Separador.isEmpty() ? QStringLiteral("|") : Separador;
    QStringList elementos = Lista.split(separador);
    const bool terminaEnSeparador = Lista.endsWith(separador);
    if (terminaEnSeparador)
        elementos.removeLast(); // the final separator closes the last element
    QSet<QString> vistos;
    QString resultado;
    for (qsizetype i = 0; i < elementos.size(); ++i) {
        const QString &elemento = elementos.at(i);
        const QString clave = elemento.toCaseFolded();
        if (vistos.contains(clave))
            continue;
        vistos.insert(clave);
        resultado += elemento;
        if (i + 1 < elementos.size() || terminaEnSeparador)
            resultado += separador;
    }
    return resultado;
}

int VariantAEntero(const QVariant &Valor)
{
    if (!Valor.isValid() || Valor.isNull())
        return 0;
    int entero = 0;
    switch (Valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong v = Valor.toLongLong();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? static_cast<int>(v)
                   : 0;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = Valor.toULongLong();
        return v <= qulonglong(std::numeric_limits<int>::max()) ? static_cast<int>(v) : 0;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList lista = Valor.toList();
        if (lista.isEmpty() || !conversiones_texto::textoEntero(lista.first().toString(), entero))
            return 0;
        return entero;
    }
    case QMetaType::QByteArray:
        return conversiones_texto::textoEntero(TextoDeAnsi(Valor.toByteArray()), entero) ? entero
                                                                                         : 0;
    case QMetaType::QString: {
        const QString texto = Valor.toString();
        if (conversiones_texto::textoEntero(texto, entero))
            return entero;
        double numero = 0;
        return plat::regional::tryStrToFloat(texto, numero)
                   ? conversiones_texto::redondearPar(numero)
                   : 0;
    }
    case QMetaType::Bool:
        return Valor.toBool() ? 1 : 0;
    default:
        break;
    }
    if (Valor.metaType() == QMetaType::fromType<plat::DateTime>())
        return conversiones_texto::redondearPar(Valor.value<plat::DateTime>().value());
    bool ok = false;
    const double numero = Valor.toDouble(&ok);
    return ok ? conversiones_texto::redondearPar(numero) : 0;
}

bool NombreIdentificadorValido(const QString &Nombre, QString &NombreValido)
{
    NombreValido = plat::sql::plainIdentifierFrom(Nombre, 25);
    return !Nombre.isEmpty() && NombreValido == Nombre;
}

QString SetSeccionTexto(const QString &Seccion, const QString &Texto, const QString &Cuerpo)
{
    QString texto = Texto;
    if (!Seccion.isEmpty()) {
        QString seccion = Seccion;
        if (seccion.startsWith(u'[')) {
            seccion.remove(u'[');
            seccion.remove(u']');
        }
        const QString cabecera = u'[' + seccion + u']';
        const QString anterior = GetTextoEntre(texto, cabecera + CRLF, QStringLiteral("["));
        texto.remove(cabecera + CRLF + anterior);
        texto += CRLF + cabecera + CRLF + Cuerpo;
    }
    texto = ReemplazarTextoRepetido(CRLF + CRLF + CRLF, CRLF + CRLF, texto);
    qsizetype inicio = 0;
    while (inicio < texto.size() && (texto.at(inicio) == u'\r' || texto.at(inicio) == u'\n'))
        ++inicio;
    return texto.mid(inicio);
}

QString GetSeccionesTexto(const QString &Texto)
{
    // "." stops at a line feed, so each match lies within one line and reaches its last "]".
    static const QRegularExpression seccion(QStringLiteral(R"(\[.*\])"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString nombres;
    for (auto it = seccion.globalMatch(Texto); it.hasNext();)
        nombres += it.next().captured(0) + CRLF;
    nombres.remove(u'[');
    nombres.remove(u']');
    return nombres;
}

QString GetAcronimoParametroCfg(const QString &Parametro)
{
    QString nombre = Parametro;
    nombre.remove(u' ');
    return AbreviarTexto(nombre, 1).remove(u'.');
}
