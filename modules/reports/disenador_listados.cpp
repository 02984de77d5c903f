/*
 * Runs a modal form in which the user picks a table's fields, ranges, filters and layout, and then
 * prints, previews or exports the records. ListadoProgramable is the way in: Preparar binds the
 * caller's table and the stored formats, FormShow loads the form, and FormClose lets the table go.
 * The button read by TablaLogica decides the source: the caller's own data set with filters put on
 * it, or Query1. Field order travels between the selection list and the grid as pages change;
 * m_paginaActual remembers the page being left and m_cargando silences signals that code itself
 * causes.
 */
#include "disenador_listados.h"

#include "listado_informe.h"

#include "common/mensajes.h"
#include "common/tipos_campo.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/nombres_tablas.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace disenador_listados {

// A list of field names that takes the fields dragged from its partner list: a drop adds the
// partner's selected items (or, on the available list, removes them from the selection).
class ListaCampos : public QListWidget
{
public:
    // AlSoltar gets the list the drag came from and makes the whole change itself. The form builds
    // two of these lists, and each callback checks that the drag came from its partner.
    ListaCampos(QWidget *Padre, std::function<void(QListWidget &Origen)> AlSoltar)
        : QListWidget(Padre)
        , m_alSoltar(std::move(AlSoltar))
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // The source is null for a drag from another application, so the cast refuses it; a drag
        // within the same list is refused too, which is why reordering goes through the Subir and
        // Bajar buttons.
        if (qobject_cast<QListWidget *>(event->source()) && event->source() != this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (qobject_cast<QListWidget *>(event->source()) && event->source() != this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        auto *origen = qobject_cast<QListWidget *>(event->source());
        if (!origen || origen == this) {
            event->ignore();
            return;
        }
        // The lists change here, not through Qt's own move of the items.
        event->setDropAction(Qt::CopyAction);
        // A drag that ends as a move makes the source view delete the dragged rows itself. Ending
        // it as a copy leaves both lists to m_alSoltar, so fields dragged out of the available
        // list stay there.
        event->accept();
        plat::guarded([&] { m_alSoltar(*origen); }, this);
    }

private:
    std::function<void(QListWidget &Origen)> m_alSoltar;
};

QPushButton *boton(QWidget *Padre, const char *Nombre, const QString &Texto,
                   const QString &Ayuda = QString())
{
    auto *b = new QPushButton(Texto, Padre);
    b->setObjectName(QString::fromLatin1(Nombre));
    if (!Ayuda.isEmpty())
        b->setToolTip(Ayuda);
    b->setMinimumHeight(40); // a finger's width on a touch screen
    b->setMinimumWidth(44);
    return b;
}

QCheckBox *casilla(QWidget *Padre, const char *Nombre, const QString &Texto,
                   const QString &Ayuda = QString())
{
    auto *c = new QCheckBox(Texto, Padre);
    c->setObjectName(QString::fromLatin1(Nombre));
    if (!Ayuda.isEmpty())
        c->setToolTip(Ayuda);
    c->setMinimumHeight(36);
    return c;
}

// Walks the rows by index, so the names come out in the list's order and not in the order they
// were clicked.
QStringList seleccionados(const QListWidget &Lista)
{
    QStringList nombres;
    for (int i = 0; i < Lista.count(); ++i) {
        if (Lista.item(i)->isSelected())
            nombres.append(Lista.item(i)->text());
    }
    return nombres;
}

// The texts of a list's items, in order.
QStringList textos(const QListWidget &Lista)
{
    QStringList t;
    for (int i = 0; i < Lista.count(); ++i)
        t.append(Lista.item(i)->text());
    return t;
}

} // namespace disenador_listados

// The one shared form, built on first use and kept between listings. The application component
// owns it, and the QPointer only watches it: if the form is destroyed, the pointer reads null and
// the next call builds another.
TfGENECPRO &fGENECPRO()
{
    static QPointer<TfGENECPRO> instancia;
    if (!instancia)
        instancia = new TfGENECPRO(&plat::Component::Application());
    return *instancia;
}

// Runs the shared form for one table. Passing TablaLogica as true presses the mode button; passing
// false leaves it as the previous use left it. Only a copied work table has the earlier mode put
// back afterwards, so for any other table the mode carries over to the next call.
void ListadoProgramableDisenador(TOKTTable &Tabla, const QString &NombreTablaAlt,
                                 const QString &TituloListado, const QString &Opciones,
                                 bool TablaLogica)
{
    TfGENECPRO &disenador = fGENECPRO();
    // A work table copied from a data set (the data module passes "CamposOrdenadosOFF" with
    // it) has no table of its own in the database: the mode stays on the logical table while it
    // is listed and the button is given back afterwards.
    const bool copia = TablaLogica && Opciones.contains(QLatin1String("CamposOrdenadosOFF"));
    // Read before the mode is changed below, because it is what a copied table's listing returns
    // to.
    const bool anterior = disenador.TablaLogica();
    if (TablaLogica)
        disenador.SetTablaLogica(true);
    disenador.pbDatabase_TablaLogica->setEnabled(!copia);
    try {
        disenador.ListadoProgramable(Tabla, NombreTablaAlt, TituloListado, Opciones);
    } catch (...) {
        // The same restoration as on the normal way out. The form outlives this call, so a failure
        // must not leave it with its mode button disabled.
        if (copia) {
            disenador.SetTablaLogica(anterior);
            disenador.pbDatabase_TablaLogica->setEnabled(true);
        }
        throw;
    }
    // The mode goes back only after ListadoProgramable has returned. FormClose runs inside that
    // call and reads the mode to decide whether the caller's filters have to be restored; an
    // earlier reset would make it skip them.
    if (copia) {
        disenador.SetTablaLogica(anterior);
        disenador.pbDatabase_TablaLogica->setEnabled(true);
    }
}

TfGENECPRO::TfGENECPRO(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
    , Formato(new TOKTTable(this))
    , Query1(new TOKTQuery(this))
    , DSAjustar(new TOKTDataSource(this))
    , DataSource1(new TOKTDataSource(this))
    , Temporal(new TOKTTable(this))
    , Clasificada(new TOKTQuery(this))
    , LaTabla(new TOKTTable(this))
{
    SetName(QStringLiteral("fGENECPRO"));
    setObjectName(QStringLiteral("fGENECPRO"));
    setWindowTitle(QStringLiteral("Listado Programable"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    Formato->SetName(QStringLiteral("Formato"));
    Formato->SetDatabaseName(QStringLiteral("Database"));
    Formato->SetTableName(QStringLiteral("FORMLIST"));
    // Prefijo leads the index so that Preparar can narrow the formats to one table with a range on
    // that field alone, and the names inside the range come in order.
    Formato->SetIndexFieldNames(QStringLiteral("Prefijo;Nombre"));
    Formato->Mostrar100Percent = true;
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Formato);
    Query1->SetName(QStringLiteral("Query1"));
    Query1->SetReadOnly(true);
    DSAjustar->SetName(QStringLiteral("DSAjustar"));
    DSAjustar->SetAutoEdit(false);
    Temporal->SetName(QStringLiteral("Temporal"));
    Temporal->Mostrar100Percent = true;
    Clasificada->SetName(QStringLiteral("Clasificada"));
    Clasificada->SetReadOnly(true);
    LaTabla->SetName(QStringLiteral("LaTabla"));
    LaTabla->SetDatabaseName(QStringLiteral("Database"));
    LaTabla->SetReadOnly(true);
    Construir();
    // Comes after Construir, so the widgets already exist when the installed services configure
    // the form. With none installed the form keeps what Construir gave it.
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
}

TfGENECPRO::~TfGENECPRO() = default;

// Builds the widgets first and connects them towards the end, so signals raised while the form is
// being filled reach no handler that expects it complete. Each page has its own method, which
// creates the members that the connections below use.
void TfGENECPRO::Construir()
{
    namespace dl = disenador_listados;
    // Within a 1280x720 screen also when the station's scaling enlarges it (AjustarAPantalla
    // keeps it there whatever the scale).
    resize(1120, 600);
    auto *raiz = new QVBoxLayout(this);

    // Formats, mode and font.
    auto *barra = new QHBoxLayout;
    pbGuardar = dl::boton(this, "pbGuardar", QStringLiteral("Guardar"),
                          QStringLiteral("Guardar el formato actual"));
    pbGuardar2_Como = dl::boton(this, "pbGuardar2_Como", QStringLiteral("Guardar como..."),
                                QStringLiteral("Guardar el formato actual como..."));
    pbEliminar = dl::boton(this, "pbEliminar", QStringLiteral("Eliminar"),
                           QStringLiteral("Eliminar el formato"));
    pbRestablecer_Standard = dl::boton(this, "pbRestablecer_Standard", QStringLiteral("Estándar"),
                                       QStringLiteral("Recuperar el formato estándar por defecto"));
    pbFont = dl::boton(this, "pbFont", QStringLiteral("Letra..."),
                       QStringLiteral("Cambio de Tipo de Letra (Pantalla e Impresora)"));
    const QString navegador = QStringLiteral("Navegador de Formatos");
    pbPrimero = dl::boton(this, "pbPrimero", QStringLiteral("|<"), navegador);
    pbAnterior = dl::boton(this, "pbAnterior", QStringLiteral("<"), navegador);
    pbSiguiente = dl::boton(this, "pbSiguiente", QStringLiteral(">"), navegador);
    pbUltimo = dl::boton(this, "pbUltimo", QStringLiteral(">|"), navegador);
    pbDatabase_TablaLogica = dl::boton(
        this, "pbDatabase_TablaLogica", QStringLiteral("Tabla Lógica"),
        QStringLiteral(
            "Activar el origen de datos desde la Tabla Física/Lógica de la Base de Datos"));
    pbDatabase_TablaLogica->setCheckable(true);
    pbExcel_Exportar = dl::boton(this, "pbExcel_Exportar", QStringLiteral("Excel"),
                                 QStringLiteral("Exportar los datos a una Hoja Excel"));
    pbExcel_Exportar->setCheckable(true);
    for (QPushButton *b : {pbGuardar, pbGuardar2_Como, pbEliminar, pbRestablecer_Standard, pbFont})
        barra->addWidget(b);
    barra->addSpacing(12);
    for (QPushButton *b : {pbPrimero, pbAnterior, pbSiguiente, pbUltimo}) {
        b->setFixedWidth(56);
        barra->addWidget(b);
    }
    barra->addStretch(1);
    barra->addWidget(pbDatabase_TablaLogica);
    barra->addWidget(pbExcel_Exportar);
    raiz->addLayout(barra);

    auto *cabecera = new QGridLayout;
    NombreFormato = new QComboBox(this);
    NombreFormato->setObjectName(QStringLiteral("NombreFormato"));
    NombreFormato->setToolTip(QStringLiteral("Seleccione el formato a utilizar"));
    NombreFormato->setMinimumHeight(36);
    Titulo = new QLineEdit(this);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    Titulo->setToolTip(QStringLiteral("Introduzca aquí el título del listado"));
    Titulo->setMinimumHeight(36);
    cabecera->addWidget(new QLabel(QStringLiteral("Nombre del Formato"), this), 0, 0);
    cabecera->addWidget(NombreFormato, 0, 1);
    cabecera->addWidget(new QLabel(QStringLiteral("Título del Listado"), this), 0, 2);
    cabecera->addWidget(Titulo, 0, 3);
    cabecera->setColumnStretch(1, 1);
    cabecera->setColumnStretch(3, 2);
    raiz->addLayout(cabecera);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tabs a finger can hit.
    PageControl1->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: 36px; min-width: 130px; }"));
    const auto pagina = [this](const char *Nombre, const QString &Texto) {
        auto *p = new QWidget(PageControl1);
        p->setObjectName(QString::fromLatin1(Nombre));
        PageControl1->addTab(p, Texto);
        return p;
    };
    // The order of these four calls fixes the page numbers used elsewhere: CambioPagina and
    // ConstruirListado take 0 as the field selection and 3 as the grid adjustment. A page inserted
    // between them would shift those numbers.
    ConstruirSeleccion(pagina("PagSeleccionCampos", QStringLiteral("Selección")));
    ConstruirDesdeHasta(pagina("PagDesdeHasta", QStringLiteral("Desde-Hasta")));
    ConstruirFiltros(pagina("PagFiltros", QStringLiteral("Filtros")));
    ConstruirAjustar(pagina("PagAjustar", QStringLiteral("Ajustar")));
    raiz->addWidget(PageControl1, 1);

    // Layout options and the run.
    auto *opciones = new QHBoxLayout;
    FormatoFicha = dl::casilla(this, "FormatoFicha", QStringLiteral("Formato Ficha"),
                               QStringLiteral("Utilizar el formato de Ficha"));
    NumeroColumnasFicha = new QSpinBox(this);
    NumeroColumnasFicha->setObjectName(QStringLiteral("NumeroColumnasFicha"));
    NumeroColumnasFicha->setRange(1, 10);
    NumeroColumnasFicha->setValue(1);
    NumeroColumnasFicha->setMinimumHeight(36);
    SepararPorPaginas = dl::casilla(this, "SepararPorPaginas", QStringLiteral("Separar por Página"),
                                    QStringLiteral("Separar cada ficha en páginas"));
    NumeroLineasMemoFicha = new QSpinBox(this);
    NumeroLineasMemoFicha->setObjectName(QStringLiteral("NumeroLineasMemoFicha"));
    NumeroLineasMemoFicha->setRange(1, 50);
    NumeroLineasMemoFicha->setValue(3);
    NumeroLineasMemoFicha->setMinimumHeight(36);
    cbTamanio = new QComboBox(this);
    cbTamanio->setObjectName(QStringLiteral("cbTamanio"));
    cbTamanio->addItems({QStringLiteral("A3"), QStringLiteral("A4")});
    cbTamanio->setCurrentText(QStringLiteral("A4"));
    cbTamanio->setMinimumHeight(36);
    cbApaisado = dl::casilla(this, "cbApaisado", QStringLiteral("Apaisado"),
                             QStringLiteral("Utilizar el formato apaisado"));
    VisualizacionPrevia =
        dl::casilla(this, "VisualizacionPrevia", QStringLiteral("Visualización Previa"));
    VisualizacionPrevia->setChecked(true);
    cbClasificado =
        dl::casilla(this, "cbClasificado", QStringLiteral("Clasificado"),
                    QStringLiteral("Clasificar el listado por los campos seleccionados"));
    cbClasificado->setChecked(true);
    LimitarPalabras = dl::casilla(this, "LimitarPalabras", QStringLiteral("Limitar Palabras"),
                                  QStringLiteral("Limitar las palabras al tamaño del campo"));
    opciones->addWidget(FormatoFicha);
    opciones->addWidget(new QLabel(QStringLiteral("Columnas"), this));
    opciones->addWidget(NumeroColumnasFicha);
    opciones->addWidget(SepararPorPaginas);
    opciones->addWidget(new QLabel(QStringLiteral("Líneas Memo"), this));
    opciones->addWidget(NumeroLineasMemoFicha);
    opciones->addWidget(new QLabel(QStringLiteral("Tamaño"), this));
    opciones->addWidget(cbTamanio);
    opciones->addWidget(cbApaisado);
    opciones->addStretch(1);
    raiz->addLayout(opciones);
    auto *ejecucion = new QHBoxLayout;
    ejecucion->addWidget(VisualizacionPrevia);
    ejecucion->addWidget(cbClasificado);
    ejecucion->addWidget(LimitarPalabras);
    ejecucion->addStretch(1);
    pbConforme = dl::boton(this, "pbConforme", QStringLiteral("Conforme"));
    pbConforme->setDefault(true);
    pbConforme->setMinimumWidth(140);
    pbSalir = dl::boton(this, "pbSalir", QStringLiteral("&Salir "));
    pbSalir->setMinimumWidth(140);
    ejecucion->addWidget(pbConforme);
    ejecucion->addWidget(pbSalir);
    raiz->addLayout(ejecucion);
    // These three depend on FormatoFicha, which starts unchecked. FormatoFichaClick keeps them in
    // step from then on.
    SepararPorPaginas->setEnabled(false);
    NumeroColumnasFicha->setEnabled(false);
    NumeroLineasMemoFicha->setEnabled(false);

    // The form's pop-up menu.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [&](const char *Nombre, const QString &Texto, auto &&Accion) {
        QAction *a = menu->addAction(Texto);
        a->setObjectName(QString::fromLatin1(Nombre));
        connect(a, &QAction::triggered, this, [this, Accion] { plat::guarded(Accion, this); });
        return a;
    };
    // The visible text and CondicionesFiltro are emptied together, so no condition survives after
    // its text has gone.
    item("BorrarFiltros1", QStringLiteral("&Borrar filtros"), [this] {
        MemoFiltros->clear();
        CondicionesFiltro.clear();
    });
    item("DeseleccionarTodos1", QStringLiteral("&Deseleccionar Todos los Campos Seleccionados"),
         [this] { LBSeleccionado->clear(); });
    // Replaces the selection instead of adding to it, so an order arranged by hand is lost and the
    // available list's order takes its place.
    item("SeleccionarTodos1", QStringLiteral("&Seleccionar Todos los Campos Disponibles"),
         [this] { SetCamposSeleccionados(CamposDisponibles()); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(mapToGlobal(p)); });

    const auto pulsar = [this](QPushButton *b, auto &&Accion) {
        connect(b, &QPushButton::clicked, this, [this, Accion] { plat::guarded(Accion, this); });
    };
    pulsar(pbGuardar, [this] { pbGuardarClick(); });
    pulsar(pbGuardar2_Como, [this] { pbGuardar2_ComoClick(); });
    pulsar(pbEliminar, [this] { pbEliminarClick(); });
    pulsar(pbRestablecer_Standard, [this] { pbRestablecer_StandardClick(); });
    pulsar(pbFont, [this] { pbFontClick(); });
    // The argument is a step for the neighbouring formats, -1 or 1, and -2 or 2 for the two ends,
    // in the order of the four captions.
    pulsar(pbPrimero, [this] { Navegar(-2); });
    pulsar(pbAnterior, [this] { Navegar(-1); });
    pulsar(pbSiguiente, [this] { Navegar(1); });
    pulsar(pbUltimo, [this] { Navegar(2); });
    // The click has already toggled the button when this runs, so TablaLogica() gives the new
    // mode. Filters are restored before ListadoProgramable, which calls Preparar and rebinds the
    // grid's source for that mode. As the form is open, that call stops after Preparar and no
    // second modal loop starts; the format is then loaded again here.
    pulsar(pbDatabase_TablaLogica, [this] {
        if (!TablaOrigen)
            return;
        // Leaving the logical-table mode gives the caller's table its own filters back.
        if (!TablaLogica())
            RestaurarFiltros();
        ListadoProgramable(*TablaOrigen, QString(), QString(), QString());
        PageControl1->setCurrentIndex(0);
        CargarFormato();
    });
    pulsar(pbAgregar, [this] { pbAgregarClick(); });
    pulsar(pbConforme, [this] { pbConformeClick(); });
    pulsar(pbSalir, [this] { close(); });
    // clicked comes from the user and not from setChecked, so code that checks or unchecks the box
    // has to bring the dependent controls into line itself.
    connect(FormatoFicha, &QCheckBox::clicked, this,
            [this] { plat::guarded([this] { FormatoFichaClick(); }, this); });
    // activated is raised only by a user's choice. Filling the combo or setting its text from code
    // therefore doesn't select a format.
    connect(NombreFormato, &QComboBox::activated, this, [this](int Indice) {
        plat::guarded([&] { SeleccionarFormato(NombreFormato->itemText(Indice)); }, this);
    });
    // Connected after the pages are added: the first addTab already changes the current page from
    // -1 to 0, and CambioPagina would otherwise run on a form still being built.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int Indice) { plat::guarded([&] { CambioPagina(Indice); }, this); });
}

void TfGENECPRO::ConstruirSeleccion(QWidget *Pagina)
{
    namespace dl = disenador_listados;
    auto *capa = new QHBoxLayout(Pagina);
    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(new QLabel(QStringLiteral("Campos Disponibles"), Pagina));
    // ListaCampos accepts a drag from any other list widget, so each callback checks for its
    // partner. Dropping here only removes fields from the selection; the available list itself is
    // left unchanged.
    LBDisponible = new dl::ListaCampos(Pagina, [this](QListWidget &Origen) {
        if (&Origen == LBSeleccionado)
            QuitarCampos(dl::seleccionados(*LBSeleccionado));
    });
    LBDisponible->setObjectName(QStringLiteral("LBDisponible"));
    LBDisponible->setToolTip(QStringLiteral("Seleccione los campos que desee y arrástrelos a la "
                                            "lista de Campos Seleccionados"));
    izquierda->addWidget(LBDisponible, 1);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(new QLabel(QStringLiteral("Campos Seleccionados"), Pagina));
    LBSeleccionado = new dl::ListaCampos(Pagina, [this](QListWidget &Origen) {
        if (&Origen == LBDisponible)
            AnadirCampos(dl::seleccionados(*LBDisponible));
    });
    LBSeleccionado->setObjectName(QStringLiteral("LBSeleccionado"));
    LBSeleccionado->setToolTip(QStringLiteral("Seleccione los campos que no desee y arrástrelos a "
                                              "la lista de Campos Disponibles"));
    derecha->addWidget(LBSeleccionado, 1);
    for (QListWidget *l : {LBDisponible, LBSeleccionado}) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() + 1);
        l->setFont(f);
        l->setSpacing(3); // rows a finger can pick
    }

    // Buttons that do what dragging does, for a touch screen.
    auto *medio = new QVBoxLayout;
    // These buttons call the same AnadirCampos and QuitarCampos as the drop callbacks, so a change
    // to either method covers both ways of working.
    pbAnadirCampos = dl::boton(Pagina, "pbAnadirCampos", QStringLiteral("Añadir >"),
                               QStringLiteral("Añadir los campos marcados a la selección"));
    pbQuitarCampos = dl::boton(Pagina, "pbQuitarCampos", QStringLiteral("< Quitar"),
                               QStringLiteral("Quitar los campos marcados de la selección"));
    pbTodosCampos = dl::boton(Pagina, "pbTodosCampos", QStringLiteral("Todos >>"),
                              QStringLiteral("Seleccionar Todos los Campos Disponibles"));
    pbNingunCampo = dl::boton(Pagina, "pbNingunCampo", QStringLiteral("<< Ninguno"),
                              QStringLiteral("Deseleccionar Todos los Campos Seleccionados"));
    pbSubirCampo = dl::boton(Pagina, "pbSubirCampo", QStringLiteral("Subir"),
                             QStringLiteral("Adelantar el campo marcado en la selección"));
    pbBajarCampo = dl::boton(Pagina, "pbBajarCampo", QStringLiteral("Bajar"),
                             QStringLiteral("Retrasar el campo marcado en la selección"));
    medio->addStretch(1);
    for (QPushButton *b : {pbAnadirCampos, pbQuitarCampos, pbTodosCampos, pbNingunCampo})
        medio->addWidget(b);
    medio->addSpacing(24);
    medio->addWidget(pbSubirCampo);
    medio->addWidget(pbBajarCampo);
    medio->addStretch(1);
    capa->addLayout(izquierda, 1);
    capa->addLayout(medio);
    capa->addLayout(derecha, 1);

    const auto pulsar = [this](QPushButton *b, auto &&Accion) {
        connect(b, &QPushButton::clicked, this, [this, Accion] { plat::guarded(Accion, this); });
    };
    pulsar(pbAnadirCampos, [this] { AnadirCampos(dl::seleccionados(*LBDisponible)); });
    pulsar(pbQuitarCampos, [this] { QuitarCampos(dl::seleccionados(*LBSeleccionado)); });
    pulsar(pbTodosCampos, [this] { SetCamposSeleccionados(CamposDisponibles()); });
    pulsar(pbNingunCampo, [this] { LBSeleccionado->clear(); });
    // Moves the current row by one place, not the whole marked set. With no current row, or at
    // either end, nothing happens: in a list of five, row 4 moved down would go to 5, which is
    // outside.
    const auto mover = [this](int Paso) {
        const int fila = LBSeleccionado->currentRow();
        const int destino = fila + Paso;
        if (fila < 0 || destino < 0 || destino >= LBSeleccionado->count())
            return;
        // The destination is right in both directions although the row is taken out first. Moving
        // row 2 down, the old row 3 slips to 2 and inserting at 3 puts the field after it.
        // takeItem hands over ownership and insertItem gives it back to the list.
        QListWidgetItem *i = LBSeleccionado->takeItem(fila);
        LBSeleccionado->insertItem(destino, i);
        // Keeps the moved field current, so pressing the button again carries the same field
        // further.
        LBSeleccionado->setCurrentRow(destino);
    };
    pulsar(pbSubirCampo, [mover] { mover(-1); });
    pulsar(pbBajarCampo, [mover] { mover(1); });
}

void TfGENECPRO::ConstruirDesdeHasta(QWidget *Pagina)
{
    auto *capa = new QVBoxLayout(Pagina);
    StringGrid = new QTableWidget(Pagina);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setColumnCount(3);
    StringGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Campo"), QStringLiteral("Desde Valor"), QStringLiteral("Hasta Valor")});
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->verticalHeader()->setDefaultSectionSize(34);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    // A value is checked as it is typed, against its field's type.
    connect(StringGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *Item) {
        // itemChanged is also raised by changes made from code. While m_cargando is set the cells
        // pass unchecked, so loading values doesn't set off the check meant for typing.
        if (m_cargando || !Item)
            return;
        plat::guarded([&] { ComprobarCeldaRango(Item->row(), Item->column()); }, this);
    });
    capa->addWidget(StringGrid);
}

void TfGENECPRO::ConstruirFiltros(QWidget *Pagina)
{
    namespace dl = disenador_listados;
    auto *capa = new QVBoxLayout(Pagina);
    auto *constructor = new QGridLayout;
    ListaCamposFiltros = new QComboBox(Pagina);
    ListaCamposFiltros->setObjectName(QStringLiteral("ListaCamposFiltros"));
    ListaCamposFiltros->setMinimumHeight(36);
    Operador = new QComboBox(Pagina);
    Operador->setObjectName(QStringLiteral("Operador"));
    Operador->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                        QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")});
    Operador->setMinimumHeight(36);
    Valor = new QLineEdit(Pagina);
    Valor->setObjectName(QStringLiteral("Valor"));
    Valor->setMinimumHeight(36);
    pbAgregar = dl::boton(Pagina, "pbAgregar", QStringLiteral("&Agregar"),
                          QStringLiteral("Agregar el filtro a la lista"));
    constructor->addWidget(new QLabel(QStringLiteral("Campo"), Pagina), 0, 0);
    constructor->addWidget(new QLabel(QStringLiteral("Operador"), Pagina), 0, 1);
    constructor->addWidget(new QLabel(QStringLiteral("Valor"), Pagina), 0, 2);
    constructor->addWidget(ListaCamposFiltros, 1, 0);
    constructor->addWidget(Operador, 1, 1);
    constructor->addWidget(Valor, 1, 2);
    constructor->addWidget(pbAgregar, 1, 3);
    constructor->setColumnStretch(0, 2);
    constructor->setColumnStretch(2, 2);
    capa->addLayout(constructor);
    capa->addWidget(new QLabel(QStringLiteral("Filtros"), Pagina));
    // The text can be edited, so filters can be typed or corrected here as well as added through
    // pbAgregar.
    MemoFiltros = new QPlainTextEdit(Pagina);
    MemoFiltros->setObjectName(QStringLiteral("MemoFiltros"));
    capa->addWidget(MemoFiltros, 1);
}

void TfGENECPRO::ConstruirAjustar(QWidget *Pagina)
{
    auto *capa = new QVBoxLayout(Pagina);
    DBGrid1 = new TOKTDBGrid(this, Pagina);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Utilice el ratón para ajustar la posición y el tamaño "
                                       "proporcional de las columnas"));
    DBGrid1->SetOptions(OpcionRejilla::Titulos | OpcionRejilla::Indicador |
                        OpcionRejilla::RedimensionarColumnas | OpcionRejilla::LineasColumnas |
                        OpcionRejilla::LineasFilas);
    // Lets the user drag columns to another place. That changes only the header's visual order,
    // which DeRejillaALista reads back into the selection.
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    capa->addWidget(DBGrid1);
}

// ---- Mode, lists and pages -------------------------------------------------------------------

bool TfGENECPRO::TablaLogica() const
{
    // The mode is read from the button itself, so whoever changes the button changes the source
    // that DataSetListado, CambioPagina and FormClose work with.
    return pbDatabase_TablaLogica->isChecked();
}

void TfGENECPRO::SetTablaLogica(bool Pulsado)
{
    // setChecked doesn't raise clicked, so the button's handler doesn't run: the mode changes
    // without preparing the tables again, and the caller must follow with Preparar where that is
    // needed.
    pbDatabase_TablaLogica->setChecked(Pulsado);
}

QStringList TfGENECPRO::CamposSeleccionados() const
{
    return disenador_listados::textos(*LBSeleccionado);
}

void TfGENECPRO::SetCamposSeleccionados(const QStringList &Campos)
{
    // Takes the names as they come, in the given order, without checking them against the
    // available fields or for repeats. AnadirCampos is the one that filters both.
    LBSeleccionado->clear();
    LBSeleccionado->addItems(Campos);
}

QStringList TfGENECPRO::CamposDisponibles() const
{
    return disenador_listados::textos(*LBDisponible);
}

void TfGENECPRO::AnadirCampos(const QStringList &Campos)
{
    // In the available list's order, each field once.
    const QStringList actuales = CamposSeleccionados();
    // Goes through the available list so that the order of the request doesn't matter. With A, B,
    // C available and C selected, asking for C and A appends only A, giving C, A.
    for (const QString &campo : CamposDisponibles()) {
        if (Campos.contains(campo) && !actuales.contains(campo, Qt::CaseInsensitive))
            LBSeleccionado->addItem(campo);
    }
}

void TfGENECPRO::QuitarCampos(const QStringList &Campos)
{
    // Runs backwards because takeItem shifts the later rows down by one, and a forward loop would
    // skip the row after each removal. takeItem also hands the item over, so it has to be deleted
    // here.
    for (int i = LBSeleccionado->count() - 1; i >= 0; --i) {
        if (Campos.contains(LBSeleccionado->item(i)->text()))
            delete LBSeleccionado->takeItem(i);
    }
}

// Each entry of ListaTiposCampo is a field name, an equals sign and its type. Including the sign
// in the prefix keeps Nombre from matching an entry for NombreFiscal. The first match wins,
// whatever its case; an unknown field gives an empty string.
QString TfGENECPRO::TipoCampo(const QString &Campo) const
{
    const QString prefijo = Campo + u'=';
    for (const QString &linea : ListaTiposCampo) {
        if (linea.startsWith(prefijo, Qt::CaseInsensitive))
            return linea.mid(prefijo.size());
    }
    return QString();
}

QString TfGENECPRO::NombreTablaListada() const
{
    if (!TablaOrigen)
        return QString();
    return DatosNombresTablas::NombreTablaOriginal(TablaOrigen->TableName());
}

// The key under which a table's formats are found in FORMLIST. The alternative name, when given,
// wins over the table's own. Only the first 20 characters count, so a name of 25 loses its last 5
// and two names that agree up to there share their formats.
QString TfGENECPRO::PrefijoFormatos() const
{
    const QString tabla =
        NombreTablaAlternativo.isEmpty() ? NombreTablaListada() : NombreTablaAlternativo;
    return tabla.left(20);
}

// The data the listing reads. The sorted copy is tested first because it is made in logical-table
// mode, where the next test would return the caller's table instead. The result can be null or
// closed, which ConstruirListado checks.
plat::DataSet *TfGENECPRO::DataSetListado() const
{
    if (m_listandoTemporal)
        return Clasificada;
    if (TablaLogica())
        return TablaOrigen;
    return Query1;
}

// Row i belongs to ListaCampos.at(i), and the fresh items drop any values typed before. The field
// name is made read-only; only the two limits can be edited.
void TfGENECPRO::ReconstruirRejillaRangos()
{
    StringGrid->clearContents();
    StringGrid->setRowCount(ListaCampos.size());
    for (int i = 0; i < ListaCampos.size(); ++i) {
        auto *nombre = new QTableWidgetItem(ListaCampos.at(i));
        nombre->setFlags(nombre->flags() & ~Qt::ItemIsEditable);
        StringGrid->setItem(i, 0, nombre);
        StringGrid->setItem(i, 1, new QTableWidgetItem());
        StringGrid->setItem(i, 2, new QTableWidgetItem());
    }
    StringGrid->setColumnWidth(0, 220);
    // Splits what is left beside the 220-pixel name column: a viewport of 1027 gives (1027 - 227)
    // / 2 = 400, while one of 400 would give 86 and gets the minimum of 120. The last column has
    // no width set because it stretches.
    const int resto = std::max(120, (StringGrid->viewport()->width() - 227) / 2);
    StringGrid->setColumnWidth(1, resto);
}

// Carries the field order between the list and the grid. The tab has already changed when the
// signal comes, so the page being left is known only from m_paginaActual. An early return under
// m_cargando doesn't update that member, so code that switches pages under the flag must set it
// too.
void TfGENECPRO::CambioPagina(int Nueva)
{
    if (m_cargando)
        return;
    const int anterior = m_paginaActual;
    m_paginaActual = Nueva;
    if (anterior == 0 && TablaLogica())
        DeListaARejilla();
    if (anterior == 3)
        DeRejillaALista();
    if (Nueva == 3) {
        // The grid page needs open data: filters put on the caller's table in logical mode, a run
        // of the query otherwise. If either fails, the user is sent back to the field selection.
        if (TablaLogica() ? !AplicarFiltrosTabla() : !EjecutarSentenciaListado()) {
            // The flag keeps the nested currentChanged from starting another round of transfers,
            // and m_paginaActual is set by hand because that nested call returns before doing so.
            m_cargando = true;
            PageControl1->setCurrentIndex(0);
            m_paginaActual = 0;
            m_cargando = false;
            return;
        }
        DeListaARejilla();
    }
}

// Pushes the selection to the grid. Without an open data set behind the grid it does nothing. In
// logical mode it also reorders the fields of the caller's own table; in query mode only the
// visibility of the columns changes.
void TfGENECPRO::DeListaARejilla()
{
    plat::DataSet *datos = DBGrid1->DataSet();
    if (!datos || !datos->Active())
        return;
    const QStringList seleccion = CamposSeleccionados();
    if (TablaLogica()) {
        // The caller's fields take the selection's order.
        int posicion = 0;
        // The position advances only for names that exist: for a selection of C, X, A where X has
        // no field, C gets index 0 and A gets 1. A field without a usable width is given 10.
        for (const QString &campo : seleccion) {
            if (plat::Field *f = datos->FindField(campo)) {
                f->SetIndex(posicion++);
                if (f->DisplayWidth() <= 0)
                    f->SetDisplayWidth(10);
            }
        }
    }
    ColumnasRejilla &columnas = DBGrid1->Columns();
    // The columns are brought into line with the data set before their visibility is set, so the
    // loop below works on columns that match the fields just reordered.
    columnas.Sincronizar(datos);
    for (int i = 0; i < columnas.Count(); ++i) {
        ColumnaRejilla *c = columnas.Items(i);
        c->SetVisible(seleccion.contains(c->FieldName(), Qt::CaseInsensitive));
    }
}

// The reverse of DeListaARejilla: rebuilds the selection from the grid, so a column dragged on the
// adjustment page changes the listing's order. In logical mode hidden columns are left out; in
// query mode every column counts.
void TfGENECPRO::DeRejillaALista()
{
    plat::DataSet *datos = DBGrid1->DataSet();
    if (!datos || !datos->Active())
        return;
    const ColumnasRejilla &columnas = DBGrid1->Columns();
    QStringList campos;
    // The grid's visual order (a column dragged to another place counts).
    std::vector<std::pair<int, QString>> orden;
    for (int i = 0; i < columnas.Count(); ++i) {
        const ColumnaRejilla *c = columnas.Items(i);
        if (TablaLogica() && !c->Visible())
            continue;
        // Column i is matched with header section i, and its visual index gives its place on
        // screen. For A, B, C with C dragged to the front the indexes are 1, 2, 0, so the sorted
        // result is C, A, B.
        orden.emplace_back(DBGrid1->horizontalHeader()->visualIndex(i), c->FieldName());
    }
    std::stable_sort(orden.begin(), orden.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[visual, campo] : orden)
        campos.append(campo);
    // If no column was collected, the selection is kept instead of being emptied.
    if (!campos.isEmpty())
        SetCamposSeleccionados(campos);
}

// Turning the option on enables the three dependent controls and checks the page separation as a
// default the user can undo. Turning it off puts the numbers back to 1 and 3, the values Construir
// starts with.
void TfGENECPRO::FormatoFichaClick()
{
    const bool ficha = FormatoFicha->isChecked();
    NumeroColumnasFicha->setEnabled(ficha);
    NumeroLineasMemoFicha->setEnabled(ficha);
    SepararPorPaginas->setEnabled(ficha);
    SepararPorPaginas->setChecked(ficha);
    if (!ficha) {
        NumeroColumnasFicha->setValue(1);
        NumeroLineasMemoFicha->setValue(3);
    }
}

// The chosen font is stored in the grid itself, and ConstruirListado takes it from there for the
// printed listing. With no font dialog installed, or when it returns nothing, the font stays as it
// was.
void TfGENECPRO::pbFontClick()
{
    const auto &dialogo = HerramientasTeclas().DialogoFuente;
    if (!dialogo)
        return;
    if (const std::optional<QFont> fuente = dialogo(DBGrid1->font())) {
        DBGrid1->setFont(*fuente);
        DBGrid1->horizontalHeader()->setFont(*fuente);
        // The header starts from this blue, which an installed GetBetterColor may replace.
        // Unchanged, it is written to the style sheet as #000080.
        QColor azul(0, 0, 128);
        if (const auto &mejor = HerramientasTeclas().GetBetterColor)
            azul = mejor(azul);
        DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: %1;").arg(azul.name()));
    }
}

// ---- Entry, show and close -------------------------------------------------------------------

bool TfGENECPRO::Preparar(TOKTTable &Tabla, const QString &NombreTablaAlt,
                          const QString &TituloListado, const QString &Opciones)
{
    // Binds the form to the caller's table and opens the formats, without showing anything. It
    // runs on entry and again when the mode button is pressed with the form open, so it has to
    // leave the form usable from either state. After a std::exception it warns the user and
    // returns false.
    TituloListadoPorDefecto = TituloListado;
    CamposOrdenados = !Opciones.contains(QLatin1String("CamposOrdenadosOFF"));
    TablaOrigen = &Tabla;
    NombreTablaAlternativo = NombreTablaAlt;
    Formato->Close();
    try {
        // The grid is detached before its columns are cleared and its source is changed, so it
        // never shows one source with the columns of the other.
        DBGrid1->SetDataSource(nullptr);
        if (TablaLogica()) {
            // Saved before this form puts filters of its own on the caller's table;
            // RestaurarFiltros needs all three values to return it as it was.
            FiltrosAnteriores = Tabla.Filter();
            FiltrosAnterioresCalculados = Tabla.FiltroCalculado();
            FilteredAnterior = Tabla.Filtered();
            DBGrid1->Columns().Clear();
            DSAjustar->SetDataSet(&Tabla);
        } else {
            DSAjustar->SetDataSet(Query1);
            LaTabla->Close();
            LaTabla->SetTableName(DatosNombresTablas::NombreTablaReal(
                DatosNombresTablas::NombreTablaOriginal(Tabla.TableName())));
            LaTabla->SetDatabaseName(Tabla.DatabaseName());
            if (!Marco().AperturaTablaOK(*LaTabla))
                throw plat::SilentAbort();
        }
        if (!Formato->Active() && !Marco().AperturaTablaOK(*Formato))
            throw plat::SilentAbort();
        const QString prefijo = PrefijoFormatos();
        // Both ends of the range are the same prefix and only the first index field is given, so
        // navigation stays among this table's formats, whatever their names.
        Formato->SetRange(QVariantList{prefijo}, QVariantList{prefijo});
        Formato->First();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible abrir las tablas!"));
        return false;
    }
    return true;
}

void TfGENECPRO::ListadoProgramable(TOKTTable &Tabla, const QString &NombreTablaAlt,
                                    const QString &TituloListado, const QString &Opciones)
{
    if (!Preparar(Tabla, NombreTablaAlt, TituloListado, Opciones))
        return;
    // True when the mode button calls from inside the open form: Preparar has then done all that
    // is needed, and going on would start a second modal loop on the same dialog.
    if (m_enUso || isVisible())
        return;
    FormShow();
    m_enUso = true;
    // Cleans up however the modal loop ends, also by an exception. FormClose goes through
    // plat::guarded because an exception leaving a scope guard's destructor would terminate the
    // program.
    const auto cerrar = qScopeGuard([this] {
        m_enUso = false;
        plat::guarded([this] { FormClose(); }, this);
    });
    plat::presenter().execModal(*this);
}

void TfGENECPRO::FormShow()
{
    CargarListaNombres();
    // Returns to the first page without CambioPagina, which could otherwise copy the grid's
    // columns over the selection. m_paginaActual is set alongside because the silenced handler
    // doesn't do it.
    m_cargando = true;
    PageControl1->setCurrentIndex(0);
    m_paginaActual = 0;
    m_cargando = false;
    CargarFormato();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this, QString());
}

void TfGENECPRO::RestaurarFiltros()
{
    if (!TablaOrigen)
        return;
    try {
        // Filtering is switched off first, so the table isn't filtered by a mix of old and new
        // conditions in between. The saved state comes last: if the table arrived unfiltered, it
        // gets its filter texts back but stays unfiltered.
        TablaOrigen->SetFiltered(false);
        TablaOrigen->SetFilter(FiltrosAnteriores);
        TablaOrigen->SetFiltroCalculado(FiltrosAnterioresCalculados);
        TablaOrigen->SetFiltered(FilteredAnterior);
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible restaurar los filtros de la tabla!"));
    }
}

// Releases what the run used while keeping the form. The caller's filters are restored first,
// since RestaurarFiltros does nothing once TablaOrigen is null.
void TfGENECPRO::FormClose()
{
    if (TablaLogica())
        RestaurarFiltros();
    DBGrid1->SetDataSource(nullptr);
    DSAjustar->SetDataSet(nullptr);
    m_listandoTemporal = false;
    Clasificada->Close();
    if (Temporal->Active()) {
        try {
            Temporal->Close();
            Temporal->DeleteTable();
        } catch (const std::exception &) {
            // The work table is dropped on its next creation anyway.
        }
    }
    Query1->Close();
    LaTabla->Close();
    // From here the form holds no pointer to the caller's table, which may be gone before the next
    // listing. Methods that need it test for null and return.
    TablaOrigen = nullptr;
}

void TfGENECPRO::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    AjustarAPantalla();
}

void TfGENECPRO::AjustarAPantalla()
{
    QScreen *pantalla = screen();
    if (!pantalla)
        return;
    // The size of the design, scaled for the station's resolution, may be more than a small
    // screen holds (1180x680 at 112.5 % is 1328x765): the form keeps within the work area, frame
    // included, and its layouts share out the rest.
    const QRect zona = pantalla->availableGeometry();
    const QSize marco = (frameGeometry().size() - size()).expandedTo(QSize(0, 0));
    // The limit never falls below the layout's minimum size. On a 1280x720 work area with a frame
    // 30 pixels high the limit is 1280x690, so a form of 1328x765 becomes 1280x690.
    const QSize maximo = (zona.size() - marco).expandedTo(minimumSizeHint());
    if (width() > maximo.width() || height() > maximo.height())
        resize(size().boundedTo(maximo));
    QRect situado = frameGeometry();
    if (!zona.contains(situado)) {
        // The inner std::max keeps the upper bound from falling below the lower one, as std::clamp
        // requires. With a work area from 0 to 1279 and a frame 1120 wide the bound is 1279 - 1120
        // + 1 = 160, so a left edge at 300 moves to 160. A frame wider than the area goes to its
        // left edge.
        situado.moveLeft(std::clamp(situado.left(), zona.left(),
                                    std::max(zona.left(), zona.right() - situado.width() + 1)));
        situado.moveTop(std::clamp(situado.top(), zona.top(),
                                   std::max(zona.top(), zona.bottom() - situado.height() + 1)));
        move(situado.topLeft());
    }
}

void TfGENECPRO::closeEvent(QCloseEvent *event)
{
    // Hidden, not freed: the form is kept for the run.
    event->accept();
    // Ends the modal loop, after which ListadoProgramable's scope guard runs FormClose. The Salir
    // button calls close() and comes through here as well.
    if (isModal())
        reject();
}

// ---- Run ---------------------------------------------------------------------------------------

std::unique_ptr<TfGENELPRO> TfGENECPRO::ConstruirListado()
{
    // Prepares the data and returns a listing set up from the form's controls, or null when there
    // is no table, the query or the filters fail, or the data isn't open. The listing only points
    // at the data set, which this form closes in FormClose.
    if (!TablaOrigen)
        return nullptr;
    m_listandoTemporal = false;
    if (!TablaLogica()) {
        // A column order changed on the adjustment page is brought into the selection before the
        // query is run again, because CambioPagina does that only when the page is left.
        if (m_paginaActual == 3)
            DeRejillaALista();
        if (!EjecutarSentenciaListado()) {
            m_cargando = true;
            PageControl1->setCurrentIndex(0);
            m_paginaActual = 0;
            m_cargando = false;
            return nullptr;
        }
    } else {
        // Settles which side is current: on the selection page the list goes to the grid, on the
        // adjustment page the grid goes to the list. On the other two pages CambioPagina has
        // already made the transfer.
        if (m_paginaActual == 0)
            DeListaARejilla();
        else if (m_paginaActual == 3)
            DeRejillaALista();
        DBGrid1->SetDataSource(DSAjustar);
        if (!AplicarFiltrosTabla())
            return nullptr;
        DeListaARejilla();
        // For a sorted listing the records are copied. The grid is detached and the table's
        // controls are disabled meanwhile, so nothing on screen follows the reading; the guard
        // enables them again even if the copy fails. The flag is set only after the copy exists,
        // since it makes DataSetListado return it.
        if (cbClasificado->isChecked()) {
            DBGrid1->SetDataSource(nullptr);
            TablaOrigen->DisableControls();
            const auto habilitar = qScopeGuard([this] { TablaOrigen->EnableControls(); });
            CrearTablaClasificada();
            m_listandoTemporal = true;
        }
    }
    plat::DataSet *datos = DataSetListado();
    if (!datos || !datos->Active())
        return nullptr;
    // Tags: 0 for every field, the selection position + 1 for a selected one, 999 (hidden)
    // for the others.
    const QStringList seleccion = CamposSeleccionados();
    for (int i = 0; i < datos->FieldCount(); ++i) {
        plat::Field *f = datos->Fields(i);
        // For fields A, B, C and a selection of B, A the tags are 2, 1 and 999.
        const int posicion = seleccion.indexOf(f->FieldName());
        f->SetTag(posicion < 0 ? TfGENELPRO::kTagOculto : posicion + 1);
    }
    if (TablaLogica()) {
        // The listing's columns follow the selection.
        int n = 0;
        // A separate pass after the tags: changing indexes while the loop above walks the fields
        // by position could skip or repeat some. Names without a field take no index.
        for (const QString &campo : seleccion) {
            if (plat::Field *f = datos->FindField(campo))
                f->SetIndex(n++);
        }
        datos->First();
    }

    auto listado = std::make_unique<TfGENELPRO>();
    listado->NumeroColumnasFicha = NumeroColumnasFicha->value();
    listado->NumeroLineasMemoFicha = NumeroLineasMemoFicha->value();
    listado->EsFormatoFicha = FormatoFicha->isChecked();
    listado->SepararPorPaginas = SepararPorPaginas->isChecked();
    listado->DataSet = datos;
    listado->Titulo = Titulo->text();
    // The checkbox has the opposite sense: limiting words to the field's size means no word wrap.
    listado->TieneWordWrap = !LimitarPalabras->isChecked();
    listado->ColumnasConTotales = QStringLiteral("Todas");
    listado->Orientacion = cbApaisado->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    listado->TamanioPagina = cbTamanio->currentText();
    listado->LBFont = DBGrid1->font();
    return listado;
}

// Sends the records to Excel, a preview or the printer. The guard is created before any work so
// that, in logical mode, every way out turns the grid from the sorted copy back to the caller's
// table.
void TfGENECPRO::pbConformeClick()
{
    if (!TablaOrigen)
        return;
    const auto volver = qScopeGuard([this] {
        if (!TablaLogica())
            return;
        try {
            // With the flag cleared, DataSetListado gives the caller's table again. The catch
            // keeps exceptions inside, as this runs in a destructor.
            m_listandoTemporal = false;
            DSAjustar->SetDataSet(TablaOrigen);
            DBGrid1->SetDataSource(DSAjustar);
            DeListaARejilla();
        } catch (const std::exception &) {
            // The caller's table shows again on the next entry.
        }
    });
    if (pbExcel_Exportar->isChecked()) {
        // The records the listing would read, without a listing.
        if (!TablaLogica()) {
            if (!EjecutarSentenciaListado())
                return;
        } else {
            if (!AplicarFiltrosTabla())
                return;
            if (cbClasificado->isChecked()) {
                CrearTablaClasificada();
                m_listandoTemporal = true;
            }
        }
        plat::DataSet *datos = DataSetListado();
        const QStringList seleccion = CamposSeleccionados();
        for (int i = 0; i < datos->FieldCount(); ++i) {
            plat::Field *f = datos->Fields(i);
            // For the export a selected field gets 0 and not its position as in ConstruirListado;
            // the other fields get the same hidden tag.
            f->SetTag(seleccion.contains(f->FieldName()) ? 0 : TfGENELPRO::kTagOculto);
        }
        ModuloDatos().ExportarRegistrosAExcel(*datos, nullptr, QStringLiteral("LISTPRG.XLS"),
                                              QString());
        return;
    }
    std::unique_ptr<TfGENELPRO> listado = ConstruirListado();
    if (!listado)
        return;
    // The preview takes ownership of the listing. When printing directly, it stays here and is
    // destroyed when the function returns.
    if (VisualizacionPrevia->isChecked())
        PrevisualizarListado(std::move(listado));
    else
        listado->Imprimir();
}
