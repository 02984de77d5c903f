// Opening the tables of a form or data module as it is created.
#include "base/wait_cursor.h"
#include "geneinic.h"

#include "common/valores_servicios.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_sistema.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/rutinas_rejilla.h"
#include "data/table.h"
#include "datamodule/posiciones_tabla.h"

#include "base/errors.h"
#include "sql/sql_error.h"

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

// The application's main form is the framework's own menu form: the general parameters are
// not its to open.
bool principalEsMenuGeneral()
{
    const QWidget *principal = FormularioPrincipal();
    return principal &&
           principal->objectName().compare(QLatin1String("fGENEMENU"), Qt::CaseInsensitive) == 0;
}

// The data sets of the platform that are neither tables nor queries of the framework: the plain
// ones on a connection string, which are queried again rather than closed and opened.
bool esDataSetPlano(const plat::DataSet &dataSet)
{
    return !dynamic_cast<const TOKTTable *>(&dataSet) && !dynamic_cast<const TOKTQuery *>(&dataSet);
}

} // namespace apertura_formulario

void TfGENEINIC::AbrirTablasForm(plat::Component &Sender)
{
    // Handlers run by an Open, a creation or a message may free Sender (or one of its tables):
    // the walk keeps watch on both and touches nothing that has gone. A Sender that is no
    // QObject cannot be watched; every framework form and data module is one.
    const QPointer<QObject> vigia(Sender.AsQObject());
    const bool vigilado = !vigia.isNull();
    const auto senderLiberado = [&] { return vigilado && vigia.isNull(); };

    ConfigurarForm(Sender, QString());
    if (senderLiberado())
        return;
    plat::WaitCursor cursor;
    std::vector<QPointer<TOKTTable>> tablas;
    for (int i = 0; i < Sender.ComponentCount(); ++i) {
        if (auto *tabla = dynamic_cast<TOKTTable *>(Sender.Components(i)))
            tablas.emplace_back(tabla);
    }
    const bool esFormulario = EsFormulario(&Sender);
    for (const QPointer<TOKTTable> &puntero : tablas) {
        if (senderLiberado())
            return;
        TOKTTable *tabla = puntero.data();
        if (!tabla || tabla->TableName().isEmpty())
            continue;
        // The general parameters belong to a company: without one there are none to open, and
        // the framework's own menu form never opens them.
        if (tabla->TableName().contains(QLatin1String("PARAGENE")) &&
            (Servicios().EmpresaActual == 0 || apertura_formulario::principalEsMenuGeneral()))
            continue;
        try {
            tabla->Close();
            tabla->SetDatabaseName(EsTablaBDGeneral(tabla->TableName())
                                       ? DatabaseGeneral->DatabaseName()
                                       : Database->DatabaseName());
            tabla->Open();
            continue;
        } catch (const std::exception &error) {
            if (!puntero)
                continue;
            if (!EsErrorTablaNoExiste(error)) {
                const QString texto =
                    apertura_formulario::formularioDescripcion(*tabla, TextoDeError(error));
                ShowMessage(texto);
                if (puntero) {
                    GeneracionIncidenciaAplicacion(texto,
                                                   QStringLiteral("Al entrar en ") + Name() +
                                                       QStringLiteral(" (AbrirTablasForm)"),
                                                   tabla);
                }
                if (puntero)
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
                if (!puntero)
                    continue;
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
        if (senderLiberado())
            return;
        if (!puntero)
            continue;
        const QString descripcion = apertura_formulario::formularioDescripcion(*tabla, motivo);
        GeneracionIncidenciaAplicacion(descripcion,
                                       QStringLiteral("Al crear la tabla entrando en ") + Name() +
                                           QStringLiteral(" (AbrirTablasForm)"),
                                       tabla);
        if (!avisado)
            MensajeAviso(descripcion);
        if (senderLiberado())
            return;
        if (esFormulario) {
            // A form without its table is closed; its other tables are still opened.
            if (auto *formulario = qobject_cast<QWidget *>(vigia.data()))
                formulario->close();
            continue;
        }
        // Anything else (a data module) would be freed, but it is in the middle of its own
        // creation: freeing it here would pull it from under the code that creates it, and its
        // owner may hold it in a unique_ptr. It is left to its creator, and none of its
        // remaining tables is touched, as none of a freed one's would be.
        return;
    }
    if (senderLiberado())
        return;

    SetInternacionalizacion(Sender, QString());
    if (senderLiberado())
        return;
    for (int i = 0; i < Sender.ComponentCount(); ++i) {
        if (auto *rejilla = dynamic_cast<TOKTDBGrid *>(Sender.Components(i)))
            AjustarUltimaColumnaGrid(*rejilla, QString());
    }
}

void TfGENEINIC::RefrescarTablasForm(plat::Component &Sender, const QString &Modo)
{
    plat::WaitCursor cursor;
    const bool reabrir = Modo == QLatin1String("Apertura/Cierre");
    // By index, read afresh: a handler run by a reopening may add or free components.
    for (int i = 0; i < Sender.ComponentCount(); ++i) {
        auto *dataSet = dynamic_cast<plat::DataSet *>(Sender.Components(i));
        if (!dataSet || dataSet->State() != plat::DataSetState::Browse)
            continue;
        if (auto *tabla = dynamic_cast<TOKTTable *>(dataSet)) {
            const QVariant posicion = DatosPosicionesTabla::GetPosicion(*tabla);
            tabla->Close();
            tabla->Open();
            DatosPosicionesTabla::GotoPosicion(*tabla, posicion);
            continue;
        }
        try {
            const QByteArray marca = dataSet->GetBookmark();
            if (!reabrir) {
                try {
                    dataSet->Next();
                    dataSet->Prior();
                } catch (const std::exception &) {
                    // A data set that cannot move keeps the rows it holds.
                }
            } else if (apertura_formulario::esDataSetPlano(*dataSet)) {
                dataSet->Requery();
            } else {
                dataSet->Close();
                dataSet->Open();
            }
            if (!marca.isEmpty() && dataSet->Active() && dataSet->BookmarkValid(marca))
                dataSet->GotoBookmark(marca);
            dataSet->FreeBookmark(marca);
        } catch (const plat::sql::SqlError &) {
            // Rows that could not be read again are no empty list: the caller's action ends.
            throw;
        } catch (const std::exception &) {
            // A bookmark that cannot be returned to: the data set stays on its first row.
        }
    }
}

void TfGENEINIC::RefrescarTablasAplicacion()
{
    plat::Component &aplicacion = plat::Component::Application();
    for (int i = aplicacion.ComponentCount() - 1; i >= 0; --i) {
        if (i >= aplicacion.ComponentCount())
            continue;
        plat::Component *componente = aplicacion.Components(i);
        if (EsFormulario(componente))
            RefrescarTablasForm(*componente, QString());
    }
}

void TfGENEINIC::GrabarTablasPendientesForm(plat::Component &Formulario)
{
    for (int i = 0; i < Formulario.ComponentCount(); ++i) {
        auto *tabla = dynamic_cast<TOKTTable *>(Formulario.Components(i));
        if (!tabla)
            continue;
        const plat::DataSetState estado = tabla->State();
        if (estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert ||
            estado == plat::DataSetState::SetKey)
            tabla->Post();
    }
}
