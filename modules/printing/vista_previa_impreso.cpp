/*
 * Builds the preview window's bar and sheet and steers what the sheet shows. The page box and the
 * zoom box are the controls the rest goes through: buttons and wheel change their values, their
 * change signals lead to MostrarPagina, and that hands the sheet a page number and a size.
 * FormShow sets the first page and zoom, so Configurar must come before it. Two flags hold the
 * window back: m_dibujando refuses closing while a run still records pages, and m_ocupada keeps
 * one action at a time. Mostrar ends both ways of showing the window and calls FormClose once the
 * modal loop is over.
 */
#include "vista_previa_impreso.h"

#include "almacen_paginas.h"
#include "hoja_pagina.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "services/marco_formularios.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "forms/controls.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vista_previa {

// Sizes for a finger on a touch screen: the bar's controls are at least this high.
constexpr int kAltoControl = 44;
// Less the bar layout's 4-pixel margins above and below, 48 pixels remain, enough for a control of
// 44.
constexpr int kAltoBarra = 56;
constexpr int kPuntosFuente = 11;

} // namespace vista_previa

// Builds the controls in the order they stand on the bar, since each helper call appends to the
// layout. The change signals are connected after the starting values are set, so building the
// window asks for no page. The store is kept by reference and the actions are moved in.
TfVistaPreviaImpreso::TfVistaPreviaImpreso(const TAlmacenPaginas &Almacen,
                                           AccionesVistaPrevia Acciones, QWidget *parent)
    : QDialog(parent)
    , plat::Component(nullptr)
    , m_almacen(Almacen)
    , m_acciones(std::move(Acciones))
{
    using namespace vista_previa;
    SetName(QStringLiteral("fGENELIMP"));
    setObjectName(QStringLiteral("fGENELIMP"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Previsualización de Impresos"));
    resize(787, 551);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(kAltoBarra);
    capa->addWidget(PanelControl);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // The sheet keeps the size given for the zoom instead of being stretched to the area; a larger
    // sheet gets scroll bars.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    capa->addWidget(ScrollBox1, 1);
    // setWidget gives the sheet to the scroll area, which deletes it; m_hoja is only a pointer for
    // use here.
    m_hoja = new THojaPagina(m_almacen, QStringLiteral("Image1"), ScrollBox1);
    ScrollBox1->setWidget(m_hoja);
    // The filter sees wheel events before the scroll area acts on them, which lets eventFilter
    // hold back the scrolling.
    ScrollBox1->viewport()->installEventFilter(this);

    QFont fuente = font();
    fuente.setPointSize(kPuntosFuente);
    PanelControl->setFont(fuente);
    auto *barra = new QHBoxLayout(PanelControl);
    barra->setContentsMargins(6, 4, 6, 4);
    barra->setSpacing(4);
    auto etiqueta = [&](const QString &Texto, const QString &Nombre) {
        auto *e = new plat::Label(this, PanelControl, Nombre);
        e->setText(Texto);
        e->setContentsMargins(8, 0, 2, 0);
        barra->addWidget(e);
    };
    auto boton = [&](const QString &Nombre, const QString &Texto, const QString &Pista,
                     void (TfVistaPreviaImpreso::*Manejador)()) {
        auto *b = new plat::SpeedButton(this, PanelControl, Nombre);
        b->setText(Texto);
        b->setToolTip(Pista);
        b->setAccessibleName(Pista);
        b->setMinimumSize(kAltoControl, kAltoControl);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Manejador is captured by value because the click comes long after this constructor's
        // locals are gone.
        b->SetOnClick([this, Manejador](QWidget &) { (this->*Manejador)(); });
        barra->addWidget(b);
        return b;
    };
    auto caja = [&](const QString &Nombre, int Minimo, int Maximo, int Paso) {
        auto *s = new QSpinBox(PanelControl);
        s->setObjectName(Nombre);
        s->setRange(Minimo, Maximo);
        s->setSingleStep(Paso);
        s->setMinimumHeight(kAltoControl);
        s->setMinimumWidth(84);
        s->setAlignment(Qt::AlignRight);
        barra->addWidget(s);
        return s;
    };

    etiqueta(QStringLiteral("Página"), QStringLiteral("Label1"));
    // The page box has no range of its own: SpinEditPaginaChange keeps it on the pages.
    SpinEditPagina = caja(QStringLiteral("SpinEditPagina"), -99999, 99999, 1);
    pbPrimero_Pagina = boton(QStringLiteral("pbPrimero_Pagina"), QStringLiteral("|◀"),
                             QStringLiteral("Ir a la primera página"),
                             &TfVistaPreviaImpreso::pbPrimero_PaginaClick);
    pbUltimo_Pagina =
        boton(QStringLiteral("pbUltimo_Pagina"), QStringLiteral("▶|"),
              QStringLiteral("Ir a la última página"), &TfVistaPreviaImpreso::pbUltimo_PaginaClick);
    etiqueta(QStringLiteral("Zoom"), QStringLiteral("Label2"));
    // The range also limits values set from code: a computed zoom of 450 would be stored as 300,
    // one of 4 as 10.
    SpinEditZoom = caja(QStringLiteral("SpinEditZoom"), kZoomMinimo, kZoomMaximo, kPasoZoom);
    SpinEditZoom->setValue(100);
    SpinEditZoom->setSuffix(QStringLiteral(" %"));
    pbAjustar_ZoomToFit = boton(QStringLiteral("pbAjustar_ZoomToFit"), QStringLiteral("Página"),
                                QStringLiteral("Ajustar el área visual a la página completa"),
                                &TfVistaPreviaImpreso::pbAjustar_ZoomToFitClick);
    pb_ZoomTo100 =
        boton(QStringLiteral("pb_ZoomTo100"), QStringLiteral("100"),
              QStringLiteral("Visualizar con Zoom=100%"), &TfVistaPreviaImpreso::pb_ZoomTo100Click);
    pbAjustar2_ZoomToWidth =
        boton(QStringLiteral("pbAjustar2_ZoomToWidth"), QStringLiteral("Ancho"),
              QStringLiteral("Ajustar el área visual al ancho de página completo"),
              &TfVistaPreviaImpreso::pbAjustar2_ZoomToWidthClick);
    etiqueta(QStringLiteral("Imprimir"), QStringLiteral("Label3"));
    pbImprimir = boton(QStringLiteral("pbImprimir"), QStringLiteral("Todo"),
                       QStringLiteral("Imprimir todo"), &TfVistaPreviaImpreso::pbImprimirClick);
    pbImprimir2_Pagina =
        boton(QStringLiteral("pbImprimir2_Pagina"), QStringLiteral("Documento"),
              QStringLiteral("Imprimir solo el Documento Asociado a la página actual"),
              &TfVistaPreviaImpreso::pbImprimir2_PaginaClick);
    etiqueta(QStringLiteral("Exportar"), QStringLiteral("Label4"));
    pbExcel_Exportar = boton(QStringLiteral("pbExcel_Exportar"), QStringLiteral("Excel"),
                             QStringLiteral("Exportar los registros base de este impreso a Excel"),
                             &TfVistaPreviaImpreso::pbExcel_ExportarClick);
    pbPDF_Exportar = boton(QStringLiteral("pbPDF_Exportar"), QStringLiteral("PDF"),
                           QStringLiteral("Exportar los datos del informe a formato PDF"),
                           &TfVistaPreviaImpreso::pbPDF_ExportarClick);
    pbAyuda = boton(QStringLiteral("pbAyuda"), QStringLiteral("Ayuda"),
                    QStringLiteral("Acceso a la ayuda"), &TfVistaPreviaImpreso::pbAyudaClick);
    barra->addStretch(1);
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QString(),
                    &TfVistaPreviaImpreso::pbSalirClick);
    QFont negrita = pbSalir->font();
    negrita.setBold(true);
    pbSalir->setFont(negrita);
    pbSalir->setMinimumWidth(96);

    // Buttons whose action was not given are off from the start.
    ActivarAcciones(true);

    connect(SpinEditPagina, &QSpinBox::valueChanged, this,
            [this] { plat::guarded([this] { SpinEditPaginaChange(); }, this); });
    connect(SpinEditZoom, &QSpinBox::valueChanged, this,
            [this] { plat::guarded([this] { SpinEditZoomChange(); }, this); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    LoadedAll();
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->ConfigurarAspecto(*this);
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Fit"));
    }
}

TfVistaPreviaImpreso::~TfVistaPreviaImpreso() = default;

// Only stores the texts. The caption and the first zoom are taken from them in FormShow, so a call
// made after the window is shown changes nothing but the name proposed for the PDF.
void TfVistaPreviaImpreso::Configurar(const QString &Descripcion,
                                      const QString &FmtVisualizacionPrevia)
{
    m_descripcion = Descripcion;
    m_fmtVisualizacion = FmtVisualizacionPrevia;
}

int TfVistaPreviaImpreso::Mostrar()
{
    // This return comes before the modal loop and FormClose, so AlCerrar is not called for an
    // empty store.
    if (m_almacen.Vacio())
        return QDialog::Rejected;
    if (m_dibujando) {
        // Must be cleared before the modal loop starts: done and closeEvent refuse to close the
        // window while it is set.
        m_dibujando = false;
        ActivarAcciones(true);
        // Where the window's keys start when it is shown modally from the start.
        SpinEditPagina->setFocus();
    } else {
        // The controls take their places before the first zoom reads the scroll area's size.
        if (layout())
            layout()->activate();
        FormShow();
    }
    int resultado = QDialog::Rejected;
    // FormClose runs whether the modal loop returns or throws, so AlCerrar is reached either way;
    // the exception then goes on to the caller.
    try {
        resultado = plat::presenter().execModal(*this);
    } catch (...) {
        FormClose();
        throw;
    }
    FormClose();
    return resultado;
}

void TfVistaPreviaImpreso::MostrarMientrasSeDibuja()
{
    // A second call during the run changes nothing, so the page and zoom chosen by the user stay.
    if (m_almacen.Vacio() || m_dibujando)
        return;
    if (layout())
        layout()->activate();
    FormShow();
    m_dibujando = true;
    ActivarAcciones(false);
    show();
    SpinEditPagina->setFocus();
    // Painted now: the run draws its next pages without returning to the event loop. A window
    // system maps the window and exposes it a moment after show(); the page is painted once it
    // is exposed, waited for a little at most (the run must go on).
    QElapsedTimer espera;
    espera.start();
    // User input stays queued during these calls, so no click or key is handled in the middle of
    // the run's drawing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Without a native window there is nothing to wait for. Otherwise the loop sleeps 5 ms a turn
    // and gives up after 250 ms, about 50 turns at most.
    while (windowHandle() && !windowHandle()->isExposed() && espera.elapsed() < 250) {
        QThread::msleep(5);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // One more pass handles the paint events that the exposure has just brought.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The buttons that start an action on the run's documents; the pages and the zoom may be
// looked at while the run still draws.
void TfVistaPreviaImpreso::ActivarAcciones(bool Activas)
{
    // An empty std::function converts to false, so Activas can turn a button off but cannot turn
    // on one without an action.
    pbImprimir->setEnabled(Activas && bool(m_acciones.ImprimirTodo));
    pbImprimir2_Pagina->setEnabled(Activas && bool(m_acciones.ImprimirDocumentoDePagina));
    pbExcel_Exportar->setEnabled(Activas && bool(m_acciones.ExportarExcel));
    pbPDF_Exportar->setEnabled(Activas && bool(m_acciones.ExportarPDF));
    pbAyuda->setEnabled(Activas && bool(m_acciones.Ayuda));
}

void TfVistaPreviaImpreso::closeEvent(QCloseEvent *Evento)
{
    // Ignoring the event keeps the window open; the close request is only passed on as
    // ListadoCancelado. Once Mostrar has cleared m_dibujando, the usual dialog closing applies.
    if (m_dibujando) {
        Servicios().ListadoCancelado = true;
        Evento->ignore();
        return;
    }
    QDialog::closeEvent(Evento);
}

// QDialog's accept and reject both end here, so this one check covers "Salir" as well. While the
// run draws, the result is dropped and the dialog stays visible.
void TfVistaPreviaImpreso::done(int Resultado)
{
    if (m_dibujando) {
        Servicios().ListadoCancelado = true;
        return;
    }
    QDialog::done(Resultado);
}

// The page on the sheet, not the number in the box: 0 before the first page is shown, and possibly
// different from the box while an action runs.
int TfVistaPreviaImpreso::PaginaActual() const
{
    return m_paginaMostrada;
}

int TfVistaPreviaImpreso::Zoom() const
{
    return SpinEditZoom->value();
}

QSize TfVistaPreviaImpreso::TamanoImagen() const
{
    return m_hoja->size();
}

// Depends on the page on display and on the scroll area's present size. That is why the layout is
// activated, and page 1 shown, before the first zoom is worked out.
int TfVistaPreviaImpreso::ZoomPaginaCompleta() const
{
    return zoom_paginas::PaginaCompleta(m_almacen, m_paginaMostrada, *ScrollBox1);
}

int TfVistaPreviaImpreso::ZoomAnchoPagina() const
{
    return zoom_paginas::AnchoPagina(m_almacen, m_paginaMostrada, *ScrollBox1);
}

// Both fitted zooms are computed whatever Fmt says, so a page must already be on display.
int TfVistaPreviaImpreso::ZoomInicial(const QString &Fmt) const
{
    return zoom_paginas::Inicial(Fmt, ZoomPaginaCompleta(), ZoomAnchoPagina());
}

// A slash would be read as a folder separator in the dialog. "Lista 3/4: v.2" becomes "Lista 3-4
// v 2", with two blanks where the colon stood before a blank.
QString TfVistaPreviaImpreso::NombrePDFPropuesto(const QString &Descripcion)
{
    if (Descripcion.isEmpty())
        return QStringLiteral("Impreso");
    QString nombre = Descripcion;
    nombre.replace(u'/', u'-');
    nombre.replace(u':', u' ');
    nombre.replace(u'.', u' ');
    return nombre;
}

// Another extension is kept and added to: "Informe.txt" gives "Informe.txt.pdf", while
// "Informe.PDF" stays as it is.
QString TfVistaPreviaImpreso::ConExtensionPDF(const QString &Nombre)
{
    if (Nombre.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return Nombre;
    return Nombre + QStringLiteral(".pdf");
}

void TfVistaPreviaImpreso::FormShow()
{
    setWindowTitle(m_descripcion.isEmpty()
                       ? QStringLiteral("Previsualización de Impresos")
                       : QStringLiteral("Previsualización de ") + m_descripcion);
    {
        // Blocked so that the box does not show the page itself; the call further down does it,
        // where a failure is caught.
        const QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(m_almacen.Vacio() ? 0 : 1);
    }
    SpinEditPagina->setEnabled(!m_almacen.Vacio());
    // A page that cannot be shown leaves the window open with a blank sheet.
    try {
        MostrarPagina(1);
    } catch (const std::exception &) {
    }
    // A new zoom shows the page again through SpinEditZoomChange.
    SpinEditZoom->setValue(ZoomInicial(m_fmtVisualizacion));
    // Needed when the first zoom equals the value already in the box, for example 100: setValue
    // then emits no signal and SpinEditZoomChange does not run.
    MostrarPagina(PaginaActual());
}

void TfVistaPreviaImpreso::MostrarPagina(int Pagina)
{
    // Numbers outside the store are ignored and the sheet is left alone. This also covers page 0,
    // which is m_paginaMostrada before a first page and the clamped number of an empty store.
    if (Pagina < 1 || Pagina > m_almacen.Cantidad())
        return;
    // Read before m_paginaMostrada changes, so if the size cannot be had the earlier page stays
    // the current one.
    const QSize imagen = m_almacen.Tamano(Pagina);
    m_paginaMostrada = Pagina;
    // The scroll area centres a sheet smaller than its client area.
    m_hoja->Mostrar(Pagina, zoom_paginas::TamanoConZoom(imagen, Zoom()));
}

void TfVistaPreviaImpreso::SpinEditPaginaChange()
{
    if (m_ocupada)
        return;
    // Brings the number into the store's pages: with 12 pages, 0 or -3 becomes 1 and 40 becomes
    // 12. The count is read at each change, so pages recorded since the last one can be reached
    // during a run.
    int pagina = SpinEditPagina->value();
    if (pagina <= 0)
        pagina = 1;
    if (pagina > m_almacen.Cantidad())
        pagina = m_almacen.Cantidad();
    if (pagina != SpinEditPagina->value()) {
        // Without the blocker, correcting the box would call this method again and show the page
        // twice.
        const QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(pagina);
    }
    MostrarPagina(pagina);
}

void TfVistaPreviaImpreso::SpinEditZoomChange()
{
    // Not held back by m_ocupada, so the zoom can change while an action runs, unlike the page.
    MostrarPagina(m_paginaMostrada);
}

void TfVistaPreviaImpreso::pbPrimero_PaginaClick()
{
    SpinEditPagina->setValue(1);
}

void TfVistaPreviaImpreso::pbUltimo_PaginaClick()
{
    // During a run this is the last page recorded so far.
    SpinEditPagina->setValue(m_almacen.Cantidad());
}

void TfVistaPreviaImpreso::pb_ZoomTo100Click()
{
    SpinEditZoom->setValue(100);
}

void TfVistaPreviaImpreso::pbAjustar_ZoomToFitClick()
{
    SpinEditZoom->setValue(ZoomPaginaCompleta());
}

void TfVistaPreviaImpreso::pbAjustar2_ZoomToWidthClick()
{
    SpinEditZoom->setValue(ZoomAnchoPagina());
}

void TfVistaPreviaImpreso::ScrollBox1MouseWheel(int Delta, Qt::KeyboardModifiers Shift)
{
    // The boxes are passed in to be changed, so a wheel turn takes the same path as typing a
    // value.
    zoom_paginas::Rueda(Delta, Shift, *SpinEditZoom, kPasoZoom, *SpinEditPagina,
                        m_almacen.Cantidad());
}

bool TfVistaPreviaImpreso::eventFilter(QObject *Objeto, QEvent *Evento)
{
    // Only the viewport's wheel is handled here. Returning true stops the event; with Ctrl and
    // Shift together the comparison below fails, so the area still gets it.
    if (Objeto == ScrollBox1->viewport() && Evento->type() == QEvent::Wheel) {
        const auto *rueda = static_cast<QWheelEvent *>(Evento);
        const int delta = rueda->angleDelta().y();
        const Qt::KeyboardModifiers mods = rueda->modifiers();
        plat::guarded([&] { ScrollBox1MouseWheel(delta, mods); }, this);
        // With Ctrl the wheel only zooms; without it the area also scrolls as usual.
        return (mods & ~Qt::KeypadModifier) == Qt::ControlModifier;
    }
    return QDialog::eventFilter(Objeto, Evento);
}

// Runs a button's action with the page box held; a failure is told and the pages stay.
void TfVistaPreviaImpreso::ejecutarAccion(const std::function<void()> &Accion)
{
    // An action started while another runs is dropped, not queued.
    if (!Accion || m_ocupada)
        return;
    m_ocupada = true;
    try {
        Accion();
    } catch (const plat::SilentAbort &) {
    } catch (const std::exception &e) {
        // Released before the message, so page changes made while it is up are taken.
        m_ocupada = false;
        MensajeAviso(plat::unhandledText(e));
    }
    m_ocupada = false;
    // Shows the page again at the present zoom; the minimum of 1 covers the case where no page had
    // been shown yet.
    MostrarPagina(std::max(1, m_paginaMostrada));
}

void TfVistaPreviaImpreso::pbImprimirClick()
{
    ejecutarAccion(m_acciones.ImprimirTodo);
}

void TfVistaPreviaImpreso::pbImprimir2_PaginaClick()
{
    // Checked here because the lambda below is never empty, so ejecutarAccion could not tell that
    // the action is missing.
    if (!m_acciones.ImprimirDocumentoDePagina)
        return;
    // Taken before the action starts, so the document printed is the one of the page on display at
    // the click.
    const int pagina = PaginaActual();
    ejecutarAccion([this, pagina] { m_acciones.ImprimirDocumentoDePagina(pagina); });
}

void TfVistaPreviaImpreso::pbExcel_ExportarClick()
{
    ejecutarAccion(m_acciones.ExportarExcel);
}

// Has its own path instead of ejecutarAccion because a file name is asked for first and a failure
// gets its own message. Cancelling the dialog leaves the window untouched.
void TfVistaPreviaImpreso::pbPDF_ExportarClick()
{
    if (!m_acciones.ExportarPDF || m_ocupada)
        return;
    QFileDialog dialogo(this, QStringLiteral("Introducir el Nombre del Fichero PDF"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilters({QStringLiteral("Archivos PDF (*.PDF *.pdf)")});
    dialogo.selectNameFilter(dialogo.nameFilters().constFirst());
    dialogo.selectFile(NombrePDFPropuesto(m_descripcion));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    // value(0) yields an empty string for an empty list, where indexing would be out of range.
    const QString elegido = dialogo.selectedFiles().value(0);
    if (elegido.isEmpty())
        return;
    const QString archivo = ConExtensionPDF(elegido);
    m_ocupada = true;
    try {
        // Lives only inside the try block, so it is gone before the handler shows its message.
        plat::WaitCursor reloj;
        m_acciones.ExportarPDF(archivo);
    } catch (const std::exception &e) {
        m_ocupada = false;
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el informe! Motivo: ") +
                     plat::unhandledText(e));
    }
    m_ocupada = false;
    MostrarPagina(std::max(1, m_paginaMostrada));
}

void TfVistaPreviaImpreso::pbAyudaClick()
{
    if (m_acciones.Ayuda)
        m_acciones.Ayuda(windowTitle());
}

void TfVistaPreviaImpreso::pbSalirClick()
{
    // Goes through done, which turns it into a cancel request while the run draws.
    accept();
}

void TfVistaPreviaImpreso::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Noted first, so the test below still holds if the standard handling alters Key.
    const bool escape = Key == Qt::Key_Escape;
    // With services installed, Esc is left to their standard handling; without them the cancel
    // flag is set here.
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
    else if (escape)
        Servicios().ListadoCancelado = true;
    // Esc cancels a listing's run; the window itself is closed with "Salir".
    if (escape)
        Key = 0;
}

void TfVistaPreviaImpreso::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

void TfVistaPreviaImpreso::FormClose()
{
    // m_cerrada is never reset, so AlCerrar is called at most once in the window's life, even if
    // Mostrar is used again.
    if (m_cerrada)
        return;
    // Set before the callback, so a call that comes back here, or one that throws, cannot lead to
    // a second AlCerrar.
    m_cerrada = true;
    if (m_acciones.AlCerrar)
        m_acciones.AlCerrar();
}
