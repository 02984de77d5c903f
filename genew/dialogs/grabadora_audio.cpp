/*
 * Records, plays and saves WAV sound in a modal dialog built around a TReproductorAudio. The
 * caller sets Opciones before showing it, and FormShow turns them into m_opciones and prepares
 * either the playback of a given file or a new recording. Record leads through MyPlayerClick to
 * grabar, which works with a temporary file; Stop leads to terminarGrabacion, which stores the
 * sound under a fresh name in the work folder and remembers it in m_ultimaGrabacion. pbGrabarClick
 * fills Resultado, which AbrirGrabadoraAudio returns only when the dialog was accepted.
 */
#include "grabadora_audio.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/puesto_trabajo.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "forms/controls.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace grabadora_audio {

using R = TReproductorAudio;

// All that follows this mark belongs to the file name, commas included, except option words at its
// very end.
const QString kFileName = QStringLiteral("FileName:");
// The words that LeerOpciones cuts off the end of a file name. A new option word has to be added
// here too, or it would stay part of the name when written after it.
const char *const kPalabrasOpcion[] = {"PlayOnly", "SaveDialogON"};

// The work folder the recordings go to.
QString carpetaTrabajo()
{
    const QString carpeta = Servicios().DirectorioTrabajo;
    return carpeta.isEmpty() ? QDir::currentPath() : carpeta;
}

// The file chosen in the save dialog, starting from Propuesto; empty when cancelled.
QString elegirArchivoGuardar(const QString &Propuesto)
{
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilter(QStringLiteral("Archivos de Audio (*.WAV *.wav)"));
    // A name typed without an extension gets this one: "nota" becomes "nota.wav".
    dialogo.setDefaultSuffix(QStringLiteral("wav"));
    if (!Propuesto.isEmpty())
        dialogo.selectFile(Propuesto);
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    const QStringList elegidos = dialogo.selectedFiles();
    return elegidos.isEmpty() ? QString() : elegidos.first();
}

} // namespace grabadora_audio

using namespace grabadora_audio;

// Each character that is not a letter, digit, hyphen or underscore becomes an underscore, so no
// path separator gets into the file name: " taller 1/b " gives "taller_1_b". Different users may
// end up with the same code, and an empty user gives an empty one.
QString CodigoUsuarioEnArchivo(const QString &Usuario)
{
    QString codigo = Usuario.trimmed();
    for (QChar &c : codigo) {
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            c = u'_';
    }
    return codigo;
}

// Splits Opciones at the first "FileName:". The words before it are options, the rest is the name
// once the option words at its end are cut off and added to the others.
// "SaveDialogON,FileName:a,b.wav,PlayOnly" gives the name "a,b.wav" with both options on.
TfGENEMDIA::OpcionesGrabadora TfGENEMDIA::LeerOpciones(const QString &Opciones)
{
    OpcionesGrabadora resultado;
    QString palabras = Opciones;
    const qsizetype inicio = Opciones.indexOf(kFileName);
    if (inicio >= 0) {
        palabras = Opciones.left(inicio);
        QString nombre = Opciones.mid(inicio + kFileName.size()).trimmed();
        // Option words after the file name end it; any other comma belongs to the name.
        for (bool quitada = true; quitada;) {
            // Another pass follows each removal because the words may come in either order:
            // "x.wav,PlayOnly,SaveDialogON" loses SaveDialogON in the first pass and PlayOnly in
            // the second.
            quitada = false;
            for (const char *palabra : kPalabrasOpcion) {
                const QString cola = u',' + QLatin1String(palabra);
                if (nombre.endsWith(cola)) {
                    nombre.chop(cola.size());
                    palabras += cola;
                    quitada = true;
                }
            }
        }
        resultado.FileName = nombre;
    }
    // A word counts wherever it is contained, in exact case. Without "FileName:" the whole of
    // Opciones is searched.
    resultado.PlayOnly = palabras.contains(QLatin1String("PlayOnly"));
    resultado.SaveDialogON = palabras.contains(QLatin1String("SaveDialogON"));
    return resultado;
}

// Creates the file, empty, and returns its name, so the name is already taken on disk when the
// recording is stored; a caller that fails to fill it must remove it. When the name with the time
// stamp exists, "_2", "_3" and so on up to "_1000" are tried.
QString TfGENEMDIA::NuevoArchivoGrabacion(const QString &Carpeta, const QString &Usuario)
{
    const QString sello = plat::now().toQDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString base = QDir(Carpeta).filePath(QStringLiteral("Audio_") +
                                                CodigoUsuarioEnArchivo(Usuario) + u'_' + sello);
    QString motivo;
    for (int n = 1; n <= 1000; ++n) {
        const QString nombre =
            base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".wav");
        QFile archivo(nombre);
        // NewOnly makes the check and the creation one step: opening fails if the file exists, so
        // two programs sharing the folder cannot take the same name.
        if (archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            archivo.close();
            return nombre;
        }
        motivo = archivo.errorString();
        if (!archivo.exists())
            break; // not taken, yet not creatable: the folder is the trouble
    }
    // Reached when the folder refuses the file or when all the names are taken; motivo is the
    // reason of the last try.
    throw plat::Error(QStringLiteral("No se puede crear el archivo de la grabación en \"%1\". "
                                     "Motivo: %2")
                          .arg(Carpeta, motivo));
}

// Nothing here depends on Opciones, which the caller can set only after construction; the choice
// between playing and recording waits for FormShow.
TfGENEMDIA::TfGENEMDIA(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEMDIA"));
    setObjectName(QStringLiteral("fGENEMDIA"));
    setWindowTitle(QStringLiteral("Grabadora de Audio"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(8);
    setFont(fuente);
    setFixedSize(324, 200);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    MainPanel = new plat::Panel(this, this, QStringLiteral("MainPanel"));
    capa->addWidget(MainPanel);
    auto *capaPrincipal = new QVBoxLayout(MainPanel);
    capaPrincipal->setContentsMargins(0, 0, 0, 0);
    capaPrincipal->setSpacing(0);

    MyPlayer = new TReproductorAudio(MainPanel);
    MyPlayer->setObjectName(QStringLiteral("MyPlayer"));
    MyPlayer->setFixedHeight(30);
    MyPlayer->setFocusPolicy(Qt::NoFocus);
    MyPlayer->SetDeviceType(TReproductorAudio::TipoDispositivo::WaveAudio);
    MyPlayer->SetOnClick([this](TReproductorAudio &, TReproductorAudio::Boton Boton, bool &Hacer) {
        MyPlayerClick(Boton, Hacer);
    });
    auto *filaReproductor = new QHBoxLayout;
    filaReproductor->addWidget(MyPlayer, 0, Qt::AlignHCenter);
    capaPrincipal->addLayout(filaReproductor);

    lbStatus = new plat::Label(this, MainPanel, QStringLiteral("lbStatus"));
    lbStatus->setAlignment(Qt::AlignCenter);
    lbStatus->setWordWrap(true);
    QFont negrita = lbStatus->font();
    negrita.setBold(true);
    lbStatus->setFont(negrita);
    lbStatus->setStyleSheet(QStringLiteral("color: navy"));
    capaPrincipal->addWidget(lbStatus, 1);

    Panel1 = new plat::Panel(this, MainPanel, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(46);
    capaPrincipal->addWidget(Panel1);
    auto *botones = new QHBoxLayout(Panel1);
    QFont fuenteBoton(QStringLiteral("MS Sans Serif"));
    fuenteBoton.setPointSize(9);
    fuenteBoton.setBold(true);
    pbGrabar = new plat::SpeedButton(this, Panel1, QStringLiteral("pbGrabar"));
    pbGrabar->setText(QStringLiteral("&Guardar"));
    pbGrabar->setFont(fuenteBoton);
    pbGrabar->setMinimumWidth(90);
    pbSalir = new plat::SpeedButton(this, Panel1, QStringLiteral("pbSalir"));
    pbSalir->setText(QStringLiteral("&Salir"));
    pbSalir->setFont(fuenteBoton);
    pbSalir->setMinimumWidth(90);
    botones->addStretch(1);
    botones->addWidget(pbGrabar);
    botones->addWidget(pbSalir);
    botones->addStretch(1);
    pbGrabar->SetOnClick([this](QWidget &) { pbGrabarClick(); });
    // Closes with a result code of its own and leaves Resultado alone.
    pbSalir->SetOnClick([this](QWidget &) { done(kResultadoCerrar); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    // Key goes on by reference, so a change made by the standard handling gets back to the key
    // preview.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    LoadedAll();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
}

TfGENEMDIA::~TfGENEMDIA()
{
    // A recording left running is dropped with its temporary file.
    if (MyPlayer->Grabando()) {
        // The player is closed before its file is removed, since some systems refuse to delete an
        // open file. It is still alive here: the base classes destroy the child widgets after this
        // body.
        MyPlayer->Close();
        const QString temporal = DatosPuestoTrabajo::ArchivoGrabacionTemporal();
        if (!temporal.isEmpty())
            QFile::remove(temporal);
    }
}

// FormShow runs from the show event, so Opciones must be set before this call.
int TfGENEMDIA::MostrarModal()
{
    return plat::presenter().execModal(*this);
}

// Settles the mode. With PlayOnly the file is checked before the player opens it, and a file that
// fails leaves the window open with a warning and no player button enabled; otherwise the window
// waits for a recording.
void TfGENEMDIA::FormShow()
{
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarAspecto(*this);
        servicios->SetInternacionalizacion(*this, QString());
    }
    m_opciones = LeerOpciones(Opciones);
    if (m_opciones.PlayOnly) {
        setWindowTitle(QStringLiteral("Reproductor de Audio"));
        lbStatus->setText(QStringLiteral("Pulse el botón de reproducir"));
        pbGrabar->setEnabled(false);
        MyPlayer->SetFileName(m_opciones.FileName);
        QFile archivo(m_opciones.FileName);
        CabeceraWAV cabecera;
        QString motivo;
        // The checks run from the missing name to the unreadable file to the bad WAV header, so
        // motivo tells the first thing that fails. It stays empty only when the file can be
        // played.
        if (m_opciones.FileName.isEmpty())
            motivo = QStringLiteral("no se ha indicado ningún archivo");
        else if (!archivo.open(QIODevice::ReadOnly))
            motivo = archivo.errorString();
        else
            motivo = LeerCabeceraWAV(archivo.readAll(), cabecera);
        if (motivo.isEmpty()) {
            MyPlayer->Open();
        } else {
            lbStatus->setText(QStringLiteral("No se puede reproducir el archivo"));
            MensajeAviso(QStringLiteral("No se puede reproducir el archivo de sonido \"%1\": %2.")
                             .arg(m_opciones.FileName, motivo));
        }
    } else {
        setWindowTitle(QStringLiteral("Grabadora de Audio"));
        lbStatus->setText(MyPlayer->TieneEntradaDeSonido()
                              ? QStringLiteral("Pulse el botón para iniciar la grabación")
                              : QStringLiteral("Este equipo no tiene ningún micrófono ni otra "
                                               "entrada de sonido: no se puede grabar"));
    }
    // The options as read: a word inside the file name is no option.
    DatosPuestoTrabajo::SetAudioRecorder(*MyPlayer, m_opciones.PlayOnly ? QStringLiteral("PlayOnly")
                                                                        : QString());
    // Comes after SetAudioRecorder so that this choice of buttons is the one that stands for
    // playback: Play and Pause for an open file, none for a refused one.
    if (m_opciones.PlayOnly) {
        using R = TReproductorAudio;
        MyPlayer->SetEnabledButtons(MyPlayer->Abierto() ? R::Botones(R::Play | R::Pause)
                                                        : R::Botones());
    }
    // Leaves 40 pixels beside the player: 284 in a panel 324 wide.
    MyPlayer->setFixedWidth(qMax(0, MainPanel->width() - 40));
    pbSalir->setFocus();
}

void TfGENEMDIA::FormActivate()
{
    update();
}

// Leaves the key to the frame's standard handling; with no frame installed it goes on unchanged.
// FormKeyPress does the same for characters.
void TfGENEMDIA::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENEMDIA::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

void TfGENEMDIA::MyPlayerClick(TReproductorAudio::Boton Boton, bool &Hacer)
{
    switch (Boton) {
    case R::Record:
        // The player must not act on the button itself, as grabar prepares the temporary file and
        // starts the recording.
        Hacer = false;
        grabar();
        break;
    case R::Stop:
        // Only a running recording is turned into a file. Stop during playback is left to the
        // player, as Hacer is not changed.
        if (MyPlayer->Grabando())
            terminarGrabacion();
        break;
    case R::Pause:
        lbStatus->setText(QStringLiteral("En pausa"));
        break;
    case R::Play:
        // Without an output device the player tells why it does not play.
        lbStatus->setText(MyPlayer->TieneSalidaDeSonido()
                              ? QStringLiteral("Reproduciendo...")
                              : QStringLiteral("Este equipo no tiene ninguna salida de sonido: "
                                               "no se puede reproducir"));
        break;
    default:
        break;
    }
}

// Starts a recording into the temporary file. When the start fails, that file is dropped and the
// previous recording, if there is one, is loaded again.
void TfGENEMDIA::grabar()
{
    DatosPuestoTrabajo::StartAudioRecorder(*MyPlayer);
    if (!MyPlayer->StartRecording()) {
        // The player has told why; the state stays as it was.
        const QString temporal = DatosPuestoTrabajo::ArchivoGrabacionTemporal();
        // The temporary name is read before closing, and the file is removed only once the player
        // has let go of it.
        MyPlayer->Close();
        if (!temporal.isEmpty())
            QFile::remove(temporal);
        volverAlUltimo();
        lbStatus->setText(QStringLiteral("No se ha podido iniciar la grabación"));
        return;
    }
    lbStatus->setText(QStringLiteral("Grabando..."));
}

// Reserves the final name first and then has the recording stored there. If no name can be
// created, the exception leaves before the recording is touched. m_ultimaGrabacion changes only on
// success, so after a failure it still names the previous recording.
void TfGENEMDIA::terminarGrabacion()
{
    const QString archivo = NuevoArchivoGrabacion(carpetaTrabajo(), Servicios().UsuarioActual);
    try {
        DatosPuestoTrabajo::EndAudioRecorder(*MyPlayer, archivo);
    } catch (...) {
        // Removes the file that NuevoArchivoGrabacion created to hold the name, so a failed store
        // leaves no stray WAV in the work folder.
        QFile::remove(archivo);
        throw;
    }
    m_ultimaGrabacion = archivo;
    lbStatus->setText(QStringLiteral("La grabación está disponible"));
}

// Loads the last stored recording again, provided its file still exists; otherwise the player is
// left without a file and only Record can be pressed.
void TfGENEMDIA::volverAlUltimo()
{
    if (!m_ultimaGrabacion.isEmpty() && QFile::exists(m_ultimaGrabacion)) {
        MyPlayer->SetFileName(m_ultimaGrabacion);
        MyPlayer->Open();
        MyPlayer->SetEnabledButtons(R::Botones(R::Play | R::Pause | R::Record));
    } else {
        MyPlayer->SetFileName(QString());
        MyPlayer->SetEnabledButtons(R::Botones(R::Record));
    }
}

// Ends by accepting the dialog even when saving failed or the save dialog was cancelled, so the
// caller has to look at the text: the chosen file, "Error: " with the reason, or nothing. Without
// SaveDialogON it is the player's current file. An exception from terminarGrabacion leaves the
// dialog open.
void TfGENEMDIA::pbGrabarClick()
{
    // Cleared first, so that a cancelled save dialog or an exception does not leave the answer of
    // an earlier press.
    Resultado.clear();
    // A recording still running is ended first, so that the answer names a finished file.
    if (MyPlayer->Grabando())
        terminarGrabacion();
    if (m_opciones.SaveDialogON) {
        const QString elegido = elegirArchivoGuardar(MyPlayer->FileName());
        if (!elegido.isEmpty()) {
            // Save takes no path, so the chosen name has to be set before it.
            MyPlayer->SetFileName(elegido);
            try {
                // Thrown here so that a missing recording takes the same way as a failed Save,
                // with the warning and the "Error: " answer.
                if (!MyPlayer->Abierto())
                    throw plat::Error(QStringLiteral("No hay ninguna grabación que guardar."));
                MyPlayer->Save();
                Resultado = elegido;
                MensajeInformacion(QStringLiteral("El archivo ha sido guardado correctamente"));
            } catch (const std::exception &error) {
                const QString motivo = plat::unhandledText(error);
                Resultado = QStringLiteral("Error: ") + motivo;
                MensajeAviso(QStringLiteral("Se ha producido un error al guardar el archivo. ") +
                             motivo);
            }
        }
    } else {
        Resultado = MyPlayer->FileName();
    }
    accept();
}

void TfGENEMDIA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt does not support exceptions leaving an event handler, hence the guard.
    plat::guarded([this] { FormShow(); });
}

bool TfGENEMDIA::event(QEvent *event)
{
    // The base class handles the event first and its answer is returned unchanged; FormActivate is
    // only an addition.
    const bool resultado = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        plat::guarded([this] { FormActivate(); });
    return resultado;
}

// Any way of closing other than accepting gives the empty text. The dialog lives on the stack, so
// its destructor drops a recording still running on return, while recordings already stored in the
// work folder stay there.
QString AbrirGrabadoraAudio(const QString &Parametros)
{
    TfGENEMDIA grabadora;
    grabadora.Opciones = GetValorOpcion(QStringLiteral("Opciones"), Parametros);
    if (grabadora.MostrarModal() != QDialog::Accepted)
        return QString();
    return grabadora.Resultado;
}

// Until this has run, the document tools' hook does not lead to this dialog.
void InstalarGrabadoraAudio()
{
    HerramientasDocumentos().AbrirGrabadoraAudio = [](const QString &Parametros) {
        return AbrirGrabadoraAudio(Parametros);
    };
}
