/*
 * Runs the warm-up from its installation to the recorded store, against a local TLS server and
 * files in a temporary folder. The fixture points the program's settings at both. The test then
 * asks the installed routine for its job, changes the settings, runs the job on a thread and
 * compares what the server received with what the client recorded.
 */
#include "cliente_ia.h"
#include "precalentamiento_ia.h"

#include "datamodule/registros_db_test_support.h"

#include "common/valores_servicios.h"
#include "services/herramientas_servicios.h"

#include "net/http_test_server.h"

#include "testing/test_certificates.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using testsupport::HttpTestServer;

namespace precalentamiento_ia_db_test {

const QString kClave = QStringLiteral("sk-prueba-secreta-123");

// ASSERT_TRUE leaves only this helper: after a failed open the calling test goes on, marked as
// failed.
void escribir(const QString &ruta, const QByteArray &bytes)
{
    // QFile does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(bytes);
}

} // namespace precalentamiento_ia_db_test

using namespace precalentamiento_ia_db_test;

// The warm-up as the main form's activation runs it: the installed routine, on the main thread,
// with the data module and the user's DAZEVE.INI; its work on a thread of its own.
class PrecalentamientoIADb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from it, so it has to be checked
        // again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados.error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [](const HttpTestServer::Request &p) {
            // The id comes from the first two letters of the uploaded name, 10 being the length of
            // the text searched for: DATABASE.TXT gives "file-da". Different ids let the test
            // check their order.
            if (p.target == "/v1/files")
                return std::optional(HttpTestServer::json(
                    "{\"id\":\"file-" +
                    p.body.mid(p.body.indexOf("filename=\"") + 10, 2).toLower() + "\"}"));
            if (p.target == "/v1/vector_stores")
                return std::optional(HttpTestServer::json(R"({"id":"vs_1"})"));
            if (p.method == "GET")
                return std::optional(HttpTestServer::json(R"({"status":"completed"})"));
            return std::optional(HttpTestServer::json("{}"));
        };
        // The variable belongs to the whole process, so TearDown unsets it.
        qputenv("DUVUROV_CARPETA_DATOS_USUARIO",
                carpeta.filePath(QStringLiteral("datos")).toUtf8());
        const QString ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        escribir(ini,
                 "[Asistente IA]\r\nURLServicio=" + servidor->url(QString()).toString().toUtf8() +
                     "\r\nCertificadosServicio=" + certificados.authority().toUtf8() + "\r\n");
        Servicios().ArchivoINI = ini;
        Servicios().DirectorioPrograma = carpeta.filePath(QStringLiteral("programa/"));
        Servicios().DirectorioTrabajo = carpeta.filePath(QStringLiteral("trabajo/"));
        Servicios().PathBaseDatosGeneral.clear();
    }

    void TearDown() override
    {
        // The installed routine outlives the fixture unless it is cleared here.
        HerramientasServicios().PrecalentarIA = nullptr;
        qunsetenv("DUVUROV_CARPETA_DATOS_USUARIO");
        RegistrosDbTest::TearDown();
    }

    GuardaValoresServicios guarda;
    QTemporaryDir carpeta;
    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
};
INSTANTIATE_FOR_ENGINES(PrecalentamientoIADb);

// The routine reads the service's address and authorities, and where the program's files are,
// before its thread starts; the thread then sends those files to that service and records the
// store, though the settings changed meanwhile.
TEST_P(PrecalentamientoIADb, TheThreadSendsTheProgramFilesToTheConfiguredService)
{
    // Each file is in a different folder. Forgkeys.txt matches exactly; the other two differ in
    // case from the names asked for, so they need the search that ignores case.
    escribir(carpeta.filePath(QStringLiteral("programa/structure/DATABASE.TXT")), "tablas");
    escribir(carpeta.filePath(QStringLiteral("programa/Forgkeys.txt")), "claves");
    escribir(carpeta.filePath(QStringLiteral("trabajo/DBFUNCS.TXT")), "funciones");
    InstalarPrecalentamientoNucleoIA();
    ASSERT_TRUE(HerramientasServicios().PrecalentarIA);
    const QStringList nombres{QStringLiteral("Database.txt"), QStringLiteral("Forgkeys.txt"),
                              QStringLiteral("DBFuncs.txt")};
    const std::function<void()> trabajo =
        HerramientasServicios().PrecalentarIA(kClave, QStringLiteral("modelo"), nombres);
    ASSERT_TRUE(trabajo);
    // From here on the settings lead to a missing INI and an empty place, so a job that read them
    // again could not find the server or the first two files.
    Servicios().ArchivoINI = carpeta.filePath(QStringLiteral("no-existe.ini"));
    Servicios().DirectorioPrograma = carpeta.filePath(QStringLiteral("otro/"));

    std::unique_ptr<QThread> hilo(QThread::create(trabajo));
    hilo->start();
    const QDeadlineTimer limite(120000);
    // Waits in steps of 10 ms, for up to 120 seconds, and handles this thread's events in between;
    // one long wait would hold them back.
    while (!hilo->wait(QDeadlineTimer(10)) && !limite.hasExpired())
        QCoreApplication::processEvents();
    // The requests and the store are read only once the thread has ended.
    ASSERT_TRUE(hilo->isFinished());

    QList<QByteArray> nombresSubidos;
    for (const HttpTestServer::Request &p : servidor->requests) {
        EXPECT_EQ(p.header("Authorization"), "Bearer " + kClave.toUtf8());
        if (p.target == "/v1/files")
            nombresSubidos.append(
                p.body.mid(p.body.indexOf("filename=\"") + 10).split('"').first());
    }
    // The names sent are those on disk, not those asked for, and follow the order of the list.
    EXPECT_EQ(nombresSubidos, (QList<QByteArray>{"DATABASE.TXT", "Forgkeys.txt", "DBFUNCS.TXT"}));
    QString almacen;
    QStringList ids;
    QString clave;
    AjustesClienteIA ajustes;
    ajustes.ApiKey = kClave;
    const QStringList rutas{carpeta.filePath(QStringLiteral("programa/structure/DATABASE.TXT")),
                            carpeta.filePath(QStringLiteral("programa/Forgkeys.txt")),
                            carpeta.filePath(QStringLiteral("trabajo/DBFUNCS.TXT"))};
    // The lookup gets the key and the same paths in the same order, with no address or model set.
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(ajustes, rutas, almacen, ids, clave));
    EXPECT_EQ(almacen, QStringLiteral("vs_1"));
    EXPECT_EQ(ids, (QStringList{"file-da", "file-fo", "file-db"}));
}
