/*
 * Shows the lines of an INI record as a two-column grid of names and values and lets the user edit
 * the values in a modal dialog. EditarConFormularioRegistroINI fills the grid through
 * AsignarLineas, runs MostrarModal and copies the values and the window size back. While the
 * dialog is open the grid's value items hold the current text; the drop-downs and button cells
 * only mirror them, and look-ups write through SetValorFila. Rows must be loaded before FormShow,
 * which derives the window's height from their number. InstalarEditoresRegistroINI connects this
 * editor to the data modules and to the search.
 */
#include "editor_registro_ini.h"

#include "dialogs/dialogos_generales.h"
#include "dialogs/tablas_conexion.h"
#include "services/seleccion_opciones.h"
#include "services/visor_texto.h"

#include "busqueda/busqueda_general.h"
#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "services/manejadores_estandar.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/window_teardown.h"
#include "datamodule/dialogo_registro.h"
#include "datamodule/grupos_analisis.h"
#include "datamodule/registros_ini.h"
#include "forms/controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor_registro_ini {

// A name that contains this mark anywhere makes its row read-only: StringGridSelectCell refuses
// it, so its value can be neither edited nor looked up.
constexpr auto kMarcaNoSeleccionable = QLatin1String("(*)");

// Draws the names' column: navy, the name split into words (SolicitarGradoAvance reads
// "Solicitar Grado Avance"); names of lines the defaults lack greyed and in italics. Values are
// drawn by the grid. Text at the cell's left and top plus 2.
class DibujoNombres : public QStyledItemDelegate
{
public:
    DibujoNombres(TfGENERINI &editor, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_editor(editor)
    {}

    void paint(QPainter *lienzo, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        // The delegate is set for the whole grid, so the values' column must be passed on to the
        // standard drawing.
        if (indice.column() != 0) {
            QStyledItemDelegate::paint(lienzo, opcion, indice);
            return;
        }
        // Read from the grid at each paint, so a palette set after the delegate was installed is
        // still honoured.
        const QPalette &paleta = m_editor.StringGrid->palette();
        // The flag is the line's Desconocida, stored under this role by AsignarLineas.
        const bool desconocida = indice.data(Qt::UserRole).toBool();
        // The painter is shared with the other cells: without save and restore the italic font and
        // the pen would carry over to them.
        lienzo->save();
        lienzo->fillRect(opcion.rect, paleta.button());
        QFont fuente = opcion.font;
        fuente.setItalic(desconocida);
        lienzo->setFont(fuente);
        lienzo->setPen(desconocida ? paleta.color(QPalette::Disabled, QPalette::Text)
                                   : AzulMarinoLegible());
        lienzo->drawText(opcion.rect.adjusted(2, 2, -1, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         SepararPalabras(indice.data(Qt::DisplayRole).toString()));
        lienzo->restore();
    }

private:
    TfGENERINI &m_editor;
};

// A value cell with a button: the text is edited in place and the button runs the row's
// action. The grid's item stays the value; the cell follows it.
class CeldaConBoton : public QWidget
{
public:
    CeldaConBoton(QWidget *parent)
        : QWidget(parent)
    {
        auto *capa = new QHBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        Texto = new QLineEdit(this);
        Texto->setFrame(false);
        Boton = new QToolButton(this);
        Boton->setObjectName(QStringLiteral("pbElipsis"));
        Boton->setText(QStringLiteral("..."));
        // Pressing the button leaves the keyboard focus where it was, so the text being edited
        // does not lose it.
        Boton->setFocusPolicy(Qt::NoFocus);
        capa->addWidget(Texto, 1);
        capa->addWidget(Boton);
    }
    // Both controls belong to the cell through their Qt parent. They are public because
    // AsignarLineas connects their signals and the editor's itemChanged handler updates the text.
    QLineEdit *Texto = nullptr;
    QToolButton *Boton = nullptr;
};

// The height the editor may reach: the main form's less 100 scaled pixels, or the screen's.
int alturaDisponible(const QWidget &Editor)
{
    // The main form is asked first, then the screen; with neither, a height of 600 is assumed,
    // which leaves 500 when ScaleValue(100) gives 100.
    if (const QWidget *principal = FormularioPrincipal())
        return principal->height() - ScaleValue(100);
    if (const QScreen *pantalla = Editor.screen())
        return pantalla->availableGeometry().height() - ScaleValue(100);
    return 600 - ScaleValue(100);
}

} // namespace editor_registro_ini

// Builds the controls in code and connects them while the grid is still empty; the rows come later
// with AsignarLineas. The form services are applied last, when every control they may configure
// exists.
TfGENERINI::TfGENERINI(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    namespace eri = editor_registro_ini;
    SetName(QStringLiteral("fGENERINI"));
    setObjectName(QStringLiteral("fGENERINI"));
    setWindowTitle(QStringLiteral("Editor de Registro INI"));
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
    PanelControl->setFixedHeight(kAltoPanelControl);
    capa->addWidget(PanelGrid, 1);
    capa->addWidget(PanelControl);

    auto *capaRejilla = new QVBoxLayout(PanelGrid);
    capaRejilla->setContentsMargins(0, 0, 0, 0);
    capaRejilla->setSpacing(0);
    Descripcion = new plat::Label(this, PanelGrid, QStringLiteral("Descripcion"));
    Descripcion->setWordWrap(true);
    Descripcion->setContentsMargins(4, 4, 4, 4);
    Descripcion->setStyleSheet(QStringLiteral("color: navy"));
    Descripcion->hide();
    capaRejilla->addWidget(Descripcion);
    StringGrid = new QTableWidget(0, 2, PanelGrid);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Valor")});
    StringGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { color: navy; font-weight: bold; }"));
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setMinimumSectionSize(kAltoFilaDefecto);
    // One pixel more than the row height, for the grid line. FormShow counts kAltoFilaDefecto + 1
    // per row, so the two must change together.
    StringGrid->verticalHeader()->setDefaultSectionSize(kAltoFilaDefecto + 1);
    StringGrid->horizontalHeader()->setDefaultSectionSize(kAnchoColumnaDefecto);
    StringGrid->horizontalHeader()->setFixedHeight(kAltoFilaDefecto + 1);
    StringGrid->setColumnWidth(0, kAnchoColumnaDefecto);
    StringGrid->setColumnWidth(1, 128);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typed into, or clicked when current; a double click runs the row's look-up instead.
    StringGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::SelectedClicked);
    StringGrid->setTabKeyNavigation(true);
    StringGrid->setWordWrap(false);
    // The grid does not take ownership of a delegate set on it; the parent given here is what
    // deletes it.
    StringGrid->setItemDelegate(new eri::DibujoNombres(*this, StringGrid));
    // Mouse events of an item view arrive at its viewport, not at the grid itself, so the filter
    // has to be placed there for eventFilter to see the double clicks.
    StringGrid->viewport()->installEventFilter(this);
    QPalette paleta = StringGrid->palette();
    paleta.setColor(QPalette::Text, AzulMarinoLegible());
    StringGrid->setPalette(paleta);
    capaRejilla->addWidget(StringGrid, 1);
    // The names' column is fixed: a cell made current there hands over to the row's value.
    connect(StringGrid, &QTableWidget::currentCellChanged, this,
            [this](int fila, int columna, int, int) {
                // Setting the current cell calls this handler again, this time with column 1, and
                // it stops there. In a row that cannot be selected the current cell stays on the
                // name.
                if (columna == 0 && StringGridSelectCell(fila))
                    StringGrid->setCurrentCell(fila, 1);
            });
    // A cell with its own control follows the value when the value changes elsewhere.
    connect(StringGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Names have no control of their own; only the values' column is mirrored.
        if (item->column() != 1)
            return;
        QWidget *control = StringGrid->cellWidget(item->row(), 1);
        if (auto *lista = qobject_cast<QComboBox *>(control)) {
            // The comparison ends the round trip between list and item. A value the list does not
            // offer gives index -1, which empties the list's display; the handler in AsignarLineas
            // then leaves the item's value alone.
            if (lista->currentText() != item->text())
                lista->setCurrentIndex(lista->findText(item->text()));
        } else if (auto *celda = dynamic_cast<editor_registro_ini::CeldaConBoton *>(control)) {
            // While the user types, the item already holds the same text, so nothing is set.
            // Setting it again would send the cursor to the end of the line.
            if (celda->Texto->text() != item->text())
                celda->Texto->setText(item->text());
        }
    });

    pbAceptar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbAceptar"));
    pbAceptar->setText(QStringLiteral("&Aceptar"));
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos"));
    pbCancelar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbCancelar"));
    pbCancelar->setText(QStringLiteral("&Cancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin aceptar los datos"));
    for (plat::SpeedButton *boton : {pbAceptar, pbCancelar}) {
        QFont negrita = boton->font();
        negrita.setBold(true);
        negrita.setPointSize(9);
        boton->setFont(negrita);
        // Only the top and the size count here: FormResize works out the horizontal positions.
        boton->setGeometry(0, 4, 90, 25);
    }
    pbAceptar->SetOnClick([this](QWidget &) { pbAceptarClick(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    // FormCreate. The window manager draws the frame: the borders are the 6 pixels of room.
    BordersHeight = 6;
    LoadedAll();
    // The services are optional: with no frame installed the form keeps the look given above.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->ConfigurarAspecto(*this);
    }
}

TfGENERINI::~TfGENERINI()
{
    // The grid's viewport is filtered here: it must not reach this window while ~QWidget
    // destroys it.
    plat::detachFromChildren(*this);
}

// --- The rows ----------------------------------------------------------------------------------

void TfGENERINI::AsignarLineas(const QList<DatosRegistrosINI::EdicionRegistroINI::Linea> &Lineas,
                               const QString &TituloNombres, const QString &TituloValores)
{
    // This copy serves for each row's option and flags. Its Valor is not updated by edits, so the
    // current value must be read with ValorFila.
    m_lineas = Lineas;
    StringGrid->clearContents();
    StringGrid->setRowCount(int(Lineas.size()));
    StringGrid->setHorizontalHeaderLabels({TituloNombres, TituloValores});
    for (int fila = 0; fila < Lineas.size(); ++fila) {
        const auto &linea = Lineas.at(fila);
        auto *nombre = new QTableWidgetItem(linea.Nombre);
        nombre->setData(Qt::UserRole, linea.Desconocida);
        // Enabled but not selectable or editable: the name can still become the current cell,
        // which the handler in the constructor needs to pass the focus on to the value.
        nombre->setFlags(Qt::ItemIsEnabled);
        if (linea.Desconocida)
            nombre->setToolTip(QStringLiteral("Nombre que no es de este registro: se conserva"));
        StringGrid->setItem(fila, 0, nombre);
        auto *valor = new QTableWidgetItem(linea.Valor);
        // Asked only now because the answer depends on m_lineas, the row count and the name item,
        // all of which must already be in place.
        const bool seleccionable = StringGridSelectCell(fila);
        valor->setFlags(seleccionable
                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::NoItemFlags);
        StringGrid->setItem(fila, 1, valor);
        if (!seleccionable || linea.Opcion.isEmpty())
            continue;
        // An option containing ELLIPSIS gets a text with a button; any other non-empty option is
        // the list itself, so "Si,No" gives a drop-down with two entries.
        if (linea.Opcion.contains(QLatin1String("ELLIPSIS"))) {
            auto *celda = new editor_registro_ini::CeldaConBoton(StringGrid);
            celda->Texto->setText(linea.Valor);
            // textEdited is sent for the user's typing only, not for setText, so an update coming
            // from the item does not return to it.
            connect(celda->Texto, &QLineEdit::textEdited, this,
                    [valor](const QString &texto) { valor->setText(texto); });
            // The row number is captured by value, so it holds only while rows keep their
            // positions. Reordering or removing rows would make the button act on another one.
            connect(celda->Boton, &QToolButton::clicked, this,
                    [this, fila] { plat::guarded([&] { StringGridEditButtonClick(fila); }); });
            StringGrid->setCellWidget(fila, 1, celda);
        } else {
            auto *lista = new QComboBox(StringGrid);
            lista->addItems(linea.Opcion.split(u','));
            // Set before the signal is connected. Filling an empty list selects its first entry,
            // and with the handler already in place that would overwrite the line's value.
            lista->setCurrentIndex(lista->findText(linea.Valor));
            connect(lista, &QComboBox::currentTextChanged, this, [valor](const QString &texto) {
                // An empty text usually means that no entry is selected, so it must not erase a
                // value which is missing from the list.
                if (!texto.isEmpty() || valor->text().isEmpty())
                    valor->setText(texto);
            });
            StringGrid->setCellWidget(fila, 1, lista);
        }
    }
    ajustarColumnaNombres();
}

// The names' column as wide as the widest name as drawn and two blanks, plus 10 pixels.
void TfGENERINI::ajustarColumnaNombres()
{
    const QFontMetrics medidas(StringGrid->font());
    // The title counts as written; the names count as the delegate draws them, split into words.
    // Measuring the raw names would leave the column too narrow for the added spaces.
    int ancho = medidas.horizontalAdvance(StringGrid->horizontalHeaderItem(0)
                                              ? StringGrid->horizontalHeaderItem(0)->text()
                                              : QString());
    for (int fila = 0; fila < Filas(); ++fila) {
        ancho = std::max(ancho, medidas.horizontalAdvance(SepararPalabras(NombreFila(fila)) +
                                                          QStringLiteral("  ")));
    }
    StringGrid->setColumnWidth(0, ancho + ScaleValue(10));
}

int TfGENERINI::Filas() const
{
    return StringGrid->rowCount();
}

QString TfGENERINI::NombreFila(int Fila) const
{
    const QTableWidgetItem *celda = StringGrid->item(Fila, 0);
    return celda ? celda->text() : QString();
}

QString TfGENERINI::ValorFila(int Fila) const
{
    const QTableWidgetItem *celda = StringGrid->item(Fila, 1);
    return celda ? celda->text() : QString();
}

void TfGENERINI::SetValorFila(int Fila, const QString &Valor)
{
    // Writing to the item is enough: its itemChanged signal brings the row's drop-down or button
    // cell up to date.
    if (QTableWidgetItem *celda = StringGrid->item(Fila, 1))
        celda->setText(Valor);
}

QString TfGENERINI::OpcionFila(int Fila) const
{
    return Fila >= 0 && Fila < m_lineas.size() ? m_lineas.at(Fila).Opcion : QString();
}

QString TfGENERINI::LineaFila(int Fila) const
{
    // A line that had no equals sign goes back as its bare text. Any other gives "name=value", and
    // an empty value still keeps the sign, as in "Nombre=".
    if (Fila >= 0 && Fila < m_lineas.size() && m_lineas.at(Fila).SinIgual)
        return m_lineas.at(Fila).Nombre;
    return NombreFila(Fila) + u'=' + ValorFila(Fila);
}

// --- Memo texts --------------------------------------------------------------------------------

void TfGENERINI::AgregarCampoMemo(const QString &Nombre, const QString &Texto)
{
    // A name already present has its text replaced, so each name is held once and TextoCampoMemo
    // can stop at the first match.
    for (auto &[nombre, texto] : m_memos) {
        if (nombre == Nombre) {
            texto = Texto;
            return;
        }
    }
    m_memos.append({Nombre, Texto});
}

QString TfGENERINI::TextoCampoMemo(const QString &Nombre) const
{
    for (const auto &[nombre, texto] : m_memos) {
        if (nombre == Nombre)
            return texto;
    }
    return {};
}

// --- Running it --------------------------------------------------------------------------------

int TfGENERINI::MostrarModal()
{
    // Called before the dialog runs, so the size, the current cell and the description are settled
    // when it appears.
    FormShow();
    return plat::presenter().execModal(*this);
}

void TfGENERINI::FormShow()
{
    PanelControl->show();
    const int altoFila = kAltoFilaDefecto;
    // The title row counts as a row.
    MaxHeight = (Filas() + 1) * (altoFila + 1) + BordersHeight + kAltoPanelControl;
    // When all the rows do not fit, the limit drops to 6 + 20 row heights + 20 pixels and the grid
    // scrolls.
    if (editor_registro_ini::alturaDisponible(*this) < MaxHeight)
        MaxHeight = BordersHeight + 20 * altoFila + 20;
    // Editing starts on the first row that accepts it; with none, no cell is made current here.
    for (int fila = 0; fila < Filas(); ++fila) {
        if (StringGridSelectCell(fila)) {
            StringGrid->setCurrentCell(fila, 1);
            break;
        }
    }
    StringGrid->setFocus();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this, QString());
    if (Descripcion->text().isEmpty()) {
        Descripcion->hide();
    } else {
        Descripcion->show();
        const QMargins margenes = Descripcion->contentsMargins();
        // The description sits above the grid, so its height is added to the limit to keep it from
        // taking room from the rows. It is measured at the present width because the text wraps.
        MaxHeight += Descripcion->heightForWidth(width()) + margenes.top() + margenes.bottom();
    }
    setMaximumHeight(MaxHeight);
    resize(width(), MaxHeight);
    FormResize();
}

void TfGENERINI::FormResize()
{
    const int primera = StringGrid->columnWidth(0);
    // The viewport leaves out the scroll bar and the frame. Before it has a width, the window's
    // width less both frame edges stands in for it.
    const int ancho = StringGrid->viewport()->width() > 0 ? StringGrid->viewport()->width()
                                                          : width() - 2 * StringGrid->frameWidth();
    // The values take what the names leave: with a viewport of 300 and names of 120 they get 180.
    // Never negative, even if the names alone are wider.
    StringGrid->setColumnWidth(1, std::max(0, ancho - primera));
    // A resize made here can come back through resizeEvent. It settles because the condition no
    // longer holds once the size has been reached; the same goes for the height below.
    if (width() < primera)
        resize(primera, height());
    // Centres the two buttons with 2 pixels between them. In a panel of 400 with buttons of 90 the
    // first starts at (400 - 180 - 2) / 2 = 109 and the second at 201, leaving 109 on the right.
    const int izquierda = (PanelControl->width() - 2 * pbAceptar->width() - 2) / 2;
    pbAceptar->move(izquierda, pbAceptar->y());
    pbCancelar->move(izquierda + pbAceptar->width() + 2, pbCancelar->y());
    if (MaxHeight > 0 && height() > MaxHeight)
        resize(width(), MaxHeight);
}

void TfGENERINI::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    plat::guarded([&] { FormResize(); });
}

void TfGENERINI::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Other modifier flags, such as the keypad's, are dropped so that they cannot spoil the
    // comparison for F2.
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (Key == Qt::Key_Escape) {
        Key = 0;
        reject();
        return;
    }
    // Only a plain F2 runs the look-up; with Shift, Ctrl or Alt it goes on to the standard keys.
    // Key is a reference and is zeroed for the keys dealt with here.
    if (Key == Qt::Key_F2 && mods == Qt::NoModifier) {
        Key = 0;
        StringGridDblClick();
        return;
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENERINI::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

bool TfGENERINI::StringGridSelectCell(int Fila) const
{
    // Callers may pass -1: currentRow gives it when no cell is current, and rowAt when the click
    // falls below the last row.
    if (Fila < 0 || Fila >= Filas())
        return false;
    // A line without an equals sign has no value to edit.
    if (Fila < m_lineas.size() && m_lineas.at(Fila).SinIgual)
        return false;
    return !NombreFila(Fila).contains(editor_registro_ini::kMarcaNoSeleccionable);
}

QString TfGENERINI::entradaConexion(const QString &Nombre) const
{
    // The result is empty for a name with no connected table; the look-up and the validation both
    // take that to mean there is nothing to do for the row.
    return EntradaTablaConexion(ListaTablasConexion, Nombre);
}

void TfGENERINI::StringGridDblClick()
{
    const int fila = StringGrid->currentRow();
    if (!StringGridSelectCell(fila))
        return;
    const QString nombre = NombreFila(fila);
    // The entry's first ">" element decides the look-up: one starting with "?" offers a list, any
    // other searches for a key. A look-up that returns nothing leaves the row as it was.
    if (const QString entrada = entradaConexion(nombre); !entrada.isEmpty()) {
        const auto valor = GetElementoLista(0, entrada, QStringLiteral(">")).startsWith(u'?')
                               ? ElegirDeListaConexion(entrada, nombre)
                               : BuscarClaveConexion(entrada);
        if (valor)
            SetValorFila(fila, *valor);
    }
    // Tried for every selectable row, whether or not it had a connection. The memo is only
    // displayed; the row's value does not change.
    for (const auto &[memo, texto] : std::as_const(m_memos)) {
        if (memo == nombre) {
            VisualizarDetalle(texto,
                              QStringLiteral("Contenido del Campo: ") + AbreviarTexto(nombre, 1));
            break;
        }
    }
}

// Runs the action named in the row's option: a range, a choice of groups or a multiple choice of
// values. An option with none of these marks leaves the value alone.
void TfGENERINI::StringGridEditButtonClick(int Fila)
{
    if (!StringGridSelectCell(Fila))
        return;
    const QString nombre = NombreFila(Fila);
    const QString opcion = OpcionFila(Fila);
    const QString valor = ValorFila(Fila);
    if (opcion.contains(QLatin1String("ELLIPSIS_RANGO"))) {
        // "10..20" splits at position 2 into "10" and "20", skipping both dots. A value without
        // dots is taken as the lower end, and the upper one starts empty.
        const qsizetype puntos = valor.indexOf(QLatin1String(".."));
        QString desde = puntos < 0 ? valor : valor.left(puntos);
        QString hasta = puntos < 0 ? QString() : valor.mid(puntos + 2);
        // A cancelled prompt keeps its part.
        plat::Presenter &presentador = plat::presenter();
        if (auto respuesta = presentador.prompt(
                windowTitle(), QStringLiteral("Introduzca el valor Desde para ") + nombre, desde,
                plat::Presenter::Entry::Plain))
            desde = *respuesta;
        if (auto respuesta = presentador.prompt(
                windowTitle(), QStringLiteral("Introduzca el valor Hasta para ") + nombre, hasta,
                plat::Presenter::Entry::Plain))
            hasta = *respuesta;
        SetValorFila(Fila, desde + QStringLiteral("..") + hasta);
    } else if (opcion.contains(QLatin1String("ELLIPSIS_GA"))) {
        // From "ELLIPSIS_GA:Perfil1,resto" this takes "Perfil1": what follows the mark, up to the
        // first comma.
        const QString perfil =
            opcion.section(QStringLiteral("ELLIPSIS_GA:"), 1).section(u',', 0, 0);
        QString iniciales = valor;
        // The cell keeps the groups on one line separated by "·", while the selection works with
        // one per line; the result is converted back below.
        iniciales.replace(QStringLiteral("·"), CRLF);
        QString elegidos;
        try {
            elegidos = DatosGruposAnalisis::SeleccionGruposAnalisis(perfil, iniciales, QString());
        } catch (...) {
            return; // a choice that fails leaves the value as it was
        }
        // Must come before the replacement, or the final line end would turn into a "·" at the end
        // of the value.
        elegidos = QuitarCRLFFinal(elegidos);
        elegidos.replace(CRLF, QStringLiteral("·"));
        SetValorFila(Fila, elegidos);
    } else if (opcion.contains(QLatin1String("ELLIPSIS_VALORES"))) {
        // The whole remainder is the list: "ELLIPSIS_VALORES:a,b,c" offers a, b and c on three
        // lines.
        QString valores = opcion.section(QStringLiteral("ELLIPSIS_VALORES:"), 1);
        valores.replace(u',', CRLF);
        QString respuesta;
        try {
            respuesta = SeleccionOpciones(
                QStringLiteral("Titulo=Seleccione los valores\r\nFormato=0,0,300,0\r\n"
                               "Modo=Multiple\r\nOpciones=AccionCancelarON"),
                valores);
        } catch (...) {
            return;
        }
        // A cancelled choice comes back as text beginning with this word, so it has to be caught
        // before it is stored as a value.
        if (respuesta.startsWith(QLatin1String("Cancelar")))
            return;
        // The chosen lines are stored in one cell, so a and c become "a,c".
        SetValorFila(Fila, LineasDeTexto(respuesta).join(u','));
    }
}

bool TfGENERINI::ValidarDatos()
{
    bool correcto = true;
    // The loop goes on after a failure, so every row with a connection is validated in the same
    // pass.
    for (int fila = 0; fila < Filas(); ++fila) {
        const QString nombre = NombreFila(fila);
        const QString entrada = entradaConexion(nombre);
        if (!entrada.isEmpty() && !ValidarClavesConexion(entrada, nombre, {ValorFila(fila)}))
            correcto = false;
    }
    return correcto;
}

bool TfGENERINI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The event was sent to the viewport, so its position is already in the coordinates rowAt
        // expects.
        const int fila = StringGrid->rowAt(int(static_cast<QMouseEvent *>(event)->position().y()));
        if (StringGridSelectCell(fila)) {
            StringGrid->setCurrentCell(fila, 1);
            plat::guarded([&] { StringGridDblClick(); });
        }
        // Swallowed for every row, selectable or not, so the grid does not apply its own
        // double-click handling after the look-up.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfGENERINI::pbAceptarClick()
{
    // An edit still open in the grid is part of what is accepted.
    if (QWidget *editor = StringGrid->focusWidget(); editor && editor != StringGrid)
        StringGrid->setFocus();
    // With a value that fails validation the dialog stays open for the user to correct it.
    if (ValidarDatos())
        accept();
}

// --- The editor behind the general data module ------------------------------------------------

bool EditarConFormularioRegistroINI(DatosRegistrosINI::EdicionRegistroINI &Edicion)
{
    TfGENERINI editor(&plat::Component::Application());
    editor.setWindowTitle(Edicion.Titulo);
    // Set before MostrarModal because FormShow decides from this text whether the description is
    // shown and how much height it needs.
    editor.Descripcion->setText(Edicion.Descripcion);
    editor.AsignarLineas(Edicion.Lineas, Edicion.TituloNombres, Edicion.TituloValores);
    // Where the last editor was left: its size, and its place only when a caller gave one.
    if (Edicion.Width > 0)
        editor.resize(Edicion.Width, editor.height());
    if (Edicion.Height > 0)
        editor.resize(editor.width(), Edicion.Height);
    // Zero in both coordinates means that no place was given; one of them different from zero is
    // enough to use the pair, so 0 and 50 moves the window to the left edge.
    if (Edicion.Left != 0 || Edicion.Top != 0)
        editor.move(Edicion.Left, Edicion.Top);
    else
        CentrarEnPantalla(editor);
    const bool aceptado = editor.MostrarModal() == QDialog::Accepted;
    // FormClose keeps the size; FormDestroy forgets the place.
    Edicion.Left = 0;
    Edicion.Top = 0;
    // The size is kept after a cancel as well as after an accept.
    Edicion.Width = editor.width();
    Edicion.Height = editor.height();
    // The values are copied back even when the dialog was cancelled, so callers must go by the
    // returned flag to know whether they were accepted. Rows match lines by position.
    for (int fila = 0; fila < Edicion.Lineas.size() && fila < editor.Filas(); ++fila)
        Edicion.Lineas[fila].Valor = editor.ValorFila(fila);
    return aceptado;
}

// Fills the three hooks through which other modules reach this editor, so it has to run before any
// of them asks for an edit.
void InstalarEditoresRegistroINI()
{
    // The call returns a reference to the module's hook, which is assigned directly.
    DatosRegistrosINI::FormularioRegistroINI() = &EditarConFormularioRegistroINI;
    DatosDialogoRegistro::InstalarEditorRegistroINI(&DatosRegistrosINI::EditarRegistroINI);
    // The search offers its settings' values as "name=v1;v2" lines; the editor's drop-down
    // lists are "," lists.
    EnlaceEditorRegistroINI() = [](const EdicionRegistroINI &Edicion) {
        // A copy, since the request is constant: "Modo=A;B" becomes "Modo=A,B", the form
        // AsignarLineas splits into entries. This is the search's own request type, not the one of
        // the same name in DatosRegistrosINI.
        QString opciones = Edicion.Valores;
        opciones.replace(u';', u',');
        return DatosRegistrosINI::EditarRegistroINI(Edicion.Defectos, Edicion.Actual,
                                                    Edicion.Titulo, Edicion.Columnas, opciones,
                                                    Edicion.Opciones);
    };
}
