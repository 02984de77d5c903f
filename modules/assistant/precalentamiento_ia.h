#pragma once

// Installs the warm-up of the shared core store, which the main form's activation runs on a
// thread of its own when the user may use the assistant and allowed the structure files to be
// sent.
void InstalarPrecalentamientoNucleoIA();
