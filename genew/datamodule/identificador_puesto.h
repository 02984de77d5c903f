#pragma once

#include <QString>

// The identifier of this station, which tells its temporary tables apart from every other
// station's: twelve hexadecimal digits that stay the same from one run to the next. It is made
// from the machine's own identifier, its host name and a random value kept in the user's
// configuration folder, so machines without a network adapter, cloned machines and machines that
// share a roaming configuration folder all get identifiers of their own.
QString IdentificadorPuesto();
// Fixes the identifier for the rest of the run (the start-up, and tests that stand for several
// stations); the empty text goes back to the computed one.
void FijarIdentificadorPuesto(const QString &Identificador);
// The identifier computed with the random value kept in Archivo, which is created when missing
// or unreadable. Used by IdentificadorPuesto with the file in the configuration folder.
QString IdentificadorPuestoDeArchivo(const QString &Archivo);
