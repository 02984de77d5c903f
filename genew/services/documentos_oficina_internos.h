#pragma once

#include <QString>
#include <QStringList>

// What the office-document units share: the programs they run and the settings they read.
namespace documentos_oficina {

// The outcome of a program run to its end.
struct ResultadoPrograma
{
    int CodigoSalida = -1;
    QString Salida;  // its standard output, as UTF-8
    QString Errores; // its error output
};

// The full path of an installed program found on PATH; empty when it is not there.
QString programaInstalado(const QString &Nombre);
// Runs Programa (a full path) with Argumentos, never through a shell, and waits for its end
// while the window keeps repainting. A program that does not start, crashes or takes longer
// than Segundos throws plat::Error naming Descripcion.
ResultadoPrograma ejecutarPrograma(const QString &Programa, const QStringList &Argumentos,
                                   int Segundos, const QString &Descripcion);

// Converts Archivo with LibreOffice, without a window, to Formato ("pdf", "docx") in the folder
// Carpeta; the converted file's path. LibreOffice's profile is private to this process, so
// parallel runs do not clash, and no macro of the document runs (prepararPerfilSinMacros). A
// missing LibreOffice or a failed conversion throws plat::Error with the reason in Spanish.
QString convertirConLibreOffice(const QString &Archivo, const QString &Formato,
                                const QString &Carpeta);

// Writes into the LibreOffice profile folder Perfil the settings that disable every macro
// (DisableMacrosExecution, and MacroSecurityLevel 3); the one line that marks them is
// kMacrosDesactivadas. plat::Error when the file cannot be written.
extern const QString kMacrosDesactivadas;
void prepararPerfilSinMacros(const QString &Perfil);
// The profile folder the conversions of this process use.
QString perfilLibreOffice();

// A text file's content, or the error of the operation named by Descripcion.
QByteArray leerArchivo(const QString &Ruta, const QString &Descripcion);

} // namespace documentos_oficina
