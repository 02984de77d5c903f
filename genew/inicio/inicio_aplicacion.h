#pragma once

#include <QStringList>

// The names the databases take when the configuration names none: the embedded default runs
// without any DAZEVE.INI. Company n's database is the model's name followed by n.
inline constexpr char16_t kAliasModeloDefecto[] = u"MODELO";
inline constexpr char16_t kAliasGeneralDefecto[] = u"GENERAL";

// The start of the program's services: the start-up reader with the command line (the arguments
// after the program's name), then the services form created and set up, its databases connected.
// False when the program must end; the reason has been shown and nothing is left half made.
bool IniciarServiciosAplicacion(const QStringList &Argumentos);
// Frees the services form at the end of the run.
void FinalizarServiciosAplicacion();
