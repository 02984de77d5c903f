#include "dictado_ia.h"

// (Being written.)
void InstalarDictadoIA() {}
