#include "finalizacion_multiorden.h"

#include "formulario_terminal.h"
#include "formulario_terminal_acciones.h"
#include "formulario_terminal_conexion.h"
#include "marcaje.h"
#include "modulo_presencia.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/contadores.h"
#include "dialogs/teclado_pantalla.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "sql/values.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace finalizacion_multiorden {

using marcajes::kFinalMultimarcaje;
using marcajes::kInicioTrabajo;
const QString kOk = QStringLiteral("OK");
// What a database that does not serve the grid's lines means for the finish.
const QString kConsecuenciaLineas = QStringLiteral("no se han podido comprobar las líneas");

// The most pieces a line may count: beyond it the number is a slip of the keyboard, and the
// shares of the time would lose their precision.
constexpr double kPiezasMaximas = 999999999.0;

// The grid's cells for touch: the text's pixel size, the row's height, and the columns' widths
// as a percentage of the designed ones (which suit a 16-pixel text).
constexpr int kPixelesCelda = 20;
constexpr int kAlturaFila = 40;
constexpr int kAnchoColumnas = 130;

// The grid's table: a station's own work table, made anew each time the dialog is created.
QString definicionTemporal()
{
    return QStringList({QStringLiteral("Tabla Temporal"),
                        QStringLiteral("/C/1/Linea/ftInteger/0/*"),
                        QStringLiteral("/C/2/NumeroOrden/ftString/29/"),
                        QStringLiteral("/C/3/UnidadInterna/ftString/20/"),
                        QStringLiteral("/C/4/CantidadTerminada/ftFloat/0/"),
                        QStringLiteral("/C/5/CantidadDefectuosas/ftFloat/0/"),
                        QStringLiteral("/C/6/GradoAvance/ftString/1/"),
                        QStringLiteral("/I/1/<Primary>/Linea")})
        .join(QStringLiteral("\r\n"));
}

QString parametro(const QString &Nombre)
{
    TMDPresencia *presencia = TMDPresencia::Instancia();
    if (!presencia)
        return QString();
    const QVariant valor = presencia->Parametro(Nombre);
    return valor.isNull() ? QString() : valor.toString();
}

// The operator's last recent mark: its number, kind, order and centre.
// The last of the operator's recent marks (the actions' own reading).
std::optional<MarcaOperario> ultimaMarcaReciente(const TfZULTPRIN &t)
{
    const std::vector<MarcaOperario> marcas = MarcasRecientesOperario(t);
    if (marcas.empty())
        return std::nullopt;
    return marcas.back();
}

bool sinOrden(const QString &orden)
{
    return orden.isEmpty() || orden == QLatin1String("0");
}

// A count of pieces of a line: whole, not negative, within kPiezasMaximas.
bool piezasValidas(double piezas)
{
    return std::isfinite(piezas) && piezas >= 0 && piezas <= kPiezasMaximas &&
           piezas == std::floor(piezas);
}

QString numeroTexto(double valor)
{
    return plat::regional::floatToStr(valor);
}

} // namespace finalizacion_multiorden

std::vector<double> FactoresTiempoMultiorden(const std::vector<double> &Piezas)
{
    double total = 0;
    for (double piezas : Piezas)
        total += piezas;
    std::vector<double> factores;
    factores.reserve(Piezas.size());
    for (double piezas : Piezas)
        factores.push_back(total == 0 ? 1.0 / double(Piezas.size()) : piezas / total);
    return factores;
}

QString FinalizarMultimarcaje(TfZULTPRIN &Terminal)
{
    using namespace finalizacion_multiorden;
    TfZULTPRIN &t = Terminal;
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->RefrescarTablasForm(t);
    const std::optional<MarcaOperario> ultima = ultimaMarcaReciente(t);
    if (!ultima || ultima->Tipo != kInicioTrabajo || !sinOrden(ultima->Orden)) {
        MensajeAviso(QStringLiteral("¡El marcaje anterior no es un Inicio de Trabajo!"));
        t.Marcaje->Close();
        return QString();
    }
    t.NumeroMarcajeInicio = ultima->Numero;
    t.NumeroOrden = ultima->Orden;
    t.UnidadInterna = ultima->Unidad;
    t.CodigoProceso = ultima->Centro;

    std::vector<TfZULTMULT::Linea> lineas;
    {
        TfZULTMULT dialogo(t, &t);
        if (plat::presenter().execModal(dialogo) == QDialog::Accepted)
            lineas = dialogo.Lineas();
        // The lines could not be checked: the start stays open, and the action ends with the
        // failure's message.
        if (dialogo.FalloComprobacion()) {
            t.InicializarDatosMarcaje();
            t.Marcaje->Close();
            throw *dialogo.FalloComprobacion();
        }
    }
    QString resultado;
    if (!lineas.empty()) {
        std::vector<double> piezas;
        for (const TfZULTMULT::Linea &linea : lineas)
            piezas.push_back(linea.CantidadTerminada + linea.CantidadDefectuosas);
        const std::vector<double> factores = FactoresTiempoMultiorden(piezas);
        const QString centro = ultima->Centro;
        const int inicio = ultima->Numero;
        bool todas = true;
        for (size_t i = 0; i < lineas.size(); ++i) {
            const TfZULTMULT::Linea &linea = lineas[i];
            t.NumeroMarcajeInicio = inicio;
            t.CodigoProceso = centro;
            t.NumeroOrden = linea.NumeroOrden;
            t.UnidadInterna = linea.UnidadInterna;
            t.PiezasBuenas = numeroTexto(linea.CantidadTerminada);
            t.PiezasDefectuosas = numeroTexto(linea.CantidadDefectuosas);
            t.GradoAvance = linea.GradoAvance;
            t.FactorTiempo = numeroTexto(factores[i]);
            // Each line is registered on its own: those before a failing one stay written.
            QString registrado;
            t.RegistrarMarcaje(kFinalMultimarcaje, registrado);
            todas = todas && registrado == kOk;
        }
        if (todas)
            resultado = kOk;
    }
    t.InicializarDatosMarcaje();
    t.Marcaje->Close();
    return resultado;
}

// --- The dialog ----------------------------------------------------------------------------------

TfZULTMULT::TfZULTMULT(TfZULTPRIN &Terminal, QWidget *parent)
    : QDialog(parent)
    , plat::Component(&Terminal)
    , m_terminal(Terminal)
{
    using namespace finalizacion_multiorden;
    SetName(QStringLiteral("fZULTMULT"));
    setObjectName(QStringLiteral("fZULTMULT"));
    setWindowTitle(QStringLiteral("Datos de Multimarcaje"));
    setFont(QFont(QStringLiteral("MS Reference Sans Serif")));

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    Panel2 = new plat::Panel(this, this, QStringLiteral("Panel2"));
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->SetBevelOuter(plat::Bevel::None);
    PanelControl->setFixedHeight(ScaleValue(49));
    capa->addWidget(Panel2, 1);
    capa->addWidget(PanelControl);

    Temporal = new TOKTTable(this);
    Temporal->SetName(QStringLiteral("Temporal"));
    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);

    auto *capaRejilla = new QVBoxLayout(Panel2);
    capaRejilla->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TOKTDBGrid(this, Panel2);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetOptions(OpcionRejilla::Edicion | OpcionRejilla::Titulos | OpcionRejilla::Indicador |
                        OpcionRejilla::RedimensionarColumnas | OpcionRejilla::LineasColumnas |
                        OpcionRejilla::LineasFilas | OpcionRejilla::Tabulador |
                        OpcionRejilla::CancelarAlSalir);
    capaRejilla->addWidget(DBGrid1);

    auto *botones = new QHBoxLayout(PanelControl);
    botones->setContentsMargins(ScaleValue(4), ScaleValue(4), ScaleValue(4), ScaleValue(4));
    pb_Conforme = new plat::SpeedButton(this, PanelControl, QStringLiteral("pb_Conforme"));
    pb_Cancelar = new plat::SpeedButton(this, PanelControl, QStringLiteral("pb_Cancelar"));
    pb_EliminarLinea =
        new plat::SpeedButton(this, PanelControl, QStringLiteral("pb_EliminarLinea"));
    pb_Conforme->setText(QStringLiteral("F9 = Conforme"));
    pb_Cancelar->setText(QStringLiteral("F8 = Cancelar"));
    pb_EliminarLinea->setText(QStringLiteral("F7 = Eliminar Línea"));
    for (plat::SpeedButton *boton : {pb_EliminarLinea, pb_Cancelar, pb_Conforme}) {
        boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont fuente = boton->font();
        fuente.setBold(true);
        fuente.setPixelSize(ScaleValue(16));
        boton->setFont(fuente);
        botones->addWidget(boton, 1);
    }
    pb_Conforme->SetOnClick([this](QWidget &) { done(QDialog::Accepted); });
    pb_Cancelar->SetOnClick([this](QWidget &) { done(QDialog::Rejected); });
    pb_EliminarLinea->SetOnClick([this](QWidget &) { pb_EliminarLineaClick(); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    // Creation: the form's tables, then the grid's own work table.
    MarcoFormularios &servicios = Marco();
    servicios.AbrirTablasForm(*this);
    if (!servicios.CreacionTablaOK(*Temporal, definicionTemporal(), -1))
        throw plat::Error(QStringLiteral("No es posible crear la tabla de las líneas de "
                                         "multimarcaje."));
    Temporal->Open();

    // Titles navy and bold; cells large enough to be read and touched at the machine (after the
    // form's look, which would give the titles the cells' size).
    QFont fuenteCeldas(QStringLiteral("MS Reference Sans Serif"));
    fuenteCeldas.setPixelSize(ScaleValue(kPixelesCelda));
    DBGrid1->setFont(fuenteCeldas);
    QFont fuenteTitulos = fuenteCeldas;
    fuenteTitulos.setPixelSize(ScaleValue(16));
    fuenteTitulos.setBold(true);
    DBGrid1->horizontalHeader()->setFont(fuenteTitulos);
    // The style sheet holds the titles' letter too: the look applied when the dialog is shown
    // would otherwise give them the framework's small letter.
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { color: %1; font-weight: bold; font-size: %2px; }")
            .arg(AzulMarinoLegible().name())
            .arg(ScaleValue(16)));
    DBGrid1->SetCustomRowHeight(ScaleValue(kAlturaFila));
    DBGrid1->SetUseCustomRowHeight(true);
    Temporal->SetOnNewRecord([this](plat::DataSet &) { TemporalNewRecord(); });
    Temporal->SetBeforePost([this](plat::DataSet &) { separarOrdenUnidad(); });
    // After a line is posted the grid returns to its first column.
    Temporal->SetAfterPost([this](plat::DataSet &) {
        const QModelIndex actual = DBGrid1->currentIndex();
        if (actual.isValid())
            DBGrid1->setCurrentIndex(actual.sibling(actual.row(), 0));
    });

    const struct
    {
        const char *campo;
        const char *titulo;
        int ancho;
    } columnas[] = {
        {"NumeroOrden", "N.Orden", 100},
        {"UnidadInterna", "Unidad", 101},
        {"CantidadTerminada", "Cantidad", 109},
        {"CantidadDefectuosas", "Defectuosas", 108},
        {"GradoAvance", "GA", 35},
    };
    int anchoColumnas = 0;
    for (const auto &definicion : columnas) {
        ColumnaRejilla *columna = DBGrid1->Columns().Add();
        columna->SetFieldName(QString::fromLatin1(definicion.campo));
        columna->SetTitleCaption(QString::fromLatin1(definicion.titulo));
        columna->SetWidth(ScaleValue(definicion.ancho * kAnchoColumnas / 100));
        anchoColumnas += columna->Width();
    }
    if (QItemSelectionModel *seleccion = DBGrid1->selectionModel()) {
        connect(seleccion, &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &actual, const QModelIndex &anterior) {
                    if (anterior.isValid() && anterior.column() == 0 &&
                        actual.column() != anterior.column())
                        plat::guarded([this] { DBGrid1ColExit(); }, DBGrid1);
                });
    }
    // The columns, the indicator and the scroll bar fit without a horizontal scroll bar; what
    // is left over widens the last column.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    resize(anchoColumnas + ScaleValue(64), ScaleValue(420));
}

TfZULTMULT::~TfZULTMULT()
{
    try {
        if (Temporal->Active() && Temporal->State() != plat::DataSetState::Browse)
            Temporal->Cancel();
        Temporal->Close();
    } catch (const std::exception &) {
        // The work table is made anew by the next dialog.
    }
}

void TfZULTMULT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // An empty grid opens with its first line ready for the order.
    plat::guarded(
        [this] {
            if (Temporal->Active() && Temporal->IsEmpty() &&
                Temporal->State() == plat::DataSetState::Browse)
                Temporal->Append();
            const QModelIndex primera = DBGrid1->model()->index(Temporal->Position(), 0);
            if (primera.isValid())
                DBGrid1->setCurrentIndex(primera);
        },
        DBGrid1);
    DBGrid1->setFocus(Qt::ActiveWindowFocusReason);
    if (KeyPadEnPantalla() == QLatin1String("SI"))
        ActivarKeyPad(*this, QStringLiteral("Posicion=Derecha"));
}

void TfZULTMULT::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to the grid (it cancels the line being written); the dialog leaves by F8.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfZULTMULT::TemporalNewRecord()
{
    Temporal->FieldByName(QStringLiteral("Linea"))
        ->SetAsInteger(DatosContadores::ContadorLinea(*Temporal, 1, -1, -1));
    Temporal->FieldByName(QStringLiteral("GradoAvance"))
        ->SetAsString(finalizacion_multiorden::parametro(QStringLiteral("GradoAvanceDefecto")));
}

void TfZULTMULT::separarOrdenUnidad()
{
    if (Temporal->State() == plat::DataSetState::Browse)
        return;
    plat::Field *orden = Temporal->FieldByName(QStringLiteral("NumeroOrden"));
    const QString codigo = orden->AsString();
    const qsizetype barra = codigo.indexOf(u'/');
    if (barra < 0)
        return;
    orden->SetAsString(codigo.left(barra).trimmed());
    Temporal->FieldByName(QStringLiteral("UnidadInterna"))
        ->SetAsString(codigo.mid(barra + 1).trimmed());
}

void TfZULTMULT::DBGrid1ColExit()
{
    separarOrdenUnidad();
}

void TfZULTMULT::pb_EliminarLineaClick()
{
    if (Temporal->Active() && Temporal->State() == plat::DataSetState::Browse &&
        !Temporal->IsEmpty())
        Temporal->Delete();
}

void TfZULTMULT::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_F7) {
        Key = 0;
        pb_EliminarLinea->click();
    } else if (Key == Qt::Key_F8) {
        Key = 0;
        pb_Cancelar->click();
    } else if (Key == Qt::Key_F9) {
        Key = 0;
        pb_Conforme->click();
    } else if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->FormKeyDownStandard(this, Key, Shift);
    }
}

void TfZULTMULT::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
    if (!Key.isNull() && Key.isPrint() && !celdaAdmite(Key))
        Key = QChar(); // the cell would hold more than its field, or not a number
}

bool TfZULTMULT::celdaAdmite(QChar Caracter) const
{
    const QModelIndex actual = DBGrid1->currentIndex();
    const ColumnaRejilla *columna = DBGrid1->Modelo().Columna(actual.column());
    const plat::Field *campo = columna ? columna->Field() : nullptr;
    if (!campo)
        return true;
    // The cell's text once the character is typed: into the open cell, over its selection; a
    // cell not open yet opens with the character alone.
    QString texto(Caracter);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (editor && DBGrid1->isAncestorOf(editor)) {
        texto = editor->text();
        const int inicio =
            editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
        texto.replace(inicio, int(editor->selectedText().size()), Caracter);
    }
    return TextoAdmitidoPorCampo(*campo, texto);
}

void TfZULTMULT::done(int r)
{
    if (r == QDialog::Accepted) {
        try {
            if (!LineasValidas())
                return;
        } catch (const FalloBaseDatosTerminal &fallo) {
            // The lines cannot be checked against the orders: the dialog closes and the action
            // tells why (FinalizarMultimarcaje).
            m_fallo = std::make_shared<FalloBaseDatosTerminal>(fallo);
            m_lineas.clear();
            r = QDialog::Rejected;
        } catch (const plat::sql::SqlError &fallo) {
            // The grid's own work table, on the same server.
            m_fallo = std::make_shared<FalloBaseDatosTerminal>(
                fallo, finalizacion_multiorden::kConsecuenciaLineas);
            m_lineas.clear();
            r = QDialog::Rejected;
        }
    }
    // Also a keypad asked for on show and not shown yet.
    if (KeyPadEnPantalla() == QLatin1String("SI"))
        DesactivarKeyPad();
    QDialog::done(r);
}

bool TfZULTMULT::LineasValidas()
{
    using namespace finalizacion_multiorden;
    m_lineas.clear();
    try {
        // The cell being written reaches its line first; a line nobody wrote in is no line.
        if (!DBGrid1->EscribirCelda())
            return false;
        if (Temporal->State() == plat::DataSetState::Insert && !Temporal->Modified())
            Temporal->Cancel();
        else if (Temporal->State() != plat::DataSetState::Browse)
            Temporal->Post();
    } catch (const std::exception &error) {
        if (EsFalloDisponibilidad(error))
            throw FalloBaseDatosTerminal(error, kConsecuenciaLineas);
        MensajeAviso(QStringLiteral("¡La línea no es válida!\r\n") + TextoDeError(error));
        return false;
    }
    std::vector<Linea> lineas;
    Temporal->First();
    while (!Temporal->Eof()) {
        const auto numero = [this](const char *campo) {
            const QVariant valor = Temporal->FieldByName(QString::fromLatin1(campo))->Value();
            return valor.isNull() ? 0.0 : valor.toDouble();
        };
        Linea linea;
        linea.NumeroOrden =
            Temporal->FieldByName(QStringLiteral("NumeroOrden"))->AsString().trimmed();
        linea.UnidadInterna =
            Temporal->FieldByName(QStringLiteral("UnidadInterna"))->AsString().trimmed();
        linea.CantidadTerminada = numero("CantidadTerminada");
        linea.CantidadDefectuosas = numero("CantidadDefectuosas");
        linea.GradoAvance = Temporal->FieldByName(QStringLiteral("GradoAvance"))->AsString();
        lineas.push_back(linea);
        Temporal->Next();
    }
    if (lineas.empty()) {
        // Confirming nothing would leave the start closed by no finish: it stays open.
        MensajeAviso(QStringLiteral("¡No se ha indicado ninguna Orden de Trabajo! El Inicio de "
                                    "Trabajo sigue abierto."));
        return false;
    }
    bool validas = true;
    for (size_t i = 0; i < lineas.size(); ++i) {
        const Linea &linea = lineas[i];
        // An order that is not a whole number is not looked up: it does not exist.
        if (!m_terminal.ExisteOrden(linea.NumeroOrden)) {
            MensajeAviso(QStringLiteral("La Orden de Trabajo ") + linea.NumeroOrden +
                         QStringLiteral(" no existe"));
            validas = false;
        } else if (m_terminal.Orden->FieldByName(QStringLiteral("Situacion"))
                       ->AsString()
                       .trimmed() == QLatin1String("Cerrada")) {
            // No work is reported on a closed order, here as in the start and the finish.
            MensajeAviso(QStringLiteral("¡La Orden de Trabajo ") + linea.NumeroOrden +
                         QStringLiteral(" está cerrada!"));
            validas = false;
        } else if (!linea.UnidadInterna.isEmpty() &&
                   ConsultaTerminal(QStringLiteral("SELECT TOP 1 1 FROM UDADINT WHERE "
                                                   "NumeroOrden = ? AND Unidad = ?"),
                                    {linea.NumeroOrden.toInt(), linea.UnidadInterna},
                                    consecuencias_terminal::Unidad())
                           .rowCount() == 0) {
            MensajeAviso(QStringLiteral("La Unidad Interna ") + linea.NumeroOrden + u'/' +
                         linea.UnidadInterna + QStringLiteral(" no existe"));
            validas = false;
        }
        if (linea.GradoAvance != QLatin1String("2") && linea.GradoAvance != QLatin1String("3")) {
            MensajeAviso(QStringLiteral("El Grado de Avance debe ser 2 ó 3"));
            validas = false;
        }
        if (!piezasValidas(linea.CantidadTerminada) || !piezasValidas(linea.CantidadDefectuosas)) {
            MensajeAviso(QStringLiteral("¡Las cantidades de la línea %1 no son válidas! Deben ser "
                                        "números enteros de 0 a 999.999.999.")
                             .arg(i + 1));
            validas = false;
        }
    }
    if (validas)
        m_lineas = std::move(lineas);
    return validas;
}
