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
plat::sql::ConnectionSettings AjustesConexionSQL = AjustesConexionSQLIniciales();
int SegundosEsperaConexionSQL = kSegundosEsperaConexionSQLDefecto;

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
      m_segundosEspera(SegundosEsperaConexionSQL)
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
}
