#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QWidget>

#include <memory>

class QToolButton;

// PCM audio as a WAVE file: the RIFF header, the "fmt " chunk (integer PCM, or IEEE floats for
// 32-bit float samples) and the "data" chunk.
QByteArray ArchivoWAV(int MuestrasPorSegundo, int Canales, int BytesPorMuestra, bool Flotante,
                      const QByteArray &Muestras);

// A media player control for voice notes: a row of buttons (play, pause, stop, record, ...)
// whose visible and enabled sets the caller decides, a file it opens, records into and saves,
// and the wave-audio device it records from.
//
// States: closed -> Open() -> open -> StartRecording() -> recording -> Stop() -> open;
// Close() from any state. Recording collects the input device's samples in memory; Stop()
// writes them as a WAVE file over the file that was opened, Save() writes the open file's
// content (recorded or as opened) to FileName.
class TReproductorAudio : public QWidget
{
    Q_OBJECT

public:
    enum Boton {
        Play = 0x1,
        Pause = 0x2,
        Stop = 0x4,
        Next = 0x8,
        Prev = 0x10,
        Step = 0x20,
        Back = 0x40,
        Record = 0x80,
        Eject = 0x100,
    };
    Q_DECLARE_FLAGS(Botones, Boton)
    enum class TipoDispositivo { AutoSelect, WaveAudio };

    explicit TReproductorAudio(QWidget *parent = nullptr);
    ~TReproductorAudio() override;

    bool AutoEnable() const { return m_autoEnable; }
    void SetAutoEnable(bool Valor) { m_autoEnable = Valor; }
    Botones VisibleButtons() const { return m_visibles; }
    void SetVisibleButtons(Botones Valor);
    Botones EnabledButtons() const { return m_habilitados; }
    void SetEnabledButtons(Botones Valor);
    TipoDispositivo DeviceType() const { return m_tipo; }
    void SetDeviceType(TipoDispositivo Valor) { m_tipo = Valor; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &Valor) { m_fileName = Valor; }
    // The button of a kind, for tests and forms.
    QToolButton *BotonDe(Boton Tipo) const;

    // The device recordings come from: the system's default input. SinEntradaDeSonido leaves
    // the player with none, as on a machine without a microphone.
    bool TieneEntradaDeSonido() const;
    void SinEntradaDeSonido();

    // Opens FileName; throws plat::Error when it cannot be read.
    void Open();
    void Close();
    bool Abierto() const { return !m_archivoAbierto.isEmpty(); }
    bool Grabando() const;
    // Starts recording into the open file. Without an input device, or when the device does not
    // start, the user is told clearly and the answer is false.
    bool StartRecording();
    // Ends a recording (writing it over the open file) or the playing.
    void StopPlayer();
    // Writes the open file's content to FileName; throws plat::Error when it cannot.
    void Save();
    // Plays the open file.
    void PlayFile();

private:
    void actualizarBotones();
    void pulsado(Boton Tipo);

    bool m_autoEnable = true;
    Botones m_visibles = Botones(Play | Pause | Stop | Next | Prev | Step | Back | Record | Eject);
    Botones m_habilitados = m_visibles;
    TipoDispositivo m_tipo = TipoDispositivo::AutoSelect;
    QString m_fileName;
    QString m_archivoAbierto;
    QByteArray m_contenido;
    // The QtMultimedia side (device, format, source, player), in reproductor_audio.cpp.
    struct Multimedia;
    std::unique_ptr<Multimedia> m;
    QList<std::pair<Boton, QToolButton *>> m_botones;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TReproductorAudio::Botones)
