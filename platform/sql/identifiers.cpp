/*
 * Checks names, and builds names and text literals, for use in SQL statement text. The character
 * tests at the top feed isPlainIdentifier, which the list, qualified-name, catalog and bracketing
 * functions all call, so a change to its rule reaches each of them. plainIdentifierFrom shares the
 * same character test and length limit but repairs a name instead of refusing it. The functions
 * keep no state between calls.
 */
#include "identifiers.h"

#include "sql_error.h"
#include "translator_internal.h"

#include <algorithm>

namespace plat::sql {

namespace identifiers {

constexpr qsizetype kIdentifierMaxLength = 128;

bool isAsciiLetter(char16_t c)
{
    // The ranges are compared directly because QChar::isLetter would also accept letters such as
    // "ñ".
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isIdentifierChar(char16_t c)
{
    return isAsciiLetter(c) || c == u'_' || (c >= u'0' && c <= u'9');
}

} // namespace identifiers

bool isReservedWord(QStringView name)
{
    return tsql::reservedWords().contains(name);
}

bool isPlainIdentifier(QStringView name)
{
    // The empty test has to come first, since front() below needs at least one character.
    if (name.isEmpty() || name.size() > identifiers::kIdentifierMaxLength)
        return false;
    const char16_t first = name.front().unicode();
    if (!identifiers::isAsciiLetter(first) && first != u'_')
        return false;
    for (const QChar c : name) {
        if (!identifiers::isIdentifierChar(c.unicode()))
            return false;
    }
    return true;
}

bool arePlainIdentifiers(const QStringList &names)
{
    for (const QString &name : names) {
        if (!isPlainIdentifier(name))
            return false;
    }
    return true;
}

bool isQualifiedName(QStringView name)
{
    qsizetype parts = 0;
    for (const QStringView part : name.tokenize(u'.')) {
        // A fourth part ends the loop before it is checked. tokenize keeps empty parts, so
        // "GENERAL..USUARIO" yields an empty second part, which isPlainIdentifier refuses.
        if (++parts > 3 || !isPlainIdentifier(part))
            return false;
    }
    return parts > 0;
}

void checkCatalogName(const QString &catalog)
{
    if (isPlainIdentifier(catalog))
        return;
    // The name is shown between quotes with its control characters spelled out, so that the
    // message shows what was given even when it holds line breaks.
    QString shown = catalog.left(identifiers::kIdentifierMaxLength + 8);
    shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    throw SqlError(SqlError::Kind::Other,
                   QStringLiteral("El nombre de base de datos '%1' no es válido: sólo puede tener "
                                  "letras sin acentos, cifras y '_', no puede empezar por una "
                                  "cifra ni pasar de %2 caracteres.")
                       .arg(shown)
                       .arg(identifiers::kIdentifierMaxLength));
}

QString plainIdentifierFrom(QStringView name, qsizetype maxLength)
{
    // A negative maxLength is clamped to 0 and gives the empty name.
    QString made = name.left(std::clamp<qsizetype>(maxLength, 0, identifiers::kIdentifierMaxLength))
                       .toString();
    for (QChar &c : made) {
        if (!identifiers::isIdentifierChar(c.unicode()))
            c = u'_';
    }
    // Only ASCII digits are left at this point. The digit is replaced, not prefixed, so the length
    // limit still holds: "9;DROP" becomes "9_DROP" and then "__DROP".
    if (!made.isEmpty() && made.front().isDigit())
        made.front() = u'_';
    return made;
}

QString bracketedName(const QString &name)
{
    if (isPlainIdentifier(name))
        return name;
    QString inner = name;
    // Only the closing bracket could end the name early, so "[" stays single.
    inner.replace(u']', QStringLiteral("]]"));
    return u'[' + inner + u']';
}

QString textLiteral(QStringView text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'\'';
    for (const QChar c : text) {
        if (c == u'\'')
            literal += c;
        literal += c;
    }
    literal += u'\'';
    return literal;
}

} // namespace plat::sql
