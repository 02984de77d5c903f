#pragma once

#include "base/component.h"
#include "datamodule/servicios_informes.h"

#include <QFont>
#include <QObject>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class TAlmacenPaginas;
namespace plat {
class DataSet;
class Field;
} // namespace plat

// The run-time listing report "fGENELPRO": any open data set printed as a banded listing. The
// caller makes one, fills the settings below, gives it its data set, title and orientation, and
// then previews it (the pages go to a page store that the report preview window shows as they
// come), prints it or exports it. The layout is built again from the current settings every
// time the report runs, so a change between runs counts.
//
// Bands, from the top of each page: the page header (logo, title, company name, the restrictions
// block on the first page of a run when ListarRestricciones is "SI", the column headers), then
// per record the group header when the group's value changes, the detail band, the group footer
// with the group's totals, the summary with the grand totals after the last record, and the page
// footer ("Página  n", "Impreso el " date and time). Lengths are report pixels of 1/96 inch.
//
// Layouts: columns (one column per visible field, widths shared out of the title width in the
// proportions of FormatoColumnas or of the fields' display widths) or cards (each record a block
// of caption and value pairs in NumeroColumnasFicha columns).
//
// A run is generated a page at a time (IniciarGeneracion, then GenerarPagina until it answers
// false), so the preview shows the first page at once and the user can cancel between pages
// (Servicios().ListadoCancelado); Generar runs it whole on a paint device (printer, PDF file).
//
// States of a run:
//   Parado --IniciarGeneracion--> Generando --GenerarPagina() false--> Terminado
//                                     |--ListadoCancelado / error-----> Terminado (Cancelado())
// Any state --IniciarGeneracion--> Generando (a new run: the layout is rebuilt).
class TfGENELPRO : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENELPRO(plat::Component *Propietario = nullptr);
    ~TfGENELPRO() override;

    // --- Settings, filled by the caller before the run -----------------------------------------
    // The face of the column texts (only the family counts; texts are 8 pt). Unset: Arial.
    std::optional<QFont> LBFont;
    bool TieneWordWrap = false;
    bool EsFormatoFicha = false;
    bool SepararPorPaginas = false;
    int NumeroColumnasFicha = 0;
    int NumeroLineasMemoFicha = 0;
    // Relative column widths, one "|"-separated number per field in field order (hidden fields
    // included); empty: the fields' display widths.
    QString FormatoColumnas;
    // Empty: no summary; "Todas": every numeric column totalled; else the totalled field names
    // separated by ",".
    QString ColumnasConTotales;
    // The group expression: field names joined by "+"; empty: no groups.
    QString GroupExpression;
    bool ListarSoloTotales = false;
    // "A4" or "A3"; empty counts as "A4"; any other text keeps A4 paper with the A3 widths.
    QString TamanioPagina;
    // A field whose whole name is one of the names of this text (separated by ",", ";", "|",
    // blanks or line breaks) gets no column.
    QString CamposNoVisibles;

    // The listing designer's ranges and filters, as TextoRestriccionesDisenador writes them; the
    // restrictions block carries it after the calling form's values or the query's statement.
    QString RestriccionesDisenador;

    // The report's own properties: the records, the title and the orientation.
    plat::DataSet *DataSet = nullptr;
    // Makes the listing own the rows it lists: from now on DataSet is a copy, kept by the
    // listing, of the rows the data set given shows now (see filas_listado.h), so that the
    // listing previews, prints and exports those rows whatever becomes of that data set (closed,
    // run again for another listing, freed). The restrictions block keeps naming the statement
    // of a query. Nothing happens without a data set or when the listing owns its rows already.
    void TomarFilas();
    // The table the listed rows belong to (DataSet's, or the one they were copied from), empty
    // when they are not a table's.
    QString TablaFilas() const;
    QString Titulo;
    QPageLayout::Orientation Orientacion = QPageLayout::Portrait;

    // The tag that hides a field from the listing (the custom reports hide columns so).
    static constexpr int kTagOculto = 999;
    // The most columns a listing holds; more visible fields are refused with a message.
    static constexpr int kMaxColumnas = 201;

    // --- Running ---------------------------------------------------------------------------------
    // Starts a run into Almacen (emptied first): checks the settings (plat::Error with the
    // Spanish message for a card layout without card columns or a listing of more than
    // kMaxColumnas columns), builds the layout, goes to the first record. Clears
    // Servicios().ListadoCancelado.
    void IniciarGeneracion(TAlmacenPaginas &Almacen);
    // Lays out the next page into the store; false when the run has ended (no more records, or
    // cancelled: ListadoCancelado was set, checked before every page). Lets the event loop run
    // once per page, so Esc and the preview's buttons are served while pages come.
    bool GenerarPagina();
    bool Generando() const;
    bool Cancelado() const;
    // Pages generated so far in this run, and the progress of the run in percent (records read).
    int PaginasGeneradas() const;
    int Progreso() const;
    // Called after every page generated, with its number.
    std::function<void(int Pagina)> AlPaginaDisponible;

    // The whole report on a paint device (a printer, a PDF writer), pages Desde to Hasta (0: from
    // the first, to the last). Builds the layout again. plat::Error when it cannot.
    void Generar(QPagedPaintDevice &Dispositivo, int Desde = 0, int Hasta = 0);
    // The whole report into the PDF file Archivo through the suite's vector PDF writer (texts in
    // the standard faces, many times faster than a painter on a PDF device), pages Desde to
    // Hasta. plat::Error when the file cannot be written.
    void GenerarPDF(const QString &Archivo, int Desde = 0, int Hasta = 0);

    // The report as the data module's print and export services take it (its Informe is this
    // object, its data set and title these).
    InformeQR &Informe();

    // The report's pages as text (the "TXT" filter), HTML ("HTM") and a spreadsheet of the pages'
    // cells ("XLS"): what HerramientasInformes().ExportarFiltro writes.
    void ExportarFiltro(const QString &Archivo, const QString &Formato);

    // Prints the report (DatosInformes::ImprimirQR, no printer name).
    void Imprimir();

    // --- What the layout decided, for the preview and the tests ---------------------------
    // The title width (750, 1047 or 1511) of the last run.
    int AnchoTitulo() const;
    // The visible fields of the last run in column order.
    QList<plat::Field *> CamposColumnas() const;
    // Where each visible field's value lies in its band, in column order: the list layout's
    // detail labels (left edge, top 0, printed width, 15) or the card layout's value labels.
    QList<QRect> PosicionesColumnas() const;
    // The left and right margins of the last run, in millimetres.
    double MargenIzquierdo() const;
    double MargenDerecho() const;
    // The restrictions block of the last run without its heading; empty when none prints.
    QString TextoRestricciones() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Opens the report preview window over a listing and starts its run: the window owns the listing
// and the rows it lists (TomarFilas) from then on and frees them when it closes. Shown without
// waiting, in front: an MDI child of the main window, or, while a modal window is open (the
// designer), a window of its own that the modal one does not block. The preview of the listing
// road (the designer, the user queries, the custom reports) goes through here.
QWidget *PrevisualizarListado(std::unique_ptr<TfGENELPRO> Listado);
