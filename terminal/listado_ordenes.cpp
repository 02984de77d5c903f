/*
 * Lists a range of work orders through the print engine, from a form whose controls are built
 * entirely in code. A caller may leave a range, a printer and an automatic flag in four shared
 * variables before creating the form; the constructor takes the range and printer over and resets
 * them. Listing copies the orders and their units from the company's database into the engine's
 * two work tables, reopens these and prints. The documents attached to the same orders are then
 * printed or joined to the listing's PDF. Listando marks a listing in progress: pending events are
 * processed meanwhile, so it is what keeps a second listing or a close from starting.
 */
#include "listado_ordenes.h"

#include "formulario_terminal_conexion.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/query.h"
#include "data/table.h"
#include "printing/motor_impresion.h"
#include "services/documentos_oficina.h"
#include "services/marco_formularios.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "forms/data_controls.h"
#include "pdf/pdf_union.h"
#include "sql/connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace listado_ordenes {

// The TipoDocumento that seleccionarFormatoOrdenTrabajo() looks for in IMPRESO; it is compared
// whole, so it has to equal the stored text.
const QString kTipoOrdenTrabajo = QStringLiteral("Orden Trabajo");

// The engine's header table: one row per order.
const QString kDefinicionCabecera =
    QStringLiteral("Tabla Temporal\r\n"
                   "/C/1/NumeroOrden/ftInteger/0/*\r\n"
                   "/C/2/Descripcion/ftString/40/\r\n"
                   "/C/3/TipoOrden/ftString/20/\r\n"
                   "/C/4/DescripcionAmpliada/ftMemo/0/\r\n"
                   "/C/5/CodigoArticulo/ftString/30/\r\n"
                   "/C/6/DescripcionArticulo/ftString/40/\r\n"
                   "/C/7/CodigoCliente/ftInteger/0/\r\n"
                   "/C/8/NombreCliente/ftString/40/\r\n"
                   "/C/9/Cantidad/ftFloat/0/\r\n"
                   "/C/10/PlazoEntrega/ftString/10/\r\n"
                   "/C/11/NumeroPedido/ftString/100/\r\n"
                   "/C/12/SuPedido/ftString/100/\r\n"
                   "/C/13/FechaInicio/ftDateTime/0/\r\n"
                   "/C/14/FechaFinal/ftDateTime/0/\r\n"
                   "/C/15/NumeroOferta/ftString/20/\r\n"
                   "/C/16/Situacion/ftString/10/\r\n"
                   "/C/17/OperarioDirectorProyecto/ftSmallint/0/\r\n"
                   "/C/18/NombreDirectorProyecto/ftString/40/\r\n"
                   "/C/19/NumeroPrimerRegistro/ftInteger/0/\r\n"
                   "/C/20/OrdenPrincipal/ftInteger/0/\r\n"
                   "/I/1/<Primary>/NumeroOrden");

// The engine's line table: the order's units under their titles.
const QString kDefinicionLineas = QStringLiteral("Tabla Temporal 1\r\n"
                                                 "/C/1/NumeroOrden/ftInteger/0/*\r\n"
                                                 "/C/2/Linea/ftSmallint/0/*\r\n"
                                                 "/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                                 "/C/4/Unidad/ftString/20/\r\n"
                                                 "/C/5/CodigoArticulo/ftString/30/\r\n"
                                                 "/C/6/Descripcion/ftString/40/\r\n"
                                                 "/C/7/DescripcionAmpliada/ftMemo/0/\r\n"
                                                 "/C/8/Cantidad/ftFloat/0/\r\n"
                                                 "/C/9/FechaInicio/ftDateTime/0/\r\n"
                                                 "/C/10/FechaFinal/ftDateTime/0/\r\n"
                                                 "/C/11/NumeroPlano/ftString/20/\r\n"
                                                 "/C/12/CodigoProveedor/ftInteger/0/\r\n"
                                                 "/C/13/CodigoProceso/ftString/10/\r\n"
                                                 "/C/14/Precio/ftFloat/0/\r\n"
                                                 "/C/15/Descuento/ftFloat/0/\r\n"
                                                 "/C/16/Importe/ftFloat/0/\r\n"
                                                 "/C/17/CodigoGama/ftString/20/\r\n"
                                                 "/C/18/PrecioMateriales/ftFloat/0/\r\n"
                                                 "/C/19/Tiempo/ftFloat/0/\r\n"
                                                 "/C/20/NumeroOrdenUnidadBar/ftString/40/\r\n"
                                                 "/I/1/<Primary>/NumeroOrden;Linea;LineaMemo");

// The header fields copied from the order as they stand.
const char *const kCamposOrden[] = {"Descripcion",
                                    "TipoOrden",
                                    "DescripcionAmpliada",
                                    "CodigoArticulo",
                                    "CodigoCliente",
                                    "Cantidad",
                                    "PlazoEntrega",
                                    "NumeroPedido",
                                    "FechaInicio",
                                    "FechaFinal",
                                    "NumeroOferta",
                                    "Situacion",
                                    "OperarioDirectorProyecto",
                                    "OrdenPrincipal"};

// Line field <- unit field, by kind of unit (commercial, external, internal).
struct CampoLinea
{
    // Column of the line table. AnadirLinea() names it in its INSERT, so it must exist in
    // kDefinicionLineas.
    const char *linea;
    // Source column in UDADCOM; nullptr where a commercial unit has no such value.
    const char *comercial;
    // Source column in UDADEXT, with nullptr used the same way.
    const char *externa;
    // Source column in UDADINT, with nullptr used the same way.
    const char *interna;
};
// One report column can draw on a different source for each kind: Precio is filled from Precio,
// PrecioTrabajos or Tarifa. NumeroOrdenUnidadBar is absent because it is composed in
// GenerarLineas(), not copied. A new row here also needs its column in kDefinicionLineas.
const CampoLinea kCamposLinea[] = {
    {"Unidad", "Unidad", "Unidad", "Unidad"},
    {"CodigoArticulo", "CodigoArticulo", "CodigoOperacion", "CodigoOperacion"},
    {"Descripcion", "Descripcion", "Descripcion", "Descripcion"},
    {"DescripcionAmpliada", "DescripcionAmpliada", "DescripcionAmpliada", "DescripcionAmpliada"},
    {"Cantidad", "Cantidad", "Cantidad", "Cantidad"},
    {"FechaInicio", "FechaInicio", "FechaInicio", "FechaInicio"},
    {"FechaFinal", "FechaFinal", "FechaFinal", "FechaFinal"},
    {"NumeroPlano", "NumeroPlano", "NumeroPlano", "NumeroPlano"},
    {"CodigoProveedor", "CodigoProveedor", "CodigoProveedor", nullptr},
    {"CodigoProceso", nullptr, nullptr, "CodigoProceso"},
    {"Precio", "Precio", "PrecioTrabajos", "Tarifa"},
    {"Descuento", "Descuento", nullptr, nullptr},
    {"Importe", "Importe", nullptr, nullptr},
    {"CodigoGama", "CodigoGama", "CodigoGama", "CodigoGama"},
    {"PrecioMateriales", nullptr, "PrecioMateriales", nullptr},
    {"Tiempo", nullptr, nullptr, "Tiempo"},
};

// Selects which of the three source columns of CampoLinea is read.
enum class TipoUnidad { Comercial, Externa, Interna };

// The first value of a bound statement on the company's database; Null when it gives no row or
// cannot run (a table or column the company lacks leaves the field empty). A database that does
// not serve is no empty field: that failure is passed on.
QVariant PrimerValor(const QString &Sentencia, const QVariantList &Valores)
{
    // Has no owner and lives on the stack, so the query ends with the call, whichever way it is
    // left.
    TOKTQuery consulta(nullptr);
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    try {
        consulta.SetSQL(Sentencia);
        consulta.SetParams(Valores);
        consulta.Open();
        // No row and a Null first column look the same to the caller: both give a Null value.
        if (consulta.Eof())
            return QVariant();
        return consulta.Fields(0)->AsVariant();
    } catch (const plat::Error &fallo) {
        // Only a failure of the database's availability leaves this function. Swallowing it would
        // print a listing full of empty fields as if the data were missing.
        if (EsFalloDisponibilidad(fallo))
            throw;
        return QVariant();
    }
}

// The whole number a text holds, or nullopt ("12a", "", "1.5" are none).
std::optional<int> Entero(const QString &Texto)
{
    // toInt() also fails outside the range of int, so "3000000000" gives nullopt, while " 120 "
    // gives 120 thanks to the trimming.
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(valor) : std::nullopt;
}

} // namespace listado_ordenes

// Returns a reference to a static so that a caller can assign the first order before creating the
// form. The constructor copies it to the edit box and sets it back to 0.
int &DesdeOrdenInicial()
{
    static int valor = 0;
    return valor;
}

// Goes together with DesdeOrdenInicial(): if either is not 0, both are copied. With 120 and 0 the
// boxes show 120 and 0, a range that holds no order, so a caller has to set the two.
int &HastaOrdenInicial()
{
    static int valor = 0;
    return valor;
}

// Printer for the next form created, or "PDF:" followed by a file path. The constructor moves it
// to ImpresoraListado and clears it, so it serves one form only.
QString &ImpresoraListadoInicial()
{
    static QString valor;
    return valor;
}

// When true, the next form lists by itself during construction and then closes. Unlike the range
// and printer it is not reset on being read, because pbListarClick() still consults it; the form's
// close handler sets it to false.
bool &ListadoAutomatico()
{
    static bool valor = false;
    return valor;
}

// The order matters here: the controls must exist before the services configure the form, the
// tables are opened before a format is looked up, and the caller's range replaces the default
// texts before an automatic listing reads them.
TfFABRLORD::TfFABRLORD(plat::Component *owner, QWidget *parent)
    : plat::Form(owner, parent)
{
    SetName(QStringLiteral("fFABRLORD"));
    SetCaption(Titulo());
    SetFormStyle(plat::FormStyle::MDIChild);

    // The three unit queries and the order query differ only in name; their SQL is set when a
    // listing runs.
    const auto consulta = [this](const char *Nombre) {
        auto *q = new TOKTQuery(this);
        q->SetName(QString::fromLatin1(Nombre));
        q->SetDatabaseName(QStringLiteral("OKTPDX"));
        return q;
    };
    Orden = consulta("Orden");
    UdComercial = consulta("UdComercial");
    UdExterna = consulta("UdExterna");
    UdInterna = consulta("UdInterna");
    // Feeds only the drop-down list of formats, through DSImpreso, hence read-only. It uses the
    // "Database" alias, whereas the order and unit queries use "OKTPDX".
    Impreso = new TOKTTable(this);
    Impreso->SetName(QStringLiteral("Impreso"));
    Impreso->SetDatabaseName(QStringLiteral("Database"));
    Impreso->SetTableName(QStringLiteral("IMPRESO"));
    Impreso->SetReadOnly(true);
    DSImpreso = new TOKTDataSource(this);
    DSImpreso->SetName(QStringLiteral("DSImpreso"));
    DSImpreso->SetDataSet(Impreso);

    construirControles();

    auto &teclas = VistaPreviaTeclas::De(*this);
    // The services are looked up at the moment of the key press rather than captured, and without
    // them the key gets no standard handling.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        if (MarcoFormularios *servicios = MarcoInstalado())
            servicios->FormKeyDownStandard(this, Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) {
        if (MarcoFormularios *servicios = MarcoInstalado())
            servicios->FormKeyPressStandard(this, Key);
    };
    // Events are processed while listing, so a click on Salir can arrive in the middle. Closing
    // then would free the form while its own methods are still running.
    SetOnCloseQuery([this](plat::Form &, bool &PuedeCerrar) { PuedeCerrar = !Listando; });
    // Closing frees the form. The automatic flag is dropped here so that a form opened later by
    // hand does not list and close by itself.
    SetOnClose([](plat::Form &, plat::CloseAction &Accion) {
        Accion = plat::CloseAction::Free;
        ListadoAutomatico() = false;
    });

    // The form also works without the services installed, as far as showing itself; creating the
    // work tables does need them. The standard dimensions are applied only when there is a parent
    // widget.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        if (parentWidget())
            ServiciosEstandar::SetFormDimensionStd(*this, QString());
        // Configures the form and opens its tables (IMPRESO, created when missing).
        servicios->AbrirTablasForm(*this);
    }
    // Runs after AbrirTablasForm(), since IMPRESO may have been created only there.
    seleccionarFormatoOrdenTrabajo();
    // Taken over and cleared at once, so the printer does not carry over to a form opened later.
    ImpresoraListado = ImpresoraListadoInicial();
    ImpresoraListadoInicial().clear();
    // With both at 0 the boxes keep the texts from construirControles(), 0 to 999999999.
    if (DesdeOrdenInicial() != 0 || HastaOrdenInicial() != 0) {
        DesdeOrden->setText(QString::number(DesdeOrdenInicial()));
        HastaOrden->setText(QString::number(HastaOrdenInicial()));
        DesdeOrdenInicial() = 0;
        HastaOrdenInicial() = 0;
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarFormFinal(*this);
    // Must be false before the automatic listing below, because pbListarClick() returns at once
    // when it is true.
    Listando = false;
    if (ListadoAutomatico()) {
        // An automatic listing goes straight to its output, without the preview that is ticked by
        // default.
        VisualizacionPrevia->setChecked(false);
        pbListarClick();
        // Queued, so the close runs from the event loop once the constructor has finished and not
        // on a half-built form. With this as context, Qt drops the call if the form is destroyed
        // earlier.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

TfFABRLORD::~TfFABRLORD() = default;

// Builds the panels from top to bottom: each call to panel() adds the next one to the vertical
// layout, so the order of the code is the order on screen. The small lambdas give controls of one
// kind the same height and look.
void TfFABRLORD::construirControles()
{
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    // Big enough for a finger: the terminal is often used on a touch screen.
    QFont fuente = font();
    fuente.setPixelSize(ScaleValue(16));
    setFont(fuente);
    const int alto = ScaleValue(40);

    const auto panel = [this, principal](const char *Nombre) {
        auto *p = new plat::Panel(this, this, QString::fromLatin1(Nombre));
        principal->addWidget(p);
        return p;
    };
    // Boxes start ticked, so by default the listing includes the three kinds of unit, the attached
    // documents and a preview. The caller still has to add the box to a layout.
    const auto casilla = [this, alto](QWidget *Padre, const char *Nombre, const QString &Texto) {
        auto *c = new plat::CheckBox(this, Padre, QString::fromLatin1(Nombre));
        c->setText(Texto);
        c->setChecked(true);
        c->setMinimumHeight(alto);
        return c;
    };

    Panel4 = panel("Panel4");
    auto *capa4 = new QHBoxLayout(Panel4);
    LabelFormato = new plat::Label(this, Panel4, QStringLiteral("LabelFormato"));
    LabelFormato->setText(QStringLiteral("Formato del Impreso"));
    // Shows Descripcion but keeps Codigo as its key; that key is what becomes CodigoImpresoActual
    // when listing.
    EditFormatoImpreso =
        new plat::DBLookupComboBox(this, Panel4, QStringLiteral("EditFormatoImpreso"));
    EditFormatoImpreso->SetListSource(DSImpreso);
    EditFormatoImpreso->SetKeyField(QStringLiteral("Codigo"));
    EditFormatoImpreso->SetListField(QStringLiteral("Descripcion"));
    EditFormatoImpreso->setMinimumHeight(alto);
    // The list edits no field: the format chosen is the key the listing reads.
    connect(EditFormatoImpreso, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        EditFormatoImpreso->SetKeyValue(EditFormatoImpreso->itemData(i));
        EditFormatoImpreso->setEnabled(true);
    });
    capa4->addWidget(LabelFormato);
    capa4->addWidget(EditFormatoImpreso, 1);

    Panel1 = panel("Panel1");
    auto *capa1 = new QHBoxLayout(Panel1);
    // Adds the label and its box to Panel1's layout itself, in the order of the calls.
    const auto edicion = [this, alto, capa1](const char *Nombre, const QString &Etiqueta,
                                             const QString &Inicial) {
        auto *l = new plat::Label(this, Panel1);
        l->setText(Etiqueta);
        auto *e = new plat::Edit(this, Panel1, QString::fromLatin1(Nombre));
        // Nine digits reach 999999999 at most, which is below the int limit of 2147483647, so a
        // typed number cannot overflow in Entero().
        e->setMaxLength(9);
        e->setText(Inicial);
        e->setMinimumHeight(alto);
        e->setMinimumWidth(ScaleValue(150));
        capa1->addWidget(l);
        capa1->addWidget(e);
        return e;
    };
    DesdeOrden = edicion("DesdeOrden", QStringLiteral("Desde Orden"), QStringLiteral("0"));
    HastaOrden = edicion("HastaOrden", QStringLiteral("Hasta"), QStringLiteral("999999999"));
    capa1->addStretch(1);

    Panel3 = panel("Panel3");
    auto *capa3 = new QHBoxLayout(Panel3);
    auto *tipo = new plat::Label(this, Panel3);
    tipo->setText(QStringLiteral("Tipo de Unidades:"));
    capa3->addWidget(tipo);
    UnidadesCOM = casilla(Panel3, "UnidadesCOM", QStringLiteral("Unidades Comerciales"));
    UnidadesEXT = casilla(Panel3, "UnidadesEXT", QStringLiteral("Unidades Externas"));
    UnidadesINT = casilla(Panel3, "UnidadesINT", QStringLiteral("Unidades Internas"));
    for (QWidget *w : {static_cast<QWidget *>(UnidadesCOM), static_cast<QWidget *>(UnidadesEXT),
                       static_cast<QWidget *>(UnidadesINT)})
        capa3->addWidget(w);
    capa3->addStretch(1);

    Panel5 = panel("Panel5");
    auto *capa5 = new QHBoxLayout(Panel5);
    auto *opciones = new plat::Label(this, Panel5);
    opciones->setText(QStringLiteral("Opciones"));
    ImprimirDocElectronica =
        casilla(Panel5, "ImprimirDocElectronica",
                QStringLiteral("Imprimir Documentación Electrónica adjunta a la Orden"));
    capa5->addWidget(opciones);
    capa5->addWidget(ImprimirDocElectronica);
    capa5->addStretch(1);

    Panel2 = panel("Panel2");
    auto *capa2 = new QHBoxLayout(Panel2);
    VisualizacionPrevia =
        casilla(Panel2, "VisualizacionPrevia", QStringLiteral("Visualización Previa"));
    capa2->addWidget(VisualizacionPrevia);
    capa2->addStretch(1);

    PanelControl = panel("PanelControl");
    auto *capaControl = new QHBoxLayout(PanelControl);
    // Places the button in the control row itself; its bold font is derived from the button's own,
    // so the enlarged size set on the form is not replaced here.
    const auto boton = [this, alto, capaControl](const char *Nombre, const QString &Texto,
                                                 const QString &Ayuda) {
        auto *b = new plat::SpeedButton(this, PanelControl, QString::fromLatin1(Nombre));
        b->setText(Texto);
        b->setToolTip(Ayuda);
        b->setMinimumSize(ScaleValue(140), alto + ScaleValue(8));
        QFont negrita = b->font();
        negrita.setBold(true);
        b->setFont(negrita);
        capaControl->addWidget(b);
        return b;
    };
    pbListar = boton("pbListar", QStringLiteral("&Listar"),
                     QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir = boton("pbSalir", QStringLiteral("&Salir"), QStringLiteral("Salir sin listar"));
    pbListar->SetOnClick([this](QWidget &) { pbListarClick(); });
    pbSalir->SetOnClick([this](QWidget &) { pbSalirClick(); });
    // Sits in the same row as the buttons and takes the width they leave. MensajeEstado() writes
    // the progress text to it.
    StatusBar1 = new QStatusBar(PanelControl);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    capaControl->addWidget(StatusBar1, 1);
    // The form is as high as its panels, the buttons last.
    resize(std::max(width(), ScaleValue(900)), principal->sizeHint().height());
}

// The first format of a work order (by code) is the one offered.
void TfFABRLORD::seleccionarFormatoOrdenTrabajo()
{
    // Null when IMPRESO has no format for work orders or cannot be queried. The list then keeps no
    // chosen key, and DatosListadoCorrectos() asks for one on listing.
    const QVariant codigo = listado_ordenes::PrimerValor(
        QStringLiteral("SELECT Codigo FROM IMPRESO WHERE TipoDocumento = ? ORDER BY Codigo"),
        {listado_ordenes::kTipoOrdenTrabajo});
    try {
        // AbrirTablasForm() may have opened the table already; without the services it is opened
        // here.
        if (!Impreso->Active())
            Impreso->Open();
        EditFormatoImpreso->RecargarLista();
    } catch (const plat::Error &) {
        // Without IMPRESO the user is told when he lists.
    }
    if (!codigo.isNull())
        EditFormatoImpreso->SetKeyValue(codigo.toString().trimmed());
    // A list bound to no field counts as read-only for the control; here the user chooses.
    EditFormatoImpreso->setEnabled(true);
}

void TfFABRLORD::pbSalirClick()
{
    // Goes through the close query, so the button has no effect while a listing is running.
    close();
}

// Shows a text at once, even in the middle of long work: it repaints the bar and processes the
// pending events. Those events may include clicks, so a caller that must not be re-entered sets
// Listando first. An empty text clears the message.
void TfFABRLORD::MensajeEstado(const QString &Texto)
{
    // A failure to show a status text must not stop a listing. Guarda's destructor also calls this
    // method, and an exception leaving a destructor would end the program.
    try {
        if (MarcoFormularios *servicios = MarcoInstalado())
            servicios->MensajeStatusBar(*StatusBar1, Texto, QString(), QString());
        else
            StatusBar1->showMessage(Texto);
        StatusBar1->repaint();
        QCoreApplication::processEvents();
    } catch (const plat::Error &) {
    }
}

// Checks one thing at a time and stops at the first that fails, so the second number is not
// examined while the first is wrong.
bool TfFABRLORD::DatosListadoCorrectos()
{
    if (EditFormatoImpreso->KeyValue().toString().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        return false;
    }
    return EsEnteroValido(DesdeOrden->text(), QStringLiteral("Desde Orden")) &&
           EsEnteroValido(HastaOrden->text(), QStringLiteral("Hasta Orden"));
}

// Runs one listing from start to end: check the input, mark the form as busy, fill the work
// tables, print, then deal with the attachments. The constructor calls it too for an automatic
// listing. Ordinary database errors end in a message here, while a database that does not serve is
// thrown on to the caller.
void TfFABRLORD::pbListarClick()
{
    using namespace listado_ordenes;
    if (Listando || !DatosListadoCorrectos())
        return;
    const int desde = Entero(DesdeOrden->text()).value_or(0);
    const int hasta = Entero(HastaOrden->text()).value_or(0);
    // Set before MensajeEstado(), which processes events: a second click on Listar handled there
    // finds the flag and returns.
    Listando = true;
    MensajeEstado(QStringLiteral("Creando informe..."));
    plat::WaitCursor reloj;
    // Restores the form on every way out, including the early returns and the exceptions thrown
    // below. The flag is lowered after the message is cleared, because clearing it processes
    // events and a click arriving then must still be ignored.
    struct Guarda
    {
        TfFABRLORD &f;
        ~Guarda()
        {
            f.MensajeEstado(QString());
            f.Listando = false;
        }
    } guarda{*this};

    // Settings shared with the print engine through a global object. They are filled in before the
    // engine is created.
    GlobalesImpreso &g = ProtocoloImpreso();
    g.VisualizacionPreviaImpreso = VisualizacionPrevia->isChecked();
    g.CodigoImpresoActual = EditFormatoImpreso->KeyValue().toString();
    g.OmitirDialogoImpresora = !ListadoAutomatico();

    // Declared outside the block because the attachments need it after the engine is gone.
    QString impresoraAdjuntos;
    {
        // The block limits the engine's life: it is destroyed before the attached documents are
        // printed or joined to the file it wrote.
        TfGENELIMP motor;
        // Empty unless the caller named a printer through ImpresoraListadoInicial().
        motor.ImpresoraIncondicional = ImpresoraListado;
        if (!CrearTablaCabecera(motor) || !CrearTablaLineas(motor))
            return;
        // Links the lines to the header as detail to master: the index begins with NumeroOrden,
        // the linking field, and then sorts an order's lines by Linea and LineaMemo.
        motor.LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;Linea;LineaMemo"));
        motor.LTemporal->SetMasterFields(QStringLiteral("NumeroOrden"));
        try {
            GenerarCabeceras(motor, desde, hasta);
        } catch (const plat::Error &e) {
            // A database that does not serve is told in the Terminal's words, once, by whoever
            // runs the listing.
            if (EsFalloDisponibilidad(e))
                throw FalloBaseDatosTerminal(
                    e, QStringLiteral("no se han podido leer las órdenes de trabajo"));
            MensajeAviso(QStringLiteral("No se han podido leer las órdenes de trabajo: ") +
                         e.message());
            return;
        }
        // The rows were inserted by direct SQL on the connection, behind the backs of these two
        // datasets. Closing and reopening makes them read what was written; without it the engine
        // could print from stale contents.
        motor.Temporal->Close();
        motor.Temporal->Open();
        motor.LTemporal->Close();
        motor.LTemporal->Open();
        try {
            motor.ImprimirDocumento();
        } catch (const plat::Error &e) {
            // A failed print also leaves out the attachments, since the method returns before
            // reaching them.
            MensajeAviso(QStringLiteral("No se ha podido imprimir el listado: ") + e.message());
            return;
        }
        // Asked after printing, because the print dialog may have changed the target, and before
        // the block ends, while the engine still exists.
        impresoraAdjuntos = motor.ImpresoraParaDocumentosAdjuntos();
    }

    if (ImprimirDocElectronica->isChecked()) {
        // A PDF target named by the caller, or the file chosen in the print dialog (the engine
        // gives it as the printer of the attachments): the documents join that file.
        const QString destino = ImpresoraListado.startsWith(QLatin1String("PDF:"))
                                    ? ImpresoraListado
                                    : impresoraAdjuntos;
        // Removes the four characters of the prefix: "PDF: C:/tmp/ordenes.pdf" gives
        // "C:/tmp/ordenes.pdf". It stays empty for a real printer, which tells the method below to
        // print instead of joining.
        const QString destinoPDF =
            destino.startsWith(QLatin1String("PDF:")) ? destino.mid(4).trimmed() : QString();
        ImprimirDocumentosAdjuntos(desde, hasta, impresoraAdjuntos, destinoPDF);
    }
}

// Creates the header table from its definition. It returns false when the services are not
// installed or the creation fails, and the listing then stops before any order is read.
bool TfFABRLORD::CrearTablaCabecera(TfGENELIMP &Motor)
{
    MarcoFormularios *servicios = MarcoInstalado();
    return servicios &&
           servicios->CreacionTablaOK(*Motor.Temporal, listado_ordenes::kDefinicionCabecera, -1);
}

// The same for the line table, held in LTemporal.
bool TfFABRLORD::CrearTablaLineas(TfGENELIMP &Motor)
{
    MarcoFormularios *servicios = MarcoInstalado();
    return servicios &&
           servicios->CreacionTablaOK(*Motor.LTemporal, listado_ordenes::kDefinicionLineas, -1);
}

// Fills the header table with the orders from Desde to Hasta, both included, and calls
// GenerarLineas() for each one. If Desde is greater than Hasta, no order qualifies and both tables
// stay empty. Errors are not handled here but in pbListarClick().
void TfFABRLORD::GenerarCabeceras(TfGENELIMP &Motor, int Desde, int Hasta)
{
    using namespace listado_ordenes;
    // One connection serves both work tables; AnadirLinea() writes the lines through it as well.
    plat::sql::Connection &c = *Motor.Temporal->Connection();
    // Both tables are emptied first: rows left in them would be printed along with the new ones
    // and could clash with the primary key on NumeroOrden.
    c.execute(QStringLiteral("DELETE FROM ") + Motor.Temporal->TableName());
    c.execute(QStringLiteral("DELETE FROM ") + Motor.LTemporal->TableName());
    Orden->Close();
    Orden->SetSQL(QStringLiteral("SELECT * FROM ORDENF WHERE NumeroOrden >= ? AND NumeroOrden <= ? "
                                 "ORDER BY NumeroOrden"));
    Orden->SetParams({Desde, Hasta});
    Orden->Open();
    // Cleared at the start so that a cancellation of an earlier listing does not stop this one at
    // its first order.
    Servicios().ListadoCancelado = false;

    // The order of these names is the order in which fila is filled below: the number, the copied
    // fields, then the five looked-up or computed values. Adding a column means appending its
    // value at the same position.
    QStringList columnas = {QStringLiteral("NumeroOrden")};
    for (const char *campo : kCamposOrden)
        columnas.append(QString::fromLatin1(campo));
    columnas << QStringLiteral("DescripcionArticulo") << QStringLiteral("NombreCliente")
             << QStringLiteral("NombreDirectorProyecto") << QStringLiteral("SuPedido")
             << QStringLiteral("NumeroPrimerRegistro");
    // The statement has one "?" for each column, here 1 + 14 + 5 = 20, and is built once because
    // it is the same for every order.
    const QString insercion =
        QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() + QStringLiteral(" (") +
        columnas.join(u',') + QStringLiteral(") VALUES (") +
        QStringList(columnas.size(), QStringLiteral("?")).join(u',') + QStringLiteral(")");

    for (Orden->First(); !Orden->Eof(); Orden->Next()) {
        // Lets the cancellation arrive during the loop, and keeps the window responding.
        QCoreApplication::processEvents();
        // Checked between orders; headers and lines already inserted stay in the work tables.
        if (Servicios().ListadoCancelado)
            break;
        // A column that this company's ORDENF lacks gives Null instead of stopping the listing.
        const auto valor = [this](const char *Campo) -> QVariant {
            const plat::Field *f = Orden->FindField(QString::fromLatin1(Campo));
            return f ? f->AsVariant() : QVariant();
        };
        const int numero = Orden->FieldByName(QStringLiteral("NumeroOrden"))->AsInteger();
        QVariantList fila = {numero};
        for (const char *campo : kCamposOrden)
            fila.append(valor(campo));

        // Keys of the three descriptions looked up below. The article code is bound as text, the
        // customer and the operator as whole numbers; without a code no query is run and the field
        // is Null.
        const QVariant articulo = valor("CodigoArticulo");
        const QVariant cliente = valor("CodigoCliente");
        const QVariant director = valor("OperarioDirectorProyecto");
        fila.append(articulo.toString().isEmpty()
                        ? QVariant()
                        : PrimerValor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE "
                                                     "Codigo = ?"),
                                      {articulo.toString()}));
        fila.append(cliente.isNull() ? QVariant()
                                     : PrimerValor(QStringLiteral("SELECT Nombre FROM CLIENTE "
                                                                  "WHERE Codigo = ?"),
                                                   {cliente.toInt()}));
        fila.append(director.isNull()
                        ? QVariant()
                        : PrimerValor(QStringLiteral("SELECT Nombre FROM OPERARIO WHERE "
                                                     "Codigo = ?"),
                                      {director.toInt()}));

        // The customer's references of the sales orders the order comes from: "120/1,121/3"
        // names orders 120 and 121; the list ends at the first part without a number.
        QString suPedido;
        // The number of the first part alone, for NumeroPrimerRegistro: 120 for "120/1,121/3", and
        // 0 when that part is empty or not a whole number.
        int primerRegistro = 0;
        const QStringList partes = valor("NumeroPedido").toString().split(u',');
        for (int i = 0; i < partes.size(); ++i) {
            // Keeps what precedes the slash: "121/3" gives "121", and a part without a slash is
            // kept whole.
            const QString texto = partes.at(i).section(u'/', 0, 0).trimmed();
            if (i == 0)
                primerRegistro = Entero(texto).value_or(0);
            // An empty part ends the reading: in "120/1,,121/3" order 121 is not looked up. An
            // order without NumeroPedido stops here on its first pass, with no reference.
            if (texto.isEmpty())
                break;
            const std::optional<int> registro = Entero(texto);
            // Text that is not a whole number is only passed over: in "120/1,X/2,121/3" order 121
            // is still read.
            if (!registro)
                continue;
            const QVariant referencia =
                PrimerValor(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE NumeroRegistro = ?"),
                            {*registro});
            // A comma follows each reference found, the last included, so two orders give a text
            // like "REF1,REF2,".
            if (!referencia.isNull())
                suPedido += referencia.toString().trimmed() + u',';
        }
        // These two complete the row in the order of columnas: SuPedido, then
        // NumeroPrimerRegistro.
        fila.append(suPedido);
        fila.append(primerRegistro);
        c.execute(insercion, fila);
        GenerarLineas(Motor, numero);
    }
    Orden->Close();
}

void TfFABRLORD::GenerarLineas(TfGENELIMP &Motor, int NumeroOrden)
{
    using namespace listado_ordenes;
    // Without commercial units the numbering starts at 0.
    m_linea = 0;
    // Copies the units of one kind, in the order of Unidad, through the query given. The table
    // name can be joined to the SQL because it is one of the fixed names passed below; the order
    // number is bound.
    const auto unidades = [&](TOKTQuery *Consulta, const char *Tabla, TipoUnidad Tipo) {
        Consulta->Close();
        Consulta->SetSQL(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(Tabla) +
                         QStringLiteral(" WHERE NumeroOrden = ? ORDER BY Unidad"));
        Consulta->SetParams({NumeroOrden});
        Consulta->Open();
        for (Consulta->First(); !Consulta->Eof(); Consulta->Next()) {
            QCoreApplication::processEvents();
            // Leaves only this loop. The flag stays set, so the units of later sections stop at
            // their first row, and GenerarCabeceras() stops at the next order.
            if (Servicios().ListadoCancelado)
                break;
            QVariantMap valores;
            for (const CampoLinea &c : kCamposLinea) {
                const char *origen = Tipo == TipoUnidad::Comercial ? c.comercial
                                     : Tipo == TipoUnidad::Externa ? c.externa
                                                                   : c.interna;
                // This kind of unit has no such value; the key stays out of valores and
                // AnadirLinea() writes Null for it.
                if (!origen)
                    continue;
                // A source column missing from the company's table is treated the same way.
                if (const plat::Field *f = Consulta->FindField(QString::fromLatin1(origen)))
                    valores.insert(QString::fromLatin1(c.linea), f->AsVariant());
            }
            // Only internal units get this text: order 120 with unit "10" gives "*120/10*". It
            // reads Unidad from valores, so it has to come after the loop that fills the map.
            if (Tipo == TipoUnidad::Interna)
                valores.insert(QStringLiteral("NumeroOrdenUnidadBar"),
                               QStringLiteral("*") + QString::number(NumeroOrden) + u'/' +
                                   valores.value(QStringLiteral("Unidad")).toString().trimmed() +
                                   u'*');
            AnadirLinea(Motor, NumeroOrden, valores);
        }
        Consulta->Close();
    };
    if (UnidadesCOM->isChecked()) {
        // Set before the title so that the title takes number 1.
        m_linea = 1;
        AnadirLineaTitulo(Motor, NumeroOrden, QStringLiteral("UNIDADES COMERCIALES:"));
        AnadirLineaEnBlanco(Motor, NumeroOrden);
        unidades(UdComercial, "UDADCOM", TipoUnidad::Comercial);
    }
    if (UnidadesEXT->isChecked()) {
        AnadirLineaEnBlanco(Motor, NumeroOrden);
        AnadirLineaTitulo(Motor, NumeroOrden, QStringLiteral("UNIDADES EXTERNAS:"));
        AnadirLineaEnBlanco(Motor, NumeroOrden);
        unidades(UdExterna, "UDADEXT", TipoUnidad::Externa);
    }
    if (UnidadesINT->isChecked()) {
        AnadirLineaEnBlanco(Motor, NumeroOrden);
        AnadirLineaTitulo(Motor, NumeroOrden, QStringLiteral("UNIDADES INTERNAS:"));
        AnadirLineaEnBlanco(Motor, NumeroOrden);
        unidades(UdInterna, "UDADINT", TipoUnidad::Interna);
    }
}

// Inserts one line with the current number and moves on to the next, so the order of the calls is
// the order on paper. Valores is keyed by the line table's column names; a key that is not one of
// those columns is ignored.
void TfFABRLORD::AnadirLinea(TfGENELIMP &Motor, int NumeroOrden, const QVariantMap &Valores)
{
    QStringList columnas = {QStringLiteral("NumeroOrden"), QStringLiteral("Linea"),
                            QStringLiteral("LineaMemo")};
    // LineaMemo is 0 in every line written here, so m_linea alone keeps the primary key unique
    // within an order.
    QVariantList fila = {NumeroOrden, m_linea, 0};
    // Every column is written, Null where the unit has no such value: a title line shows no
    // quantity, not the work table's default 0.
    QStringList campos;
    for (const listado_ordenes::CampoLinea &c : listado_ordenes::kCamposLinea)
        campos.append(QString::fromLatin1(c.linea));
    // Added by hand because it is not in kCamposLinea; without it the text composed for internal
    // units would never be stored.
    campos.append(QStringLiteral("NumeroOrdenUnidadBar"));
    for (const QString &campo : std::as_const(campos)) {
        columnas.append(campo);
        // value() gives an invalid QVariant for a key that is absent, which is how the Null gets
        // into the row.
        fila.append(Valores.value(campo));
    }
    Motor.Temporal->Connection()->execute(
        QStringLiteral("INSERT INTO ") + Motor.LTemporal->TableName() + QStringLiteral(" (") +
            columnas.join(u',') + QStringLiteral(") VALUES (") +
            QStringList(columnas.size(), QStringLiteral("?")).join(u',') + QStringLiteral(")"),
        fila);
    // Advances only after the insert has succeeded.
    ++m_linea;
}

// A title is an ordinary line with only Descripcion filled, so it shares the numbering of the
// units and prints in the same column as their descriptions.
void TfFABRLORD::AnadirLineaTitulo(TfGENELIMP &Motor, int NumeroOrden, const QString &Titulo)
{
    AnadirLinea(Motor, NumeroOrden, {{QStringLiteral("Descripcion"), Titulo}});
}

// A line with nothing but its key, used to leave space around the titles.
void TfFABRLORD::AnadirLineaEnBlanco(TfGENELIMP &Motor, int NumeroOrden)
{
    AnadirLinea(Motor, NumeroOrden, {});
}

// The documents attached to the orders of the range, in the order of their numbers and names:
// printed on Impresora, or appended to DestinoPDF when the listing went to a PDF file. A file
// that is missing or is not a document is told and skipped.
void TfFABRLORD::ImprimirDocumentosAdjuntos(int Desde, int Hasta, const QString &Impresora,
                                            const QString &DestinoPDF)
{
    TOKTQuery consulta(nullptr);
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    struct Documento
    {
        // Number taken from ClaveTabla, the first sorting key.
        int orden;
        QString nombre;
        // Path as stored, apart from the trimming; the messages show this form and not the
        // converted one.
        QString ubicacion;
    };
    std::vector<Documento> documentos;
    try {
        // Reads the attachments of all orders and filters the range below. ClaveTabla is taken as
        // text and compared as a number, so order 9 lies before 10, which a comparison of texts
        // would reverse.
        consulta.SetSQL(QStringLiteral("SELECT ClaveTabla, Nombre, Ubicacion FROM DOCUTRON "
                                       "WHERE NombreTabla = ?"));
        consulta.SetParams({QStringLiteral("ORDENF")});
        consulta.Open();
        for (consulta.First(); !consulta.Eof(); consulta.Next()) {
            const std::optional<int> orden = listado_ordenes::Entero(
                consulta.FieldByName(QStringLiteral("ClaveTabla"))->AsString());
            // A key that is not a whole number belongs to no order of the range and is dropped
            // without a message.
            if (orden && *orden >= Desde && *orden <= Hasta)
                documentos.push_back(
                    {*orden, consulta.FieldByName(QStringLiteral("Nombre"))->AsString(),
                     consulta.FieldByName(QStringLiteral("Ubicacion"))->AsString().trimmed()});
        }
    } catch (const plat::Error &e) {
        // As in pbListarClick(), an unavailable database is thrown on and other errors become a
        // message. The listing itself has been printed by this point.
        if (EsFalloDisponibilidad(e))
            throw FalloBaseDatosTerminal(
                e, QStringLiteral("no se han podido leer los documentos de las órdenes"));
        MensajeAviso(QStringLiteral("No se han podido leer los documentos de las órdenes: ") +
                     e.message());
        return;
    }
    // Documents with the same order and name keep the order in which the query gave them.
    std::stable_sort(documentos.begin(), documentos.end(),
                     [](const Documento &a, const Documento &b) {
                         return a.orden != b.orden ? a.orden < b.orden : a.nombre < b.nombre;
                     });

    QStringList paraUnir;
    for (const Documento &d : documentos) {
        QString motivo;
        // A document refused here is reported with its reason, and the rest go on.
        if (!EsDocumentoAbrible(d.ubicacion, &motivo)) {
            MensajeAviso(QStringLiteral("No se imprime el documento ") + d.ubicacion +
                         QStringLiteral(" de la Orden de Trabajo ") + QString::number(d.orden) +
                         QStringLiteral(": ") + motivo);
            continue;
        }
        // Turns the stored path into one with forward slashes, "C:\planos\eje.pdf" into
        // "C:/planos/eje.pdf". A relative path is completed from the program's current directory.
        const QString ruta =
            QFileInfo(QString(d.ubicacion).replace(u'\\', u'/')).absoluteFilePath();
        // Decides by the extension alone, in upper or lower case.
        const bool esPDF = ruta.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        // With a PDF target nothing is sent to a printer: the PDFs are gathered to be joined in
        // one go after the loop, and other documents are reported and left out.
        if (!DestinoPDF.isEmpty()) {
            if (esPDF)
                paraUnir.append(ruta);
            else
                MensajeAviso(QStringLiteral("No se puede añadir al PDF del listado el documento ") +
                             d.ubicacion + QStringLiteral(" de la Orden de Trabajo ") +
                             QString::number(d.orden) + QStringLiteral(": no es un PDF."));
            continue;
        }
        // After a preview or a PDF the engine used no printer: the documents go to the default
        // one, which is where a name that is no printer sends them.
        const QString impresora =
            Impresora == QLatin1String("Ninguna") ? QStringLiteral("Predeterminada") : Impresora;
        // Caught for each document, so one that fails does not hold back those after it.
        try {
            ImprimirDocumentoExt(ruta, impresora,
                                 esPDF ? QStringLiteral("PDF") : QStringLiteral("DOC"));
        } catch (const plat::Error &e) {
            MensajeAviso(QStringLiteral("No se ha podido imprimir el documento ") + d.ubicacion +
                         QStringLiteral(": ") + e.message());
        }
    }
    // Also the normal end when the documents went to a printer, since the list is filled only for
    // a PDF target.
    if (paraUnir.isEmpty())
        return;
    // The listing's file must exist, as it is the first part of the union; it may not have been
    // written if the print was not completed.
    if (!QFileInfo::exists(DestinoPDF)) {
        MensajeAviso(QStringLiteral("No se han añadido los documentos de las órdenes: no se ha "
                                    "escrito el archivo ") +
                     DestinoPDF + u'.');
        return;
    }
    // The listing goes first and the documents follow in their sorted order. The target is thus
    // both first source and result, so the joined file takes the place of the plain listing.
    paraUnir.prepend(DestinoPDF);
    try {
        plat::UnirArchivosPDF(paraUnir, DestinoPDF);
    } catch (const plat::Error &e) {
        MensajeAviso(QStringLiteral("No se han podido añadir los documentos de las órdenes al "
                                    "archivo ") +
                     DestinoPDF + QStringLiteral(": ") + e.message());
    }
}
