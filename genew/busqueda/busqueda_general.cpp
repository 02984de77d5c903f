/*
 * Runs a modal search window over one table or view and hands the picked row or rows back as text.
 * An opening resets the state of the shared form, overlays the user's stored settings on the
 * defaults, and lets the show event set the mode and perhaps search at once. A search builds a
 * request from the text, the field filters and the caller's filter, then opens either a table read
 * by key windows or a plain query behind the same data source. The text box, the mode button and
 * the remembered mode are kept in step by one switching method. Closing saves the settings before
 * the result is read from the data set, which stays open until the next opening.
 */
#include "busqueda/busqueda_general.h"

#include "busqueda/configuracion_busqueda.h"
#include "busqueda/consulta_busqueda.h"

#include "busqueda/visor_memo.h"
#include "common/campos_no_visibles.h"
#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/rutinas_rejilla.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/campos_no_visibles.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/ejecutar_query.h"
#include "datamodule/instancia_modulo_datos.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/parametros_sentencias.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/textos_idioma.h"
#include "dialogs/visor_detalle.h"
#include "services/adaptacion_formularios.h"
#include "services/geneinic.h"
#include "services/seleccion_opciones.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "base/window_teardown.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace busqueda_general {

// These are the names under which the settings are looked up in Configuracion and compared with
// the entries of AjustesBusqueda(). A name that differs from its entry there would skip the
// special reading and writing of that setting without any error.
const QString kLimite = QStringLiteral("Número Máximo de Registros a Mostrar");
const QString kTiempo = QStringLiteral("Tiempo de Espera Máximo");
const QString kModalidad = QStringLiteral("Modalidad de Búsqueda por Defecto");
const QString kMostrar = QStringLiteral("Mostrar Resultados Siempre");
const QString kRejilla = QStringLiteral("Formato de Rejilla");

// The text after Clave up to the next "," in Opciones read with a "," at both ends.
QString opcionHastaComa(const QString &Opciones, const QString &Clave)
{
    // The added commas let the last option end like the others. With "Titulo=Piezas" the text is
    // ",Titulo=Piezas,": the key is found at 1, the value starts at 1 + 7 = 8, the next comma is
    // at 14, and the 6 characters between are "Piezas". A value therefore ends at its first comma:
    // "DatoABuscar=A,100" gives "A".
    const QString texto = u',' + Opciones + u',';
    const qsizetype inicio = texto.indexOf(Clave, 0, Qt::CaseInsensitive);
    if (inicio < 0)
        return QString();
    const qsizetype desde = inicio + Clave.size();
    return texto.mid(desde, texto.indexOf(u',', desde) - desde);
}

QPushButton *boton(QWidget *padre, const QString &nombre, const QString &texto,
                   const QString &ayuda)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setToolTip(ayuda);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would press it.
    // Enter belongs here to FormKeyDown and FormKeyPress, which search or pick a row depending on
    // the focus.
    b->setAutoDefault(false);
    return b;
}

// A text to compare without regard to case or accents, as the search does.
QString plegado(const QString &Texto)
{
    // Form D splits an accented letter into its base and a combining mark, and the marks are then
    // dropped: "José" becomes "Jose" and folds to "jose". Both sides of a comparison must pass
    // through here, as DBGrid1DrawColumnCell does with the cell and the word.
    QString sinMarcas;
    for (const QChar c : Texto.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            sinMarcas += c;
    }
    return sinMarcas.toCaseFolded();
}

QString textoCampo(const plat::Field *campo)
{
    // A field that does not exist and a field that is NULL both give an empty string, so callers
    // can pass the result of FindField without testing it.
    return campo && !campo->IsNull() ? campo->AsString() : QString();
}

bool tiempoAgotado(const std::exception &Error)
{
    // The pointer form of dynamic_cast gives null for other exception types, so they count as "not
    // a time-out" and abrirTabla1 throws them on.
    const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&Error);
    return sql && sql->kind() == plat::sql::SqlError::Kind::Timeout;
}

bool esIntro(int Key)
{
    // Qt reports the main key as Key_Return and the one on the numeric keypad as Key_Enter.
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

} // namespace busqueda_general

using namespace busqueda_general;

EditorRegistroINI &EnlaceEditorRegistroINI()
{
    // The hook is returned by reference so that the program can assign it. While it is empty,
    // pbConfigurarClick and pbFiltrarClick behave as if the user had cancelled the editor.
    static EditorRegistroINI enlace;
    return enlace;
}

// Builds the controls once; the form is then reused between openings, so what depends on the table
// or the caller is set in BusquedaGeneral. Slots that can throw run inside plat::guarded, since an
// exception must not travel through Qt's event loop.
TfGENEBUSG::TfGENEBUSG(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEBUSG"));
    setWindowTitle(QStringLiteral("Búsqueda General"));
    resize(576, 380);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);

    PanelToolBar = new QWidget(this);
    PanelToolBar->setObjectName(QStringLiteral("PanelToolBar"));
    auto *barra = new QHBoxLayout(PanelToolBar);
    pbConfigurar = boton(PanelToolBar, QStringLiteral("pbConfigurar"), QStringLiteral("Configurar"),
                         QStringLiteral("Configurar la búsqueda"));
    pbImprimir = boton(PanelToolBar, QStringLiteral("pbImprimir"), QStringLiteral("Listado"),
                       QStringLiteral("Listado Programable del resultado de la búsqueda"));
    pbLimpiar = boton(PanelToolBar, QStringLiteral("pbLimpiar"), QStringLiteral("Limpiar"),
                      QStringLiteral("Limpiar el Texto a Buscar y los Filtros por Campos"));
    pb_ConmutarBusqueda = new QToolButton(PanelToolBar);
    pb_ConmutarBusqueda->setObjectName(QStringLiteral("pb_ConmutarBusqueda"));
    pb_ConmutarBusqueda->setText(QStringLiteral("C"));
    pb_ConmutarBusqueda->setAutoRaise(true);
    pb_ConmutarBusqueda->setToolTip(
        QStringLiteral("Conmutar entre búsqueda Directa/Comprehensiva/Restrictiva/Limitada"));
    lbTipoBusqueda = new QLabel(EtiquetaModo(ModoBusqueda::Comprehensiva), PanelToolBar);
    lbTipoBusqueda->setObjectName(QStringLiteral("lbTipoBusqueda"));
    for (QWidget *w :
         {static_cast<QWidget *>(pbConfigurar), static_cast<QWidget *>(pbImprimir),
          static_cast<QWidget *>(pbLimpiar), static_cast<QWidget *>(pb_ConmutarBusqueda),
          static_cast<QWidget *>(lbTipoBusqueda)})
        barra->addWidget(w);
    barra->addStretch();
    pbAyuda_BusquedaGeneral = new QToolButton(PanelToolBar);
    pbAyuda_BusquedaGeneral->setObjectName(QStringLiteral("pbAyuda_BusquedaGeneral"));
    pbAyuda_BusquedaGeneral->setText(QStringLiteral("?"));
    pbAyuda_BusquedaGeneral->setAutoRaise(true);
    pbAyuda_BusquedaGeneral->setToolTip(QStringLiteral("Ver el vídeo de ayuda (Búsqueda General)"));
    barra->addWidget(pbAyuda_BusquedaGeneral);
    capa->addWidget(PanelToolBar);
    accionIndiceContenido =
        new QAction(QStringLiteral("Crear índice de búsqueda por contenido"), PanelToolBar);
    accionIndiceContenido->setObjectName(QStringLiteral("accionIndiceContenido"));
    // Hidden until BusquedaGeneral knows whether the object is a table and the user an
    // administrator. The panel's context menu is made of its own actions, so visibility alone
    // decides whether it is offered.
    accionIndiceContenido->setVisible(false);
    PanelToolBar->addAction(accionIndiceContenido);
    PanelToolBar->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(accionIndiceContenido, &QAction::triggered, this,
            [this] { plat::guarded([this] { CrearIndiceBusquedaContenido(); }); });

    PanelBuscar = new QWidget(this);
    PanelBuscar->setObjectName(QStringLiteral("PanelBuscar"));
    auto *buscar = new QHBoxLayout(PanelBuscar);
    auto *etiqueta = new QLabel(QStringLiteral("Texto a buscar"), PanelBuscar);
    etiqueta->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    TextoABuscar = new plat::Edit(this, PanelBuscar, QStringLiteral("TextoABuscar"));
    TextoABuscar->setObjectName(QStringLiteral("TextoABuscar"));
    TextoABuscar->SetOnDblClick([this](QWidget &) { plat::guarded([this] { pbBuscarClick(); }); });
    TextoABuscar->setToolTip(
        QStringLiteral("Introduzca las palabras que desee separadas por coma"));
    pbFiltrar = boton(PanelBuscar, QStringLiteral("pbFiltrar"), QStringLiteral("Filtrar"),
                      QStringLiteral("Filtrado por campos"));
    pbBuscar = boton(PanelBuscar, QStringLiteral("pbBuscar"), QStringLiteral("Buscar"),
                     QStringLiteral("Hacer efectiva la búsqueda"));
    buscar->addWidget(etiqueta);
    buscar->addWidget(TextoABuscar, 1);
    buscar->addWidget(pbFiltrar);
    buscar->addWidget(pbBuscar);
    capa->addWidget(PanelBuscar);

    DBGrid1 = new TOKTDBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    // Editing is taken out of the default options: the grid shows results, and both data sets
    // behind it are read-only.
    DBGrid1->SetOptions(TOKTDBGrid::kOpcionesPorDefecto & ~OpcionesRejilla(OpcionRejilla::Edicion));
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: navy"));
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    capa->addWidget(DBGrid1, 1);

    auto *pie = new QWidget(this);
    auto *capaPie = new QHBoxLayout(pie);
    DBNavigator1 = new QWidget(pie);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *capaNavegador = new QHBoxLayout(DBNavigator1);
    capaNavegador->setContentsMargins(0, 0, 0, 0);
    capaNavegador->setSpacing(0);
    // The four buttons differ just in the DataSet step they call, passed as a pointer to member.
    // The data set is looked up at the moment of the click, because searches change it and
    // openings delete and recreate the objects.
    const auto navegar = [this, capaNavegador](const char *nombre, const char *texto,
                                               const char *ayuda, void (plat::DataSet::*paso)()) {
        auto *b = new QToolButton(DBNavigator1);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(ayuda));
        b->setFocusPolicy(Qt::NoFocus); // the grid keeps the focus, as with a navigator
        connect(b, &QToolButton::clicked, this, [this, paso] {
            plat::guarded([this, paso] {
                if (plat::DataSet *datos = Resultados(); datos && datos->Active())
                    (datos->*paso)();
            });
        });
        capaNavegador->addWidget(b);
        return b;
    };
    navegar("DBNavigator1Primero", "|<", "Ir al Primer Registro", &plat::DataSet::First);
    navegar("DBNavigator1Anterior", "<", "Ir al Registro Anterior", &plat::DataSet::Prior);
    navegar("DBNavigator1Siguiente", ">", "Ir al Registro Siguiente", &plat::DataSet::Next);
    navegar("DBNavigator1Ultimo", ">|", "Ir al Ultimo Registro", &plat::DataSet::Last);
    capaPie->addWidget(DBNavigator1);
    capaPie->addStretch();
    pbAceptar = boton(pie, QStringLiteral("pbAceptar"), QStringLiteral("&Seleccionar"),
                      QStringLiteral("Aceptar el registro seleccionado"));
    pbCancelar = boton(pie, QStringLiteral("pbCancelar"), QStringLiteral("C&ancelar"),
                       QStringLiteral("Abandonar sin seleccionar ningún registro"));
    capaPie->addWidget(pbAceptar);
    capaPie->addWidget(pbCancelar);
    capa->addWidget(pie);

    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    // These first objects keep the pointers valid before any opening. BusquedaGeneral deletes them
    // and puts new ones in the same members, so no code may hold on to the old pointers.
    Tabla1 = new TOKTTable(this);
    Tabla1->SetName(QStringLiteral("Tabla1"));
    Tabla1->SetReadOnly(true);
    Query1 = new TOKTQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    Query1->SetReadOnly(true);

    connect(pbBuscar, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pbBuscarClick(); }); });
    connect(pbLimpiar, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { LimpiarBusqueda(); }); });
    connect(pbConfigurar, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pbConfigurarClick(); }); });
    connect(pbFiltrar, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pbFiltrarClick(); }); });
    connect(pbImprimir, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pbImprimirClick(); }); });
    connect(pbAceptar, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pbAceptarClick(); }); });
    connect(pbCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(pb_ConmutarBusqueda, &QToolButton::clicked, this,
            [this] { plat::guarded([this] { pb_ConmutarBusquedaClick(); }); });
    connect(pbAyuda_BusquedaGeneral, &QToolButton::clicked, this,
            [this] { plat::guarded([this] { pbAyuda_BusquedaGeneralClick(); }); });
    connect(TextoABuscar, &QLineEdit::textChanged, this,
            [this] { plat::guarded([this] { TextoABuscarChange(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { plat::guarded([this, c] { DBGrid1TitleClick(c); }); });
    // Marks a move made by the user, which done() asks about. ajustarRejilla blocks the header's
    // signals while it applies a stored layout, so that its own moves do not raise this flag.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { DBGrid1Modificado = true; });
    DBGrid1->SetOnDrawColumnCell(
        [this](TOKTDBGrid &, QPainter &Canvas, const QRect &Rect, int, ColumnaRejilla &Column,
               QStyle::State State) { DBGrid1DrawColumnCell(Canvas, Rect, Column, State); });
    // Mouse presses in a scroll area arrive at its viewport, not at the grid, so the filter for
    // the memo button has to sit there.
    DBGrid1->viewport()->installEventFilter(this);

    for (QWidget *control :
         {static_cast<QWidget *>(pbConfigurar), static_cast<QWidget *>(pbImprimir),
          static_cast<QWidget *>(pbLimpiar), static_cast<QWidget *>(pb_ConmutarBusqueda),
          static_cast<QWidget *>(etiqueta), static_cast<QWidget *>(TextoABuscar),
          static_cast<QWidget *>(pbFiltrar), static_cast<QWidget *>(pbBuscar),
          static_cast<QWidget *>(pbAceptar), static_cast<QWidget *>(pbCancelar),
          static_cast<QWidget *>(pbAyuda_BusquedaGeneral)}) {
        // The mode button's letter is state, not a text to translate.
        QString texto;
        if (auto *b = qobject_cast<QPushButton *>(control))
            texto = b->text();
        else if (auto *l = qobject_cast<QLabel *>(control))
            texto = l->text();
        // Keeps the Spanish text and tooltip of the control as the source for traducir(). For the
        // box and the tool buttons the text stays empty and just the tooltip is translated.
        m_textos.append({control, texto, control->toolTip()});
    }

    // The preview sees keys before the focused control. The handlers receive the key by reference,
    // and clearing it is how they mark it as spent.
    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };
}

TfGENEBUSG::~TfGENEBUSG()
{
    // The grid's viewport is filtered here and its signals reach this window: neither may
    // while ~QWidget destroys them.
    plat::detachFromChildren(*this);
    // The grid lets go of the data source before the child objects are destroyed, so it does not
    // react to a source or data set that is going away.
    DBGrid1->SetDataSource(nullptr);
}

TfGENEBUSG &fGENEBUSG()
{
    // The QPointer turns null when the form is destroyed, so the next call builds a new one
    // instead of returning a dangling reference.
    static QPointer<TfGENEBUSG> instancia;
    if (!instancia)
        instancia = new TfGENEBUSG(&plat::Component::Application());
    return *instancia;
}

plat::DataSet *TfGENEBUSG::Resultados() const
{
    // A closed data set counts as none. Callers test a single pointer to know that there is a
    // result, which may still have no rows.
    plat::DataSet *datos = DataSource1->DataSet();
    return datos && datos->Active() ? datos : nullptr;
}

bool TfGENEBUSG::multiseleccion() const
{
    return Opciones.contains(QLatin1String("Multiseleccion"), Qt::CaseInsensitive);
}

QString TfGENEBUSG::ajuste(const QString &Nombre) const
{
    return GetValorLista(Nombre, Configuracion);
}

// --- Opening -------------------------------------------------------------------------------------

std::optional<QStringList> TfGENEBUSG::BusquedaGeneral(const QString &NombreTabla_,
                                                       const QString &Filtro,
                                                       const QString &Opciones_)
{
    // Returns nullopt when the user cancels and a list when a choice is accepted; the list is
    // empty if there were no rows. Its shape depends on the opening: key values for a table, one
    // "A|100" per row with multiple selection, and "Field=value" lines for other objects.
    m_nombreTablaSQL = NombreTabla_;
    const QString nombreObjeto = ClaveTablaBusqueda(NombreTabla_);
    // Decides three later things: whether the content index is offered, whether a search may use
    // key windows, and whether the result is the key or the full row.
    m_esTabla = DatosParametrosSentencias::TipoObjetoSQLServer(
                    nombreObjeto, QStringLiteral("Database")) == QLatin1String("Table");
    Opciones = Opciones_;
    accionIndiceContenido->setVisible(
        m_esTabla && ExisteModuloDatos() &&
        Accesos().EsUsuarioAdministrador(Servicios().UsuarioActual, QStringLiteral("Silencio")));
    // A simplified opening leaves the grid and the bottom buttons. done() makes both panels
    // visible again when the window closes.
    const bool simplificada = Opciones.contains(QLatin1String("Simplificada"), Qt::CaseInsensitive);
    PanelToolBar->setVisible(!simplificada);
    PanelBuscar->setVisible(!simplificada);
    // Both branches touch both flags, since the form is reused and an earlier multiple selection
    // would otherwise remain in the grid's options.
    DBGrid1->SetOptions(multiseleccion()
                            ? DBGrid1->Options() | OpcionRejilla::SeleccionFila |
                                  OpcionRejilla::MultiSeleccion
                            : DBGrid1->Options() & ~OpcionesRejilla(OpcionRejilla::SeleccionFila) &
                                  ~OpcionesRejilla(OpcionRejilla::MultiSeleccion));
    // Fresh data sets for each opening, bound to the connections of the moment.
    DataSource1->SetDataSet(nullptr);
    // The data source was released just above, so neither it nor the grid still points at the
    // objects deleted here.
    delete Tabla1;
    delete Query1;
    Tabla1 = new TOKTTable(this);
    Tabla1->SetName(QStringLiteral("Tabla1"));
    Tabla1->SetReadOnly(true);
    Query1 = new TOKTQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    Query1->SetReadOnly(true);

    NombreTabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla_);
    // Both the name received and the original one are checked against the general database. An
    // empty m_baseDatos stands for the main database: CrearIndiceBusquedaContenido picks its
    // connection by it, and GuardarConfiguracionBusqueda stores nothing when it is filled.
    m_baseDatos = EsTablaBDGeneral(NombreTabla_) || EsTablaBDGeneral(NombreTabla)
                      ? fGENEINIC().DatabaseGeneral->DatabaseName()
                      : QString();
    Query1->SetDatabaseName(m_baseDatos);
    Tabla1->SetDatabaseName(m_baseDatos);
    const QString titulo = opcionHastaComa(Opciones, QStringLiteral("Titulo="));
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Búsqueda General en la tabla ") + NombreTabla
                                    : titulo);

    ListaCampos =
        DatosPosicionesTabla::NombreCamposTabla(NombreTabla_, QStringLiteral("CfgExtendida"))
            .split(u';', Qt::SkipEmptyParts);
    {
        // The old text goes without a signal, so that clearing it does not switch the mode with
        // settings that belong to the previous opening.
        const QSignalBlocker bloqueo(TextoABuscar);
        TextoABuscar->clear();
    }
    // This change does signal, and TextoABuscarChange may switch the mode to suit the text. What
    // that leaves in CfgModalidadBusqueda and CfgBusquedaLimitada is reset a few lines below, and
    // showEvent then applies the configured mode.
    TextoABuscar->setText(opcionHastaComa(Opciones, QStringLiteral("DatoABuscar=")));
    FiltroCampos.clear();
    FiltroRestrictivo = Filtro;
    // The field name is the part of the line before the first comma. Columns hidden from the user
    // leave the list here, before a search or the content index is built from it.
    ListaCampos.removeIf([](const QString &linea) {
        return DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(linea.section(u',', 0, 0));
    });
    // The defaults come first and cargarConfiguracion writes over them, so a setting missing from
    // the stored value keeps its default.
    Configuracion = ConfiguracionInicialBusqueda();
    CfgModalidadBusqueda = QStringLiteral("Comprehensiva");
    CfgBusquedaLimitada.clear();
    CfgDBGridColumns.clear();
    DBGrid1Modificado = false;
    // The grid's columns start from the fields of each search: a column the user moved in an
    // earlier opening made the columns the grid's own, and they stayed in that order, or stayed
    // the earlier table's columns, in the openings that followed.
    DBGrid1->Columns().Clear();
    cargarConfiguracion();
    // Builds the empty filter list from the table's columns: "Serie;Numero" becomes
    // "Serie=\r\nNumero=\r\n". FiltroCampos starts as its lines, without any "\r" that splitting
    // may leave.
    FiltroCamposInicial.clear();
    for (const QString &campo :
         DatosPosicionesTabla::NombreCamposTabla(NombreTabla_).split(u';', Qt::SkipEmptyParts))
        FiltroCamposInicial += campo + QStringLiteral("=\r\n");
    FiltroCampos = LineasDeTexto(FiltroCamposInicial);
    FiltroCampos.replaceInStrings(QStringLiteral("\r"), QString());
    CamposIndice = DatosPosicionesTabla::NombreCamposIndice(NombreTabla_, QString());

    Resultado.clear();
    // While this call runs, showEvent may make the first search and done() saves the settings. The
    // data sets are still open when it returns, which is what lets elementosResultado read the
    // chosen row.
    const int respuesta = plat::presenter().execModal(*this);
    if (respuesta != QDialog::Accepted)
        return std::nullopt;
    const QStringList elementos = elementosResultado();
    Resultado = elementos.join(QStringLiteral("\r\n"));
    return elementos;
}

void TfGENEBUSG::cargarConfiguracion()
{
    // One stored text holds the choices of several tables, and the part for this one is cut out by
    // its key. Some settings carry extra data after their name, which is split off here into the
    // Cfg members so that Configuracion keeps plain values.
    const QString almacenado = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("DatosBusquedaG"), QString());
    const QString valorTabla = ValorTablaBusqueda(almacenado, ClaveTablaBusqueda(m_nombreTablaSQL));
    for (const AjusteBusqueda &a : AjustesBusqueda()) {
        QString valor;
        if (!LeerAjusteTabla(valorTabla, ClaveCortaAjuste(a.Nombre), valor))
            continue;
        if (a.Nombre == kRejilla) {
            // Anything other than "Auto" is the column list itself, such as "Serie 60;Nombre 200".
            // It goes to CfgDBGridColumns for ajustarRejilla, and the setting reads
            // "Personalizado".
            if (valor != QLatin1String("Auto")) {
                CfgDBGridColumns = valor.split(u';', Qt::SkipEmptyParts);
                valor = QStringLiteral("Personalizado");
            } else {
                CfgDBGridColumns.clear();
            }
        } else if (a.Nombre == kModalidad) {
            const QStringList partes = valor.split(QStringLiteral(">>"));
            // "Auto" carries the last mode used and, for the limited mode, its column.
            // "Auto>>Limitada>>Nombre" splits into three parts: the mode becomes "Limitada", the
            // column "Nombre" and the setting "Auto". A plain "Auto" has no second part, so the
            // mode is left empty and aplicarModoConfigurado falls to the comprehensive one.
            if (valor.startsWith(QLatin1String("Auto"))) {
                CfgModalidadBusqueda = partes.value(1);
                if (CfgModalidadBusqueda == QLatin1String("Limitada"))
                    CfgBusquedaLimitada = partes.value(2);
                valor = QStringLiteral("Auto");
            } else if (valor.startsWith(QLatin1String("Limitada"))) {
                CfgBusquedaLimitada = partes.value(1);
                valor = QStringLiteral("Limitada");
            } else {
                CfgBusquedaLimitada.clear();
            }
        }
        SetValorLista(a.Nombre, valor, Configuracion);
    }
}

void TfGENEBUSG::GuardarConfiguracionBusqueda()
{
    // Nothing is stored when the service setting turns it off or when the table belongs to the
    // general database.
    if (Servicios().DesactivarIndicesPorUsuarioEnBusquedas || !m_baseDatos.isEmpty())
        return;
    QList<std::pair<QString, QString>> ajustes;
    for (const AjusteBusqueda &a : AjustesBusqueda()) {
        QString valor = ajuste(a.Nombre);
        // Writes the forms that cargarConfiguracion reads, so the two methods must change
        // together. Under "Auto" the remembered mode is added; under a fixed "Limitada" the column
        // comes from the text in the box.
        if (a.Nombre == kModalidad && valor == QLatin1String("Auto")) {
            valor += QStringLiteral(">>") + CfgModalidadBusqueda;
            if (CfgModalidadBusqueda == QLatin1String("Limitada"))
                valor += QStringLiteral(">>") + CfgBusquedaLimitada;
        } else if (a.Nombre == kModalidad && valor == QLatin1String("Limitada")) {
            valor += QStringLiteral(">>") + ColumnaLimitada(TextoABuscar->text());
        } else if (a.Nombre == kRejilla && valor == QLatin1String("Personalizado")) {
            QStringList columnas;
            const QHeaderView *cabecera = DBGrid1->horizontalHeader();
            // Goes by visual position, so the list records the order the user sees. With Nombre
            // dragged before Serie it gives, for example, "Nombre 200;Serie 60".
            for (int v = 0; v < cabecera->count(); ++v) {
                const int logica = cabecera->logicalIndex(v);
                if (const ColumnaRejilla *c = DBGrid1->Modelo().Columna(logica))
                    columnas.append(c->FieldName() + u' ' +
                                    QString::number(cabecera->sectionSize(logica)));
            }
            if (columnas.isEmpty())
                continue;
            valor = columnas.join(u';');
        }
        ajustes.append({ClaveCortaAjuste(a.Nombre), valor});
    }
    const QString usuario = Servicios().UsuarioActual;
    const QString almacenado = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        usuario, QStringLiteral("DatosBusquedaG"), QString());
    const QString clave = ClaveTablaBusqueda(m_nombreTablaSQL);
    const QString nuevo = ValorTablaDeAjustes(ajustes);
    // done() calls this at every closing, so an unchanged value ends here and costs no write.
    if (ValorTablaBusqueda(almacenado, clave) == nuevo)
        return;
    if (ExisteModuloDatos())
        GrabarConfiguracionUsuario(usuario, QStringLiteral("DatosBusquedaG"),
                                   SustituirValorTablaBusqueda(almacenado, clave, nuevo));
}

// --- Modes ---------------------------------------------------------------------------------------

void TfGENEBUSG::ConmutarATipoBusqueda(const QString &Tipo)
{
    // Tipo is "D", "C", "R" or "L>>Column". An old mark comes off before a new one goes on, so
    // marks do not pile up: "*tor" switched to "R" becomes "tor" and then "&tor".
    QString texto = TextoABuscar->text();
    if (texto.startsWith(u'*') || texto.startsWith(u'&'))
        texto.remove(0, 1);
    pb_ConmutarBusqueda->setText(Tipo.left(1));
    ModoBusqueda modo = ModoBusqueda::Comprehensiva;
    if (Tipo.startsWith(u'D') || Tipo.startsWith(u'R')) {
        const QString marca = Tipo.startsWith(u'D') ? QStringLiteral("*") : QStringLiteral("&");
        // A text of the limited mode is a heading with its column, not words to look for, so it is
        // dropped whole and the mark alone stays.
        texto = texto.startsWith(QLatin1String("Buscar en ")) ? marca : marca + texto;
        modo = Tipo.startsWith(u'D') ? ModoBusqueda::Directa : ModoBusqueda::Restrictiva;
    } else if (Tipo.startsWith(u'L')) {
        const qsizetype marca = Tipo.indexOf(QStringLiteral(">>"));
        CfgBusquedaLimitada = marca < 0 ? QString() : Tipo.mid(marca + 2);
        // Without a column the limited mode takes those of the index "Clave2". If there are none
        // either, the search stays comprehensive but the button keeps its "L", so the next click
        // still moves on to "D" instead of going round between "C" and "R".
        if (CfgBusquedaLimitada.isEmpty())
            CfgBusquedaLimitada = DatosPosicionesTabla::NombreCamposIndice(
                m_nombreTablaSQL, QStringLiteral("Clave2"));
        if (!CfgBusquedaLimitada.isEmpty()) {
            texto = TextoBusquedaLimitada(CfgBusquedaLimitada);
            modo = ModoBusqueda::Limitada;
        }
    }
    lbTipoBusqueda->setText(EtiquetaModo(modo));
    // The mode is remembered just under "Auto". With a fixed setting, a switch lasts for this
    // opening and does not alter what is stored.
    if (ajuste(kModalidad) == QLatin1String("Auto"))
        CfgModalidadBusqueda = NombreModo(modo);
    if (isActiveWindow())
        TextoABuscar->setFocus();
    if (TextoABuscar->text() != texto) {
        // setText signals textChanged, which would call TextoABuscarChange and come back here. The
        // flag cuts that loop.
        m_cambiandoTexto = true;
        TextoABuscar->setText(texto);
        m_cambiandoTexto = false;
    }
    // The cursor goes after the mark or the heading, so that the user's next keys add to the
    // search text.
    TextoABuscar->setCursorPosition(int(texto.size()));
}

void TfGENEBUSG::pb_ConmutarBusquedaClick()
{
    // The cycle is D, C, R, L and back to D. The step to L carries the last limited column, so
    // going round does not lose it.
    const QString letra = pb_ConmutarBusqueda->text();
    if (letra == QLatin1String("D"))
        ConmutarATipoBusqueda(QStringLiteral("C"));
    else if (letra == QLatin1String("C"))
        ConmutarATipoBusqueda(QStringLiteral("R"));
    else if (letra == QLatin1String("R"))
        ConmutarATipoBusqueda(QStringLiteral("L>>") + CfgBusquedaLimitada);
    else
        ConmutarATipoBusqueda(QStringLiteral("D"));
}

void TfGENEBUSG::TextoABuscarChange()
{
    if (m_cambiandoTexto)
        return;
    const QString letra = LetraModo(ModoDeTexto(TextoABuscar->text()));
    // Ordinary typing leaves the mode alone and ends here. Going further at each key would send
    // the cursor to the end of the text while the user edits in the middle.
    if (pb_ConmutarBusqueda->text() == letra)
        return;
    if (letra == QLatin1String("L"))
        ConmutarATipoBusqueda(QStringLiteral("L>>") + ColumnaLimitada(TextoABuscar->text()));
    else
        ConmutarATipoBusqueda(letra);
}

void TfGENEBUSG::ElegirCampoBusquedaLimitada()
{
    const QString clave2 =
        DatosPosicionesTabla::NombreCamposIndice(m_nombreTablaSQL, QStringLiteral("Clave2"));
    // The first F2 takes the columns of "Clave2" without asking. When there is no such index, or
    // the text is already a limited search, the user picks a column from the list, so a second F2
    // is the way to another column.
    if (clave2.isEmpty() || TextoABuscar->text().startsWith(QLatin1String("Buscar en "))) {
        QStringList nombres;
        for (const QString &linea : LineasDeTexto(FiltroCamposInicial))
            nombres.append(linea.section(u'=', 0, 0));
        const QString elegido =
            SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo para el filtro\r\n"
                                             "Formato=0,0,300,0"),
                              nombres.join(QStringLiteral("\r\n")));
        // Leaving the list changes nothing, because the text and filters are cleared after the
        // choice and not before.
        if (elegido.isEmpty() || elegido.startsWith(QLatin1String("Cancelar")))
            return;
        LimpiarBusqueda();
        ConmutarATipoBusqueda(QStringLiteral("L>>") + elegido);
        return;
    }
    LimpiarBusqueda();
    ConmutarATipoBusqueda(QStringLiteral("L>>") + clave2);
}

void TfGENEBUSG::LimpiarBusqueda()
{
    // Clears the field filters too, not just the text. The text is emptied before the switch to
    // "C", which would otherwise keep its words.
    FiltroCampos.clear();
    TextoABuscar->clear();
    ConmutarATipoBusqueda(QStringLiteral("C"));
}

// --- The search ----------------------------------------------------------------------------------

void TfGENEBUSG::pbBuscarClick()
{
    const QString texto = TextoABuscar->text();
    // A refused filter returns before the data sets are touched, so the earlier results stay in
    // the grid.
    if (!ValidarFiltroCampos(texto, ListaCampos, FiltroCamposInicial, FiltroCampos))
        return;
    PeticionBusqueda peticion;
    peticion.NombreTabla = m_nombreTablaSQL;
    peticion.Texto = texto;
    peticion.ListaCampos = ListaCampos;
    peticion.FiltroCampos = FiltroCampos;
    peticion.FiltroRestrictivo = FiltroRestrictivo;
    peticion.CamposVisibles = CamposVisibles;
    peticion.CamposIndice = DatosPosicionesTabla::NombreCamposIndice(m_nombreTablaSQL, QString());
    peticion.Limite = ajuste(kLimite);
    CamposIndice = QString(peticion.CamposIndice).replace(u';', u',');
    // A setting that is not a number counts as 0, which sets no time limit of its own.
    bool tiempoNumero = false;
    const int segundos = ajuste(kTiempo).toInt(&tiempoNumero);

    plat::WaitCursor espera;
    DataSource1->SetDataSet(nullptr);
    Tabla1->Close();
    Query1->Close();
    // Key windows need a real table with a key. Multiple selection and an explicit list of visible
    // columns go through Query1 instead. The choice is kept in m_ventanas because
    // DBGrid1TitleClick must reorder whichever data set is in use.
    m_ventanas = m_esTabla && !peticion.CamposIndice.isEmpty() && !multiseleccion() &&
                 CamposVisibles.trimmed().isEmpty();
    try {
        if (m_ventanas) {
            Tabla1->SetTableName(m_nombreTablaSQL);
            // Clears the order that an earlier title click may have left in Tabla1, which would
            // otherwise carry over to this search.
            Tabla1->SetIndexFieldNames(QString());
            Tabla1->SetDescendingFields(QString());
            Tabla1->SetFiltroWHERE(CondicionBusqueda(peticion));
            Tabla1->SetFiltered(true);
            // False means that the user gave up waiting. The source then stays without a data set
            // and Resultados() is null.
            if (abrirTabla1(tiempoNumero ? segundos : 0))
                DataSource1->SetDataSet(Tabla1);
        } else {
            Query1->SetSQL(SentenciaBusqueda(peticion));
            // The data set's runner applies the time-out (and asks to go on waiting).
            if (!DatosQuery::EjecutarQuery(static_cast<plat::DataSet &>(*Query1),
                                           QStringLiteral("TimeOut=") +
                                               QString::number(tiempoNumero ? segundos : 0) +
                                               u',')) {
                MensajeAviso(QStringLiteral("No ha sido posible realizar la búsqueda"));
            } else {
                DataSource1->SetDataSet(Query1);
            }
        }
    } catch (const std::exception &error) {
        // After an error the grid is left with no data rather than half a result, and the steps
        // below still run with Resultados() null.
        DataSource1->SetDataSet(nullptr);
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(error.what()));
    }
    DBGrid1->SetDataSource(DataSource1);
    // Both steps need the columns that come from the new data set, so they follow the binding of
    // the grid. Columns hidden from the user are dealt with first and the titles and stored layout
    // after.
    OcultarCamposNoVisiblesUsuario(*this);
    ajustarRejilla();
    DBGrid1->setFocus();
    NombreIndice = QStringLiteral("Por") + CamposIndice.section(u',', 0, 0);
    // The first title click after a search sorts in descending order; later clicks alternate.
    ProximaOrdenacion = QStringLiteral("Descendente");
    // The values of a direct search live in the text, not in the filter list. The list goes back
    // to empty so that they do not restrict the next search, and DBGrid1DrawColumnCell works them
    // out again from the text for its colours.
    if (texto.startsWith(u'*')) {
        FiltroCampos = LineasDeTexto(FiltroCamposInicial);
        FiltroCampos.replaceInStrings(QStringLiteral("\r"), QString());
    }
    // With multiple selection the first row is selected at once, so accepting straight away
    // returns that row.
    if (multiseleccion() && Resultados() && !Resultados()->IsEmpty())
        DBGrid1->selectRow(0);
}

bool TfGENEBUSG::abrirTabla1(int Segundos)
{
    // The first window is the search's statement: it runs under the time-out setting and, when
    // that runs out, the user chooses between waiting without limit and giving up.
    Tabla1->TiempoEsperaApertura = std::max(0, Segundos);
    try {
        Tabla1->Open();
        Tabla1->TiempoEsperaApertura = 0;
        return true;
    } catch (const std::exception &error) {
        // The limit is removed on failure as well as on success: the second Open below must run
        // without it. Errors other than a time-out go on to the caller, where pbBuscarClick shows
        // them in a message.
        Tabla1->TiempoEsperaApertura = 0;
        if (!tiempoAgotado(error))
            throw;
    }
    QString respuesta;
    MensajePregunta(QStringLiteral("El tiempo de espera para la consulta se ha agotado. ¿Desea "
                                   "continuar en cualquier caso con el proceso?. Puede llevar un "
                                   "tiempo."),
                    QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("SI")) {
        plat::WaitCursor espera;
        Tabla1->Open();
        return true;
    }
    MensajeAviso(QStringLiteral("No ha sido posible realizar la búsqueda"));
    return false;
}

void TfGENEBUSG::ajustarRejilla()
{
    plat::DataSet *datos = Resultados();
    if (!datos)
        return;
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        ColumnaRejilla *c = DBGrid1->Columns()[i];
        // The title is made from the field name, split into words and shortened, and then
        // translated if the application has a language. It is built anew after each search.
        QString titulo = AbreviarTexto(SepararPalabras(c->FieldName()), 1);
        if (!Servicios().IdiomaAplicacion.isEmpty())
            titulo = DatosIdioma::GetMsgIdioma(titulo, QString(), QString());
        c->SetTitleCaption(titulo);
        // The width of a memo column does not follow its text, which can be very long. It gets a
        // fixed width scaled to the screen, and a stored width below can still replace it.
        if (const plat::Field *campo = c->Field();
            campo && campo->DataType() == plat::FieldType::Memo)
            c->SetWidth(ScaleValue(250));
    }
    QHeaderView *cabecera = DBGrid1->horizontalHeader();
    int posicion = 0;
    for (const QString &linea : std::as_const(CfgDBGridColumns)) {
        // The width is the part after the last space, so a name with spaces survives: "Fecha Alta
        // 90" gives "Fecha Alta" and 90.
        const QString campo = linea.section(u' ', 0, -2);
        bool numero = false;
        const int ancho = linea.section(u' ', -1).toInt(&numero);
        for (int logica = 0; logica < cabecera->count(); ++logica) {
            const ColumnaRejilla *c = DBGrid1->Modelo().Columna(logica);
            if (c && c->FieldName().compare(campo, Qt::CaseInsensitive) == 0) {
                const QSignalBlocker bloqueo(cabecera);
                // The target position advances just for columns that are found, so a stored column
                // that has left the table leaves no gap. From Serie, Numero, Nombre and the list
                // "Nombre 200;Serie 60", Nombre moves from 2 to 0 and Serie, now at 1, stays at 1.
                // Numero, not listed, ends last.
                cabecera->moveSection(cabecera->visualIndex(logica), posicion++);
                cabecera->resizeSection(logica, numero ? ancho : 0);
                break;
            }
        }
    }
}

void TfGENEBUSG::DBGrid1TitleClick(int Columna)
{
    const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(Columna);
    plat::DataSet *datos = Resultados();
    // Memo columns are not sorted, and a click before any search has nothing to order.
    if (!columna || !datos || !columna->Field() ||
        columna->Field()->DataType() == plat::FieldType::Memo)
        return;
    const QString campo = columna->FieldName();
    const bool descendente = ProximaOrdenacion != QLatin1String("Ascendente");
    plat::WaitCursor espera;
    NombreIndice =
        campo + (descendente ? QStringLiteral("Descendente") : QStringLiteral("Ascendente"));
    CamposIndice = campo;
    if (m_ventanas) {
        // The key windows need a key that names one row: the column, then the primary key.
        QStringList campos{campo};
        // The clicked column is skipped in the key so that it does not appear twice. With the key
        // Serie;Numero, a click on Nombre orders by "Nombre;Serie;Numero" and a click on Numero by
        // "Numero;Serie". The direction applies to the clicked column and the rest of the key
        // stays ascending.
        for (const QString &k :
             DatosPosicionesTabla::NombreCamposIndice(m_nombreTablaSQL, QString())
                 .split(u';', Qt::SkipEmptyParts)) {
            if (k.compare(campo, Qt::CaseInsensitive) != 0)
                campos.append(k);
        }
        Tabla1->Close();
        Tabla1->SetIndexFieldNames(campos.join(u';'));
        Tabla1->SetDescendingFields(descendente ? campo : QString());
        bool tiempoNumero = false;
        const int segundos = ajuste(kTiempo).toInt(&tiempoNumero);
        if (!abrirTabla1(tiempoNumero ? segundos : 0)) {
            // The user gave up waiting for the new order. Tabla1 is closed by now, so the grid is
            // released from it and the sort direction is not advanced.
            DataSource1->SetDataSet(nullptr);
            return;
        }
    } else {
        QString sentencia = Query1->SQL();
        // The old order is cut at its last " ORDER BY " and a new one is added, so repeated clicks
        // do not stack clauses. With the key Serie;Numero, a first click on Nombre ends the
        // statement with " ORDER BY Nombre DESC,Serie,Numero". The key settles the order of rows
        // with equal names.
        const qsizetype orden = sentencia.lastIndexOf(QLatin1String(" ORDER BY "));
        if (orden >= 0)
            sentencia.truncate(orden);
        const QString llave = DatosPosicionesTabla::NombreCamposIndice(m_nombreTablaSQL, QString())
                                  .replace(u';', u',');
        sentencia += QStringLiteral(" ORDER BY ") + campo +
                     (descendente ? QStringLiteral(" DESC") : QString()) +
                     (llave.isEmpty() ? QString() : u',' + llave);
        Query1->Close();
        Query1->SetSQL(sentencia);
        DatosQuery::EjecutarQuery(*Query1, QString());
    }
    ProximaOrdenacion = descendente ? QStringLiteral("Ascendente") : QStringLiteral("Descendente");
    if (Resultados())
        Resultados()->First();
}

void TfGENEBUSG::DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                                       QStyle::State State)
{
    const plat::Field *campo = Column.Field();
    if (!campo)
        return;
    const QString texto = TextoABuscar->text();
    const QString nombre = campo->FieldName();
    QStringList filtros = FiltroCampos;
    // The values of a direct search are read again from the text, into a copy, because
    // pbBuscarClick has already emptied the filter list.
    if (texto.startsWith(u'*'))
        AsignarValoresDirectos(texto, FiltroCamposInicial, filtros);
    // Fuchsia marks a column that has its own filter, or the one a limited search looks in. It is
    // settled first and rules out red, so a cell has one reason for its colour.
    bool fucsia = !GetValorLista(nombre, filtros).isEmpty() ||
                  (ModoDeTexto(texto) == ModoBusqueda::Limitada &&
                   ColumnaLimitada(texto).compare(nombre, Qt::CaseInsensitive) == 0);
    bool rojo = false;
    const plat::FieldType tipo = campo->DataType();
    const bool numero = tipo == plat::FieldType::Float;
    const QString valor = campo->IsNull() ? QString() : campo->AsString();
    // Red marks the cells where a word was found. It applies to the comprehensive and restrictive
    // modes; the other two work on chosen columns.
    if (!fucsia && ModoDeTexto(texto) != ModoBusqueda::Directa &&
        ModoDeTexto(texto) != ModoBusqueda::Limitada && !valor.isEmpty()) {
        const QString celda = plegado(valor);
        for (QString palabra : texto.split(u',')) {
            if (palabra.startsWith(QChar(0x00AC)) || palabra.trimmed().isEmpty())
                continue;
            if (palabra.startsWith(u'&'))
                palabra.remove(0, 1);
            bool todas = true;
            // The parts joined by "**" must all be in the cell, in any order: "tor**llo" marks
            // "Tornillo". A number must also be equal, not just contain the digits: "10" is inside
            // "105", but 10 is not 105, so that cell is not marked.
            for (const QString &parte : palabra.split(QStringLiteral("**"), Qt::SkipEmptyParts)) {
                double n = 0;
                todas = todas && celda.contains(plegado(parte)) &&
                        (!numero || (plat::regional::tryStrToFloat(parte.trimmed(), n) &&
                                     n == campo->AsFloat()));
            }
            // One matching word among those separated by commas is enough, so the colour does not
            // mean that the row matches them all.
            rojo = rojo || todas;
        }
    }
    QString mostrado;
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignTop;
    if (numero && !campo->IsNull()) {
        mostrado = plat::regional::formatFloat(AdaptacionFormularios::ReasignaPlantilla(nombre),
                                               campo->AsFloat());
        alineacion = Qt::AlignRight | Qt::AlignTop;
    } else if (tipo == plat::FieldType::Memo) {
        // A memo of 100 characters or more shows its first 99 and an ellipsis. The whole text is
        // seen in the viewer.
        mostrado = valor.size() >= 100 ? valor.left(99) + QStringLiteral("...") : valor;
    } else if (tipo == plat::FieldType::DateTime && nombre.contains(QLatin1String("Hora"))) {
        mostrado = campo->IsNull() ? QString()
                                   : plat::regional::formatDateTime(QStringLiteral("hh:nn:ss"),
                                                                    campo->AsDateTime());
    } else if (!fucsia && !rojo) {
        return; // the grid's own drawing stands
    } else {
        mostrado = campo->DisplayText();
    }
    const bool seleccionada = State.testFlag(QStyle::State_Selected);
    const QPalette &paleta = DBGrid1->palette();
    // From here the cell is painted in full, so the background of the selection has to be drawn
    // too. A search colour wins over the colour of selected text.
    Canvas.fillRect(Rect, seleccionada ? paleta.highlight() : paleta.base());
    QColor color = seleccionada ? paleta.highlightedText().color() : paleta.text().color();
    if (fucsia)
        color = fGENEINIC().GetBetterColor(QColor(255, 0, 255));
    else if (rojo)
        color = fGENEINIC().GetBetterColor(QColor(255, 0, 0));
    Canvas.setPen(color);
    Canvas.drawText(Rect.adjusted(2, 2, -1, 0), int(alineacion), mostrado);
    // The button is drawn just on the current row, and eventFilter accepts clicks under the same
    // condition with the same rectangle. The two places must change together, or clicks would miss
    // the drawn button.
    if (tipo == plat::FieldType::Memo &&
        DBGrid1->indexAt(Rect.center()).row() == DBGrid1->currentIndex().row()) {
        // The ellipsis that opens the memo viewer on the cell's text.
        const QRect boton = botonMemo(Rect);
        Canvas.fillRect(boton, paleta.button());
        Canvas.setPen(paleta.buttonText().color());
        Canvas.drawRect(boton.adjusted(0, 0, -1, -1));
        Canvas.drawText(boton, Qt::AlignCenter, QStringLiteral("..."));
    }
}

// --- Dialogs -------------------------------------------------------------------------------------

void TfGENEBUSG::pbConfigurarClick()
{
    QString valores;
    for (const AjusteBusqueda &a : AjustesBusqueda())
        valores += a.Nombre + u'=' +
                   QString(a.Valores).replace(QStringLiteral("\r\n"), QStringLiteral(";")) +
                   QStringLiteral("\r\n");
    const EditorRegistroINI &editor = EnlaceEditorRegistroINI();
    const QString resultado =
        editor ? editor({ConfiguracionInicialBusqueda().join(QStringLiteral("\r\n")),
                         Configuracion.join(QStringLiteral("\r\n")),
                         QStringLiteral("Accion=CancelacionEfectiva\r\nFormato=0,0,350,0"), valores,
                         QStringLiteral("Parámetro;Valor"),
                         QStringLiteral("Configuración de la búsqueda")})
               : QStringLiteral("Cancelada");
    if (resultado.startsWith(QLatin1String("Cancelada")))
        return;
    for (const QString &linea : LineasDeTexto(resultado)) {
        const QString nombre = linea.section(u'=', 0, 0);
        // Names that Configuracion does not have are ignored, so an extra line from the editor
        // adds no setting. The value is what follows the first "=", and it may contain others.
        if (IndiceOpcion(nombre, Configuracion) >= 0)
            SetValorLista(nombre, linea.section(u'=', 1), Configuracion);
    }
    // Saved before the mode is switched. If the new mode is limited, both steps take the column
    // from the text still in the box.
    GuardarConfiguracionBusqueda();
    aplicarModoConfigurado(false);
    // Without this, the next search would still arrange the columns by the old list, because
    // ajustarRejilla looks at the list and not at the setting.
    if (ajuste(kRejilla) == QLatin1String("Auto"))
        CfgDBGridColumns.clear();
}

void TfGENEBUSG::CrearIndiceBusquedaContenido()
{
    // The right is checked again here, because hiding the menu action does not stop a direct call.
    if (!Accesos().EsUsuarioAdministrador(Servicios().UsuarioActual))
        return;
    const QString inicio =
        QStringLiteral("No es posible crear el índice de búsqueda por contenido de la tabla ") +
        NombreTabla + QStringLiteral(": ");
    // The index is built over the text made from ListaCampos, the same list that searches use. If
    // the search columns change later, the index made here still covers the earlier ones.
    const QString fila = TextoFilaBusqueda(ListaCampos);
    if (!m_esTabla || fila.isEmpty()) {
        MensajeAviso(inicio + (m_esTabla ? QStringLiteral("no tiene columnas de búsqueda.")
                                         : QStringLiteral("solo las tablas lo admiten.")));
        return;
    }
    TOKTDatabase &bd = m_baseDatos.isEmpty() ? *fGENEINIC().Database : *fGENEINIC().DatabaseGeneral;
    bool creado = false;
    try {
        const plat::WaitCursor espera;
        if (!bd.Connected())
            bd.Open();
        // False means that the engine or the table does not admit such an index, and the user is
        // told that searches still work without it. Other failures arrive as exceptions and are
        // shown with their reason.
        creado = bd.Conexion().createContainsIndex(NombreTabla, fila);
    } catch (const std::exception &error) {
        MensajeAviso(inicio + QString::fromUtf8(error.what()));
        return;
    }
    if (!creado) {
        MensajeAviso(inicio +
                     QStringLiteral("la base de datos no lo admite (en PostgreSQL hace falta la "
                                    "extensión pg_trgm y que ninguna columna de búsqueda sea de "
                                    "fecha; en SQLite, que la tabla tenga clave o algún índice). "
                                    "Las búsquedas seguirán leyendo la tabla entera."));
        return;
    }
    MensajeInformacion(QStringLiteral("Índice de búsqueda por contenido de la tabla ") +
                       NombreTabla +
                       QStringLiteral(" creado: las palabras de tres o más caracteres se buscarán "
                                      "con él en las columnas de búsqueda actuales."));
}

void TfGENEBUSG::aplicarModoConfigurado(bool AlMostrar)
{
    QString modo = ajuste(kModalidad);
    // Under "Auto" the last mode used takes the place of the setting. An empty or unknown name
    // falls to the comprehensive mode at the end.
    if (modo == QLatin1String("Auto"))
        modo = CfgModalidadBusqueda;
    if (modo == QLatin1String("Directa")) {
        ConmutarATipoBusqueda(QStringLiteral("D"));
    } else if (modo == QLatin1String("Restrictiva")) {
        ConmutarATipoBusqueda(QStringLiteral("R"));
    } else if (modo == QLatin1String("Limitada")) {
        // On showing, the column is the stored one, since the box has no limited text yet. After
        // the configuration dialog it comes from what the box says now.
        const QString columna =
            AlMostrar ? CfgBusquedaLimitada : ColumnaLimitada(TextoABuscar->text());
        ConmutarATipoBusqueda(QStringLiteral("L>>") + columna);
    } else if (modo != QLatin1String("Filtrado") || AlMostrar) {
        ConmutarATipoBusqueda(QStringLiteral("C"));
    }
}

void TfGENEBUSG::pbFiltrarClick()
{
    const QString texto = TextoABuscar->text();
    // Direct and limited searches already say in the text which column takes which value, so field
    // filters are refused instead of being mixed with them.
    if (texto.startsWith(u'*')) {
        MensajeInformacion(
            QStringLiteral("No es posible filtrar registros en una búsqueda directa"));
        return;
    }
    if (texto.startsWith(QLatin1String("Buscar en "))) {
        MensajeInformacion(
            QStringLiteral("No es posible filtrar registros en una búsqueda limitada por campo"));
        return;
    }
    GuardarConfiguracionBusqueda();
    const QStringList columnasTabla =
        DatosPosicionesTabla::NombreCamposTabla(m_nombreTablaSQL).split(u';', Qt::SkipEmptyParts);
    QStringList ofrecidas;
    // Takes a name when it is a column of the table, in the table's own spelling and once. A name
    // from an old stored layout that no longer exists is dropped.
    auto ofrecer = [&](const QString &campo) {
        for (const QString &c : columnasTabla) {
            if (c.compare(campo, Qt::CaseInsensitive) == 0 && !ofrecidas.contains(c))
                ofrecidas.append(c);
        }
    };
    // The filter window offers the columns in the order of the grid if there are results, or in
    // that of the custom layout if not. When neither gives a name, it offers the whole table.
    if (Resultados()) {
        const QHeaderView *cabecera = DBGrid1->horizontalHeader();
        for (int v = 0; v < cabecera->count(); ++v) {
            if (const ColumnaRejilla *c = DBGrid1->Modelo().Columna(cabecera->logicalIndex(v)))
                ofrecer(c->FieldName());
        }
    } else if (ajuste(kRejilla) == QLatin1String("Personalizado")) {
        for (const QString &linea : std::as_const(CfgDBGridColumns))
            ofrecer(linea.section(u' ', 0, -2));
    }
    if (ofrecidas.isEmpty())
        ofrecidas = columnasTabla;
    QString defectos;
    for (const QString &c : std::as_const(ofrecidas))
        defectos += c + QStringLiteral("=\r\n");
    const EditorRegistroINI &editor = EnlaceEditorRegistroINI();
    QStringList actuales = FiltroCampos;
    // Repeats until the filters are valid or the user cancels. The new lines go into FiltroCampos
    // to be checked; if refused, the earlier ones return there while the editor opens again with
    // what was typed. A later cancel thus leaves the previous filters in force.
    for (;;) {
        const QString resultado =
            editor ? editor({defectos, actuales.join(QStringLiteral("\r\n")),
                             QStringLiteral("Accion=CancelacionEfectiva"), QString(),
                             QStringLiteral("Campo;Valor"), QStringLiteral("Filtrado por campos")})
                   : QStringLiteral("Cancelada");
        if (resultado.startsWith(QLatin1String("Cancelada")))
            return;
        QStringList nuevos = LineasDeTexto(resultado);
        nuevos.replaceInStrings(QStringLiteral("\r"), QString());
        const QStringList anteriores = FiltroCampos;
        FiltroCampos = nuevos;
        if (ValidarFiltroCampos(TextoABuscar->text(), ListaCampos, FiltroCamposInicial,
                                FiltroCampos)) {
            pbBuscarClick();
            return;
        }
        actuales = nuevos;
        FiltroCampos = anteriores;
    }
}

void TfGENEBUSG::pbImprimirClick()
{
    plat::DataSet *datos = Resultados();
    if (!datos) {
        MensajeInformacion(QStringLiteral("Debe hacer efectiva la búsqueda previamente"));
        return;
    }
    ListadoProgramableDataSet(*datos, QStringLiteral("L.Tabla"),
                              QStringLiteral("Titulo=Listado de la tabla ") + NombreTabla);
}

void TfGENEBUSG::pbAyuda_BusquedaGeneralClick()
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->MostrarVideoAyuda(pbAyuda_BusquedaGeneral);
}

void TfGENEBUSG::pbAceptarClick()
{
    // An open result without rows also accepts, and BusquedaGeneral then returns an empty list.
    // Before any search the button works as a cancel.
    if (Resultados())
        accept();
    else
        reject();
}

// --- Showing, keys and closing -------------------------------------------------------------------

void TfGENEBUSG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    plat::guarded([this] {
        traducir();
        aplicarModoConfigurado(true);
        // Without a filter from the caller, and unless the setting asks for results at once, the
        // window waits for the user and does not read the table. The "Filtrado" setting opens the
        // filter window straight away.
        if (FiltroRestrictivo.trimmed().isEmpty() && ajuste(kMostrar) != QLatin1String("SI")) {
            if (ajuste(kModalidad) == QLatin1String("Filtrado"))
                pbFiltrarClick();
            TextoABuscar->setFocus();
            TextoABuscar->setCursorPosition(int(TextoABuscar->text().size()));
            return;
        }
        pbBuscarClick();
        // Up to 10 rows the focus goes to the grid, where Enter picks one. With more, or with no
        // result, it goes back to the box to narrow the search, undoing the focus that
        // pbBuscarClick gave to the grid.
        if (Resultados() && DBGrid1->model()->rowCount() <= 10)
            DBGrid1->setFocus();
        else
            TextoABuscar->setFocus();
    });
}

void TfGENEBUSG::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Drops the keypad flag that Qt adds to keys of the numeric pad. Otherwise its Enter would not
    // count as a key without modifiers.
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QWidget *foco = focusWidget();
    // The focus may be on a child of the grid, so both the grid and its descendants count.
    const bool enRejilla = foco && (foco == DBGrid1 || DBGrid1->isAncestorOf(foco));
    if (esIntro(Key) && mods == Qt::NoModifier && enRejilla) {
        // Enter on a row picks it, as a double click does.
        Key = 0;
        accept();
        return;
    }
    if (esIntro(Key) && mods == Qt::ControlModifier && enRejilla) {
        // Spent here: passed on, the key would come back to the form (its focus lost to the
        // viewer's window) and open the viewer again.
        Key = 0;
        DBGrid1EditButtonClick();
        return;
    }
    if (Key == Qt::Key_F2 && mods == Qt::NoModifier) {
        Key = 0;
        ElegirCampoBusquedaLimitada();
        return;
    }
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->FormKeyDownStandard(this, Key, Shift);
}

void TfGENEBUSG::FormKeyPress(QChar &Key)
{
    // In the box, Enter searches. On the grid FormKeyDown has already taken it to pick the row.
    if (Key == QChar(u'\r') && focusWidget() == TextoABuscar) {
        // The key is spent on the search: neither the box nor the standard keys see it.
        Key = QChar();
        pbBuscarClick();
        return;
    }
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->FormKeyPressStandard(this, Key);
}

QRect TfGENEBUSG::botonMemo(const QRect &Celda)
{
    // The button is as wide as the cell is high, up to 18, and sits against the right edge. In a
    // cell from x = 0 to 199 and 20 high, it is 18 wide and starts at 199 - 18 + 1 = 182. The + 1
    // is there because QRect::right() is the last pixel inside.
    const int ancho = std::min(Celda.height(), 18);
    return QRect(Celda.right() - ancho + 1, Celda.top(), ancho, Celda.height());
}

bool TfGENEBUSG::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint punto = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex indice = DBGrid1->indexAt(punto);
        const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(indice.column());
        // A click on another row goes on to the grid, which makes that row current, and its button
        // can then be pressed. Returning true for a hit keeps the press from the grid.
        if (indice.isValid() && indice.row() == DBGrid1->currentIndex().row() && columna &&
            columna->Field() && columna->Field()->DataType() == plat::FieldType::Memo &&
            botonMemo(DBGrid1->visualRect(indice)).contains(punto)) {
            DBGrid1->setCurrentIndex(indice);
            plat::guarded([this] { DBGrid1EditButtonClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfGENEBUSG::DBGrid1EditButtonClick()
{
    plat::DataSet *datos = Resultados();
    const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(DBGrid1->currentIndex().column());
    // Ctrl+Enter reaches this from whatever column is current, so the type is checked here as well
    // as in eventFilter.
    if (!datos || !columna || !columna->Field() ||
        columna->Field()->DataType() != plat::FieldType::Memo)
        return;
    const QString campo = columna->FieldName();
    fGENEVMEM().VisualizarCampoTexto(*datos, QStringLiteral("Búsqueda General; Campo ") + campo,
                                     campo);
}

void TfGENEBUSG::traducir()
{
    // From the Spanish texts each time, so that a change of language shows in the next opening.
    const bool idioma = !Servicios().IdiomaAplicacion.isEmpty();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia(); servicios && idioma)
        servicios->SetInternacionalizacion(*this, QString());
    // With no language set it gives back the Spanish text, which restores the controls after an
    // opening in another language.
    const auto traduccion = [idioma](const QString &texto) {
        return !idioma || texto.isEmpty() ? texto
                                          : DatosIdioma::GetMsgIdioma(texto, QString(), QString());
    };
    for (const TextoControl &t : std::as_const(m_textos)) {
        if (!t.Control)
            continue;
        if (auto *b = qobject_cast<QPushButton *>(t.Control))
            b->setText(traduccion(t.Texto));
        else if (auto *l = qobject_cast<QLabel *>(t.Control))
            l->setText(traduccion(t.Texto));
        t.Control->setToolTip(traduccion(t.Ayuda));
    }
}

void TfGENEBUSG::done(int r)
{
    // Accepting and cancelling both pass through here. Saving is guarded and QDialog::done stays
    // outside, so an error while saving does not keep the window open.
    plat::guarded([this] {
        PanelToolBar->setVisible(true);
        PanelBuscar->setVisible(true);
        // With a custom layout the new order is saved without asking. Otherwise a "SI" turns the
        // setting to custom before the save below, which then writes the columns as they stand in
        // the grid.
        if (ajuste(kRejilla) != QLatin1String("Personalizado") && DBGrid1Modificado) {
            QString respuesta;
            MensajePregunta(QStringLiteral("Ha cambiado el orden de las columnas de la rejilla. "
                                           "¿Desea que las búsquedas en la tabla actual mantengan "
                                           "estos cambios?"),
                            QStringLiteral("NO"), respuesta);
            if (respuesta == QLatin1String("SI")) {
                SetValorLista(kRejilla, QStringLiteral("Personalizado"), Configuracion);
                MensajeInformacion(QStringLiteral(
                    "Si desea volver al formato original, cambie el Formato de Rejilla al modo "
                    "Auto en la configuración de la búsqueda"));
            }
        }
        GuardarConfiguracionBusqueda();
    });
    QDialog::done(r);
}

// --- The result ----------------------------------------------------------------------------------

QStringList TfGENEBUSG::elementosResultado()
{
    plat::DataSet *datos = Resultados();
    QStringList elementos;
    if (!datos || datos->IsEmpty())
        return elementos;
    const QStringList clave = DatosPosicionesTabla::NombreCamposIndice(m_nombreTablaSQL, QString())
                                  .split(u';', Qt::SkipEmptyParts);
    // Gives the key of the row where the data set stands, in the order of the key's columns.
    // Without a known key, the first field takes its place.
    auto valoresClave = [&]() {
        QStringList valores;
        for (const QString &k : clave)
            valores.append(textoCampo(datos->FindField(k)));
        if (clave.isEmpty() && datos->FieldCount() > 0)
            valores.append(textoCampo(datos->Fields(0)));
        return valores;
    };
    if (multiseleccion()) {
        const QList<QByteArray> marcas = DBGrid1->SelectedRows();
        for (const QByteArray &marca : marcas) {
            // Moves the data set to the marked row, because valoresClave reads the current one.
            // The values are joined by "|" so that a row is one element, such as "A|100".
            datos->GotoBookmark(marca);
            elementos.append(valoresClave().join(u'|'));
        }
        // With no marked row, the current one is returned, so an accepted search with rows does
        // not give an empty list.
        if (marcas.isEmpty())
            elementos.append(valoresClave().join(u'|'));
        return elementos;
    }
    // For a table each key column is its own element: the row B, 200 gives "B" and "200".
    if (m_esTabla)
        return valoresClave();
    for (int i = 0; i < datos->FieldCount(); ++i) {
        const plat::Field *campo = datos->Fields(i);
        // A column hidden from the user is not handed over either.
        if (DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
            continue;
        QString valor = textoCampo(campo);
        // A line break inside a value would split it in two, because BusquedaGeneral joins the
        // elements by lines. The pair "\r\n" is replaced before the single "\n", so "a\r\nb" gives
        // "a·b" with no "\r" left over.
        valor.replace(QStringLiteral("\r\n"), QStringLiteral("·"))
            .replace(u'\n', QStringLiteral("·"));
        elementos.append(campo->FieldName() + u'=' +
                         (valor.isEmpty() ? QStringLiteral("NULL") : valor));
    }
    return elementos;
}
