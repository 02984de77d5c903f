#pragma once

#include "table.h"

#include "base/component.h"

#include <QFlags>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QPainter;
class QScrollBar;
class TOKTDBGrid;
class ModeloRejilla;
class DelegadoRejilla;
namespace plat {
class DataSet;
class DataSource;
class Field;
} // namespace plat

// What a grid offers: editing, titles, the row indicator, resizable columns, lines between
// columns and between rows (one grid of lines for either), Tab moving between cells, whole-row
// selection, the selection shown without focus, and the selection of several rows.
// ConfirmarBorrado and CancelarAlSalir are kept for the forms that set them: the grid offers no
// deletion of its own, and the data set itself drops an untouched new row when it is left.
enum class OpcionRejilla : unsigned {
    Edicion = 0x0001,
    Titulos = 0x0002,
    Indicador = 0x0004,
    RedimensionarColumnas = 0x0008,
    LineasColumnas = 0x0010,
    LineasFilas = 0x0020,
    Tabulador = 0x0040,
    ConfirmarBorrado = 0x0080,
    CancelarAlSalir = 0x0100,
    SeleccionFila = 0x0200,
    SiempreMostrarSeleccion = 0x0400,
    MultiSeleccion = 0x0800,
};
Q_DECLARE_FLAGS(OpcionesRejilla, OpcionRejilla)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpcionesRejilla)

// One column of a grid: the field it shows (by name), its title, alignment, width in pixels and
// visibility. What is not set reads through to the field: its display label (the title shown
// when the caption is empty), its alignment, its display width and its visibility.
class ColumnaRejilla
{
public:
    explicit ColumnaRejilla(TOKTDBGrid &rejilla);

    const QString &FieldName() const { return m_campo; }
    void SetFieldName(const QString &value);
    // The field of the grid's data set named FieldName, or nullptr (no field, or closed).
    plat::Field *Field() const;

    // The title's own caption (empty: the field's display label is shown) and alignment.
    const QString &TitleCaption() const { return m_titulo; }
    void SetTitleCaption(const QString &value);
    Qt::Alignment TitleAlignment() const { return m_alineacionTitulo; }
    void SetTitleAlignment(Qt::Alignment value);
    // The caption, or the field's display label when the caption is empty.
    QString Encabezado() const;

    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment value);
    // Width in pixels.
    int Width() const;
    void SetWidth(int value);
    bool Visible() const;
    void SetVisible(bool value);
    // The values the column offers for its field (a pick list); empty for none.
    const QStringList &PickList() const { return m_listaValores; }
    void SetPickList(const QStringList &value) { m_listaValores = value; }

    int Index() const;

private:
    friend class ColumnasRejilla;
    friend class TOKTDBGrid;

    TOKTDBGrid &m_rejilla;
    QString m_campo;
    QString m_titulo;
    Qt::Alignment m_alineacionTitulo = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<Qt::Alignment> m_alineacion;
    std::optional<int> m_ancho;
    std::optional<bool> m_visible;
    QStringList m_listaValores;
};

// The columns of a grid, in grid order. Until a column is added in code the grid keeps one
// column per field of its data set ("default columns"), rebuilt when the fields change; what was
// set on a default column (visibility, width, titles) stays with its field's name across
// rebuilds. Adding a column makes the columns the caller's own; Clear returns to default columns.
class ColumnasRejilla
{
public:
    explicit ColumnasRejilla(TOKTDBGrid &rejilla);
    ~ColumnasRejilla();

    int Count() const { return int(m_columnas.size()); }
    ColumnaRejilla *Items(int index) const { return m_columnas.at(size_t(index)).get(); }
    ColumnaRejilla *operator[](int index) const { return Items(index); }
    // The first column showing the field (name without regard to case), or nullptr.
    ColumnaRejilla *PorCampo(const QString &FieldName) const;
    ColumnaRejilla *Add();
    // Moves the column at From to To (both grid column indices); nothing when either is out of
    // range or they are equal.
    void Move(int From, int To);
    void Clear();
    bool PorDefecto() const { return m_porDefecto; }

    // Rebuilds the default columns from the data set's fields (the grid calls it when they
    // change).
    void Sincronizar(const plat::DataSet *DataSet);

private:
    TOKTDBGrid &m_rejilla;
    std::vector<std::unique_ptr<ColumnaRejilla>> m_columnas;
    bool m_porDefecto = true;
};

// The framework's data grid: a table view over a data source. A TOKTTable holds only a window of
// rows (table.h), so a view's own paging and scroll bar would stop at the window's edges; over a
// TOKTTable the grid turns keys, the mouse wheel and its scroll bar into the table's navigation,
// which fetches the windows, and its scroll bar tells where the table stands: at the top, in the
// middle or at the bottom of the data. Over any other data set the grid pages and scrolls as a
// plain table view does.
//
// Keys go one way, whatever sends them (the keyboard, or the on-screen keypad through
// PulsarTecla): an open cell is written before a key that moves the row, then the table's paging
// (Page Up and Down step across a window's edge, Up and Down move the table and are consumed unless
// the table is at its end; with multi-selection the table holds all its rows and the view's own
// keys extend the selection), then the OnKeyDown handler (a grid built by a form, Loaded, puts its
// own in front of the form's: Ctrl+Home and Ctrl+End go to the table's first and last rows), then
// the grid's editing keys (below) and the view's own handling, unless a handler set the key to 0.
//
// With editing in the options, over a data set that can be modified, the grid takes rows as a
// data grid does (grid_editing.cpp): a character typed on a cell opens it with that character;
// Return (and Tab) writes the cell's text to its field and goes to the next cell, and from the
// last cell of the last row to a new row appended; Down on the last row appends one, Insert
// inserts one before the current row; Esc cancels the row being edited, so an appended row
// disappears. A new row nobody typed into is never posted: leaving it drops it, and Down on it
// stays. A "." written into a decimal cell is read as the decimal comma. A text the field refuses
// is told and stays in the cell to be mended.
//
// The grid's current row follows the data set and the data set follows the current row the user
// picks. A grid built by a form also gets a popup menu with "Exportar a Excel" and "Preguntar a
// la IA" (grid_export.h). Files: grid.cpp (data source, options, columns, row height, popup),
// grid_paging.cpp (keys, scroll bar, wheel, following the data set), grid_editing.cpp (taking
// rows and cells from the keys), grid_model.cpp (the model and the cell editors), grid_export.cpp.
// Main thread only.
class TOKTDBGrid : public QTableView, public plat::Component, public RejillaTabla
{
    Q_OBJECT
    Q_PROPERTY(int CustomRowHeight READ CustomRowHeight WRITE SetCustomRowHeight)
    Q_PROPERTY(bool UseCustomRowHeight READ UseCustomRowHeight WRITE SetUseCustomRowHeight)

public:
    // Key is the key code (Qt::Key); a handler that sets it to 0 consumes the key.
    using KeyEvent = std::function<void(TOKTDBGrid &Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    // Paints over a cell the grid has just drawn: Rect is the cell, DataCol the index of Column
    // among the grid's columns, State the cell's (selected, focused ...). While it runs, the
    // data set's fields read the row being painted; the painter is saved before and restored
    // after, and what the handler throws goes to the global exception handler.
    // The user dragged a column's title: FromIndex and ToIndex are grid column indices, and the
    // grid's columns are in their new order when it runs.
    using ColumnMovedEvent = std::function<void(TOKTDBGrid &Sender, int FromIndex, int ToIndex)>;
    using DrawColumnCellEvent =
        std::function<void(TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect, int DataCol,
                           ColumnaRejilla &Column, QStyle::State State)>;

    static constexpr OpcionesRejilla kOpcionesPorDefecto =
        OpcionRejilla::Edicion | OpcionRejilla::Titulos | OpcionRejilla::Indicador |
        OpcionRejilla::RedimensionarColumnas | OpcionRejilla::LineasColumnas |
        OpcionRejilla::LineasFilas | OpcionRejilla::Tabulador | OpcionRejilla::ConfirmarBorrado |
        OpcionRejilla::CancelarAlSalir;

    explicit TOKTDBGrid(plat::Component *AOwner = nullptr, QWidget *parent = nullptr);
    ~TOKTDBGrid() override;

    // Built by a form: the form's OnKeyDown handler is kept behind the grid's own (Ctrl+Home,
    // Ctrl+End), the row height applied and the popup menu built.
    void Loaded() override;

    // The data source. Reading it first gives every column's title the alignment of its column,
    // unless the options draw lines between columns. A TOKTDataSource knows the grid that shows
    // it (MyGrid), so that the grid's scroll bar follows its table.
    plat::DataSource *DataSource();
    void SetDataSource(plat::DataSource *value);
    // The data source's data set, open or not; nullptr without one.
    plat::DataSet *DataSet() const;
    // The data set when it is a TOKTTable.
    TOKTTable *Tabla() const;

    // Switching multi-selection on over a TOKTTable opens the table again, which then holds all
    // its rows; the table stays on its row and the columns keep their visibility.
    OpcionesRejilla Options() const { return m_opciones; }
    void SetOptions(OpcionesRejilla value);

    // The fixed row height (pixels, 9 or more) and whether it applies; without it rows are as
    // high as the font's text plus 4 pixels.
    int CustomRowHeight() const { return m_alturaFila; }
    void SetCustomRowHeight(int value);
    bool UseCustomRowHeight() const { return m_usarAlturaFila; }
    void SetUseCustomRowHeight(bool value);
    void ApplyRowHeight();

    ColumnasRejilla &Columns() { return m_columnas; }
    const ColumnasRejilla &Columns() const { return m_columnas; }

    const KeyEvent &OnKeyDown() const { return m_onKeyDown; }
    void SetOnKeyDown(KeyEvent handler) { m_onKeyDown = std::move(handler); }
    // Titles can be dragged to move columns when the grid has titles; a move changes the
    // order of Columns() (the view shows the columns in that order) and then runs the handler.
    const ColumnMovedEvent &OnColumnMoved() const { return m_onColumnMoved; }
    void SetOnColumnMoved(ColumnMovedEvent handler) { m_onColumnMoved = std::move(handler); }
    const DrawColumnCellEvent &OnDrawColumnCell() const { return m_onDrawColumnCell; }
    void SetOnDrawColumnCell(DrawColumnCellEvent handler)
    {
        m_onDrawColumnCell = std::move(handler);
        viewport()->update();
    }

    // The popup menu shown on the grid (not owned unless the grid made it).
    QMenu *PopupMenu() const { return m_menu; }
    void SetPopupMenu(QMenu *menu) { m_menu = menu; }

    // Over a TOKTTable: puts the scroll bar at the top when the table stands at the beginning
    // of the data, at the bottom at its end, in the middle otherwise.
    void SetScrollPosicion();
    // The scroll bar that shows and moves the table's position (hidden over other data sets).
    QScrollBar *BarraTabla() const { return m_barraTabla; }

    // A key as if typed on the grid (the on-screen keypad sends its keys here).
    void PulsarTecla(int Key, Qt::KeyboardModifiers Shift = Qt::NoModifier);

    // Whether the grid takes rows and cells from the keys: editing in the options, no
    // multi-selection, and a data set open that can be modified.
    bool Editable() const;
    // Writes the open cell's text to its field and closes the cell; false when the field refused
    // the text (told, and the cell stays open). True when no cell is open.
    bool EscribirCelda();
    // Goes to the next cell (the first of the next row after the last); from the last cell of the
    // last row, of an editable grid, appends a row. The cell being edited is written first; false
    // when its field refused the text (the cell stays open).
    bool SiguienteCelda();

    // The selected rows (with multi-selection), in grid order, as bookmarks of the data set:
    // a TOKTTable's key bookmarks (TOKTTable::GotoBookmark), other data sets' own.
    QList<QByteArray> SelectedRows() const;

    // grid_export.cpp: writes the visible columns over all rows to an .xlsx or .csv file;
    // "SINDIALOGO" in Opciones (any case) asks and shows nothing, "FORMATOCSV" proposes CSV.
    // True when the file was written.
    bool ExportarAExcel(const QString &NombreFichero, const QString &Opciones);
    // grid_export.cpp: hands the grid's rows, as a temporary workbook, to the AI assistant
    // (OnPreguntarIA), after the user confirms how many rows will leave the machine.
    void PreguntarIAGrid();

    // RejillaTabla: what the table asks of the grid that shows it.
    bool Mostrandose() const override;
    int FilasVisibles() const override;
    bool MultiSeleccion() const override;
    void AjustarBarraDesplazamiento() override { SetScrollPosicion(); }

    // The model the view shows (one column per visible grid column).
    ModeloRejilla &Modelo() const { return *m_modelo; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class ColumnaRejilla;
    friend class ColumnasRejilla;
    friend class ModeloRejilla;
    friend class DelegadoRejilla;
    friend class TOKTDBGridPopupHandler;

    // grid.cpp
    void aplicarOpciones();
    void columnasCambiadas(bool estructura);
    void aplicarAnchos();
    void trasReiniciarModelo();
    void construirMenu();
    void informarFallo(const std::exception &error) const;
    void columnaArrastrada(int desdeVista, int hastaVista);

    // grid_editing.cpp
    bool filaNuevaIntacta() const;
    bool teclaAntesDePaginar(int Key, Qt::KeyboardModifiers Shift);
    bool teclaEdicion(const QKeyEvent &event);
    bool abrirCeldaCon(const QString &texto);
    void nuevaFila(bool alFinal);
    DelegadoRejilla &delegado() const;

    // grid_paging.cpp
    bool Mensaje_KeyDown(int Key, Qt::KeyboardModifiers Shift);
    void teclaFormulario(int &Key, Qt::KeyboardModifiers Shift);
    void Mensaje_VScroll(int Accion);
    void barraSoltada();
    void ajustarRangoBarra();
    void filaActualCambiada(int fila);
    void seguirConjuntoDatos();
    void moverVista(QAbstractItemView::CursorAction accion);
    void actualizarModoBarra();
    void colocarBarra();

    std::unique_ptr<ModeloRejilla> m_modelo;
    ColumnasRejilla m_columnas;
    OpcionesRejilla m_opciones = kOpcionesPorDefecto;
    int m_alturaFila = 20;
    bool m_usarAlturaFila = false;
    KeyEvent m_onKeyDown;
    KeyEvent m_onKeyDownFormulario;
    ColumnMovedEvent m_onColumnMoved;
    DrawColumnCellEvent m_onDrawColumnCell;
    bool m_cargada = false;
    QPointer<QMenu> m_menu;
    QScrollBar *m_barraTabla = nullptr;
    bool m_siguiendo = false; // the view follows the data set now: its moves are not the user's
    bool m_aplicandoAnchos = false;
    int m_restoRueda = 0;       // wheel turn not yet a step
    int m_posicionPulsada = -1; // where the thumb was when it was taken
    bool m_barraProgramada = false;
};

// Owns the click handlers of the grids' popup items: one instance, made the first time a grid
// builds its popup and kept for the run. A click acts on the grid the popup was opened on.
class TOKTDBGridPopupHandler : public QObject, public plat::Component
{
    Q_OBJECT

public:
    static TOKTDBGridPopupHandler &Instancia();

    // The grid a popup menu was last opened on (nullptr when none, or gone).
    TOKTDBGrid *RejillaDeMenu(const QMenu *menu) const;
    void MenuAbiertoEn(QMenu *menu, TOKTDBGrid *rejilla);

public slots:
    void ExportarAExcelMenuClick();
    void PreguntarIAMenuClick();

private:
    TOKTDBGridPopupHandler() = default;
    TOKTDBGrid *rejillaDelClic() const;

    std::vector<std::pair<const QMenu *, QPointer<TOKTDBGrid>>> m_abiertos;
};
