#pragma once

#include "listado_informe.h"

#include "printing/almacen_paginas.h"

#include "forms/form.h"

#include <QString>

#include <memory>

class QAction;
class THojaPagina;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSpinBox;
class QTimer;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// The report preview "fGENEPREV" ("Previsualización de Informes"): the window in which a listing
// is seen before it is printed. It owns the listing and a page store of its own, runs the
// listing into the store a page at a time from the event loop (a zero-interval timer), and is
// usable meanwhile: the page box follows the pages that come, the first page shows at once at
// the zoom of the general parameter FmtVisualizacionPrevia, the bar at the foot shows the run's
// progress. Pages are painted from their recordings at the zoom (10 % to 300 %).
//
// States:
//   Generando --the run ends (no more records, ListadoCancelado, an error)--> Terminado
//   Generando / Terminado --the window closes--> freed with its listing (a page being laid out
//                                                 is finished first)
//   SituacionImpresion: "" --a print from here--> "En Progreso" --printed--> "Finalizada"
// While the run goes on ("the printer object is busy") or a print runs, printing, exporting
// and the AI question are refused with "¡Debe esperar a que finalice el informe en curso!",
// since each of them runs the listing again; a print also keeps the window from closing.
//
// The listing can be cancelled (Esc, or "Cancelar el Listado" in the window's popup menu) while
// it has not reported progress, when its records are not a company table (a temporary table or
// a query): the user is asked, and any answer but "SI" sets Servicios().ListadoCancelado, which
// stops the run before its next page.
class TfGENEPREV : public plat::Form
{
    Q_OBJECT

public:
    // The window over Listado, which it owns from now on with the rows it lists (a copy taken
    // here: TfGENELPRO::TomarFilas); not shown, and no run started.
    explicit TfGENEPREV(std::unique_ptr<TfGENELPRO> Listado,
                        plat::Component *Propietario = nullptr);
    ~TfGENEPREV() override;

    // Starts the listing's run into the window's pages (plat::Error with the listing's message
    // when it cannot start) and the generation of its pages from the event loop.
    void IniciarGeneracion();

    // The listing shown, and the pages generated so far.
    TfGENELPRO &QuickReport() { return *m_listado; }
    const TAlmacenPaginas &Paginas() const { return m_almacen; }
    // The listing is still generating pages.
    bool Generando() const;
    // Raises the window (its MDI frame, or the window itself) over the others and activates it:
    // done when it opens and again when its first page is there.
    void traerAlFrente();

    static constexpr int kZoomMinimo = 10;
    static constexpr int kZoomMaximo = 300;
    static constexpr int kPasoZoom = 10;

    // True until the first page-available event after the window's show.
    bool EsPrimeraVez = true;
    // The last page generated so far.
    int UltimaPagina = 0;
    // "En Progreso" while a print started here runs, "Finalizada" once printed or cancelled.
    QString SituacionImpresion;
    // A print was started from this window.
    bool ListadoDesdePrevisualizacion = false;
    // The listing has reported progress: it can no longer be cancelled.
    bool ListadoNoCancelable = false;

    plat::Panel *PanelControl = nullptr;
    QSpinBox *SpinEditPagina = nullptr;
    plat::SpeedButton *pbPrimero_Pagina = nullptr;
    plat::SpeedButton *pbUltimo_Pagina = nullptr;
    QSpinBox *SpinEditZoom = nullptr;
    plat::SpeedButton *pbAjustar_ZoomToFit = nullptr;
    plat::SpeedButton *pb_ZoomTo100 = nullptr;
    plat::SpeedButton *pbAjustar2_ZoomToWidth = nullptr;
    plat::SpeedButton *pbImprimir = nullptr;
    plat::SpeedButton *pbImprimir2_Pagina = nullptr;
    plat::SpeedButton *pbExportar = nullptr;
    plat::SpeedButton *pbExcel_Exportar = nullptr;
    plat::SpeedButton *pbPDF_Exportar = nullptr;
    plat::SpeedButton *pbAyuda = nullptr;
    plat::SpeedButton *pbIAG = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    QScrollArea *QRPreview1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *CancelarelListado1 = nullptr;

    // The page shown, the zoom, and the size the page is shown at in pixels.
    int PaginaActual() const { return m_paginaMostrada; }
    int Zoom() const;
    QSize TamanoImagen() const;
    // The zoom that shows the whole page, and the page's width, in the preview area (10 to 300).
    int ZoomPaginaCompleta() const;
    int ZoomAnchoPagina() const;
    // The first zoom for FmtVisualizacionPrevia: "Normal" 100, "Pagina Completa", "Ancho
    // Ajustado", else the text read as a whole number, 100 when it is none.
    int ZoomInicial(const QString &FmtVisualizacionPrevia) const;

    // The name proposed for the PDF and spreadsheet exports: the listing's title (its name when
    // the title is empty) with "/" as "-" and ":" and "." as blanks.
    QString NombreArchivoPropuesto() const;
    // The export file's filters, in the order of their indexes (1 to 4).
    static QStringList FiltrosExportacion();

    static const QString &MensajeEsperar();
    static const QString &MensajeEsperarCierre();
    static const QString &MensajeNoCancelable();
    static const QString &PreguntaCancelacion();
    static const QString &PreguntaExcel();
    static const QString &OrigenIA();

    // The event handlers.
    void FormShow();
    void QRPreview1PageAvailable(int Pagina);
    void QRPreview1ProgressUpdate(int Progreso);
    void SpinEditPaginaChange();
    void SpinEditZoomChange();
    void pbPrimero_PaginaClick();
    void pbUltimo_PaginaClick();
    void pb_ZoomTo100Click();
    void pbAjustar_ZoomToFitClick();
    void pbAjustar2_ZoomToWidthClick();
    // Exactly Ctrl held: the zoom; no modifier: the page. Delta > 0 is the wheel up.
    void QRPreview1MouseWheel(int Delta, Qt::KeyboardModifiers Shift);
    void pbImprimirClick();
    void pbImprimir2_PaginaClick();
    void QuickReportAfterPrint();
    void pbExportarClick();
    void pbExcel_ExportarClick();
    void pbPDF_ExportarClick();
    void pbIAGClick();
    void pbAyudaClick();
    void CancelarelListado1Click();
    void pbSalirClick();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;
    void contextMenuEvent(QContextMenuEvent *Evento) override;

private:
    void generarSiguientePagina();
    void finGeneracion();
    void mostrarPagina(int Pagina);
    void imprimir(bool SoloPaginaActual);
    // A print, an export or the AI question may start: else the waiting message and false.
    bool libre();

    // The store outlives the listing, which writes into it.
    TAlmacenPaginas m_almacen;
    std::unique_ptr<TfGENELPRO> m_listado;
    QTimer *m_temporizador = nullptr;
    THojaPagina *m_hoja = nullptr;
    int m_paginaMostrada = 0;
    bool m_generando = false;
    // A page is being laid out now (the listing lets the event loop run meanwhile): a close
    // asked for then waits for the page.
    bool m_enPagina = false;
    bool m_cierrePendiente = false;
};
