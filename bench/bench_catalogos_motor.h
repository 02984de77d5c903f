#pragma once

// What the benchmarks that build a large catalog once per engine share: the catalogs, kept for
// every benchmark of the binary, and the planner's statistics of a table once it is filled.

#include "bench_catalog.h"

#include <QTemporaryDir>
#include <QVariantList>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace bench {

// The planner's statistics of a filled table, as a working database has them (PostgreSQL; SQLite
// plans without them).
void analizarTabla(const CatalogoPrueba &Catalogo, const char *Tabla);

// The twelve columns a benchmark writes into MOVIMTO, in this order: Numero, CodigoArticulo,
// Fecha, Hora, TipoMovimiento, CodigoAlmacen, Cantidad, Precio, Importe, StockArticulo,
// StockAlmacen, PrecioMedio.
inline constexpr int kColumnasMovimiento = 12;
// Writes the rows whose values Valores holds one row after another (kColumnasMovimiento each),
// as INSERTs of up to FilasPorInsert rows.
void insertarMovimientos(plat::sql::Connection &C, const QVariantList &Valores, int FilasPorInsert);

// One catalog T(engine, folder) per engine, built on first use in a folder of the process.
template <typename T> class CatalogosPorMotor
{
public:
    // The engine's catalog; null, with the benchmark skipped, when PostgreSQL is asked for and
    // no server is named.
    T *de(benchmark::State &State, plat::sql::Engine Engine)
    {
        if (Engine == plat::sql::Engine::PostgreSQL && servidorPg().isEmpty()) {
            State.SkipWithError("no PostgreSQL server (DUVUROV_TEST_PG)");
            return nullptr;
        }
        std::unique_ptr<T> &slot = m_todos[Engine];
        if (!slot)
            slot = std::make_unique<T>(Engine, m_carpeta.path());
        return slot.get();
    }
    // Drops every catalog; called before the process ends.
    void liberar() { m_todos.clear(); }

private:
    QTemporaryDir m_carpeta;
    std::map<plat::sql::Engine, std::unique_ptr<T>> m_todos;
};

} // namespace bench
