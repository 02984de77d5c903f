/*
 * Shows and edits the print formats of table IMPRESO in a form, with their instruction text, print
 * settings and print history, and runs a simulated print of the current one. Table1 holds the
 * record; its state, reported through DataSource1, decides what the form enables, and a post
 * passes through ValidarAntesDeGrabar whoever asks for it. The instruction memo is not a data
 * control: a FieldDataLink carries its text to and from the field, so code that needs the typed
 * text must call UpdateRecord first. AbrirEditorFormatosImpresos creates the form, opens its
 * tables, places it on a format and shows it; closing frees it. The simulation saves first, then
 * hands the engine two temporary tables with one row each.
 */
#include "editor_impresos.h"

#include "motor_impresion.h"

#include "busqueda/busqueda_general.h"
#include "busqueda/filtro_registros.h"
#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/herramientas_documentos.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/ventanas_programa.h"
#include "dialogs/copia_empresas.h"
#include "services/estructuras.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/cp1252.h"
#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "dataset/field.h"
#include "forms/data_controls.h"
#include "sql/connection.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

namespace editor_impresos {

// Written to ModoLlamadaGENEIMPR when the editor is opened through AbrirEditorFormatosImpresos and
// cleared again when the form closes.
const QString kContexto = QStringLiteral("Contexto");

// Suggestions for the document type, not a closed set: the combo is editable and AfterPost adds
// types it does not find. A new record starts as "Otro", which is not listed here, so the first
// one posted with it adds it to the combo. Entries are read as Latin-1, so accented text in UTF-8
// would come out wrong.
const char *const kTipos[] = {"10T",
                              "110",
                              "190",
                              "347",
                              "Accion Correctora",
                              "Albaran",
                              "Albaran Aduana",
                              "Albaran EDI",
                              "Asignados",
                              "Averia",
                              "Aviso",
                              "Aviso Transporte",
                              "Bono Trabajo",
                              "Carta CYC",
                              "Certificado Calidad",
                              "Certificado Empresa",
                              "Cesta",
                              "Consignacion",
                              "Contrato",
                              "Contrato Equipo",
                              "Contrato Mantenimien",
                              "Discrepancia Interna",
                              "Discrepancia Prov.",
                              "Doc.Usuario Web",
                              "Envio",
                              "Etiqueta Adjunta OF",
                              "Etiqueta Agente",
                              "Etiqueta Almacen",
                              "Etiqueta Articulo",
                              "Etiqueta Cliente",
                              "Etiqueta Envio",
                              "Etiqueta Expedicion",
                              "Etiqueta ODETTE",
                              "Etiqueta Operacion",
                              "Etiqueta Operario",
                              "Etiqueta Proceso",
                              "Etiqueta Proveedor",
                              "Etiqueta Recepcion",
                              "Etiqueta Ubicacion",
                              "Factura",
                              "Factura E-Mail",
                              "Factura Emitida",
                              "Factura Proveedor",
                              "Factura Recibida",
                              "Ficha Candidato",
                              "Ficha Personal",
                              "Ficha Vida Equipo",
                              "Gama Control",
                              "Hoja Ruta",
                              "Hoja Ruta Auxiliar",
                              "Homologacion",
                              "Homologacion 2",
                              "Inspeccion OF",
                              "Inspeccion Recepcion",
                              "Intrastat N-Exp",
                              "Intrastat N-Imp",
                              "Intrastat O-Exp",
                              "Intrastat O-Imp",
                              "Intrastat S-Exp",
                              "Intrastat S-Imp",
                              "Lista Empaque",
                              "Lista Expedicion",
                              "Lista Recambios",
                              "Mandato",
                              "Mensaje",
                              "Mensaje DELINS",
                              "Mensaje DELINS C",
                              "Movimiento Almacen",
                              "No Conformidad",
                              "Nomina",
                              "Nomina E-Mail",
                              "Oferta Cliente",
                              "Oferta Proveedor",
                              "Op.Intracomunitaria",
                              "Orden Almacen",
                              "Orden Expedicion",
                              "Orden Fabricacion",
                              "Orden Recepcion",
                              "Orden Trabajo",
                              "Orden Transferencia",
                              "ParteAviso",
                              "Pedido Cliente",
                              "Pedido Proveedor",
                              "Peticion Derogacion",
                              "Pizarra",
                              "Plan Mantenimiento",
                              "Presupuesto",
                              "Prorroga Contrato",
                              "Proyecto",
                              "Recibo",
                              "Reclamacion Cliente",
                              "Registro Entrada",
                              "Solicitud Material",
                              "Solicitud Oferta",
                              "TA2",
                              "Talon",
                              "Talon Nomina",
                              "TC1",
                              "TC2",
                              "Ticket",
                              "Tira Prima",
                              "Transporte",
                              "Vale",
                              "Visita"};

// The reason of a failure, for the message that reports it.
QString motivo(const std::exception &Error)
{
    // The platform's own errors carry their text as a QString, so they are tried first; other
    // exceptions only offer what(), taken as UTF-8.
    if (const auto *propio = dynamic_cast<const plat::Error *>(&Error))
        return propio->message();
    return QString::fromUtf8(Error.what());
}

// The file chosen in the framework's file dialog, through the presenter; empty when cancelled.
QString elegirArchivo(bool Guardar, const QString &Titulo)
{
    QFileDialog dialogo;
    // Qt's own dialog is a plain widget that the presenter can run like the program's other
    // dialogs; the system's native one would be outside its control.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setWindowTitle(Titulo);
    dialogo.setAcceptMode(Guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, while opening accepts only a file that is
    // there.
    dialogo.setFileMode(Guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setNameFilters({QStringLiteral("Archivos de Texto (*.TXT *.txt)"),
                            QStringLiteral("Todos los Archivos (*)")});
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    const QStringList elegidos = dialogo.selectedFiles();
    // The dialog can be accepted with nothing selected, and first() on an empty list is not
    // allowed; that case is returned as a cancelled choice.
    return elegidos.isEmpty() ? QString() : elegidos.first();
}

// Creates a button of the bottom panel; the parent widget owns it. The object name must be Latin-1
// text, while the caption and hint arrive as QString because they contain accents and arrows.
QPushButton *boton(QWidget *Padre, const char *Nombre, const QString &Texto, const QString &Pista)
{
    auto *b = new QPushButton(Texto, Padre);
    b->setObjectName(QString::fromLatin1(Nombre));
    b->setToolTip(Pista);
    b->setMinimumHeight(44); // a finger's width on a touch screen
    // Clicking must move the focus to the button: that makes the code field emit editingFinished,
    // and so run CodigoExit, before the click is handled.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace editor_impresos

// Returns a reference to one string shared by the whole program, so callers both read and assign
// through it. Being a local static, it is created on first use and does not depend on the
// initialisation order of other globals.
QString &ModoLlamadaGENEIMPR()
{
    static QString modo;
    return modo;
}

// The list opens with an empty entry so that a format without a document type can be shown and
// chosen.
QStringList TfGENEIMPR::TiposDocumento()
{
    QStringList tipos = {QString()};
    for (const char *tipo : editor_impresos::kTipos)
        tipos.append(QString::fromLatin1(tipo));
    return tipos;
}

// The order matters here: the tables and data sources are named and linked first, because
// Construir binds its controls to DataSource1 and DataSourceHistorial. The handlers come after
// Construir, since they use widgets such as m_tipoDocumento and m_pbCancelar.
TfGENEIMPR::TfGENEIMPR(plat::Component *owner, QWidget *parent)
    : plat::Form(owner, parent)
    , Table1(new TOKTTable(this))
    , DataSource1(new TOKTDataSource(this))
    , Historial(new TOKTTable(this))
    , DataSourceHistorial(new TOKTDataSource(this))
{
    SetName(QStringLiteral("fGENEIMPR"));
    SetCaption(QStringLiteral("Configuración de Impresos"));
    Table1->SetName(QStringLiteral("Table1"));
    Table1->SetDatabaseName(QStringLiteral("Database"));
    Table1->SetTableName(QStringLiteral("IMPRESO"));
    // FindKey is called with a single value, the code, in Posicionar and Buscar1Click; that only
    // fits while the index is Codigo alone.
    Table1->SetIndexFieldNames(QStringLiteral("Codigo"));
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);
    Historial->SetName(QStringLiteral("Historial"));
    Historial->SetDatabaseName(QStringLiteral("Database"));
    Historial->SetTableName(QStringLiteral("CTRLIMPR"));
    // The index must begin with CodigoImpreso, the field paired with the master's Codigo below:
    // the history then follows the format shown in Table1, ordered by date, time and Id.
    Historial->SetIndexFieldNames(QStringLiteral("CodigoImpreso;Fecha;Hora;Id"));
    Historial->SetMasterFields(QStringLiteral("Codigo"));
    Historial->SetMasterSource(DataSource1);
    // The history is only displayed here; with the table read-only and AutoEdit off, typing in the
    // grid cannot change it.
    Historial->SetReadOnly(true);
    // The display format is set after opening because the field has to exist first. FindField
    // gives null if the table lacks the column, and then nothing is set.
    Historial->SetAfterOpen([](plat::DataSet &T) {
        if (plat::Field *hora = T.FindField(QStringLiteral("Hora")))
            hora->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    });
    DataSourceHistorial->SetName(QStringLiteral("DataSourceHistorial"));
    DataSourceHistorial->SetDataSet(Historial);
    DataSourceHistorial->SetAutoEdit(false);
    Construir();

    // Starting values of a new format. "Predeterminada" is one of the two fixed names in the
    // printer combo and counts as no particular printer in EsNombreImpresora.
    Table1->SetOnNewRecord([](plat::DataSet &T) {
        T.FieldByName(QStringLiteral("TipoDocumento"))->SetAsString(QStringLiteral("Otro"));
        T.FieldByName(QStringLiteral("Modo"))->SetAsString(QStringLiteral("Grafico"));
        T.FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("A4"));
        T.FieldByName(QStringLiteral("ImpresoraPorDefecto"))
            ->SetAsString(QStringLiteral("Predeterminada"));
    });
    // Hooked to the table rather than to the Aceptar button, so a post started by something else
    // is checked too. The check stops the post by throwing SilentAbort.
    Table1->SetBeforePost([this](plat::DataSet &) { ValidarAntesDeGrabar(); });
    Table1->SetAfterPost([this](plat::DataSet &T) {
        // A new document type typed by the user joins the list of the running form.
        const QString tipo = T.FieldByName(QStringLiteral("TipoDocumento"))->AsString();
        // findText compares whole text and case, so "factura" is added beside "Factura". Sorting
        // afterwards puts the new type in its place and keeps the blank entry at the top.
        if (!tipo.isEmpty() && m_tipoDocumento->findText(tipo) < 0) {
            m_tipoDocumento->addItem(tipo);
            m_tipoDocumento->model()->sort(0);
        }
    });
    DataSource1->SetOnStateChange([this](plat::DataSource &) { EstadoCambiado(); });
    // Free makes the form destroy itself on closing, which AbrirEditorFormatosImpresos relies on:
    // it creates the form with new and keeps no pointer. The call mode is cleared so that it does
    // not outlive this editor.
    SetOnClose([](plat::Form &, plat::CloseAction &Accion) {
        ModoLlamadaGENEIMPR().clear();
        Accion = plat::CloseAction::Free;
    });
    LoadedAll();
}

TfGENEIMPR::~TfGENEIMPR() = default;

void TfGENEIMPR::Construir()
{
    // Builds the widgets in code, top to bottom: menu, header fields, tabs and two button rows.
    // Pointers kept in members are those that other methods enable, focus or read; the rest are
    // local and live through their Qt parent.
    resize(1000, 640);
    auto *raiz = new QVBoxLayout(this);

    // Menu "Ficha". Keys the framework's standard handling runs (F5, F6, F11, F12, Esc) are
    // shown in the items but bound only once, there.
    auto *menu = new QMenuBar(this);
    QMenu *ficha = menu->addMenu(QStringLiteral("&Ficha"));
    ficha->setObjectName(QStringLiteral("Ficha1"));
    // Makes one menu entry and runs its action inside plat::guarded, so an exception is dealt with
    // there and does not escape into Qt's event loop. Qt shows text after a tab in the shortcut
    // column without binding it, so "\tF5" is only a label.
    const auto item = [&](const char *Nombre, const QString &Texto, auto &&Accion) {
        QAction *a = ficha->addAction(Texto);
        a->setObjectName(QString::fromLatin1(Nombre));
        connect(a, &QAction::triggered, this, [this, Accion] { plat::guarded(Accion, this); });
        return a;
    };
    // F3 is bound here because it is not among the keys the standard handling runs. Moving to
    // Salir also takes the focus out of the field being edited.
    QAction *panel = item("IralPaneldeControl1", QStringLiteral("&Ir al Panel de Control"),
                          [this] { m_pbSalir->setFocus(); });
    panel->setShortcut(Qt::Key_F3);
    m_agregar = item("Agregar1", QStringLiteral("&Agregar\tF5"), [this] { AgregarClick(); });
    m_eliminar = item("Eliminar1", QStringLiteral("&Eliminar\tF6"), [this] { Eliminar1Click(); });
    m_eliminacionMultiple = item("EliminacionMultiple1", QStringLiteral("Eliminación &Múltiple..."),
                                 [this] { EliminacionMultiple1Click(); });
    m_buscar =
        item("Buscar1", QStringLiteral("&Buscar Registro...\tF11"), [this] { Buscar1Click(); });
    m_filtrar = item("FiltrarRegistros1", QStringLiteral("&Filtrar Registros...\tF12"),
                     [this] { FiltrarRegistros1Click(); });
    m_copiar = item("CopiarRegistros1", QStringLiteral("Copiar &Registros a Otras Empresas..."),
                    [this] { CopiarRegistros1Click(); });
    // The framework has no multi-company mode yet: the copy stays hidden, as it is outside it.
    m_copiar->setVisible(false);
    m_cancelar = item("CancelarEdicion1", QStringLiteral("&Cancelar Edición\tEsc"),
                      [this] { pbCancelarClick(); });
    m_listado = item("ListadoProgramable1", QStringLiteral("Listado &Programable..."),
                     [this] { ListadoProgramable1Click(); });
    QAction *documentacion =
        item("DocumentacionElectronica1", QStringLiteral("&Documentación Electrónica..."), [] {});
    documentacion->setEnabled(false);
    ficha->addSeparator();
    m_cerrar = item("Cerrar1", QStringLiteral("C&errar"), [this] { close(); });
    raiz->setMenuBar(menu);

    // Header.
    auto *cabecera = new QFormLayout;
    cabecera->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Binds a control to a field of Table1 and returns the same pointer, so a control can be
    // created, bound and stored in one expression. The auto parameter lets it serve both edits and
    // combos.
    const auto enlazar = [this](auto *Control, const char *Campo) {
        Control->SetDataSource(DataSource1);
        Control->SetDataField(QString::fromLatin1(Campo));
        Control->setMinimumHeight(36);
        return Control;
    };
    m_codigo = enlazar(new plat::DBEdit(this, this, QStringLiteral("EditCodigo")), "Codigo");
    m_descripcion =
        enlazar(new plat::DBEdit(this, this, QStringLiteral("EditDescripcion")), "Descripcion");
    m_tipoDocumento = enlazar(
        new plat::DBComboBox(this, this, QStringLiteral("ComboTipoDocumento")), "TipoDocumento");
    m_tipoDocumento->setEditable(true);
    m_tipoDocumento->addItems(TiposDocumento());
    m_modo = enlazar(new plat::DBComboBox(this, this, QStringLiteral("ComboModo")), "Modo");
    m_modo->addItems({QStringLiteral("Grafico"), QStringLiteral("Texto"), QStringLiteral("ASCII"),
                      QStringLiteral("MSWord")});
    m_formato =
        enlazar(new plat::DBComboBox(this, this, QStringLiteral("ComboFormato")), "Formato");
    m_formato->setEditable(true);
    m_formato->addItems({QStringLiteral("A4"), QStringLiteral("A4-Apaisado"), QStringLiteral("A5"),
                         QStringLiteral("A5-Apaisado"), QStringLiteral("Sin Formato")});
    cabecera->addRow(QStringLiteral("Código"), m_codigo);
    cabecera->addRow(QStringLiteral("Descripción"), m_descripcion);
    auto *fila = new QHBoxLayout;
    fila->addWidget(m_tipoDocumento, 3);
    fila->addWidget(new QLabel(QStringLiteral("Modo"), this));
    fila->addWidget(m_modo, 1);
    fila->addWidget(new QLabel(QStringLiteral("Formato"), this));
    fila->addWidget(m_formato, 1);
    cabecera->addRow(QStringLiteral("Tipo Documento"), fila);
    raiz->addLayout(cabecera);
    // editingFinished comes when the field loses the focus or Enter is pressed, so the code is
    // checked as soon as the user leaves it and not only on saving.
    connect(m_codigo, &QLineEdit::editingFinished, this,
            [this] { plat::guarded([this] { CodigoExit(); }, this); });
    // textEdited comes only from typing, not from text set by the program, so moving between
    // records does not mark the key as changed.
    connect(m_codigo, &QLineEdit::textEdited, this, [this] {
        if (Table1->State() == plat::DataSetState::Edit)
            m_claveCambiada = true;
    });

    // Tabs.
    m_pestanas = new QTabWidget(this);
    m_pestanas->setObjectName(QStringLiteral("PageControl1"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoInstrucciones"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFont(QFont(QStringLiteral("Courier New"), 11));
    // Connects the plain text editor to the field Instrucciones by hand. Typing goes through
    // MemoCambiado, which puts the record in edit and marks the link modified; UpdateRecord then
    // runs OnUpdateData, which writes the text to the field. In the other direction, data and
    // editing changes call MostrarMemo.
    m_enlaceMemo = std::make_unique<plat::FieldDataLink>();
    m_enlaceMemo->SetDataSource(DataSource1);
    m_enlaceMemo->SetFieldName(QStringLiteral("Instrucciones"));
    m_enlaceMemo->OnDataChange = [this] { MostrarMemo(); };
    m_enlaceMemo->OnEditingChange = [this] { MostrarMemo(); };
    m_enlaceMemo->OnUpdateData = [this] {
        // The editor shows line feeds; the text keeps the line ends it had.
        if (plat::Field *campo = m_enlaceMemo->Field())
            campo->SetAsString(m_memo->toPlainText().replace(u'\n', m_finLineaMemo));
    };
    // textChanged also fires when MostrarMemo loads text with setPlainText; m_mostrandoMemo is
    // what lets MemoCambiado tell that apart from typing.
    connect(m_memo, &QPlainTextEdit::textChanged, this,
            [this] { plat::guarded([this] { MemoCambiado(); }, this); });
    m_pestanas->addTab(m_memo, QStringLiteral("Instrucciones"));

    auto *adicional = new QWidget(this);
    auto *formAdicional = new QFormLayout(adicional);
    // The two fixed names come before the printers installed on this machine, which are read once
    // when the form is built; a printer added later appears on the next opening.
    m_impresora = new plat::DBComboBox(this, adicional, QStringLiteral("ComboImpresora"));
    m_impresora->addItems(
        QStringList({QStringLiteral("Predeterminada"), QStringLiteral("Ninguna")}) +
        QPrinterInfo::availablePrinterNames());
    m_control = new plat::DBComboBox(this, adicional, QStringLiteral("ComboControlImpresion"));
    m_control->addItems({QString(), QStringLiteral("Ninguno"), QStringLiteral("Por Defecto"),
                         QStringLiteral("Advertencia"), QStringLiteral("Bloqueo"),
                         QStringLiteral("Advertencia solo para Eliminar"),
                         QStringLiteral("Bloqueo solo para Eliminar")});
    // Left empty here; Abrir fills it with the table names just before the tables are opened.
    m_tablaControl = new plat::DBComboBox(this, adicional, QStringLiteral("ComboTablaControl"));
    m_tablaControl->setEditable(true);
    enlazar(m_impresora, "ImpresoraPorDefecto");
    enlazar(m_control, "ControlImpresion");
    enlazar(m_tablaControl, "TablaControlImpresion");
    formAdicional->addRow(QStringLiteral("Impresora por Defecto"), m_impresora);
    formAdicional->addRow(QStringLiteral("Tipo de Control de Impresión"), m_control);
    formAdicional->addRow(QStringLiteral("Tabla de Control de Impresión"), m_tablaControl);
    m_pestanas->addTab(adicional, QStringLiteral("Adicional"));

    m_rejilla = new TOKTDBGrid(this, this);
    m_rejilla->SetName(QStringLiteral("DBGridHistorial"));
    m_rejilla->SetDataSource(DataSourceHistorial);
    // Field names are plain ASCII, but the titles are shown to the user and are read as UTF-8, so
    // a title may carry accents.
    const struct
    {
        const char *campo;
        const char *titulo;
        int ancho;
    } columnas[] = {
        {"Fecha", "Fecha", 110},           {"Hora", "Hora", 80},
        {"NombreTabla", "Tabla", 150},     {"ClaveRegistro", "N.Documento (Clave Registro)", 260},
        {"CodigoUsuario", "Usuario", 120}, {"Id", "Id", 70}};
    for (const auto &c : columnas) {
        ColumnaRejilla *columna = m_rejilla->Columns().Add();
        columna->SetFieldName(QString::fromLatin1(c.campo));
        columna->SetTitleCaption(QString::fromUtf8(c.titulo));
        columna->SetWidth(c.ancho);
    }
    m_rejilla->Columns().Add(); // the empty last column
    m_pestanas->addTab(m_rejilla, QStringLiteral("Historial"));
    raiz->addWidget(m_pestanas, 1);

    // The bottom panel: two rows of buttons large enough for a finger.
    auto *panel1 = new QHBoxLayout;
    auto *panel2 = new QHBoxLayout;
    m_pbConforme = editor_impresos::boton(this, "pbConforme", QStringLiteral("Aceptar"),
                                          QStringLiteral("Aceptar y grabar los datos actuales"));
    m_pbCancelar = editor_impresos::boton(this, "pbCancelar", QStringLiteral("Cancelar"),
                                          QStringLiteral("Cancelar la edicion sin grabar"));
    QPushButton *primero = editor_impresos::boton(this, "pbPrimero", QStringLiteral("|◀ Primero"),
                                                  QStringLiteral("Ir al primer registro"));
    QPushButton *anterior = editor_impresos::boton(this, "pbAnterior", QStringLiteral("◀ Anterior"),
                                                   QStringLiteral("Ir al registro anterior"));
    QPushButton *siguiente =
        editor_impresos::boton(this, "pbSiguiente", QStringLiteral("Siguiente ▶"),
                               QStringLiteral("Ir al registro siguiente"));
    QPushButton *ultimo = editor_impresos::boton(this, "pbUltimo", QStringLiteral("Último ▶|"),
                                                 QStringLiteral("Ir al ultimo registro"));
    m_pbRefrescar = editor_impresos::boton(this, "pbRefrescar", QStringLiteral("Refrescar"),
                                           QStringLiteral("Refrescar todas las tablas"));
    m_pbEliminar = editor_impresos::boton(this, "pbEliminar", QStringLiteral("Eliminar"),
                                          QStringLiteral("Eliminar el registro actual"));
    m_pbAgregar = editor_impresos::boton(this, "pbAgregar", QStringLiteral("Agregar"),
                                         QStringLiteral("Agregar registros"));
    m_pbSalir =
        editor_impresos::boton(this, "pbSalir", QStringLiteral("Salir"), QStringLiteral("Salir"));
    QPushButton *importar = editor_impresos::boton(
        this, "pbImportar", QStringLiteral("Importar..."),
        QStringLiteral("Importar las instrucciones desde un fichero de texto (ASCII)"));
    QPushButton *exportar = editor_impresos::boton(
        this, "pbExportar", QStringLiteral("Exportar..."),
        QStringLiteral("Exportar las instrucciones a un fichero de texto (ASCII)"));
    QPushButton *fuente =
        editor_impresos::boton(this, "pbFont", QStringLiteral("Fuente..."),
                               QStringLiteral("Cambiar el font de las instrucciones"));
    QPushButton *simularBoton = editor_impresos::boton(
        this, "pbPrevisualizar_Simular", QStringLiteral("Salvar y Simular (F9)"),
        QStringLiteral("Salvar y Simular la previsualización del informe"));
    // Links a button to a method of the form by member pointer and runs it inside plat::guarded,
    // as the menu entries do. Only methods without parameters and result fit.
    const auto pulsar = [this](QPushButton *b, void (TfGENEIMPR::*Accion)()) {
        connect(b, &QPushButton::clicked, this,
                [this, Accion] { plat::guarded([this, Accion] { (this->*Accion)(); }, this); });
    };
    pulsar(m_pbConforme, &TfGENEIMPR::pbConformeClick);
    pulsar(m_pbCancelar, &TfGENEIMPR::pbCancelarClick);
    pulsar(primero, &TfGENEIMPR::pbPrimeroClick);
    pulsar(anterior, &TfGENEIMPR::pbAnteriorClick);
    pulsar(siguiente, &TfGENEIMPR::pbSiguienteClick);
    pulsar(ultimo, &TfGENEIMPR::pbUltimoClick);
    pulsar(m_pbRefrescar, &TfGENEIMPR::pbRefrescarClick);
    pulsar(m_pbEliminar, &TfGENEIMPR::Eliminar1Click);
    pulsar(m_pbAgregar, &TfGENEIMPR::AgregarClick);
    // close() belongs to QWidget and returns a bool, so it does not fit the pointer type pulsar
    // takes and is connected directly.
    connect(m_pbSalir, &QPushButton::clicked, this, &QWidget::close);
    pulsar(importar, &TfGENEIMPR::pbImportarClick);
    pulsar(exportar, &TfGENEIMPR::pbExportarClick);
    pulsar(fuente, &TfGENEIMPR::pbFontClick);
    pulsar(simularBoton, &TfGENEIMPR::pbPrevisualizar_SimularClick);
    for (QPushButton *b :
         {m_pbConforme, m_pbCancelar, primero, anterior, siguiente, ultimo, m_pbRefrescar})
        panel1->addWidget(b);
    for (QPushButton *b :
         {m_pbEliminar, m_pbAgregar, importar, exportar, fuente, simularBoton, m_pbSalir})
        panel2->addWidget(b);
    raiz->addLayout(panel1);
    raiz->addLayout(panel2);

    // The standard keys, with the form's own F9 before them.
    VistaPreviaTeclas &teclas = VistaPreviaTeclas::De(*this);
    // The present handler is copied before it is replaced. The new one calls that copy; calling
    // teclas.OnKeyDown instead would call itself without end.
    auto estandar = teclas.OnKeyDown;
    teclas.OnKeyDown = [this, estandar](QWidget &Formulario, int &Key,
                                        Qt::KeyboardModifiers Shift) {
        // Only F9 with no modifier is taken. Key is set to 0 to mark it as used, and returning
        // here keeps it from the standard handler; other keys, Shift+F9 included, go on to it
        // unchanged.
        if (Key == Qt::Key_F9 && Shift == Qt::NoModifier) {
            Key = 0;
            pbPrevisualizar_SimularClick();
            return;
        }
        if (estandar)
            estandar(Formulario, Key, Shift);
    };
}

bool TfGENEIMPR::Abrir()
{
    if (TModuloDatos *modulo = TModuloDatos::Instancia()) {
        // A user barred from "Modificar Impresos" sees the formats read-only.
        if (!modulo->EsProcesoAutorizado(Servicios().UsuarioActual,
                                         QStringLiteral("Modificar Impresos"))) {
            // Must be set before the tables are opened below. AgregarClick, pbImportarClick and
            // MostrarMemo ask ReadOnly later, so this one setting also closes those ways of
            // changing a format; without AutoEdit, typing in a control does not try to start an
            // edit.
            Table1->SetReadOnly(true);
            DataSource1->SetAutoEdit(false);
        }
    }
    // The lists are filled before the tables open: a list that changes its current item while
    // a record is shown would write it.
    QStringList tablas =
        ArchivosEstructura::GetTablasFromArchivoCfg(QStringLiteral("ExcluirTablasBDGeneral"))
            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    tablas.sort(Qt::CaseInsensitive);
    m_tablaControl->addItems(tablas);
    Marco().AbrirTablasForm(*this);
    // Whether opening worked is judged by the main table alone. Closing leads to OnClose and so to
    // the form being freed; after false the caller must not touch the form again, and
    // AbrirEditorFormatosImpresos returns at once.
    if (!Table1->Active()) {
        close();
        return false;
    }
    // The programmable listing is offered once the listings' part is installed.
    m_listado->setEnabled(bool(HerramientasDocumentos().ListadoProgramable));
    m_pestanas->setCurrentIndex(0);
    // Called directly so that buttons, menu and code field match the table's state from the start,
    // without depending on a state change having been reported.
    EstadoCambiado();
    m_pbSalir->setFocus();
    return true;
}

void TfGENEIMPR::Posicionar(const QString &Codigo)
{
    // An empty code means no particular format, and the record shown after opening stays. The
    // table must already be active, so Abrir has to come first.
    if (!Codigo.isEmpty() && Table1->Active())
        Table1->FindKey({Codigo});
}

// ---- States ------------------------------------------------------------------------------------

void TfGENEIMPR::EstadoCambiado()
{
    // Sets what the user may do from the state of Table1. While a record is edited or inserted
    // only accepting and cancelling make sense, so adding, deleting, searching, filtering and
    // refreshing are disabled; back in browse it is the other way round.
    const plat::DataSetState estado = Table1->State();
    const bool editando =
        estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert;
    const bool insertando = estado == plat::DataSetState::Insert;
    // The code is the key, so it can be typed only while inserting. The background takes the
    // button colour otherwise, to show that the field is locked.
    m_codigo->setReadOnly(!insertando);
    QPalette paleta = m_codigo->palette();
    paleta.setColor(QPalette::Base, insertando ? palette().color(QPalette::Base)
                                               : palette().color(QPalette::Button));
    m_codigo->setPalette(paleta);
    m_pbConforme->setEnabled(editando);
    m_pbCancelar->setEnabled(editando);
    m_cancelar->setEnabled(editando);
    for (QWidget *w : {static_cast<QWidget *>(m_pbRefrescar), static_cast<QWidget *>(m_pbEliminar),
                       static_cast<QWidget *>(m_pbAgregar)})
        w->setEnabled(!editando);
    for (QAction *a :
         {m_eliminar, m_agregar, m_eliminacionMultiple, m_buscar, m_filtrar, m_copiar, m_cerrar})
        a->setEnabled(!editando);
    // The mark of a changed key belongs to one edit; once the record is posted or cancelled it
    // must not reach the next one.
    if (!editando)
        m_claveCambiada = false;
}

// ---- The instruction memo ----------------------------------------------------------------------

void TfGENEIMPR::MostrarMemo()
{
    // Loads the field's text into the memo. Without a field, for example before the tables are
    // open, the memo is empty and read-only.
    const plat::Field *campo = m_enlaceMemo->Field();
    QString texto = campo ? campo->AsString() : QString();
    m_memo->setReadOnly(!campo || Table1->ReadOnly());
    // Text typed but not yet written to the field takes precedence: without this return, the
    // editing change that the first keystroke causes would put the old text back over it.
    if (m_enlaceMemo->Modified())
        return;
    // Remembers the line ends so that editing does not alter them: "A\r\nB" is shown as "A\nB",
    // and OnUpdateData writes "A\r\nB" again. Text with no "\r\n", an empty one included, is
    // written with "\n".
    m_finLineaMemo =
        texto.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // setPlainText moves the cursor to the start and empties the undo history, so it is skipped
    // when the memo already shows this text.
    if (m_memo->toPlainText() == texto)
        return;
    m_mostrandoMemo = true;
    m_memo->setPlainText(texto);
    m_mostrandoMemo = false;
}

void TfGENEIMPR::MemoCambiado()
{
    // The change comes from MostrarMemo loading the field, not from the user, and must not start
    // an edit.
    if (m_mostrandoMemo)
        return;
    // Marked before Edit(), because starting the edit calls MostrarMemo through OnEditingChange,
    // and only the modified mark keeps it from discarding what was just typed.
    m_enlaceMemo->SetModified(true);
    // If there is no field or the edit is refused, the typed text cannot be kept: the mark is
    // withdrawn first, since MostrarMemo would otherwise return early, and the field's text is
    // shown again.
    if (!m_enlaceMemo->Field() || !m_enlaceMemo->Edit()) {
        m_enlaceMemo->SetModified(false);
        MostrarMemo();
    }
}

// ---- Validation and saving ---------------------------------------------------------------------

void TfGENEIMPR::ValidarAntesDeGrabar()
{
    const plat::DataSetState estado = Table1->State();
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert)
        return;
    if (m_pbCancelar->hasFocus())
        return;
    const auto campo = [this](const char *Nombre) {
        return Table1->FieldByName(QString::fromLatin1(Nombre));
    };
    // Spaces alone count as blank, so "  " is refused. The trimming serves only the test; the code
    // is stored as typed.
    if (campo("Codigo")->AsString().trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡No es posible crear registros con el código en blanco!"));
        // The user has already been told why, so the exception carries no message; Grabar catches
        // it and just returns false.
        throw plat::SilentAbort();
    }
    // An ASCII format has no page size, so whatever was chosen in Formato is replaced. This
    // happens before the post and is saved together with it.
    if (campo("Modo")->AsString() == QLatin1String("ASCII"))
        campo("Formato")->SetAsString(QStringLiteral("Sin Formato"));
    // Stays empty when there is no data module, its parameter table is closed or the field does
    // not exist; the print control fields are then not required.
    QString general;
    if (TModuloDatos *modulo = TModuloDatos::Instancia()) {
        if (modulo->ParamGenerales->Active()) {
            if (const plat::Field *f =
                    modulo->ParamGenerales->FindField(QStringLiteral("ControlImpresionGeneral")))
                general = f->AsString();
        }
    }
    // With a general print control other than "Ninguno", both fields must be filled. They are only
    // tested for being empty: with "Bloqueo" as general value, a format with ControlImpresion
    // "Ninguno" passes the first test but is still refused if its table is blank.
    if (!general.isEmpty() && general != QLatin1String("Ninguno")) {
        if (campo("ControlImpresion")->AsString().isEmpty()) {
            MensajeAviso(
                QStringLiteral("¡Debe indicar una modalidad para el Control de Impresión!"));
            throw plat::SilentAbort();
        }
        if (campo("TablaControlImpresion")->AsString().isEmpty()) {
            MensajeAviso(QStringLiteral("¡Debe indicar una tabla para el Control de Impresión!"));
            throw plat::SilentAbort();
        }
    }
}

bool TfGENEIMPR::Grabar(bool AntesDeSimular)
{
    // Nothing pending counts as success, so F9 on a record that is not being edited goes straight
    // on to the simulation. The state is kept from before the post because the message below
    // depends on it.
    const plat::DataSetState estado = Table1->State();
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert)
        return true;
    try {
        Table1->Post();
        return true;
    } catch (const plat::SilentAbort &) {
        // This catch has to stand before the one for std::exception, or a refusal already
        // explained by the validation could bring up a second message.
        return false; // the validation has said why
    } catch (const std::exception &error) {
        // The record stays as the user left it (in edit or insert), so nothing typed is lost.
        const QString texto =
            estado == plat::DataSetState::Edit
                ? QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo "
                                 "modificado por otro usuario.")
            : AntesDeSimular ? QStringLiteral("¡ Este registro ya existe !")
                             : QStringLiteral("¡ El registro no ha sido grabado !");
        MensajeAviso(texto + QStringLiteral("\nMotivo: ") + editor_impresos::motivo(error));
        return false;
    }
}

void TfGENEIMPR::pbConformeClick()
{
    // Read before saving, because a successful post leaves the insert state. After a new format an
    // empty one is started, for entering several in a row; after a changed one the form stays on
    // it.
    const bool insertando = Table1->State() == plat::DataSetState::Insert;
    if (!Grabar(false) || !insertando)
        return;
    Table1->Append();
    m_codigo->setFocus();
}

void TfGENEIMPR::pbCancelarClick()
{
    const plat::DataSetState estado = Table1->State();
    if (estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert)
        Table1->Cancel();
}

void TfGENEIMPR::CodigoExit()
{
    const plat::DataSetState estado = Table1->State();
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert)
        return;
    // Writes the edit's text to the field first; otherwise the code read on the next line could be
    // the one from before the typing.
    m_codigo->Link().UpdateRecord();
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString().trimmed();
    // Leaving the code blank abandons the edit: for a new record, the whole insertion is cancelled
    // without a message.
    if (codigo.isEmpty()) {
        Table1->Cancel();
        return;
    }
    const bool insertando = estado == plat::DataSetState::Insert;
    // An existing record whose key was not touched would find itself in the count below and be
    // reported as a duplicate.
    if (!insertando && !m_claveCambiada)
        return;
    // Asked of the database directly, so a format that a filter hides from Table1 is found as
    // well. The code travels as a parameter, so quotes in it do no harm to the statement.
    const plat::sql::Result filas = Sesion().Conexion().execute(
        QStringLiteral("SELECT COUNT(*) FROM IMPRESO WHERE Codigo = ?"), {codigo});
    if (filas.value(0, 0).toInt() == 0)
        return;
    // This is an early warning and does not stop anything by itself. Inserting a code that exists
    // gives a count of 1, the message, and the focus back in the field; whether the record can be
    // saved is decided when it is posted.
    MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
    if (insertando)
        m_codigo->setFocus();
}

// ---- Navigation --------------------------------------------------------------------------------

void TfGENEIMPR::pbPrimeroClick()
{
    Table1->First();
}

void TfGENEIMPR::pbAnteriorClick()
{
    Table1->Prior();
    // The position is tested after moving, so the message tells the user that there is nothing
    // further back; pbSiguienteClick does the same at the other end.
    if (Table1->Bof())
        MensajeInformacion(QStringLiteral("Está Vd. en el primer registro"));
}

void TfGENEIMPR::pbSiguienteClick()
{
    Table1->Next();
    if (Table1->Eof())
        MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
}

void TfGENEIMPR::pbUltimoClick()
{
    Table1->Last();
}

void TfGENEIMPR::pbRefrescarClick()
{
    Marco().RefrescarTablasForm(*this, QStringLiteral("Apertura/Cierre"));
}

void TfGENEIMPR::AgregarClick()
{
    // The button and the menu entry depend only on the editing state, so for a user with read-only
    // access they look enabled and the call is stopped here.
    if (Table1->ReadOnly())
        return;
    Table1->Append();
    m_pestanas->setCurrentIndex(0);
    m_codigo->setFocus();
}

void TfGENEIMPR::Eliminar1Click()
{
    // Deleting is allowed only from browse and with a record present; a format being edited must
    // be saved or cancelled first.
    if (Table1->State() != plat::DataSetState::Browse || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("¿ Está seguro de querer eliminar el registro ?"),
                    QStringLiteral("NO"), respuesta);
    // "NO" is the proposed answer and only an exact "SI" deletes, so closing the question with any
    // other result leaves the record alone.
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        Table1->Delete();
    } catch (const plat::SilentAbort &) {
        // Passed on untouched to the guarded call around the button, so a silent cancellation does
        // not show the message of a failed deletion. It must come before the general catch.
        throw;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡ Este registro no puede eliminarse !\nMotivo: ") +
                     editor_impresos::motivo(error));
    }
}

void TfGENEIMPR::EliminacionMultiple1Click()
{
    if (TModuloDatos *modulo = TModuloDatos::Instancia())
        modulo->EliminacionMultipleRegistros(*Table1, QString());
}

void TfGENEIMPR::Buscar1Click()
{
    // FindKey moves to another record, which must not happen in the middle of an edit.
    if (Table1->State() != plat::DataSetState::Browse)
        return;
    TfGENEBUSG busqueda(this);
    const std::optional<QStringList> clave =
        busqueda.BusquedaGeneral(QStringLiteral("IMPRESO"), QString(), QString());
    // No value means that nothing was chosen. The first value of the key is the code, matching the
    // index of Table1.
    if (clave && !clave->isEmpty())
        Table1->FindKey({clave->first()});
}

void TfGENEIMPR::FiltrarRegistros1Click()
{
    if (Table1->State() != plat::DataSetState::Browse)
        return;
    TfGENEFILT filtro(this);
    filtro.FiltrarRegistros(*Table1);
}

void TfGENEIMPR::CopiarRegistros1Click()
{
    fGENECOPI().CopiarRegistrosAOtrasEmpresas(*Table1);
}

void TfGENEIMPR::ListadoProgramable1Click()
{
    DatosVentanasPrograma::ListadoProgramableTabla(*Table1);
}

// ---- Instruction text as a file, font --------------------------------------------------------

void TfGENEIMPR::pbImportarClick()
{
    const QString archivo =
        editor_impresos::elegirArchivo(false, QStringLiteral("Importar desde un Archivo de Texto"));
    if (archivo.isEmpty())
        return;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("No se puede leer el archivo ") + archivo +
                     QStringLiteral(": ") + f.errorString());
        return;
    }
    // The file is read as ANSI text, the encoding pbExportarClick writes, so exported instructions
    // can be imported again. Reading comes before Edit(), so a file that cannot be read does not
    // leave the record in edit.
    const QString texto = plat::TextoDeAnsi(f.readAll());
    const plat::DataSetState estado = Table1->State();
    // During an edit or insertion the text goes into that record. Otherwise an edit is started,
    // which needs a table that can be written and a record to change.
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert) {
        if (Table1->ReadOnly() || Table1->IsEmpty()) {
            MensajeAviso(QStringLiteral("El registro no está en edición: no se pueden importar "
                                        "las instrucciones."));
            return;
        }
        Table1->Edit();
    }
    // Replaces the whole text in the field but does not post it: the user can still cancel, or
    // save it with Aceptar or F9.
    Table1->FieldByName(QStringLiteral("Instrucciones"))->SetAsString(texto);
}

void TfGENEIMPR::pbExportarClick()
{
    // An empty table has nothing to export, except while its first record is being inserted, whose
    // text already exists in the form.
    if (Table1->IsEmpty() && Table1->State() != plat::DataSetState::Insert)
        return;
    // Brings text still in the memo into the field, so the file gets what the user sees, even if
    // it has not been saved.
    m_enlaceMemo->UpdateRecord();
    const QString archivo =
        editor_impresos::elegirArchivo(true, QStringLiteral("Exportar a un Archivo de Texto"));
    if (archivo.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was. No text mode is used: the line ends go out as the
    // field has them.
    QSaveFile f(archivo);
    const QByteArray bytes =
        plat::TextoAAnsi(Table1->FieldByName(QStringLiteral("Instrucciones"))->AsString());
    // The steps run left to right and stop at the first failure; a short write counts as one, and
    // then commit() is not reached.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        MensajeAviso(QStringLiteral("No se puede escribir el archivo ") + archivo +
                     QStringLiteral(": ") + f.errorString());
    }
}

void TfGENEIMPR::pbFontClick()
{
    // Changes only how this form's memo looks; the font is not part of the format and nothing is
    // written to the record.
    QFontDialog dialogo(m_memo->font(), this);
    dialogo.setOption(QFontDialog::DontUseNativeDialog);
    if (plat::presenter().execModal(dialogo) == QDialog::Accepted)
        m_memo->setFont(dialogo.selectedFont());
}

// ---- Simulation --------------------------------------------------------------------------------

void TfGENEIMPR::pbPrevisualizar_SimularClick()
{
    // F9 is pressed with the focus still in the memo, so its text has not been written to the
    // field by leaving it; without this the latest changes would be missing from both the save and
    // the simulation.
    m_enlaceMemo->UpdateRecord();
    // A failed save has already been explained to the user, and simulating then would show a
    // format other than the one on screen.
    if (!Grabar(true))
        return;
    if (Table1->IsEmpty())
        return;
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    // The engine's print call takes no arguments; the format's code and the wish for a preview
    // travel in this shared state, so it is filled before the engine is created.
    GlobalesImpreso &g = ProtocoloImpreso();
    g.NombreFormLlamadaImpreso = QStringLiteral("fGENEIMPR");
    g.VisualizacionPreviaImpreso = true;
    g.CodigoImpresoActual = codigo;
    TfGENELIMP motor(this);
    MarcoFormularios &servicios = Marco();
    // Creates the header and line tables that stand in for a real document's data; CodigoTemporal
    // is the key of the first and the first key column of the second. If the first fails the
    // second is not tried, and there is no simulation.
    if (!servicios.CreacionTablaOK(*motor.Temporal,
                                   QStringLiteral("Tabla Temporal\r\n"
                                                  "/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                                  "/I/1/<Primary>/CodigoTemporal"),
                                   -1) ||
        !servicios.CreacionTablaOK(*motor.LTemporal,
                                   QStringLiteral("Tabla Temporal 1\r\n"
                                                  "/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                                  "/C/2/Linea/ftSmallint/0/*\r\n"
                                                  "/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                                  "/I/1/<Primary>/CodigoTemporal;Linea;LineaMemo"),
                                   -1)) {
        return;
    }
    // The index begins with the field that links lines to their header, so the lines of a header
    // are found in order of Linea and LineaMemo.
    motor.LTemporal->SetIndexFieldNames(QStringLiteral("CodigoTemporal;Linea;LineaMemo"));
    motor.LTemporal->SetMasterFields(QStringLiteral("CodigoTemporal"));
    plat::sql::Connection &c = *motor.Temporal->Connection();
    // Rows left by an earlier simulation would be printed too, and would clash with the fixed key
    // 1 inserted next. Lines are removed before the header they belong to.
    c.execute(QStringLiteral("DELETE FROM ") + motor.LTemporal->TableName());
    c.execute(QStringLiteral("DELETE FROM ") + motor.Temporal->TableName());
    // One header with key 1 and one line (1, 1, 0) with the same key are enough for the engine to
    // go through the format's header and line parts once.
    c.execute(QStringLiteral("INSERT INTO ") + motor.Temporal->TableName() +
              QStringLiteral(" (CodigoTemporal) VALUES (1)"));
    c.execute(QStringLiteral("INSERT INTO ") + motor.LTemporal->TableName() +
              QStringLiteral(" (CodigoTemporal, Linea, LineaMemo) VALUES (1, 1, 0)"));
    // Opened only after the rows have been inserted through SQL, so both tables see them from the
    // start.
    motor.Temporal->Open();
    motor.LTemporal->Open();
    // The simulated pages are shown in the preview window, which frees them when it closes.
    motor.ImprimirDocumento();
}

void AbrirEditorFormatosImpresos(const QString &Codigo)
{
    // Set before the form is created, so that it is in place while the form is built and opened;
    // the form's OnClose clears it.
    ModoLlamadaGENEIMPR() = editor_impresos::kContexto;
    auto *editor = new TfGENEIMPR(&plat::Component::Application());
    // On failure the form has already closed itself, and its close action frees it, so it is
    // neither used nor deleted here.
    if (!editor->Abrir())
        return;
    editor->Posicionar(Codigo);
    // Qt applies the modality when a window is shown, so it has to be set before show(). show()
    // returns at once: the caller goes on while the editor is open and gets no result from it.
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
}
