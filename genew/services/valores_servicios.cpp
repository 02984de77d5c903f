#include "valores_servicios.h"

#include "base/datetime.h"
#include "base/regional.h"

#include <QDir>

QString FormatoFechaSQLAplicacion = QStringLiteral("yyyy-mm-dd"); // kFormatoFechaSQLISO
QString NombreBaseDatosGeneral;
QString NombreBaseDatosModelo;
QString NombreDriverBaseDatos = QStringLiteral("Microsoft SQL Server");
QString RutaBaseDatosGeneral;
QString PlantillaNumericaEstandar = QStringLiteral("#,###.##");
std::array<QString, 6> PlantillasNumericas;
QString NombreServidorSQL;
QString CodigoUsuarioSQL = QStringLiteral("sa");
QString ClaveUsuarioSQL;
QString ProviderMSSQL = QStringLiteral("SQLOLEDB.1");
QString NombreIntercalacionMSSQL = QStringLiteral("SQL_Latin1_General_Cp1_CI_AI");
QString NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ UNCOMMITTED");
bool AutenticacionWindowsActivada = false;
QString CodigoUsuarioActual;
int CodigoEmpresaActual = 0;
int IdSesionSQL = 0;
QString BaseDatosTablasTemporales;
int SemanasRegistroAccesos = 0;
QString NombreEmpresaInstalacion = QStringLiteral("Empresa 1");
QString VersionSQLServer;
QString IdiomaSesion;
QString IntercalacionTXIDIOMA;
QString ArchivoLog;
QString NivelCapturaIncidencias = QStringLiteral("Minimo");
bool TransaccionEnCurso = false;
bool TransaccionConErrores = false;
plat::sql::ConnectionSettings AjustesConexionSQL = AjustesConexionSQLIniciales();
int SegundosEsperaConexionSQL = kSegundosEsperaConexionSQLDefecto;
QString CarpetaPrograma = qEnvironmentVariable("DUVUROV_PROGRAM_FOLDER");
QString CarpetaTemporal;
int DesplazamientoMenuLateral = 0;
int DecimalesMonedaBase = 2;
double CambioMonedaBase = 1.0;
QString AbreviaturaMonedaBase;
QString DescripcionMonedaBase;
std::array<QStringList, 6> CamposPlantillasNumericas;
QString CodigoAdministradorInicial = QStringLiteral("ADMIN");
bool ModuloDatosCreado = false;
QString OpcionesModoDemo;

QString FechaCeroSQL()
{
    return plat::regional::formatDateTime(FormatoFechaSQLAplicacion + QStringLiteral(" hh:nn:ss"),
                                          plat::DateTime(0.0));
}

plat::sql::ConnectionSettings AjustesConexionSQLIniciales()
{
    plat::sql::ConnectionSettings ajustes;
    const QString servidor = qEnvironmentVariable("DUVUROV_SQL_SERVER");
    if (!servidor.isEmpty()) {
        ajustes.engine = plat::sql::Engine::PostgreSQL;
        ajustes.server = servidor;
        return ajustes;
    }
    ajustes.engine = plat::sql::Engine::SQLite;
    const QString carpeta = qEnvironmentVariable("DUVUROV_SQL_FOLDER");
    ajustes.folder = carpeta.isEmpty() ? QDir::current().filePath(QStringLiteral("datos"))
                                       : carpeta;
    return ajustes;
}

GuardaValoresServicios::GuardaValoresServicios()
    : m_formatoFechaSQL(FormatoFechaSQLAplicacion),
      m_general(NombreBaseDatosGeneral),
      m_modelo(NombreBaseDatosModelo),
      m_driver(NombreDriverBaseDatos),
      m_ruta(RutaBaseDatosGeneral),
      m_plantilla(PlantillaNumericaEstandar),
      m_plantillas(PlantillasNumericas),
      m_conexion(AjustesConexionSQL),
      m_segundosEspera(SegundosEsperaConexionSQL),
      m_ajustesConexion({NombreServidorSQL, CodigoUsuarioSQL, ClaveUsuarioSQL, ProviderMSSQL,
                         NombreIntercalacionMSSQL, NivelAislamientoTransaccionesMSSQL}),
      m_autenticacionWindows(AutenticacionWindowsActivada),
      m_usuarioActual(CodigoUsuarioActual),
      m_empresaActual(CodigoEmpresaActual),
      m_idSesion(IdSesionSQL),
      m_tablasTemporales(BaseDatosTablasTemporales),
      m_semanasRegistro(SemanasRegistroAccesos),
      m_empresaInstalacion(NombreEmpresaInstalacion),
      m_versionServidor(VersionSQLServer),
      m_idiomaSesion(IdiomaSesion),
      m_intercalacionTXIDIOMA(IntercalacionTXIDIOMA),
      m_archivoLog(ArchivoLog),
      m_nivelIncidencias(NivelCapturaIncidencias),
      m_transaccionEnCurso(TransaccionEnCurso),
      m_transaccionConErrores(TransaccionConErrores),
      m_carpetaPrograma(CarpetaPrograma),
      m_carpetaTemporal(CarpetaTemporal),
      m_desplazamientoMenu(DesplazamientoMenuLateral),
      m_decimalesMoneda(DecimalesMonedaBase),
      m_cambioMoneda(CambioMonedaBase),
      m_textosMoneda({AbreviaturaMonedaBase, DescripcionMonedaBase}),
      m_camposPlantillas(CamposPlantillasNumericas),
      m_administradorInicial(CodigoAdministradorInicial),
      m_moduloDatosCreado(ModuloDatosCreado),
      m_modoDemo(OpcionesModoDemo)
{
}

GuardaValoresServicios::~GuardaValoresServicios()
{
    FormatoFechaSQLAplicacion = m_formatoFechaSQL;
    NombreBaseDatosGeneral = m_general;
    NombreBaseDatosModelo = m_modelo;
    NombreDriverBaseDatos = m_driver;
    RutaBaseDatosGeneral = m_ruta;
    PlantillaNumericaEstandar = m_plantilla;
    PlantillasNumericas = m_plantillas;
    AjustesConexionSQL = m_conexion;
    SegundosEsperaConexionSQL = m_segundosEspera;
    NombreServidorSQL = m_ajustesConexion.at(0);
    CodigoUsuarioSQL = m_ajustesConexion.at(1);
    ClaveUsuarioSQL = m_ajustesConexion.at(2);
    ProviderMSSQL = m_ajustesConexion.at(3);
    NombreIntercalacionMSSQL = m_ajustesConexion.at(4);
    NivelAislamientoTransaccionesMSSQL = m_ajustesConexion.at(5);
    AutenticacionWindowsActivada = m_autenticacionWindows;
    CodigoUsuarioActual = m_usuarioActual;
    CodigoEmpresaActual = m_empresaActual;
    IdSesionSQL = m_idSesion;
    BaseDatosTablasTemporales = m_tablasTemporales;
    SemanasRegistroAccesos = m_semanasRegistro;
    NombreEmpresaInstalacion = m_empresaInstalacion;
    VersionSQLServer = m_versionServidor;
    IdiomaSesion = m_idiomaSesion;
    IntercalacionTXIDIOMA = m_intercalacionTXIDIOMA;
    ArchivoLog = m_archivoLog;
    NivelCapturaIncidencias = m_nivelIncidencias;
    TransaccionEnCurso = m_transaccionEnCurso;
    TransaccionConErrores = m_transaccionConErrores;
    CarpetaPrograma = m_carpetaPrograma;
    CarpetaTemporal = m_carpetaTemporal;
    DesplazamientoMenuLateral = m_desplazamientoMenu;
    DecimalesMonedaBase = m_decimalesMoneda;
    CambioMonedaBase = m_cambioMoneda;
    AbreviaturaMonedaBase = m_textosMoneda.at(0);
    DescripcionMonedaBase = m_textosMoneda.at(1);
    CamposPlantillasNumericas = m_camposPlantillas;
    CodigoAdministradorInicial = m_administradorInicial;
    ModuloDatosCreado = m_moduloDatosCreado;
    OpcionesModoDemo = m_modoDemo;
}
