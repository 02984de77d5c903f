// The framework's data source: master/detail over key ranges, with the form's own handlers kept
// behind the data source's.

#include "data_source.h"

#include "component_routines.h"
#include "table.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

#include <QPointer>

#include <vector>

namespace data_source {

// A master/detail range takes at most this many master fields.
constexpr int kFuenteMaximoCamposMaestro = 6;

} // namespace data_source

TOKTDataSource::TOKTDataSource(plat::Component *AOwner)
    : plat::DataSource(AOwner)
{}

void TOKTDataSource::Loaded()
{
    plat::DataSource::Loaded();
    AplicandoSetRange = false;
    AsignandoDisplayWidth = false;
    if (m_manejadoresInstalados)
        return;
    m_manejadoresInstalados = true;
    m_cambioDatosFormulario = OnDataChange();
    m_cambioEstadoFormulario = OnStateChange();
    SetOnDataChange(
        [this](plat::DataSource &, plat::Field *campo) { cambioDatos(campo, nullptr); });
    SetOnStateChange([this](plat::DataSource &) { cambioEstado(); });
}

void TOKTDataSource::actualizarTableDetail(TOKTTable *TableDetail)
{
    if (TableDetail)
        cambioDatos(nullptr, TableDetail);
}

void TOKTDataSource::cambioDatos(plat::Field *campo, TOKTTable *soloTabla)
{
    try {
        if (!AsignandoDisplayWidth) {
            auto *tabla = dynamic_cast<TOKTTable *>(DataSet());
            if (tabla)
                tabla->MyDataSource = this;
            // The detail tables of this data source's owner, in component order. A table that
            // this data source showed and no longer shows forgets it.
            std::vector<QPointer<TOKTTable>> detalles;
            if (soloTabla) {
                if (soloTabla->MasterSource() == this)
                    detalles.emplace_back(soloTabla);
            } else if (const plat::Component *propietario = Owner()) {
                for (int i = 0; i < propietario->ComponentCount(); ++i) {
                    auto *otra = dynamic_cast<TOKTTable *>(propietario->Components(i));
                    if (!otra)
                        continue;
                    if (otra->MasterSource() == this)
                        detalles.emplace_back(otra);
                    else if (otra != tabla && otra->MyDataSource == this)
                        otra->MyDataSource = nullptr;
                }
            }
            if (MyGrid)
                MyGrid->AjustarBarraDesplazamiento();
            for (const QPointer<TOKTTable> &detalle : detalles) {
                if (detalle)
                    aplicarMaestro(*detalle, campo);
            }
        }
        if (!soloTabla && m_cambioDatosFormulario) {
            const DataChangeEvent llamada = m_cambioDatosFormulario;
            llamada(*this, campo);
        }
    } catch (const plat::sql::SqlError &error) {
        // The engine's errors are not the form's concern here, but a column that does not exist
        // is a fault of the form that must be seen.
        if (error.message().contains(QLatin1String("El nombre de columna")))
            throw;
    }
}

void TOKTDataSource::aplicarMaestro(TOKTTable &detalle, plat::Field *campo)
{
    QStringList nombres = detalle.MasterFields().split(u';', Qt::SkipEmptyParts);
    for (QString &nombre : nombres)
        nombre = nombre.trimmed();
    if (nombres.isEmpty())
        return;
    if (campo && !nombres.contains(campo->FieldName(), Qt::CaseInsensitive))
        return; // a field the detail does not follow
    if (nombres.size() > data_source::kFuenteMaximoCamposMaestro) {
        MensajeAviso(QStringLiteral("Error en el evento OnDataChange de ") + Name() +
                     QStringLiteral(". Número de campos MasterFields excesivo (>6) en ") +
                     detalle.Name());
        return;
    }
    detalle.AplicandoMasterDetail = true;
    try {
        const plat::DataSet *maestro = DataSet();
        if (!maestro) {
            throw plat::DatabaseError(QStringLiteral("El origen de datos %1 no tiene conjunto de "
                                                     "datos")
                                          .arg(Name()));
        }
        // The master's values as it holds them; an empty one is the empty text, as the
        // field's text would be, so that the detail shows the rows of an empty key.
        QVariantList valores;
        for (const QString &nombre : std::as_const(nombres)) {
            const QVariant valor = maestro->FieldByName(nombre)->Value();
            valores.append(valor.isNull() ? QVariant(QStringLiteral("")) : valor);
        }
        detalle.SetRange(valores, valores);
    } catch (const plat::SilentAbort &) {
        detalle.AplicandoMasterDetail = false;
        throw;
    } catch (const std::exception &error) {
        const QString texto = TextoDeError(error);
        MensajeAviso(QStringLiteral("Error en el evento OnDataChange de ") + Name() +
                     QStringLiteral(". Error aplicando SetRange (Master/Detail) en ") +
                     detalle.Name() + CRLF + texto);
        MensajeAviso(texto);
    }
    detalle.AplicandoMasterDetail = false;
}

void TOKTDataSource::cambioEstado()
{
    // The state changes a table's range causes are not the form's.
    if (AplicandoSetRange || !m_cambioEstadoFormulario)
        return;
    try {
        const NotifyEvent llamada = m_cambioEstadoFormulario;
        llamada(*this);
    } catch (const std::exception &) {
        // The form's handler does not stop the data set.
    }
}
