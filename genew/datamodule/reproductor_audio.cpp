// The voice-note player: buttons, a WAVE file, recording from the input device with QtMultimedia
// and our own WAVE writer.
#include "reproductor_audio.h"

#include "common/mensajes.h"

#include "base/errors.h"
#include "base/exception_guard.h"

#include <QAudioOutput>
#include <QAudioSource>
#include <QDataStream>
#include <QFile>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSaveFile>
#include <QToolButton>
#include <QUrl>
#include <QtEndian>

namespace reproductor_audio {

// Builds a row of voice-note buttons and carries out their actions on one open sound file. Open
// loads the file into memory; a recording gathers raw samples apart from it, and StopPlayer wraps
// them in a WAVE header, makes them the new content and writes them over the open file. Save
// writes that content under the current file name, while PlayFile plays from disk and not from
// memory. Recording and playing therefore need a successful Open first. The WAVE writer and the
// header reader keep no state and work on byte arrays alone.
QString textoBoton(TReproductorAudio::Boton Tipo)
{
    switch (Tipo) {
    case TReproductorAudio::Play:
        return QStringLiteral("Reproducir");
    case TReproductorAudio::Pause:
        return QStringLiteral("Pausa");
    case TReproductorAudio::Stop:
        return QStringLiteral("Parar");
    case TReproductorAudio::Next:
        return QStringLiteral("Siguiente");
    case TReproductorAudio::Prev:
        return QStringLiteral("Anterior");
    case TReproductorAudio::Step:
        return QStringLiteral("Avanzar");
    case TReproductorAudio::Back:
        return QStringLiteral("Retroceder");
    case TReproductorAudio::Record:
        return QStringLiteral("Grabar");
    case TReproductorAudio::Eject:
        return QStringLiteral("Expulsar");
    }
    return QString();
}

// The format recordings are made in: what the seed file announces (22050 samples a second,
// mono, 8 bits) when the device takes it, else the device's own.
QAudioFormat formatoGrabacion(const QAudioDevice &Dispositivo)
{
    // One byte per sample, one channel: 22050 bytes for each second recorded. A null device can't
    // be asked, so it gets this format unchanged.
    QAudioFormat formato;
    formato.setSampleRate(22050);
    formato.setChannelCount(1);
    formato.setSampleFormat(QAudioFormat::UInt8);
    if (!Dispositivo.isNull() && !Dispositivo.isFormatSupported(formato))
        formato = Dispositivo.preferredFormat();
    return formato;
}

} // namespace reproductor_audio

using namespace reproductor_audio;

struct TReproductorAudio::Multimedia
{
    QAudioDevice entrada;
    QAudioDevice salidaSonido;
    QAudioFormat formato;
    QByteArray muestras;
    std::unique_ptr<QAudioSource> fuente;
    // Borrowed, never deleted here: it points either to the device that fuente hands out, which
    // goes away with fuente, or to the caller's alternative stream.
    QIODevice *lector = nullptr;
    bool grabando = false;
    // A stream recorded from in place of the input device, and its format.
    QPointer<QIODevice> entradaAlternativa;
    QAudioFormat formatoAlternativo;

    // Ends the reading of samples for Dueno, keeping what was read.
    void terminarLectura(QObject *Dueno)
    {
        // The last samples are read before the source is stopped and destroyed, because lector may
        // belong to it. The disconnect matters for an alternative stream, which outlives the
        // recording: without it a second recording would add a second connection to the same
        // stream.
        if (lector) {
            muestras += lector->readAll();
            QObject::disconnect(lector, nullptr, Dueno, nullptr);
        }
        if (fuente) {
            fuente->stop();
            fuente.reset();
        }
        // With no recording under way the whole call changes nothing, so Close can make it without
        // asking first.
        lector = nullptr;
        grabando = false;
    }
    // Both stay null until the first PlayFile, hence the null checks wherever the player is used;
    // the widget owns them as their parent.
    QMediaPlayer *reproductor = nullptr;
    QAudioOutput *salida = nullptr;
};

// Writes a 44-byte header (12 for RIFF, 24 for the format chunk, 8 for the data chunk's start)
// followed by the samples as they come; their byte order is not converted.
QByteArray ArchivoWAV(int MuestrasPorSegundo, int Canales, int BytesPorMuestra, bool Flotante,
                      const QByteArray &Muestras)
{
    QByteArray wav;
    QDataStream flujo(&wav, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, and RIFF numbers are little-endian.
    flujo.setByteOrder(QDataStream::LittleEndian);
    const quint16 bits = quint16(BytesPorMuestra * 8);
    const quint16 bloque = quint16(BytesPorMuestra * Canales);
    // IEEE floats are format 3; integers PCM (1).
    const quint16 codigo = Flotante ? 3 : 1;
    // writeRawData leaves out the length prefix that streaming a byte array with << would add.
    flujo.writeRawData("RIFF", 4);
    // The size counts what follows its own field, so the first 8 of the 44 header bytes are left
    // out: 22050 bytes of samples give 22086 here and a file of 22094.
    flujo << quint32(36 + Muestras.size());
    flujo.writeRawData("WAVE", 4);
    flujo.writeRawData("fmt ", 4);
    // 16 is the length of the fields that follow: 2 + 2 + 4 + 4 + 2 + 2. For 16-bit stereo at
    // 44100, bloque is 4 and the bytes per second are 176400.
    flujo << quint32(16) << codigo << quint16(Canales) << quint32(MuestrasPorSegundo)
          << quint32(MuestrasPorSegundo * bloque) << bloque << bits;
    flujo.writeRawData("data", 4);
    flujo << quint32(Muestras.size());
    flujo.writeRawData(Muestras.constData(), int(Muestras.size()));
    return wav;
}

QString LeerCabeceraWAV(const QByteArray &Archivo, CabeceraWAV &Cabecera)
{
    // Clears what an earlier call left. When a reason is returned, the fields read up to that
    // point stay filled, so the caller must look at the answer before using them.
    Cabecera = CabeceraWAV();
    // Neither reader checks bounds: each use below comes after a test that the bytes are there.
    const auto entero32 = [&](qint64 En) {
        return qFromLittleEndian<quint32>(Archivo.constData() + En);
    };
    const auto entero16 = [&](qint64 En) {
        return qFromLittleEndian<quint16>(Archivo.constData() + En);
    };
    const qint64 tamano = Archivo.size();
    if (tamano < 12 || !Archivo.startsWith("RIFF") || Archivo.mid(8, 4) != "WAVE")
        return QStringLiteral("no empieza como un archivo WAV (RIFF y WAVE)");
    // The declared size starts counting at byte 8. A smaller one is accepted, so extra bytes after
    // the RIFF content don't make the file fail.
    if (qint64(entero32(4)) > tamano - 8)
        return QStringLiteral("el tamaño que declara pasa del final del archivo");
    bool formato = false;
    for (qint64 trozo = 12; trozo + 8 <= tamano;) {
        const QByteArray nombre = Archivo.mid(trozo, 4);
        // Held in 64 bits, so that even the largest 32-bit length stays positive and the sums with
        // offsets don't wrap.
        const qint64 largo = entero32(trozo + 4);
        const qint64 datos = trozo + 8;
        if (largo > tamano - datos)
            return QStringLiteral("el bloque \"%1\" pasa del final del archivo")
                .arg(QString::fromLatin1(nombre));
        if (nombre == "fmt ") {
            // The reads below reach byte 15 of the chunk; a longer chunk is fine and its extra
            // bytes are skipped.
            if (largo < 16)
                return QStringLiteral("el bloque \"fmt \" es demasiado corto");
            Cabecera.Formato = entero16(datos);
            Cabecera.Canales = entero16(datos + 2);
            Cabecera.MuestrasPorSegundo = entero32(datos + 4);
            Cabecera.BytesPorSegundo = entero32(datos + 8);
            Cabecera.Alineacion = entero16(datos + 12);
            Cabecera.BitsPorMuestra = entero16(datos + 14);
            if (Cabecera.Canales == 0 || Cabecera.MuestrasPorSegundo == 0)
                return QStringLiteral("no dice cuántos canales o muestras por segundo tiene");
            // Only for these two codes do the bits and channels determine the alignment; other
            // formats pass with the values they declare.
            if (Cabecera.Formato == 1 || Cabecera.Formato == 3) {
                // Bits are rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2, so stereo
                // needs an alignment of 4.
                const quint32 alineacion =
                    quint32(Cabecera.Canales) * ((Cabecera.BitsPorMuestra + 7u) / 8u);
                // Zero bits are refused on their own, since they would agree with an alignment and
                // a byte rate of zero.
                if (Cabecera.BitsPorMuestra == 0 || Cabecera.Alineacion != alineacion ||
                    Cabecera.BytesPorSegundo != alineacion * Cabecera.MuestrasPorSegundo) {
                    return QStringLiteral("su formato no cuadra: los bytes por muestra o por "
                                          "segundo no corresponden a los canales y bits");
                }
            }
            formato = true;
        } else if (nombre == "data") {
            if (!formato)
                return QStringLiteral("los datos llegan antes que el formato");
            // The walk ends at the first data chunk; whatever follows it is not looked at.
            Cabecera.InicioDatos = datos;
            Cabecera.TamanoDatos = quint32(largo);
            return QString();
        }
        // Chunks are padded to an even length.
        trozo = datos + largo + (largo % 2);
    }
    return formato ? QStringLiteral("no tiene bloque de datos")
                   : QStringLiteral("no tiene bloque de formato");
}

TReproductorAudio::TReproductorAudio(QWidget *parent)
    : QWidget(parent)
    , m(std::make_unique<Multimedia>())
{
    // The default devices are taken once, here; a later change of the system's defaults doesn't
    // reach this player.
    m->entrada = QMediaDevices::defaultAudioInput();
    m->salidaSonido = QMediaDevices::defaultAudioOutput();
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(1);
    for (Boton tipo : {Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject}) {
        auto *boton = new QToolButton(this);
        boton->setText(textoBoton(tipo));
        // The object name comes from the visible text, as in "BotonReproducir", so changing a
        // label also changes the name that findChild or a style sheet would use.
        boton->setObjectName(QStringLiteral("Boton") + textoBoton(tipo));
        // What a button's action throws goes to the global handler, not across the event loop.
        connect(boton, &QToolButton::clicked, this,
                [this, tipo] { plat::guarded([&] { pulsado(tipo); }); });
        fila->addWidget(boton);
        m_botones.append({tipo, boton});
    }
    // Must follow the loop, as it applies the two sets to the buttons already in m_botones.
    actualizarBotones();
}

// Stops the device without writing anything: a recording still under way is lost unless StopPlayer
// or Save ran before.
TReproductorAudio::~TReproductorAudio()
{
    if (m->fuente)
        m->fuente->stop();
}

bool TReproductorAudio::Grabando() const
{
    return m->grabando;
}

bool TReproductorAudio::TieneEntradaDeSonido() const
{
    // The QPointer turns null when the alternative stream is destroyed, and the answer then
    // depends on the device again.
    return m->entradaAlternativa || !m->entrada.isNull();
}

void TReproductorAudio::SetEntradaGrabacion(QIODevice *Entrada, int MuestrasPorSegundo, int Canales,
                                            int BytesPorMuestra)
{
    m->entradaAlternativa = Entrada;
    m->formatoAlternativo = QAudioFormat();
    m->formatoAlternativo.setSampleRate(MuestrasPorSegundo);
    m->formatoAlternativo.setChannelCount(Canales);
    // Any size other than 1 or 4 is taken as 16-bit. A recording under way keeps its own format,
    // copied when it started.
    m->formatoAlternativo.setSampleFormat(BytesPorMuestra == 1   ? QAudioFormat::UInt8
                                          : BytesPorMuestra == 4 ? QAudioFormat::Int32
                                                                 : QAudioFormat::Int16);
}

void TReproductorAudio::SinEntradaDeSonido()
{
    m->entrada = QAudioDevice();
}

bool TReproductorAudio::TieneSalidaDeSonido() const
{
    return !m->salidaSonido.isNull();
}

void TReproductorAudio::SinSalidaDeSonido()
{
    m->salidaSonido = QAudioDevice();
}

void TReproductorAudio::SetVisibleButtons(Botones Valor)
{
    m_visibles = Valor;
    actualizarBotones();
}

void TReproductorAudio::SetEnabledButtons(Botones Valor)
{
    m_habilitados = Valor;
    actualizarBotones();
}

QToolButton *TReproductorAudio::BotonDe(Boton Tipo) const
{
    for (const auto &[tipo, boton] : m_botones) {
        if (tipo == Tipo)
            return boton;
    }
    return nullptr;
}

void TReproductorAudio::actualizarBotones()
{
    for (const auto &[tipo, boton] : std::as_const(m_botones)) {
        boton->setVisible(m_visibles.testFlag(tipo));
        boton->setEnabled(m_habilitados.testFlag(tipo));
    }
}

void TReproductorAudio::pulsado(Boton Tipo)
{
    bool hacer = true;
    if (m_onClick)
        m_onClick(*this, Tipo, hacer);
    // Leaving here also skips the automatic enabling below, so a handler that cancels the action
    // keeps the buttons as they are.
    if (!hacer)
        return;
    switch (Tipo) {
    case Play:
        PlayFile();
        break;
    case Pause:
        if (m->reproductor)
            m->reproductor->pause();
        break;
    case Stop:
        StopPlayer();
        break;
    case Record:
        StartRecording();
        break;
    // Next, Prev, Step, Back and Eject do nothing of their own; their effect is up to the click
    // handler.
    default:
        break;
    }
    if (m_autoEnable) {
        // Read from the real state after the action, so a recording that failed to start leaves
        // Play and Record enabled. The new set replaces whatever SetEnabledButtons had been given.
        const bool ocupado = Grabando() || (m->reproductor && m->reproductor->playbackState() ==
                                                                  QMediaPlayer::PlayingState);
        SetEnabledButtons(ocupado ? Botones(Stop | Pause) : Botones(Play | Record));
    }
}

void TReproductorAudio::Open()
{
    QFile archivo(m_fileName);
    // Thrown before any member changes, so a failed Open leaves the file opened earlier, and its
    // content, in place.
    if (m_fileName.isEmpty() || !archivo.open(QIODevice::ReadOnly)) {
        throw plat::Error(
            QStringLiteral("No se puede abrir el archivo de sonido \"%1\". Motivo: %2")
                .arg(m_fileName, archivo.errorString()));
    }
    m_contenido = archivo.readAll();
    // Kept apart from m_fileName: after SetFileName, Save writes to the new name while recording
    // and playing still use the opened file.
    m_archivoAbierto = m_fileName;
}

void TReproductorAudio::Close()
{
    // Samples of a recording under way are collected only to be cleared below; StopPlayer must
    // come first to keep them.
    m->terminarLectura(this);
    if (m->reproductor)
        m->reproductor->stop();
    m_archivoAbierto.clear();
    m_contenido.clear();
    m->muestras.clear();
}

bool TReproductorAudio::StartRecording()
{
    // An alternative stream goes first, so recording from it works on a machine without an input
    // device.
    if (m->entradaAlternativa) {
        if (!Abierto()) {
            MensajeAviso(
                QStringLiteral("No se puede grabar: no hay ningún archivo de sonido abierto."));
            return false;
        }
        m->formato = m->formatoAlternativo;
        m->muestras.clear();
        m->lector = m->entradaAlternativa;
        m->grabando = true;
        connect(m->lector, &QIODevice::readyRead, this, [this] {
            if (m->lector)
                m->muestras += m->lector->readAll();
        });
        return true;
    }
    if (m->entrada.isNull()) {
        MensajeAviso(QStringLiteral("No se puede grabar: este equipo no tiene ningún micrófono "
                                    "ni otra entrada de sonido."));
        return false;
    }
    if (!Abierto()) {
        MensajeAviso(
            QStringLiteral("No se puede grabar: no hay ningún archivo de sonido abierto."));
        return false;
    }
    m->formato = formatoGrabacion(m->entrada);
    m->muestras.clear();
    m->fuente = std::make_unique<QAudioSource>(m->entrada, m->formato);
    m->lector = m->fuente->start();
    if (!m->lector || m->fuente->error() != QAudio::NoError) {
        // Undoes the half-made start, so that no source or reader is left behind while grabando is
        // still false.
        m->fuente.reset();
        m->lector = nullptr;
        MensajeAviso(QStringLiteral("No se puede grabar: la entrada de sonido \"%1\" no responde.")
                         .arg(m->entrada.description()));
        return false;
    }
    m->grabando = true;
    connect(m->lector, &QIODevice::readyRead, this, [this] {
        if (m->lector)
            m->muestras += m->lector->readAll();
    });
    return true;
}

void TReproductorAudio::StopPlayer()
{
    if (m->grabando) {
        // Must come before the file is built, because it adds the samples still waiting in the
        // device.
        m->terminarLectura(this);
        // The recording replaces the old content instead of being appended. It is set before the
        // write, so after a failed write Save can still store it under another name.
        m_contenido = ArchivoWAV(m->formato.sampleRate(), m->formato.channelCount(),
                                 m->formato.bytesPerSample(),
                                 m->formato.sampleFormat() == QAudioFormat::Float, m->muestras);
        // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
        // as it was.
        QSaveFile archivo(m_archivoAbierto);
        if (!archivo.open(QIODevice::WriteOnly) ||
            archivo.write(m_contenido) != m_contenido.size() || !archivo.commit()) {
            throw plat::Error(QStringLiteral("No se puede grabar el archivo de sonido \"%1\". "
                                             "Motivo: %2")
                                  .arg(m_archivoAbierto, archivo.errorString()));
        }
    }
    if (m->reproductor)
        m->reproductor->stop();
}

void TReproductorAudio::Save()
{
    // Without this m_contenido would still be the content from before the recording. It also
    // writes the open file, and if that throws, FileName is not written.
    if (Grabando())
        StopPlayer();
    QSaveFile archivo(m_fileName);
    if (m_fileName.isEmpty() || !archivo.open(QIODevice::WriteOnly) ||
        archivo.write(m_contenido) != m_contenido.size() || !archivo.commit()) {
        throw plat::Error(QStringLiteral("No se puede guardar el sonido en \"%1\". Motivo: %2")
                              .arg(m_fileName, archivo.errorString()));
    }
}

void TReproductorAudio::PlayFile()
{
    if (!Abierto())
        return;
    // Without an output device the media framework has nothing to play to (and some of its
    // back ends fail hard): the user is told instead.
    if (m->salidaSonido.isNull()) {
        MensajeAviso(QStringLiteral("No se puede reproducir: este equipo no tiene ningún "
                                    "altavoz ni otra salida de sonido."));
        return;
    }
    // Made once and reused, so the output device is the one known at the first playing.
    if (!m->reproductor) {
        m->reproductor = new QMediaPlayer(this);
        m->salida = new QAudioOutput(m->salidaSonido, this);
        m->reproductor->setAudioOutput(m->salida);
    }
    m->reproductor->setSource(QUrl::fromLocalFile(m_archivoAbierto));
    m->reproductor->play();
}
