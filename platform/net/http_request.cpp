/*
 * Builds one HTTP exchange from stored parts and runs it through a libcurl handle owned by the
 * transfer. The setters only collect headers, body and credentials; send() then checks them,
 * refuses a malformed header or a credential over plain http, turns the rest into libcurl options
 * and runs the transfer. While it runs, libcurl hands the answer piece by piece to the two static
 * receivers, which fill m_response through the object pointer they are given. When the run ends,
 * send() adds the status and moves the response out, so setters must come before send() and a
 * request serves once.
 */
#include "http_request.h"

#include <QHostAddress>

#include <memory>
#include <new>
#include <stdexcept>

namespace plat::net {

namespace http_internal {

// Whether the host is this machine's loopback: "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The number is parsed, not looked up: any text that is not an IP address gives a null address
    // and counts as not loopback, even if its name would resolve to 127.0.0.1.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Headers that carry a credential whoever sets them.
bool isCredentialHeader(const QByteArray &name)
{
    const QByteArray lower = name.trimmed().toLower();
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie";
}

// NUL counts as well as CR and LF, because each header line is passed to libcurl as a C string and
// anything after a NUL would be cut off.
bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace http_internal

// A missing header and one sent with an empty value look the same here. For a name that may
// repeat, such as Set-Cookie, the later values have to be read from the list itself.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// The transfer is built from m_url, already stripped of its user info, so m_url must stay declared
// before m_transfer in the class: members are initialised in declaration order.
HttpRequest::HttpRequest(HttpMethod method, const QUrl &url, const TransferSettings &settings,
                         const QString &protocols)
    : m_method(method)
    , m_url(url.adjusted(QUrl::RemoveUserInfo))
    , m_transfer(m_url, protocols, settings)
{
    // A user and password written in the address travel as the request's credentials, so that
    // they fall under the same rules and never into a message that quotes the address.
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        setCredentials(url.userName(), url.password());
}

// Appends without replacing: two calls with the same name leave two entries, in call order.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
}

void HttpRequest::setSecretHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.append({name, value});
    // carriesCredentials() asks only whether this list is empty, so one secret header, whatever
    // its name, puts the whole request under the rule against plain http.
    m_secretHeaderNames.append(name.trimmed().toLower());
    m_transfer.addSecret(QString::fromUtf8(value));
}

void HttpRequest::setBody(const QByteArray &body, const QByteArray &contentType)
{
    m_body = body;
    m_hasBody = true;
    // Any Content-Type set earlier is dropped first, so that calling this again, or after
    // setHeader(), does not leave two that disagree.
    m_headers.removeIf([](const auto &header) {
        return header.first.trimmed().compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    m_headers.append({QByteArrayLiteral("Content-Type"), contentType});
}

void HttpRequest::setCredentials(const QString &user, const QString &password)
{
    m_transfer.setCredentials(user, password);
    curl_easy_setopt(m_transfer.handle(), CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    m_hasCredentials = true;
}

bool HttpRequest::carriesCredentials() const
{
    if (m_hasCredentials || !m_secretHeaderNames.isEmpty())
        return true;
    for (const auto &header : m_headers) {
        if (http_internal::isCredentialHeader(header.first))
            return true;
    }
    return false;
}

size_t HttpRequest::receiveBody(char *data, size_t size, size_t count, void *self)
{
    auto *request = static_cast<HttpRequest *>(self);
    const size_t n = size * count;
    // The check comes before the append, so the stored body never exceeds the limit: with 4096
    // allowed and 4000 held, a block of 96 bytes is kept and one of 97 ends the transfer.
    // Returning a count other than the one received makes libcurl abort, and m_tooLarge tells
    // send() why.
    if (request->m_response.body.size() + qint64(n) > request->m_maxResponseSize) {
        request->m_tooLarge = true;
        return 0;
    }
    try {
        request->m_response.body.append(data, qsizetype(n));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return n;
}

size_t HttpRequest::receiveHeader(char *data, size_t size, size_t count, void *self)
{
    auto *request = static_cast<HttpRequest *>(self);
    const size_t n = size * count;
    try {
        QByteArray line(data, qsizetype(n));
        // libcurl passes one header line per call with its line ending still attached. The blank
        // line that closes the headers becomes empty here and matches none of the branches below.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        HttpHeaders &headers = request->m_response.headers;
        if (line.startsWith("HTTP/")) {
            // A new response begins (after a 100 Continue, or a proxy's answer): only the last
            // one's headers are the response's.
            headers.clear();
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.isEmpty()) {
            // A line that starts with a blank continues the previous header's value, joined by a
            // single space: "a" followed by "  b" gives "a b".
            headers.last().second += ' ' + line.trimmed();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return n;
}

std::optional<HttpResponse> HttpRequest::send()
{
    const QString server = QStringLiteral("\"") + m_url.host() + u'"';
    // Misuse by the caller is a std::logic_error, thrown before anything else is looked at; what
    // depends on the data or the address is a TransferError of kind Refused.
    if (m_transfer.state() != Transfer::State::Ready)
        throw std::logic_error("plat::net::HttpRequest::send: a request is sent once");
    if (m_hasBody && m_method == HttpMethod::Get)
        throw std::logic_error("plat::net::HttpRequest::send: a GET has no body");
    // The message names the header but leaves out its value, which may be a credential;
    // simplified() also flattens any line break in the name.
    for (const auto &[name, value] : std::as_const(m_headers)) {
        if (name.trimmed().isEmpty() || http_internal::hasLineBreak(name) ||
            http_internal::hasLineBreak(value))
            throw TransferError(TransferError::Kind::Refused,
                                QStringLiteral("La cabecera \"") +
                                    QString::fromUtf8(name).simplified() +
                                    QStringLiteral("\" de la petición al servidor ") + server +
                                    QStringLiteral(" no es válida (está vacía o tiene un salto "
                                                   "de línea): no se envía la petición."));
    }
    if (m_url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
        carriesCredentials() && !(m_plainOnLoopback && http_internal::isLoopbackHost(m_url.host())))
        throw TransferError(TransferError::Kind::Refused,
                            QStringLiteral("Las credenciales no se envían nunca sin cifrar: la "
                                           "dirección del servidor ") +
                                server +
                                QStringLiteral(" usa http y no https. No se ha enviado nada."));

    // CURLOPT_POST makes libcurl send the body held in memory. PUT and a DELETE with a body use it
    // too, and the custom request set further down changes just the method word.
    CURL *c = m_transfer.handle();
    switch (m_method) {
    case HttpMethod::Get:
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post:
    case HttpMethod::Put:
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        break;
    case HttpMethod::Delete:
        if (m_hasBody)
            curl_easy_setopt(c, CURLOPT_POST, 1L);
        break;
    }
    if (m_method != HttpMethod::Get && (m_hasBody || m_method != HttpMethod::Delete)) {
        // libcurl keeps this pointer without copying, so m_body must not change until the run
        // ends. The explicit size lets a body contain NUL bytes, and sends a POST or PUT without a
        // body with length 0.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, m_body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body.size()));
    }
    if (m_method == HttpMethod::Put)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
    else if (m_method == HttpMethod::Delete)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");

    curl_slist *list = nullptr;
    for (const auto &[name, value] : std::as_const(m_headers)) {
        // "Name:" alone would remove the header; "Name;" sends it empty.
        const QByteArray line =
            value.isEmpty() ? name.trimmed() + ';' : name.trimmed() + ": " + value;
        // curl_slist_append copies the text, so the temporary line may go at the end of each turn.
        list = curl_slist_append(list, line.constData());
    }
    // No "Expect: 100-continue": the body goes at once instead of after a wait that many
    // services never end.
    list = curl_slist_append(list, "Expect:");
    // libcurl does not copy the list itself, so its owner lives in this scope until after run(),
    // on the paths that throw too.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list,
                                                                              &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // Lets libcurl give up as soon as a declared length is over the limit. receiveBody() still has
    // to count, since a length may be missing or be that of compressed data.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxResponseSize));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &HttpRequest::receiveBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &HttpRequest::receiveHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);

    Transfer::Outcome outcome;
    try {
        outcome = m_transfer.run();
    } catch (const TransferError &error) {
        // Both ways of exceeding the limit end in the same message, which states the limit:
        // libcurl's own check on the declared length, and receiveBody() cutting the transfer
        // short, recognised by the flag whatever kind run() gave it. Other failures pass on
        // unchanged.
        if (!m_tooLarge && error.kind() != TransferError::Kind::TooLarge)
            throw;
        throw TransferError(TransferError::Kind::TooLarge,
                            QStringLiteral("La respuesta del servidor ") + server +
                                QStringLiteral(" es mayor de lo que se admite (") +
                                QString::number(m_maxResponseSize) +
                                QStringLiteral(" bytes): no se ha leído."),
                            error.detail(), error.responseCode());
    }
    // Whatever part of the answer had arrived is not handed out.
    if (outcome == Transfer::Outcome::Cancelled)
        return std::nullopt;
    m_response.status = int(m_transfer.responseCode());
    return std::move(m_response);
}

} // namespace plat::net
