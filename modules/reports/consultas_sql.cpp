/*
 * Runs a stored SQL text in a window: it reads the text from FILTRO, asks for the values of its
 * marks when it has any, runs it and shows the rows in a grid that can print, export, filter and
 * sometimes edit them. EjecutarConsultaSQL is the entry; it either calls EjecutarConsulta at once
 * or builds the prompt boxes and waits for a button to do so. The reason text m_motivoSinEdicion
 * decides whether editing is possible, and comprobarEdicion carries it to the button, the data set
 * and the grid. While editing is on, TConsultaSQLCliente queues each posted change, and
 * AplicarCambios writes the queue in one transaction when the user saves. CrearVentanaConsultaSQL
 * makes the window minimized, and a query run in an MDI area brings it up.
 */
#include "consultas_sql.h"

#include "ventanas_informes.h"

#include "listado_informe.h"

#include "busqueda/visor_memo.h"
#include "common/colores_fuentes.h"
#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/tipos_campo.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/rutinas_rejilla.h"
#include "data/sesion_empresa.h"
#include "datamodule/ejecutar_query.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/navegacion_consultas.h"
#include "datamodule/parametros_sentencias.h"
#include "datamodule/servicios_rejillas.h"
#include "services/adaptacion_formularios.h"
#include "services/manejadores_estandar.h"
#include "services/marco_formularios.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "dataset/sql_row_writer.h"
#include "forms/controls.h"
#include "sql/catalog.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/tokenizer.h"
#include "sql/transaction.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace consultas_sql {

// What EjecutarConsulta hands back for a refused, cancelled or failed run. EjecutarConsultaSQL
// only asks whether the result is empty, so any failure path must set some text.
const QString kErrorConsulta = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");
const QString kTituloMemo = QStringLiteral("Consultas SQL; Campo ");
// Serves both as the error of a write without a known table and as the tool tip of the disabled
// edit button.
const QString kSinClave = QStringLiteral(
    "Sólo se pueden modificar los datos de una consulta de una sola tabla, sin uniones, "
    "agrupaciones ni expresiones, que incluya todos los campos de la clave de la tabla");

// The words that make a SELECT read more than the rows of one table as they are.
const QStringList kPalabrasVariasTablas = {
    QStringLiteral("JOIN"),     QStringLiteral("UNION"),  QStringLiteral("INTERSECT"),
    QStringLiteral("EXCEPT"),   QStringLiteral("GROUP"),  QStringLiteral("HAVING"),
    QStringLiteral("DISTINCT"), QStringLiteral("APPLY"),  QStringLiteral("PIVOT"),
    QStringLiteral("UNPIVOT"),  QStringLiteral("OVER"),   QStringLiteral("TOP"),
    QStringLiteral("CROSS"),    QStringLiteral("SELECT"), QStringLiteral("INTO"),
};

// The statement with every mark (and its default) written as "?", for the tokenizer. A mark
// inside a literal becomes "?" inside the literal, which changes nothing for the tokenizer.
QString sinMarcas(const QString &Sentencia)
{
    // Matches a colon, one of the four mark characters, a name and an optional default without
    // blanks, so ":&Desde(DiaActual)" becomes "?" as a whole and "IN ( :*Excluidas )" becomes "IN
    // ( ? )". Positions in the result differ from those in the original, so tokens must be read
    // against the returned text.
    static const QRegularExpression marca(QStringLiteral(":[$#&*]\\w+(\\([^\\s():]*\\))?"));
    QString texto = Sentencia;
    texto.replace(marca, QStringLiteral("?"));
    return texto;
}

QColor azulTitulos()
{
    // The frame may adjust the colour; without an installed frame plain navy is used, so callers
    // need not check for one.
    MarcoFormularios *servicios = MarcoInstalado();
    const QColor navy(0, 0, 128);
    return servicios ? servicios->GetBetterColor(navy) : navy;
}

} // namespace consultas_sql

// --- The rows in memory --------------------------------------------------------------------------

TConsultaSQLCliente::TConsultaSQLCliente(plat::Component *AOwner)
    : TOKTQuery(AOwner)
{}

QStringList TConsultaSQLCliente::ClavePrimaria()
{
    return writeKeyFields();
}

// Describes the current row for SqlRowWriter, one entry per result field that is a column of the
// table. The old values serve to find the row and the new ones to fill it: an insert asks for the
// new alone, a delete for the old alone and an update for both. The values are copied, so a queued
// change stays valid after the cursor moves.
std::vector<plat::WriteColumn> TConsultaSQLCliente::columnasEscritura(bool conValoresLeidos,
                                                                      bool conValoresNuevos)
{
    // Without a table definition there is nothing to write to, and throwing here stops the post
    // before a change is queued.
    const plat::sql::TableDefinition *definicion = updateTableDefinition();
    if (!definicion)
        throw plat::DatabaseError(consultas_sql::kSinClave);
    const QStringList clave = writeKeyFields();
    const QVariant *leidos = conValoresLeidos ? currentRowValues() : nullptr;
    const std::vector<QVariant> &nuevos = editBuffer();
    std::vector<plat::WriteColumn> columnas;
    for (const plat::Field *campo : FieldList()) {
        // Calculated fields and those without a position in the result have no slot in the row
        // buffers; taking one further would make the index below negative for a number of 0.
        if (campo->FieldKind() != plat::Field::Kind::Data || campo->FieldNo() <= 0)
            continue;
        const auto columna = std::find_if(
            definicion->columns.begin(), definicion->columns.end(), [campo](const auto &c) {
                return c.name.compare(campo->FieldName(), Qt::CaseInsensitive) == 0;
            });
        // A result field with no column of that name in the table is left out of the write.
        if (columna == definicion->columns.end())
            continue;
        // Field numbers start at 1 and the row buffers at 0: field 3 is read from index 2.
        const size_t c = size_t(campo->FieldNo() - 1);
        plat::WriteColumn w;
        w.name = columna->name;
        w.type = campo->DataType();
        w.identity = columna->identity;
        w.key = clave.contains(columna->name, Qt::CaseInsensitive);
        if (leidos)
            w.oldValue = leidos[c];
        if (conValoresNuevos && c < nuevos.size()) {
            w.newValue = nuevos[c];
            // A null new value counts as not assigned, which lets an insert tell a field left
            // empty from one that was filled in.
            w.assigned = !w.newValue.isNull();
            // A change needs both values, so in an insert, where there is no old row, this stays
            // false.
            w.changed = leidos && leidos[c] != nuevos[c];
        }
        columnas.push_back(std::move(w));
    }
    return columnas;
}

// In deferred mode the post ends here with a queued copy and the database is not touched;
// otherwise the base class writes at once. The update and the delete below follow the same rule,
// so the mode must not change while changes are waiting.
void TConsultaSQLCliente::writeInsert()
{
    if (!m_diferido) {
        TOKTQuery::writeInsert();
        return;
    }
    m_cambios.push_back({TipoCambio::Alta, columnasEscritura(false, true)});
}

void TConsultaSQLCliente::writeUpdate()
{
    if (!m_diferido) {
        TOKTQuery::writeUpdate();
        return;
    }
    // Both sets of values are taken at the moment of the post. Two posts on one row give two
    // entries, and the old values of the second are what the data set then holds as read.
    m_cambios.push_back({TipoCambio::Modificacion, columnasEscritura(true, true)});
}

void TConsultaSQLCliente::writeDelete()
{
    if (!m_diferido) {
        TOKTQuery::writeDelete();
        return;
    }
    m_cambios.push_back({TipoCambio::Baja, columnasEscritura(true, false)});
}

// Writes the queued changes in the order they were posted, all or none. The order matters: a row
// inserted and then modified must exist before its update runs.
void TConsultaSQLCliente::AplicarCambios()
{
    if (m_cambios.empty())
        return;
    plat::sql::Connection *conexion = Connection();
    if (!conexion)
        throw plat::DatabaseError(QStringLiteral("No hay conexión con la base de datos"));
    const QString tabla = updateTable();
    plat::sql::TransactionOptions opciones;
    // Refuses to run inside a transaction that is already open, since a rollback or commit of the
    // outer one would then decide the fate of changes this method reports as saved.
    opciones.nesting = plat::sql::Nesting::Refuse;
    plat::sql::runInTransaction(*conexion, opciones, [&] {
        for (const Cambio &cambio : m_cambios) {
            plat::SqlRowWriter escritor(*conexion, tabla);
            switch (cambio.tipo) {
            case TipoCambio::Alta:
                escritor.insert(cambio.columnas);
                break;
            case TipoCambio::Modificacion:
                escritor.update(cambio.columnas);
                break;
            case TipoCambio::Baja:
                escritor.remove(cambio.columnas);
                break;
            }
        }
    });
    // Reached only when the transaction ended well. If a write throws, the queue keeps all its
    // entries, so the user can try to save again.
    m_cambios.clear();
}

// Applies the filter in the database by wrapping the statement: with the filter "Codigo = 2" the
// text becomes SELECT * FROM (statement) FiltroConsulta WHERE Codigo = 2. The condition therefore
// sees the names of the result columns, not those of the tables inside. A blank filter leaves the
// statement unwrapped, even when filtering is switched on.
QString TConsultaSQLCliente::selectStatement() const
{
    const QString sentencia = TOKTQuery::selectStatement();
    if (!Filtered() || Filter().trimmed().isEmpty())
        return sentencia;
    // The filter's values are literals written by the framework's quoting routine.
    return QStringLiteral("SELECT * FROM (") + sentencia +
           QStringLiteral(") FiltroConsulta WHERE ") + Filter();
}

// The filter is part of the SQL text, so a new one takes effect only when the rows are read again;
// on a closed data set it waits for the next opening.
void TConsultaSQLCliente::reabrirConFiltro()
{
    if (Active())
        Refresh();
}

void TConsultaSQLCliente::SetFilter(const QString &filter)
{
    // Setting the same text again returns early and saves a needless trip to the database.
    if (filter == Filter())
        return;
    TOKTQuery::SetFilter(filter);
    reabrirConFiltro();
}

void TConsultaSQLCliente::SetFiltered(bool filtered)
{
    if (filtered == Filtered())
        return;
    TOKTQuery::SetFiltered(filtered);
    reabrirConFiltro();
}

// --- The window ----------------------------------------------------------------------------------

TfGENEUSQL::TfGENEUSQL(plat::Component *owner, QWidget *parent)
    : QWidget(parent)
    , plat::Component(owner)
{
    // Several queries may be open at once: the form's name, then "_" and a number.
    QString nombre = QStringLiteral("fGENEUSQL");
    // The first window keeps the bare name, the next ones get "_1", "_2" and so on, taking the
    // first number that is free. Without an owner there are no names to collide with.
    for (int n = 1; owner && owner->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEUSQL_") + QString::number(n);
    SetName(nombre);
    setWindowTitle(QStringLiteral("Consultas SQL"));
    resize(ScaleValue(kAnchoDiseno), ScaleValue(kAltoDiseno));

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    // The tool bar: large buttons that a finger can hit.
    PanelBarra = new plat::Panel(this, this, QStringLiteral("PanelBarra"));
    PanelBarra->setFixedHeight(ScaleValue(kAltoBarra) + 8);
    auto *capaBarra = new QHBoxLayout(PanelBarra);
    capaBarra->setContentsMargins(2, 2, 2, 2);
    capaBarra->setSpacing(2);
    // Makes a text button and ties it to a member function. The handler runs inside plat::guarded
    // because an exception must not escape into Qt's event loop.
    const auto boton = [this, capaBarra](const char *Nombre, const char *Texto, const char *Hint,
                                         auto Accion) {
        auto *b = new plat::SpeedButton(this, PanelBarra, QString::fromLatin1(Nombre));
        b->setText(QString::fromUtf8(Texto));
        b->setToolTip(QString::fromUtf8(Hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(ScaleValue(44), ScaleValue(kAltoBarra));
        b->SetOnClick([this, Accion](QWidget &) { plat::guarded([&] { (this->*Accion)(); }); });
        capaBarra->addWidget(b);
        return b;
    };
    pbEditar = boton("pbEditar", "Modificar", "Activar/Desactivar Modificación de Datos",
                     &TfGENEUSQL::pbEditarClick);
    pbEditar->setCheckable(true);
    pbImprimir = new plat::SpeedButton(this, PanelBarra, QStringLiteral("pbImprimir"));
    pbImprimir2_Apaisado =
        new plat::SpeedButton(this, PanelBarra, QStringLiteral("pbImprimir2_Apaisado"));
    // The two print buttons share one handler that needs an argument, so they cannot use the
    // helper above. The flag is copied into each closure, since the loop variable is gone when the
    // click comes.
    for (auto [b, texto, hint, apaisado] :
         {std::tuple{pbImprimir, "Imprimir", "Imprimir los datos (en impresora)", false},
          std::tuple{pbImprimir2_Apaisado, "Apaisado",
                     "Imprimir los datos (en impresora en formato apaisado)", true}}) {
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(hint));
        b->setMinimumSize(ScaleValue(44), ScaleValue(kAltoBarra));
        b->SetOnClick([this, apaisado = apaisado](QWidget &) {
            plat::guarded([&] { pbImprimirClick(apaisado); });
        });
        capaBarra->addWidget(b);
    }
    pbEjecutar = boton("pbEjecutar", "Ejecutar", "Ejecutar la sentencia SQL (F9)",
                       &TfGENEUSQL::pbEjecutarClick);
    pbExportar = boton("pbExportar", "Exportar", "Exportar los datos a un fichero de texto (ASCII)",
                       &TfGENEUSQL::pbExportarClick);
    pbImportar =
        boton("pbImportar", "Importar", "Importar los datos desde un fichero de texto (ASCII)",
              &TfGENEUSQL::pbImportarClick);
    pbExcel_Exportar = boton("pbExcel_Exportar", "Excel", "Exportar los datos a una Hoja Excel",
                             &TfGENEUSQL::pbExcel_ExportarClick);
    pbFont = boton("pbFont", "Letra", "Cambio de Tipo de Letra (Pantalla e Impresora)",
                   &TfGENEUSQL::pbFontClick);
    pbGuardar_Cambios =
        boton("pbGuardar_Cambios", "Guardar", "Guardar los cambios realizados en la consulta",
              &TfGENEUSQL::pbGuardar_CambiosClick);
    capaBarra->addStretch(1);
    pbSalir = boton("pbSalir", "&Salir", "Salir", &TfGENEUSQL::pbSalirClick);
    // These need an open result, so they stay off until a run succeeds and activarBotonesDatos
    // turns on the ones that apply.
    for (plat::SpeedButton *b : {pbImprimir, pbImprimir2_Apaisado, pbExportar, pbImportar,
                                 pbExcel_Exportar, pbGuardar_Cambios})
        b->setEnabled(false);
    capa->addWidget(PanelBarra);

    // The prompt panel, hidden until a statement has marks.
    PanelParametros = new plat::Panel(this, this, QStringLiteral("PanelParametros"));
    LBPanelParametros = new plat::Label(this, PanelParametros, QStringLiteral("LBPanelParametros"));
    LBPanelParametros->setText(QStringLiteral("Introduzca los valores para la consulta"));
    LBPanelParametros->setGeometry(4, 2, 400, 16);
    PanelInterno = new plat::Panel(this, PanelParametros, QStringLiteral("PanelInterno"));
    pbAplicar = new plat::SpeedButton(this, PanelInterno, QStringLiteral("pbAplicar"));
    pbAplicar->setText(QStringLiteral("Aplicar"));
    pbAplicar->SetOnClick([this](QWidget &) { plat::guarded([&] { pbAplicarClick(); }); });
    PanelParametros->setVisible(false);
    capa->addWidget(PanelParametros);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setFixedHeight(4);
    Splitter1->setVisible(false);
    capa->addWidget(Splitter1);

    PanelRejilla = new plat::Panel(this, this, QStringLiteral("PanelRejilla"));
    auto *capaRejilla = new QVBoxLayout(PanelRejilla);
    capaRejilla->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TOKTDBGrid(this, PanelRejilla);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    // The grid starts without editing, in step with the read-only data set made below;
    // comprobarEdicion later changes both together.
    DBGrid1->SetOptions(TOKTDBGrid::kOpcionesPorDefecto & ~OpcionesRejilla(OpcionRejilla::Edicion));
    capaRejilla->addWidget(DBGrid1);
    capa->addWidget(PanelRejilla, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    capa->addWidget(StatusBar1);

    // Order of the chain: the data set is tied to the source and the source to the grid, so
    // opening the query is enough to show its rows.
    ClientDataSet1 = new TConsultaSQLCliente(this);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));
    ClientDataSet1->SetReadOnly(true);
    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(ClientDataSet1);
    DBGrid1->SetDataSource(DataSource1);

    // A memo cell shows its text on one line; a double click opens it whole.
    DBGrid1->SetOnDrawColumnCell([](TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect, int,
                                    ColumnaRejilla &Column, QStyle::State State) {
        // The field is looked up by the column's name and may be missing when the grid has no data
        // set or the column no field; then nothing is painted here.
        plat::DataSet *datos = Sender.DataSet();
        plat::Field *campo = datos ? datos->FindField(Column.FieldName()) : nullptr;
        if (!campo || campo->DataType() != plat::FieldType::Memo)
            return;
        const QPalette paleta = Sender.palette();
        Canvas.fillRect(Rect.adjusted(0, 0, -1, -1),
                        (State & QStyle::State_Selected) ? paleta.highlight() : paleta.base());
        Canvas.setPen((State & QStyle::State_Selected) ? paleta.highlightedText().color()
                                                       : paleta.text().color());
        QString texto = campo->AsString();
        // The pair CR LF is replaced first; the other way round, each break would leave a stray CR
        // in the drawn line.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
        Canvas.drawText(Rect.adjusted(4, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, texto);
    });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { plat::guarded([&] { DBGrid1EditButtonClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto elemento = [this](const char *Nombre, const char *Texto) {
        auto *accion = new QAction(QString::fromUtf8(Texto), this);
        accion->setObjectName(QString::fromLatin1(Nombre));
        PopupMenu1->addAction(accion);
        return accion;
    };
    FiltrarRegistrosporValorIgualA =
        elemento("FiltrarRegistrosporValorIgualA", "Filtrar Registros por Valor &Igual a...");
    FiltrarRegistrosporValorDesde =
        elemento("FiltrarRegistrosporValorDesde", "Filtrar Registros por Valor &Desde...");
    FiltrarRegistrosporValorHasta =
        elemento("FiltrarRegistrosporValorHasta", "Filtrar Registros por Valor &Hasta...");
    CancelarFiltros1 = elemento("CancelarFiltros1", "&Cancelar Filtros");
    for (QAction *filtro : {FiltrarRegistrosporValorIgualA, FiltrarRegistrosporValorDesde,
                            FiltrarRegistrosporValorHasta}) {
        // The three filter actions share one handler, which receives the action itself and can
        // tell by it which comparison was chosen.
        connect(filtro, &QAction::triggered, this,
                [this, filtro] { plat::guarded([&] { FiltrarRegistrosporValorClick(filtro); }); });
    }
    connect(CancelarFiltros1, &QAction::triggered, this,
            [this] { plat::guarded([&] { CancelarFiltros1Click(); }); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    // Comes last, when the controls and data sets the frame may look for in the window already
    // exist and have their names.
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->AbrirTablasForm(*this);
}

TfGENEUSQL::~TfGENEUSQL() = default;

// The prompt boxes go first, while the window and its panel are still whole; the attribute then
// makes Qt delete the window once the close is accepted.
void TfGENEUSQL::closeEvent(QCloseEvent *event)
{
    vaciarParametros();
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget::closeEvent(event);
}

void TfGENEUSQL::cerrarVentana()
{
    CerrarVentanaInforme(*this);
}

// Deletes the boxes and empties both lists together, which keeps labels and edits paired by index
// and lets a new set be built from nothing.
void TfGENEUSQL::vaciarParametros()
{
    qDeleteAll(lbParametros);
    qDeleteAll(edParametros);
    lbParametros.clear();
    edParametros.clear();
}

// Looks only at the first word, after turning line breaks into blanks and trimming. A text
// beginning with WITH may still end in a write, so a true answer does not mean that it only reads;
// EjecutarConsulta asks EsConsultaDeLectura for that. Anything else is handled as a process that
// modifies data.
bool TfGENEUSQL::EsSentenciaConsulta(const QString &Sentencia)
{
    QString texto = Sentencia;
    texto.replace(u'\r', u' ').replace(u'\n', u' ');
    texto = texto.trimmed().toUpper();
    return texto.startsWith(QLatin1String("SELECT")) || texto.startsWith(QLatin1String("WITH"));
}

// Finds the stored name behind a translated one by searching TXIDIOMA for a key whose text is the
// given one, limited to the names passed in. With no application language or no names the text is
// returned as it came; an empty list would also give "IN ()", which is not valid SQL.
QString NombreOriginalTraducido(const QString &Texto, const QStringList &Nombres)
{
    if (Servicios().IdiomaAplicacion.isEmpty() || Nombres.isEmpty())
        return Texto;
    // An installation without translations (no TXIDIOMA yet) has the text as the stored name;
    // translations that cannot be read are a failure for the caller, never "not translated".
    try {
        // The text comes first and the names after it, the same order as the marks in the
        // statement; the values are bound by position.
        QVariantList valores{Texto};
        QStringList marcas;
        for (const QString &nombre : Nombres) {
            valores.append(nombre);
            marcas.append(QStringLiteral("?"));
        }
        const plat::sql::Result original = Sesion().ConexionGeneral().execute(
            QStringLiteral("SELECT TOP 1 ClaveTexto FROM TXIDIOMA   WHERE Texto = ?    AND "
                           "ClaveTexto IN (") +
                marcas.join(QStringLiteral(", ")) + u')',
            valores);
        // No row, or a row with an empty key, falls through to the end and answers the text
        // unchanged.
        if (original.rowCount() > 0 && !original.value(0, 0).toString().isEmpty())
            return original.value(0, 0).toString();
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() != plat::sql::SqlError::Kind::MissingTable)
            throw;
    }
    return Texto;
}

// The window is opened with the name the user sees, while FILTRO holds the original. Passing only
// the stored SQL query names keeps an equal text that belongs to some other translated item from
// being taken.
QString TfGENEUSQL::GetDescripcionConsultaOriginal(const QString &Descripcion)
{
    if (Servicios().IdiomaAplicacion.isEmpty())
        return Descripcion;
    QStringList nombres;
    const plat::sql::Result todas = Sesion().Conexion().execute(
        QStringLiteral("SELECT Descripcion FROM FILTRO   WHERE NombreTabla = 'SQL'"));
    for (int i = 0; i < todas.rowCount(); ++i)
        nombres.append(todas.value(i, 0).toString());
    return NombreOriginalTraducido(Descripcion, nombres);
}

// Decides from the text alone whether the result rows can be traced back to one table. It walks
// the select list up to FROM, takes the table name and then looks through the rest for words or
// signs that bring in something else. A doubtful text answers false, which only costs the user the
// editing. Tabla is written on success alone.
bool TfGENEUSQL::EsConsultaDeUnaTabla(const QString &Sentencia, QString *Tabla)
{
    const QString texto = consultas_sql::sinMarcas(Sentencia);
    std::vector<plat::sql::Token> tokens;
    try {
        tokens = plat::sql::tokenizeTsql(texto);
    } catch (const std::exception &) {
        // A text the tokenizer cannot split is treated as not editable; the database will judge it
        // when it runs.
        return false;
    }
    using Kind = plat::sql::Token::Kind;
    const auto valor = [&](size_t i) { return plat::sql::tokenValue(texto, tokens[i]); };
    const auto palabra = [&](size_t i, const char *p) {
        return tokens[i].kind == Kind::Word &&
               valor(i).compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    };
    if (tokens.empty() || !palabra(0, "SELECT"))
        return false;
    // Every item of the select list is a plain column ("Col", "T.Col", "*", "T.*").
    size_t i = 1;
    // Zero stands for "no FROM found": token 0 is SELECT, so FROM can never be there.
    size_t desde = 0;
    bool itemSimple = true;
    int palabrasItem = 0;
    for (; i < tokens.size(); ++i) {
        if (palabra(i, "FROM")) {
            desde = i;
            break;
        }
        const QString v = valor(i);
        if (tokens[i].kind == Kind::Symbol && v == QLatin1String(",")) {
            // A comma closes an item. A failed item ends the search here, so the flag never has to
            // be set back to true, and an empty item as in "A,,B" is refused too.
            if (!itemSimple || palabrasItem == 0)
                return false;
            palabrasItem = 0;
            continue;
        }
        if (tokens[i].kind == Kind::Word) {
            // This also catches DISTINCT and TOP at the start of the list and a SELECT nested
            // within it.
            if (consultas_sql::kPalabrasVariasTablas.contains(v, Qt::CaseInsensitive))
                return false;
            ++palabrasItem;
        } else if (v == QLatin1String("*")) {
            ++palabrasItem;
        } else if (v != QLatin1String(".")) {
            // Any other sign makes the item an expression: in COUNT(*) the opening bracket is
            // enough.
            itemSimple = false;
        }
        // "T.Col" is one name; "Col Alias" or "Col AS Alias" is not a plain column.
        if (tokens[i].kind == Kind::Word && i > 1 && tokens[i - 1].kind == Kind::Word)
            itemSimple = false;
    }
    // The last item has no comma after it, so its checks are repeated here, together with a word
    // being there after FROM.
    if (!desde || !itemSimple || palabrasItem == 0 || desde + 1 >= tokens.size() ||
        tokens[desde + 1].kind != Kind::Word)
        return false;
    // One table after FROM, then nothing that brings in another.
    QString tabla = valor(desde + 1);
    size_t j = desde + 2;
    // Follows a qualified name and keeps its last part: "dbo.PIEZA" gives PIEZA.
    while (j + 1 < tokens.size() && valor(j) == QLatin1String(".") &&
           tokens[j + 1].kind == Kind::Word) {
        tabla = valor(j + 1);
        j += 2;
    }
    for (size_t k = j; k < tokens.size(); ++k) {
        const QString v = valor(k);
        // Commas are refused wherever they stand after the table, so "ORDER BY A, B" or "IN (1,
        // 2)" also makes the query read-only, not just a second table. A semicolon, even at the
        // very end, has the same effect.
        if (tokens[k].kind == Kind::Symbol && (v == QLatin1String(",") || v == QLatin1String(";")))
            return false;
        if (tokens[k].kind == Kind::Word &&
            consultas_sql::kPalabrasVariasTablas.contains(v, Qt::CaseInsensitive))
            return false;
    }
    if (Tabla)
        *Tabla = tabla;
    return true;
}

// The steps go from name to permission to text: the original name is needed both to ask for
// authorisation and to find the row, and nothing of the query is read for a user who may not run
// it.
void TfGENEUSQL::EjecutarConsultaSQL(const QString &Descripcion)
{
    // The title keeps the translated name, for the user's messages; m_descripcion below keeps the
    // stored one, for the database and the permission checks.
    setWindowTitle(Descripcion);
    try {
        m_descripcion = GetDescripcionConsultaOriginal(Descripcion);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer la consulta! Motivo: ") +
                     QString::fromUtf8(error.what()));
        cerrarVentana();
        return;
    }
    const QString usuario = Servicios().UsuarioActual;
    if (!ModuloDatos().EsConsultaSQLAutorizada(m_descripcion, usuario)) {
        MensajeAviso(
            QStringLiteral("¡No está autorizado a ejecutar la consulta \"%1\"!").arg(Descripcion));
        cerrarVentana();
        return;
    }
    // A memo may hold line breaks of its own: it is read as a value, not as the runner's text.
    plat::sql::Result fila;
    try {
        fila = Sesion().Conexion().execute(
            QStringLiteral("SELECT Filtro, Instrucciones FROM FILTRO   WHERE NombreTabla = 'SQL'"
                           "    AND Descripcion = ?"),
            {m_descripcion});
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer la consulta! Motivo: ") +
                     QString::fromUtf8(error.what()));
        return;
    }
    // A missing row and a blank text are handled alike: there is nothing to run.
    if (fila.rowCount() == 0 || fila.value(0, 0).toString().trimmed().isEmpty())
        return;
    SentenciaSQL = fila.value(0, 0).toString();
    Instrucciones = fila.value(0, 1).toString();

    QString tabla;
    // A first answer from the text alone, so that the edit button is right while the values are
    // being asked for. The key of the table is checked after the rows are open.
    m_motivoSinEdicion =
        EsConsultaDeUnaTabla(SentenciaSQL, &tabla) ? QString() : consultas_sql::kSinClave;
    comprobarEdicion();

    // With marks the statement is not run yet: the boxes are shown and the run comes from the
    // Aplicar or Ejecutar button.
    if (!DatosParametrosSentencias::GetParametrosSentenciaSQL(SentenciaSQL, QString()).isEmpty()) {
        EsConsultaInteractiva = true;
        EjecutarConsultaInteractiva(SentenciaSQL, Instrucciones);
        return;
    }
    EsConsultaInteractiva = false;
    QString resultado;
    EjecutarConsulta(SentenciaSQL, Instrucciones, resultado);
    // A failed run has nothing to show, and neither does a process that has finished, so both
    // close the window; a query that worked leaves it open.
    if (!resultado.isEmpty() || !EsSentenciaConsulta(SentenciaSQL))
        cerrarVentana();
}

// Builds one label and one edit for each mark of the statement and fits the panel and the window
// around them. Repeated marks get a hidden box, so that box number i always belongs to mark number
// i; EjecutarConsulta sends the texts by position and depends on it. The boxes of an earlier call
// are removed first.
void TfGENEUSQL::EjecutarConsultaInteractiva(const QString &Sentencia, const QString &Opciones)
{
    Q_UNUSED(Opciones);
    vaciarParametros();
    // The same marks twice, here with their defaults and below without, in the same order; entry i
    // of one list belongs to entry i of the other.
    const QStringList conDefecto = DatosParametrosSentencias::GetParametrosSentenciaSQL(
                                       Sentencia, QStringLiteral("ConValoresPorDefecto"))
                                       .split(CRLF, Qt::SkipEmptyParts);
    const QStringList nombres =
        DatosParametrosSentencias::GetParametrosSentenciaSQL(Sentencia, QString())
            .split(CRLF, Qt::SkipEmptyParts);
    // A mark listed again is a repeat: it has "_" and the count appended to a name listed
    // before.
    QList<int> &primera = m_primeraAparicion;
    primera.clear();
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        int origen = int(i);
        for (qsizetype j = 0; j < i; ++j) {
            // With the names "#Num", "&Desde" and "#Num_1", at i = 2 the name "#Num" plus "_" plus
            // 1 gives "#Num_1", so the third mark is a repeat of the first.
            if (nombres.at(i).compare(nombres.at(j) + u'_' + QString::number(i - 1),
                                      Qt::CaseInsensitive) == 0) {
                // Takes the origin of j and not j itself, so a repeat always points at a mark that
                // has a visible box.
                origen = primera.at(j);
                break;
            }
        }
        primera.append(origen);
    }
    int preguntas = 0;
    // A mark that is its own origin is one question to the user; only these count for the size of
    // the panel.
    for (qsizetype i = 0; i < nombres.size(); ++i)
        preguntas += primera.at(i) == i ? 1 : 0;

    // The width leaves room for the Aplicar button after the last box. One question ends at 1 +
    // 104 + 140 = 245 and the button at 309, inside 325. With an even number the last box ends at
    // 493 and the button at 557, inside 573. With an odd number above one the button takes the
    // empty right half of the last row, so 494 is enough.
    const int anchoInterno = ScaleValue(preguntas == 1 ? 325 : (preguntas % 2 ? 494 : 573));
    // Two questions per row, rounded up: three questions take two rows, 24 * 2 + 2 = 50 before
    // scaling.
    const int altoInterno = ScaleValue(24 * ((preguntas + 1) / 2) + 2);
    PanelInterno->setFixedSize(anchoInterno, altoInterno);
    PanelParametros->setFixedHeight(ScaleValue(30) + altoInterno);

    const QColor azul = consultas_sql::azulTitulos();
    int k = 0;
    plat::Edit *ultimo = nullptr;
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        const QString &nombre = nombres.at(i);
        // The first character is the mark and is dropped for the label and the object name. Empty
        // entries were left out by the split, so there is always one to drop.
        const QString sinMarca = nombre.mid(1);
        auto *etiqueta =
            new plat::Label(this, PanelInterno, QStringLiteral("lbParametro") + QString::number(i));
        // Named after its parameter (as an object: two marks may share a name).
        auto *edit = new plat::Edit(this, PanelInterno);
        edit->setObjectName(sinMarca);
        lbParametros.append(etiqueta);
        edParametros.append(edit);
        etiqueta->setText(SepararPalabras(sinMarca));
        QPalette paleta = etiqueta->palette();
        paleta.setColor(QPalette::WindowText, azul);
        etiqueta->setPalette(paleta);
        etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        // The starting text: the default, else by the mark.
        QString defecto;
        const QString &entrada = conDefecto.value(i);
        // For "&Desde(DiaActual)" the text after the bracket is "DiaActual)", the closing bracket
        // is cut off, and the word is then replaced by today's date. Any other default is used as
        // written.
        if (const qsizetype abre = entrada.indexOf(u'('); abre >= 0) {
            defecto = entrada.mid(abre + 1);
            defecto.chop(defecto.endsWith(u')') ? 1 : 0);
            if (defecto.compare(QLatin1String("DiaActual"), Qt::CaseInsensitive) == 0)
                defecto = plat::regional::dateToStr(plat::today());
        } else {
            // Without a default, a number starts at 0 and a date at a valid date, so they pass
            // ValidarParametros untouched; a list shows its own name and a text starts empty.
            switch (nombre.front().unicode()) {
            case u'#':
                defecto = QStringLiteral("0");
                break;
            case u'&':
                defecto = QStringLiteral("1/1/1900");
                break;
            case u'*':
                defecto = sinMarca;
                break;
            default:
                break;
            }
        }
        edit->setText(defecto);

        // The hidden box keeps its place in the lists but takes no focus and no cell of the
        // layout. Its text is copied from the first occurrence in ValidarParametros.
        if (primera.at(i) != i) {
            etiqueta->setVisible(false);
            edit->setVisible(false);
            edit->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        // k counts visible boxes only: 0 goes to the left at 1, 1 to the right at 249, and 2
        // starts the next row at the left, 24 lower.
        const int izquierda = ScaleValue(k % 2 ? 249 : 1);
        const int arriba = ScaleValue(1 + 24 * (k / 2) + 4);
        etiqueta->setGeometry(izquierda, arriba - ScaleValue(2), ScaleValue(100), ScaleValue(17));
        edit->setGeometry(izquierda + ScaleValue(104), arriba - ScaleValue(4), ScaleValue(140),
                          ScaleValue(21));
        etiqueta->show();
        edit->show();
        // Tab follows the order of the questions, passing over the hidden repeats.
        if (ultimo)
            setTabOrder(ultimo, edit);
        ultimo = edit;
        ++k;
    }
    if (ultimo) {
        // Placed from the geometry of the last visible box, so it must come after the loop; raised
        // because later boxes were created above it.
        pbAplicar->setGeometry(ultimo->geometry().right() + 1 + ScaleValue(4),
                               ultimo->geometry().top(), ScaleValue(60),
                               ultimo->geometry().height());
        pbAplicar->raise();
    }

    PanelParametros->setVisible(true);
    Splitter1->setVisible(true);
    if (EsSentenciaConsulta(Sentencia)) {
        LBPanelParametros->setText(QStringLiteral("Introduzca los valores para la consulta"));
    } else {
        LBPanelParametros->setText(QStringLiteral("Introduzca los datos para realizar el proceso"));
        pbFont->setEnabled(false);
        pbEditar->setEnabled(false);
        // The heights are read before the two widgets are hidden, because they are what the window
        // has to lose. A process shows no rows, so neither the grid nor the splitter has a use
        // here.
        const int quitar = PanelRejilla->height() + Splitter1->height();
        PanelRejilla->setVisible(false);
        Splitter1->setVisible(false);
        resize(width(), std::max(height() - quitar, minimumSizeHint().height()));
    }
    // The inner panel centred, 8 below the caption's top.
    const auto centrar = [this] {
        PanelInterno->move(std::max(0, (PanelParametros->width() - PanelInterno->width()) / 2),
                           ScaleValue(8) + LBPanelParametros->height());
    };
    // Centred twice: once for the present size, and again after the layout has given the panel its
    // final width, which the resize in between may change.
    centrar();
    if (width() < PanelInterno->width() + ScaleValue(40))
        resize(PanelInterno->width() + ScaleValue(40), height());
    layout()->activate();
    centrar();
    // The window was created minimized and has to open now, since the user must type before
    // anything can run.
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
        ventana->showNormal();
    if (!edParametros.isEmpty())
        edParametros.first()->setFocus();
}

// Checks each box by its mark and answers false if one fails. It goes on after a failure, so all
// the wrong values are looked at in one pass. With no boxes it answers true, which is the case of
// a statement without marks. It also fills the repeats, so it has to run before the texts are
// gathered.
bool TfGENEUSQL::ValidarParametros()
{
    // A repeat takes the text of its first occurrence's box.
    for (qsizetype i = 0; i < edParametros.size() && i < m_primeraAparicion.size(); ++i) {
        if (m_primeraAparicion.at(i) != i)
            edParametros.at(i)->setText(edParametros.at(m_primeraAparicion.at(i))->text());
    }
    const QStringList nombres =
        DatosParametrosSentencias::GetParametrosSentenciaSQL(SentenciaSQL, QString())
            .split(CRLF, Qt::SkipEmptyParts);
    bool correcto = true;
    for (qsizetype i = 0; i < nombres.size() && i < edParametros.size(); ++i) {
        const QString valor = edParametros.at(i)->text();
        const QString caption = lbParametros.at(i)->text();
        switch (nombres.at(i).front().unicode()) {
        case u'#': {
            const double numero = TextoANumero(valor);
            // A whole number is checked as an integer and the rest as a decimal: "5" goes to
            // EsEnteroValido, and a value with a fraction to EsFloatValido. A text that is no
            // number also lands in the second check and fails there.
            const bool entero = EsFloatValido(valor, QString()) && std::trunc(numero) == numero;
            if (!(entero ? EsEnteroValido(valor, caption) : EsFloatValido(valor, caption)))
                correcto = false;
            break;
        }
        case u'&':
            if (!EsFechaValida(valor, caption))
                correcto = false;
            break;
        // Texts and lists have no format to check and are accepted as typed.
        default:
            break;
        }
    }
    return correcto;
}

// Printing and exporting need rows alone; importing and saving also need the edit button down and
// no reason against editing.
void TfGENEUSQL::activarBotonesDatos(bool Activos)
{
    pbExportar->setEnabled(Activos);
    pbExcel_Exportar->setEnabled(Activos);
    pbImprimir->setEnabled(Activos);
    pbImprimir2_Apaisado->setEnabled(Activos);
    const bool edicion = Activos && pbEditar->isChecked() && m_motivoSinEdicion.isEmpty();
    pbImportar->setEnabled(edicion);
    pbGuardar_Cambios->setEnabled(edicion);
}

// The one place that turns m_motivoSinEdicion and the edit button into behaviour. The data set's
// read-only and deferred modes and the grid's edit option must change together: an editable data
// set without deferral would write each post straight to the database. Call it after any change of
// the reason or the button.
void TfGENEUSQL::comprobarEdicion()
{
    const bool posible = m_motivoSinEdicion.isEmpty();
    pbEditar->setEnabled(posible);
    pbEditar->setToolTip(posible ? QStringLiteral("Activar/Desactivar Modificación de Datos")
                                 : m_motivoSinEdicion);
    // A reason against editing releases the button, so it does not stay down while disabled.
    if (!posible && pbEditar->isChecked())
        pbEditar->setChecked(false);
    const bool edicion = posible && pbEditar->isChecked();
    ClientDataSet1->SetReadOnly(!edicion);
    ClientDataSet1->SetDiferido(edicion);
    OpcionesRejilla opciones = DBGrid1->Options();
    opciones.setFlag(OpcionRejilla::Edicion, edicion);
    DBGrid1->SetOptions(opciones);
}

// Runs the statement with the values in the boxes and shows its rows, or runs it as a process.
// Resultado comes back empty on success. All the checks and the confirmation come before the data
// set is closed, so a refused run leaves the rows of the previous one in place.
void TfGENEUSQL::EjecutarConsulta(const QString &Sentencia, const QString &Opciones,
                                  QString &Resultado)
{
    Resultado.clear();
    pbExportar->setEnabled(false);
    pbImportar->setEnabled(false);
    pbGuardar_Cambios->setEnabled(false);
    const bool esConsulta = EsSentenciaConsulta(Sentencia);
    const QString usuario = Servicios().UsuarioActual;
    TModuloDatos &modulo = ModuloDatos();

    // Who may run what is asked again at every run: the menu is not the only way here.
    if (!modulo.EsConsultaSQLAutorizada(m_descripcion, usuario)) {
        MensajeAviso(QStringLiteral("¡No está autorizado a ejecutar la consulta \"%1\"!")
                         .arg(windowTitle()));
        Resultado = consultas_sql::kErrorConsulta;
        return;
    }
    // EsSentenciaConsulta saw only the first word; this looks for writes in the rest, as in a WITH
    // that ends in a DELETE.
    if (esConsulta && !DatosParametrosSentencias::EsConsultaDeLectura(Sentencia)) {
        MensajeAviso(QStringLiteral("¡La consulta modifica datos y no se puede ejecutar! Una "
                                    "consulta sólo puede leer datos."));
        Resultado = consultas_sql::kErrorConsulta;
        return;
    }
    if (!esConsulta) {
        // A text that modifies data needs more than the authorisation for the query: the user must
        // also be a configurator.
        if (!modulo.EsUsuarioConfigurador(usuario, QStringLiteral("Silencio"))) {
            MensajeAviso(QStringLiteral("¡Es necesario ser un usuario con categoría de "
                                        "Configurador para ejecutar un proceso que modifica "
                                        "datos!"));
            Resultado = consultas_sql::kErrorConsulta;
            return;
        }
    }
    if (!ValidarParametros()) {
        Resultado = consultas_sql::kErrorConsulta;
        return;
    }
    if (!esConsulta) {
        QString respuesta;
        MensajePregunta(QStringLiteral("El proceso \"%1\" modificará datos de la base de datos. "
                                       "¿Desea ejecutarlo?")
                            .arg(windowTitle()),
                        QStringLiteral("NO"), respuesta);
        // Any answer other than "SI" cancels, including the default "NO" and a dialog closed
        // without choosing.
        if (respuesta != QLatin1String("SI")) {
            Resultado = consultas_sql::kErrorConsulta;
            return;
        }
    }

    // Closed first, because clearing the filter on open rows would read them again with the old
    // statement. The queued changes belong to the rows now being dropped and go with them; a
    // filter left over could name columns that the new result lacks.
    ClientDataSet1->Close();
    ClientDataSet1->DescartarCambios();
    ClientDataSet1->SetFilter(QString());
    ClientDataSet1->SetFiltered(false);
    if (MarcoFormularios *servicios = MarcoInstalado())
        ClientDataSet1->SetDatabaseName(servicios->ConexionEmpresa().DatabaseName());

    QStringList valores;
    // Sent by position, hidden repeats included, so the number of texts matches the number of
    // marks.
    for (const plat::Edit *edit : std::as_const(edParametros))
        valores.append(edit->text());
    bool correcto = false;
    {
        plat::WaitCursor cursor;
        StatusBar1->showMessage(esConsulta ? QStringLiteral("Ejecutando la consulta...")
                                           : QStringLiteral("Procesando datos..."));
        try {
            // The SQL goes in before the values, which are assigned to the parameters of the text
            // already set.
            ClientDataSet1->SetSQL(Sentencia);
            // Writing has to be allowed by name; for a query the option is left empty.
            DatosParametrosSentencias::AsignaParametrosQuery(
                *ClientDataSet1, valores,
                esConsulta ? QString() : QStringLiteral("PermitirEscritura"));
            correcto = DatosQuery::EjecutarQuery(
                *ClientDataSet1, esConsulta ? QStringLiteral("Open") : QStringLiteral("ExecSQL"));
        } catch (const std::exception &error) {
            // The error becomes a message and a false result, so the status bar is cleared and the
            // buttons are set on this path as well.
            MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") +
                         QString::fromUtf8(error.what()));
            correcto = false;
        }
        StatusBar1->clearMessage();
    }
    if (!correcto) {
        Resultado = consultas_sql::kErrorConsulta;
        activarBotonesDatos(false);
        return;
    }
    // A process leaves no rows, so the grid and the editing state are not set up.
    if (!esConsulta) {
        ClientDataSet1->Close();
        MensajeInformacion(QStringLiteral("El proceso ha finalizado correctamente"));
        EsPrimeraConsulta = false;
        return;
    }

    // The rows can be edited back only with the table's whole key among them.
    QString tabla;
    if (!EsConsultaDeUnaTabla(Sentencia, &tabla)) {
        m_motivoSinEdicion = consultas_sql::kSinClave;
    } else {
        // A key that cannot be read leaves the rows read-only with that reason, not with the
        // reason of a query without the key.
        QStringList clave;
        QString motivo = consultas_sql::kSinClave;
        try {
            clave = ClientDataSet1->ClavePrimaria();
        } catch (const plat::sql::SqlError &error) {
            motivo = QStringLiteral("No se puede leer la clave de la tabla %1: %2")
                         .arg(tabla, error.message());
        } catch (const std::exception &) {
            clave.clear();
        }
        // A composite key has to be there in full: with the key (NombreTabla, Descripcion), a
        // result showing only Descripcion could match several rows in an update. The empty key is
        // tested apart because all_of answers true for an empty list.
        const bool completa =
            !clave.isEmpty() && std::all_of(clave.begin(), clave.end(), [this](const QString &c) {
                return ClientDataSet1->FindField(c) != nullptr;
            });
        m_motivoSinEdicion = completa ? QString() : motivo;
    }
    // Applied before the grid and the buttons are set up, since activarBotonesDatos reads the
    // button state that this may release.
    comprobarEdicion();

    ClientDataSet1->First();
    ConfigurarRejilla(Opciones);
    activarBotonesDatos(true);
    // The window is fitted to its columns on the first run only; afterwards the size the user gave
    // it is kept. At normal scale, columns of 500 in a window of 800 ask for 540, which the
    // minimum raises to 640; columns wider than the window leave it as it is.
    if (EsPrimeraConsulta) {
        const int columnas = DatosServiciosRejillas::GeTOKTDBGridColumnsSize(*DBGrid1);
        int ancho = width();
        if (columnas < ancho)
            ancho = columnas + ScaleValue(40);
        ancho = std::max(ancho, ScaleValue(640));
        if (EsConsultaInteractiva)
            ancho = std::max(ancho, PanelInterno->width() + ScaleValue(40));
        resize(ancho, height());
    }
    // When the columns do not fill the grid they are stretched; wider ones are left to scroll.
    if (DatosServiciosRejillas::GeTOKTDBGridColumnsSize(*DBGrid1) < DBGrid1->width())
        DatosServiciosRejillas::RedimensionarDBGrid(*DBGrid1);
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        ventana->showNormal();
        ventana->resize(ventana->size().expandedTo(sizeHint()));
    }
    EsPrimeraConsulta = false;
}

// Applies the stored font to the grid and gives each field its width, title and format. It needs
// the open result, because the fields come from it, and is repeated at each run.
void TfGENEUSQL::ConfigurarRejilla(const QString &Opciones)
{
    const QString fuente = GetValorOpcion(QStringLiteral("Font"), Opciones);
    if (!fuente.isEmpty()) {
        const QStringList partes = fuente.split(u',');
        QFont letra = DBGrid1->font();
        // The option holds name, style, colour and size, in that order and separated by commas.
        // With fewer than four parts the whole option is ignored and the grid keeps its font.
        if (partes.size() >= 4) {
            QString nombre = partes.at(0).trimmed();
            if (nombre.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
                nombre = QApplication::font().family();
            letra.setFamily(nombre);
            // One style is stored, so at most one of the four settings below ends up on and the
            // others are cleared.
            const EstiloFuente estilo = EstiloFuenteDeNombre(partes.at(1).trimmed());
            letra.setBold(estilo == EstiloFuente::fsBold);
            letra.setItalic(estilo == EstiloFuente::fsItalic);
            letra.setUnderline(estilo == EstiloFuente::fsUnderline);
            letra.setStrikeOut(estilo == EstiloFuente::fsStrikeout);
            bool numero = false;
            const int puntos = partes.at(3).trimmed().toInt(&numero);
            if (numero && puntos > 0)
                letra.setPointSize(puntos == 8 || puntos == 9 ? QApplication::font().pointSize()
                                                              : puntos);
            DBGrid1->setFont(letra);
            const QColor color = AColorQt(ColorDeNombre(partes.at(2).trimmed()));
            if (color.isValid()) {
                QPalette paleta = DBGrid1->palette();
                paleta.setColor(QPalette::Text, color);
                DBGrid1->setPalette(paleta);
            }
        }
    }
    QFont titulos = DBGrid1->font();
    DBGrid1->horizontalHeader()->setFont(titulos);
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("color: %1").arg(consultas_sql::azulTitulos().name()));

    OcultarCamposNoVisiblesUsuario(*this);
    const QFontMetrics medidas(DBGrid1->font());
    const int anchoLetra = medidas.horizontalAdvance(u'A') + 2;
    MarcoFormularios *servicios = MarcoInstalado();
    for (plat::Field *campo : ClientDataSet1->FieldList()) {
        // A text whose size the result does not tell is given 20 characters; the display
        // width is what fitting the columns to the grid shares out.
        int caracteres = AnchoCampo(campo);
        if (caracteres <= 0)
            caracteres = 20;
        // Keeps one field from taking up the grid or vanishing: an unknown size gives 20, a size
        // of 2 becomes 4 and one of 200 becomes 60.
        caracteres = std::clamp(caracteres, 4, 60);
        if (campo->DataType() != plat::FieldType::DateTime)
            campo->SetDisplayWidth(caracteres);
        // A field may have no column in the grid; its display settings are still made, but there
        // is no title or width to set.
        if (ColumnaRejilla *columna = DBGrid1->Columns().PorCampo(campo->FieldName())) {
            columna->SetTitleCaption(AbreviarTexto(campo->FieldName(), 1));
            if (campo->DataType() == plat::FieldType::Memo)
                columna->SetWidth(ScaleValue(200));
            else if (campo->DataType() == plat::FieldType::DateTime)
                columna->SetWidth(medidas.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) +
                                  ScaleValue(12));
            else
                columna->SetWidth(caracteres * anchoLetra);
        }
        if (campo->DataType() == plat::FieldType::Float && servicios)
            campo->SetDisplayFormat(AdaptacionFormularios::ReasignaPlantilla(campo->FieldName()));
        if (campo->DataType() == plat::FieldType::DateTime) {
            campo->SetDisplayWidth(10);
            // A date-time field shows either its time or its date, chosen by its name: one
            // containing "hora" in any case, such as "HoraEntrada", shows the time.
            if (campo->FieldName().toUpper().contains(QLatin1String("HORA")))
                campo->SetOnGetText(&DatosNavegacion::GetTextHora);
            else
                campo->SetOnGetText(&DatosNavegacion::GetTextFecha);
        }
    }
}

void TfGENEUSQL::pbEjecutarClick()
{
    QString resultado;
    EjecutarConsulta(SentenciaSQL, Instrucciones, resultado);
}

void TfGENEUSQL::pbAplicarClick()
{
    QString resultado;
    EjecutarConsulta(SentenciaSQL, Instrucciones, resultado);
}

// The button is checkable, so on entry it already has its new state: unchecked here means the user
// has just switched editing off.
void TfGENEUSQL::pbEditarClick()
{
    if (!m_motivoSinEdicion.isEmpty()) {
        pbEditar->setChecked(false);
        comprobarEdicion();
        return;
    }
    if (ClientDataSet1->Active() && ClientDataSet1->CambiosPendientes() > 0 &&
        !pbEditar->isChecked()) {
        // Switching editing off drops what was not saved: the rows are read again.
        ClientDataSet1->DescartarCambios();
        ClientDataSet1->SetDiferido(false);
        ClientDataSet1->SetReadOnly(true);
        ClientDataSet1->Refresh();
    }
    comprobarEdicion();
    pbImportar->setEnabled(pbEditar->isChecked() && ClientDataSet1->Active());
    pbGuardar_Cambios->setEnabled(pbEditar->isChecked() && ClientDataSet1->Active());
    if (pbEditar->isChecked())
        MensajeInformacion(QStringLiteral("Para hacer efectiva la activación de la Modificación "
                                          "de Datos debe volver a ejecutar la consulta."));
}

void TfGENEUSQL::pbGuardar_CambiosClick()
{
    if (!ClientDataSet1->Active() || !m_motivoSinEdicion.isEmpty() || !pbEditar->isChecked())
        return;
    // A row still being edited is not in the queue yet. The open cell is written to the field
    // first, then the post adds the row to the queue; without these steps the last change typed
    // would be missing from the save.
    if (ClientDataSet1->State() == plat::DataSetState::Edit ||
        ClientDataSet1->State() == plat::DataSetState::Insert) {
        DBGrid1->EscribirCelda();
        ClientDataSet1->Post();
    }
    try {
        ClientDataSet1->AplicarCambios();
    } catch (const std::exception &error) {
        // The queue is kept after a failure, so the rows on screen still match what the next
        // attempt will write.
        MensajeAviso(QStringLiteral("¡No ha sido posible guardar los cambios! Motivo: ") +
                     QString::fromUtf8(error.what()));
    }
}

void TfGENEUSQL::pbFontClick()
{
    QFontDialog dialogo(DBGrid1->font(), this);
    dialogo.setWindowTitle(QStringLiteral("Tipo de Letra"));
    // A cancelled dialog changes nothing. An accepted font is set on this grid only and is not
    // stored with the query.
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    DBGrid1->setFont(dialogo.selectedFont());
    DBGrid1->horizontalHeader()->setFont(dialogo.selectedFont());
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("color: %1").arg(consultas_sql::azulTitulos().name()));
}

void TfGENEUSQL::pbImportarClick()
{
    if (ClientDataSet1->Active())
        ModuloDatos().ImportarRegistros(*ClientDataSet1, nullptr, QStringLiteral("SQL.TXT"),
                                        QString());
}

void TfGENEUSQL::pbExportarClick()
{
    if (ClientDataSet1->Active())
        ModuloDatos().ExportarRegistros(*ClientDataSet1, nullptr, QStringLiteral("SQL.TXT"),
                                        QString());
}

void TfGENEUSQL::pbExcel_ExportarClick()
{
    if (ClientDataSet1->Active())
        ModuloDatos().ExportarRegistrosAExcel(*ClientDataSet1, nullptr, QStringLiteral("SQL.XLS"),
                                              QString());
}

void TfGENEUSQL::pbImprimirClick(bool Apaisado)
{
    if (!ClientDataSet1->Active())
        return;
    auto listado = std::make_unique<TfGENELPRO>();
    // The listing works on the window's own data set and not on a copy, so it prints the rows with
    // the filter now in force.
    listado->DataSet = ClientDataSet1;
    listado->Titulo = windowTitle();
    listado->TieneWordWrap = true;
    listado->ColumnasConTotales = QStringLiteral("Todas");
    listado->Orientacion = Apaisado ? QPageLayout::Landscape : QPageLayout::Portrait;
    listado->LBFont = DBGrid1->font();
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Desea realizar una visualización previa?"),
                    QStringLiteral("NO"), respuesta);
    // The preview takes the listing over and decides how long it lives; printing directly uses it
    // here, and it is destroyed on return.
    if (respuesta == QLatin1String("SI"))
        PrevisualizarListado(std::move(listado));
    else
        listado->Imprimir();
}

void TfGENEUSQL::pbSalirClick()
{
    cerrarVentana();
}

void TfGENEUSQL::FiltrarRegistrosporValorClick(QAction *Sender)
{
    if (MarcoInstalado())
        ManejadoresEstandar::FiltrarRegistrosporValorClick(Sender, *DBGrid1);
}

void TfGENEUSQL::CancelarFiltros1Click()
{
    try {
        // Clearing the text already reads the rows again without a condition; the second call then
        // switches filtering off for later filters to start from a known state.
        ClientDataSet1->SetFilter(QString());
        ClientDataSet1->SetFiltered(false);
    } catch (...) {
        // A filter that cannot be cancelled leaves the rows as they are, without a word.
    }
}

QString TfGENEUSQL::tituloMemo(const QString &Campo) const
{
    return consultas_sql::kTituloMemo + Campo;
}

// Opens the memo under the cursor, to read it or, when the grid is editable, to change it. A
// double click on any other kind of field does nothing.
void TfGENEUSQL::DBGrid1EditButtonClick()
{
    const QModelIndex actual = DBGrid1->currentIndex();
    if (!actual.isValid() || !ClientDataSet1->Active())
        return;
    ColumnaRejilla *columna = nullptr;
    int visible = 0;
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        if (!DBGrid1->Columns()[i]->Visible())
            continue;
        // The view's column number is matched by counting visible columns only: with A visible, B
        // hidden and C visible, view column 1 is C and not B.
        if (visible++ == actual.column()) {
            columna = DBGrid1->Columns()[i];
            break;
        }
    }
    plat::Field *campo = columna ? ClientDataSet1->FindField(columna->FieldName()) : nullptr;
    if (!campo || campo->DataType() != plat::FieldType::Memo)
        return;
    try {
        // Without editing the viewer only shows the text, and the data set is not put into edit
        // state.
        if (!DBGrid1->Editable()) {
            fGENEVMEM().VisualizarCampoTexto(*ClientDataSet1, tituloMemo(campo->FieldName()),
                                             campo->FieldName());
            return;
        }
        // The row enters edit state before the viewer opens, since the text is assigned to the
        // field on return. The row is not posted here: it stays in edit until it is posted, which
        // pbGuardar_CambiosClick does before saving.
        ClientDataSet1->Edit();
        QString texto = campo->AsString();
        fGENEVMEM().VisualizarAsignarCampoTexto(*ClientDataSet1, tituloMemo(campo->FieldName()),
                                                campo->FieldName(), texto);
        campo->SetAsString(texto);
    } catch (...) {
        // The memo viewer's failures leave the row as it was.
    }
}

// Makes an empty window and returns it; the caller still has to give it a query through
// EjecutarConsultaSQL. Inside an MDI area the frame is set to delete itself on closing, otherwise
// the window is, so the caller must not keep the pointer after a close.
QWidget *CrearVentanaConsultaSQL()
{
    QWidget *principal = FormularioPrincipal();
    auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr;
    auto *ventana = new TfGENEUSQL(&plat::Component::Application());
    if (area) {
        QMdiSubWindow *marco = area->addSubWindow(ventana);
        marco->setAttribute(Qt::WA_DeleteOnClose);
        // Shown minimized so that no empty window appears while the permission and the text are
        // checked; it is brought to normal size when there are boxes to fill in or rows to show.
        marco->showMinimized();
    } else {
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->showMinimized();
    }
    return ventana;
}
