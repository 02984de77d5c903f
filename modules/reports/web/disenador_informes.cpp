/*
 * Builds and runs the window where a report is composed from seven lists, a format page and a view
 * of the resulting SQL. The list widgets hold the working state as lines of text: GetDefinicion
 * gathers them, the format page and the access settings into a DefinicionInforme, and PonerListas
 * or AplicarDefinicion write one back. Adding, removing, moving or retitling an element ends in
 * ActualizarSentenciaSQL, which rebuilds the SQL text, its coloured view and the format grid.
 * Construir has to run first in the constructor, because the other methods reach the widgets
 * through the pointers it sets.
 */
#include "disenador_informes.h"

#include "reports/almacen_informes.h"
#include "reports/elementos_informe.h"
#include "reports/formato_informe.h"

#include "common/colores_fuentes.h"
#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/sesion_empresa.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/ventanas_programa.h"
#include "services/estructuras.h"
#include "services/geneinic.h"
#include "services/seleccion_opciones.h"
#include "services/servicios_estandar.h"
#include "services/visor_texto.h"
#include "web/navegador_web_incrustado.h"

#include "data/database.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace disenador_informes {

// Touch-sized controls: every button at least this high, at the forms' own scale.
constexpr int kAltoBoton = 40;

// The text of the definition key each list fills, with its caption and clause label.
struct DescripcionLista
{
    // Becomes the list's object name and the suffix of its button names, so it has to be unique
    // among the lists.
    const char *nombre;
    const char *caption;
    const char *clausula;
};
// Indexed by the Lista value, so the rows must stay in the order of that enumeration. PonerListas,
// EliminarElemento and the grid positions in Construir rely on the same order; moving a row here
// alone would put a caption over the wrong list.
constexpr DescripcionLista kDescripcionListas[TfGENECINF::kListas] = {
    {"LBTablas", "Tablas", "(FROM)"},
    {"LBColumnas", "Columnas", "(SELECT)"},
    {"LBRestricciones", "Restricciones", "(WHERE)"},
    {"LBOrdenacion", "Ordenación", "(ORDER BY)"},
    {"LBVinculos", "Vínculos", "(JOIN..ON)"},
    {"LBGrupos", "Grupos", "(Datos Cabecera)"},
    {"LBSumatorios", "Sumatorios", ""},
};

// Shared by the toolbar and the list headers. Both minimum sizes are set, so a button with a
// single character such as "+" is still wide enough to touch.
QToolButton *boton(QWidget *Padre, const char *Nombre, const QString &Texto, const QString &Pista)
{
    auto *b = new QToolButton(Padre);
    b->setObjectName(QLatin1String(Nombre));
    b->setText(Texto);
    b->setToolTip(Pista);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(ScaleValue(kAltoBoton));
    b->setMinimumWidth(ScaleValue(kAltoBoton));
    // Tab focus without click focus: pressing a button leaves the focus on the list the user was
    // working in, which is what ListaConFoco looks for.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The text up to the first blank, and before " AS ".
QString hastaBlanco(const QString &Texto)
{
    // Gives the bare column of a list element: "CLIENTES.NOMBRE AS 'Cliente'" becomes
    // "CLIENTES.NOMBRE". A text without a blank comes back whole.
    return Texto.section(u' ', 0, 0);
}
QString antesDeComo(const QString &Texto)
{
    // indexOf answers -1 when there is no title part, and the text is then returned unchanged.
    const qsizetype como = Texto.indexOf(QStringLiteral(" AS "));
    return como < 0 ? Texto : Texto.left(como);
}

// The lines of a picker's answer.
QStringList lineas(const QString &Respuesta)
{
    return LineasDeTexto(Respuesta);
}

// The parameters every picker of the designer shares.
QString parametros(const QString &Titulo, bool Multiple, bool Ordenada)
{
    // The parameters are key=value lines joined by CRLF, with no break after the last one. Titulo
    // and Formato are always present; a multiple, ordered picker gets four lines, ending in
    // "Modo=Multiple" and "Opciones=Ordenada".
    QString p = QStringLiteral("Titulo=") + Titulo + CRLF + QStringLiteral("Formato=0,0,300,0");
    if (Multiple)
        p += CRLF + QStringLiteral("Modo=Multiple");
    if (Ordenada)
        p += CRLF + QStringLiteral("Opciones=Ordenada");
    return p;
}

} // namespace disenador_informes

TfGENECINF::TfGENECINF(plat::Component *owner, QWidget *parent)
    : QWidget(parent)
    , plat::Component(owner)
{
    setObjectName(QStringLiteral("fGENECINF"));
    setWindowTitle(QStringLiteral("Configuración de Informes Personalizados"));
    Construir();
    // The standard dimensions come from the forms service, so they are applied only when its
    // instance exists; without it the window keeps the size of its own layout.
    if (TfGENEINIC::Instancia())
        ServiciosEstandar::SetFormDimensionStd(*this, QString());
    // Access settings belong to configurator users. Anyone else still gets the designer, with the
    // two buttons that edit those settings disabled.
    const bool configurador =
        Accesos().EsUsuarioConfigurador(Servicios().UsuarioActual, QStringLiteral("Silencio"));
    pbUsuarios_RestringirAUsuarios->setEnabled(configurador);
    pbConfigurar_PersonalizarMenu->setEnabled(configurador);
    // Starts from an empty definition, so the lists, the format page and the access settings are
    // in a known state before a report is loaded.
    LimpiarDefinicion();
    // The first stored report, when there is one.
    QString primero;
    // A failed read of the report names must not stop the window from opening. The user is warned
    // and "primero" stays empty, the same value that value(0) gives when there are no reports.
    try {
        primero = NombresInformes(Sesion().Conexion()).value(0);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer los informes! Motivo: ") +
                     QString::fromUtf8(error.what()));
    }
    CargarInforme(primero);
}

TfGENECINF::~TfGENECINF() = default;

// Creates the widgets from top to bottom, then the lists' menu, and connects the toolbar last,
// once all its buttons exist. The order matters inside as well: the list pointers are filled by
// ConstruirLista before the LB members are copied from them.
void TfGENECINF::Construir()
{
    using namespace Qt::StringLiterals;
    namespace d = disenador_informes;
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(4);

    // Toolbar: the report, its validation, its access settings, the window, exchange, run.
    auto *barra = new QHBoxLayout;
    barra->setSpacing(2);
    pbNuevo = d::boton(this, "pbNuevo", u"Nuevo"_s, u"Crear un Nuevo Informe en Blanco"_s);
    pbGuardar = d::boton(this, "pbGuardar", u"Guardar"_s, u"Guardar el Informe actual"_s);
    pbGuardar2_Como = d::boton(this, "pbGuardar2_Como", u"Guardar como..."_s,
                               u"Guardar el Informe actual como..."_s);
    pbEliminar = d::boton(this, "pbEliminar", u"Eliminar"_s, u"Eliminar el Informe actual"_s);
    pbValidar_Informe =
        d::boton(this, "pbValidar_Informe", u"Validar Informe"_s, u"Validar el Informe actual"_s);
    pbUsuarios_RestringirAUsuarios =
        d::boton(this, "pbUsuarios_RestringirAUsuarios", u"Usuarios"_s,
                 u"Restringir el Acceso al Informe a determinados Usuarios"_s);
    pbConfigurar_PersonalizarMenu =
        d::boton(this, "pbConfigurar_PersonalizarMenu", u"Aplicaciones"_s,
                 u"Personalizar el Informe en un Menú de Aplicación"_s);
    pbCopiar_Configuracion = d::boton(
        this, "pbCopiar_Configuracion", u"Copiar acceso"_s,
        u"Copiar la configuración de Usuarios y Aplicaciones de este informe a otros informes"_s);
    pbCopiar2_AOtrasEmpresas = d::boton(this, "pbCopiar2_AOtrasEmpresas", u"A otras empresas"_s,
                                        u"Copiar el Informe actual a otras empresas"_s);
    pbMaximizar =
        d::boton(this, "pbMaximizar", u"Ajustar"_s, u"Ajustar el área visible a la pantalla"_s);
    pbImportar = d::boton(this, "pbImportar", u"Importar"_s,
                          u"Importar los datos desde un fichero de texto (ASCII)"_s);
    pbExportar = d::boton(this, "pbExportar", u"Exportar"_s,
                          u"Exportar los datos a un fichero de texto (ASCII)"_s);
    pbImprimir = d::boton(this, "pbImprimir", u"Imprimir"_s, u"Imprimir el Informe Actual"_s);
    pbSalir = d::boton(this, "pbSalir", u"&Salir"_s, u"&Salir"_s);
    const auto separador = [&] { barra->addSpacing(ScaleValue(10)); };
    for (QToolButton *b : {pbNuevo, pbGuardar, pbGuardar2_Como, pbEliminar})
        barra->addWidget(b);
    separador();
    barra->addWidget(pbValidar_Informe);
    separador();
    for (QToolButton *b : {pbUsuarios_RestringirAUsuarios, pbConfigurar_PersonalizarMenu,
                           pbCopiar_Configuracion, pbCopiar2_AOtrasEmpresas})
        barra->addWidget(b);
    separador();
    barra->addWidget(pbMaximizar);
    separador();
    barra->addWidget(pbImportar);
    barra->addWidget(pbExportar);
    separador();
    barra->addWidget(pbImprimir);
    barra->addStretch(1);
    barra->addWidget(pbSalir);
    raiz->addLayout(barra);

    // The name of the open report.
    auto *nombre = new QHBoxLayout;
    auto *etiqueta = new QLabel(u"Nombre Informe"_s, this);
    QFont negrita = etiqueta->font();
    negrita.setBold(true);
    etiqueta->setFont(negrita);
    pbBuscar = d::boton(this, "pbBuscar", u"Buscar..."_s, u"Buscar un Informe Existente"_s);
    // The name is read-only: it shows which report is open and NombreInforme reads it back, so it
    // cannot be changed by typing. The event filter turns a double click on it into the report
    // search.
    edNombreInforme = new QLineEdit(this);
    edNombreInforme->setObjectName(u"edNombreInforme"_s);
    edNombreInforme->setReadOnly(true);
    edNombreInforme->setMinimumHeight(ScaleValue(d::kAltoBoton));
    edNombreInforme->setFont(negrita);
    edNombreInforme->installEventFilter(this);
    nombre->addWidget(etiqueta);
    nombre->addWidget(pbBuscar);
    nombre->addWidget(edNombreInforme, 1);
    raiz->addLayout(nombre);

    auto *division = new QSplitter(Qt::Vertical, this);
    PageControl1 = new QTabWidget(division);
    PageControl1->setObjectName(u"PageControl1"_s);
    // Created without a parent because addTab takes it into the tab widget, which then owns it.
    // The format page below is handled the same way.
    PagConfiguracion = new QWidget;
    PagConfiguracion->setObjectName(u"PagConfiguracion"_s);
    auto *rejilla = new QGridLayout(PagConfiguracion);
    rejilla->setContentsMargins(4, 4, 4, 4);
    rejilla->setSpacing(6);
    // Two rows: what is read (tables, columns, restrictions, links), then how it is printed
    // (order, groups, sums).
    const int posiciones[kListas][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {0, 3}, {1, 1}, {1, 2}};
    for (int i = 0; i < kListas; ++i) {
        const d::DescripcionLista &l = d::kDescripcionListas[i];
        rejilla->addWidget(
            ConstruirLista(Lista(i), QString::fromUtf8(l.caption), QString::fromUtf8(l.clausula)),
            posiciones[i][0], posiciones[i][1]);
    }
    for (int c = 0; c < 4; ++c)
        rejilla->setColumnStretch(c, c == 1 || c == 2 ? 3 : 2);
    // The named members point to the same widgets as m_listas. They can be set only after the
    // loop, since ConstruirLista is what creates the lists, and Colorear and the double click
    // handlers use them.
    LBTablas = m_listas[Tablas];
    LBColumnas = m_listas[Columnas];
    LBRestricciones = m_listas[Restricciones];
    LBOrdenacion = m_listas[Ordenacion];
    LBVinculos = m_listas[Vinculos];
    LBGrupos = m_listas[Grupos];
    LBSumatorios = m_listas[Sumatorios];
    PageControl1->addTab(PagConfiguracion, u"Configuración"_s);
    PagFormato = new TPaginaFormatoInforme;
    PagFormato->setObjectName(u"PagFormato"_s);
    PageControl1->addTab(PagFormato, u"Formato"_s);
    // Columns dragged on the format page come back as a new order for the Columnas list. The
    // current row is read while the arguments are evaluated, before PonerElementos clears the
    // list, so the same position stays selected.
    connect(PagFormato, &TPaginaFormatoInforme::ColumnasMovidas, this,
            [this](const QStringList &Orden) {
                PonerElementos(Columnas, Orden, ListaDe(Columnas)->currentRow());
                ActualizarSentenciaSQL();
            });

    // The SQL text of the report, coloured.
    auto *panelSQL = new QWidget(division);
    auto *capaSQL = new QVBoxLayout(panelSQL);
    capaSQL->setContentsMargins(0, 0, 0, 0);
    auto *tituloSQL = new QLabel(u"Sentencia SQL"_s, panelSQL);
    tituloSQL->setFont(negrita);
    WebBrowser1 = new NavegadorIncrustado(panelSQL);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    // The SQL view never takes the focus, so clicking it does not take the focus away from the
    // list being edited.
    WebBrowser1->setFocusPolicy(Qt::NoFocus);
    // Holds the plain SQL text beside the coloured view. It is hidden and not in the layout, but
    // panelSQL owns it, so it is destroyed with the window.
    MemoSentenciaSQL = new QPlainTextEdit(panelSQL);
    MemoSentenciaSQL->setObjectName(u"MemoSentenciaSQL"_s);
    MemoSentenciaSQL->setReadOnly(true);
    MemoSentenciaSQL->hide();
    capaSQL->addWidget(tituloSQL);
    capaSQL->addWidget(WebBrowser1, 1);
    // Adding both panes explicitly fixes their order, tabs above and SQL below. Extra height is
    // then shared 4 to 1, and neither pane can be dragged shut.
    division->addWidget(PageControl1);
    division->addWidget(panelSQL);
    division->setStretchFactor(0, 4);
    division->setStretchFactor(1, 1);
    division->setChildrenCollapsible(false);
    WebBrowser1->setMinimumHeight(ScaleValue(110));
    raiz->addWidget(division, 1);

    // The lists' shared menu acts on the list with the focus.
    PopMenuLB = new QMenu(this);
    PopMenuLB->setObjectName(u"PopMenuLB"_s);
    // Wraps a method that takes a Lista into a handler without arguments. The focused list is
    // looked up when the action fires, not when it is connected, so one menu serves all the lists.
    const auto enFoco = [this](void (TfGENECINF::*Accion)(Lista)) {
        return [this, Accion] { (this->*Accion)(ListaConFoco()); };
    };
    connect(PopMenuLB->addAction(u"Subir el elemento seleccionado de la lista"_s),
            &QAction::triggered, this, enFoco(&TfGENECINF::SubirElemento));
    connect(PopMenuLB->addAction(u"Bajar el elemento seleccionado de la lista"_s),
            &QAction::triggered, this, enFoco(&TfGENECINF::BajarElemento));
    PopMenuLB->addSeparator();
    connect(PopMenuLB->addAction(u"Agregar un elemento a la lista"_s), &QAction::triggered, this,
            enFoco(&TfGENECINF::AgregarElemento));
    connect(PopMenuLB->addAction(u"Eliminar el elemento seleccionado de la lista"_s),
            &QAction::triggered, this, enFoco(&TfGENECINF::EliminarElemento));

    connect(pbNuevo, &QToolButton::clicked, this, &TfGENECINF::pbNuevoClick);
    connect(pbGuardar, &QToolButton::clicked, this, &TfGENECINF::pbGuardarClick);
    connect(pbGuardar2_Como, &QToolButton::clicked, this, &TfGENECINF::pbGuardar2_ComoClick);
    connect(pbEliminar, &QToolButton::clicked, this, &TfGENECINF::pbEliminarClick);
    connect(pbValidar_Informe, &QToolButton::clicked, this, &TfGENECINF::pbValidar_InformeClick);
    connect(pbUsuarios_RestringirAUsuarios, &QToolButton::clicked, this,
            &TfGENECINF::pbUsuarios_RestringirAUsuariosClick);
    connect(pbConfigurar_PersonalizarMenu, &QToolButton::clicked, this,
            &TfGENECINF::pbConfigurar_PersonalizarMenuClick);
    connect(pbCopiar_Configuracion, &QToolButton::clicked, this,
            &TfGENECINF::pbCopiar_ConfiguracionClick);
    connect(pbCopiar2_AOtrasEmpresas, &QToolButton::clicked, this,
            &TfGENECINF::pbCopiar2_AOtrasEmpresasClick);
    connect(pbMaximizar, &QToolButton::clicked, this, &TfGENECINF::pbMaximizarClick);
    connect(pbImportar, &QToolButton::clicked, this, &TfGENECINF::pbImportarClick);
    connect(pbExportar, &QToolButton::clicked, this, &TfGENECINF::pbExportarClick);
    connect(pbImprimir, &QToolButton::clicked, this, &TfGENECINF::pbImprimirClick);
    connect(pbSalir, &QToolButton::clicked, this, &TfGENECINF::pbSalirClick);
    connect(pbBuscar, &QToolButton::clicked, this, &TfGENECINF::BuscarDatosDBEdit);
}

// Builds one list with its heading and buttons, and stores the list in m_listas at its own index.
// The frame is returned without a parent; the grid layout in Construir gives it one.
QWidget *TfGENECINF::ConstruirLista(Lista L, const QString &Caption, const QString &Clausula)
{
    using namespace Qt::StringLiterals;
    namespace d = disenador_informes;
    const QString nombre = QString::fromLatin1(d::kDescripcionListas[L].nombre);
    auto *marco = new QWidget;
    auto *capa = new QVBoxLayout(marco);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(2);
    auto *cabecera = new QHBoxLayout;
    auto *titulo = new QLabel(Caption, marco);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    auto *clausula = new QLabel(Clausula, marco);
    cabecera->addWidget(titulo);
    cabecera->addWidget(clausula);
    cabecera->addStretch(1);
    auto *lista = new QListWidget(marco);
    lista->setObjectName(nombre);
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    lista->setWordWrap(false);
    // Rows tall enough to be touched one by one.
    lista->setStyleSheet(
        QStringLiteral("QListWidget::item { padding: %1px 2px; }").arg(ScaleValue(6)));
    // Has to be stored before any action runs, because the buttons and the menu reach the list
    // through its Lista value and not through this local pointer.
    m_listas[size_t(L)] = lista;
    connect(lista, &QListWidget::customContextMenuRequested, this,
            [this, lista](const QPoint &Punto) {
                // A right click need not have moved the focus here. Without this the menu would
                // act on whichever list had it, or on Tablas when none did.
                lista->setFocus();
                PopMenuLB->popup(lista->viewport()->mapToGlobal(Punto));
            });
    // Only columns and orders have a double click action: a column is retitled, an order switches
    // between ascending and descending.
    if (L == Columnas)
        connect(lista, &QListWidget::itemDoubleClicked, this, &TfGENECINF::LBColumnasDblClick);
    if (L == Ordenacion)
        connect(lista, &QListWidget::itemDoubleClicked, this, &TfGENECINF::LBOrdenacionDblClick);

    // Up, down, remove and add: the buttons work by touch where the menu needs a right click.
    const struct
    {
        const char *prefijo;
        const char *texto;
        const char *pista;
        void (TfGENECINF::*accion)(Lista);
    } botones[] = {
        {"pbSubir_", "▲", "Subir el elemento de la lista seleccionado", &TfGENECINF::SubirElemento},
        {"pbBajar_", "▼", "Bajar el elemento de la lista seleccionado", &TfGENECINF::BajarElemento},
        {"pbEliminar_", "−", "Eliminar elementos de la lista", &TfGENECINF::EliminarElemento},
        {"pbAgregar_", "+", "Agregar elementos a la lista", &TfGENECINF::AgregarElemento},
    };
    for (const auto &b : botones) {
        // Joins prefix and list name, for example "pbSubir_LBTablas". It is kept in a variable so
        // that the pointer from constData stays valid during the call to boton.
        const QByteArray objeto = QByteArray(b.prefijo) + nombre.toLatin1();
        QToolButton *boton = d::boton(marco, objeto.constData(), QString::fromUtf8(b.texto),
                                      QString::fromUtf8(b.pista));
        boton->setMinimumWidth(ScaleValue(d::kAltoBoton + 4));
        QFont grande = boton->font();
        grande.setPointSizeF(grande.pointSizeF() * 1.3);
        boton->setFont(grande);
        // Copied out of the array because the lambda outlives it: the array is local and is gone
        // when this method returns, while the button can be clicked much later.
        const auto accion = b.accion;
        connect(boton, &QToolButton::clicked, this, [this, L, accion] { (this->*accion)(L); });
        cabecera->addWidget(boton);
    }
    capa->addLayout(cabecera);
    capa->addWidget(lista, 1);
    return marco;
}

// --- The open report -------------------------------------------------------------------------

QString TfGENECINF::NombreInforme() const
{
    return edNombreInforme->text();
}

// Reads the texts from top to bottom. The order counts: the rows handed to EliminarColumna and
// RetitularColumna are positions in this same sequence.
QStringList TfGENECINF::Elementos(Lista L) const
{
    QStringList elementos;
    const QListWidget *lista = ListaDe(L);
    for (int i = 0; i < lista->count(); ++i)
        elementos.append(lista->item(i)->text());
    return elementos;
}

// Takes a snapshot of what is on screen. Changing the returned value does not touch the window, so
// methods that edit it must write it back with PonerListas. Users and applications come from
// members, as they have no list of their own in this window.
DefinicionInforme TfGENECINF::GetDefinicion() const
{
    DefinicionInforme d;
    d.Tablas = Elementos(Tablas);
    d.Columnas = Elementos(Columnas);
    d.Restricciones = Elementos(Restricciones);
    d.Ordenacion = Elementos(Ordenacion);
    d.Vinculos = Elementos(Vinculos);
    d.Grupos = Elementos(Grupos);
    d.Sumatorios = Elementos(Sumatorios);
    d.FormatoColumnas = PagFormato->GetFormatoColumnas();
    d.Opciones = PagFormato->GetOpcionesFormato();
    d.UsuariosAutorizados = UsuariosAutorizados;
    d.AplicacionesContenedoras = AplicacionesContenedoras;
    return d;
}

// Returns the text stored by the last ActualizarSentenciaSQL, without rebuilding it. A change to
// the lists is not seen here until that method has run.
QString TfGENECINF::SentenciaSQL() const
{
    return m_sql;
}

// Replaces the whole content of a list. Neither the SQL nor the colours are refreshed, so the
// caller has to follow up with ActualizarSentenciaSQL or Colorear.
void TfGENECINF::PonerElementos(Lista L, const QStringList &Elementos, int Seleccion)
{
    QListWidget *lista = ListaDe(L);
    lista->clear();
    lista->addItems(Elementos);
    // Keeps the selection inside the new content: with three elements, row 5 becomes 2 and row -1
    // (nothing selected) becomes 0. An empty list is left out because the upper bound would then
    // be -1, below the lower one.
    if (lista->count() > 0)
        lista->setCurrentRow(qBound(0, Seleccion, lista->count() - 1));
}

// Writes the seven lists and leaves the format page and the access settings alone;
// AplicarDefinicion does the full load. Each list keeps its current row where it still exists, so
// the user does not lose the place after an edit.
void TfGENECINF::PonerListas(const DefinicionInforme &Definicion)
{
    const QStringList *listas[kListas] = {&Definicion.Tablas,        &Definicion.Columnas,
                                          &Definicion.Restricciones, &Definicion.Ordenacion,
                                          &Definicion.Vinculos,      &Definicion.Grupos,
                                          &Definicion.Sumatorios};
    for (int i = 0; i < kListas; ++i)
        PonerElementos(Lista(i), *listas[i], ListaDe(Lista(i))->currentRow());
    // Refilling creates new items in the default colour, so the grey and blue marks have to be
    // drawn again.
    Colorear();
}

// Empties what the user can edit, including the access settings. The report name and the stored
// SQL text are not touched here.
void TfGENECINF::LimpiarDefinicion()
{
    for (QListWidget *lista : m_listas)
        lista->clear();
    PagFormato->LimpiarFormato();
    UsuariosAutorizados.clear();
    AplicacionesContenedoras.clear();
}

// Loads a complete definition, in order: the lists, the format options, then the column formats,
// which are given the columns and those same options. The SQL text is not rebuilt here, so m_sql
// still holds the former one until ActualizarSentenciaSQL runs.
void TfGENECINF::AplicarDefinicion(const DefinicionInforme &Definicion)
{
    PonerListas(Definicion);
    PagFormato->AplicarOpciones(Definicion.Opciones);
    PagFormato->CargarFormatoColumnas(Definicion.Columnas, Definicion.FormatoColumnas,
                                      Definicion.Opciones);
    PagFormato->FormatoClick();
    UsuariosAutorizados = Definicion.UsuariosAutorizados;
    AplicacionesContenedoras = Definicion.AplicacionesContenedoras;
}

// Group columns print in the group header, not as columns: they are drawn grey. A descending
// order is drawn blue.
void TfGENECINF::Colorear()
{
    const DefinicionInforme definicion = GetDefinicion();
    // Both colours come from the palette, so the grey of group columns matches the disabled text
    // of the current style.
    const QColor gris = palette().color(QPalette::Disabled, QPalette::Text);
    const QColor normal = palette().color(QPalette::Text);
    for (int i = 0; i < LBColumnas->count(); ++i) {
        QListWidgetItem *item = LBColumnas->item(i);
        item->setForeground(EsColumnaDeGrupo(definicion, item->text()) ? gris : normal);
    }
    for (int i = 0; i < LBOrdenacion->count(); ++i) {
        QListWidgetItem *item = LBOrdenacion->item(i);
        // The blank before DESC matters: "CLIENTES.DESCRIPCION" stays in the normal colour, while
        // "CLIENTES.NOMBRE DESC" turns blue.
        item->setForeground(item->text().contains(QStringLiteral(" DESC")) ? QColor(Qt::blue)
                                                                           : normal);
    }
}

// Brings everything derived from the lists up to date: colours, stored SQL, coloured view and
// format grid. Call it after any change to the lists; "Forzado" is for changes that may leave the
// SQL text as it was but still have to reach the grid.
void TfGENECINF::ActualizarSentenciaSQL(const QString &Opcion)
{
    const DefinicionInforme definicion = GetDefinicion();
    const QString sql = ConstruirSentenciaSQL(definicion);
    // Done before the early return, because new or edited items need their colour even when the
    // SQL text comes out the same.
    Colorear();
    // Without "Forzado", an unchanged text skips the web view and the grid rebuild. Cancelling the
    // table picker, for instance, ends here.
    if (sql == m_sql && Opcion != QLatin1String("Forzado"))
        return;
    m_sql = sql;
    MemoSentenciaSQL->setPlainText(sql);
    TfGENEINIC &servicios = fGENEINIC();
    // Silver and black go through the service's style colours first, so the view follows the
    // active style instead of using fixed tones.
    m_html = SentenciaSQLEnHTML(
        sql, ColorAHex(servicios.GetStyleSystemColor(ColorDeNombre(QStringLiteral("clSilver")))),
        ColorAHex(servicios.GetStyleSystemColor(ColorDeNombre(QStringLiteral("clBlack")))));
    WebBrowser1->MostrarHtml(m_html);
    // Uses the snapshot taken at the top, so the grid and the SQL text describe the same state of
    // the lists.
    PagFormato->ReconstruirRejilla(definicion);
}

// --- Lists ------------------------------------------------------------------------------------

TfGENECINF::Lista TfGENECINF::ListaConFoco() const
{
    for (int i = 0; i < kListas; ++i) {
        if (m_listas[size_t(i)]->hasFocus())
            return Lista(i);
    }
    return Tablas;
}

// Appends elements at the end and selects the last one added. Empty lines are skipped, so a
// cancelled picker adds nothing. With Repetir false a text already in the list is skipped, which
// also covers a text repeated within Nuevos, since the first copy is in the list by then.
void TfGENECINF::Anadir(Lista L, const QStringList &Nuevos, bool Repetir)
{
    QListWidget *lista = ListaDe(L);
    for (const QString &nuevo : Nuevos) {
        if (nuevo.isEmpty())
            continue;
        if (!Repetir && !lista->findItems(nuevo, Qt::MatchExactly).isEmpty())
            continue;
        lista->addItem(nuevo);
        lista->setCurrentRow(lista->count() - 1);
    }
}

// Options go to the picker as CRLF lines and the answer is text too. Callers split it with lineas;
// those that need a single choice take value(0), which is empty when nothing was chosen.
QString TfGENECINF::Elegir(const QString &Parametros, const QStringList &Opciones) const
{
    return SeleccionOpciones(Parametros, Opciones.join(CRLF));
}

// Lists "table.field" for the tables now in the report, in table order. A table must therefore be
// added before its fields can be picked elsewhere, and a report without tables gives an empty
// list.
QStringList TfGENECINF::TodosLosCampos() const
{
    QStringList campos;
    for (const QString &tabla : Elementos(Tablas)) {
        for (const QString &campo :
             LineasDeTexto(ArchivosEstructura::GetCamposTablaFromArchivoCfg(tabla, QString())))
            campos.append(tabla + u'.' + campo);
    }
    return campos;
}

// Splits the name at the first dot and looks the field up in its table's structure, where a line
// has the form name/type. For "T.Codigo" and the line "CODIGO/X" it returns "X", as case is
// ignored. An unknown field gives an empty text.
QString TfGENECINF::TipoCampo(const QString &Campo) const
{
    const QString tabla = Campo.section(u'.', 0, 0);
    const QString nombre = Campo.section(u'.', 1);
    for (const QString &linea : LineasDeTexto(ArchivosEstructura::GetCamposTablaFromArchivoCfg(
             tabla, QStringLiteral("IncluirTipo")))) {
        if (linea.section(u'/', 0, 0).compare(nombre, Qt::CaseInsensitive) == 0)
            return linea.section(u'/', 1, 1);
    }
    return QString();
}

// Single entry point for the "+" buttons and the menu. The methods it calls only append to their
// list; the refresh is done once, here at the end.
void TfGENECINF::AgregarElemento(Lista L)
{
    switch (L) {
    case Tablas:
        AgregarTablas();
        break;
    case Columnas:
        AgregarColumnas();
        break;
    case Restricciones:
        AgregarRestriccion();
        break;
    case Ordenacion:
        AgregarOrdenacion();
        break;
    case Vinculos:
        AgregarVinculo();
        break;
    case Grupos:
        AgregarGrupos();
        break;
    case Sumatorios:
        AgregarSumatorios();
        break;
    }
    // Order and group changes force the refresh, so the format grid is rebuilt even if the SQL
    // text is unchanged. The other lists rely on the text comparison.
    ActualizarSentenciaSQL(L == Ordenacion || L == Grupos ? QStringLiteral("Forzado") : QString());
}

void TfGENECINF::AgregarTablas()
{
    const QString elegidas =
        Elegir(disenador_informes::parametros(QStringLiteral("Seleccion de Tablas"), true, true),
               LineasDeTexto(ArchivosEstructura::GetTablasFromArchivoCfg(
                   QStringLiteral("ExcluirTablasBDGeneral"))));
    Anadir(Tablas, disenador_informes::lineas(elegidas));
}

// Offers two special entries ahead of the real fields. The chosen ones are handled in a fixed
// order, expression, analysis group, then plain fields, so that is the order in which they join
// the list.
void TfGENECINF::AgregarColumnas()
{
    namespace d = disenador_informes;
    const QStringList opciones =
        QStringList{QStringLiteral("_Expresion"), QStringLiteral("_Expresion_GrupoAnalisis")} +
        TodosLosCampos();
    const QStringList elegidas = d::lineas(
        Elegir(d::parametros(QStringLiteral("Seleccion de Campos"), true, true), opciones));
    // List membership compares whole entries, so choosing "_Expresion_GrupoAnalisis" alone does
    // not enter this branch.
    if (elegidas.contains(QStringLiteral("_Expresion"))) {
        QString expresion;
        MensajePedirValor(QStringLiteral("Introduzca la expresión: "), expresion);
        // The text starts empty, so a dialog left without an answer and a blank one are treated
        // alike: no column is added and no title is asked for.
        if (!expresion.trimmed().isEmpty()) {
            QString titulo = QStringLiteral("Expresion");
            MensajePedirValor(QStringLiteral("Introduzca el Título para la columna Expresion"),
                              titulo);
            // An expression needs a title: the result column is named by it.
            if (titulo.trimmed().isEmpty())
                titulo = QStringLiteral("Expresion");
            Anadir(Columnas, {ElementoExpresion(expresion, titulo)});
        }
    }
    if (elegidas.contains(QStringLiteral("_Expresion_GrupoAnalisis"))) {
        const QString tabla =
            d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Tabla con G.Análisis"),
                                           false, true),
                             Elementos(Tablas)))
                .value(0);
        if (!tabla.isEmpty()) {
            QString categoria;
            MensajePedirValor(QStringLiteral("Introduzca la Categoría del Grupo de Análisis: "),
                              categoria);
            // The key fields arrive separated by semicolons: "SERIE;NUMERO" gives two. An empty
            // list means the table cannot be used here, and the user is told so if a category was
            // given; a blank category just adds nothing.
            const QStringList clave = DatosPosicionesTabla::NombreCamposIndice(tabla, QString())
                                          .split(u';', Qt::SkipEmptyParts);
            if (!categoria.trimmed().isEmpty() && !clave.isEmpty())
                Anadir(Columnas, {ColumnaGrupoAnalisis(tabla, clave, categoria.trimmed())});
            else if (!categoria.trimmed().isEmpty())
                MensajeAviso(QStringLiteral("¡La tabla ") + tabla +
                             QStringLiteral(" no tiene clave principal!"));
        }
    }
    QStringList campos;
    for (const QString &e : elegidas) {
        // Here a substring test is used on purpose: both special entries contain "_Expresion", so
        // one condition keeps them out of the plain columns.
        if (!e.contains(QStringLiteral("_Expresion")))
            campos.append(e);
    }
    Anadir(Columnas, campos);
}

// Asks in turn for the field, the relation and the operand, and adds the restriction only when all
// three are known. Leaving any of the pickers returns before the list is touched.
void TfGENECINF::AgregarRestriccion()
{
    namespace d = disenador_informes;
    const QStringList campos = TodosLosCampos();
    const QString campo =
        d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Campo (Parte A)"), false, true),
                         campos))
            .value(0);
    if (campo.isEmpty())
        return;
    QStringList relaciones;
    for (const auto &[texto, operador] : kRelacionesRestriccion)
        relaciones.append(QString::fromUtf8(texto));
    // Offered without "Ordenada", so the relations are passed in the order of
    // kRelacionesRestriccion. The picker answers with the visible text, which the loop below turns
    // back into its operator.
    const QString relacion =
        d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Relación"), false, false),
                         relaciones))
            .value(0);
    if (relacion.isEmpty())
        return;
    QString operador;
    for (const auto &[texto, op] : kRelacionesRestriccion) {
        if (relacion == QString::fromUtf8(texto))
            operador = QString::fromLatin1(op);
    }
    // A relation that takes a list of values gets only the multiple operands; the others can also
    // be compared with another field of the report.
    const bool lista = EsRelacionDeLista(operador);
    QStringList operandos;
    if (lista) {
        operandos = {QStringLiteral("_Una constante multiple"),
                     QStringLiteral("_*Una variable multiple")};
    } else {
        operandos =
            QStringList{QStringLiteral("_Una constante"), QStringLiteral("*_Una variable")} +
            LineasDeTexto(OrdenarLineas(campos.join(CRLF)));
    }
    const QString operandoElegido =
        d::lineas(
            Elegir(d::parametros(QStringLiteral("Seleccion de Campo (Parte B)"), false, false),
                   operandos))
            .value(0);
    if (operandoElegido.isEmpty())
        return;
    QString operando;
    if (operandoElegido == QLatin1String("_Una constante")) {
        QString valor;
        MensajePedirValor(QStringLiteral("Introduzca el valor de la constante: "), valor);
        operando = OperandoConstante(valor);
    } else if (operandoElegido == QLatin1String("_Una constante multiple")) {
        QString valores;
        MensajePedirValor(
            QStringLiteral("Introduzca el valor de las constantes separadas por una coma: "),
            valores);
        // An empty list of constants abandons the restriction, whereas an empty single constant is
        // accepted and passed to OperandoConstante.
        if (valores.trimmed().isEmpty())
            return;
        operando = OperandoConstanteMultiple(valores);
    } else if (operandoElegido.startsWith(QLatin1String("_Una variable"))) {
        QString nombre;
        MensajePedirValor(QStringLiteral("Introduzca el nombre de la variable: "), nombre);
        nombre.remove(u' ');
        // A variable without a name could not be asked for nor bound.
        if (nombre.isEmpty()) {
            MensajeAviso(QStringLiteral("¡La variable necesita un nombre!"));
            return;
        }
        operando = OperandoVariable(nombre, TipoCampo(campo), lista);
    } else {
        operando = operandoElegido;
    }
    // Repeats are allowed, so a restriction identical to an existing one is added too.
    // EliminarElemento takes care of that by removing by row.
    Anadir(Restricciones, {ElementoRestriccion(campo, operador, operando)}, true);
}

// Builds a join condition from a left field and either a right field or a constant. As in
// AgregarRestriccion, leaving a picker without a choice abandons it.
void TfGENECINF::AgregarVinculo()
{
    namespace d = disenador_informes;
    const QStringList campos = TodosLosCampos();
    const QString izquierda =
        d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Campo (Parte A)"), false, true),
                         campos))
            .value(0);
    if (izquierda.isEmpty())
        return;
    const QString elegido =
        d::lineas(
            Elegir(d::parametros(QStringLiteral("Seleccion de Campo (Parte B)"), false, false),
                   QStringList{QStringLiteral("Una constante")} +
                       LineasDeTexto(OrdenarLineas(campos.join(CRLF)))))
            .value(0);
    if (elegido.isEmpty())
        return;
    QString derecha = elegido;
    if (elegido == QLatin1String("Una constante")) {
        QString valor;
        MensajePedirValor(QStringLiteral("Introduzca el valor de la constante: "), valor);
        derecha = OperandoConstante(valor);
    }
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Es un vínculo no restrictivo (LEFT JOIN)?"),
                    QStringLiteral("NO"), respuesta);
    // Only the exact answer "SI" makes the link a LEFT JOIN. The question starts at "NO", so the
    // restrictive join is the default.
    Anadir(Vinculos, {ElementoVinculo(izquierda, derecha, respuesta == QLatin1String("SI"))}, true);
}

void TfGENECINF::AgregarOrdenacion()
{
    namespace d = disenador_informes;
    // The candidates are worked out from the current definition, so what can be ordered by depends
    // on what the other lists hold at this moment.
    Anadir(Ordenacion,
           d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Ordenación"), true, true),
                            CandidatosOrden(GetDefinicion()))));
}

void TfGENECINF::AgregarGrupos()
{
    namespace d = disenador_informes;
    // Lets the candidate function ask for a field's type by name, so it does not need to know
    // where table structures are stored. AgregarSumatorios passes the same lookup.
    const auto tipo = [this](const QString &Campo) { return TipoCampo(Campo); };
    Anadir(Grupos,
           d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Grupos"), true, true),
                            CandidatosGrupo(GetDefinicion(), tipo))));
}

void TfGENECINF::AgregarSumatorios()
{
    namespace d = disenador_informes;
    const auto tipo = [this](const QString &Campo) { return TipoCampo(Campo); };
    Anadir(Sumatorios,
           d::lineas(Elegir(d::parametros(QStringLiteral("Seleccion de Sumatorios"), true, true),
                            CandidatosSumatorio(GetDefinicion(), tipo))));
}

// Works on a copy of the definition, because removing a table or a column also removes what refers
// to it in other lists. The window is refilled once, at the end, and a "NO" to the question leaves
// everything as it was.
void TfGENECINF::EliminarElemento(Lista L)
{
    QListWidget *lista = ListaDe(L);
    const int fila = lista->currentRow();
    if (fila < 0)
        return;
    const QString elemento = lista->item(fila)->text();
    DefinicionInforme definicion = GetDefinicion();
    if (L == Tablas || L == Columnas) {
        // The question names a column without its title: for "CLIENTES.NOMBRE AS 'Cliente'" it
        // shows "CLIENTES.NOMBRE".
        const QString nombre = L == Tablas ? elemento : disenador_informes::hastaBlanco(elemento);
        QString respuesta;
        MensajePregunta(
            QStringLiteral("Esta acción eliminará todas las referencias del informe a "
                           "la %1 %2. ¿Está seguro de continuar?")
                .arg(L == Tablas ? QStringLiteral("tabla") : QStringLiteral("columna"), nombre),
            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return;
        if (L == Tablas)
            EliminarTabla(definicion, elemento);
        else
            EliminarColumna(definicion, fila);
    }
    // The element itself (EliminarTabla keeps the table's row), then the one before it selected.
    QStringList *listas[kListas] = {&definicion.Tablas,        &definicion.Columnas,
                                    &definicion.Restricciones, &definicion.Ordenacion,
                                    &definicion.Vinculos,      &definicion.Grupos,
                                    &definicion.Sumatorios};
    QStringList &propia = *listas[L];
    if (L == Columnas) {
        // EliminarColumna removed it already.
    } else if (fila < propia.size() && propia.at(fila) == elemento) {
        propia.removeAt(fila);
    } else {
        propia.removeOne(elemento);
    }
    PonerListas(definicion);
    // Has to follow PonerListas, which selects a row of its own. Removing row 3 selects row 2;
    // removing row 0 stays at 0.
    ListaDe(L)->setCurrentRow(qMax(0, fila - 1));
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// Does nothing on the first row or without a selection, where currentRow is -1.
void TfGENECINF::SubirElemento(Lista L)
{
    QListWidget *lista = ListaDe(L);
    const int fila = lista->currentRow();
    if (fila <= 0)
        return;
    // takeItem hands over the item and insertItem gives it back to the list, so it moves without
    // being copied. In A, B, C with row 2, taking C and inserting it at 1 gives A, C, B.
    lista->insertItem(fila - 1, lista->takeItem(fila));
    lista->setCurrentRow(fila - 1);
    ActualizarSentenciaSQL();
}

void TfGENECINF::BajarElemento(Lista L)
{
    QListWidget *lista = ListaDe(L);
    const int fila = lista->currentRow();
    if (fila < 0 || fila >= lista->count() - 1)
        return;
    // The index counts in the list already shortened by takeItem. In A, B, C with row 0, taking A
    // leaves B, C, and inserting at 1 gives B, A, C.
    lista->insertItem(fila + 1, lista->takeItem(fila));
    lista->setCurrentRow(fila + 1);
    ActualizarSentenciaSQL();
}

// Asks for a new title for the current column, proposing the present one or, if it has none, an
// abbreviation of the field name.
void TfGENECINF::LBColumnasDblClick()
{
    const int fila = LBColumnas->currentRow();
    if (fila < 0)
        return;
    const QString columna = LBColumnas->item(fila)->text();
    // A parenthesis is what marks a column as an expression. It is then called "Expresion" in the
    // dialog; a plain one shows its field, so "CLIENTES.NOMBRE AS 'Cliente'" is asked for as
    // "NOMBRE".
    const bool expresion = columna.contains(u'(');
    const QString base = disenador_informes::antesDeComo(columna);
    const QString nombre = expresion ? QStringLiteral("Expresion") : base.section(u'.', 1);
    QString titulo = TituloElemento(columna);
    // The quotes belong to the stored element and not to the title, so the user edits the text
    // without them.
    titulo.remove(u'\'');
    if (titulo.isEmpty())
        titulo = AbreviarTexto(nombre, 1);
    MensajePedirValor(QStringLiteral("Introduzca el Título para la columna ") + nombre, titulo);
    // An expression keeps its title when the answer is empty: its result column needs a name.
    if (expresion && titulo.trimmed().isEmpty())
        return;
    DefinicionInforme definicion = GetDefinicion();
    // The column is addressed by row and not by text, so the right one changes even if two columns
    // read alike. An empty title reaches this point for plain columns only.
    RetitularColumna(definicion, fila, titulo);
    PonerListas(definicion);
    LBColumnas->setCurrentRow(fila);
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

void TfGENECINF::LBOrdenacionDblClick()
{
    QListWidgetItem *item = LBOrdenacion->currentItem();
    if (!item)
        return;
    item->setText(AlternarDescendente(item->text()));
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// --- Validation --------------------------------------------------------------------------------

QString TfGENECINF::ValidarInforme(const QString &Opciones)
{
    const DefinicionInforme definicion = GetDefinicion();
    if (!OrdenComienzaPorGrupos(definicion.Ordenacion, definicion.Grupos)) {
        QString respuesta;
        MensajePregunta(QStringLiteral("La secuencia de Ordenación deberia ser idéntica a la de "
                                       "los Grupos en sus primeros elementos. ¿Desea corregir "
                                       "esta anomalía?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI")) {
            PonerElementos(Ordenacion, OrdenCorregido(definicion.Ordenacion, definicion.Grupos), 0);
            // Has to come before the trial below, which uses the stored SQL: without it the former
            // order would be tested instead of the corrected one.
            ActualizarSentenciaSQL(QStringLiteral("Forzado"));
        }
    }
    QString respuesta;
    try {
        respuesta = ProbarSentenciaInforme(Sesion().Conexion(), SentenciaSQL());
    } catch (const std::exception &error) {
        // A failure thrown by the database gets the same "Error" prefix as a returned one, so both
        // follow a single path from here on.
        respuesta = QStringLiteral("Error: ") + QString::fromUtf8(error.what());
    }
    // A silent call gets the text back before either result window is opened.
    if (Opciones.contains(QLatin1String("Silenciosa")))
        return respuesta;
    if (!respuesta.startsWith(QLatin1String("Error"))) {
        MensajeInformacion(QStringLiteral("El informe es correcto"));
        return respuesta;
    }
    // Escaping comes before the line breaks are inserted; the other way round, the <br> tags would
    // be escaped too and shown as text.
    QString detalle = respuesta.toHtmlEscaped();
    detalle.replace(u'\n', QStringLiteral("<br>"));
    detalle.remove(u'\r');
    VisualizarDetalle(QStringLiteral("<font face=\"Verdana\" size=\" %1\"><b>La Sentencia SQL es "
                                     "incorrecta</b><br><br><font color=\"red\">%2</font></font>")
                          .arg(ScaleValue(2))
                          .arg(detalle),
                      QStringLiteral("Informe de Validación de la Sentencia SQL"),
                      QStringLiteral("Interprete=HTML\r\nFormato=550,250"));
    return respuesta;
}

// --- Window -------------------------------------------------------------------------------------

void TfGENECINF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Translation runs on the first show only, when the child widgets already exist. The flag is
    // set before the service is looked up, so later shows skip it whatever happened the first
    // time.
    if (m_traducido)
        return;
    m_traducido = true;
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->SetInternacionalizacion(*this);
}

void TfGENECINF::keyPressEvent(QKeyEvent *event)
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        int tecla = event->key();
        // The standard handler gets the key in a variable it can change. A zero afterwards means
        // it has used the key, and the event must not go on to the widget.
        servicios->FormKeyDownStandard(this, tecla, event->modifiers());
        if (tecla == 0)
            return;
    }
    QWidget::keyPressEvent(event);
}

void TfGENECINF::closeEvent(QCloseEvent *event)
{
    // Leaving by the window's own close offers to save as "&Salir" does.
    if (!m_cerrando && InformeModificado()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("El informe ha sido modificado. ¿Desea guardarlo antes de "
                                       "salir?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI"))
            GuardarInforme(NombreInforme());
    }
    event->accept();
}

bool TfGENECINF::eventFilter(QObject *Objeto, QEvent *Evento)
{
    if (Objeto == edNombreInforme && Evento->type() == QEvent::MouseButtonDblClick) {
        BuscarDatosDBEdit();
        // Returning true stops the event here, so the line edit does not also select the word
        // under the pointer.
        return true;
    }
    return QWidget::eventFilter(Objeto, Evento);
}

void AbrirConfiguracionInformes()
{
    QWidget *formulario = nullptr;
    // Hands over a function that creates the form instead of a finished one, so nothing is built
    // until LlamarPrograma calls it. The application component is the owner of the new form.
    DatosVentanasPrograma::LlamarPrograma(
        [] { return new TfGENECINF(&plat::Component::Application()); }, formulario,
        QStringLiteral("fGENECINF"), QString());
}
