// The serial port component over real pseudo-terminal pairs: the component opens the slave end
// (found through the settings store as a USB adapter would be), the test plays the device on the
// master end.
#include "puerto_serie.h"

#include "base/exception_guard.h"
#include "base/scripted_presenter.h"
#include "registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// The framing characters of the test messages. recogerMensajes does not set them on the component,
// so the expected messages rely on the ones a new component starts with.
const char STX = 2;
const char ETX = 3;

// Writes everything to a non-blocking descriptor, waiting for room as needed.
void escribirTodo(int descriptor, const QByteArray &datos)
{
    qsizetype hecho = 0;
    while (hecho < datos.size()) {
        // A write may take only part of the data, so each round goes on from what has been
        // accepted so far.
        const ssize_t n =
            ::write(descriptor, datos.constData() + hecho, size_t(datos.size() - hecho));
        if (n > 0) {
            hecho += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // EAGAIN means the line is full. The poll waits up to a second for room, and its
            // result is not needed because the loop simply tries the write again.
            pollfd p{descriptor, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            // ADD_FAILURE records the failure without leaving the function, so the return is
            // needed to stop the loop.
            ADD_FAILURE() << "no se pudo escribir: " << std::strerror(errno);
            return;
        }
    }
}

// The device's end of the line.
class Pseudoterminal
{
public:
    Pseudoterminal()
    {
        int esclavo = -1;
        // On failure the path stays empty, and SetUp stops the test on that.
        if (::openpty(&m_maestro, &esclavo, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return;
        }
        char nombre[128] = {};
        ::ttyname_r(esclavo, nombre, sizeof nombre);
        // Only the path is kept and the slave descriptor is closed right after, so the component
        // is what holds that end open and esclavoCerrado can notice when it lets go. The master is
        // made non-blocking because escribirTodo waits with poll.
        m_ruta = QString::fromLocal8Bit(nombre);
        ::close(esclavo);
        ::fcntl(m_maestro, F_SETFL, ::fcntl(m_maestro, F_GETFL) | O_NONBLOCK);
    }
    ~Pseudoterminal() { cerrarMaestro(); }

    const QString &ruta() const { return m_ruta; }
    int maestro() const { return m_maestro; }
    void cerrarMaestro()
    {
        if (m_maestro >= 0)
            ::close(m_maestro);
        // Marks the master as closed, so the destructor does nothing after a test that has already
        // hung up.
        m_maestro = -1;
    }

    void escribir(const QByteArray &datos) { escribirTodo(m_maestro, datos); }

    // Reads until `bytes` have come or nothing comes for a while.
    QByteArray leer(qsizetype bytes)
    {
        QByteArray leido;
        char bloque[4096];
        while (leido.size() < bytes) {
            pollfd p{m_maestro, POLLIN, 0};
            // The 5 seconds apply to each wait, not to the whole read. On a timeout or a hang-up
            // the caller gets the bytes read so far.
            if (::poll(&p, 1, 5000) <= 0 || !(p.revents & POLLIN))
                break;
            const ssize_t n = ::read(m_maestro, bloque, sizeof bloque);
            if (n <= 0)
                break;
            leido.append(bloque, n);
        }
        return leido;
    }

    // True when the slave end is closed by everyone: the master then sees a hang-up.
    bool esclavoCerrado() const
    {
        pollfd p{m_maestro, POLLIN, 0};
        // The zero timeout makes this a check of the present moment. POLLHUP is reported without
        // being asked for.
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    }

private:
    int m_maestro = -1;
    QString m_ruta;
};

int descriptoresAbiertos()
{
    // Listing this folder opens a descriptor of its own, so the number is useful only when
    // compared with another count taken the same way.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                   .size());
}

QByteArray bytesAlAzar(qsizetype cuantos, quint32 semilla)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator azar(semilla);
    QByteArray bytes(cuantos, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(azar.bounded(256));
    return bytes;
}

class PuertoSerie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_carpeta.isValid());
        ASSERT_FALSE(m_pty.ruta().isEmpty());
        // The store has to be in place before asignarDispositivo writes to the current registry,
        // and the device has to be assigned before the port is opened.
        m_almacen = std::make_unique<plat::ScopedRegistryStore>(m_carpeta.path());
        asignarDispositivo(2, m_pty.ruta());
        m_puerto.SetNotifyErrors(eNotifyErr::neEvent);
        // Errors arrive as events and their codes pile up in m_errores, which lets the tests
        // compare the exact sequence.
        m_puerto.SetOnError([this](TSerial &s) { m_errores.append(s.ErrorCode()); });
        m_puerto.SetPort(2);
    }
    // The lists filled by the handlers are declared after m_puerto and so are destroyed before it.
    // Closing the port here stops its notices while those lists still exist.
    void TearDown() override { m_puerto.SetActive(false); }

    void asignarDispositivo(int puerto, const QString &ruta)
    {
        auto &registro = plat::Registry::current();
        registro.createKey(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie());
        registro.setValue(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie(),
                          QStringLiteral("COM%1").arg(puerto),
                          plat::RegistryValue::fromString(ruta));
    }

    // Collects in `recibido` what OnRxData announces, read with ReadString.
    void recogerDatos()
    {
        // The bytes are received by an event thread, so the handler checks that the notice was
        // delivered on the main thread.
        m_puerto.SetOnRxData([this](TSerial &s) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            ++m_avisosDatos;
            QByteArray trozo;
            // One notice may cover more bytes than one read returns, so reading goes on until
            // nothing is left. Each piece is held to the queue size plus one.
            while (s.ReadString(trozo) > 0) {
                EXPECT_LE(trozo.size(), s.RxQueueSize() + 1);
                m_recibido += trozo;
            }
        });
    }

    void recogerMensajes()
    {
        m_puerto.SetRxEventMode(eOpModes::rxMessage);
        // One character is expected after the end, as in STX "Z" ETX "Q".
        m_puerto.SetMessageAppendCount(1);
        m_puerto.SetOnMessage([this](TSerial &, const QByteArray &mensaje) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            m_mensajes.append(mensaje);
        });
    }

    QTemporaryDir m_carpeta;
    Pseudoterminal m_pty;
    std::unique_ptr<plat::ScopedRegistryStore> m_almacen;
    TSerial m_puerto;
    QList<int> m_errores;
    QByteArray m_recibido;
    int m_avisosDatos = 0;
    QList<QByteArray> m_mensajes;
};

TEST_F(PuertoSerie, AbreElDispositivoDelAlmacenYUnaLineaSinModemNoEsUnError)
{
    // Together with the dialog mode below, this catches any error the component would show, and
    // the test ends by requiring that nothing was shown.
    plat::ScopedScriptedPresenter presentador;
    m_puerto.SetNotifyErrors(eNotifyErr::neDialog);
    // A second opening of the line, made before the component takes it for itself, to see
    // what the component set.
    const int observador = ::open(m_pty.ruta().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(observador, 0);

    m_puerto.SetActive(true);
    ASSERT_TRUE(m_puerto.Active());
    EXPECT_EQ(m_puerto.Dispositivo(), m_pty.ruta());
    EXPECT_TRUE(m_puerto.HiloEventosEnMarcha());

    // The settings belong to the line and not to a descriptor, so the observer reads what the
    // component applied through its own opening.
    termios linea{};
    ASSERT_EQ(::tcgetattr(observador, &linea), 0);
    EXPECT_EQ(cfgetospeed(&linea), B9600);
    // (A pseudo-terminal keeps 8 data bits without parity whatever it is told.)
    EXPECT_EQ(linea.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(linea.c_cflag & CSTOPB, 0u);

    // A pseudo-terminal has no modem signals and no break: not supported, not failed.
    m_puerto.SetSignal(eModemOutSignal::msRTS, false);
    m_puerto.SetSignal(eModemOutSignal::msDTR, true);
    m_puerto.Break(5);
    m_puerto.ZapRxQueue();
    m_puerto.ZapTxQueue();

    // A new speed on an open port reopens it at that speed, free speeds included.
    m_puerto.SetBaudrate(115200);
    EXPECT_TRUE(m_puerto.Active());
    ASSERT_EQ(::tcgetattr(observador, &linea), 0);
    EXPECT_EQ(cfgetospeed(&linea), B115200);
    m_puerto.SetBaudrate(56000);
    EXPECT_TRUE(m_puerto.Active());
    // 56000 has no speed constant, so cfgetospeed cannot name it and the numeric speed is read
    // instead.
    EXPECT_EQ(VelocidadDeLinea(observador), 56000);
    m_puerto.SetStopBits(eStopBits::st2bit);
    EXPECT_TRUE(m_puerto.Active());
    ASSERT_EQ(::tcgetattr(observador, &linea), 0);
    EXPECT_EQ(linea.c_cflag & CSTOPB, tcflag_t(CSTOPB));
    // Changing the stop bits must not lose the free speed set before.
    EXPECT_EQ(VelocidadDeLinea(observador), 56000);

    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'|').toStdString();
    EXPECT_EQ(m_puerto.ErrorCode(), 0);
    ::close(observador);
}

TEST_F(PuertoSerie, UnaVelocidadOUnPuertoFueraDeLaListaSeRechazan)
{
    plat::ScopedScriptedPresenter presentador;
    m_puerto.SetActive(true);
    for (int velocidad : {4000, 0, 230400})
        m_puerto.SetBaudrate(velocidad);
    for (int puerto : {0, 10})
        m_puerto.SetPort(puerto);
    EXPECT_EQ(m_puerto.Baudrate(), 9600);
    EXPECT_EQ(m_puerto.Port(), 2);
    EXPECT_TRUE(m_puerto.Active());
    // Rejected values reach the presenter although the fixture set the event mode. Three speeds
    // and two ports give five errors in call order, so the first names 4000 and the last names 10.
    const QStringList errores = presentador->texts(plat::Presenter::Kind::Error);
    ASSERT_EQ(errores.size(), 5);
    EXPECT_TRUE(errores[0].contains(QStringLiteral("4000"))) << errores[0].toStdString();
    EXPECT_TRUE(errores[4].contains(QStringLiteral("10"))) << errores[4].toStdString();
}

TEST_F(PuertoSerie, UnDispositivoQueNoExisteOQueNoEsUnaLineaDejaElPuertoCerrado)
{
    // Taken before the failed openings, to show below that neither of them leaves a descriptor
    // behind.
    const int antes = descriptoresAbiertos();
    asignarDispositivo(5, m_carpeta.filePath(QStringLiteral("no-existe")));
    m_puerto.SetPort(5);
    m_puerto.SetActive(true);
    EXPECT_FALSE(m_puerto.Active());
    EXPECT_FALSE(m_puerto.HiloEventosEnMarcha());
    EXPECT_EQ(m_errores, QList<int>{ENOENT});
    EXPECT_EQ(m_puerto.ErrorCode(), ENOENT);

    // A plain file opens, but it has no line to set.
    QFile archivo(m_carpeta.filePath(QStringLiteral("archivo")));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    asignarDispositivo(6, archivo.fileName());
    m_puerto.SetPort(6);
    m_puerto.SetActive(true);
    EXPECT_FALSE(m_puerto.Active());
    // The plain file gets past opening and fails with ENOTTY when treated as a terminal, so the
    // component has to close what it had already opened.
    EXPECT_EQ(m_errores, (QList<int>{ENOENT, ENOTTY}));
    EXPECT_EQ(descriptoresAbiertos(), antes);

    // With the dialog, the person reads the system's text.
    plat::ScopedScriptedPresenter presentador;
    m_puerto.SetNotifyErrors(eNotifyErr::neDialog);
    m_puerto.SetPort(5);
    m_puerto.SetActive(true);
    const QStringList errores = presentador->texts(plat::Presenter::Kind::Error);
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains(TSerial::TextoError(ENOENT))) << errores[0].toStdString();
}

TEST_F(PuertoSerie, EscribeYLeeEnLosDosSentidos)
{
    recogerDatos();
    m_puerto.SetActive(true);
    ASSERT_TRUE(m_puerto.Active());

    // Every byte goes as it is: no translation of line ends, flow characters or high bytes.
    m_puerto.WriteChar(u'A');
    m_puerto.WriteChar(char16_t(0x0142)); // the low 8 bits: 0x42, "B"
    // The length is explicit because the text contains a zero byte: four letters, two line-end
    // characters and five special bytes make 11.
    const QByteArray texto("hola\r\n\x11\x13\xff\x00\x7f", 11);
    m_puerto.WriteString(texto);
    EXPECT_EQ(m_puerto.WrittenBytes(), texto.size());
    EXPECT_EQ(m_pty.leer(2 + texto.size()), "AB" + texto);

    char c = 'z';
    // With nothing waiting, ReadChar returns 0 and leaves the variable alone, while ReadString
    // empties its argument.
    EXPECT_EQ(m_puerto.ReadChar(c), 0);
    EXPECT_EQ(c, 'z');
    QByteArray vacio("previo");
    EXPECT_EQ(m_puerto.ReadString(vacio), 0);
    EXPECT_TRUE(vacio.isEmpty());

    const QByteArray respuesta("\x05respuesta\r\n\x00\xfe", 14);
    m_pty.escribir(respuesta);
    // qWaitFor runs the event loop while it waits. Without that, notices sent from the event
    // thread would not be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_recibido.size() >= respuesta.size(); }, 5000));
    EXPECT_EQ(m_recibido, respuesta);
    EXPECT_GE(m_avisosDatos, 1);

    // Bytes nobody has read wait in the queue; ReadChar takes them one by one.
    m_puerto.SetOnRxData(nullptr);
    m_pty.escribir("xy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_puerto.RxWaiting() == 2; }, 5000));
    EXPECT_EQ(m_puerto.ReadChar(c), 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(m_puerto.ReadChar(c), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(m_puerto.ReadChar(c), 0);
    EXPECT_EQ(m_puerto.TxWaiting(), 0);
    EXPECT_TRUE(m_errores.isEmpty());
}

TEST_F(PuertoSerie, TrozosEspaciadosPorDebajoYPorEncimaDeLosPlazosLleganEnteros)
{
    recogerMensajes();
    m_puerto.SetActive(true);
    ASSERT_TRUE(m_puerto.Active());

    // Gaps of 50 ms (under the 100 ms read wait) and 150 ms (over it) inside frames.
    struct Trozo
    {
        QByteArray bytes;
        int pausaMs;
    };
    // "xx" and "basura" fall outside any frame. The first frame is spread over four chunks, with a
    // gap before its end and another before its appended "K"; the second gets its appended "Q"
    // after 150 ms.
    const Trozo trozos[] = {
        {"xx", 50},
        {QByteArray(1, STX) + "AB", 50},
        {"CD", 150},
        {QByteArray(1, ETX), 150},
        {"K", 50},
        {"basura", 150},
        {QByteArray(1, STX) + "Z" + ETX, 150},
        {"Q", 0},
    };
    QByteArray todo;
    for (const Trozo &t : trozos) {
        m_pty.escribir(t.bytes);
        todo += t.bytes;
        QTest::qWait(t.pausaMs);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_mensajes.size() >= 2; }, 5000));
    // Leaves time for an unwanted third message to turn up before the exact comparison.
    QTest::qWait(50);
    EXPECT_EQ(m_mensajes, (QList<QByteArray>{QByteArray(1, STX) + "ABCD" + ETX + "K",
                                             QByteArray(1, STX) + "Z" + ETX + "Q"}));

    // The same chunks in the plain mode: every byte reaches the reader.
    m_puerto.SetRxEventMode(eOpModes::rxNormal);
    recogerDatos();
    for (const Trozo &t : trozos) {
        m_pty.escribir(t.bytes);
        QTest::qWait(t.pausaMs);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_recibido.size() >= todo.size(); }, 5000));
    EXPECT_EQ(m_recibido, todo);
    EXPECT_TRUE(m_errores.isEmpty());
}

TEST_F(PuertoSerie, LaBasuraNoRompeNiLaLecturaNiLosMensajes)
{
    const QByteArray basura = bytesAlAzar(8192, 21);
    recogerDatos();
    m_puerto.SetActive(true);
    m_pty.escribir(basura);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_recibido.size() >= basura.size(); }, 5000));
    EXPECT_EQ(m_recibido, basura);

    // Framed: garbage, one filler byte (it ends whatever the garbage left half done), a frame.
    recogerMensajes();
    const QByteArray trama = QByteArray(1, STX) + "0012345" + ETX + "C";
    // If the garbage ends right after an end character, the assembler still expects one appended
    // byte. "F" fills that place; without it the frame's own STX would be swallowed and the frame
    // lost.
    m_pty.escribir(bytesAlAzar(8192, 22) + "F" + trama);
    // Random bytes may form messages by chance, so only the last one is compared.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !m_mensajes.isEmpty() && m_mensajes.last() == trama; }, 5000));
    EXPECT_TRUE(m_errores.isEmpty());
}

TEST_F(PuertoSerie, UnaTramaDe64KiBPasaEnLosDosSentidos)
{
    // Letters only, so no start or end character appears inside the body. The whole frame is 1 +
    // 65536 + 1 + 1 = 65539 bytes.
    QByteArray cuerpo(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < cuerpo.size(); ++i)
        cuerpo[i] = char('A' + i % 26);
    const QByteArray trama = QByteArray(1, STX) + cuerpo + ETX + "C";

    recogerMensajes();
    m_puerto.SetActive(true);
    ASSERT_TRUE(m_puerto.Active());
    // The device writes from a thread of its own because the main thread must keep running the
    // event loop to receive the message.
    std::thread escritor([&] { escribirTodo(m_pty.maestro(), trama); });
    const bool llego = QTest::qWaitFor([&] { return !m_mensajes.isEmpty(); }, 20000);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    escritor.join();
    ASSERT_TRUE(llego);
    ASSERT_EQ(m_mensajes.size(), 1);
    EXPECT_EQ(m_mensajes[0], trama);

    // Read from the main thread, a queue's worth at a time.
    m_puerto.SetRxEventMode(eOpModes::rxNormal);
    recogerDatos();
    std::thread otro([&] { escribirTodo(m_pty.maestro(), cuerpo); });
    const bool todo = QTest::qWaitFor([&] { return m_recibido.size() >= cuerpo.size(); }, 20000);
    otro.join();
    ASSERT_TRUE(todo);
    EXPECT_EQ(m_recibido, cuerpo);

    // Written by the component while the device reads.
    m_puerto.SetBaudrate(115200);
    QByteArray leido;
    // The device must read while WriteString is sending, since the line cannot hold the whole
    // frame. leido is touched by the main thread only after the join.
    std::thread lector([&] { leido = m_pty.leer(trama.size()); });
    m_puerto.WriteString(trama);
    lector.join();
    EXPECT_EQ(m_puerto.WrittenBytes(), trama.size());
    EXPECT_EQ(leido, trama);
    EXPECT_TRUE(m_errores.isEmpty());
}

TEST_F(PuertoSerie, UnaEscrituraQueElOtroExtremoNoLeeTerminaEnSuPlazo)
{
    // At this speed a block of 256 bytes may wait 500 ms, one character 1000 ms.
    m_puerto.SetBaudrate(115200);
    m_puerto.SetActive(true);
    ASSERT_TRUE(m_puerto.Active());
    // Fill the line until the driver takes no more: the device never reads.
    m_puerto.SetNotifyErrors(eNotifyErr::neNone);
    const QByteArray bloque(256, 'x');
    int tandas = 0;
    // Each round sends 256 bytes until one is not taken whole. The limit of 1000 rounds keeps a
    // line that never fills from looping forever.
    do {
        m_puerto.WriteString(bloque);
        ++tandas;
    } while (m_puerto.WrittenBytes() == bloque.size() && tandas < 1000);
    ASSERT_LT(tandas, 1000);
    // The code is kept even when errors are not notified.
    EXPECT_EQ(m_puerto.ErrorCode(), ETIMEDOUT);

    m_puerto.SetNotifyErrors(eNotifyErr::neEvent);
    m_puerto.WriteChar(u'y');
    EXPECT_EQ(m_puerto.WrittenBytes(), 0);
    // The timeout met while filling the line was not notified, so the list holds only the one from
    // WriteChar.
    EXPECT_EQ(m_errores, QList<int>{ETIMEDOUT});
}

TEST_F(PuertoSerie, CerrarDespiertaYUneAlHiloBloqueadoYLiberaLaLinea)
{
    const int antes = descriptoresAbiertos();
    for (int vez = 0; vez < 20; ++vez) {
        SCOPED_TRACE(vez);
        m_puerto.SetActive(true);
        ASSERT_TRUE(m_puerto.Active());
        // Waits until the event thread is really blocked, so that closing has to wake it and not
        // just catch it between steps.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_puerto.HiloEventosEsperando(); }, 5000));
        EXPECT_EQ(TSerial::HilosEventosVivos(), 1);
        EXPECT_FALSE(m_pty.esclavoCerrado());

        m_puerto.SetActive(false);
        EXPECT_FALSE(m_puerto.Active());
        EXPECT_FALSE(m_puerto.HiloEventosEnMarcha());
        EXPECT_EQ(TSerial::HilosEventosVivos(), 0);
        // Nobody holds the line any more.
        EXPECT_TRUE(m_pty.esclavoCerrado());
        // Checked in each of the 20 rounds, so a descriptor left open by a single cycle is noticed
        // at once.
        EXPECT_EQ(descriptoresAbiertos(), antes);
    }

    // Freeing an open component does the same.
    {
        // Uses the same port 2 and therefore the same device, which m_puerto has released by now.
        // The end of the block destroys it while it is open.
        TSerial otro;
        otro.SetPort(2);
        otro.SetActive(true);
        ASSERT_TRUE(otro.Active());
        ASSERT_TRUE(QTest::qWaitFor([&] { return otro.HiloEventosEsperando(); }, 5000));
    }
    EXPECT_EQ(TSerial::HilosEventosVivos(), 0);
    EXPECT_TRUE(m_pty.esclavoCerrado());
    EXPECT_EQ(descriptoresAbiertos(), antes);
    EXPECT_TRUE(m_errores.isEmpty());
}

TEST_F(PuertoSerie, LosAvisosDeUnaLineaYaCerradaSeDescartan)
{
    recogerDatos();
    m_puerto.SetActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_puerto.HiloEventosEsperando(); }, 5000));
    m_pty.escribir("tarde");
    // Give the event thread time to queue its notice, without letting the loop deliver it.
    for (int i = 0; i < 100 && m_puerto.RxWaiting() < 5; ++i)
        QThread::msleep(10);
    // The bytes can be in the queue slightly before the thread has sent its notice, hence this
    // extra wait. msleep is used because qWait would run the loop and deliver it.
    QThread::msleep(50);
    m_puerto.SetActive(false);
    // Now the loop runs, so a notice left over from the closed line would reach the handler and be
    // counted.
    QTest::qWait(100);
    EXPECT_EQ(m_avisosDatos, 0);
    EXPECT_TRUE(m_recibido.isEmpty());
}

TEST_F(PuertoSerie, LoQueLanzaUnManejadorVaAlGestorYNoCruzaElBucle)
{
    QStringList capturados;
    plat::setUnhandledExceptionHandler([&](QObject *emisor, const std::exception &error) {
        EXPECT_EQ(emisor, &m_puerto);
        capturados.append(plat::unhandledText(error));
    });
    m_puerto.SetOnRxData([](TSerial &s) {
        // The data is read before throwing, so the second notice comes from "dos" and not from
        // bytes left in the queue.
        QByteArray trozo;
        s.ReadString(trozo);
        throw plat::Error(QStringLiteral("fallo del manejador"));
    });
    m_puerto.SetActive(true);
    m_pty.escribir("uno");
    ASSERT_TRUE(QTest::qWaitFor([&] { return capturados.size() == 1; }, 5000));
    // The component goes on: the next arrival is announced again.
    m_pty.escribir("dos");
    ASSERT_TRUE(QTest::qWaitFor([&] { return capturados.size() == 2; }, 5000));
    // The handler refers to a local list, so it is removed before the test returns.
    plat::setUnhandledExceptionHandler(nullptr);
    EXPECT_EQ(capturados.first(), QStringLiteral("fallo del manejador"));
}

TEST_F(PuertoSerie, UnPuertoCerradoNoTieneColasYSusLlamadasFallan)
{
    EXPECT_EQ(m_puerto.RxWaiting(), 0);
    EXPECT_EQ(m_puerto.TxWaiting(), 0);
    char c = 0;
    QByteArray s;
    EXPECT_EQ(m_puerto.ReadChar(c), 0);
    EXPECT_EQ(m_puerto.ReadString(s), 0);
    m_puerto.WriteString("x");
    m_puerto.ZapRxQueue();
    // The two waiting counts return 0 without an error. ReadChar, ReadString, WriteString and
    // ZapRxQueue report EBADF once each, which makes four.
    EXPECT_EQ(m_errores, (QList<int>{EBADF, EBADF, EBADF, EBADF}));
}

TEST_F(PuertoSerie, AvisaCuandoElTransmisorQuedaVacio)
{
    int vacios = 0;
    m_puerto.SetOnTxEmpty([&](TSerial &) { ++vacios; });
    m_puerto.SetActive(true);
    m_puerto.WriteString("ping");
    // One write gives one notice, and the device has not read anything yet at this point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vacios == 1; }, 5000));
    EXPECT_EQ(m_pty.leer(4), "ping");
}

TEST_F(PuertoSerie, SiElOtroExtremoCuelgaSeAvisaUnaVezYSeCierraSinEsperas)
{
    m_puerto.SetActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_puerto.HiloEventosEsperando(); }, 5000));
    m_pty.cerrarMaestro();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_errores.isEmpty(); }, 5000));
    // A line that has hung up stays ready for poll, so a thread that kept watching it would report
    // EIO over and over. These 300 ms would show the repeats.
    QTest::qWait(300);
    EXPECT_EQ(m_errores, QList<int>{EIO});
    // After the error the thread is still alive and waiting, so closing must wake and join it as
    // usual.
    EXPECT_TRUE(m_puerto.HiloEventosEsperando());
    m_puerto.SetActive(false);
    EXPECT_EQ(TSerial::HilosEventosVivos(), 0);
}

} // namespace
