// The company database's stock functions, the same on both engines: each is one SELECT over
// MOVIMTO that the SQL layer runs inside the function, so that "SELECT dbo.fnX(...)" answers
// alike on SQLite and PostgreSQL. The present stocks are the running columns of the latest
// movement of the article (of its warehouse, lot or version); consignment stock is summed from
// the movements in the consignment warehouses (NALMACEN.Consignacion "SI").
#include "funciones_servidor_internos.h"
#include "modulo_almacen.h"
#include "movimientos_almacen_internos.h"

#include "sql/extra_functions.h"

#include <QRegularExpression>

#include <QStringList>

#include <vector>

namespace funciones_servidor_almacen {

// The latest row's running column of a selection (0 without rows).
#define ULTIMA_FILA(COLUMNA, CONDICION)                                                            \
    "SELECT coalesce((SELECT " COLUMNA " FROM MOVIMTO WHERE CodigoArticulo = :articulo" CONDICION  \
    " ORDER BY Fecha DESC, Hora DESC, Numero DESC LIMIT 1), 0)"

const std::vector<Funcion> &funciones()
{
    const std::pair<const char *, const char *> articulo{"articulo", "text"};
    static const std::vector<Funcion> lista = {
        {"fnBrelto_StockArticulo", {articulo}, ULTIMA_FILA("StockArticulo", "")},
        {"fnBrelto_StockAlmacen",
         {articulo, {"almacen", "text"}},
         ULTIMA_FILA("StockAlmacen", " AND CodigoAlmacen = :almacen")},
        // An empty lot or version is the movements without one (NULL or empty).
        {"fnBrelto_StockLote",
         {articulo, {"lote", "text"}},
         ULTIMA_FILA("StockLote",
                     " AND (NumeroLote = :lote OR (:lote = '' AND NumeroLote IS NULL))")},
        {"fnBrelto_StockVersion",
         {articulo, {"version", "text"}},
         ULTIMA_FILA("StockVersion",
                     " AND (Version = :version OR (:version = '' AND Version IS NULL))")},
        // Entries add and exits subtract, in the warehouses of goods on consignment; an empty
        // version counts them all. Defective pieces (EDF) and inventory counts change nothing.
        {"fnBrelto_StockConsignacion",
         {articulo, {"version", "text"}},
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
    QString texto = f.consulta;
    int n = 0;
    for (const auto &[parametro, tipo] : f.parametros) {
        ++n;
        const QString nombre = QString::fromLatin1(parametro);
        texto.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(nombre)),
                      sqlite ? QStringLiteral("?%1").arg(n) : QStringLiteral("p_") + nombre);
    }
    return texto;
}

void registrar(const Funcion &f)
{
    QStringList argumentos;
    for (const auto &[parametro, tipo] : f.parametros)
        argumentos << QStringLiteral("p_%1 %2").arg(QLatin1String(parametro), QLatin1String(tipo));
    plat::sql::ExtraFunction funcion;
    funcion.name = QString::fromLatin1(f.nombre);
    funcion.argumentCount = int(f.parametros.size());
    funcion.sqliteQuery = conParametros(f, true);
    funcion.postgresDefinition =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2) RETURNS double precision "
                       "LANGUAGE plpgsql STABLE AS $body$ BEGIN RETURN (%3); END $body$")
            .arg(funcion.name, argumentos.join(QLatin1String(", ")), conParametros(f, false));
    plat::sql::registerExtraFunction(funcion);
}

} // namespace funciones_servidor_almacen

void TMDAlmacen::RegistrarFuncionesServidor()
{
    for (const funciones_servidor_almacen::Funcion &f : funciones_servidor_almacen::funciones())
        funciones_servidor_almacen::registrar(f);
    RegistrarFuncionesPedidos();
    movimientos_almacen::registrarNumeracionMovimientos();
    RegistrarFuncionRegeneracion();
}
