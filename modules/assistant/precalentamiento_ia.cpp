#include "precalentamiento_ia.h"

// (Being written.)
void InstalarPrecalentamientoNucleoIA() {}
