#pragma once

#include "sql/connection_settings.h"

#include <QString>
#include <QStringList>

#include <array>

// The values of the services unit, in one object: the start-up reader and the services form's
// creation set them before the rest of the framework runs, and every unit reads them through
// Servicios(). Start-up settings carry the name of their key in the configuration file; the
// state of the run carries the services form's names. Until the configuration file is read they
// hold the defaults given below.
//
// The object holds plain values and no connection: low-level routines that need a connection
// take it from the connection provider (data/proveedor_conexiones.h), not from here.
inline const QString kFormatoFechaSQLISO = QStringLiteral("yyyy-mm-dd");
inline constexpr int kSegundosEsperaConexionSQLDefecto = 15;

struct ValoresServicios
{
    // Start-up settings (section "Microsoft SQL Server" and "Configuración").
    //
    // Date pattern of SQL date literals, in the stored-format codes (d, m, y). Our engines take
    // ISO dates; SQL Server's "mm/dd/yyyy" belongs only to a SQL Server connection.
    QString FormatoFechaSQL = kFormatoFechaSQLISO;
    // Database names: the general database's alias, and the model database's alias, which
    // followed by a company's code names that company's database.
    QString AliasBaseDatosGeneral;
    QString AliasBaseDatosModelo;
    // The database engine's name as the system knows it; the start-up sets "Microsoft SQL
    // Server", the dialect every statement is written in.
    QString MotorBaseDatos = QStringLiteral("Microsoft SQL Server");
    // The general database's folder (the structure files of the general database).
    QString PathBaseDatosGeneral;
    // The server, the SQL login ("sa") and its password (kept unscrambled, never logged or
    // shown), the provider, the collation of the databases the program creates, the isolation
    // level set on every connection, and the integrated login switch.
    QString NombreServidorSQL;
    QString CodigoUsuarioSQL = QStringLiteral("sa");
    QString ClaveUsuarioSQL;
    QString ProviderMSSQL = QStringLiteral("SQLOLEDB.1");
    QString NombreIntercalacionMSSQL = QStringLiteral("SQL_Latin1_General_Cp1_CI_AI");
    QString NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ UNCOMMITTED");
    bool AutenticacionWindows = false;
    // Where temporary work tables live: empty for the general database; a value holding "\" or
    // ":" names a folder, and then their names carry no owner.
    QString BaseDatosTablasTemporales;
    // Weeks of access register kept (0 keeps it all).
    int RegistroAccesoHorizonte = 0;
    // The name of the organisation that runs the installation: the first company takes it.
    QString NombreEmpresaInstalacion = QStringLiteral("Empresa 1");
    // The error log's file; empty keeps the log off.
    QString ArchivoLog;
    // Which application incidents are recorded in INCAPLIC: "Ninguno", "Minimo" (the default:
    // those the program asks for and fatal failures) or "Maximo" (every failure reported).
    QString NivelCapturaIncidencias = QStringLiteral("Minimo");
    // The configuration key "ModoDemo": option words such as "TicketBAIDemo".
    QString OpcionesModoDemo;
    // Where the site's databases live for the SQL layer: the engine and its place (the SQLite
    // data folder, or the PostgreSQL server and its credentials). A connection opens its
    // catalog there. Until the configuration file is read it is the embedded default (see
    // AjustesConexionSQLIniciales); the start-up builds it from the engine keys.
    plat::sql::ConnectionSettings AjustesConexionSQL;
    // Seconds a connection waits for an unanswering server before it fails; never unlimited.
    int SegundosEsperaConexionSQL = kSegundosEsperaConexionSQLDefecto;
    // Folders: the program's (structure files, samples, the help file) and the temporary one
    // (the configuration's "DirectorioTemporalWindows", else the system's), each ending with
    // "/". The program folder starts as the environment's DUVUROV_PROGRAM_FOLDER, as written
    // there; while it is empty the program's files are found from the executable
    // (CarpetaProgramaEfectiva, which also adds the final "/"). The temporary folder is empty
    // until the start-up sets it: the routines that read it then take the system's.
    QString DirectorioPrograma;
    QString DirectorioTemporalWindows;
    // The interface language of the run (the command line's "T="; empty switches the
    // translation of texts off).
    QString IdiomaAplicacion;

    // What the start-up reader fixes besides the keys (parametros_aplicacion.cpp): the working
    // folder at start-up and the configuration file's path; the host's name; the platform's
    // name; the screen's DPI (96 when unknown); the choices of magnification (annotated with
    // their DPI), window size and interface mode; the application modes ("Vavo" present: the
    // themed mode); the user and the unscrambled password of the command line; the tables of
    // RegistrarAccesoATablas; the user's diagnostic keys as "Key=value" lines joined by CR LF;
    // and the user's notifications key.
    QString DirectorioTrabajo;
    QString ArchivoINI;
    QString NombreEquipo;
    QString PlataformaWindows;
    int DPIAplicado = 96;
    // The screen scale of the themed mode (escala_pantalla.h): the DPI forms are scaled to, and
    // the DPI that one is relative to (the forms' own). Both 96 until the scale is computed.
    int DPIEscala = 96;
    int DPIBaseEscala = 96;
    QString OpcionesMagnificacion =
        QStringLiteral("Auto,100%,112%,125%,137%,150%,162%,175%,187%,200%");
    QString OpcionesDimensionesVentana = QStringLiteral(
        "FullScreen,VGA 640x480,SVGA 800x600,XGA 1024x768,HD 1280x720,WXGA 1280x768,WXGA "
        "1360x768,SXGA 1280x1024,WXGA+ 1440x900,WSXGA 1600x1024,UXGA 1600x1200,FHD 1920x1080,QHD "
        "2560x1440,4KUHD 3840x2160");
    QString OpcionesModalidadInterfaz = QStringLiteral("Auto,Tabulada,Lateral,Clasica");
    QString ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    QString UsuarioLineaComandos;
    QString ClaveLineaComandos; // never logged or shown
    QStringList TablasRegistroAcceso;
    QString OpcionesDiagnostico;
    QString NotificacionesUsuario;

    // Keys of the section "Microsoft SQL Server" besides those above: the replication switch
    // (kept), and where the site's databases live for the SQL layer (AjustesConexionSQL is
    // built from them): the engine ("SQLite" or "PostgreSQL"), SQLite's data folder (relative
    // to the working folder), and PostgreSQL's port, database and SSL mode (its host is
    // NombreServidorSQL, its login CodigoUsuarioSQL and ClaveUsuarioSQL).
    QString ReplicacionBDActivada = QStringLiteral("NO");
    QString MotorSQL = QStringLiteral("SQLite");
    QString CarpetaDatosSQLite = QStringLiteral("datos");
    QString PuertoPostgreSQL = QStringLiteral("5432");
    QString BaseDatosPostgreSQL;
    QString ModoSSLPostgreSQL = QStringLiteral("prefer");
    // The key FormatoFechaSQL as configured ("mm/dd/yyyy" by default). It belongs to a SQL Server
    // connection; the engines used here take ISO dates, so FormatoFechaSQL above stays ISO.
    QString FormatoFechaSQLConfigurado = QStringLiteral("mm/dd/yyyy");
    // The password that a connection carries before the start-up gives it the configured one
    // (nine characters; a setting, not a secret of the program).
    QString ClaveConexionDisenio = QStringLiteral("okt*2026x");

    // Keys of the section "Configuración" (flags: true exactly when the value is "SI").
    bool VisualizarLogoEmpresaEnMenu = false;
    bool DesactivarFechaHoraEnListados = false;
    QString TiempoForzarTerminacionAplicacion;
    bool ModoAdministradorActivado = false;
    bool ModoControlesNoVisiblesActivado = false;
    bool RegistroAccesosActivado = false;
    bool RegistrarAccesoATodasTablas = false;
    bool ResponsabilidadDocumentalActivada = false;
    bool AccesoWebLocalHost = false;
    bool DesactivarIndicesPorUsuarioEnBusquedas = false;
    QString RegistrarAccesoATablas;
    bool MensajeriaInternaActivada = false;
    bool VisualizacionPreviaActivada = true;
    bool BusquedaClasicaActivada = false;
    QString EnviarIncidenciasAOKT = QStringLiteral("NO");
    bool DesactivarDiagnostico = false;
    bool ActivarDescargaAutomatica = true;
    bool MonitorizarActividadUsuario = false;
    QString CarpetaFTPClienteWebOKT;
    // The folder of the Word documents that print formats name (a name taken from a record's
    // field is only ever read from here, and a relative path of a format is taken from here):
    // the key "CarpetaDocumentosImpresos", relative to the working folder.
    QString CarpetaDocumentosImpresos = QStringLiteral("documentos");
    QString URLAccesoMenuWebDistribuidor;
    int RetardoGrabacionPDF = 5000; // milliseconds
    QString PolicyRules;
    QString NivelAccesoIA = QStringLiteral("Ninguno");
    // The look keys (the user's own section first, then "Configuración").
    QString AspectoAplicacion;
    QString MagnificacionAplicacion = QStringLiteral("Auto");
    QString DimensionesVentanaPrincipal = QStringLiteral("FullScreen");
    QString ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    QString AnularModalidadCoat;

    // State of the run.
    //
    // The signed-on user's code (empty before sign-on), the active company's code (0 while
    // none is active), and the server's session number of the general database's connection
    // (0 until it is read). Temporary tables are told apart by the last two.
    QString UsuarioActual;
    int EmpresaActual = 0;
    int SesionSQL = 0;
    // The server's version text, read when the services form connects.
    QString VersionSQLServer;
    // The collation of TXIDIOMA's columns (empty: none named).
    QString IntercalacionTextos;
    // The analysis-group ranges last chosen: lines "category|from|to" joined by CR LF (the
    // listings read them).
    QString RangosGruposAnalisisSeleccionados;
    // A transaction of the services form is running, and a statement failed while it ran (its
    // end then rolls back).
    bool TransaccionEnCurso = false;
    bool TransaccionConErrores = false;
    // The width in pixels that the main form's side menu takes (0 without one); a control
    // centred on the main form moves right by it.
    int DesplazamientoLateral = 0;
    // Numeric display templates: the standard one, and the extended ones 1 to 5 ([0] is not
    // used) with their field-name fragments, each list sorted without regard to case. The
    // general data module fills them.
    QString PlantillaEstandar = QStringLiteral("#,###.##");
    std::array<QString, 6> PlantillasExtendidas;
    std::array<QStringList, 6> CamposPlantillaExtendida;
    // The base currency's decimals, rate, abbreviation and description, filled by the general
    // data module (2, 1, empty and empty when the currency is not found).
    int DecimalesMonedaBase = 2;
    double CambioMonedaBase = 1.0;
    QString AbreviaturaMonedaBase;
    QString DescripcionMonedaBase;
    // The code the general data module gives the first user of an empty USUARIO, and the hash
    // of his password that the installation gives (key HashClaveAdministrador of
    // "Configuración"; empty: the password is asked for at the first start).
    QString CodigoAdministradorInicial = QStringLiteral("ADMIN");
    QString HashClaveAdministrador;
    // The general data module exists: set as the last step of its creation, cleared as the
    // first of its destruction.
    bool ModuloDatosCreado = false;
    // The password the user typed at sign-on (kept for the run only; never logged or shown).
    QString ClaveUsuarioActual;
    // The fields hidden from the signed-on user: "ClaveAcceso," and his CamposNoVisibles setting,
    // entries separated by "," (one starting with "-" names an exception). Empty before sign-on.
    QString CamposNoVisiblesUsuario;
    // Enter moves to the next control.
    bool IntroSiguienteControl = true;
    // The code (CodigoTeclaVirtual) of the last key the standard key-down handling saw; its
    // key-press handling reads it.
    int UltimaTeclaPulsada = 0;
    // The cancel flag of listings and prints: Esc sets it in every form; a listing clears it
    // before it fills and stops filling once it is set.
    bool ListadoCancelado = false;
    // A report is being written to a PDF file (DatosInformes::ExportarQR sets it while the pages
    // are drawn and clears it afterwards); the listing's page header may read it.
    bool ExportandoInforme = false;
    // The time of the last user activity (for the forced termination).
    double InicioAplicacion = 0;
    // The window-frame height below a dialog's control panel.
    int AlturaMarcoVentana = 35;
    // The company logo file of listings, and the active company's name.
    QString LogotipoEmpresa = QStringLiteral("LOGO.BMP");
    QString NombreEmpresaActual;
    // Messages collected instead of shown (InicializarListaMensajes "ON"): information, warning
    // and fatal-error texts, each followed by CR LF; a fatal error then does not end the program.
    bool ListaMensajesActiva = false;
    QString ListaMensajes;

    // Record documents (documentos_registro.h): the record whose document responsibility the
    // responsibility dialog shows: its table's name and its key values joined by "|".
    QString TablaResponsabilidadDocumental;
    QString ClaveResponsabilidadDocumental;
};

// The values of the running process.
ValoresServicios &Servicios();

// The literal of the date 0 (30 December 1899) at 00:00:00 in FormatoFechaSQL:
// "1899-12-30 00:00:00", or "12/30/1899 00:00:00" for "mm/dd/yyyy".
QString FechaCeroSQL();

// The connection settings before the configuration file is read: SQLite in the folder "datos"
// under the working folder.
plat::sql::ConnectionSettings AjustesConexionSQLIniciales();

// Keeps the values for the life of the guard and puts them back afterwards (tests, and
// operations that work for a while on other settings).
class GuardaValoresServicios
{
public:
    GuardaValoresServicios()
        : m_guardados(Servicios())
    {}
    ~GuardaValoresServicios() { Servicios() = m_guardados; }
    GuardaValoresServicios(const GuardaValoresServicios &) = delete;
    GuardaValoresServicios &operator=(const GuardaValoresServicios &) = delete;

private:
    ValoresServicios m_guardados;
};
