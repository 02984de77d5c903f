#pragma once

#include <QString>

class QObject;

// The per-user activity log: the last things the user did in the program (its start, forms
// created and closed, menu commands), one line each, for whoever looks into a problem later.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosRegistroActividad
{
public:
    // Appends to the activity log of the system's user (ArchivoActividadUsuario) the line
    // "date time, Accion, form's name, form's caption, host/IP address, " (the date and time in
    // the regional form; the lookup's error text in place of the host when it cannot be read),
    // only while MonitorizarActividadUsuario is set and Form is given. An Accion holding "Start"
    // empties the log and logs the text between its first and second commas ("Start,Show" logs
    // "Show"). The log keeps its last 101 lines, is readable by its owner only and is replaced
    // as a whole; no failure reaches the caller.
    static void RegistrarAccesoAPrograma(QObject *Form, const QString &Accion);
    // The activity log of UsuarioSistema: "<user>.log" in the working folder, the name made
    // safe for a file name (no folder separators, control characters or leading dots), so that
    // it never points outside the folder. Empty while the working folder is not known.
    static QString ArchivoActividadUsuario(const QString &UsuarioSistema);
};
