/*
 * Drives a serial line through the Linux terminal calls, with one event thread per open port.
 * Setters store the settings, and opening applies them to the device, so changing one on an open
 * port closes and reopens it. Writes and reads run in the caller's thread; the event thread waits
 * on the line and on an eventfd that wakes it, and hands its news to the object's own thread as
 * queued calls. Each opening has a generation number, by which news from an earlier opening is
 * dropped. Closing wakes and joins the thread before it releases the descriptors.
 */
#include "puerto_serie.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "puerto_serie_mensajes.h"

#include <QDeadlineTimer>
#include <QThread>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace puerto_serie {

// Shared by all the ports of the process and changed from their event threads, hence atomic.
std::atomic<int> hilosVivos{0};

// Counts the event thread as alive for as long as its function runs.
struct CuentaHilo
{
    CuentaHilo() { ++hilosVivos; }
    ~CuentaHilo() { --hilosVivos; }
};

// Takes the descriptor by reference and leaves it at -1, so closing it twice does nothing the
// second time. Zero is a valid descriptor and is closed like the others.
void cerrarDescriptor(int &descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// What the event thread watches besides received bytes: modem signals and the counters of
// breaks and rings, on lines that have them.
struct EstadoModem
{
    bool senales = false; // the line answers for its modem signals
    bool contadores = false;
    // Signals and counters as last seen; the event thread reports differences from them and then
    // stores the new reading.
    int bits = 0;
    serial_icounter_struct cuentas{};
};

// Both queries double as a test of what the line supports: one that fails here is not repeated
// while the port stays open. The values read are the starting point, so signals already up at
// opening are not reported as changes.
EstadoModem leerModem(int linea)
{
    EstadoModem estado;
    estado.senales = ::ioctl(linea, TIOCMGET, &estado.bits) == 0;
    estado.contadores = ::ioctl(linea, TIOCGICOUNT, &estado.cuentas) == 0;
    return estado;
}

// Epoll does not report modem signals or an emptied output queue, so the thread looks at them on a
// timeout. A signal that goes up and down again between two looks passes unnoticed, while the
// break and ring counters still show it.
const int kEsperaModemMs = 100;
const int kEsperaVacioMs = 20;

} // namespace puerto_serie

TSerial::TSerial(plat::Component *owner)
    : plat::Component(owner)
{}

// The event thread uses this object, so it has to be joined before the members go away.
TSerial::~TSerial()
{
    cerrar();
}

int TSerial::HilosEventosVivos()
{
    return puerto_serie::hilosVivos.load();
}

QString TSerial::TextoError(int Codigo)
{
    return qt_error_string(Codigo);
}

// --- Properties ----------------------------------------------------------------------------

void TSerial::SetActive(bool Active)
{
    // Closes first in both cases, so activating a port that is already open reopens it with the
    // current settings.
    cerrar();
    if (Active)
        abrir();
}

// Settings reach the device only in abrir(). Reopening also starts a new generation, so notices
// still queued from before the change are lost.
void TSerial::reabrirSiAbierto()
{
    if (m_abierto) {
        cerrar();
        abrir();
    }
}

void TSerial::SetPort(int Port)
{
    // A rejected number shows a message and leaves the previous port in use, still open if it was.
    if (Port < 1 || Port > 9) {
        rechazar(QStringLiteral("El puerto serie %1 no es válido: los puertos van del 1 al 9.")
                     .arg(Port));
        return;
    }
    if (Port != m_puerto) {
        m_puerto = Port;
        reabrirSiAbierto();
    }
}

void TSerial::SetBaudrate(int Baudrate)
{
    if (!BaudrateValido(Baudrate)) {
        rechazar(QStringLiteral("La velocidad de %1 baudios no es válida para el puerto serie.")
                     .arg(Baudrate));
        return;
    }
    if (Baudrate != m_ajustes.Baudrate) {
        m_ajustes.Baudrate = Baudrate;
        reabrirSiAbierto();
    }
}

void TSerial::SetParity(eParity Parity)
{
    if (Parity != m_ajustes.Parity) {
        m_ajustes.Parity = Parity;
        reabrirSiAbierto();
    }
}

void TSerial::SetDataBits(eDataBits DataBits)
{
    if (DataBits != m_ajustes.DataBits) {
        m_ajustes.DataBits = DataBits;
        reabrirSiAbierto();
    }
}

void TSerial::SetStopBits(eStopBits StopBits)
{
    if (StopBits != m_ajustes.StopBits) {
        m_ajustes.StopBits = StopBits;
        reabrirSiAbierto();
    }
}

void TSerial::SetFlowMode(eFlowControl FlowMode)
{
    if (FlowMode != m_ajustes.FlowMode) {
        m_ajustes.FlowMode = FlowMode;
        reabrirSiAbierto();
    }
}

void TSerial::SetCheckParity(bool CheckParity)
{
    if (CheckParity != m_ajustes.CheckParity) {
        m_ajustes.CheckParity = CheckParity;
        reabrirSiAbierto();
    }
}

// The size also limits how much one ReadString() call returns. Reopens even when the value is the
// same.
void TSerial::SetRxQueueSize(quint16 Size)
{
    m_tamanoColaRx = Size;
    reabrirSiAbierto();
}

void TSerial::SetTxQueueSize(quint16 Size)
{
    m_tamanoColaTx = Size;
    reabrirSiAbierto();
}

// Needs no reopening: the running thread looks at m_modoMensaje each time bytes arrive.
void TSerial::SetRxEventMode(eOpModes Mode)
{
    m_modoRecepcion = Mode;
    actualizarModoMensaje();
}

void TSerial::SetOnMessage(TRxMessageEvent handler)
{
    m_onMessage = std::move(handler);
    actualizarModoMensaje();
}

void TSerial::SetOnTxEmpty(NotifyEvent handler)
{
    m_onTxEmpty = std::move(handler);
    // Kept apart from the handler so that escribir() asks for the empty-queue watch only when
    // somebody wants the notice.
    m_hayAvisoVacio = bool(m_onTxEmpty);
}

// Framing needs both the mode and a handler. In message mode without a handler the thread leaves
// the bytes in the driver's queue.
void TSerial::actualizarModoMensaje()
{
    m_modoMensaje = m_modoRecepcion == eOpModes::rxMessage && bool(m_onMessage);
}

// Zero stands for an empty queue, a closed port and a failed query alike.
int TSerial::RxWaiting() const
{
    int bytes = 0;
    if (!m_abierto || ::ioctl(m_linea, FIONREAD, &bytes) != 0)
        return 0;
    return bytes;
}

int TSerial::TxWaiting() const
{
    int bytes = 0;
    if (!m_abierto || ::ioctl(m_linea, TIOCOUTQ, &bytes) != 0)
        return 0;
    return bytes;
}

// --- Errors --------------------------------------------------------------------------------

void TSerial::informarError(int codigo)
{
    // Stored before any notice, so that an error handler already finds the new code; with neNone
    // storing it is all that happens.
    m_codigoError = codigo;
    switch (m_avisoErrores) {
    case eNotifyErr::neDialog:
        plat::presenter().message(plat::Presenter::Kind::Error, QStringLiteral("Error"),
                                  QStringLiteral("Error en el puerto serie %1 (%2): %3")
                                      .arg(m_puerto)
                                      .arg(m_dispositivo, TextoError(codigo)));
        break;
    case eNotifyErr::neEvent:
        if (m_onError)
            m_onError(*this);
        break;
    case eNotifyErr::neNone:
        break;
    }
}

void TSerial::rechazar(const QString &texto)
{
    plat::presenter().message(plat::Presenter::Kind::Error, QStringLiteral("Error"), texto);
}

// --- Opening and closing -------------------------------------------------------------------

void TSerial::abrir()
{
    m_dispositivo = RutaDispositivoPuerto(m_puerto);
    const QByteArray ruta = m_dispositivo.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting for carrier and makes full or empty queues answer
    // EAGAIN, on which escribir() and leer() rely. O_NOCTTY keeps the line from becoming the
    // controlling terminal of the process.
    int linea = ::open(ruta.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (linea < 0) {
        informarError(errno);
        return;
    }
    // Nobody else may open the line while it is ours.
    if (::ioctl(linea, TIOCEXCL) != 0 && !EsNoAdmitido(errno))
        informarError(errno);

    termios descripcion{};
    if (::tcgetattr(linea, &descripcion) != 0) {
        // Not a terminal at all: there is no line to set.
        const int codigo = errno;
        puerto_serie::cerrarDescriptor(linea);
        informarError(codigo);
        return;
    }
    AplicarAjustesLinea(descripcion, m_ajustes);
    // From here to the speed, a failure is reported but does not stop the opening; a setting the
    // line does not support passes in silence.
    if (::tcsetattr(linea, TCSANOW, &descripcion) != 0 && !EsNoAdmitido(errno))
        informarError(errno);
    // A rate for which there is no B constant takes a second step, after the other settings are in
    // place. This call returns its error code instead of leaving it in errno.
    if (ConstanteVelocidad(m_ajustes.Baudrate) == B0) {
        const int codigo = AplicarVelocidadLibre(linea, m_ajustes.Baudrate);
        if (codigo != 0 && !EsNoAdmitido(codigo))
            informarError(codigo);
    }

    int despertador = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int espera = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event sobreLinea{};
    // Edge-triggered, because in normal mode the thread does not read: a level-triggered line
    // would wake it again and again until the owner took the bytes. The price is that message mode
    // must read until nothing is left.
    sobreLinea.events = EPOLLIN | EPOLLET;
    sobreLinea.data.fd = linea;
    epoll_event sobreDespertador{};
    sobreDespertador.events = EPOLLIN;
    sobreDespertador.data.fd = despertador;
    if (despertador < 0 || espera < 0 ||
        ::epoll_ctl(espera, EPOLL_CTL_ADD, linea, &sobreLinea) != 0 ||
        ::epoll_ctl(espera, EPOLL_CTL_ADD, despertador, &sobreDespertador) != 0) {
        const int codigo = errno;
        puerto_serie::cerrarDescriptor(espera);
        puerto_serie::cerrarDescriptor(despertador);
        puerto_serie::cerrarDescriptor(linea);
        informarError(codigo);
        return;
    }

    // The members are set only once everything has been obtained, so the failures above need to
    // release just the local descriptors.
    m_linea = linea;
    m_despertador = despertador;
    m_espera = espera;
    m_abierto = true;
    ++m_generacion;
    m_cerrando = false;
    // A notice dropped because its port had closed never cleared this flag; left at true, it would
    // silence the data notices of the new opening.
    m_avisoDatosPendiente = false;
    m_vigilarVacio = false;

    // Has to come after m_linea is set, since senalModem() works on the member.
    senalModem(TIOCMBIS, TIOCM_DTR);
    senalModem(TIOCMBIS, TIOCM_RTS);

    // Started last, when all the state it looks at is ready. It gets its own copies of the
    // descriptors and the generation.
    m_hilo =
        std::thread(&TSerial::hiloEventos, this, m_linea, m_despertador, m_espera, m_generacion);
}

void TSerial::cerrar()
{
    // The thread may have ended by itself after a failed wait; it is still joinable then and must
    // be joined here.
    if (!m_abierto && !m_hilo.joinable())
        return;
    // The signals are lowered while the descriptor is still open.
    senalModem(TIOCMBIC, TIOCM_DTR);
    senalModem(TIOCMBIC, TIOCM_RTS);

    m_abierto = false;
    // Set before the wake-up, so that the woken thread finds it and leaves its loop. The join
    // cannot deadlock on notices, because the thread queues them without waiting for them to run.
    m_cerrando = true;
    despertarHilo();
    if (m_hilo.joinable())
        m_hilo.join();
    m_cerrando = false;
    m_hiloEsperando = false;

    // Only after the join: a descriptor closed earlier could be reused by another open while the
    // thread still waited on it.
    puerto_serie::cerrarDescriptor(m_espera);
    puerto_serie::cerrarDescriptor(m_despertador);
    puerto_serie::cerrarDescriptor(m_linea);
}

void TSerial::despertarHilo()
{
    if (m_despertador < 0)
        return;
    const quint64 uno = 1;
    // A full counter already wakes the thread; nothing else can fail on an eventfd.
    [[maybe_unused]] const auto escrito = ::write(m_despertador, &uno, sizeof uno);
}

// TIOCMBIS raises and TIOCMBIC lowers just the bits in the mask, so DTR and RTS do not disturb
// each other. A line without such signals gives false with no error notice.
bool TSerial::senalModem(unsigned long peticion, int senal)
{
    if (m_linea < 0) {
        informarError(EBADF);
        return false;
    }
    if (::ioctl(m_linea, peticion, &senal) != 0) {
        if (!EsNoAdmitido(errno))
            informarError(errno);
        return false;
    }
    return true;
}

// --- Writing and reading -------------------------------------------------------------------

void TSerial::WriteChar(char16_t c)
{
    // Only the low byte goes out: U+20AC is sent as 0xAC.
    const char byte = char(c & 0xFF);
    escribir(&byte, 1, 1000);
}

void TSerial::WriteString(const QByteArray &s)
{
    escribir(s.constData(), s.size(), EsperaEscrituraMs(s.size(), m_ajustes.Baudrate));
}

// Sends everything or stops at the first error, with one time limit for the whole write. With 10
// bytes of which the driver takes 6, it waits for room and offers the remaining 4. The bytes
// accepted before a failure are still counted in m_bytesMovidos.
void TSerial::escribir(const char *datos, qsizetype longitud, int esperaMs)
{
    m_bytesMovidos = 0;
    if (m_linea < 0) {
        informarError(EBADF);
        return;
    }
    const QDeadlineTimer limite(esperaMs);
    qsizetype escritos = 0;
    while (escritos < longitud) {
        const ssize_t hecho = ::write(m_linea, datos + escritos, size_t(longitud - escritos));
        if (hecho > 0) {
            escritos += hecho;
            continue;
        }
        if (hecho < 0 && errno == EINTR)
            continue;
        if (hecho < 0 && errno != EAGAIN) {
            informarError(errno);
            break;
        }
        // The driver's queue is full: wait for room, no longer than the write may take.
        const qint64 resta = limite.remainingTime();
        if (resta <= 0) {
            informarError(ETIMEDOUT);
            break;
        }
        pollfd sobreLinea{m_linea, POLLOUT, 0};
        const int listo = ::poll(&sobreLinea, 1, int(resta));
        if (listo < 0 && errno == EINTR)
            continue;
        if (listo < 0) {
            informarError(errno);
            break;
        }
        if (listo == 0) {
            informarError(ETIMEDOUT);
            break;
        }
        // Poll returned without room to write, which means an error or a hang-up on the line;
        // trying again would only spin.
        if (!(sobreLinea.revents & POLLOUT)) {
            informarError(EIO);
            break;
        }
    }
    m_bytesMovidos = int(escritos);
    if (escritos > 0 && m_hayAvisoVacio) {
        // The flag goes first and the wake-up second: the thread may be in a wait without timeout
        // and must find the flag when it picks its next one.
        m_vigilarVacio = true;
        despertarHilo();
    }
}

// Does not wait: 0 means that nothing was there to read, and -1 a failure that has already been
// reported.
int TSerial::leer(char *destino, qsizetype maximo)
{
    if (m_linea < 0) {
        informarError(EBADF);
        return -1;
    }
    for (;;) {
        const ssize_t leidos = ::read(m_linea, destino, size_t(maximo));
        if (leidos >= 0)
            return int(leidos);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return 0;
        informarError(errno);
        return -1;
    }
}

int TSerial::ReadChar(char &c)
{
    char byte = 0;
    const int leidos = leer(&byte, 1);
    // The -1 of a failed read becomes 0, so callers see 0 or 1; c keeps its value unless a byte
    // was read.
    m_bytesMovidos = std::max(leidos, 0);
    if (leidos == 1)
        c = byte;
    return m_bytesMovidos;
}

int TSerial::ReadString(QByteArray &s)
{
    s.clear();
    // With a queue size of 4096 one call returns at most 4097 bytes, and the rest stays for the
    // next call.
    const qsizetype maximo = qsizetype(m_tamanoColaRx) + 1;
    s.resize(maximo);
    qsizetype total = 0;
    while (total < maximo) {
        const int leidos = leer(s.data() + total, maximo - total);
        // An empty queue and an error both end the loop, and what was read until then is still
        // returned.
        if (leidos <= 0)
            break;
        total += leidos;
    }
    s.truncate(total);
    m_bytesMovidos = int(total);
    return int(total);
}

void TSerial::ZapTxQueue()
{
    if (m_linea < 0)
        informarError(EBADF);
}

void TSerial::ZapRxQueue()
{
    if (m_linea < 0)
        informarError(EBADF);
}

void TSerial::Break(int time)
{
    if (m_linea < 0) {
        informarError(EBADF);
        return;
    }
    if (::ioctl(m_linea, TIOCSBRK) != 0 && !EsNoAdmitido(errno))
        informarError(errno);
    // Blocks the calling thread for the length of the break; a negative time counts as 0.
    QThread::msleep(ulong(std::max(time, 0)));
    if (::ioctl(m_linea, TIOCCBRK) != 0 && !EsNoAdmitido(errno))
        informarError(errno);
}

void TSerial::SetSignal(eModemOutSignal Signal, bool State)
{
    senalModem(State ? TIOCMBIS : TIOCMBIC,
               Signal == eModemOutSignal::msRTS ? TIOCM_RTS : TIOCM_DTR);
}

// --- The event thread ----------------------------------------------------------------------

void TSerial::alHiloPrincipal(quint64 generacion, std::function<void()> trabajo)
{
    QMetaObject::invokeMethod(
        this,
        [this, generacion, trabajo = std::move(trabajo)] {
            // An event of a port that has since closed or reopened is not the owner's news.
            if (!m_abierto || generacion != m_generacion)
                return;
            plat::guarded(trabajo, this);
        },
        Qt::QueuedConnection);
}

void TSerial::hiloEventos(int linea, int despertador, int espera, quint64 generacion)
{
    puerto_serie::CuentaHilo cuenta;
    puerto_serie::EstadoModem modem = puerto_serie::leerModem(linea);
    // Lives as long as the thread, so a message split over several reads is still put together,
    // and a reopened port starts with no leftover bytes.
    EnsambladorMensaje ensamblador;
    bool lineaVigilada = true;

    auto avisar = [this, generacion](auto trabajo) {
        alHiloPrincipal(generacion, std::move(trabajo));
    };
    auto avisarError = [this, avisar](int codigo) {
        avisar([this, codigo] { informarError(codigo); });
    };

    // With `colgada` the line has hung up: what is still queued is read, and the failure of
    // the read that finds the end is left to the one notice of the hang-up.
    auto recibido = [&](bool colgada) {
        if (!m_modoMensaje) {
            // While one notice is waiting, further arrivals add none.
            if (!m_avisoDatosPendiente.exchange(true))
                avisar([this] {
                    // Cleared before the handler runs, so bytes that arrive while it reads bring a
                    // new notice.
                    m_avisoDatosPendiente = false;
                    // Queued before a change to the framed mode: that mode has no such notice.
                    if (m_modoRecepcion == eOpModes::rxNormal && m_onRxData)
                        m_onRxData(*this);
                });
            return;
        }
        char bloque[4096];
        for (;;) {
            const ssize_t leidos = ::read(linea, bloque, sizeof bloque);
            if (leidos < 0 && errno == EINTR)
                continue;
            if (leidos < 0 && errno != EAGAIN && !colgada)
                avisarError(errno);
            if (leidos <= 0)
                return;
            for (ssize_t i = 0; i < leidos; ++i) {
                auto mensaje =
                    ensamblador.Anadir(bloque[i], m_inicioMensaje, m_finMensaje, m_anexosMensaje);
                if (mensaje)
                    avisar([this, texto = std::move(*mensaje)] {
                        if (m_onMessage)
                            m_onMessage(*this, texto);
                    });
            }
        }
    };

    auto revisarModem = [&] {
        if (modem.senales) {
            int bits = 0;
            if (::ioctl(linea, TIOCMGET, &bits) == 0) {
                const struct
                {
                    int bit;
                    eModemInSignal senal;
                } senales[] = {{TIOCM_CTS, eModemInSignal::msCTS},
                               {TIOCM_DSR, eModemInSignal::msDSR},
                               {TIOCM_CD, eModemInSignal::msRLSD}};
                for (const auto &s : senales) {
                    // The exclusive or leaves the bits that changed: with CTS and DSR up before
                    // (0x120) and only DSR now (0x100) it gives 0x020, so CTS alone is reported,
                    // as down.
                    if ((bits ^ modem.bits) & s.bit) {
                        const bool estado = bits & s.bit;
                        avisar([this, senal = s.senal, estado] {
                            if (m_onSignalChange)
                                m_onSignalChange(*this, senal, estado);
                        });
                    }
                }
                // Without counters a ring is the moment the signal goes up; with them this is
                // skipped so that one ring is not told twice.
                if (!modem.contadores && (bits & TIOCM_RNG) && !(modem.bits & TIOCM_RNG))
                    avisar([this] {
                        if (m_onRing)
                            m_onRing(*this);
                    });
                modem.bits = bits;
            }
        }
        if (modem.contadores) {
            serial_icounter_struct cuentas{};
            if (::ioctl(linea, TIOCGICOUNT, &cuentas) == 0) {
                // Compared for difference, not for size, so a counter that wraps round still
                // counts; several breaks between two looks give one notice.
                if (cuentas.brk != modem.cuentas.brk)
                    avisar([this] {
                        if (m_onBreak)
                            m_onBreak(*this);
                    });
                if (cuentas.rng != modem.cuentas.rng)
                    avisar([this] {
                        if (m_onRing)
                            m_onRing(*this);
                    });
                modem.cuentas = cuentas;
            }
        }
    };

    auto revisarVacio = [&] {
        if (!m_vigilarVacio)
            return;
        int pendientes = 0;
        // A line that cannot answer is taken as empty, which also ends the watch after a hang-up.
        if (::ioctl(linea, TIOCOUTQ, &pendientes) != 0 || pendientes == 0) {
            m_vigilarVacio = false;
            avisar([this] {
                if (m_onTxEmpty)
                    m_onTxEmpty(*this);
            });
        }
    };

    while (!m_cerrando) {
        // With nothing to look at periodically the wait has no limit, and only the line or the
        // eventfd ends it.
        int plazo = -1;
        if (m_vigilarVacio)
            plazo = puerto_serie::kEsperaVacioMs;
        else if (lineaVigilada && (modem.senales || modem.contadores))
            plazo = puerto_serie::kEsperaModemMs;

        epoll_event sucesos[2];
        m_hiloEsperando = true;
        const int cuantos = ::epoll_wait(espera, sucesos, 2, plazo);
        m_hiloEsperando = false;
        if (cuantos < 0) {
            if (errno == EINTR)
                continue;
            avisarError(errno);
            break;
        }
        if (m_cerrando)
            break;
        for (int i = 0; i < cuantos; ++i) {
            if (sucesos[i].data.fd == despertador) {
                quint64 cuenta = 0;
                // Reading resets the counter; otherwise the eventfd, which is level-triggered,
                // would end every following wait at once.
                [[maybe_unused]] const auto leido = ::read(despertador, &cuenta, sizeof cuenta);
                continue;
            }
            // Epoll reports these two without being asked. Bytes that came with the hang-up are
            // handled first, before the error is told.
            const bool colgada = sucesos[i].events & (EPOLLHUP | EPOLLERR);
            if (sucesos[i].events & EPOLLIN)
                recibido(colgada);
            if (colgada) {
                // The line is gone (the other end hung up): said once, then no longer watched,
                // so that a dead line does not keep the thread spinning.
                ::epoll_ctl(espera, EPOLL_CTL_DEL, linea, nullptr);
                lineaVigilada = false;
                avisarError(EIO);
            }
        }
        // Runs on every pass, also after a timeout, when there are no events to handle.
        if (lineaVigilada)
            revisarModem();
        revisarVacio();
    }
}
