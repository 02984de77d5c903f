// The documents window's preview pane (images, PDF with its page and zoom toolbar and
// printing, web pages and local pages in the embedded browser, audio in the player, folders in
// the desktop's file browser), opening a document with the desktop's program, and mailing.
//
// Nothing that could run is ever opened: programs, scripts, desktop entries and files with an
// executable bit are refused; any other kind reaches the desktop's program only after the user
// confirms. Mailed objects are written to a private temporary folder, removed after the send.
#include "documentos_electronicos.h"
#include "documentos_electronicos_comun.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "correo/correo_electronico.h"
#include "data/sesion_empresa.h"
#include "datamodule/configuracion_correo.h"
#include "datamodule/documentos_blob.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/ventanas_programa.h"
#include "services/herramientas_servicios.h"
#include "web/navegador_web_incrustado.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "sql/connection.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace documentos_electronicos_vista {

// Changes copies of the label's font and palette, so size, family and the other colour roles stay
// as inherited. The label belongs to Padre, which deletes it.
QLabel *etiqueta(QWidget *Padre, const QString &Texto)
{
    auto *l = new QLabel(Texto, Padre);
    QFont negrita = l->font();
    negrita.setBold(true);
    l->setFont(negrita);
    QPalette paleta = l->palette();
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(paleta);
    return l;
}

// Goes by the prefix alone, ignoring case and outer blanks; nothing is looked up. The text itself
// is not changed, so a caller that goes on to use the address must trim it again, as
// VisualizarDocumento does.
bool esWeb(const QString &Ubicacion)
{
    const QString s = Ubicacion.trimmed().toLower();
    return s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://")) ||
           s.startsWith(QLatin1String("www."));
}

// The plain file name an attachment is written under: only the last element of the stored
// name, never a path; "documento" when nothing is left.
QString nombreSeguro(const QString &Nombre)
{
    // Backslashes become slashes first, so that one cut at the last slash works for both path
    // styles: "C:\docs\.a:b.pdf" gives ".a:b.pdf", then ".a_b.pdf", and finally "a_b.pdf".
    QString n = Nombre;
    n.replace(u'\\', u'/');
    n = n.section(u'/', -1).trimmed();
    // Control characters and those that some file systems reserve are replaced one for one, so the
    // name keeps its length.
    for (QChar &c : n) {
        if (c.unicode() < 32 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            c = u'_';
    }
    // Without leading dots the copy is not a hidden file, and a name of dots alone, such as "..",
    // becomes empty and takes the fallback below instead of pointing at the parent folder.
    while (n.startsWith(u'.'))
        n.remove(0, 1);
    return n.isEmpty() ? QStringLiteral("documento") : n;
}

} // namespace documentos_electronicos_vista

using namespace documentos_electronicos;
using namespace documentos_electronicos_vista;

// Builds a control strip above a stacked area. Only the image page is permanent: the PDF viewer
// and the browser are created by mostrarPDF and VisualizarDocumento when a document needs them,
// and limpiarVista discards them. The widgets made here live as long as the pane, so the other
// methods use them without a null test, while FCtrl and WebBrowser must be tested.
QWidget *TfGENEDOCE::construirVista(QWidget *Padre)
{
    auto *vista = new QWidget(Padre);
    vista->setObjectName(QStringLiteral("PanelVista"));
    auto *capa = new QVBoxLayout(vista);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(2);

    auto *tira = new QWidget(vista);
    tira->setObjectName(QStringLiteral("PanelControlVista"));
    auto *filaTira = new QHBoxLayout(tira);
    filaTira->setContentsMargins(3, 0, 0, 0);
    pbMaximizar_Stretch =
        boton(tira, QStringLiteral("pbMaximizar_Stretch"), QStringLiteral("Ajustar"),
              QStringLiteral("Ajustar la imagen al tamaño de la ventana"));
    pbMaximizar_Stretch->setCheckable(true);
    pbMaximizar_Stretch->hide();
    ToolbarPDF = new QWidget(tira);
    ToolbarPDF->setObjectName(QStringLiteral("ToolbarPDF"));
    auto *filaPdf = new QHBoxLayout(ToolbarPDF);
    filaPdf->setContentsMargins(0, 0, 0, 0);
    SpinEditPagina = new QSpinBox(ToolbarPDF);
    SpinEditPagina->setObjectName(QStringLiteral("SpinEditPagina"));
    // The range is wider than any one document needs because it is never adjusted to the page
    // count; SpinEditPaginaChange brings the value back between 1 and ContadorPaginas.
    SpinEditPagina->setRange(0, 1000000);
    // Without keyboard tracking the change is signalled when the entry is finished: typing 25 goes
    // straight to page 25 and does not jump to page 2 on the way.
    SpinEditPagina->setKeyboardTracking(false);
    LabelContadorPagina = new QLabel(QStringLiteral("/0"), ToolbarPDF);
    LabelContadorPagina->setObjectName(QStringLiteral("LabelContadorPagina"));
    pbAnterior_Pagina = boton(ToolbarPDF, QStringLiteral("pbAnterior_Pagina"), QStringLiteral("<"),
                              QStringLiteral("Ir a la página anterior"));
    pbSiguiente_Pagina = boton(ToolbarPDF, QStringLiteral("pbSiguiente_Pagina"),
                               QStringLiteral(">"), QStringLiteral("Ir a la siguiente página"));
    SpinEditZoom = new QSpinBox(ToolbarPDF);
    SpinEditZoom->setObjectName(QStringLiteral("SpinEditZoom"));
    // These limits match the clamp in zoomAjustado. If they differed, the box could cut a computed
    // zoom and show a figure the viewer is not using.
    SpinEditZoom->setRange(10, 300);
    SpinEditZoom->setSingleStep(10);
    SpinEditZoom->setValue(100);
    SpinEditZoom->setKeyboardTracking(false);
    pbAjustar2_ZoomToWidth =
        boton(ToolbarPDF, QStringLiteral("pbAjustar2_ZoomToWidth"), QStringLiteral("Ancho"),
              QStringLiteral("Ajustar el área visual al ancho de página completo"));
    pbAjustar_ZoomToFit =
        boton(ToolbarPDF, QStringLiteral("pbAjustar_ZoomToFit"), QStringLiteral("Página"),
              QStringLiteral("Ajustar el área visual a la página completa"));
    pbImprimir_Documento =
        boton(ToolbarPDF, QStringLiteral("pbImprimir_Documento"), QStringLiteral("Imprimir"),
              QStringLiteral("Imprimir el documento completo"));
    pbImprimir2_Pagina =
        boton(ToolbarPDF, QStringLiteral("pbImprimir2_Pagina"), QStringLiteral("Imprimir página"),
              QStringLiteral("Imprimir solo el Documento Asociado a la página actual"));
    filaPdf->addWidget(etiqueta(ToolbarPDF, QStringLiteral("Página")));
    filaPdf->addWidget(SpinEditPagina);
    filaPdf->addWidget(LabelContadorPagina);
    filaPdf->addWidget(pbAnterior_Pagina);
    filaPdf->addWidget(pbSiguiente_Pagina);
    filaPdf->addWidget(etiqueta(ToolbarPDF, QStringLiteral("Zoom")));
    filaPdf->addWidget(SpinEditZoom);
    for (QWidget *w : std::initializer_list<QWidget *>{pbAjustar2_ZoomToWidth, pbAjustar_ZoomToFit,
                                                       pbImprimir_Documento, pbImprimir2_Pagina})
        filaPdf->addWidget(w);
    filaTira->addWidget(pbMaximizar_Stretch);
    filaTira->addWidget(ToolbarPDF);
    filaTira->addStretch(1);
    capa->addWidget(tira);

    PanelVisualizacion = new QFrame(vista);
    PanelVisualizacion->setObjectName(QStringLiteral("PanelVisualizacion"));
    PanelVisualizacion->setFrameShape(QFrame::Panel);
    PanelVisualizacion->setFrameShadow(QFrame::Sunken);
    PanelVisualizacion->setBackgroundRole(QPalette::Base);
    PanelVisualizacion->setAutoFillBackground(true);
    // VisualizarDocumento and mostrarPDF cast this frame's layout to QStackedLayout without a
    // check, so another kind of layout here would break both.
    auto *pila = new QStackedLayout(PanelVisualizacion);
    pila->setStackingMode(QStackedLayout::StackOne);
    ScrollBoxImagen = new QScrollArea(PanelVisualizacion);
    ScrollBoxImagen->setObjectName(QStringLiteral("ScrollBoxImagen"));
    ScrollBoxImagen->setAlignment(Qt::AlignCenter);
    // While this is false the label keeps the picture's own size and the area scrolls over it; the
    // Ajustar button switches it.
    ScrollBoxImagen->setWidgetResizable(false);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The label was created without a parent; setWidget makes the scroll area its owner.
    ScrollBoxImagen->setWidget(Image1);
    ScrollBoxImagen->hide();
    pila->addWidget(ScrollBoxImagen);
    capa->addWidget(PanelVisualizacion, 1);

    // When on, the label takes the size of the visible area and the picture is stretched to it,
    // without keeping its proportions. When off, the label still has that stretched size, so
    // adjustSize is needed to return it to the picture's own size.
    connect(pbMaximizar_Stretch, &QToolButton::toggled, this, [this](bool Ajustar) {
        ScrollBoxImagen->setWidgetResizable(Ajustar);
        Image1->setScaledContents(Ajustar);
        if (!Ajustar)
            Image1->adjustSize();
    });
    // The two boxes are connected after their ranges and initial values are set, so building the
    // pane does not run the handlers.
    connect(SpinEditPagina, &QSpinBox::valueChanged, this, &TfGENEDOCE::SpinEditPaginaChange);
    connect(SpinEditZoom, &QSpinBox::valueChanged, this, &TfGENEDOCE::SpinEditZoomChange);
    const std::pair<QToolButton *, void (TfGENEDOCE::*)()> botones[] = {
        {pbAnterior_Pagina, &TfGENEDOCE::pbAnterior_PaginaClick},
        {pbSiguiente_Pagina, &TfGENEDOCE::pbSiguiente_PaginaClick},
        {pbAjustar2_ZoomToWidth, &TfGENEDOCE::pbAjustar2_ZoomToWidthClick},
        {pbAjustar_ZoomToFit, &TfGENEDOCE::pbAjustar_ZoomToFitClick},
        {pbImprimir_Documento, &TfGENEDOCE::pbImprimir_DocumentoClick},
        {pbImprimir2_Pagina, &TfGENEDOCE::pbImprimir2_PaginaClick},
    };
    // The handlers take no parameters; Qt drops the checked flag that clicked carries.
    for (const auto &[b, manejador] : botones)
        connect(b, &QToolButton::clicked, this, manejador);
    return vista;
}

// --- Preview ----------------------------------------------------------------------------------

void TfGENEDOCE::limpiarVista()
{
    // Returns the pane to its empty state before another document is shown. The widgets are hidden
    // at once but deleted later, from the event loop, since one of their own events may still be
    // running; clearing the pointers now makes the other methods treat them as gone.
    if (WebBrowser) {
        WebBrowser->hide();
        WebBrowser->deleteLater();
        WebBrowser = nullptr;
    }
    if (FCtrl) {
        FCtrl->hide();
        // The viewer outlives this call because of deleteLater, while m_pdf is destroyed a few
        // lines below. Detaching the document first keeps the viewer from holding a pointer to a
        // deleted object.
        FCtrl->setDocument(nullptr);
        FCtrl->deleteLater();
        FCtrl = nullptr;
    }
    m_pdf.reset();
    // With the count at zero, the page box handler and imprimirPDF return without doing anything.
    ContadorPaginas = 0;
    ToolbarPDF->hide();
    ScrollBoxImagen->hide();
    pbMaximizar_Stretch->hide();
    Image1->clear();
}

// Reads the description of the selected row, empties the pane and then picks a way of showing by
// the location in column 1: first by extension, then folder, then web address or local page. A
// location that fits none of them leaves the pane empty. With no current row nothing changes, not
// even the former preview.
void TfGENEDOCE::VisualizarDocumento()
{
    QTreeWidgetItem *fila = ListView1->currentItem();
    if (!fila)
        return;
    try {
        // The order follows the question marks of the query: table, key and document name, the
        // last from column 0.
        const QVariantList valores{NombreTabla, ClaveTabla, fila->text(0)};
        const plat::sql::Result r = Sesion().Conexion().execute(
            QStringLiteral("SELECT Descripcion FROM DOCUTRON WHERE NombreTabla = ? AND "
                           "ClaveTabla = ? AND Nombre = ?"),
            valores);
        // A missing row or a NULL description writes an empty text, so the description of the row
        // selected before does not stay on screen.
        MemoDescripcion->setPlainText(
            r.rowCount() && !r.value(0, 0).isNull() ? r.value(0, 0).toString() : QString());
    } catch (const plat::Error &error) {
        // Told: an empty pane would read as a document without description.
        MemoDescripcion->clear();
        MensajeAviso(QStringLiteral("¡No es posible leer la descripción del documento! Motivo: ") +
                     error.message());
    }
    limpiarVista();
    const QString ubicacion = fila->text(1);
    // The suffix is what follows the last dot, so "plano.v2.jpg" gives JPG. Upper case makes the
    // comparisons below independent of how the name was typed.
    const QString extension = QFileInfo(ubicacion).suffix().toUpper();
    static const QStringList imagenes = {QStringLiteral("BMP"), QStringLiteral("JPG"),
                                         QStringLiteral("JPEG"), QStringLiteral("WMF"),
                                         QStringLiteral("PNG")};
    if (imagenes.contains(extension)) {
        pbMaximizar_Stretch->show();
        ScrollBoxImagen->show();
        ScrollBoxImagen->raise();
        QPixmap imagen;
        // When the picture cannot be loaded the label stays blank, as limpiarVista left it, and no
        // message is given.
        if (imagen.load(ubicacion)) {
            Image1->setPixmap(imagen);
            Image1->adjustSize();
        }
    } else if (extension == QLatin1String("PDF")) {
        mostrarPDF(ubicacion);
    } else if (extension == QLatin1String("WAV")) {
        // The player is a callable that may not be set, hence the test before the call; without it
        // a sound file shows nothing.
        if (const auto &reproductor = HerramientasDocumentos().AbrirGrabadoraAudio)
            reproductor(QStringLiteral("Opciones=PlayOnly,FileName:") + ubicacion);
    } else if (!ubicacion.isEmpty() && QFileInfo(ubicacion).isDir()) {
        HerramientasDocumentos().AbrirDireccion(QUrl::fromLocalFile(ubicacion));
    } else if (esWeb(ubicacion) ||
               (esArchivoExistente(ubicacion) &&
                (extension == QLatin1String("HTML") || extension == QLatin1String("HTM")))) {
        WebBrowser = new NavegadorIncrustado(PanelVisualizacion);
        WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
        // Without a focus policy the browser does not take the keyboard when clicked or reached
        // with the tab key.
        WebBrowser->setFocusPolicy(Qt::NoFocus);
        PanelVisualizacion->layout()->addWidget(WebBrowser);
        static_cast<QStackedLayout *>(PanelVisualizacion->layout())->setCurrentWidget(WebBrowser);
        WebBrowser->show();
        const QString direccion =
            ubicacion.trimmed().toLower().startsWith(QLatin1String("www."))
                ? QStringLiteral("https://") + ubicacion.trimmed()
                : (esWeb(ubicacion) ? ubicacion.trimmed()
                                    : QUrl::fromLocalFile(ubicacion).toString());
        // An address the browser does not open is not reported: the pane stays empty.
        WebBrowser->Navegar(direccion);
    }
    // Gives the focus back to the list, so that the arrow keys go on moving through the documents
    // after each preview.
    ListView1->setFocus();
}

// Expects limpiarVista to have run: FCtrl is overwritten here without deleting an earlier viewer.
// m_pdf owns the document and the viewer only points to it, so the document must outlive the
// viewer's use of it. If loading fails, the toolbar stays hidden and both pointers stay null.
void TfGENEDOCE::mostrarPDF(const QString &Archivo)
{
    m_pdf = std::make_unique<QPdfDocument>();
    if (m_pdf->load(Archivo) != QPdfDocument::Error::None) {
        m_pdf.reset();
        return;
    }
    FCtrl = new QPdfView(PanelVisualizacion);
    FCtrl->setObjectName(QStringLiteral("FCtrl"));
    FCtrl->setBackgroundRole(QPalette::Dark);
    FCtrl->setDocument(m_pdf.get());
    FCtrl->setPageMode(QPdfView::PageMode::SinglePage);
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    PanelVisualizacion->layout()->addWidget(FCtrl);
    static_cast<QStackedLayout *>(PanelVisualizacion->layout())->setCurrentWidget(FCtrl);
    FCtrl->show();
    // Keeps the page box in step when the viewer changes page by itself. The navigator counts from
    // 0 and the box from 1, so index 4 shows as 5. The blocker stops this update from coming back
    // through SpinEditPaginaChange as a new jump.
    connect(FCtrl->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int p) {
        QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(p + 1);
    });
    ToolbarPDF->show();
    ContadorPaginas = m_pdf->pageCount();
    LabelContadorPagina->setText(u'/' + QString::number(ContadorPaginas));
    // A document without pages leaves the box disabled; otherwise it starts at 1, silently,
    // because the new viewer is already on its first page.
    SpinEditPagina->setEnabled(ContadorPaginas > 0);
    if (ContadorPaginas > 0) {
        QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(1);
    }
}

// Pages count from 1 here, as the user sees them; 0 means that no PDF is being shown. Callers
// subtract 1 before using the number with the document or the navigator.
int TfGENEDOCE::PaginaActual() const
{
    return FCtrl ? FCtrl->pageNavigator()->currentPage() + 1 : 0;
}

void TfGENEDOCE::SpinEditPaginaChange()
{
    // Every page change by the user ends here, whether typed or made with the arrow buttons, which
    // only set the box.
    if (!FCtrl || ContadorPaginas <= 0)
        return;
    int pagina = SpinEditPagina->value();
    if (pagina == PaginaActual())
        return;
    // Typing 50 in a document of 12 pages gives 12, and typing 0 gives 1. The corrected number is
    // written back with signals blocked, otherwise this method would run again inside itself.
    pagina = std::clamp(pagina, 1, ContadorPaginas);
    {
        QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(pagina);
    }
    // The jump also sets a zoom, so the current factor is passed to leave it unchanged; the empty
    // point means the top of the page.
    FCtrl->pageNavigator()->jump(pagina - 1, QPointF(), FCtrl->zoomFactor());
}

void TfGENEDOCE::pbAnterior_PaginaClick()
{
    // Sets the box rather than moving the viewer, so the jump follows from its valueChanged
    // signal. The comparison stops at the first page, as the one in pbSiguiente_PaginaClick stops
    // at the last.
    if (FCtrl && PaginaActual() > 1)
        SpinEditPagina->setValue(PaginaActual() - 1);
}

void TfGENEDOCE::pbSiguiente_PaginaClick()
{
    if (FCtrl && PaginaActual() < ContadorPaginas)
        SpinEditPagina->setValue(PaginaActual() + 1);
}

void TfGENEDOCE::SpinEditZoomChange()
{
    if (!FCtrl)
        return;
    // The box holds a percentage and the viewer a factor: 150 becomes 1.5. The early return needs
    // the Custom mode as well, because in a fitting mode the stored factor does not tell what is
    // on screen.
    const qreal zoom = SpinEditZoom->value() / 100.0;
    if (FCtrl->zoomMode() == QPdfView::ZoomMode::Custom && qFuzzyCompare(zoom, FCtrl->zoomFactor()))
        return;
    // The viewer applies its zoom factor only in Custom mode, so typing a zoom also ends any
    // fitting to the width.
    FCtrl->setZoomMode(QPdfView::ZoomMode::Custom);
    FCtrl->setZoomFactor(zoom);
}

// The zoom (percent) at which the current page fills the viewer's width or its whole area.
static int zoomAjustado(QPdfView &Vista, QPdfDocument &Documento, int Pagina, bool Entera)
{
    // Pagina counts from 1 and may be 0 when no viewer exists; the maximum keeps the index from
    // going negative.
    const QSizeF puntos = Documento.pagePointSize(std::max(0, Pagina - 1));
    const QMargins margenes = Vista.documentMargins();
    const QSize area = Vista.viewport()->size().shrunkBy(margenes);
    // An empty page size or visible area would give a division by zero or a meaningless zoom, so
    // 100 is returned.
    if (puntos.isEmpty() || area.isEmpty())
        return 100;
    // PDF sizes come in points, 72 to the inch. At 96 dpi a page of 595 x 842 points measures
    // about 793 x 1123 pixels; in an area of 1000 x 600 the width gives 126 and the whole page 53,
    // the smaller of 1.26 and 0.53.
    const qreal pixeles = Vista.logicalDpiX() / 72.0;
    qreal zoom = area.width() / (puntos.width() * pixeles);
    if (Entera)
        zoom = std::min(zoom, area.height() / (puntos.height() * pixeles));
    // The conversion to int cuts the decimals, so rounding never makes the page larger than the
    // area. The clamp can: a page that needs less than 10 percent is still shown at 10.
    return std::clamp(int(zoom * 100), 10, 300);
}

void TfGENEDOCE::pbAjustar2_ZoomToWidthClick()
{
    if (!FCtrl || !m_pdf)
        return;
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // The box only reports the zoom here. Without the blocker, SpinEditZoomChange would switch the
    // viewer to Custom mode and the page would stop following the width of the window.
    QSignalBlocker bloqueo(SpinEditZoom);
    SpinEditZoom->setValue(zoomAjustado(*FCtrl, *m_pdf, PaginaActual(), false));
}

void TfGENEDOCE::pbAjustar_ZoomToFitClick()
{
    if (!FCtrl || !m_pdf)
        return;
    // The whole page at the zoom that fits it (the viewer's own fit leaves the foot outside).
    const int zoom = zoomAjustado(*FCtrl, *m_pdf, PaginaActual(), true);
    FCtrl->setZoomMode(QPdfView::ZoomMode::Custom);
    FCtrl->setZoomFactor(zoom / 100.0);
    // The viewer already has this zoom, so the box is updated without signalling. Being a fixed
    // factor, it is not recalculated when the window is resized.
    QSignalBlocker bloqueo(SpinEditZoom);
    SpinEditZoom->setValue(zoom);
}

void TfGENEDOCE::pbImprimir_DocumentoClick()
{
    imprimirPDF(false);
}

void TfGENEDOCE::pbImprimir2_PaginaClick()
{
    imprimirPDF(true);
}

void TfGENEDOCE::imprimirPDF(bool SoloPaginaActual)
{
    if (!m_pdf || ContadorPaginas <= 0)
        return;
    // The dialog works on the same printer object the painter opens afterwards, so the user's
    // choices apply to this job.
    QPrinter &impresora = ImpresoraModulo();
    QPrintDialog dialogo(&impresora, this);
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    QPainter pintor;
    if (!pintor.begin(&impresora)) {
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: no se puede abrir la impresora"));
        return;
    }
    // Page indexes count from 0 and both ends are included: 5 pages give 0 to 4, and printing only
    // page 3 gives 2 to 2.
    const int primera = SoloPaginaActual ? PaginaActual() - 1 : 0;
    const int ultima = SoloPaginaActual ? PaginaActual() - 1 : ContadorPaginas - 1;
    // Measured in pixels at the printer's resolution, so that each page is rendered at the size it
    // is printed and not enlarged from the screen. Only the size is used below.
    const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
    QPdfDocumentRenderOptions opciones;
    opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int p = primera; p <= ultima; ++p) {
        // Starting the painter already opens the first sheet; a new one is asked for only from the
        // second page on, or the job would begin with a blank sheet.
        if (p > primera)
            impresora.newPage();
        const QImage imagen = m_pdf->render(p, pagina.size(), opciones);
        // A page that cannot be rendered leaves its sheet blank and the rest are still printed.
        if (!imagen.isNull())
            pintor.drawImage(QRect(QPoint(0, 0), pagina.size()), imagen);
    }
    pintor.end();
}

// --- Opening ---------------------------------------------------------------------------------

bool TfGENEDOCE::EsArchivoEjecutable(const QString &Archivo)
{
    // Three tests, from cheapest to dearest: extension, executable bit, content. The first needs
    // no file on disk, which lets pbEjecutarClick ask about a bare kind with an invented name such
    // as "x.run". The other two apply only to regular files; folders normally carry the executable
    // bit and would otherwise be refused.
    const QFileInfo info(Archivo);
    const QString extension = info.suffix().toLower();
    static const QStringList otros = {QStringLiteral("run"),      QStringLiteral("bin"),
                                      QStringLiteral("appimage"), QStringLiteral("elf"),
                                      QStringLiteral("so"),       QStringLiteral("deb"),
                                      QStringLiteral("rpm"),      QStringLiteral("command")};
    if (DatosDocumentosBlob::EsTipoEjecutable(extension) || otros.contains(extension))
        return true;
    if (info.isFile() && info.isExecutable())
        return true;
    if (info.isFile()) {
        // MatchContent leaves the name out of the decision, so a shell script saved as "notas.txt"
        // is still recognised by its first line.
        const QMimeType tipo = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
        for (const char *ejecutable :
             {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
              "application/x-desktop", "application/x-ms-dos-executable",
              "application/x-msdownload", "application/x-msi", "application/x-java-archive",
              "application/x-perl", "text/x-python", "application/x-python"}) {
            // inherits also accepts types derived from the listed one, not just an exact match.
            if (tipo.inherits(QString::fromLatin1(ejecutable)))
                return true;
        }
    }
    return false;
}

bool TfGENEDOCE::abrirConConfirmacion(const QString &Ubicacion)
{
    // The check comes before the question, so the user is not asked about a file that will be
    // refused. For stored attachments it is also the first check made on the written file, since
    // before that only the kind in the list was known.
    if (EsArchivoEjecutable(Ubicacion)) {
        MensajeAviso(QStringLiteral("¡Este documento es un programa o un guion y no se abrirá "
                                    "por seguridad!"));
        return false;
    }
    QString respuesta;
    MensajePregunta(QStringLiteral("El documento \"") + QFileInfo(Ubicacion).fileName() +
                        QStringLiteral("\" se abrirá con la aplicación del escritorio. "
                                       "¿Desea continuar?"),
                    QStringLiteral("NO"), respuesta);
    // Only the exact answer "SI" goes on; anything else, including an empty answer, cancels
    // without a message.
    if (respuesta != QLatin1String("SI"))
        return false;
    if (!HerramientasDocumentos().AbrirDireccion(QUrl::fromLocalFile(Ubicacion))) {
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
        return false;
    }
    return true;
}

void TfGENEDOCE::pbEjecutarClick()
{
    // The two pages hold different things: rows of ListView1 carry a location in column 1, while
    // rows of ListView2 stand for stored objects that must be written to disk before they can be
    // opened.
    if (!enPaginaAdjuntos()) {
        QTreeWidgetItem *fila = ListView1->currentItem();
        if (!fila)
            return;
        const QString ubicacion = fila->text(1);
        const QString extension = QFileInfo(ubicacion).suffix().toUpper();
        // The order of the tests matters: a web address is not a path on disk and a folder may not
        // count as an existing file, so both are handled before the existence check that ends in a
        // message.
        if (esWeb(ubicacion)) {
            if (!DatosVentanasPrograma::AbrirPaginaWeb(ubicacion))
                MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
        } else if (!ubicacion.isEmpty() && QFileInfo(ubicacion).isDir()) {
            if (!HerramientasDocumentos().AbrirDireccion(QUrl::fromLocalFile(ubicacion)))
                MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
        } else if (!esArchivoExistente(ubicacion)) {
            MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
        } else if (extension == QLatin1String("PDF") ||
                   EsArchivoDeTipo(ubicacion, QStringLiteral("Img")) ||
                   extension == QLatin1String("HTML") || extension == QLatin1String("HTM") ||
                   extension == QLatin1String("WAV")) {
            // Kinds the program shows itself are shown in the pane.
            VisualizarDocumento();
        } else {
            abrirConConfirmacion(ubicacion);
        }
        return;
    }
    QTreeWidgetItem *fila = ListView2->currentItem();
    if (!fila)
        return;
    const QString tipo = fila->text(4);
    // Refused by its kind before anything is read from the database, so no copy of such an object
    // is written to disk.
    if (DatosDocumentosBlob::EsTipoEjecutable(tipo) ||
        EsArchivoEjecutable(QStringLiteral("x.") + tipo)) {
        MensajeAviso(QStringLiteral("¡Este documento es un programa o un guion y no se abrirá "
                                    "por seguridad!"));
        return;
    }
    // The copy lives in a private folder for as long as the window, so that the desktop's
    // program can still read it after this returns.
    auto *carpeta = new QTemporaryDir;
    if (!carpeta->isValid()) {
        delete carpeta;
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
        return;
    }
    // From here on the folder belongs to this connection, so the returns below need not delete it.
    // Each opening adds its own folder, and all of them are removed from disk when the window is
    // destroyed.
    connect(this, &QObject::destroyed, [carpeta] { delete carpeta; });
    // The kind is added before the name is cleaned, so both pass through the same filter:
    // "Factura" of kind "PDF" is written as "Factura.pdf".
    const QString archivo = carpeta->filePath(nombreSeguro(fila->text(1) + u'.' + tipo.toLower()));
    try {
        // An empty result ends the opening without a message, while a database error is shown.
        if (DatosDocumentosBlob::GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, fila->text(0),
                                                     archivo)
                .isEmpty())
            return;
    } catch (const plat::Error &e) {
        MensajeAviso(e.message());
        return;
    }
    // Sounds and pictures go to the program's own player and browser, without a question. Any
    // other kind passes through abrirConConfirmacion.
    if (EsArchivoDeTipo(archivo, QStringLiteral("Audio"))) {
        if (const auto &reproductor = HerramientasDocumentos().AbrirGrabadoraAudio)
            reproductor(QStringLiteral("Opciones=PlayOnly,FileName:") + archivo);
    } else if (EsArchivoDeTipo(archivo, QStringLiteral("Img"))) {
        if (const auto &navegador = HerramientasServicios().MostrarNavegadorWeb)
            navegador(QUrl::fromLocalFile(archivo).toString(), QString());
    } else {
        abrirConConfirmacion(archivo);
    }
}

// --- Mailing ---------------------------------------------------------------------------------

void TfGENEDOCE::EnviarDocumentosPorCorreo()
{
    const bool adjuntos = enPaginaAdjuntos();
    // A reference to the page's own list, not a copy: clearing it at the end empties the selection
    // itself. Every earlier return leaves it as it was, so the user can try again.
    QStringList &lista = listaPagina();
    if (lista.isEmpty()) {
        MensajeAviso(adjuntos ? QStringLiteral("¡Debe seleccionar algún documento adjunto!")
                              : QStringLiteral("¡Debe seleccionar algún documento!"));
        return;
    }
    // Entries of the documents page have the form "name|location". One that is not an existing
    // file, such as a web address, is refused when it is the only one selected; among several it
    // is skipped further down.
    if (!adjuntos && lista.size() == 1 && !esArchivoExistente(lista.first().section(u'|', 1))) {
        MensajeAviso(QStringLiteral("¡No se puede enviar este tipo de documento!"));
        return;
    }

    // The recipient: a customer's or supplier's own address, by its code (a number, bound).
    QString destinatario;
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla).toUpper();
    // A table name cannot be a bound parameter, so it is joined to the query text; this comparison
    // is what limits it to two fixed names. Adding a table here requires that it also has the
    // columns Codigo and DirecCorreoElectronico.
    if (tabla == QLatin1String("CLIENTE") || tabla == QLatin1String("PROVEEDR")) {
        bool numero = false;
        // The code is the first part of the key, so "125|3" gives 125. When that part is not a
        // number the lookup is skipped and the address stays empty.
        const qlonglong codigo = ClaveTabla.section(u'|', 0, 0).trimmed().toLongLong(&numero);
        if (numero) {
            try {
                const plat::sql::Result r = Sesion().Conexion().execute(
                    QStringLiteral("SELECT DirecCorreoElectronico FROM ") + tabla +
                        QStringLiteral(" WHERE Codigo = ?"),
                    {codigo});
                if (r.rowCount() && !r.value(0, 0).isNull())
                    destinatario = r.value(0, 0).toString().trimmed();
            } catch (const plat::Error &error) {
                // Without an address on record the user gives one; an address that cannot be
                // read ends the sending, told, rather than asking as if there were none.
                MensajeAviso(QStringLiteral("¡No es posible leer la dirección de correo del "
                                            "destinatario! Motivo: ") +
                             error.message());
                return;
            }
        }
    }
    // From here the variable may hold this prompt instead of an address. It is passed to
    // MensajePedirValor below or, with any other account setting, directly to EnviarEMail.
    if (destinatario.isEmpty())
        destinatario = QStringLiteral("Introduzca aquí la dirección de correo del destinatario...");

    // The attachments; stored objects go to a private folder, removed when this returns.
    QTemporaryDir carpeta;
    // These paths may point inside carpeta, which is why the folder is declared for the whole
    // method and not within the attachments branch: the files must still exist when EnviarEMail
    // runs.
    QStringList archivos;
    QString asunto;
    QString texto;
    const QString apertura =
        QStringLiteral("Adjunto le remitimos los siguientes documentos/referencias: \r\n");
    if (!adjuntos) {
        QString detalle;
        for (const QString &entrada : std::as_const(lista)) {
            const QString ubicacion = entrada.section(u'|', 1);
            if (!esArchivoExistente(ubicacion))
                continue;
            archivos.append(ubicacion);
            detalle += entrada.section(u'|', 0, 0) + QStringLiteral(" (") +
                       QFileInfo(ubicacion).fileName() + QStringLiteral(")\r\n");
        }
        // Subject and text depend on how many entries were selected. The single entry
        // "Contrato|/docs/c.pdf" gives the subject "Contrato" and a fixed text; with two or more,
        // the subject is general and the text has a line such as "Contrato (c.pdf)" for each file.
        asunto = lista.size() == 1 ? lista.first().section(u'|', 0, 0)
                                   : QStringLiteral("Documentos/referencias de su interés");
        texto =
            lista.size() == 1 ? QStringLiteral("Ver documentos adjuntos...") : apertura + detalle;
    } else {
        if (!carpeta.isValid()) {
            MensajeAviso(QStringLiteral("No se ha podido enviar el correo electrónico. Motivo: "
                                        "no se puede crear la carpeta temporal"));
            return;
        }
        QString detalle;
        int n = 0;
        for (const QString &entrada : std::as_const(lista)) {
            // On this page an entry is "id|name", so the name is the second part, where the other
            // page has the location. Taking everything after the first bar keeps a name that
            // contains bars whole.
            const QString id = entrada.section(u'|', 0, 0);
            const QString nombre = entrada.section(u'|', 1);
            // One folder per attachment: two objects of the same name both travel.
            const QString subcarpeta = carpeta.filePath(QString::number(++n));
            QDir().mkpath(subcarpeta);
            const QString destino = QDir(subcarpeta).filePath(nombreSeguro(nombre));
            try {
                // An object that gives an empty result is left out and the rest go on; a database
                // error ends the whole sending, so the message does not leave with part of its
                // attachments missing because of it.
                if (DatosDocumentosBlob::GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, id, destino)
                        .isEmpty())
                    continue;
            } catch (const plat::Error &e) {
                MensajeAviso(e.message());
                return;
            }
            archivos.append(destino);
            detalle += id + QStringLiteral(" (") + nombre + QStringLiteral(")\r\n");
        }
        // The name is used for the subject here because the first part of the entry is only an
        // identifier.
        asunto = lista.size() == 1 ? lista.first().section(u'|', 1)
                                   : QStringLiteral("Documentos/referencias de su interés");
        texto =
            lista.size() == 1 ? QStringLiteral("Ver documentos adjuntos...") : apertura + detalle;
    }

    const QString cuenta =
        DatosCorreo::GetCfgCorreoElectronico(Servicios().UsuarioActual, QString());
    // Only accounts whose settings contain this text ask for the address here. Leaving it empty
    // cancels the sending and keeps the selection.
    if (cuenta.contains(QLatin1String("ClienteSMTP=Indy"))) {
        MensajePedirValor(
            QStringLiteral("Introduzca la dirección de correo electrónica del destinatario:"),
            destinatario);
        if (destinatario.isEmpty())
            return;
    }
    // Every path is followed by a bar, the last one included: two files give "a.pdf|b.pdf|".
    QString adjuntosTexto;
    for (const QString &a : std::as_const(archivos))
        adjuntosTexto += a + u'|';
    QString error;
    bool enviado = false;
    // A failure may come back as false with a reason in error, or as an exception. Both end in the
    // same message below, which adds the reason only when there is one.
    try {
        enviado = EnviarEMail(cuenta, destinatario, asunto, texto, adjuntosTexto, error, QString(),
                              QString());
    } catch (const plat::Error &e) {
        error = e.message();
    }
    if (!enviado) {
        MensajeAviso(QStringLiteral("No se ha podido enviar el correo electrónico; la lista de "
                                    "documentos seleccionados se conserva.") +
                     (error.isEmpty() ? QString() : QStringLiteral(" Motivo: ") + error));
        return;
    }
    // Reached only after a successful sending, so the next mail starts with an empty selection.
    lista.clear();
}
