// The article and order trees (bills of materials, the components of a production order, the
// orders that hang from an order) and the article tree views, all as plain data (ArbolAlmacen).
//
// The trees are grown level by level. Every node of a level that may be expanded gets its
// children at once, read for the whole level with one statement per few hundred keys, so that a
// tree of thousands of nodes costs a handful of statements. A child whose key is one of its
// ancestors' is added as a leaf and not expanded (the structure is said to contain itself), and
// the tree stops growing at TMDAlmacen::MaximoNodosArbol nodes: a looping or exploding
// structure ends with a message in bounded time instead of filling the memory.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

// --- ArbolAlmacen -------------------------------------------------------------------------------

QString ArbolAlmacen::Valor(int Indice, int Elemento) const
{
    return GetElementoLista(Elemento, Texto(Indice), QStringLiteral(";"));
}

// Appends at the end, which is the next free place in display order, so no stored parent index
// shifts and recalcularPadres is not needed.
int ArbolAlmacen::AgregarRaiz(const QString &Texto)
{
    Nodos.push_back({Texto, 1, -1});
    return Cantidad() - 1;
}

// FinSubarbol gives the insertion point behind the last descendant of Padre. With levels 1, 2, 3,
// 2, a child added to node 1 goes to index 3 with level 3, and the old node 3 becomes 4. Padre
// must be a valid index; indexes at or after the new one that a caller kept before the call are
// out of date.
int ArbolAlmacen::AgregarHijo(int Padre, const QString &Texto)
{
    const int posicion = FinSubarbol(Padre);
    Nodos.insert(Nodos.begin() + posicion, NodoArbol{Texto, Nivel(Padre) + 1, Padre});
    // Parents are stored as indexes, so an insertion or removal in the middle shifts them. They
    // are derived again from the levels, which such a change leaves correct.
    recalcularPadres();
    return posicion;
}

int ArbolAlmacen::InsertarPrimerHijo(int Padre, const QString &Texto)
{
    // The place right behind the parent is its first child's place in display order, whether or
    // not it already has children; the former first child becomes the second.
    Nodos.insert(Nodos.begin() + Padre + 1, NodoArbol{Texto, Nivel(Padre) + 1, Padre});
    recalcularPadres();
    return Padre + 1;
}

void ArbolAlmacen::Eliminar(int Indice)
{
    // The range runs from the node up to FinSubarbol, which is computed before anything is erased.
    // Erasing the node alone would leave its descendants hanging from whatever precedes them.
    Nodos.erase(Nodos.begin() + Indice, Nodos.begin() + FinSubarbol(Indice));
    recalcularPadres();
}

void ArbolAlmacen::Reemplazar(int Indice, const QString &Texto)
{
    // Only the descendants are erased; the node itself stays in its slot, so its index and level
    // survive and just the text changes.
    Nodos.erase(Nodos.begin() + Indice + 1, Nodos.begin() + FinSubarbol(Indice));
    Nodos[size_t(Indice)].Texto = Texto;
    recalcularPadres();
}

bool ArbolAlmacen::TieneHijos(int Indice) const
{
    // In display order a first child can stand only right behind its parent, so one look at the
    // next node's level is enough.
    return Indice + 1 < Cantidad() && Nivel(Indice + 1) > Nivel(Indice);
}

int ArbolAlmacen::PrimerHijo(int Indice) const
{
    return TieneHijos(Indice) ? Indice + 1 : -1;
}

int ArbolAlmacen::FinSubarbol(int Indice) const
{
    // Descendants are the unbroken run of deeper levels behind the node. For levels 1, 2, 3, 2 the
    // end is 3 for index 1 and 4 for index 0; a node without children gives Indice + 1.
    int fin = Indice + 1;
    while (fin < Cantidad() && Nivel(fin) > Nivel(Indice))
        ++fin;
    return fin;
}

std::vector<int> ArbolAlmacen::Hijos(int Indice) const
{
    std::vector<int> hijos;
    const int fin = FinSubarbol(Indice);
    for (int i = Indice + 1; i < fin; ++i) {
        // The subtree also holds grandchildren and deeper nodes; one level below Indice picks out
        // the direct children.
        if (Nivel(i) == Nivel(Indice) + 1)
            hijos.push_back(i);
    }
    return hijos;
}

int ArbolAlmacen::BuscarTexto(const QString &Texto) const
{
    for (int i = 0; i < Cantidad(); ++i) {
        if (Nodos[size_t(i)].Texto == Texto)
            return i;
    }
    return -1;
}

void ArbolAlmacen::recalcularPadres()
{
    // The parent of a node is the nearest node before it one level up.
    std::vector<int> ultimoDeNivel;
    // ultimoDeNivel holds, at place n - 1, the index of the latest node of level n. Levels 1, 2,
    // 3, 2 give the parents -1, 0, 1, 0. The loop goes by reference because it writes Padre and
    // takes the node's address to get its index.
    for (NodoArbol &n : Nodos) {
        const size_t nivel = size_t(std::max(n.Nivel, 1));
        n.Padre = nivel >= 2 && nivel - 1 <= ultimoDeNivel.size() ? ultimoDeNivel[nivel - 2] : -1;
        // Shrinking to the current level forgets the deeper nodes of the branch just left, so that
        // a later node cannot take one of them as its parent.
        ultimoDeNivel.resize(nivel);
        ultimoDeNivel[nivel - 1] = int(&n - Nodos.data());
    }
}

QString ClaveCodigoAlmacen(const QString &Codigo)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, which the
    // next step can then drop. "Á1 " ends as "a1", and "Ñ" and "n" share a key. Use the result for
    // comparing, not for display: the original spelling is lost.
    QString texto = Codigo.normalized(QString::NormalizationForm_D);
    texto.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto.toCaseFolded();
}

namespace arboles_almacen {

QString claveCodigo(const QString &Codigo)
{
    return ClaveCodigoAlmacen(Codigo);
}

// The texts the growth of a tree says, one family per method.
struct Textos
{
    // Asked once, when the tree is more than 20 levels deep; the answer "SI" stops the growth.
    QString pregunta;
    // Said when the growth stops past 100 levels.
    QString excesivo;
    QString demasiadosNodos;
    QString ciclo; // %1: the key found among its ancestors
};

// A tree being grown: nodes in the order they are made, each with its children.
struct NodoCrecimiento
{
    QString texto;
    // Holds the normalised form from claveCodigo, so "a" below "A" counts as the same article.
    QString clave; // what ancestors are compared by
    int nivel = 1;
    int padre = -1;
    // False for a node that repeats an ancestor, for one the caller's Expandir rejects, and for
    // the root's children under SoloRaiz. Such a node is shown as a leaf and its children are not
    // read.
    bool expandir = true;
    std::vector<int> hijos;
};

// The children of a node, read for a whole level at once: given the nodes to expand, the texts
// and keys of each one's children (in the order given).
using LectorNivel = std::function<std::vector<std::vector<std::pair<QString, QString>>>(
    const std::vector<const NodoCrecimiento *> &)>;

// Grows the tree from its root, level by level, and writes it in display order. Expandir says
// whether a node (not the root) is expanded; SoloRaiz stops after the root's children.
void crecer(ArbolAlmacen &Arbol, const QString &TextoRaiz, const QString &ClaveRaiz,
            const LectorNivel &Lector, const std::function<bool(const QString &)> &Expandir,
            bool SoloRaiz, const Textos &T)
{
    // Nodes refer to one another by index into this vector, because its growth can move them in
    // memory.
    std::vector<NodoCrecimiento> nodos;
    nodos.push_back({TextoRaiz, claveCodigo(ClaveRaiz), 1, -1, true, {}});
    std::vector<int> nivel{0};
    bool preguntado = false;
    bool cicloDicho = false;
    bool limiteDicho = false;
    // profundidad is the level of the nodes held in nivel, starting with the root at 1; each turn
    // makes the nodes of level profundidad + 1.
    for (int profundidad = 1; !nivel.empty(); ++profundidad) {
        // At 21 the nodes of level 21 are already made and their children are not yet read, so
        // "SI" leaves a tree of 21 levels. Any other answer lets it go on without asking again.
        if (profundidad > 20 && !preguntado) {
            QString respuesta;
            MensajePregunta(T.pregunta, QStringLiteral("NO"), respuesta);
            if (respuesta == QLatin1String("SI"))
                break;
            preguntado = true;
        }
        // Reached at 101, so the tree keeps the 101 levels made so far.
        if (profundidad > 100) {
            MensajeAviso(T.excesivo);
            break;
        }
        std::vector<const NodoCrecimiento *> aExpandir;
        std::vector<int> indices;
        for (int i : nivel) {
            if (nodos[size_t(i)].expandir) {
                // These pointers hold only until the next push_back on nodos, which may move its
                // elements. The reader must be done with them when it returns; from there on the
                // code uses the numbers in indices.
                aExpandir.push_back(&nodos[size_t(i)]);
                indices.push_back(i);
            }
        }
        if (aExpandir.empty())
            break;
        // The result must have one entry per node of aExpandir, in the same order, since hijos[k]
        // is taken as the children of indices[k]. A node without children needs an empty entry.
        const auto hijos = Lector(aExpandir);
        std::vector<int> siguiente;
        bool lleno = false;
        for (size_t k = 0; k < indices.size() && !lleno; ++k) {
            const int padre = indices[k];
            for (const auto &[texto, clave] : hijos[k]) {
                // The root counts too, so the tree ends with at most MaximoNodosArbol nodes. The
                // check comes before the node is made, and whatever was made until then is kept
                // and shown.
                if (int(nodos.size()) >= TMDAlmacen::MaximoNodosArbol) {
                    lleno = true;
                    break;
                }
                NodoCrecimiento hijo{texto, claveCodigo(clave), profundidad + 1, padre, true, {}};
                // Never an ancestor again: the node stays a leaf.
                for (int a = padre; a >= 0; a = nodos[size_t(a)].padre) {
                    // The walk goes from the parent up to the root, whose padre is -1. It compares
                    // with ancestors alone: the same key in a sibling or in another branch is a
                    // normal repetition and is expanded there.
                    if (nodos[size_t(a)].clave == hijo.clave) {
                        hijo.expandir = false;
                        if (!cicloDicho) {
                            // The message carries the key as the reader gave it, not the
                            // normalised form, and appears once per tree however many repetitions
                            // follow.
                            MensajeAviso(T.ciclo.arg(clave));
                            cicloDicho = true;
                        }
                        break;
                    }
                }
                // Expandir is not consulted for a node already closed as a repetition, so the
                // caller's rule cannot reopen it.
                if (hijo.expandir)
                    hijo.expandir = !SoloRaiz && Expandir(texto);
                nodos.push_back(std::move(hijo));
                const int indice = int(nodos.size()) - 1;
                // The parent is looked up again by index after the push_back, as a reference taken
                // earlier could be dangling.
                nodos[size_t(padre)].hijos.push_back(indice);
                siguiente.push_back(indice);
            }
        }
        if (lleno) {
            if (!limiteDicho)
                MensajeAviso(T.demasiadosNodos);
            limiteDicho = true;
            break;
        }
        nivel = std::move(siguiente);
    }
    // Display order: each node right before its descendants.
    Arbol.Nodos.reserve(Arbol.Nodos.size() + nodos.size());
    // Each entry pairs an index in nodos with the parent's index in Arbol.Nodos. The two
    // numberings differ: nodos is in order of levels, the tree in display order.
    std::vector<std::pair<int, int>> pila{{0, -1}};
    while (!pila.empty()) {
        // The pair is copied before the pop, which destroys the stack's own element.
        const auto [i, padre] = pila.back();
        pila.pop_back();
        const NodoCrecimiento &n = nodos[size_t(i)];
        Arbol.Nodos.push_back({n.texto, n.nivel, padre});
        const int indice = Arbol.Cantidad() - 1;
        // The children go on the stack last to first, so that the first one comes off next and its
        // whole subtree is written before its sibling.
        for (auto h = n.hijos.rbegin(); h != n.hijos.rend(); ++h)
            pila.emplace_back(*h, indice);
    }
}

Textos textosArticulo(bool ConEspacios)
{
    // ConEspacios changes only the spelling of the "excesivo" text. The limit is filled into the
    // third text here, while the fourth keeps its "%1" for crecer to fill with the repeated key.
    return {QStringLiteral("El árbol de ésta referencia podría tener un desarrollo infinito. "
                           "¿Desea abortar la construcción del mismo?"),
            ConEspacios ? QStringLiteral("¡ El árbol de ésta referencia tiene un desarrollo "
                                         "excesivo !")
                        : QStringLiteral("¡El árbol de ésta referencia tiene un desarrollo "
                                         "excesivo!"),
            QStringLiteral("El árbol de ésta referencia tiene más de %1 elementos: se muestran "
                           "sólo los primeros.")
                .arg(TMDAlmacen::MaximoNodosArbol),
            QStringLiteral("La estructura contiene el artículo %1 dentro de sí mismo: no se "
                           "desarrolla de nuevo.")};
}

// Reads the rows of Sentencia (whose one "?" list is written "(%1)") for many keys, a few
// hundred at a time.
template <typename Fila>
void leerPorLotes(const QString &Sentencia, const QVariantList &Claves, const Fila &PorFila)
{
    // 650 keys make three statements, of 300, 300 and 50 keys; an empty list makes none. ORDER BY
    // therefore orders the rows within one batch, not across the whole list.
    constexpr int kPorLote = 300;
    for (qsizetype desde = 0; desde < Claves.size(); desde += kPorLote) {
        const QVariantList valores = Claves.mid(desde, kPorLote);
        QStringList marcas;
        for (qsizetype i = 0; i < valores.size(); ++i)
            marcas << QStringLiteral("?");
        // The text gets only question marks and the keys travel as bound values, so a quote inside
        // a code does not alter the statement. A database error goes up to the caller as
        // plat::Error.
        const plat::sql::Result r =
            Sesion().Conexion().execute(Sentencia.arg(marcas.join(QLatin1String(", "))), valores);
        for (int f = 0; f < r.rowCount(); ++f)
            PorFila(r, f);
    }
}

QString comoTexto(const QVariant &Valor)
{
    // A null becomes an empty element, which keeps the later elements of the ";" text at their
    // positions.
    if (Valor.isNull())
        return QString();
    if (Valor.typeId() == QMetaType::Double || Valor.typeId() == QMetaType::Float)
        return plat::regional::floatToStr(Valor.toDouble());
    return Valor.toString();
}

} // namespace arboles_almacen

// The root's text is "article;route" and a component's is
// "component;route;sequence;quantity;type". Article and route are elements 0 and 1 in both, so the
// reader treats root and components alike. A database error is not caught here and reaches the
// caller.
void TMDAlmacen::CreaOutlineArticulo(const QString &CodigoArticulo, const QString &CodigoRuta,
                                     const QString &Modo, ArbolAlmacen &Outline1)
{
    using namespace arboles_almacen;
    Outline1.Limpiar();
    const QString raiz = CodigoArticulo + u';' + CodigoRuta;
    // Without an article there is nothing to look up: the root alone is shown, for instance ";R2",
    // and no statement runs.
    if (CodigoArticulo.isEmpty()) {
        Outline1.AgregarRaiz(raiz);
        return;
    }
    // The components of (article, route), read once per key for the whole tree.
    QHash<QString, std::vector<std::pair<QString, QString>>> componentes;
    // The separator character keeps the two parts apart: without it article "AB" with route "C"
    // and article "A" with route "BC" would give one key.
    const auto claveRuta = [](const QString &Articulo, const QString &Ruta) {
        return claveCodigo(Articulo) + u'\x1f' + claveCodigo(Ruta);
    };
    const LectorNivel lector = [&](const std::vector<const NodoCrecimiento *> &Nodos) {
        QVariantList pendientes;
        for (const NodoCrecimiento *n : Nodos) {
            const QString articulo = GetElementoLista(0, n->texto, QStringLiteral(";"));
            const QString ruta = GetElementoLista(1, n->texto, QStringLiteral(";"));
            if (!componentes.contains(claveRuta(articulo, ruta))) {
                // The empty entry is made before the reading, so an article without components
                // also counts as looked up. It also tells the row handler which pairs are wanted.
                componentes.insert(claveRuta(articulo, ruta), {});
                pendientes << articulo;
            }
        }
        leerPorLotes(
            QStringLiteral("SELECT CodigoArticulo, CodigoRuta, CodigoComponente, "
                           "CodigoRutaComponente, NumeroSecuencia, Cantidad, Tipo FROM COMPONEN "
                           "WHERE CodigoArticulo IN (%1) ORDER BY CodigoArticulo, CodigoRuta, "
                           "NumeroSecuencia"),
            pendientes, [&](const plat::sql::Result &r, int f) {
                const QString clave = claveRuta(r.value(f, 0).toString(), r.value(f, 1).toString());
                auto it = componentes.find(clave);
                if (it == componentes.end())
                    return; // another route of an article read for one of its routes
                const QString componente = r.value(f, 2).toString();
                // The second value, compared with the ancestors, is the article without its route.
                // An article that contains itself through another route is therefore also treated
                // as a repetition and left as a leaf.
                it->push_back({componente + u';' + comoTexto(r.value(f, 3)) + u';' +
                                   comoTexto(r.value(f, 4)) + u';' +
                                   plat::regional::floatToStr(r.value(f, 5).toDouble()) + u';' +
                                   comoTexto(r.value(f, 6)),
                               componente});
            });
        std::vector<std::vector<std::pair<QString, QString>>> hijos;
        for (const NodoCrecimiento *n : Nodos) {
            // value gives a copy, so the entry stays for another node with the same article and
            // route; a key without an entry would give an empty list.
            hijos.push_back(
                componentes.value(claveRuta(GetElementoLista(0, n->texto, QStringLiteral(";")),
                                            GetElementoLista(1, n->texto, QStringLiteral(";")))));
        }
        return hijos;
    };
    const bool normal = Modo == QLatin1String("Normal");
    crecer(
        Outline1, raiz, CodigoArticulo, lector,
        [normal](const QString &Texto) {
            // Element 4 is the type. In "Normal" mode only "Conjunto", whatever its case or outer
            // blanks, is expanded. The root has no such element, but crecer does not apply this
            // test to it.
            return !normal || GetElementoLista(4, Texto, QStringLiteral(";"))
                                      .trimmed()
                                      .compare(QLatin1String("Conjunto"), Qt::CaseInsensitive) == 0;
        },
        Modo == QLatin1String("Nivel 1"), textosArticulo(false));
}

void TMDAlmacen::CreaOutlineArticuloOF(int NumeroOrden, ArbolAlmacen &Outline1)
{
    using namespace arboles_almacen;
    Outline1.Limpiar();
    QString articulo;
    try {
        const plat::sql::Result r = m_sesion.Conexion().execute(
            QStringLiteral("SELECT CodigoArticulo FROM ORDEN WHERE Numero = ?"), {NumeroOrden});
        // An unknown order leaves the tree empty and says nothing, unlike a failed reading.
        if (r.rowCount() == 0)
            return;
        articulo = r.value(0, 0).toString();
    } catch (const plat::Error &error) {
        MensajeAviso(QStringLiteral("No se ha podido leer la orden %1. Motivo: %2")
                         .arg(NumeroOrden)
                         .arg(error.message()));
        return;
    }
    QHash<QString, std::vector<std::pair<QString, QString>>> componentes;
    const LectorNivel lector = [&](const std::vector<const NodoCrecimiento *> &Nodos) {
        QVariantList pendientes;
        for (const NodoCrecimiento *n : Nodos) {
            if (!componentes.contains(n->clave)) {
                componentes.insert(n->clave, {});
                pendientes << n->texto;
            }
        }
        // The first arg puts in the order number and the second turns "%2" back into "%1", the
        // placeholder leerPorLotes expects for its question marks.
        leerPorLotes(QStringLiteral("SELECT CodigoArticulo, CodigoComponente FROM CORDEN WHERE "
                                    "NumeroOrden = %1 AND CodigoArticulo IN (%2) ORDER BY "
                                    "CodigoArticulo, NumeroOperacion, CodigoComponente")
                         .arg(NumeroOrden)
                         .arg(QStringLiteral("%1")),
                     pendientes, [&](const plat::sql::Result &r, int f) {
                         auto it = componentes.find(claveCodigo(r.value(f, 0).toString()));
                         if (it != componentes.end()) {
                             const QString c = r.value(f, 1).toString();
                             it->push_back({c, c});
                         }
                     });
        std::vector<std::vector<std::pair<QString, QString>>> hijos;
        for (const NodoCrecimiento *n : Nodos)
            hijos.push_back(componentes.value(n->clave));
        return hijos;
    };
    try {
        // No type is read from CORDEN, so every component is tried for components of its own; the
        // ancestor check and the limits of crecer still end the growth.
        crecer(
            Outline1, articulo, articulo, lector, [](const QString &) { return true; }, false,
            textosArticulo(true));
    } catch (const plat::Error &error) {
        Outline1.Limpiar();
        MensajeAviso(QStringLiteral("No se han podido leer los componentes de la orden %1. "
                                    "Motivo: %2")
                         .arg(NumeroOrden)
                         .arg(error.message()));
    }
}

// Each order's children are the rows of ORDEN that name it in OrdenPadre. Node texts are plain
// order numbers, which serve as text and key at once.
void TMDAlmacen::CreaOutlineOF(int NumeroOrden, ArbolAlmacen &Outline1)
{
    using namespace arboles_almacen;
    Outline1.Limpiar();
    const QString raiz = QString::number(NumeroOrden);
    // Order 0 is shown alone; reading on would hang from it the orders whose OrdenPadre is 0.
    if (NumeroOrden == 0) {
        Outline1.AgregarRaiz(raiz);
        return;
    }
    const LectorNivel lector = [](const std::vector<const NodoCrecimiento *> &Nodos) {
        QVariantList padres;
        QHash<QString, size_t> posicion;
        for (size_t k = 0; k < Nodos.size(); ++k) {
            padres << Nodos[k]->texto.toLongLong();
            // Rows come back for the whole level together; this table leads from a parent's number
            // to its place in hijos.
            posicion.insert(Nodos[k]->texto, k);
        }
        std::vector<std::vector<std::pair<QString, QString>>> hijos(Nodos.size());
        // Order numbers are whole numbers: they go bound as such.
        leerPorLotes(QStringLiteral("SELECT OrdenPadre, Numero FROM ORDEN WHERE OrdenPadre IN "
                                    "(%1) ORDER BY OrdenPadre, Numero"),
                     padres, [&](const plat::sql::Result &r, int f) {
                         // Both numbers pass through toLongLong before becoming text, so they
                         // match the QString::number form of the node texts whatever numeric type
                         // the column comes back as.
                         const QString numero = QString::number(r.value(f, 1).toLongLong());
                         const auto it = posicion.find(QString::number(r.value(f, 0).toLongLong()));
                         if (it != posicion.end())
                             hijos[*it].push_back({numero, numero});
                     });
        return hijos;
    };
    Textos textos{QStringLiteral("El árbol de ésta Orden podría tener un desarrollo infinito. "
                                 "¿Desea abortar la construcción del mismo?"),
                  QStringLiteral("¡ El árbol de ésta Orden tiene un desarrollo excesivo !"),
                  QStringLiteral("El árbol de ésta Orden tiene más de %1 elementos: se muestran "
                                 "sólo los primeros.")
                      .arg(MaximoNodosArbol),
                  QStringLiteral("La orden %1 depende de sí misma: no se desarrolla de nuevo.")};
    try {
        crecer(
            Outline1, raiz, raiz, lector, [](const QString &) { return true; }, false, textos);
    } catch (const plat::Error &error) {
        // After an error the requested order is still shown as a lone root, whereas
        // CreaOutlineArticuloOF leaves its tree empty.
        Outline1.Limpiar();
        Outline1.AgregarRaiz(raiz);
        MensajeAviso(QStringLiteral("No se han podido leer las órdenes de la orden %1. Motivo: %2")
                         .arg(NumeroOrden)
                         .arg(error.message()));
    }
}

// --- Article tree views -------------------------------------------------------------------------

namespace arboles_almacen {

// EsNodoRuta and EsNodoVersion recognise nodes by the start of these texts, five and eight
// characters long up to the colon. A change here must be made there as well.
const QString kRuta = QStringLiteral("Ruta: ");
const QString kVersion = QStringLiteral("Versión: ");

QStringList lineas(const QString &Lista)
{
    // "\r\n" stands first in the pattern so that it counts as one break, not two. One empty piece
    // at the end is dropped: "A1\r\nB\r\n" gives A1 and B, while empty lines in between are kept.
    QStringList l = Lista.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

} // namespace arboles_almacen

void TMDAlmacen::GetTreeViewArticulo(const QString &ListaArticulos, ArbolAlmacen &TreeView1,
                                     const QString &Opciones)
{
    using namespace arboles_almacen;
    // Clearing comes before the checks, so an empty or refused list leaves an empty tree rather
    // than the previous articles.
    TreeView1.Limpiar();
    if (ListaArticulos.isEmpty())
        return;
    const QStringList articulos = lineas(ListaArticulos);
    if (articulos.size() > 3000) {
        MensajeAviso(QStringLiteral("El número de registros es excesivo. Filtre los datos con la "
                                    "preselección por favor."));
        return;
    }
    for (const QString &a : articulos)
        TreeView1.AgregarRaiz(a);
    // The options are searched for as words inside the text, so the separator between them does
    // not matter.
    if (Opciones.contains(QLatin1String("ConVersiones")) ||
        Opciones.contains(QLatin1String("ConRutas"))) {
        FillTreeViewUd(ListaArticulos, TreeView1, Opciones);
    }
}

bool TMDAlmacen::FillTreeViewUd(const QString &ListaArticulos, ArbolAlmacen &TreeView1,
                                const QString &Opciones)
{
    using namespace arboles_almacen;
    if (ListaArticulos.isEmpty())
        return false;
    const bool conVersiones = Opciones.contains(QLatin1String("ConVersiones"));
    const bool conRutas = Opciones.contains(QLatin1String("ConRutas"));
    bool agregado = false;
    for (const QString &articulo : lineas(ListaArticulos)) {
        // The first node with exactly this text is taken. When an article is listed twice, its
        // first node is refilled again and the later one stays without children.
        const int nodo = TreeView1.BuscarTexto(articulo);
        if (nodo < 0)
            continue;
        // Each removal brings the next child to nodo + 1, so the index stays put. The loop stops
        // at the first child that is neither route nor version, and it runs even when the options
        // ask for neither.
        while (TreeView1.TieneHijos(nodo) && EsNodoDeHijosDeArticulo(TreeView1, nodo + 1))
            TreeView1.Eliminar(nodo + 1);
        if (conVersiones) {
            const QStringList versiones = lineas(ListaVersiones(articulo));
            // Each insertion goes in front of the earlier ones, so going backwards keeps the
            // list's order. Routes are inserted afterwards and so end up before the versions.
            for (auto v = versiones.rbegin(); v != versiones.rend(); ++v) {
                TreeView1.InsertarPrimerHijo(nodo, kVersion + *v);
                agregado = true;
            }
        }
        if (conRutas) {
            QStringList rutas;
            try {
                const plat::sql::Result r = m_sesion.Conexion().execute(
                    QStringLiteral("SELECT DISTINCT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? "
                                   "AND CodigoRuta <> '' ORDER BY CodigoRuta"),
                    {articulo});
                for (int f = 0; f < r.rowCount(); ++f)
                    rutas << r.value(f, 0).toString();
                const plat::sql::Result vacia = m_sesion.Conexion().execute(
                    QStringLiteral("SELECT COUNT(*) FROM RUTA WHERE "
                                   "CodigoArticulo = ? AND CodigoRuta = ''"),
                    {articulo});
                // The empty route is counted separately and put first, so it appears once, as
                // "Ruta: " with nothing behind it.
                if (vacia.value(0, 0).toInt() > 0)
                    rutas.prepend(QString());
            } catch (const plat::Error &error) {
                // The loop goes on with the routes read before the error, if there were any, and
                // then with the next article.
                MensajeAviso(QStringLiteral("No se han podido leer las rutas del artículo %1. "
                                            "Motivo: %2")
                                 .arg(articulo, error.message()));
            }
            for (auto r = rutas.rbegin(); r != rutas.rend(); ++r) {
                TreeView1.InsertarPrimerHijo(nodo, kRuta + *r);
                agregado = true;
            }
        }
    }
    // True when at least one node was inserted; removing old children alone gives false.
    return agregado;
}

bool TMDAlmacen::EsNodoRuta(const ArbolAlmacen &Arbol, int Nodo)
{
    // The range check comes first, so -1 for "no node" or an index past the end answers false
    // instead of reading outside the vector.
    return Nodo >= 0 && Nodo < Arbol.Cantidad() &&
           Arbol.Texto(Nodo).left(5) == QLatin1String("Ruta:");
}

bool TMDAlmacen::EsNodoVersion(const ArbolAlmacen &Arbol, int Nodo)
{
    return Nodo >= 0 && Nodo < Arbol.Cantidad() &&
           Arbol.Texto(Nodo).left(8) == QStringLiteral("Versión:");
}

bool TMDAlmacen::EsNodoArticulo(const ArbolAlmacen &Arbol, int Nodo)
{
    // An article is recognised by exclusion: a valid node whose text has neither prefix. Its level
    // plays no part.
    return Nodo >= 0 && Nodo < Arbol.Cantidad() && !EsNodoRuta(Arbol, Nodo) &&
           !EsNodoVersion(Arbol, Nodo);
}

bool TMDAlmacen::EsNodoDeHijosDeArticulo(const ArbolAlmacen &Arbol, int Nodo)
{
    return EsNodoRuta(Arbol, Nodo) || EsNodoVersion(Arbol, Nodo);
}

bool TMDAlmacen::EsNodoArticuloConHijos(const ArbolAlmacen &Arbol, int Nodo)
{
    // Only the first child is examined, which is enough because FillTreeViewUd inserts routes and
    // versions at the front.
    return Nodo >= 0 && Nodo < Arbol.Cantidad() && Arbol.TieneHijos(Nodo) &&
           EsNodoDeHijosDeArticulo(Arbol, Arbol.PrimerHijo(Nodo));
}
