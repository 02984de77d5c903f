/*
 * Drives TOpenAIClient against a local TLS server and checks the requests it sends, the answers it
 * gives back and the errors it throws. The fixture passes each request to a replaceable script,
 * guion, while the server keeps the requests for the tests to read by position. The script is
 * looked up when a request arrives, so a test can replace it, or change a variable it captured by
 * reference, between two calls. Pauses of clients made by cliente() are recorded instead of slept.
 * Cases that need no network run outside the fixture, on static methods or on a client with
 * default settings.
 */
#include "cliente_ia.h"

#include "net/http_test_server.h"
#include "net/transfer_error.h"

#include "testing/test_certificates.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpTestServer;

namespace cliente_ia_test {

// Tests expect this text in the Authorization header and its absence from error messages, so it
// must not occur by chance in other text they compare.
const QString kClave = QStringLiteral("sk-prueba-secreta-123");

// Builds a successful answer with a single output_text part. The token counts are fixed: tests
// compare 1200 and 34 with the client's counters, and the default id with the conversation they
// hold afterwards.
QByteArray respuesta(const QString &texto, const QByteArray &id = "resp_1")
{
    QJsonObject parte{{"type", "output_text"}, {"text", texto}};
    QJsonObject mensaje{{"type", "message"}, {"content", QJsonArray{parte}}};
    QJsonObject cuerpo{{"id", QString::fromLatin1(id)},
                       {"output", QJsonArray{mensaje}},
                       {"usage", QJsonObject{{"input_tokens", 1200}, {"output_tokens", 34}}}};
    return QJsonDocument(cuerpo).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object gives an empty object, so a malformed request shows up as a
// failed comparison on empty text.
QJsonObject objeto(const QByteArray &cuerpo)
{
    return QJsonDocument::fromJson(cuerpo).object();
}

// A stand-in of the service over TLS: it keeps every request, answers each from the test's
// script, and gives the client settings that reach it.
class ServicioIA : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once and the test body is not run, so the null servidor is
        // not used.
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados.error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        // Calls through the member instead of copying the function; a copy taken here would go on
        // answering with the default script after a test assigns its own.
        servidor->handler = [this](const HttpTestServer::Request &peticion) {
            return guion(peticion);
        };
    }

    // Needs a running server, because the address comes from it; call it after SetUp and before
    // servidor is reset. CaFile names the authority of the same certificates the server was
    // configured with.
    AjustesClienteIA ajustes() const
    {
        AjustesClienteIA a;
        a.ApiKey = kClave;
        a.LangModel = QStringLiteral("modelo-ñ");
        a.BaseUrl = servidor->url(QString()).toString();
        a.CaFile = certificados.authority();
        return a;
    }

    // A client whose waits between status queries are only counted.
    std::unique_ptr<TOpenAIClient> cliente()
    {
        auto c = std::make_unique<TOpenAIClient>(ajustes());
        // At the 500 ms seen in the indexing test, the 119 waits of a file that is never indexed
        // would take almost a minute. The function captures the fixture, so the client must not
        // outlive the test.
        c->Esperar = [this](std::chrono::milliseconds pausa) { esperas.append(pausa.count()); };
        return c;
    }

    // Gives one entry per request in order of arrival, such as "POST /v1/responses", counting from
    // the last time the test cleared the server's list.
    QList<QByteArray> rutas() const
    {
        QList<QByteArray> r;
        for (const auto &p : servidor->requests)
            r.append(p.method + ' ' + p.target);
        return r;
    }

    // Gives the failure's message; fails the test when the call did not throw.
    template <typename Llamada> static QString fallo(Llamada &&llamada)
    {
        // Only plat::Error and types derived from it are caught; another exception passes through
        // and gtest reports it as a failure of the test.
        try {
            llamada();
        } catch (const plat::Error &error) {
            return error.message();
        }
        // ADD_FAILURE does not stop the test, so an empty text is still returned, and it fails the
        // caller's comparison with the expected message too.
        ADD_FAILURE() << "the call did not fail";
        return QString();
    }

    // Declared before servidor, so it is built first and outlives the server configured from it.
    testsupport::TestCertificates certificados;
    // A pointer, because the server can start only once the certificates are known to be good, and
    // because one test resets it to take the service down.
    std::unique_ptr<HttpTestServer> servidor;
    // Returns the reply to send, or an empty optional to leave the request unanswered, which is
    // how the time-out is provoked.
    std::function<std::optional<HttpTestServer::Reply>(const HttpTestServer::Request &)> guion =
        [](const HttpTestServer::Request &) {
            return std::optional(HttpTestServer::json(respuesta("Hola")));
        };
    // Pauses in milliseconds, in the order asked for. They add up across the clients of one test,
    // so a loop that counts them per case has to clear the list first.
    QList<qint64> esperas;
};

} // namespace cliente_ia_test
using cliente_ia_test::kClave;
using cliente_ia_test::objeto;
using cliente_ia_test::respuesta;
using cliente_ia_test::ServicioIA;

// A question without files: the exact body (members in order, non-ASCII and control characters
// escaped), the headers, the answer, the tokens and the conversation id; the next question names
// the previous answer.
TEST_F(ServicioIA, QuestionWithoutFilesSendsTheExactBody)
{
    QTemporaryDir carpeta;
    const QString instrucciones = carpeta.filePath(QStringLiteral("instrucciones.txt"));
    {
        QFile f(instrucciones);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFS\xC3\xA9 breve.\n\"Cita\" \\ fin");
    }
    // Numbers the answers resp_1, resp_2, so the test can tell which of them the conversation id
    // came from.
    int n = 0;
    guion = [&n](const HttpTestServer::Request &) {
        return std::optional(HttpTestServer::json(
            respuesta(QStringLiteral("Respuesta €"), "resp_" + QByteArray::number(++n))));
    };
    auto c = cliente();
    c->LoadInstructions(instrucciones);
    // Passed in and out: empty, it starts a conversation and the body has no previous_response_id;
    // after each success it holds the id of that answer, ready for the next question.
    QString conversacion;
    EXPECT_EQ(c->AskAI(QStringLiteral("¿Cuántos pedidos?"), conversacion, QString()),
              QStringLiteral("Respuesta €"));
    EXPECT_EQ(conversacion, QStringLiteral("resp_1"));
    EXPECT_EQ(c->LastInputTokens(), 1200);
    EXPECT_EQ(c->LastOutputTokens(), 34);
    EXPECT_EQ(c->AskAI(QStringLiteral("Y ayer"), conversacion, QStringLiteral("Ninguna")),
              QStringLiteral("Respuesta €"));
    EXPECT_EQ(conversacion, QStringLiteral("resp_2"));

    // An ASSERT, because the at() calls below need both requests to be there.
    ASSERT_EQ(servidor->requests.size(), 2);
    const HttpTestServer::Request &primera = servidor->requests.at(0);
    EXPECT_TRUE(primera.encrypted);
    EXPECT_EQ(primera.method, "POST");
    EXPECT_EQ(primera.target, "/v1/responses");
    EXPECT_EQ(primera.header("Authorization"), "Bearer " + kClave.toUtf8());
    EXPECT_EQ(primera.header("Content-Type"), "application/json");
    const QByteArray prefijo =
        "Responde a la siguiente cuesti\\u00f3n en base al contexto disponible, pero teniendo en "
        "cuenta el contexto de la conversaci\\u00f3n completa. Si incluyes diagramas, "
        "devu\\u00e9lvelos como bloque Markdown en formato ```mermaid ... ```: ";
    EXPECT_EQ(primera.body,
              "{\"model\":\"modelo-\\u00f1\",\"instructions\":\"S\\u00e9 breve.\\u000a\\\"Cita\\\" "
              "\\\\ fin\",\"input\":[{\"role\":\"user\",\"content\":[{\"type\":\"input_text\","
              "\"text\":\"" +
                  prefijo + "\\u00bfCu\\u00e1ntos pedidos?\"}]}]}");
    // Only the beginning is compared: the id received from the first call must stand between the
    // instructions and the input.
    EXPECT_TRUE(servidor->requests.at(1).body.startsWith(
        "{\"model\":\"modelo-\\u00f1\",\"instructions\":\"S\\u00e9 breve.\\u000a\\\"Cita\\\" "
        "\\\\ fin\",\"previous_response_id\":\"resp_1\",\"input\":"));
}

// The prefix follows the options, the full-access form first; with a SQL request only the
// statement inside the first ```sql fence comes back (the fence's case does not matter), and an
// answer beginning with "Error:" comes back whole.
TEST_F(ServicioIA, OptionsChooseThePrefixAndTheSqlStatement)
{
    // Phrases that mark two rules of the prompt: the one in total is expected in every case, the
    // one in lectura only where read-only access is asked for.
    const QString lectura = QStringLiteral("- Debe ser de solo lectura");
    const QString total = QStringLiteral("- No debe utilizar la cláusula WITHIN");
    // The option is found inside a longer text, as "x;GetTransactSQL;y" shows.
    // "GetTransactSQL(FullAccess)" contains the plain option too, so testing the plain one first
    // would give a full-access request the read-only prompt.
    const struct
    {
        const char *nombre;
        QString opciones;
        QString contestado;
        // For the first case the text runs from the first ```sql to the next ``` and is trimmed,
        // giving "SELECT * FROM CLIENTES"; the later fence is ignored. An answer without a fence
        // gives an empty string, even when it is a bare statement.
        QString esperado;
        bool soloLectura;
    } casos[] = {
        {"read-only fenced", QStringLiteral("GetTransactSQL"),
         QStringLiteral("Aquí está:\n```sql\n SELECT * FROM CLIENTES \n```\nFin ```sql otro```"),
         QStringLiteral("SELECT * FROM CLIENTES"), true},
        {"upper-case fence", QStringLiteral("x;GetTransactSQL;y"),
         QStringLiteral("```SQL\nSELECT 1\n```"), QStringLiteral("SELECT 1"), true},
        {"no fence", QStringLiteral("GetTransactSQL"), QStringLiteral("SELECT 1"), QString(), true},
        {"error answer", QStringLiteral("GetTransactSQL"),
         QStringLiteral("Error: en este contexto no es posible ```sql x```"),
         QStringLiteral("Error: en este contexto no es posible ```sql x```"), true},
        {"full access", QStringLiteral("GetTransactSQL(FullAccess)"),
         QStringLiteral("```sql\nDELETE FROM T\n```"), QStringLiteral("DELETE FROM T"), false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The server lives through all the cases, so without this the count and at(0) below would
        // see requests of earlier ones.
        servidor->requests.clear();
        const QString contestado = caso.contestado;
        guion = [contestado](const HttpTestServer::Request &) {
            return std::optional(HttpTestServer::json(respuesta(contestado)));
        };
        auto c = cliente();
        QString conversacion;
        EXPECT_EQ(c->AskAI(QStringLiteral("pregunta"), conversacion, caso.opciones), caso.esperado);
        ASSERT_EQ(servidor->requests.size(), 1);
        // No instructions loaded: the member goes all the same, empty.
        EXPECT_TRUE(servidor->requests.at(0).body.startsWith(
            "{\"model\":\"modelo-\\u00f1\",\"instructions\":\"\",\"input\":[{"));
        const QString texto = objeto(servidor->requests.at(0).body)
                                  .value("input")[0]["content"][0]["text"]
                                  .toString();
        EXPECT_TRUE(texto.startsWith(QStringLiteral("En base al archivo script adjunto")));
        EXPECT_TRUE(texto.endsWith(QStringLiteral("siguiente pregunta: pregunta")));
        EXPECT_TRUE(texto.contains(total));
        EXPECT_EQ(texto.contains(lectura), caso.soloLectura);
    }
}

// The answer text: the output_text parts joined by CR LF, whatever the case of their type; a
// body with none gives the fixed text; a body that is not a response is an error.
TEST(ClienteIA, ExtractOutputText)
{
    // In the first body the refusal, the entry without content and the number 7 are skipped. The
    // parts left are "uno", "dos" and a null text that counts as empty, and joining the three
    // gives "uno\r\ndos\r\n", with the last CR LF standing before the empty part.
    const struct
    {
        const char *cuerpo;
        QString esperado;
        // When true, esperado is the message of the error. An array at the top level fails like
        // text that is not JSON, while an "output" that is an object is reported as a missing
        // field.
        bool falla;
    } casos[] = {
        {R"({"output":[{"content":[{"type":"output_text","text":"uno"},{"type":"refusal","text":"x"}]},)"
         R"({"type":"file_search_call"},7,{"content":[{"type":"Output_Text","text":"dos"},)"
         R"({"type":"output_text","text":null}]}]})",
         QStringLiteral("uno\r\ndos\r\n"), false},
        {R"({"output":[{"type":"file_search_call"}]})",
         QStringLiteral("OpenAI no ha devuelto una respuesta de texto."), false},
        {R"({"output":[]})", QStringLiteral("OpenAI no ha devuelto una respuesta de texto."),
         false},
        {"<html>Bad gateway</html>",
         QStringLiteral("La respuesta de OpenAI no contiene JSON válido."), true},
        {R"([{"output":[]}])", QStringLiteral("La respuesta de OpenAI no contiene JSON válido."),
         true},
        {R"({"output":{"content":[]}})",
         QStringLiteral("La respuesta no contiene el campo \"output\"."), true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.cuerpo);
        if (caso.falla) {
            // Catches ErrorClienteIA itself, so an error of an unrelated type is not accepted even
            // if its message matches.
            try {
                TOpenAIClient::ExtractOutputText(caso.cuerpo);
                ADD_FAILURE() << "did not fail";
            } catch (const ErrorClienteIA &error) {
                EXPECT_EQ(error.message(), caso.esperado);
            }
        } else {
            EXPECT_EQ(TOpenAIClient::ExtractOutputText(caso.cuerpo), caso.esperado);
        }
    }
}

// A success without "usage" counts no tokens; one without "id" is an error that leaves the
// conversation as it was, and so is a success whose body is not JSON.
TEST_F(ServicioIA, SuccessBodiesWithoutUsageOrId)
{
    // Has an id but no usage, and its output entry has no "type": the text is read all the same.
    QByteArray cuerpo =
        R"({"id":"resp_9","output":[{"content":[{"type":"output_text","text":"Sí"}]}]})";
    guion = [&cuerpo](const HttpTestServer::Request &) {
        return std::optional(HttpTestServer::json(cuerpo));
    };
    auto c = cliente();
    QString conversacion = QStringLiteral("resp_8");
    EXPECT_EQ(c->AskAI(QStringLiteral("¿?"), conversacion, QString()), QStringLiteral("Sí"));
    EXPECT_EQ(conversacion, QStringLiteral("resp_9"));
    EXPECT_EQ(c->LastInputTokens(), 0);
    EXPECT_EQ(c->LastOutputTokens(), 0);

    // Fills the counters with 1200 and 34 and moves the conversation to resp_1, so the failures
    // that follow would reveal a value left over or wrongly replaced.
    cuerpo = respuesta(QStringLiteral("x"));
    c->AskAI(QStringLiteral("¿?"), conversacion, QString());
    EXPECT_EQ(c->LastInputTokens(), 1200);
    // Carries 5 input tokens but no id. The expected count is 0, so neither this 5 nor the earlier
    // 1200 may remain after the failure.
    cuerpo =
        R"({"output":[{"content":[{"type":"output_text","text":"Sí"}]}],"usage":{"input_tokens":5}})";
    EXPECT_EQ(fallo([&] { c->AskAI(QStringLiteral("¿?"), conversacion, QString()); }),
              QStringLiteral("La respuesta de OpenAI no contiene el campo \"id\"."));
    EXPECT_EQ(conversacion, QStringLiteral("resp_1"));
    EXPECT_EQ(c->LastInputTokens(), 0) << "the counters describe the last call only";
    cuerpo = "no es json";
    EXPECT_EQ(fallo([&] { c->AskAI(QStringLiteral("¿?"), conversacion, QString()); }),
              QStringLiteral("La respuesta de OpenAI no contiene JSON válido."));
    EXPECT_EQ(conversacion, QStringLiteral("resp_1"));
}

// Retrieval files go into one new store, each attached and polled until indexed, once per
// conversation; the store and the direct-input files go with every question.
TEST_F(ServicioIA, ConversationFilesAreIndexedOnceAndNamed)
{
    int consultas = 0;
    guion = [&consultas](const HttpTestServer::Request &p) {
        if (p.target == "/v1/vector_stores")
            return std::optional(HttpTestServer::json(R"({"id":"vs_1","object":"vector_store"})"));
        // The id in this reply differs from the file's; the status queries expected below use
        // file-a and file-b, so the client must poll by the id it was given.
        if (p.method == "POST" && p.target == "/v1/vector_stores/vs_1/files")
            return std::optional(HttpTestServer::json(R"({"id":"x","status":"in_progress"})"));
        // The counter runs on across both files: queries 1 and 2 say in_progress and 3 says
        // Completed, then 4, 5 and 6 do the same for the second file. The capital letter checks
        // that the status is compared without regard to case.
        if (p.method == "GET")
            return std::optional(HttpTestServer::json(
                ++consultas % 3 ? R"({"status":"in_progress"})" : R"({"status":"Completed"})"));
        return std::optional(HttpTestServer::json(respuesta(QStringLiteral("ok"))));
    };
    auto c = cliente();
    c->AddConversationFile(QStringLiteral("file-a"));
    c->AddConversationFile(QStringLiteral("file-b"));
    // Added as d2, then d1, so that the check of the body can tell insertion order from sorted
    // order.
    c->AddDirectInputFile(QStringLiteral("file-d2"));
    c->AddDirectInputFile(QStringLiteral("file-d1"));
    QString conversacion;
    c->AskAI(QStringLiteral("uno"), conversacion, QString());
    c->AskAI(QStringLiteral("dos"), conversacion, QString());
    EXPECT_EQ(
        rutas(),
        (QList<QByteArray>{
            "POST /v1/vector_stores", "POST /v1/vector_stores/vs_1/files",
            "GET /v1/vector_stores/vs_1/files/file-a", "GET /v1/vector_stores/vs_1/files/file-a",
            "GET /v1/vector_stores/vs_1/files/file-a", "POST /v1/vector_stores/vs_1/files",
            "GET /v1/vector_stores/vs_1/files/file-b", "GET /v1/vector_stores/vs_1/files/file-b",
            "GET /v1/vector_stores/vs_1/files/file-b", "POST /v1/responses",
            "POST /v1/responses"}));
    // Three queries per file need two waits, because there is none after the query that finds the
    // file indexed; two files make four.
    EXPECT_EQ(esperas, (QList<qint64>{500, 500, 500, 500}));
    EXPECT_EQ(servidor->requests.at(0).body, "{\"name\":\"BreltoERP conversation store\"}");
    EXPECT_EQ(servidor->requests.at(1).body, "{\"file_id\":\"file-a\"}");
    EXPECT_EQ(servidor->requests.at(1).header("Content-Type"), "application/json");
    EXPECT_FALSE(servidor->requests.at(2).hasHeader("Content-Type"));
    EXPECT_EQ(servidor->requests.at(2).header("Authorization"), "Bearer " + kClave.toUtf8());
    // One request creates the store and each file takes four, an attach and three queries, so 1 +
    // 8 = 9 requests come first and the two questions are at 9 and 10.
    for (int i : {9, 10}) {
        const QByteArray &cuerpo = servidor->requests.at(i).body;
        // The commas and the "input" member are part of the text searched for, so this also fixes
        // the place of the tools, directly before the input.
        EXPECT_TRUE(cuerpo.contains(
            ",\"tools\":[{\"type\":\"file_search\",\"vector_store_ids\":[\"vs_1\"]}],\"input\":"))
            << cuerpo.toStdString();
        EXPECT_TRUE(cuerpo.endsWith("\"},{\"type\":\"input_file\",\"file_id\":\"file-d2\"},"
                                    "{\"type\":\"input_file\",\"file_id\":\"file-d1\"}]}]}"))
            << cuerpo.toStdString();
    }
    EXPECT_EQ(c->IndexedFileIds(), (QStringList{"file-a", "file-b"}));
}

// An error naming the vector store while one is in use: one new store, the files attached again
// and the question repeated once; a second such error, or one while no store is in use, fails
// with the status and the body.
TEST_F(ServicioIA, LostStoreIsMadeAgainOnce)
{
    const struct
    {
        const char *nombre;
        bool conArchivo;
        // Both spellings must be recognized as naming the store: "Vector store" in a message and
        // "vector_store" in a code. The rate limit text has neither, so it must not cause a new
        // store.
        QByteArray error;
        // How many questions get the error before the script answers normally. With 2 the repeated
        // question fails as well, and the expected routes show that no third is sent.
        int errores;
        QList<QByteArray> rutas;
        // Empty when the question must succeed; otherwise the exact message expected.
        QString fallo;
    } casos[] = {
        {"recovered",
         true,
         R"({"error":{"message":"Vector store vs_1 not found"}})",
         1,
         {"POST /v1/responses", "POST /v1/vector_stores", "POST /v1/vector_stores/vs_2/files",
          "GET /v1/vector_stores/vs_2/files/file-a", "POST /v1/responses"},
         QString()},
        {"lost twice",
         true,
         R"({"error":{"code":"vector_store_expired"}})",
         2,
         {"POST /v1/responses", "POST /v1/vector_stores", "POST /v1/vector_stores/vs_2/files",
          "GET /v1/vector_stores/vs_2/files/file-a", "POST /v1/responses"},
         QStringLiteral("Error HTTP 404: {\"error\":{\"code\":\"vector_store_expired\"}}")},
        {"no store",
         false,
         R"({"error":{"code":"vector_store_expired"}})",
         1,
         {"POST /v1/responses"},
         QStringLiteral("Error HTTP 404: {\"error\":{\"code\":\"vector_store_expired\"}}")},
        {"other error",
         true,
         R"({"error":{"message":"rate limit"}})",
         1,
         {"POST /v1/responses"},
         QStringLiteral("Error HTTP 404: {\"error\":{\"message\":\"rate limit\"}}")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        servidor->requests.clear();
        // A copy for the script to count down, since the case itself is const.
        int errores = caso.errores;
        const QByteArray error = caso.error;
        guion = [&errores, error](const HttpTestServer::Request &p) {
            if (p.target == "/v1/vector_stores")
                return std::optional(HttpTestServer::json(R"({"id":"vs_2"})"));
            if (p.method == "GET")
                return std::optional(HttpTestServer::json(R"({"status":"completed"})"));
            // The count drops only for questions, because && skips the decrement for other
            // targets. With 1, the first question sees 1 > 0 and gets the 404, and the second sees
            // 0 > 0 and goes on to the normal answer.
            if (p.target == "/v1/responses" && errores-- > 0)
                return std::optional(HttpTestServer::json(error, 404));
            // Also answers the request that attaches a file; the client accepts it although the
            // body holds no indexing status.
            return std::optional(HttpTestServer::json(respuesta(QStringLiteral("ok"), "resp_r")));
        };
        auto c = cliente();
        if (caso.conArchivo) {
            // A store already in use with its file indexed, as after an earlier question.
            c->SetVectorStoreId(QStringLiteral("vs_1"));
            c->AddConversationFile(QStringLiteral("file-a"));
            c->IndexConversationFiles();
            // Drops the attach and the query made by the preparation, so that the expected routes
            // start at the question.
            servidor->requests.clear();
        }
        QString conversacion = QStringLiteral("resp_0");
        if (caso.fallo.isEmpty()) {
            EXPECT_EQ(c->AskAI(QStringLiteral("p"), conversacion, QString()), QStringLiteral("ok"));
            EXPECT_EQ(conversacion, QStringLiteral("resp_r"));
            EXPECT_EQ(c->VectorStoreId(), QStringLiteral("vs_2"));
            EXPECT_TRUE(servidor->requests.last().body.contains("[\"vs_2\"]"));
        } else {
            EXPECT_EQ(fallo([&] { c->AskAI(QStringLiteral("p"), conversacion, QString()); }),
                      caso.fallo);
            EXPECT_EQ(conversacion, QStringLiteral("resp_0"));
        }
        // The first question must still name the old store; without a file there was no store to
        // name.
        if (caso.conArchivo) {
            EXPECT_TRUE(servidor->requests.first().body.contains("[\"vs_1\"]"));
        }
        EXPECT_EQ(rutas(), caso.rutas);
    }
}

// Indexing that never ends gives up after 120 status queries (119 waits between them), naming
// the file first and the store second; a failed indexing gives the service's reason, or its whole
// body when it states none; an error status of any call names the status and the body.
TEST_F(ServicioIA, IndexingFailuresStopTheQuestion)
{
    const struct
    {
        const char *nombre;
        // HTTP status of the reply to the attach request; its body is the same in all cases and is
        // seen only when the status is an error.
        int estadoAdjuntar;
        // Body given to every status query of the case. A "failed" status ends the polling at the
        // first query, while "in_progress" keeps it going up to the limit.
        QByteArray estado;
        int consultas;
        QString fallo;
    } casos[] = {
        {"never indexed", 200, R"({"status":"in_progress"})", 120,
         QStringLiteral("Tiempo de espera agotado indexando archivo file-a en vector store vs_1.")},
        {"failed with reason", 200,
         R"({"status":"failed","last_error":{"code":"server_error","message":"Formato no admitido"}})",
         1, QStringLiteral("Falló la indexación del archivo en vector store: Formato no admitido")},
        {"failed without reason", 200, R"({"status":"failed","last_error":null})", 1,
         QStringLiteral("Falló la indexación del archivo en vector store: "
                        "{\"status\":\"failed\",\"last_error\":null}")},
        {"status not json", 200, "<html/>", 1,
         QStringLiteral("Respuesta JSON no válida al consultar indexación.")},
        {"attach refused", 400, QByteArray(), 0,
         QStringLiteral("Error indexando archivo en vector store (400): {\"error\":\"mal\"}")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        servidor->requests.clear();
        // The recorded waits belong to the fixture, so those of the previous case would spoil the
        // count below.
        esperas.clear();
        guion = [&caso](const HttpTestServer::Request &p) {
            if (p.target == "/v1/vector_stores")
                return std::optional(HttpTestServer::json(R"({"id":"vs_1"})"));
            if (p.method == "POST")
                return std::optional(
                    HttpTestServer::json(R"({"error":"mal"})", caso.estadoAdjuntar));
            return std::optional(HttpTestServer::json(caso.estado));
        };
        auto c = cliente();
        c->AddConversationFile(QStringLiteral("file-a"));
        QString conversacion;
        EXPECT_EQ(fallo([&] { c->AskAI(QStringLiteral("p"), conversacion, QString()); }),
                  caso.fallo);
        // The 2 are the creation of the store and the attach: a file never indexed makes 2 + 120 =
        // 122 requests, a refused attach just 2.
        EXPECT_EQ(servidor->requests.size(), 2 + caso.consultas);
        // Waits fall between queries, so 120 queries give 119. The max covers the refused attach,
        // where no query is made and the subtraction would give -1.
        EXPECT_EQ(esperas.size(), std::max(0, caso.consultas - 1));
        // After the failure the file must not count as indexed, yet the store created for it is
        // kept.
        EXPECT_TRUE(c->IndexedFileIds().isEmpty());
        EXPECT_EQ(c->VectorStoreId(), QStringLiteral("vs_1"));
        EXPECT_FALSE(rutas().contains("POST /v1/responses"));
    }
}

// Creating a store: an error status, a body that is not JSON, or one without an id.
TEST_F(ServicioIA, CreateVectorStoreFailures)
{
    // The status is judged before the body: with 500, plain text is quoted as it came and not
    // reported as invalid JSON. An empty id counts as none received.
    const struct
    {
        int estado;
        QByteArray cuerpo;
        QString fallo;
    } casos[] = {
        {500, "Internal error", QStringLiteral("Error creando vector store (500): Internal error")},
        {200, "nada", QStringLiteral("Respuesta JSON no válida al crear vector store.")},
        {200, R"({"id":""})", QStringLiteral("No se recibió id del vector store.")},
    };
    for (const auto &caso : casos) {
        guion = [&caso](const HttpTestServer::Request &) {
            return std::optional(HttpTestServer::json(caso.cuerpo, caso.estado));
        };
        auto c = cliente();
        EXPECT_EQ(fallo([&] { c->CreateVectorStore(); }), caso.fallo);
    }
}

// The service down, silent past the time-out, or failing: a Spanish error that never shows the
// key, and the conversation as it was.
TEST_F(ServicioIA, ServiceFailuresReachTheCallerInSpanish)
{
    AjustesClienteIA a = ajustes();
    // Keeps the silent case short, as the client has to sit through this whole time before it
    // gives up.
    a.TiempoRespuesta = std::chrono::seconds(1);
    {
        guion = [](const HttpTestServer::Request &) {
            // An empty optional sends nothing back, which the client must report as Stalled and
            // not as Unreachable.
            return std::optional<HttpTestServer::Reply>();
        };
        TOpenAIClient c(a);
        QString conversacion = QStringLiteral("resp_5");
        // Written out instead of using fallo because the kind of the error is checked too, and
        // only TransferError has it here.
        try {
            c.AskAI(QStringLiteral("p"), conversacion, QString());
            ADD_FAILURE() << "did not fail";
        } catch (const plat::net::TransferError &error) {
            EXPECT_EQ(error.kind(), plat::net::TransferError::Kind::Stalled);
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_FALSE(error.message().contains(kClave)) << error.message().toStdString();
        }
        EXPECT_EQ(conversacion, QStringLiteral("resp_5"));
    }
    {
        guion = [](const HttpTestServer::Request &) {
            // The service echoes the key in its own answer, so the message must show *** in its
            // place and keep the rest of the body.
            return std::optional(HttpTestServer::json(
                "{\"error\":\"interno\",\"clave\":\"" + kClave.toUtf8() + "\"}", 500));
        };
        TOpenAIClient c(a);
        QString conversacion;
        EXPECT_EQ(fallo([&] { c.AskAI(QStringLiteral("p"), conversacion, QString()); }),
                  QStringLiteral("Error HTTP 500: {\"error\":\"interno\",\"clave\":\"***\"}"));
        EXPECT_TRUE(conversacion.isEmpty());
    }
    {
        // The port is read before the server is destroyed. The address then points to where the
        // server no longer listens, and the settings made at the start are reused because
        // ajustes() needs the server.
        const quint16 puerto = servidor->port();
        servidor.reset();
        a.BaseUrl = QStringLiteral("https://localhost:%1").arg(puerto);
        TOpenAIClient c(a);
        QString conversacion;
        try {
            c.AskAI(QStringLiteral("p"), conversacion, QString());
            ADD_FAILURE() << "did not fail";
        } catch (const plat::net::TransferError &error) {
            EXPECT_EQ(error.kind(), plat::net::TransferError::Kind::Unreachable);
            EXPECT_FALSE(error.message().contains(kClave));
        }
    }
}

// The calls that need no service: the file lists, the data URI, the MIME types, the instructions
// file and the marks.
TEST(ClienteIA, LocalOperations)
{
    TOpenAIClient c(AjustesClienteIA{});
    // Blank ids and repeated ones are ignored without an error, and the order of insertion is
    // kept. The two lists are independent: file-1 may be in both.
    c.AddConversationFile(QStringLiteral("file-1"));
    c.AddConversationFile(QStringLiteral("  "));
    c.AddConversationFile(QString());
    c.AddConversationFile(QStringLiteral("file-1"));
    c.AddConversationFile(QStringLiteral("file-2"));
    c.AddDirectInputFile(QStringLiteral("file-1"));
    c.AddDirectInputFile(QStringLiteral("\t"));
    EXPECT_EQ(c.ConversationFileIds(), (QStringList{"file-1", "file-2"}));
    EXPECT_EQ(c.DirectInputFileIds(), QStringList{"file-1"});
    c.SetVectorStoreId(QStringLiteral("vs_1"));
    // Replaces the whole conversation list with this one file and empties the direct-input list as
    // well.
    c.SetConversationFile(QStringLiteral("file-3"));
    EXPECT_EQ(c.ConversationFileIds(), QStringList{"file-3"});
    EXPECT_TRUE(c.DirectInputFileIds().isEmpty());
    EXPECT_EQ(c.VectorStoreId(), QStringLiteral("vs_1")) << "the store stays";

    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("datos.bin"));
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three bytes of 0xFB encode as "+/v7", so the standard alphabet is told from the URL one,
        // which has no + or /. A hundred bytes make 136 characters, long enough for an encoder
        // that wraps at 76 to put in a line break.
        f.write(QByteArray(100, '\xFB'));
    }
    const QString uri = TOpenAIClient::FileToDataURI(archivo);
    // The result begins at "base64,", with no "data:" or MIME type in front.
    EXPECT_EQ(uri, "base64," + QString::fromLatin1(QByteArray(100, '\xFB').toBase64()));
    EXPECT_FALSE(uri.contains(QLatin1Char('\n')));
    const QString falta = carpeta.filePath(QStringLiteral("falta.pdf"));
    try {
        TOpenAIClient::FileToDataURI(falta);
        ADD_FAILURE() << "did not fail";
    } catch (const ErrorClienteIA &error) {
        EXPECT_EQ(error.message(), QStringLiteral("No se encuentra el archivo: ") + falta);
    }
    EXPECT_THROW(c.LoadInstructions(falta), plat::Error);

    // The type follows from the extension alone, in either case; an extension not in the list, or
    // none, gives application/octet-stream.
    const std::pair<const char *, const char *> tipos[] = {
        {"a.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"b.xls", "application/vnd.ms-excel"},
        {"c.Pdf", "application/pdf"},
        {"/tmp/d.csv", "text/csv"},
        {"e.txt", "text/plain"},
        {"f.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"g.sql", "application/octet-stream"},
        {"sin_extension", "application/octet-stream"},
    };
    for (const auto &[nombre, tipo] : tipos)
        EXPECT_EQ(TOpenAIClient::GetMimeType(QString::fromUtf8(nombre)), QString::fromUtf8(tipo))
            << nombre;

    // Takes the first opening mark and the first closing mark after it, then trims. A closing mark
    // that comes only before the opening one does not count, and a missing mark gives an empty
    // string.
    EXPECT_EQ(TextBetween(QStringLiteral("a [ b ] c ]"), "[", "]"), QStringLiteral("b"));
    EXPECT_EQ(TextBetween(QStringLiteral("a ] b [ c"), "[", "]"), QString());
    EXPECT_EQ(TextBetween(QStringLiteral("a b"), "[", "]"), QString());
    // Here the marks are case-sensitive, unlike the fence in an answer to AskAI, where ```SQL is
    // accepted.
    EXPECT_EQ(TextBetween(QStringLiteral("```SQL x```"), "```sql", "```"), QString());
    EXPECT_EQ(TextoJson(QStringLiteral("\x7f\t/\U0001F600")), "\"\x7f\\u0009/\\ud83d\\ude00\"");
}
