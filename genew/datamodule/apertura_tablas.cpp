// Opening a table in a known state, and the progress window with texts in the user's language.
#include "apertura_tablas.h"

#include "textos_idioma.h"

#include "common/servicios_aplicacion.h"
#include "data/database.h"
#include "data/table.h"

bool DatosAperturaTablas::AbrirEIniciarTablaOK(TOKTTable &Tabla)
{
    const bool abierta = Tabla.Active();
    if (Tabla.Filtered()) {
        try {
            Tabla.SetFiltered(false);
        } catch (const std::exception &) {
            // The table opens unfiltered below all the same.
        }
    }
    if (!Aplicacion().AperturaTablaOK(Tabla))
        return false; // reported there
    try {
        if (Tabla.IndexFieldCount() > 0) {
            if (!Tabla.IndexName().isEmpty())
                Tabla.SetIndexName(QString());
            if (abierta)
                Tabla.CancelRange();
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void DatosAperturaTablas::MensajeProgreso(const QString &Funcion, const QString &Titulo,
                                          const QString &Mensaje, const QString &Valor)
{
    // A text with "..." is translated up to it; what follows (a name, a count) is data.
    QString mensaje;
    const qsizetype puntos = Mensaje.indexOf(QLatin1String("..."));
    if (puntos < 0)
        mensaje = DatosIdioma::GetMsgIdioma(Mensaje);
    else
        mensaje = DatosIdioma::GetMsgIdioma(Mensaje.left(puntos)) + Mensaje.mid(puntos);
    Aplicacion().MensajeProgreso(Funcion, DatosIdioma::GetMsgIdioma(Titulo), Valor, mensaje);
}
