#pragma once

#include "cliente_ia.h"

#include <QObject>
#include <QString>

#include <optional>

class QAudioDevice;
class QIODevice;
class QWidget;

// Dictation into the editable controls of any form (F7, and the chat's microphone button): the
// recording of the default audio input, its transcription by the AI service, and the text
// appended to the control.
//
// One dictation exists at a time in the whole program. Its states, and what moves between them
// (each toggle is AlternarDictado on the main thread):
//
//   Idle --toggle on an editable control--> Recording   (the control is marked and becomes
//        |                                               the services form's dictation target)
//        +--toggle on any other control: nothing; a start that fails: the mark is removed and
//           the user is told why, Idle.
//   Recording --toggle anywhere--> Transcribing   (the WAV file goes to the service on a worker
//        |                                         thread with a client of its own)
//        +--a stop that fails, a recording without a file, no key: mark removed, Idle.
//        +--the target destroyed: the recording is dropped (file deleted), Idle.
//   Transcribing --the worker ends--> Idle   (back on the main thread: the text appended to the
//        |                                    target if it still exists, the mark removed)
//        +--toggle: refused with a message; nothing is recorded.
//
// Invariants: the recording file is deleted once its transcription ends, whatever the outcome,
// and when a recording is dropped; the main thread never waits for the service; a data-aware
// target gets the text only while its data set stands on the row it stood on when the recording
// stopped, and only in edit (nothing is posted).

// A toggle: starts dictation into Control, or stops the running one and sends it to be
// transcribed. Nothing for no control.
void AlternarDictado(QWidget *Control);

// The recording. The file is in the framework's temporary folder, "Audio_", the user's code,
// "_", the date and time (yyyyMMdd_hhmmsszzz) and ".wav": PCM, one channel, 44100 samples a
// second, 16 bits. A start or stop that fails throws plat::Error with the Spanish reason and
// leaves the device closed and nothing recording.
void IniciarGrabacionDictado(QString &FileName);
// The file written; empty when nothing was recording.
void DetenerGrabacionDictado(QString &FileName);
bool DictadoGrabando();
// Whether a transcription is still on its way.
bool DictadoTranscribiendo();

// The client's settings for a transcription, read on the main thread (the key in DAZEVE.INI,
// the service's address).
AjustesClienteIA AjustesTranscripcionDictado();
// The transcription of a recording with a client of its own ("gpt-transcribe", Spanish), with
// one final full stop removed (three dots stay). Runs on any thread; throws the client's
// failures, and ErrorClienteIA when the key is blank.
QString TranscribirAudioDictado(const QString &FileName, const AjustesClienteIA &Ajustes);

// Appends the text to the dictation target: a data-aware edit or memo puts its data set in edit
// and its field takes the merged text (what the user typed and not yet written is kept first);
// an edit or memo takes it as its text. Nothing for an empty text or without a target. Throws
// plat::Error (Spanish) when the field cannot take it; the target then keeps its value.
void InsertarTextoDictado(const QString &Texto);
// The current text, CR LF (or Separador) and the new text; either alone when the other is
// empty; then trimmed.
QString CombinarTextoDictado(const QString &Nuevo, const QString &Actual,
                             const QString &Separador = QStringLiteral("\r\n"));
// Whether the control takes dictation: a single-line edit that shows what is typed, a plain
// memo, and the data-aware edit and memo while bound to a field; none that is read-only or
// disabled.
bool EsControlDictable(const QWidget *Control);

// Spoken dataset references ("arroba tres", "arroba 7") as "@" and the digits.
QString NormalizeTranscription(const QString &Texto);
// A number word ("uno" to "diez", accents ignored) or a run of digits as digits.
bool NumberWordToDigits(const QString &Word, QString &Digits);

// Tells when dictation starts, stops or ends its transcription (the chat shows its microphone
// button down while its question box is the target).
class AvisosDictadoIA : public QObject
{
    Q_OBJECT

signals:
    void EstadoCambiado();
};
AvisosDictadoIA &AvisosDictado();

// Where recordings come from: the system's default audio input unless a test says otherwise.
// A stream gives samples already in the recording format (16-bit little-endian, mono,
// 44100 Hz), read as they arrive and once more at the stop; nullptr goes back to the device.
// A device given replaces the default one; a null device is a machine without any input;
// std::nullopt goes back to the default.
void SetEntradaGrabacionDictado(QIODevice *Flujo);
void SetDispositivoDictado(const std::optional<QAudioDevice> &Dispositivo);

// Installs AlternarDictado as the framework's F7.
void InstalarDictadoIA();
