#pragma once

#include "base/component.h"
#include "puerto_serie_linea.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// The serial port component: opens one serial line of the machine, sets its speed, framing and
// flow control, writes and reads bytes with bounded waits, and reports what happens on the line
// through single-handler events.
//
// Files: puerto_serie.h/.cpp (this component), puerto_serie_linea.h (settings and the rules for
// the driver, pure), puerto_serie_mensajes.h (the assembly of framed messages, pure).
//
// States and threads:
//   closed --Active:=true--> open --Active:=false, a setting changed (reopened at once),
//   destruction--> closed.
//   While open, one event thread of the component waits on the line and on a wake-up handle
//   of its own. Closing marks the port closed, wakes the thread through that handle, joins it
//   and only then closes the line, so no thread is ever left blocked on a freed handle and a
//   close returns as soon as the thread has seen the wake-up. A port that could not be opened
//   has no thread.
//
// Events reach the owner on the main thread, queued: the event thread never waits for a
// handler. An event queued before a close (or a reopening) is dropped. Received data is
// reported once per arrival however many bytes came (OnRxData), and the handler reads them
// with ReadChar or ReadString. What a handler throws goes to the global exception handler.
//
// Failures of the system's calls are reported by NotifyErrors (a dialog, OnError or nothing)
// with the system's code in ErrorCode; the component throws nothing of its own. A line that has
// no modem signals, speed or break (a pseudo-terminal) answers "not supported", which is not a
// failure. Handing bytes to OnMessage and reading from the main thread at the same time is not
// supported: the two would share the bytes.
class TSerial : public QObject, public plat::Component
{
    Q_OBJECT

public:
    using NotifyEvent = std::function<void(TSerial &Sender)>;
    using TRxMessageEvent = std::function<void(TSerial &Sender, const QByteArray &RxMessage)>;
    using TSignalChangeEvent =
        std::function<void(TSerial &Sender, eModemInSignal Signal, bool SignalState)>;
    using TWriteCompletedEvent = std::function<void()>;

    explicit TSerial(plat::Component *owner = nullptr);
    ~TSerial() override;

    bool Active() const { return m_abierto; }
    // Closes the port when it is open, then opens it when `Active` is true.
    void SetActive(bool Active);

    // Port number 1 to 9; its device is RutaDispositivoPuerto(Port).
    int Port() const { return m_puerto; }
    void SetPort(int Port);
    int Baudrate() const { return m_ajustes.Baudrate; }
    // Only BaudratesValidos() are accepted; another value is refused with an error dialog.
    void SetBaudrate(int Baudrate);
    eParity Parity() const { return m_ajustes.Parity; }
    void SetParity(eParity Parity);
    eDataBits DataBits() const { return m_ajustes.DataBits; }
    void SetDataBits(eDataBits DataBits);
    eStopBits StopBits() const { return m_ajustes.StopBits; }
    void SetStopBits(eStopBits StopBits);
    eFlowControl FlowMode() const { return m_ajustes.FlowMode; }
    void SetFlowMode(eFlowControl FlowMode);
    bool CheckParity() const { return m_ajustes.CheckParity; }
    void SetCheckParity(bool CheckParity);
    // The driver keeps its own queues; the input size bounds one ReadString.
    quint16 RxQueueSize() const { return m_tamanoColaRx; }
    void SetRxQueueSize(quint16 Size);
    quint16 TxQueueSize() const { return m_tamanoColaTx; }
    void SetTxQueueSize(quint16 Size);

    // Bytes waiting in the input and output queues; 0 when closed.
    int RxWaiting() const;
    int TxWaiting() const;

    eOpModes RxEventMode() const { return m_modoRecepcion; }
    void SetRxEventMode(eOpModes Mode);
    char MessageStartChar() const { return m_inicioMensaje; }
    void SetMessageStartChar(char Character) { m_inicioMensaje = Character; }
    char MessageEndChar() const { return m_finMensaje; }
    void SetMessageEndChar(char Character) { m_finMensaje = Character; }
    quint16 MessageAppendCount() const { return m_anexosMensaje; }
    void SetMessageAppendCount(quint16 Count) { m_anexosMensaje = Count; }
    eNotifyErr NotifyErrors() const { return m_avisoErrores; }
    void SetNotifyErrors(eNotifyErr Mode) { m_avisoErrores = Mode; }
    // The system's code of the last failure; 0 until one happens.
    int ErrorCode() const { return m_codigoError; }
    // Bytes moved by the last read or write.
    int WrittenBytes() const { return m_bytesMovidos; }
    // The device the port opens (or opened), for messages.
    QString Dispositivo() const { return m_dispositivo; }

    // Writes the low 8 bits of the character's code, waiting up to 1000 ms for the line.
    void WriteChar(char16_t c);
    // Writes the bytes, waiting up to EsperaEscrituraMs for the line. A wait that ends with
    // bytes still unwritten is reported (ETIMEDOUT); the bytes already taken by the driver stay.
    void WriteString(const QByteArray &s);
    // Reads one byte when one is queued: the number of bytes read, 0 or 1. Never waits.
    int ReadChar(char &c);
    // Reads what is queued, at most RxQueueSize + 1 bytes: s becomes what was read.
    int ReadString(QByteArray &s);
    // Nothing of a read or write outlives its call here, so there is nothing to abort; queued
    // bytes are kept. On a closed port they fail like any other call.
    void ZapTxQueue();
    void ZapRxQueue();
    // Holds the line in the break state for `time` milliseconds.
    void Break(int time);
    void SetSignal(eModemOutSignal Signal, bool State);

    const NotifyEvent &OnRxData() const { return m_onRxData; }
    void SetOnRxData(NotifyEvent handler) { m_onRxData = std::move(handler); }
    const NotifyEvent &OnTxEmpty() const { return m_onTxEmpty; }
    void SetOnTxEmpty(NotifyEvent handler);
    const NotifyEvent &OnError() const { return m_onError; }
    void SetOnError(NotifyEvent handler) { m_onError = std::move(handler); }
    const NotifyEvent &OnBreak() const { return m_onBreak; }
    void SetOnBreak(NotifyEvent handler) { m_onBreak = std::move(handler); }
    const NotifyEvent &OnRing() const { return m_onRing; }
    void SetOnRing(NotifyEvent handler) { m_onRing = std::move(handler); }
    const TRxMessageEvent &OnMessage() const { return m_onMessage; }
    void SetOnMessage(TRxMessageEvent handler);
    const TSignalChangeEvent &OnSignalChange() const { return m_onSignalChange; }
    void SetOnSignalChange(TSignalChangeEvent handler) { m_onSignalChange = std::move(handler); }
    // Declared for the owner's sake; never raised.
    const TWriteCompletedEvent &OnWriteCompleted() const { return m_onWriteCompleted; }
    void SetOnWriteCompleted(TWriteCompletedEvent handler)
    {
        m_onWriteCompleted = std::move(handler);
    }

    // The system's text for an error code.
    static QString TextoError(int Codigo);

    // The event thread exists (the port is open); it is joined when the port closes.
    bool HiloEventosEnMarcha() const { return m_hilo.joinable(); }
    // The event thread is blocked waiting for the line or a wake-up.
    bool HiloEventosEsperando() const { return m_hiloEsperando.load(); }
    // Event threads of every component that have started and not yet ended.
    static int HilosEventosVivos();

private:
    void abrir();
    void cerrar();
    void reabrirSiAbierto();
    void informarError(int codigo);
    void rechazar(const QString &texto);
    void escribir(const char *datos, qsizetype longitud, int esperaMs);
    int leer(char *destino, qsizetype maximo);
    bool senalModem(unsigned long peticion, int senal);
    void despertarHilo();
    void actualizarModoMensaje();

    // Runs on the event thread.
    void hiloEventos(int linea, int despertador, int espera, quint64 generacion);
    void alHiloPrincipal(quint64 generacion, std::function<void()> trabajo);

    int m_puerto = 1;
    AjustesLinea m_ajustes;
    quint16 m_tamanoColaRx = 1024;
    quint16 m_tamanoColaTx = 1024;
    eOpModes m_modoRecepcion = eOpModes::rxNormal;
    std::atomic<char> m_inicioMensaje{2};
    std::atomic<char> m_finMensaje{3};
    std::atomic<quint16> m_anexosMensaje{0};
    eNotifyErr m_avisoErrores = eNotifyErr::neDialog;
    int m_codigoError = 0;
    int m_bytesMovidos = 0;
    QString m_dispositivo;

    // Main thread only.
    bool m_abierto = false;
    quint64 m_generacion = 0; // counts openings; a queued event carries the one it belongs to
    int m_linea = -1;
    int m_despertador = -1; // eventfd that wakes the event thread
    int m_espera = -1;      // epoll set of the line and the wake-up
    std::thread m_hilo;

    // Shared with the event thread.
    std::atomic<bool> m_cerrando{false};
    std::atomic<bool> m_hiloEsperando{false};
    std::atomic<bool> m_avisoDatosPendiente{false};
    std::atomic<bool> m_vigilarVacio{false};
    std::atomic<bool> m_hayAvisoVacio{false};
    std::atomic<bool> m_modoMensaje{false}; // rxMessage with OnMessage: the thread reads

    NotifyEvent m_onRxData;
    NotifyEvent m_onTxEmpty;
    NotifyEvent m_onError;
    NotifyEvent m_onBreak;
    NotifyEvent m_onRing;
    TRxMessageEvent m_onMessage;
    TSignalChangeEvent m_onSignalChange;
    TWriteCompletedEvent m_onWriteCompleted;
};
