/*
 * Shows and maintains the documents of one record, which NombreTabla and ClaveTabla identify:
 * links kept in DOCUTRON (a title with a path or address) and files stored whole in BLOBTAB.
 * MostrarListaDocumentos reads both tables into two tab pages, so the two key fields must be set
 * before it is called. The buttons and menus then act on the page that is showing, changing the
 * database first and the list only once that has worked. Nearly all SQL goes through ejecutar,
 * which reports an error as an empty optional. SelectItemON is shared by the handlers to stop
 * changes made by code from starting a preview.
 */
#include "documentos_electronicos.h"
#include "documentos_electronicos_comun.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "datamodule/documentos_blob.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/sentencias_sql.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/editor_textos.h"
#include "dialogs/mantenimiento_lista.h"
#include "services/marco_formularios.h"
#include "services/servicios_estandar.h"
#include "services/servicios_maquina.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace documentos_electronicos {

const QString kBaseDatos = QStringLiteral("Database");
// Both tables have these two key columns, so one condition serves either. Values are bound in the
// order of the text: in an UPDATE the new description comes first, then NombreTabla and
// ClaveTabla, then the value for whatever is appended after this condition.
const QString kCondicion = QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ?");
// Titles are cut to this length before the insert and before the row is made, so column 0 of the
// list matches the Nombre that later updates and deletes look for.
constexpr int kLongitudTitulo = 30;
// A longer location is refused, not cut: a shortened path or address would no longer lead to the
// document.
constexpr int kLongitudUbicacion = 255;

// Gives the session's own connection, opened if it was closed. The session keeps owning it, so
// callers use the reference and never release it.
plat::sql::Connection &conexion()
{
    plat::sql::Connection &c = Sesion().Conexion();
    if (!c.isOpen())
        c.open();
    return c;
}

// The company's DOCUTRON and BLOBTAB, made from the structure files when missing.
void asegurarTablas()
{
    for (const char *tabla : {"DOCUTRON", "BLOBTAB"})
        DatosSentencias::CreacionTablasSentenciaSQL(
            QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tabla), kBaseDatos);
}

// Runs a statement with its values bound. A failure is warned about (unless Silenciosa) and
// gives no result.
std::optional<plat::sql::Result> ejecutar(const QString &Sentencia, const QVariantList &Valores,
                                          bool Silenciosa = false)
{
    try {
        // Inside the try, so that a plat::Error raised while the tables are being made is handled
        // like one from the statement itself.
        asegurarTablas();
        return conexion().execute(Sentencia, Valores);
    } catch (const plat::Error &e) {
        // insertarEnlace asks for silence because it shows its own message; otherwise one failure
        // would bring up two warnings.
        if (!Silenciosa)
            MensajeAviso(
                QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                e.message());
        // Only a failure gives an empty optional. A query that ran and found nothing gives a
        // result whose rowCount() is 0, and navegar relies on that difference.
        return std::nullopt;
    }
}

QString textoCelda(const QVariant &Valor)
{
    return Valor.isNull() ? QString() : Valor.toString();
}

// Accepts the forms in which a date may arrive: the platform's own type, Qt's type, or ISO text.
// NULL and text that cannot be read both give no value, which the lists show as an empty cell.
std::optional<plat::DateTime> fechaHora(const QVariant &Valor)
{
    if (Valor.isNull())
        return std::nullopt;
    if (Valor.metaType() == QMetaType::fromType<plat::DateTime>())
        return Valor.value<plat::DateTime>();
    if (Valor.metaType() == QMetaType::fromType<QDateTime>())
        return plat::DateTime::fromQDateTime(Valor.toDateTime());
    // Nineteen characters are the length of "2024-03-05T10:20:30", so a fraction such as ".123"
    // after the seconds is dropped before parsing.
    const QDateTime leida = QDateTime::fromString(Valor.toString().left(19), Qt::ISODate);
    if (leida.isValid())
        return plat::DateTime::fromQDateTime(leida);
    return std::nullopt;
}

// A creation date as listed: empty for the empty date (1899).
QString textoFecha(const QVariant &Valor)
{
    const auto f = fechaHora(Valor);
    if (!f)
        return QString();
    const QString texto = plat::regional::dateToStr(*f);
    // The test is made on the formatted text, not on the value, so it relies on the regional
    // format writing the year with four digits.
    return texto.contains(QLatin1String("1899")) ? QString() : texto;
}

// A creation time as listed: the time alone.
QString textoHora(const QVariant &Valor)
{
    // There is no 1899 test here as in textoFecha: only the time is printed, whatever date part
    // the value carries.
    const auto f = fechaHora(Valor);
    return f ? plat::regional::timeToStr(*f) : QString();
}

// Takes what follows the last dot, in capitals: "informe.final.pdf" gives "PDF", and a name
// without a dot gives an empty text. The result is stored as TipoObjeto, and pbDownloadClick puts
// it back in lower case as the extension.
QString tipoDeArchivo(const QString &Archivo)
{
    return QFileInfo(Archivo).suffix().toUpper();
}

// Gives false for a folder, a web address and the empty location of a note, so TraspasarClick
// accepts only links to a file that is there to be read.
bool esArchivoExistente(const QString &Ubicacion)
{
    const QFileInfo info(Ubicacion);
    return !Ubicacion.isEmpty() && info.exists() && info.isFile();
}

// Padre owns the button and deletes it with itself, so the fields that keep these pointers must
// not delete them.
QToolButton *boton(QWidget *Padre, const QString &Nombre, const QString &Texto,
                   const QString &Consejo)
{
    auto *b = new QToolButton(Padre);
    b->setObjectName(Nombre);
    b->setText(Texto);
    b->setToolTip(Consejo);
    b->setAutoRaise(true);
    return b;
}

QFrame *separador(QWidget *Padre)
{
    auto *s = new QFrame(Padre);
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    return s;
}

} // namespace documentos_electronicos

using namespace documentos_electronicos;

TfGENEDOCE::TfGENEDOCE(plat::Component *owner, QWidget *parent)
    : QWidget(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEDOCE"));
    // Closing destroys the window, so it has to be created with new, and a pointer kept to it is
    // no longer valid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Documentación Electrónica"));
    resize(953, 570);
    // Has to come before everything below, which works on the widgets made there.
    construir();
    // Creation: standard size (filling the main window in the terminal's programs), the
    // tables, the first page, the titles and the buttons.
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        const bool ajustar = EsProgramaActual(QStringLiteral("DUVUROV")) ||
                             EsProgramaActual(QStringLiteral("QEDAWIN"));
        ServiciosEstandar::SetFormDimensionStd(*this, ajustar ? QStringLiteral("Fit") : QString());
        servicios->AbrirTablasForm(*this);
    }
    // These are the titles without their counts. actualizarTitulos adds the counts, so both texts
    // must be set before it runs.
    TituloPaginaDocumentacionElectronica = QStringLiteral("Documentación Electrónica");
    TituloPaginaDocumentacionAdjunta = QStringLiteral("Documentación Adjunta");
    PageControl1->setCurrentWidget(TabSheetDocumentos);
    actualizarTitulos();
    // Called directly because the links page is already the current one, and the tab widget
    // signals only a change of page.
    ActualizarBotones();
    ToolbarPDF->hide();
    // While this is false ListView1SelectItem returns at once; from here on, choosing a link loads
    // its preview.
    SelectItemON = true;
}

TfGENEDOCE::~TfGENEDOCE() = default;

// Creates the widgets from top to bottom (button bar, pages, status line) and connects the signals
// at the end, when all the widgets they refer to exist.
void TfGENEDOCE::construir()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("PanelBotones"));
    auto *fila = new QHBoxLayout(barra);
    fila->setContentsMargins(4, 2, 4, 2);
    pbAgregar = boton(barra, QStringLiteral("pbAgregar"), QStringLiteral("Agregar"),
                      QStringLiteral("Agregar un documento a la lista"));
    pbEliminar = boton(barra, QStringLiteral("pbEliminar"), QStringLiteral("Eliminar"),
                       QStringLiteral("Eliminar un documento de la lista"));
    pbAgregar2_Carpeta =
        boton(barra, QStringLiteral("pbAgregar2_Carpeta"), QStringLiteral("Carpeta"),
              QStringLiteral("Agregar una carpeta o directorio a la lista"));
    pbWeb = boton(barra, QStringLiteral("pbWeb"), QStringLiteral("Web"),
                  QStringLiteral("Agregar una página web a la lista"));
    pbDownload = boton(barra, QStringLiteral("pbDownload"), QStringLiteral("Guardar"),
                       QStringLiteral("Guardar la documentación adjunta en disco"));
    pbMailing_EnviarEMail =
        boton(barra, QStringLiteral("pbMailing_EnviarEMail"), QStringLiteral("Correo"),
              QStringLiteral("Enviar los documentos seleccionados por correo electrónico"));
    pbRecord_Audio = boton(barra, QStringLiteral("pbRecord_Audio"), QStringLiteral("Grabar"),
                           QStringLiteral("Realizar una grabación de audio y agregarla como "
                                          "Documentación Electrónica o Adjunta"));
    pbEjecutar = boton(barra, QStringLiteral("pbEjecutar"), QStringLiteral("Abrir"),
                       QStringLiteral("Abrir el documento con la aplicación por defecto"));
    pnClave = new QLabel(barra);
    pnClave->setObjectName(QStringLiteral("pnClave"));
    pnClave->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrita = pnClave->font();
    negrita.setBold(true);
    pnClave->setFont(negrita);
    pbPrimero = boton(barra, QStringLiteral("pbPrimero"), QStringLiteral("|<"),
                      QStringLiteral("Ir al primer registro"));
    pbAnterior = boton(barra, QStringLiteral("pbAnterior"), QStringLiteral("<"),
                       QStringLiteral("Ir al registro anterior"));
    pbSiguiente = boton(barra, QStringLiteral("pbSiguiente"), QStringLiteral(">"),
                        QStringLiteral("Ir al registro siguiente"));
    pbUltimo = boton(barra, QStringLiteral("pbUltimo"), QStringLiteral(">|"),
                     QStringLiteral("Ir al ultimo registro"));
    for (QWidget *w : std::initializer_list<QWidget *>{pbAgregar, pbEliminar, pbAgregar2_Carpeta,
                                                       pbWeb, pbDownload})
        fila->addWidget(w);
    fila->addWidget(separador(barra));
    fila->addWidget(pbMailing_EnviarEMail);
    fila->addWidget(separador(barra));
    fila->addWidget(pbRecord_Audio);
    fila->addWidget(separador(barra));
    fila->addWidget(pbEjecutar);
    // The label with the record's key takes all the spare width, which pushes the four navigation
    // buttons to the right edge.
    fila->addWidget(pnClave, 1);
    for (QWidget *w :
         std::initializer_list<QWidget *>{pbPrimero, pbAnterior, pbSiguiente, pbUltimo})
        fila->addWidget(w);
    raiz->addWidget(barra);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);

    // The links page: the list over the description and the preview pane.
    TabSheetDocumentos = new QWidget(PageControl1);
    TabSheetDocumentos->setObjectName(QStringLiteral("TabSheetDocumentos"));
    auto *capa1 = new QVBoxLayout(TabSheetDocumentos);
    auto *division1 = new QSplitter(Qt::Vertical, TabSheetDocumentos);
    ListView1 = new QTreeWidget(division1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The columns are also used as data: text(0) is bound as Nombre in updates and deletes, and
    // text(1) is read as the location. Moving a column means changing those reads too.
    ListView1->setHeaderLabels({QStringLiteral("Título"), QStringLiteral("Ubicación")});
    ListView1->setColumnWidth(0, 300);
    ListView1->setColumnWidth(1, 605);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this policy the list would not emit customContextMenuRequested, and its popup menu
    // would never open.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *inferior = new QSplitter(Qt::Horizontal, division1);
    auto *descripcion = new QWidget(inferior);
    auto *capaDescripcion = new QVBoxLayout(descripcion);
    capaDescripcion->setContentsMargins(0, 0, 0, 0);
    pbEditar_Descripcion =
        boton(descripcion, QStringLiteral("pbEditar_Descripcion"), QStringLiteral("Descripción"),
              QStringLiteral("Editar la Descripción"));
    MemoDescripcion = new QPlainTextEdit(descripcion);
    MemoDescripcion->setObjectName(QStringLiteral("MemoDescripcion"));
    MemoDescripcion->setReadOnly(true);
    capaDescripcion->addWidget(pbEditar_Descripcion, 0, Qt::AlignLeft);
    capaDescripcion->addWidget(MemoDescripcion, 1);
    inferior->addWidget(descripcion);
    inferior->addWidget(construirVista(inferior));
    inferior->setStretchFactor(0, 1);
    inferior->setStretchFactor(1, 3);
    division1->setStretchFactor(0, 1);
    division1->setStretchFactor(1, 3);
    capa1->addWidget(division1);
    // The tab text stays empty until actualizarTitulos writes it. That method addresses the pages
    // by index, so this page must be added first (0) and the objects page second (1).
    PageControl1->addTab(TabSheetDocumentos, QString());

    // The objects page: the list over the description.
    TabSheetAdjuntos = new QWidget(PageControl1);
    TabSheetAdjuntos->setObjectName(QStringLiteral("TabSheetAdjuntos"));
    auto *capa2 = new QVBoxLayout(TabSheetAdjuntos);
    ListView2 = new QTreeWidget(TabSheetAdjuntos);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    // Column 0 is the identifier used in the SQL conditions, and columns 1 and 4 together make the
    // file name in pbDownloadClick and in entradaSeleccionada, so the order of these headings must
    // agree with those reads.
    ListView2->setHeaderLabels({QStringLiteral("Id Objeto"), QStringLiteral("Nombre"),
                                QStringLiteral("F. Creación"), QStringLiteral("H. Creación"),
                                QStringLiteral("Tipo Objeto")});
    for (const auto &[columna, ancho] : {std::pair{0, 80}, {1, 580}, {2, 80}, {3, 80}, {4, 90}})
        ListView2->setColumnWidth(columna, ancho);
    ListView2->setRootIsDecorated(false);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    pbEditar_Descripcion2 =
        boton(TabSheetAdjuntos, QStringLiteral("pbEditar_Descripcion2"),
              QStringLiteral("Descripción"), QStringLiteral("Editar la Descripción"));
    MemoDescripcion2 = new QPlainTextEdit(TabSheetAdjuntos);
    MemoDescripcion2->setObjectName(QStringLiteral("MemoDescripcion2"));
    MemoDescripcion2->setReadOnly(true);
    capa2->addWidget(ListView2, 3);
    capa2->addWidget(pbEditar_Descripcion2, 0, Qt::AlignLeft);
    capa2->addWidget(MemoDescripcion2, 1);
    PageControl1->addTab(TabSheetAdjuntos, QString());

    auto *estado = new QLabel(this);
    estado->setObjectName(QStringLiteral("StatusBar1"));
    estado->setFrameShape(QFrame::StyledPanel);
    raiz->addWidget(estado);

    // The popup menus: the five items of both lists, and the transfer of the links' list.
    auto menu = [this](QTreeWidget *Lista, const QString &Nombre) {
        auto *m = new QMenu(this);
        m->setObjectName(Nombre);
        const std::pair<const char *, void (TfGENEDOCE::*)()> elementos[] = {
            {"Inicializar la lista de documentos seleccionados",
             &TfGENEDOCE::InicializarListaClick},
            {"Agregar a la lista de documentos seleccionados", &TfGENEDOCE::AgregarAListaClick},
            {"Ver la lista de documentos seleccionados", &TfGENEDOCE::VerListaClick},
            {"Enviar la lista de documentos seleccionados por correo electrónico",
             &TfGENEDOCE::EnviarListaClick},
            {"Enviar el documento seleccionado por correo electrónico",
             &TfGENEDOCE::EnviarSeleccionadoClick},
        };
        // The texts are narrow literals with accented letters, so they are decoded as UTF-8.
        for (const auto &[texto, manejador] : elementos)
            connect(m->addAction(QString::fromUtf8(texto)), &QAction::triggered, this, manejador);
        // For a scrolling view the point arrives in viewport coordinates, so it is the viewport
        // that maps it to the screen. The pointers are captured by value because the connection
        // outlives this function's variables.
        connect(Lista, &QWidget::customContextMenuRequested, this,
                [m, Lista](const QPoint &p) { m->popup(Lista->viewport()->mapToGlobal(p)); });
        return m;
    };
    PopupMenu1 = menu(ListView1, QStringLiteral("PopupMenu1"));
    PopupMenu1->addSeparator();
    Traspasar =
        PopupMenu1->addAction(QStringLiteral("Traspasar el documento seleccionado a Documentación "
                                             "Adjunta"));
    connect(Traspasar, &QAction::triggered, this, &TfGENEDOCE::TraspasarClick);
    PopupMenu2 = menu(ListView2, QStringLiteral("PopupMenu2"));

    const std::pair<QToolButton *, void (TfGENEDOCE::*)()> botones[] = {
        {pbAgregar, &TfGENEDOCE::pbAgregarClick},
        {pbEliminar, &TfGENEDOCE::pbEliminarClick},
        {pbAgregar2_Carpeta, &TfGENEDOCE::pbAgregar2_CarpetaClick},
        {pbWeb, &TfGENEDOCE::pbWebClick},
        {pbDownload, &TfGENEDOCE::pbDownloadClick},
        {pbMailing_EnviarEMail, &TfGENEDOCE::pbMailing_EnviarEMailClick},
        {pbRecord_Audio, &TfGENEDOCE::pbRecord_AudioClick},
        {pbEjecutar, &TfGENEDOCE::pbEjecutarClick},
        {pbPrimero, &TfGENEDOCE::pbPrimeroClick},
        {pbAnterior, &TfGENEDOCE::pbAnteriorClick},
        {pbSiguiente, &TfGENEDOCE::pbSiguienteClick},
        {pbUltimo, &TfGENEDOCE::pbUltimoClick},
        {pbEditar_Descripcion, &TfGENEDOCE::pbEditar_DescripcionClick},
        {pbEditar_Descripcion2, &TfGENEDOCE::pbEditar_Descripcion2Click},
    };
    for (const auto &[b, manejador] : botones)
        connect(b, &QToolButton::clicked, this, manejador);
    // Connected after both pages have been added, so that adding them does not call
    // PageControl1Change while the window is still being built.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfGENEDOCE::PageControl1Change);
    // The signal also comes with a null item when the list is left with no current row; the test
    // keeps that case away from the handler.
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Actual) {
        if (Actual)
            ListView1SelectItem();
    });
    connect(ListView2, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Actual) {
        if (Actual)
            ListView2SelectItem();
    });
}

// For example "Documentación Adjunta" and 3 give "Documentación Adjunta (3)". pbRecord_AudioClick
// cuts the tab text at " (" to get the title back, so the two must change together.
QString TfGENEDOCE::TituloConCuenta(const QString &Titulo, int Cuenta)
{
    return Titulo + QStringLiteral(" (") + QString::number(Cuenta) + u')';
}

// Counts the rows in the lists, not the records in the tables, so it has to be called after each
// row added or removed.
void TfGENEDOCE::actualizarTitulos()
{
    PageControl1->setTabText(
        0, TituloConCuenta(TituloPaginaDocumentacionElectronica, ListView1->topLevelItemCount()));
    PageControl1->setTabText(
        1, TituloConCuenta(TituloPaginaDocumentacionAdjunta, ListView2->topLevelItemCount()));
}

// The page showing decides which table, which list and which selection list the shared handlers
// work on.
bool TfGENEDOCE::enPaginaAdjuntos() const
{
    return PageControl1->currentWidget() == TabSheetAdjuntos;
}

// Web addresses and folders can only be kept as links, and only a stored object needs saving to
// disk, so the three buttons are switched according to the page.
void TfGENEDOCE::ActualizarBotones()
{
    const bool adjuntos = enPaginaAdjuntos();
    pbWeb->setEnabled(!adjuntos);
    pbAgregar2_Carpeta->setEnabled(!adjuntos);
    pbDownload->setEnabled(adjuntos);
}

void TfGENEDOCE::PageControl1Change()
{
    ActualizarBotones();
}

void TfGENEDOCE::closeEvent(QCloseEvent *event)
{
    // Done before the event is accepted, because with WA_DeleteOnClose an accepted close leads to
    // the deletion of the window.
    limpiarVista();
    event->accept();
}

// The first showing puts the window's texts into the user's language.
void TfGENEDOCE::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_traducido)
        return;
    // Set before the call and whether or not a framework is installed, so the texts are translated
    // once at most, however often the window is shown again.
    m_traducido = true;
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this);
}

void TfGENEDOCE::keyPressEvent(QKeyEvent *event)
{
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        int tecla = event->key();
        // The framework sees the key first. A tecla of 0 after the call means that it has dealt
        // with the key, and the widget does not receive it as well.
        servicios->FormKeyDownStandard(this, tecla, event->modifiers());
        if (tecla == 0)
            return;
    }
    QWidget::keyPressEvent(event);
}

// --- Reloading ------------------------------------------------------------------------------

QTreeWidgetItem *TfGENEDOCE::agregarFilaEnlace(const QString &Titulo, const QString &Ubicacion)
{
    // Naming ListView1 as parent appends the row and makes the list its owner. Only the list
    // changes here: the record must already be in DOCUTRON. A new row stays at the end until a
    // reload sorts it by Nombre.
    auto *fila = new QTreeWidgetItem(ListView1, QStringList{Titulo, Ubicacion});
    return fila;
}

// Reloads the whole window for the current NombreTabla and ClaveTabla: the key label, both lists,
// the page to show and the empty selection lists. navegar calls it after changing the key.
void TfGENEDOCE::MostrarListaDocumentos()
{
    // A copy is needed because replace changes the string itself, while ClaveTabla must keep its
    // "|" separators for the queries. The key "A|12" is shown as "A / 12".
    QString clave = ClaveTabla;
    pnClave->setText(NombreTabla + QStringLiteral(" - ") +
                     clave.replace(u'|', QLatin1String(" / ")));
    // The earlier value is put back afterwards, not simply true, so a caller that had switched
    // previews off finds them still off.
    const bool previo = SelectItemON;
    SelectItemON = false;
    ListView1->clear();
    ListView2->clear();
    SelectItemON = previo;
    limpiarVista();

    const QVariantList registro{NombreTabla, ClaveTabla};
    if (const auto enlaces =
            ejecutar(QStringLiteral("SELECT Nombre, Ubicacion, Descripcion FROM DOCUTRON") +
                         kCondicion + QStringLiteral(" ORDER BY Nombre"),
                     registro)) {
        for (int f = 0; f < enlaces->rowCount(); ++f)
            agregarFilaEnlace(textoCelda(enlaces->value(f, 0)), textoCelda(enlaces->value(f, 1)));
    }
    // A first link that is a PDF is not selected (its preview would load the whole file).
    if (QTreeWidgetItem *primero = ListView1->topLevelItem(0)) {
        if (!primero->text(1).toUpper().endsWith(QLatin1String(".PDF")))
            ListView1->setCurrentItem(primero);
    } else {
        MemoDescripcion->clear();
    }

    if (const auto objetos = ejecutar(
            QStringLiteral("SELECT IdObjeto, Nombre, Descripcion, FechaCreacion, HoraCreacion, "
                           "TipoObjeto FROM BLOBTAB") +
                kCondicion + QStringLiteral(" ORDER BY IdObjeto"),
            registro)) {
        // Each new row belongs to ListView2, its parent. Column 2 of the query, Descripcion, is
        // not listed: ListView2SelectItem reads it again when a row is chosen.
        for (int f = 0; f < objetos->rowCount(); ++f)
            new QTreeWidgetItem(ListView2, QStringList{textoCelda(objetos->value(f, 0)),
                                                       textoCelda(objetos->value(f, 1)),
                                                       textoFecha(objetos->value(f, 3)),
                                                       textoHora(objetos->value(f, 4)),
                                                       textoCelda(objetos->value(f, 5))});
    }
    // Making the row current also fills its description, through the connected signal. With no row
    // there is no such call, so the old text is cleared by hand.
    if (QTreeWidgetItem *primero = ListView2->topLevelItem(0))
        ListView2->setCurrentItem(primero);
    else
        MemoDescripcion2->clear();
    actualizarTitulos();

    // The links page is preferred. With 0 links and 2 objects the objects page opens; with none of
    // either, the links page does.
    if (ListView1->topLevelItemCount() > 0 || ListView2->topLevelItemCount() == 0)
        PageControl1->setCurrentWidget(TabSheetDocumentos);
    else
        PageControl1->setCurrentWidget(TabSheetAdjuntos);
    // Needed even after setCurrentWidget, which signals nothing when the page was already the
    // current one.
    ActualizarBotones();
    // An entry does not say which record it came from, so one left from the previous record could
    // be mistaken for a document of this one.
    ListaDocumentosSeleccionados.clear();
    ListaDocumentosAdjuntosSeleccionados.clear();
}

// Reads the description from the table each time a row is chosen, so it shows what is stored now.
// SelectItemON does not hold it back, since no preview is involved.
void TfGENEDOCE::ListView2SelectItem()
{
    QTreeWidgetItem *fila = ListView2->currentItem();
    if (!fila)
        return;
    const auto r = ejecutar(QStringLiteral("SELECT Descripcion FROM BLOBTAB") + kCondicion +
                                QStringLiteral(" AND IdObjeto = ?"),
                            {NombreTabla, ClaveTabla, fila->text(0)});
    // The memo is left empty if the query failed, if the object is no longer in the table or if
    // its description is NULL.
    MemoDescripcion2->setPlainText(r && r->rowCount() ? textoCelda(r->value(0, 0)) : QString());
}

void TfGENEDOCE::ListView1SelectItem()
{
    if (!SelectItemON)
        return;
    // The preview pane is on the links page, so choosing a link from code while the objects page
    // is showing brings that page forward.
    PageControl1->setCurrentWidget(TabSheetDocumentos);
    try {
        VisualizarDocumento();
    } catch (const std::exception &) {
        // A preview that fails leaves the pane empty; the selection stands.
    }
}

// --- Moving between records -----------------------------------------------------------------

void TfGENEDOCE::navegar(const QString &Orden, const QString &Condicion, bool ConClave,
                         const QString &MensajeFin)
{
    // The filter appears in both halves of the UNION, so its values are given twice: table and
    // table for the first and last record, or table, key, table, key when Condicion compares the
    // key.
    QVariantList valores{NombreTabla, NombreTabla};
    if (ConClave)
        valores = {NombreTabla, ClaveTabla, NombreTabla, ClaveTabla};
    const QString filtro = QStringLiteral(" WHERE NombreTabla = ?") + Condicion;
    // UNION drops repeated keys, so a record with both links and objects counts once. Only the
    // first row is used, so the order picks the record. With keys A, C and D, going back from D
    // asks for keys below D in descending order and gets C; ascending order would give A.
    const QString sentencia =
        QStringLiteral("SELECT ClaveTabla FROM (SELECT ClaveTabla FROM DOCUTRON") + filtro +
        QStringLiteral(" UNION SELECT ClaveTabla FROM BLOBTAB") + filtro +
        QStringLiteral(") Documentos ORDER BY ClaveTabla") + Orden;
    const auto r = ejecutar(sentencia, valores);
    if (!r)
        return;
    if (r->rowCount() == 0) {
        // Only the next and previous buttons pass a message: for them no rows means that the
        // current record is the last or the first one with documents.
        if (!MensajeFin.isEmpty()) {
            MensajeInformacion(MensajeFin);
            return;
        }
        // No record of the table has documents: there is nowhere to go.
        return;
    }
    // The key has to change before the reload, which uses it in its queries and in the label.
    ClaveTabla = textoCelda(r->value(0, 0));
    MostrarListaDocumentos();
}

void TfGENEDOCE::pbPrimeroClick()
{
    navegar(QString(), QString(), false, QString());
}

void TfGENEDOCE::pbUltimoClick()
{
    navegar(QStringLiteral(" DESC"), QString(), false, QString());
}

void TfGENEDOCE::pbSiguienteClick()
{
    navegar(QString(), QStringLiteral(" AND ClaveTabla > ?"), true,
            QStringLiteral("Está Vd. en el último registro"));
}

void TfGENEDOCE::pbAnteriorClick()
{
    navegar(QStringLiteral(" DESC"), QStringLiteral(" AND ClaveTabla < ?"), true,
            QStringLiteral("Esta Vd. en el primer registro"));
}

// --- Adding links and objects ---------------------------------------------------------------

bool TfGENEDOCE::insertarEnlace(const QString &Titulo, const QString &Ubicacion,
                                const QString &Descripcion)
{
    // An empty location or description is stored as NULL, which textoCelda reads back as empty
    // text. The title is bound as it is, so callers must have made sure that it is not empty.
    const auto nulo = [](const QString &v) { return v.isEmpty() ? QVariant() : QVariant(v); };
    const auto r =
        ejecutar(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, "
                                "Nombre, Ubicacion, Descripcion) VALUES (?, ?, ?, ?, ?)"),
                 {NombreTabla, ClaveTabla, Titulo, nulo(Ubicacion), nulo(Descripcion)}, true);
    if (!r) {
        MensajeAviso(QStringLiteral("¡No ha sido posible registrar el Documento!"));
        return false;
    }
    return true;
}

// Adds a file to the page showing: stored whole on the objects page, recorded by its path on the
// links page. The file is named in Opciones after "FileName=", as pbRecord_AudioClick does, or
// else chosen in a dialog.
void TfGENEDOCE::AgregarDocumento(QObject *Sender, const QString &Opciones)
{
    Q_UNUSED(Sender);
    QString archivo;
    const qsizetype marca = Opciones.indexOf(QLatin1String("FileName="));
    if (marca >= 0) {
        // Nine is the length of "FileName=", and the value ends at the next comma:
        // "FileName=C:/t/a.wav,X=1" gives "C:/t/a.wav".
        archivo = Opciones.mid(marca + 9).section(u',', 0, 0);
        if (!enPaginaAdjuntos()) {
            // A recording kept as a link is first copied where the user wants to keep it.
            QString destino = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("MyAudio.wav"));
            if (!ServiciosMaquina::DlgAbrirArchivo(QStringLiteral("Guardar la grabación de audio"),
                                                   destino, QString()))
                return;
            // QFile::copy does not overwrite an existing file, so one already at the chosen place
            // has to be removed first.
            QFile::remove(destino);
            QFile origen(archivo);
            if (!origen.copy(destino)) {
                MensajeAviso(QStringLiteral("¡No ha sido posible copiar el archivo!. Motivo: ") +
                             origen.errorString());
                return;
            }
            // From here on the link is made to the copy the user placed, not to the recorder's own
            // file.
            archivo = destino;
        }
    } else if (!ServiciosMaquina::DlgAbrirArchivo(QStringLiteral("Agregar un documento a la lista"),
                                                  archivo, QStringLiteral("Archivos"))) {
        return;
    }
    if (archivo.isEmpty())
        return;
    const QString universal = ServiciosMaquina::GetUNCName(archivo);
    const QFileInfo info(universal);
    // Only the last extension is left out of the suggested name: "informe.final.pdf" suggests
    // "informe.final", with "PDF" as its type.
    QString nombre = info.completeBaseName();
    const QString tipo = tipoDeArchivo(universal);
    MensajePedirValor(QStringLiteral("Introduzca el Nombre del Documento:"), nombre);
    if (nombre.isEmpty())
        return;
    // Comes before the length check because an object keeps the file's contents, not its path. The
    // name is passed uncut, since AgregarDocumentoAdjunto applies its own, longer limit.
    if (enPaginaAdjuntos()) {
        AgregarDocumentoAdjunto(tipo, nombre, universal);
        return;
    }
    if (universal.size() > kLongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La ubicación del documento supera los 255 caracteres!"));
        return;
    }
    nombre = nombre.left(kLongitudTitulo);
    if (!insertarEnlace(nombre, universal, QString()))
        return;
    // Making the new row current previews it, except when the caller has set SelectItemON to
    // false, as is done for a recording.
    ListView1->setCurrentItem(agregarFilaEnlace(nombre, universal));
    actualizarTitulos();
}

void TfGENEDOCE::pbAgregarClick()
{
    AgregarDocumento(pbAgregar, QString());
}

void TfGENEDOCE::pbWebClick()
{
    QString url;
    MensajePedirValor(QStringLiteral("Introduzca la dirección de la página Web:"), url);
    if (url.isEmpty())
        return;
    if (url.size() > kLongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La url de la página web supera los 255 caracteres!"));
        return;
    }
    // The address itself is offered as the title. If a 45-character address is accepted unchanged,
    // the title keeps its first 30 characters while Ubicacion keeps all 45.
    QString nombre = url;
    MensajePedirValor(QStringLiteral("Introduzca el Nombre del Documento:"), nombre);
    nombre = nombre.left(kLongitudTitulo);
    if (nombre.isEmpty())
        return;
    if (!insertarEnlace(nombre, url, QString()))
        return;
    ListView1->setCurrentItem(agregarFilaEnlace(nombre, url));
    actualizarTitulos();
}

void TfGENEDOCE::pbAgregar2_CarpetaClick()
{
    QString carpeta;
    if (!ServiciosMaquina::DlgAbrirArchivo(
            QStringLiteral("Seleccione la carpeta que desea incorporar"), carpeta,
            QStringLiteral("Carpetas")))
        return;
    const QString universal = ServiciosMaquina::GetUNCName(carpeta);
    if (universal.size() > kLongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La ubicación de la carpeta supera los 255 caracteres!"));
        return;
    }
    // Suggests the last part of the path: "//srv/datos/2024" gives "2024".
    QString nombre = QDir(universal).dirName();
    MensajePedirValor(QStringLiteral("Introduzca el Nombre del Documento:"), nombre);
    nombre = nombre.left(kLongitudTitulo);
    if (nombre.isEmpty())
        return;
    if (!insertarEnlace(nombre, universal, QString()))
        return;
    ListView1->setCurrentItem(agregarFilaEnlace(nombre, universal));
    actualizarTitulos();
}

// Takes one more than the highest number in use. For "Word", the identifiers "Word0001" and
// "Word0007" give "Word0008"; gaps are not filled, and an empty list gives "Word0001".
QString TfGENEDOCE::SiguienteIdObjeto(const QString &Prefijo, const QStringList &Existentes)
{
    qint64 mayor = 0;
    for (const QString &id : Existentes) {
        if (!id.startsWith(Prefijo, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // What follows the prefix must be a whole number. An identifier such as "WordX" leaves ok
        // false and does not count.
        const qint64 numero = id.mid(Prefijo.size()).trimmed().toLongLong(&ok);
        if (ok && numero > mayor)
            mayor = numero;
    }
    // Four digits are the minimum, filled with zeros: after "Word9999" comes "Word10000". The
    // number is compared as a number above, so the longer identifier still counts as the highest.
    return Prefijo + QStringLiteral("%1").arg(mayor + 1, 4, 10, QLatin1Char('0'));
}

// Compares only the end of the text, in capitals, so it takes a file name or a bare extension:
// "informe.docx" and "DOCX" are both "Word". Tipo must be written exactly as in the table; any
// other value gives false.
bool TfGENEDOCE::EsArchivoDeTipo(const QString &Archivo, const QString &Tipo)
{
    static const QList<std::pair<QString, QStringList>> tipos = {
        {QStringLiteral("Word"), {QStringLiteral("DOC"), QStringLiteral("DOCX")}},
        {QStringLiteral("Excel"), {QStringLiteral("XLS"), QStringLiteral("XLSX")}},
        {QStringLiteral("PowerPoint"), {QStringLiteral("PPT"), QStringLiteral("PPTX")}},
        {QStringLiteral("Pdf"), {QStringLiteral("PDF")}},
        {QStringLiteral("Img"),
         {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
          QStringLiteral("BMP"), QStringLiteral("GIF"), QStringLiteral("TIFF")}},
        {QStringLiteral("Audio"), {QStringLiteral("WAV")}},
    };
    const QString mayusculas = Archivo.toUpper();
    for (const auto &[nombre, extensiones] : tipos) {
        if (nombre != Tipo)
            continue;
        return std::any_of(extensiones.begin(), extensiones.end(),
                           [&](const QString &e) { return mayusculas.endsWith(e); });
    }
    return false;
}

// Stores the contents of PathArchivo in BLOBTAB under a new identifier, and adds the row to the
// list only when that has worked. TraspasarClick depends on the result: it removes the link only
// after true.
bool TfGENEDOCE::AgregarDocumentoAdjunto(const QString &TipoObjeto, const QString &Nombre,
                                         const QString &PathArchivo)
{
    // Stays as it is for types outside the five tried below: a PDF may become "Pdf0001", while a
    // WAV or a TXT becomes "Archivo0001".
    QString prefijo = QStringLiteral("Archivo");
    for (const char *tipo : {"Word", "Excel", "PowerPoint", "Pdf", "Img"}) {
        if (EsArchivoDeTipo(TipoObjeto, QString::fromLatin1(tipo))) {
            prefijo = QString::fromLatin1(tipo);
            break;
        }
    }
    const QString nombre = Nombre.left(255);
    // Another station may take the same number between reading and storing: the insert is
    // keyed on the identifier, so a clash reads the numbers again and takes the next.
    QString idObjeto;
    // Only a duplicate identifier leads to another turn, twenty at most; any other failure caught
    // here returns false at once.
    for (int intento = 0; intento < 20 && idObjeto.isEmpty(); ++intento) {
        const auto existentes = ejecutar(QStringLiteral("SELECT IdObjeto FROM BLOBTAB") +
                                             kCondicion + QStringLiteral(" AND IdObjeto LIKE ?"),
                                         {NombreTabla, ClaveTabla, prefijo + u'%'});
        if (!existentes)
            return false;
        QStringList ids;
        for (int f = 0; f < existentes->rowCount(); ++f)
            ids.append(textoCelda(existentes->value(f, 0)));
        const QString candidato = SiguienteIdObjeto(prefijo, ids);
        try {
            QFile archivo(PathArchivo);
            if (!archivo.open(QIODevice::ReadOnly))
                throw plat::Error(QStringLiteral("No se puede leer el archivo \"%1\". Motivo: %2")
                                      .arg(PathArchivo, archivo.errorString()));
            const QByteArray datos = archivo.readAll();
            // The clock is read once and then split into the two columns, so the date and the time
            // belong to the same moment even around midnight.
            const plat::DateTime ahora =
                plat::DateTime::fromQDateTime(QDateTime::currentDateTime());
            // Run on the connection and not through ejecutar, which would hide the kind of error
            // that decides whether to try again. The tables are sure to have been prepared,
            // because the SELECT above did go through ejecutar.
            conexion().execute(
                QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, "
                               "TipoObjeto, Nombre, Descripcion, FechaCreacion, HoraCreacion, "
                               "Objeto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {NombreTabla, ClaveTabla, candidato, TipoObjeto, nombre, QString(),
                 QVariant::fromValue(ahora.datePart()), QVariant::fromValue(ahora.timePart()),
                 datos});
            // A filled idObjeto ends the loop and tells the code below that the object was stored.
            idObjeto = candidato;
        } catch (const plat::sql::SqlError &e) {
            if (e.kind() == plat::sql::SqlError::Kind::DuplicateKey)
                continue;
            MensajeAviso(
                QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") +
                e.message());
            return false;
        } catch (const plat::Error &e) {
            MensajeAviso(e.message());
            return false;
        }
    }
    if (idObjeto.isEmpty())
        return false;
    // Read again just for the new row's cells; a reload will show the date and time stored with
    // the object.
    const plat::DateTime ahora = plat::DateTime::fromQDateTime(QDateTime::currentDateTime());
    auto *fila = new QTreeWidgetItem(ListView2,
                                     QStringList{idObjeto, nombre, plat::regional::dateToStr(ahora),
                                                 plat::regional::timeToStr(ahora), TipoObjeto});
    ListView2->setCurrentItem(fila);
    actualizarTitulos();
    return true;
}

void TfGENEDOCE::pbRecord_AudioClick()
{
    // Cuts off the count, so "Documentación Adjunta (3)" is named in the question as
    // "Documentación Adjunta".
    const QString titulo =
        PageControl1->tabText(PageControl1->currentIndex()).section(QStringLiteral(" ("), 0, 0);
    QString respuesta;
    MensajePregunta(QStringLiteral("La grabación se adjuntará como ") + titulo +
                        QStringLiteral(". ¿Está conforme con esta opción?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    // The recorder is a function that may not have been set. In that case the result is empty and
    // nothing is added, the same as for a result beginning with "Error:".
    const auto &grabadora = HerramientasDocumentos().AbrirGrabadoraAudio;
    const QString grabacion = grabadora ? grabadora(QString()) : QString();
    if (grabacion.isEmpty() || grabacion.startsWith(QLatin1String("Error:")))
        return;
    // With previews off, the new link becomes the current row without its audio file being loaded
    // into the pane.
    SelectItemON = false;
    AgregarDocumento(pbRecord_Audio, QStringLiteral("FileName=") + grabacion);
    SelectItemON = true;
}

// --- Removing, describing, transferring, saving ---------------------------------------------

void TfGENEDOCE::pbEliminarClick()
{
    const bool adjuntos = enPaginaAdjuntos();
    QTreeWidget *lista = adjuntos ? ListView2 : ListView1;
    QTreeWidgetItem *fila = lista->currentItem();
    if (!fila)
        return;
    QString respuesta;
    MensajePregunta(adjuntos ? QStringLiteral("¿Desea eliminar el documento adjunto \"") +
                                   fila->text(0) + QStringLiteral("\"?")
                             : QStringLiteral("¿Desea eliminar el documento \"") + fila->text(0) +
                                   QStringLiteral("\"?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    // Column 0 holds the identifying value on both pages, IdObjeto for objects and Nombre for
    // links, so the same three values serve either statement.
    const auto r = ejecutar(
        QStringLiteral("DELETE FROM ") +
            (adjuntos ? QStringLiteral("BLOBTAB") : QStringLiteral("DOCUTRON")) + kCondicion +
            (adjuntos ? QStringLiteral(" AND IdObjeto = ?") : QStringLiteral(" AND Nombre = ?")),
        {NombreTabla, ClaveTabla, fila->text(0)});
    if (!r) {
        MensajeAviso(
            adjuntos ? QStringLiteral("¡No ha sido posible eliminar el registro de la "
                                      "Documentación Adjunta!")
                     : QStringLiteral("¡No ha sido posible eliminar el registro del Documento!"));
        return;
    }
    // Deleting the current row makes the list move to a neighbour and signal it. With SelectItemON
    // false that move does not load the neighbour's preview.
    const bool previo = SelectItemON;
    SelectItemON = false;
    delete fila;
    SelectItemON = previo;
    // With no link left, no further selection will refresh the page, so the description and
    // preview of the deleted link are cleared here.
    if (!adjuntos && ListView1->topLevelItemCount() == 0) {
        MemoDescripcion->clear();
        limpiarVista();
    }
    actualizarTitulos();
}

// Has two uses: with a link chosen it changes that link's description, and with none it creates a
// note, a DOCUTRON record whose Ubicacion is NULL.
void TfGENEDOCE::pbEditar_DescripcionClick()
{
    QTreeWidgetItem *fila = ListView1->currentItem();
    if (!fila) {
        // No link selected: a note, a title and its description with no location.
        QString titulo;
        MensajePedirValor(QStringLiteral("Introduzca el Título:"), titulo);
        titulo = titulo.left(kLongitudTitulo);
        if (titulo.isEmpty())
            return;
        const QString texto =
            EditarTexto(QStringLiteral("Titulo=Descripción"), MemoDescripcion->toPlainText());
        if (!insertarEnlace(titulo, QString(), texto))
            return;
        // A note has no file to preview. As ListView1SelectItem returns at once here, the memo is
        // filled directly below.
        SelectItemON = false;
        ListView1->setCurrentItem(agregarFilaEnlace(titulo, QString()));
        SelectItemON = true;
        MemoDescripcion->setPlainText(texto);
        actualizarTitulos();
        return;
    }
    const QString texto = EditarTexto(QStringLiteral("Titulo=Descripción del Documento"),
                                      MemoDescripcion->toPlainText());
    // The memo takes the new text only if the UPDATE ran; after a failure it goes on showing the
    // earlier one.
    if (ejecutar(QStringLiteral("UPDATE DOCUTRON SET Descripcion = ?") + kCondicion +
                     QStringLiteral(" AND Nombre = ?"),
                 {texto, NombreTabla, ClaveTabla, fila->text(0)}))
        MemoDescripcion->setPlainText(texto);
}

// Unlike the links page, this does nothing without a chosen row: an object cannot exist without a
// file, so there is no note to create.
void TfGENEDOCE::pbEditar_Descripcion2Click()
{
    QTreeWidgetItem *fila = ListView2->currentItem();
    if (!fila)
        return;
    const QString texto = EditarTexto(QStringLiteral("Titulo=Descripción del Documento adjunto"),
                                      MemoDescripcion2->toPlainText());
    if (ejecutar(QStringLiteral("UPDATE BLOBTAB SET Descripcion = ?") + kCondicion +
                     QStringLiteral(" AND IdObjeto = ?"),
                 {texto, NombreTabla, ClaveTabla, fila->text(0)}))
        MemoDescripcion2->setPlainText(texto);
}

void TfGENEDOCE::TraspasarClick()
{
    QTreeWidgetItem *fila = ListView1->currentItem();
    if (!fila) {
        MensajeAviso(
            QStringLiteral("¡Debe seleccionar algún documento electrónico para traspasar!"));
        return;
    }
    const QString ubicacion = fila->text(1);
    if (!esArchivoExistente(ubicacion)) {
        MensajeAviso(QStringLiteral("¡No se puede traspasar este tipo de documento electrónico!"));
        return;
    }
    // The copy is stored before the link is deleted, so a failure between the two steps leaves the
    // document in both places and not in neither. The object is named after the file, not after
    // the link's title, and the file on disk stays where it is.
    if (!AgregarDocumentoAdjunto(tipoDeArchivo(ubicacion), QFileInfo(ubicacion).completeBaseName(),
                                 ubicacion))
        return;
    if (!ejecutar(QStringLiteral("DELETE FROM DOCUTRON") + kCondicion +
                      QStringLiteral(" AND Nombre = ?"),
                  {NombreTabla, ClaveTabla, fila->text(0)}))
        return;
    SelectItemON = false;
    delete fila;
    SelectItemON = true;
    actualizarTitulos();
}

void TfGENEDOCE::pbDownloadClick()
{
    QTreeWidgetItem *fila = ListView2->currentItem();
    if (!fila)
        return;
    QString carpeta;
    if (!ServiciosMaquina::DlgAbrirArchivo(
            QStringLiteral("Seleccione la carpeta donde guardar el documento adjunto"), carpeta,
            QStringLiteral("Carpetas")))
        return;
    // A stored name is only a name: whatever folders it names ("../", "/", "\") are dropped,
    // so that the file lands in the chosen folder.
    QString nombre = fila->text(1) + u'.' + fila->text(4).toLower();
    // Backslashes are turned into slashes first, so that one cut handles both: "..\x\Contrato.pdf"
    // becomes "../x/Contrato.pdf" and then "Contrato.pdf".
    nombre.replace(u'\\', u'/');
    nombre = nombre.section(u'/', -1);
    // Nothing useful may be left after the cut: an object with an empty name and type PDF comes
    // down to ".pdf", which is refused like an empty name.
    const bool vacio = nombre.isEmpty() || nombre == QLatin1String(".") ||
                       nombre == QLatin1String("..") || nombre == u'.' + fila->text(4).toLower();
    if (vacio || !QFileInfo(carpeta).isDir()) {
        MensajeAviso(QStringLiteral("No se ha podido guardar el documento adjunto"));
        return;
    }
    const QString destino = QDir(carpeta).filePath(nombre);
    try {
        // An empty return means that nothing was saved. Throwing here sends that case to the same
        // message as an exception from the call itself.
        if (DatosDocumentosBlob::GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, fila->text(0),
                                                     destino)
                .isEmpty())
            throw plat::Error(QString());
        MensajeInformacion(QStringLiteral("Documento adjunto guardado correctamente"));
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No se ha podido guardar el documento adjunto"));
    }
}

// --- Selection lists ------------------------------------------------------------------------

QStringList &TfGENEDOCE::listaPagina()
{
    // Returned by reference, so callers that clear, fill or assign it change the page's own list.
    return enPaginaAdjuntos() ? ListaDocumentosAdjuntosSeleccionados : ListaDocumentosSeleccionados;
}

// An entry is two fields joined by "|": "Pdf0003|Contrato.PDF" for an object, or the title and
// location for a link. VerListaClick declares two fields to match. With no row chosen the text is
// empty, which callers take as nothing to add or send.
QString TfGENEDOCE::entradaSeleccionada() const
{
    if (enPaginaAdjuntos()) {
        const QTreeWidgetItem *fila = ListView2->currentItem();
        return fila ? fila->text(0) + u'|' + fila->text(1) + u'.' + fila->text(4) : QString();
    }
    const QTreeWidgetItem *fila = ListView1->currentItem();
    return fila ? fila->text(0) + u'|' + fila->text(1) : QString();
}

void TfGENEDOCE::InicializarListaClick()
{
    // Empties the list of the page showing; the other page keeps its own.
    listaPagina().clear();
}

void TfGENEDOCE::AgregarAListaClick()
{
    const QString entrada = entradaSeleccionada();
    if (entrada.isEmpty())
        return;
    QStringList &lista = listaPagina();
    // A document already listed is not added again, so it cannot be sent twice; sorting keeps the
    // order independent of the order of choosing.
    if (!lista.contains(entrada)) {
        lista.append(entrada);
        lista.sort();
    }
}

void TfGENEDOCE::VerListaClick()
{
    QStringList &lista = listaPagina();
    const QString parametros =
        enPaginaAdjuntos()
            ? QStringLiteral("Titulo=Lista de Documentación Adjunta Seleccionadas\r\n"
                             "Formato=0,0,530,0;\r\nNumeroCampos=2\r\n"
                             "DefinicionCampos=IdObjeto,ftString,40;Nombre,ftString,255;\r\n"
                             "Modo=Consulta,Eliminar\r\n")
            : QStringLiteral("Titulo=Lista de Documentos Seleccionados\r\n"
                             "Formato=0,0,530,0;\r\nNumeroCampos=2\r\n"
                             "DefinicionCampos=Titulo,ftString,125;Ubicacion,ftString,255;\r\n"
                             "Modo=Consulta,Eliminar\r\n");
    // The entries travel as lines of text, and the lines that come back replace the list, so an
    // entry missing from them is no longer selected.
    const QString resto = MantenimientoLista(parametros, lista.join(QStringLiteral("\r\n")));
    QStringList filas;
    // Skipping empty parts matters when nothing comes back: splitting an empty text would
    // otherwise leave one empty entry in the list.
    for (const QString &linea : resto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!filas.contains(linea))
            filas.append(linea);
    filas.sort();
    lista = filas;
}

void TfGENEDOCE::EnviarListaClick()
{
    // Sends the list as it stands, without falling back on the current row as
    // pbMailing_EnviarEMailClick does.
    EnviarDocumentosPorCorreo();
}

void TfGENEDOCE::EnviarSeleccionadoClick()
{
    const QString entrada = entradaSeleccionada();
    if (entrada.isEmpty())
        return;
    // Replaces the page's whole list, so documents gathered earlier are neither sent nor kept.
    listaPagina() = QStringList{entrada};
    EnviarDocumentosPorCorreo();
}

void TfGENEDOCE::pbMailing_EnviarEMailClick()
{
    // The gathered list comes first: the current row is used only when that list is empty. As this
    // is a reference, the row is then written into the list itself.
    QStringList &lista = listaPagina();
    if (lista.isEmpty()) {
        const QString entrada = entradaSeleccionada();
        if (entrada.isEmpty()) {
            MensajeAviso(enPaginaAdjuntos()
                             ? QStringLiteral("¡Debe seleccionar algún documento adjunto!")
                             : QStringLiteral("¡Debe seleccionar algún documento!"));
            return;
        }
        lista = QStringList{entrada};
    }
    EnviarDocumentosPorCorreo();
}

// --- Opening the window as a program ----------------------------------------------------------

QObject *AbrirFormularioDocumentacionElectronica(const QString &NombrePrograma)
{
    // Goes in as null and is returned as LlamarPrograma leaves it, so callers should be ready for
    // a null result. The window is made without a parent widget and deletes itself when closed, so
    // the pointer must not be used after that.
    QWidget *formulario = nullptr;
    DatosVentanasPrograma::LlamarPrograma(
        [] { return new TfGENEDOCE(&plat::Component::Application()); }, formulario, NombrePrograma,
        QString());
    return formulario;
}
