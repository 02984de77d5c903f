// The voice-note recorder and the dashboard launch, on the offscreen screen.

#include "common/valores_servicios.h"
#include "datamodule/reproductor_audio.h"
#include "puesto_trabajo.h"
#include "services/geneinic.h"

#include "common/clave_almacenada.h"

#include "base/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace puesto_trabajo_gui_test {

// Gives each test a temporary folder of its own as the services' folder for temporary files, with
// ANA as the current user, so what the module writes there can be listed and inspected.
class PuestoTrabajo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(carpeta.isValid());
        // QTemporaryDir::path() has no trailing separator, so one is added here.
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        Servicios().UsuarioActual = QStringLiteral("ANA");
    }

    // Hidden files are left out, because QDir::Hidden is not requested. The dashboard test filters
    // this list by "QV_" to find launch files left behind.
    QStringList archivosTemporales() const
    {
        return QDir(carpeta.path()).entryList(QDir::Files, QDir::Name);
    }

    // Members are built in this order and destroyed in reverse: carpeta goes first, deleting its
    // files, and guarda goes last, after the services scope and the presenter.
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
};

// Recording on a machine without an audio input says so clearly; the recording file is private,
// its name unpredictable, new for each recording and removed at the end.
TEST_F(PuestoTrabajo, SinEntradaDeSonidoLaGrabacionLoDice)
{
    using R = TReproductorAudio;
    TReproductorAudio reproductor;
    reproductor.SinEntradaDeSonido();
    DatosPuestoTrabajo::SetAudioRecorder(reproductor, QString());
    // An empty mode shows all four buttons, but with nothing recorded yet only Record can be
    // pressed.
    EXPECT_EQ(reproductor.VisibleButtons(), R::Botones(R::Play | R::Pause | R::Stop | R::Record));
    EXPECT_EQ(reproductor.EnabledButtons(), R::Botones(R::Record));
    EXPECT_FALSE(reproductor.AutoEnable());

    DatosPuestoTrabajo::StartAudioRecorder(reproductor);
    // Read after the start, because each start chooses a new name.
    const QString primera = DatosPuestoTrabajo::ArchivoGrabacionTemporal();
    EXPECT_EQ(reproductor.EnabledButtons(), R::Botones(R::Stop));
    ASSERT_TRUE(reproductor.Abierto());
    const QFileInfo info(primera);
    EXPECT_EQ(info.absolutePath(), QFileInfo(carpeta.path()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("RecordTemp_ANA_")));
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".wav")));
    EXPECT_NE(info.fileName(), QStringLiteral("RecordTemp_ANA.wav"));
    // The mask keeps the group and other read and write bits, which must all be clear: mode 0600
    // leaves nothing, while 0640 would leave ReadGroup.
    EXPECT_EQ(QFile::permissions(primera) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Before any sound is recorded, the file already holds exactly the seed.
    QFile semilla(primera);
    ASSERT_TRUE(semilla.open(QIODevice::ReadOnly));
    EXPECT_EQ(semilla.readAll(), DatosPuestoTrabajo::SemillaGrabacionWAV());

    EXPECT_FALSE(reproductor.StartRecording());
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    // Fatal, because the next check indexes the first warning; a repeated warning fails here too.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("no tiene ningún micrófono")))
        << avisos[0].toStdString();

    // A second recording replaces the file by a new one of another name.
    DatosPuestoTrabajo::StartAudioRecorder(reproductor);
    const QString segunda = DatosPuestoTrabajo::ArchivoGrabacionTemporal();
    EXPECT_NE(segunda, primera);
    EXPECT_FALSE(QFile::exists(primera));
    EXPECT_TRUE(QFile::exists(segunda));

    const QString nota = carpeta.filePath(QStringLiteral("nota.wav"));
    // Ending the recording carries its content over to the note, deletes the temporary file and
    // forgets its name. No sound was recorded, so the note equals the seed.
    DatosPuestoTrabajo::EndAudioRecorder(reproductor, nota);
    EXPECT_FALSE(QFile::exists(segunda));
    EXPECT_TRUE(DatosPuestoTrabajo::ArchivoGrabacionTemporal().isEmpty());
    QFile guardada(nota);
    ASSERT_TRUE(guardada.open(QIODevice::ReadOnly));
    EXPECT_EQ(guardada.readAll(), DatosPuestoTrabajo::SemillaGrabacionWAV());
    EXPECT_EQ(reproductor.EnabledButtons(), R::Botones(R::Play | R::Pause | R::Record));

    // PlayOnly hides Stop and Record and turns AutoEnable on, which the empty mode left off.
    DatosPuestoTrabajo::SetAudioRecorder(reproductor, QStringLiteral("PlayOnly"));
    EXPECT_EQ(reproductor.VisibleButtons(), R::Botones(R::Play | R::Pause));
    EXPECT_TRUE(reproductor.AutoEnable());
    // The player is never shown, so isVisible() would be false for both buttons; isVisibleTo()
    // tells whether a button would appear along with its parent.
    EXPECT_TRUE(reproductor.BotonDe(R::Play)->isVisibleTo(&reproductor));
    EXPECT_FALSE(reproductor.BotonDe(R::Record)->isVisibleTo(&reproductor));
}

// The seed file, byte for byte, and a recorded WAVE header.
TEST_F(PuestoTrabajo, ArchivosWAV)
{
    const QByteArray semilla = DatosPuestoTrabajo::SemillaGrabacionWAV();
    ASSERT_EQ(semilla.size(), 62);
    EXPECT_EQ(semilla.left(4), QByteArray("RIFF"));
    // The explicit length is needed because the bytes include zeros: built from the literal alone,
    // the array would end at the first one.
    EXPECT_EQ(semilla.mid(4, 4), QByteArray("\x34\x00\x00\x00", 4));
    EXPECT_EQ(semilla.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(semilla.mid(24, 4), QByteArray("\x22\x56\x00\x00", 4));
    EXPECT_EQ(semilla.mid(36, 2), QByteArray("\x28\x00", 2));
    EXPECT_EQ(semilla.mid(38, 4), QByteArray("fact"));
    EXPECT_EQ(semilla.mid(50, 4), QByteArray("data"));
    EXPECT_EQ(semilla.mid(58, 4), QByteArray("\x80\x00\r\n", 4));

    const QByteArray muestras("\x00\x01\x02\x03", 4);
    // The expected header follows from these values: 44100 × 2 × 2 = 176400 bytes a second, 2 × 2
    // = 4 bytes a block, 2 × 8 = 16 bits a sample. The four sample bytes make one block and must
    // come out unchanged after the 44-byte header.
    const QByteArray wav = ArchivoWAV(44100, 2, 2, false, muestras);
    ASSERT_EQ(wav.size(), 44 + 4);
    EXPECT_EQ(wav.mid(4, 4), QByteArray("\x28\x00\x00\x00", 4));  // 36 + 4
    EXPECT_EQ(wav.mid(22, 2), QByteArray("\x02\x00", 2));         // channels
    EXPECT_EQ(wav.mid(28, 4), QByteArray("\x10\xb1\x02\x00", 4)); // 176400 B/s
    EXPECT_EQ(wav.mid(32, 4), QByteArray("\x04\x00\x10\x00", 4)); // block, bits
    EXPECT_EQ(wav.mid(36, 8), QByteArray("data\x04\x00\x00\x00", 8));
    EXPECT_EQ(wav.right(4), muestras);
}

// The dashboard gets its arguments as a list (no shell reads them) and the launch file, which is
// private while it exists and removed once the program ends.
TEST_F(PuestoTrabajo, ElPanelSeLanzaConArgumentosYSinDejarLaClave)
{
    QTemporaryDir programa;
    ASSERT_TRUE(QDir(programa.path()).mkpath(QStringLiteral("Quorvane")));
    const QString salida = carpeta.filePath(QStringLiteral("salida.txt"));
    const QString script = programa.filePath(QStringLiteral("Quorvane/Quorvane.exe"));
    {
        // The inner scope closes the script before it is launched, so its content is flushed and
        // no write handle remains open on it.
        QFile archivo(script);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        // Records each argument on a line, then the launch file's mode and content.
        archivo.write("#!/bin/sh\n"
                      "out=\"$DUVUROV_SALIDA_PANEL\"\n"
                      ": > \"$out\"\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                      "for a in \"$@\"; do case \"$a\" in C=*) f=\"${a#C=}\";; esac; done\n"
                      "stat -c '%a' \"$f\" >> \"$out\"\n"
                      "cat \"$f\" >> \"$out\"\n");
        archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
    }
    // The script learns where to write from its inherited environment, which leaves its argument
    // list exactly as the module built it.
    qputenv("DUVUROV_SALIDA_PANEL", salida.toUtf8());
    Servicios().DirectorioPrograma = programa.path() + u'/';
    Servicios().ClaveUsuarioActual = QStringLiteral("s3creta");
    Servicios().EmpresaActual = 7;
    Servicios().ArchivoINI = QStringLiteral("/etc/duvurov/DAZEVE.INI");

    // Calpe must add an "A=Calpe" argument, while Oscuro must add none, which moves the later
    // output lines up by one.
    const struct
    {
        const char *aspecto;
        bool conAspecto;
    } casos[] = {{"Calpe", true}, {"Oscuro", false}};
    for (const auto &caso : casos) {
        Servicios().AspectoAplicacion = QString::fromUtf8(caso.aspecto);
        // Without this, the second case could read the output of the first if its launch failed.
        QFile::remove(salida);
        // Quotes group words but are dropped, giving P1, "dos palabras", "$(touch" and "x);". A
        // shell would instead run the touch command and create a file named x.
        DatosPuestoTrabajo::MostrarDashboardQV(QStringLiteral("P1 \"dos palabras\" $(touch x);"),
                                               QStringLiteral("Vista=Ventas\r\nAnyo=2026"));
        // The output is read straight after the call, so MostrarDashboardQV must not return before
        // the program has finished.
        QFile archivo(salida);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << caso.aspecto;
        const QStringList lineas = QString::fromUtf8(archivo.readAll()).split(u'\n');
        ASSERT_GE(lineas.size(), 6);
        EXPECT_EQ(lineas[0], QStringLiteral("P1"));
        EXPECT_EQ(lineas[1], QStringLiteral("dos palabras"));
        EXPECT_EQ(lineas[2], QStringLiteral("$(touch"));
        EXPECT_EQ(lineas[3], QStringLiteral("x);"));
        EXPECT_TRUE(lineas[4].startsWith(QStringLiteral("C=") + carpeta.path()));
        EXPECT_TRUE(lineas[4].endsWith(QStringLiteral(".TMP")));
        EXPECT_EQ(lineas[5], QStringLiteral("I=/etc/duvurov/DAZEVE.INI"));
        int siguiente = 6;
        if (caso.conAspecto) {
            EXPECT_EQ(lineas[siguiente++], QStringLiteral("A=Calpe"));
        }
        EXPECT_EQ(lineas[siguiente++], QStringLiteral("600"));
        // The text was split at LF only, so joining with LF restores the launch file exactly,
        // including its CRs.
        const QString lanzamiento = lineas.mid(siguiente).join(u'\n');
        // The user, the encrypted password and the company come first, followed by the caller's
        // parameters unchanged.
        EXPECT_EQ(lanzamiento, QStringLiteral("__CodigoUsuario=ANA\r\n__ClaveAcceso=") +
                                   EncriptarTexto(QStringLiteral("s3creta"), QString()) +
                                   QStringLiteral("\r\n__CodigoEmpresa=7\r\nVista=Ventas\r\n"
                                                  "Anyo=2026"));
        EXPECT_FALSE(lanzamiento.contains(QStringLiteral("s3creta")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    }
    // No launch file stays behind.
    EXPECT_EQ(archivosTemporales().filter(QStringLiteral("QV_")), QStringList());
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    qunsetenv("DUVUROV_SALIDA_PANEL");

    // A program that is not there: nothing is reported, and the launch file goes too.
    Servicios().DirectorioPrograma = carpeta.path() + QStringLiteral("/falta/");
    DatosPuestoTrabajo::MostrarDashboardQV(QString(), QString());
    EXPECT_EQ(archivosTemporales().filter(QStringLiteral("QV_")), QStringList());
    // The presenter has served the whole test, so this covers the two successful launches as well
    // as the failed one.
    EXPECT_TRUE(presentador->shown().empty());
}

} // namespace puesto_trabajo_gui_test
