#include "monitor_centros.h"

#include "formulario_terminal.h"
#include "formulario_terminal_conexion.h"
#include "marcaje.h"
#include "modulo_presencia.h"

#include "busqueda/filtro_registros.h"
#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/estado_conexion.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/documentos_oficina.h"
#include "services/geneinic.h"
#include "services/manejadores_estandar.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"

#include "base/clock.h"
#include "base/exception_guard.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "sql/result.h"
#include "sql/sql_error.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace monitor_centros {

const QString kInicio = QStringLiteral("Inicio");
const QString kFinal = QStringLiteral("Final");
const QString kInactivo = QStringLiteral("Inactivo");

// The columns of the grid: field and title (empty: the field's name). Each is as wide as its
// title and the values it shows (AjustarAnchosColumnas), not as the design's pixels, which were
// measured for a smaller font.
struct Columna
{
    const char *campo;
    const char *titulo;
};
const Columna kColumnas[] = {
    {"Codigo", "Código"},
    {"Descripcion", "Descripción"},
    {"VariosOperarios", "Operario"},
    {"Fecha", ""},
    {"Hora", ""},
    {"TipoMarcaje", "Tipo Marcaje"},
    {"VariasOF", "N.Orden"},
    {"GradoAvance", "GA"},
    {"CodigoIncidencia", "Incidencia"},
    {"NumeroMarcaje", "Marcaje"},
    {"Observaciones", ""},
};

// The stored fields of PROCESO the form declares, then the calculated ones.
struct Campo
{
    const char *nombre;
    plat::FieldType tipo;
    int tamano;
};
const Campo kCamposProceso[] = {
    {"Codigo", plat::FieldType::String, 8},
    {"Descripcion", plat::FieldType::String, 40},
    {"TarifaCVS", plat::FieldType::Float, 0},
    {"TarifaCTS", plat::FieldType::Float, 0},
    {"CoeficienteSaturacion", plat::FieldType::Float, 0},
    {"CodigoCalendario", plat::FieldType::SmallInt, 0},
    {"Abreviatura", plat::FieldType::String, 3},
    {"ModoTrabajo", plat::FieldType::String, 10},
};
const Campo kCamposCalculados[] = {
    {"NumeroMarcaje", plat::FieldType::Integer, 0},
    {"CodigoOperario", plat::FieldType::SmallInt, 0},
    {"Fecha", plat::FieldType::DateTime, 0},
    {"Hora", plat::FieldType::DateTime, 0},
    {"TipoMarcaje", plat::FieldType::String, 20},
    {"CodigoIncidencia", plat::FieldType::SmallInt, 0},
    {"NumeroOrden", plat::FieldType::Integer, 0},
    {"NumeroSecuencia", plat::FieldType::SmallInt, 0},
    {"Observaciones", plat::FieldType::String, 40},
    {"GradoAvance", plat::FieldType::String, 1},
    {"VariosOperarios", plat::FieldType::String, 50},
    {"Situacion", plat::FieldType::String, 20},
    {"VariasOF", plat::FieldType::String, 100},
};

// The columns of the state statement, in order; the first two are the row's class (1 the last
// mark of a centre, 2 an open start of a multi-operator centre) and the centre's code as PROCESO
// holds it.
const char *const kColumnasMarca =
    "M.Numero, M.CodigoOperario, M.Fecha, M.Hora, M.TipoMarcaje, M.CodigoIncidencia, "
    "M.NumeroOrden, M.NumeroSecuencia, M.UnidadInterna, M.Observaciones, M.GradoAvance, "
    "O.Nombre AS NombreOperario, P.ModoTrabajo";

// One open start read by the state statement.
struct InicioAbierto
{
    double fecha = 0;
    double hora = 0;
    int numero = 0;
    QString operario;
    QString orden;
    QString unidad;
    QString secuencia;
};

double momento(const QVariant &valor)
{
    if (valor.isNull())
        return 0;
    return valor.value<plat::DateTime>().value();
}

// An integer code as its text; empty for Null.
QString textoEntero(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    bool ok = false;
    const qlonglong numero = valor.toLongLong(&ok);
    return ok ? QString::number(numero) : valor.toString().trimmed();
}

bool sinOrden(const QVariant &orden)
{
    return orden.isNull() || orden.toLongLong() == 0;
}

void anadirSinRepetir(QStringList &lista, const QString &texto)
{
    if (!texto.isEmpty() && !lista.contains(texto))
        lista.append(texto);
}

// The grid's text size in design pixels, the size of the Terminal's own texts: the monitor is
// read from a few steps away, as the Terminal is.
constexpr int kTamanoLetra = 16;
// Room around a cell's text: the grid's margins and its lines.
constexpr int kMargenCelda = 8;
// Where the code column's text starts, right of its light.
constexpr int kInicioTextoCodigo = 24;
// The banner's text size in design pixels: read from a few steps away.
constexpr int kTamanoLetraAviso = 18;

// What a failed refresh means, as the banner says it.
const QString kConsecuenciaRefresco = QStringLiteral("el monitor no se ha actualizado");

// A moment of the clock as the banner shows it.
QString horaTexto(plat::DateTime momento)
{
    return momento.value() < 0 ? QString() : momento.time().toString(QStringLiteral("H:mm:ss"));
}

// A window the monitor covers and what it looked like before.
struct VentanaCubierta
{
    QPointer<QWidget> ventana;
    QRect geometria;
    Qt::WindowStates estado;
};

VentanaCubierta cubierta(QWidget *ventana)
{
    return {ventana, ventana ? ventana->geometry() : QRect(),
            ventana ? ventana->windowState() : Qt::WindowStates()};
}

// Gives a covered window its state and geometry back; a window that was freed meanwhile is
// passed over.
void restaurar(const VentanaCubierta &v)
{
    QWidget *ventana = v.ventana.data();
    if (!ventana)
        return;
    if (v.estado.testFlag(Qt::WindowMaximized)) {
        if (!ventana->isMaximized())
            ventana->showMaximized();
    } else if (v.estado.testFlag(Qt::WindowFullScreen)) {
        if (!ventana->isFullScreen())
            ventana->showFullScreen();
    } else {
        if (ventana->windowState() &
            (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            ventana->showNormal();
        if (ventana->geometry() != v.geometria)
            ventana->setGeometry(v.geometria);
    }
}

// The round light drawn when the theme gives no bitmap for it, made once per colour.
QImage luzDibujada(const QColor &color)
{
    QImage imagen(16, 16, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(color.darker(150), 1));
    pintor.setBrush(color);
    pintor.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return imagen;
}

} // namespace monitor_centros

// --- Creation ------------------------------------------------------------------------------------

TfPRESMONC::TfPRESMONC(plat::Component *owner, QWidget *parent)
    : plat::Form(owner, parent)
{
    using namespace monitor_centros;
    SetName(QStringLiteral("fPRESMONC"));
    SetCaption(Titulo());
    SetFormStyle(plat::FormStyle::MDIChild);
    setFont(QFont(QStringLiteral("MS Sans Serif")));

    Proceso = new TOKTTable(this);
    Proceso->SetName(QStringLiteral("Proceso"));
    Proceso->SetDatabaseName(QStringLiteral("OKTPDX"));
    Proceso->SetTableName(QStringLiteral("PROCESO"));
    Proceso->SetReadOnly(true);
    // Every centre at once: the grid shows them all and a refresh reads them in one statement.
    Proceso->Mostrar100Percent = true;
    // Fields are named after their table component, as a designer names them: the framework
    // gives date-time fields named "...Hora..." the text of a time of day.
    for (const Campo &campo : kCamposProceso)
        Proceso
            ->AddField(QString::fromLatin1(campo.nombre), campo.tipo, plat::Field::Kind::Data,
                       campo.tamano)
            ->SetName(QStringLiteral("Proceso") + QString::fromLatin1(campo.nombre));
    for (const Campo &campo : kCamposCalculados)
        Proceso
            ->AddField(QString::fromLatin1(campo.nombre), campo.tipo, plat::Field::Kind::Calculated,
                       campo.tamano)
            ->SetName(QStringLiteral("Proceso") + QString::fromLatin1(campo.nombre));
    Proceso->FieldByName(QStringLiteral("Fecha"))->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    Proceso->FieldByName(QStringLiteral("Hora"))->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    // The row keeps the operators' codes; the grid shows their names.
    Proceso->FieldByName(QStringLiteral("VariosOperarios"))
        ->SetOnGetText([this](plat::Field &Campo, QString &Texto, bool Mostrar) {
            if (Mostrar)
                Texto = NombresOperarios(Campo.AsString());
        });
    Proceso->SetOnCalcFields([this](plat::DataSet &ds) { ProcesoCalcFields(ds); });
    Proceso->SetAfterScroll([this](plat::DataSet &) { mostrarOperario(); });
    DSProceso = new TOKTDataSource(this);
    DSProceso->SetName(QStringLiteral("DSProceso"));
    DSProceso->SetDataSet(Proceso);

    Marcaje = new TOKTQuery(this);
    Marcaje->SetName(QStringLiteral("Marcaje"));
    Marcaje->SetDatabaseName(QStringLiteral("OKTPDX"));
    Parapres = new TOKTTable(this);
    Parapres->SetName(QStringLiteral("Parapres"));
    Parapres->SetDatabaseName(QStringLiteral("OKTPDX"));
    Parapres->SetTableName(QStringLiteral("PARAPRES"));

    construirControles();
    construirMenu();

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };
    SetOnClose([this](plat::Form &, plat::CloseAction &Accion) {
        Accion = plat::CloseAction::Free;
        // The columns the user moved are kept for the next opening, when he agrees.
        if (TModuloDatos *modulo = TModuloDatos::Instancia())
            modulo->GuardarConfiguracionGrid(Name(), *DBGrid1);
    });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { plat::guarded([this] { Timer1Timer(); }); });
    connect(&EstadoConexion::Instancia(), &EstadoConexion::DisponibilidadCambiada, this,
            [this](bool Disponible) {
                plat::guarded([this, Disponible] { disponibilidadCambiada(Disponible); });
            });

    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        servicios->SetDBGridStyleColor(*DBGrid1, QStringLiteral("ReadOnly"));
        if (parentWidget())
            ServiciosEstandar::SetFormDimensionStd(*this, QString());
        // Configures the form and opens its tables (PROCESO and PARAPRES, created when missing).
        servicios->AbrirTablasForm(*this);
    }
    if (TModuloDatos *modulo = TModuloDatos::Instancia())
        modulo->AplicarConfiguracionGrid(Name(), *DBGrid1);
    // The horizon is read once: a refresh reads MARCAJE and PROCESO alone.
    m_diasHorizonte = diasHorizonte();
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->ConfigurarFormFinal(*this);
    // After the framework's configuration, which gives controls the look's fonts.
    AplicarFuente();
    Refrescar();
    Timer1->start();
}

void TfPRESMONC::AplicarFuente()
{
    // At least the size of the Terminal's texts, and never smaller than its own font.
    int pixeles = ScaleValue(monitor_centros::kTamanoLetra);
    const QFont terminal =
        TfZULTPRIN::Instancia() ? TfZULTPRIN::Instancia()->font() : QApplication::font();
    pixeles = std::max(pixeles, QFontInfo(terminal).pixelSize());
    QFont fuente = DBGrid1->font();
    fuente.setPixelSize(pixeles);
    DBGrid1->setFont(fuente);
    QFont titulos = fuente;
    titulos.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titulos);
    // Titles in navy. The look's style sheet would give the titles its own font: the header
    // states its own.
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { font-size: %1px; font-weight: bold; color: %2; }")
            .arg(pixeles)
            .arg(AzulMarinoLegible().name()));
    DBGrid1->ApplyRowHeight();
    LabelOperario->setFont(fuente);
    EditNombreOperario->setFont(fuente);
    PanelControl->setFixedHeight(
        std::max(ScaleValue(38), QFontMetrics(fuente).height() + ScaleValue(16)));
}

TfPRESMONC::~TfPRESMONC() = default;

void TfPRESMONC::construirControles()
{
    using namespace monitor_centros;
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    P0 = new plat::Panel(this, this, QStringLiteral("P0"));
    // Tall enough for a finger on "Salir".
    P0->setFixedHeight(ScaleValue(52));
    auto *capaP0 = new QHBoxLayout(P0);
    // The button keeps 8 pixels from the panel's right edge at any size.
    capaP0->setContentsMargins(ScaleValue(4), ScaleValue(2), ScaleValue(8), ScaleValue(2));
    capaP0->addStretch(1);
    pbSalir = new plat::SpeedButton(this, P0, QStringLiteral("pbSalir"));
    pbSalir->setText(QStringLiteral("&Salir"));
    pbSalir->setToolTip(QStringLiteral("Salir"));
    pbSalir->SetOnClick([this](QWidget &) { pbSalirClick(); });
    QFont fuenteSalir = pbSalir->font();
    fuenteSalir.setBold(true);
    fuenteSalir.setPixelSize(ScaleValue(16));
    pbSalir->setFont(fuenteSalir);
    pbSalir->setMinimumSize(ScaleValue(140), ScaleValue(44));
    capaP0->addWidget(pbSalir);

    // The banner of a refresh that could not be made: white on red across the window, in a
    // text as large as the grid's, so that it is read from where the grid is read.
    AvisoConexion = new plat::Label(this, this, QStringLiteral("AvisoConexion"));
    AvisoConexion->SetAutoSize(false);
    AvisoConexion->setWordWrap(true);
    AvisoConexion->setAlignment(Qt::AlignCenter);
    AvisoConexion->setStyleSheet(
        QStringLiteral("QLabel { background-color: #B00000; color: white; font-weight: bold; "
                       "font-size: %1px; padding: %2px; }")
            .arg(ScaleValue(kTamanoLetraAviso))
            .arg(ScaleValue(8)));
    AvisoConexion->hide();

    Panel2 = new plat::Panel(this, this, QStringLiteral("Panel2"));
    auto *capaPanel2 = new QVBoxLayout(Panel2);
    capaPanel2->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TOKTDBGrid(this, Panel2);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    OpcionesRejilla opciones = TOKTDBGrid::kOpcionesPorDefecto;
    opciones.setFlag(OpcionRejilla::Edicion, false);
    opciones |= OpcionRejilla::SiempreMostrarSeleccion;
    DBGrid1->SetOptions(opciones);
    DBGrid1->SetDataSource(DSProceso);
    for (const Columna &definicion : kColumnas) {
        ColumnaRejilla *columna = DBGrid1->Columns().Add();
        columna->SetFieldName(QString::fromLatin1(definicion.campo));
        if (*definicion.titulo)
            columna->SetTitleCaption(QString::fromUtf8(definicion.titulo));
        // Widened to its title and values by the first refresh, unless a saved layout gives it
        // a width of its own.
        columna->SetWidth(0);
    }
    DBGrid1->SetOnDrawColumnCell([this](TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect,
                                        int DataCol, ColumnaRejilla &Column, QStyle::State State) {
        DBGrid1DrawColumnCell(Sender, Canvas, Rect, DataCol, Column, State);
    });
    capaPanel2->addWidget(DBGrid1);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(ScaleValue(38));
    auto *capaControl = new QHBoxLayout(PanelControl);
    // The edit stretches to 8 pixels from the panel's right edge.
    capaControl->setContentsMargins(ScaleValue(8), ScaleValue(4), ScaleValue(8), ScaleValue(4));
    LabelOperario = new plat::Label(this, PanelControl, QStringLiteral("LabelOperario"));
    LabelOperario->setText(QStringLiteral("Operario"));
    QPalette paleta = LabelOperario->palette();
    paleta.setColor(QPalette::WindowText, AzulMarinoLegible());
    LabelOperario->setPalette(paleta);
    EditNombreOperario = new plat::Edit(this, PanelControl, QStringLiteral("EditNombreOperario"));
    EditNombreOperario->setReadOnly(true);
    capaControl->addWidget(LabelOperario);
    capaControl->addWidget(EditNombreOperario, 1);

    principal->addWidget(P0);
    principal->addWidget(AvisoConexion);
    principal->addWidget(Panel2, 1);
    principal->addWidget(PanelControl);
}

void TfPRESMONC::construirMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The shortcuts are shown in the menu; the keys themselves are the form's (FormKeyDown), so
    // the actions answer them only while the menu is open.
    const auto item = [this](const QString &nombre, const QString &texto, int tecla) {
        auto *accion = new QAction(texto, PopupMenu1);
        accion->setObjectName(nombre);
        if (tecla)
            accion->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(tecla)));
        accion->setShortcutContext(Qt::WidgetShortcut);
        PopupMenu1->addAction(accion);
        return accion;
    };
    FiltrarRegistros1 =
        item(QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."), 0);
    FiltrarRegistrosporValorIgualA =
        item(QStringLiteral("FiltrarRegistrosporValorIgualA"),
             QStringLiteral("Filtrar Registros por Valor &Igual a..."), Qt::Key_I);
    FiltrarRegistrosporValorDesde =
        item(QStringLiteral("FiltrarRegistrosporValorDesde"),
             QStringLiteral("Filtrar Registros por Valor &Desde..."), Qt::Key_D);
    FiltrarRegistrosporValorHasta =
        item(QStringLiteral("FiltrarRegistrosporValorHasta"),
             QStringLiteral("Filtrar Registros por Valor &Hasta..."), Qt::Key_H);
    FiltrarRegistrosporValoresDesdeHasta =
        item(QStringLiteral("FiltrarRegistrosporValoresDesdeHasta"),
             QStringLiteral("&Filtrar Registros por Valores Desde-Hasta..."), Qt::Key_F);
    CancelarFiltros =
        item(QStringLiteral("CancelarFiltros"), QStringLiteral("&Cancelar Filtros"), 0);
    PopupMenu1->addSeparator();
    VisualizarDocumentacion = item(QStringLiteral("VisualizarDocumentacion"),
                                   QStringLiteral("Visualizar Documentación"), 0);
    RestaurarConfiguracionOriginalRejilla =
        item(QStringLiteral("RestaurarConfiguracionOriginalRejilla"),
             QStringLiteral("&Restaurar Configuración Original Rejilla"), 0);

    for (QAction *filtro : {FiltrarRegistrosporValorIgualA, FiltrarRegistrosporValorDesde,
                            FiltrarRegistrosporValorHasta}) {
        connect(filtro, &QAction::triggered, this, [this, filtro] {
            plat::guarded([this, filtro] { FiltrarRegistrosporValorClick(filtro); });
        });
    }
    connect(FiltrarRegistros1, &QAction::triggered, this,
            [this] { plat::guarded([this] { FiltrarRegistros1Click(); }); });
    connect(FiltrarRegistrosporValoresDesdeHasta, &QAction::triggered, this,
            [this] { plat::guarded([this] { FiltrarRegistrosporValoresDesdeHastaClick(); }); });
    connect(CancelarFiltros, &QAction::triggered, this,
            [this] { plat::guarded([this] { CancelarFiltrosClick(); }); });
    connect(VisualizarDocumentacion, &QAction::triggered, this,
            [this] { plat::guarded([this] { VisualizarDocumentacionClick(); }); });
    connect(RestaurarConfiguracionOriginalRejilla, &QAction::triggered, this,
            [this] { plat::guarded([this] { RestaurarConfiguracionOriginalRejillaClick(); }); });
    DBGrid1->SetPopupMenu(PopupMenu1);
}

void TfPRESMONC::RestaurarConfiguracionOriginalRejillaClick()
{
    if (TModuloDatos *modulo = TModuloDatos::Instancia())
        modulo->EliminarConfiguracionGrid(Name(), *DBGrid1);
}

// --- Keys ----------------------------------------------------------------------------------------

QAction *TfPRESMONC::AccionTecla(int Key, Qt::KeyboardModifiers Shift) const
{
    const Qt::KeyboardModifiers modificadores =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (modificadores != Qt::ControlModifier)
        return nullptr;
    switch (Key) {
    case Qt::Key_I:
        return FiltrarRegistrosporValorIgualA;
    case Qt::Key_D:
        return FiltrarRegistrosporValorDesde;
    case Qt::Key_H:
        return FiltrarRegistrosporValorHasta;
    case Qt::Key_F:
        return FiltrarRegistrosporValoresDesdeHasta;
    case Qt::Key_N:
        // The "contains" item the form's configuration adds to the popup menu, when it did.
        return findChild<QAction *>(QStringLiteral("FiltrarRegistrosporContieneA"));
    default:
        return nullptr;
    }
}

void TfPRESMONC::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Esc leaves the monitor, as "Salir" does.
    if (Key == Qt::Key_Escape &&
        !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        Key = 0;
        pbSalirClick();
        return;
    }
    if (QAction *accion = AccionTecla(Key, Shift)) {
        // The key is the item's alone: the standard handler never sees it.
        Key = 0;
        accion->trigger();
        return;
    }
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->FormKeyDownStandard(this, Key, Shift);
}

void TfPRESMONC::FormKeyPress(QChar &Key)
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->FormKeyPressStandard(this, Key);
}

// --- Refresh -------------------------------------------------------------------------------------

QString TfPRESMONC::SentenciaEstados()
{
    using namespace monitor_centros;
    using namespace marcajes;
    const QString columnas = QString::fromLatin1(kColumnasMarca);
    return QStringLiteral("SELECT 1 AS Clase, P.Codigo AS Centro, ") + columnas +
           QStringLiteral(" FROM PROCESO P"
                          " JOIN MARCAJE M ON M.Numero = (SELECT TOP 1 U.Numero FROM MARCAJE U"
                          " WHERE U.CodigoProceso = P.Codigo ORDER BY U.Fecha DESC, U.Hora DESC)"
                          " LEFT JOIN OPERARIO O ON O.Codigo = M.CodigoOperario"
                          " UNION ALL "
                          "SELECT 2 AS Clase, P.Codigo AS Centro, ") +
           columnas +
           QStringLiteral(" FROM PROCESO P CROSS JOIN MARCAJE M"
                          " LEFT JOIN OPERARIO O ON O.Codigo = M.CodigoOperario"
                          " WHERE P.ModoTrabajo LIKE '%VO-VOF%' AND M.CodigoProceso = P.Codigo"
                          " AND M.Fecha >= :Desde"
                          " AND M.TipoMarcaje IN (") +
           literal(kInicioTrabajo) + QStringLiteral(", ") + literal(kInicioPreparacion) +
           QStringLiteral(")"
                          " AND NOT EXISTS (SELECT 1 FROM MARCAJE F"
                          " WHERE F.CodigoProceso = M.CodigoProceso AND F.Fecha >= M.Fecha"
                          " AND F.CodigoOperario = M.CodigoOperario"
                          " AND F.TipoMarcaje = (CASE WHEN M.TipoMarcaje = ") +
           literal(kInicioTrabajo) + QStringLiteral(" THEN ") + literal(kFinalTrabajo) +
           QStringLiteral(" ELSE ") + literal(kFinalPreparacion) +
           QStringLiteral(" END)"
                          " AND (COALESCE(M.NumeroOrden, 0) = 0 OR (F.NumeroOrden = M.NumeroOrden"
                          " AND COALESCE(F.UnidadInterna, '') = COALESCE(M.UnidadInterna, '')))"
                          " AND (F.Fecha > M.Fecha OR (F.Fecha = M.Fecha AND (F.Hora > M.Hora"
                          " OR (F.Hora = M.Hora AND F.Numero > M.Numero)))))");
}

bool TfPRESMONC::EsCentroMultioperario(const QString &ModoTrabajo)
{
    // As the statement's LIKE reads it: without regard to case.
    return ModoTrabajo.contains(QLatin1String("VO-VOF"), Qt::CaseInsensitive);
}

int TfPRESMONC::diasHorizonte()
{
    QVariant dias;
    TMDPresencia *presencia = TMDPresencia::Instancia();
    if (presencia && presencia->Parametros->Active()) {
        dias = presencia->Parametro(QStringLiteral("DiasHorizonte"));
    } else if (Parapres->Active()) {
        if (plat::Field *campo = Parapres->FindField(QStringLiteral("DiasHorizonte")))
            dias = campo->Value();
    }
    const int numero = dias.toInt();
    return numero > 0 ? numero : 0;
}

void TfPRESMONC::leerEstados()
{
    using namespace monitor_centros;
    // The horizon looks back from today, whatever date the Terminal holds by hand.
    const plat::DateTime desde(plat::today().value() - m_diasHorizonte);
    Marcaje->Close();
    Marcaje->SetSQL(SentenciaEstados());
    Marcaje->ParamByName(QStringLiteral("Desde")).SetValue(QVariant::fromValue(desde));
    QHash<QString, EstadoCentroProceso> estados;
    // A failure throws: the states read before stay on show.
    AbrirConsultaTerminal(*Marcaje, kConsecuenciaRefresco);
    const auto campo = [this](const char *nombre) {
        return Marcaje->FieldByName(QString::fromLatin1(nombre));
    };
    plat::Field *clase = campo("Clase");
    plat::Field *centro = campo("Centro");
    plat::Field *nombre = campo("NombreOperario");
    plat::Field *modo = campo("ModoTrabajo");

    QHash<QString, std::vector<InicioAbierto>> abiertos;
    QStringList multioperario;
    QHash<QString, QString> nombres;
    for (Marcaje->First(); !Marcaje->Eof(); Marcaje->Next()) {
        const QString codigo = centro->AsString();
        const marcajes::Marcaje marca = marcajes::marcajeDe(*Marcaje);
        const QVariant operario = marcajes::valorNulo(marca.CodigoOperario);
        const QVariant orden = marcajes::valorNulo(marca.NumeroOrden);
        const QVariant secuencia = marcajes::valorNulo(marca.NumeroSecuencia);
        if (!operario.isNull())
            nombres.insert(textoEntero(operario), nombre->AsString().trimmed());
        if (clase->AsInteger() == 1) {
            EstadoCentroProceso &e = estados[codigo];
            e.Ultima = marca;
            e.NombreOperario = nombre->AsString();
            if (EsCentroMultioperario(modo->AsString()))
                multioperario.append(codigo);
            e.VariosOperarios = textoEntero(operario);
            if (!sinOrden(orden))
                e.VariasOF = textoEntero(orden) + u'/' + textoEntero(secuencia);
            const QString &t = marca.TipoMarcaje;
            if (t == marcajes::kInicioTrabajo || t == marcajes::kInicioPreparacion)
                e.Situacion = kInicio;
            else if (t == marcajes::kFinalTrabajo || t == marcajes::kFinalPreparacion)
                e.Situacion = kFinal;
            else
                e.Situacion = kInactivo;
        } else {
            InicioAbierto inicio;
            inicio.fecha = momento(marcajes::valorNulo(marca.Fecha));
            inicio.hora = momento(marcajes::valorNulo(marca.Hora));
            inicio.numero = marca.Numero;
            inicio.operario = textoEntero(operario);
            if (!sinOrden(orden)) {
                inicio.orden = textoEntero(orden);
                inicio.unidad = marcajes::texto(marca.UnidadInterna).trimmed();
                inicio.secuencia = textoEntero(secuencia);
            }
            abiertos[codigo].push_back(inicio);
        }
    }
    Marcaje->Close();

    // A multi-operator centre shows the operators and orders of its open starts, latest first.
    for (auto it = abiertos.begin(); it != abiertos.end(); ++it) {
        std::vector<InicioAbierto> &inicios = it.value();
        std::sort(inicios.begin(), inicios.end(),
                  [](const InicioAbierto &a, const InicioAbierto &b) {
                      if (a.fecha != b.fecha)
                          return a.fecha > b.fecha;
                      if (a.hora != b.hora)
                          return a.hora > b.hora;
                      return a.numero > b.numero;
                  });
        QStringList operarios;
        QStringList ordenes;
        for (const InicioAbierto &inicio : inicios) {
            anadirSinRepetir(operarios, inicio.operario);
            if (!inicio.orden.isEmpty()) {
                anadirSinRepetir(ordenes, inicio.orden + u'/' + inicio.unidad);
                anadirSinRepetir(ordenes, inicio.orden + u'/' + inicio.secuencia);
            }
        }
        EstadoCentroProceso &e = estados[it.key()];
        e.VariosOperarios = operarios.join(u',');
        e.VariasOF = ordenes.join(u',');
        e.Situacion = operarios.isEmpty() ? kInactivo : kInicio;
    }
    // A multi-operator centre without open starts has nobody working on it, whatever its last
    // mark was.
    for (const QString &codigo : std::as_const(multioperario)) {
        if (abiertos.contains(codigo))
            continue;
        EstadoCentroProceso &e = estados[codigo];
        e.VariosOperarios.clear();
        e.VariasOF.clear();
        e.Situacion = kInactivo;
    }
    m_estados = estados;
    m_nombresOperarios = nombres;
}

void TfPRESMONC::Refrescar()
{
    using namespace monitor_centros;
    m_ultimoRefresco = plat::now();
    // Nothing is run while the connection is down: the states read before stay on show.
    if (!EstadoConexion::Instancia().Disponible()) {
        pausar();
        return;
    }
    if (m_refrescando)
        return;
    m_refrescando = true;
    struct Fin
    {
        bool &refrescando;
        ~Fin() { refrescando = false; }
    } fin{m_refrescando};
    plat::sql::Connection *conexion = nullptr;
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        if (servicios->Database && servicios->Database->Connected())
            conexion = &servicios->Database->Conexion();
    }
    const quint64 antes = conexion ? conexion->executedCount() : 0;
    try {
        leerEstados();
        if (Proceso->Active())
            Proceso->Refresh();
        else
            Proceso->Open();
    } catch (const std::exception &fallo) {
        if (!dynamic_cast<const plat::DatabaseError *>(&fallo))
            throw;
        // No box: the banner says it over the last states read. A lost server pauses the
        // monitor until the connection is back; anything else is tried again at the next
        // refresh.
        const FalloBaseDatosTerminal error =
            dynamic_cast<const FalloBaseDatosTerminal *>(&fallo)
                ? *dynamic_cast<const FalloBaseDatosTerminal *>(&fallo)
                : FalloBaseDatosTerminal(fallo, kConsecuenciaRefresco);
        if (error.Tipo() == plat::sql::SqlError::Kind::Unreachable ||
            !EstadoConexion::Instancia().Disponible()) {
            pausar();
        } else {
            mostrarAviso(error.message() +
                         (m_datosDe.value() < 0
                              ? QString()
                              : QStringLiteral(" (datos de las %1)").arg(horaTexto(m_datosDe))) +
                         QStringLiteral(". Se volverá a intentar en %1 segundos.")
                             .arg(kIntervaloRefrescoSegundos));
        }
        m_sentenciasUltimoRefresco = conexion ? conexion->executedCount() - antes : 0;
        return;
    }
    m_pausado = false;
    m_datosDe = m_ultimoRefresco;
    AvisoConexion->hide();
    AvisoConexion->clear();
    mostrarOperario();
    AjustarAnchosColumnas();
    m_sentenciasUltimoRefresco = conexion ? conexion->executedCount() - antes : 0;
    ++m_refrescos;
}

void TfPRESMONC::pausar()
{
    using namespace monitor_centros;
    m_pausado = true;
    QString texto = TfZULTPRIN::TextoSinConexion() +
                    QStringLiteral(": el monitor está en pausa y se reanudará solo cuando vuelva "
                                   "la conexión");
    if (m_datosDe.value() >= 0)
        texto += QStringLiteral(" (datos de las %1)").arg(horaTexto(m_datosDe));
    mostrarAviso(texto + u'.');
}

void TfPRESMONC::mostrarAviso(const QString &Texto)
{
    AvisoConexion->setText(Texto);
    // Shown without taking anything's focus: the operator's place in the grid stays.
    AvisoConexion->show();
}

QString TfPRESMONC::TextoAviso() const
{
    return AvisoConexion->isHidden() ? QString() : AvisoConexion->text();
}

bool TfPRESMONC::ocupado() const
{
    if (TfZULTPRIN *terminal = TfZULTPRIN::Instancia(); terminal && terminal->AccionEnCurso())
        return true;
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    return servicios && servicios->Database && servicios->Database->Connected() &&
           servicios->Database->Conexion().inTransaction();
}

void TfPRESMONC::comprobarConexion()
{
    m_ultimoRefresco = plat::now();
    if (ocupado())
        return;
    ++m_comprobaciones;
    // A connection opened again is also heard through DisponibilidadCambiada, which finds the
    // monitor refreshed already.
    if (EstadoConexion::Instancia().Comprobar())
        Refrescar();
}

void TfPRESMONC::disponibilidadCambiada(bool Disponible)
{
    if (!Disponible) {
        // Another window found the server gone: the next refresh would only fail. The first
        // check comes an interval later.
        m_ultimoRefresco = plat::now();
        pausar();
        return;
    }
    if (!m_pausado)
        return;
    // Back: refreshed at once, though not inside the statement of whoever found it back.
    QTimer::singleShot(0, this, [this] {
        plat::guarded([this] {
            if (m_pausado && !ocupado())
                Refrescar();
        });
    });
}

int TfPRESMONC::AnchoNecesario(int ColumnaVista) const
{
    using namespace monitor_centros;
    ModeloRejilla &modelo = DBGrid1->Modelo();
    const ColumnaRejilla *columna = modelo.Columna(ColumnaVista);
    if (!columna)
        return 0;
    const bool codigo =
        columna->FieldName().compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0;
    const QFontMetrics metricas(DBGrid1->font());
    const QFontMetrics metricasTitulo(DBGrid1->horizontalHeader()->font());
    int ancho = metricasTitulo.horizontalAdvance(
                    modelo.headerData(ColumnaVista, Qt::Horizontal).toString()) +
                ScaleValue(kMargenCelda);
    for (int fila = 0; fila < modelo.rowCount(); ++fila) {
        QString texto = modelo.data(modelo.index(fila, ColumnaVista)).toString();
        int extra = ScaleValue(kMargenCelda);
        if (codigo) {
            // Drawn right of the light, with " *" for a multi-operator centre.
            texto += QStringLiteral(" *");
            extra += ScaleValue(kInicioTextoCodigo);
        }
        ancho = std::max(ancho, metricas.horizontalAdvance(texto) + extra);
    }
    return ancho;
}

void TfPRESMONC::AjustarAnchosColumnas()
{
    ModeloRejilla &modelo = DBGrid1->Modelo();
    for (int c = 0; c < modelo.columnCount(); ++c) {
        ColumnaRejilla *columna = modelo.Columna(c);
        if (!columna)
            continue;
        const int necesario = AnchoNecesario(c);
        if (columna->Width() < necesario)
            columna->SetWidth(necesario);
    }
}

void TfPRESMONC::Timer1Timer()
{
    const double ahora = plat::now().value();
    const double ultimo = m_ultimoRefresco.value();
    const double intervalo = kIntervaloRefrescoSegundos / 86400.0;
    // Half a millisecond of slack: a clock moved by whole seconds lands exactly on the interval.
    if (!(ultimo < 0 || ahora < ultimo || ahora - ultimo >= intervalo - 0.0005 / 86400.0))
        return;
    if (m_pausado)
        comprobarConexion();
    else if (!ocupado())
        Refrescar();
}

EstadoCentroProceso TfPRESMONC::EstadoCentro(const QString &Codigo) const
{
    return m_estados.value(Codigo);
}

void TfPRESMONC::ProcesoCalcFields(plat::DataSet &DataSet)
{
    // The values come from the states the refresh read: nothing is run here.
    const auto e = m_estados.constFind(DataSet.FieldByName(QStringLiteral("Codigo"))->AsString());
    if (e == m_estados.constEnd()) {
        DataSet.FieldByName(QStringLiteral("Situacion"))->SetValue(monitor_centros::kInactivo);
        return;
    }
    const auto fijar = [&DataSet](const char *nombre, const QVariant &valor) {
        DataSet.FieldByName(QString::fromLatin1(nombre))->SetValue(valor);
    };
    fijar("NumeroMarcaje", e->Ultima.Numero ? QVariant(e->Ultima.Numero) : QVariant());
    // The last mark's own columns, under the same names.
    for (const char *columna :
         {"CodigoOperario", "Fecha", "Hora", "TipoMarcaje", "CodigoIncidencia", "NumeroOrden",
          "NumeroSecuencia", "Observaciones", "GradoAvance"})
        fijar(columna, marcajes::valor(e->Ultima, QLatin1String(columna)));
    fijar("VariosOperarios", e->VariosOperarios);
    fijar("Situacion", e->Situacion);
    fijar("VariasOF", e->VariasOF);
}

QString TfPRESMONC::codigoActual() const
{
    if (!Proceso->Active() || Proceso->IsEmpty())
        return QString();
    return Proceso->FieldByName(QStringLiteral("Codigo"))->AsString();
}

QString TfPRESMONC::NombresOperarios(const QString &Codigos) const
{
    QStringList nombres;
    for (const QString &codigo : Codigos.split(u',', Qt::SkipEmptyParts)) {
        const QString nombre = m_nombresOperarios.value(codigo.trimmed()).trimmed();
        nombres.append(nombre.isEmpty() ? codigo.trimmed() : nombre);
    }
    return nombres.join(QStringLiteral(", "));
}

void TfPRESMONC::mostrarOperario()
{
    const QString codigo = codigoActual();
    EditNombreOperario->setText(codigo.isEmpty() ? QString() : EstadoCentro(codigo).NombreOperario);
}

// --- Drawing -------------------------------------------------------------------------------------

QString TfPRESMONC::Luz(const QString &Situacion)
{
    if (Situacion == monitor_centros::kInicio)
        return QStringLiteral("Verde");
    if (Situacion == monitor_centros::kFinal)
        return QStringLiteral("Rojo");
    return QStringLiteral("Ambar");
}

QColor TfPRESMONC::ColorLuz(const QString &Situacion)
{
    const QString luz = Luz(Situacion);
    if (luz == QLatin1String("Verde"))
        return QColor(0x00, 0xC0, 0x00);
    if (luz == QLatin1String("Rojo"))
        return QColor(0xE0, 0x00, 0x00);
    return QColor(0xFF, 0xB0, 0x00);
}

QString TfPRESMONC::TextoCodigo(const QString &Codigo, const QString &ModoTrabajo)
{
    return EsCentroMultioperario(ModoTrabajo) ? Codigo + QStringLiteral(" *") : Codigo;
}

void TfPRESMONC::DBGrid1DrawColumnCell(TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect, int,
                                       ColumnaRejilla &Column, QStyle::State State)
{
    if (Column.FieldName().compare(QLatin1String("Codigo"), Qt::CaseInsensitive) != 0)
        return;
    // The fields read the row being painted.
    const QString codigo = Proceso->FieldByName(QStringLiteral("Codigo"))->AsString();
    const QString modo = Proceso->FieldByName(QStringLiteral("ModoTrabajo"))->AsString();
    const QString situacion = Proceso->FieldByName(QStringLiteral("Situacion"))->AsString();
    const bool seleccionada = State.testFlag(QStyle::State_Selected);
    const QPalette &paleta = Sender.palette();
    Canvas.fillRect(Rect.adjusted(1, 1, -1, -1), seleccionada ? paleta.highlight() : paleta.base());
    Canvas.setPen(seleccionada ? paleta.highlightedText().color() : paleta.text().color());
    Canvas.drawText(Rect.adjusted(ScaleValue(24), ScaleValue(2), 0, 0),
                    Qt::AlignLeft | Qt::AlignTop, TextoCodigo(codigo, modo));

    // The light in a 16-pixel box 2 pixels from the cell's left edge.
    const QImage luz = ImagenLuz(situacion);
    const int izquierda = Rect.left() + ScaleValue(2);
    const QRect caja(izquierda, Rect.top(), ScaleValue(16), Rect.height());
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->DrawBitmapInCanvas(Canvas, luz, caja, izquierda);
    else
        Canvas.drawImage(QPoint(izquierda, Rect.top() + (Rect.height() - luz.height()) / 2), luz);
}

QImage TfPRESMONC::ImagenLuz(const QString &Situacion)
{
    const QString luz = Luz(Situacion);
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        const QImage &tema = luz == QLatin1String("Verde")  ? servicios->BMPLedVerdeON
                             : luz == QLatin1String("Rojo") ? servicios->BMPLedRojoON
                                                            : servicios->BMPLedAmbarON;
        if (!tema.isNull())
            return tema;
    }
    static const QImage verde = monitor_centros::luzDibujada(ColorLuz(QStringLiteral("Inicio")));
    static const QImage rojo = monitor_centros::luzDibujada(ColorLuz(QStringLiteral("Final")));
    static const QImage ambar = monitor_centros::luzDibujada(ColorLuz(QString()));
    return luz == QLatin1String("Verde") ? verde : luz == QLatin1String("Rojo") ? rojo : ambar;
}

// --- Menu items ----------------------------------------------------------------------------------

void TfPRESMONC::pbSalirClick()
{
    close();
}

void TfPRESMONC::FiltrarRegistrosporValorClick(QObject *Sender)
{
    if (TfGENEINIC::Instancia())
        ManejadoresEstandar::FiltrarRegistrosporValorClick(Sender, *DBGrid1);
}

void TfPRESMONC::FiltrarRegistros1Click()
{
    // The filter builder restricts the centres by their stored columns (PROCESO's own).
    fGENEFILT().FiltrarRegistros(*Proceso);
    mostrarOperario();
}

void TfPRESMONC::FiltrarRegistrosporValoresDesdeHastaClick()
{
    FiltrarRegistrosporValorClick(FiltrarRegistrosporValorDesde);
    FiltrarRegistrosporValorClick(FiltrarRegistrosporValorHasta);
}

void TfPRESMONC::CancelarFiltrosClick()
{
    // Failures are of no consequence here: the filter stays as it was.
    try {
        Proceso->SetFiltered(false);
        Proceso->SetFilter(QString());
        Proceso->SetFiltroUsuario(QString());
    } catch (const std::exception &) {
    }
    mostrarOperario();
}

const QStringList &TfPRESMONC::TiposDocumento()
{
    return ::TiposDocumento();
}

bool TfPRESMONC::EsDocumentoVisualizable(const QString &Ubicacion, QString *Motivo)
{
    return EsDocumentoAbrible(Ubicacion, Motivo);
}

TfPRESMONC::AbridorDocumento &TfPRESMONC::AbrirDocumento()
{
    static AbridorDocumento abridor = [](const QString &Ubicacion) {
        QString ruta = Ubicacion.trimmed();
        const QUrl url(ruta);
        if (url.isLocalFile())
            ruta = url.toLocalFile();
        ruta.replace(u'\\', u'/');
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    };
    return abridor;
}

void TfPRESMONC::VisualizarDocumentacionClick()
{
    const QString codigo = codigoActual();
    const QVariant orden = Proceso->Active() && !Proceso->IsEmpty()
                               ? Proceso->FieldByName(QStringLiteral("NumeroOrden"))->Value()
                               : QVariant();
    // An order reaches the statements only as a whole number.
    const std::optional<qint64> numeroOrden = orden.isNull() ? std::nullopt : EnteroSQL(orden);
    if (codigo.isEmpty() || !numeroOrden || *numeroOrden == 0) {
        MensajeAviso(QStringLiteral("No existe ninguna Orden en curso este centro de proceso!"));
        return;
    }
    QString configuracion;
    TMDPresencia *presencia = TMDPresencia::Instancia();
    TOKTTable *parametros =
        presencia && presencia->Parametros->Active() ? presencia->Parametros : Parapres;
    if (parametros->Active()) {
        if (plat::Field *campo = parametros->FindField(QStringLiteral("CfgCapturaDatos")))
            configuracion = campo->AsString();
    }
    QString tabla = GetValorOpcion(QStringLiteral("TablaDocAVisualizar"), configuracion);
    const QString nombre = GetValorOpcion(QStringLiteral("NombreDocAVisualizar"), configuracion);
    const QString numero = QString::number(*numeroOrden);

    // The first row of an answer, its values joined by "|" (empty without a row); a question
    // that fails is told and ends the action. The tables it names are made when missing.
    const auto leer = [](const QString &Sentencia,
                         const QVariantList &Valores) -> std::optional<QString> {
        const auto ejecutar = [&]() { return Sesion().Conexion().execute(Sentencia, Valores); };
        try {
            plat::sql::Result r;
            try {
                r = ejecutar();
            } catch (const plat::sql::SqlError &fallo) {
                if (!DatosSentencias::CreacionTablasTrasFallo(fallo, Sentencia,
                                                              QStringLiteral("Database")))
                    throw;
                r = ejecutar();
            }
            if (r.rowCount() == 0)
                return QString();
            QStringList valores;
            for (int c = 0; c < r.columnCount(); ++c)
                valores.append(VariantATexto(r.value(0, c)));
            return valores.join(u'|');
        } catch (const std::exception &error) {
            // Told in the Terminal's words; the engine's and the statement go to the log.
            MensajeAviso(
                FalloBaseDatosTerminal(error, QStringLiteral("no se ha podido buscar el documento"))
                    .message());
            return std::nullopt;
        }
    };
    const QVariant valorOrden = QVariant::fromValue(*numeroOrden);
    std::optional<QString> clave = QString();
    if (tabla == QLatin1String("ARTICULO")) {
        clave =
            leer(QStringLiteral("SELECT CodigoArticulo FROM ORDEN WHERE Numero = ?"), {valorOrden});
    } else if (tabla == QLatin1String("ORDEN")) {
        clave = numero;
    } else if (tabla == QLatin1String("RUTA")) {
        clave =
            leer(QStringLiteral("SELECT CodigoArticulo, CodigoRuta FROM ORDEN WHERE Numero = ?"),
                 {valorOrden});
    } else if (tabla == QLatin1String("GAMA")) {
        const std::optional<qint64> secuencia =
            EnteroSQL(Proceso->FieldByName(QStringLiteral("NumeroSecuencia"))->Value());
        clave = leer(QStringLiteral("SELECT CodigoGama FROM OORDEN WHERE NumeroOrden = ? AND "
                                    "NumeroSecuencia = ?"),
                     {valorOrden, QVariant::fromValue(secuencia.value_or(0))});
        tabla = QStringLiteral("GCNTROL");
    }
    if (!clave)
        return;
    const std::optional<QString> ubicacion =
        leer(QStringLiteral("SELECT TOP 1 Ubicacion FROM DOCUTRON WHERE NombreTabla = ? AND "
                            "ClaveTabla = ? AND Nombre = ?"),
             {tabla, *clave, nombre});
    if (!ubicacion)
        return;
    if (ubicacion->trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("No se encuentra el documento a visualizar!"));
        return;
    }
    // Only a document is opened: a location that names a program (or anything but a document)
    // is refused, since opening it would run it.
    QString motivo;
    if (!EsDocumentoVisualizable(*ubicacion, &motivo)) {
        MensajeAviso(QStringLiteral("¡No se puede visualizar la ubicación \"") +
                     ubicacion->trimmed() + QStringLiteral("\"! ") + motivo);
        return;
    }
    if (!AbrirDocumento() || !AbrirDocumento()(*ubicacion))
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

// --- Opening -------------------------------------------------------------------------------------

TfPRESMONC *AbrirMonitorCentros()
{
    // Without the database the monitor could read nothing: the connection is asked for first,
    // and its absence ends the opening in the Terminal's words.
    if (!EstadoConexion::Instancia().Disponible() && !EstadoConexion::Instancia().Comprobar())
        throw FalloBaseDatosTerminal(plat::sql::SqlError::Kind::Unreachable,
                                     QStringLiteral("no se ha podido abrir el monitor"));
    if (TModuloDatos *modulo = TModuloDatos::Instancia()) {
        if (!modulo->AccesoProgramaAutorizado(Servicios().UsuarioActual, TfPRESMONC::Titulo()))
            return nullptr;
    }
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    // The open monitor: in the main form's MDI area, or anywhere among the application's forms.
    TfPRESMONC *abierto =
        servicios
            ? qobject_cast<TfPRESMONC *>(servicios->GetFormByName(QStringLiteral("fPRESMONC")))
            : nullptr;
    if (!abierto) {
        abierto = dynamic_cast<TfPRESMONC *>(
            plat::Component::Application().FindComponent(QStringLiteral("fPRESMONC")));
    }
    if (abierto) {
        if (auto *ventana = qobject_cast<QMdiSubWindow *>(abierto->parentWidget())) {
            ventana->showMaximized();
            ventana->mdiArea()->setActiveSubWindow(ventana);
        } else {
            abierto->showMaximized();
            abierto->raise();
        }
        abierto->Refrescar();
        return abierto;
    }
    // The main frame's MDI area, when the program has one.
    QMdiArea *area = nullptr;
    for (QWidget *ventana : QApplication::topLevelWidgets()) {
        if (auto *principal = qobject_cast<QMainWindow *>(ventana)) {
            if ((area = qobject_cast<QMdiArea *>(principal->centralWidget())))
                break;
        }
    }
    // What the monitor covers, as it is now: the sub-window under it (the Terminal's) and the
    // main window, or the Terminal's own window without a frame.
    std::vector<monitor_centros::VentanaCubierta> cubiertas;
    if (area) {
        QMdiSubWindow *activa = area->activeSubWindow();
        if (!activa && TfZULTPRIN::Instancia())
            activa = qobject_cast<QMdiSubWindow *>(TfZULTPRIN::Instancia()->parentWidget());
        if (activa)
            cubiertas.push_back(monitor_centros::cubierta(activa));
        cubiertas.push_back(monitor_centros::cubierta(area->window()));
    } else if (TfZULTPRIN::Instancia()) {
        cubiertas.push_back(monitor_centros::cubierta(TfZULTPRIN::Instancia()->window()));
    }
    auto *monitor = new TfPRESMONC(&plat::Component::Application());
    // Once the monitor is gone (Salir, Esc, the window's close button, a change of company),
    // and again when the MDI area has activated the next window, which may resize it.
    QObject::connect(monitor, &QObject::destroyed, qApp, [cubiertas] {
        for (const monitor_centros::VentanaCubierta &v : cubiertas)
            monitor_centros::restaurar(v);
        QTimer::singleShot(0, qApp, [cubiertas] {
            for (const monitor_centros::VentanaCubierta &v : cubiertas)
                monitor_centros::restaurar(v);
        });
    });
    if (area) {
        QMdiSubWindow *ventana = area->addSubWindow(monitor);
        QObject::connect(monitor, &QObject::destroyed, ventana, &QObject::deleteLater);
        ventana->showMaximized();
        area->setActiveSubWindow(ventana);
    } else {
        monitor->showMaximized();
    }
    monitor->AplicarFuente();
    monitor->AjustarAnchosColumnas();
    monitor->DBGrid1->setFocus();
    return monitor;
}
