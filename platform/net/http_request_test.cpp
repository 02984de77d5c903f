/*
 * Exercises HttpRequest end to end against a small server on the loopback interface, comparing
 * what the server received with what the caller got back. The server lives on the test's own
 * thread and answers while send() turns the events, so a handler has to be set before send() is
 * called and runs inside it. Requests expected to fail go through failureOf(), which turns the
 * exception into a kind to compare. Several tests also look at the server's counters, because a
 * refusal is right only if nothing reached the network. Most are tables of cases, with a new
 * server and request for each row where earlier traffic would blur the counts.
 */
#include "net/http_request.h"
#include "net/http_test_server.h"

#include "testing/test_certificates.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <thread>

using plat::net::HttpMethod;
using plat::net::HttpRequest;
using plat::net::Transfer;
using plat::net::TransferError;
using plat::net::TransferSettings;
using testsupport::HttpTestServer;

namespace http_request_test {

// Runs the request and gives the kind of its failure; fails the test when it did not fail.
TransferError::Kind failureOf(HttpRequest &request, QString *message = nullptr)
{
    try {
        // The returned value is ignored, so a request that was cancelled counts as not having
        // failed. A std::logic_error is not caught and reaches the test framework.
        request.send();
    } catch (const TransferError &error) {
        if (message)
            *message = error.message();
        return error.kind();
    }
    ADD_FAILURE() << "the request did not fail";
    // ADD_FAILURE does not stop the test, so a value is still needed; no case here expects Other,
    // so the caller's own comparison fails as well.
    return TransferError::Kind::Other;
}

} // namespace http_request_test
using http_request_test::failureOf;

// Each method carries its headers and body to the server, and the server's status, headers and
// body come back.
TEST(HttpRequest, MethodsCarryHeadersAndBody)
{
    // A null body means that setBody() is not called, which separates a POST or DELETE without a
    // body from one that has it. The accented letters take two bytes each in UTF-8, so a length
    // counted in characters would cut the body short.
    const struct
    {
        HttpMethod method;
        const char *name;
        QByteArray body;
    } cases[] = {
        {HttpMethod::Get, "GET", QByteArray()},
        {HttpMethod::Post, "POST", "{\"pedido\": 12, \"texto\": \"Albarán\"}"},
        {HttpMethod::Post, "POST", QByteArray()},
        {HttpMethod::Put, "PUT", "<Envelope><Body>ñ</Body></Envelope>"},
        {HttpMethod::Delete, "DELETE", QByteArray()},
        {HttpMethod::Delete, "DELETE", "{\"motivo\": 3}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.body.toStdString());
        HttpTestServer server;
        // The reply echoes the method, target and body, so the response proves both directions at
        // once. Status 201 differs from the server's default of 200, which shows that it really
        // travelled.
        server.handler = [](const HttpTestServer::Request &request) {
            HttpTestServer::Reply reply;
            reply.status = 201;
            reply.reason = "Created";
            reply.headers = {{"X-Respuesta", "uno"}, {"Content-Type", "text/plain"}};
            reply.body = request.method + ' ' + request.target + '\n' + request.body;
            return std::optional(reply);
        };
        // The protocols are given because the default allows https alone and this server is plain.
        // The ñ in the query must leave as its UTF-8 bytes percent-encoded, C3 B1, hence the
        // a%C3%B1o expected below.
        HttpRequest request(c.method, server.url(QStringLiteral("/api/pedidos?año=2024&n=1")), {},
                            QStringLiteral("http,https"));
        request.setHeader("X-Terminal", "Puesto 3");
        request.setHeader("X-Vacia", "");
        if (!c.body.isNull())
            request.setBody(c.body, "application/json; charset=utf-8");
        const std::optional<plat::net::HttpResponse> response = request.send();
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(request.state(), Transfer::State::Done);

        ASSERT_EQ(server.requests.size(), 1);
        const HttpTestServer::Request &received = server.requests.constFirst();
        EXPECT_EQ(received.method, c.name);
        EXPECT_EQ(received.target, "/api/pedidos?a%C3%B1o=2024&n=1");
        EXPECT_EQ(received.header("X-Terminal"), "Puesto 3");
        // header() would return an empty value for a missing header too, so only hasHeader() can
        // tell that the empty one was sent.
        EXPECT_TRUE(received.hasHeader("X-Vacia"));
        // libcurl can add an Expect header of its own to a request with a body; the bare "Expect:"
        // entry that send() puts in the list suppresses it.
        EXPECT_FALSE(received.hasHeader("Expect"));
        EXPECT_FALSE(received.hasHeader("Authorization"));
        // A null and an empty QByteArray compare equal, so this also holds for the rows without a
        // body.
        EXPECT_EQ(received.body, c.body);
        if (!c.body.isNull()) {
            EXPECT_EQ(received.header("Content-Type"), "application/json; charset=utf-8");
        }

        EXPECT_EQ(response->status, 201);
        EXPECT_TRUE(response->succeeded());
        // Asked for in lower case although the server sent X-Respuesta, to cover the lookup
        // without regard to case.
        EXPECT_EQ(response->header("x-respuesta"), "uno");
        EXPECT_EQ(response->header("Content-Type"), "text/plain");
        EXPECT_EQ(response->body,
                  QByteArray(c.name) + " /api/pedidos?a%C3%B1o=2024&n=1\n" + c.body);
    }
}

// A status that is not a success is an answer, not a failure: the caller reads its body (a SOAP
// fault comes with a 500). A redirect is not followed.
TEST(HttpRequest, ErrorStatusIsAnAnswer)
{
    const struct
    {
        int status;
        QByteArray reason;
        QByteArray body;
    } cases[] = {
        {500, "Internal Server Error", "<soap:Fault><faultstring>Pedido cerrado</faultstring>"},
        {404, "Not Found", "no existe"},
        {401, "Unauthorized", ""},
        {302, "Found", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        HttpTestServer server;
        server.handler = [&c, &server](const HttpTestServer::Request &) {
            HttpTestServer::Reply reply;
            reply.status = c.status;
            reply.reason = c.reason;
            reply.body = c.body;
            // Every row carries a Location back to this same server, so a redirect that was
            // followed would show up as a second request in the count below.
            reply.headers = {{"Location", server.url(QStringLiteral("/otro")).toEncoded()}};
            return std::optional(reply);
        };
        HttpRequest request(HttpMethod::Post, server.url(), {}, QStringLiteral("http"));
        request.setBody("<Envelope/>", "text/xml");
        const std::optional<plat::net::HttpResponse> response = request.send();
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->status, c.status);
        EXPECT_FALSE(response->succeeded());
        EXPECT_EQ(response->body, c.body);
        EXPECT_EQ(server.requests.size(), 1);
    }
}

// A request is cancelled while the server keeps it waiting: from a slot that the nested loop
// runs, or from another thread. It answers nothing, and a request cancelled before it is sent
// never connects.
TEST(HttpRequest, CancelWhileTheServerStalls)
{
    // In the first turn cancel() is called on the thread that is inside send(), from the server's
    // handler; in the second, from a thread started there while send() is still waiting.
    for (const bool fromThread : {false, true}) {
        SCOPED_TRACE(fromThread ? "from another thread" : "from a slot");
        HttpTestServer server;
        HttpRequest request(HttpMethod::Get, server.url(), {}, QStringLiteral("http"));
        std::thread other;
        server.handler = [&](const HttpTestServer::Request &) {
            if (fromThread)
                other = std::thread([&request] { request.cancel(); });
            else
                request.cancel();
            // With no reply, the server leaves the connection open, so the exchange cannot finish
            // by being answered. If the cancel were lost, send() would fail with an exception or
            // keep waiting instead of returning nothing.
            return std::optional<HttpTestServer::Reply>();
        };
        EXPECT_FALSE(request.send().has_value());
        // Only the second turn starts a thread. It must be joined before it goes out of scope,
        // since destroying a joinable std::thread ends the program, and before request, which it
        // uses, is destroyed.
        if (other.joinable())
            other.join();
        EXPECT_EQ(request.state(), Transfer::State::Cancelled);
        EXPECT_EQ(server.requests.size(), 1);
    }

    // An early cancel must leave the state at Ready until send() runs; otherwise send() would
    // throw its std::logic_error for a request already used instead of returning nothing.
    HttpTestServer server;
    HttpRequest request(HttpMethod::Get, server.url(), {}, QStringLiteral("http"));
    request.cancel();
    EXPECT_FALSE(request.send().has_value());
    EXPECT_EQ(request.state(), Transfer::State::Cancelled);
    EXPECT_EQ(server.connections, 0);
}

// A server that stops answering once it has the request is given up after the stall time-out; a
// server that accepts the connection but never completes the TLS handshake, after the connect
// time-out; a port where nobody listens, at once. The kinds tell the caller whether the server
// may have received the request.
TEST(HttpRequest, TimeOutsAndUnreachableServer)
{
    HttpTestServer stalling;
    stalling.handler = [](const HttpTestServer::Request &) {
        return std::optional<HttpTestServer::Reply>();
    };
    const testsupport::LoopbackPort mute(true);
    const testsupport::LoopbackPort closed(false);
    ASSERT_NE(mute.port(), 0);
    ASSERT_NE(closed.port(), 0);
    // Takes the scheme because it matters to the case: the mute port needs https for there to be a
    // handshake to wait for, while the closed one fails before any protocol is spoken.
    const auto at = [](const char *scheme, int port) {
        return QUrl(QString::fromLatin1(scheme) + QStringLiteral("://127.0.0.1:") +
                    QString::number(port) + QStringLiteral("/"));
    };
    // The rows stop at successive depths, listed from the deepest: Stalled comes after the request
    // was delivered, ConnectTimeout during the handshake and Unreachable at the connection itself.
    // A caller deciding whether to repeat an order depends on that difference.
    const struct
    {
        const char *name;
        QUrl url;
        TransferError::Kind kind;
    } cases[] = {
        {"stall", stalling.url(), TransferError::Kind::Stalled},
        {"connect", at("https", mute.port()), TransferError::Kind::ConnectTimeout},
        {"closed", at("http", closed.port()), TransferError::Kind::Unreachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TransferSettings settings;
        // One second each keeps the test short; the two limits are equal, so it is the kind, not
        // the time taken, that shows which one expired.
        settings.connectTimeout = std::chrono::seconds(1);
        settings.stallTimeout = std::chrono::seconds(1);
        HttpRequest request(HttpMethod::Get, c.url, settings, QStringLiteral("http,https"));
        QString message;
        EXPECT_EQ(failureOf(request, &message), c.kind) << message.toStdString();
        // The message quotes the host alone, without scheme or port.
        EXPECT_TRUE(message.contains(QLatin1String("\"127.0.0.1\""))) << message.toStdString();
        EXPECT_EQ(request.state(), Transfer::State::Failed);
    }
    // Counted after the whole table: only the first row points at this server, and a request that
    // timed out must not have been repeated.
    EXPECT_EQ(stalling.requests.size(), 1);
}

// A response longer than the limit ends the exchange, whether the server declares its length or
// not; one of exactly the limit is read whole.
TEST(HttpRequest, ResponseSizeLimit)
{
    const qint64 limit = 4096;
    // The rows cover the two separate checks. 4097 bytes with a declared length can be rejected
    // from the headers alone; 40960 without one can be noticed only by counting while they arrive.
    // The two rows of exactly 4096 guard against an off-by-one in either check.
    const struct
    {
        qint64 size;
        bool declared;
        bool fits;
    } cases[] = {
        {limit + 1, true, false},
        {10 * limit, false, false},
        {limit, true, true},
        {limit, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.declared ? " declared" : " undeclared"));
        HttpTestServer server;
        const QByteArray body(c.size, 'x');
        server.handler = [&](const HttpTestServer::Request &) {
            HttpTestServer::Reply reply;
            reply.body = body;
            // Without a declared length, the client learns where the body ends from the connection
            // closing.
            reply.declareLength = c.declared;
            return std::optional(reply);
        };
        HttpRequest request(HttpMethod::Get, server.url(), {}, QStringLiteral("http"));
        request.setMaxResponseSize(limit);
        if (c.fits) {
            const std::optional<plat::net::HttpResponse> response = request.send();
            ASSERT_TRUE(response.has_value());
            EXPECT_EQ(response->body, body);
        } else {
            QString message;
            EXPECT_EQ(failureOf(request, &message), TransferError::Kind::TooLarge);
            // This text is written by send(), so finding it in both failing rows shows that either
            // way of exceeding the limit gets the same message.
            EXPECT_TRUE(message.contains(QLatin1String("4096 bytes"))) << message.toStdString();
        }
    }
}

// Credentials in any form are refused over plain http before connecting, and the message shows
// none of them. Allowed for loopback, they reach the stand-in; the permission opens no other
// address.
TEST(HttpRequest, NoCredentialsOverPlainHttp)
{
    // The last letter is outside ASCII so that the Basic credentials are checked as the Base64 of
    // UTF-8 bytes.
    const QByteArray secret = "s3cr3to-ñ";
    // Each row is one way of giving a credential, with the header the server should see once it is
    // allowed. The row whose credentials are in the address has no setUp, and calling an empty
    // std::function would throw, hence the checks before each call.
    const struct
    {
        const char *name;
        std::function<void(HttpRequest &)> setUp;
        QString userInfo;
        QByteArray header;
        QByteArray value;
    } cases[] = {
        {"user and password",
         [&](HttpRequest &r) {
             r.setCredentials(QStringLiteral("planta"), QString::fromUtf8(secret));
         },
         QString(), "Authorization", "Basic " + ("planta:" + secret).toBase64()},
        {"in the address", nullptr, QStringLiteral("planta:s3cr3to@"), "Authorization",
         "Basic " + QByteArray("planta:s3cr3to").toBase64()},
        {"Authorization", [&](HttpRequest &r) { r.setHeader("authorization", "Bearer " + secret); },
         QString(), "Authorization", "Bearer " + secret},
        {"Cookie", [&](HttpRequest &r) { r.setHeader("Cookie", "sesion=" + secret); }, QString(),
         "Cookie", "sesion=" + secret},
        {"secret header", [&](HttpRequest &r) { r.setSecretHeader("X-Api-Key", secret); },
         QString(), "X-Api-Key", secret},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        const QUrl loopback(QStringLiteral("http://") + c.userInfo + QStringLiteral("127.0.0.1:") +
                            QString::number(server.port()) + QStringLiteral("/datos"));
        const QUrl elsewhere(QStringLiteral("http://") + c.userInfo +
                             QStringLiteral("192.0.2.10/datos"));
        // The third row is the one that shows how narrow the permission is: it is granted, yet the
        // address is not loopback, so the request is still refused.
        const struct
        {
            QUrl url;
            bool allowLoopback;
        } refused[] = {{loopback, false}, {elsewhere, false}, {elsewhere, true}};
        for (const auto &r : refused) {
            HttpRequest request(HttpMethod::Get, r.url, {}, QStringLiteral("http,https"));
            if (c.setUp)
                c.setUp(request);
            if (r.allowLoopback)
                request.allowPlainCredentialsOnLoopback();
            QString message;
            EXPECT_EQ(failureOf(request, &message), TransferError::Kind::Refused);
            EXPECT_TRUE(message.contains(QStringLiteral("no se envían nunca sin cifrar")))
                << message.toStdString();
            // Searches for the part that the secret and the password in the address have in
            // common, so one check serves every row.
            EXPECT_FALSE(message.contains(QLatin1String("s3cr3to"))) << message.toStdString();
        }
        // Meaningful for the loopback row, which does point at this server: it was refused before
        // a connection was opened, not after.
        EXPECT_EQ(server.connections, 0);

        // The same address and credentials as the first refused row; the permission is the only
        // difference.
        HttpRequest allowed(HttpMethod::Get, loopback, {}, QStringLiteral("http,https"));
        if (c.setUp)
            c.setUp(allowed);
        allowed.allowPlainCredentialsOnLoopback();
        ASSERT_TRUE(allowed.send().has_value());
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.constFirst().header(c.header), c.value);
    }
}

// A header with a line break would add headers of its own: the request is refused.
TEST(HttpRequest, HeaderWithLineBreakIsRefused)
{
    HttpTestServer server;
    HttpRequest request(HttpMethod::Get, server.url(), {}, QStringLiteral("http"));
    // Sent as it stands, this value would become two lines, "SOAPAction: Consulta" and "X-Intruso:
    // 1", and the server would read the second as a header in its own right.
    request.setHeader("SOAPAction", "Consulta\r\nX-Intruso: 1");
    EXPECT_EQ(failureOf(request), TransferError::Kind::Refused);
    EXPECT_EQ(server.connections, 0);
}

// Over https the server's certificate is checked against the authorities given: the test's own
// authority lets the request (and its credentials) through encrypted; another authority, or the
// system's, stops it before anything is sent.
TEST(HttpRequest, HttpsChecksTheCertificate)
{
    const testsupport::TestCertificates certificates;
    // The certificates are made with openssl when the test runs, so a machine where that fails
    // skips the test instead of reporting an error in the request.
    if (!certificates.ok())
        GTEST_SKIP() << "openssl could not make the certificates: "
                     << certificates.error().toStdString();
    const struct
    {
        const char *name;
        QString caFile;
        bool trusted;
    } cases[] = {
        {"the test's authority", certificates.authority(), true},
        {"another authority", certificates.otherAuthority(), false},
        {"the system's", QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server ignores TLS errors on its side, so a failure in the untrusted rows comes from
        // the client's own check of the certificate.
        HttpTestServer server(certificates.serverConfiguration());
        server.handler = [](const HttpTestServer::Request &) {
            HttpTestServer::Reply reply;
            reply.body = "<ok/>";
            return std::optional(reply);
        };
        TransferSettings settings;
        settings.caFile = c.caFile;
        // No protocols are given, so this is also the test of the https default. The address uses
        // the name localhost, which the certificate has to match.
        HttpRequest request(HttpMethod::Post, server.url(QStringLiteral("/servicio")), settings);
        request.setCredentials(QStringLiteral("planta"), QStringLiteral("clave"));
        request.setBody("<Envelope/>", "text/xml");
        if (c.trusted) {
            const std::optional<plat::net::HttpResponse> response = request.send();
            ASSERT_TRUE(response.has_value());
            EXPECT_EQ(response->body, "<ok/>");
            ASSERT_EQ(server.requests.size(), 1);
            EXPECT_TRUE(server.requests.constFirst().encrypted);
            // Credentials need no permission here, although the host is loopback too: the rule
            // looks at the http scheme.
            EXPECT_EQ(server.requests.constFirst().header("Authorization"),
                      "Basic " + QByteArray("planta:clave").toBase64());
        } else {
            QString message;
            EXPECT_EQ(failureOf(request, &message), TransferError::Kind::Certificate);
            EXPECT_FALSE(message.contains(QLatin1String("clave"))) << message.toStdString();
            // Looks at the requests and not at the connections, because the certificate is seen
            // only after connecting. What matters is that the handshake failed before the
            // credentials or the body were sent.
            EXPECT_TRUE(server.requests.isEmpty());
        }
    }
}
