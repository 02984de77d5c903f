#pragma once

#include <QString>

class TOKTTable;

// Opening a table in a known state, and the progress window with texts in the user's language.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosAperturaTablas
{
public:
    // Opens Tabla, creating it when missing, with its filter off and, when it has a key, on its
    // primary index; a table that was open already loses its range too. False when it cannot
    // be opened (the services form has said why) or cannot be put in that state.
    static bool AbrirEIniciarTablaOK(TOKTTable &Tabla);
    // The services form's progress window with Titulo and Mensaje in the user's language:
    // Funcion "ON" opens it, "OFF" closes it, the empty text shows Mensaje. Of a Mensaje holding
    // "..." only the part before the first "..." is translated; the rest is data.
    static void MensajeProgreso(const QString &Funcion, const QString &Titulo,
                                const QString &Mensaje, const QString &Valor = QString());
};
