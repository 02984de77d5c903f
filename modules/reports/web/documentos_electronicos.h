#pragma once

#include "base/component.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class NavegadorIncrustado;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// "Documentación Electrónica" (TfGENEDOCE): the documents of one record of any table of the
// company database, in two pages. "Documentación Electrónica" lists the links (DOCUTRON: files,
// folders, web pages and notes); "Documentación Adjunta" the objects stored in the database
// (BLOBTAB). From here links and objects are added, described, removed (after a question),
// transferred, saved to disk, previewed, opened and mailed, and the window moves to the
// previous or next record of the table that has documents.
//
// Every value reaches the database bound, never written into a statement. Files:
// documentos_electronicos.cpp (the window, its lists and what changes the stored documents),
// documentos_electronicos_vista.cpp (the preview pane, opening and mailing).
class TfGENEDOCE : public QWidget, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString NombreTabla MEMBER NombreTabla)
    Q_PROPERTY(QString ClaveTabla MEMBER ClaveTabla)

public:
    explicit TfGENEDOCE(plat::Component *owner, QWidget *parent = nullptr);
    ~TfGENEDOCE() override;

    // The record shown: the table's bare name and the key values joined by "|".
    QString NombreTabla;
    QString ClaveTabla;
    // The selection lists for mailing, sorted and without duplicates: "title|location" of a
    // link; "IdObjeto|Nombre.TipoObjeto" of an object.
    QStringList ListaDocumentosSeleccionados;
    QStringList ListaDocumentosAdjuntosSeleccionados;
    QString TituloPaginaDocumentacionElectronica;
    QString TituloPaginaDocumentacionAdjunta;
    // While false, selecting a link does not preview it.
    bool SelectItemON = false;
    // The page count of the PDF shown.
    int ContadorPaginas = 0;

    // Toolbar.
    QToolButton *pbAgregar = nullptr;
    QToolButton *pbEliminar = nullptr;
    QToolButton *pbAgregar2_Carpeta = nullptr;
    QToolButton *pbWeb = nullptr;
    QToolButton *pbDownload = nullptr;
    QToolButton *pbMailing_EnviarEMail = nullptr;
    QToolButton *pbRecord_Audio = nullptr;
    QToolButton *pbEjecutar = nullptr;
    QLabel *pnClave = nullptr;
    QToolButton *pbPrimero = nullptr;
    QToolButton *pbAnterior = nullptr;
    QToolButton *pbSiguiente = nullptr;
    QToolButton *pbUltimo = nullptr;
    // Pages and lists.
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheetDocumentos = nullptr;
    QWidget *TabSheetAdjuntos = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QTreeWidget *ListView2 = nullptr;
    QToolButton *pbEditar_Descripcion = nullptr;
    QToolButton *pbEditar_Descripcion2 = nullptr;
    QPlainTextEdit *MemoDescripcion = nullptr;
    QPlainTextEdit *MemoDescripcion2 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Traspasar = nullptr;
    // The preview pane: its strip (stretch button, PDF toolbar) and its display area.
    QToolButton *pbMaximizar_Stretch = nullptr;
    QWidget *ToolbarPDF = nullptr;
    QSpinBox *SpinEditPagina = nullptr;
    QLabel *LabelContadorPagina = nullptr;
    QToolButton *pbAnterior_Pagina = nullptr;
    QToolButton *pbSiguiente_Pagina = nullptr;
    QSpinBox *SpinEditZoom = nullptr;
    QToolButton *pbAjustar2_ZoomToWidth = nullptr;
    QToolButton *pbAjustar_ZoomToFit = nullptr;
    QToolButton *pbImprimir_Documento = nullptr;
    QToolButton *pbImprimir2_Pagina = nullptr;
    QFrame *PanelVisualizacion = nullptr;
    QScrollArea *ScrollBoxImagen = nullptr;
    QLabel *Image1 = nullptr;
    QPdfView *FCtrl = nullptr;
    NavegadorIncrustado *WebBrowser = nullptr;

    // Reloads the window for NombreTabla and ClaveTabla.
    Q_INVOKABLE void MostrarListaDocumentos();

    // The toolbar's and the lists' handlers.
    Q_INVOKABLE void pbAgregarClick();
    Q_INVOKABLE void pbEliminarClick();
    Q_INVOKABLE void pbAgregar2_CarpetaClick();
    Q_INVOKABLE void pbWebClick();
    Q_INVOKABLE void pbDownloadClick();
    Q_INVOKABLE void pbMailing_EnviarEMailClick();
    Q_INVOKABLE void pbRecord_AudioClick();
    Q_INVOKABLE void pbEjecutarClick();
    Q_INVOKABLE void pbPrimeroClick();
    Q_INVOKABLE void pbAnteriorClick();
    Q_INVOKABLE void pbSiguienteClick();
    Q_INVOKABLE void pbUltimoClick();
    Q_INVOKABLE void pbEditar_DescripcionClick();
    Q_INVOKABLE void pbEditar_Descripcion2Click();
    Q_INVOKABLE void PageControl1Change();
    Q_INVOKABLE void ListView1SelectItem();
    Q_INVOKABLE void ListView2SelectItem();
    Q_INVOKABLE void BuscarDatosDBEdit() {}
    // The popup items, for the active page.
    Q_INVOKABLE void InicializarListaClick();
    Q_INVOKABLE void AgregarAListaClick();
    Q_INVOKABLE void VerListaClick();
    Q_INVOKABLE void EnviarListaClick();
    Q_INVOKABLE void EnviarSeleccionadoClick();
    Q_INVOKABLE void TraspasarClick();
    // The PDF toolbar.
    Q_INVOKABLE void SpinEditPaginaChange();
    Q_INVOKABLE void pbAnterior_PaginaClick();
    Q_INVOKABLE void pbSiguiente_PaginaClick();
    Q_INVOKABLE void SpinEditZoomChange();
    Q_INVOKABLE void pbAjustar2_ZoomToWidthClick();
    Q_INVOKABLE void pbAjustar_ZoomToFitClick();
    Q_INVOKABLE void pbImprimir_DocumentoClick();
    Q_INVOKABLE void pbImprimir2_PaginaClick();

    // The PDF shown (nullptr when none); the page the viewer stands on, from 1.
    QPdfDocument *DocumentoPDF() const { return m_pdf.get(); }
    int PaginaActual() const;
    // The page title with its count: "Documentación Electrónica (3)".
    static QString TituloConCuenta(const QString &Titulo, int Cuenta);

    // Whether a file name is of one of the kinds "Word", "Excel", "PowerPoint", "Pdf", "Img",
    // "Audio" (by its extension, without regard to case); false for any other kind.
    static bool EsArchivoDeTipo(const QString &Archivo, const QString &Tipo);
    // Whether opening the file with the desktop's program could run something: a program, a
    // script or desktop entry by its extension or its content, or a file with an executable bit.
    static bool EsArchivoEjecutable(const QString &Archivo);
    // The next identifier of a kind among those given: the prefix and the highest number after
    // it (compared as numbers) plus one, of at least four digits.
    static QString SiguienteIdObjeto(const QString &Prefijo, const QStringList &Existentes);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void construir();
    QWidget *construirVista(QWidget *Padre);
    void ActualizarBotones();
    bool enPaginaAdjuntos() const;
    void actualizarTitulos();
    // Adds a file (the open dialog, or Opciones' "FileName=").
    void AgregarDocumento(QObject *Sender, const QString &Opciones);
    bool AgregarDocumentoAdjunto(const QString &TipoObjeto, const QString &Nombre,
                                 const QString &PathArchivo);
    // Inserts a link; false (with the warning) when it did not go in.
    bool insertarEnlace(const QString &Titulo, const QString &Ubicacion,
                        const QString &Descripcion);
    QTreeWidgetItem *agregarFilaEnlace(const QString &Titulo, const QString &Ubicacion);
    void navegar(const QString &Consulta, const QString &Condicion, bool ConClave,
                 const QString &MensajeFin);
    QString entradaSeleccionada() const;
    QStringList &listaPagina();
    // Preview, opening and mailing (documentos_electronicos_vista.cpp).
    void VisualizarDocumento();
    void limpiarVista();
    void mostrarPDF(const QString &Archivo);
    void EnviarDocumentosPorCorreo();
    void imprimirPDF(bool SoloPaginaActual);
    bool abrirConConfirmacion(const QString &Ubicacion);

    std::unique_ptr<QPdfDocument> m_pdf;
    bool m_traducido = false;
};

// Opens "fGENEDOCE" as the general data module opens programs (the open window brought
// forward, else a new one in the main window's MDI area); nullptr without an MDI area.
QObject *AbrirFormularioDocumentacionElectronica(const QString &NombrePrograma);
