// The component structure of an article's route with the variable structure of a sales-order
// line, the availability of its materials, and the company database's explosion of a bill of
// materials (fnBrelto_ExplosionComponentes) on both engines.
//
// The variable structure (COMPOPED) of the order line is read once into memory; a row is looked
// up by the parent's article and route and the component's article and route, which is what
// the row holds at every level. Replacements run in passes until one changes nothing, bounded
// so that rows replacing components in a circle end with a message.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/extra_functions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace estructura_componentes_almacen {

QString clave(const QString &A, const QString &B, const QString &C, const QString &D)
{
    return ClaveCodigoAlmacen(A) + u'\x1f' + ClaveCodigoAlmacen(B) + u'\x1f' +
           ClaveCodigoAlmacen(C) + u'\x1f' + ClaveCodigoAlmacen(D);
}

QString elemento(const ArbolAlmacen &Arbol, int Indice, int N)
{
    return Arbol.Valor(Indice, N);
}

// One row of the order line's variable structure.
struct Variante
{
    QString nuevoComponente, rutaNuevo, nuevoTipo;
    std::optional<double> nuevaCantidad;
    QVariant nuevaOperacion;
};

// The order line's variable structure by (parent, parent's route, component, component's route),
// and by the same with the new component in place of the component.
struct Variantes
{
    QHash<QString, Variante> porComponente;
    QHash<QString, Variante> porNuevoComponente;
    int filas = 0;
};

Variantes leerVariantes(int Registro, int Linea)
{
    Variantes v;
    const plat::sql::Result r = Sesion().Conexion().execute(
        QStringLiteral("SELECT CodigoArticulo, CodigoRuta, CodigoComponente, CodigoRutaComponente, "
                       "NuevoComponente, CodigoRutaNuevoComponente, NuevoTipo, NuevaCantidad, "
                       "NuevaOperacion FROM COMPOPED WHERE NumeroRegistro = ? AND LineaRegistro = "
                       "? ORDER BY CodigoArticulo, CodigoRuta, CodigoComponente"),
        {Registro, Linea});
    for (int f = 0; f < r.rowCount(); ++f) {
        Variante x;
        x.nuevoComponente = r.value(f, 4).toString();
        x.rutaNuevo = r.value(f, 5).toString();
        x.nuevoTipo = r.value(f, 6).toString().trimmed();
        if (!r.value(f, 7).isNull())
            x.nuevaCantidad = r.value(f, 7).toDouble();
        x.nuevaOperacion = r.value(f, 8);
        const QString padre = r.value(f, 0).toString();
        const QString rutaPadre = r.value(f, 1).toString();
        // The first row of a key wins, as a look-up by key would find it.
        const QString k1 =
            clave(padre, rutaPadre, r.value(f, 2).toString(), r.value(f, 3).toString());
        if (!v.porComponente.contains(k1))
            v.porComponente.insert(k1, x);
        const QString k2 = clave(padre, rutaPadre, x.nuevoComponente, x.rutaNuevo);
        if (!v.porNuevoComponente.contains(k2))
            v.porNuevoComponente.insert(k2, x);
        ++v.filas;
    }
    return v;
}

// A row of COMPONEN located by parent, parent's route and sequence.
struct Componente
{
    double cantidad = 0;
    QString tipo;
    QVariant operacion;
};

// The COMPONEN rows of the given parents (article and route), by parent, route and sequence.
QHash<QString, Componente> leerComponentes(const ArbolAlmacen &Arbol)
{
    QHash<QString, Componente> filas;
    QStringList articulos;
    QSet<QString> vistos;
    for (int i = 0; i < Arbol.Cantidad(); ++i) {
        if (!Arbol.TieneHijos(i))
            continue;
        const QString a = Arbol.Valor(i, 0);
        if (!vistos.contains(ClaveCodigoAlmacen(a))) {
            vistos.insert(ClaveCodigoAlmacen(a));
            articulos << a;
        }
    }
    constexpr int kPorLote = 300;
    for (qsizetype desde = 0; desde < articulos.size(); desde += kPorLote) {
        const QStringList lote = articulos.mid(desde, kPorLote);
        QVariantList valores;
        QStringList marcas;
        for (const QString &a : lote) {
            valores << a;
            marcas << QStringLiteral("?");
        }
        const plat::sql::Result r = Sesion().Conexion().execute(
            QStringLiteral("SELECT CodigoArticulo, CodigoRuta, NumeroSecuencia, Cantidad, Tipo, "
                           "NumeroOperacion FROM COMPONEN WHERE CodigoArticulo IN (%1)")
                .arg(marcas.join(QLatin1String(", "))),
            valores);
        for (int f = 0; f < r.rowCount(); ++f) {
            filas.insert(
                clave(r.value(f, 0).toString(), r.value(f, 1).toString(),
                      QString::number(r.value(f, 2).toLongLong()), QString()),
                {r.value(f, 3).toDouble(), r.value(f, 4).toString().trimmed(), r.value(f, 5)});
        }
    }
    return filas;
}

bool esTipo(const QString &Tipo, const char *Palabra)
{
    return Tipo.compare(QLatin1String(Palabra), Qt::CaseInsensitive) == 0;
}

// Applies the variants until a pass changes nothing; false when the bound of passes was reached.
bool aplicarVariantes(ArbolAlmacen &Arbol, const Variantes &V)
{
    const int maximoPasadas = std::max(100, 2 * (Arbol.Cantidad() + V.filas));
    for (int pasada = 0; pasada < maximoPasadas; ++pasada) {
        bool cambio = false;
        for (int i = 1; i < Arbol.Cantidad() && !cambio; ++i) {
            const int p = Arbol.Padre(i);
            const auto it =
                V.porComponente.find(clave(elemento(Arbol, p, 0), elemento(Arbol, p, 1),
                                           elemento(Arbol, i, 0), elemento(Arbol, i, 1)));
            if (it == V.porComponente.end())
                continue;
            const Variante &v = *it;
            const bool conjunto = esTipo(v.nuevoTipo, "Conjunto");
            if (ClaveCodigoAlmacen(v.nuevoComponente) ==
                    ClaveCodigoAlmacen(elemento(Arbol, i, 0)) &&
                ClaveCodigoAlmacen(v.rutaNuevo) == ClaveCodigoAlmacen(elemento(Arbol, i, 1)) &&
                Arbol.TieneHijos(i) == conjunto) {
                continue;
            }
            if (esTipo(v.nuevoTipo, "Pieza")) {
                Arbol.Reemplazar(i, v.nuevoComponente);
                cambio = true;
            } else if (conjunto) {
                Arbol.Reemplazar(i, v.nuevoComponente + u';' + v.rutaNuevo);
                // The new sub-assembly's components carry their sequence, quantity and type as
                // any component does, so that their quantities can be located.
                const plat::sql::Result r = Sesion().Conexion().execute(
                    QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente, "
                                   "NumeroSecuencia, Cantidad, Tipo FROM COMPONEN WHERE "
                                   "CodigoArticulo = ? AND CodigoRuta = ? ORDER BY "
                                   "NumeroSecuencia"),
                    {v.nuevoComponente, v.rutaNuevo});
                for (int f = 0; f < r.rowCount(); ++f) {
                    Arbol.AgregarHijo(i, r.value(f, 0).toString() + u';' +
                                             r.value(f, 1).toString() + u';' +
                                             QString::number(r.value(f, 2).toLongLong()) + u';' +
                                             plat::regional::floatToStr(r.value(f, 3).toDouble()) +
                                             u';' + r.value(f, 4).toString());
                }
                cambio = true;
            }
        }
        if (!cambio)
            return true;
    }
    return false;
}

} // namespace estructura_componentes_almacen

void TMDAlmacen::ConstruyeEstructuraComponentes(const QString &CodigoArticulo,
                                                const QString &CodigoRuta,
                                                const QString &NumeroPedido, const QString &Modo,
                                                bool IncluirEstructurasVariables,
                                                ArbolAlmacen &Outline, QStringList &ListaDatos)
{
    using namespace estructura_componentes_almacen;
    const bool conVariantes = IncluirEstructurasVariables && !NumeroPedido.isEmpty();
    Variantes variantes;
    if (conVariantes) {
        bool registroOk = false;
        bool lineaOk = false;
        const int registro =
            GetElementoLista(0, NumeroPedido, QStringLiteral("/")).trimmed().toInt(&registroOk);
        const int linea =
            GetElementoLista(1, NumeroPedido, QStringLiteral("/")).trimmed().toInt(&lineaOk);
        if (!registroOk || !lineaOk) {
            MensajeAviso(QStringLiteral("La línea de pedido \"%1\" no es válida: se espera el "
                                        "número de registro, \"/\" y la línea.")
                             .arg(NumeroPedido));
            return;
        }
        variantes = leerVariantes(registro, linea);
    }
    CreaOutlineArticulo(CodigoArticulo, CodigoRuta, Modo, Outline);
    if (conVariantes && !aplicarVariantes(Outline, variantes)) {
        MensajeAviso(QStringLiteral("La estructura variable de la línea de pedido %1 no termina "
                                    "de aplicarse: sus sustituciones de componentes forman un "
                                    "círculo. Revísela.")
                         .arg(NumeroPedido));
    }

    const int n = Outline.Cantidad();
    ListaDatos.clear();
    if (n == 0)
        return;
    const QHash<QString, Componente> componentes = leerComponentes(Outline);
    const auto localizar = [&](int i) -> const Componente * {
        const int p = Outline.Padre(i);
        bool esNumero = false;
        const qlonglong secuencia = elemento(Outline, i, 2).trimmed().toLongLong(&esNumero);
        if (p < 0 || !esNumero)
            return nullptr;
        const auto it = componentes.find(clave(elemento(Outline, p, 0), elemento(Outline, p, 1),
                                               QString::number(secuencia), QString()));
        return it == componentes.end() ? nullptr : &*it;
    };
    const auto variante = [&](const QHash<QString, Variante> &Tabla, int i) -> const Variante * {
        const int p = Outline.Padre(i);
        const auto it = Tabla.find(clave(elemento(Outline, p, 0), elemento(Outline, p, 1),
                                         elemento(Outline, i, 0), elemento(Outline, i, 1)));
        return it == Tabla.end() ? nullptr : &*it;
    };

    // Quantities per unit of the root, parents before their children.
    std::vector<double> cantidades(size_t(n), 0);
    cantidades[0] = 1;
    for (int i = 1; i < n; ++i) {
        const double p = cantidades[size_t(Outline.Padre(i))];
        const Variante *v = conVariantes ? variante(variantes.porNuevoComponente, i) : nullptr;
        if (v && v->nuevaCantidad) {
            cantidades[size_t(i)] = p * *v->nuevaCantidad;
        } else if (const Componente *c = localizar(i)) {
            cantidades[size_t(i)] = p * c->cantidad;
        } else {
            // Not located (a replaced component without a quantity of its own): the quantity
            // its text carries, or none.
            double propia = 0;
            plat::regional::tryStrToFloat(elemento(Outline, i, 3), propia);
            cantidades[size_t(i)] = p * propia;
        }
    }

    ListaDatos.reserve(n);
    ListaDatos << QStringLiteral("1");
    for (int i = 1; i < n; ++i) {
        QString tipo = QStringLiteral("Pieza");
        QString operacion = QStringLiteral("0");
        if (const Componente *c = localizar(i)) {
            tipo = c->tipo;
            operacion = QString::number(c->operacion.toLongLong());
        }
        if (conVariantes) {
            const Variante *v = variante(variantes.porComponente, i);
            if (!v)
                v = variante(variantes.porNuevoComponente, i);
            if (v) {
                if (!v->nuevoTipo.isEmpty())
                    tipo = v->nuevoTipo;
                if (!v->nuevaOperacion.isNull())
                    operacion = QString::number(v->nuevaOperacion.toLongLong());
            }
        }
        ListaDatos << plat::regional::floatToStr(cantidades[size_t(i)]) + u'|' + tipo + u'|' +
                          operacion;
    }
}

bool TMDAlmacen::HayMaterialesDisponibles(const QString &CodigoArticulo, const QString &CodigoRuta,
                                          const QString &CodigoAlmacen, double Cantidad,
                                          QString &ListaMateriales)
{
    using namespace estructura_componentes_almacen;
    bool hay = true;
    ListaMateriales.clear();
    ArbolAlmacen arbol;
    QStringList datos;
    ConstruyeEstructuraComponentes(CodigoArticulo, CodigoRuta, QString(), QStringLiteral("Normal"),
                                   false, arbol, datos);
    const bool porAlmacen =
        ParametroAlmacen(QStringLiteral("ControlAlmacenes")).trimmed() == QLatin1String("SI") &&
        !CodigoAlmacen.isEmpty();
    for (int i = 0; i < arbol.Cantidad(); ++i) {
        if (arbol.TieneHijos(i))
            continue;
        double porUnidad = 0;
        plat::regional::tryStrToFloat(GetElementoLista(0, datos.value(i), QStringLiteral("|")),
                                      porUnidad);
        const QString codigo = arbol.Valor(i, 0);
        const double stock =
            porAlmacen ? StockAlmacen(codigo, CodigoAlmacen) : StockArticulo(codigo);
        const double disponible = stock + CantidadPteRecibir(codigo) +
                                  PendienteFabricacion(codigo) - ReservadoFabricacion(codigo) -
                                  CantidadPteEnviar(codigo);
        if (disponible < Cantidad * porUnidad) {
            ListaMateriales += datos.value(i) + QStringLiteral("\r\n");
            hay = false;
        }
    }
    return hay;
}

// The explosion is one recursive query over COMPONEN, the same on both engines: the rows of the
// article's route (the second argument; empty: its route with the lowest code, which is the
// empty-coded route when it has one), then those of every sub-assembly ("Conjunto") below,
// each quantity multiplied along its path. A sub-assembly that is already on its own path is
// listed but not exploded again, the depth stops at 100 levels and the rows at 200,000, so a
// looping or exploding structure still ends. On SQLite the function is an eponymous virtual
// table of the SQL layer running this query; on PostgreSQL a set-returning function.
void TMDAlmacen::RegistrarFuncionExplosion()
{
    plat::sql::ExtraFunction f;
    f.name = QStringLiteral("fnBrelto_ExplosionComponentes");
    f.argumentCount = 2;
    f.columns = QStringList{QStringLiteral("CodigoArticulo"), QStringLiteral("CodigoRuta"),
                            QStringLiteral("Cantidad"), QStringLiteral("Tipo")};
    f.sqliteQuery = QStringLiteral(
        "WITH RECURSIVE raiz(Ruta) AS (SELECT CASE WHEN coalesce(?2, '') <> '' THEN ?2 ELSE "
        "(SELECT min(coalesce(CodigoRuta, '')) FROM COMPONEN WHERE CodigoArticulo = ?1) END), "
        "arbol(Articulo, Ruta, Cantidad, Tipo, Nivel, Camino) AS ("
        "SELECT C.CodigoComponente, coalesce(C.CodigoRutaComponente, ''), C.Cantidad, C.Tipo, 1, "
        "'|' || lower(?1) || '|' FROM COMPONEN C, raiz R WHERE C.CodigoArticulo = ?1 AND "
        "coalesce(C.CodigoRuta, '') = R.Ruta "
        "UNION ALL "
        "SELECT C.CodigoComponente, coalesce(C.CodigoRutaComponente, ''), A.Cantidad * "
        "C.Cantidad, C.Tipo, A.Nivel + 1, A.Camino || lower(A.Articulo) || '|' FROM arbol A JOIN "
        "COMPONEN C ON C.CodigoArticulo = A.Articulo AND coalesce(C.CodigoRuta, '') = A.Ruta "
        "WHERE lower(A.Tipo) = 'conjunto' AND A.Nivel < 100 AND instr(A.Camino, '|' || "
        "lower(A.Articulo) || '|') = 0 "
        "LIMIT 200000) "
        "SELECT Articulo, Ruta, Cantidad, Tipo FROM arbol");
    // The body's names would clash with the output columns: the columns win.
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION fnBrelto_ExplosionComponentes(p_articulo text, p_ruta text) "
        "RETURNS TABLE (CodigoArticulo text, CodigoRuta text, Cantidad double precision, Tipo "
        "text) LANGUAGE plpgsql STABLE AS $body$\n#variable_conflict use_column\nBEGIN RETURN "
        "QUERY WITH RECURSIVE raiz(ruta) AS (SELECT CASE WHEN coalesce(p_ruta, '') <> '' THEN "
        "p_ruta::text ELSE (SELECT min(coalesce(X.CodigoRuta, '')::text) FROM COMPONEN X WHERE "
        "X.CodigoArticulo = p_articulo) END), "
        "arbol(articulo, ruta, cantidad, tipo, nivel, camino) AS ("
        "SELECT C.CodigoComponente::text, coalesce(C.CodigoRutaComponente, '')::text, "
        "C.Cantidad::double precision, C.Tipo::text, 1, ('|' || lower(p_articulo) || '|') "
        "COLLATE \"C\" FROM COMPONEN C, raiz R WHERE C.CodigoArticulo = p_articulo AND "
        "coalesce(C.CodigoRuta, '') = R.ruta "
        "UNION ALL "
        "SELECT C.CodigoComponente::text, coalesce(C.CodigoRutaComponente, '')::text, "
        "(A.cantidad * C.Cantidad)::double precision, C.Tipo::text, A.nivel + 1, (A.camino || "
        "lower(A.articulo) || '|') COLLATE \"C\" FROM arbol A JOIN COMPONEN C ON "
        "C.CodigoArticulo = A.articulo AND coalesce(C.CodigoRuta, '') = A.ruta WHERE lower(A.tipo) "
        "= 'conjunto' AND A.nivel < 100 AND strpos(A.camino, ('|' || lower(A.articulo) || '|') "
        "COLLATE \"C\") = 0) "
        "SELECT A.articulo, A.ruta, A.cantidad, A.tipo FROM arbol A LIMIT 200000; END $body$");
    plat::sql::registerExtraFunction(f);
}
