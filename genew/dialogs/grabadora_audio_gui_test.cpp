// The audio recorder on the offscreen screen: its options, recording without an input device,
// recordings that never overwrite one another and read back as sound WAV files, saving through
// the dialog, and the player mode.

#include "dialogs/grabadora_audio.h"

#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/puesto_trabajo.h"
#include "datamodule/reproductor_audio.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace grabadora_audio_gui_test {

using R = TReproductorAudio;

// A second of a 440 Hz tone, 8000 samples a second, mono, 8 bits unsigned.
QByteArray tono()
{
    // The size is also the sample rate, so i / 8000.0 below is the time in seconds.
    QByteArray muestras(8000, '\0');
    // Samples swing around 128, the silence level of unsigned 8-bit sound: i = 0 gives 128, and i
    // = 4 gives 128 + 98 = 226. An amplitude of 100 keeps every value between 28 and 228, so no
    // sample wraps round in a byte.
    for (int i = 0; i < muestras.size(); ++i)
        muestras[i] = char(128 + int(100 * std::sin(2 * M_PI * 440 * i / 8000.0)));
    return muestras;
}

QByteArray leer(const QString &Archivo)
{
    QFile archivo(Archivo);
    // A file that cannot be opened reads as an empty array, just like an empty file; a caller that
    // must tell them apart has to check that the file exists.
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Every test gets its own folders, presenter and clock, so file names and message counts start
// afresh. Tests drive the real buttons and then check the label, the enabled buttons, the messages
// and the files on disk.
class GrabadoraAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs with a folder that could not
        // be created.
        ASSERT_TRUE(trabajo.isValid());
        ASSERT_TRUE(temporal.isValid());
        // Two separate folders let a test tell a finished recording from the temporary file of one
        // in progress.
        Servicios().DirectorioTrabajo = trabajo.path() + u'/';
        Servicios().DirectorioTemporalWindows = temporal.path() + u'/';
        Servicios().UsuarioActual = QStringLiteral("ANA");
    }
    // The opener lives outside the fixture and would carry over to the next test. Clearing it here
    // also covers a test that an ASSERT ended early.
    void TearDown() override { HerramientasDocumentos().AbrirGrabadoraAudio = nullptr; }

    QStringList archivosTrabajo() const
    {
        // A new QDir on each call reads the folder again; a kept one could answer from its cached
        // listing.
        return QDir(trabajo.path()).entryList(QDir::Files, QDir::Name);
    }
    QStringList archivosTemporales() const
    {
        return QDir(temporal.path()).entryList(QDir::Files, QDir::Name);
    }
    static void pulsar(TfGENEMDIA &Grabadora, R::Boton Boton)
    {
        QToolButton *boton = Grabadora.MyPlayer->BotonDe(Boton);
        // click() does nothing on a disabled button, so without this check a test would go on and
        // judge the old state. The ASSERT leaves only this helper: the calling test continues
        // after it.
        ASSERT_TRUE(boton->isEnabled()) << int(Boton);
        // The click runs its handlers before it returns, so callers can check the label and the
        // files on the next line.
        boton->click();
    }

    // Members are destroyed in reverse order: declared first, this one goes last, after the
    // folders, the clock and the presenter.
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    // The set time makes file names predictable (20261215_063005) and puts all the recordings of a
    // test in the same second, which is what brings the name counter into play.
    plat::ScopedClock reloj{
        plat::DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 15), QTime(6, 30, 5)))};
    QTemporaryDir trabajo;
    QTemporaryDir temporal;
};

// The options: the file name keeps its commas, up to the option words that may follow it;
// option words count outside the file name only, and in their exact case.
TEST_F(GrabadoraAudio, LasOpcionesDejanLasComasEnElNombre)
{
    // In the fifth case the comma before "b.wav" belongs to the name because no option word
    // follows it, while the two option words at the end are cut off and still set their flags. In
    // the sixth, "PlayOnly" is a folder inside the name and sets nothing.
    const struct
    {
        const char *opciones;
        bool playOnly, saveDialog;
        const char *archivo;
    } casos[] = {
        {"", false, false, ""},
        {"SaveDialogON", false, true, ""},
        {"PlayOnly,FileName:/notas/a.wav", true, false, "/notas/a.wav"},
        {"PlayOnly,FileName:/notas/Pérez, Ana/nota 1,2.wav", true, false,
         "/notas/Pérez, Ana/nota 1,2.wav"},
        {"FileName:/notas/a,b.wav,SaveDialogON,PlayOnly", true, true, "/notas/a,b.wav"},
        {"FileName:/notas/PlayOnly/x.wav", false, false, "/notas/PlayOnly/x.wav"},
        {"playonly,saveDialogOn", false, false, ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.opciones);
        // The table holds UTF-8 bytes; reading them as such keeps the "é" of "Pérez" one
        // character.
        const auto opciones = TfGENEMDIA::LeerOpciones(QString::fromUtf8(caso.opciones));
        EXPECT_EQ(opciones.PlayOnly, caso.playOnly);
        EXPECT_EQ(opciones.SaveDialogON, caso.saveDialog);
        // A null QString equals an empty one, so a name that was never set matches "".
        EXPECT_EQ(opciones.FileName, QString::fromUtf8(caso.archivo));
    }
}

// A new recording's file: the user's code, the date and time, a counter when the name is taken;
// created empty so that no one else takes it; a folder that cannot take it is an error.
TEST_F(GrabadoraAudio, CadaGrabacionTieneUnArchivoNuevo)
{
    const QString carpeta = trabajo.path();
    // The order of the calls matters: this one creates its file, and the next finds the name taken
    // and gets the counter.
    const QString primero = TfGENEMDIA::NuevoArchivoGrabacion(carpeta, QStringLiteral("ANA"));
    const QString segundo = TfGENEMDIA::NuevoArchivoGrabacion(carpeta, QStringLiteral("ANA"));
    const QString otro = TfGENEMDIA::NuevoArchivoGrabacion(carpeta, QStringLiteral("José M/2"));
    EXPECT_EQ(QFileInfo(primero).fileName(), QStringLiteral("Audio_ANA_20261215_063005.wav"));
    EXPECT_EQ(QFileInfo(segundo).fileName(), QStringLiteral("Audio_ANA_20261215_063005_2.wav"));
    // The space and the slash become "_", so the code cannot point into a subfolder. The "_2" here
    // comes from the user's code, not from the counter: another user's name does not clash with
    // the first two.
    EXPECT_EQ(QFileInfo(otro).fileName(), QStringLiteral("Audio_José_M_2_20261215_063005.wav"));
    for (const QString &archivo : {primero, segundo, otro})
        EXPECT_TRUE(QFile::exists(archivo));
    // A missing folder is not created on the way; the caller gets the exception instead of a path.
    EXPECT_THROW(TfGENEMDIA::NuevoArchivoGrabacion(carpeta + QStringLiteral("/no/hay"),
                                                   QStringLiteral("ANA")),
                 plat::Error);
}

// The header reader: what the writer and the recorder's seed file write is sound; damaged
// headers are refused with their reason.
TEST_F(GrabadoraAudio, CabecerasWAV)
{
    const QByteArray bueno = ArchivoWAV(8000, 1, 1, false, tono());
    QByteArray largoFalso = bueno;
    // Offset 40 holds the length of the data. It now claims the whole file, 8044 bytes, when only
    // 8000 follow the 44-byte header. Writing through data() detaches the copy, so "bueno" stays
    // intact.
    qToLittleEndian<quint32>(quint32(bueno.size()), largoFalso.data() + 40);
    QByteArray formatoFalso = bueno;
    qToLittleEndian<quint16>(2, formatoFalso.data() + 32); // block alignment 2 for mono 8 bits
    // "cortado" ends at byte 30, inside the format block that runs up to byte 36. "sin datos"
    // keeps that block whole and sets the RIFF length to 28 (36 - 8), so that the missing data
    // block is the only thing wrong. Its four bytes need the explicit length because they contain
    // zeros.
    const struct
    {
        const char *caso;
        QByteArray archivo;
        // Empty for a header that must be accepted, else a piece of the expected reason.
        const char *motivo;
    } casos[] = {
        {"escrito", bueno, ""},
        {"semilla", DatosPuestoTrabajo::SemillaGrabacionWAV(), ""},
        {"no es WAV", QByteArray("ID3 no es un sonido"), "no empieza como un archivo WAV"},
        {"cortado", bueno.left(30), "pasa del final"},
        {"datos largos", largoFalso, "el bloque \"data\" pasa del final del archivo"},
        {"formato que no cuadra", formatoFalso, "su formato no cuadra"},
        {"sin datos", bueno.left(36).replace(4, 4, QByteArray("\x1c\x00\x00\x00", 4)),
         "no tiene bloque de datos"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        CabeceraWAV cabecera;
        const QString motivo = LeerCabeceraWAV(caso.archivo, cabecera);
        // Every text contains the empty text, so contains() would pass a sound file refused by
        // mistake; these cases need the exact comparison.
        if (*caso.motivo == '\0')
            EXPECT_EQ(motivo, QString());
        else
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(caso.motivo))) << motivo.toStdString();
    }
    CabeceraWAV cabecera;
    // Two channels of two bytes make 4 bytes a frame, and 44100 x 4 = 176400 bytes a second. The
    // data start at 44: 12 bytes of RIFF header, 24 of format block and 8 of data block header.
    ASSERT_EQ(LeerCabeceraWAV(ArchivoWAV(44100, 2, 2, false, QByteArray(400, '\1')), cabecera),
              QString());
    EXPECT_EQ(cabecera.Formato, 1);
    EXPECT_EQ(cabecera.Canales, 2);
    EXPECT_EQ(cabecera.MuestrasPorSegundo, 44100u);
    EXPECT_EQ(cabecera.BytesPorSegundo, 176400u);
    EXPECT_EQ(cabecera.Alineacion, 4);
    EXPECT_EQ(cabecera.BitsPorMuestra, 16);
    EXPECT_EQ(cabecera.InicioDatos, 44);
    EXPECT_EQ(cabecera.TamanoDatos, 400u);
}

// Without an input device the recorder says so as it opens and when record is pressed; no
// file is left behind and "&Salir" gives the opener nothing.
TEST_F(GrabadoraAudio, SinEntradaDeSonidoLoDiceClaramente)
{
    // Needed before the opener is called below, which reaches the recorder through the general
    // data module.
    InstalarGrabadoraAudio();
    QString estadoInicial, estadoFinal, titulo;
    R::Botones habilitados;
    // The answer must be in place before the form opens. It plays the user's part and copies what
    // it sees into the locals, because the form is out of reach once the opener returns.
    presentador->answerModal([&](QDialog &Dialogo) {
        auto &grabadora = dynamic_cast<TfGENEMDIA &>(Dialogo);
        // Before show(), so that the text shown on opening already reflects the missing device.
        grabadora.MyPlayer->SinEntradaDeSonido();
        grabadora.show();
        titulo = grabadora.windowTitle();
        estadoInicial = grabadora.lbStatus->text();
        EXPECT_EQ(grabadora.MyPlayer->EnabledButtons(), R::Botones(R::Record));
        pulsar(grabadora, R::Record);
        estadoFinal = grabadora.lbStatus->text();
        habilitados = grabadora.MyPlayer->EnabledButtons();
        // This closes the form, so result() below already holds the value of "&Salir".
        grabadora.pbSalir->click();
        return grabadora.result();
    });
    // Filled beforehand, so that an empty text afterwards proves that the opener wrote it.
    QString resultado = QStringLiteral("algo");
    DatosPuestoTrabajo::AbrirGrabadoraAudio(QStringLiteral("Titulo=Nota\r\nOpciones="), resultado);
    EXPECT_EQ(resultado, QString());
    EXPECT_EQ(titulo, QStringLiteral("Grabadora de Audio"));
    EXPECT_EQ(estadoInicial, QStringLiteral("Este equipo no tiene ningún micrófono ni otra entrada "
                                            "de sonido: no se puede grabar"));
    EXPECT_EQ(estadoFinal, QStringLiteral("No se ha podido iniciar la grabación"));
    EXPECT_EQ(habilitados, R::Botones(R::Record));
    // One warning for the whole visit: opening the form only changes the label.
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("no tiene ningún micrófono")));
    // Neither a reserved recording name nor a temporary file remains after the failed start.
    EXPECT_EQ(archivosTrabajo(), QStringList());
    EXPECT_EQ(archivosTemporales(), QStringList());
}

// Recording twice from a stream of samples: each stop leaves a file of its own in the work
// folder, a sound WAV holding the samples; the second never overwrites the first; the
// temporary file goes; "&Guardar" answers the last recording.
TEST_F(GrabadoraAudio, DosGrabacionesDejanDosArchivosWAV)
{
    const QByteArray primera = tono();
    // A different length from the first, so that swapped or overwritten recordings show up in the
    // size as well as in the bytes.
    const QByteArray segunda = primera.left(3000);
    // Declared before the form, so it outlives the player that reads from it.
    QBuffer fuente;
    TfGENEMDIA grabadora;
    grabadora.show();
    // The opening text depends on the machine running the test. The recordings below do not, as
    // their samples come from the buffer.
    EXPECT_EQ(grabadora.lbStatus->text(),
              grabadora.MyPlayer->TieneEntradaDeSonido()
                  ? QStringLiteral("Pulse el botón para iniciar la grabación")
                  : QStringLiteral("Este equipo no tiene ningún micrófono ni otra entrada de "
                                   "sonido: no se puede grabar"));
    EXPECT_EQ(grabadora.MyPlayer->VisibleButtons(),
              R::Botones(R::Play | R::Pause | R::Stop | R::Record));

    QStringList archivos;
    for (const QByteArray &muestras : {primera, segunda}) {
        // QBuffer refuses setData() while it is open, and opening it again puts the reading
        // position back at the start.
        fuente.close();
        fuente.setData(muestras);
        ASSERT_TRUE(fuente.open(QIODevice::ReadOnly));
        grabadora.MyPlayer->SetEntradaGrabacion(&fuente, 8000, 1, 1);
        pulsar(grabadora, R::Record);
        EXPECT_EQ(grabadora.lbStatus->text(), QStringLiteral("Grabando..."));
        EXPECT_EQ(grabadora.MyPlayer->EnabledButtons(), R::Botones(R::Stop));
        EXPECT_EQ(archivosTemporales().size(), 1);
        pulsar(grabadora, R::Stop);
        EXPECT_EQ(grabadora.lbStatus->text(), QStringLiteral("La grabación está disponible"));
        EXPECT_EQ(grabadora.MyPlayer->EnabledButtons(), R::Botones(R::Play | R::Pause | R::Record));
        archivos.append(grabadora.MyPlayer->FileName());
        EXPECT_EQ(grabadora.MyPlayer->ArchivoAbierto(), archivos.last());
        EXPECT_EQ(archivosTemporales(), QStringList());
    }
    // Both recordings fall in the same second. By name "." sorts before "_", so the file without a
    // counter comes first.
    EXPECT_EQ(archivosTrabajo(), (QStringList{QStringLiteral("Audio_ANA_20261215_063005.wav"),
                                              QStringLiteral("Audio_ANA_20261215_063005_2.wav")}));
    const QList<QByteArray> esperadas{primera, segunda};
    for (int i = 0; i < 2; ++i) {
        const QByteArray wav = leer(archivos[i]);
        CabeceraWAV cabecera;
        ASSERT_EQ(LeerCabeceraWAV(wav, cabecera), QString()) << i;
        EXPECT_EQ(cabecera.Formato, 1);
        EXPECT_EQ(cabecera.Canales, 1);
        EXPECT_EQ(cabecera.MuestrasPorSegundo, 8000u);
        EXPECT_EQ(cabecera.BytesPorSegundo, 8000u);
        EXPECT_EQ(cabecera.Alineacion, 1);
        EXPECT_EQ(cabecera.BitsPorMuestra, 8);
        EXPECT_EQ(qsizetype(cabecera.TamanoDatos), esperadas[i].size());
        // Compares everything from the start of the data to the end of the file, so stray bytes
        // after the samples would fail too. Both lengths are even, so no padding byte is expected.
        EXPECT_EQ(wav.mid(cabecera.InicioDatos), esperadas[i]);
    }

    // Checked before the play attempt below, which does show a warning.
    EXPECT_TRUE(presentador->shown().empty());

    // Playing on a machine without speakers says so, and plays nothing.
    grabadora.MyPlayer->SinSalidaDeSonido();
    pulsar(grabadora, R::Play);
    EXPECT_EQ(grabadora.lbStatus->text(), QStringLiteral("Este equipo no tiene ninguna salida de "
                                                         "sonido: no se puede reproducir"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("No se puede reproducir: este equipo no tiene ningún "
                                         "altavoz ni otra salida de sonido.")});

    // Without "SaveDialogON" no dialog appears: the form closes with OK and answers the path of
    // the last recording.
    grabadora.pbGrabar->click();
    EXPECT_EQ(grabadora.result(), int(QDialog::Accepted));
    EXPECT_EQ(grabadora.Resultado, archivos.last());
}

// A stop that cannot save (the work folder is gone) reports the error through the global
// handler, not across the event loop; the recording goes on and a later stop saves it.
TEST_F(GrabadoraAudio, UnaParadaQueNoPuedeGuardarLoDiceYSigueGrabando)
{
    QBuffer fuente;
    fuente.setData(tono());
    ASSERT_TRUE(fuente.open(QIODevice::ReadOnly));
    TfGENEMDIA grabadora;
    grabadora.MyPlayer->SetEntradaGrabacion(&fuente, 8000, 1, 1);
    grabadora.show();
    pulsar(grabadora, R::Record);
    // The folder changes while recording, since the final file is only created at the stop.
    Servicios().DirectorioTrabajo = trabajo.filePath(QStringLiteral("no/existe/"));
    pulsar(grabadora, R::Stop);
    const QStringList errores = presentador->texts(plat::Presenter::Kind::Error);
    // Fatal, because the next check reads the first element.
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].startsWith(QStringLiteral("No se puede crear el archivo de la "
                                                     "grabación en")))
        << errores[0].toStdString();
    EXPECT_TRUE(grabadora.MyPlayer->Grabando());
    EXPECT_EQ(grabadora.lbStatus->text(), QStringLiteral("Grabando..."));

    Servicios().DirectorioTrabajo = trabajo.path() + u'/';
    // Stop is pressed again without a new record, so what is saved is the same recording. Its name
    // has no counter: the failed stop took none.
    pulsar(grabadora, R::Stop);
    EXPECT_FALSE(grabadora.MyPlayer->Grabando());
    EXPECT_EQ(archivosTrabajo(), QStringList{QStringLiteral("Audio_ANA_20261215_063005.wav")});
    EXPECT_EQ(archivosTemporales(), QStringList());
}

// "&Guardar" with the save dialog: the chosen name (commas and all) holds the recording; a
// folder that cannot take it answers "Error: " and warns; a cancel answers nothing. Before any
// recording, without the dialog, the answer is the player's (empty) file.
TEST_F(GrabadoraAudio, GuardarConElDialogo)
{
    const QString bueno = trabajo.filePath(QStringLiteral("nota, revisión.wav"));
    const QString malo = trabajo.filePath(QStringLiteral("no/hay/nota.wav"));
    const struct
    {
        const char *caso;
        QString elegido; // empty: the dialog is cancelled
        bool conError;
    } casos[] = {{"guardado", bueno, false},
                 {"carpeta que no existe", malo, true},
                 {"cancelado", QString(), false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Messages of the previous case would otherwise add to the counts below.
        presentador->clear();
        QBuffer fuente;
        fuente.setData(tono());
        ASSERT_TRUE(fuente.open(QIODevice::ReadOnly));
        TfGENEMDIA grabadora;
        grabadora.Opciones = QStringLiteral("SaveDialogON");
        grabadora.MyPlayer->SetEntradaGrabacion(&fuente, 8000, 1, 1);
        grabadora.show();
        pulsar(grabadora, R::Record);
        pulsar(grabadora, R::Stop);
        // Read from the player rather than written out, because recordings of earlier cases stay
        // in the folder and change the counter.
        const QString grabado = grabadora.MyPlayer->FileName();
        QString propuesto;
        // Set only now, so that it answers the file dialog; the recorder itself is shown with
        // show() and needs no answer.
        presentador->answerModal([&](QDialog &Dialogo) {
            auto &archivos = dynamic_cast<QFileDialog &>(Dialogo);
            // Read before selectFile() replaces it. value(0) gives an empty text if nothing is
            // selected.
            propuesto = archivos.selectedFiles().value(0);
            if (caso.elegido.isEmpty())
                return int(QDialog::Rejected);
            archivos.selectFile(caso.elegido);
            return int(QDialog::Accepted);
        });
        grabadora.pbGrabar->click();
        EXPECT_EQ(propuesto, grabado);
        // The form closes with OK even when the dialog is cancelled or saving fails, so the opener
        // has to look at Resultado to know the outcome.
        EXPECT_EQ(grabadora.result(), int(QDialog::Accepted));
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        const QStringList informacion = presentador->texts(plat::Presenter::Kind::Information);
        if (caso.elegido.isEmpty()) {
            EXPECT_EQ(grabadora.Resultado, QString());
            EXPECT_TRUE(avisos.isEmpty() && informacion.isEmpty());
        } else if (caso.conError) {
            EXPECT_TRUE(grabadora.Resultado.startsWith(QStringLiteral("Error: ")))
                << grabadora.Resultado.toStdString();
            ASSERT_EQ(avisos.size(), 1);
            // "Error: " is 7 characters long; the warning puts its own sentence in front of the
            // bare reason that follows them.
            EXPECT_EQ(avisos[0],
                      QStringLiteral("Se ha producido un error al guardar el archivo. ") +
                          grabadora.Resultado.mid(7));
        } else {
            EXPECT_EQ(grabadora.Resultado, caso.elegido);
            EXPECT_EQ(informacion,
                      QStringList{QStringLiteral("El archivo ha sido guardado correctamente")});
            // The recording must still be in the work folder: saving leaves a copy under the
            // chosen name and does not move the file.
            EXPECT_EQ(leer(caso.elegido), leer(grabado));
        }
    }

    TfGENEMDIA nueva;
    nueva.show();
    nueva.pbGrabar->click();
    EXPECT_EQ(nueva.result(), int(QDialog::Accepted));
    EXPECT_EQ(nueva.Resultado, QString());
}

// The player mode opens the whole file name, comma included; a file that is not a WAV is told
// and nothing can be played.
TEST_F(GrabadoraAudio, ElReproductorAbreElArchivoConComas)
{
    const QString nota = trabajo.filePath(QStringLiteral("nota, martes.wav"));
    {
        // The inner block closes the file, and so writes it out in full, before the player opens
        // it.
        QFile archivo(nota);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(ArchivoWAV(8000, 1, 1, false, tono()));
    }
    const QString falso = trabajo.filePath(QStringLiteral("falso, no.wav"));
    {
        QFile archivo(falso);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("esto no es un sonido");
    }
    const struct
    {
        QString archivo;
        bool abierto;
    } casos[] = {{nota, true}, {falso, false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.archivo.toStdString());
        presentador->clear();
        TfGENEMDIA reproductor;
        reproductor.Opciones = QStringLiteral("PlayOnly,FileName:") + caso.archivo;
        reproductor.show();
        EXPECT_EQ(reproductor.windowTitle(), QStringLiteral("Reproductor de Audio"));
        EXPECT_FALSE(reproductor.pbGrabar->isEnabled());
        EXPECT_EQ(reproductor.MyPlayer->VisibleButtons(), R::Botones(R::Play | R::Pause));
        // The name is kept even when the file is refused; whether it can be played shows in
        // Abierto() and the enabled buttons.
        EXPECT_EQ(reproductor.MyPlayer->FileName(), caso.archivo);
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        if (caso.abierto) {
            EXPECT_EQ(reproductor.lbStatus->text(), QStringLiteral("Pulse el botón de reproducir"));
            EXPECT_EQ(reproductor.MyPlayer->ArchivoAbierto(), caso.archivo);
            EXPECT_EQ(reproductor.MyPlayer->EnabledButtons(), R::Botones(R::Play | R::Pause));
            EXPECT_TRUE(avisos.isEmpty());
        } else {
            EXPECT_FALSE(reproductor.MyPlayer->Abierto());
            EXPECT_EQ(reproductor.MyPlayer->EnabledButtons(), R::Botones());
            ASSERT_EQ(avisos.size(), 1);
            EXPECT_EQ(avisos[0], QStringLiteral("No se puede reproducir el archivo de sonido "
                                                "\"%1\": no empieza como un archivo WAV (RIFF y "
                                                "WAVE).")
                                     .arg(caso.archivo));
        }
    }
}

} // namespace grabadora_audio_gui_test
