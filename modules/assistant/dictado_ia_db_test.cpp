// Dictation through its toggle, as F7 reaches it once the module is installed, on each engine:
// the key and the service's address read from DAZEVE.INI as the program reads them, a stand-in
// of the service over TLS, recordings from a stream of samples, and edits, memos and data-aware
// controls over ARTICULO of the company's database.
#include "dictado_ia.h"
#include "dictado_ia_test_support.h"
#include "modulo_sistema_asistente.h"

#include "busqueda/visor_memo.h"
#include "common/valores_servicios.h"
#include "datamodule/registros_db_test_support.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "dataset/data_source.h"
#include "forms/data_controls.h"
#include "net/http_test_server.h"
#include "testing/test_certificates.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using testsupport::HttpTestServer;

namespace dictado_ia_db_test {

using namespace dictado_prueba;

const QString kMotivo = QStringLiteral("No ha sido posible transcribir el audio. Motivo: ");

class DictadoDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados.error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [this](const HttpTestServer::Request &) { return guion(); };
        escribirIni(true);
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        Servicios().UsuarioActual = QStringLiteral("ADMIN");

        crearTablas({QStringLiteral("ARTICULO")});
        ejecutar({QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, "
                                 "DescripcionAmpliada) VALUES ('A1', 'Tornillo', "
                                 "'Línea uno' + CHAR(13) + CHAR(10) + 'Línea dos')"),
                  QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A2', "
                                 "'Tuerca')")});
        articulos = &tabla(QStringLiteral("ARTICULO"));
        fuente.SetDataSet(articulos);

        flujo.setData(muestras(1500));
        ASSERT_TRUE(flujo.open(QIODevice::ReadOnly));
        SetEntradaGrabacionDictado(&flujo);
        // The program's start-up of the module: F7 then reaches dictation.
        previo = HerramientasTeclas().AlternarDictado;
        ModuloSistemaAsistente().InstalarServicios();
        ASSERT_TRUE(HerramientasTeclas().AlternarDictado);
    }

    void TearDown() override
    {
        if (servidor) {
            esperarTranscripcion();
            QString archivo;
            try {
                DetenerGrabacionDictado(archivo);
            } catch (const plat::Error &) {
            }
            if (TfGENEINIC::Instancia())
                form().MarcarControlDictado(nullptr, QStringLiteral("OFF"));
            SetEntradaGrabacionDictado(nullptr);
            SetDispositivoDictado(std::nullopt);
            HerramientasTeclas().AlternarDictado = previo;
        }
        RegistrosDbTest::TearDown();
    }

    // DAZEVE.INI with the service's address and authority, and the key when asked.
    void escribirIni(bool ConClave)
    {
        const QString ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Asistente IA]\r\n");
        if (ConClave)
            f.write("ChatGPTAPIKey=sk-dictado\r\n");
        f.write("URLServicio=" + servidor->url(QString()).toString().toUtf8() + "\r\n");
        f.write("CertificadosServicio=" + certificados.authority().toUtf8() + "\r\n");
        f.close();
        Servicios().ArchivoINI = ini;
    }

    // F7 as the framework's key handling calls it.
    static void f7(QWidget *Control) { HerramientasTeclas().AlternarDictado(Control); }

    // Turns the main thread's events until the transcription has ended.
    static void esperarTranscripcion()
    {
        QElapsedTimer reloj;
        reloj.start();
        while (DictadoTranscribiendo() && reloj.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(DictadoTranscribiendo());
    }

    // A whole dictation into Control: the toggle that starts, the one that stops, the wait.
    void dictar(QWidget *Control)
    {
        f7(Control);
        EXPECT_TRUE(DictadoGrabando());
        EXPECT_EQ(form().DictadoControlObjetivo, Control);
        flujo.seek(0);
        f7(Control);
        EXPECT_FALSE(DictadoGrabando());
        esperarTranscripcion();
    }

    QStringList grabaciones() const
    {
        return QDir(carpeta.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    QString guardado(const char *Columna, const char *Codigo)
    {
        const QStringList r = filas(QStringLiteral("SELECT %1 FROM ARTICULO WHERE Codigo = '%2'")
                                        .arg(QLatin1String(Columna), QLatin1String(Codigo)));
        return r.value(0);
    }

    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
    std::function<std::optional<HttpTestServer::Reply>()> guion = [] {
        return std::optional(transcripcion(QStringLiteral("Texto dictado arroba dos.")));
    };
    QTemporaryDir carpeta;
    QBuffer flujo;
    TOKTTable *articulos = nullptr;
    plat::DataSource fuente;
    std::function<void(QWidget *)> previo;
};
INSTANTIATE_FOR_ENGINES(DictadoDb);

// An empty edit takes the text alone, a memo with text gets a line break and the text, and the
// mark comes and goes; the service gets the recording as a WAV of the dictation format, named
// by user and time, and every recording is deleted once transcribed.
TEST_P(DictadoDb, TheTextGoesToTheEditAndTheMemo)
{
    QWidget ventana;
    auto *edit = new QLineEdit(&ventana);
    auto *memo = new QPlainTextEdit(&ventana);
    memo->setPlainText(QStringLiteral("Primera línea\nSegunda"));
    ventana.show();
    const QColor fondo = edit->palette().color(QPalette::Base);

    f7(edit);
    EXPECT_TRUE(DictadoGrabando());
    EXPECT_EQ(form().DictadoControlObjetivo, edit);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xFF, 0xEB, 0xEB));
    f7(edit);
    esperarTranscripcion();
    EXPECT_EQ(edit->text(), QStringLiteral("Texto dictado @2"));
    EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
    EXPECT_EQ(edit->palette().color(QPalette::Base), fondo);

    dictar(memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Primera línea\nSegunda\nTexto dictado @2"));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_TRUE(grabaciones().isEmpty()) << grabaciones().join(u' ').toStdString();

    ASSERT_EQ(servidor->requests.size(), 2);
    const HttpTestServer::Request &peticion = servidor->requests.front();
    EXPECT_EQ(peticion.target, "/v1/audio/transcriptions");
    EXPECT_EQ(peticion.header("Authorization"), "Bearer sk-dictado");
    const QList<Parte> enviadas = partes(peticion);
    ASSERT_EQ(enviadas.size(), 3);
    EXPECT_EQ(enviadas.at(0).Nombre, "model");
    EXPECT_EQ(enviadas.at(0).Datos, "gpt-transcribe");
    EXPECT_EQ(enviadas.at(1).Nombre, "languages[]");
    EXPECT_EQ(enviadas.at(1).Datos, "es");
    EXPECT_EQ(enviadas.at(2).Nombre, "file");
    EXPECT_EQ(enviadas.at(2).Tipo, "application/octet-stream");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Audio_ADMIN_\\d{8}_\\d{9}\\.wav$"))
                    .match(QString::fromUtf8(enviadas.at(2).Archivo))
                    .hasMatch())
        << enviadas.at(2).Archivo.toStdString();
    EXPECT_EQ(enviadas.at(2).Datos, cabeceraWav(3000) + muestras(1500));
}

// A data-aware edit and memo put the table in edit and their fields take the text: what the user
// typed and not yet written stays before it, the edit with a blank, the memo with a line break.
// Nothing is posted.
TEST_P(DictadoDb, DataAwareControlsEditTheirFieldWithoutPosting)
{
    QWidget ventana;
    auto *descripcion = new plat::DBEdit(nullptr, &ventana);
    descripcion->SetDataSource(&fuente);
    descripcion->SetDataField(QStringLiteral("Descripcion"));
    auto *ampliada = new DBMemo(nullptr, &ventana);
    ampliada->SetDataSource(&fuente);
    ampliada->SetDataField(QStringLiteral("DescripcionAmpliada"));
    ventana.show();
    ASSERT_EQ(descripcion->text(), QStringLiteral("Tornillo"));
    ASSERT_TRUE(EsControlDictable(descripcion));
    ASSERT_TRUE(EsControlDictable(ampliada));

    descripcion->setFocus();
    descripcion->end(false);
    QTest::keyClicks(descripcion, QStringLiteral(" M8"));
    EXPECT_EQ(articulos->State(), plat::DataSetState::Edit);
    dictar(descripcion);
    EXPECT_EQ(articulos->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QStringLiteral("Tornillo M8 Texto dictado @2"));
    EXPECT_EQ(descripcion->text(), QStringLiteral("Tornillo M8 Texto dictado @2"));

    dictar(ampliada);
    EXPECT_EQ(articulos->FieldByName(QStringLiteral("DescripcionAmpliada"))->AsString(),
              QStringLiteral("Línea uno\r\nLínea dos\r\nTexto dictado @2"));
    EXPECT_EQ(articulos->State(), plat::DataSetState::Edit);
    EXPECT_EQ(guardado("Descripcion", "A1"), QStringLiteral("Tornillo"));
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();

    // The user posts: the dictated texts are stored.
    articulos->Post();
    EXPECT_EQ(guardado("Descripcion", "A1"), QStringLiteral("Tornillo M8 Texto dictado @2"));

    // A text the field cannot hold (100 characters) is refused whole, and shown, not cut.
    const QString largo = QString(80, u'x');
    guion = [largo] { return std::optional(transcripcion(largo)); };
    dictar(descripcion);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().front().contains(QStringLiteral("no cabe en el campo Descripcion")))
        << avisos().front().toStdString();
    EXPECT_TRUE(avisos().front().endsWith(largo));
    EXPECT_EQ(articulos->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QStringLiteral("Tornillo M8 Texto dictado @2"));
}

// A failed transcription (an error status, a body that is not JSON) tells the client's reason,
// leaves the control as it was, removes the mark and deletes the recording; without a key the
// service is not called and the key's own warning is shown.
TEST_P(DictadoDb, FailuresLeaveTheControlAndDeleteTheRecording)
{
    QWidget ventana;
    auto *edit = new QLineEdit(QStringLiteral("Texto previo"), &ventana);
    ventana.show();
    const struct
    {
        const char *nombre;
        HttpTestServer::Reply respuesta;
        QString aviso;
    } casos[] = {
        {"error status",
         testsupport::HttpTestServer::json(QStringLiteral("{\"error\":\"caído\"}").toUtf8(), 500),
         kMotivo + QStringLiteral("Error transcribiendo audio (500): {\"error\":\"caído\"}")},
        {"not JSON", testsupport::HttpTestServer::json("<html></html>"),
         kMotivo + QStringLiteral("Respuesta JSON no válida en la transcripción de audio.")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        presentador->clear();
        const HttpTestServer::Reply respuesta = caso.respuesta;
        guion = [respuesta] { return std::optional(respuesta); };
        dictar(edit);
        EXPECT_EQ(avisos(), QStringList{caso.aviso});
        EXPECT_EQ(edit->text(), QStringLiteral("Texto previo"));
        EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
        EXPECT_TRUE(grabaciones().isEmpty()) << grabaciones().join(u' ').toStdString();
    }

    presentador->clear();
    escribirIni(false);
    const qsizetype llamadas = servidor->requests.size();
    dictar(edit);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "No se ha configurado la API Key de IA para transcribir audio.")});
    EXPECT_EQ(edit->text(), QStringLiteral("Texto previo"));
    EXPECT_EQ(servidor->requests.size(), llamadas);
    EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
    EXPECT_TRUE(grabaciones().isEmpty());
}

// Without a microphone the first toggle tells why, records nothing and removes the mark. F7 on
// a grid, a read-only or a masked edit starts nothing; while recording, F7 anywhere stops and
// the text goes to the marked control.
TEST_P(DictadoDb, OnlyEditableControlsStartAndNoDeviceRecordsNothing)
{
    QWidget ventana;
    auto *edit = new QLineEdit(&ventana);
    auto *soloLectura = new QLineEdit(QStringLiteral("fijo"), &ventana);
    soloLectura->setReadOnly(true);
    auto *clave = new QLineEdit(&ventana);
    clave->setEchoMode(QLineEdit::Password);
    auto *rejilla = new QTableView(&ventana);
    ventana.show();
    const QColor fondo = edit->palette().color(QPalette::Base);

    SetEntradaGrabacionDictado(nullptr);
    SetDispositivoDictado(QAudioDevice());
    f7(edit);
    EXPECT_FALSE(DictadoGrabando());
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().front().startsWith(kMotivo + QStringLiteral("No se pudo iniciar el "
                                                                     "microfono: ")))
        << avisos().front().toStdString();
    EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
    EXPECT_EQ(edit->palette().color(QPalette::Base), fondo);
    EXPECT_TRUE(grabaciones().isEmpty());

    presentador->clear();
    SetEntradaGrabacionDictado(&flujo);
    for (QWidget *control : {static_cast<QWidget *>(rejilla), static_cast<QWidget *>(soloLectura),
                             static_cast<QWidget *>(clave)}) {
        f7(control);
        EXPECT_FALSE(DictadoGrabando());
        EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
    }
    f7(nullptr);
    EXPECT_FALSE(DictadoGrabando());
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(servidor->requests.isEmpty());

    f7(edit);
    ASSERT_TRUE(DictadoGrabando());
    f7(rejilla);
    esperarTranscripcion();
    EXPECT_EQ(edit->text(), QStringLiteral("Texto dictado @2"));
}

// The main thread goes on while the service works: the toggle returns before the service has
// even been asked, a timer of the main thread keeps firing, and a toggle meanwhile is refused
// with a message and records nothing. The text then reaches the control.
TEST_P(DictadoDb, TheMainThreadKeepsServingWhileTheServiceWorks)
{
    QWidget ventana;
    auto *edit = new QLineEdit(&ventana);
    auto *otro = new QLineEdit(&ventana);
    ventana.show();
    int latidos = 0;
    QTimer latido;
    QObject::connect(&latido, &QTimer::timeout, [&latidos] { ++latidos; });
    latido.start(5);
    int latidosAlResponder = -1;
    guion = [&] {
        latidosAlResponder = latidos;
        return std::optional(transcripcion(QStringLiteral("Listo")));
    };

    int cambios = 0;
    QObject::connect(&AvisosDictado(), &AvisosDictadoIA::EstadoCambiado, &latido,
                     [&cambios] { ++cambios; });

    f7(edit);
    EXPECT_EQ(cambios, 1);
    const int antes = latidos;
    f7(edit);
    EXPECT_EQ(cambios, 2);
    EXPECT_TRUE(DictadoTranscribiendo());
    EXPECT_TRUE(servidor->requests.isEmpty());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(form().DictadoControlObjetivo, edit); // marked until the text arrives

    f7(otro);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Todavía se está transcribiendo el dictado "
                                                   "anterior. Espere a que el texto aparezca "
                                                   "antes de dictar de nuevo.")});
    EXPECT_FALSE(DictadoGrabando());
    EXPECT_EQ(form().DictadoControlObjetivo, edit);
    EXPECT_EQ(cambios, 2);

    esperarTranscripcion();
    EXPECT_EQ(cambios, 3);
    EXPECT_GT(latidosAlResponder, antes);
    EXPECT_EQ(edit->text(), QStringLiteral("Listo"));
    EXPECT_TRUE(otro->text().isEmpty());
    EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
}

// The target may go away: a recording whose control is destroyed is dropped with its file; a
// transcription whose control is gone puts its text nowhere; a data-aware control whose table
// moved to another row meanwhile leaves both rows alone and shows the text in its warning.
TEST_P(DictadoDb, AVanishedOrMovedTargetGetsNothing)
{
    auto ventana = std::make_unique<QWidget>();
    auto *edit = new QLineEdit(ventana.get());
    ventana->show();
    f7(edit);
    ASSERT_TRUE(DictadoGrabando());
    ventana.reset();
    EXPECT_FALSE(DictadoGrabando());
    EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
    EXPECT_TRUE(grabaciones().isEmpty());

    ventana = std::make_unique<QWidget>();
    edit = new QLineEdit(ventana.get());
    ventana->show();
    f7(edit);
    f7(edit);
    ASSERT_TRUE(DictadoTranscribiendo());
    ventana.reset();
    esperarTranscripcion();
    EXPECT_EQ(form().DictadoControlObjetivo, nullptr);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_TRUE(grabaciones().isEmpty());

    QWidget otraVentana;
    auto *descripcion = new plat::DBEdit(nullptr, &otraVentana);
    descripcion->SetDataSource(&fuente);
    descripcion->SetDataField(QStringLiteral("Descripcion"));
    otraVentana.show();
    f7(descripcion);
    f7(descripcion);
    ASSERT_TRUE(DictadoTranscribiendo());
    articulos->Next();
    esperarTranscripcion();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().front().startsWith(kMotivo + QStringLiteral("El registro ha cambiado")))
        << avisos().front().toStdString();
    EXPECT_TRUE(avisos().front().endsWith(QStringLiteral("Texto dictado: Texto dictado @2")));
    EXPECT_EQ(articulos->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QStringLiteral("Tuerca"));
    EXPECT_EQ(articulos->State(), plat::DataSetState::Browse);
    articulos->First();
    EXPECT_EQ(articulos->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QStringLiteral("Tornillo"));
}

} // namespace dictado_ia_db_test
