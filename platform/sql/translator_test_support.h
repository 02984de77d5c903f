#pragma once

// What the translator's tests share.

#include "sql/translator.h"

#include <QStringList>

namespace translatortest {

// Text columns as a catalog would answer for them, whatever the table.
inline plat::sql::ColumnText textColumn(const QString &, const QString &column)
{
    static const QStringList names{QStringLiteral("Nombre"), QStringLiteral("Descripcion"),
                                   QStringLiteral("Texto")};
    return names.contains(column, Qt::CaseInsensitive) ? plat::sql::ColumnText::Text
                                                       : plat::sql::ColumnText::Unknown;
}

} // namespace translatortest
