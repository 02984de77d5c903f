#pragma once

#include "base/cp1252.h"

#include <QString>

// "ANSI" texts: the code page 1252 of the platform (base/cp1252.h), and whole files in it.
using plat::EsTextoAnsi;
using plat::TextoAAnsi;
using plat::TextoDeAnsi;

// The whole file read as ANSI text; plat::Error with the reason when it cannot be read.
QString LeerArchivoAnsi(const QString &NombreArchivo);
// Writes Texto to the file as ANSI text, replacing what it held; plat::Error with the reason
// when it cannot be written.
void EscribirArchivoAnsi(const QString &NombreArchivo, const QString &Texto);
