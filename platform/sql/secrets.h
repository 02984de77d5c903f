#pragma once

#include <QString>
#include <QStringList>

namespace plat::sql {

// The one routine that hides passwords in a statement, or in a text that quotes one, before a
// person or a file sees it. A hidden value becomes '*****'. Hidden are:
//   - a literal compared with, assigned to or given after a password's name: a column, a
//     variable or a keyword such as PASSWORD, Clave, ClaveAcceso, Pwd ("SET Clave = 'x'",
//     "WITH PASSWORD = 'x'", "ALTER ROLE r PASSWORD 'x'", "@Password = 'x'", "'x' = Clave"),
//     and the literal after IDENTIFIED BY;
//   - the literals placed in a password column of an INSERT ... VALUES;
//   - every literal given to a procedure named after passwords (sp_password);
//   - a literal that holds a connection string's credential ("...;Password=x" or "Pwd=x") or a
//     URL with a user's password (postgresql://user:x@host), and, outside literals, the value of
//     such a credential.
// The text is read as T-SQL tokens (a message's own characters, such as "¡" or ":", read as
// blanks), and also scanned as plain text for a password's name followed by a value, which finds
// what tokens cannot: a comment, or a value left unterminated, hidden then to the end of the text.
// Masking a masked text changes nothing.
QString maskSecrets(const QString &text);

// The same, also giving the values it hid as they stand between their quotes (doubled quotes
// undone): an engine's message that repeats one of them can be cleaned with withoutSecretValues.
QString maskSecrets(const QString &text, QStringList &values);

// Whether a name (a column, a variable, a keyword or a connection string's key) names a
// password: Clave and its kin (ClaveAcceso, ClaveNueva, ...), and any name holding password,
// passwd, pwd, contraseña or secret, without regard to case.
bool isSecretName(const QString &name);

// The text with every occurrence of the values that stands apart from letters and digits
// replaced by *****.
QString withoutSecretValues(const QString &text, const QStringList &values);

} // namespace plat::sql
