// The grid component: its data source, options, columns, row height and popup menu, and how
// tables find the grid that shows them.

#include "grid.h"

#include "component_routines.h"
#include "data_source.h"
#include "grid_model.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace grid {

// The grids alive now, in order of creation: a table finds its grid among them.
std::vector<TOKTDBGrid *> &rejillasVivas()
{
    // The pointers own nothing: a grid's constructor adds it and its destructor takes it out, so a
    // table that searches here meets live grids and no others.
    static std::vector<TOKTDBGrid *> rejillas;
    return rejillas;
}

// Tables find the grid that shows them: the first grid on screen over the table, else the
// first over it.
void instalarBuscador()
{
    static bool instalado = false;
    if (instalado)
        return;
    instalado = true;
    InstalarBuscadorRejillaTabla([](const TOKTTable &tabla) -> RejillaTabla * {
        TOKTDBGrid *encontrada = nullptr;
        for (TOKTDBGrid *rejilla : rejillasVivas()) {
            if (rejilla->DataSet() != &tabla)
                continue;
            if (rejilla->isVisible())
                return rejilla;
            if (!encontrada)
                encontrada = rejilla;
        }
        return encontrada;
    });
}

} // namespace grid

// --- Columns -------------------------------------------------------------------------------------

ColumnaRejilla::ColumnaRejilla(TOKTDBGrid &rejilla)
    : m_rejilla(rejilla)
{}

void ColumnaRejilla::SetFieldName(const QString &value)
{
    if (value == m_campo)
        return;
    m_campo = value;
    // Passing true marks a change in the set of columns shown, as here and in SetVisible. The
    // setters that pass false alter how a column looks, and the widths are then applied again at
    // once.
    m_rejilla.columnasCambiadas(true);
}

plat::Field *ColumnaRejilla::Field() const
{
    // Looked up at each call and not kept, so the column holds no pointer to a field of a table
    // that has closed. With no data set, a closed one or no field name the result is null, and the
    // callers below fall back to values of their own.
    const plat::DataSet *ds = m_rejilla.DataSet();
    if (!ds || !ds->Active() || m_campo.isEmpty())
        return nullptr;
    return ds->FindField(m_campo);
}

void ColumnaRejilla::SetTitleCaption(const QString &value)
{
    m_titulo = value;
    m_rejilla.columnasCambiadas(false);
}

void ColumnaRejilla::SetTitleAlignment(Qt::Alignment value)
{
    if (value == m_alineacionTitulo)
        return;
    m_alineacionTitulo = value;
    m_rejilla.columnasCambiadas(false);
}

// The caller's title comes first, then the field's label, then the bare field name when there is
// no field, as with a closed table. Setting an empty title therefore gives the field's label back.
QString ColumnaRejilla::Encabezado() const
{
    if (!m_titulo.isEmpty())
        return m_titulo;
    const plat::Field *campo = Field();
    return campo ? campo->DisplayLabel() : m_campo;
}

Qt::Alignment ColumnaRejilla::Alignment() const
{
    if (m_alineacion)
        return *m_alineacion;
    const plat::Field *campo = Field();
    return campo ? campo->Alignment() : Qt::AlignLeft | Qt::AlignVCenter;
}

void ColumnaRejilla::SetAlignment(Qt::Alignment value)
{
    m_alineacion = value;
    m_rejilla.columnasCambiadas(false);
}

// A width set by code or dragged by the user wins over the one worked out from the field and the
// grid's font; 64 serves while there is no field.
int ColumnaRejilla::Width() const
{
    if (m_ancho)
        return *m_ancho;
    const plat::Field *campo = Field();
    return campo ? plat::DataSetModel::columnWidth(*campo, m_rejilla.font()) : 64;
}

void ColumnaRejilla::SetWidth(int value)
{
    m_ancho = std::max(0, value);
    m_rejilla.columnasCambiadas(false);
}

bool ColumnaRejilla::Visible() const
{
    if (m_visible)
        return *m_visible;
    // A column of the caller's own shows unless hidden itself; a default one as its field.
    if (!m_rejilla.Columns().PorDefecto())
        return true;
    const plat::Field *campo = Field();
    return !campo || campo->Visible();
}

void ColumnaRejilla::SetVisible(bool value)
{
    // While m_visible holds no value, a call stores one even if it matches what is shown already.
    // From then on the column no longer follows its field's own visibility.
    if (m_visible && *m_visible == value)
        return;
    m_visible = value;
    m_rejilla.columnasCambiadas(true);
}

int ColumnaRejilla::Index() const
{
    const ColumnasRejilla &columnas = m_rejilla.Columns();
    for (int i = 0; i < columnas.Count(); ++i) {
        if (columnas[i] == this)
            return i;
    }
    return -1;
}

ColumnasRejilla::ColumnasRejilla(TOKTDBGrid &rejilla)
    : m_rejilla(rejilla)
{}

ColumnasRejilla::~ColumnasRejilla() = default;

ColumnaRejilla *ColumnasRejilla::PorCampo(const QString &FieldName) const
{
    for (const auto &columna : m_columnas) {
        if (columna->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return columna.get();
    }
    return nullptr;
}

ColumnaRejilla *ColumnasRejilla::Add()
{
    // The first Add on default columns throws them away and turns m_porDefecto off, so the caller
    // starts from an empty list that Sincronizar no longer touches. The collection owns the new
    // column, and the pointer returned is good until Clear destroys it.
    ColumnaRejilla *nueva = nullptr;
    m_rejilla.Modelo().CambiarColumnas([this, &nueva] {
        if (m_porDefecto) {
            m_columnas.clear();
            m_porDefecto = false;
        }
        m_columnas.push_back(std::make_unique<ColumnaRejilla>(m_rejilla));
        nueva = m_columnas.back().get();
    });
    return nueva;
}

void ColumnasRejilla::Move(int From, int To)
{
    if (From == To || From < 0 || To < 0 || From >= Count() || To >= Count())
        return;
    m_rejilla.Modelo().CambiarColumnas([this, From, To] {
        auto columna = std::move(m_columnas[size_t(From)]);
        // To is the place in the finished list, as the insertion follows the removal: with A B C
        // D, Move(0, 2) first leaves B C D and then gives B C A D.
        m_columnas.erase(m_columnas.begin() + From);
        m_columnas.insert(m_columnas.begin() + To, std::move(columna));
        // Without this the next Sincronizar would put the columns back in the order of the fields.
        m_porDefecto = false;
    });
    m_rejilla.trasReiniciarModelo();
}

void ColumnasRejilla::Clear()
{
    // The columns are destroyed with their widths and titles, so pointers got from Add or PorCampo
    // are no longer valid. With an open table the default columns are made at once; with a closed
    // one the list stays empty until a later Sincronizar finds it open.
    m_rejilla.Modelo().CambiarColumnas([this] {
        m_columnas.clear();
        m_porDefecto = true;
        Sincronizar(m_rejilla.DataSet());
    });
    m_rejilla.trasReiniciarModelo();
}

void ColumnasRejilla::Sincronizar(const plat::DataSet *DataSet)
{
    // Closed, the columns stay as they were: a table closed and opened again (a window of
    // another size, multi-selection, an export) finds them as it left them.
    if (!m_porDefecto || !DataSet || !DataSet->Active())
        return;
    const std::vector<plat::Field *> &campos = DataSet->FieldList();
    bool iguales = campos.size() == m_columnas.size();
    for (size_t i = 0; iguales && i < campos.size(); ++i)
        iguales =
            campos[i]->FieldName().compare(m_columnas[i]->FieldName(), Qt::CaseInsensitive) == 0;
    if (iguales)
        return;
    std::vector<std::unique_ptr<ColumnaRejilla>> nuevas;
    for (const plat::Field *campo : campos) {
        // A column whose field is still there is moved over with its width, title and visibility.
        // The test for null is needed because a column already moved leaves an empty pointer
        // behind in m_columnas.
        auto anterior = std::find_if(m_columnas.begin(), m_columnas.end(), [campo](const auto &c) {
            return c && c->FieldName().compare(campo->FieldName(), Qt::CaseInsensitive) == 0;
        });
        if (anterior != m_columnas.end()) {
            nuevas.push_back(std::move(*anterior));
        } else {
            nuevas.push_back(std::make_unique<ColumnaRejilla>(m_rejilla));
            // Written directly, since SetFieldName would call on the model in the middle of the
            // rebuild.
            nuevas.back()->m_campo = campo->FieldName();
        }
    }
    // Columns not moved are destroyed here: with columns A B C and fields C A D, C and A are kept,
    // D is new and B goes.
    m_columnas = std::move(nuevas);
}

// --- The grid ------------------------------------------------------------------------------------

TOKTDBGrid::TOKTDBGrid(plat::Component *AOwner, QWidget *parent)
    : QTableView(parent)
    , plat::Component(AOwner)
    , m_columnas(*this)
{
    grid::instalarBuscador();
    grid::rejillasVivas().push_back(this);
    m_modelo = std::make_unique<ModeloRejilla>(*this);
    setModel(m_modelo.get());
    setItemDelegate(new DelegadoRejilla(*this));
    // The view would post the row each time its current row changes, a new row not yet typed
    // in too; the data set posts or cancels by itself when it leaves a row.
    // (The view connects them by name, so they part by name.)
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)),
               m_modelo.get(), SLOT(submit()));
    connect(m_modelo.get(), &QAbstractItemModel::modelReset, this,
            &TOKTDBGrid::trasReiniciarModelo);
    connect(&m_modelo->Origen(), &plat::DataSetModel::currentRowChanged, this,
            &TOKTDBGrid::filaActualCambiada);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int seccion, int, int ancho) {
                // The user's width stays with the column.
                if (m_aplicandoAnchos)
                    return;
                if (ColumnaRejilla *columna = m_modelo->Columna(seccion))
                    columna->m_ancho = ancho;
            });

    // A dragged title moves the grid's column itself: the header goes back to showing the
    // model's order, which then follows the columns.
    horizontalHeader()->setSectionsMovable(true);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int desde, int hasta) { columnaArrastrada(desde, hasta); });

    // The table's scroll bar lies over the view's own, which still scrolls the rows held.
    m_barraTabla = new QScrollBar(Qt::Vertical, this);
    m_barraTabla->hide();
    m_barraTabla->setRange(0, 4);
    connect(m_barraTabla, &QAbstractSlider::actionTriggered, this, &TOKTDBGrid::Mensaje_VScroll);
    connect(m_barraTabla, &QAbstractSlider::sliderPressed, this,
            [this] { m_posicionPulsada = m_barraTabla->sliderPosition(); });
    connect(m_barraTabla, &QAbstractSlider::sliderReleased, this, &TOKTDBGrid::barraSoltada);
    if (QWidget *contenedor = verticalScrollBar()->parentWidget())
        contenedor->installEventFilter(this);

    aplicarOpciones();
    ApplyRowHeight();
}

TOKTDBGrid::~TOKTDBGrid()
{
    auto &vivas = grid::rejillasVivas();
    vivas.erase(std::remove(vivas.begin(), vivas.end(), this), vivas.end());
    // Another grid may have taken the source since. MyGrid is cleared only while it still points
    // here, or that other grid would lose its link.
    if (auto *fuente = dynamic_cast<TOKTDataSource *>(m_modelo->Origen().dataSource())) {
        if (fuente->MyGrid == this)
            fuente->MyGrid = nullptr;
    }
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void TOKTDBGrid::Loaded()
{
    plat::Component::Loaded();
    // A second pass would save the grid's own key handler as the form's and add the menu items
    // once more.
    if (m_cargada)
        return;
    m_cargada = true;
    m_onKeyDownFormulario = m_onKeyDown;
    m_onKeyDown = [this](TOKTDBGrid &, int &Key, Qt::KeyboardModifiers Shift) {
        teclaFormulario(Key, Shift);
    };
    if (m_usarAlturaFila)
        ApplyRowHeight();
    construirMenu();
}

// Reading the source also has an effect: without column lines, each title takes the alignment of
// its column. SetTitleAlignment returns early when nothing differs, so repeated calls change
// nothing further.
plat::DataSource *TOKTDBGrid::DataSource()
{
    if (!m_opciones.testFlag(OpcionRejilla::LineasColumnas)) {
        for (int i = 0; i < m_columnas.Count(); ++i)
            m_columnas[i]->SetTitleAlignment(m_columnas[i]->Alignment());
    }
    return m_modelo->Origen().dataSource();
}

void TOKTDBGrid::SetDataSource(plat::DataSource *value)
{
    // The old source lets go of the grid before the new one takes it. Setting the same source
    // again ends with the link in place, and null only detaches. Where two grids share a source,
    // the last one set is its MyGrid.
    plat::DataSource *anterior = m_modelo->Origen().dataSource();
    if (auto *fuente = dynamic_cast<TOKTDataSource *>(anterior)) {
        if (fuente->MyGrid == this)
            fuente->MyGrid = nullptr;
    }
    m_modelo->Origen().setDataSource(value);
    if (auto *fuente = dynamic_cast<TOKTDataSource *>(value))
        fuente->MyGrid = this;
    trasReiniciarModelo();
}

plat::DataSet *TOKTDBGrid::DataSet() const
{
    const plat::DataSource *fuente = m_modelo->Origen().dataSource();
    return fuente ? fuente->DataSet() : nullptr;
}

TOKTTable *TOKTDBGrid::Tabla() const
{
    return dynamic_cast<TOKTTable *>(DataSet());
}

void TOKTDBGrid::SetOptions(OpcionesRejilla value)
{
    const bool multiSeleccionAntes = m_opciones.testFlag(OpcionRejilla::MultiSeleccion);
    m_opciones = value;
    aplicarOpciones();
    m_modelo->ColumnasCambiadas(false); // editing may have changed
    TOKTTable *tabla = Tabla();
    if (multiSeleccionAntes || !value.testFlag(OpcionRejilla::MultiSeleccion) || !tabla ||
        !tabla->Active()) {
        return;
    }
    // Selected rows must stay where they are: the table loads all its rows.
    const QString marca = tabla->BookMark();
    // Opening can rebuild the columns, so what was visible is noted by name beforehand and given
    // back below. A column whose place now holds another name is left alone.
    std::vector<std::pair<QString, bool>> visibles;
    for (int i = 0; i < m_columnas.Count(); ++i)
        visibles.emplace_back(m_columnas[i]->FieldName(), m_columnas[i]->Visible());
    try {
        tabla->Close();
        tabla->Open();
        for (int i = 0; i < m_columnas.Count() && size_t(i) < visibles.size(); ++i) {
            if (m_columnas[i]->FieldName() == visibles[size_t(i)].first)
                m_columnas[i]->SetVisible(visibles[size_t(i)].second);
        }
        tabla->SetBookMark(marca);
    } catch (const std::exception &error) {
        informarFallo(error);
    }
}

void TOKTDBGrid::columnaArrastrada(int desdeVista, int hastaVista)
{
    {
        // Back to the model's order: the move is made in the columns.
        const QSignalBlocker bloqueo(horizontalHeader());
        // A drag from 0 to 2 is undone by moving 2 to 0. With the header's signals blocked, this
        // does not count as another drag.
        horizontalHeader()->moveSection(hastaVista, desdeVista);
    }
    const ColumnaRejilla *origen = m_modelo->Columna(desdeVista);
    const ColumnaRejilla *destino = m_modelo->Columna(hastaVista);
    if (!origen || !destino)
        return;
    const int desde = origen->Index();
    const int hasta = destino->Index();
    if (desde == hasta)
        return;
    // The handler runs once the columns are in their new order, and it gets places in Columns, not
    // positions in the header.
    plat::guarded([&] {
        m_columnas.Move(desde, hasta);
        if (m_onColumnMoved)
            m_onColumnMoved(*this, desde, hasta);
    });
}

void TOKTDBGrid::aplicarOpciones()
{
    horizontalHeader()->setVisible(m_opciones.testFlag(OpcionRejilla::Titulos));
    verticalHeader()->setVisible(m_opciones.testFlag(OpcionRejilla::Indicador));
    horizontalHeader()->setSectionResizeMode(
        m_opciones.testFlag(OpcionRejilla::RedimensionarColumnas) ? QHeaderView::Interactive
                                                                  : QHeaderView::Fixed);
    // Qt draws both sets of lines or neither, so one of the two options is enough to show both.
    setShowGrid(m_opciones.testFlag(OpcionRejilla::LineasColumnas) ||
                m_opciones.testFlag(OpcionRejilla::LineasFilas));
    setTabKeyNavigation(m_opciones.testFlag(OpcionRejilla::Tabulador));
    setEditTriggers(m_opciones.testFlag(OpcionRejilla::Edicion)
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    const bool multi = m_opciones.testFlag(OpcionRejilla::MultiSeleccion);
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
    // Multi-selection takes whole rows even without SeleccionFila, as SelectedRows reads the rows
    // that are selected in full.
    setSelectionBehavior(multi || m_opciones.testFlag(OpcionRejilla::SeleccionFila)
                             ? QAbstractItemView::SelectRows
                             : QAbstractItemView::SelectItems);
    // Qt draws with the Inactive colours while the window is not the active one. With
    // SiempreMostrarSeleccion they get the Active highlight, so the selection looks the same;
    // otherwise the application's own are put back, which undoes an earlier setting.
    QPalette paleta = palette();
    const QPalette base = QGuiApplication::palette();
    const QPalette::ColorGroup grupo = m_opciones.testFlag(OpcionRejilla::SiempreMostrarSeleccion)
                                           ? QPalette::Active
                                           : QPalette::Inactive;
    paleta.setColor(QPalette::Inactive, QPalette::Highlight,
                    base.color(grupo, QPalette::Highlight));
    paleta.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    base.color(grupo, QPalette::HighlightedText));
    setPalette(paleta);
}

void TOKTDBGrid::SetCustomRowHeight(int value)
{
    // Values under 9 are ignored and the earlier height stays. An accepted value is kept even
    // while custom heights are off, and is used once they are turned on.
    if (value == m_alturaFila || value < 9)
        return;
    m_alturaFila = value;
    if (m_usarAlturaFila)
        ApplyRowHeight();
}

void TOKTDBGrid::SetUseCustomRowHeight(bool value)
{
    if (value == m_usarAlturaFila)
        return;
    m_usarAlturaFila = value;
    ApplyRowHeight();
}

void TOKTDBGrid::ApplyRowHeight()
{
    const int altura = m_usarAlturaFila
                           ? m_alturaFila
                           : QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 4;
    QHeaderView *filas = verticalHeader();
    // The header keeps its sections from going below its minimum size, which could be larger than
    // a small custom height, so the minimum is lowered before the height is set.
    filas->setMinimumSectionSize(std::min(altura, 9));
    filas->setSectionResizeMode(QHeaderView::Fixed);
    filas->setDefaultSectionSize(altura);
    for (int fila = 0; fila < filas->count(); ++fila) {
        if (filas->sectionSize(fila) != altura)
            filas->resizeSection(fila, altura);
    }
    viewport()->update();
    colocarBarra();
}

void TOKTDBGrid::columnasCambiadas(bool estructura)
{
    m_modelo->ColumnasCambiadas(estructura);
    if (!estructura)
        aplicarAnchos();
}

void TOKTDBGrid::aplicarAnchos()
{
    // setColumnWidth makes the header emit sectionResized. The flag keeps that from being stored
    // as the user's width, which would fix a width that should still follow the field.
    m_aplicandoAnchos = true;
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        setColumnWidth(c, m_modelo->Columna(c)->Width());
    m_aplicandoAnchos = false;
}

void TOKTDBGrid::trasReiniciarModelo()
{
    aplicarAnchos();
    actualizarModoBarra();
    seguirConjuntoDatos();
}

bool TOKTDBGrid::Mostrandose() const
{
    return isVisible();
}

int TOKTDBGrid::FilasVisibles() const
{
    // The inner limit avoids a division by zero; the outer one gives one row even to a very low
    // grid. Partly shown rows do not count: 470 pixels at 20 a row give 23.
    const int altura = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / altura);
}

bool TOKTDBGrid::MultiSeleccion() const
{
    return m_opciones.testFlag(OpcionRejilla::MultiSeleccion);
}

QList<QByteArray> TOKTDBGrid::SelectedRows() const
{
    QList<QByteArray> marcas;
    plat::DataSet *ds = m_modelo->Origen().dataSet();
    if (!ds || !selectionModel())
        return marcas;
    std::vector<int> filas;
    for (const QModelIndex &indice : selectionModel()->selectedRows())
        filas.push_back(indice.row());
    std::sort(filas.begin(), filas.end());
    if (TOKTTable *tabla = Tabla()) {
        // The key of each row, read in place.
        for (int fila : filas) {
            // lector is not used by name, but it must be alive while GetBookmark reads the row it
            // was made for.
            plat::DataSet::RowReader lector(*ds, fila);
            marcas.append(tabla->GetBookmark());
        }
        return marcas;
    }
    // Other data sets name their rows only from the current one.
    const int actual = ds->Position();
    // The walk moves the current row, which the controls on the data set should not follow.
    // EnableControls has to run on both ways out, hence the catch that throws again.
    ds->DisableControls();
    try {
        for (int fila : filas) {
            // Rows count from 0 and record numbers from 1, so row 0 is record 1; the same shift
            // puts the current row back afterwards.
            ds->SetRecNo(fila + 1);
            marcas.append(ds->GetBookmark());
        }
        ds->SetRecNo(actual + 1);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    return marcas;
}

void TOKTDBGrid::informarFallo(const std::exception &error) const
{
    // The grid is the sender: the handler may close the form that holds it.
    plat::reportUnhandled(error, const_cast<TOKTDBGrid *>(this));
}

// --- Popup menu ----------------------------------------------------------------------------------

void TOKTDBGrid::construirMenu()
{
    const bool existia = m_menu != nullptr;
    if (!m_menu)
        m_menu = new QMenu(this);
    TOKTDBGridPopupHandler &manejador = TOKTDBGridPopupHandler::Instancia();
    auto *exportar = new QAction(QStringLiteral("Exportar a Excel"), m_menu);
    auto *preguntar = new QAction(QStringLiteral("Preguntar a la IA"), m_menu);
    connect(exportar, &QAction::triggered, &manejador,
            &TOKTDBGridPopupHandler::ExportarAExcelMenuClick);
    connect(preguntar, &QAction::triggered, &manejador,
            &TOKTDBGridPopupHandler::PreguntarIAMenuClick);
    // The new actions have the menu as parent but are not in its list until inserted, so this
    // holds the form's own items. Inserting both before the first of them gives Exportar,
    // Preguntar and then the form's; in an empty menu the null makes insertAction append.
    const QList<QAction *> propias = m_menu->actions();
    QAction *primera = propias.isEmpty() ? nullptr : propias.front();
    m_menu->insertAction(primera, exportar);
    m_menu->insertAction(primera, preguntar);
    // The form's own items stay apart from the grid's.
    if (existia && m_menu->actions().size() > 2)
        m_menu->insertSeparator(m_menu->actions().at(2));
}

void TOKTDBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // Noted before the menu opens: one menu may serve several grids, and popup returns at once, so
    // the click arrives later and has to find its grid from this record.
    TOKTDBGridPopupHandler::Instancia().MenuAbiertoEn(m_menu, this);
    m_menu->popup(event->globalPos());
    event->accept();
}

TOKTDBGridPopupHandler &TOKTDBGridPopupHandler::Instancia()
{
    // Made once and kept for the run, as the items of every grid's popup point at it.
    static TOKTDBGridPopupHandler *instancia = new TOKTDBGridPopupHandler;
    return *instancia;
}

TOKTDBGrid *TOKTDBGridPopupHandler::RejillaDeMenu(const QMenu *menu) const
{
    for (const auto &[abierto, rejilla] : m_abiertos) {
        if (abierto == menu)
            return rejilla.data();
    }
    return nullptr;
}

void TOKTDBGridPopupHandler::MenuAbiertoEn(QMenu *menu, TOKTDBGrid *rejilla)
{
    for (auto &[abierto, anterior] : m_abiertos) {
        if (abierto == menu) {
            anterior = rejilla;
            return;
        }
    }
    m_abiertos.emplace_back(menu, rejilla);
    // Without this a later menu made at the same address would find the grid of the old one. The
    // pointer is only compared here, as the menu is already being destroyed.
    connect(menu, &QObject::destroyed, this, [this, menu] {
        m_abiertos.erase(std::remove_if(m_abiertos.begin(), m_abiertos.end(),
                                        [menu](const auto &e) { return e.first == menu; }),
                         m_abiertos.end());
    });
}

TOKTDBGrid *TOKTDBGridPopupHandler::rejillaDelClic() const
{
    // sender() is valid only while a slot called by a signal runs, so this is for the two click
    // slots and gives null when called otherwise. An action can belong to several widgets, so the
    // menus among them are tried until one has a grid.
    const auto *accion = qobject_cast<const QAction *>(sender());
    if (!accion)
        return nullptr;
    for (QObject *objeto : accion->associatedObjects()) {
        if (const auto *menu = qobject_cast<const QMenu *>(objeto)) {
            if (TOKTDBGrid *rejilla = RejillaDeMenu(menu))
                return rejilla;
        }
    }
    return nullptr;
}

void TOKTDBGridPopupHandler::ExportarAExcelMenuClick()
{
    TOKTDBGrid *rejilla = rejillaDelClic();
    if (!rejilla)
        return;
    plat::guarded([rejilla] { rejilla->ExportarAExcel(QString(), QString()); }, rejilla);
}

void TOKTDBGridPopupHandler::PreguntarIAMenuClick()
{
    TOKTDBGrid *rejilla = rejillaDelClic();
    if (!rejilla)
        return;
    plat::guarded([rejilla] { rejilla->PreguntarIAGrid(); }, rejilla);
}
