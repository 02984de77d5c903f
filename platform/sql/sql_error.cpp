#include "sql_error.h"

namespace plat::sql {

SqlError::SqlError(Kind kind, const QString &message, const QString &engineText)
    : DatabaseError(message), m_kind(kind), m_engineText(engineText)
{
}

SqlError SqlError::missingTable(const QString &table, const QString &engineText)
{
    return SqlError(Kind::MissingTable,
                    QStringLiteral("El nombre de objeto '%1' no es válido.").arg(table),
                    engineText);
}

SqlError SqlError::unsupported(const QString &construct, const QString &statement)
{
    QString shown = statement.simplified();
    if (shown.size() > 200)
        shown = shown.left(200) + QStringLiteral("...");
    return SqlError(Kind::Syntax,
                    QStringLiteral("Construcción SQL no admitida: %1. Sentencia: %2")
                        .arg(construct, shown));
}

} // namespace plat::sql
