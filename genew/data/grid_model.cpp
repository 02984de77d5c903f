// The grid's model: the data set core's model arranged by the grid's columns.

#include "grid_model.h"

#include "grid.h"

#include "base/exception_guard.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QPainter>

#include <optional>

// Arranges the source model's cells by the grid's visible columns. Rows keep their numbers; a view
// column goes through m_visibles to its grid column, and indiceOrigen takes that column's field to
// the source's column. A reset of the source opens in origenAntesDeReiniciar and closes in
// origenReiniciado, and m_reiniciando keeps column changes between the two from starting a second
// reset. The delegate finds the column it paints through the same list.
ModeloRejilla::ModeloRejilla(TOKTDBGrid &rejilla)
    : m_rejilla(rejilla)
{
    connect(&m_origen, &QAbstractItemModel::modelAboutToBeReset, this,
            &ModeloRejilla::origenAntesDeReiniciar);
    connect(&m_origen, &QAbstractItemModel::modelReset, this, &ModeloRejilla::origenReiniciado);
    connect(&m_origen, &QAbstractItemModel::dataChanged, this, &ModeloRejilla::origenCambiado);
    connect(&m_origen, &plat::DataSetModel::currentRowChanged, this, [this](int fila) {
        // The indicator moves with the current row.
        const int anterior = m_filaIndicador;
        m_filaIndicador = fila;
        const int filas = rowCount();
        // The old row may no longer exist, for example row 9 when 5 rows remain, so it is checked
        // against the present count. When both rows are equal this signal alone covers them.
        if (anterior >= 0 && anterior < filas)
            emit headerDataChanged(Qt::Vertical, anterior, anterior);
        if (fila >= 0 && fila < filas && fila != anterior)
            emit headerDataChanged(Qt::Vertical, fila, fila);
    });
}

ModeloRejilla::~ModeloRejilla() = default;

ColumnaRejilla *ModeloRejilla::Columna(int columna) const
{
    return columna >= 0 && size_t(columna) < m_visibles.size() ? m_visibles[size_t(columna)]
                                                               : nullptr;
}

int ModeloRejilla::ColumnaVista(const ColumnaRejilla *columna) const
{
    for (size_t c = 0; c < m_visibles.size(); ++c) {
        if (m_visibles[c] == columna)
            return int(c);
    }
    return -1;
}

void ModeloRejilla::ColumnasCambiadas(bool estructura)
{
    if (m_reiniciando)
        return; // the reset under way rebuilds them
    if (estructura) {
        beginResetModel();
        reconstruir();
        endResetModel();
        return;
    }
    const int columnas = columnCount();
    if (columnas > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnas - 1);
        // Without rows there is no last cell to name, so only the titles are announced.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnas - 1));
    }
}

void ModeloRejilla::CambiarColumnas(const std::function<void()> &cambio)
{
    // The source's reset is already open and ends by rebuilding the list, so the change just runs.
    if (m_reiniciando) {
        cambio();
        return;
    }
    beginResetModel();
    // The list holds bare pointers. Emptying it first means nothing can reach, through Columna, a
    // column that the change destroys.
    m_visibles.clear();
    try {
        cambio();
    } catch (...) {
        // A failed change may have been partly made: the list is rebuilt from the columns that
        // remain and the reset is closed before the exception goes on, or the views would stay in
        // an unfinished reset.
        reconstruir();
        endResetModel();
        throw;
    }
    reconstruir();
    endResetModel();
}

// Emits nothing, so callers run it inside a reset. With columns A, B (hidden) and C, view column 0
// is A and 1 is C.
void ModeloRejilla::reconstruir()
{
    m_visibles.clear();
    // A closed data set shows nothing, whatever the columns.
    if (!m_origen.dataSet())
        return;
    ColumnasRejilla &columnas = m_rejilla.Columns();
    for (int i = 0; i < columnas.Count(); ++i) {
        if (columnas[i]->Visible())
            m_visibles.push_back(columnas[i]);
    }
}

void ModeloRejilla::origenAntesDeReiniciar()
{
    if (m_reiniciando)
        return;
    // Set before beginResetModel, whose signal may lead back to ColumnasCambiadas.
    m_reiniciando = true;
    beginResetModel();
}

void ModeloRejilla::origenReiniciado()
{
    // Opens the reset if the source gave no warning of its own, so that endResetModel below has
    // its pair.
    if (!m_reiniciando)
        beginResetModel();
    // Comes before reconstruir, which reads the columns this leaves.
    m_rejilla.Columns().Sincronizar(m_origen.dataSet());
    reconstruir();
    m_reiniciando = false;
    endResetModel();
}

void ModeloRejilla::origenCambiado(const QModelIndex &desde, const QModelIndex &hasta)
{
    const int columnas = columnCount();
    const int filas = rowCount();
    if (columnas == 0 || !desde.isValid() || !hasta.isValid() || hasta.row() >= filas)
        return;
    // Whole rows are announced: source columns do not match view columns by number, and a column
    // that reads its field directly has no source column at all.
    emit dataChanged(index(desde.row(), 0), index(hasta.row(), columnas - 1));
    emit headerDataChanged(Qt::Vertical, desde.row(), hasta.row()); // the indicator's state
}

QModelIndex ModeloRejilla::indiceOrigen(int fila, const ColumnaRejilla *columna) const
{
    if (!columna)
        return QModelIndex();
    const int c = m_origen.columnOf(columna->Field());
    return c < 0 ? QModelIndex() : m_origen.index(fila, c);
}

int ModeloRejilla::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_origen.rowCount();
}

int ModeloRejilla::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visibles.size());
}

QVariant ModeloRejilla::data(const QModelIndex &index, int role) const
{
    const ColumnaRejilla *columna = Columna(index.column());
    if (!columna || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    // Answered before the source is asked, so the grid column's alignment wins over the source's.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columna->Alignment());
    const QModelIndex origen = indiceOrigen(index.row(), columna);
    if (origen.isValid())
        return m_origen.data(origen, role);
    plat::DataSet *ds = m_origen.dataSet();
    const plat::Field *campo = columna->Field();
    if (!ds || !campo || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    try {
        // The reader lives until the text has been built, then goes as the block is left, also on
        // an exception.
        plat::DataSet::RowReader lector(*ds, index.row());
        return role == Qt::DisplayRole ? campo->DisplayText() : campo->Text();
    } catch (const std::exception &) {
        return QVariant(); // a failing text handler paints an empty cell; painting goes on
    }
}

QVariant ModeloRejilla::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole)
            return QVariant();
        const plat::DataSet *ds = m_origen.dataSet();
        // Position and state are read afresh here; m_filaIndicador only tells which header
        // sections to repaint.
        if (!ds || section != ds->Position())
            return QString();
        switch (ds->State()) {
        case plat::DataSetState::Edit:
            return QStringLiteral("I");
        case plat::DataSetState::Insert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("▶");
        }
    }
    const ColumnaRejilla *columna = Columna(section);
    if (!columna)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return columna->Encabezado();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columna->TitleAlignment());
    default:
        return QVariant();
    }
}

Qt::ItemFlags ModeloRejilla::flags(const QModelIndex &index) const
{
    const ColumnaRejilla *columna = Columna(index.column());
    if (!columna)
        return Qt::NoItemFlags;
    const QModelIndex origen = indiceOrigen(index.row(), columna);
    Qt::ItemFlags banderas =
        origen.isValid() ? m_origen.flags(origen) : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The grid's option can only take editing away: a cell the source holds read-only stays so.
    if (!m_rejilla.Options().testFlag(OpcionRejilla::Edicion))
        banderas &= ~Qt::ItemIsEditable;
    return banderas;
}

bool ModeloRejilla::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A hidden field or an unknown column gives an invalid index, so the write is refused with
    // false.
    const QModelIndex origen = indiceOrigen(index.row(), Columna(index.column()));
    return origen.isValid() && m_origen.setData(origen, value, role);
}

bool ModeloRejilla::submit()
{
    // The base class would return true without doing anything, and the source would never hear of
    // the request.
    return m_origen.submit();
}

void ModeloRejilla::revert()
{
    m_origen.revert();
}

// --- Painting ------------------------------------------------------------------------------------

DelegadoRejilla::DelegadoRejilla(TOKTDBGrid &rejilla)
    : QStyledItemDelegate(&rejilla)
    , m_rejilla(rejilla)
{}

void DelegadoRejilla::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // Qt's painting goes first, so the handler draws over a finished cell.
    QStyledItemDelegate::paint(painter, option, index);
    const TOKTDBGrid::DrawColumnCellEvent &manejador = m_rejilla.OnDrawColumnCell();
    ColumnaRejilla *columna = m_rejilla.Modelo().Columna(index.column());
    if (!manejador || !columna)
        return;
    const TOKTDBGrid::DrawColumnCellEvent llamada = manejador; // the handler may replace itself
    // The view uses one painter for many cells; a pen or font the handler sets must not reach the
    // next one.
    painter->save();
    plat::guarded(
        [&] {
            plat::DataSet *ds = m_rejilla.DataSet();
            // Declared outside the test so that the reader, when there is a data set, lasts
            // through the handler's call.
            std::optional<plat::DataSet::RowReader> lector;
            if (ds)
                lector.emplace(*ds, index.row());
            llamada(m_rejilla, *painter, option.rect, columna->Index(), *columna, option.state);
        },
        &m_rejilla);
    painter->restore();
}
