// The voice-note player: buttons, a WAVE file, recording from the input device with QtMultimedia
// and our own WAVE writer.
#include "reproductor_audio.h"

#include "common/mensajes.h"

#include "base/errors.h"

#include <QAudioOutput>
#include <QAudioSource>
#include <QDataStream>
#include <QFile>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSaveFile>
#include <QToolButton>
#include <QUrl>

namespace reproductor_audio {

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
    QAudioFormat formato;
    QByteArray muestras;
    std::unique_ptr<QAudioSource> fuente;
    QIODevice *lector = nullptr;
    QMediaPlayer *reproductor = nullptr;
    QAudioOutput *salida = nullptr;
};

QByteArray ArchivoWAV(int MuestrasPorSegundo, int Canales, int BytesPorMuestra, bool Flotante,
                      const QByteArray &Muestras)
{
    QByteArray wav;
    QDataStream flujo(&wav, QIODevice::WriteOnly);
    flujo.setByteOrder(QDataStream::LittleEndian);
    const quint16 bits = quint16(BytesPorMuestra * 8);
    const quint16 bloque = quint16(BytesPorMuestra * Canales);
    // IEEE floats are format 3; integers PCM (1).
    const quint16 codigo = Flotante ? 3 : 1;
    flujo.writeRawData("RIFF", 4);
    flujo << quint32(36 + Muestras.size());
    flujo.writeRawData("WAVE", 4);
    flujo.writeRawData("fmt ", 4);
    flujo << quint32(16) << codigo << quint16(Canales) << quint32(MuestrasPorSegundo)
          << quint32(MuestrasPorSegundo * bloque) << bloque << bits;
    flujo.writeRawData("data", 4);
    flujo << quint32(Muestras.size());
    flujo.writeRawData(Muestras.constData(), int(Muestras.size()));
    return wav;
}

TReproductorAudio::TReproductorAudio(QWidget *parent)
    : QWidget(parent)
    , m(std::make_unique<Multimedia>())
{
    m->entrada = QMediaDevices::defaultAudioInput();
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(1);
    for (Boton tipo : {Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject}) {
        auto *boton = new QToolButton(this);
        boton->setText(textoBoton(tipo));
        boton->setObjectName(QStringLiteral("Boton") + textoBoton(tipo));
        connect(boton, &QToolButton::clicked, this, [this, tipo] { pulsado(tipo); });
        fila->addWidget(boton);
        m_botones.append({tipo, boton});
    }
    actualizarBotones();
}

TReproductorAudio::~TReproductorAudio()
{
    if (m->fuente)
        m->fuente->stop();
}

bool TReproductorAudio::Grabando() const
{
    return m->fuente != nullptr;
}

bool TReproductorAudio::TieneEntradaDeSonido() const
{
    return !m->entrada.isNull();
}

void TReproductorAudio::SinEntradaDeSonido()
{
    m->entrada = QAudioDevice();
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
    default:
        break;
    }
    if (m_autoEnable) {
        const bool ocupado = Grabando() || (m->reproductor && m->reproductor->playbackState() ==
                                                                  QMediaPlayer::PlayingState);
        SetEnabledButtons(ocupado ? Botones(Stop | Pause) : Botones(Play | Record));
    }
}

void TReproductorAudio::Open()
{
    QFile archivo(m_fileName);
    if (m_fileName.isEmpty() || !archivo.open(QIODevice::ReadOnly)) {
        throw plat::Error(
            QStringLiteral("No se puede abrir el archivo de sonido \"%1\". Motivo: %2")
                .arg(m_fileName, archivo.errorString()));
    }
    m_contenido = archivo.readAll();
    m_archivoAbierto = m_fileName;
}

void TReproductorAudio::Close()
{
    if (m->fuente) {
        m->fuente->stop();
        m->fuente.reset();
        m->lector = nullptr;
    }
    if (m->reproductor)
        m->reproductor->stop();
    m_archivoAbierto.clear();
    m_contenido.clear();
    m->muestras.clear();
}

bool TReproductorAudio::StartRecording()
{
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
        m->fuente.reset();
        m->lector = nullptr;
        MensajeAviso(QStringLiteral("No se puede grabar: la entrada de sonido \"%1\" no responde.")
                         .arg(m->entrada.description()));
        return false;
    }
    connect(m->lector, &QIODevice::readyRead, this, [this] {
        if (m->lector)
            m->muestras += m->lector->readAll();
    });
    return true;
}

void TReproductorAudio::StopPlayer()
{
    if (m->fuente) {
        if (m->lector)
            m->muestras += m->lector->readAll();
        m->fuente->stop();
        m->fuente.reset();
        m->lector = nullptr;
        m_contenido = ArchivoWAV(m->formato.sampleRate(), m->formato.channelCount(),
                                 m->formato.bytesPerSample(),
                                 m->formato.sampleFormat() == QAudioFormat::Float, m->muestras);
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
    if (!m->reproductor) {
        m->reproductor = new QMediaPlayer(this);
        m->salida = new QAudioOutput(this);
        m->reproductor->setAudioOutput(m->salida);
    }
    m->reproductor->setSource(QUrl::fromLocalFile(m_archivoAbierto));
    m->reproductor->play();
}
