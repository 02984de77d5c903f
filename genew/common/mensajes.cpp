/*
 * Routes each message either to the user or to a store, according to the state of the services
 * form obtained from Aplicacion(). Notices share one path, which passes a one-letter kind to the
 * form's Mensaje; the question and the prompt use the same call but get their reply back through a
 * reference. Warnings with details bypass that call and go to the presenter directly.
 */
#include "mensajes.h"

#include "rutinas_texto.h"

#include "servicios_aplicacion.h"
#include "valores_servicios.h"

#include "base/presenter.h"
#include "sql/secrets.h"

namespace mensajes {

// Shows a message of kind Tipo, or collects it while the process is silent.
void mostrarOColeccionar(const QString &Tipo, const QString &Texto)
{
    ServiciosAplicacion &servicios = Aplicacion();
    if (servicios.EnModoSilencioso()) {
        servicios.AnadirMensajeProceso(Texto);
        return;
    }
    QString respuesta;
    // respuesta only fills the reference parameter; its content is dropped, as a notice has no
    // answer.
    servicios.Mensaje(Tipo, Texto, respuesta, QStringLiteral("NO"));
}

} // namespace mensajes

void MensajeInformacion(const QString &Texto)
{
    mensajes::mostrarOColeccionar(QStringLiteral("I"), Texto);
}

void MensajeAviso(const QString &Texto)
{
    mensajes::mostrarOColeccionar(QStringLiteral("A"), Texto);
}

void MensajeAvisoDetalles(const QString &Texto, const QString &Detalles)
{
    if (Detalles.isEmpty()) {
        MensajeAviso(Texto);
        return;
    }
    ServiciosAplicacion &servicios = Aplicacion();
    if (servicios.EnModoSilencioso()) {
        servicios.AnadirMensajeProceso(Texto);
        return;
    }
    // The services form's message box has no room for details: the warning goes to the
    // presenter here, collected as that box collects its warnings.
    ValoresServicios &valores = Servicios();
    // Masked before the branch, so the list and the box both get the masked text.
    const QString texto = plat::sql::maskSecrets(Texto);
    if (valores.ListaMensajesActiva) {
        // The line break follows the text here, whereas in MensajeProceso it comes before it.
        valores.ListaMensajes += texto + CRLF;
        return;
    }
    plat::presenter().message(plat::Presenter::Kind::Warning, QStringLiteral("Advertencia"), texto,
                              plat::sql::maskSecrets(Detalles));
}

void MensajeErrorFatal(const QString &Texto)
{
    mensajes::mostrarOColeccionar(QStringLiteral("E"), Texto);
}

void MensajePregunta(const QString &Texto, const QString &ValorDefecto, QString &Respuesta)
{
    ServiciosAplicacion &servicios = Aplicacion();
    if (servicios.EnModoSilencioso()) {
        Respuesta = ValorDefecto;
        return;
    }
    servicios.Mensaje(QStringLiteral("C"), Texto, Respuesta, ValorDefecto);
}

void MensajePedirValor(const QString &Texto, QString &Valor)
{
    ServiciosAplicacion &servicios = Aplicacion();
    if (servicios.EnModoSilencioso())
        return;
    servicios.Mensaje(QStringLiteral("P"), Texto, Valor, QStringLiteral("NO"));
}

void MostrarMensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                            const QString &Valor)
{
    // Valor and Mensaje change places: the form takes Mensaje last.
    Aplicacion().MensajeProgreso(Funcion, Titulo, Valor, Mensaje);
}

bool PreguntarReintentarBloqueo()
{
    QString respuesta;
    MensajePregunta(QStringLiteral("  ¡ El registro está bloqueado por otro usuario !.   "
                                   "¿ Desea intentarlo de nuevo ?."),
                    QStringLiteral("NO"), respuesta);
    // Anything other than exactly "SI", an empty reply included, counts as no.
    return respuesta == QLatin1String("SI");
}
