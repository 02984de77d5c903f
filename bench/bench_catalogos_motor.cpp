#include "bench_catalogos_motor.h"

#include <QByteArray>

#include <libpq-fe.h>

namespace bench {

void analizarTabla(const CatalogoPrueba &Catalogo, const char *Tabla)
{
    if (Catalogo.settings().engine != plat::sql::Engine::PostgreSQL)
        return;
    PGconn *pg = PQconnectdb(servidorPg().toUtf8().constData());
    const QByteArray sentencia =
        "ANALYZE \"" + Catalogo.name().toLower().toUtf8() + "\"." + QByteArray(Tabla).toLower();
    PQclear(PQexec(pg, sentencia.constData()));
    PQfinish(pg);
}

} // namespace bench
