/*
 * Masks the failed statement first and then uses the secrets found in it to clean the message and
 * the engine's words, with both public constructors delegating down to the private one that stores
 * the result.
 */
#include "sql_error.h"

#include "secrets.h"

namespace plat::sql {

SqlError::SqlError(Kind kind, const QString &message, const QString &engineText,
                   const QString &statement)
    : SqlError(kind, message, engineText, [&statement] {
        // Runs before the private constructor, because the base class and the members both need
        // the list of secrets that maskSecrets fills in while it masks the statement.
        Masked masked;
        masked.statement = maskSecrets(statement, masked.secrets);
        return masked;
    }())
{}

SqlError::SqlError(const SqlError &failure, const QString &statement)
    : SqlError(failure.kind(), failure.message(), failure.engineText(), statement)
{}

SqlError::SqlError(Kind kind, const QString &message, const QString &engineText, Masked masked)
    : DatabaseError(withoutSecretValues(message, masked.secrets))
    , m_kind(kind)
    , m_engineText(withoutSecretValues(engineText, masked.secrets))
    , m_statement(std::move(masked.statement))
{}

SqlError SqlError::missingTable(const QString &table, const QString &engineText)
{
    return SqlError(Kind::MissingTable,
                    QStringLiteral("El nombre de objeto '%1' no es válido.").arg(table),
                    engineText);
}

SqlError SqlError::unsupported(const QString &construct, const QString &statement)
{
    return SqlError(Kind::Syntax,
                    QStringLiteral("Construcción SQL no admitida: %1.").arg(construct), QString(),
                    statement);
}

} // namespace plat::sql
