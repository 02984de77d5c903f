#pragma once

#include "conversion_libreoffice.h"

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

// Writes into the LibreOffice profile folder Perfil the settings that disable every macro
// (DisableMacrosExecution, and MacroSecurityLevel 3); the one line that marks them is
// kMacrosDesactivadas. plat::Error when the file cannot be written.
extern const QString kMacrosDesactivadas;
void prepararPerfilSinMacros(const QString &Perfil);
// The profile folder the conversions of this process use.
QString perfilLibreOffice();

} // namespace documentos_oficina
