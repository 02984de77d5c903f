/*
 * Shows a report on screen while its pages are still being laid out, and prints or exports it from
 * the same window. PrevisualizarListado hands a listing over to the window and starts the run; a
 * timer then asks the listing for one page per tick, and the pages gather in m_almacen, where
 * m_hoja finds the one to show. New page numbers come back through QRPreview1PageAvailable, which
 * widens the page box, while the page and zoom boxes lead to mostrarPagina. m_generando,
 * m_enPagina and SituacionImpresion are the shared state that decides whether a print, an export
 * or a close may go ahead.
 */
#include "vista_previa_informe.h"

#include "printing/hoja_pagina.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/table.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/servicios_informes.h"
#include "services/marco_formularios.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vista_previa_informe {

// Sizes for a finger on a touch screen: the bar's controls are at least this high.
constexpr int kAltoControl = 44;
// Leaves room for a control of 44 between the bar layout's top and bottom margins of 4: 44 + 4 + 4
// = 52, under 56.
constexpr int kAltoBarra = 56;
constexpr int kAltoProgreso = 16;
constexpr int kPuntosFuente = 11;
// The page box's range until the first page comes.
constexpr int kPaginaMaxima = 999999;

// The values SituacionImpresion takes here. The first blocks printing, exporting and closing until
// QuickReportAfterPrint or a confirmed cancel puts the second in its place.
const QString kEnProgreso = QStringLiteral("En Progreso");
const QString kFinalizada = QStringLiteral("Finalizada");

// A value of the company's general parameters; empty while the module or its table is not open.
QString parametroGeneral(const QString &Campo)
{
    TModuloDatos *modulo = TModuloDatos::Instancia();
    if (!modulo || !modulo->ParamGenerales->Active())
        return QString();
    // A field that the table lacks gives an empty text as well, so callers see one result for a
    // missing parameter, a closed table and a blank value.
    const plat::Field *campo = modulo->ParamGenerales->FindField(Campo);
    return campo ? campo->AsString() : QString();
}

// "fGENEPREV", or "fGENEPREV_n" with the first n free among the owner's components.
QString nombreLibre(const plat::Component *Propietario)
{
    // With "fGENEPREV" and "fGENEPREV_1" taken, the loop tries "_1", finds it in use, tries "_2"
    // and stops. Without an owner there is nothing to clash with and the plain name is returned.
    QString nombre = QStringLiteral("fGENEPREV");
    for (int n = 1; Propietario && Propietario->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEPREV_") + QString::number(n);
    return nombre;
}

// The save dialog of the exports, proposing Nombre with the filters given (the first chosen).
QString elegirArchivo(QWidget *Padre, const QString &Titulo, const QStringList &Filtros,
                      const QString &Nombre, int *IndiceFiltro)
{
    QFileDialog dialogo(Padre, Titulo);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilters(Filtros);
    dialogo.selectNameFilter(Filtros.constFirst());
    dialogo.selectFile(Nombre);
    // A cancelled dialog gives an empty name and leaves IndiceFiltro untouched; callers test the
    // name before they use the index.
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    // The index counts from 1. A filter that is not in the list gives indexOf -1 and therefore 0,
    // which pbExportarClick treats like the first filter.
    if (IndiceFiltro)
        *IndiceFiltro = int(Filtros.indexOf(dialogo.selectedNameFilter())) + 1;
    return dialogo.selectedFiles().value(0);
}

} // namespace vista_previa_informe

TfGENEPREV::TfGENEPREV(std::unique_ptr<TfGENELPRO> Listado, plat::Component *Propietario)
    : plat::Form(Propietario)
    , m_listado(std::move(Listado))
{
    using namespace vista_previa_informe;
    // Checked before the first use, since the rest of the window relies on m_listado without
    // testing it again.
    if (!m_listado)
        throw plat::Error(QStringLiteral("No hay listado que previsualizar."));
    // What the window shows is what it prints and exports, whatever the caller does with its
    // records once the window is open.
    m_listado->TomarFilas();
    // Several previews can live under one owner at the same time, so the name has to be a free
    // one.
    SetName(nombreLibre(Propietario));
    SetCaption(QStringLiteral("Previsualización de Informes"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 569);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(kAltoBarra);
    capa->addWidget(PanelControl);
    QRPreview1 = new QScrollArea(this);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    QRPreview1->setAlignment(Qt::AlignCenter);
    // The sheet keeps the size that Mostrar gives it. If the area resized it to fit, the zoom
    // would have no effect and no scroll bars would appear.
    QRPreview1->setWidgetResizable(false);
    QRPreview1->setBackgroundRole(QPalette::Dark);
    capa->addWidget(QRPreview1, 1);
    m_hoja = new THojaPagina(m_almacen, QStringLiteral("Hoja"), QRPreview1);
    QRPreview1->setWidget(m_hoja);
    // Wheel events over the sheet end up at the viewport, so the filter goes there and not on the
    // scroll area itself. eventFilter compares against this same object.
    QRPreview1->viewport()->installEventFilter(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(kAltoProgreso);
    capa->addWidget(ProgressBar1);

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
    auto separador = [&] {
        auto *linea = new QFrame(PanelControl);
        linea->setFrameShape(QFrame::VLine);
        linea->setFrameShadow(QFrame::Sunken);
        barra->addWidget(linea);
    };
    // Takes the handler as a pointer to member, so that the buttons share one wiring; the click
    // calls it on this window. The tooltip doubles as the accessible name because the captions are
    // too short to explain themselves.
    auto boton = [&](const QString &Nombre, const QString &Texto, const QString &Pista,
                     void (TfGENEPREV::*Manejador)()) {
        auto *b = new plat::SpeedButton(this, PanelControl, Nombre);
        b->setText(Texto);
        b->setToolTip(Pista);
        b->setAccessibleName(Pista);
        b->setMinimumSize(kAltoControl, kAltoControl);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
    // The wide range is provisional: QRPreview1PageAvailable narrows it to the pages that exist.
    SpinEditPagina = caja(QStringLiteral("SpinEditPagina"), 1, kPaginaMaxima, 1);
    pbPrimero_Pagina =
        boton(QStringLiteral("pbPrimero_Pagina"), QStringLiteral("|◀"),
              QStringLiteral("Ir a la primera página"), &TfGENEPREV::pbPrimero_PaginaClick);
    pbUltimo_Pagina =
        boton(QStringLiteral("pbUltimo_Pagina"), QStringLiteral("▶|"),
              QStringLiteral("Ir a la última página"), &TfGENEPREV::pbUltimo_PaginaClick);
    separador();
    etiqueta(QStringLiteral("Zoom"), QStringLiteral("Label2"));
    SpinEditZoom = caja(QStringLiteral("SpinEditZoom"), kZoomMinimo, kZoomMaximo, kPasoZoom);
    // Set while the box has no handler connected, so this does not try to draw a page during
    // construction.
    SpinEditZoom->setValue(100);
    SpinEditZoom->setSuffix(QStringLiteral(" %"));
    pbAjustar_ZoomToFit = boton(QStringLiteral("pbAjustar_ZoomToFit"), QStringLiteral("Página"),
                                QStringLiteral("Ajustar el área visual a la página completa"),
                                &TfGENEPREV::pbAjustar_ZoomToFitClick);
    pb_ZoomTo100 =
        boton(QStringLiteral("pb_ZoomTo100"), QStringLiteral("100"),
              QStringLiteral("Visualizar con Zoom=100%"), &TfGENEPREV::pb_ZoomTo100Click);
    pbAjustar2_ZoomToWidth =
        boton(QStringLiteral("pbAjustar2_ZoomToWidth"), QStringLiteral("Ancho"),
              QStringLiteral("Ajustar el área visual al ancho de página completo"),
              &TfGENEPREV::pbAjustar2_ZoomToWidthClick);
    separador();
    etiqueta(QStringLiteral("Imprimir"), QStringLiteral("Label3"));
    pbImprimir = boton(QStringLiteral("pbImprimir"), QStringLiteral("Todo"),
                       QStringLiteral("Imprimir el documento"), &TfGENEPREV::pbImprimirClick);
    pbImprimir2_Pagina = boton(QStringLiteral("pbImprimir2_Pagina"), QStringLiteral("Actual"),
                               QStringLiteral("Imprimir solo la página actual"),
                               &TfGENEPREV::pbImprimir2_PaginaClick);
    separador();
    etiqueta(QStringLiteral("Exportar"), QStringLiteral("Label4"));
    pbExportar =
        boton(QStringLiteral("pbExportar"), QStringLiteral("Archivo"),
              QStringLiteral("Exportar el informe a formato ASCII"), &TfGENEPREV::pbExportarClick);
    pbExcel_Exportar = boton(
        QStringLiteral("pbExcel_Exportar"), QStringLiteral("Excel"),
        QStringLiteral("Exportar los datos de la tabla principal del informe a formato Excel"),
        &TfGENEPREV::pbExcel_ExportarClick);
    pbPDF_Exportar = boton(QStringLiteral("pbPDF_Exportar"), QStringLiteral("PDF"),
                           QStringLiteral("Exportar los datos del informe a formato PDF"),
                           &TfGENEPREV::pbPDF_ExportarClick);
    separador();
    pbAyuda = boton(QStringLiteral("pbAyuda"), QStringLiteral("Ayuda"),
                    QStringLiteral("Acceso a la ayuda"), &TfGENEPREV::pbAyudaClick);
    pbIAG = boton(QStringLiteral("pbIAG"), QStringLiteral("IA"),
                  QStringLiteral("Preguntar a la IA sobre este informe"), &TfGENEPREV::pbIAGClick);
    barra->addStretch(1);
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QStringLiteral("Salir"),
                    &TfGENEPREV::pbSalirClick);
    QFont negrita = pbSalir->font();
    negrita.setBold(true);
    pbSalir->setFont(negrita);
    pbSalir->setMinimumWidth(96);
    // The program has no help files to open a topic in.
    pbAyuda->setEnabled(false);
    // Without a ConsultarIA handler the button has nothing to call. FormShow repeats the test, in
    // case the handler is installed between construction and showing.
    pbIAG->setEnabled(bool(HerramientasTeclas().ConsultarIA));

    // The popup of the whole window; its item's Esc is served by the key preview below.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CancelarelListado1 = PopupMenu1->addAction(QStringLiteral("&Cancelar el Listado\tEsc"));
    CancelarelListado1->setObjectName(QStringLiteral("CancelarelListado1"));
    connect(CancelarelListado1, &QAction::triggered, this,
            [this] { plat::guarded([this] { CancelarelListado1Click(); }, this); });

    // Both boxes are connected after their starting values are in place. The guard keeps an
    // exception thrown by a handler from travelling up through Qt's signal delivery.
    connect(SpinEditPagina, &QSpinBox::valueChanged, this,
            [this] { plat::guarded([this] { SpinEditPaginaChange(); }, this); });
    connect(SpinEditZoom, &QSpinBox::valueChanged, this,
            [this] { plat::guarded([this] { SpinEditZoomChange(); }, this); });

    m_temporizador = new QTimer(this);
    m_temporizador->setObjectName(QStringLiteral("TemporizadorPaginas"));
    // An interval of zero fires when the event loop has no other events waiting, so clicks and
    // repaints get their turn between one page and the next.
    m_temporizador->setInterval(0);
    connect(m_temporizador, &QTimer::timeout, this,
            [this] { plat::guarded([this] { generarSiguientePagina(); }, this); });

    // Key is passed by reference: FormKeyDown sets it to 0 to mark a key as used.
    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };

    SetOnShow([this](plat::Form &) { FormShow(); });
    // A close is refused in two cases. In the middle of a page it is remembered and repeated by
    // generarSiguientePagina, because the listing would otherwise be destroyed while its own code
    // is running; during a print the user is told to wait. Between two pages of the run the window
    // may close.
    SetOnCloseQuery([this](plat::Form &, bool &CanClose) {
        if (m_enPagina) {
            // Closed once the page being laid out is finished.
            m_cierrePendiente = true;
            CanClose = false;
            return;
        }
        if (SituacionImpresion == kEnProgreso) {
            MensajeAviso(MensajeEsperarCierre());
            CanClose = false;
        }
    });
    // The timer stops first, so no further page is asked for between the close and the deletion of
    // the window that Free brings.
    SetOnClose([this](plat::Form &, plat::CloseAction &Action) {
        m_temporizador->stop();
        m_generando = false;
        Action = plat::CloseAction::Free;
    });

    LoadedAll();
    // The frame services are optional; without them the window keeps the size and look given
    // above.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->ConfigurarAspecto(*this);
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Fit"));
    }
}

TfGENEPREV::~TfGENEPREV()
{
    // The listing's callback holds this window's pointer. Stopping the timer and clearing the
    // callback make sure that nothing calls back into a window that is half destroyed.
    m_temporizador->stop();
    if (m_listado)
        m_listado->AlPaginaDisponible = nullptr;
}

// The text is a function static, built at the first call, so the reference returned stays valid
// for the rest of the program. The other text functions below work the same way.
const QString &TfGENEPREV::MensajeEsperar()
{
    static const QString texto =
        QStringLiteral("¡Debe esperar a que finalice el informe en curso!");
    return texto;
}

const QString &TfGENEPREV::MensajeEsperarCierre()
{
    static const QString texto =
        QStringLiteral("¡Debe esperar a que finalice el informe para cerrar la previsualización!");
    return texto;
}

const QString &TfGENEPREV::MensajeNoCancelable()
{
    static const QString texto =
        QStringLiteral("¡No es posible cancelar el listado en este momento!");
    return texto;
}

// Mind the sense of the question: yes means going on with the listing, and the other answer
// cancels it. CancelarelListado1Click depends on this wording.
const QString &TfGENEPREV::PreguntaCancelacion()
{
    static const QString texto = QStringLiteral(
        "El listado será cancelado a continuación. ¿Desea continuar con el listado?");
    return texto;
}

const QString &TfGENEPREV::PreguntaExcel()
{
    static const QString texto = QStringLiteral(
        "No se garantiza que la exportación a hoja Excel desde la previsualización muestre "
        "todos los datos que espera. ¿Desea continuar en cualquier caso?");
    return texto;
}

const QString &TfGENEPREV::OrigenIA()
{
    static const QString texto = QStringLiteral("Origen:TfGENEPREV");
    return texto;
}

// The order is part of the contract: pbExportarClick turns the position of the chosen filter,
// counted from 1, into the format. A filter inserted in the middle needs its case moved there too.
QStringList TfGENEPREV::FiltrosExportacion()
{
    return {QStringLiteral("Archivos de Texto (*.TXT)"), QStringLiteral("Formato CSV (*.CSV)"),
            QStringLiteral("Documento HTML (*.HTM)"), QStringLiteral("Documento XLS (*.XLS)")};
}

QString TfGENEPREV::NombreArchivoPropuesto() const
{
    return NombreArchivoInforme(m_listado->Titulo, m_listado->Name());
}

// --- The run ------------------------------------------------------------------------------------

void TfGENEPREV::IniciarGeneracion()
{
    // A tick left over from an earlier run must not reach the listing while it is being prepared
    // again.
    m_temporizador->stop();
    // Back to zero so that page 1 of the new run counts as new; QRPreview1PageAvailable ignores
    // numbers that are not above this one.
    UltimaPagina = 0;
    // Connected before the run starts, so that a page reported during the start itself is not
    // missed.
    m_listado->AlPaginaDisponible = [this](int Pagina) { QRPreview1PageAvailable(Pagina); };
    m_listado->IniciarGeneracion(m_almacen);
    // Raised once the listing has accepted the run. If the call above throws, the timer stays
    // stopped and the exception goes to the caller.
    m_generando = true;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    setCursor(Qt::BusyCursor);
    m_temporizador->start();
}

void TfGENEPREV::traerAlFrente()
{
    // Nothing is done for a hidden window. In the MDI area the frame is activated first, and then
    // the top-level window that holds it is raised.
    if (!isVisible())
        return;
    if (auto *subventana = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = subventana->mdiArea())
            area->setActiveSubWindow(subventana);
        subventana->raise();
    }
    window()->raise();
    window()->activateWindow();
}

bool TfGENEPREV::Generando() const
{
    return m_generando;
}

void TfGENEPREV::generarSiguientePagina()
{
    // A page may open a nested event loop, for instance to show a message, and the timer would
    // then fire again inside it. m_enPagina turns that second entry away, since the listing is
    // still in the middle of its page.
    if (m_enPagina || !m_generando)
        return;
    m_enPagina = true;
    bool sigue = false;
    // On failure the flag is lowered and the run ended before the exception goes on to the guard
    // around the timer's handler. With m_enPagina still raised, the close query would go on
    // refusing to close the window.
    try {
        sigue = m_listado->GenerarPagina();
    } catch (...) {
        m_enPagina = false;
        finGeneracion();
        throw;
    }
    // Lowered before the page is announced and the pending close repeated, as the close query
    // would turn that close down again while it is set.
    m_enPagina = false;
    // Pages the listing stored without telling.
    if (m_almacen.Cantidad() > UltimaPagina)
        QRPreview1PageAvailable(m_almacen.Cantidad());
    // Reported after the page itself, so the sheet is already on view when the bar moves or hides.
    QRPreview1ProgressUpdate(m_listado->Progreso());
    if (!sigue)
        finGeneracion();
    // Serves the close that the close query put off. Inside the MDI area it is the frame that has
    // to close; closing the form alone would leave the frame behind. Nothing may touch the
    // window's members after this point.
    if (m_cierrePendiente) {
        m_cierrePendiente = false;
        if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
            ventana->close();
        else
            close();
    }
}

void TfGENEPREV::finGeneracion()
{
    // Shared by the normal end and the failure. Pages already stored stay in m_almacen and can
    // still be browsed.
    m_temporizador->stop();
    m_generando = false;
    ProgressBar1->hide();
    unsetCursor();
}

void TfGENEPREV::QRPreview1PageAvailable(int Pagina)
{
    // Makes repeated notices harmless: when the listing has announced page 3 itself, a second
    // notice for 3 stops here. A number beyond the stored pages is refused too, as there would be
    // no image to show.
    if (Pagina <= UltimaPagina || Pagina > m_almacen.Cantidad())
        return;
    // The busy cursor lasts until there is something to read, although later pages may still be on
    // their way.
    unsetCursor();
    UltimaPagina = Pagina;
    if (EsPrimeraVez) {
        EsPrimeraVez = false;
        // The first page is there: the window comes to the front to show it.
        traerAlFrente();
        {
            // Narrowing the range can change the value and setting it does too. With the signals
            // blocked, SpinEditPaginaChange does not draw the page ahead of the explicit call
            // below.
            const QSignalBlocker bloqueo(SpinEditPagina);
            SpinEditPagina->setRange(1, UltimaPagina);
            SpinEditPagina->setValue(1);
        }
        // The zoom of the whole page and of its width are measured on page 1.
        mostrarPagina(1);
        // If this changes the box's value, SpinEditZoomChange redraws the page at the new zoom.
        // The format parameter is empty when the data module is not open, and ZoomInicial receives
        // it as it is.
        SpinEditZoom->setValue(ZoomInicial(
            vista_previa_informe::parametroGeneral(QStringLiteral("FmtVisualizacionPrevia"))));
        mostrarPagina(1);
    } else {
        // Later pages raise the upper limit and leave the value alone, so the reader stays on the
        // page being read while the report grows.
        const QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setMaximum(UltimaPagina);
    }
}

void TfGENEPREV::QRPreview1ProgressUpdate(int Progreso)
{
    // From the first sign of progress, CancelarelListado1Click answers that cancelling is not
    // possible. imprimir lowers the flag again.
    if (Progreso > 0)
        ListadoNoCancelable = true;
    // Values outside the bar are brought to its ends: -5 shows as 0 and 130 as 100. The test below
    // uses the value as received, so 130 hides the bar as well.
    ProgressBar1->setValue(std::clamp(Progreso, 0, ProgressBar1->maximum()));
    if (Progreso >= ProgressBar1->maximum())
        ProgressBar1->hide();
}

// --- Pages and zoom -----------------------------------------------------------------------------

void TfGENEPREV::FormShow()
{
    {
        // Blocked because a change of value here would ask for a page before the preparation below
        // is done.
        const QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setRange(1, vista_previa_informe::kPaginaMaxima);
        SpinEditPagina->setValue(1);
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this);
    pbIAG->setEnabled(bool(HerramientasTeclas().ConsultarIA));
    // Makes the next page notice count as the first one: it brings the window forward, goes to
    // page 1 and sets the starting zoom.
    EsPrimeraVez = true;
    // Pages that came before the window showed.
    if (UltimaPagina > 0) {
        // Replays the notice for pages already stored. With 3 pages, UltimaPagina drops to 0 so
        // that 3 passes the test for a new number, and the box ends with the range 1 to 3.
        const int ultima = UltimaPagina;
        UltimaPagina = 0;
        QRPreview1PageAvailable(ultima);
    }
}

int TfGENEPREV::Zoom() const
{
    return SpinEditZoom->value();
}

QSize TfGENEPREV::TamanoImagen() const
{
    return m_hoja->size();
}

int TfGENEPREV::ZoomPaginaCompleta() const
{
    // Measured on the page on view, so a report with pages of different sizes can give a different
    // zoom from one page to another.
    return zoom_paginas::PaginaCompleta(m_almacen, m_paginaMostrada, *QRPreview1);
}

int TfGENEPREV::ZoomAnchoPagina() const
{
    return zoom_paginas::AnchoPagina(m_almacen, m_paginaMostrada, *QRPreview1);
}

int TfGENEPREV::ZoomInicial(const QString &Fmt) const
{
    return zoom_paginas::Inicial(Fmt, ZoomPaginaCompleta(), ZoomAnchoPagina());
}

void TfGENEPREV::mostrarPagina(int Pagina)
{
    // A number outside the stored pages leaves the sheet as it is. This also covers a zoom change
    // made before the first page, when the store is empty.
    if (Pagina < 1 || Pagina > m_almacen.Cantidad())
        return;
    // The size is read for this page and not kept from another one, since the zoom applies to each
    // page's own measures.
    const QSize imagen = m_almacen.Tamano(Pagina);
    m_paginaMostrada = Pagina;
    // The scroll area centres a sheet smaller than its client area.
    m_hoja->Mostrar(Pagina, zoom_paginas::TamanoConZoom(imagen, Zoom()));
}

void TfGENEPREV::SpinEditPaginaChange()
{
    // Keeps the box on a page that exists. With 4 pages announced, a 9 becomes 4. Before the first
    // page there is no upper limit to apply, and mostrarPagina does the filtering.
    int pagina = SpinEditPagina->value();
    if (pagina <= 0)
        pagina = 1;
    if (UltimaPagina > 0 && pagina > UltimaPagina)
        pagina = UltimaPagina;
    if (pagina != SpinEditPagina->value()) {
        // The corrected value is written silently, because the page is drawn once just below.
        const QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->setValue(pagina);
    }
    mostrarPagina(pagina);
}

void TfGENEPREV::SpinEditZoomChange()
{
    // The new zoom is not passed on: mostrarPagina reads it from the box through Zoom.
    mostrarPagina(m_paginaMostrada);
}

void TfGENEPREV::pbPrimero_PaginaClick()
{
    SpinEditPagina->setValue(1);
}

void TfGENEPREV::pbUltimo_PaginaClick()
{
    // Before the first page UltimaPagina is 0, below the box's minimum, so 1 is used.
    SpinEditPagina->setValue(std::max(1, UltimaPagina));
}

void TfGENEPREV::pb_ZoomTo100Click()
{
    SpinEditZoom->setValue(100);
}

void TfGENEPREV::pbAjustar_ZoomToFitClick()
{
    // The spin box trims the result to kZoomMinimo and kZoomMaximo, so on a very small or very
    // large viewport the page may not fit exactly.
    SpinEditZoom->setValue(ZoomPaginaCompleta());
}

void TfGENEPREV::pbAjustar2_ZoomToWidthClick()
{
    SpinEditZoom->setValue(ZoomAnchoPagina());
}

void TfGENEPREV::QRPreview1MouseWheel(int Delta, Qt::KeyboardModifiers Shift)
{
    // The wheel works on the two boxes and not on the sheet, so a change follows the same path as
    // one typed by the user.
    zoom_paginas::Rueda(Delta, Shift, *SpinEditZoom, kPasoZoom, *SpinEditPagina, UltimaPagina);
}

bool TfGENEPREV::eventFilter(QObject *Objeto, QEvent *Evento)
{
    // Other objects and events go on to the base class, which must still see them.
    if (Objeto == QRPreview1->viewport() && Evento->type() == QEvent::Wheel) {
        const auto *rueda = static_cast<QWheelEvent *>(Evento);
        const int delta = rueda->angleDelta().y();
        // The keypad bit is left out of the comparison below. Ctrl by itself gives true and the
        // event stops here; Ctrl with Shift does not match, and the area scrolls too.
        const Qt::KeyboardModifiers mods = rueda->modifiers();
        // Qt calls this filter directly, so an exception has to be dealt with before returning to
        // it.
        plat::guarded([&] { QRPreview1MouseWheel(delta, mods); }, this);
        // With Ctrl the wheel only zooms; without it the area also scrolls as usual.
        return (mods & ~Qt::KeypadModifier) == Qt::ControlModifier;
    }
    return plat::Form::eventFilter(Objeto, Evento);
}

void TfGENEPREV::contextMenuEvent(QContextMenuEvent *Evento)
{
    PopupMenu1->popup(Evento->globalPos());
    Evento->accept();
}

// --- Printing -----------------------------------------------------------------------------------

bool TfGENEPREV::libre()
{
    // Printing and exporting use the same m_listado that the timer may still be laying out, so
    // they wait for the end of the run. The warning is given here and callers just return.
    if (m_generando || SituacionImpresion == vista_previa_informe::kEnProgreso) {
        MensajeAviso(MensajeEsperar());
        return false;
    }
    return true;
}

void TfGENEPREV::pbImprimirClick()
{
    imprimir(false);
}

void TfGENEPREV::pbImprimir2_PaginaClick()
{
    imprimir(true);
}

void TfGENEPREV::imprimir(bool SoloPaginaActual)
{
    using namespace vista_previa_informe;
    if (!libre())
        return;
    ListadoNoCancelable = false;
    // CancelarelListado1Click closes the preview after a cancel if this is set.
    ListadoDesdePrevisualizacion = true;
    // An Esc pressed in the preview must not stop the print asked for now.
    Servicios().ListadoCancelado = false;
    InformeQR &informe = m_listado->Informe();
    // Just the exact value NO skips the dialog. A missing parameter, as when the data module is
    // not open, leads to the dialog.
    if (parametroGeneral(QStringLiteral("SolicitarDialogoImpresora")) == QLatin1String("NO")) {
        // No dialog: the whole report on the current printer, from either button.
        SituacionImpresion = kEnProgreso;
        // The settings live in the listing's report and outlast a print, so a range left by an
        // earlier print of the current page has to be wiped here.
        informe.Ajustes.PrimeraPagina = 0;
        informe.Ajustes.UltimaPagina = 0;
        // The current printer, not the one a dialog chose before.
        informe.Ajustes.Impresora.clear();
        informe.Ajustes.ArchivoSalida.clear();
        try {
            DatosInformes::ImprimirQR(informe, QString());
        } catch (...) {
            // Without this the state would stay in progress after a failure, and both libre and
            // the close query would refuse from then on.
            QuickReportAfterPrint();
            throw;
        }
        QuickReportAfterPrint();
        return;
    }
    // Cancelling the dialog leaves before SituacionImpresion changes, so there is no state to
    // undo.
    if (!DatosInformes::DialogoImpresoraQR(informe))
        return;
    if (SoloPaginaActual) {
        // Comes after the dialog so as to replace the range chosen in it. With the box on 3, both
        // ends become 3 and one page is printed.
        informe.Ajustes.PrimeraPagina = SpinEditPagina->value();
        informe.Ajustes.UltimaPagina = SpinEditPagina->value();
    }
    // The printer's own colour and paper source; the dialog gave the rest.
    const QPrinter &sistema = ImpresoraModulo();
    informe.Ajustes.Color = sistema.colorMode();
    informe.Ajustes.Bandeja = sistema.paperSource();
    SituacionImpresion = kEnProgreso;
    try {
        // The printer object belongs to the try block, so it is destroyed, and its job ended,
        // before the state is set to finished.
        QPrinter impresora(QPrinter::HighResolution);
        AplicarAjustesImpresion(impresora, informe.Ajustes);
        impresora.setDocName(informe.Titulo);
        m_listado->Generar(impresora, informe.Ajustes.PrimeraPagina, informe.Ajustes.UltimaPagina);
    } catch (const std::exception &error) {
        // The failure is told to the user and not passed on, which lets the call below release the
        // window.
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + TextoDeError(error));
    }
    QuickReportAfterPrint();
}

void TfGENEPREV::QuickReportAfterPrint()
{
    SituacionImpresion = vista_previa_informe::kFinalizada;
}

// --- Exports ------------------------------------------------------------------------------------

void TfGENEPREV::pbExportarClick()
{
    if (!libre())
        return;
    // Starts on the first filter, matching the one elegirArchivo selects when it opens.
    int indice = 1;
    const QString nombre = vista_previa_informe::elegirArchivo(
        this, QStringLiteral("Exportar el informe"), FiltrosExportacion(),
        QStringLiteral("INFORME"), &indice);
    if (nombre.isEmpty())
        return;
    // The chosen filter's extension is always added to the name typed.
    QString formato = QStringLiteral("TXT");
    // The HTM filter is third in FiltrosExportacion, so it arrives as 3. Index 1, and 0 for a
    // filter not recognised, keep TXT.
    switch (indice) {
    case 2:
        formato = QStringLiteral("CSV");
        break;
    case 3:
        formato = QStringLiteral("HTM");
        break;
    case 4:
        formato = QStringLiteral("XLS");
        break;
    default:
        break;
    }
    // The data module warns when the file cannot be written.
    DatosInformes::ExportarInforme(m_listado->Informe(), nombre, formato);
}

void TfGENEPREV::pbExcel_ExportarClick()
{
    if (!libre())
        return;
    QString respuesta;
    MensajePregunta(PreguntaExcel(), QStringLiteral("NO"), respuesta);
    // Just an exact SI goes ahead; an empty answer counts as a refusal.
    if (respuesta != QLatin1String("SI"))
        return;
    TModuloDatos *modulo = TModuloDatos::Instancia();
    if (!modulo)
        return;
    const QString nombre = NombreArchivoPropuesto();
    // The data module's export tables when a caller filled them, else the listing's records.
    TOKTTable *cabecera = modulo->QR_Export_Table;
    TOKTTable *lineas = modulo->QR_Export_LTable;
    // Lines go out together with their header table when both are open. Lines open without a
    // header are passed over and the listing's own records are used; if there are none either,
    // nothing is exported.
    if (cabecera->Active() && lineas->Active()) {
        modulo->ExportarRegistrosAExcel(*cabecera, lineas, nombre, QString());
    } else if (cabecera->Active()) {
        modulo->ExportarRegistrosAExcel(*cabecera, nullptr, nombre, QString());
    } else if (plat::DataSet *datos = m_listado->DataSet) {
        modulo->ExportarRegistrosAExcel(*datos, nullptr, nombre, QString());
    }
}

void TfGENEPREV::pbPDF_ExportarClick()
{
    if (!libre())
        return;
    // With a single filter there is no choice to report, hence the null index.
    const QString nombre = vista_previa_informe::elegirArchivo(
        this, QStringLiteral("Exportar el informe a PDF"), {QStringLiteral("Archivos PDF (*.PDF)")},
        NombreArchivoPropuesto(), nullptr);
    if (nombre.isEmpty())
        return;
    DatosInformes::ExportarQR(m_listado->Informe(), nombre + QStringLiteral(".pdf"));
}

// The report goes to the assistant as a PDF in a folder of the user's own (mode 0700, made
// afresh for the question), never under a fixed name in a shared folder where another user
// could read it or put a file of his own in its place; the folder goes when the call returns,
// also after a failure.
void TfGENEPREV::pbIAGClick()
{
    const auto &consultar = HerramientasTeclas().ConsultarIA;
    // The handler is tested before libre, so without one the click ends quietly and no warning
    // about a running report appears.
    if (!consultar || !libre())
        return;
    QTemporaryDir carpeta;
    if (!carpeta.isValid()) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el informe! Motivo: ") +
                     carpeta.errorString());
        return;
    }
    const QString archivo = carpeta.filePath(QStringLiteral("fGENEPREV_IA.pdf"));
    DatosInformes::ExportarQR(m_listado->Informe(), archivo);
    if (!QFileInfo::exists(archivo))
        return; // the data module said why
    QFile(archivo).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The handler must have finished with the file, or taken its own copy, by the time it returns:
    // carpeta is destroyed on leaving this method and takes the PDF with it.
    consultar(archivo, OrigenIA());
}

// --- Cancel, help and closing -------------------------------------------------------------------

void TfGENEPREV::CancelarelListado1Click()
{
    // A listing of a company table's rows may not be cancelled from here (only those of a work
    // table or a query).
    const QString tabla = m_listado->TablaFilas();
    // Applies while the listing is still cancellable: for a company table the request is dropped
    // without a message. An empty name, with no table behind the rows, goes on to the question.
    if (!ListadoNoCancelable && !tabla.isEmpty() && !EsTablaTemporal(tabla))
        return;
    if (ListadoNoCancelable) {
        MensajeAviso(MensajeNoCancelable());
        return;
    }
    QString respuesta;
    MensajePregunta(PreguntaCancelacion(), QStringLiteral("NO"), respuesta);
    // The answer is turned round: SI, go on with the listing, gives false, and NO gives true. The
    // flag belongs to the shared services, which is why imprimir clears it before a new print.
    Servicios().ListadoCancelado = respuesta != QLatin1String("SI");
    if (Servicios().ListadoCancelado && ListadoDesdePrevisualizacion) {
        // Set before closing, because the close query refuses while the state is in progress.
        SituacionImpresion = vista_previa_informe::kFinalizada;
        if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
            ventana->close();
        else
            close();
    }
}

// The program has no help files to open a topic in: the button stays disabled.
void TfGENEPREV::pbAyudaClick() {}

void TfGENEPREV::pbSalirClick()
{
    // The frame passes the request on to the form inside it, so the close query has its say in
    // both branches.
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
        ventana->close();
    else
        close();
}

void TfGENEPREV::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Esc is kept from the standard key handling: Key goes to 0 and the method returns before the
    // frame services see it.
    if (Key == Qt::Key_Escape) {
        Key = 0;
        CancelarelListado1Click();
        return;
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift);
}

// --- Opening ------------------------------------------------------------------------------------

QWidget *PrevisualizarListado(std::unique_ptr<TfGENELPRO> Listado)
{
    // The application component owns the window, and the window frees itself when closed. The
    // pointer returned is for use while it is open, not for the caller to delete.
    auto *ventana = new TfGENEPREV(std::move(Listado), &plat::Component::Application());
    try {
        // The run starts before the window is placed, but the timer's ticks need the event loop.
        // Pages that do arrive early are picked up by FormShow.
        ventana->IniciarGeneracion();
    } catch (...) {
        delete ventana;
        throw;
    }
    QWidget *principal = FormularioPrincipal();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal) {
        // A modal window is open (the designer, the list that called it): an MDI child would lie
        // behind it and take no clicks until it closes. The preview is a window of its own,
        // over the modal one and not blocked by it (a window that the modal one stands for).
        ventana->winId();
        // The call to winId has forced the native window into existence; before that, windowHandle
        // would give null and there would be nothing to attach to the modal window.
        if (QWindow *sobre = modal->window()->windowHandle())
            ventana->windowHandle()->setTransientParent(sobre);
    } else if (auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr) {
        // The area wraps the form in a frame that becomes its parent, which is what the casts of
        // parentWidget to QMdiSubWindow look for. Without a main form or an area, the preview
        // stays a plain top-level window.
        QMdiSubWindow *subventana = area->addSubWindow(ventana);
        subventana->show();
        area->setActiveSubWindow(subventana);
    }
    ventana->show();
    if (modal) {
        // Sized for the main window's work area; on its own it stays within the screen.
        if (QScreen *pantalla = ventana->screen()) {
            const QRect zona = pantalla->availableGeometry();
            // The space taken by the title bar and borders. If it is 8 by 38 and the free area
            // 1024 by 600, the window may measure 1016 by 562, so 885 by 569 becomes 885 by 562.
            const QSize marco = ventana->frameGeometry().size() - ventana->size();
            ventana->resize(ventana->size().boundedTo(zona.size() - marco));
            // Read again after the resize, so that the centring uses the final size. It works on
            // the outer frame because move places the frame's corner, not the client area's.
            QRect situado = ventana->frameGeometry();
            situado.moveCenter(zona.center());
            ventana->move(situado.topLeft());
        }
    }
    ventana->traerAlFrente();
    return ventana;
}
