#pragma once

#include "base/component.h"
#include "common/colores_fuentes.h"
#include "common/servicios_aplicacion.h"
#include "marco_formularios.h"
#include "tema_servicios.h"
#include "temas.h"

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ColumnaRejilla;
struct ElementoInforme;
struct InformeRapido;
class QLabel;
class QAbstractItemView;
class QAction;
class QMenu;
class QMenuBar;
class QPainter;
class QKeySequence;
class TConexionADO;
class QStatusBar;
class QTimer;
class QTreeWidget;
class TOKTDBGrid;
class SesionPrograma;
class TOKTDatabase;
class TOKTTable;
namespace plat {
class DataSet;
class Form;
} // namespace plat

// How the user picks the company to change to (CambioEmpresa): the chosen company's code, or
// none when the choice is cancelled. The search of records installs its own; until then, and
// after InstalarSeleccionEmpresa(nullptr), the user is asked for the code in a prompt that lists
// the companies of EMPRESA, and a code that is not there is refused.
using SeleccionEmpresa = std::function<std::optional<int>()>;
void InstalarSeleccionEmpresa(SeleccionEmpresa seleccion);

// The hidden services form: one instance, named "fGENEINIC" and owned by the application
// object, created at start-up and kept for the run. It works on the database connections of the
// program's session (SesionPrograma, made before it and freed after it), shows every message of
// the framework and keeps the silent mode of the running process.
//
// Silent mode: while GradoSilencioProceso is exactly "Silenciosa", the message routines of the
// common set collect their texts in MensajeProceso (each after CR LF) instead of showing them,
// questions take their default answer and prompts keep their value. Mensaje itself always shows.
class TfGENEINIC :
    public QWidget,
    public plat::Component,
    public MarcoFormularios,
    public TemaServicios
{
    Q_OBJECT

public:
    // The one instance, over the program's session, which must outlive it: throws plat::Error
    // when one exists already.
    TfGENEINIC(plat::Component *owner, SesionPrograma &Sesion);
    ~TfGENEINIC() override;

    // Creates the instance over Sesion as a component of the application object; Destruir
    // frees it (for the start-up and for tests). The session stays.
    static TfGENEINIC &Crear(SesionPrograma &Sesion);
    static void Destruir();
    static TfGENEINIC *Instancia() { return s_instancia; }

    // The session's connection components: the active company's database (the model database
    // until a company is activated), the general database, and a second company's.
    TOKTDatabase *const Database;
    TOKTDatabase *const DatabaseGeneral;
    TOKTDatabase *const DatabaseAlt;
    // The plain connections that follow Database and DatabaseAlt onto the same database, for the
    // statements run outside the data components; they join their transactions.
    TConexionADO *const ADOConnection;
    TConexionADO *const ADOConnectionAlt;

    // "Silenciosa" switches the silent mode of the message routines on; "Silencioso" silences
    // ShowMessage alone.
    QString GradoSilencioProceso;
    QString MensajeProceso; // the messages collected in the silent mode

    // The framework's message box. Tipo: "I" information, "A" warning, "E" fatal error (the
    // application is asked to end once it is closed; the caller's code still runs), "C" yes/no
    // question (Respuesta becomes "SI" or "NO"; ValorDefecto "SI" puts the focus on yes), "P"
    // prompt (starts from Respuesta, "Password" for a hidden entry that starts empty; Respuesta
    // becomes the accepted text, or empty when cancelled). A Texto holding "TRADUCIR:" loses its
    // first ten characters and has known English engine texts put into Spanish. While the
    // collection of messages is on (InicializarListaMensajes), "I", "A" and "E" are collected.
    // Every text shown or collected has its passwords masked.
    void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                 const QString &ValorDefecto) override;
    // Drives the progress window: "ON" opens it with the caption Titulo and the text Mensaje,
    // "OFF" closes it, the empty text updates its text. While one is open the main form's child
    // windows take no input; the last "OFF" gives it back to all of them and brings the child
    // that was active forward. Pending window messages are processed before it returns. Valor is
    // not used.
    void MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Valor,
                         const QString &Mensaje) override;
    // A plain message box with Msg. Under the grade "Silencioso" (not the message routines'
    // "Silenciosa", under which it still shows) Msg is collected in MensajeProceso instead
    // (after CR LF). Opciones is not read.
    void ShowMessage(const QString &Msg, const QString &Opciones = QString()) override;
    // The collection of messages: "ON" switches it on, anything else off; both empty
    // Servicios().ListaMensajes. While it is on, Mensaje appends the texts of kinds "I", "A" and
    // "E", each followed by CR LF, to ListaMensajes instead of showing them (and "E" then does
    // not end the program); questions and prompts are still asked.
    void InicializarListaMensajes(const QString &Estado) override;
    // Sets the degree of silence and empties the collected messages; Opciones is not used.
    void SetGradoSilencioProceso(const QString &Grado, const QString &Opciones = QString());
    bool EnModoSilencioso() const override;
    // Collects a text in MensajeProceso, after CR LF.
    void AnadirMensajeProceso(const QString &Texto) override;
    // The session's connection components in component order: Database, DatabaseGeneral and
    // DatabaseAlt.
    std::vector<TOKTDatabase *> ConexionesAplicacion() override;
    TOKTDatabase &ConexionEmpresa() override { return *Database; }
    TOKTDatabase &ConexionGeneral() override { return *DatabaseGeneral; }
    TOKTDatabase &ConexionAlternativa() override { return *DatabaseAlt; }
    plat::Component &PropietarioComponentes() override { return *this; }
    const QStringList &NombresProgramasGrupos() const override { return ListaBreltoERPMAP; }
    QStringList &EmpresasAConsolidar() override { return ListaEmpresasAConsolidar; }

    // A fatal error asked the application to end (it ends when control reaches the event loop).
    bool TerminacionSolicitada() const { return m_terminacionSolicitada; }

    // The table's definition lines as the database's catalog holds them (scripts_tabla.cpp):
    // its columns in their order, the primary-key columns marked "*", then its indexes. Read from
    // NombreBaseDatos (one of the form's connections when it is on that database), or from the
    // general or the company connection by the table; empty for a table that does not exist. A
    // catalog that cannot be read is a failure that reaches the caller. The structure files'
    // routines are ArchivosEstructura's (estructuras.h).
    QString GetScriptCfgTablaFromDB(const QString &NombreTabla, const QString &NombreBaseDatos);

    // Company databases (empresas_bd.cpp). A company's database is the model database's alias
    // followed by the company's code (code 0: the model database itself).
    QString DatabaseNameEmpresa(int CodEmpresa);
    // The database of a table's name: the general database's for the tables kept there, else the
    // company connection's.
    QString DatabaseNameTabla(const QString &NombreTabla) override;
    // Prefijo ("BreltoERP" when empty), "_" and the program file's name.
    QString GetFullAPPLICATIONNAME(const QString &Prefijo = QString());
    // The parameter lines with which the services form connects a connection to a database.
    QStringList ParametrosConexion(const QString &NombreBaseDatos);
    // Points Database and ADOConnection at company CodEmpresa's database. Company 0 is the
    // model database for both (where Database starts): the general database has a connection
    // of its own. The isolation level of the settings is set on Database once it connects; a
    // level that is not one of the four names is refused before anything is closed. Failures
    // raise plat::DatabaseError and leave both connections closed.
    void ActivarBaseDatosEmpresa(int CodEmpresa);
    // Points DatabaseAlt and ADOConnectionAlt at another database: NombreBaseDatos when given,
    // else the database of company CodEmpresa; CodEmpresa -1 names no company (the alias is then
    // the model database's). Nothing happens when both are on that database already. The
    // isolation level is checked as above; failures raise plat::DatabaseError and leave both
    // closed.
    void ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString &NombreBaseDatos);
    // "SET TRANSACTION ISOLATION LEVEL " and the configured level, which must be one of READ
    // UNCOMMITTED, READ COMMITTED, REPEATABLE READ and SERIALIZABLE (case and surrounding blanks
    // do not count); any other value throws plat::DatabaseError with a Spanish message.
    QString SentenciaNivelAislamiento();
    // The connection string of a plain connection to a database on a server (the configured
    // server when NombreServidor is empty). NombreDatabase: "?" and a catalog; "DatabaseGeneral"
    // or "DatabaseAlt" for those connections' databases; "Database" or empty for the active
    // company's; any other name is the catalog itself. Every value is written quoted as the
    // connection-string rules need, so none can add or change a property; the connect time-out
    // is TiempoEsperaConexionSQL; under Windows authentication no login is written.
    QString GetADOConnectionString(const QString &NombreDatabase,
                                   const QString &NombreServidor = QString());
    // Lets the user pick another company (SeleccionEmpresa) and activates it: EmpresaActual
    // becomes its code once its database is active. A cancelled choice changes nothing.
    void CambioEmpresa();
    // Makes a table or query work on company CodEmpresa's database (the active company's for 0)
    // through the alternative connection: its database name becomes "?" and that database.
    // Any other data set is left as it is.
    void AsignarDatabaseNameAlternativo(plat::DataSet &Tabla, int CodEmpresa) override;

    // Transactions (transacciones.cpp).
    //
    // One transaction at a time for the whole program, on TransDatabase (Database when none),
    // with its paired plain connection (ADOConnection for Database, ADOConnectionAlt for
    // DatabaseAlt) joined when that has a connection string. TransaccionEnCurso says one is
    // open; TransaccionConErrores that a statement failed in it (the statement runners set it).
    //
    // Starts one unless the target is in one already; true then too, false (silently, nothing
    // left started) when starting fails. TransaccionEnCurso becomes the result.
    bool IniciarTransaccion(TOKTDatabase *TransDatabase = nullptr);
    // Refuses, with a warning and false, while either flag is set; else IniciarTransaccion.
    bool IntentarIniciarTransaccionOK(TOKTDatabase *TransDatabase = nullptr);
    // Commits the target's and its pair's open transactions. True, with both flags cleared, on
    // success or when none was open; false after a warning with the failure's message, flags as
    // they were.
    bool FinalizarTransaccion(TOKTDatabase *TransDatabase = nullptr);
    // FinalizarTransaccion, unless a statement failed: then a warning, a rollback and false.
    bool IntentarFinalizarTransaccionOK(TOKTDatabase *TransDatabase = nullptr);
    // Asks whether to drop the changes (default "NO", so the silent mode keeps them) and rolls
    // back on yes: true, flags cleared. False when declined (nothing changes) or the rollback
    // fails. True, flags cleared, when none was open.
    bool FinalizarTransaccionSinCambios(TOKTDatabase *TransDatabase = nullptr);
    // Rolls back without asking; as FinalizarTransaccion otherwise.
    bool FinalizarTransaccionSinCambiosSinConfirmar(TOKTDatabase *TransDatabase = nullptr);
    // Closes a transaction that an earlier process left open: true when none was; otherwise a
    // warning (two with errors), a rollback of every connection that holds one, and false.
    // Nothing left open is ever committed here.
    bool CheckHayTransaccionActivaNOK();

    // Database and table creation (creacion_tablas.cpp). Names placed in the statements must be
    // plain identifiers (letters, digits and "_", not starting with a digit); any other name is
    // refused, with a message, before anything runs.
    //
    // Creates the database NombreBD on the server, or finds it there, and configures it; false,
    // after a fatal message, when it cannot.
    bool CreacionBaseDatosOK(const QString &NombreBD);
    bool CreacionBDEmpresaOK(int CodEmpresa);
    // Creates the table of Tabla from its definition: the standard structure files when
    // ArchivoDATABASETXT is empty, "main;special" files, or an inline definition (a text holding
    // "Tabla Temporal", whose first line may carry the instance number) that makes this station's
    // own work table for Tabla's owner, dropped and built anew on every call. A DatabaseName
    // beginning with "?" names the database of another company, reached through DatabaseAlt
    // pointed at it for CodEmpresa (-1: no particular company).
    //
    // True when the table exists afterwards: created now, or found already there (made by
    // another station meanwhile; a table that exists is never altered). False when the
    // definition gives it no column, and, after a warning, when it names an invalid identifier.
    // A statement the server refuses is warned about, its transaction rolled back (a caller's
    // transaction is left to the caller), and creation ends with plat::SilentAbort. The first
    // company is entered, and its database created, when the table created is EMPRESA itself.
    bool CreacionTablaOK(TOKTTable &Tabla, const QString &ArchivoDATABASETXT = QString(),
                         int CodEmpresa = -1) override;
    // The same for a table named NombreTabla in the database NombreDataBase ("Database",
    // "DatabaseGeneral", "DatabaseAlt", "?" and a catalog, or a database name), for the active
    // company, through a table component of its own.
    bool CreacionTablaSQLOk(const QString &NombreTabla, const QString &NombreDataBase,
                            const QString &ArchivoCfg) override;
    // Creates every table of the standard structure files that the active company's database
    // lacks (the general database's tables are not its own), in one transaction: all of them
    // or none. The company's catalog is read once. A table another station creates meanwhile
    // is left as that station made it. False, after a warning and with nothing created, when a
    // definition is not valid or the server refuses a statement.
    bool CreacionTablasEmpresaOK();
    // Opens Tabla on the connection of its database, creating the table first when it is
    // missing. False, after a message, when it cannot be opened.
    bool AperturaTablaOK(TOKTTable &Tabla) override;

    // Opening a form's tables (apertura_formulario.cpp). Configures Sender (ConfigurarForm),
    // then opens every TOKTTable owned by Sender that has a table name, in component order, on
    // the general connection for the general database's tables and on the company connection
    // for the others, creating a missing table from the structure files; then translates
    // Sender and widens the last visible column of each of its grids. PARAGENE is left closed
    // while no company is active and when the main form is "fGENEMENU". A table that cannot be
    // opened is reported, recorded as an application incident and left closed, and the rest are
    // opened all the same. A table that cannot be created is recorded as an incident: a form is
    // then closed and its other tables still opened; any other Sender (a data module, in its own
    // creation) is not freed, and the walk ends there, leaving its remaining tables untouched.
    // Nothing is touched once a handler has freed Sender.
    void AbrirTablasForm(plat::Component &Sender) override;
    // The refresh of a form's data sets (MarcoFormularios).
    void RefrescarTablasForm(plat::Component &Sender, const QString &Modo = QString()) override;
    // RefrescarTablasForm(form, "") for every form of the application, last to first.
    void RefrescarTablasAplicacion();
    // Posts every table of Formulario in edit, insert or set-key state.
    void GrabarTablasPendientesForm(plat::Component &Formulario);

    // The user's own menu entries (menus_usuario.cpp): stored queries in "Adicional1", custom
    // reports in "Informes1", all tagged kTagMenuUsuario (the action's data) so that a rebuild
    // removes them first.
    static constexpr int kTagMenuUsuario = 100;
    void PersonalizarMenuUsuario(const QString &CodUsuario, const QString &Aplicacion,
                                 QMenuBar &MenuPrincipal);
    void ItemMenuUsuarioOnClick(QAction &Sender);
    void ItemConfiguracionInformesPersonalizadosOnClick(QAction &Sender);
    // The height a menu item measures: ScaleValue(8) for a separator ("-"), ScaleValue(4) for
    // "--", and for any other item 22 at the forms' own scale, else ScaleValue(18).
    int OnMeasureMenuItem(const QAction &Item) const;
    static int AltoItemMenu(const QString &Caption, bool Separador);
    // Paints a "--" item: a line in the style's button-shadow colour; other items are left alone.
    void OnDrawMenuItem(const QAction &Item, QPainter &Canvas, const QRect &ARect, bool Selected);
    // Pops PopUpMenu up under Control's client origin. Opciones is not read.
    void ShowPopUpMenu(QMenu &PopUpMenu, QWidget &Control, const QString &Opciones = QString());

    // The set-up of the run and the connections (creacion_servicios.cpp).
    //
    // Runs once, after the start-up reader: deletes the leftovers of earlier runs (a ".manifest"
    // beside the program restarts it), connects Database to the model database and
    // DatabaseGeneral to the general database with the configured isolation level (asking for
    // the SQL password while the server refuses the login, creating a database that does not
    // exist; a server that does not answer is reported), installs the global exception handler
    // and loads the name lists, the foreign keys and the server's version. False, after the
    // fatal message "¡Imposible iniciar la aplicación!. Motivo: ...", when the program cannot
    // start: it has then asked to end.
    bool FormCreate();
    // Empties the lists of the run.
    void FormDestroy();
    // Rebuilds ListaClavesForaneas and ListaDestinosClavesForaneas from FORGKEYS.TXT and
    // FORGKEYS.ESP of the working folder: lines "key|fields|targets", fields and targets comma
    // lists aligned with each other (or one target for all).
    void CargarClavesForaneas();
    // The server's version text, blanks single; empty when it cannot be read.
    QString GetVersionSQLServer();
    // Lists of the run: the forms placed already, the name lists BreltoERP.MAP and DAZEVE.VDE,
    // the foreign keys and their targets, the companies to consolidate, the controls hidden for
    // the user (sorted, no repeats), the translated messages and the lines of the log.
    QStringList FormulariosActivados;
    QStringList ListaBreltoERPMAP;
    QStringList ListaDAZEVEVDE;
    QStringList ListaClavesForaneas;
    QStringList ListaDestinosClavesForaneas;
    QStringList ListaEmpresasAConsolidar;
    QStringList ListaControlesNoVisibles;
    QStringList CacheMensajesIdioma;
    QStringList ListaRegistroLog;
    // The main form has been activated once.
    bool MainFormActivated = false;
    // The forced termination's timer (15 s), running only when a time is configured.
    QTimer *TimerAplicacion = nullptr;

    // Standard keys (teclas_estandar.cpp).
    //
    // The standard keys of every form (MarcoFormularios).
    void FormKeyDownStandard(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift,
                             const QString &Parametros = QString(),
                             const QString &Opciones = QString()) override;
    void FormKeyPressStandard(QObject *Sender, QChar &Key, const QString &Parametros = QString(),
                              const QString &Opciones = QString()) override;
    // When Item's shortcut is Atajo and it is enabled and visible, triggers it: true. Otherwise
    // its submenu's items are tried in order, recursively; false when none matched.
    static bool EjecutarShortCutMenu(QAction *Item, const QKeySequence &Atajo);
    // The keys typed, one character per key ("|" for a key with a modifier or outside the codes
    // 40-122; runs of "|" kept single); emptied before a key when longer than 10000 characters.
    // Keys typed into a masked (password) edit are never recorded.
    QString BufferFormKeyDown;

    // Per-user adaptation that works on the form's list of hidden controls
    // (adaptacion_formularios.cpp); the rest of the adaptation is AdaptacionFormularios's
    // (adaptacion_formularios.h).
    //
    // Once the general data module exists: loads ListaControlesNoVisibles from the user's
    // "ControlesNoVisibles" setting (entries followed by commas; an empty one changes nothing)
    // and hides the form's listed controls ("form.control": a tab page loses its tab) and grid
    // columns ("form.grid." and the data set's name and field name; a grid without a data
    // source by the first entry of the grid ending with the column's field name). A control
    // that fails is skipped.
    void ReasignaVisible(plat::Component &Componente) override;
    // Administrator mode: each widget the form owns as a component gets "form.name" as its tool
    // tip and status tip; an empty ListaControlesNoVisibles is loaded from the user's setting.
    void ReasignaHint(plat::Component &Componente);
    // The main menu form's close: closes a transaction left open, logs "Close" for the program's
    // forms (and fGENEGANA), and in administrator mode, with hidden controls listed, offers to
    // show the list and, to a configurator, to merge it into the stored setting of the users
    // named in a comma list (up to the first empty code), without repeated entries. Form,
    // Sender and Action are not read.
    void FormCloseMenu(QObject *Form, QObject *Sender, int &Action);

    // Exception handling (gestion_excepciones.cpp; the rules are TratarExcepcion's,
    // gestion_excepciones.h).
    //
    // The application's exception handler: every failure that reaches the event loop ends here.
    // A plat::SilentAbort is swallowed. Shows the message of TratarExcepcion as a warning or as a
    // fatal error (the program is asked to end; the silent mode and the collection of messages
    // collect it instead), marks a failed index for rebuilding, and records an incident when
    // the failure is fatal or NivelCapturaIncidencias is "Maximo", once the general data module
    // exists. A statement's failure writes its statement and the engine's words to the error
    // log, never to the message; a warning of a kind already told in the action is not shown
    // again (fallos_sentencias.h), and the action ends here. Sender is the object whose event,
    // slot or handler failed (nullptr when unknown).
    void GestionExcepciones(QObject *Sender, const std::exception &E);

    // Incidents (geneinic.cpp). Records an application incident through the general data module,
    // when it exists, unless NivelCapturaIncidencias is "Ninguno".
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                        QObject *Sender);
    // The place where a table found damaged would be marked for rebuilding: nothing is marked.
    void RegistrarTablaPendienteDeReconstruir(plat::DataSet *Tabla, const std::exception &E,
                                              QObject *Sender);

    // The DAZEVE.MAP name list (servicios_maquina.cpp), lines "text=number"; CargarDAZEVEMAP
    // fills it from the file (a blank in a line stands for the "=") and empties it when the file
    // cannot be read. The machine, file and launch services are ServiciosMaquina's
    // (servicios_maquina.h).
    QStringList ListaDAZEVEMAP;
    void CargarDAZEVEMAP(const QString &Archivo);
    // The text of the first line of ListaDAZEVEMAP whose number (0 when it is none) is Id;
    // empty when no line has it.
    QString GetEntradaDAZEVEMAP(int Id);

    // The reversible scramble of stored passwords (common/clave_almacenada.cpp): Texto as three
    // or more decimal digits per character, or two or more upper-case hexadecimal digits when
    // Opciones contains "HEX".
    QString EncriptarTextoOKT(const QString &Texto, const QString &Opciones = QString()) override;

    // Themes and styles (tema_servicios.cpp; the theme layer itself is TemaServicios's,
    // tema_servicios.h). See temas.h for the files.
    //
    // At the services form's creation, CargarAspectoAplicacion computes the screen scale and,
    // in the themed mode, makes the look's visual style the application's palette, style sheet
    // and font, then loads the standard bitmaps and the theme layer. A missing or broken style
    // file or ThemesConfig.ini never stops the program: the built-in default serves, and the
    // user is warned once, naming what was wrong. The application's look is put back when the
    // services form is freed.
    void CargarAspectoAplicacion();
    // The main window's pictures, for any look but "Basic". Its component "Image1" (a label)
    // shows the look's background "<look>Background.jpg" of the styles folder in the themed
    // mode, else "DefaultBackground.jpg" (also when the look's fails), else nothing. Its
    // component "ImagenOKT" becomes "InfoTheme", the theme's information image: at the top
    // right (24 from the top, plus the tabs bar in the "Tabulada" and "Auto" arrangements; 24
    // from the right edge, kept there when the window is resized), its hint the items of
    // ThemeHintText but the address, one a line; a click runs OnImagenOKTClick. Without items it
    // is hidden.
    void AsignarBackgroundTema(plat::Component &AForm);
    // Opens the address ThemeHintText gives after "URL=" (up to the next "·") in the browser.
    void OnImagenOKTClick();
    // The colour that stands for Color in the active theme: white and black become the style's
    // window and window-text colours, a colour with a framework name ("clRed") the theme colour
    // set's colour of that name; Color itself outside the themed mode, for other colours, and
    // for named colours the set does not list.
    ValorColor GetBetterColor(ValorColor Color) override;
    QColor GetBetterColor(const QColor &Color) override;
    // A grid's colours (MarcoFormularios).
    void SetDBGridStyleColor(QAbstractItemView &DBGrid, const QString &Opciones) override;

    // Standard services that work on the form's own state (servicios_estandar.cpp); those that
    // need nothing of it are ServiciosEstandar's (servicios_estandar.h).
    //
    // The tick of TimerAplicacion: when the forced termination is on and more than its minutes
    // have passed since InicioAplicacion (exactly as many is not enough), the timer stops and the
    // program asks to end. With the termination off it does nothing.
    void TimerAplicacionTimer();
    // The application's message hook: true when Evento, on its way to Receptor, was handled.
    // In the interface mode "Lateral" F1 runs the main form's published "AyudaDeClick" (when it
    // has one; the key is swallowed either way); Alt+F11 opens the menu-option search
    // (pbBuscarOpcionMenu: nothing when the main form has no "MainMenu1"); a form inside the main
    // form's MDI area that is being freed is recorded as "Free" in the access register
    // (RegistrarAccesoAPrograma).
    bool ApplicationOnMessage(QObject *Receptor, QEvent *Evento);
    // Hooks ApplicationOnMessage into the application's events (the main frame does at its
    // creation); the services form's hints (HintAppEventShowHint) are hooked from its creation.
    void InstalarApplicationOnMessage();
    bool eventFilter(QObject *Receptor, QEvent *Evento) override;
    // Translates a form or data module (nothing when Idioma and IdiomaAplicacion are both
    // empty): a form's caption (window title) into Idioma (IdiomaAplicacion when empty); then,
    // into the run's language (IdiomaAplicacion), the text properties "Caption", "Hint" and
    // "ReportTitle" (in three passes, in that order) of every owned component, the column titles
    // of its data grids and the header texts of its item views. Texts go through
    // DatosIdioma::GetMsgIdioma.
    void SetInternacionalizacion(plat::Component &Componente,
                                 const QString &Idioma = QString()) override;
    // A status bar's message (MarcoFormularios).
    void MensajeStatusBar(QStatusBar &StatusBar, const QString &Mensaje, const QString &Valores,
                          const QString &Opciones) override;
    // The first MDI child of the main form, in creation order, whose object name is NombreForm
    // (case counts); nullptr when there is none.
    QWidget *GetFormByName(const QString &NombreForm) override;
    // The services form's own activation repaints it.
    void FormActivate();

    // The visual aspect and scaling of forms (aspecto.cpp).
    //
    // The scaling of a form (MarcoFormularios).
    void EscalaFormulario(plat::Component &AForm, int DPI = 96, bool UseFontScale = true) override;
    // The aspect pass (MarcoFormularios).
    void ConfigurarAspecto(plat::Component &Sender) override;
    // Buttons named by the theme get its icon (normal and grey); "pb_" buttons lose theirs and
    // "pbx_" buttons keep theirs. A form's menu bar then gets the menus' icons.
    void AsignarImagenesBotones(plat::Component &Sender);
    // The theme's icon of each entry below Item, by the first ThemeMenuIconsList name its text
    // starts with ("mbDefault" without one), and so on down its submenus.
    void AsignarIconosMenu(QAction &Item);

    // Form configuration (configuracion_formularios.cpp): the passes of MarcoFormularios
    // (marco_formularios.h).
    void ConfigurarForm(plat::Component &Sender, const QString &Opciones = QString()) override;
    void ConfigurarFormFinal(plat::Component &Sender) override;
    // The user's configuration value DesactivarPuntoPorComaDecimal is "SI" (read by every
    // configured form while the general data module exists).
    bool DesactivarPuntoPorComaDecimal = false;

    // The standard handlers that need the form (manejadores_estandar.cpp); the others are
    // ManejadoresEstandar's (manejadores_estandar.h). A deletion they stop ends with
    // plat::SilentAbort, which the data set passes on without a message.
    //
    // Before a table of a company database deletes its record (InicioAplicacion moves to now):
    // its dependants go first (EliminarRegistrosAsociados; false aborts), then, when the table's
    // print-control rule is not "Ninguno" and CTRLIMPR logs a print of the record, "Bloqueo"
    // warns and aborts and "Advertencia" asks (default "NO"; anything but "SI" aborts).
    void DataSetBeforeDeleteStandard(plat::DataSet &DataSet);
    // A grid's OnDrawColumnCell: a memo column's cell shows " ->" in the theme's red when the
    // memo holds text, " ..." otherwise, at the cell's left and 2 pixels below its top.
    void DBGridDrawColumnCellStandard(TOKTDBGrid &Sender, QPainter &Canvas, const QRect &Rect,
                                      int DataCol, ColumnaRejilla &Column, QStyle::State State);

    // --- Backup and restore (copias_seguridad.cpp)
    // ------------------------------------------------ A database's name (empty: the active
    // company's) must be a plain identifier; any other is refused with a warning and false before
    // anything runs. The backup and restore themselves are plat::sql::backupCatalog and
    // restoreCatalog on the configured server; their failures reach the caller after the progress
    // window is closed.
    //
    // Writes "dbb_<database>_<yyyymmddhhnnss>.bak" into Carpeta (asked for when empty; false
    // when cancelled). A folder that does not exist or cannot be written is warned about and
    // nothing is written (false). True when the backup was written.
    bool DoBackupBaseDatos(const QString &NombreBaseDatos, const QString &Carpeta);
    // Replaces the database with a backup file (asked for when empty; false when cancelled).
    // Only a configurator or an administrator may (others are warned and get false), and only
    // after confirming (default "NO"). True when the restore ran.
    bool DoRestoreBaseDatos(const QString &NombreBaseDatos, const QString &NombreArchivoBackup);

    // --- Side menu, favourites and menu search (menu_lateral.cpp) ------------------------------
    // See menu_lateral.h.
    void CreacionMenuLateral(QWidget &Form);
    void RebuildMainMenu(QMenuBar *MainMenu = nullptr);
    void ConstruirMenuLateral(QMenuBar *MainMenu, QTreeWidget *GroupBar = nullptr);
    void ConstruirFavoritos(QMenuBar *MainMenu, QTreeWidget *GroupBar = nullptr);
    void ActualizarVistaMenuLateral();
    void ConmutarMenuFavoritos();
    void ExpandirGruposMenuLateral();
    void ColapsarGruposMenuLateral();
    void ConfigurarFavoritos();
    void pbBuscarOpcionMenu();
    void GrupoItemClick(QAction &MenuItem);
    static bool SonTextosEquivalentes(const QString &Texto1, const QString &Texto2);

    // --- Main-form activation and view utilities (activacion_principal.cpp) ------------------
    // See activacion_principal.h.
    void MainFormActivateStandard(QWidget &Sender);
    static QString FmtTextoHTML(const QString &Atributos, const QString &Texto);
    static bool BuscarNodoTreeView(QTreeWidget &TW, const QString &Texto);
    void MostrarVideoAyuda(QObject *Sender);

    // --- Main-form views: themes, window menu, error lists, tree printing (informe_rapido.cpp,
    // utilidades_vista.cpp) --------------------------------------------------------------------
    // See utilidades_vista.h and informe_rapido.h.
    //
    // After a settings form closes: asks whether to restart now (default "NO"); "SI" starts the
    // program again in its folder with GetParametrosEntrada() and asks this one to end; any
    // other answer closes AForm.
    void ParametrosFormClose(QWidget &AForm);
    // Marks ("ON") or unmarks (any other mode) the target of voice dictation.
    void MarcarControlDictado(QWidget *Control, const QString &Modo);
    QPointer<QWidget> DictadoControlObjetivo;
    QString DictadoControlStyleElementsOriginal;
    bool DictadoControlStyleElementsGuardado = false;
    QVariant DictadoControlColorOriginal;
    bool DictadoControlColorGuardado = false;
    // The company logo in a screen image: hidden when Path is empty or missing, and unless
    // VisualizarLogoEmpresaEnMenu; a PNG shows on white with red transparent, a BMP or JPEG as
    // it is, any other picture framed in the style's text colour (2 pixels).
    void AsignarLogoEmpresa(QLabel &Imagen, const QString &Path);
    // The company logo in a report image, grown with white to the image's proportions and
    // centred, stretched; left alone when Path is empty or missing.
    void AsignarLogoEmpresa(ElementoInforme &Imagen, const QString &Path);
    // The company's report look (PARAGENE, read afresh) applied to the report; failures ignored.
    void AplicarParametrosQuickReport(InformeRapido &QuickReport);
    // The window menu of the main form's MDI children, rebuilt as Sender's menu is opened:
    // every entry but the first goes; then a separator and one entry per child in creation
    // order, checked for the current one. OnClickWindowMenuSubItem shows and activates the
    // first child whose caption is the entry's text without "&".
    void OnClickWindowMenu(QAction &Sender);
    void OnClickWindowMenuSubItem(QAction &Item);
    // The "$Error$" and "$Warning$" lines of ListaErrores, in the detail viewer.
    void VerDetalleListaErrores(const QString &ListaErrores, const QString &Titulo);
    // Asks whether to print only the visible area, then the print dialog: the visible area on
    // one page, or the whole tree as text (DatosImpresionTextos::ImprimirTexto, "Titulo=" of
    // Parametros, "Margen=5").
    void ImprimirTreeView(QTreeWidget &TreeView, const QString &Parametros);
    // True suspends the control's painting; false resumes it and repaints it and its children.
    static void LockControl(QWidget &C, bool Lock);

private:
    // Opens Conexion on the database NombreBD as FormCreate does; false after a message when a
    // missing database could not be created. Other failures raise.
    bool ConectarBaseDatos(TOKTDatabase &Conexion, const QString &NombreBD, bool PedirClave);
    // Asks for the SQL password after a refused login; true when there is a new one to try
    // (stored scrambled in the configuration file).
    bool PedirClaveSQL();

    void SolicitarTerminacion();

    // The application's look before the themed mode changed it.
    struct AspectoPrevio
    {
        QPalette paleta;
        QString hojaEstilo;
        QFont fuente;
    };
    std::optional<AspectoPrevio> m_aspectoPrevio;
    void RestaurarAspectoAplicacion();

    static TfGENEINIC *s_instancia;
    bool m_terminacionSolicitada = false;
    bool m_applicationOnMessage = false;
    // The connection the running transaction was started on (transacciones.cpp).
    QPointer<TOKTDatabase> m_conexionTransaccion;
    // The program's session, which owns the connection components.
    SesionPrograma &m_sesion;
};

// The services form; throws plat::FatalError when it has not been created.
TfGENEINIC &fGENEINIC();

// Makes a session and the services form over it for the life of the guard, as the program's
// start-up does (tests, tools that run without the start-up); the form goes first.
class AmbitoGENEINIC
{
public:
    AmbitoGENEINIC();
    ~AmbitoGENEINIC();
    AmbitoGENEINIC(const AmbitoGENEINIC &) = delete;
    AmbitoGENEINIC &operator=(const AmbitoGENEINIC &) = delete;
    TfGENEINIC *operator->() const { return &fGENEINIC(); }
    // The guard's session, for a form made again over it.
    SesionPrograma &Sesion() const { return *m_sesion; }

private:
    std::unique_ptr<SesionPrograma> m_sesion;
};
