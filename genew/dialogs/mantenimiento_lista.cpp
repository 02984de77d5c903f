/*
 * Lets the user edit, consult or pick rows of a delimited text in a modal grid over a temporary
 * work table. MantenimientoLista and SeleccionDesdeHasta follow the same path: read the geometry,
 * build the form, create the table, load the rows, set rules and permissions, call FormShow, run
 * the dialog and turn the table back into text. Meanwhile column changes, loss of focus and
 * posting all lead to ValidarColumna, which calculates, looks up and checks. The order matters:
 * the geometry is read before construction, and insertion is restricted after the load, because
 * the table's own events also apply to rows appended by code.
 */
#include "mantenimiento_lista.h"

#include "dialogos_generales.h"
#include "services/seleccion_opciones.h"
#include "services/visor_texto.h"
#include "teclado_pantalla.h"

#include "common/colores_fuentes.h"
#include "common/escala_pantalla.h"
#include "common/evaluador_formulas.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/tipos_campo.h"
#include "data/component_routines.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/busquedas_registros.h"
#include "datamodule/contadores.h"
#include "datamodule/disposicion_rejillas.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/servicios_rejillas.h"
#include "datamodule/ventanas_programa.h"
#include "services/adaptacion_formularios.h"
#include "services/manejadores_estandar.h"
#include "services/marco_formularios.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "base/window_teardown.h"
#include "dataset/dataset_error.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/identifiers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace mantenimiento_lista {

// The value of TipoInterfaz that switches the form to its from-to behaviour: no totals, no popup
// menu, and the checks of validarDesdeHasta.
const QString kSeleccionDesdeHasta = QStringLiteral("SeleccionDesdeHasta");
// The line number column. crearTabla makes it field 0 and the primary key; it is hidden in the
// grid and left out of the row texts that go back to the caller.
const QString kLinea = QStringLiteral("GENEMLISLinea");
constexpr int kAnchoBoton = 90;
// The buttons on a touch station (the on-screen keypad on), before scaling.
constexpr int kAnchoBotonTactil = 160;
constexpr int kAltoBotonTactil = 56;

// The progress window of a load: open while the object lives, closed however the load ends.
class ProgresoCarga
{
public:
    // The first argument carries the state: "ON" opens the window, "OFF" closes it, and an empty
    // one, as Mostrar sends, changes the text of the open window.
    explicit ProgresoCarga(const QString &Texto)
    {
        MostrarMensajeProgreso(QStringLiteral("ON"), QStringLiteral("Carga de datos"), Texto,
                               QString());
    }
    ~ProgresoCarga()
    {
        // Guarded because an exception that leaves a destructor ends the program, and this one
        // also runs while a failed load is unwinding.
        plat::guarded(
            [] { MostrarMensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString()); });
    }
    // A copy would send its own "OFF" when destroyed and close the window while the load is still
    // going on.
    ProgresoCarga(const ProgresoCarga &) = delete;
    ProgresoCarga &operator=(const ProgresoCarga &) = delete;

    void Mostrar(const QString &Texto)
    {
        MostrarMensajeProgreso(QString(), QString(), Texto, QString());
    }
};

// The list's geometry for the whole run: each call's "Formato" sets it, the form's creation
// applies it and closing keeps the user's changes.
GeometriaDialogo s_geometria;

// Missing elements come back empty, so short definitions need no checks: in
// "HoraInicio,ftString,8" element 2 is "8" and element 3 is "". MantenimientoLista reads 0 as
// name, 1 as type, 2 as width, 3 as read-only mark, 4 as rule and 6 as connected table;
// SeleccionDesdeHasta takes the connection from 4.
QString elemento(const QString &definicion, int i)
{
    return definicion.section(u',', i, i).trimmed();
}

// The definitions of "DefinicionCampos", without empty ones.
QStringList definiciones(const QString &texto)
{
    // Trimming comes before the emptiness test, so "A,ftString,5; ;B,ftInteger" gives two
    // definitions and a closing ";" adds none.
    QStringList lista;
    for (const QString &d : texto.split(u';')) {
        if (!d.trimmed().isEmpty())
            lista.append(d.trimmed());
    }
    return lista;
}

// The size of a field in the work table: a positive width; else 30 for a text (the engine
// refuses a text column of size 0) and 0 (unbounded) for a memo and for other types.
int tamanoCampo(const QString &tipo, const QString &ancho)
{
    // A negative width, which hides the column in MantenimientoLista, is not a size either: a
    // ftString with "-1" is created with 30 characters.
    bool numero = false;
    const int valor = ancho.toInt(&numero);
    if (numero && valor > 0)
        return valor;
    return TipoCampoDeNombre(tipo) == TipoCampo::ftString ? 30 : 0;
}

// The width that shows a column's field whole: its characters (AnchoCampo) in the grid's font.
int anchoCaracteres(const QFont &fuente, const plat::Field *campo)
{
    // The 8 extra pixels are margin: with a "0" of 7 pixels and a field of 10 characters the
    // column gets 78.
    return QFontMetrics(fuente).horizontalAdvance(u'0') * AnchoCampo(campo) + 8;
}

// Unlike tamanoCampo this keeps the sign, because the caller hides a column with a negative width.
// Zero, also given for text that is no number, means fitting the column to its characters.
int anchoColumna(const QString &ancho)
{
    bool numero = false;
    const int valor = ancho.toInt(&numero);
    return numero ? valor : 0;
}

// The number a field stands for in a rule: its value, or a text read as a number; 0 otherwise.
double valorNumerico(const plat::Field *campo)
{
    // A null pointer is a normal case here: evaluarRegla passes what FindField gives for a name
    // that is not a field, and such a name counts as 0.
    if (!campo || campo->IsNull())
        return 0;
    if (campo->IsNumeric())
        return campo->AsFloat();
    double valor = 0;
    return plat::regional::tryStrToFloat(campo->AsString().trimmed(), valor) ? valor : 0;
}

// The names a rule's expression uses, as the formula evaluator reads them: a letter or "_"
// followed by letters, digits and "_", not inside a number (the exponent of "1,5E20").
QStringList nombresExpresion(const QString &expresion)
{
    // Scans once from left to right. "Precio*1,5E20+Iva_1" gives Precio and Iva_1, as the number
    // swallows its exponent. A name used twice is listed twice.
    QStringList nombres;
    for (qsizetype i = 0; i < expresion.size();) {
        const QChar c = expresion.at(i);
        // A point or comma starts a number just when a digit follows, so ",5" is read as a number
        // while a separator between names is skipped by the last branch.
        if (c.isDigit() || ((c == u'.' || c == u',') && i + 1 < expresion.size() &&
                            expresion.at(i + 1).isDigit())) {
            while (i < expresion.size() && (expresion.at(i).isDigit() || expresion.at(i) == u'.' ||
                                            expresion.at(i) == u','))
                ++i;
            // The exponent is consumed here with its sign and digits; otherwise the "E20" of
            // "1,5E20" would be taken for a field name.
            if (i < expresion.size() && (expresion.at(i) == u'E' || expresion.at(i) == u'e')) {
                ++i;
                if (i < expresion.size() && (expresion.at(i) == u'+' || expresion.at(i) == u'-'))
                    ++i;
                while (i < expresion.size() && expresion.at(i).isDigit())
                    ++i;
            }
        } else if (c.isLetter() || c == u'_') {
            const qsizetype inicio = i;
            while (i < expresion.size() &&
                   (expresion.at(i).isLetterOrNumber() || expresion.at(i) == u'_'))
                ++i;
            nombres.append(expresion.mid(inicio, i - inicio));
        } else {
            ++i;
        }
    }
    return nombres;
}

// The value of a rule's expression over the row of Tabla: every name is a variable with its
// field's number.
double evaluarRegla(const QString &expresion, const plat::DataSet &tabla)
{
    // Builds one "name=value" line for each name, for example "Cantidad=2" and "Precio=1.5".
    // Seventeen significant digits are enough for a double to be read back unchanged.
    QString variables;
    for (const QString &nombre : nombresExpresion(expresion)) {
        variables += nombre + u'=' +
                     QString::number(valorNumerico(tabla.FindField(nombre)), 'g', 17) +
                     QLatin1String("\r\n");
    }
    return EvaluarFormula(expresion, variables);
}

// The result holds no "|" and no line break, so it can be joined into a row text without upsetting
// its columns. A missing field gives an empty text.
QString textoCampo(const plat::Field *campo)
{
    return campo ? ValorATextoFila(campo->AsString()) : QString();
}

// Sets a field from row text; a value the field refuses is skipped.
void asignar(plat::Field *campo, const QString &texto)
{
    if (!campo)
        return;
    // Undoes ValorATextoFila, but the middle dot becomes a line break just in memo fields;
    // elsewhere it stays as an ordinary character.
    QString valor = texto;
    valor.replace(QChar(0x00A6), u'|');
    if (campo->DataType() == plat::FieldType::Memo)
        valor.replace(QChar(0x00B7), QLatin1String("\r\n"));
    // A text field holds as many characters as its width; the rest is cut, as the engines with a
    // sized column would otherwise refuse the whole row (PostgreSQL) or keep more than is shown.
    if (campo->DataType() == plat::FieldType::String && campo->Size() > 0 &&
        valor.size() > campo->Size())
        valor.truncate(campo->Size());
    // Rows are also loaded into columns the user may not edit: pbRestablecerClick refills the
    // table after the read-only marks are set. The mark is lifted for the assignment and put back
    // even when the value is refused, since the catch lets execution go on.
    const bool soloLectura = campo->ReadOnly();
    campo->SetReadOnly(false);
    try {
        campo->SetAsString(valor);
    } catch (const std::exception &) {
        // A value the field refuses is left out of the row.
    }
    campo->SetReadOnly(soloLectura);
}

// The rows of the table from the first, each as row text of fields 1 to N.
QStringList todasLasFilas(TfGENEMLIS &form)
{
    // The walk moves the table's cursor and leaves it at the end. Both calls come after the dialog
    // has closed, when the current row no longer matters.
    QStringList filas;
    TOKTTable &t = *form.Temporal;
    t.First();
    while (!t.Eof()) {
        filas.append(form.TextoFilaActual());
        t.Next();
    }
    return filas;
}

void cerrarTabla(TOKTTable &tabla)
{
    // Each step has its own try, so that a failure in one does not keep the next from running, and
    // nothing escapes to the form's destructor, which calls this. A pending edit is cancelled
    // rather than posted, which avoids the checks of BeforePost.
    try {
        if (tabla.Active() && tabla.State() != plat::DataSetState::Browse)
            tabla.Cancel();
    } catch (const std::exception &) {
    }
    try {
        if (!tabla.TableName().isEmpty())
            tabla.DeleteTable();
    } catch (const std::exception &) {
        // A work table left behind is dropped by the next call of this station.
    }
    try {
        tabla.Close();
    } catch (const std::exception &) {
    }
}

// Creates the work table from its definition lines and opens it; false when it cannot.
bool crearTabla(TfGENEMLIS &form, const QString &columnas)
{
    // The definition is a text of lines: "/C/n/..." for a column and "/I/1/..." for the primary
    // index. Column 1 is taken by the line number, so the caller's columns must start at "/C/2/"
    // and each must end with CR LF, or the index line would run into the last of them.
    const QString definicion = QStringLiteral("Tabla Temporal\r\n/C/1/") + kLinea +
                               QStringLiteral("/ftInteger/0/*/\r\n") + columnas +
                               QStringLiteral("/I/1/<Primary>/") + kLinea + QStringLiteral("\r\n");
    if (!Marco().CreacionTablaOK(*form.Temporal, definicion, -1))
        return false;
    form.Temporal->Mostrar100Percent = true;
    // The table may come back from its creation already open or still closed; the callers need it
    // open to append rows.
    if (!form.Temporal->Active())
        form.Temporal->Open();
    return true;
}

// Whether the connection entry names the field: its second element.
bool entradaDeCampo(const QString &entrada, const QString &campo)
{
    // Entries read "table>field", with an optional third element that DBGrid1DblClick looks at. In
    // "Clientes>Codigo>?" the table is Clientes, the field Codigo and the mark "?".
    return entrada.section(u'>', 1, 1).compare(campo, Qt::CaseInsensitive) == 0;
}

} // namespace mantenimiento_lista

using namespace mantenimiento_lista;

QString ValorATextoFila(const QString &Valor)
{
    QString texto = Valor;
    // The pair CR LF goes first so that it becomes one middle dot; replacing CR and LF singly
    // first would give two. The text a, CR LF, b, "|", c ends as a, middle dot, b, broken bar, c,
    // which leaves "|" free to separate fields and CR LF to separate rows.
    texto.replace(QLatin1String("\r\n"), QString(QChar(0x00B7)));
    texto.replace(u'\r', QChar(0x00B7));
    texto.replace(u'\n', QChar(0x00B7));
    texto.replace(u'|', QChar(0x00A6));
    return texto;
}

// Not an exact inverse: a lone CR or LF in the original value comes back as the pair CR LF.
QString TextoFilaAValor(const QString &Texto)
{
    QString valor = Texto;
    valor.replace(QChar(0x00A6), u'|');
    valor.replace(QChar(0x00B7), QLatin1String("\r\n"));
    return valor;
}

// Builds the widgets and wires the events while the work table does not exist yet; crearTabla
// makes and opens it afterwards. The columns, rules and permissions come later still, from the
// function that opens the form.
TfGENEMLIS::TfGENEMLIS(plat::Component *owner, const QString &Tipo)
    : QDialog(nullptr)
    , plat::Component(owner)
    , TipoInterfaz(Tipo)
{
    SetName(QStringLiteral("fGENEMLIS"));
    setWindowTitle(QStringLiteral("Mantenimiento de Lista"));
    // The flags are given in full, so the title bar has maximise and close buttons but no minimise
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(279, 269);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    P1 = new plat::Panel(this, this, QStringLiteral("P1"));
    auto *capaP1 = new QVBoxLayout(P1);
    capaP1->setContentsMargins(0, 0, 0, 0);
    capaP1->setSpacing(0);

    Temporal = new TOKTTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);
    DBGrid1 = new TOKTDBGrid(this, P1);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    // Edicion is on from the start and MantenimientoLista removes it for a plain consultation.
    // FormShow and DBGrid1DblClick test this flag to know whether the list can be edited.
    DBGrid1->SetOptions(OpcionRejilla::Edicion | OpcionRejilla::Titulos | OpcionRejilla::Indicador |
                        OpcionRejilla::RedimensionarColumnas | OpcionRejilla::LineasColumnas |
                        OpcionRejilla::LineasFilas | OpcionRejilla::Tabulador |
                        OpcionRejilla::CancelarAlSalir);
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: navy;"));
    capaP1->addWidget(DBGrid1, 1);

    PanelTotales = new plat::Panel(this, P1, QStringLiteral("PanelTotales"));
    PanelTotales->setFixedHeight(21);
    auto *capaTotales = new QHBoxLayout(PanelTotales);
    capaTotales->setContentsMargins(2, 0, 2, 0);
    LBTextoTotales = new plat::Label(this, PanelTotales, QStringLiteral("LBTextoTotales"));
    LBTotales = new plat::Label(this, PanelTotales, QStringLiteral("LBTotales"));
    LBTotales->setFixedWidth(111);
    for (plat::Label *etiqueta : {LBTextoTotales, LBTotales}) {
        etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont fuente(QStringLiteral("Arial"));
        fuente.setItalic(true);
        etiqueta->setFont(fuente);
        etiqueta->setStyleSheet(QStringLiteral("color: navy;"));
    }
    capaTotales->addWidget(LBTextoTotales, 1);
    capaTotales->addWidget(LBTotales);
    capaP1->addWidget(PanelTotales);
    capa->addWidget(P1, 1);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(33);
    // PanelControl has no layout: the buttons get a fixed size here and colocarBotones places
    // them, when the form is shown and at each resize.
    const auto boton = [this](const char *nombre, const char *texto, const char *pista) {
        auto *b = new plat::SpeedButton(this, PanelControl, QString::fromLatin1(nombre));
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(pista));
        b->setFixedSize(kAnchoBoton, 27);
        return b;
    };
    pbAceptar = boton("pbAceptar", "&Aceptar", "Aceptar los datos actuales");
    pbRestablecer = boton("pbRestablecer", "&Restablecer", "Restablecer los datos originales");
    pbCancelar = boton("pbCancelar", "&Cancelar", "Abandonar sin asignar los datos");
    capa->addWidget(PanelControl);
    pbAceptar->SetOnClick([this](QWidget &) {
        // The row being edited is checked and posted before the rows are read.
        if (Temporal->Active() && Temporal->State() != plat::DataSetState::Browse) {
            // A refused column leaves the dialog open with the row still being edited, so the user
            // can correct it.
            if (!ValidarColumna())
                return;
            Temporal->Post();
        }
        accept();
    });
    pbRestablecer->SetOnClick([this](QWidget &) { pbRestablecerClick(); });
    pbCancelar->SetOnClick([this](QWidget &) { reject(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *nombre, const char *texto) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    FiltrarRegistrosporValorIgualA =
        item("FiltrarRegistrosporValorIgualA", "Filtrar Registros por Valor &Igual a...");
    FiltrarRegistrosporValorDesde =
        item("FiltrarRegistrosporValorDesde", "Filtrar Registros por Valor &Desde...");
    FiltrarRegistrosporValorHasta =
        item("FiltrarRegistrosporValorHasta", "Filtrar Registros por Valor &Hasta...");
    FiltrarRegistrosporValoresDesdeHasta = item("FiltrarRegistrosporValoresDesdeHasta",
                                                "&Filtrar Registros por Valores Desde-Hasta...");
    CancelarFiltros = item("CancelarFiltros", "&Cancelar Filtros");
    PopupMenu1->addSeparator();
    VerDetalle1 = item("VerDetalle1", "&Ver Detalle");
    ListadoProgramable1 = item("ListadoProgramable1", "Listado Programable...");
    for (QAction *a : {FiltrarRegistrosporValorIgualA, FiltrarRegistrosporValorDesde,
                       FiltrarRegistrosporValorHasta}) {
        // The three filters share one handler, and the action passed along is what tells them
        // apart.
        connect(a, &QAction::triggered, this,
                [this, a] { plat::guarded([&] { FiltrarRegistrosporValorClick(a); }, this); });
    }
    connect(FiltrarRegistrosporValoresDesdeHasta, &QAction::triggered, this,
            [this] { plat::guarded([&] { FiltrarRegistrosporValoresDesdeHastaClick(); }, this); });
    connect(CancelarFiltros, &QAction::triggered, this,
            [this] { plat::guarded([&] { CancelarFiltrosClick(); }, this); });
    connect(VerDetalle1, &QAction::triggered, this,
            [this] { plat::guarded([&] { VerDetalle1Click(); }, this); });
    connect(ListadoProgramable1, &QAction::triggered, this,
            [this] { plat::guarded([&] { ListadoProgramable1Click(); }, this); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    // The work table's events.
    Temporal->SetBeforeInsert([this](plat::DataSet &) {
        // Stops the new row before it exists. This applies to rows appended by code too, which is
        // why pbRestablecerClick raises PermitirInsercion around its reload.
        if (!PermitirInsercion)
            throw plat::SilentAbort();
    });
    Temporal->SetOnNewRecord([this](plat::DataSet &ds) {
        if (!PermitirInsercion)
            throw plat::SilentAbort();
        // Gives each new row its line number, the primary key. In a restore the number saved with
        // the row is written over this one afterwards.
        if (plat::Field *linea = ds.FindField(kLinea))
            linea->SetAsInteger(DatosContadores::ContadorLinea(*Temporal, 1, -1, -1));
    });
    // The last check before a row is stored, whichever way the post was started. It looks at the
    // column in m_campoActual; the others were checked as the user left them.
    Temporal->SetBeforePost([this](plat::DataSet &) {
        if (!ValidarColumna())
            throw plat::SilentAbort();
    });
    Temporal->SetAfterDelete([this](plat::DataSet &) { RefrescarTotales(); });
    // The connection belongs to the selection model the grid has now. Giving the grid another
    // model later would replace it, and the column checks would stop without notice.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &actual, const QModelIndex &anterior) {
                plat::guarded([&] { columnaCambiada(actual, anterior); }, DBGrid1);
            });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { plat::guarded([&] { DBGrid1DblClick(); }, DBGrid1); });
    DBGrid1->installEventFilter(this);
    // The columns are fitted to the grid's visible width once it is known: the form's own
    // resize comes before its panels have laid the grid out.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->SetOnDrawColumnCell(
        [this](TOKTDBGrid &, QPainter &Canvas, const QRect &Rect, int, ColumnaRejilla &Column,
               QStyle::State State) { DBGrid1DrawColumnCell(Canvas, Rect, Column, State); });

    // The remembered geometry: a place when either value is set, else centred on the main form.
    AplicarGeometriaDialogo(*this, s_geometria);
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarForm(*this);
    // Keeps the geometry as applied, so there is something valid to remember even if the work
    // table cannot be created. Both callers store it again once the dialog closes.
    s_geometria = {x(), y(), width(), height()};
}

TfGENEMLIS::~TfGENEMLIS()
{
    // The grid and its viewport, destroyed after this body, must not reach the filter.
    plat::detachFromChildren(*this);
    // A failure here must neither leave the destructor nor keep the work table below from being
    // dropped.
    if (KeyPadEnPantalla() == QLatin1String("SI")) {
        try {
            DesactivarKeyPad();
        } catch (const std::exception &) {
        }
    }
    cerrarTabla(*Temporal);
}

bool TfGENEMLIS::EsSeleccionDesdeHasta() const
{
    return TipoInterfaz == kSeleccionDesdeHasta;
}

// An empty name stands for no column, and ValidarColumna takes it as nothing to check.
QString TfGENEMLIS::campoDeColumna(int columnaVista) const
{
    const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(columnaVista);
    return columna ? columna->FieldName() : QString();
}

QString TfGENEMLIS::TextoFilaActual() const
{
    // Starts at field 1 to leave out the line number: a row 3, "Ana", "12" gives "Ana|12". There
    // is no closing "|", unlike the rows FormShow saves for the restore.
    QStringList campos;
    for (int i = 1; i < Temporal->FieldCount(); ++i)
        campos.append(textoCampo(Temporal->Fields(i)));
    return campos.join(u'|');
}

// Called by hand just before the dialog runs, once the table is loaded and the rules, options and
// totals are set. It fixes captions and widths, saves the rows for a restore, and applies the
// theme and the totals. The columns must exist by then.
void TfGENEMLIS::FormShow()
{
    if (KeyPadEnPantalla() == QLatin1String("SI")) {
        QFont fuente = DBGrid1->font();
        fuente.setPointSize(ScaleValue(14));
        DBGrid1->setFont(fuente);
        // A touch station: buttons a finger hits, as the message box's.
        QFont letra = pbAceptar->font();
        letra.setBold(true);
        letra.setPixelSize(ScaleValue(16));
        for (plat::SpeedButton *b : {pbAceptar, pbRestablecer, pbCancelar}) {
            b->setFont(letra);
            b->setFixedSize(ScaleValue(mantenimiento_lista::kAnchoBotonTactil),
                            ScaleValue(mantenimiento_lista::kAltoBotonTactil));
        }
        // Eight units taller than the buttons, so colocarBotones leaves about four scaled pixels
        // above and below them.
        PanelControl->setFixedHeight(ScaleValue(mantenimiento_lista::kAltoBotonTactil + 8));
    }
    if (!DBGrid1->Options().testFlag(OpcionRejilla::Edicion) && MarcoInstalado())
        Marco().SetDBGridStyleColor(*DBGrid1, QStringLiteral("ReadOnly"));
    if (EsSeleccionDesdeHasta()) {
        PanelTotales->hide();
        DBGrid1->SetPopupMenu(nullptr);
    }
    // CalcularTotales tests isHidden, which reflects this explicit setting even before the dialog
    // is on screen. That lets RefrescarTotales be called further down, ahead of the first display.
    PanelTotales->setVisible(!EsSeleccionDesdeHasta() && !CamposTotalizadores.isEmpty());
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        ColumnaRejilla *columna = DBGrid1->Columns()[i];
        columna->SetTitleCaption(AbreviarTexto(columna->FieldName(), 1));
        plat::Field *campo = columna->Field();
        if (campo && campo->DataType() == plat::FieldType::Float && MarcoInstalado())
            campo->SetDisplayFormat(AdaptacionFormularios::ReasignaPlantilla(campo->FieldName()));
    }
    // Widening goes first, so that the columns are then shared out over the final width of the
    // form.
    ensancharParaColumnas();
    ajustarColumnas();
    // The theme may change the grid's columns: their layout is kept and put back after it.
    const QString disposicion = DatosDisposicionRejillas::GetConfiguracionGrid(*DBGrid1);
    // Each saved row starts with the line number and ends with "|", for example "1|Ana|12|". The
    // empty piece that this leaves after splitting is ignored by pbRestablecerClick, which stops
    // at the number of fields.
    DatosOriginales.clear();
    Temporal->First();
    while (!Temporal->Eof()) {
        QString fila;
        for (int i = 0; i < Temporal->FieldCount(); ++i)
            fila += textoCampo(Temporal->Fields(i)) + u'|';
        DatosOriginales.append(fila);
        Temporal->Next();
    }
    Temporal->First();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->ConfigurarAspecto(*this);
    pbAceptar->setFocus();
    RefrescarTotales();
    DatosDisposicionRejillas::SetConfiguracionGrid(*DBGrid1, disposicion);
    colocarBotones();
    const int columnaInicial = DBGrid1->model()->columnCount() > 0 ? 0 : -1;
    if (columnaInicial >= 0)
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, columnaInicial));
    // Set directly because the selection model sends no change when the cell was already the
    // current one, and the first column would then go unchecked.
    m_campoActual = campoDeColumna(DBGrid1->currentIndex().column());
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this);
}

void TfGENEMLIS::ajustarColumnas()
{
    // In this mode the grid's width plays no part: a visible column is as wide as its number of
    // characters in capital Z, so 5 characters take the width of "ZZZZZ".
    if (OpcionNoRedimensionarDBGrid) {
        const QFontMetrics metricas(DBGrid1->font());
        for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
            ColumnaRejilla *columna = DBGrid1->Columns()[i];
            if (columna->Visible())
                columna->SetWidth(
                    metricas.horizontalAdvance(QString(AnchoCampo(columna->Field()), u'Z')));
        }
        return;
    }
    // The visible columns share the grid's width in proportion to their fields' widths in
    // characters (a text field's size), not to their widths in pixels: a definition's size
    // ("HoraInicio,ftString,8") counts characters.
    DatosServiciosRejillas::RedimensionarDBGrid(*DBGrid1);
    // A window too narrow for them still shows every column's characters (the grid scrolls).
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        ColumnaRejilla *columna = DBGrid1->Columns()[i];
        // Raises what the sharing left too narrow: a column given 40 pixels whose characters need
        // 78 ends at 78, and the total may then exceed the grid.
        const int minimo = mantenimiento_lista::anchoCaracteres(DBGrid1->font(), columna->Field());
        if (columna->Visible() && columna->Width() < minimo)
            columna->SetWidth(minimo);
    }
}

// Makes the form wide enough for its columns before it is shown. It never narrows it, so a wider
// remembered size is kept.
void TfGENEMLIS::ensancharParaColumnas()
{
    if (OpcionNoRedimensionarDBGrid)
        return;
    int necesario = 0;
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        const ColumnaRejilla *columna = DBGrid1->Columns()[i];
        if (columna->Visible())
            necesario +=
                mantenimiento_lista::anchoCaracteres(DBGrid1->font(), columna->Field()) + 1;
    }
    // Around the columns: the indicator, the vertical scroll bar, the frames and the margins.
    necesario += ScaleValue(12) + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                 4 * DBGrid1->frameWidth() + 16;
    QScreen *pantalla = screen();
    const QRect disponible = pantalla ? pantalla->availableGeometry() : QRect();
    if (disponible.isValid())
        necesario = std::min(necesario, disponible.width());
    // Comes after the limit to the screen's width, so a form already as wide as the screen is left
    // alone.
    if (necesario <= width())
        return;
    // Widened about its centre, inside the screen.
    QRect marco = geometry();
    // Half of the extra width goes to each side: at left 100 and 400 wide, a need of 500 gives
    // left 50 and the centre stays near 300. The old width is used in this line because setLeft
    // itself changes it.
    marco.setLeft(marco.left() - (necesario - marco.width()) / 2);
    marco.setWidth(necesario);
    if (disponible.isValid()) {
        // The width has already been limited to the screen's, so after these two moves the form
        // fits between both edges.
        if (marco.right() > disponible.right())
            marco.moveRight(disponible.right());
        if (marco.left() < disponible.left())
            marco.moveLeft(disponible.left());
    }
    setGeometry(marco);
}

void TfGENEMLIS::colocarBotones()
{
    const int w = PanelControl->width();
    const int ancho = pbAceptar->width();
    const int y = (PanelControl->height() - pbAceptar->height()) / 2;
    // isVisibleTo is asked instead of isVisible because FormShow gets here before the dialog is
    // displayed, when isVisible would be false for all the buttons.
    if (pbRestablecer->isVisibleTo(this)) {
        // Centres the group with gaps of 2 pixels: in a panel of 400 with buttons of 90, x is (400
        // - 270 - 4) / 2 = 63, and the buttons stand at 63, 155 and 247. With two buttons the
        // first stands at 109.
        const int x = (w - 3 * ancho - 4) / 2;
        pbAceptar->move(x, y);
        pbRestablecer->move(x + ancho + 2, y);
        pbCancelar->move(x + 2 * (ancho + 2), y);
    } else {
        const int x = (w - 2 * ancho - 2) / 2;
        pbAceptar->move(x, y);
        pbCancelar->move(x + ancho + 2, y);
    }
}

void TfGENEMLIS::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Guarded because Qt does not support exceptions thrown through its event dispatch. The same
    // holds for the handlers in eventFilter.
    plat::guarded([this] {
        colocarBotones();
        if (!OpcionNoRedimensionarDBGrid)
            ajustarColumnas();
    });
}

void TfGENEMLIS::columnaCambiada(const QModelIndex &actual, const QModelIndex &anterior)
{
    // Going back to the refused cell changes the current index again; without this the same column
    // would be checked a second time and its message repeated.
    if (m_volviendo)
        return;
    const QString nuevo = campoDeColumna(actual.column());
    // Only a change of column is checked here. Leaving the row posts it, and BeforePost makes the
    // check then.
    if (anterior.isValid() && actual.column() != anterior.column() && Temporal->Active() &&
        Temporal->State() != plat::DataSetState::Browse) {
        // The check without arguments reads m_campoActual, so it must name the column being left.
        // On a refusal it stays there, matching the cell that gets the focus back.
        m_campoActual = campoDeColumna(anterior.column());
        if (!ValidarColumna()) {
            // The focus stays in the column that failed.
            m_volviendo = true;
            DBGrid1->setCurrentIndex(anterior);
            m_volviendo = false;
            return;
        }
    }
    m_campoActual = nuevo;
}

bool TfGENEMLIS::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Resize &&
        !OpcionNoRedimensionarDBGrid)
        plat::guarded([this] { ajustarColumnas(); }, DBGrid1);
    if (watched == DBGrid1 && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or a menu of the grid's own, or the grid's cell editor, is not leaving it.
        QWidget *destino = QApplication::focusWidget();
        const bool dentro = destino && (destino == DBGrid1 || DBGrid1->isAncestorOf(destino));
        // With no widget holding the focus destino is null and counts as outside; the reason then
        // decides, so switching to another window or opening a popup does not post the row.
        if (!dentro && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            plat::guarded([this] { DBGrid1Exit(); }, DBGrid1);
    }
    // The filter observes and passes the event on, so the grid still handles its own resizing and
    // loss of focus.
    return QDialog::eventFilter(watched, event);
}

// Posts the row when the focus goes elsewhere in the form. If the column is refused, the focus
// returns to the grid and the row stays in editing.
void TfGENEMLIS::DBGrid1Exit()
{
    if (!Temporal->Active() || Temporal->State() == plat::DataSetState::Browse)
        return;
    if (!ValidarColumna()) {
        DBGrid1->setFocus();
        return;
    }
    Temporal->Post();
}

void TfGENEMLIS::DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                                       QStyle::State State)
{
    // A row's style comes from its own EstiloLinea field, hidden in the grid. Without that field,
    // or with it blank, the cell stays as the grid drew it.
    const plat::Field *estilo = Temporal->FindField(QStringLiteral("EstiloLinea"));
    const plat::Field *campo = Column.Field();
    if (!estilo || !campo || estilo->AsString().trimmed().isEmpty())
        return;
    // The parts are text colour, font style and background, in that order, and missing ones read
    // as empty: ",fsBold" sets bold and leaves both colours to the palette.
    const QStringList partes = estilo->AsString().split(u',');
    const QString colorTexto = partes.value(0).trimmed();
    const QString estiloFuente = partes.value(1).trimmed();
    const QString colorFondo = partes.value(2).trimmed();
    // The cell is drawn again in the row's colours and font: its background (the selection's
    // when it is selected and the row names none), then its text as the grid shows it.
    QColor fondo = State.testFlag(QStyle::State_Selected)
                       ? DBGrid1->palette().color(QPalette::Highlight)
                       : DBGrid1->palette().color(QPalette::Base);
    if (!colorFondo.isEmpty())
        fondo = AColorQt(ColorDeNombreONumero(colorFondo));
    QColor texto = State.testFlag(QStyle::State_Selected)
                       ? DBGrid1->palette().color(QPalette::HighlightedText)
                       : DBGrid1->palette().color(QPalette::Text);
    // A colour named by the row also replaces the selection's text colour. With a frame installed
    // it is then passed through GetBetterColor.
    if (!colorTexto.isEmpty()) {
        texto = AColorQt(ColorDeNombreONumero(colorTexto));
        if (MarcoInstalado())
            texto = Marco().GetBetterColor(texto);
    }
    QFont fuente = DBGrid1->font();
    // The style part is read as a single name, so a row has bold or italic but not both; Ninguno
    // keeps the grid's font.
    switch (EstiloFuenteDeNombre(estiloFuente)) {
    case EstiloFuente::fsBold:
        fuente.setBold(true);
        break;
    case EstiloFuente::fsItalic:
        fuente.setItalic(true);
        break;
    case EstiloFuente::fsUnderline:
        fuente.setUnderline(true);
        break;
    case EstiloFuente::fsStrikeout:
        fuente.setStrikeOut(true);
        break;
    case EstiloFuente::Ninguno:
        break;
    }
    const QRect celda = Rect.adjusted(0, 0, -1, -1); // the grid's lines stay
    Canvas.fillRect(celda, fondo);
    Canvas.setFont(fuente);
    Canvas.setPen(texto);
    Canvas.drawText(celda.adjusted(2, 0, -2, 0), int(campo->Alignment()) | Qt::AlignVCenter,
                    campo->DisplayText());
}

bool TfGENEMLIS::ValidarColumna()
{
    return ValidarColumna(m_campoActual);
}

// Works in three steps: the column's rules fill other fields, the value is looked up in the
// connected tables, and in from-to mode its type is checked. True also stands for nothing to
// check: a closed table, no row in editing, or an unknown column. The rules run first, so their
// results stay even if the value is then refused.
bool TfGENEMLIS::ValidarColumna(const QString &NombreCampo)
{
    if (!Temporal->Active() || Temporal->State() == plat::DataSetState::Browse ||
        NombreCampo.isEmpty())
        return true;
    plat::Field *columna = Temporal->FindField(NombreCampo);
    if (!columna)
        return true;

    for (const QString &entrada : std::as_const(ListaReglasCalculo)) {
        // An entry reads "column:target>expression", and "->" is accepted for ">".
        // "Cantidad:Importe->Cantidad*Precio" splits into Cantidad, Importe and "Cantidad*Precio";
        // with 2 and 1.5 in the row, Importe becomes 3.
        const qsizetype dosPuntos = entrada.indexOf(u':');
        if (entrada.left(dosPuntos).compare(NombreCampo, Qt::CaseInsensitive) != 0)
            continue;
        QString regla = entrada.mid(dosPuntos + 1);
        regla.replace(QLatin1String("->"), QLatin1String(">"));
        const QString destino = regla.section(u'>', 0, 0).trimmed();
        // Takes all that follows the first ">", so an expression that contains another ">" is not
        // cut. The rules of the target column are not run in turn.
        const QString expresion = regla.section(u'>', 1).trimmed();
        plat::Field *campoDestino = Temporal->FindField(destino);
        if (!campoDestino)
            continue;
        try {
            // Copiar carries the value over as text and so suits fields that are not numeric;
            // other expressions are evaluated as numbers.
            if (expresion == QLatin1String("Copiar"))
                campoDestino->SetAsString(columna->AsString());
            else
                campoDestino->SetAsFloat(evaluarRegla(expresion, *Temporal));
        } catch (const plat::ConversionError &) {
            // A target that refuses the value, or an expression without one, is left as it was.
        } catch (const plat::DataSetError &) {
        }
    }

    // Read after the rules, as one of them may have the column itself as its target. An empty
    // value is not looked up, which lets the user leave the field blank.
    const QString texto = columna->AsString();
    if (!texto.isEmpty()) {
        for (const QString &entrada : std::as_const(ListaTablasConexion)) {
            if (!entradaDeCampo(entrada, NombreCampo))
                continue;
            const QString tabla = entrada.section(u'>', 0, 0);
            // With several entries for the column the value must be found in each table; the first
            // one that lacks it ends the check.
            if (!DatosBusquedas::ExisteRegistroSinTabla(tabla, texto,
                                                        QStringLiteral("ClaveParcial"))) {
                MensajeAviso(QStringLiteral("¡No existe el registro!"));
                return false;
            }
        }
    }
    if (EsSeleccionDesdeHasta())
        return validarDesdeHasta(NombreCampo);
    return true;
}

bool TfGENEMLIS::validarDesdeHasta(const QString &NombreCampo)
{
    const bool desde = NombreCampo.compare(QLatin1String("ValorDesde"), Qt::CaseInsensitive) == 0;
    const bool hasta = NombreCampo.compare(QLatin1String("ValorHasta"), Qt::CaseInsensitive) == 0;
    if (!desde && !hasta)
        return true;
    plat::Field *campoDesde = Temporal->FieldByName(QStringLiteral("ValorDesde"));
    plat::Field *campoHasta = Temporal->FieldByName(QStringLiteral("ValorHasta"));
    plat::Field *editado = desde ? campoDesde : campoHasta;
    // While an existing row is edited, the upper value follows the lower one, so that entering one
    // value selects exactly it; the user can widen the range afterwards. A row being appended is
    // not in the Edit state and keeps its own upper value.
    if (desde && Temporal->State() == plat::DataSetState::Edit)
        campoHasta->SetAsString(campoDesde->AsString());

    const int fila = Temporal->FieldByName(kLinea)->AsInteger() - 1;
    const QString definicion = fila >= 0 && fila < ListaCampos.size() ? ListaCampos.at(fila) : "";
    const QString nombre = elemento(definicion, 0);
    const QString tipo = elemento(definicion, 1);
    const QString valor = editado->AsString().trimmed();
    if (tipo == QLatin1String("ftString"))
        return true;
    // Clearing one end clears both, so a typed field never keeps half a range. Text fields have
    // already returned above and may have one end empty.
    if (valor.isEmpty()) {
        campoDesde->SetAsString(QString());
        campoHasta->SetAsString(QString());
        return true;
    }
    const QString titulo = AbreviarTexto(SepararPalabras(NombreCampo), 1) + u' ' + nombre;
    if (tipo == QLatin1String("ftInteger") ||
        tipo.compare(QLatin1String("ftSmallInt"), Qt::CaseInsensitive) == 0)
        return EsEnteroValido(valor, titulo);
    if (tipo == QLatin1String("ftDateTime")) {
        // ftDateTime serves dates and times alike, and the name decides: one containing "Hora",
        // with that capital, is checked as a time.
        if (nombre.contains(QLatin1String("Hora")))
            return EsHoraValida(valor, titulo);
        if (!EsFechaValida(valor, titulo))
            return false;
        plat::DateTime fecha;
        // An accepted date is rewritten in one form, day/month/year with four digits, whatever way
        // the user typed it.
        if (plat::regional::tryStrToDate(valor, fecha))
            editado->SetAsString(
                plat::regional::formatDateTime(QStringLiteral("dd/mm/yyyy"), fecha));
        return true;
    }
    if (tipo == QLatin1String("ftFloat") || tipo == QLatin1String("ftBCD"))
        return EsFloatValido(valor, titulo);
    return true;
}

// Adds up each field named in CamposTotalizadores with its own walk over the table, and leaves the
// cursor on the first row. The two labels receive one line for each total, so their lines stay
// level.
void TfGENEMLIS::CalcularTotales()
{
    if (PanelTotales->isHidden() || CamposTotalizadores.isEmpty() || !Temporal->Active())
        return;
    // Fifteen pixels for each name: "Importe;Iva" has one ";" and gives 30.
    PanelTotales->setFixedHeight(15 * int(CamposTotalizadores.count(u';')) + 15);
    QString textos;
    QString totales;
    // Keeps the grid from following the cursor through the walks below; it must be matched by
    // EnableControls at the end.
    Temporal->DisableControls();
    const QByteArray marca = Temporal->GetBookmark();
    for (const QString &nombre : CamposTotalizadores.split(u';')) {
        // An empty name ends the list, so names placed after a double ";" are not totalled.
        if (nombre.trimmed().isEmpty())
            break;
        double suma = 0;
        Temporal->First();
        while (!Temporal->Eof()) {
            // A name that is not a field in the table still gets its line, with a total of zero.
            if (plat::Field *campo = Temporal->FindField(nombre.trimmed())) {
                try {
                    suma += campo->AsFloat();
                } catch (const std::exception &) {
                    // A value that does not read as a number is left out of the sum.
                }
            }
            Temporal->Next();
        }
        textos +=
            QStringLiteral("Total ") + SepararPalabras(nombre.trimmed()) + QStringLiteral(": \n");
        totales += plat::regional::formatFloat(QStringLiteral("#,##0.00"), suma) +
                   QStringLiteral("       \n");
    }
    // Takes off the last line break, which would otherwise add an empty line to both labels and
    // push the text up.
    textos.chop(1);
    totales.chop(1);
    LBTextoTotales->setText(textos);
    LBTotales->setText(totales);
    Temporal->EnableControls();
    Temporal->First();
    Q_UNUSED(marca);
}

// Refills the whole table from saved row texts: the rows FormShow kept or, in from-to mode and if
// the user says so, the limit values. Answering no to that question still restores the rows kept
// when the form opened.
void TfGENEMLIS::pbRestablecerClick()
{
    QStringList filas = DatosOriginales;
    if (EsSeleccionDesdeHasta()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("¿Desea restablecer los datos a sus valores límite?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI")) {
            filas.clear();
            int i = 0;
            Temporal->First();
            while (!Temporal->Eof()) {
                // Line number and field name come from the table, and the limits, already joined
                // as "from|to", complete the row: "1|Edad|0|99". The limits are paired by
                // position, so the table must still be in the order of its load.
                filas.append(textoCampo(Temporal->Fields(0)) + u'|' +
                             textoCampo(Temporal->Fields(1)) + u'|' + ListaValoresLimite.value(i));
                ++i;
                Temporal->Next();
            }
        }
    }
    plat::WaitCursor reloj;
    mantenimiento_lista::ProgresoCarga progreso(QStringLiteral("Cargando..."));
    // The reload appends rows, and BeforeInsert would refuse them in a form that does not allow
    // insertion.
    PermitirInsercion = true;
    Temporal->EmptyTable();
    // Emptying may leave the table closed, and the appends need it open.
    if (!Temporal->Active())
        Temporal->Open();
    for (int i = 0; i < filas.size(); ++i) {
        progreso.Mostrar(QStringLiteral("Cargando...") + QString::number(i + 1) + u'/' +
                         QString::number(filas.size()));
        const QStringList valores = filas.at(i).split(u'|');
        try {
            Temporal->Append();
            // Starts at field 0, unlike the first load, so each row gets back its own line number.
            // The double bound ignores surplus values and leaves fields without a value as they
            // are.
            for (int j = 0; j < Temporal->FieldCount() && j < valores.size(); ++j)
                asignar(Temporal->Fields(j), valores.at(j));
            Temporal->Post();
        } catch (const std::exception &) {
            // A row that cannot be put back is skipped.
            if (Temporal->State() != plat::DataSetState::Browse)
                Temporal->Cancel();
        }
    }
    PermitirInsercion = false;
    Temporal->First();
    RefrescarTotales();
}

// In a list that cannot be edited a double click accepts the dialog. Otherwise it offers values
// for the cell from the table connected to its field, if there is one.
void TfGENEMLIS::DBGrid1DblClick()
{
    if (!DBGrid1->Options().testFlag(OpcionRejilla::Edicion)) {
        accept();
        return;
    }
    QString campo = campoDeColumna(DBGrid1->currentIndex().column());
    if (EsSeleccionDesdeHasta()) {
        // In from-to mode the grid's columns are the two ends of the range, so the field to look
        // up is the one the row's definition names.
        const int fila = Temporal->FieldByName(kLinea)->AsInteger() - 1;
        campo = elemento(ListaCampos.value(fila), 0);
    }
    plat::Field *celda = Temporal->FindField(campoDeColumna(DBGrid1->currentIndex().column()));
    if (!celda || celda->ReadOnly())
        return;
    for (const QString &entrada : std::as_const(ListaTablasConexion)) {
        if (!entradaDeCampo(entrada, campo))
            continue;
        const QString tabla = entrada.section(u'>', 0, 0);
        try {
            // The "?" as third element asks for a plain list of the values in use; without it the
            // search handler opens on the table, if one is installed.
            if (entrada.section(u'>', 2, 2) == QLatin1String("?")) {
                // The table's distinct values of the field, to pick one.
                if (!plat::sql::isPlainIdentifier(tabla) || !plat::sql::isPlainIdentifier(campo))
                    return;
                TOKTQuery consulta;
                consulta.SetDatabaseName(Marco().DatabaseNameTabla(tabla));
                consulta.SetSQL(QStringLiteral("SELECT DISTINCT ") + campo +
                                QStringLiteral(" FROM ") + tabla + QStringLiteral(" ORDER BY 1"));
                consulta.Open();
                QStringList valores;
                while (!consulta.Eof()) {
                    valores.append(consulta.Fields(0)->AsString());
                    consulta.Next();
                }
                const QString elegido = SeleccionOpciones(QStringLiteral("Titulo=Selección de ") +
                                                              SepararPalabras(campo) +
                                                              QStringLiteral("\r\nModo=Normal"),
                                                          valores.join(QLatin1String("\r\n")));
                // An empty answer means nothing was chosen, and the cell keeps its value.
                if (!elegido.isEmpty()) {
                    Temporal->Edit();
                    celda->SetAsString(elegido);
                }
            } else if (const auto &buscar = HerramientasManejadores().BuscarDatos) {
                const QVariant resultado = buscar(tabla, QString());
                if (resultado.isNull())
                    return;
                // The search may return a list, whose first value is the one for the cell, or a
                // single value. A null result leaves the cell alone.
                const QVariant primero = resultado.typeId() == QMetaType::QVariantList
                                             ? resultado.toList().value(0)
                                             : resultado;
                // A field can be assigned just while its row is in editing. The row stays so, and
                // the value is checked like a typed one when the user leaves the column or the
                // grid.
                Temporal->Edit();
                celda->SetAsString(primero.toString());
            }
        } catch (const std::exception &) {
            // The choice is only a help: a failure leaves the cell as it was.
        }
        // The first entry for the field decides; later ones are not tried.
        return;
    }
}

void TfGENEMLIS::FiltrarRegistrosporValorClick(QAction *Item)
{
    if (ManejadoresEstandar::FiltrarRegistrosporValorClick(Item, *DBGrid1))
        RefrescarTotales();
}

void TfGENEMLIS::FiltrarRegistrosporValoresDesdeHastaClick()
{
    QString campo;
    // With whole rows selected no cell tells which field is meant, so the user is asked. The line
    // number, which the user never sees, is taken out of the choices first.
    if (DBGrid1->Options().testFlag(OpcionRejilla::SeleccionFila)) {
        QString campos = ListaCamposColumnasDBGrid(*DBGrid1);
        campos.remove(kLinea + u',');
        campo =
            SeleccionOpciones(QStringLiteral("Titulo=Seleccione el campo\r\nFormato=0,0,400,0"),
                              campos.split(u',', Qt::SkipEmptyParts).join(QLatin1String("\r\n")));
        if (campo.isEmpty())
            return;
    }
    const QString opciones = QStringLiteral("Campo=") + campo;
    // The two ends are filtered one after the other with the same handler, as if the user had
    // chosen both menu items. An empty option text leaves the handler with the grid alone to go
    // by.
    for (QAction *item : {FiltrarRegistrosporValorDesde, FiltrarRegistrosporValorHasta}) {
        ManejadoresEstandar::FiltrarRegistrosporValorClick(item, *DBGrid1,
                                                           campo.isEmpty() ? QString() : opciones);
        RefrescarTotales();
    }
}

void TfGENEMLIS::CancelarFiltrosClick()
{
    try {
        Temporal->SetFiltroUsuario(QString());
        Temporal->SetFilter(QString());
        Temporal->SetFiltered(false);
    } catch (const std::exception &) {
    }
    RefrescarTotales();
}

void TfGENEMLIS::ListadoProgramable1Click()
{
    if (plat::DataSet *datos = DBGrid1->DataSet())
        DatosVentanasPrograma::ListadoProgramableDataSet(*datos, Name(), windowTitle());
}

void TfGENEMLIS::VerDetalle1Click()
{
    const plat::Field *campo =
        Temporal->FindField(campoDeColumna(DBGrid1->currentIndex().column()));
    // Other types show whole in their column; a memo may hold several lines and needs the viewer.
    if (!campo || campo->DataType() != plat::FieldType::Memo)
        return;
    VisualizarDetalle(campo->AsString(),
                      QStringLiteral("Detalle del campo ") + SepararPalabras(campo->FieldName()));
}

// Works in one of three ways according to "Modo": editing returns all the rows, Consulta returns
// the chosen ones, and Consulta with Eliminar returns the rows that remain.
QString MantenimientoLista(const QString &Parametros, const QString &Datos)
{
    const auto valor = [&Parametros](const char *clave) {
        return GetValorOpcion(QString::fromLatin1(clave), Parametros);
    };
    const QString modo = valor("Modo");
    const bool consulta = modo.contains(QLatin1String("Consulta"));
    const bool eliminar = modo.contains(QLatin1String("Eliminar"));
    // The answer when nothing is accepted: empty for a plain consultation, since nothing was
    // chosen, and the data as received in the other modes.
    QString resultado = consulta && !eliminar ? QString() : Datos;
    bool numero = false;
    const int numeroCampos = valor("NumeroCampos").trimmed().toInt(&numero);
    if (!numero)
        return resultado;
    // NumeroCampos sets how many definitions count: with 2 and three definitions, the third gets
    // no column. Without a number there the function returns before opening the form.
    const QStringList defs = definiciones(valor("DefinicionCampos")).mid(0, numeroCampos);
    // Must come before the form is built, because its constructor applies s_geometria.
    LeerFormatoDialogo(valor("Formato"), s_geometria);

    TfGENEMLIS form(&plat::Component::Application());
    form.setWindowTitle(valor("Titulo"));
    // The options are gathered in this copy and applied together further down; the copy also
    // tells, after the dialog, whether several rows could be marked.
    OpcionesRejilla opcionesRejilla = form.DBGrid1->Options();
    if (consulta) {
        // Consulta with Eliminar keeps the grid's editing option, so a double click there does not
        // accept the dialog as it does in a plain consultation.
        if (!eliminar)
            opcionesRejilla &= ~OpcionesRejilla(OpcionRejilla::Edicion);
        form.pbRestablecer->hide();
        form.pbAceptar->setText(QStringLiteral("&Conforme"));
        if (modo.contains(QLatin1String("Sin Seleccion"))) {
            form.pbAceptar->setToolTip(QString());
            form.pbCancelar->setToolTip(QStringLiteral("Abandonar"));
        } else {
            form.pbAceptar->setToolTip(QStringLiteral("Aceptar los datos seleccionados"));
            form.pbCancelar->setToolTip(QStringLiteral("Abandonar sin seleccionar ningún dato"));
            opcionesRejilla |= OpcionRejilla::SeleccionFila;
        }
    } else {
        form.pbCancelar->setToolTip(QStringLiteral("Rechazar los datos y Abandonar"));
    }

    QString columnas;
    for (int k = 0; k < defs.size(); ++k) {
        const QString &d = defs.at(k);
        const QString tipo = NombreTipoCampo(TipoCampoDeNombre(elemento(d, 1)));
        // The first definition becomes column 2, after the line number: "HoraInicio,ftString,8"
        // gives "/C/2/HoraInicio/ftString/8/".
        columnas += QStringLiteral("/C/") + QString::number(k + 2) + u'/' + elemento(d, 0) + u'/' +
                    tipo + u'/' + QString::number(tamanoCampo(elemento(d, 1), elemento(d, 2))) +
                    QStringLiteral("/\r\n");
    }
    if (!crearTabla(form, columnas))
        return resultado;

    {
        // The block ends the wait cursor and closes the progress window before the dialog opens,
        // even if a row fails to load.
        plat::WaitCursor reloj;
        mantenimiento_lista::ProgresoCarga progreso(QStringLiteral("Cargando..."));
        const QStringList filas = LineasDeTexto(Datos);
        for (int i = 0; i < filas.size(); ++i) {
            progreso.Mostrar(QStringLiteral("Cargando...") + QString::number(i + 1) + u'/' +
                             QString::number(filas.size()));
            const QStringList valores = filas.at(i).split(u'|');
            form.Temporal->Append();
            // Value k - 1 goes to field k, because field 0 is the line number that OnNewRecord has
            // just given. Surplus values are dropped and missing ones leave their field as the new
            // row had it.
            for (int k = 1; k < form.Temporal->FieldCount() && k - 1 < valores.size(); ++k)
                asignar(form.Temporal->Fields(k), valores.at(k - 1));
            form.Temporal->Post();
        }
        DatosPosicionesTabla::RefrescarTabla(form.Temporal);
    }
    // The rules and connections are filled in after the load, so the rows received are stored as
    // they come, without being recalculated or looked up.
    for (int k = 0; k < defs.size(); ++k) {
        const QString &d = defs.at(k);
        const QString nombre = elemento(d, 0);
        if (elemento(d, 3).contains(QLatin1String("ReadOnly")))
            form.Temporal->FieldByName(nombre)->SetReadOnly(true);
        if (!elemento(d, 4).isEmpty())
            form.ListaReglasCalculo.append(nombre + u':' + elemento(d, 4));
        // Adds the field's name after the table, so "Clientes" on field Codigo becomes
        // "Clientes>Codigo", the form entradaDeCampo expects.
        if (!elemento(d, 6).isEmpty())
            form.ListaTablasConexion.append(elemento(d, 6) + u'>' + nombre);
        ColumnaRejilla *columna = form.DBGrid1->Columns().PorCampo(nombre);
        if (!columna)
            continue;
        const int ancho = anchoColumna(elemento(d, 2));
        // A negative width hides a column whose value still travels with the row. EstiloLinea is
        // hidden whatever its width, as it holds the row's style for drawing.
        if (ancho < 0 || nombre == QLatin1String("EstiloLinea"))
            columna->SetVisible(false);
        else if (ancho > 0)
            columna->SetWidth(ancho);
        else
            columna->SetWidth(anchoCaracteres(form.DBGrid1->font(), columna->Field()));
    }
    if (MarcoInstalado())
        AdaptacionFormularios::ReasignaPlantillaComponentes(form);
    form.CamposTotalizadores = valor("CamposTotalizadores");
    const QString opciones = valor("Opciones");
    form.OpcionNoRedimensionarDBGrid = opciones.contains(QLatin1String("NoRedimensionarGrid"));
    if (opciones.contains(QLatin1String("Multiseleccion")))
        opcionesRejilla |= OpcionRejilla::MultiSeleccion;
    // Applied before FormShow, which reads the options to decide whether the grid takes the
    // read-only style.
    form.DBGrid1->SetOptions(opcionesRejilla);
    if (opciones.contains(QLatin1String("ActivarKeyPadEnPantalla")))
        ActivarKeyPad(form, QStringLiteral("Posicion=Derecha"));
    // Set once the rows are in, because the refusal in BeforeInsert would also stop the appends of
    // the load.
    form.PermitirInsercion = !opciones.contains(QLatin1String("NoPermitirInsercion"));
    if (ColumnaRejilla *linea = form.DBGrid1->Columns().PorCampo(kLinea))
        linea->SetVisible(false);

    form.FormShow();
    const int respuesta = plat::presenter().execModal(form);
    // Kept whether or not the user accepted, so the next call without its own format opens where
    // this one was left.
    s_geometria = {form.x(), form.y(), form.width(), form.height()};
    if (respuesta == QDialog::Accepted) {
        TOKTTable &t = *form.Temporal;
        // pbAceptar has already posted the row; this covers a dialog accepted some other way,
        // whose pending row would be missing from the result.
        if (t.State() != plat::DataSetState::Browse)
            t.Post();
        QStringList filas;
        if (consulta) {
            // Marking several rows takes precedence over the rest: the marked rows are returned.
            // Next come the rows that remain, with Eliminar, and last the current row, if the
            // table has one.
            if (opcionesRejilla.testFlag(OpcionRejilla::MultiSeleccion)) {
                const QList<QByteArray> marcadas = form.DBGrid1->SelectedRows();
                for (const QByteArray &marca : marcadas) {
                    t.GotoBookmark(marca);
                    filas.append(form.TextoFilaActual());
                }
            } else if (eliminar) {
                filas = todasLasFilas(form);
            } else if (!t.IsEmpty()) {
                filas.append(form.TextoFilaActual());
            }
        } else {
            filas = todasLasFilas(form);
        }
        resultado = filas.join(QLatin1String("\r\n"));
    } else if (!consulta) {
        QString pregunta;
        // Cancelling an edit can still change the result: answering "SI" returns an empty list,
        // and otherwise the data goes back as it was received.
        MensajePregunta(QStringLiteral("¿Desea dejar en blanco la lista de datos?"),
                        QStringLiteral("NO"), pregunta);
        if (pregunta == QLatin1String("SI"))
            resultado.clear();
    }
    return QuitarCRLFFinal(resultado);
}

// Asks for a range for each definition. Line i of Datos belongs to definition i and reads
// "from|to|lower limit|upper limit", for example "5|10|0|99"; the result has the same shape, with
// the limits unchanged.
QString SeleccionDesdeHasta(const QString &Parametros, const QString &Datos)
{
    const QStringList defs =
        definiciones(GetValorOpcion(QStringLiteral("DefinicionCampos"), Parametros));
    LeerFormatoDialogo(GetValorOpcion(QStringLiteral("Formato"), Parametros), s_geometria);
    const QStringList lineas = LineasDeTexto(Datos);
    // A cancelled call is marked by a first line "Cancelar", followed by the lines received, so
    // the caller must look at that line before reading ranges.
    const auto cancelar = [&lineas] {
        QString texto = QStringLiteral("Cancelar\r\n");
        for (const QString &l : lineas)
            texto += l + QLatin1String("\r\n");
        return texto;
    };

    // The type must be given at construction: EsSeleccionDesdeHasta compares it, and the form
    // changes its behaviour throughout on that answer.
    TfGENEMLIS form(&plat::Component::Application(), kSeleccionDesdeHasta);
    form.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    if (!crearTabla(form, QStringLiteral("/C/2/Campo/ftString/100/\r\n"
                                         "/C/3/ValorDesde/ftString/100/\r\n"
                                         "/C/4/ValorHasta/ftString/100/\r\n")))
        return cancelar();
    TOKTTable &t = *form.Temporal;
    for (int i = 0; i < defs.size(); ++i) {
        // A definition without a line in Datos gets an empty text here, and its range and limits
        // are then empty too.
        const QStringList valores = lineas.value(i).split(u'|');
        t.Append();
        t.FieldByName(QStringLiteral("Campo"))
            ->SetAsString(AbreviarTexto(elemento(defs.at(i), 0), 1));
        asignar(t.FieldByName(QStringLiteral("ValorDesde")), valores.value(0));
        asignar(t.FieldByName(QStringLiteral("ValorHasta")), valores.value(1));
        t.Post();
        // The limits are kept aside in the order of the rows. They are not shown in the grid; they
        // serve the restore button and go back in the result.
        form.ListaValoresLimite.append(valores.value(2) + u'|' + valores.value(3));
        const QString conexion = elemento(defs.at(i), 4);
        if (!conexion.isEmpty()) {
            // A connection that names just the table is completed with the definition's name; one
            // that already has ">" is taken as written.
            form.ListaTablasConexion.append(
                conexion.contains(u'>') ? conexion : conexion + u'>' + elemento(defs.at(i), 0));
        }
    }
    DatosPosicionesTabla::RefrescarTabla(&t);
    // From here the rows are fixed: one for each definition, in the same order. validarDesdeHasta
    // and the reading of the result both rely on that match.
    form.PermitirInsercion = false;
    form.ListaCampos = defs;
    // Set after the load; a restore can still write the column, because asignar lifts the mark
    // while it assigns.
    t.FieldByName(QStringLiteral("Campo"))->SetReadOnly(true);
    if (ColumnaRejilla *linea = form.DBGrid1->Columns().PorCampo(kLinea))
        linea->SetVisible(false);

    form.FormShow();
    if (plat::presenter().execModal(form) != QDialog::Accepted) {
        // The geometry is kept on this path as well, before the form is destroyed on return.
        s_geometria = {form.x(), form.y(), form.width(), form.height()};
        return cancelar();
    }
    s_geometria = {form.x(), form.y(), form.width(), form.height()};
    if (t.State() != plat::DataSetState::Browse)
        t.Post();
    QString resultado;
    int i = 0;
    t.First();
    while (!t.Eof()) {
        // Joins each edited range with the limits of the same position: 5 and 20 with limits 0 and
        // 99 give "5|20|0|99". Each line ends with CR LF, the last included.
        resultado += textoCampo(t.FieldByName(QStringLiteral("ValorDesde"))) + u'|' +
                     textoCampo(t.FieldByName(QStringLiteral("ValorHasta"))) + u'|' +
                     form.ListaValoresLimite.value(i) + QLatin1String("\r\n");
        ++i;
        t.Next();
    }
    return resultado;
}
