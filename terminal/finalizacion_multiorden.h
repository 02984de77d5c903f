#pragma once

#include "base/component.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class FalloBaseDatosTerminal;
class TfZULTPRIN;
class TOKTDataSource;
class TOKTDBGrid;
class TOKTTable;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// The finish of a work started on a process centre without an order ("multimarcaje"): the
// operator lists every order and unit he worked on with its pieces and degree of progress; each
// line becomes a finish mark ("Final Multimarcaje") closing the same start, and the start's time
// is shared among the lines in proportion to their pieces. "OK" when every line's mark was
// written; empty otherwise (a previous mark that is not such a start, a cancelled grid, a line
// that was not registered). The Terminal calls it through FinalizacionMultiorden().
QString FinalizarMultimarcaje(TfZULTPRIN &Terminal);

// The share of the start's time of each line, from its pieces (good plus defective): each line's
// pieces over the total; when the total is 0, 1/n each, so that the lines together never count
// the time more than once.
std::vector<double> FactoresTiempoMultiorden(const std::vector<double> &Piezas);

// "Datos de Multimarcaje": the grid of the lines, on a temporary table of this station. F9
// confirms (every line checked first; any fault keeps it open with its warnings, while a
// database that cannot check them closes it: FalloComprobacion), F8 cancels, F7 deletes the line
// under the cursor.
class TfZULTMULT : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    // One line of the grid, as confirmed.
    struct Linea
    {
        QString NumeroOrden;
        QString UnidadInterna;
        double CantidadTerminada = 0;
        double CantidadDefectuosas = 0;
        QString GradoAvance;
    };

    TfZULTMULT(TfZULTPRIN &Terminal, QWidget *parent = nullptr);
    ~TfZULTMULT() override;

    plat::Panel *Panel2 = nullptr;
    plat::Panel *PanelControl = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    TOKTTable *Temporal = nullptr;
    TOKTDataSource *DataSource1 = nullptr;
    plat::SpeedButton *pb_Conforme = nullptr;
    plat::SpeedButton *pb_Cancelar = nullptr;
    plat::SpeedButton *pb_EliminarLinea = nullptr;

    // The lines in grid order; read after the dialog was confirmed.
    const std::vector<Linea> &Lineas() const { return m_lineas; }
    // The database failure that stopped the check of the lines (and closed the dialog), if any.
    const FalloBaseDatosTerminal *FalloComprobacion() const { return m_fallo.get(); }

    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    void TemporalNewRecord();
    void DBGrid1ColExit();
    void pb_EliminarLineaClick();
    Q_INVOKABLE void BuscarDatosDBEdit() {}

    // Confirming runs the checks; a refusal leaves the dialog open.
    void done(int r) override;

protected:
    // Shows the on-screen keypad at the right when the station uses it.
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Posts the line being edited, reads every line and checks it; false after the warnings.
    bool LineasValidas();
    // An order/unit code scanned into the order column: the unit goes to its own column.
    void separarOrdenUnidad();
    // Whether the current cell can take Caracter: its field's length and type.
    bool celdaAdmite(QChar Caracter) const;

    TfZULTPRIN &m_terminal;
    std::vector<Linea> m_lineas;
    std::shared_ptr<FalloBaseDatosTerminal> m_fallo;
    int m_columnaAnterior = -1;
};
