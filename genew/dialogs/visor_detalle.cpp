/*
 * Shows the rows of a table or query in a grid without editing, inside a modal dialog, with
 * filters by value, an optional line of totals and a programmable listing on the popup menu. The
 * constructor builds and wires the parts; showing the window then runs FormShow, which sizes and
 * places it, adapts the fields and adds up the totals, so columns and CamposTotalizadores have to
 * be set before that. The menu actions and totals work on whatever data set is behind DBGrid1 at
 * that moment. Standard keys, look and filtering by value need an installed MarcoFormularios and
 * are skipped without one.
 */
#include "visor_detalle.h"

#include "common/numeros_fechas.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "services/adaptacion_formularios.h"
#include "services/manejadores_estandar.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

// A QPointer turns null by itself when its viewer is destroyed. It follows the latest viewer made,
// so destroying that one leaves it null even if an earlier viewer still exists.
QPointer<TfGENEVDET> fGENEVDET;

namespace visor_detalle {

ListadoProgramableDataSetFn &listadoInstalado()
{
    // Being local to the function, the slot is built on first use, whatever the order in which
    // other static objects are initialised. It stays empty until a listing is installed.
    static ListadoProgramableDataSetFn listado;
    return listado;
}

// The screen the viewer shows on: its own, else the primary one (none offscreen without one).
QRect pantalla(const QWidget &Formulario)
{
    if (const QScreen *suya = Formulario.screen())
        return suya->geometry();
    if (const QScreen *primaria = QGuiApplication::primaryScreen())
        return primaria->geometry();
    // An empty rectangle tells FormShow that there is no screen: it then neither limits the width
    // nor changes the vertical position.
    return {};
}

// The left edge that centres the viewer over the main form's work area (the screen when there
// is no main form), moved right by the main form's side menu.
int izquierdaCentrada(const QWidget &Formulario)
{
    const QWidget *principal = FormularioPrincipal();
    const int anchoCliente = principal ? principal->width() : pantalla(Formulario).width();
    const int izquierdaPrincipal = principal ? principal->x() : 0;
    // With a main form at x = 100 and 1000 wide, a viewer 400 wide and a side menu of 50, the
    // result is (1000 - 400) / 2 + 100 + 50 = 450. The viewer must already have its final width
    // when this is called.
    return (anchoCliente - Formulario.width()) / 2 + izquierdaPrincipal +
           Servicios().DesplazamientoLateral;
}

} // namespace visor_detalle

void InstalarListadoProgramableDataSet(ListadoProgramableDataSetFn Listado)
{
    // One slot serves the whole program: a second call replaces the first listing, and an empty
    // function removes it.
    visor_detalle::listadoInstalado() = std::move(Listado);
}

bool ListadoProgramableDataSetInstalado()
{
    return bool(visor_detalle::listadoInstalado());
}

void ListadoProgramableDataSet(plat::DataSet &DataSet, const QString &NombreTabla,
                               const QString &Opciones)
{
    // Without an installed listing the call does nothing and reports nothing; a caller that needs
    // to know asks ListadoProgramableDataSetInstalado first.
    if (const ListadoProgramableDataSetFn &listado = visor_detalle::listadoInstalado())
        listado(DataSet, NombreTabla, Opciones);
}

TfGENEVDET::TfGENEVDET(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEVDET"));
    setObjectName(QStringLiteral("fGENEVDET"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(8);
    setFont(fuente);
    // The window is still hidden, so Qt holds the resize event back until the show, and FormResize
    // does not run before pbSalir exists.
    resize(kAnchoDiseno, kAltoDiseno);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    Panel1 = new plat::Panel(this, this, QStringLiteral("Panel1"));
    PanelTotales = new plat::Panel(this, this, QStringLiteral("PanelTotales"));
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    // The stretch of 1 gives the grid all the spare height; the other two panels have fixed
    // heights.
    capa->addWidget(Panel1, 1);
    capa->addWidget(PanelTotales);
    capa->addWidget(PanelControl);

    auto *capaRejilla = new QVBoxLayout(Panel1);
    capaRejilla->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TOKTDBGrid(this, Panel1);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    capaRejilla->addWidget(DBGrid1);
    // A viewer: everything of the designed options but editing.
    DBGrid1->SetOptions(TOKTDBGrid::kOpcionesPorDefecto & ~OpcionesRejilla(OpcionRejilla::Edicion));
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: navy"));

    PanelTotales->setFixedHeight(kAltoPanelTotales);
    // While hidden, the panel takes no room in the layout. CalcularTotales shows it once there are
    // fields to add up.
    PanelTotales->setVisible(false);
    auto *capaTotales = new QHBoxLayout(PanelTotales);
    capaTotales->setContentsMargins(0, 0, 0, 0);
    TextoTotales = new plat::Label(this, PanelTotales, QStringLiteral("TextoTotales"));
    TextoTotales->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont cursiva(QStringLiteral("Arial"));
    cursiva.setPointSize(8);
    cursiva.setItalic(true);
    TextoTotales->setFont(cursiva);
    TextoTotales->setStyleSheet(QStringLiteral("color: navy"));
    capaTotales->addWidget(TextoTotales);

    PanelControl->setFixedHeight(kAltoPanelControl);
    pbSalir = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbSalir"));
    pbSalir->setText(QStringLiteral("&Salir"));
    pbSalir->setToolTip(QStringLiteral("Salir"));
    // The button is in no layout: FormResize sets its horizontal position and keeps the 3 pixels
    // from the top given here.
    pbSalir->setGeometry(0, 3, 90, 22);
    // Leaving by the button ends the dialog as Accepted, while closing it from the title bar ends
    // it as Rejected.
    pbSalir->SetOnClick([this](QWidget &) { accept(); });

    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    TablaDetalle = new TOKTTable(this);
    TablaDetalle->SetName(QStringLiteral("TablaDetalle"));
    TablaDetalle->SetDatabaseName(QStringLiteral("OKTPDX"));
    TablaDetalle->SetTableName(QStringLiteral("LENTRADA"));
    TablaDetalle->SetReadOnly(true);
    QueryDetalle = new TOKTQuery(this);
    QueryDetalle->SetName(QStringLiteral("QueryDetalle"));
    QueryDetalle->SetDatabaseName(QStringLiteral("OKTPDX"));
    QueryDetalle->SetReadOnly(true);
    // The grid starts on the table. QueryDetalle is prepared too, but its rows are seen only once
    // it takes the table's place in DataSource1.
    DataSource1->SetDataSet(TablaDetalle);
    DBGrid1->SetDataSource(DataSource1);

    PopupMenu1 = new QMenu(DBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto elemento = [this](const char *Nombre, const char *Texto) {
        auto *accion = new QAction(QString::fromUtf8(Texto), PopupMenu1);
        accion->setObjectName(QString::fromLatin1(Nombre));
        PopupMenu1->addAction(accion);
        return accion;
    };
    FiltrarRegistrosporValorIgualA =
        elemento("FiltrarRegistrosporValorIgualA", "Filtrar Registros por Valor &Igual a...");
    FiltrarRegistrosporValorDesde =
        elemento("FiltrarRegistrosporValorDesde", "Filtrar Registros por Valor &Desde...");
    FiltrarRegistrosporValorHasta =
        elemento("FiltrarRegistrosporValorHasta", "Filtrar Registros por Valor &Hasta...");
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    CancelarFiltros1 = elemento("CancelarFiltros1", "&Cancelar Filtros");
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    ListadoProgramable1 = elemento("ListadoProgramable1", "Listado Programable...");
    // The three filters share one handler, and the action handed over as Sender is what tells them
    // apart. It is captured by value because the loop variable is gone when the slot runs.
    for (QAction *filtro : {FiltrarRegistrosporValorIgualA, FiltrarRegistrosporValorDesde,
                            FiltrarRegistrosporValorHasta}) {
        // The guard is there because Qt does not support exceptions that leave a slot and pass
        // through its event loop.
        connect(filtro, &QAction::triggered, this,
                [this, filtro] { plat::guarded([&] { FiltrarRegistrosporValorClick(filtro); }); });
    }
    connect(CancelarFiltros1, &QAction::triggered, this,
            [this] { plat::guarded([&] { CancelarFiltros1Click(); }); });
    connect(ListadoProgramable1, &QAction::triggered, this,
            [this] { plat::guarded([&] { ListadoProgramable1Click(); }); });
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TOKTDBGrid &, QPainter &Canvas, const QRect &Rect, int, ColumnaRejilla &Column,
               QStyle::State State) { DBGrid1DrawColumnCell(Canvas, Rect, Column, State); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    // Key goes on by reference, so a change the standard handler makes to it gets back to the code
    // that raised the event.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    LoadedAll();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
    // Set last, so the global never points at a viewer whose constructor did not finish.
    fGENEVDET = this;
}

TfGENEVDET::~TfGENEVDET()
{
    // The grid lets go of its data source before the data sets it shows are freed.
    DBGrid1->SetDataSource(nullptr);
}

// Adds a column after the existing ones; the grid keeps it, and the pointer returned is for
// further settings. Ancho is in pixels and counts towards the window's width, which FormShow works
// out.
ColumnaRejilla *TfGENEVDET::AgregarColumna(const QString &Titulo, const QString &Campo, int Ancho)
{
    ColumnaRejilla *columna = DBGrid1->Columns().Add();
    columna->SetFieldName(Campo);
    columna->SetTitleCaption(Titulo);
    columna->SetWidth(Ancho);
    return columna;
}

// Unlike the field viewer, nothing is prepared here: showEvent calls FormShow when the window
// really appears, so a presenter that answers without showing it leaves the size and totals
// undone.
int TfGENEVDET::MostrarModal()
{
    return plat::presenter().execModal(*this);
}

// Runs at every show. The resize has to come before the move, because the centring uses the new
// width and height.
void TfGENEVDET::FormShow()
{
    namespace vd = visor_detalle;
    // The width follows the columns, within the screen.
    int ancho = 41;
    // Two columns of 100 and 150 pixels give 41 + 101 + 151 = 293.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        ancho += DBGrid1->Columns()[i]->Width() + 1;
    // On a screen 1024 wide the viewer is at most 1024 - 41 = 983 wide; the grid has to scroll to
    // reach columns beyond that.
    const QRect pantalla = vd::pantalla(*this);
    if (!pantalla.isEmpty() && pantalla.width() - 41 < ancho)
        ancho = pantalla.width() - 41;
    // The height stays the design client height: the window manager adds the title bar.
    resize(ancho, kAltoDiseno);
    const int arriba = pantalla.isEmpty() ? y() : (pantalla.height() - height()) / 2;
    move(vd::izquierdaCentrada(*this), arriba);

    // The grid may have no data set, and then there are no fields to adapt. The wait cursor lasts
    // only for this block.
    if (plat::DataSet *datos = DBGrid1->DataSet()) {
        plat::WaitCursor reloj;
        if (MarcoInstalado()) {
            for (int i = 0; i < datos->FieldCount(); ++i)
                AdaptacionFormularios::ReasignaPlantillaComponente(*datos->Fields(i));
        }
    }
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->EscalaFormulario(*this, Servicios().DPIAplicado, true);
        servicios->ConfigurarAspecto(*this);
    }
    CalcularTotales();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this, QString());
}

void TfGENEVDET::FormActivate()
{
    // Only the left edge is worked out again, so the viewer follows a main form that was moved or
    // resized meanwhile and keeps the height at which the user left it.
    move(visor_detalle::izquierdaCentrada(*this), y());
}

void TfGENEVDET::FormResize()
{
    // In a panel 500 wide the button, 90 wide, goes to x = (500 - 90) / 2 = 205.
    pbSalir->move((PanelControl->width() - pbSalir->width()) / 2, pbSalir->y());
}

void TfGENEVDET::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Without the framework Key is left exactly as it came.
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENEVDET::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

// Paints again, over the grid's own drawing, only floating-point fields and times of day.
// Returning early leaves the cell as the grid drew it, integers and plain dates included.
void TfGENEVDET::DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                                       QStyle::State State)
{
    // A column whose name matches no field of the data set has none to draw.
    const plat::Field *campo = Column.Field();
    if (!campo)
        return;
    const bool real = campo->DataType() == plat::FieldType::Float;
    // The test on "Hora" minds case: a field named FECHAHORA keeps the grid's drawing.
    const bool hora = campo->DataType() == plat::FieldType::DateTime &&
                      campo->FieldName().contains(QLatin1String("Hora"), Qt::CaseSensitive);
    if (!real && !hora)
        return;
    const bool seleccionada = State.testFlag(QStyle::State_Selected);
    const QPalette &paleta = DBGrid1->palette();
    // The background is filled first to cover the text already there, in the selection's colours
    // when the cell is selected.
    Canvas.fillRect(Rect, seleccionada ? paleta.highlight() : paleta.base());
    Canvas.setPen(seleccionada ? paleta.highlightedText().color() : paleta.text().color());
    const QFontMetrics medidas(Canvas.font());
    // drawText takes the baseline, not the top of the text: with the cell's top at 40 and an
    // ascent of 11 it is 53.
    const int base = Rect.top() + 2 + medidas.ascent();
    if (real) {
        QString plantilla = QStringLiteral("#,###.##");
        if (MarcoInstalado())
            plantilla = AdaptacionFormularios::ReasignaPlantilla(campo->FieldName());
        // A null number is formatted as 0, not left blank.
        const QString texto =
            plat::regional::formatFloat(plantilla, campo->IsNull() ? 0.0 : campo->AsFloat());
        // Aligns to the right: in a cell whose right edge is 179, a text 30 wide starts at 148.
        Canvas.drawText(Rect.right() - medidas.horizontalAdvance(texto) - 1, base, texto);
    } else {
        // Only the time is shown, the date part being dropped; "nn" stands for the minutes.
        const QString texto =
            plat::regional::formatDateTime(QStringLiteral("hh:nn:ss"), campo->AsDateTime());
        Canvas.drawText(Rect.left() + 2, base, texto);
    }
}

void TfGENEVDET::FiltrarRegistrosporValorClick(QAction *Sender)
{
    MarcoFormularios *servicios = MarcoInstalado();
    // The framework is tested first, so the standard handler is not called without it. The rows
    // are added up again only when the handler returns true.
    if (servicios && ManejadoresEstandar::FiltrarRegistrosporValorClick(Sender, *DBGrid1))
        CalcularTotales();
}

void TfGENEVDET::CancelarFiltros1Click()
{
    if (plat::DataSet *datos = DBGrid1->DataSet()) {
        // The order matters if a call throws: the ones after it are skipped. The totals below are
        // worked out in either case. A query is no TOKTTable, so for it only the general filter is
        // cleared.
        try {
            // A table keeps the filters by value in FiltroUsuario.
            if (auto *tabla = dynamic_cast<TOKTTable *>(datos))
                tabla->SetFiltroUsuario(QString());
            datos->SetFilter(QString());
            datos->SetFiltered(false);
        } catch (...) {
            // A filter that cannot be cancelled leaves the rows as they are, without a word.
        }
    }
    CalcularTotales();
}

void TfGENEVDET::ListadoProgramable1Click()
{
    plat::DataSet *datos = DBGrid1->DataSet();
    // The listing receives the live data set of the grid, not a copy, so it works on the rows as
    // currently filtered. With no data set or no listing the menu item does nothing.
    if (datos && visor_detalle::listadoInstalado())
        visor_detalle::listadoInstalado()(*datos, QStringLiteral("fGENEVDET"), QString());
}

// Walks the whole data set once for each name in CamposTotalizadores, a list separated by ";", and
// writes the sums on one line. It has to be called again whenever the filter changes, as the
// filter handlers do.
void TfGENEVDET::CalcularTotales()
{
    if (CamposTotalizadores.isEmpty())
        return;
    PanelTotales->setVisible(true);
    QString texto;
    plat::DataSet *datos = DBGrid1->DataSet();
    // Keeps the grid from following the cursor row by row during the walk; the EnableControls at
    // the end must match it.
    if (datos)
        datos->DisableControls();
    MarcoFormularios *servicios = MarcoInstalado();
    for (int i = 0;; ++i) {
        // Elements count from 0, and the first empty one ends the list.
        const QString nombre = GetElementoLista(i, CamposTotalizadores, QStringLiteral(";"));
        if (nombre.isEmpty())
            break;
        double suma = 0;
        // With a closed data set, or none, the field is still listed, with a sum of 0.
        if (datos && datos->Active()) {
            datos->First();
            while (!datos->Eof()) {
                // A name the data set does not have adds nothing, so its total is 0 and no error
                // is raised.
                if (const plat::Field *campo = datos->FindField(nombre)) {
                    double valor = 0;
                    // A text field counts when its content reads as a number in the regional
                    // format: "12" adds 12, "n/a" is passed over.
                    if (campo->IsNumeric())
                        suma += campo->AsFloat();
                    else if (plat::regional::tryStrToFloat(campo->AsString(), valor))
                        suma += valor;
                }
                datos->Next();
            }
        }
        // Uses the template of the field's name, as the cells do; without the framework it is the
        // general one from Servicios, not the fixed one used for the cells.
        const QString plantilla = servicios ? AdaptacionFormularios::ReasignaPlantilla(nombre)
                                            : Servicios().PlantillaEstandar;
        const QString item = QStringLiteral("Total ") + nombre + QStringLiteral(": ") +
                             plat::regional::formatFloat(plantilla, suma);
        // Names A and B with sums x and y give "Total A: x  , Total B: y  ": the two blanks follow
        // each item, before the comma of the next.
        texto += texto.isEmpty() ? item : QStringLiteral(", ") + item;
        texto += QStringLiteral("  ");
    }
    TextoTotales->setText(texto);
    if (datos)
        datos->EnableControls();
}

void TfGENEVDET::showEvent(QShowEvent *event)
{
    // Qt's own handling comes first, then the preparation, which still happens before the window
    // is painted.
    QDialog::showEvent(event);
    plat::guarded([this] { FormShow(); });
}

void TfGENEVDET::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    plat::guarded([this] { FormResize(); });
}

bool TfGENEVDET::event(QEvent *event)
{
    const bool resultado = QDialog::event(event);
    // QDialog has no separate virtual method for the activation of its window, so it is caught
    // here, after the base class has handled it and without changing its result.
    if (event->type() == QEvent::WindowActivate)
        plat::guarded([this] { FormActivate(); });
    return resultado;
}
