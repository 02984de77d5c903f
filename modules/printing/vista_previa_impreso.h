#pragma once

#include "base/component.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QSpinBox;
class TAlmacenPaginas;
class THojaPagina;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// What the preview's buttons do, given by whoever printed the pages (the print engine, a
// listing). A button whose action is empty is disabled. An action that fails throws; the window
// reports it and keeps its pages.
struct AccionesVistaPrevia
{
    // "Imprimir todo": every document to the printer.
    std::function<void()> ImprimirTodo;
    // "Imprimir solo el Documento Asociado a la página actual": the document of page Pagina.
    std::function<void(int Pagina)> ImprimirDocumentoDePagina;
    // The header and line records to a spreadsheet.
    std::function<void()> ExportarExcel;
    // The whole document again, into the PDF file Archivo (".pdf" already added).
    std::function<void(const QString &Archivo)> ExportarPDF;
    // The help topic of the window's caption.
    std::function<void(const QString &Titulo)> Ayuda;
    // The window has closed (the caller frees what the run kept open).
    std::function<void()> AlCerrar;
};

// The print preview window "fGENELIMP": the pages of a page store, one at a time, at a zoom of
// 10 % to 300 % (100 %: a page image pixel on a screen pixel), centred in a scroll area, with
// the page and zoom boxes, the zoom buttons (whole page, 100, page width), the print and export
// buttons and "Salir" in a bar at the top. The pages are painted from their recordings at the
// zoom, never stretched from a bitmap.
//
// Keys go to the framework's standard key handling (Esc sets ListadoCancelado and leaves the
// window open). The mouse wheel pages (up: next page, down: previous) and, with Ctrl, zooms in
// steps of 10. While an action runs (a print from the preview) the page box ignores changes.
class TfVistaPreviaImpreso : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    // Almacen must outlive the window; it is read, never changed.
    TfVistaPreviaImpreso(const TAlmacenPaginas &Almacen, AccionesVistaPrevia Acciones,
                         QWidget *parent = nullptr);
    ~TfVistaPreviaImpreso() override;

    static constexpr int kZoomMinimo = 10;
    static constexpr int kZoomMaximo = 300;
    static constexpr int kPasoZoom = 10;

    // The caption's document description (the print format's) and the general parameter
    // FmtVisualizacionPrevia that decides the first zoom.
    void Configurar(const QString &Descripcion, const QString &FmtVisualizacionPrevia);

    // Shows the window modally from page 1 (nothing when the store is empty): the presenter's
    // result. A window shown already by MostrarMientrasSeDibuja keeps its page and zoom and
    // turns its buttons on.
    int Mostrar();
    // Shows the window, not modally, over the pages recorded so far while the run that records
    // them goes on (a long document's first page is seen without waiting for its last): from
    // page 1, painted before this returns. Until Mostrar the pages and the zoom may be looked
    // at, the buttons of actions are off, and closing the window (Salir, its close box) only
    // cancels the run.
    void MostrarMientrasSeDibuja();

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
    plat::SpeedButton *pbExcel_Exportar = nullptr;
    plat::SpeedButton *pbPDF_Exportar = nullptr;
    plat::SpeedButton *pbAyuda = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    QScrollArea *ScrollBox1 = nullptr;

    int PaginaActual() const;
    int Zoom() const;
    // The size the current page is shown at, in pixels.
    QSize TamanoImagen() const;

    // The zoom of the whole page and of the page width for the scroll area's client size, within
    // 10 and 300.
    int ZoomPaginaCompleta() const;
    int ZoomAnchoPagina() const;
    // The first zoom for FmtVisualizacionPrevia: "Normal" 100, "Pagina Completa", "Ancho
    // Ajustado", else the text read as a whole number, 100 when it is none.
    int ZoomInicial(const QString &FmtVisualizacionPrevia) const;

    // The file name proposed for the PDF export: the description with "/" as "-", ":" and "."
    // as blanks; "Impreso" when empty.
    static QString NombrePDFPropuesto(const QString &Descripcion);
    // The name with ".pdf" added unless it already ends so (in any case).
    static QString ConExtensionPDF(const QString &Nombre);

    // The event handlers.
    void FormShow();
    void MostrarPagina(int Pagina);
    void SpinEditPaginaChange();
    void SpinEditZoomChange();
    void pbPrimero_PaginaClick();
    void pbUltimo_PaginaClick();
    void pb_ZoomTo100Click();
    void pbAjustar_ZoomToFitClick();
    void pbAjustar2_ZoomToWidthClick();
    // Ctrl is the only modifier held: the zoom; none: the page. Delta > 0 is the wheel up.
    void ScrollBox1MouseWheel(int Delta, Qt::KeyboardModifiers Shift);
    void pbImprimirClick();
    void pbImprimir2_PaginaClick();
    void pbExcel_ExportarClick();
    void pbPDF_ExportarClick();
    void pbAyudaClick();
    void pbSalirClick();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    void FormClose();

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;
    void closeEvent(QCloseEvent *Evento) override;
    void done(int Resultado) override;
    void ActivarAcciones(bool Activas);

private:
    void ejecutarAccion(const std::function<void()> &Accion);

    const TAlmacenPaginas &m_almacen;
    AccionesVistaPrevia m_acciones;
    QString m_descripcion;
    QString m_fmtVisualizacion;
    THojaPagina *m_hoja = nullptr;
    int m_paginaMostrada = 0;
    // Set while an action of the buttons runs: the page box keeps its page.
    bool m_ocupada = false;
    bool m_cerrada = false;
    // Shown by MostrarMientrasSeDibuja and not yet by Mostrar: the run is still drawing.
    bool m_dibujando = false;
};
