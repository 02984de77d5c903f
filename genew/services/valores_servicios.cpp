/*
 * Holds one shared, modifiable set of service values, seeded from the environment on first use,
 * from which the zero-date literal is built.
 */
#include "valores_servicios.h"

#include "base/datetime.h"
#include "base/regional.h"

#include <QDir>

ValoresServicios &Servicios()
{
    // The initialiser runs once, at the first call, so later changes to the environment variables
    // don't reach these values.
    static ValoresServicios valores = [] {
        ValoresServicios v;
        v.AjustesConexionSQL = AjustesConexionSQLIniciales();
        v.DirectorioPrograma = qEnvironmentVariable("DUVUROV_PROGRAM_FOLDER");
        return v;
    }();
    return valores;
}

QString FechaCeroSQL()
{
    return plat::regional::formatDateTime(Servicios().FormatoFechaSQL + QStringLiteral(" hh:nn:ss"),
                                          plat::DateTime(0.0));
}

plat::sql::ConnectionSettings AjustesConexionSQLIniciales()
{
    plat::sql::ConnectionSettings ajustes;
    const QString servidor = qEnvironmentVariable("DUVUROV_SQL_SERVER");
    // An unset variable and an empty one both fall through to SQLite.
    if (!servidor.isEmpty()) {
        ajustes.engine = plat::sql::Engine::PostgreSQL;
        ajustes.server = servidor;
        return ajustes;
    }
    ajustes.engine = plat::sql::Engine::SQLite;
    const QString carpeta = qEnvironmentVariable("DUVUROV_SQL_FOLDER");
    // With working folder /srv/app this gives /srv/app/datos; filePath only joins the path and
    // doesn't create the folder.
    ajustes.folder =
        carpeta.isEmpty() ? QDir::current().filePath(QStringLiteral("datos")) : carpeta;
    return ajustes;
}
