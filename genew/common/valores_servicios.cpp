/*
 * Creates the one ValoresServicios object of the process and computes the defaults that depend on
 * the environment or working folder.
 */
#include "valores_servicios.h"

#include "base/datetime.h"
#include "base/regional.h"

#include <QDir>

ValoresServicios &Servicios()
{
    // Runs once, at the first call; later changes to the environment variable go unseen.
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
    // "nn" stands for minutes, as "mm" is the month in these patterns.
    return plat::regional::formatDateTime(Servicios().FormatoFechaSQL + QStringLiteral(" hh:nn:ss"),
                                          plat::DateTime(0.0));
}

plat::sql::ConnectionSettings AjustesConexionSQLIniciales()
{
    plat::sql::ConnectionSettings ajustes;
    ajustes.engine = plat::sql::Engine::SQLite;
    // The path is absolute, fixed to the working folder of this moment.
    ajustes.folder = QDir::current().filePath(QStringLiteral("datos"));
    return ajustes;
}
