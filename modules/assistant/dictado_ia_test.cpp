// Dictation without the program around it: the text routines, the transcription call against a
// stand-in of the service over TLS, and the recording from a stream of samples.
#include "dictado_ia.h"
#include "dictado_ia_test_support.h"

#include "common/valores_servicios.h"
#include "datamodule/reproductor_audio.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "net/http_test_server.h"
#include "testing/test_certificates.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpTestServer;

namespace dictado_ia_test {

using namespace dictado_prueba;

// A dataset reference spoken as "arroba" and one digit or a number word up to ten becomes "@"
// and its digits, each where it stands; anything else stays as spoken.
TEST(DictadoTexto, NormalizeTranscription)
{
    const struct
    {
        const char *dicho;
        const char *esperado;
    } casos[] = {
        {"arroba tres.", "@3."},
        {"Compara arroba 7 con arroba dos", "Compara @7 con @2"},
        {"ARROBA Uno, Arroba una y arroba un", "@1, @1 y @1"},
        {"arroba diez y arroba nueve", "@10 y @9"},
        {"arroba 12", "arroba 12"},
        {"arroba once", "arroba once"},
        {"arroba dosis", "arroba dosis"},
        {"garroba tres", "garroba tres"},
        {"arroba\ttres", "@3"},
        // Only the matches change: the same words inside a longer one stay.
        {"arroba uno y arroba unos", "@1 y arroba unos"},
        {"Espera...", "Espera..."},
        {"", ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.dicho);
        EXPECT_EQ(NormalizeTranscription(QString::fromUtf8(caso.dicho)),
                  QString::fromUtf8(caso.esperado));
    }
}

TEST(DictadoTexto, NumberWordToDigits)
{
    const struct
    {
        const char *palabra;
        bool vale;
        const char *cifras;
    } casos[] = {
        {"uno", true, "1"},   {" Dos ", true, "2"}, {"DIEZ", true, "10"}, {"séis", true, "6"},
        {"ócho", true, "8"},  {"nUeVe", true, "9"}, {"una", true, "1"},   {"un", true, "1"},
        {"007", true, "007"}, {"4", true, "4"},     {"once", false, ""},  {"", false, ""},
        {"  ", false, ""},    {"1a", false, ""},    {"tres.", false, ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.palabra);
        QString cifras = QStringLiteral("x");
        EXPECT_EQ(NumberWordToDigits(QString::fromUtf8(caso.palabra), cifras), caso.vale);
        EXPECT_EQ(cifras, QString::fromUtf8(caso.cifras));
    }
}

// The dictated text goes after the current one, CR LF between them (or the separator given);
// either alone when the other is empty; one final CR LF and the blanks around are dropped.
TEST(DictadoTexto, CombinarTextoDictado)
{
    const struct
    {
        const char *nuevo;
        const char *actual;
        const char *separador;
        const char *esperado;
    } casos[] = {
        {"hola", "", "\r\n", "hola"},
        {"", "actual", "\r\n", "actual"},
        {"nuevo", "uno\r\ndos", "\r\n", "uno\r\ndos\r\nnuevo"},
        {"nuevo\r\n", "  actual ", "\r\n", "actual \r\nnuevo"},
        {" b ", "a", " ", "a  b"},
        {"", "", "\r\n", ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.esperado);
        EXPECT_EQ(CombinarTextoDictado(QString::fromUtf8(caso.nuevo),
                                       QString::fromUtf8(caso.actual),
                                       QString::fromUtf8(caso.separador)),
                  QString::fromUtf8(caso.esperado));
    }
    EXPECT_EQ(CombinarTextoDictado(QStringLiteral("b"), QStringLiteral("a")),
              QStringLiteral("a\r\nb"));
}

// A stand-in of the transcription endpoint over TLS and a recording file to send.
class Transcripcion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!certificados.ok())
            GTEST_SKIP() << "openssl could not make the certificates: "
                         << certificados.error().toStdString();
        servidor = std::make_unique<HttpTestServer>(certificados.serverConfiguration());
        servidor->handler = [this](const HttpTestServer::Request &) {
            return std::optional(respuesta);
        };
        audio = carpeta.filePath(QStringLiteral("Audio_ADMIN_prueba.wav"));
        QFile f(audio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        contenido = cabeceraWav(400) + muestras(200);
        f.write(contenido);
    }

    AjustesClienteIA ajustes() const
    {
        AjustesClienteIA a;
        a.ApiKey = QStringLiteral("sk-dictado-secreta");
        a.LangModel = QStringLiteral("modelo-chat");
        a.BaseUrl = servidor->url(QString()).toString();
        a.CaFile = certificados.authority();
        return a;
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

    testsupport::TestCertificates certificados;
    std::unique_ptr<HttpTestServer> servidor;
    HttpTestServer::Reply respuesta = transcripcion(QStringLiteral("Hola"));
    QTemporaryDir carpeta;
    QString audio;
    QByteArray contenido;
};

// The multipart POST: the bearer key, the model, the language as the list that "gpt-transcribe"
// models take or as one value for others, none when blank, and the file with its name and type.
TEST_F(Transcripcion, TheMultipartCallNamesModelLanguageAndFile)
{
    const struct
    {
        const char *modelo;
        const char *idioma;
        QList<QByteArray> campos;
        const char *idiomaEnviado;
    } casos[] = {
        {"gpt-transcribe", "es", {"model", "languages[]", "file"}, "es"},
        {"GPT-Transcribe-mini", " es ", {"model", "languages[]", "file"}, "es"},
        {"whisper-1", "es", {"model", "language", "file"}, "es"},
        {"whisper-1", "  ", {"model", "file"}, ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.modelo);
        servidor->requests.clear();
        TOpenAIClient cliente(ajustes());
        EXPECT_EQ(cliente.TranscribeAudio(audio, QString::fromLatin1(caso.modelo),
                                          QString::fromLatin1(caso.idioma)),
                  QStringLiteral("Hola"));
        ASSERT_EQ(servidor->requests.size(), 1);
        const HttpTestServer::Request &peticion = servidor->requests.front();
        EXPECT_TRUE(peticion.encrypted);
        EXPECT_EQ(peticion.method, "POST");
        EXPECT_EQ(peticion.target, "/v1/audio/transcriptions");
        EXPECT_EQ(peticion.header("Authorization"), "Bearer sk-dictado-secreta");
        const QList<Parte> recibidas = partes(peticion);
        QList<QByteArray> nombres;
        for (const Parte &p : recibidas)
            nombres.append(p.Nombre);
        EXPECT_EQ(nombres, caso.campos);
        ASSERT_FALSE(recibidas.isEmpty());
        EXPECT_EQ(recibidas.front().Datos, QByteArray(caso.modelo));
        if (recibidas.size() == 3) {
            EXPECT_EQ(recibidas.at(1).Datos, QByteArray(caso.idiomaEnviado));
        }
        const Parte &archivo = recibidas.back();
        EXPECT_EQ(archivo.Archivo, "Audio_ADMIN_prueba.wav");
        EXPECT_EQ(archivo.Tipo, "application/octet-stream");
        EXPECT_EQ(archivo.Datos, contenido);
    }
}

// The text comes back trimmed with its dataset references as "@"; the dictation's call drops
// one final full stop and keeps three dots.
TEST_F(Transcripcion, TheTextIsTrimmedNormalizedAndLosesOneFullStop)
{
    const struct
    {
        const char *servicio;
        const char *cliente;
        const char *dictado;
    } casos[] = {
        {"  Compara arroba tres.  ", "Compara @3.", "Compara @3"},
        {"Espera...", "Espera...", "Espera..."},
        {"Dos puntos..", "Dos puntos..", "Dos puntos."},
        {"Sin punto", "Sin punto", "Sin punto"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.servicio);
        respuesta = transcripcion(QString::fromUtf8(caso.servicio));
        TOpenAIClient cliente(ajustes());
        EXPECT_EQ(
            cliente.TranscribeAudio(audio, QStringLiteral("gpt-transcribe"), QStringLiteral("es")),
            QString::fromUtf8(caso.cliente));
        EXPECT_EQ(TranscribirAudioDictado(audio, ajustes()), QString::fromUtf8(caso.dictado));
    }
    // An answer without a text is an empty text.
    respuesta = testsupport::HttpTestServer::json("{\"duration\":2}");
    EXPECT_EQ(TranscribirAudioDictado(audio, ajustes()), QString());
    // The dictation's call asks for "gpt-transcribe" in Spanish.
    const QList<Parte> enviadas = partes(servidor->requests.back());
    ASSERT_EQ(enviadas.size(), 3);
    EXPECT_EQ(enviadas.at(0).Datos, "gpt-transcribe");
    EXPECT_EQ(enviadas.at(1).Nombre, "languages[]");
    EXPECT_EQ(enviadas.at(1).Datos, "es");
}

// A missing file sends nothing; an error status names status and body (the key masked); a body
// that is not a JSON object is refused; a blank key sends nothing.
TEST_F(Transcripcion, FailuresReachTheCallerInSpanish)
{
    TOpenAIClient cliente(ajustes());
    const QString ausente = carpeta.filePath(QStringLiteral("no_existe.wav"));
    EXPECT_EQ(fallo([&] {
                  cliente.TranscribeAudio(ausente, QStringLiteral("gpt-transcribe"),
                                          QStringLiteral("es"));
              }),
              QStringLiteral("No se encuentra el archivo de audio: ") + ausente);
    EXPECT_EQ(fallo([&] {
                  cliente.TranscribeAudio(carpeta.path(), QStringLiteral("gpt-transcribe"),
                                          QStringLiteral("es"));
              }),
              QStringLiteral("No se encuentra el archivo de audio: ") + carpeta.path());
    EXPECT_TRUE(servidor->requests.isEmpty());

    respuesta = testsupport::HttpTestServer::json(
        "{\"error\":\"clave sk-dictado-secreta no v\xC3\xA1lida\"}", 500);
    EXPECT_EQ(fallo([&] { TranscribirAudioDictado(audio, ajustes()); }),
              QStringLiteral("Error transcribiendo audio (500): {\"error\":\"clave *** no "
                             "válida\"}"));
    respuesta = testsupport::HttpTestServer::json("<html>no es JSON</html>");
    EXPECT_EQ(fallo([&] { TranscribirAudioDictado(audio, ajustes()); }),
              QStringLiteral("Respuesta JSON no válida en la transcripción de audio."));
    respuesta = testsupport::HttpTestServer::json("[\"text\"]");
    EXPECT_EQ(fallo([&] { TranscribirAudioDictado(audio, ajustes()); }),
              QStringLiteral("Respuesta JSON no válida en la transcripción de audio."));
    const qsizetype enviadas = servidor->requests.size();
    AjustesClienteIA sinClave = ajustes();
    sinClave.ApiKey = QStringLiteral("   ");
    EXPECT_EQ(fallo([&] { TranscribirAudioDictado(audio, sinClave); }),
              QStringLiteral("No se ha configurado la API Key de IA para transcribir audio."));
    EXPECT_EQ(servidor->requests.size(), enviadas);
}

// The recording, from a stream of samples in place of the microphone, in a temporary folder of
// its own, at a fixed time.
class Grabacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        Servicios().UsuarioActual = QStringLiteral("ADMIN");
        flujo.setData(muestras(1000) + "\x7F"); // a last byte that is not a whole sample
        ASSERT_TRUE(flujo.open(QIODevice::ReadOnly));
        SetEntradaGrabacionDictado(&flujo);
    }

    void TearDown() override
    {
        QString archivo;
        try {
            DetenerGrabacionDictado(archivo);
        } catch (const plat::Error &) {
        }
        SetEntradaGrabacionDictado(nullptr);
        SetDispositivoDictado(std::nullopt);
    }

    QStringList grabaciones() const
    {
        return QDir(carpeta.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    plat::ScopedClock reloj{plat::DateTime::fromDateTime(QDate(2026, 12, 16), QTime(9, 8, 7, 250))};
    QTemporaryDir carpeta;
    QBuffer flujo;
};

// The file is named by user and time to the millisecond, replaces a file of that name, and holds
// the whole samples recorded behind the exact header of 44100 Hz, one channel, 16 bits.
TEST_F(Grabacion, TheRecordingIsAWaveFileOfTheDictationFormat)
{
    const QString esperado = carpeta.filePath(QStringLiteral("Audio_ADMIN_20261216_090807250.wav"));
    {
        QFile antiguo(esperado);
        ASSERT_TRUE(antiguo.open(QIODevice::WriteOnly));
        antiguo.write("una grabación anterior");
    }
    QString archivo;
    IniciarGrabacionDictado(archivo);
    EXPECT_EQ(archivo, esperado);
    EXPECT_TRUE(DictadoGrabando());
    EXPECT_FALSE(QFile::exists(esperado)); // the old file went at the start

    QString guardado;
    DetenerGrabacionDictado(guardado);
    EXPECT_EQ(guardado, esperado);
    EXPECT_FALSE(DictadoGrabando());
    QFile f(esperado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray wav = f.readAll();
    EXPECT_EQ(wav.left(44), cabeceraWav(2000));
    EXPECT_EQ(wav.mid(44), muestras(1000));
    CabeceraWAV cabecera;
    EXPECT_EQ(LeerCabeceraWAV(wav, cabecera), QString());

    // A stop with nothing recording gives no file.
    DetenerGrabacionDictado(guardado);
    EXPECT_TRUE(guardado.isEmpty());
    EXPECT_TRUE(presentador->shown().empty());
}

// A user code that is no file name is made one; a second start while recording is refused.
TEST_F(Grabacion, TheUserCodeIsMadeSafeAndOneRecordingRunsAtATime)
{
    Servicios().UsuarioActual = QStringLiteral("../jo sé");
    QString archivo;
    IniciarGrabacionDictado(archivo);
    EXPECT_EQ(QFileInfo(archivo).fileName(),
              QStringLiteral("Audio____jo_sé_20261216_090807250.wav"));
    EXPECT_EQ(QFileInfo(archivo).absolutePath(), QDir(carpeta.path()).absolutePath());
    QString otro;
    EXPECT_THROW(IniciarGrabacionDictado(otro), plat::Error);
    EXPECT_TRUE(otro.isEmpty());
    EXPECT_TRUE(DictadoGrabando());
}

// Without an input device the start fails with its reason and nothing records; a file that
// cannot be written fails the stop, which still ends the recording.
TEST_F(Grabacion, DeviceAndFileFailuresLeaveNothingRecording)
{
    SetEntradaGrabacionDictado(nullptr);
    SetDispositivoDictado(QAudioDevice());
    QString archivo;
    try {
        IniciarGrabacionDictado(archivo);
        ADD_FAILURE() << "the start did not fail";
    } catch (const plat::Error &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("No se pudo iniciar el microfono: ")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(DictadoGrabando());
    EXPECT_TRUE(archivo.isEmpty());
    EXPECT_TRUE(grabaciones().isEmpty());

    SetEntradaGrabacionDictado(&flujo);
    Servicios().DirectorioTemporalWindows = carpeta.filePath(QStringLiteral("no/existe/"));
    IniciarGrabacionDictado(archivo);
    QString guardado;
    try {
        DetenerGrabacionDictado(guardado);
        ADD_FAILURE() << "the stop did not fail";
    } catch (const plat::Error &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("No se pudo guardar el audio: ")))
            << error.message().toStdString();
    }
    EXPECT_TRUE(guardado.isEmpty());
    EXPECT_FALSE(DictadoGrabando());
    EXPECT_FALSE(QFile::exists(archivo));
}

} // namespace dictado_ia_test
