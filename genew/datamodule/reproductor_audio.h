#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QIODevice;
class QToolButton;

// PCM audio as a WAVE file: the RIFF header, the "fmt " chunk (integer PCM, or IEEE floats for
// 32-bit float samples) and the "data" chunk.
QByteArray ArchivoWAV(int MuestrasPorSegundo, int Canales, int BytesPorMuestra, bool Flotante,
                      const QByteArray &Muestras);

// What a WAVE file's header says, as LeerCabeceraWAV reads it.
struct CabeceraWAV
{
    quint16 Formato = 0; // 1 integer PCM, 3 IEEE floats, others compressed
    quint16 Canales = 0;
    quint32 MuestrasPorSegundo = 0;
    quint32 BytesPorSegundo = 0;
    quint16 Alineacion = 0; // bytes of one sample of every channel
    quint16 BitsPorMuestra = 0;
    qint64 InicioDatos = 0; // where the "data" chunk's samples start
    quint32 TamanoDatos = 0;
};
// Reads a WAVE file's header: "RIFF" and a size that does not run past the file, "WAVE", a
// "fmt " chunk of at least 16 bytes with channels and a rate (for PCM and floats, alignment and
// bytes per second that agree with them), and then, past any other chunks, "data" with a size
// that does not run past the file. The empty text when the header is sound, else the reason.
QString LeerCabeceraWAV(const QByteArray &Archivo, CabeceraWAV &Cabecera);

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
    // Runs when a button is pressed, before the player's own action; setting Hacer to false
    // leaves the action out.
    using ClickEvent = std::function<void(TReproductorAudio &Sender, Boton Tipo, bool &Hacer)>;
    void SetOnClick(ClickEvent Manejador) { m_onClick = std::move(Manejador); }

    // The device recordings come from: the system's default input. SinEntradaDeSonido leaves
    // the player with none, as on a machine without a microphone.
    bool TieneEntradaDeSonido() const;
    void SinEntradaDeSonido();
    // The device playing goes to: the system's default output. SinSalidaDeSonido leaves the
    // player with none, as on a machine without speakers; Play then tells the user so.
    bool TieneSalidaDeSonido() const;
    void SinSalidaDeSonido();
    // Records from Entrada, a stream of PCM samples (MuestrasPorSegundo, Canales, integers of
    // BytesPorMuestra bytes, 8 bits unsigned), instead of the input device; nullptr goes back to
    // the device. The stream is read as its data arrives and once more when the recording stops.
    void SetEntradaGrabacion(QIODevice *Entrada, int MuestrasPorSegundo, int Canales,
                             int BytesPorMuestra);

    // Opens FileName; throws plat::Error when it cannot be read.
    void Open();
    void Close();
    bool Abierto() const { return !m_archivoAbierto.isEmpty(); }
    // The file that is open (what Play plays); empty when closed.
    QString ArchivoAbierto() const { return m_archivoAbierto; }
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
    ClickEvent m_onClick;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TReproductorAudio::Botones)
