#pragma once

#include "sql/connection_settings.h"

#include <QString>
#include <QStringList>

#include <array>

// Values of the services unit: the start-up reader and the services form's creation set them
// before the rest of the framework runs, and every unit reads them from here. Until the reader of
// the configuration file exists they hold the defaults given below.

// Date pattern of SQL date literals, in the stored-format codes (d, m, y). Our engines take ISO
// dates; SQL Server's "mm/dd/yyyy" belongs only to a SQL Server connection.
extern QString FormatoFechaSQLAplicacion;
inline const QString kFormatoFechaSQLISO = QStringLiteral("yyyy-mm-dd");
// The literal of the date 0 (30 December 1899) at 00:00:00 in FormatoFechaSQLAplicacion:
// "1899-12-30 00:00:00", or "12/30/1899 00:00:00" for "mm/dd/yyyy".
QString FechaCeroSQL();

// Database names: the general database's alias, and the model database's alias, which followed
// by a company's code names that company's database.
extern QString NombreBaseDatosGeneral;
extern QString NombreBaseDatosModelo;
// The database engine's name as the system knows it; the start-up sets "Microsoft SQL Server",
// the dialect every statement is written in.
extern QString NombreDriverBaseDatos;
// The general database's folder (the structure files of the general database).
extern QString RutaBaseDatosGeneral;

// Numeric display patterns: template 0 is the standard one, templates 1 to 5 are
// PlantillasNumericas[1] to [5] ([0] is not used). The general data module loads them.
extern QString PlantillaNumericaEstandar;
extern std::array<QString, 6> PlantillasNumericas;

// The connection settings of the configuration file's section "Microsoft SQL Server" and the
// switch "AutenticacionWindows" of its section "Configuración", with the defaults that stand when
// a key is missing: the server, the SQL login ("sa") and its password (kept unscrambled, never
// logged or shown), the provider ("SQLOLEDB.1"), the collation of the databases the program
// creates and the isolation level set on every connection.
extern QString NombreServidorSQL;
extern QString CodigoUsuarioSQL;
extern QString ClaveUsuarioSQL;
extern QString ProviderMSSQL;
extern QString NombreIntercalacionMSSQL;
extern QString NivelAislamientoTransaccionesMSSQL;
extern bool AutenticacionWindowsActivada;

// The running session: the signed-on user's code (empty before sign-on), the active company's
// code (0 while none is active), and the server's session number of the general database's
// connection (0 until it is read). Temporary tables are told apart by the last two.
extern QString CodigoUsuarioActual;
extern int CodigoEmpresaActual;
extern int IdSesionSQL;
// Where temporary work tables live: empty for the general database; a value holding "\" or ":"
// names a folder, and then their names carry no owner.
extern QString BaseDatosTablasTemporales;
// Weeks of access register kept (0 keeps it all).
extern int SemanasRegistroAccesos;
// The name of the organisation that runs the installation: the first company takes it.
extern QString NombreEmpresaInstalacion;
// The server's version text, read when the services form connects.
extern QString VersionSQLServer;

// Texts by language: the language of the run (the command line's "T="; empty switches the
// translation of texts off) and the collation of TXIDIOMA's columns (empty: none named).
extern QString IdiomaSesion;
extern QString IntercalacionTXIDIOMA;
// The error log's file; empty keeps the log off.
extern QString ArchivoLog;
// Which application incidents are recorded in INCAPLIC: "Ninguno", "Minimo" (the default: those
// the program asks for and fatal failures) or "Maximo" (every failure reported).
extern QString NivelCapturaIncidencias;
// A transaction of the services form is running, and a statement failed while it ran (its end
// then rolls back).
extern bool TransaccionEnCurso;
extern bool TransaccionConErrores;

// Where the site's databases live for the SQL layer: the engine and its place (the SQLite data
// folder, or the PostgreSQL server and its credentials). A connection opens its catalog there.
// Until the configuration file is read it comes from the environment: DUVUROV_SQL_SERVER (a
// libpq connection string) selects PostgreSQL; otherwise SQLite in DUVUROV_SQL_FOLDER, or in the
// folder "datos" under the working folder.
extern plat::sql::ConnectionSettings AjustesConexionSQL;
plat::sql::ConnectionSettings AjustesConexionSQLIniciales();
// Seconds a connection waits for an unanswering server before it fails; never unlimited.
extern int SegundosEsperaConexionSQL;
inline constexpr int kSegundosEsperaConexionSQLDefecto = 15;

// Folders: the program's (structure files, samples, the help file) and the temporary one (the
// configuration's "DirectorioTemporalWindows", else the system's), each ending with "/". The
// program folder starts as the environment's DUVUROV_PROGRAM_FOLDER, as written there; while it
// is empty the program's files are found from the executable (CarpetaProgramaEfectiva, which
// also adds the final "/").
extern QString CarpetaPrograma;
extern QString CarpetaTemporal;
// The width in pixels that the main form's side menu takes (0 without one); a control centred
// on the main form moves right by it.
extern int DesplazamientoMenuLateral;
// Decimals of the base currency, filled by the general data module.
extern int DecimalesMonedaBase;
// The base currency's rate, abbreviation and description, filled with its decimals (1, empty
// and empty when the currency is not found).
extern double CambioMonedaBase;
extern QString AbreviaturaMonedaBase;
extern QString DescripcionMonedaBase;
// The field-name fragments that take templates 1 to 5 ([0] is not used), each list sorted
// without regard to case; the general data module fills them with the templates.
extern std::array<QStringList, 6> CamposPlantillasNumericas;
// The code the general data module gives the first user of an empty USUARIO.
extern QString CodigoAdministradorInicial;
// The general data module exists: set as the last step of its creation, cleared as the first of
// its destruction.
extern bool ModuloDatosCreado;
// The configuration key "ModoDemo": option words such as "TicketBAIDemo".
extern QString OpcionesModoDemo;

// Keeps the values above for the life of the guard and puts them back afterwards (tests, and
// operations that work for a while on other settings).
class GuardaValoresServicios
{
public:
    GuardaValoresServicios();
    ~GuardaValoresServicios();
    GuardaValoresServicios(const GuardaValoresServicios &) = delete;
    GuardaValoresServicios &operator=(const GuardaValoresServicios &) = delete;

private:
    QString m_formatoFechaSQL;
    QString m_general;
    QString m_modelo;
    QString m_driver;
    QString m_ruta;
    QString m_plantilla;
    std::array<QString, 6> m_plantillas;
    plat::sql::ConnectionSettings m_conexion;
    int m_segundosEspera;
    QStringList m_ajustesConexion;
    bool m_autenticacionWindows;
    QString m_usuarioActual;
    int m_empresaActual;
    int m_idSesion;
    QString m_tablasTemporales;
    int m_semanasRegistro;
    QString m_empresaInstalacion;
    QString m_versionServidor;
    QString m_idiomaSesion;
    QString m_intercalacionTXIDIOMA;
    QString m_archivoLog;
    QString m_nivelIncidencias;
    bool m_transaccionEnCurso;
    bool m_transaccionConErrores;
    QString m_carpetaPrograma;
    QString m_carpetaTemporal;
    int m_desplazamientoMenu;
    int m_decimalesMoneda;
    double m_cambioMoneda;
    QStringList m_textosMoneda;
    std::array<QStringList, 6> m_camposPlantillas;
    QString m_administradorInicial;
    bool m_moduloDatosCreado;
    QString m_modoDemo;
};
