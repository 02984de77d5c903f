/*
 * Lets the user look up a row of a table and hands back the values of its key. Buscar copies the
 * parameters, prepares the form, runs it as a modal dialog and returns what pbConformeClick left
 * in Resultado. In between, pbBuscarClick turns the chosen columns, the typed values and the mode
 * into SQL through partesBusqueda, and ejecutarBusqueda opens it in Query1, which feeds the grid
 * through DataSource1. Grid filters take another path: the query wraps its own SELECT and is read
 * again. The form is reused between searches, so FormShow has to reset it.
 */
#include "busqueda_clasica.h"

#include "common/campos_no_visibles.h"
#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/rutinas_rejilla.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/ejecutar_query.h"
#include "datamodule/instancia_modulo_datos.h"
#include "datamodule/navegacion_consultas.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/textos_idioma.h"
#include "dialogs/visor_detalle.h"
#include "services/adaptacion_formularios.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/identifiers.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace busqueda_clasica {

// The escape character of the LIKE patterns the search writes.
constexpr QChar kEscape = u'\\';

// Type names are compared exactly, case included, as cargarColumnas takes them from the table's
// description. In condicion, a column that is neither a date nor a number is treated as text.
bool esFecha(const QString &tipo)
{
    return tipo == QLatin1String("ftDateTime") || tipo == QLatin1String("ftDate") ||
           tipo == QLatin1String("ftTime");
}

// Booleans and auto-increment columns count as numbers, so in the approximate mode condicion wants
// a numeric value for them and throws on a word.
bool esNumero(const QString &tipo)
{
    return tipo == QLatin1String("ftInteger") || tipo == QLatin1String("ftSmallInt") ||
           tipo == QLatin1String("ftFloat") || tipo == QLatin1String("ftAutoInc") ||
           tipo == QLatin1String("ftBCD") || tipo == QLatin1String("ftLargeint") ||
           tipo == QLatin1String("ftWord") || tipo == QLatin1String("ftBoolean");
}

bool esMemo(const QString &tipo)
{
    return tipo == QLatin1String("ftMemo");
}

// A number typed by a person: the Spanish way ("1.234,5"), or with "." as the decimal point
// when that is the only reading ("2.5").
std::optional<double> leerNumero(const QString &texto)
{
    double valor = 0;
    if (plat::regional::tryStrToFloat(texto.trimmed(), valor) && std::isfinite(valor))
        return valor;
    bool correcto = false;
    valor = texto.trimmed().toDouble(&correcto);
    if (correcto && std::isfinite(valor))
        return valor;
    return std::nullopt;
}

// The user's stored choices: "TABLA:valor" entries separated by ",".
QString entradaDe(const QString &datos, const QString &tabla)
{
    const QStringList entradas = datos.split(u',');
    for (const QString &entrada : entradas) {
        // The colon must follow at least one character, so an entry without a table name is
        // skipped. Names are matched trimmed and without regard to case, and the first match wins:
        // in "CLIENTES:NOMBRE(A),ARTICULOS:CODIGO(P)" the table "articulos" gives "CODIGO(P)".
        const qsizetype dosPuntos = entrada.indexOf(u':');
        if (dosPuntos > 0 &&
            entrada.left(dosPuntos).trimmed().compare(tabla, Qt::CaseInsensitive) == 0)
            return entrada.mid(dosPuntos + 1);
    }
    return QString();
}

// Rewrites one table's entry and keeps the others as they were. The first match is replaced in
// place, later duplicates are dropped, and a table not yet present goes to the end:
// "A:X(A),B:Y(P),A:Z(F)" with table A and value "W(A)" becomes "A:W(A),B:Y(P)". The value must
// hold no comma, or entradaDe would read it cut short.
QString conEntrada(const QString &datos, const QString &tabla, const QString &valor)
{
    QStringList entradas;
    bool puesta = false;
    for (const QString &entrada : datos.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype dosPuntos = entrada.indexOf(u':');
        if (dosPuntos > 0 &&
            entrada.left(dosPuntos).trimmed().compare(tabla, Qt::CaseInsensitive) == 0) {
            if (!puesta)
                entradas.append(tabla + u':' + valor);
            puesta = true;
        } else {
            entradas.append(entrada);
        }
    }
    if (!puesta)
        entradas.append(tabla + u':' + valor);
    return entradas.join(u',');
}

void alFoco(QWidget *control)
{
    if (control)
        control->setFocus();
}

} // namespace busqueda_clasica

// --- The query -----------------------------------------------------------------------------------

ConsultaBusquedaClasica::ConsultaBusquedaClasica(plat::Component *AOwner)
    : TOKTQuery(AOwner)
{}

// The order is passed apart so that selectStatement can place it outside a derived table. SinOrden
// must therefore come without its ORDER BY, and ConTop must tell whether it contains a TOP.
void ConsultaBusquedaClasica::SetSentencia(const QString &SinOrden, const QString &Orden,
                                           bool ConTop)
{
    m_orden = Orden;
    m_conTop = ConTop;
    SetSQL(Orden.isEmpty() ? SinOrden : SinOrden + QStringLiteral(" ORDER BY ") + Orden);
}

// Does nothing on a closed query, so the filter can be changed before the first Open, or after a
// failed one, without starting a read.
void ConsultaBusquedaClasica::reabrir()
{
    if (Active()) {
        Close();
        Open();
    }
}

// The filter is part of the statement sent to the server, not a test on rows already read, so a
// change takes effect only by closing and opening again. The comparison comes before the base
// class receives the new text, since afterwards there would be no difference to see.
void ConsultaBusquedaClasica::SetFilter(const QString &filter)
{
    const bool cambia = filter != Filter();
    TOKTQuery::SetFilter(filter);
    if (cambia && Filtered())
        reabrir();
}

void ConsultaBusquedaClasica::SetFiltered(bool filtered)
{
    if (filtered == Filtered())
        return;
    TOKTQuery::SetFiltered(filtered);
    // With an empty filter both states give the same statement, so there is nothing to read again.
    if (!Filter().isEmpty())
        reabrir();
}

// With a filter active the search becomes a derived table: "SELECT TOP 100 A FROM T ORDER BY A"
// filtered by "(A = 5)" gives "SELECT * FROM (SELECT TOP 100 A FROM T ORDER BY A) AS BUSQUEDA
// WHERE ((A = 5)) ORDER BY A". With a TOP, the filter thus narrows the rows the search found and
// does not look further into the table.
QString ConsultaBusquedaClasica::selectStatement() const
{
    const QString &sentencia = SQL();
    if (!Filtered() || Filter().trimmed().isEmpty())
        return sentencia;
    QString interior = sentencia;
    const QString cola = QStringLiteral(" ORDER BY ") + m_orden;
    // Without TOP the order belongs outside only (a derived table keeps no order of its own).
    if (!m_orden.isEmpty() && !m_conTop && interior.endsWith(cola))
        interior.chop(cola.size());
    QString resultado = QStringLiteral("SELECT * FROM (") + interior +
                        QStringLiteral(") AS BUSQUEDA WHERE (") + Filter() + u')';
    // The outer ORDER BY is added with or without TOP, because only the outermost one fixes the
    // order in which rows arrive. With TOP the inner one stays as well, since it decides which
    // rows are kept.
    if (!m_orden.isEmpty())
        resultado += cola;
    return resultado;
}

// --- The form ------------------------------------------------------------------------------------

TfGENEBUSQ::TfGENEBUSQ(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEBUSQ"));
    setWindowTitle(Titulo());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(ScaleValue(508), ScaleValue(318));
    construirControles();
    construirMenu();

    auto &teclas = VistaPreviaTeclas::De(*this);
    // Key down comes before key press, so the pad's decimal key is recognised here, where the
    // modifiers are known, and remembered in m_teclaDecimalPad for OnKeyPress, which receives only
    // the character. Point and comma both count because the key's value depends on the keyboard
    // layout.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        m_teclaDecimalPad =
            Shift.testFlag(Qt::KeypadModifier) && (Key == Qt::Key_Period || Key == Qt::Key_Comma);
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &Control, QChar &Key) {
        // The numeric pad's decimal key types "," in the box unless the setting says otherwise.
        TfGENEINIC *servicios = TfGENEINIC::Instancia();
        const bool desactivado = servicios && servicios->DesactivarPuntoPorComaDecimal;
        if (&Control == DatoABuscar && m_teclaDecimalPad && !desactivado)
            Key = u',';
    };

    LoadedAll();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->ConfigurarForm(*this);
}

TfGENEBUSQ::~TfGENEBUSQ()
{
    // The grid lets go of the data source while it still exists; the base classes, which tear down
    // the form's parts, are destroyed only after this body.
    DBGrid1->SetDataSource(nullptr);
}

void TfGENEBUSQ::construirControles()
{
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    // The search panel: the status bar, the box and the customising panel.
    auto *panelBusqueda = new plat::Panel(this, this, QStringLiteral("PanelBusqueda"));
    auto *capaBusqueda = new QVBoxLayout(panelBusqueda);
    capaBusqueda->setContentsMargins(ScaleValue(4), 0, ScaleValue(4), ScaleValue(4));
    StatusBar1 = new QStatusBar(panelBusqueda);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setProperty("SimplePanel", true);
    StatusBar1->setSizeGripEnabled(false);
    capaBusqueda->addWidget(StatusBar1);

    auto *filaDato = new QHBoxLayout;
    auto *etiquetaDato = new plat::Label(this, panelBusqueda, QStringLiteral("LabelDatoABuscar"));
    etiquetaDato->setText(QStringLiteral("Dato a Buscar"));
    etiquetaDato->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    DatoABuscar = new plat::Edit(this, panelBusqueda, QStringLiteral("DatoABuscar"));
    DatoABuscar->setToolTip(QStringLiteral("Introduzca aquí el dato a buscar"));
    DatoABuscar->SetOnDblClick([this](QWidget &) { plat::guarded([this] { pbBuscarClick(); }); });
    connect(DatoABuscar, &QLineEdit::returnPressed, this,
            [this] { plat::guarded([this] { pbBuscarClick(); }); });
    pbConfigurar_PersonalizarBusqueda = new plat::SpeedButton(
        this, panelBusqueda, QStringLiteral("pbConfigurar_PersonalizarBusqueda"));
    pbConfigurar_PersonalizarBusqueda->setCheckable(true);
    pbConfigurar_PersonalizarBusqueda->setAutoRaise(true);
    pbConfigurar_PersonalizarBusqueda->setText(QStringLiteral("..."));
    pbConfigurar_PersonalizarBusqueda->setToolTip(QStringLiteral("Personalizar la búsqueda (F4)"));
    connect(pbConfigurar_PersonalizarBusqueda, &QToolButton::toggled, this,
            [this] { plat::guarded([this] { pbConfigurar_PersonalizarBusquedaClick(); }); });
    filaDato->addWidget(etiquetaDato);
    filaDato->addWidget(DatoABuscar, 1);
    filaDato->addWidget(pbConfigurar_PersonalizarBusqueda);
    capaBusqueda->addLayout(filaDato);

    PanelPersonalizarBusqueda =
        new plat::Panel(this, panelBusqueda, QStringLiteral("PanelPersonalizarBusqueda"));
    PanelPersonalizarBusqueda->setFixedHeight(ScaleValue(70));
    PanelPersonalizarBusqueda->setVisible(false);
    auto *rejillaPanel = new QGridLayout(PanelPersonalizarBusqueda);
    rejillaPanel->setContentsMargins(ScaleValue(4), ScaleValue(2), ScaleValue(4), ScaleValue(2));
    rejillaPanel->addWidget(new QLabel(QStringLiteral("Búsqueda por"), PanelPersonalizarBusqueda),
                            0, 0);
    ListaCamposBusqueda =
        new plat::ComboBox(this, PanelPersonalizarBusqueda, QStringLiteral("ListaCamposBusqueda"));
    ListaCamposBusqueda->SetStyle(plat::ComboStyle::DropDown);
    // A typed list such as "NOMBRE;CODIGO" must not become an item: the Ctrl+number keys and F2
    // choose entries by position, and an empty list is the sign that it has to be loaded.
    ListaCamposBusqueda->setInsertPolicy(QComboBox::NoInsert);
    rejillaPanel->addWidget(ListaCamposBusqueda, 0, 1);
    rejillaPanel->addWidget(
        new QLabel(QStringLiteral("Número Máx.de Registros a Mostrar"), PanelPersonalizarBusqueda),
        1, 0);
    NumeroMaximoRegistros = new plat::ComboBox(this, PanelPersonalizarBusqueda,
                                               QStringLiteral("NumeroMaximoRegistros"));
    NumeroMaximoRegistros->SetStyle(plat::ComboStyle::DropDown);
    NumeroMaximoRegistros->setInsertPolicy(QComboBox::NoInsert);
    NumeroMaximoRegistros->addItems({QStringLiteral("1"), QStringLiteral("10"),
                                     QStringLiteral("100"), QStringLiteral("1000"),
                                     QStringLiteral("Ilimitado")});
    rejillaPanel->addWidget(NumeroMaximoRegistros, 1, 1);
    ResultadosOrdenados =
        new plat::CheckBox(this, PanelPersonalizarBusqueda, QStringLiteral("ResultadosOrdenados"));
    ResultadosOrdenados->setText(QStringLiteral("Mostrar Resultados Ordenados"));
    MostrarCamposMemo =
        new plat::CheckBox(this, PanelPersonalizarBusqueda, QStringLiteral("MostrarCamposMemo"));
    MostrarCamposMemo->setText(QStringLiteral("Mostrar Campos Memo"));
    rejillaPanel->addWidget(ResultadosOrdenados, 0, 2);
    rejillaPanel->addWidget(MostrarCamposMemo, 1, 2);
    auto *modalidad = new QLabel(QStringLiteral("Modalidad"), PanelPersonalizarBusqueda);
    BusquedaAproximada = new QRadioButton(QStringLiteral("Búsqueda Aproximada"));
    BusquedaAproximada->setObjectName(QStringLiteral("BusquedaAproximada"));
    BusquedaAproximada->setChecked(true);
    BusquedaFonetica = new QRadioButton(QStringLiteral("Búsqueda Fonética"));
    BusquedaFonetica->setObjectName(QStringLiteral("BusquedaFonetica"));
    BusquedaParcial = new QRadioButton(QStringLiteral("Búsqueda Parcial"));
    BusquedaParcial->setObjectName(QStringLiteral("BusquedaParcial"));
    auto *modos = new QVBoxLayout;
    modos->setSpacing(0);
    modos->addWidget(modalidad);
    // Radio buttons exclude one another among siblings, so giving the three the same parent makes
    // them one group. setChecked does not emit clicked, so code that changes the mode has to call
    // ModoBusquedaClick itself to get the same effects.
    for (QRadioButton *modo : {BusquedaAproximada, BusquedaFonetica, BusquedaParcial}) {
        modo->setParent(PanelPersonalizarBusqueda);
        modos->addWidget(modo);
        connect(modo, &QRadioButton::clicked, this,
                [this] { plat::guarded([this] { ModoBusquedaClick(); }); });
    }
    rejillaPanel->addLayout(modos, 0, 3, 2, 1);
    capaBusqueda->addWidget(PanelPersonalizarBusqueda);
    capa->addWidget(panelBusqueda);

    // currentTextChanged also fires when code changes the text, so the status bar follows in both
    // cases. activated fires only on a user's choice, and only then does the focus go back to the
    // box.
    connect(ListaCamposBusqueda, &QComboBox::currentTextChanged, this,
            [this] { plat::guarded([this] { MostrarModoBusqueda(); }); });
    connect(NumeroMaximoRegistros, &QComboBox::currentTextChanged, this,
            [this] { plat::guarded([this] { MostrarModoBusqueda(); }); });
    for (plat::ComboBox *combo : {ListaCamposBusqueda, NumeroMaximoRegistros}) {
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this] { busqueda_clasica::alFoco(DatoABuscar); });
    }
    connect(ResultadosOrdenados, &QCheckBox::clicked, this, [this] {
        if (EsInicializacionControles)
            return;
        plat::guarded([this] {
            MostrarModoBusqueda();
            busqueda_clasica::alFoco(DatoABuscar);
        });
    });
    connect(MostrarCamposMemo, &QCheckBox::clicked, this, [this] {
        if (EsInicializacionControles)
            return;
        // After the first search the SELECT list stays fixed in m_columnasSelect until the form is
        // shown again, so the mark cannot change the columns at once. Taking a row is also the
        // moment when the mark is stored, and the next FormShow reads the stored choice back,
        // which is why the message asks for both steps.
        plat::guarded([this] {
            MostrarModoBusqueda();
            MensajeInformacion(QStringLiteral("Para hacer efectiva esta opción debe escoger algún "
                                              "registro y volver a realizar la búsqueda"));
        });
    });

    // The grid.
    DBGrid1 = new TOKTDBGrid(this, this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetOptions(OpcionRejilla::Titulos | OpcionRejilla::Indicador |
                        OpcionRejilla::RedimensionarColumnas | OpcionRejilla::LineasColumnas |
                        OpcionRejilla::LineasFilas | OpcionRejilla::Tabulador |
                        OpcionRejilla::CancelarAlSalir);
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: navy"));
    DBGrid1->SetOnKeyDown([this](TOKTDBGrid &, int &Key, Qt::KeyboardModifiers Shift) {
        DBGrid1KeyDown(Key, Shift);
    });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { plat::guarded([this] { pbConformeClick(); }); });
    DBGrid1->SetOnDrawColumnCell(
        [this](TOKTDBGrid &, QPainter &Canvas, const QRect &Rect, int, ColumnaRejilla &Column,
               QStyle::State State) { DBGrid1DrawColumnCell(Canvas, Rect, Column, State); });
    capa->addWidget(DBGrid1, 1);

    // The bottom panel.
    auto *panelInferior = new plat::Panel(this, this, QStringLiteral("PanelInferior"));
    panelInferior->setFixedHeight(ScaleValue(37));
    auto *capaInferior = new QHBoxLayout(panelInferior);
    capaInferior->setContentsMargins(ScaleValue(4), ScaleValue(4), ScaleValue(4), ScaleValue(4));
    // Query1 is created at the end of this method. The buttons can be built earlier because the
    // slot reads the member when clicked, and the Active test makes them do nothing while no
    // search is open.
    const auto navegar = [this, panelInferior](const char *nombre, const char *texto,
                                               void (plat::DataSet::*paso)()) {
        auto *boton = new plat::SpeedButton(this, panelInferior, QString::fromLatin1(nombre));
        boton->setText(QString::fromUtf8(texto));
        connect(boton, &QToolButton::clicked, this, [this, paso] {
            plat::guarded([this, paso] {
                if (Query1->Active())
                    (Query1->*paso)();
            });
        });
        return boton;
    };
    capaInferior->addWidget(navegar("DBNavigator1Primero", "|<", &plat::DataSet::First));
    capaInferior->addWidget(navegar("DBNavigator1Anterior", "<", &plat::DataSet::Prior));
    capaInferior->addWidget(navegar("DBNavigator1Siguiente", ">", &plat::DataSet::Next));
    capaInferior->addWidget(navegar("DBNavigator1Ultimo", ">|", &plat::DataSet::Last));
    capaInferior->addStretch(1);
    pbConforme = new QPushButton(QStringLiteral("&Conforme"), panelInferior);
    pbConforme->setObjectName(QStringLiteral("pbConforme"));
    pbConforme->setToolTip(QStringLiteral("Aceptar el dato indicado"));
    // A QPushButton in a dialog is auto-default unless told otherwise, and Enter in the search box
    // would then press it besides starting the search through returnPressed. For that reason both
    // buttons give it up.
    pbConforme->setAutoDefault(false);
    connect(pbConforme, &QPushButton::clicked, this,
            [this] { plat::guarded([this] { pbConformeClick(); }); });
    pbCancelar = new QPushButton(QStringLiteral("C&ancelar"), panelInferior);
    pbCancelar->setObjectName(QStringLiteral("pbCancelar"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin escoger ningún dato"));
    pbCancelar->setAutoDefault(false);
    connect(pbCancelar, &QPushButton::clicked, this, &QDialog::reject);
    capaInferior->addWidget(pbConforme);
    capaInferior->addWidget(pbCancelar);
    capa->addWidget(panelInferior);

    Query1 = new ConsultaBusquedaClasica(this);
    Query1->SetName(QStringLiteral("Query1"));
    Query1->SetReadOnly(true);
    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query1);
    DBGrid1->SetDataSource(DataSource1);
}

void TfGENEBUSQ::construirMenu()
{
    PopupMenu1 = new QMenu(DBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto elemento = [this](const char *Nombre, const char *Texto) {
        auto *accion = new QAction(QString::fromUtf8(Texto), PopupMenu1);
        accion->setObjectName(QString::fromLatin1(Nombre));
        PopupMenu1->addAction(accion);
        return accion;
    };
    LetraPequena = elemento("LetraPequena", "&Letra Pequeña");
    LetraPequena->setCheckable(true);
    PopupMenu1->addSeparator();
    FiltrarRegistrosporValorIguala =
        elemento("FiltrarRegistrosporValorIguala", "Filtrar Registros por Valor &Igual a...");
    FiltrarRegistrosporValorDesde =
        elemento("FiltrarRegistrosporValorDesde", "Filtrar Registros por Valor &Desde...");
    FiltrarRegistrosporValorHasta =
        elemento("FiltrarRegistrosporValorHasta", "Filtrar Registros por Valor &Hasta...");
    FiltrarRegistrosporValoresDesdeHasta1 = elemento(
        "FiltrarRegistrosporValoresDesdeHasta1", "&Filtrar Registros por Valores Desde-Hasta...");
    PopupMenu1->addSeparator();
    CancelarFiltros1 = elemento("CancelarFiltros1", "Cancelar Filtros");
    PopupMenu1->addSeparator();
    ListadoProgramable1 = elemento("ListadoProgramable1", "Listado &Programable...");

    connect(LetraPequena, &QAction::triggered, this,
            [this] { plat::guarded([this] { LetraPequenaClick(); }); });
    // The three filters share one slot, which tells them apart by object name. The names given
    // above are therefore part of the logic of FiltrarRegistrosporValorClick and must change
    // together with it.
    for (QAction *filtro : {FiltrarRegistrosporValorIguala, FiltrarRegistrosporValorDesde,
                            FiltrarRegistrosporValorHasta}) {
        connect(filtro, &QAction::triggered, this, [this, filtro] {
            plat::guarded([this, filtro] { FiltrarRegistrosporValorClick(filtro); });
        });
    }
    connect(FiltrarRegistrosporValoresDesdeHasta1, &QAction::triggered, this,
            [this] { plat::guarded([this] { FiltrarRegistrosporValoresDesdeHasta1Click(); }); });
    connect(CancelarFiltros1, &QAction::triggered, this,
            [this] { plat::guarded([this] { CancelarFiltros1Click(); }); });
    connect(ListadoProgramable1, &QAction::triggered, this,
            [this] { plat::guarded([this] { ListadoProgramable1Click(); }); });
    DBGrid1->SetPopupMenu(PopupMenu1);
}

// --- Showing -------------------------------------------------------------------------------------

std::optional<QStringList> TfGENEBUSQ::Buscar(const ParametrosBusquedaClasica &Parametros)
{
    NombreTabla = Parametros.NombreTabla;
    Filtro = Parametros.Filtro;
    CamposVisibles = Parametros.CamposVisibles;
    IndiceBusqueda = Parametros.IndiceBusqueda;
    DatoABuscar->setText(Parametros.DatoABuscar);
    Resultado.clear();
    // Called by hand before the dialog runs and after the parameters are copied, since it works
    // from them. A search that starts by itself thus has its rows ready when the dialog appears.
    FormShow();
    const int respuesta = plat::presenter().execModal(*this);
    FormClose();
    if (respuesta != QDialog::Accepted || Resultado.isEmpty())
        return std::nullopt;
    return Resultado;
}

// Prepares the form for a new table, and the order counts. NombreTabla is resolved first because
// the title, the database and the columns depend on it; the query is closed before its filter is
// cleared so that nothing is read again; and cargarColumnas must precede
// pbConfigurar_PersonalizarBusquedaClick, which fills the list from m_columnas.
void TfGENEBUSQ::FormShow()
{
    FiltroManual.clear();
    FiltroAutomatico.clear();
    NombreTabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla);
    NumeroMaximoRegistros->setEnabled(true);
    Query1->Close();
    Query1->SetFilter(QString());
    Query1->SetFiltered(false);
    m_columnasSelect.clear();
    m_abierto = true;

    setWindowTitle(DatosIdioma::GetMsgIdioma(QStringLiteral("Buscar en la tabla")) + u' ' +
                   NombreTabla);

    // General tables are read through the general database's own name. The others, and general
    // ones too while DatabaseGeneral is missing, go through the fixed name "OKTPDX".
    const bool general = EsTablaBDGeneral(NombreTabla);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    if (servicios && general && servicios->DatabaseGeneral)
        Query1->SetDatabaseName(servicios->DatabaseGeneral->DatabaseName());
    else
        Query1->SetDatabaseName(QStringLiteral("OKTPDX"));

    DatoABuscar->setFocus();
    DatoABuscar->selectAll();
    // The empty list is what makes pbConfigurar_PersonalizarBusquedaClick load the entries and the
    // stored choice of this table; without the clear, those of the previous table would stay.
    ListaCamposBusqueda->clear();
    ListaCamposBusqueda->setEditText(QString());
    NumeroMaximoRegistros->setCurrentText(QStringLiteral("100"));
    NumeroMaximoRegistros->setEditText(QStringLiteral("100"));

    cargarColumnas();
    pbConfigurar_PersonalizarBusquedaClick();

    // A general table or a preset filter is searched at once, without a message if nothing is
    // found. pbBuscarClick moves the focus to the grid when there are rows, so it is brought back
    // to the box.
    if (general || !Filtro.trimmed().isEmpty()) {
        pbBuscarClick(false);
        DatoABuscar->setFocus();
    }
    if (servicios)
        servicios->SetInternacionalizacion(*this, QString());
}

// The query is closed first, because clearing the filter of an open one could read it again.
// Resultado is left alone, as Buscar still has to read it after this call.
void TfGENEBUSQ::FormClose()
{
    try {
        Query1->Close();
        Query1->SetFilter(QString());
        Query1->SetFiltered(false);
    } catch (const std::exception &) {
        // Closing a query that failed leaves nothing to undo.
    }
    DatoABuscar->clear();
    Filtro.clear();
    m_abierto = false;
}

void TfGENEBUSQ::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

// Reads the columns as entries separated by ";" with the name and the type in front:
// "CODIGO,ftInteger;NOMBRE,ftString" gives two columns. Further parts are ignored, an entry
// without a name is skipped, and a missing type stays empty and is later treated as text. If the
// table name is not a plain identifier the list stays empty.
void TfGENEBUSQ::cargarColumnas()
{
    m_columnas.clear();
    if (!plat::sql::isPlainIdentifier(NombreTabla))
        return;
    const QString campos =
        DatosPosicionesTabla::NombreCamposTabla(NombreTabla, QStringLiteral("CfgExtendida"));
    for (const QString &entrada : campos.split(u';', Qt::SkipEmptyParts)) {
        const QStringList partes = entrada.split(u',');
        if (partes.isEmpty() || partes.front().trimmed().isEmpty())
            continue;
        m_columnas.push_back({partes.front().trimmed(), partes.value(1).trimmed()});
    }
}

// The pointer leads into m_columnas, so it is valid only until cargarColumnas fills the vector
// again. Null means that the table has no such column.
const TfGENEBUSQ::Columna *TfGENEBUSQ::columna(const QString &Nombre) const
{
    const QString buscado = Nombre.trimmed();
    for (const Columna &c : m_columnas) {
        if (c.nombre.compare(buscado, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Sets the order that the shortcut keys rely on: the table's key, then Clave2, Clave3 and so on up
// to the first missing number, then the single columns not listed yet. With the key "CODIGO",
// Clave2 "NOMBRE;CODIGO" and the columns CODIGO, NOMBRE and PRECIO, the entries are "CODIGO",
// "NOMBRE;CODIGO", "NOMBRE" and "PRECIO", since whole entries are compared.
QStringList TfGENEBUSQ::EntradasBusqueda() const
{
    QStringList entradas;
    if (!plat::sql::isPlainIdentifier(NombreTabla))
        return entradas;
    entradas.append(DatosPosicionesTabla::NombreCamposIndice(NombreTabla, QString()));
    for (int n = 2;; ++n) {
        const QString campos = DatosPosicionesTabla::NombreCamposIndice(
            NombreTabla, QStringLiteral("Clave") + QString::number(n));
        if (campos.isEmpty())
            break;
        entradas.append(campos);
    }
    for (const Columna &c : m_columnas) {
        if (!entradas.contains(c.nombre, Qt::CaseInsensitive))
            entradas.append(c.nombre);
    }
    return entradas;
}

// Serves the button and FormShow alike. The panel is shown or hidden on every call, but the
// entries and the stored choice are loaded only while the list is empty, so opening or closing the
// panel does not lose what the user has chosen since.
void TfGENEBUSQ::pbConfigurar_PersonalizarBusquedaClick()
{
    PanelPersonalizarBusqueda->setVisible(pbConfigurar_PersonalizarBusqueda->isChecked());
    if (ListaCamposBusqueda->count() == 0) {
        EsInicializacionControles = true;
        ListaCamposBusqueda->addItems(EntradasBusqueda());
        // The stored text is the columns followed by marks: "NOMBRE(P)(O)" chooses the partial
        // mode and ordered results, unchecks the memo box and ends as "NOMBRE". Without a mode
        // mark the radio buttons stay as they were. ValorDatosBusqueda writes this format, so a
        // new mark needs a change there, here and in the removal list below.
        QString guardado = LeerDatosBusqueda();
        if (guardado.contains(QLatin1String("(F)")))
            BusquedaFonetica->setChecked(true);
        else if (guardado.contains(QLatin1String("(P)")))
            BusquedaParcial->setChecked(true);
        else if (guardado.contains(QLatin1String("(A)")))
            BusquedaAproximada->setChecked(true);
        ResultadosOrdenados->setChecked(guardado.contains(QLatin1String("(O)")));
        MostrarCamposMemo->setChecked(guardado.contains(QLatin1String("(M)")));
        for (const char *marca : {"(F)", "(P)", "(A)", "(O)", "(M)"})
            guardado.remove(QLatin1String(marca));
        if (guardado.isEmpty())
            guardado = ListaCamposBusqueda->itemText(0);
        // A combination typed by the user may not be among the entries. Then only the edit text is
        // set, and partesBusqueda checks its names when the search is made.
        const int indice = ListaCamposBusqueda->findText(guardado, Qt::MatchFixedString);
        if (indice >= 0)
            ListaCamposBusqueda->setCurrentIndex(indice);
        ListaCamposBusqueda->setEditText(guardado);
        EsInicializacionControles = false;
    }
    MostrarModoBusqueda();
}

ModoBusquedaClasica TfGENEBUSQ::Modo() const
{
    if (BusquedaFonetica->isChecked())
        return ModoBusquedaClasica::Fonetica;
    if (BusquedaParcial->isChecked())
        return ModoBusquedaClasica::Parcial;
    return ModoBusquedaClasica::Aproximada;
}

void TfGENEBUSQ::SetModo(ModoBusquedaClasica Modo)
{
    QRadioButton *boton = Modo == ModoBusquedaClasica::Fonetica  ? BusquedaFonetica
                          : Modo == ModoBusquedaClasica::Parcial ? BusquedaParcial
                                                                 : BusquedaAproximada;
    boton->setChecked(true);
}

void TfGENEBUSQ::ModoBusquedaClick()
{
    // The phonetic mode starts without an ORDER BY, but the user can set the mark again
    // afterwards, and partesBusqueda then respects it.
    if (BusquedaFonetica->isChecked())
        ResultadosOrdenados->setChecked(false);
    MostrarModoBusqueda();
    busqueda_clasica::alFoco(DatoABuscar);
}

void TfGENEBUSQ::MostrarModoBusqueda()
{
    const QString modo = Modo() == ModoBusquedaClasica::Parcial      ? QStringLiteral("Parcial")
                         : Modo() == ModoBusquedaClasica::Aproximada ? QStringLiteral("Aproximada")
                                                                     : QStringLiteral("Fonética");
    // $Campos is filled in one of two ways: MensajeStatusBar receives the names as a "Campos="
    // value, while without a services form the placeholder is replaced here with the list as it
    // was typed.
    const QString mensaje = QStringLiteral("Búsqueda ") + modo + QStringLiteral(" por $Campos");
    const QString valores = QStringLiteral("Campos=") +
                            DatosIdioma::GetCamposIdioma(ListaCamposBusqueda->currentText());
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->MensajeStatusBar(*StatusBar1, mensaje, valores, QString());
    else
        StatusBar1->showMessage(
            QString(mensaje).replace(QLatin1String("$Campos"), ListaCamposBusqueda->currentText()));
}

// --- The search ----------------------------------------------------------------------------------

QString TfGENEBUSQ::condicion(const Columna &Columna, const QString &Valor, bool Ultima,
                              ModoBusquedaClasica Modo) const
{
    namespace bc = busqueda_clasica;
    const QString nombre = Columna.nombre;
    const bool aproximada = Modo == ModoBusquedaClasica::Aproximada;
    // Only the last pair is open-ended: the values "10;5" for the numeric columns A and B give "(A
    // = 10) AND (B >= 5)", the rows from that point on within A = 10. Dates use this comparison in
    // every mode, the other types only in the approximate one.
    const QString comparacion = Ultima ? QStringLiteral(" >= ") : QStringLiteral(" = ");

    if (bc::esFecha(Columna.tipo)) {
        // A date column compares with a date in every mode: a pattern over a date's text means
        // nothing on these engines.
        QVariant literal;
        // A column is compared as a time if its name contains "Hora" and the value reads as one;
        // otherwise the value is tried as a date. The error thrown when both fail is caught in
        // pbBuscarClick and shown as a warning.
        if (nombre.contains(QLatin1String("Hora"), Qt::CaseInsensitive) &&
            EsHoraValida(Valor, QString())) {
            literal = QVariant::fromValue(plat::regional::strToTime(Valor));
        } else if (EsFechaValida(Valor, QString())) {
            literal = QVariant::fromValue(plat::regional::strToDate(Valor));
        } else {
            throw plat::ConversionError(
                QStringLiteral("«%1» no es una fecha válida para el campo %2.").arg(Valor, nombre));
        }
        return u'(' + nombre + comparacion + VariantATextoSQL(literal) + u')';
    }

    if (bc::esNumero(Columna.tipo)) {
        if (aproximada) {
            const std::optional<double> numero = bc::leerNumero(Valor);
            if (!numero) {
                throw plat::ConversionError(
                    QStringLiteral("«%1» no es un número válido para el campo %2.")
                        .arg(Valor, nombre));
            }
            // The literal is written again from the parsed number, so the text typed by the user
            // does not itself enter the statement.
            return u'(' + nombre + comparacion + NumeroLiteralSQL(*numero) + u')';
        }
        // The LIKE modes compare the number's text.
        const QString patron = Modo == ModoBusquedaClasica::Fonetica
                                   ? u'%' + PatronLikeLiteral(Valor, bc::kEscape) + u'%'
                                   : PatronLikeLiteral(Valor, bc::kEscape) + u'%';
        // The phonetic mode looks for the digits anywhere and the partial one only at the start:
        // "12" gives the pattern %12%, which finds 3124, or 12%, which finds 1250 but not 3124.
        // The cast gives LIKE a text to work on, and a value that is not a number raises no error
        // in these modes.
        return QStringLiteral("(CAST(") + nombre + QStringLiteral(" AS VARCHAR(40)) LIKE ") +
               TextoLiteralSQL(patron) + QStringLiteral(" ESCAPE ") +
               TextoLiteralSQL(QString(bc::kEscape)) + u')';
    }

    // "GAR" on the last column asks for the names from GAR on, so the list begins at the nearest
    // following name even if none starts with those letters.
    if (aproximada)
        return u'(' + nombre + comparacion + TextoLiteralSQL(Valor) + u')';
    const QString patron = Modo == ModoBusquedaClasica::Fonetica
                               ? u'%' + PatronLikeLiteral(Valor, bc::kEscape) + u'%'
                               : PatronLikeLiteral(Valor, bc::kEscape) + u'%';
    // The ESCAPE clause has to name the same character that PatronLikeLiteral was given, so both
    // take it from kEscape.
    return u'(' + nombre + QStringLiteral(" LIKE ") + TextoLiteralSQL(patron) +
           QStringLiteral(" ESCAPE ") + TextoLiteralSQL(QString(bc::kEscape)) + u')';
}

// Gives the whole statement as one text, joined as SetSentencia does, without running it. It still
// has effects: partesBusqueda may fill m_columnas and m_columnasSelect, and it throws
// ConversionError on a table, column or value it refuses.
QString TfGENEBUSQ::SentenciaBusqueda()
{
    const PartesSentencia partes = partesBusqueda();
    return partes.orden.isEmpty() ? partes.sinOrden
                                  : partes.sinOrden + QStringLiteral(" ORDER BY ") + partes.orden;
}

// Builds the SELECT with its ORDER BY kept apart, as the query needs it for the grid filters.
// Names are checked before they enter the text: the table must be a plain identifier, and columns
// are looked up in m_columnas and written with the spelling found there. Filtro is copied as the
// caller gave it.
TfGENEBUSQ::PartesSentencia TfGENEBUSQ::partesBusqueda()
{
    namespace bc = busqueda_clasica;
    if (!plat::sql::isPlainIdentifier(NombreTabla)) {
        throw plat::ConversionError(
            QStringLiteral("«%1» no es un nombre de tabla válido.").arg(NombreTabla));
    }
    if (m_columnas.empty())
        cargarColumnas();

    // The columns chosen, each one of the table's.
    const QStringList elegidas = ListaCamposBusqueda->currentText().split(u';');
    std::vector<const Columna *> columnas;
    for (const QString &nombre : elegidas) {
        if (nombre.trimmed().isEmpty())
            continue;
        const Columna *c = columna(nombre);
        if (!c) {
            throw plat::ConversionError(QStringLiteral("El campo «%1» no pertenece a la tabla %2.")
                                            .arg(nombre.trimmed(), NombreTabla));
        }
        columnas.push_back(c);
    }

    // The conditions: pairs of column and value while both exist.
    const QStringList valores = DatoABuscar->text().split(u';');
    const ModoBusquedaClasica modo = Modo();
    QStringList condiciones;
    int pares = 0;
    // Counts the leading pairs and stops at the first gap: the columns "A;B;C" with the values
    // "1;5" give 2, and with "1;;3" only 1, so C is not compared. An empty box gives 0 and no
    // condition.
    while (pares < int(elegidas.size()) && pares < int(valores.size()) &&
           !elegidas.at(pares).trimmed().isEmpty() && !valores.at(pares).isEmpty())
        ++pares;
    for (int i = 0; i < pares; ++i) {
        // The pointer needs no test: a counted pair has a non-blank name, and the loop above has
        // already thrown if such a name was unknown.
        const Columna *c = columna(elegidas.at(i));
        condiciones.append(condicion(*c, valores.at(i), i + 1 == pares, modo));
    }

    QString where;
    // The trimmed copy serves only to see whether there is a filter. Joined to the conditions,
    // Filtro goes in parentheses so that an OR inside it cannot undo them; alone in the WHERE it
    // needs none.
    const QString filtro = Filtro.trimmed();
    if (!condiciones.isEmpty() && !filtro.isEmpty())
        where = QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND ")) +
                QStringLiteral(" AND (") + Filtro + u')';
    else if (!condiciones.isEmpty())
        where = QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    else if (!filtro.isEmpty())
        where = QStringLiteral(" WHERE ") + Filtro;

    // The approximate mode is ordered by its columns whatever the check box says: its TOP n are
    // the first n rows from the value on.
    QString orden;
    if (ResultadosOrdenados->isChecked() || modo == ModoBusquedaClasica::Aproximada) {
        // The chosen columns take part even without a value, so "A;B" with the single value 10 is
        // ordered by A, B. If no column was chosen the order stays empty and no ORDER BY is
        // written.
        QStringList nombres;
        for (const Columna *c : columnas)
            nombres.append(c->nombre);
        orden = nombres.join(QStringLiteral(", "));
    }

    // Built at the first search after the form is shown and kept until FormShow clears it, so
    // later searches show the same columns. CamposVisibles has priority, less the names that the
    // table does not have. If nothing remains, all the table's columns are taken, memos only when
    // asked for, and "*" is the last resort for an empty list.
    if (m_columnasSelect.isEmpty()) {
        QStringList lista;
        for (const QString &nombre : CamposVisibles.split(u',', Qt::SkipEmptyParts)) {
            if (const Columna *c = columna(nombre))
                lista.append(c->nombre);
        }
        if (lista.isEmpty()) {
            for (const Columna &c : m_columnas) {
                if (MostrarCamposMemo->isChecked() || !bc::esMemo(c.tipo))
                    lista.append(c.nombre);
            }
        }
        m_columnasSelect = lista.isEmpty() ? QStringLiteral("*") : lista.join(QStringLiteral(", "));
    }

    QString top;
    const QString maximo = NumeroMaximoRegistros->currentText().trimmed();
    // What is not a positive whole number counts as 1: "abc", "0", "-5" and an empty box all give
    // TOP 1. Only "Ilimitado", in upper or lower case, leaves the TOP out.
    if (maximo.compare(QLatin1String("Ilimitado"), Qt::CaseInsensitive) != 0) {
        bool numero = false;
        int n = maximo.toInt(&numero);
        if (!numero || n <= 0)
            n = 1;
        top = QStringLiteral("TOP ") + QString::number(n) + u' ';
    }
    PartesSentencia partes;
    partes.sinOrden = QStringLiteral("SELECT ") + top + m_columnasSelect +
                      QStringLiteral(" FROM ") + NombreTabla + QStringLiteral(" WITH(NOLOCK) ") +
                      where;
    partes.orden = orden;
    partes.conTop = !top.isEmpty();
    return partes;
}

// Tells whether a search was attempted, not whether it found rows: false means that no column was
// chosen or that partesBusqueda refused a name or a value. PorUsuario governs only the message for
// an empty result; a refused value warns in both cases.
bool TfGENEBUSQ::pbBuscarClick(bool PorUsuario)
{
    if (ListaCamposBusqueda->currentText().trimmed().isEmpty())
        return false;
    plat::WaitCursor reloj;
    // Without a value the LIKE modes have nothing to match, so the mode goes back to the
    // approximate one, which lists the rows from the start in the order of the chosen columns.
    if (DatoABuscar->text().isEmpty())
        SetModo(ModoBusquedaClasica::Aproximada);
    // partesBusqueda splits only on ";", so a comma typed in the box is turned into one and
    // separates values in the same way.
    DatoABuscar->setText(DatoABuscar->text().replace(u',', u';'));

    PartesSentencia partes;
    try {
        partes = partesBusqueda();
    } catch (const plat::ConversionError &error) {
        MensajeAviso(error.message());
        busqueda_clasica::alFoco(DatoABuscar);
        return false;
    }
    ejecutarBusqueda(partes.sinOrden, partes.orden, partes.conTop);

    if (Query1->Active() && !Query1->IsEmpty()) {
        DBGrid1->setFocus();
        // Searching by one column: the grid moves to it when it is not among the first two.
        const QString elegida = ListaCamposBusqueda->currentText().trimmed();
        if (!elegida.contains(u';')) {
            // Columns count from 0, so the search begins at the third. Without a current row,
            // row() is -1 and max turns it into the first row, because an index with a negative
            // row would be invalid.
            for (int c = 2; c < DBGrid1->model()->columnCount(); ++c) {
                const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(c);
                if (columna && columna->FieldName().compare(elegida, Qt::CaseInsensitive) == 0) {
                    DBGrid1->setCurrentIndex(
                        DBGrid1->model()->index(std::max(0, DBGrid1->currentIndex().row()), c));
                    break;
                }
            }
        }
    } else {
        if (PorUsuario)
            MensajeInformacion(QStringLiteral("No hay datos que coincidan con el criterio de "
                                              "búsqueda"));
        busqueda_clasica::alFoco(DatoABuscar);
    }
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->SetInternacionalizacion(*this, QString());
    return true;
}

void TfGENEBUSQ::ejecutarBusqueda(const QString &SinOrden, const QString &Orden, bool ConTop)
{
    // The query is closed and its filter emptied before the new statement is set, so none of these
    // calls reads the old one again. Filtered is left on with an empty filter: selectStatement
    // then returns the plain statement, and a filter text set later takes effect at once.
    Query1->Close();
    Query1->SetFilter(QString());
    Query1->SetFiltered(true);
    Query1->SetSentencia(SinOrden, Orden, ConTop);
    // If the query does not open, there are no fields to prepare, and pbBuscarClick treats the
    // inactive query as a search without rows.
    if (!DatosQuery::EjecutarQuery(*Query1, QStringLiteral("Open,Silencio")))
        return;
    Query1->First();
    OcultarCamposNoVisiblesUsuario(*this);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    // Captions, widths and formats are set on the fields of the open query, so this runs after the
    // open and again for each new search. PorCampo can return null for a field without a grid
    // column, hence the tests.
    for (plat::Field *campo : Query1->FieldList()) {
        if (ColumnaRejilla *columna = DBGrid1->Columns().PorCampo(campo->FieldName()))
            columna->SetTitleCaption(AbreviarTexto(campo->DisplayLabel(), 1));
        switch (campo->DataType()) {
        case plat::FieldType::Memo:
            if (ColumnaRejilla *columna = DBGrid1->Columns().PorCampo(campo->FieldName()))
                columna->SetWidth(200);
            break;
        case plat::FieldType::Float:
            if (servicios)
                campo->SetDisplayFormat(
                    AdaptacionFormularios::ReasignaPlantilla(campo->FieldName()));
            break;
        case plat::FieldType::DateTime:
            campo->SetDisplayWidth(10);
            // Dates and times arrive with the same field type, so the name decides which text is
            // shown, by the same word that condicion looks for.
            if (campo->FieldName().contains(QLatin1String("HORA"), Qt::CaseInsensitive))
                campo->SetOnGetText(&DatosNavegacion::GetTextHora);
            else
                campo->SetOnGetText(&DatosNavegacion::GetTextFecha);
            break;
        default:
            break;
        }
    }
}

// --- Taking a row --------------------------------------------------------------------------------

void TfGENEBUSQ::pbConformeClick()
{
    // Copies the key values from the current row, in the order of the key's columns, before the
    // query is closed. With no row or no key field found, Resultado stays empty, the dialog ends
    // as rejected and Buscar returns nothing.
    Resultado.clear();
    if (Query1->Active() && !Query1->IsEmpty()) {
        const QStringList clave = DatosPosicionesTabla::NombreCamposIndice(NombreTabla, QString())
                                      .split(u';', Qt::SkipEmptyParts);
        for (const QString &nombre : clave) {
            if (const plat::Field *campo = Query1->FindField(nombre))
                Resultado.append(campo->AsString());
        }
    }
    if (!Resultado.isEmpty()) {
        GuardarDatosBusqueda();
        done(QDialog::Accepted);
    } else {
        done(QDialog::Rejected);
    }
    // The answer is already decided and copied, so an error while closing is swallowed; FormClose
    // goes through the same closing again.
    try {
        Query1->Close();
        Query1->SetFilter(QString());
    } catch (const std::exception &) {
    }
}

QString TfGENEBUSQ::LeerDatosBusqueda() const
{
    const QString datos = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("DatosBusqueda"), QString());
    return busqueda_clasica::entradaDe(datos, NombreTabla);
}

// The marks follow the columns in a fixed order, the mode first: "NOMBRE" in partial mode with
// ordered results gives "NOMBRE(P)(O)". GuardarDatosBusqueda compares this text with the stored
// one, so the same choice must give the same text.
QString TfGENEBUSQ::ValorDatosBusqueda() const
{
    QString valor = ListaCamposBusqueda->currentText().trimmed();
    switch (Modo()) {
    case ModoBusquedaClasica::Fonetica:
        valor += QStringLiteral("(F)");
        break;
    case ModoBusquedaClasica::Parcial:
        valor += QStringLiteral("(P)");
        break;
    case ModoBusquedaClasica::Aproximada:
        valor += QStringLiteral("(A)");
        break;
    }
    if (ResultadosOrdenados->isChecked())
        valor += QStringLiteral("(O)");
    if (MostrarCamposMemo->isChecked())
        valor += QStringLiteral("(M)");
    return valor;
}

// Called when a row is taken, so a cancelled search leaves the stored choice as it was. Nothing is
// stored for general tables, without a data module or while the per-user indexes are switched off.
void TfGENEBUSQ::GuardarDatosBusqueda()
{
    if (Servicios().DesactivarIndicesPorUsuarioEnBusquedas || EsTablaBDGeneral(NombreTabla))
        return;
    if (!ExisteModuloDatos())
        return;
    // Only column names reach the value (the search refuses any other), so it holds no "," or
    // ":" that would cut the entries.
    const QString valor = ValorDatosBusqueda();
    if (LeerDatosBusqueda() == valor)
        return;
    const QString tabla = NombreTabla;
    // The change is passed as a function of the setting's current text, so conEntrada replaces
    // this table's entry in that text and carries over those of the other tables.
    ModificarConfiguracionUsuario(
        Servicios().UsuarioActual, QStringLiteral("DatosBusqueda"),
        [&](const QString &actual) { return busqueda_clasica::conEntrada(actual, tabla, valor); });
}

// --- Keys ----------------------------------------------------------------------------------------

void TfGENEBUSQ::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Only Shift, Ctrl and Alt are kept, so the keypad flag does not stop a shortcut from being
    // recognised.
    const Qt::KeyboardModifiers modificadores =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (Key == Qt::Key_Escape && modificadores == Qt::NoModifier) {
        Key = 0;
        reject();
        return;
    }
    // Ctrl+1 to Ctrl+9 choose the entries 0 to 8, so Ctrl+2 is Clave2 if the table has one. A
    // number beyond the list changes nothing, but Key is set to 0 all the same.
    if (modificadores == Qt::ControlModifier && Key >= Qt::Key_1 && Key <= Qt::Key_9) {
        const int entrada = Key - Qt::Key_1;
        if (entrada < ListaCamposBusqueda->count()) {
            ListaCamposBusqueda->setCurrentIndex(entrada);
            ListaCamposBusqueda->setEditText(ListaCamposBusqueda->itemText(entrada));
        }
        Key = 0;
        return;
    }
    if (modificadores == Qt::ControlModifier && Key == Qt::Key_L) {
        Key = 0;
        bool elegida = false;
        const QFont fuente = QFontDialog::getFont(&elegida, DBGrid1->font(), this);
        if (elegida) {
            DBGrid1->setFont(fuente);
            DBGrid1->horizontalHeader()->setFont(fuente);
            QColor marino(0x00, 0x00, 0x80);
            if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
                marino = servicios->GetBetterColor(marino);
            DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: ") + marino.name());
        }
        return;
    }
    if (modificadores != Qt::NoModifier)
        return;
    switch (Key) {
    // F2 takes the second entry, if there is one, in phonetic mode. SetModo only checks the
    // button, so ModoBusquedaClick is called for the rest: unchecking the order, refreshing the
    // status bar and moving the focus to the box.
    case Qt::Key_F2:
        if (ListaCamposBusqueda->count() > 1) {
            ListaCamposBusqueda->setCurrentIndex(1);
            ListaCamposBusqueda->setEditText(ListaCamposBusqueda->itemText(1));
        }
        SetModo(ModoBusquedaClasica::Fonetica);
        ModoBusquedaClick();
        Key = 0;
        break;
    case Qt::Key_F3:
        // Goes round from approximate to phonetic, to partial and back to approximate.
        SetModo(Modo() == ModoBusquedaClasica::Aproximada ? ModoBusquedaClasica::Fonetica
                : Modo() == ModoBusquedaClasica::Fonetica ? ModoBusquedaClasica::Parcial
                                                          : ModoBusquedaClasica::Aproximada);
        ModoBusquedaClick();
        Key = 0;
        break;
    case Qt::Key_F4:
        // toggle emits the toggled signal, whose slot shows or hides the panel, so no direct call
        // is needed.
        pbConfigurar_PersonalizarBusqueda->toggle();
        Key = 0;
        break;
    default:
        break;
    }
}

void TfGENEBUSQ::DBGrid1KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    // Tab leaves the grid for the accept button. Enter takes the row only if there is one;
    // otherwise Key stays as it came.
    if (Key == Qt::Key_Tab) {
        Key = 0;
        pbConforme->setFocus();
    } else if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Query1->Active() &&
               !Query1->IsEmpty()) {
        Key = 0;
        pbConformeClick();
    }
}

// --- The grid ------------------------------------------------------------------------------------

void TfGENEBUSQ::DBGrid1DrawColumnCell(QPainter &Canvas, const QRect &Rect, ColumnaRejilla &Column,
                                       QStyle::State State)
{
    const plat::Field *campo = Column.Field();
    // Only memo cells with their text loaded are painted here; other types, and memos that read
    // "(MEMO)", are left untouched.
    if (!campo || campo->DataType() != plat::FieldType::Memo)
        return;
    const QString texto = campo->AsString();
    if (texto == QLatin1String("(MEMO)"))
        return;
    const bool seleccionada = State.testFlag(QStyle::State_Selected);
    const QPalette &paleta = DBGrid1->palette();
    Canvas.fillRect(Rect, seleccionada ? paleta.highlight() : paleta.base());
    Canvas.setPen(seleccionada ? paleta.highlightedText().color() : paleta.text().color());
    QString linea = texto;
    // The pair goes first so that a Windows line end becomes one blank and not two; the lone
    // characters follow.
    linea.replace(QLatin1String("\r\n"), QLatin1String(" "));
    linea.replace(u'\n', u' ').replace(u'\r', u' ');
    Canvas.drawText(Rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, linea);
}

void TfGENEBUSQ::LetraPequenaClick()
{
    const bool pequena = LetraPequena->isChecked();
    // The framework's standard font, two points smaller while the mark is set.
    QFont fuente = font();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        fuente = servicios->FuenteAplicacion;
    // pointSize is -1 for a font defined in pixels, and 9 is used then. From a base of 9 the small
    // letter is ScaleValue(7), and max keeps the size at 1 or more.
    const int base = fuente.pointSize() > 0 ? fuente.pointSize() : 9;
    fuente.setPointSize(std::max(1, pequena ? ScaleValue(base - 2) : ScaleValue(base)));
    DBGrid1->setFont(fuente);
    DBGrid1->horizontalHeader()->setFont(fuente);
    // Widths change relative to the present ones, so this relies on the mark having just changed:
    // 10 becomes 5 when it is set and 10 again when it is cleared.
    for (plat::Field *campo : Query1->FieldList()) {
        const int ancho = campo->DisplayWidth();
        campo->SetDisplayWidth(pequena ? int(std::lround(ancho / 2.0)) : ancho * 2);
    }
}

QString TfGENEBUSQ::FiltroCombinado() const
{
    // The two parts are joined with a bare AND, so each must bring its conditions in parentheses,
    // as FiltrarRegistrosporValorClick does for FiltroManual.
    if (!FiltroManual.isEmpty() && !FiltroAutomatico.isEmpty())
        return FiltroManual + QStringLiteral(" AND ") + FiltroAutomatico;
    return FiltroManual.isEmpty() ? FiltroAutomatico : FiltroManual;
}

void TfGENEBUSQ::aplicarFiltroRejilla()
{
    // On an open query, switching the filter off reads the rows without it if there was one, the
    // new text is set without a read, and switching it on reads again. With an empty new filter
    // the last step reads nothing, because the first has already brought the rows back.
    Query1->SetFiltered(false);
    Query1->SetFilter(FiltroCombinado());
    Query1->SetFiltered(true);
}

QString TfGENEBUSQ::campoSeleccionado() const
{
    const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(DBGrid1->currentIndex().column());
    return columna ? columna->FieldName() : QString();
}

// Adds a condition on Campo, or on the grid's current column, to those already in force and tells
// whether it was applied. The operator comes from the object name of Sender: "=" and ">=" for
// their two actions, and "<=" for anything else, a null Sender included.
bool TfGENEBUSQ::FiltrarRegistrosporValorClick(QAction *Sender, const QString &Campo)
{
    const QString nombre = Sender ? Sender->objectName() : QString();
    QString operador = QStringLiteral("<=");
    QString peticion = QStringLiteral("Introduzca el valor Hasta ");
    if (nombre == QLatin1String("FiltrarRegistrosporValorIguala")) {
        operador = QStringLiteral("=");
        peticion = QStringLiteral("Introduzca el valor del campo ");
    } else if (nombre == QLatin1String("FiltrarRegistrosporValorDesde")) {
        operador = QStringLiteral(">=");
        peticion = QStringLiteral("Introduzca el valor Desde ");
    }
    if (!Query1->Active())
        return false;
    const plat::DataSetState estado = Query1->State();
    if (estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert)
        return false;
    // Only data fields are accepted, because the condition is run by the server on the columns of
    // the SELECT, where a calculated field does not exist.
    plat::Field *campo = Query1->FindField(Campo.isEmpty() ? campoSeleccionado() : Campo);
    if (!campo || campo->FieldKind() != plat::Field::Kind::Data)
        return false;

    // The request starts from the text shown in the cell, and valor comes back through the same
    // variable; if it is empty, the filters stay as they were.
    QString valor = campo->DisplayText();
    MensajePedirValor(peticion + AbreviarTexto(campo->FieldName(), 1), valor);
    if (valor.isEmpty())
        return false;

    // The value as a literal of the field's type: a date in the SQL format, a number checked,
    // anything else a text with its quotes doubled.
    QString literal = TextoLiteralSQL(valor);
    if (campo->DataType() == plat::FieldType::DateTime) {
        plat::DateTime fecha;
        if (campo->FieldName().contains(QLatin1String("Hora"), Qt::CaseInsensitive) &&
            plat::regional::tryStrToTime(valor, fecha))
            literal = VariantATextoSQL(QVariant::fromValue(fecha));
        else if (plat::regional::tryStrToDateTime(valor, fecha))
            literal = VariantATextoSQL(QVariant::fromValue(fecha));
    } else if (campo->IsNumeric()) {
        if (const std::optional<double> numero = busqueda_clasica::leerNumero(valor))
            literal = NumeroLiteralSQL(*numero);
    }
    // Conditions accumulate: after "(PRECIO >= 10)" a second filter gives "(PRECIO >= 10) AND
    // (PRECIO <= 20)". The earlier text is kept so that the catch can return to it.
    const QString anterior = FiltroManual;
    if (!FiltroManual.isEmpty())
        FiltroManual += QStringLiteral(" AND ");
    FiltroManual += u'(' + campo->FieldName() + u' ' + operador + u' ' + literal + u')';
    try {
        aplicarFiltroRejilla();
        return true;
    } catch (const std::exception &) {
        // The grid goes back to the rows it showed.
        FiltroManual = anterior;
        try {
            // If the failed read left the query closed, putting the old filter back reads nothing,
            // since reabrir ignores a closed query; hence the explicit Open that follows.
            aplicarFiltroRejilla();
            if (!Query1->Active())
                Query1->Open();
        } catch (const std::exception &) {
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros!"));
        return false;
    }
}

void TfGENEBUSQ::FiltrarRegistrosporValoresDesdeHasta1Click()
{
    // The grid is read again after the first filter: the second one keeps the first's field.
    const QString campo = campoSeleccionado();
    // The upper limit is asked for only if the lower one was applied. If the upper one is then
    // left empty or fails, the lower one remains in force.
    if (FiltrarRegistrosporValorClick(FiltrarRegistrosporValorDesde, campo))
        FiltrarRegistrosporValorClick(FiltrarRegistrosporValorHasta, campo);
}

void TfGENEBUSQ::CancelarFiltros1Click()
{
    // Only the filters added by hand are dropped; FiltroAutomatico still counts through
    // FiltroCombinado. The rows return as the search left them, with its own conditions and TOP.
    FiltroManual.clear();
    try {
        aplicarFiltroRejilla();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros!"));
    }
}

void TfGENEBUSQ::ListadoProgramable1Click()
{
    ListadoProgramableDataSet(*Query1, QStringLiteral("L.Tabla"),
                              QStringLiteral("Titulo=Listado de la tabla ") + NombreTabla);
}

// --- Instance and hook ---------------------------------------------------------------------------

namespace busqueda_clasica {

// A QPointer becomes null when the form is destroyed, whoever destroys it, so fGENEBUSQ can tell
// and create another.
QPointer<TfGENEBUSQ> &instancia()
{
    static QPointer<TfGENEBUSQ> forma;
    return forma;
}

} // namespace busqueda_clasica

// Creates the form at its first use, with the services form as owner if it exists at that moment,
// and reuses it while it lives.
TfGENEBUSQ &fGENEBUSQ()
{
    QPointer<TfGENEBUSQ> &forma = busqueda_clasica::instancia();
    if (!forma)
        forma = new TfGENEBUSQ(TfGENEINIC::Instancia());
    return *forma;
}

// Installing creates no form; that happens when the first search goes through the hook. Calling
// this again replaces the function with an equal one.
void InstalarBusquedaClasica()
{
    EnlaceBusquedaClasica() = [](const ParametrosBusquedaClasica &Parametros) {
        return fGENEBUSQ().Buscar(Parametros);
    };
}
