/*
 * Prepares a benchmark catalog in two independent steps: rows go into MOVIMTO as multi-row INSERTs
 * through the SQL layer, and ANALYZE runs over a libpq connection of its own, so it sees only rows
 * already committed.
 */
#include "bench_catalogos_motor.h"

#include "sql/connection.h"

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

namespace bench {

void analizarTabla(const CatalogoPrueba &Catalogo, const char *Tabla)
{
    if (Catalogo.settings().engine != plat::sql::Engine::PostgreSQL)
        return;
    PGconn *pg = PQconnectdb(servidorPg().toUtf8().constData());
    // The catalog is addressed as a schema. PostgreSQL keeps the case of a quoted name, hence the
    // lowering.
    const QByteArray sentencia =
        "ANALYZE \"" + Catalogo.name().toLower().toUtf8() + "\"." + QByteArray(Tabla).toLower();
    PQclear(PQexec(pg, sentencia.constData()));
    PQfinish(pg);
}

namespace {

QString sentenciaMovimientos(int Filas)
{
    QString insert = QStringLiteral(
        "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, "
        "CodigoAlmacen, Cantidad, Precio, Importe, StockArticulo, StockAlmacen, PrecioMedio) "
        "VALUES ");
    for (int r = 0; r < Filas; ++r)
        insert += r ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return insert;
}

} // namespace

void insertarMovimientos(plat::sql::Connection &C, const QVariantList &Valores, int FilasPorInsert)
{
    // FilasPorInsert must be positive, or the loop below would not advance.
    const qsizetype porInsert = qsizetype(FilasPorInsert) * kColumnasMovimiento;
    const QString completa = sentenciaMovimientos(FilasPorInsert);
    for (qsizetype desde = 0; desde < Valores.size(); desde += porInsert) {
        const QVariantList fila = Valores.mid(desde, porInsert);
        // With 250 rows per INSERT, 600 rows go as 250, 250 and 100; only the short last batch
        // needs a statement of its own.
        C.execute(fila.size() == porInsert
                      ? completa
                      : sentenciaMovimientos(int(fila.size() / kColumnasMovimiento)),
                  fila);
    }
}

} // namespace bench
