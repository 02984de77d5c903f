#pragma once

#include <QString>
#include <QStringList>

class QWidget;
namespace plat {
class Component;
}

// The routines through which the framework talks to the operating system: files, other
// programs, waiting, the machine's identity, and a few services over forms and grids.
//
// Paths may be written with "\" between folders, as the suite's texts write them; every "\" is a
// folder separator. File masks take the wildcards "*" and "?", compare names without regard to
// case, and "*.*" matches every name, with or without a dot.

// A path with its "\" turned into "/".
QString RutaSistema(const QString &Ruta);
// Whether Nombre (a file name without folder) matches the wildcard pattern.
bool CoincideMascara(const QString &Nombre, const QString &Patron);

// Copies Origen to Destino, replacing a file already there; true when copied.
bool CopiarArchivo(const QString &Origen, const QString &Destino);
// Deletes every file that the mask matches; true when all of them went (and when none matched).
// A folder that the mask matches is never deleted and makes the result false.
bool BorrarArchivos(const QString &Mascara);
// Every file found through the masks' folders and the folders below them (walked with "*.*"),
// each with every folder on its path, sorted without regard to case and without duplicates,
// one per line, each line ended by CR LF. Hidden files are left out; links to folders are not
// followed, so a link back up the tree cannot make the walk endless.
QString ListaArchivosSubcarpetas(const QString &Mascaras);

// Returns after Milisegundos, handling the application's events meanwhile (the user interface
// stays alive; the thread sleeps between events). 0 or less returns at once.
void Esperar(int Milisegundos);

// Runs a program and waits, without limit, until it ends; the user interface is not served
// meanwhile. Comando is a program and its arguments, split as a command line is (blanks between
// arguments, double quotes around an argument with blanks) and handed over as a list: no shell
// reads it. The program gets no standard input. Ventana (the window state) and Modo ("MSDOS",
// a console window of its own) have no meaning here. 0 when the program ran and ended, -1 when
// it could not be started; the program's exit code is not read.
int EjecutarYEsperar(const QString &Comando, int Ventana, const QString &Modo);
int EjecutarYEsperar(const QString &Programa, const QStringList &Argumentos, int Ventana,
                     const QString &Modo);
int EjecutarMSDOS(const QString &Comando, int Ventana);
// Starts a program (Programa: the program and its arguments, split as by EjecutarYEsperar)
// without waiting. A failure is told in a plain message box that the silent mode does not
// silence, unless Opciones contains "SinMensaje": "El archivo X no ha sido encontrado.", "El
// camino(path) del archivo X no ha sido encontrado.", "El archivo X no es válido o no es una
// aplicación Win32." (not a program that can run), "Memoria o Recursos Insuficientes." (it
// could not start). "Minimizado", "Maximizado" and "Oculto" are accepted and have no effect.
void EjecutarPrograma(const QString &Programa, const QString &Opciones);
// Whether Programa (upper-cased) is the running executable's file name or a part of it.
bool EsProgramaActual(const QString &Programa);

// The operating system's version, as the suite's version record holds it. On this system the
// platform is kPlataformaLinux, the version the kernel's and the service text the distribution's
// name.
struct TOSVersionInfoEx
{
    int dwOSVersionInfoSize = 0; // set to the record's size by a successful call
    int dwMajorVersion = 0;
    int dwMinorVersion = 0;
    int dwBuildNumber = 0;
    int dwPlatformId = 0;
    QString szCSDVersion;
    int wProductType = 0;
};
inline constexpr int kTamanoOSVersionInfoEx = 284;
inline constexpr int kPlataformaLinux = 100;
bool GetOSVersionInfo(TOSVersionInfoEx &Info);
// The lines "PlataformaBase=", "Plataforma=", "Version=" major.minor.build and "Nivel=" with the
// record's service text, for a record read (Leido) or not.
QString DescripcionVersionSO(bool Leido, const TOSVersionInfoEx &Info);
// DescripcionVersionSO of this machine: "PlataformaBase=Linux", the distribution's name, the
// kernel's version, and an empty "Nivel=".
QString GetVersionWindows();
// The host name and the first IPv4 address it resolves to (the first address of any kind when it
// has none). Error is empty on success, "gethostname failed" (Nombre and IP "Unknown") or
// "gethostbyname failed" (IP "Unknown") otherwise.
bool GetNombreEIPEquipo(QString &Nombre, QString &IP, QString &Error);
// Dots per inch of the screen the main form shows on (96 without a screen).
int PixelsPorPulgadaX();
int PixelsPorPulgadaY();
// A new random GUID: 36 characters, upper-case hexadecimal groups 8-4-4-4-12 joined by "-".
QString NuevoGUID();

// The application's main form, for the routines that place controls on it (nullptr: none yet).
QWidget *FormularioPrincipal();
void FijarFormularioPrincipal(QWidget *Formulario);
// Moves or widens Control inside its parent (or the main form, when it has none): "Centro",
// "Centro-Horizontal", "Centro-Vertical", "Derecha" (4 pixels from the right edge),
// "Expandir-Derecha" (widened to 4 pixels from the right edge), "Abajo"; any other text does
// nothing. Centring on the main form adds DesplazamientoLateral to the left.
void AlinearControl(QWidget &Control, const QString &Posicion);
// The first component owned by Propietario named Nombre (without regard to case); with
// Recursivo, each component's own components are searched before its next sibling.
plat::Component *BuscarComponente(const plat::Component *Propietario, const QString &Nombre,
                                  bool Recursivo);
