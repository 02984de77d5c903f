// The recording of dictation: the default audio input (or a test's stream) read in memory and
// written as a WAVE file when it stops. Everything here runs on the main thread.
#include "dictado_ia.h"

#include "common/valores_servicios.h"
#include "datamodule/reproductor_audio.h"
#include "dialogs/grabadora_audio.h"

#include "base/clock.h"
#include "base/errors.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QSaveFile>

#include <memory>

namespace dictado_ia_grabacion {

constexpr int kMuestrasPorSegundo = 44100;
constexpr int kCanales = 1;
constexpr int kBytesPorMuestra = 2;

// What is being recorded: one recording for the whole program.
struct Grabacion
{
    bool Grabando = false;
    QString Archivo;
    QByteArray Muestras;
    std::unique_ptr<QAudioSource> Fuente;
    // What the samples are read from: the source's device or the test's stream.
    QPointer<QIODevice> Lector;
    QMetaObject::Connection Lectura;
    QAudioDevice EnUso;

    // A test's stream in place of the device; the device in place of the default one.
    QPointer<QIODevice> FlujoPrueba;
    std::optional<QAudioDevice> Dispositivo;

    // Reads what is left and lets the input go; keeps the samples.
    void cerrar()
    {
        if (Lector)
            Muestras += Lector->readAll();
        QObject::disconnect(Lectura);
        if (Fuente)
            Fuente->stop();
        Fuente.reset();
        Lector = nullptr;
        Grabando = false;
        Archivo.clear();
    }
};

Grabacion &grabacion()
{
    static Grabacion g;
    return g;
}

QAudioFormat formatoDictado()
{
    QAudioFormat formato;
    formato.setSampleRate(kMuestrasPorSegundo);
    formato.setChannelCount(kCanales);
    formato.setSampleFormat(QAudioFormat::Int16);
    return formato;
}

// What the audio layer says of a failure, in the user's words.
QString textoErrorAudio(QAudio::Error Error, const QAudioDevice &Dispositivo)
{
    const QString nombre = Dispositivo.description();
    switch (Error) {
    case QAudio::NoError:
        return QStringLiteral("el dispositivo \"%1\" no ha entregado ningún dato").arg(nombre);
    case QAudio::OpenError:
        return QStringLiteral("no se ha podido abrir el dispositivo \"%1\"").arg(nombre);
    case QAudio::IOError:
        return QStringLiteral("error de lectura en el dispositivo \"%1\"").arg(nombre);
    case QAudio::UnderrunError:
        return QStringLiteral("el dispositivo \"%1\" no entrega los datos a tiempo").arg(nombre);
    case QAudio::FatalError:
        return QStringLiteral("el dispositivo \"%1\" ha dejado de funcionar").arg(nombre);
    }
    return QStringLiteral("error desconocido del dispositivo \"%1\"").arg(nombre);
}

// The recording's file: the framework's temporary folder, the user's code made safe for a file
// name and the time to the millisecond.
QString archivoNuevo()
{
    QString carpeta = Servicios().DirectorioTemporalWindows;
    if (carpeta.isEmpty())
        carpeta = QDir::tempPath();
    const QString sello = plat::now().toQDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"));
    return QDir(carpeta).filePath(QStringLiteral("Audio_") +
                                  CodigoUsuarioEnArchivo(Servicios().UsuarioActual) + u'_' + sello +
                                  QStringLiteral(".wav"));
}

} // namespace dictado_ia_grabacion

using namespace dictado_ia_grabacion;

void SetEntradaGrabacionDictado(QIODevice *Flujo)
{
    grabacion().FlujoPrueba = Flujo;
}

void SetDispositivoDictado(const std::optional<QAudioDevice> &Dispositivo)
{
    grabacion().Dispositivo = Dispositivo;
}

bool DictadoGrabando()
{
    return grabacion().Grabando;
}

void IniciarGrabacionDictado(QString &FileName)
{
    Grabacion &g = grabacion();
    FileName.clear();
    if (g.Grabando)
        throw plat::Error(QStringLiteral("Ya se está grabando un dictado."));
    const QString archivo = archivoNuevo();
    if (QFile::exists(archivo) && !QFile::remove(archivo))
        throw plat::Error(QStringLiteral("No se pudo iniciar el microfono: el archivo \"%1\" "
                                         "existe y no se puede borrar")
                              .arg(archivo));
    g.Muestras.clear();
    if (g.FlujoPrueba) {
        g.Lector = g.FlujoPrueba;
    } else {
        const QAudioDevice dispositivo = g.Dispositivo.value_or(QMediaDevices::defaultAudioInput());
        if (dispositivo.isNull())
            throw plat::Error(
                QStringLiteral("No se pudo iniciar el microfono: este equipo no tiene "
                               "ningún micrófono ni otra entrada de sonido"));
        const QAudioFormat formato = formatoDictado();
        if (!dispositivo.isFormatSupported(formato))
            throw plat::Error(
                QStringLiteral("No se pudo configurar la calidad del audio: el dispositivo "
                               "\"%1\" no graba PCM de 16 bits, un canal y 44100 muestras por "
                               "segundo")
                    .arg(dispositivo.description()));
        g.EnUso = dispositivo;
        g.Fuente = std::make_unique<QAudioSource>(dispositivo, formato);
        g.Lector = g.Fuente->start();
        if (!g.Lector || g.Fuente->error() != QAudio::NoError) {
            const QAudio::Error error = g.Fuente->error();
            g.cerrar();
            throw plat::Error(
                QStringLiteral("No se pudo iniciar la grabacion de audio: ") +
                textoErrorAudio(error == QAudio::NoError ? QAudio::OpenError : error, dispositivo));
        }
    }
    g.Lectura = QObject::connect(g.Lector, &QIODevice::readyRead, g.Lector, [] {
        Grabacion &actual = grabacion();
        if (actual.Lector)
            actual.Muestras += actual.Lector->readAll();
    });
    g.Archivo = archivo;
    g.Grabando = true;
    FileName = archivo;
}

void DetenerGrabacionDictado(QString &FileName)
{
    Grabacion &g = grabacion();
    FileName.clear();
    if (!g.Grabando)
        return;
    const QString archivo = g.Archivo;
    QString fallo;
    // A device that failed while recording is told; what it recorded is not written.
    if (g.Fuente &&
        (g.Fuente->error() == QAudio::OpenError || g.Fuente->error() == QAudio::IOError ||
         g.Fuente->error() == QAudio::FatalError)) {
        fallo = QStringLiteral("No se pudo detener la grabacion de audio: ") +
                textoErrorAudio(g.Fuente->error(), g.EnUso);
    }
    g.cerrar();
    // Whole samples only: a stream that ends inside one leaves that byte out.
    g.Muestras.truncate(g.Muestras.size() - g.Muestras.size() % (kCanales * kBytesPorMuestra));
    if (fallo.isEmpty()) {
        const QByteArray wav =
            ArchivoWAV(kMuestrasPorSegundo, kCanales, kBytesPorMuestra, false, g.Muestras);
        QSaveFile salida(archivo);
        if (!salida.open(QIODevice::WriteOnly) || salida.write(wav) != wav.size() ||
            !salida.commit())
            fallo = QStringLiteral("No se pudo guardar el audio: ") + salida.errorString();
    }
    g.Muestras.clear();
    if (!fallo.isEmpty())
        throw plat::Error(fallo);
    FileName = archivo;
}
