// The rules of the serial line as pure functions: accepted speeds, the attendance parameters'
// texts, the driver's description of the line, write waits, device paths, and the assembly of
// framed messages.
#include "puerto_serie_linea.h"
#include "puerto_serie_mensajes.h"

#include "registry/registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// This test pins down the list itself, while the other tests use its speeds as plain inputs.
TEST(LineaSerie, SoloSeAceptanLasVelocidadesDeLaLista)
{
    // The whole list is compared, order included, so a speed added, removed or moved in
    // BaudratesValidos fails here first.
    const std::vector<int> esperadas = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                        19200, 38400, 56000, 57600, 115200, 128000, 256000};
    EXPECT_EQ(BaudratesValidos(), esperadas);
    for (int velocidad : esperadas)
        EXPECT_TRUE(BaudrateValido(velocidad)) << velocidad;
    // The refused values cover zero, a negative, 9601 right beside the valid 9600, and 230400 and
    // 460800, which Linux drivers know but the list leaves out.
    for (int velocidad : {0, -9600, 75, 4000, 9601, 230400, 460800})
        EXPECT_FALSE(BaudrateValido(velocidad)) << velocidad;
}

TEST(LineaSerie, LosParametrosDeAsistenciaDanLosAjustes)
{
    // Each row holds five raw texts and the five settings expected from them. The conversions are
    // separate functions, so one row exercises all five without one result depending on another.
    struct Caso
    {
        const char *puerto, *velocidad, *paridad, *bitsStop, *bitsDatos;
        int port, baudrate;
        eParity parity;
        eStopBits stopBits;
        eDataBits dataBits;
    };
    using P = eParity;
    using S = eStopBits;
    using D = eDataBits;
    // Blank text counts as empty, and spaces around a value are ignored. "9600,0" and "115200.4"
    // give 9600 and 115200, so comma and point both pass as decimal sign and the fraction is
    // dropped. Parity ignores case. Once a text is present, stop bits are one only for "1" ("0",
    // "2" and "3" give two) and data bits are eight only for "8" ("7", "9" and "x" give seven).
    const Caso casos[] = {
        // Everything empty: port 1 at 9600, no parity, one stop bit, eight data bits.
        {"", "", "", "", "", 1, 9600, P::paNone, S::st1bit, D::d8bit},
        {"  ", " ", "  ", " ", " ", 1, 9600, P::paNone, S::st1bit, D::d8bit},
        {"3", "19200", "Ninguna", "1", "8", 3, 19200, P::paNone, S::st1bit, D::d8bit},
        {"9", "4800", "Par", "2", "7", 9, 4800, P::paEven, S::st2bit, D::d7bit},
        {" 2 ", "9600,0", "par ", "0", "9", 2, 9600, P::paEven, S::st2bit, D::d7bit},
        {"1", "115200.4", "NINGUNA", "3", "x", 1, 115200, P::paNone, S::st2bit, D::d7bit},
        // Any other parity text is odd.
        {"1", "1200", "Impar", "1", "8", 1, 1200, P::PaOdd, S::st1bit, D::d8bit},
        {"1", "1200", "Ninguno", "1", "8", 1, 1200, P::PaOdd, S::st1bit, D::d8bit},
        // Texts that are not numbers give 0, which the port then refuses.
        {"COM1", "rápida", "", "", "", 0, 0, P::paNone, S::st1bit, D::d8bit},
        {"12", "-9600", "", "", "", 12, 0, P::paNone, S::st1bit, D::d8bit},
    };
    for (const Caso &c : casos) {
        // The rows have no name, so a failure is identified by its five input texts.
        SCOPED_TRACE(QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(QString::fromUtf8(c.puerto), QString::fromUtf8(c.velocidad),
                              QString::fromUtf8(c.paridad), QString::fromUtf8(c.bitsStop),
                              QString::fromUtf8(c.bitsDatos))
                         .toStdString());
        EXPECT_EQ(PuertoSegunParametro(QString::fromUtf8(c.puerto)), c.port);
        EXPECT_EQ(BaudrateSegunParametro(QString::fromUtf8(c.velocidad)), c.baudrate);
        EXPECT_EQ(ParidadSegunParametro(QString::fromUtf8(c.paridad)), c.parity);
        EXPECT_EQ(BitsStopSegunParametro(QString::fromUtf8(c.bitsStop)), c.stopBits);
        EXPECT_EQ(BitsDatosSegunParametro(QString::fromUtf8(c.bitsDatos)), c.dataBits);
    }
}

TEST(LineaSerie, LaDescripcionDelControladorSigueLosAjustes)
{
    struct Caso
    {
        AjustesLinea ajustes;
        tcflag_t cflag; // within the mask below
        tcflag_t iflag; // within INPCK | IXON | IXOFF
        speed_t velocidad;
    };
    // Only the bits chosen by the settings are compared as a group. Speed, CREAD, CLOCAL and HUPCL
    // also live in c_cflag and are checked on their own below.
    const tcflag_t mascara = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    using P = eParity;
    using F = eFlowControl;
    // With CMSPAR the parity bit is fixed: PARODD set makes it mark and PARODD clear makes it
    // space, hence the difference between the 4800 and 19200 rows. INPCK is expected only where
    // there is parity and the last setting is true: the 2400 row has odd parity but false, so it
    // expects 0, and the rows without parity expect 0 in spite of true.
    const Caso casos[] = {
        // A new component: 9600, 7 data bits, no parity, one stop bit, no flow control.
        {{}, CS7, 0, B9600},
        {{9600, P::paNone, eDataBits::d8bit, eStopBits::st1bit, F::fcNone, true}, CS8, 0, B9600},
        {{1200, P::paEven, eDataBits::d7bit, eStopBits::st2bit, F::fcNone, true},
         CS7 | PARENB | CSTOPB,
         INPCK,
         B1200},
        {{2400, P::PaOdd, eDataBits::d8bit, eStopBits::st1bit, F::fcNone, false},
         CS8 | PARENB | PARODD,
         0,
         B2400},
        {{4800, P::paMark, eDataBits::d8bit, eStopBits::st1bit, F::fcNone, true},
         CS8 | PARENB | PARODD | CMSPAR,
         INPCK,
         B4800},
        {{19200, P::paSpace, eDataBits::d7bit, eStopBits::st1bit, F::fcNone, true},
         CS7 | PARENB | CMSPAR,
         INPCK,
         B19200},
        {{38400, P::paNone, eDataBits::d8bit, eStopBits::st1bit, F::fcRTS_CTS, true},
         CS8 | CRTSCTS,
         0,
         B38400},
        {{57600, P::paNone, eDataBits::d8bit, eStopBits::st1bit, F::fcXON_XOF, true},
         CS8,
         IXON | IXOFF,
         B57600},
        // No DSR/DTR handshake in the driver: no flow control at all.
        {{115200, P::paNone, eDataBits::d8bit, eStopBits::st1bit, F::fcDTR_DSR, true},
         CS8,
         0,
         B115200},
        // Speeds without a constant carry a placeholder; the free speed is set afterwards.
        {{56000, P::paNone, eDataBits::d8bit, eStopBits::st1bit, F::fcNone, true}, CS8, 0, B38400},
        {{256000, P::paNone, eDataBits::d8bit, eStopBits::st1bit, F::fcNone, true}, CS8, 0, B38400},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ajustes.Baudrate);
        // Start from a description with every flag set, as a line left by another program.
        termios linea;
        // Clearing has to be proved as well as setting. With every bit at 1, a flag that
        // AplicarAjustesLinea fails to turn off shows up as a mismatch, which a zeroed structure
        // would hide.
        std::memset(&linea, 0xFF, sizeof linea);
        AplicarAjustesLinea(linea, c.ajustes);
        EXPECT_EQ(linea.c_cflag & mascara, c.cflag);
        EXPECT_EQ(linea.c_iflag & (INPCK | IXON | IXOFF), c.iflag);
        EXPECT_EQ(cfgetospeed(&linea), c.velocidad);
        // Input and output speeds are read by separate calls, so both are checked against the same
        // constant.
        EXPECT_EQ(cfgetispeed(&linea), c.velocidad);
        // Always a raw line that receives and ignores the modem lines for opening.
        EXPECT_EQ(linea.c_cflag & (CREAD | CLOCAL | HUPCL), CREAD | CLOCAL);
        // Without ICANON bytes arrive without waiting for a line end, and without ISIG a byte 3,
        // the usual interrupt character and also a frame end, stays data.
        EXPECT_EQ(linea.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(linea.c_oflag & OPOST, 0u);
        EXPECT_EQ(linea.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IGNBRK | BRKINT), 0u);
        // With VMIN and VTIME both at zero a read returns at once with whatever has arrived, even
        // nothing, so any waiting must happen outside the read.
        EXPECT_EQ(linea.c_cc[VMIN], 0);
        EXPECT_EQ(linea.c_cc[VTIME], 0);
        // 17 and 19 are the XON and XOFF characters. They are expected in every row, also where
        // software flow control is off.
        EXPECT_EQ(linea.c_cc[VSTART], 17);
        EXPECT_EQ(linea.c_cc[VSTOP], 19);
    }
}

TEST(LineaSerie, UnaEscrituraEsperaSegunLaVelocidad)
{
    struct Caso
    {
        qsizetype bytes;
        int baudrate;
        int ms;
    };
    // The rows agree with 20000 / baudrate milliseconds per byte, rounded down but at least 1,
    // times the bytes, with a floor of 500. At 110 that is 181 per byte, so 300 bytes give 54300;
    // at 1200 it is 16, so 100 bytes give 1600; at 115200 the division gives 0, 1 is used instead,
    // and 65536 bytes give 65536. Ten bytes at 9600 come to 20 and get 500.
    const Caso casos[] = {
        {100, 1200, 1600}, {10, 9600, 500},     {0, 9600, 500},         {1000, 9600, 2000},
        {300, 110, 54300}, {1000, 38400, 1000}, {65536, 115200, 65536}, {100, 256000, 500},
        {1, 300, 500},     {5000, 19200, 5000},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(EsperaEscrituraMs(c.bytes, c.baudrate), c.ms) << c.bytes << " a " << c.baudrate;
}

TEST(LineaSerie, ElDispositivoDeUnPuertoSaleDelAlmacenDeAjustes)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // Declared after the folder so that it is destroyed first, while the folder it was given still
    // exists.
    plat::ScopedRegistryStore almacen(carpeta.path());

    // With nothing stored, port n is /dev/ttyS(n-1), because ports count from 1 and devices from
    // 0.
    EXPECT_EQ(RutaDispositivoPuerto(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(RutaDispositivoPuerto(9), QStringLiteral("/dev/ttyS8"));

    auto &registro = plat::Registry::current();
    registro.createKey(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie());
    // The name is stored in lower case and the path with spaces around it. Port 3 must still find
    // it and get the trimmed path.
    registro.setValue(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie(),
                      QStringLiteral("com3"),
                      plat::RegistryValue::fromString(QStringLiteral(" /dev/ttyUSB0 ")));
    registro.setValue(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie(),
                      QStringLiteral("COM4"), plat::RegistryValue::fromString(QString()));
    registro.setValue(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie(),
                      QStringLiteral("COM5"), plat::RegistryValue::fromDWord(7));

    EXPECT_EQ(RutaDispositivoPuerto(3), QStringLiteral("/dev/ttyUSB0"));
    // An empty value or one of another type leaves the port where it always is.
    EXPECT_EQ(RutaDispositivoPuerto(4), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(RutaDispositivoPuerto(5), QStringLiteral("/dev/ttyS4"));
    // The key exists by now but has no value for port 2, so the default path applies again.
    EXPECT_EQ(RutaDispositivoPuerto(2), QStringLiteral("/dev/ttyS1"));
}

// Feeds the bytes one by one and returns the messages handed out.
QList<QByteArray> ensamblar(EnsambladorMensaje &ensamblador, const QByteArray &bytes, char inicio,
                            char fin, int anexos)
{
    // The assembler belongs to the caller, so a message left half done carries over into the next
    // call.
    QList<QByteArray> mensajes;
    for (char c : bytes)
        if (auto mensaje = ensamblador.Anadir(c, inicio, fin, anexos))
            mensajes.append(*mensaje);
    return mensajes;
}

TEST(MensajesSerie, SeEnsamblanEntreInicioFinYAnexos)
{
    struct Caso
    {
        const char *nombre;
        QByteArray recibido;
        char inicio, fin;
        int anexos;
        QList<QByteArray> mensajes;
        eMsgState estadoFinal;
    };
    // The literals are split because a hex escape takes every hex digit that follows: "\x02AB"
    // would be read as one character. The rows starting with zero give the length 5 explicitly,
    // since a plain C string would end at that byte. In the row with start and end both 3, the
    // second 3 restarts the message, so it stays in msStarted.
    const Caso casos[] = {
        {"lo de fuera se tira",
         "x\x02"
         "AB\x03"
         "Cy",
         2,
         3,
         1,
         {"\x02"
          "AB\x03"
          "C"},
         eMsgState::msDone},
        {"sin anexos, lo que sigue al fin se tira",
         "\x02"
         "AB\x03"
         "zz\x02"
         "D\x03",
         2,
         3,
         0,
         {"\x02"
          "AB\x03",
          "\x02"
          "D\x03"},
         eMsgState::msDone},
        {"un inicio dentro reinicia",
         "\x02"
         "AB\x02"
         "CD\x03"
         "K",
         2,
         3,
         1,
         {"\x02"
          "CD\x03"
          "K"},
         eMsgState::msDone},
        {"tras el fin todo es anexo, inicio incluido",
         "\x02"
         "A\x03\x02\x03",
         2,
         3,
         2,
         {QByteArray("\x02"
                     "A\x03\x02\x03")},
         eMsgState::msDone},
        {"un fin fuera de mensaje se tira",
         "\x03"
         "AB\x03",
         2,
         3,
         0,
         {},
         eMsgState::msNone},
        {"inicio igual al fin nunca termina",
         "\x03"
         "AB\x03"
         "CD",
         3,
         3,
         0,
         {},
         eMsgState::msStarted},
        {"inicio cero como en los terminales",
         QByteArray("\x00"
                    "12\x03"
                    "L",
                    5),
         0,
         3,
         1,
         {QByteArray("\x00"
                     "12\x03"
                     "L",
                     5)},
         eMsgState::msDone},
        {"anexos pendientes",
         "\x02"
         "AB\x03"
         "C",
         2,
         3,
         3,
         {},
         eMsgState::msEnded},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EnsambladorMensaje ensamblador;
        EXPECT_EQ(ensamblar(ensamblador, c.recibido, c.inicio, c.fin, c.anexos), c.mensajes);
        EXPECT_EQ(ensamblador.Estado(), c.estadoFinal);
    }
}

TEST(MensajesSerie, UnMensajeSinFinNoCreceSinLimite)
{
    EnsambladorMensaje ensamblador;
    // Ten bytes over the bound: the byte after the first kMaximoMensaje drops the message, and the
    // rest, the end character and "C" then fall outside any message.
    QByteArray largo(EnsambladorMensaje::kMaximoMensaje + 10, 'A');
    largo[0] = '\x02';
    EXPECT_TRUE(ensamblar(ensamblador,
                          largo + "\x03"
                                  "C",
                          2, 3, 1)
                    .isEmpty());
    EXPECT_EQ(ensamblador.Estado(), eMsgState::msNone);
    // The next message is whole again.
    EXPECT_EQ(ensamblar(ensamblador,
                        "\x02"
                        "OK\x03"
                        "C",
                        2, 3, 1),
              QList<QByteArray>{"\x02"
                                "OK\x03"
                                "C"});

    // A message of exactly the bound still passes.
    QByteArray justo(EnsambladorMensaje::kMaximoMensaje, 'B');
    justo[0] = '\x02';
    const auto mensajes = ensamblar(ensamblador,
                                    justo + "\x03"
                                            "C",
                                    2, 3, 1);
    ASSERT_EQ(mensajes.size(), 1);
    // Only bytes before the end count towards the bound, so the end and the one appended character
    // come on top of it.
    EXPECT_EQ(mensajes[0].size(), EnsambladorMensaje::kMaximoMensaje + 2);
}

} // namespace
