#pragma once

#include "base/component.h"

#include <QDialog>
#include <QPointer>
#include <QStyle>

#include <functional>

class ColumnaRejilla;
class QAction;
class QMenu;
class QPainter;
class TOKTDataSource;
class TOKTDBGrid;
class TOKTQuery;
class TOKTTable;
namespace plat {
class DataSet;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The detail viewer "fGENEVDET": a modal, read-only window over the rows of one table or query
// that its caller prepares. The viewer knows nothing of the data. A caller, in this order:
// creates it (each call a new one; the global fGENEVDET points at the latest), sets its caption,
// detaches DBGrid1 from DataSource1, clears its columns and adds its own (AgregarColumna); then
// either points TablaDetalle at a table (real name, AperturaTablaOK, index, range) or fills and
// opens QueryDetalle, sets it as DataSource1's data set and attaches DataSource1 to the grid;
// optionally names CamposTotalizadores; and shows it with MostrarModal. The caller frees it
// afterwards.
//
// On show the form's width follows the columns (41 plus each column's width and 1, at most the
// screen's width less 41), the fields get their display templates, the form is scaled, given
// the look and translated, and the totals are computed. The grid's popup filters by a cell's
// value (equal to, from, up to), cancels the filters (totals computed again after either) and
// opens the programmable listing of the data set.
class TfGENEVDET : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEVDET(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEVDET() override;

    // The design client size and the bottom panels' heights, in pixels.
    static constexpr int kAnchoDiseno = 421;
    static constexpr int kAltoDiseno = 194;
    static constexpr int kAltoPanelTotales = 20;
    static constexpr int kAltoPanelControl = 28;

    plat::Panel *Panel1 = nullptr;
    TOKTDBGrid *DBGrid1 = nullptr;
    plat::Panel *PanelTotales = nullptr;
    plat::Label *TextoTotales = nullptr; // the text of PanelTotales, right-aligned
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    TOKTDataSource *DataSource1 = nullptr;
    TOKTTable *TablaDetalle = nullptr;
    TOKTQuery *QueryDetalle = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *FiltrarRegistrosporValorIgualA = nullptr;
    QAction *FiltrarRegistrosporValorDesde = nullptr;
    QAction *FiltrarRegistrosporValorHasta = nullptr;
    QAction *CancelarFiltros1 = nullptr;
    QAction *ListadoProgramable1 = nullptr;

    // The fields to total, separated by ";"; an empty element ends the list. Empty: no totals.
    QString CamposTotalizadores;

    // Adds a grid column showing Campo under Titulo, Ancho pixels wide.
    ColumnaRejilla *AgregarColumna(const QString &Titulo, const QString &Campo, int Ancho);
    // Shows the viewer modally through the presenter; the result is QDialog's.
    int MostrarModal();

    // The event handlers.
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    // The framework's standard search key finds this handler; it does nothing.
    Q_INVOKABLE void BuscarDatosDBEdit() {}
    void DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                               QStyle::State State);
    void FiltrarRegistrosporValorClick(QAction *Sender);
    void CancelarFiltros1Click();
    void ListadoProgramable1Click();
    // Sums each field of CamposTotalizadores over the rows of the grid's data set into
    // PanelTotales ("Total name: sum", items joined by ", " and each followed by two blanks);
    // a field that is missing or holds no number adds 0. The data set ends on its last row.
    void CalcularTotales();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
};

// The latest viewer created, while it exists.
extern QPointer<TfGENEVDET> fGENEVDET;

// The programmable listing of a data set (the data set, the alternative table name, options),
// installed at start-up (the data module's ListadoProgramableDataSet, "Titulo=" of the options
// as the title); until one is installed the viewer's listing item does nothing.
using ListadoProgramableDataSetFn = std::function<void(
    plat::DataSet &DataSet, const QString &NombreTabla, const QString &Opciones)>;
void InstalarListadoProgramableDataSet(ListadoProgramableDataSetFn Listado);
// Whether a programmable listing of data sets is installed.
bool ListadoProgramableDataSetInstalado();
// Runs the installed programmable listing of a data set; nothing until one is installed.
void ListadoProgramableDataSet(plat::DataSet &DataSet, const QString &NombreTabla,
                               const QString &Opciones);
