#pragma once

#include <QString>

#include <termios.h>

#include <vector>

// The settings of a serial line and the rules that turn them into what the system's terminal
// driver takes. Everything here but the three routines that touch a device (at the end) is a pure
// function of its arguments, so the rules are tested without a port.

enum class eParity { paNone, PaOdd, paEven, paMark, paSpace };
enum class eDataBits { d7bit, d8bit };
enum class eStopBits { st1bit, st2bit };
enum class eFlowControl { fcNone, fcRTS_CTS, fcDTR_DSR, fcXON_XOF };
enum class eOpModes { rxNormal, rxMessage };
enum class eMsgState { msNone, msStarted, msEnded, msDone };
enum class eNotifyErr { neDialog, neEvent, neNone };
enum class eModemInSignal { msCTS, msDSR, msRLSD };
enum class eModemOutSignal { msRTS, msDTR };

// What a port is opened with; the defaults are those of a new component.
struct AjustesLinea
{
    int Baudrate = 9600;
    eParity Parity = eParity::paNone;
    eDataBits DataBits = eDataBits::d7bit;
    eStopBits StopBits = eStopBits::st1bit;
    eFlowControl FlowMode = eFlowControl::fcNone;
    bool CheckParity = true;
};

// The line speeds a port accepts, in rising order; any other value is refused.
const std::vector<int> &BaudratesValidos();
bool BaudrateValido(int Baudrate);

// The driver's constant for the speed, or B0 when the speed has none (14400, 56000, 128000,
// 256000 are set as a free speed, see AplicarVelocidadLibre).
speed_t ConstanteVelocidad(int Baudrate);

// Fills a terminal description from the settings: a raw line (no echo, no line editing, no
// translation of bytes in either direction, reads that return at once with what is queued),
// receiver on, modem control lines ignored for opening (CLOCAL), the character size, parity and
// stop bits, and the flow control. fcDTR_DSR has no counterpart in the system's driver and
// gives no flow control. The speed is the driver's constant when there is one, else 38400 as a
// placeholder for the free speed.
void AplicarAjustesLinea(termios &Linea, const AjustesLinea &Ajustes);

// How long a write of `Bytes` may wait for the line, in milliseconds: at least 500, else
// `Bytes` times the milliseconds a byte is given at that speed (20000 div Baudrate, never less
// than 1: above 20000 baud the division would give a byte no time at all).
int EsperaEscrituraMs(qsizetype Bytes, int Baudrate);

// The attendance parameters' texts for the line, each read as its field's text. Blanks around a
// text and the case of letters do not matter.
// Puerto: empty is port 1; otherwise its integer, 0 when it is not one (a port refuses it).
int PuertoSegunParametro(const QString &Puerto);
// Velocidad: empty is 9600; otherwise the number rounded to an integer ("," or "." as the
// decimal sign), 0 when it is not a number (a port refuses it).
int BaudrateSegunParametro(const QString &Velocidad);
// Paridad: empty or "Ninguna" is none, "Par" even, any other text odd.
eParity ParidadSegunParametro(const QString &Paridad);
// BitsStop: empty or "1" is one stop bit, anything else two.
eStopBits BitsStopSegunParametro(const QString &BitsStop);
// BitsDatos: empty or "8" is eight data bits, anything else seven.
eDataBits BitsDatosSegunParametro(const QString &BitsDatos);

// Where port n lives. The settings store may name a device for it (a USB adapter, a fixed
// path under /dev/serial/by-id): the string value "COM<n>" of the key
// HKEY_LOCAL_MACHINE\Software\Duvurov\PuertosSerie. Without one, port n is /dev/ttyS<n-1>.
QString RutaDispositivoPorDefecto(int Puerto);
QString RutaDispositivoPuerto(int Puerto);
QString ClaveRegistroPuertosSerie();

// Sets a speed that has no driver constant on an open line; 0 when done, else the system's
// error code.
int AplicarVelocidadLibre(int Descriptor, int Baudrate);
// The output speed of an open line in bits per second, free speeds included; -1 when it cannot
// be read.
int VelocidadDeLinea(int Descriptor);
// True for the error codes with which a line says it has no such thing (modem signals, break,
// speeds on a pseudo-terminal): those are not failures of the port.
bool EsNoAdmitido(int CodigoError);
