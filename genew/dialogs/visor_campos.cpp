/*
 * Shows rows of field names and values in a modal two-column grid, either to look at or to edit. A
 * caller sets the text behind ModoVisorCampos, builds a TfGENEVLIS, fills it row by row, runs
 * MostrarModal and reads the rows back. That mode is one value shared by the whole program, and it
 * decides the title, the buttons, the keys, which cells can be edited and what is validated. Each
 * row's real name and whole value stay in the grid items; shortened names and flattened line
 * breaks exist only for display. EditarFilasRegistroEnVisor, at the end, runs the complete
 * sequence for one record.
 */
#include "visor_campos.h"

#include "dialogos_generales.h"
#include "editor_textos.h"
#include "services/seleccion_opciones.h"
#include "tablas_conexion.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "datamodule/herramientas_dialogos.h"
#include "datamodule/instancia_modulo_datos.h"
#include "services/manejadores_estandar.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/window_teardown.h"
#include "forms/controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by the constructor to the newest viewer. It does not own the window, and as a QPointer it
// turns null when that window is destroyed.
QPointer<TfGENEVLIS> fGENEVLIS;

namespace visor_campos {

// Where a value cell keeps the row's whole value.
constexpr int kRolValor = Qt::UserRole + 1;
// Looked for anywhere in a row's name, not just at its end. StringGridSelectCell and the cell
// painter both depend on it.
constexpr auto kMarcaNoSeleccionable = QLatin1String("(*)");

// A value as the grid shows it: its line breaks as blanks.
QString mostrado(QString valor)
{
    // The pair goes first so that it yields one blank: "a\r\nb" becomes "a b", where replacing the
    // single characters first would give two.
    valor.replace(QLatin1String("\r\n"), QLatin1String(" "));
    valor.replace(u'\r', u' ');
    valor.replace(u'\n', u' ');
    return valor;
}

// A value cell: it keeps the row's whole value and shows it on one line. An edit writes the
// edited text as the value, except when it gives back what was shown, which keeps the value
// whole (an editor opened and closed on a value with line breaks does not flatten it).
class CeldaValor : public QTableWidgetItem
{
public:
    CeldaValor()
        : QTableWidgetItem(QTableWidgetItem::UserType)
    {}

    // Display and edit text are both derived from kRolValor, so no second copy of the text can
    // drift from the value.
    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return mostrado(QTableWidgetItem::data(kRolValor).toString());
        return QTableWidgetItem::data(role);
    }

    void setData(int role, const QVariant &value) override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const QString texto = value.toString();
            // With "a\r\nb" stored the cell shows "a b". Getting "a b" back changes nothing, while
            // "a c" replaces the value and its line break is gone.
            if (texto != data(Qt::DisplayRole).toString())
                QTableWidgetItem::setData(kRolValor, texto);
            return;
        }
        QTableWidgetItem::setData(role, value);
    }

    // Without this override a cloned cell would be a plain QTableWidgetItem and would lose the
    // mapping between shown text and whole value.
    QTableWidgetItem *clone() const override { return new CeldaValor(*this); }
};

// Draws the cells: the title row bold in navy, names in navy as NombreMostrado gives them,
// values in the window-text colour, the values of "(*)" rows greyed; text at the cell's left
// and top plus 2.
class DibujoCeldas : public QStyledItemDelegate
{
public:
    DibujoCeldas(TfGENEVLIS &visor, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_visor(visor)
    {}

    void paint(QPainter *lienzo, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        const int fila = indice.row();
        const int columna = indice.column();
        const bool fija = fila < m_visor.FixedRows() || columna == 0;
        const QPalette &paleta = m_visor.StringGrid->palette();
        const bool seleccionada = opcion.state.testFlag(QStyle::State_Selected) && !fija;
        const QString nombre = m_visor.NombreFila(fila);
        // Only value cells turn grey: the name of a "(*)" row counts as fixed and keeps its navy
        // text.
        const bool gris = !fija && nombre.contains(kMarcaNoSeleccionable);

        lienzo->save();
        if (fija)
            lienzo->fillRect(opcion.rect, paleta.button());
        else if (gris)
            lienzo->fillRect(opcion.rect, paleta.button());
        else
            lienzo->fillRect(opcion.rect, seleccionada ? paleta.highlight() : paleta.base());

        QFont fuente = opcion.font;
        // Bold follows row 0, not FixedRows(): further fixed rows get the button background but
        // normal weight.
        fuente.setBold(fila == 0);
        lienzo->setFont(fuente);
        // The tests below run from weakest to strongest, each overwriting the one before, so grey
        // wins over the highlight colour and the highlight colour over navy.
        QColor color = paleta.windowText().color();
        if (fila == 0 || columna == 0)
            color = AzulMarinoLegible();
        if (seleccionada)
            color = paleta.highlightedText().color();
        if (gris)
            color = paleta.color(QPalette::Disabled, QPalette::Text);
        lienzo->setPen(color);
        QString texto = indice.data(Qt::DisplayRole).toString();
        // The name is changed only while painting. The item keeps the real one, which the memo and
        // connection lookups need.
        if (columna == 0 && fila > 0)
            texto = m_visor.NombreMostrado(texto);
        const QRect area = opcion.rect.adjusted(2, 2, -1, 0);
        lienzo->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
        lienzo->restore();
    }

private:
    TfGENEVLIS &m_visor;
};

// The height the viewer may reach: the main form's less 100, or the screen's without one.
int alturaDisponible(const QWidget &visor)
{
    if (const QWidget *principal = FormularioPrincipal())
        return principal->height() - 100;
    if (const QScreen *pantalla = visor.screen())
        return pantalla->availableGeometry().height() - 100;
    // With neither a main form nor a screen to measure, the limit is 500.
    return 600 - 100;
}

// The comparison is exact and case-sensitive, so a mode text that matches none of the known ones
// simply fails each test.
bool esModo(const char *modo)
{
    return ModoVisorCampos() == QLatin1String(modo);
}

} // namespace visor_campos

// Returns a reference to the single stored mode, so callers assign through it. It is read afresh
// at each test: changing it while a viewer is open changes how that viewer reacts to keys and
// double clicks.
QString &ModoVisorCampos()
{
    static QString modo;
    return modo;
}

// Kept until the program ends, so that one viewer opens where the last one closed. Left and Top
// both at 0 mean that no position is remembered, and the constructor then centres the window.
PosicionVisor &PosicionVisorCampos()
{
    static PosicionVisor posicion;
    return posicion;
}

// Packs a text of several lines into one line that ValorMemoDeLinea can unpack. Each line break
// becomes a backslash and an n, and each backslash is doubled, so a backslash followed by n in the
// original text cannot be mistaken for a break.
QString ValorMemoEnLinea(const QString &Valor)
{
    QString linea;
    linea.reserve(Valor.size());
    for (qsizetype i = 0; i < Valor.size(); ++i) {
        const QChar c = Valor.at(i);
        if (c == u'\\') {
            linea += QLatin1String("\\\\");
        } else if (c == u'\r' || c == u'\n') {
            // A CR and LF pair counts as one break, so the LF is skipped; otherwise one line end
            // would be written as two.
            if (c == u'\r' && i + 1 < Valor.size() && Valor.at(i + 1) == u'\n')
                ++i;
            linea += QLatin1String("\\n");
        } else {
            linea += c;
        }
    }
    return linea;
}

// Undoes ValorMemoEnLinea, except that each break comes back as CR LF, even if it was a lone CR or
// LF before. A backslash at the very end, or before a character other than n or a backslash, is
// kept as it stands.
QString ValorMemoDeLinea(const QString &Linea)
{
    QString valor;
    valor.reserve(Linea.size());
    for (qsizetype i = 0; i < Linea.size(); ++i) {
        const QChar c = Linea.at(i);
        if (c == u'\\' && i + 1 < Linea.size()) {
            const QChar siguiente = Linea.at(i + 1);
            if (siguiente == u'n') {
                valor += QLatin1String("\r\n");
                ++i;
                continue;
            }
            // Pairs are consumed from left to right, so two backslashes and an n give one
            // backslash and an n, not a line break.
            if (siguiente == u'\\') {
                valor += u'\\';
                ++i;
                continue;
            }
        }
        valor += c;
    }
    return valor;
}

// Builds the controls, then restores the last position, then lets the installed form services
// configure the window. The grid has no usable rows until PrepararRejilla is called.
TfGENEVLIS::TfGENEVLIS(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    namespace vc = visor_campos;
    SetName(QStringLiteral("fGENEVLIS"));
    setObjectName(QStringLiteral("fGENEVLIS"));
    setWindowTitle(QStringLiteral("Visor de Campos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(8);
    setFont(fuente);
    resize(kAnchoDiseno, kAltoDiseno);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    PanelGrid = new plat::Panel(this, this, QStringLiteral("PanelGrid"));
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    capa->addWidget(PanelGrid, 1);
    capa->addWidget(PanelControl);

    auto *capaRejilla = new QVBoxLayout(PanelGrid);
    capaRejilla->setContentsMargins(0, 0, 0, 0);
    StringGrid = new QTableWidget(PanelGrid);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    capaRejilla->addWidget(StringGrid);
    StringGrid->setColumnCount(2);
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setMinimumSectionSize(kAltoFilaDefecto);
    // FormShow works out the window height with the same kAltoFilaDefecto + 1 for each row, so the
    // two must change together.
    StringGrid->verticalHeader()->setDefaultSectionSize(kAltoFilaDefecto + 1);
    StringGrid->horizontalHeader()->setDefaultSectionSize(kAnchoColumnaDefecto);
    StringGrid->setColumnWidth(0, kAnchoColumnaDefecto);
    StringGrid->setColumnWidth(1, kAnchoValorDiseno);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setTabKeyNavigation(true);
    StringGrid->setWordWrap(false);
    StringGrid->setItemDelegate(new vc::DibujoCeldas(*this, StringGrid));
    // The table's mouse events arrive at its viewport, so the filter has to sit there and not on
    // StringGrid itself.
    StringGrid->viewport()->installEventFilter(this);
    // The names' column is fixed: a cell made current there hands over to the row's value.
    connect(StringGrid, &QTableWidget::currentCellChanged, this,
            [this](int fila, int columna, int, int) {
                // Setting the current cell raises this signal again, now with column 1, which the
                // first test turns away, so the handler does not loop. Rows that cannot be
                // selected are left alone.
                if (columna == 0 && fila >= 0 && StringGridSelectCell(1, fila))
                    StringGrid->setCurrentCell(fila, 1);
            });

    // The button is a child of the grid and lies over the left end of the title row, where
    // FormShow puts six blanks before the title text.
    pbAjustar_Auto = new plat::SpeedButton(this, StringGrid, QStringLiteral("pbAjustar_Auto"));
    pbAjustar_Auto->setGeometry(1, 1, 15, 14);
    pbAjustar_Auto->setToolTip(QStringLiteral("Autoajustar la primera columna al contenido"));
    pbAjustar_Auto->setFocusPolicy(Qt::NoFocus);
    pbAjustar_Auto->SetOnClick([this](QWidget &) { pbAjustar_AutoClick(); });

    PanelControl->setFixedHeight(kAltoPanelControl);
    pbGrabar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbGrabar"));
    pbGrabar->setText(QStringLiteral("&Grabar"));
    pbGrabar->setToolTip(QStringLiteral("Grabar los datos"));
    pbGrabar->setGeometry(0, 4, 80, 25);
    pbGrabar->SetOnClick([this](QWidget &) { pbGrabarClick(); });
    pbCancelar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbCancelar"));
    pbCancelar->setText(QStringLiteral("&Cancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin grabar los datos"));
    pbCancelar->setGeometry(82, 4, 80, 25);
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    // Key is passed by reference, and FormKeyDown sets it to 0 for the keys it has dealt with.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    // FormCreate. The form's height less its two panels is nothing here (the window manager
    // draws the frame), so the borders are the 6 pixels of room alone.
    BordersHeight = kAltoDiseno - (kAltoDiseno - kAltoPanelControl) - kAltoPanelControl + 6;
    // Taken before the remembered geometry is applied. FormClose stores this width, so neither the
    // user's resizing nor the extra 50 of "VisorInstrucciones" builds up from one viewer to the
    // next.
    OldWidth = width();
    const PosicionVisor &recordada = PosicionVisorCampos();
    if (recordada.Left != 0 || recordada.Top != 0) {
        // A remembered width or height of 0 or less falls back to the current size.
        setGeometry(recordada.Left, recordada.Top, recordada.Width > 0 ? recordada.Width : width(),
                    recordada.Height > 0 ? recordada.Height : height());
    } else {
        CentrarEnPantalla(*this);
    }
    ListaTablasConexion.clear();
    m_memos.clear();
    LoadedAll();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
    fGENEVLIS = this;
}

TfGENEVLIS::~TfGENEVLIS()
{
    // The grid's viewport is filtered here: it must not reach this window while ~QWidget
    // destroys it.
    plat::detachFromChildren(*this);
}

// --- The grid ------------------------------------------------------------------------------

void TfGENEVLIS::PrepararRejilla(int Filas)
{
    StringGrid->clearContents();
    StringGrid->setColumnCount(2);
    StringGrid->setRowCount(std::max(0, Filas) + 1);
    for (int fila = 0; fila < StringGrid->rowCount(); ++fila)
        AsignarFila(fila, QString(), QString());
    AsignarFila(0, QStringLiteral("Campo"), QStringLiteral("Valor"));
    m_filasFijas = 1;
    aplicarEdicion();
}

int TfGENEVLIS::RowCount() const
{
    return StringGrid->rowCount();
}

void TfGENEVLIS::SetFixedRows(int Filas)
{
    // The title row is part of the count and stays fixed: 3 fixes the title and the first two data
    // rows. The inner max keeps the upper bound from falling below 1, since std::clamp is
    // undefined when its bounds cross.
    m_filasFijas = std::clamp(Filas, 1, std::max(1, StringGrid->rowCount()));
    aplicarEdicion();
}

// Row 0 is the title, so data starts at 1. A negative row is ignored, and one past the end
// enlarges the grid; rows skipped that way have no items and read as empty. The table owns the new
// items and deletes those they replace.
void TfGENEVLIS::AsignarFila(int Fila, const QString &Nombre, const QString &Valor)
{
    if (Fila < 0)
        return;
    if (Fila >= StringGrid->rowCount())
        StringGrid->setRowCount(Fila + 1);
    StringGrid->setItem(Fila, 0, new QTableWidgetItem(Nombre));
    auto *celda = new visor_campos::CeldaValor;
    // Written under kRolValor, not as display text, so the value goes in whole, with its line
    // breaks.
    celda->QTableWidgetItem::setData(visor_campos::kRolValor, Valor);
    StringGrid->setItem(Fila, 1, celda);
    aplicarEdicion();
}

// Gives the real name, not the shortened one that is painted, or an empty text when the cell does
// not exist.
QString TfGENEVLIS::NombreFila(int Fila) const
{
    const QTableWidgetItem *celda = StringGrid->item(Fila, 0);
    return celda ? celda->text() : QString();
}

// Gives the whole value with its line breaks, which the cell's text() would show as blanks.
QString TfGENEVLIS::ValorFila(int Fila) const
{
    const QTableWidgetItem *celda = StringGrid->item(Fila, 1);
    return celda ? celda->data(visor_campos::kRolValor).toString() : QString();
}

// Bypasses the comparison in CeldaValor::setData: as an ordinary edit, writing "a b" over "a\r\nb"
// would be dropped as unchanged. A row without a value cell is ignored.
void TfGENEVLIS::SetValorFila(int Fila, const QString &Valor)
{
    if (QTableWidgetItem *celda = StringGrid->item(Fila, 1))
        celda->QTableWidgetItem::setData(visor_campos::kRolValor, Valor);
}

// The option is tested before the mode, so it keeps names untouched in "VisorInstrucciones" too.
// The result is for painting and measuring; don't look a field up by it.
QString TfGENEVLIS::NombreMostrado(const QString &Nombre) const
{
    if (Opciones.contains(QLatin1String("RespetarNombresCampos")))
        return Nombre;
    if (visor_campos::esModo("VisorInstrucciones"))
        return SepararPalabras(Nombre);
    return AbreviarTexto(Nombre, 1);
}

// Which cells the user may select and edit: values of the rows below the fixed ones that are
// not marked "(*)"; edited in place outside "VisorCampos" except memo values, which the text
// editor edits.
void TfGENEVLIS::aplicarEdicion()
{
    // The flags of all rows are worked out again from scratch. Anything that changes rows, names,
    // fixed rows, memo fields or the mode must therefore be followed by this call.
    const bool lectura = visor_campos::esModo("VisorCampos");
    for (int fila = 0; fila < StringGrid->rowCount(); ++fila) {
        const bool seleccionable = StringGridSelectCell(1, fila);
        // Enabled without being selectable lets a name become the current cell, which the
        // constructor's handler needs in order to move on to the value.
        if (QTableWidgetItem *nombre = StringGrid->item(fila, 0))
            nombre->setFlags(seleccionable ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        if (QTableWidgetItem *valor = StringGrid->item(fila, 1)) {
            Qt::ItemFlags banderas = Qt::NoItemFlags;
            if (seleccionable) {
                banderas = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                if (!lectura && !EsCampoMemo(NombreFila(fila)))
                    banderas |= Qt::ItemIsEditable;
            }
            valor->setFlags(banderas);
        }
    }
}

// --- Memo fields ---------------------------------------------------------------------------

void TfGENEVLIS::AgregarCampoMemo(const QString &Nombre, const QString &Texto)
{
    for (auto &[nombre, texto] : m_memos) {
        if (nombre == Nombre) {
            texto = Texto;
            return;
        }
    }
    m_memos.append({Nombre, Texto});
    aplicarEdicion();
}

bool TfGENEVLIS::EsCampoMemo(const QString &Nombre) const
{
    return std::any_of(m_memos.cbegin(), m_memos.cend(),
                       [&](const auto &memo) { return memo.first == Nombre; });
}

QString TfGENEVLIS::TextoCampoMemo(const QString &Nombre) const
{
    for (const auto &[nombre, texto] : m_memos) {
        if (nombre == Nombre)
            return texto;
    }
    return {};
}

// --- Running it ----------------------------------------------------------------------------

int TfGENEVLIS::MostrarModal()
{
    FormShow();
    const int resultado = plat::presenter().execModal(*this);
    FormClose();
    return resultado;
}

void TfGENEVLIS::FormShow()
{
    namespace vc = visor_campos;
    // Trimming first keeps the indent at six blanks if the same viewer is shown again.
    if (QTableWidgetItem *titulo = StringGrid->item(0, 0))
        titulo->setText(QStringLiteral("      ") + titulo->text().trimmed());
    StringGrid->setColumnWidth(0, kAnchoColumnaDefecto);
    const int filas = StringGrid->rowCount();
    const int altoFilas = filas * (kAltoFilaDefecto + 1);
    if (vc::esModo("VisorCampos")) {
        PanelControl->hide();
        setWindowTitle(QStringLiteral("Visor de Campos"));
        StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Just enough for every row: 4 data rows and the title give 5 * (kAltoFilaDefecto + 1)
        // plus the borders.
        MaxHeight = altoFilas + BordersHeight;
    } else {
        PanelControl->show();
        if (vc::esModo("VisorCamposUsuario"))
            setWindowTitle(QStringLiteral("Introducción de Campos de Usuario"));
        if (vc::esModo("VisorInstrucciones")) {
            // Column and window both grow by 50, so the values keep their width.
            StringGrid->setColumnWidth(0, StringGrid->columnWidth(0) + 50);
            resize(width() + 50, height());
        }
        // Typing, or clicking a cell already selected, opens the editor in place. F2 and the
        // double click are not listed because they go to StringGridDblClick.
        StringGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                    QAbstractItemView::SelectedClicked);
        MaxHeight = altoFilas + BordersHeight + kAltoPanelControl;
    }
    // When the rows don't fit, the window takes the height of 20 rows of kAltoFilaDefecto + 1 plus
    // the borders, and the grid scrolls.
    if (vc::alturaDisponible(*this) < MaxHeight)
        MaxHeight = BordersHeight + 20 * kAltoFilaDefecto + 20;
    // The mode may have changed since the rows were filled in, and the flags depend on it.
    aplicarEdicion();
    resize(width(), MaxHeight);
    setMaximumHeight(MaxHeight);
    FormResize();
    // The first row open to selection becomes current; if there is none, the current cell stays as
    // it was.
    for (int fila = 0; fila < filas; ++fila) {
        if (StringGridSelectCell(1, fila)) {
            StringGrid->setCurrentCell(fila, 1);
            break;
        }
    }
    StringGrid->setFocus();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this, QString());
}

// Shares out the width: the values get what the names leave, and the two buttons are centred as a
// pair with a gap of 2. In a panel 400 wide with buttons of 80, pbGrabar goes to (400 - 160 - 2) /
// 2 = 119 and pbCancelar to 201.
void TfGENEVLIS::FormResize()
{
    const int primera = StringGrid->columnWidth(0);
    const int ancho = StringGrid->viewport()->width() > 0 ? StringGrid->viewport()->width()
                                                          : width() - 2 * StringGrid->frameWidth();
    StringGrid->setColumnWidth(1, std::max(0, ancho - primera));
    // Resizing here can bring the code back through resizeEvent, but by then the width is at least
    // that of the first column, so it settles. The height check below ends in the same way.
    if (width() < primera)
        resize(primera, height());
    const int izquierda = (PanelControl->width() - 2 * pbGrabar->width() - 2) / 2;
    pbGrabar->move(izquierda, pbGrabar->y());
    pbCancelar->move(izquierda + pbGrabar->width() + 2, pbCancelar->y());
    // A MaxHeight of 0 or less means that no limit applies.
    if (MaxHeight > 0 && height() > MaxHeight)
        resize(width(), MaxHeight);
}

void TfGENEVLIS::FormClose()
{
    PosicionVisor &posicion = PosicionVisorCampos();
    posicion.Left = x();
    posicion.Top = y();
    posicion.Height = height();
    posicion.Width = OldWidth;
}

void TfGENEVLIS::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Qt does not support exceptions leaving an event handler, so the work runs inside
    // plat::guarded, as it does in eventFilter.
    plat::guarded([&] { FormResize(); });
}

void TfGENEVLIS::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    namespace vc = visor_campos;
    // Leaves out the keypad flag, so the comparisons below see only Shift, Ctrl and Alt. Shift
    // itself stays complete for the keypad test and for the standard handler.
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (Key == Qt::Key_Escape) {
        Key = 0;
        reject();
        return;
    }
    if (Key == Qt::Key_F2 && mods == Qt::NoModifier) {
        Key = 0;
        StringGridDblClick();
        return;
    }
    // Closes only the read-only viewer; in the other modes the key goes on to the standard
    // handler.
    if (Key == Qt::Key_Z && mods == Qt::ControlModifier && vc::esModo("VisorCampos")) {
        Key = 0;
        reject();
        return;
    }
    // Only the plus of the numeric keypad counts. It ends in reject, so the caller is told that
    // the edit was cancelled.
    if (Key == Qt::Key_Plus && mods == Qt::ControlModifier && Shift.testFlag(Qt::KeypadModifier) &&
        (vc::esModo("VisorCamposUsuario") || vc::esModo("VisorAgregarDatos"))) {
        Key = 0;
        reject();
        return;
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENEVLIS::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

// The one rule for which rows are open to the user; flags, mouse, keys and the first current cell
// all ask here. The range is checked first, so the -1 that Qt gives for "no row" is simply
// refused.
bool TfGENEVLIS::StringGridSelectCell(int Columna, int Fila) const
{
    if (Fila < m_filasFijas || Fila >= StringGrid->rowCount() || Columna < 0)
        return false;
    return !NombreFila(Fila).contains(visor_campos::kMarcaNoSeleccionable);
}

QString TfGENEVLIS::entradaConexion(const QString &Nombre) const
{
    return EntradaTablaConexion(ListaTablasConexion, Nombre);
}

// Offers help with the current row's value, by double click or F2. A connection entry leads to a
// choice from a list or a key search, and a memo field leads to the text editor. Connection
// entries are consulted only in "VisorCamposUsuario" and "VisorAgregarDatos".
void TfGENEVLIS::StringGridDblClick()
{
    namespace vc = visor_campos;
    const int fila = StringGrid->currentRow();
    if (!StringGridSelectCell(1, fila))
        return;
    const QString nombre = NombreFila(fila);
    const bool edicion = vc::esModo("VisorCamposUsuario") || vc::esModo("VisorAgregarDatos");
    const QString entrada = edicion ? entradaConexion(nombre) : QString();
    if (!entrada.isEmpty()) {
        // An entry is a list separated by ">". A first element starting with "?" marks the kind
        // whose value is picked from a list, which happens only in "VisorAgregarDatos"; element 3
        // carries the options.
        if (GetElementoLista(0, entrada, QStringLiteral(">")).startsWith(u'?')) {
            if (vc::esModo("VisorAgregarDatos")) {
                if (const auto valor = ElegirDeListaConexion(entrada, nombre))
                    SetValorFila(fila, *valor);
            }
        } else if (const auto clave = BuscarClaveConexion(entrada)) {
            const QString opciones = GetElementoLista(3, entrada, QStringLiteral(">"));
            const QString actual = ValorFila(fila);
            // With "Multiseleccion" the key is added to those present: "A,B" and a chosen C give
            // "A,B,C". An empty value takes the key alone, so no comma comes first.
            if (opciones.contains(QLatin1String("Multiseleccion")) && !actual.isEmpty())
                SetValorFila(fila, actual + u',' + *clave);
            else
                SetValorFila(fila, *clave);
        }
    }
    // Not an alternative to the block above: a memo field with a connection entry goes through
    // both.
    if (EsCampoMemo(nombre)) {
        // The editor starts from the field's text as it stands now, so a second edit keeps the
        // first.
        const QString texto =
            EditarTexto(QStringLiteral("Titulo=Contenido del Campo: ") + AbreviarTexto(nombre, 1) +
                            CRLF + QStringLiteral("Formato=0,0,400,500"),
                        TextoCampoMemo(nombre));
        // Both copies are needed: the memo list feeds the next edit, and the row's value is what
        // the caller reads back.
        AgregarCampoMemo(nombre, texto);
        SetValorFila(fila, texto);
    }
}

void TfGENEVLIS::StringGridMouseDown(int X)
{
    PosXInicio = X;
    // A press up to 3 pixels either side of the column edge starts a drag: at a width of 120, from
    // 117 to 123.
    m_pulsadoEnBorde = std::abs(X - StringGrid->columnWidth(0)) <= 3;
}

void TfGENEVLIS::StringGridMouseUp(int X)
{
    if (!m_pulsadoEnBorde || X == PosXInicio)
        return;
    m_pulsadoEnBorde = false;
    // The column changes on release, by the distance dragged: 120 wide, pressed at 121 and
    // released at 151, it becomes 150. It never gets narrower than 8.
    StringGrid->setColumnWidth(0, std::max(8, StringGrid->columnWidth(0) + X - PosXInicio));
    FormResize();
}

// Presses, releases and resizes are only observed and still reach the grid. The double click is
// consumed, even on rows that cannot be selected, so the grid does not act on it as well.
bool TfGENEVLIS::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            plat::guarded([&] {
                StringGridMouseDown(int(static_cast<QMouseEvent *>(event)->position().x()));
            });
            break;
        case QEvent::MouseButtonRelease:
            plat::guarded(
                [&] { StringGridMouseUp(int(static_cast<QMouseEvent *>(event)->position().x())); });
            break;
        case QEvent::Resize:
            // The values take the width the names leave whenever the grid's inside changes: its
            // size is known only once the dialog is laid out on show, after FormShow ran.
            StringGrid->setColumnWidth(
                1, std::max(0, StringGrid->viewport()->width() - StringGrid->columnWidth(0)));
            break;
        case QEvent::MouseButtonDblClick: {
            const int fila =
                StringGrid->rowAt(int(static_cast<QMouseEvent *>(event)->position().y()));
            if (StringGridSelectCell(1, fila)) {
                StringGrid->setCurrentCell(fila, 1);
                plat::guarded([&] { StringGridDblClick(); });
            }
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Widens the names' column to fit the names as they are painted; it never narrows it. From 100, a
// name 130 wide gives 138, and a later one of 135 then changes nothing. The title row is not
// measured.
void TfGENEVLIS::pbAjustar_AutoClick()
{
    const QFontMetrics medidas(StringGrid->font());
    const int anterior = StringGrid->columnWidth(0);
    int ancho = anterior;
    for (int fila = 1; fila < StringGrid->rowCount(); ++fila) {
        const int texto = medidas.horizontalAdvance(NombreMostrado(NombreFila(fila)));
        if (texto > ancho)
            ancho = texto + 8;
    }
    if (ancho != anterior) {
        // The window grows by the same amount as the column, 38 in that example, so the values
        // keep their width.
        resize(width() + ancho - anterior, height());
        StringGrid->setColumnWidth(0, ancho);
        FormResize();
    }
    StringGrid->setFocus();
}

// Checks the values against their connection entries, in "VisorAgregarDatos" only; other modes
// pass at once. It goes on after a failure, so every row is checked in one pass. Rows without an
// entry are skipped.
bool TfGENEVLIS::ValidarDatos()
{
    if (!visor_campos::esModo("VisorAgregarDatos"))
        return true;
    bool correcto = true;
    for (int fila = 1; fila < StringGrid->rowCount(); ++fila) {
        const QString nombre = NombreFila(fila);
        const QString entrada = entradaConexion(nombre);
        if (entrada.isEmpty())
            continue;
        QString valor = ValorFila(fila);
        if (GetElementoLista(0, entrada, QStringLiteral(">")).startsWith(u'?')) {
            // For this kind of entry the value is checked as one key, commas included, and an
            // empty value is checked too.
            if (!ValidarClavesConexion(entrada, nombre, {valor}))
                correcto = false;
            continue;
        }
        const QString opciones = GetElementoLista(3, entrada, QStringLiteral(">"));
        // A final comma would make split produce an empty last key: "A,B," becomes "A,B", and the
        // grid receives the shortened value as well.
        if (opciones.contains(QLatin1String("Multiseleccion")) && valor.endsWith(u',')) {
            valor.chop(1);
            SetValorFila(fila, valor);
        }
        if (!valor.isEmpty() && !ValidarClavesConexion(entrada, nombre, valor.split(u',')))
            correcto = false;
    }
    return correcto;
}

// Moving the focus to the grid makes Qt close and commit the open editor, so this has to come
// before ValidarDatos reads the rows. If validation fails, the dialog stays open with the values
// as they are.
void TfGENEVLIS::pbGrabarClick()
{
    // An edit still open in the grid is part of what is saved.
    if (QWidget *editor = StringGrid->focusWidget(); editor && editor != StringGrid)
        StringGrid->setFocus();
    if (ValidarDatos())
        accept();
}

// Returns true only if the user saved; otherwise Edicion is left as it was. On success Filas is
// rebuilt from the grid, fixed rows included. Edited memo texts come back through Filas, since
// Memos is not updated. The mode set here stays in force after the return.
bool EditarFilasRegistroEnVisor(EdicionFilasRegistro &Edicion)
{
    ModoVisorCampos() = QStringLiteral("VisorAgregarDatos");
    TfGENEVLIS visor(PropietarioModuloDatos());
    visor.ListaTablasConexion = Edicion.Conexiones;
    visor.PrepararRejilla(int(Edicion.Filas.size()));
    // Record row i goes to grid row i + 1, below the title; the loop that reads the rows back
    // starts at 1 for the same reason.
    for (int i = 0; i < Edicion.Filas.size(); ++i)
        visor.AsignarFila(i + 1, Edicion.Filas.at(i).first, Edicion.Filas.at(i).second);
    for (const auto &[nombre, texto] : std::as_const(Edicion.Memos))
        visor.AgregarCampoMemo(nombre, texto);
    // This title lasts because FormShow sets its own only in "VisorCampos" and
    // "VisorCamposUsuario".
    visor.setWindowTitle(Edicion.Titulo);
    visor.SetFixedRows(Edicion.FilasFijas);
    if (visor.MostrarModal() != QDialog::Accepted)
        return false;
    Edicion.Filas.clear();
    for (int f = 1; f < visor.RowCount(); ++f)
        Edicion.Filas.append({visor.NombreFila(f), visor.ValorFila(f)});
    return true;
}
