#pragma once

#include "services/geometria_dialogos.h"

// What the general dialogs share: the geometry their callers give as "Formato"
// (services/geometria_dialogos.h) and the installation of the dialogs behind the standard keys
// and handlers.

// Installs the calculator and the option picker as the tools of the standard keys (F2) and
// handlers (HerramientasTeclas, HerramientasManejadores). The program's start-up calls it.
void InstalarDialogosGenerales();
