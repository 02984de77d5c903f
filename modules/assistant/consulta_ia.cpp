/*
 * Calls here return at once and leave Answer as the caller set it.
 */
#include "consulta_ia.h"

// (Being written.)
void ConsultarIA(const QString &, const QString &, QString &) {}

void InstalarConsultaIA() {}
