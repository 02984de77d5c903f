// Opening the tables of a form or data module as it is created.
#include "base/wait_cursor.h"
#include "geneinic.h"

#include "valores_servicios.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"

#include "base/errors.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace apertura_formulario {

// How a table that failed is named in messages and incidents.
QString formularioDescripcion(const TOKTTable &tabla, const QString &motivo)
{
    return motivo + QStringLiteral("\r\nTabla: ") + tabla.TableName() + u'(' + tabla.Name() + u')' +
           QStringLiteral(" DataBase: ") + tabla.DatabaseName();
}

} // namespace apertura_formulario

void TfGENEINIC::AbrirTablasForm(plat::Component &Sender)
{
    plat::WaitCursor cursor;
    // The tables are taken first: nothing here adds or frees components, but a handler run by an
    // Open might.
    std::vector<QPointer<TOKTTable>> tablas;
    for (int i = 0; i < Sender.ComponentCount(); ++i) {
        if (auto *tabla = dynamic_cast<TOKTTable *>(Sender.Components(i)))
            tablas.emplace_back(tabla);
    }
    for (const QPointer<TOKTTable> &puntero : tablas) {
        TOKTTable *tabla = puntero.data();
        if (!tabla || tabla->TableName().isEmpty())
            continue;
        // The general parameters belong to a company: without one there are none to open.
        if (tabla->TableName().contains(QLatin1String("PARAGENE")) &&
            Servicios().EmpresaActual == 0)
            continue;
        try {
            tabla->Close();
            tabla->SetDatabaseName(EsTablaBDGeneral(tabla->TableName())
                                       ? DatabaseGeneral->DatabaseName()
                                       : Database->DatabaseName());
            tabla->Open();
            continue;
        } catch (const std::exception &error) {
            if (!EsErrorTablaNoExiste(error)) {
                const QString texto =
                    apertura_formulario::formularioDescripcion(*tabla, TextoDeError(error));
                ShowMessage(texto);
                GeneracionIncidenciaAplicacion(texto,
                                               QStringLiteral("Al entrar en ") + Name() +
                                                   QStringLiteral(" (AbrirTablasForm)"),
                                               tabla);
                RegistrarTablaPendienteDeReconstruir(tabla, error, tabla);
                continue;
            }
        }

        // The table is missing: create it from the structure files, then open it.
        QString motivo = QStringLiteral("La tabla no existe y no ha sido posible crearla.");
        bool avisado = false;
        try {
            tabla->Close();
            if (CreacionTablaOK(*tabla)) {
                // The key was read from the catalog while the table was missing: read it again.
                tabla->SetIndexName(tabla->IndexName());
                tabla->Open();
                continue;
            }
        } catch (const plat::SilentAbort &) {
            avisado = true; // the creation has said why
        } catch (const std::exception &error) {
            motivo = TextoDeError(error);
        }
        GeneracionIncidenciaAplicacion(apertura_formulario::formularioDescripcion(*tabla, motivo),
                                       QStringLiteral("Al crear la tabla entrando en ") + Name() +
                                           QStringLiteral(" (AbrirTablasForm)"),
                                       tabla);
        if (!avisado)
            MensajeAviso(apertura_formulario::formularioDescripcion(*tabla, motivo));
        // A form without its table is closed; anything else (a data module in its creation) is
        // left to its owner with the table closed: freeing it here would pull it from under the
        // code that is creating it.
        if (auto *formulario = dynamic_cast<QWidget *>(&Sender))
            formulario->close();
    }
}

void TfGENEINIC::RefrescarTablasForm(plat::Component &Sender, const QString &Modo)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Modo);
}

void TfGENEINIC::RefrescarTablasAplicacion() {}

void TfGENEINIC::GrabarTablasPendientesForm(plat::Component &Formulario)
{
    Q_UNUSED(Formulario);
}
