#pragma once

#include "base/errors.h"

namespace plat::sql {

// Every failure of the SQL layer. The message holds the words that SQL Server would say for the
// same failure, since callers recognise failures by them:
//   MissingTable  "El nombre de objeto '<T>' no es válido."
//   DuplicateKey  "Violation of PRIMARY KEY constraint ... Key violation ..."
//   Login         "Login failed for user '<U>'."
//   Deadlock      "A deadlock was detected ..."
//   Timeout       "Query timeout expired. Se ha agotado el tiempo de espera ..."
// `engineText` keeps the engine's own words (never with a password in them).
class SqlError : public DatabaseError
{
public:
    enum class Kind {
        MissingTable,
        DuplicateKey,
        Busy,
        Deadlock,
        Login,
        Syntax,
        Other,
        Timeout, // the statement ran past its command time-out and was stopped
    };

    SqlError(Kind kind, const QString &message, const QString &engineText = QString());

    Kind kind() const { return m_kind; }
    const QString &engineText() const { return m_engineText; }

    // The message for a table that does not exist.
    static SqlError missingTable(const QString &table, const QString &engineText = QString());
    // A construct that the translator does not handle.
    static SqlError unsupported(const QString &construct, const QString &statement);

private:
    Kind m_kind;
    QString m_engineText;
};

} // namespace plat::sql
