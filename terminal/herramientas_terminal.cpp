/*
 * Installs a terminal form's F11 and F12 actions and its context menu, and carries out the order
 * printing and the manual clock behind them. Installation binds handlers to the form, and each
 * later key or menu trigger works on that same form, whose fields hold the shared state. An order
 * number passes from the prompt through the form's NumeroOrden into the listing's range. The
 * manual clock lives in FechaManual and HoraManual, where -1 in both means that the real clock
 * runs.
 */
#include "herramientas_terminal.h"

#include "consulta_partes.h"
#include "formulario_terminal.h"
#include "formulario_terminal_conexion.h"
#include "listado_ordenes.h"
#include "parametros_captura.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/valores_servicios.h"
#include "data/query.h"
#include "datamodule/acceso_usuarios.h"

#include "base/clock.h"
#include "base/exception_guard.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QAction>

namespace herramientas_terminal {

// Finds an action by its object name among the form's own children; the result is null when none
// matches, so callers test it before use.
QAction *accionMenu(TfZULTPRIN &t, const char *nombre)
{
    return t.findChild<QAction *>(QString::fromLatin1(nombre), Qt::FindDirectChildrenOnly);
}

} // namespace herramientas_terminal

void FechayHoraManualClick(TfZULTPRIN &Terminal)
{
    using namespace herramientas_terminal;
    if (!Accesos().EsUsuarioConfigurador(Servicios().UsuarioActual))
        return;
    QAction *item = accionMenu(Terminal, "FechayHoraManual");
    // The clock takes the whole Display again.
    Terminal.BorrarMensajeDisplay();
    // Either field set counts as manual, so switching off has to reset both.
    const bool manual = Terminal.FechaManual.value() != -1 || Terminal.HoraManual.value() != -1;
    if (manual) {
        Terminal.FechaManual = plat::DateTime(-1);
        Terminal.HoraManual = plat::DateTime(-1);
        if (item)
            item->setChecked(false);
        // The running clock, in its colour.
        Terminal.BorrarMensajeDisplay();
        return;
    }
    // Qt has already flipped the check mark of a checkable action when its trigger arrives. It is
    // taken back here, so an abandoned or invalid answer leaves the item unchecked.
    if (item)
        item->setChecked(false);
    QString fecha = plat::regional::dateToStr(plat::today());
    MensajePedirValor(QStringLiteral("Introduzca la Nueva Fecha: "), fecha);
    fecha = fecha.trimmed();
    if (fecha.isEmpty() || !EsFechaValida(fecha, QStringLiteral("Nueva Fecha")))
        return;
    QString hora = plat::regional::timeToStr(plat::now().timePart());
    MensajePedirValor(QStringLiteral("Introduzca la Nueva Hora: "), hora);
    hora = hora.trimmed();
    if (hora.isEmpty() || !EsHoraValida(hora, QStringLiteral("Nueva Hora")))
        return;
    // Both fields are written only after both answers have passed: 16/03/2026 followed by 25:00:00
    // leaves the two at -1.
    Terminal.FechaManual = plat::regional::strToDate(fecha).datePart();
    Terminal.HoraManual = plat::regional::strToTime(hora).timePart();
    if (item)
        item->setChecked(true);
    // The manual clock, in red.
    Terminal.BorrarMensajeDisplay();
}

bool PedirOrdenTrabajo(TfZULTPRIN &Terminal)
{
    // Cleared first, so that a refusal cannot leave the order of an earlier action behind.
    Terminal.NumeroOrden.clear();
    QString orden;
    MensajePedirValor(QStringLiteral("Introduzca el Número de Orden de Trabajo:"), orden);
    orden = orden.trimmed();
    if (orden.isEmpty())
        return false;
    // ExisteOrden looks up only a whole number; anything else is an order that does not exist.
    if (!Terminal.ExisteOrden(orden)) {
        MensajeAviso(QStringLiteral("¡No existe la Orden de Trabajo ") + orden +
                     QStringLiteral("!"));
        return false;
    }
    // Reads the Orden dataset that ExisteOrden has just looked up, so this test must come after
    // that call.
    if (Terminal.Orden->FieldByName(QStringLiteral("Situacion"))->AsString().trimmed() ==
        QLatin1String("Cerrada")) {
        MensajeAviso(QStringLiteral("¡La Orden de Trabajo ") + orden +
                     QStringLiteral(" está cerrada!"));
        return false;
    }
    Terminal.NumeroOrden = orden;
    return true;
}

void EmitirDocumentoOT(TfZULTPRIN &Terminal)
{
    // The right is checked only once a printable order has been given; a refused order ends
    // without reaching it.
    if (PedirOrdenTrabajo(Terminal) &&
        Accesos().AccesoProgramaAutorizado(Servicios().UsuarioActual,
                                           QStringLiteral("Listado de Ordenes de Trabajo"))) {
        // The listing of this one order, printed at once without preview, then closed. A
        // database that does not serve it ends the action in the Terminal's words.
        const QString consecuencia =
            QStringLiteral("no se ha emitido el documento de la orden ") + Terminal.NumeroOrden;
        try {
            // Both ends of the range take the same number, so 5001 lists from 5001 to 5001.
            TfFABRLORD listado(&plat::Component::Application());
            listado.VisualizacionPrevia->setChecked(false);
            listado.DesdeOrden->setText(Terminal.NumeroOrden);
            listado.HastaOrden->setText(Terminal.NumeroOrden);
            listado.pbListarClick();
        } catch (const FalloBaseDatosTerminal &fallo) {
            // Keeps the kind of failure already determined and replaces only its consequence, so
            // that the message names the order.
            throw FalloBaseDatosTerminal(fallo.Tipo(), consecuencia);
        } catch (const plat::sql::SqlError &fallo) {
            throw FalloBaseDatosTerminal(fallo, consecuencia);
        }
    }
    // Also reached when the order or the right was refused, so the form is reset then too.
    Terminal.InicializarDatosMarcaje();
}

void InstalarHerramientasTerminal(TfZULTPRIN &Terminal)
{
    // Run as the Terminal's actions: a database failure ends them with its one message.
    Terminal.Accion(QStringLiteral("F11")) = [](TfZULTPRIN &t) {
        t.EjecutarAccion([&t] { EmitirDocumentoOT(t); });
    };
    Terminal.Accion(QStringLiteral("F12")) = [](TfZULTPRIN &t) {
        t.EjecutarAccion([&t] { ConsultaPartesOT(t); });
    };

    // The popup menu of the form.
    auto *parametros = new QAction(QStringLiteral("Parámetros de Captura"), &Terminal);
    parametros->setObjectName(QStringLiteral("ParametrosCaptura"));
    auto *manual = new QAction(QStringLiteral("Fecha y Hora Manual"), &Terminal);
    // FechayHoraManualClick looks the action up by this exact name; changing one without the other
    // would stop the check mark from following the clock.
    manual->setObjectName(QStringLiteral("FechayHoraManual"));
    manual->setCheckable(true);
    TfZULTPRIN *terminal = &Terminal;
    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed.
    QObject::connect(parametros, &QAction::triggered, &Terminal, [terminal] {
        plat::guarded([terminal] { EditarParametrosCaptura(*terminal); }, terminal);
    });
    QObject::connect(manual, &QAction::triggered, &Terminal, [terminal] {
        plat::guarded([terminal] { FechayHoraManualClick(*terminal); }, terminal);
    });
    Terminal.addAction(parametros);
    Terminal.addAction(manual);
    // With this policy Qt builds the context menu from the actions added to the widget, in the
    // order they were added.
    Terminal.setContextMenuPolicy(Qt::ActionsContextMenu);
}
