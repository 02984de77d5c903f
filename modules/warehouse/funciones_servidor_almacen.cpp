// The company database's stock functions, the same on both engines: each is one SELECT over
// MOVIMTO that the SQL layer runs inside the function, so that "SELECT dbo.fnX(...)" answers
// alike on SQLite and PostgreSQL. The present stocks are the running columns of the latest
// movement of the article (of its warehouse, lot or version); consignment stock is summed from
// the movements in the consignment warehouses (NALMACEN.Consignacion "SI").
#include "modulo_almacen.h"

#include "sql/extra_functions.h"

#include <QRegularExpression>

#include <vector>

namespace funciones_servidor_almacen {

struct Funcion
{
    const char *nombre;
    std::vector<const char *> parametros;
    // One SELECT giving one value; the parameters written as :name.
    const char *consulta;
};

// The latest row's running column of a selection (0 without rows).
#define ULTIMA_FILA(COLUMNA, CONDICION)                                                            \
    "SELECT coalesce((SELECT " COLUMNA " FROM MOVIMTO WHERE CodigoArticulo = :articulo" CONDICION  \
    " ORDER BY Fecha DESC, Hora DESC, Numero DESC LIMIT 1), 0)"

const std::vector<Funcion> &funciones()
{
    static const std::vector<Funcion> lista = {
        {"fnBrelto_StockArticulo", {"articulo"}, ULTIMA_FILA("StockArticulo", "")},
        {"fnBrelto_StockAlmacen",
         {"articulo", "almacen"},
         ULTIMA_FILA("StockAlmacen", " AND CodigoAlmacen = :almacen")},
        // An empty lot or version is the movements without one (NULL or empty).
        {"fnBrelto_StockLote",
         {"articulo", "lote"},
         ULTIMA_FILA("StockLote",
                     " AND (NumeroLote = :lote OR (:lote = '' AND NumeroLote IS NULL))")},
        {"fnBrelto_StockVersion",
         {"articulo", "version"},
         ULTIMA_FILA("StockVersion",
                     " AND (Version = :version OR (:version = '' AND Version IS NULL))")},
        // Entries add and exits subtract, in the warehouses of goods on consignment; an empty
        // version counts them all. Defective pieces (EDF) and inventory counts change nothing.
        {"fnBrelto_StockConsignacion",
         {"articulo", "version"},
         "SELECT coalesce(sum(CASE WHEN M.TipoMovimiento IN ('EC', 'EDE', 'EDV', 'EEX', 'EI', "
         "'EOF', "
         "'ET', 'R') THEN M.Cantidad WHEN M.TipoMovimiento IN ('SDC', 'SDF', 'SEX', 'SI', 'SOF', "
         "'ST', 'SV') THEN -M.Cantidad ELSE 0 END), 0) FROM MOVIMTO M JOIN NALMACEN N ON N.Codigo "
         "= "
         "M.CodigoAlmacen WHERE M.CodigoArticulo = :articulo AND N.Consignacion = 'SI' AND "
         "(:version "
         "= '' OR M.Version = :version)"},
    };
    return lista;
}

#undef ULTIMA_FILA

// The query with :name turned into the engine's own parameter: "?n" on SQLite, the function's
// argument "p_name" on PostgreSQL.
QString conParametros(const Funcion &f, bool sqlite)
{
    QString texto = QString::fromLatin1(f.consulta);
    int n = 0;
    for (const char *parametro : f.parametros) {
        ++n;
        const QString nombre = QString::fromLatin1(parametro);
        texto.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(nombre)),
                      sqlite ? QStringLiteral("?%1").arg(n) : QStringLiteral("p_") + nombre);
    }
    return texto;
}

QString definicionPostgres(const Funcion &f)
{
    QStringList argumentos;
    for (const char *parametro : f.parametros)
        argumentos << QStringLiteral("p_%1 text").arg(QLatin1String(parametro));
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2) RETURNS double precision "
                          "LANGUAGE plpgsql STABLE AS $body$ BEGIN RETURN (%3); END $body$")
        .arg(QLatin1String(f.nombre), argumentos.join(QLatin1String(", ")),
             conParametros(f, false));
}

} // namespace funciones_servidor_almacen

void TMDAlmacen::RegistrarFuncionesServidor()
{
    using namespace funciones_servidor_almacen;
    for (const Funcion &f : funciones()) {
        plat::sql::ExtraFunction funcion;
        funcion.name = QString::fromLatin1(f.nombre);
        funcion.argumentCount = int(f.parametros.size());
        funcion.sqliteQuery = conParametros(f, true);
        funcion.postgresDefinition = definicionPostgres(f);
        plat::sql::registerExtraFunction(funcion);
    }
    RegistrarFuncionesPedidos();
}
