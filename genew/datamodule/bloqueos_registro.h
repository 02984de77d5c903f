#pragma once

#include <QString>

// Row locks between stations and the server's clock.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosBloqueos
{
public:
    // The database server's date and time as text, by the first word that Opciones holds:
    // "DateTime" (or none) "dd/mm/yyyy hh:mm:ss", "Date" "dd/mm/yyyy", "Time" "hh:mm:ss". The
    // runner's text: an error text when it failed.
    static QString GetServerDateTime(const QString &Opciones = QString());
};
