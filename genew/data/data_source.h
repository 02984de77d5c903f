#pragma once

#include "dataset/data_source.h"

class RejillaTabla;
class TOKTTable;

// The framework's data source: the link between a data set and the controls of a form, and the
// master of the detail tables that name it in their MasterSource. Whenever the master's current
// row changes, each detail table of the data source's owner is restricted by a key range to the
// rows whose leading key fields equal the master's values of its MasterFields (at most six).
//
// A data source read from a form (Loaded) keeps the form's OnDataChange and OnStateChange
// handlers and puts its own in front of them; one created in code keeps its handlers and
// refreshes no detail by itself (actualizarTableDetail still works for it). Failures of a detail
// are reported through the message routines, so they honour the silent mode, and the next
// detail is still handled.
class TOKTDataSource : public plat::DataSource
{
public:
    explicit TOKTDataSource(plat::Component *AOwner = nullptr);

    void Loaded() override;
    // Restricts one detail table (whose MasterSource is this data source) to the master's
    // current row now, without calling the form's data-change handler.
    void actualizarTableDetail(TOKTTable *TableDetail);

    RejillaTabla *MyGrid = nullptr;     // the grid that shows this data source, not owned
    bool AplicandoSetRange = false;     // a table of this source applies a range now
    bool AsignandoDisplayWidth = false; // a table of this source restores display widths now

private:
    // `soloTabla`: the handling of actualizarTableDetail for that table alone.
    void cambioDatos(plat::Field *campo, TOKTTable *soloTabla);
    void aplicarMaestro(TOKTTable &detalle, plat::Field *campo);
    void cambioEstado();

    DataChangeEvent m_cambioDatosFormulario;
    NotifyEvent m_cambioEstadoFormulario;
    bool m_manejadoresInstalados = false;
};
