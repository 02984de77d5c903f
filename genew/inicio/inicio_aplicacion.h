#pragma once

#include <QStringList>

// The names the databases take when the configuration names none: the embedded default runs
// without any DAZEVE.INI. Company n's database is the model's name followed by n.
inline constexpr char16_t kAliasModeloDefecto[] = u"MODELO";
inline constexpr char16_t kAliasGeneralDefecto[] = u"GENERAL";

class SesionPrograma;

// The start of the program's services: the start-up reader with the command line (the arguments
// after the program's name), then the program's session (SesionDelPrograma) and the services
// form created over it and set up, its databases connected. False when the program must end; the
// reason has been shown and nothing is left half made.
bool IniciarServiciosAplicacion(const QStringList &Argumentos);
// Frees the services form, then the program's session, at the end of the run.
void FinalizarServiciosAplicacion();
// The program's session: its connection components, and the company session installed for the
// run. A component of the application object, made on the first call (the start-up's) and the
// same one after that until FinalizarServiciosAplicacion frees it.
SesionPrograma &SesionDelPrograma();
