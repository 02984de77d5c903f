/*
 * Exercises the JSON REST call against a TLS server in the test process, using certificates made
 * for the run. The fixture points the shared transfer settings at the test authority before each
 * test and restores the defaults afterwards, since those settings outlive the test. Tests set
 * `respuesta`, make a call and compare the recorded request or the result object. A separate test
 * checks the JSON escaping without any server.
 */
#include "servicios_web.h"

#include "net/http_test_server.h"

#include "testing/test_certificates.h"

#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

using testsupport::HttpTestServer;

namespace servicios_web_test {

// Both secrets are distinctive texts, so finding one in an error message can only mean that it
// leaked from the call.
const QString kBearer = QStringLiteral("portador-secreto-77");
const QString kToken = QStringLiteral("token-secreto-88");

// Builds an answer with a JSON content type whatever `cuerpo` holds, so that text that is not JSON
// can be served under the same label.
HttpTestServer::Reply Json(const QByteArray &cuerpo, int estado = 200)
{
    HttpTestServer::Reply r;
    r.status = estado;
    r.reason = estado < 300 ? "OK" : "Error";
    r.headers = {{"Content-Type", "application/json"}};
    r.body = cuerpo;
    return r;
}

// A stand-in REST service over TLS with the tests' authority.
class ServicioRest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without certificates there can be no TLS server, so the test is skipped rather than
        // failed. `servidor` is then still null, and TearDown does not touch it.
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados.error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [this](const HttpTestServer::Request &) {
            return std::optional(respuesta);
        };
        // Starts from the defaults, so that nothing set earlier in the process influences the
        // test.
        TMDServiciosWeb::Transferencia() = {};
        TMDServiciosWeb::Transferencia().caFile = certificados.authority();
        // A short limit, so that a stalled transfer fails the test soon instead of holding up the
        // run.
        TMDServiciosWeb::Transferencia().stallTimeout = std::chrono::seconds(2);
    }
    void TearDown() override { TMDServiciosWeb::Transferencia() = {}; }

    // The query is part of the address so that the tests can see it reach the request target
    // intact.
    QString url() const { return servidor->url(QStringLiteral("/api/v1/pedidos?x=1")).toString(); }

    // The names of the headers the call sent, in order, without those libcurl adds itself.
    QList<QByteArray> cabeceras() const
    {
        QList<QByteArray> nombres;
        // Looks at the last recorded request, so at least one must have arrived before this is
        // called.
        for (const auto &[nombre, valor] : servidor->requests.last().headers) {
            if (nombre != "Host" && nombre != "Content-Length" && nombre != "Accept-Encoding")
                nombres.append(nombre);
        }
        return nombres;
    }

    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
    HttpTestServer::Reply respuesta = Json("{\"ok\":true}");
};

} // namespace servicios_web_test
using namespace servicios_web_test;

// The method words, the body each sends, and the headers in their order.
TEST_F(ServicioRest, MethodsBodiesAndHeaders)
{
    // One method word with or without JSON, and what must arrive at the server for it.
    struct Caso
    {
        const char *metodo;
        bool conJson;
        QByteArray enviado; // the method on the wire
        bool conCuerpo;
    };
    // GET drops the JSON it is given, DEL travels as DELETE, and DELETE may carry a body. POST
    // without JSON sends an empty one.
    const QList<Caso> casos = {
        {"GET", true, "GET", false},      {"POST", true, "POST", true},
        {"PUT", true, "PUT", true},       {"DEL", false, "DELETE", false},
        {"DELETE", true, "DELETE", true}, {"POST", false, "POST", false},
    };
    const QJsonObject cuerpo{{"articulo", QStringLiteral("Tornillo ñ")}, {"cantidad", 3}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.metodo) + (caso.conJson ? " with JSON" : ""));
        const auto r = TMDServiciosWeb::EjecutarPeticionREST(
            nullptr, url(), kBearer, QString::fromLatin1(caso.metodo),
            caso.conJson ? std::optional<QJsonValue>(cuerpo) : std::nullopt, kToken);
        EXPECT_EQ(r->StatusCode, 200) << r->MsgError.toStdString();
        EXPECT_EQ(r->MsgError, QString());
        const auto &p = servidor->requests.last();
        EXPECT_EQ(p.method, caso.enviado);
        EXPECT_EQ(p.target, "/api/v1/pedidos?x=1");
        if (caso.conCuerpo)
            EXPECT_EQ(p.body, "{\"articulo\":\"Tornillo \\u00f1\",\"cantidad\":3}");
        else
            EXPECT_TRUE(p.body.isEmpty());
        // Comparing the whole list proves order and absence of duplicates: Content-Type appears
        // once, whether it came with the body or was set without one.
        EXPECT_EQ(cabeceras(), (QList<QByteArray>{"Accept", "Content-Type", "Cache-Control",
                                                  "Token", "Authorization"}));
        EXPECT_EQ(p.header("Accept"), "*/*");
        EXPECT_EQ(p.header("Content-Type"), "application/json");
        EXPECT_EQ(p.header("Cache-Control"), "no-cache");
        EXPECT_EQ(p.header("Token"), kToken.toUtf8());
        EXPECT_EQ(p.header("Authorization"), "Bearer " + kBearer.toUtf8());
    }
    // Without tokens, no Token and no Authorization header; POST's shorthand.
    const auto r =
        TMDServiciosWeb::EjecutarPeticionPOST(nullptr, url(), QString(), QJsonValue(5), QString());
    // The bare number also shows that a body need not be an object or an array: 5 is sent as `5`.
    EXPECT_EQ(servidor->requests.last().method, "POST");
    EXPECT_EQ(servidor->requests.last().body, "5");
    EXPECT_EQ(cabeceras(), (QList<QByteArray>{"Accept", "Content-Type", "Cache-Control"}));
}

// What the answer holds decides where it lands: an object, an array, a bare value, or nothing
// parsed; an HTTP error status is an answer too.
TEST_F(ServicioRest, AnswersByTheirShape)
{
    // An answer and where it must land: `objeto` and `lista` say whether the object or the array
    // member is filled, `valor` is the expected bare value.
    struct Caso
    {
        HttpTestServer::Reply respuesta;
        bool objeto;
        bool lista;
        std::optional<QJsonValue> valor;
    };
    // The answer `null` gives a JSONContentValue that holds a JSON null, which differs from the
    // nullopt expected for an empty body or for text that is not JSON.
    const QList<Caso> casos = {
        {Json("{\"a\":1}"), true, false, std::nullopt},
        {Json("[1,2]"), false, true, std::nullopt},
        {Json("42"), false, false, QJsonValue(42)},
        {Json("\"hecho\""), false, false, QJsonValue(QStringLiteral("hecho"))},
        {Json("null"), false, false, QJsonValue(QJsonValue::Null)},
        {Json("no es json"), false, false, std::nullopt},
        {Json(""), false, false, std::nullopt},
        {Json("{\"error\":\"no encontrado\"}", 404), true, false, std::nullopt},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.respuesta.body.toStdString());
        respuesta = caso.respuesta;
        const auto r = TMDServiciosWeb::EjecutarPeticionREST(
            nullptr, url(), QString(), QStringLiteral("GET"), std::nullopt, QString());
        // The 404 case relies on this: the status is passed on as it came, the body is still
        // parsed and MsgError stays empty.
        EXPECT_EQ(r->StatusCode, caso.respuesta.status);
        EXPECT_EQ(r->StringContent, QString::fromUtf8(caso.respuesta.body));
        EXPECT_EQ(r->JSONContent.has_value(), caso.objeto);
        EXPECT_EQ(r->JSONContentArray.has_value(), caso.lista);
        EXPECT_EQ(r->JSONContentValue, caso.valor);
        EXPECT_EQ(r->MsgError, QString());
    }
}

// Failures end in status -1 with a Spanish message that names no token: an unknown method word,
// an unreachable address, an untrusted certificate, tokens over plain http.
TEST_F(ServicioRest, FailuresKeepTheTokensOut)
{
    // True when the message contains neither of the two secrets.
    const auto sinTokens = [](const TMDServiciosWeb_RespuestaServicioWeb &r) {
        return !r.MsgError.contains(kBearer) && !r.MsgError.contains(kToken);
    };
    // Taken before the failing calls and compared at the end: none of them may get as far as a
    // request recorded by the TLS server.
    const int antes = int(servidor->requests.size());
    // The method words are matched exactly, so lower case is unknown. The message must quote the
    // word to be of use to the caller.
    const auto desconocido = TMDServiciosWeb::EjecutarPeticionREST(
        nullptr, url(), kBearer, QStringLiteral("delete"), QJsonValue(1), kToken);
    EXPECT_EQ(desconocido->StatusCode, -1);
    EXPECT_TRUE(desconocido->MsgError.contains(QStringLiteral("delete")));

    // The system picks a free port for a listener that closes at the end of the block, which
    // leaves a port number where a connection should be refused.
    quint16 libre = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        libre = s.serverPort();
    }
    const auto inalcanzable = TMDServiciosWeb::EjecutarPeticionREST(
        nullptr, QStringLiteral("https://127.0.0.1:%1/x").arg(libre), kBearer,
        QStringLiteral("GET"), std::nullopt, kToken);
    EXPECT_EQ(inalcanzable->StatusCode, -1);
    EXPECT_EQ(inalcanzable->StringContent, QString());
    EXPECT_FALSE(inalcanzable->MsgError.isEmpty());
    EXPECT_TRUE(sinTokens(*inalcanzable));

    // The server's certificate does not come from this other authority, so the call must fail
    // during the TLS handshake, before the tokens are sent. TearDown restores the settings.
    TMDServiciosWeb::Transferencia().caFile = certificados.otherAuthority();
    const auto certificado = TMDServiciosWeb::EjecutarPeticionREST(
        nullptr, url(), kBearer, QStringLiteral("POST"), QJsonValue(1), kToken);
    EXPECT_EQ(certificado->StatusCode, -1);
    EXPECT_TRUE(sinTokens(*certificado));

    // A server without TLS and without a handler: the tokens must stop the call before it is sent,
    // so no request is expected here.
    HttpTestServer plano;
    const auto porHttp =
        TMDServiciosWeb::EjecutarPeticionREST(nullptr, plano.url(QStringLiteral("/x")).toString(),
                                              kBearer, QStringLiteral("GET"), std::nullopt, kToken);
    EXPECT_EQ(porHttp->StatusCode, -1);
    EXPECT_TRUE(sinTokens(*porHttp));
    EXPECT_TRUE(plano.requests.isEmpty());
    EXPECT_EQ(int(servidor->requests.size()), antes);
}

TEST(JsonEscapado, EscapesEveryCharacterOutsidePrintableAscii)
{
    EXPECT_EQ(TMDServiciosWeb::JsonEscapado(QJsonObject{{"t", QStringLiteral("a\tñ€😀\"")}}),
              "{\"t\":\"a\\t\\u00f1\\u20ac\\ud83d\\ude00\\\"\"}");
    // A default QJsonValue is a JSON null, and an array passed as the value keeps its own
    // brackets, because only those of the helper array are removed.
    EXPECT_EQ(TMDServiciosWeb::JsonEscapado(QJsonArray{1, true, QJsonValue()}), "[1,true,null]");
}
