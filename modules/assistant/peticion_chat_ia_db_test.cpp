// A question of the chat answered as the request thread answers it, against a stand-in of the
// AI service over TLS and the company database on each engine: the plain and dataset paths, the
// general path with its two calls, and every way it ends.

#include "cliente_ia.h"
#include "peticion_chat_ia.h"
#include "sql_ia.h"

#include "net/http_test_server.h"
#include "services/bases_datos_db_test_support.h"
#include "testing/test_certificates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpTestServer;

namespace {

const QString kNoRows =
    QStringLiteral("No existen datos para su consulta. Pruebe a reformular la pregunta.");

HttpTestServer::Reply respuestaServicio(const QString &Texto, const QString &Id, int Estado = 200)
{
    HttpTestServer::Reply reply;
    reply.status = Estado;
    reply.reason = Estado < 300 ? "OK" : "Error";
    reply.headers = {{"Content-Type", "application/json"}};
    if (Estado >= 300) {
        reply.body = "{\"error\":{\"message\":\"sobrecarga\"}}";
        return reply;
    }
    QJsonObject parte{{"type", "output_text"}, {"text", Texto}};
    QJsonObject mensaje{{"type", "message"}, {"content", QJsonArray{parte}}};
    QJsonObject cuerpo{{"id", Id},
                       {"output", QJsonArray{mensaje}},
                       {"usage", QJsonObject{{"input_tokens", 100}, {"output_tokens", 7}}}};
    reply.body = QJsonDocument(cuerpo).toJson(QJsonDocument::Compact);
    return reply;
}

// The runner of the company database, counting the statements it is given.
class EjecutorContado : public EjecutorSqlIA
{
public:
    explicit EjecutorContado(std::shared_ptr<EjecutorSqlIA> Real)
        : m_real(std::move(Real))
    {}
    QString Ejecutar(const QString &Sentencia) override
    {
        Sentencias << Sentencia;
        return m_real->Ejecutar(Sentencia);
    }
    QStringList Sentencias;

private:
    std::shared_ptr<EjecutorSqlIA> m_real;
};

class PeticionChatIADbTest : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates";
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("ARTICULO"),
                                              QStringLiteral("Database"), QString()));
        ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', "
                                 "'Tornillo'), ('A2', 'Tuerca')")});
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [this](const HttpTestServer::Request &) {
            const int n = int(servidor->requests.size());
            if (n > respuestas.size())
                return std::optional(respuestaServicio(QStringLiteral("de sobra"), "resp_x"));
            return std::optional(respuestas[n - 1]);
        };
        AjustesClienteIA ajustes;
        ajustes.ApiKey = QStringLiteral("sk-prueba");
        ajustes.LangModel = QStringLiteral("modelo");
        ajustes.BaseUrl = servidor->url(QString()).toString();
        ajustes.CaFile = certificados.authority();
        cliente = std::make_unique<TOpenAIClient>(ajustes);
        sql = std::make_shared<EjecutorContado>(
            EjecutorSqlLectura(empresaActual().settings(), {}, [](const QString &) {}));
    }

    // Answers the question as the request thread does, with the statuses it shows.
    PeticionChatIA preguntar(const QString &Pregunta, const QString &Origen)
    {
        PeticionChatIA p;
        p.Prompt = Pregunta;
        p.Question = Pregunta;
        p.PreviousResponseId = QStringLiteral("resp_0");
        p.Origin = Origen;
        ContextoPeticionIA contexto{*cliente, sql.get(), dataSets,
                                    [this](const QString &Texto) { estados << Texto; }};
        ExecuteRequest(p, contexto);
        return p;
    }

    // The question text and the options' prefix the service received in request n.
    QJsonObject cuerpo(int n) const
    {
        return QJsonDocument::fromJson(servidor->requests.at(n).body).object();
    }
    QString texto(int n) const
    {
        return cuerpo(n)["input"]
            .toArray()[0]
            .toObject()["content"]
            .toArray()[0]
            .toObject()["text"]
            .toString();
    }

    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
    QList<HttpTestServer::Reply> respuestas;
    std::unique_ptr<TOpenAIClient> cliente;
    std::shared_ptr<EjecutorContado> sql;
    AlmacenDataSetsIA dataSets;
    QStringList estados;
};

INSTANTIATE_FOR_ENGINES(PeticionChatIADbTest);

// A grid's question and a dataset question: one call without options, its text the answer, no
// statement, the tokens and the response id of that call.
TEST_P(PeticionChatIADbTest, PlainAndDatasetQuestionsMakeOneCall)
{
    for (const char *origen : {"Origen:Grid", "Origen:DataSets"}) {
        SCOPED_TRACE(origen);
        servidor->requests.clear();
        respuestas = {respuestaServicio(QStringLiteral("La respuesta"), QStringLiteral("resp_1"))};
        const PeticionChatIA p =
            preguntar(QStringLiteral("¿Qué hay?"), QString::fromLatin1(origen));
        ASSERT_EQ(servidor->requests.size(), 1);
        EXPECT_TRUE(texto(0).startsWith(QStringLiteral("Responde a la siguiente cuestión")));
        EXPECT_TRUE(texto(0).endsWith(QStringLiteral(": ¿Qué hay?")));
        EXPECT_EQ(cuerpo(0)["previous_response_id"].toString(), QStringLiteral("resp_0"));
        EXPECT_EQ(p.Answer, QStringLiteral("La respuesta"));
        EXPECT_EQ(p.LastResponseId, QStringLiteral("resp_1"));
        EXPECT_EQ(p.InputTokens, 100);
        EXPECT_EQ(p.OutputTokens, 7);
        EXPECT_TRUE(p.Statement.isEmpty());
        EXPECT_TRUE(p.ErrorMessage.isEmpty());
    }
    EXPECT_TRUE(sql->Sentencias.isEmpty());
    EXPECT_TRUE(estados.isEmpty());
}

// The general chat: the statement (cleaned of line breaks and blanks), run on the database, kept
// as dataset @1, its marker, and a second call with the exact question about the rows; tokens
// of both calls; the statuses in order. A later question finds the dataset by its id.
TEST_P(PeticionChatIADbTest, GeneralQuestionWithRowsAsksAgainAboutThem)
{
    respuestas = {
        respuestaServicio(QStringLiteral("Aquí está:\n```sql\nSELECT Codigo,\r\n   "
                                         "Descripcion FROM ARTICULO\nORDER BY Codigo\n```"),
                          QStringLiteral("resp_1")),
        respuestaServicio(QStringLiteral("| Codigo | ... |"), QStringLiteral("resp_2"))};
    const PeticionChatIA p =
        preguntar(QStringLiteral("¿Qué artículos hay? 'todos'"), QStringLiteral("Origen:General"));
    ASSERT_EQ(servidor->requests.size(), 2);
    EXPECT_TRUE(texto(0).startsWith(QStringLiteral("En base al archivo script adjunto")));
    EXPECT_TRUE(texto(0).contains(QStringLiteral("Debe ser de solo lectura")));
    const QString filas = QStringLiteral("Codigo|Descripcion\r\nA1|Tornillo\r\nA2|Tuerca");
    EXPECT_EQ(p.Statement,
              QStringLiteral("SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo"));
    EXPECT_EQ(sql->Sentencias, QStringList{p.Statement});
    EXPECT_EQ(p.DataSetText, filas);
    EXPECT_EQ(p.DataSetLine, QStringLiteral("Id dataset: @1"));
    EXPECT_TRUE(texto(1).endsWith(
        QStringLiteral(": El resultado de la pregunta: '¿Qué artículos hay? ''todos''' es el "
                       "siguiente dataset: ") +
        filas + QStringLiteral(". Muestra este resultado en el formato más adecuado posible.")));
    EXPECT_EQ(cuerpo(1)["previous_response_id"].toString(), QStringLiteral("resp_1"));
    EXPECT_EQ(p.Answer, QStringLiteral("| Codigo | ... |"));
    EXPECT_EQ(p.LastResponseId, QStringLiteral("resp_2"));
    EXPECT_EQ(p.InputTokens, 200);
    EXPECT_EQ(p.OutputTokens, 14);
    EXPECT_EQ(estados, (QStringList{QStringLiteral("Construyendo sentencia Transact-SQL..."),
                                    QStringLiteral("Extrayendo datos..."),
                                    QStringLiteral("Conformando una respuesta...")}));

    const QRegularExpression marcador(
        QStringLiteral("^\\[\\[SQLTOGGLE\\|ai-sql-\\d+\\|([^|\\]]+)\\]\\]$"));
    const QRegularExpressionMatch m = marcador.match(p.SqlMarker);
    ASSERT_TRUE(m.hasMatch()) << p.SqlMarker.toStdString();
    EXPECT_EQ(QUrl::fromPercentEncoding(m.captured(1).toLatin1()), p.Statement);

    ASSERT_EQ(dataSets.DataSets().size(), 1);
    EXPECT_EQ(dataSets.DataSets()[0].Description, QStringLiteral("¿Qué artículos hay? 'todos'"));
    EXPECT_EQ(dataSets.CollectDataSets(QStringLiteral("resume @1")),
              QStringLiteral("@1 | ¿Qué artículos hay? 'todos'\r\n") + filas);
}

// How a statement ends besides rows: no rows (the fixed answer, no dataset, the marker all the
// same), a statement the database cannot run and one the runner refuses (the error as the
// answer, the data untouched), the service's refusal and an answer without a statement (nothing
// run), and the Transact-SQL origin (the statement is the answer, not run). Each makes one call.
TEST_P(PeticionChatIADbTest, GeneralQuestionEndsWithoutASecondCall)
{
    const QString negativa = QStringLiteral("Error: en este contexto no es posible generar "
                                            "sentencias Transact-SQL de inserción, modificación o "
                                            "eliminación.");
    const struct
    {
        QString servicio;
        QString origen;
        QString respuesta; // exact, or the beginning when it ends with "*"
        bool ejecutada;
    } casos[] = {
        {QStringLiteral("```sql\nSELECT Codigo FROM ARTICULO WHERE Codigo = 'Z'\n```"),
         QStringLiteral("Origen:General"), kNoRows, true},
        {QStringLiteral("```sql\nSELECT Nada FROM ARTICULO\n```"), QStringLiteral("Origen:General"),
         QStringLiteral("Se ha producido un error al extraer los datos: Error*"), true},
        {QStringLiteral("```sql\nDELETE FROM ARTICULO\n```"), QStringLiteral("Origen:General"),
         QStringLiteral("Se ha producido un error al extraer los datos: Error: solo se pueden "
                        "ejecutar consultas de lectura (SELECT)."),
         true},
        {negativa, QStringLiteral("Origen:General"), negativa, false},
        {QStringLiteral("No sé hacerlo."), QStringLiteral("Origen:General"), QString(), false},
        {QStringLiteral("```sql\nSELECT Codigo FROM ARTICULO\n```"),
         QStringLiteral("Origen:GetTransactSQL(FullAccess)"),
         QStringLiteral("SELECT Codigo FROM ARTICULO"), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.servicio.toStdString());
        servidor->requests.clear();
        sql->Sentencias.clear();
        respuestas = {respuestaServicio(c.servicio, QStringLiteral("resp_1"))};
        const PeticionChatIA p = preguntar(QStringLiteral("¿Y?"), c.origen);
        EXPECT_EQ(servidor->requests.size(), 1);
        if (c.respuesta.endsWith(u'*'))
            EXPECT_TRUE(p.Answer.startsWith(c.respuesta.chopped(1))) << p.Answer.toStdString();
        else
            EXPECT_EQ(p.Answer, c.respuesta);
        EXPECT_EQ(sql->Sentencias.size(), c.ejecutada ? 1 : 0);
        EXPECT_TRUE(p.DataSetLine.isEmpty());
        EXPECT_TRUE(p.ErrorMessage.isEmpty());
        EXPECT_EQ(p.LastResponseId, QStringLiteral("resp_1"));
        EXPECT_EQ(p.SqlMarker.isEmpty(), !c.ejecutada);
    }
    EXPECT_TRUE(texto(0).startsWith(QStringLiteral("En base al archivo script adjunto")));
    EXPECT_FALSE(texto(0).contains(QStringLiteral("Debe ser de solo lectura")));
    EXPECT_TRUE(dataSets.DataSets().isEmpty());
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM ARTICULO")),
              QStringList{QStringLiteral("2")});
}

// The service fails on the second call: the answer and the error message carry its failure,
// the response id stays the first call's, the tokens are the first call's.
TEST_P(PeticionChatIADbTest, AFailingServiceFillsTheAnswerAndTheErrorMessage)
{
    respuestas = {respuestaServicio(QStringLiteral("```sql\nSELECT Codigo FROM ARTICULO\n```"),
                                    QStringLiteral("resp_1")),
                  respuestaServicio(QString(), QString(), 500)};
    const PeticionChatIA p =
        preguntar(QStringLiteral("¿Qué hay?"), QStringLiteral("Origen:General"));
    ASSERT_EQ(servidor->requests.size(), 2);
    EXPECT_TRUE(p.ErrorMessage.startsWith(QStringLiteral("Error HTTP 500: ")))
        << p.ErrorMessage.toStdString();
    EXPECT_EQ(p.Answer, QStringLiteral("No es posible realizar esta consulta. Pruebe a reformular "
                                       "la pregunta. Motivo: ") +
                            p.ErrorMessage);
    EXPECT_EQ(p.LastResponseId, QStringLiteral("resp_1"));
    EXPECT_EQ(p.InputTokens, 100);
}

// The datasets a question names: each once, in the order of their ids as text, the unknown
// ones left out; none gives the empty text.
TEST(AlmacenDataSetsIATest, CollectsTheNamedDatasetsOnceInOrder)
{
    AlmacenDataSetsIA d;
    EXPECT_EQ(d.StoreDataSet(QStringLiteral("  primera  "), QStringLiteral("A\r\n1")),
              QStringLiteral("@1"));
    EXPECT_EQ(d.StoreDataSet(QStringLiteral("segunda"), QStringLiteral("B\r\n2")),
              QStringLiteral("@2"));
    EXPECT_EQ(d.CollectDataSets(QStringLiteral("compara @2 con @1, y otra vez @2 y @7")),
              QStringLiteral("@1 | primera\r\nA\r\n1\r\n\r\n@2 | segunda\r\nB\r\n2"));
    EXPECT_EQ(d.CollectDataSets(QStringLiteral("sin referencias, o @9")), QString());
    d.Vaciar();
    EXPECT_EQ(d.CollectDataSets(QStringLiteral("@1")), QString());
    EXPECT_EQ(d.StoreDataSet(QStringLiteral("otra"), QStringLiteral("C")), QStringLiteral("@1"));
}

} // namespace
