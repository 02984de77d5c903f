/*
 * Provides the system services the rest of the program builds on: paths, file masks, copying and
 * deleting, waiting, running programs, host and version facts, screen density, and placing or
 * finding interface objects. Paths accept backslashes and are turned to slashes before use. Mask
 * functions share one splitter and one matcher, so listing and deleting select names by the same
 * rules. The main form is kept in a single weak pointer that alignment and screen lookups read, so
 * it has to be set before they can use it.
 */
#include "rutinas_sistema.h"

#include "opciones.h"
#include "rutinas_texto.h"

#include "common/valores_servicios.h"

#include "base/component.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "dataset/dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace rutinas_sistema {

// Names that differ only in case are equal under this order, so a set built with it keeps the
// first one inserted.
struct SistemaMenorSinCaso
{
    bool operator()(const QString &a, const QString &b) const
    {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};
using SistemaListaOrdenada = std::set<QString, SistemaMenorSinCaso>;

bool coincideGlob(QStringView nombre, QStringView patron)
{
    // n and p walk the name and the pattern; estrella is the place of the latest "*" and desde the
    // name position its retries start from. For "abcbd" against "a*bd" the star first takes
    // nothing, "b" matches but "c" is not "d", so the star takes "b", then "bc", after which "bd"
    // fits and the match succeeds.
    qsizetype n = 0, p = 0, estrella = -1, desde = 0;
    while (n < nombre.size()) {
        if (p < patron.size() &&
            (patron[p] == u'?' || patron[p].toCaseFolded() == nombre[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < patron.size() && patron[p] == u'*') {
            // The star is first tried as matching nothing; the position is kept so that it can
            // grow later.
            estrella = p++;
            desde = n;
        } else if (estrella >= 0) {
            // Mismatch after a star: let it take one more character and try the rest of the
            // pattern again. Going back to the latest star is enough, since an earlier one could
            // only give up characters the latest can take itself.
            p = estrella + 1;
            n = ++desde;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < patron.size() && patron[p] == u'*')
        ++p;
    return p == patron.size();
}

// The folder part of a mask, with its trailing "/" ("" when it has none), and its pattern.
std::pair<QString, QString> partesMascara(const QString &Mascara)
{
    const QString ruta = RutaSistema(Mascara);
    // Without a slash barra is -1, so the folder part is empty and the whole text is the pattern:
    // "datos\*.txt" gives "datos/" and "*.txt", while "*.txt" gives "" and "*.txt".
    const qsizetype barra = ruta.lastIndexOf(u'/');
    return {ruta.left(barra + 1), ruta.mid(barra + 1)};
}

// An empty folder part means the current folder. Callers keep the empty text as their prefix, so
// listed names do not gain a "./".
QDir carpetaMascara(const QString &carpeta)
{
    return QDir(carpeta.isEmpty() ? QStringLiteral(".") : carpeta);
}

// Why a program cannot be started, as the platform numbers it (32 or more: it may start).
int codigoArranque(const QString &Programa)
{
    if (Programa.isEmpty())
        return 2;
    if (!Programa.contains(u'/')) {
        // A bare name must be found in the search path. A file of that name in the current folder
        // does not make it startable; it only changes the reason from missing (2) to not runnable
        // (11).
        if (!QStandardPaths::findExecutable(Programa).isEmpty())
            return 32;
        const QFileInfo local(Programa);
        return local.exists() ? 11 : 2;
    }
    const QFileInfo info(Programa);
    // The folder is tested before the file, since a missing folder (3) also makes the file missing
    // (2) and is the more precise answer.
    if (!info.absoluteDir().exists())
        return 3;
    if (!info.exists())
        return 2;
    if (info.isDir() || !info.isExecutable())
        return 11;
    return 32;
}

QStringList partirComando(const QString &Comando)
{
    // Double quotes keep blanks inside one word. Only the program word has its backslashes turned;
    // in the arguments they may be meant literally.
    QStringList partes = QProcess::splitCommand(Comando);
    if (!partes.isEmpty())
        partes[0] = RutaSistema(partes[0]);
    return partes;
}

// Returned by reference so that the setter can assign through it. The QPointer becomes null by
// itself when the form is destroyed, so readers must expect null but never see a dangling pointer.
QPointer<QWidget> &formularioPrincipal()
{
    static QPointer<QWidget> formulario;
    return formulario;
}

} // namespace rutinas_sistema

QString RutaSistema(const QString &Ruta)
{
    return QString(Ruta).replace(u'\\', u'/');
}

bool CoincideMascara(const QString &Nombre, const QString &Patron)
{
    // Matches every name, even one without a dot. ListaArchivosSubcarpetas relies on this to take
    // in whole subfolders.
    if (Patron == QLatin1String("*.*"))
        return true;
    // A final ".*" may stand for no extension at all: "LEEME.*" matches "LEEME" by comparing with
    // the last two characters cut off. A name with a dot goes on to the ordinary match.
    if (Patron.endsWith(QLatin1String(".*")) && !Nombre.contains(u'.') &&
        rutinas_sistema::coincideGlob(Nombre, QStringView(Patron).chopped(2)))
        return true;
    // A pattern ending in "." matches names without an extension ("*." and "LEEME.").
    if (Patron.size() > 1 && Patron.endsWith(u'.'))
        return !Nombre.contains(u'.') &&
               rutinas_sistema::coincideGlob(Nombre, QStringView(Patron).chopped(1));
    return rutinas_sistema::coincideGlob(Nombre, Patron);
}

bool CopiarArchivo(const QString &Origen, const QString &Destino)
{
    namespace fs = std::filesystem;
    const fs::path origen = RutaSistema(Origen).toStdString();
    const fs::path destino = RutaSistema(Destino).toStdString();
    std::error_code error;
    // The overloads taking an error code are used throughout, so a missing or unreadable path
    // gives false instead of an exception.
    if (!fs::is_regular_file(origen, error) || fs::is_directory(destino, error))
        return false;
    // Two different paths can lead to one file, for instance through a link; copying it onto
    // itself is refused.
    if (fs::exists(destino, error) && fs::equivalent(origen, destino, error))
        return false;
    // Copied beside the destination and renamed over it, so a failed copy leaves the old file.
    fs::path temporal = destino;
    // A random suffix keeps simultaneous copies apart. The temporary file lies in the
    // destination's folder, so the rename stays within one file system.
    temporal += ".copia-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    if (!fs::copy_file(origen, temporal, fs::copy_options::overwrite_existing, error))
        return false;
    fs::rename(temporal, destino, error);
    if (error) {
        fs::remove(temporal, error);
        return false;
    }
    return true;
}

bool BorrarArchivos(const QString &Mascara)
{
    const auto [carpeta, patron] = rutinas_sistema::partesMascara(Mascara);
    const QDir dir = rutinas_sistema::carpetaMascara(carpeta);
    if (!dir.exists())
        return false;
    // Stays true when nothing matches. One failure makes the result false, but the remaining
    // entries are still tried.
    bool resultado = true;
    const QFileInfoList entradas =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entrada : entradas) {
        // The list includes hidden entries, so a wide mask deletes those too. A link to a folder
        // is removed as a link, leaving its target alone.
        if (!CoincideMascara(entrada.fileName(), patron))
            continue;
        // A folder is never removed: deleting it as a file fails.
        if ((entrada.isDir() && !entrada.isSymLink()) ||
            !QFile::remove(dir.filePath(entrada.fileName())))
            resultado = false;
    }
    return resultado;
}

QString ListaArchivosSubcarpetas(const QString &Mascaras)
{
    plat::WaitCursor cursor;
    // Masks still to be searched, one folder level at a time. Being a set, it drops repeated masks
    // before they cost a second search.
    rutinas_sistema::SistemaListaOrdenada actuales;
    for (const QString &linea : LineasDeTexto(Mascaras)) {
        if (!linea.isEmpty())
            actuales.insert(RutaSistema(linea));
    }
    rutinas_sistema::SistemaListaOrdenada archivos;
    while (!actuales.empty()) {
        rutinas_sistema::SistemaListaOrdenada siguientes;
        for (const QString &mascara : actuales) {
            const auto [carpeta, patron] = rutinas_sistema::partesMascara(mascara);
            const QDir dir = rutinas_sistema::carpetaMascara(carpeta);
            for (const QString &nombre : dir.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
                if (CoincideMascara(nombre, patron))
                    archivos.insert(carpeta + nombre);
            }
            // Linked folders are left out, which keeps the search from circling through a link to
            // a parent. Hidden folders are entered, whereas the file listing above leaves hidden
            // files out.
            for (const QString &nombre : dir.entryList(QDir::Dirs | QDir::Hidden |
                                                       QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
                // The mask selects folders as well as files. A folder that matches is then taken
                // whole, because its own mask is "*.*"; with "*.txt", a folder not named that way
                // is not entered.
                if (CoincideMascara(nombre, patron))
                    siguientes.insert(carpeta + nombre + QStringLiteral("/*.*"));
            }
        }
        // The search ends when a level adds no more folders.
        actuales = std::move(siguientes);
    }
    rutinas_sistema::SistemaListaOrdenada lista;
    for (const QString &archivo : archivos) {
        // Each folder on the way to a file gets its own line, and the set keeps it once. For
        // "datos/x/a.txt" the lines are "datos", "datos/x" and the file. Starting at index 1 skips
        // the leading slash of an absolute path, which would give an empty line.
        for (qsizetype barra = archivo.indexOf(u'/', 1); barra > 0;
             barra = archivo.indexOf(u'/', barra + 1))
            lista.insert(archivo.left(barra));
        lista.insert(archivo);
    }
    QString resultado;
    for (const QString &linea : lista)
        resultado += linea + CRLF;
    return resultado;
}

void Esperar(int Milisegundos)
{
    if (Milisegundos <= 0)
        return;
    // Without an application, or outside its thread, there are no interface events to keep
    // serving, so a plain sleep is enough. The first test also guards qApp, which is null when no
    // application exists.
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        QThread::msleep(ulong(Milisegundos));
        return;
    }
    // Events are served during the wait, so other code of the application, even the caller's, may
    // run before this returns.
    QEventLoop bucle;
    QTimer::singleShot(Milisegundos, Qt::PreciseTimer, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// The last two parameters have no name because they do not affect the run. The result is 0 once
// the program has started and ended, whatever its exit code, and -1 when it could not start.
int EjecutarYEsperar(const QString &Programa, const QStringList &Argumentos, int, const QString &)
{
    if (Programa.isEmpty())
        return -1;
    QProcess proceso;
    proceso.setProgram(RutaSistema(Programa));
    proceso.setArguments(Argumentos);
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.start();
    if (!proceso.waitForStarted(-1))
        return -1;
    // Waits without limit and without serving events, unlike EjecutarProcesoYEsperar: the calling
    // thread stands still until the program ends.
    proceso.waitForFinished(-1);
    return 0;
}

int EjecutarYEsperar(const QString &Comando, int Ventana, const QString &Modo)
{
    // No shell is involved, so redirections and pipes in the command would reach the program as
    // ordinary arguments.
    const QStringList partes = rutinas_sistema::partirComando(Comando);
    if (partes.isEmpty())
        return -1;
    return EjecutarYEsperar(partes.first(), partes.mid(1), Ventana, Modo);
}

int EjecutarMSDOS(const QString &Comando, int Ventana)
{
    return EjecutarYEsperar(Comando, Ventana, QStringLiteral("MSDOS"));
}

void EjecutarPrograma(const QString &Programa, const QString &Opciones)
{
    const QStringList partes = rutinas_sistema::partirComando(Programa);
    // value(0) gives an empty text for an empty command, which codes as 2, so first() below is
    // reached only when there is a word to start.
    int codigo = rutinas_sistema::codigoArranque(partes.value(0));
    if (codigo >= 32) {
        QProcess proceso;
        proceso.setProgram(partes.first());
        proceso.setArguments(partes.mid(1));
        proceso.setStandardInputFile(QProcess::nullDevice());
        // The program runs on its own and is not waited for; only the failure to launch it is
        // noticed, as code 0.
        if (!proceso.startDetached())
            codigo = 0;
    }
    QString error;
    switch (codigo) {
    case 0:
        error = QStringLiteral("Memoria o Recursos Insuficientes.");
        break;
    case 2:
        error =
            QStringLiteral("El archivo ") + Programa + QStringLiteral(" no ha sido encontrado.");
        break;
    case 3:
        error = QStringLiteral("El camino(path) del archivo ") + Programa +
                QStringLiteral(" no ha sido encontrado.");
        break;
    case 11:
        error = QStringLiteral("El archivo ") + Programa +
                QStringLiteral(" no es válido o no es una aplicación Win32.");
        break;
    // A successful start arrives here with 32 and leaves the error empty, so no message appears.
    default:
        if (codigo < 32)
            error = QStringLiteral("Error desconocido de tipo %1.").arg(codigo);
    }
    if (!error.isEmpty() && !Opciones.contains(QStringLiteral("SinMensaje")))
        plat::presenter().message(plat::Presenter::Kind::Information,
                                  QCoreApplication::applicationName(), error);
}

bool EsProgramaActual(const QString &Programa)
{
    if (Programa.isEmpty())
        return false;
    const QString actual = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
    const QString buscado = Programa.toUpper();
    // Part of the name is enough, in either case: "duv" would match an executable called
    // "duvurov".
    return actual == buscado || actual.contains(buscado);
}

bool GetOSVersionInfo(TOSVersionInfoEx &Info)
{
    // Cleared first, so a failed read leaves default values instead of the caller's old ones.
    Info = TOSVersionInfoEx();
    const QStringList partes = QSysInfo::kernelVersion().split(u'.');
    if (partes.isEmpty() || partes.first().isEmpty())
        return false;
    // Takes the leading digits only, since a kernel version part may carry a suffix: "12-generic"
    // gives 12, and a missing part gives 0.
    const auto numero = [](const QString &texto) {
        qsizetype fin = 0;
        while (fin < texto.size() && texto[fin].isDigit())
            ++fin;
        return texto.left(fin).toInt();
    };
    Info.dwOSVersionInfoSize = kTamanoOSVersionInfoEx;
    Info.dwMajorVersion = numero(partes.value(0));
    Info.dwMinorVersion = numero(partes.value(1));
    Info.dwBuildNumber = numero(partes.value(2));
    Info.dwPlatformId = kPlataformaLinux;
    // On this platform the field carries the product name; DescripcionVersionSO counts on that.
    Info.szCSDVersion = QSysInfo::prettyProductName();
    return true;
}

// Builds four "name=value" lines, with no line break after the last. When Leido is false both
// platform names stay "Desconocida", but the numbers in Info are still printed. The system family
// goes to base and the particular release to nombre: platform 2 with 6 and 1 gives "Windows NT"
// and "Windows 7".
QString DescripcionVersionSO(bool Leido, const TOSVersionInfoEx &Info)
{
    const int mayor = Info.dwMajorVersion;
    const int menor = Info.dwMinorVersion;
    QString base = QStringLiteral("Desconocida");
    QString nombre = base;
    if (Leido) {
        switch (Info.dwPlatformId) {
        case 0:
            base = nombre = QStringLiteral("Windows 3x");
            break;
        case 1:
            base = QStringLiteral("Windows 95");
            // The minor number separates the releases that share major 4: 0 is the first of them
            // and anything else the second.
            nombre = mayor >= 5                 ? QStringLiteral("Windows ME")
                     : mayor == 4 && menor != 0 ? QStringLiteral("Windows 98")
                                                : QStringLiteral("Windows 95");
            break;
        case 2:
            base = QStringLiteral("Windows NT");
            if (mayor <= 4)
                nombre = QStringLiteral("Windows NT");
            else if (mayor == 5)
                nombre = menor == 0   ? QStringLiteral("Windows 2000")
                         : menor == 1 ? QStringLiteral("Windows XP")
                         : menor == 2 ? QStringLiteral("Windows 2003 Server")
                                      : QStringLiteral("Windows NT ?");
            else if (mayor == 6 && menor == 0)
                nombre = Info.wProductType == 3 ? QStringLiteral("Windows 2008 Server")
                                                : QStringLiteral("Windows VISTA");
            else if (mayor == 6 && menor == 1)
                nombre = QStringLiteral("Windows 7");
            else if (mayor == 6 && menor == 2)
                nombre = QStringLiteral("Windows 8");
            else
                nombre = QStringLiteral("Windows NT ?");
            break;
        case kPlataformaLinux:
            base = QStringLiteral("Linux");
            nombre = Info.szCSDVersion.isEmpty() ? base : Info.szCSDVersion;
            break;
        default:
            break;
        }
    }
    // For Linux this text has already been used as the platform name, so it is not repeated as the
    // level.
    const QString nivel = Info.dwPlatformId == kPlataformaLinux ? QString() : Info.szCSDVersion;
    return QStringLiteral("PlataformaBase=") + base + CRLF + QStringLiteral("Plataforma=") +
           nombre + CRLF +
           QStringLiteral("Version=%1.%2.%3").arg(mayor).arg(menor).arg(Info.dwBuildNumber) + CRLF +
           QStringLiteral("Nivel=") + nivel;
}

QString GetVersionWindows()
{
    TOSVersionInfoEx info;
    const bool leido = GetOSVersionInfo(info);
    return DescripcionVersionSO(leido, info);
}

bool GetNombreEIPEquipo(QString &Nombre, QString &IP, QString &Error)
{
    Error.clear();
    // The buffer starts as zeros and one byte less is offered, so the text stays terminated even
    // if a long name is cut.
    char nombre[256] = {};
    if (gethostname(nombre, sizeof nombre - 1) != 0) {
        Nombre = IP = QStringLiteral("Unknown");
        Error = QStringLiteral("gethostname failed");
        return false;
    }
    Nombre = QString::fromLocal8Bit(nombre);
    addrinfo pista = {};
    // Both address families are accepted. Asking for one socket type avoids getting the same
    // address once per type.
    pista.ai_family = AF_UNSPEC;
    pista.ai_socktype = SOCK_STREAM;
    addrinfo *direcciones = nullptr;
    // The name is already known at this point and stays set; only the address is reported as
    // unknown.
    if (getaddrinfo(nombre, nullptr, &pista, &direcciones) != 0 || !direcciones) {
        IP = QStringLiteral("Unknown");
        Error = QStringLiteral("gethostbyname failed");
        return false;
    }
    // The first IPv4 address is preferred; when there is none, the first entry of the list is
    // used.
    const addrinfo *elegida = direcciones;
    for (const addrinfo *d = direcciones; d; d = d->ai_next) {
        if (d->ai_family == AF_INET) {
            elegida = d;
            break;
        }
    }
    // Sized for the longest IPv6 text, which also holds an IPv4 address.
    char texto[INET6_ADDRSTRLEN] = {};
    const void *direccion =
        elegida->ai_family == AF_INET
            ? static_cast<const void *>(
                  &reinterpret_cast<sockaddr_in *>(elegida->ai_addr)->sin_addr)
            : static_cast<const void *>(
                  &reinterpret_cast<sockaddr_in6 *>(elegida->ai_addr)->sin6_addr);
    inet_ntop(elegida->ai_family, direccion, texto, sizeof texto);
    // elegida points into this list, so it can be released only after the address has been written
    // out as text.
    freeaddrinfo(direcciones);
    IP = QString::fromLatin1(texto);
    return true;
}

namespace rutinas_sistema {

QScreen *pantallaPrincipal()
{
    if (QWidget *formulario = FormularioPrincipal(); formulario && formulario->screen())
        return formulario->screen();
    // The cast fails for a console application, which has no screens; the result is then null and
    // callers must allow for it.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

} // namespace rutinas_sistema

int PixelsPorPulgadaX()
{
    QScreen *pantalla = rutinas_sistema::pantallaPrincipal();
    // 96 is the density assumed when there is no screen to ask.
    return pantalla ? qRound(pantalla->logicalDotsPerInchX()) : 96;
}

int PixelsPorPulgadaY()
{
    QScreen *pantalla = rutinas_sistema::pantallaPrincipal();
    return pantalla ? qRound(pantalla->logicalDotsPerInchY()) : 96;
}

QString NuevoGUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QWidget *FormularioPrincipal()
{
    return rutinas_sistema::formularioPrincipal().data();
}

void FijarFormularioPrincipal(QWidget *Formulario)
{
    // Only a weak reference is kept: the form's lifetime stays with whoever owns it, and null
    // clears it.
    rutinas_sistema::formularioPrincipal() = Formulario;
}

void AlinearControl(QWidget &Control, const QString &Posicion)
{
    // A control without a parent is measured against the main form; when that is missing too,
    // nothing moves.
    QWidget *padre = Control.parentWidget() ? Control.parentWidget() : FormularioPrincipal();
    if (!padre)
        return;
    const int w = padre->contentsRect().width();
    const int h = padre->contentsRect().height();
    // The sideways shift applies only inside the main form, and only to horizontal centring. With
    // a width of 800, a control of 200 and a shift of 30, the left edge is 300 + 30 = 330.
    const int desplazamiento =
        padre == FormularioPrincipal() ? Servicios().DesplazamientoLateral : 0;
    const int izquierdaCentrada = (w - Control.width()) / 2 + desplazamiento;
    const int arribaCentrada = (h - Control.height()) / 2;
    // "Derecha" and "Expandir-Derecha" keep a margin of 4 pixels: 800 - 200 - 4 puts the control
    // at 596. An unknown position leaves the control as it was.
    if (Posicion == QLatin1String("Centro"))
        Control.move(izquierdaCentrada, arribaCentrada);
    else if (Posicion == QLatin1String("Centro-Horizontal"))
        Control.move(izquierdaCentrada, Control.y());
    else if (Posicion == QLatin1String("Centro-Vertical"))
        Control.move(Control.x(), arribaCentrada);
    else if (Posicion == QLatin1String("Derecha"))
        Control.move(w - Control.width() - 4, Control.y());
    else if (Posicion == QLatin1String("Expandir-Derecha"))
        Control.resize(w - Control.x() - 4, Control.height());
    else if (Posicion == QLatin1String("Abajo"))
        Control.move(Control.x(), h - Control.height());
}

plat::Component *BuscarComponente(const plat::Component *Propietario, const QString &Nombre,
                                  bool Recursivo)
{
    // Ends the search for a null owner. The owner's own name is not compared, only those of the
    // components it holds.
    if (!Propietario)
        return nullptr;
    for (int i = 0; i < Propietario->ComponentCount(); ++i) {
        plat::Component *componente = Propietario->Components(i);
        if (componente->Name().compare(Nombre, Qt::CaseInsensitive) == 0)
            return componente;
        // Depth first: everything below a component is searched before its next sibling, so with
        // repeated names a deeper one can win over a later one at this level.
        if (Recursivo) {
            if (plat::Component *hallado = BuscarComponente(componente, Nombre, true))
                return hallado;
        }
    }
    return nullptr;
}
