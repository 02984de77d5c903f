#pragma once

#include "base/errors.h"

#include <QString>

namespace plat::net {

// A transfer with an outside server that failed. The message is Spanish, for the user: it names
// the server by host and port, never by its address in full (which may carry a user, a password
// or a key in its query), and holds no credential. The kind says what went wrong, so that a
// caller words its own message by kind, never by matching the text.
class TransferError : public Error
{
public:
    enum class Kind {
        // The address cannot be used: malformed, without a host, or of a protocol the caller
        // does not allow. Nothing was sent.
        Address,
        // Refused by our own rules before connecting (credentials over a plain connection).
        Refused,
        // The host name does not resolve, or nobody answers on the port. Nothing was sent.
        Unreachable,
        // The connection (TLS handshake included) was not made within the connect time-out.
        // Nothing of the request was sent.
        ConnectTimeout,
        // After the request had started, no byte moved for the stall time-out. The server may
        // have acted on what it received.
        Stalled,
        // The server would not secure the connection (it does not offer STARTTLS).
        TlsUnavailable,
        // The TLS handshake failed: no common version (1.2 or later) or cipher.
        Tls,
        // The server's certificate, or its name, could not be verified.
        Certificate,
        // The server refused the user or the password.
        Login,
        // The connection broke while sending or receiving, or the server sent nothing.
        ConnectionLost,
        // The response passed the size the caller allows.
        TooLarge,
        // Anything else: the server refused the request in its protocol (an SMTP address or
        // message), or libcurl failed on its own.
        Other,
    };

    // `detail` keeps libcurl's own words (credentials removed); `responseCode` the server's last
    // answer (an SMTP reply, an HTTP status), 0 when none came.
    TransferError(Kind kind, const QString &message, const QString &detail = QString(),
                  long responseCode = 0);

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    long responseCode() const { return m_responseCode; }

private:
    Kind m_kind;
    QString m_detail;
    long m_responseCode;
};

} // namespace plat::net
