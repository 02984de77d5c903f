#pragma once

#include <QString>

#include <exception>

namespace plat {

// Failures that end an operation. Every message is Spanish and is what the user reads.
// Expected outcomes (a missing record, a locked row) are return values, not exceptions.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure reported by the database or by the data-access layer.
class DatabaseError : public Error
{
public:
    using Error::Error;
};

// A text, number or date that cannot be read as the type asked for.
class ConversionError : public Error
{
public:
    using Error::Error;
};

// Ends the current operation without any message: the global handler swallows it.
class SilentAbort : public Error
{
public:
    SilentAbort()
        : Error(QStringLiteral("Operación cancelada"))
    {}
};

// An error after which the application cannot go on.
class FatalError : public Error
{
public:
    using Error::Error;
};

} // namespace plat
