#pragma once

#include "sql/connection_settings.h"

#include <QString>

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
};
