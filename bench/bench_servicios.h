#pragma once

// The services form's database pointed at a benchmark catalog, as the start-up sets it up.

#include "common/valores_servicios.h"
#include "data/database.h"
#include "services/geneinic.h"

#include "sql/connection.h"

namespace bench {

// A new SQLite catalog in Carpeta (the run's settings point at its server): its settings.
inline plat::sql::ConnectionSettings CatalogoSQLiteNuevo(const QString &Carpeta,
                                                         const QString &Catalogo)
{
    plat::sql::ConnectionSettings settings;
    settings.engine = plat::sql::Engine::SQLite;
    settings.folder = Carpeta;
    settings.catalog = QStringLiteral("master");
    plat::sql::Connection(settings).createCatalog(Catalogo);
    Servicios().AjustesConexionSQL = settings;
    settings.catalog = Catalogo;
    return settings;
}

// The print formats' table, as the structure files make it.
inline const char kCrearImpreso[] =
    "CREATE TABLE IMPRESO (Codigo VARCHAR(20) NOT NULL, Descripcion VARCHAR(40) NULL, "
    "ControlImpresion VARCHAR(30) NULL, TablaControlImpresion VARCHAR(30) NULL, "
    "TipoDocumento VARCHAR(30) NULL, Modo VARCHAR(10) NULL, Formato VARCHAR(30) NULL, "
    "ImpresoraPorDefecto VARCHAR(100) NULL, Instrucciones TEXT NULL, "
    "CONSTRAINT IMPRESO_Clave1 PRIMARY KEY (Codigo))";

// The register of the station's work-table names, kept in the general database.
inline const char kCrearNombresTemporales[] =
    "CREATE TABLE NOMBTTEM (Contador INTEGER NOT NULL, NombreTablaTemporalOrg VARCHAR(255) NULL, "
    "NombreTablaTemporal VARCHAR(100) NULL, CONSTRAINT NOMBTTEM_Clave1 PRIMARY KEY (Contador))";

// Database (by default the company's) pointed at the catalog of settings.
inline void UsarCatalogo(const plat::sql::ConnectionSettings &settings,
                         TOKTDatabase &database = *fGENEINIC().Database)
{
    database.Close();
    Servicios().AjustesConexionSQL = settings;
    Servicios().AjustesConexionSQL.catalog = QStringLiteral("master");
    database.Params().Clear();
    database.Params().Add(QStringLiteral("SERVER NAME=BENCH"));
    database.Params().Add(QStringLiteral("DATABASE NAME=") + settings.catalog);
    database.FormatoFechaSQL = kFormatoFechaSQLISO;
    Servicios().FormatoFechaSQL = kFormatoFechaSQLISO;
    database.Open();
}

// A new SQLite catalog with the print formats' table, which holds the work-order format "OT"
// ("Orden de fabricación", graphic, A4) when Instrucciones is given, and the register of work-table
// names, used by the services form as the company's and the general database; its settings.
inline plat::sql::ConnectionSettings CatalogoImpresos(const QString &Carpeta,
                                                      const QString &Catalogo,
                                                      const QString &Instrucciones = QString())
{
    const plat::sql::ConnectionSettings settings = CatalogoSQLiteNuevo(Carpeta, Catalogo);
    {
        plat::sql::Connection c(settings);
        c.execute(QString::fromLatin1(kCrearImpreso));
        c.execute(QString::fromLatin1(kCrearNombresTemporales));
        if (!Instrucciones.isEmpty())
            c.execute(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, Modo, Formato, "
                                     "Instrucciones) VALUES ('OT', 'Orden de fabricación', "
                                     "'Grafico', 'A4', ?)"),
                      {Instrucciones});
    }
    UsarCatalogo(settings);
    // The print engine's work tables are named in the general database: the same catalog.
    UsarCatalogo(settings, *fGENEINIC().DatabaseGeneral);
    return settings;
}

} // namespace bench
