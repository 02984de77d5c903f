#pragma once

#include "transfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace plat::net {

enum class HttpMethod { Get, Post, Put, Delete };

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int status = 0;
    // The headers of the final response, as they came and in their order.
    HttpHeaders headers;
    QByteArray body;

    // The first header of that name, without regard to case; empty when there is none.
    QByteArray header(const QByteArray &name) const;
    bool succeeded() const { return status >= 200 && status < 300; }
};

// One HTTP exchange with a web service (SOAP or JSON), on a Transfer: the method, the address,
// the headers and the body go out; the status, the headers and the body come back.
//
// - Any status is an answer, returned for the caller to read (a SOAP fault comes as a 500 with its
//   envelope in the body); only a failed exchange throws TransferError. Redirects are answers
//   too: they are not followed, so a request and its credentials go nowhere but where the caller
//   sent them.
// - The protocols are the caller's choice, https by default. Credentials (a user and password, the
//   address's own, or a header that carries one: Authorization, Proxy-Authorization, Cookie, or
//   one given by setSecretHeader) never go over plain http: send() refuses before connecting,
//   unless the caller allowed it for a loopback address (the stand-in servers of tests).
// - The response's body is held whole in memory, up to a limit (32 MiB unless the caller says);
//   a longer one ends the exchange with TooLarge. The size is counted after decompression.
// - A header name or value with a line break is refused (it would add headers of its own).
class HttpRequest
{
public:
    static constexpr qint64 kDefaultMaxResponseSize = 32 * 1024 * 1024;

    HttpRequest(HttpMethod method, const QUrl &url, const TransferSettings &settings = {},
                const QString &protocols = QStringLiteral("https"));

    void setHeader(const QByteArray &name, const QByteArray &value);
    // A header that carries a credential (an API key, a token): never over plain http, and
    // never shown in an error.
    void setSecretHeader(const QByteArray &name, const QByteArray &value);
    // The body, with its content type; not for GET.
    void setBody(const QByteArray &body, const QByteArray &contentType);
    // HTTP basic authentication.
    void setCredentials(const QString &user, const QString &password);
    void setMaxResponseSize(qint64 bytes) { m_maxResponseSize = bytes; }
    // Lets credentials go over plain http to a loopback address (127.0.0.0/8, ::1, localhost).
    // For tests against a stand-in server; no other address is affected.
    void allowPlainCredentialsOnLoopback() { m_plainOnLoopback = true; }

    // Runs the exchange, turning the caller's events meanwhile (see Transfer). Returns the
    // response, or nothing when it was cancelled; throws TransferError on a failure. Once only.
    std::optional<HttpResponse> send();
    // Asks the exchange to stop; thread-safe, and callable from a slot while send() runs.
    void cancel() { m_transfer.cancel(); }

    Transfer::State state() const { return m_transfer.state(); }

private:
    static size_t receiveBody(char *data, size_t size, size_t count, void *self);
    static size_t receiveHeader(char *data, size_t size, size_t count, void *self);
    bool carriesCredentials() const;
    void checkHeaderText(const QByteArray &text) const;

    HttpMethod m_method;
    QUrl m_url;
    Transfer m_transfer;
    HttpHeaders m_headers;
    QList<QByteArray> m_secretHeaderNames;
    QByteArray m_body;
    bool m_hasBody = false;
    bool m_hasCredentials = false;
    bool m_plainOnLoopback = false;
    qint64 m_maxResponseSize = kDefaultMaxResponseSize;
    // Filled by the transfer's thread, read after it ended.
    HttpResponse m_response;
    bool m_tooLarge = false;
};

} // namespace plat::net
