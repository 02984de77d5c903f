#include "cliente_ia.h"
#include "modulo_sistema_asistente.h"
#include "precalentamiento_ia.h"

#include "common/valores_servicios.h"
#include "services/herramientas_servicios.h"

#include "net/http_test_server.h"

#include "testing/test_certificates.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using testsupport::HttpTestServer;

namespace cliente_ia_archivos_test {

const QString kClave = QStringLiteral("sk-prueba-secreta-123");
const QString kOtraClave = QStringLiteral("sk-otra-cuenta-456");
const QByteArray kMarca = "\xEF\xBB\xBF";
// What a writer of another process is told by its parent: the prefix of its entries.
const char *const kVarPrefijo = "DUVUROV_PREFIJO_CACHE_IA";
constexpr int kEscriturasProceso = 100;

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The upload cache's member for a file's bytes and name under a key.
QString entradaSubida(const QByteArray &bytes, const QString &nombre, const QString &clave)
{
    return QStringLiteral("sha256|") + sha256(bytes) + u'|' + nombre.toLower() + u'|' +
           sha256(clave.toUtf8()).left(16);
}

void escribir(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    f.write(bytes);
}

QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in of the service over TLS, and a private cache folder in place of the user's.
class ArchivosIA : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        datos = carpeta.filePath(QStringLiteral("datos"));
        cache = datos + QStringLiteral("/.breltoerp");
        qputenv("DUVUROV_CARPETA_DATOS_USUARIO", datos.toUtf8());
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados.error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [this](const HttpTestServer::Request &peticion) {
            return guion(peticion);
        };
    }

    void TearDown() override { qunsetenv("DUVUROV_CARPETA_DATOS_USUARIO"); }

    AjustesClienteIA ajustes(const QString &clave = kClave) const
    {
        AjustesClienteIA a;
        a.ApiKey = clave;
        a.LangModel = QStringLiteral("modelo");
        a.BaseUrl = servidor->url(QString()).toString();
        a.CaFile = certificados.authority();
        return a;
    }

    std::unique_ptr<TOpenAIClient> cliente(const QString &clave = kClave)
    {
        auto c = std::make_unique<TOpenAIClient>(ajustes(clave));
        c->Esperar = [](std::chrono::milliseconds) {};
        return c;
    }

    QList<QByteArray> rutas() const
    {
        QList<QByteArray> r;
        for (const auto &p : servidor->requests)
            r.append(p.method + ' ' + p.target);
        return r;
    }

    QString archivo(const QString &nombre, const QByteArray &bytes)
    {
        const QString ruta = carpeta.filePath(nombre);
        escribir(ruta, bytes);
        return ruta;
    }

    QString cacheSubidas() const { return cache + QStringLiteral("/openai_upload_cache.json"); }
    QString cacheAlmacenes() const
    {
        return cache + QStringLiteral("/openai_vectorstore_cache.json");
    }

    template <typename Llamada> static QString fallo(Llamada &&llamada)
    {
        try {
            llamada();
        } catch (const plat::Error &error) {
            return error.message();
        }
        ADD_FAILURE() << "the call did not fail";
        return QString();
    }

    // The failure's message when one is expected; otherwise the call must succeed.
    template <typename Llamada> static QString falloSi(bool Falla, Llamada &&llamada)
    {
        if (Falla)
            return fallo(llamada);
        llamada();
        return QString();
    }

    QTemporaryDir carpeta;
    // The user's data folder of the test, and the cache folder in it.
    QString datos;
    QString cache;
    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
    int subidas = 0;
    // Uploads answer "file-<n>" in order; a store is "vs_1"; attached files are indexed at once.
    std::function<std::optional<HttpTestServer::Reply>(const HttpTestServer::Request &)> guion =
        [this](const HttpTestServer::Request &p) {
            if (p.target == "/v1/files")
                return std::optional(HttpTestServer::json("{\"id\":\"file-" +
                                                          QByteArray::number(++subidas) + "\"}"));
            if (p.target == "/v1/vector_stores")
                return std::optional(HttpTestServer::json(R"({"id":"vs_1"})"));
            if (p.method == "GET" && p.target.startsWith("/v1/vector_stores/"))
                return std::optional(HttpTestServer::json(R"({"status":"completed"})"));
            return std::optional(HttpTestServer::json("{}"));
        };
};

} // namespace cliente_ia_archivos_test
using namespace cliente_ia_archivos_test;

// The upload: a multipart POST of the field "purpose" and the file part "file" with the file's
// name and MIME type, under the key given (not the client's); the service's id is the result.
TEST_F(ArchivosIA, UploadSendsTheFileAsAMultipartForm)
{
    const QByteArray bytes("%PDF-1.4\r\n\x00\xFF binario", 20);
    const QString ruta = archivo(QStringLiteral("Informe Año.pdf"), bytes);
    auto c = cliente();
    EXPECT_EQ(c->UploadFile(kOtraClave, ruta), QStringLiteral("file-1"));
    ASSERT_EQ(servidor->requests.size(), 1);
    const HttpTestServer::Request &p = servidor->requests.at(0);
    EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(p.target, "/v1/files");
    EXPECT_EQ(p.header("Authorization"), "Bearer " + kOtraClave.toUtf8());
    const QByteArray tipo = p.header("Content-Type");
    ASSERT_TRUE(tipo.startsWith("multipart/form-data; boundary=")) << tipo.toStdString();
    const QByteArray limite = tipo.mid(tipo.indexOf('=') + 1);
    EXPECT_EQ(p.body,
              "--" + limite +
                  "\r\nContent-Disposition: form-data; name=\"purpose\"\r\n\r\nuser_data\r\n"
                  "--" +
                  limite + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                  QStringLiteral("Informe Año.pdf").toUtf8() +
                  "\"\r\nContent-Type: application/pdf\r\n\r\n" + bytes + "\r\n--" + limite +
                  "--\r\n");

    const struct
    {
        int estado;
        QByteArray cuerpo;
        QString fallo;
    } casos[] = {
        {500, "{\"error\":\"" + kOtraClave.toUtf8() + "\"}",
         QStringLiteral("Error al subir archivo: 500 - {\"error\":\"***\"}")},
        {302, "movido", QStringLiteral("Error al subir archivo: 302 - movido")},
        {200, "no es json", QStringLiteral("Respuesta JSON no válida")},
        {201, "{\"object\":\"file\"}",
         QStringLiteral("La respuesta de OpenAI no contiene el campo \"id\".")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.estado);
        guion = [&caso](const HttpTestServer::Request &) {
            return std::optional(HttpTestServer::json(caso.cuerpo, caso.estado));
        };
        EXPECT_EQ(fallo([&] { c->UploadFile(kOtraClave, ruta); }), caso.fallo);
    }
    servidor->requests.clear();
    const QString falta = carpeta.filePath(QStringLiteral("falta.pdf"));
    EXPECT_EQ(fallo([&] { c->UploadFile(kClave, falta); }),
              QStringLiteral("No se encuentra el archivo: ") + falta);
    EXPECT_EQ(fallo([&] { c->UploadFile(kClave, QString()); }),
              QStringLiteral("No se encuentra el archivo: "));
    EXPECT_TRUE(servidor->requests.isEmpty());
}

// The upload cache: an unchanged file is uploaded once, also by another client and from another
// folder; a changed or renamed file, or the same file under another key, is uploaded again. The
// file holds, after a byte-order mark, one compact object in the order of the uploads, named by
// the content's digest, the lower-case name and a fingerprint of the key, never the key itself.
TEST_F(ArchivosIA, UploadCacheSendsAFileOnce)
{
    const QByteArray contenido = "CREATE TABLE CLIENTE (Codigo INT)";
    const QString ruta = archivo(QStringLiteral("Esquema.TXT"), contenido);
    auto c = cliente();
    EXPECT_TRUE(c->UploadCache().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cache)) << "reading makes no folder";
    EXPECT_EQ(c->UploadFileCached(kClave, ruta), QStringLiteral("file-1"));
    EXPECT_EQ(c->UploadFileCached(kClave, ruta), QStringLiteral("file-1"));
    EXPECT_EQ(subidas, 1);

    const QString uno = entradaSubida(contenido, QStringLiteral("Esquema.TXT"), kClave);
    EXPECT_EQ(c->UploadCache(), QStringList{uno + QStringLiteral("=file-1")});
    EXPECT_EQ(leer(cacheSubidas()), kMarca + "{\"" + uno.toUtf8() + "\":\"file-1\"}");

    // A new client reads the cache; a copy in another folder shares the key.
    const QString copia = archivo(QStringLiteral("otra/esquema.txt"), contenido);
    EXPECT_EQ(cliente()->UploadFileCached(kClave, copia), QStringLiteral("file-1"));
    EXPECT_EQ(subidas, 1);

    // Changed, renamed, or under another key: a new upload each, the entries kept in order.
    escribir(ruta, contenido + " ");
    EXPECT_EQ(c->UploadFileCached(kClave, ruta), QStringLiteral("file-2"));
    const QString renombrado = archivo(QStringLiteral("Ñandú.txt"), contenido);
    EXPECT_EQ(c->UploadFileCached(kClave, renombrado), QStringLiteral("file-3"));
    EXPECT_EQ(c->UploadFileCached(kOtraClave, copia), QStringLiteral("file-4"));
    EXPECT_EQ(servidor->requests.last().header("Authorization"), "Bearer " + kOtraClave.toUtf8());
    EXPECT_EQ(subidas, 4);
    const QString dos = entradaSubida(contenido + " ", QStringLiteral("esquema.txt"), kClave);
    const QString tres = entradaSubida(contenido, QStringLiteral("ñandú.txt"), kClave);
    const QString cuatro = entradaSubida(contenido, QStringLiteral("esquema.txt"), kOtraClave);
    EXPECT_EQ(leer(cacheSubidas()), kMarca + "{\"" + uno.toUtf8() + "\":\"file-1\",\"" +
                                        dos.toUtf8() + "\":\"file-2\",\"" + TextoJson(tres).mid(1) +
                                        ":\"file-3\",\"" + cuatro.toUtf8() + "\":\"file-4\"}");
    EXPECT_FALSE(leer(cacheSubidas()).contains(kClave.toUtf8()));
    EXPECT_FALSE(leer(cacheSubidas()).contains(kOtraClave.toUtf8()));

    // A client that knew only the first entry keeps the others when it records its own.
    auto viejo = cliente();
    auto nuevo = cliente();
    escribir(ruta, "otro contenido");
    EXPECT_EQ(nuevo->UploadFileCached(kClave, ruta), QStringLiteral("file-5"));
    const QString seis = archivo(QStringLiteral("seis.md"), "6");
    EXPECT_EQ(viejo->UploadFileCached(kClave, seis), QStringLiteral("file-6"));
    EXPECT_EQ(cliente()->UploadCache().size(), 6);
    const QString igual = archivo(QStringLiteral("a=b.txt"), "igual");
    EXPECT_EQ(cliente()->UploadFileCached(kClave, igual), QStringLiteral("file-7"));
    EXPECT_EQ(cliente()->UploadFileCached(kClave, igual), QStringLiteral("file-7"));
    EXPECT_EQ(subidas, 7);

    // A missing file is reported with its absolute path and sends nothing.
    const qsizetype antes = servidor->requests.size();
    const QString actual = QDir::currentPath();
    QDir::setCurrent(carpeta.path());
    EXPECT_EQ(fallo([&] { c->UploadFileCached(kClave, QStringLiteral("falta.txt")); }),
              QStringLiteral("No se encuentra el archivo: ") + carpeta.filePath("falta.txt"));
    QDir::setCurrent(actual);
    EXPECT_EQ(servidor->requests.size(), antes);
}

// A cache file that is blank or not a JSON object counts as empty, and the next write replaces
// it; members that are not texts are left out, a repeated member keeps its first place and its
// last value, and a name with "=" (a file's name may hold one) comes back whole.
TEST_F(ArchivosIA, DamagedUploadCacheCountsAsEmpty)
{
    for (const QByteArray &texto :
         {QByteArray(), kMarca + "  \r\n", QByteArray("{\"a\":\"b\""), QByteArray("[\"x\"]")}) {
        escribir(cacheSubidas(), texto);
        EXPECT_TRUE(cliente()->UploadCache().isEmpty()) << texto.toStdString();
    }
    escribir(cacheSubidas(),
             kMarca + "\r\n { \"b\" : \"file-b\" , \"a\":7, \"c\":{\"x\":\"}\"},\"a\\\"=\":"
                      "\"file-\\u00e1\", \"b\":\"file-b2\" }\r\n");
    auto c = cliente();
    EXPECT_EQ(c->UploadCache(), (QStringList{"b=file-b2", QStringLiteral("a\"==file-\u00e1")}));
    c->SaveUploadCache();
    EXPECT_EQ(leer(cacheSubidas()), kMarca + "{\"b\":\"file-b2\",\"a\\\"=\":\"file-\\u00e1\"}");
}

// The file key is the content's digest and the lower-case name; the core key is the digest of
// the service key and the file keys in order without regard to case, whatever order they come in:
// a new key or a changed file gives a new core key.
TEST_F(ArchivosIA, CoreCacheKey)
{
    const QString a = archivo(QStringLiteral("Database.txt"), "tablas");
    const QString b = archivo(QStringLiteral("DBFuncs.txt"), "funciones");
    const QString claveA = TOpenAIClient::FileCacheKey(a);
    const QString claveB = TOpenAIClient::FileCacheKey(b);
    EXPECT_EQ(claveA,
              QStringLiteral("sha256|") + sha256("tablas") + QStringLiteral("|database.txt"));
    EXPECT_EQ(claveB,
              QStringLiteral("sha256|") + sha256("funciones") + QStringLiteral("|dbfuncs.txt"));

    const QString nucleo = TOpenAIClient::ComputeCoreCacheKey(kClave, {claveA, claveB});
    // "sha256|<digest of tablas>" and "sha256|<digest of funciones>" sort by their digests.
    const QStringList ordenadas = sha256("tablas") < sha256("funciones")
                                      ? QStringList{claveA, claveB}
                                      : QStringList{claveB, claveA};
    EXPECT_EQ(nucleo, sha256((kClave + u'|' + ordenadas.join(u'|')).toUtf8()));
    EXPECT_EQ(TOpenAIClient::ComputeCoreCacheKey(kClave, {claveB, claveA}), nucleo);
    EXPECT_EQ(TOpenAIClient::ComputeCoreCacheKey(QString(), {}), sha256(QByteArray()));
    EXPECT_EQ(
        TOpenAIClient::ComputeCoreCacheKey(kClave, {QStringLiteral("b"), QStringLiteral("A")}),
        sha256((kClave + QStringLiteral("|A|b")).toUtf8()));
    EXPECT_NE(TOpenAIClient::ComputeCoreCacheKey(kOtraClave, {claveA, claveB}), nucleo);
    escribir(b, "funciones 2");
    EXPECT_NE(TOpenAIClient::ComputeCoreCacheKey(kClave, {claveA, TOpenAIClient::FileCacheKey(b)}),
              nucleo);
}

// The store cache: one object per core key, with the store and the file ids in order; a key
// written again moves to the end; reading gives false for anything but an entry with a store;
// removing an entry that is not there leaves the file as it was.
TEST_F(ArchivosIA, StoreCacheEntries)
{
    QString almacen = QStringLiteral("x");
    QStringList ids{QStringLiteral("x")};
    EXPECT_FALSE(TOpenAIClient::ReadVectorStoreCache(QStringLiteral("k1"), almacen, ids));
    EXPECT_TRUE(almacen.isEmpty());
    EXPECT_TRUE(ids.isEmpty());

    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("k1"), QStringLiteral("vs_1"),
                                         {QStringLiteral("f-2"), QStringLiteral("f-1")});
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("k2"), QStringLiteral("vs_2"), {});
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("k1"), QStringLiteral("vs_3"),
                                         {QStringLiteral("f-ñ")});
    const QByteArray escrito = kMarca +
                               "{\"k2\":{\"vectorStoreId\":\"vs_2\",\"fileIds\":[]},"
                               "\"k1\":{\"vectorStoreId\":\"vs_3\",\"fileIds\":[\"f-\\u00f1\"]}}";
    EXPECT_EQ(leer(cacheAlmacenes()), escrito);
    ASSERT_TRUE(TOpenAIClient::ReadVectorStoreCache(QStringLiteral("k1"), almacen, ids));
    EXPECT_EQ(almacen, QStringLiteral("vs_3"));
    EXPECT_EQ(ids, QStringList{QStringLiteral("f-ñ")});

    TOpenAIClient::RemoveVectorStoreCacheEntry(QStringLiteral("k3"));
    EXPECT_EQ(leer(cacheAlmacenes()), escrito);
    TOpenAIClient::RemoveVectorStoreCacheEntry(QStringLiteral("k2"));
    EXPECT_EQ(leer(cacheAlmacenes()),
              kMarca + "{\"k1\":{\"vectorStoreId\":\"vs_3\",\"fileIds\":[\"f-\\u00f1\"]}}");

    escribir(cacheAlmacenes(), R"({"a":{"vectorStoreId":"vs_a"},"b":{"vectorStoreId":""},)"
                               R"("c":"vs_c","d":{"fileIds":["x"]}})");
    EXPECT_TRUE(TOpenAIClient::ReadVectorStoreCache(QStringLiteral("a"), almacen, ids));
    EXPECT_EQ(almacen, QStringLiteral("vs_a"));
    EXPECT_TRUE(ids.isEmpty());
    for (const char *clave : {"b", "c", "d", "e"})
        EXPECT_FALSE(TOpenAIClient::ReadVectorStoreCache(QString::fromLatin1(clave), almacen, ids))
            << clave;

    escribir(cacheAlmacenes(), "{roto");
    EXPECT_FALSE(TOpenAIClient::ReadVectorStoreCache(QStringLiteral("a"), almacen, ids));
    TOpenAIClient::RemoveVectorStoreCacheEntry(QStringLiteral("a"));
    EXPECT_EQ(leer(cacheAlmacenes()), "{roto");
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("a"), QStringLiteral("vs"), {});
    EXPECT_EQ(leer(cacheAlmacenes()), kMarca + "{\"a\":{\"vectorStoreId\":\"vs\",\"fileIds\":[]}}");

    TOpenAIClient::ClearVectorStoreCacheFile();
    EXPECT_FALSE(QFileInfo::exists(cacheAlmacenes()));
    TOpenAIClient::ClearVectorStoreCacheFile();
}

// A conversation seeded from the cache indexes nothing again and asks with the cached store; when
// the service has lost that store, the retry drops the cache entry and makes a store of its own.
TEST_F(ArchivosIA, SeededConversationUsesTheCachedStore)
{
    const QStringList nucleo{archivo(QStringLiteral("Database.txt"), "t"),
                             archivo(QStringLiteral("Forgkeys.txt"), "f")};
    QString almacen;
    QStringList ids;
    QString clave;
    EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo, almacen, ids, clave));
    EXPECT_EQ(clave, TOpenAIClient::ComputeCoreCacheKey(
                         kClave, {TOpenAIClient::FileCacheKey(nucleo.at(0)),
                                  TOpenAIClient::FileCacheKey(nucleo.at(1))}));
    TOpenAIClient::WriteVectorStoreCache(clave, QStringLiteral("vs_n"),
                                         {QStringLiteral("file-t"), QStringLiteral("file-f")});
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("otra"), QStringLiteral("vs_o"), {});
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo, almacen, ids, clave));
    EXPECT_EQ(almacen, QStringLiteral("vs_n"));
    EXPECT_EQ(ids, (QStringList{"file-t", "file-f"}));
    QString otraClave;
    EXPECT_FALSE(
        TOpenAIClient::TryGetCoreVectorStore(ajustes(kOtraClave), nucleo, almacen, ids, otraClave));
    EXPECT_NE(otraClave, clave);
    const QString falta = carpeta.filePath(QStringLiteral("DBFuncs.txt"));
    EXPECT_EQ(fallo([&] {
                  TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo + QStringList{falta},
                                                       almacen, ids, otraClave);
              }),
              QStringLiteral("No se encuentra el archivo: ") + falta);

    auto c = cliente();
    c->AddConversationFile(QStringLiteral("file-t"));
    c->SeedCoreVectorStore(
        clave, QStringLiteral("vs_n"),
        {QStringLiteral("file-t"), QStringLiteral("file-f"), QStringLiteral(" ")});
    EXPECT_EQ(c->CoreCacheKey(), clave);
    EXPECT_EQ(c->VectorStoreId(), QStringLiteral("vs_n"));
    EXPECT_EQ(c->ConversationFileIds(), (QStringList{"file-t", "file-f"}));
    EXPECT_EQ(c->IndexedFileIds(), (QStringList{"file-t", "file-f"}));

    const QByteArray respuesta =
        R"({"id":"resp_1","output":[{"content":[{"type":"output_text","text":"ok"}]}]})";
    int perdidas = 1;
    guion = [&](const HttpTestServer::Request &p) {
        if (p.target == "/v1/responses" && p.body.contains("vs_n") && perdidas-- > 0)
            return std::optional(HttpTestServer::json(
                R"({"error":{"message":"Vector store vs_n not found"}})", 404));
        if (p.target == "/v1/responses")
            return std::optional(HttpTestServer::json(respuesta));
        if (p.target == "/v1/vector_stores")
            return std::optional(HttpTestServer::json(R"({"id":"vs_nuevo"})"));
        if (p.method == "GET")
            return std::optional(HttpTestServer::json(R"({"status":"completed"})"));
        return std::optional(HttpTestServer::json("{}"));
    };
    QString conversacion;
    EXPECT_EQ(c->AskAI(QStringLiteral("¿?"), conversacion, QString()), QStringLiteral("ok"));
    EXPECT_EQ(rutas().first(), "POST /v1/responses");
    EXPECT_EQ(rutas().at(1), "POST /v1/vector_stores");
    EXPECT_EQ(c->VectorStoreId(), QStringLiteral("vs_nuevo"));
    EXPECT_TRUE(c->CoreCacheKey().isEmpty());
    EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo, almacen, ids, clave));
    EXPECT_EQ(leer(cacheAlmacenes()),
              kMarca + "{\"otra\":{\"vectorStoreId\":\"vs_o\",\"fileIds\":[]}}");
}

// The warm-up, on a thread of its own: the core files uploaded once, one store made and indexed,
// and the cache written;
// a cached store that the service still has stops it; one it lost is dropped and made again
// from the uploads already cached. Failures are swallowed and leave no entry.
TEST_F(ArchivosIA, WarmUpKeepsOneLiveCoreStore)
{
    const QStringList nucleo{archivo(QStringLiteral("Database.txt"), "tablas"),
                             archivo(QStringLiteral("Forgkeys.txt"), "claves"),
                             archivo(QStringLiteral("DBFuncs.txt"), "funciones")};
    // On a thread of its own, as the activation runs it; this thread serves the stand-in.
    const AjustesClienteIA a = ajustes();
    std::unique_ptr<QThread> hilo(
        QThread::create([a, nucleo] { TOpenAIClient::WarmUpCoreVectorStore(a, nucleo); }));
    hilo->start();
    QDeadlineTimer limite(120000);
    while (!hilo->wait(QDeadlineTimer(10)) && !limite.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_TRUE(hilo->isFinished());
    EXPECT_EQ(rutas(),
              (QList<QByteArray>{
                  "POST /v1/files", "POST /v1/files", "POST /v1/files", "POST /v1/vector_stores",
                  "POST /v1/vector_stores/vs_1/files", "GET /v1/vector_stores/vs_1/files/file-1",
                  "POST /v1/vector_stores/vs_1/files", "GET /v1/vector_stores/vs_1/files/file-2",
                  "POST /v1/vector_stores/vs_1/files", "GET /v1/vector_stores/vs_1/files/file-3"}));
    QString almacen;
    QStringList ids;
    QString clave;
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo, almacen, ids, clave));
    EXPECT_EQ(almacen, QStringLiteral("vs_1"));
    EXPECT_EQ(ids, (QStringList{"file-1", "file-2", "file-3"}));

    // Still there: one question, nothing else.
    servidor->requests.clear();
    TOpenAIClient::WarmUpCoreVectorStore(ajustes(), nucleo);
    EXPECT_EQ(rutas(), QList<QByteArray>{"GET /v1/vector_stores/vs_1"});

    // Lost: the entry goes, the cached uploads are attached to a new store.
    servidor->requests.clear();
    auto anterior = guion;
    guion = [anterior](const HttpTestServer::Request &p) {
        if (p.target == "/v1/vector_stores/vs_1")
            return std::optional(HttpTestServer::json(R"({"error":"not found"})", 404));
        if (p.target == "/v1/vector_stores")
            return std::optional(HttpTestServer::json(R"({"id":"vs_2"})"));
        return anterior(p);
    };
    TOpenAIClient::WarmUpCoreVectorStore(ajustes(), nucleo);
    EXPECT_EQ(rutas().first(), "GET /v1/vector_stores/vs_1");
    EXPECT_EQ(rutas().at(1), "POST /v1/vector_stores");
    EXPECT_FALSE(rutas().contains("POST /v1/files"));
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo, almacen, ids, clave));
    EXPECT_EQ(almacen, QStringLiteral("vs_2"));
    EXPECT_EQ(ids, (QStringList{"file-1", "file-2", "file-3"}));

    // Failures: a store the service will not make, a file missing, the service unreachable, no
    // key. Nothing is raised and no entry is written.
    TOpenAIClient::ClearVectorStoreCacheFile();
    guion = [anterior](const HttpTestServer::Request &p) {
        if (p.target == "/v1/vector_stores")
            return std::optional(HttpTestServer::json("caído", 500));
        return anterior(p);
    };
    TOpenAIClient::WarmUpCoreVectorStore(ajustes(), nucleo);
    EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(ajustes(), nucleo, almacen, ids, clave));
    servidor->requests.clear();
    TOpenAIClient::WarmUpCoreVectorStore(
        ajustes(), nucleo + QStringList{carpeta.filePath(QStringLiteral("falta.txt"))});
    TOpenAIClient::WarmUpCoreVectorStore(ajustes(QStringLiteral("  ")), nucleo);
    TOpenAIClient::WarmUpCoreVectorStore(ajustes(), {});
    EXPECT_TRUE(servidor->requests.isEmpty());
    AjustesClienteIA caido = ajustes();
    caido.BaseUrl = QStringLiteral("https://localhost:1");
    TOpenAIClient::WarmUpCoreVectorStore(caido, nucleo);
    EXPECT_FALSE(QFileInfo::exists(cacheAlmacenes()));
}

// The clean-up calls: each id in its path, 404 counts as done, any other failure names the
// status and the body; blank ids call nothing.
TEST_F(ArchivosIA, CleanUpCallsTakeNotFoundAsDone)
{
    for (const int estado : {200, 204, 404, 500}) {
        SCOPED_TRACE(estado);
        servidor->requests.clear();
        guion = [estado](const HttpTestServer::Request &) {
            return std::optional(HttpTestServer::json("{\"e\":1}", estado));
        };
        const bool falla = estado == 500;
        auto c = cliente();
        c->SetVectorStoreId(QStringLiteral("vs 1"));
        const QString archivoAlmacen =
            falloSi(falla, [&] { c->DeleteVectorStoreFile(QStringLiteral("file/1")); });
        const QString subido =
            falloSi(falla, [&] { c->DeleteUploadedFile(QStringLiteral("file-2")); });
        const QString almacen = falloSi(falla, [&] { c->DeleteVectorStore(); });
        EXPECT_EQ(rutas(), (QList<QByteArray>{"DELETE /v1/vector_stores/vs%201/files/file%2F1",
                                              "DELETE /v1/files/file-2",
                                              "DELETE /v1/vector_stores/vs%201"}));
        if (falla) {
            EXPECT_EQ(archivoAlmacen,
                      QStringLiteral("Error eliminando archivo del vector store (500): {\"e\":1}"));
            EXPECT_EQ(subido,
                      QStringLiteral("Error eliminando archivo subido en OpenAI (500): {\"e\":1}"));
            EXPECT_EQ(almacen, QStringLiteral("Error eliminando vector store (500): {\"e\":1}"));
            EXPECT_EQ(c->VectorStoreId(), QStringLiteral("vs 1"));
        } else {
            EXPECT_TRUE(c->VectorStoreId().isEmpty());
        }
    }
    servidor->requests.clear();
    auto c = cliente();
    c->DeleteVectorStore();
    c->DeleteVectorStoreFile(QStringLiteral("file-1"));
    c->SetVectorStoreId(QStringLiteral("vs_1"));
    c->DeleteVectorStoreFile(QStringLiteral("  "));
    c->DeleteUploadedFile(QStringLiteral("\t"));
    c->SetVectorStoreId(QStringLiteral(" "));
    c->DeleteVectorStoreFile(QStringLiteral("file-1"));
    EXPECT_TRUE(servidor->requests.isEmpty());

    // Whether a store exists: a 2xx, anything else, or no answer at all.
    guion = [](const HttpTestServer::Request &p) {
        return std::optional(HttpTestServer::json("{}", p.target.endsWith("vs_1") ? 200 : 404));
    };
    EXPECT_TRUE(c->VectorStoreExists(QStringLiteral("vs_1")));
    EXPECT_FALSE(c->VectorStoreExists(QStringLiteral("vs_2")));
    EXPECT_FALSE(c->VectorStoreExists(QString()));
    AjustesClienteIA caido = ajustes();
    caido.BaseUrl = QStringLiteral("https://localhost:1");
    EXPECT_FALSE(TOpenAIClient(caido).VectorStoreExists(QStringLiteral("vs_1")));
}

// A reset with 250 files in the account over three pages: every page is read with the last id as
// the cursor, but only the files this client and the caches recorded are deleted; the
// conversation's store gives back its first page of files to detach, and goes; both caches are
// emptied.
TEST_F(ArchivosIA, ResetDeletesOnlyRecordedFiles)
{
    QStringList cuenta;
    for (int i = 1; i <= 250; ++i)
        cuenta.append(QStringLiteral("file-%1").arg(i, 3, 10, QLatin1Char('0')));
    // Recorded: the conversation's lists, the upload cache and the store cache.
    escribir(cacheSubidas(),
             kMarca + R"({"sha256|a|x.txt|k":"file-007","sha256|b|y.txt|k":"file-150"})");
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("nucleo"), QStringLiteral("vs_n"),
                                         {QStringLiteral("file-201"), QStringLiteral("file-250")});
    auto c = cliente();
    c->SeedCoreVectorStore(QStringLiteral("nucleo"), QStringLiteral("vs_c"),
                           {QStringLiteral("file-001"), QStringLiteral("file-100")});
    c->AddDirectInputFile(QStringLiteral("file-101"));
    c->AddDirectInputFile(QStringLiteral("file-999")); // gone already: not listed, not deleted
    const QSet<QByteArray> registrados{"file-001", "file-007", "file-100", "file-101",
                                       "file-150", "file-201", "file-250"};

    guion = [&cuenta](const HttpTestServer::Request &p) {
        if (p.target == "/v1/vector_stores/vs_c/files?limit=100")
            return std::optional(HttpTestServer::json(
                R"({"data":[{"id":"vsf_1","file_id":"file-001"},{"id":"file-100"},7],"has_more":true})"));
        if (p.method == "GET" && p.target.startsWith("/v1/files?")) {
            const QUrlQuery consulta(QString::fromLatin1(p.target.mid(p.target.indexOf('?') + 1)));
            const QString despues = consulta.queryItemValue(QStringLiteral("after"));
            const qsizetype desde = despues.isEmpty() ? 0 : cuenta.indexOf(despues) + 1;
            QJsonArray datos;
            for (qsizetype i = desde; i < std::min<qsizetype>(desde + 100, cuenta.size()); ++i)
                datos.append(QJsonObject{{"id", cuenta.at(i)}, {"object", "file"}});
            datos.append(QJsonObject{{"id", ""}});
            const QJsonObject pagina{{"data", datos}, {"has_more", desde + 100 < cuenta.size()}};
            return std::optional(
                HttpTestServer::json(QJsonDocument(pagina).toJson(QJsonDocument::Compact)));
        }
        return std::optional(HttpTestServer::json("{}", p.method == "DELETE" ? 404 : 200));
    };
    c->ResetAllContext();

    QList<QByteArray> listados;
    QSet<QByteArray> borrados;
    QList<QByteArray> almacen;
    for (const QByteArray &r : rutas()) {
        if (r.startsWith("GET /v1/files"))
            listados.append(r);
        else if (r.startsWith("DELETE /v1/files/"))
            borrados.insert(r.mid(int(sizeof("DELETE /v1/files/")) - 1));
        else
            almacen.append(r);
    }
    EXPECT_EQ(listados, (QList<QByteArray>{"GET /v1/files?limit=100",
                                           "GET /v1/files?limit=100&after=file-100",
                                           "GET /v1/files?limit=100&after=file-200"}));
    EXPECT_EQ(borrados, registrados);
    EXPECT_EQ(almacen, (QList<QByteArray>{"GET /v1/vector_stores/vs_c/files?limit=100",
                                          "DELETE /v1/vector_stores/vs_c/files/file-001",
                                          "DELETE /v1/vector_stores/vs_c/files/file-100",
                                          "DELETE /v1/vector_stores/vs_c"}));
    EXPECT_TRUE(c->VectorStoreId().isEmpty());
    EXPECT_TRUE(c->CoreCacheKey().isEmpty());
    EXPECT_TRUE(c->ConversationFileIds().isEmpty());
    EXPECT_TRUE(c->DirectInputFileIds().isEmpty());
    EXPECT_TRUE(c->IndexedFileIds().isEmpty());
    EXPECT_TRUE(c->UploadCache().isEmpty());
    EXPECT_EQ(leer(cacheSubidas()), kMarca + "{}");
    EXPECT_FALSE(QFileInfo::exists(cacheAlmacenes()));
}

// A listing that fails stops the reset with the status and the body, or with the fixed text when
// the body is not JSON; the caches stay, and a store listing that fails is skipped. A listing
// that never moves on ends.
TEST_F(ArchivosIA, ResetStopsWhenTheListingFails)
{
    const struct
    {
        int estado;
        QByteArray cuerpo;
        QString fallo;
    } casos[] = {
        {503, "ocupado",
         QStringLiteral("Error listando archivos del Storage de OpenAI (503): ocupado")},
        {200, "<html>",
         QStringLiteral("Respuesta JSON no válida al listar archivos del Storage de OpenAI.")},
    };
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("k"), QStringLiteral("vs_k"), {});
    for (const auto &caso : casos) {
        servidor->requests.clear();
        guion = [&caso](const HttpTestServer::Request &p) {
            if (p.target.startsWith("/v1/vector_stores/"))
                return std::optional(HttpTestServer::json("no", 500));
            return std::optional(HttpTestServer::json(caso.cuerpo, caso.estado));
        };
        auto c = cliente();
        c->SetVectorStoreId(QStringLiteral("vs_1"));
        EXPECT_EQ(fallo([&] { c->ResetAllContext(); }), caso.fallo);
        EXPECT_EQ(rutas(), (QList<QByteArray>{"GET /v1/vector_stores/vs_1/files?limit=100",
                                              "GET /v1/files?limit=100"}));
        EXPECT_EQ(c->VectorStoreId(), QStringLiteral("vs_1"));
        EXPECT_TRUE(QFileInfo::exists(cacheAlmacenes()));
    }

    // A service that keeps answering the same page with "has_more" is not asked forever.
    servidor->requests.clear();
    guion = [](const HttpTestServer::Request &) {
        return std::optional(HttpTestServer::json(R"({"data":[{"id":"file-1"}],"has_more":true})"));
    };
    cliente()->ResetAllContext();
    EXPECT_EQ(rutas(), (QList<QByteArray>{"GET /v1/files?limit=100",
                                          "GET /v1/files?limit=100&after=file-1"}));
    EXPECT_FALSE(QFileInfo::exists(cacheAlmacenes()));
}

// Two threads recording entries of the store cache at once, and a third reading it, while the
// main thread records uploads: the file is always one whole JSON object and keeps every entry.
TEST_F(ArchivosIA, ConcurrentWritersLeaveOneWholeObject)
{
    constexpr int kEscrituras = 40;
    std::atomic<bool> roto = false;
    std::atomic<bool> fin = false;
    auto escritor = [](const QString &prefijo) {
        return QThread::create([prefijo] {
            for (int i = 0; i < kEscrituras; ++i)
                TOpenAIClient::WriteVectorStoreCache(prefijo + QString::number(i),
                                                     QStringLiteral("vs_") + prefijo,
                                                     {QStringLiteral("file-%1").arg(i)});
        });
    };
    std::unique_ptr<QThread> a(escritor(QStringLiteral("a")));
    std::unique_ptr<QThread> b(escritor(QStringLiteral("b")));
    std::unique_ptr<QThread> lector(QThread::create([this, &roto, &fin] {
        while (!fin) {
            const QByteArray texto = leer(cacheAlmacenes());
            if (!texto.isEmpty() &&
                (!texto.startsWith(kMarca) || !QJsonDocument::fromJson(texto.mid(3)).isObject()))
                roto = true;
        }
    }));
    a->start();
    b->start();
    lector->start();
    auto c = cliente();
    for (int i = 0; i < 5; ++i)
        c->UploadFileCached(kClave,
                            archivo(QStringLiteral("f%1.txt").arg(i), QByteArray::number(i)));
    ASSERT_TRUE(a->wait(60000));
    ASSERT_TRUE(b->wait(60000));
    fin = true;
    ASSERT_TRUE(lector->wait(60000));

    EXPECT_FALSE(roto);
    const QJsonObject objeto = QJsonDocument::fromJson(leer(cacheAlmacenes()).mid(3)).object();
    EXPECT_EQ(objeto.size(), 2 * kEscrituras);
    QString almacen;
    QStringList ids;
    ASSERT_TRUE(TOpenAIClient::ReadVectorStoreCache(QStringLiteral("b17"), almacen, ids));
    EXPECT_EQ(almacen, QStringLiteral("vs_b"));
    EXPECT_EQ(ids, QStringList{QStringLiteral("file-17")});
    EXPECT_EQ(cliente()->UploadCache().size(), 5);
}

// A writer of the store cache in a process of its own: records its entries under the prefix its
// parent gave, in the cache folder it inherits.
TEST(ClienteIAArchivos, DISABLED_EscritorDeOtroProceso)
{
    const QString prefijo = qEnvironmentVariable(kVarPrefijo);
    if (prefijo.isEmpty())
        GTEST_SKIP() << "started only by the test of writers in several processes";
    for (int i = 0; i < kEscriturasProceso; ++i) {
        TOpenAIClient::WriteVectorStoreCache(prefijo + QString::number(i),
                                             QStringLiteral("vs_") + prefijo, {});
        QThread::msleep(2);
    }
}

// Writers in three processes at once (the lock file beside the cache keeps them apart, as the
// mutex does threads): every entry of each is in the file at the end.
TEST_F(ArchivosIA, WritersOfSeveralProcessesKeepEveryEntry)
{
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (const char *prefijo : {"p", "q"}) {
        auto proceso = std::make_unique<QProcess>();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QString::fromLatin1(kVarPrefijo), QString::fromLatin1(prefijo));
        entorno.insert(QStringLiteral("DUVUROV_CARPETA_DATOS_USUARIO"), datos);
        proceso->setProcessEnvironment(entorno);
        proceso->setProcessChannelMode(QProcess::MergedChannels);
        proceso->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=ClienteIAArchivos.DISABLED_EscritorDeOtroProceso")});
        procesos.push_back(std::move(proceso));
    }
    // This process writes meanwhile, leaving the lock free a moment between two writes as any
    // real writer does (a writer that takes it again at once would keep the others waiting).
    for (auto &proceso : procesos)
        ASSERT_TRUE(proceso->waitForStarted(30000));
    for (int i = 0; i < kEscriturasProceso; ++i) {
        TOpenAIClient::WriteVectorStoreCache(QStringLiteral("r%1").arg(i), QStringLiteral("vs_r"),
                                             {});
        QThread::msleep(2);
    }
    for (auto &proceso : procesos) {
        ASSERT_TRUE(proceso->state() == QProcess::NotRunning || proceso->waitForFinished(120000));
        const QByteArray salida = proceso->readAll();
        ASSERT_EQ(proceso->exitCode(), 0) << salida.right(2000).toStdString();
        EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.right(2000).toStdString();
    }
    const QJsonObject objeto = QJsonDocument::fromJson(leer(cacheAlmacenes()).mid(3)).object();
    EXPECT_EQ(objeto.size(), 3 * kEscriturasProceso);
    for (const char *clave : {"p0", "q99", "r50"})
        EXPECT_TRUE(objeto.contains(QLatin1String(clave))) << clave;
}

// The cache folder is the owner's only, and so are its files, also when they were made open.
TEST_F(ArchivosIA, CacheFilesArePrivate)
{
    const auto permisos = [](const QString &ruta) {
        return QFile::permissions(ruta) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    };
    const auto dueno = QFile::ReadOwner | QFile::WriteOwner;
    TOpenAIClient::WriteVectorStoreCache(QStringLiteral("k"), QStringLiteral("vs"), {});
    EXPECT_EQ(permisos(cache), dueno | QFile::ExeOwner);
    EXPECT_EQ(permisos(cacheAlmacenes()), dueno);

    const auto abierto = dueno | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(cache, abierto | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    escribir(cacheSubidas(), "{}");
    QFile::setPermissions(cacheSubidas(), abierto);
    cliente()->SaveUploadCache();
    EXPECT_EQ(permisos(cache), dueno | QFile::ExeOwner);
    EXPECT_EQ(permisos(cacheSubidas()), dueno);
    TOpenAIClient::RemoveVectorStoreCacheEntry(QStringLiteral("k"));
    EXPECT_EQ(permisos(cacheAlmacenes()), dueno);
}

// Files for retrieval by their extension, whatever its case; others go as direct input.
TEST(ClienteIAArchivos, RetrievalFilesByExtension)
{
    const std::pair<const char *, bool> casos[] = {
        {"a.pdf", true},      {"B.PDF", true},          {"c.txt", true},   {"notas.Md", true},
        {"d.docx", true},     {"/x/y/e.pptx", true},    {"f.xlsx", false}, {"g.csv", false},
        {"h.pdf.zip", false}, {"sin_extension", false}, {"i.", false},     {"docx", false},
    };
    for (const auto &[nombre, admitido] : casos)
        EXPECT_EQ(TOpenAIClient::IsSupportedForRetrieval(QString::fromUtf8(nombre)), admitido)
            << nombre;
}

// The module installs the warm-up among its services; the core files' names are found in the
// program's folder, the structure files' or the working folder, whatever their case.
TEST(ClienteIAArchivos, WarmUpIsInstalledAndFindsTheProgramFiles)
{
    HerramientasServicios().PrecalentarIA = nullptr;
    ModuloSistemaAsistente().InstalarServicios();
    EXPECT_TRUE(HerramientasServicios().PrecalentarIA);
    HerramientasServicios().PrecalentarIA = nullptr;

    QTemporaryDir carpeta;
    const QString programa = carpeta.filePath(QStringLiteral("programa"));
    const QString trabajo = carpeta.filePath(QStringLiteral("trabajo"));
    escribir(programa + QStringLiteral("/structure/DATABASE.TXT"), "t");
    escribir(programa + QStringLiteral("/forgkeys.txt"), "f");
    escribir(programa + QStringLiteral("/structure/FORGKEYS.TXT"), "no");
    escribir(trabajo + QStringLiteral("/DBFuncs.txt"), "d");
    GuardaValoresServicios guarda;
    ValoresServicios &v = Servicios();
    v.DirectorioPrograma = programa + u'/';
    v.PathBaseDatosGeneral.clear();
    v.DirectorioTrabajo = trabajo + u'/';
    EXPECT_EQ(ArchivosProgramaIA({QStringLiteral("Database.txt"), QStringLiteral("Forgkeys.txt"),
                                  QStringLiteral("DBFuncs.txt"), QStringLiteral("Falta.txt")}),
              (QStringList{programa + QStringLiteral("/structure/DATABASE.TXT"),
                           programa + QStringLiteral("/forgkeys.txt"),
                           trabajo + QStringLiteral("/DBFuncs.txt"),
                           programa + QStringLiteral("/Falta.txt")}));
}
