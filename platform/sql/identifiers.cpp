#include "identifiers.h"

#include "sql_error.h"

namespace plat::sql {

namespace {

constexpr qsizetype kIdentifierMaxLength = 128;

bool isAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

bool isPlainIdentifier(QStringView name)
{
    if (name.isEmpty() || name.size() > kIdentifierMaxLength)
        return false;
    const char16_t first = name.front().unicode();
    if (!isAsciiLetter(first) && first != u'_')
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!isAsciiLetter(u) && u != u'_' && !(u >= u'0' && u <= u'9'))
            return false;
    }
    return true;
}

void checkCatalogName(const QString &catalog)
{
    if (isPlainIdentifier(catalog))
        return;
    // The name is shown between quotes with its control characters spelled out, so that the
    // message shows what was given even when it holds line breaks.
    QString shown = catalog.left(kIdentifierMaxLength + 8);
    shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    throw SqlError(SqlError::Kind::Other,
                   QStringLiteral("El nombre de base de datos '%1' no es válido: sólo puede tener "
                                  "letras sin acentos, cifras y '_', no puede empezar por una "
                                  "cifra ni pasar de %2 caracteres.")
                       .arg(shown)
                       .arg(kIdentifierMaxLength));
}

} // namespace plat::sql
