/*
 * Turns the settings of a serial line, or the texts they arrive as, into what the Linux terminal
 * driver takes. Texts are trimmed and mapped to numbers and enums, which AplicarAjustesLinea
 * writes into a termios. A speed without a driver constant needs a second step on the open
 * descriptor, AplicarVelocidadLibre, run after that termios has been set, because setting it again
 * would bring back the placeholder speed. One speed table serves the list, the validity check and
 * the constant lookup, so they cannot disagree.
 */
#include "puerto_serie_linea.h"

#include "registry/registry.h"

#include <QLocale>

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace puerto_serie_linea {

// The kernel's description of a line with free input and output speeds. The C library's
// termios has no room for them, so the line is read and set with the kernel's own calls.
struct TerminoLinux2
{
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
// _IOR and _IOW encode the size of the structure in the request number, so a different layout
// would make a request the kernel does not know: 16 bytes of flags, 1 + 19 of characters and 8 of
// speeds make 44.
static_assert(sizeof(TerminoLinux2) == 44);

const unsigned long kLeerTermino2 = _IOR('T', 0x2A, TerminoLinux2);
const unsigned long kFijarTermino2 = _IOW('T', 0x2B, TerminoLinux2);
const tcflag_t kVelocidadLibre = 0010000; // BOTHER: the speed is c_ispeed/c_ospeed
const int kDesplazamientoEntrada = 16;    // IBSHIFT: where the input speed bits start

struct Velocidad
{
    int baudios;
    speed_t constante;
};

// The accepted speeds with the driver's constant, B0 where there is none.
const Velocidad kVelocidades[] = {
    {110, B110},   {300, B300},     {600, B600},       {1200, B1200},   {2400, B2400},
    {4800, B4800}, {9600, B9600},   {14400, B0},       {19200, B19200}, {38400, B38400},
    {56000, B0},   {57600, B57600}, {115200, B115200}, {128000, B0},    {256000, B0},
};

QString limpio(const QString &texto)
{
    return texto.trimmed();
}

} // namespace puerto_serie_linea

// Built on the first call and kept for the life of the program, so the reference stays valid.
const std::vector<int> &BaudratesValidos()
{
    static const std::vector<int> lista = [] {
        std::vector<int> v;
        for (const auto &velocidad : puerto_serie_linea::kVelocidades)
            v.push_back(velocidad.baudios);
        return v;
    }();
    return lista;
}

bool BaudrateValido(int Baudrate)
{
    for (const auto &velocidad : puerto_serie_linea::kVelocidades)
        if (velocidad.baudios == Baudrate)
            return true;
    return false;
}

// B0 answers both an accepted speed without a constant and a speed missing from the table; only
// BaudrateValido tells them apart.
speed_t ConstanteVelocidad(int Baudrate)
{
    for (const auto &velocidad : puerto_serie_linea::kVelocidades)
        if (velocidad.baudios == Baudrate)
            return velocidad.constante;
    return B0;
}

// Changes only the bits and control characters named here; the rest of Linea stays as the caller
// passed it.
void AplicarAjustesLinea(termios &Linea, const AjustesLinea &Ajustes)
{
    // Raw 8-bit line: nothing added, removed or translated on the way in or out.
    Linea.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                               IXOFF | IXANY | INPCK | IGNPAR | IUCLC | IMAXBEL);
    Linea.c_oflag &= ~tcflag_t(OPOST);
    Linea.c_lflag &= ~tcflag_t(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    // CSIZE is a field of several bits, so the old size must be cleared before CS7 or CS8 is ORed
    // in.
    Linea.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    Linea.c_cflag |= CREAD | CLOCAL;

    Linea.c_cflag |= Ajustes.DataBits == eDataBits::d8bit ? CS8 : CS7;
    if (Ajustes.StopBits == eStopBits::st2bit)
        Linea.c_cflag |= CSTOPB;
    switch (Ajustes.Parity) {
    case eParity::paNone:
        break;
    case eParity::PaOdd:
        Linea.c_cflag |= PARENB | PARODD;
        break;
    case eParity::paEven:
        Linea.c_cflag |= PARENB;
        break;
    // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
    case eParity::paMark:
        Linea.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case eParity::paSpace:
        Linea.c_cflag |= PARENB | CMSPAR;
        break;
    }
    // A byte that fails the parity check is read as a zero byte.
    if (Ajustes.CheckParity && Ajustes.Parity != eParity::paNone)
        Linea.c_iflag |= INPCK;

    switch (Ajustes.FlowMode) {
    case eFlowControl::fcNone:
    case eFlowControl::fcDTR_DSR:
        break;
    case eFlowControl::fcRTS_CTS:
        Linea.c_cflag |= CRTSCTS;
        break;
    case eFlowControl::fcXON_XOF:
        Linea.c_iflag |= IXON | IXOFF;
        break;
    }
    Linea.c_cc[VSTART] = 17;
    Linea.c_cc[VSTOP] = 19;
    // With both at zero a read on an empty queue returns 0 bytes instead of blocking.
    Linea.c_cc[VMIN] = 0;
    Linea.c_cc[VTIME] = 0;

    const speed_t constante = ConstanteVelocidad(Ajustes.Baudrate);
    // B0 itself must not reach the line, since setting it as the speed means hanging up.
    const speed_t velocidad = constante != B0 ? constante : B38400;
    cfsetispeed(&Linea, velocidad);
    cfsetospeed(&Linea, velocidad);
}

int EsperaEscrituraMs(qsizetype Bytes, int Baudrate)
{
    // Integer division: 9600 baud gives 2 ms a byte, so 1000 bytes may wait 2000 ms, while 100
    // bytes come to 200 and get the minimum of 500.
    const qint64 porByte = Baudrate > 0 ? std::max(1, 20000 / Baudrate) : 1;
    const qint64 espera = std::max<qint64>(500, qint64(Bytes) * porByte);
    // Clamped before narrowing, so a huge byte count cannot turn into a negative wait.
    return int(std::min<qint64>(espera, std::numeric_limits<int>::max()));
}

int PuertoSegunParametro(const QString &Puerto)
{
    const QString texto = puerto_serie_linea::limpio(Puerto);
    if (texto.isEmpty())
        return 1;
    bool ok = false;
    const int numero = texto.toInt(&ok);
    // The range is not checked here: "12" gives 12.
    return ok ? numero : 0;
}

int BaudrateSegunParametro(const QString &Velocidad)
{
    QString texto = puerto_serie_linea::limpio(Velocidad);
    if (texto.isEmpty())
        return 9600;
    // A comma is a decimal sign, not a thousands separator: "9,600" becomes 9.6 and then 10.
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double numero = QLocale::c().toDouble(texto, &ok);
    // The upper bound keeps the rounded value within an int. The result need not be an accepted
    // speed.
    if (!ok || !std::isfinite(numero) || numero < 0 || numero > 1e9)
        return 0;
    return int(std::lround(numero));
}

eParity ParidadSegunParametro(const QString &Paridad)
{
    const QString texto = puerto_serie_linea::limpio(Paridad);
    if (texto.isEmpty() || texto.compare(QLatin1String("Ninguna"), Qt::CaseInsensitive) == 0)
        return eParity::paNone;
    if (texto.compare(QLatin1String("Par"), Qt::CaseInsensitive) == 0)
        return eParity::paEven;
    // Mark and space parity cannot be chosen through this text.
    return eParity::PaOdd;
}

eStopBits BitsStopSegunParametro(const QString &BitsStop)
{
    const QString texto = puerto_serie_linea::limpio(BitsStop);
    return texto.isEmpty() || texto == QLatin1String("1") ? eStopBits::st1bit : eStopBits::st2bit;
}

eDataBits BitsDatosSegunParametro(const QString &BitsDatos)
{
    const QString texto = puerto_serie_linea::limpio(BitsDatos);
    // An empty text gives eight bits, unlike the seven that a new AjustesLinea starts with.
    return texto.isEmpty() || texto == QLatin1String("8") ? eDataBits::d8bit : eDataBits::d7bit;
}

QString ClaveRegistroPuertosSerie()
{
    return QStringLiteral("Software\\Duvurov\\PuertosSerie");
}

QString RutaDispositivoPorDefecto(int Puerto)
{
    return QStringLiteral("/dev/ttyS%1").arg(Puerto - 1);
}

QString RutaDispositivoPuerto(int Puerto)
{
    const auto valor = plat::Registry::current().value(plat::RegistryRoot::LocalMachine,
                                                       ClaveRegistroPuertosSerie(),
                                                       QStringLiteral("COM%1").arg(Puerto));
    // A value of another type or a blank text counts as no value, and the default device is used.
    if (valor &&
        (valor->type == plat::RegistryType::String ||
         valor->type == plat::RegistryType::ExpandString) &&
        !valor->text.trimmed().isEmpty())
        return valor->text.trimmed();
    return RutaDispositivoPorDefecto(Puerto);
}

int AplicarVelocidadLibre(int Descriptor, int Baudrate)
{
    // The current state is read first so that framing and flow control already set on the line
    // survive the change of speed.
    puerto_serie_linea::TerminoLinux2 linea{};
    if (::ioctl(Descriptor, puerto_serie_linea::kLeerTermino2, &linea) != 0)
        return errno;
    // Both speed fields are cleared, or the old constant would mix with the free-speed flag; an
    // input field left at zero makes the input follow the output speed.
    linea.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << puerto_serie_linea::kDesplazamientoEntrada));
    linea.c_cflag |= puerto_serie_linea::kVelocidadLibre;
    linea.c_ispeed = speed_t(Baudrate);
    linea.c_ospeed = speed_t(Baudrate);
    if (::ioctl(Descriptor, puerto_serie_linea::kFijarTermino2, &linea) != 0)
        return errno;
    return 0;
}

int VelocidadDeLinea(int Descriptor)
{
    puerto_serie_linea::TerminoLinux2 linea{};
    if (::ioctl(Descriptor, puerto_serie_linea::kLeerTermino2, &linea) != 0)
        return -1;
    return int(linea.c_ospeed);
}

bool EsNoAdmitido(int CodigoError)
{
    return CodigoError == ENOTTY || CodigoError == EINVAL || CodigoError == ENOTSUP ||
           CodigoError == ENOSYS;
}
