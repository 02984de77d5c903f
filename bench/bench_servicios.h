#pragma once

// The services form's database pointed at a benchmark catalog, as the start-up sets it up.

#include "common/valores_servicios.h"
#include "data/database.h"
#include "services/geneinic.h"

#include "sql/connection.h"

namespace bench {

inline void UsarCatalogo(const plat::sql::ConnectionSettings &settings)
{
    TOKTDatabase &database = *fGENEINIC().Database;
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

} // namespace bench
