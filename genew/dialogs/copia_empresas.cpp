// The form that copies records to other companies and picks the companies of a consolidation:
// its controls, the company lists, the questions and the walk over the chosen companies.
#include "copia_empresas.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/textos_idioma.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "dataset/data_source.h"
#include "forms/controls.h"
#include "sql/connection.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace copia_empresas {

// Asked first; kSegundaPregunta follows only if this one is answered "SI", so a single refusal is
// enough to stop the copy.
const QString kPrimeraPregunta = QStringLiteral(
    "¡Esta opción copiará todos los registros activos de la tabla!. Puede utilizar previamente "
    "opciones de filtrado para limitar los registros a copiar. ¿Desea continuar?");
const QString kSegundaPregunta = QStringLiteral(
    "¿Está Vd. realmente seguro de querer copiar todos los registros activos de la tabla?");

// Text of row 0 in the company list. That row is not a company: Elegida reads its selection as
// "every row", and the loops over companies start at row 1 to step over it.
const QString kTodas = QStringLiteral("Todas");

// The design heights of the panels.
constexpr int kAltoPanelEmpresaOrigen = 21;
// Only the starting height: the constructor reads the panel's height back once the framework has
// configured the form, and later resizing works from that value instead of this constant.
constexpr int kAltoPanelMetodo = 70;
constexpr int kAltoPanelControl = 41;

// A label in navy, as the form's titles are.
plat::Label *etiqueta(TfGENECOPI &Formulario, QWidget *Padre, const char *Nombre,
                      const QString &Texto)
{
    auto *label = new plat::Label(&Formulario, Padre, QString::fromLatin1(Nombre));
    label->setText(Texto);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    return label;
}

// "&Conforme" and "&Cancelar": bold, 9 points.
plat::SpeedButton *boton(TfGENECOPI &Formulario, QWidget *Padre, const char *Nombre,
                         const QString &Texto)
{
    auto *nuevo = new plat::SpeedButton(&Formulario, Padre, QString::fromLatin1(Nombre));
    nuevo->setText(Texto);
    QFont fuente = nuevo->font();
    fuente.setBold(true);
    fuente.setPointSize(9);
    // The bold and the size were set on a copy of the button's font, so they show only once the
    // copy is handed back.
    nuevo->setFont(fuente);
    nuevo->setMinimumSize(90, 27);
    return nuevo;
}

// The user's question answered "SI".
bool confirmado(const QString &Pregunta)
{
    // Starts empty and is compared with the exact text "SI", so an answer left unset, or any other
    // text, counts as a refusal.
    QString respuesta;
    MensajePregunta(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == QLatin1String("SI");
}

// Whether Linea is a detail table of Cabecera: its master's data set is Cabecera and it names
// the header's fields it follows.
bool sigueCabecera(const TOKTTable &Linea, TOKTTable &Cabecera)
{
    // A table with no master source, one whose source points at another data set, and one whose
    // MasterFields is blank or only spaces all give false. The link must be direct: a detail of a
    // detail of Cabecera does not pass. Whether the named fields exist is not checked.
    const plat::DataSource *maestro = Linea.MasterSource();
    return maestro && maestro->DataSet() == static_cast<plat::DataSet *>(&Cabecera) &&
           !Linea.MasterFields().trimmed().isEmpty();
}

} // namespace copia_empresas

// One form is shared by all callers and built on the first call, so control states left by one use
// are still there in the next. The QPointer turns null if the form is destroyed, and the next call
// then builds a new one instead of returning a dangling reference.
TfGENECOPI &fGENECOPI()
{
    static QPointer<TfGENECOPI> instancia;
    if (!instancia)
        instancia = new TfGENECOPI(&plat::Component::Application());
    return *instancia;
}

// The order matters: controls are built and named first, then LoadedAll and ConfigurarForm run
// over the complete form, and only then is the method panel's height recorded.
TfGENECOPI::TfGENECOPI(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    namespace ce = copia_empresas;
    SetName(QStringLiteral("fGENECOPI"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(8);
    setFont(fuente);
    resize(kAnchoDiseno, kAltoDiseno);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    PanelEmpresaOrigen = new plat::Panel(this, this, QStringLiteral("PanelEmpresaOrigen"));
    PanelEmpresaOrigen->setFixedHeight(ce::kAltoPanelEmpresaOrigen);
    auto *origen = new QHBoxLayout(PanelEmpresaOrigen);
    origen->setContentsMargins(4, 0, 4, 0);
    Label2 = ce::etiqueta(*this, PanelEmpresaOrigen, "Label2", QStringLiteral("Empresa Origen:"));
    EditEmpresaOrigen =
        new plat::Label(this, PanelEmpresaOrigen, QStringLiteral("EditEmpresaOrigen"));
    origen->addWidget(Label2);
    origen->addWidget(EditEmpresaOrigen, 1);
    capa->addWidget(PanelEmpresaOrigen);

    P2 = new plat::Panel(this, this, QStringLiteral("P2"));
    auto *lista = new QVBoxLayout(P2);
    lista->setContentsMargins(0, 0, 0, 0);
    LabelLista = ce::etiqueta(*this, P2, "LabelLista",
                              QStringLiteral(" Copiar Datos a las "
                                             "Empresas..."));
    ListaEmpresas = new plat::ListBox(this, P2, QStringLiteral("ListaEmpresas"));
    // Several companies can be picked in one go, which is why the callers walk the rows and ask
    // Elegida about each one.
    ListaEmpresas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista->addWidget(LabelLista);
    lista->addWidget(ListaEmpresas, 1);
    // The list panel is the only one added with a stretch factor; the others have fixed heights,
    // so spare height from enlarging the window goes to the companies.
    capa->addWidget(P2, 1);

    PanelMetodo = new plat::Panel(this, this, QStringLiteral("PanelMetodo"));
    PanelMetodo->setFixedHeight(ce::kAltoPanelMetodo);
    auto *metodo = new QVBoxLayout(PanelMetodo);
    metodo->setContentsMargins(4, 2, 4, 2);
    Label1 = ce::etiqueta(*this, PanelMetodo, "Label1", QStringLiteral("Método"));
    auto *radios = new QHBoxLayout;
    // The three radio buttons share PanelMetodo as parent, which makes Qt treat them as mutually
    // exclusive. With this one checked from the start there is a method chosen even if the user
    // touches nothing.
    AgregarYSustituir = new QRadioButton(QStringLiteral("Agregar y Sustituir"), PanelMetodo);
    AgregarYSustituir->setObjectName(QStringLiteral("AgregarYSustituir"));
    AgregarYSustituir->setChecked(true);
    Agregar = new QRadioButton(QStringLiteral("Agregar"), PanelMetodo);
    Agregar->setObjectName(QStringLiteral("Agregar"));
    Sustituir = new QRadioButton(QStringLiteral("Sustituir"), PanelMetodo);
    Sustituir->setObjectName(QStringLiteral("Sustituir"));
    for (QRadioButton *radio : {AgregarYSustituir, Agregar, Sustituir})
        radios->addWidget(radio);
    MantenerConsistencia =
        new plat::CheckBox(this, PanelMetodo, QStringLiteral("MantenerConsistencia"));
    MantenerConsistencia->setText(QStringLiteral("Consistencia entre cabeceras y líneas"));
    metodo->addWidget(Label1);
    metodo->addLayout(radios);
    metodo->addWidget(MantenerConsistencia);
    capa->addWidget(PanelMetodo);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(ce::kAltoPanelControl);
    auto *botones = new QHBoxLayout(PanelControl);
    botones->addStretch(1);
    pbConforme = ce::boton(*this, PanelControl, "pbConforme", QStringLiteral("&Conforme"));
    pbConforme->setToolTip(QStringLiteral("Iniciar el proceso"));
    pbCancelar = ce::boton(*this, PanelControl, "pbCancelar", QStringLiteral("&Cancelar"));
    botones->addWidget(pbConforme);
    botones->addWidget(pbCancelar);
    botones->addStretch(1);
    capa->addWidget(PanelControl);
    // accept and reject end the modal run and give its result. Both callers go on only with
    // Accepted, so closing the window has the same effect as pbCancelar.
    pbConforme->SetOnClick([this](QWidget &) { accept(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    TablaDestino = new TOKTTable(this);
    TablaDestino->SetName(QStringLiteral("TablaDestino"));

    auto &teclas = VistaPreviaTeclas::De(*this);
    // The key travels by reference through FormKeyDown to the framework, so a change made to it
    // there reaches whoever raised the event. Passing it by value would lose that.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    LoadedAll();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
    // setFixedHeight makes the minimum equal to the height, so this reads the panel's full height:
    // 70, unless ConfigurarForm changed it. CopiarRegistrosEmpresas subtracts from this saved
    // value and not from the current height, so repeated copies without line tables do not shrink
    // the panel further each time.
    AlturaPanelMetodo = PanelMetodo->minimumHeight();
}

TfGENECOPI::~TfGENECOPI() = default;

void TfGENECOPI::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs under plat::guarded because Qt does not support exceptions thrown out of an event
    // handler.
    plat::guarded([this] { FormShow(); });
}

void TfGENECOPI::FormShow()
{
    // Over the centre of the main form, else of the screen.
    const QWidget *principal = FormularioPrincipal();
    if (principal) {
        // The geometry of a top-level window is in screen coordinates, as move expects. With the
        // main form centred on (500, 400) and this form 300 by 200, the corner goes to (350, 300).
        // Without a main form no move is made.
        const QPoint centro = principal->geometry().center();
        move(centro.x() - width() / 2, centro.y() - height() / 2);
    }
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarAspecto(*this);
        servicios->SetInternacionalizacion(*this, QString());
    }
}

void TfGENECOPI::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENECOPI::FormKeyPress(QChar &Key)
{
    // Enter moves to the next control while the framework's switch says so.
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

// Rebuilds ListaEmpresas and CodigosEmpresas in step: row i of the list has its code at index i,
// so each addItem needs its append and the list must not be sorted or edited on its own. Returns
// false if the companies cannot be read, leaving only the row for all of them.
bool TfGENECOPI::CrearListaEmpresas(bool IncluirActual)
{
    ListaEmpresas->clear();
    CodigosEmpresas.clear();
    ListaEmpresas->addItem(copia_empresas::kTodas);
    CodigosEmpresas.append(QStringLiteral("0"));

    // The codes the user may see, one per line of a setting stored under the user's profile. They
    // are compared as text, so "01" in the setting does not match a company whose code reads "1".
    // If nothing matches, only the first row is listed.
    QStringList permitidas;
    const QString perfil =
        DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(Servicios().UsuarioActual);
    for (const QString &linea : LineasDeTexto(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
             perfil, QStringLiteral("Empresas"), QString())))
        permitidas.append(linea.trimmed());

    plat::sql::Result empresas;
    try {
        empresas = Marco().ConexionGeneral().Conexion().execute(
            QStringLiteral("SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo"));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer la lista de empresas!. Motivo: ") +
                     TextoDeError(error));
        return false;
    }
    // With 1, 2 and 3 permitted, companies 1 to 4 in the table and 2 as the current one, the codes
    // become "0", "1", "3"; with IncluirActual they become "0", "1", "2", "3".
    const QString actual = QString::number(Servicios().EmpresaActual);
    for (int f = 0; f < empresas.rowCount(); ++f) {
        const QString codigo = empresas.value(f, 0).toString();
        if (!permitidas.contains(codigo) || (!IncluirActual && codigo == actual))
            continue;
        ListaEmpresas->addItem(empresas.value(f, 1).toString());
        CodigosEmpresas.append(codigo);
    }
    return true;
}

// True if row i is selected or if row 0 is, whatever the state of row i. The null checks cover
// rows that do not exist, for which item returns null.
bool TfGENECOPI::Elegida(int i) const
{
    const QListWidgetItem *todas = ListaEmpresas->item(0);
    const QListWidgetItem *item = ListaEmpresas->item(i);
    return (todas && todas->isSelected()) || (item && item->isSelected());
}

// Falls through to AgregarYSustituir, so that is the answer whenever neither of the other two
// buttons is checked.
TfGENECOPI::Metodo TfGENECOPI::MetodoElegido() const
{
    if (Agregar->isChecked())
        return Metodo::Agregar;
    if (Sustituir->isChecked())
        return Metodo::Sustituir;
    return Metodo::AgregarYSustituir;
}

// Runs the form as a plain company picker and returns a QStringList of codes. An invalid QVariant
// stands for a failed read, a cancelled dialog or nothing chosen, so callers must test for it
// before using the result.
QVariant TfGENECOPI::SeleccionEmpresasAConsolidar()
{
    LabelLista->setText(u' ' + DatosIdioma::GetMsgIdioma(QStringLiteral("Consolidar Datos de las "
                                                                        "Empresas...")));
    // The panels stay hidden on the shared form after this call; CopiarRegistrosEmpresas has to
    // show them again.
    PanelEmpresaOrigen->setVisible(false);
    PanelMetodo->setVisible(false);
    // The current company is offered here, since it can take part in a consolidation, unlike in a
    // copy, where it is the source.
    if (!CrearListaEmpresas(true))
        return QVariant();
    setWindowTitle(QStringLiteral("Seleccionar las Empresas a Consolidar"));
    ListaEmpresas->setFocus();
    if (plat::presenter().execModal(*this) != QDialog::Accepted)
        return QVariant();
    QStringList codigos;
    // Starting at 1 keeps the code "0" out of the result. With codes "0", "1", "3" and row 0
    // selected, the result is "1" and "3".
    for (int i = 1; i < ListaEmpresas->count(); ++i) {
        if (Elegida(i))
            codigos.append(CodigosEmpresas.value(i));
    }
    return codigos.isEmpty() ? QVariant() : QVariant(codigos);
}

// The null entry is skipped by CopiarRegistrosEmpresas, which leaves no line tables and so a copy
// of Tabla alone. This is the only one of these entry points that lets its caller pass options.
void TfGENECOPI::CopiarRegistrosAOtrasEmpresas(TOKTTable &Tabla, const QString &Opciones)
{
    CopiarRegistrosEmpresas(Tabla, {nullptr}, Opciones);
}

// Tabla1 is the header and the remaining table its lines; the variants below only add more line
// tables. Each of those must have Tabla1 as its direct master, or the whole copy is refused.
void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin(TOKTTable &Tabla1, TOKTTable &Tabla2)
{
    CopiarRegistrosEmpresas(Tabla1, {&Tabla2}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin2(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                                      TOKTTable &Tabla3)
{
    CopiarRegistrosEmpresas(Tabla1, {&Tabla2, &Tabla3}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin3(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                                      TOKTTable &Tabla3, TOKTTable &Tabla4)
{
    CopiarRegistrosEmpresas(Tabla1, {&Tabla2, &Tabla3, &Tabla4}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin4(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                                      TOKTTable &Tabla3, TOKTTable &Tabla4,
                                                      TOKTTable &Tabla5)
{
    CopiarRegistrosEmpresas(Tabla1, {&Tabla2, &Tabla3, &Tabla4, &Tabla5}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin5(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                                      TOKTTable &Tabla3, TOKTTable &Tabla4,
                                                      TOKTTable &Tabla5, TOKTTable &Tabla6)
{
    CopiarRegistrosEmpresas(Tabla1, {&Tabla2, &Tabla3, &Tabla4, &Tabla5, &Tabla6}, QString());
}

void TfGENECOPI::CopiarRegistrosAOtrasEmpresasCabLin6(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                                      TOKTTable &Tabla3, TOKTTable &Tabla4,
                                                      TOKTTable &Tabla5, TOKTTable &Tabla6,
                                                      TOKTTable &Tabla7)
{
    CopiarRegistrosEmpresas(Tabla1, {&Tabla2, &Tabla3, &Tabla4, &Tabla5, &Tabla6, &Tabla7},
                            QString());
}

// Checks the links, asks the questions, prepares and runs the form, then hands each chosen company
// to CopiarEmpresa. Leaving at any step before that loop means no company has been copied to.
void TfGENECOPI::CopiarRegistrosEmpresas(TOKTTable &Tabla, const QList<TOKTTable *> &TablasLineas,
                                         const QString &Opciones)
{
    namespace ce = copia_empresas;
    QList<TOKTTable *> lineas;
    for (TOKTTable *linea : TablasLineas) {
        if (!linea)
            continue;
        // A line table follows the header's row; one that does not cannot say which lines are
        // the header's.
        if (!ce::sigueCabecera(*linea, Tabla)) {
            MensajeAviso(QStringLiteral("¡La tabla de líneas ") + linea->TableName() +
                         QStringLiteral(" no está enlazada con la tabla de cabeceras ") +
                         Tabla.TableName() + QStringLiteral("!"));
            // A single unlinked table ends the whole operation, before any question is asked,
            // rather than copying the others without it.
            return;
        }
        lineas.append(linea);
    }
    // A case-sensitive substring test, so the word may appear among other options. When present,
    // both questions are skipped, though the form is still shown.
    if (!Opciones.contains(QLatin1String("SinPreguntar")) &&
        !(ce::confirmado(ce::kPrimeraPregunta) && ce::confirmado(ce::kSegundaPregunta))) {
        return;
    }

    const QString empresaActual = Servicios().NombreEmpresaActual;
    LabelLista->setText(u' ' + DatosIdioma::GetMsgIdioma(QStringLiteral("Copiar Datos a las "
                                                                        "Empresas...")));
    // Needed because SeleccionEmpresasAConsolidar may have hidden both panels on this same form.
    PanelEmpresaOrigen->setVisible(true);
    PanelMetodo->setVisible(true);
    EditEmpresaOrigen->setText(empresaActual);
    if (!CrearListaEmpresas(false))
        return;
    setWindowTitle(DatosIdioma::GetMsgIdioma(QStringLiteral("Copiar datos desde la empresa")) +
                   u' ' + empresaActual);
    ListaEmpresas->setFocus();
    // The tick is cleared for each copy, while the radio buttons are not touched here, so the
    // method from an earlier copy can still be selected.
    MantenerConsistencia->setChecked(false);
    PanelMetodo->setFixedHeight(lineas.isEmpty() ? AlturaPanelMetodo - kReduccionSinLineas
                                                 : AlturaPanelMetodo);
    MantenerConsistencia->setVisible(!lineas.isEmpty());

    if (plat::presenter().execModal(*this) != QDialog::Accepted)
        return;

    const Metodo metodo = MetodoElegido();
    // The tick counts only when there are line tables and the method can add records; with
    // Sustituir it is ignored even though the box remains visible.
    const bool consistencia =
        !lineas.isEmpty() && MantenerConsistencia->isChecked() && metodo != Metodo::Sustituir;
    // Declared outside the block below because it is read after the wait cursor has gone.
    bool fallo = false;
    {
        plat::WaitCursor reloj;
        // Companies go in list order, which is by code, and the first failure stops the walk. If
        // 1, 3 and 4 are chosen and 3 fails, 1 has already been processed and 4 is not tried.
        for (int i = 1; i < ListaEmpresas->count() && !fallo; ++i) {
            const QString codigo = CodigosEmpresas.value(i);
            // The list was built without the current company, but its code is read again here,
            // after the dialog, so that the source does not become its own destination.
            if (!Elegida(i) || codigo == QString::number(Servicios().EmpresaActual))
                continue;
            fallo = !CopiarEmpresa(Tabla, lineas, codigo.toInt(), metodo, consistencia);
        }
    }
    // Sent only after a failure; a walk that reaches the end, or a cancelled dialog, sends nothing
    // from here.
    if (fallo)
        MostrarMensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
}
