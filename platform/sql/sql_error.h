#pragma once

#include "base/errors.h"

#include <QStringList>

namespace plat::sql {

// Every failure of the SQL layer. The message holds the words that SQL Server would say for the
// same failure, since callers recognise failures by them:
//   MissingTable  "El nombre de objeto '<T>' no es válido."
//   DuplicateKey  "Violation of PRIMARY KEY constraint ... Key violation ..."
//   Login         "Login failed for user '<U>'."
//   Deadlock      "A deadlock was detected ..."
//   Timeout       "Query timeout expired. Se ha agotado el tiempo de espera ..."
//   MissingDatabase "Cannot open database "<D>" requested by the login. The login failed."
//   Unreachable   "No se puede conectar con el servidor de base de datos ..."
//   Denied        "The permission was denied ..."
//   Full          "Could not allocate space ... El disco o la base de datos está lleno."
// `engineText` keeps the engine's own words. The statement that failed is kept apart from the
// message, with its passwords masked (secrets.h): a message and the engine's words never quote the
// statement, and any password of the statement that they repeat becomes *****.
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
        // Opening: the catalog (SQL Server's database) does not exist on the server. The server
        // answered and the login was accepted; creating the catalog may help.
        MissingDatabase,
        // The server does not answer, or the connection to it was lost (on SQLite: the data
        // folder cannot be reached). Nothing is known of the catalog or the login.
        Unreachable,
        // The connection does not allow what the statement asks for: a change on a connection
        // opened only to read, or a column it hides.
        Denied,
        // The disk (or the database's size limit) is full: the statement wrote nothing.
        Full,
    };

    SqlError(Kind kind, const QString &message, const QString &engineText = QString(),
             const QString &statement = QString());
    // The same failure, told of the statement that caused it.
    SqlError(const SqlError &failure, const QString &statement);

    Kind kind() const { return m_kind; }
    const QString &engineText() const { return m_engineText; }
    // The statement that failed, its passwords masked; empty when the failure has none. This is
    // the form a log, a message or a stored incident may show.
    const QString &statement() const { return m_statement; }

    // The message for a table that does not exist.
    static SqlError missingTable(const QString &table, const QString &engineText = QString());
    // A construct that the translator does not handle.
    static SqlError unsupported(const QString &construct, const QString &statement);

private:
    struct Masked
    {
        QString statement;
        QStringList secrets;
    };
    SqlError(Kind kind, const QString &message, const QString &engineText, Masked masked);

    Kind m_kind;
    QString m_engineText;
    QString m_statement;
};

} // namespace plat::sql
