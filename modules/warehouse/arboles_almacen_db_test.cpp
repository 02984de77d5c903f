// The article and order trees, the component structure with an order line's variants, the
// availability of materials, the explosion function and the article tree views, on each engine.
#include "almacen_db_test_support.h"

#include "testing/test_support.h"

#include <functional>

namespace arboles_almacen_db_test {

// The nodes of a tree as "level:text", in display order.
QStringList nodos(const ArbolAlmacen &Arbol)
{
    // A component at the second level reads, for example, "2:S1;;1;2;Conjunto", so one list
    // comparison checks order, depth and text together.
    QStringList l;
    for (const NodoArbol &n : Arbol.Nodos)
        l << QString::number(n.Nivel) + u':' + n.Texto;
    return l;
}

int nivelMaximo(const ArbolAlmacen &Arbol)
{
    // An empty tree gives 0, as the levels themselves start at 1.
    int maximo = 0;
    for (const NodoArbol &n : Arbol.Nodos)
        maximo = std::max(maximo, n.Nivel);
    return maximo;
}

} // namespace arboles_almacen_db_test

using namespace arboles_almacen_db_test;

// Adds to the warehouse fixture the structure, route and order tables, and helpers that write
// their rows. The tests then call the module and compare whole trees and the messages shown.
class ArbolesAlmacenDb : public AlmacenDbTest
{
protected:
    void SetUp() override
    {
        AlmacenDbTest::SetUp();
        // A skip or a failed assertion in the base SetUp ends only that function, so it is checked
        // again here before any table is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla :
             {"COMPONEN", "COMPOPED", "RUTA", "CORDEN", "OORDEN", "LPEDIDO", "LPEDIDOC",
              // What the order book reads for the pending quantities.
              "PEDIDO", "ALBARAN", "LALBARAN", "PEDIDOC", "PARTE", "ORDENF", "UDADINT", "UDADCOM",
              "PARTEF"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
    }

    // A row of COMPONEN: parent, route, sequence, component, its route, quantity, type and
    // operation.
    void componente(const QString &Padre, const QString &Ruta, int Secuencia,
                    const QString &Componente, const QString &RutaComponente, double Cantidad,
                    const QString &Tipo, int Operacion = 0)
    {
        // Values are bound, so the decimal quantities of the tests need no formatting for each
        // engine.
        empresaActual().execute(
            QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                           "CodigoComponente, CodigoRutaComponente, Cantidad, Tipo, "
                           "NumeroOperacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {Padre, Ruta, Secuencia, Componente, RutaComponente, Cantidad, Tipo, Operacion});
    }

    // A row of the variable structure of order line 100/1.
    void variante(const QString &Padre, const QString &Componente, const QString &Nuevo,
                  const QString &RutaNuevo, const QString &Tipo, const QVariant &Cantidad,
                  int Operacion)
    {
        empresaActual().execute(
            QStringLiteral("INSERT INTO COMPOPED (NumeroRegistro, LineaRegistro, CodigoArticulo, "
                           "CodigoRuta, CodigoComponente, CodigoRutaComponente, NuevoComponente, "
                           "CodigoRutaNuevoComponente, NuevoTipo, NuevaCantidad, NuevaOperacion) "
                           "VALUES (100, 1, ?, '', ?, '', ?, ?, ?, ?, ?)"),
            {Padre, Componente, Nuevo, RutaNuevo, Tipo, Cantidad, Operacion});
    }

    // A chain of Largo articles C0 > C1 > ..., each a sub-assembly of the one before.
    void cadena(int Largo)
    {
        // Largo articles need Largo - 1 rows: cadena(103) writes C0 > C1 up to C101 > C102.
        for (int i = 0; i + 1 < Largo; ++i) {
            componente(QStringLiteral("C%1").arg(i), QString(), 1, QStringLiteral("C%1").arg(i + 1),
                       QString(), 1, QStringLiteral("Conjunto"));
        }
    }

    // Messages pile up in the presenter until clear(), so a test that counts them for a second
    // scenario clears first.
    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }
    QStringList preguntas() { return presentador->texts(plat::Presenter::Kind::Question); }
};
INSTANTIATE_FOR_ENGINES(ArbolesAlmacenDb);

// The bill of materials in each mode: "Normal" expands only the sub-assemblies below the root,
// "Nivel 1" only the root, any other mode every node; components by sequence.
TEST_P(ArbolesAlmacenDb, ArbolDeArticuloSegunElModo)
{
    // Sequence 2 is written before sequence 1, so the expected order can come only from
    // NumeroSecuencia and not from the order of insertion.
    componente(QStringLiteral("K"), QString(), 2, QStringLiteral("P1"), QString(), 3,
               QStringLiteral("Pieza"));
    componente(QStringLiteral("K"), QString(), 1, QStringLiteral("S1"), QString(), 2,
               QStringLiteral("Conjunto"), 10);
    componente(QStringLiteral("S1"), QString(), 1, QStringLiteral("P2"), QString(), 2.5,
               QStringLiteral("Pieza"));
    componente(QStringLiteral("S1"), QString(), 2, QStringLiteral("P1"), QString(), 1,
               QStringLiteral("Pieza"));
    // P1 has a structure of its own, and K another route.
    componente(QStringLiteral("P1"), QString(), 1, QStringLiteral("X"), QString(), 1,
               QStringLiteral("Pieza"));
    // This row belongs to route R2 and must not show up under K with the empty route, although the
    // statement reads all of K's routes.
    componente(QStringLiteral("K"), QStringLiteral("R2"), 1, QStringLiteral("Z"), QString(), 1,
               QStringLiteral("Pieza"));

    struct Caso
    {
        const char *modo;
        QStringList esperado;
    };
    // P1 is a "Pieza" with a component of its own: "Normal" leaves it closed, while "Completo",
    // which matches neither special name, opens it in both places where it appears. Quantities
    // show a decimal comma.
    const Caso casos[] = {
        {"Normal",
         {"1:K;", "2:S1;;1;2;Conjunto", "3:P2;;1;2,5;Pieza", "3:P1;;2;1;Pieza", "2:P1;;2;3;Pieza"}},
        {"Nivel 1", {"1:K;", "2:S1;;1;2;Conjunto", "2:P1;;2;3;Pieza"}},
        {"Completo",
         {"1:K;", "2:S1;;1;2;Conjunto", "3:P2;;1;2,5;Pieza", "3:P1;;2;1;Pieza", "4:X;;1;1;Pieza",
          "2:P1;;2;3;Pieza", "3:X;;1;1;Pieza"}},
    };
    ArbolAlmacen arbol;
    for (const Caso &caso : casos) {
        // One tree object serves all the cases, so this also checks that earlier contents are
        // cleared.
        almacen->CreaOutlineArticulo(QStringLiteral("K"), QString(), QString::fromUtf8(caso.modo),
                                     arbol);
        EXPECT_EQ(nodos(arbol), caso.esperado) << caso.modo;
    }
    // The parents follow the levels.
    EXPECT_EQ(arbol.Padre(0), -1);
    // The tree is still that of "Completo": node 4 is X below the inner P1 at 3, and node 5 is the
    // P1 that hangs from the root.
    EXPECT_EQ(arbol.Padre(4), 3);
    EXPECT_EQ(arbol.Padre(5), 0);
    EXPECT_EQ(arbol.Hijos(0), (std::vector<int>{1, 5}));

    almacen->CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R2"),
                                 QStringLiteral("Normal"), arbol);
    EXPECT_EQ(nodos(arbol), (QStringList{"1:K;R2", "2:Z;;1;1;Pieza"}));
    almacen->CreaOutlineArticulo(QString(), QStringLiteral("R2"), QStringLiteral("Normal"), arbol);
    // With no article the root still carries the separator and the route, and no component is
    // read.
    EXPECT_EQ(nodos(arbol), QStringList{"1:;R2"});
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// A structure that contains itself is said once, naming the article, and the article is not
// expanded below itself; one of 2^20 paths stops at the node limit with a message.
TEST_P(ArbolesAlmacenDb, EstructurasQueSeContienenOExplotanTerminan)
{
    componente(QStringLiteral("A"), QString(), 1, QStringLiteral("B"), QString(), 1,
               QStringLiteral("Conjunto"));
    // The lower case "a" is deliberate: it must be recognised as the ancestor A although the texts
    // differ.
    componente(QStringLiteral("B"), QString(), 1, QStringLiteral("a"), QString(), 2,
               QStringLiteral("Conjunto"));
    ArbolAlmacen arbol;
    almacen->CreaOutlineArticulo(QStringLiteral("A"), QString(), QStringLiteral("Normal"), arbol);
    // The repeated article is present at level 3, with its own quantity 2, but B does not appear
    // again below it.
    EXPECT_EQ(nodos(arbol), (QStringList{"1:A;", "2:B;;1;1;Conjunto", "3:a;;1;2;Conjunto"}));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("La estructura contiene el artículo a dentro "
                                                   "de sí mismo: no se desarrolla de nuevo.")});
    EXPECT_TRUE(preguntas().isEmpty());

    // Removes the warning of the first structure, since the next check expects exactly one.
    presentador->clear();
    // Each article contains the next one twice, so level n has 2^(n-1) nodes. Fifteen levels make
    // 32767 nodes and the sixteenth would bring them to 65535, so the limit of 50000 falls there,
    // before the depth question of level 21.
    for (int i = 0; i < 20; ++i) {
        for (int s = 1; s <= 2; ++s) {
            componente(QStringLiteral("N%1").arg(i), QString(), s, QStringLiteral("N%1").arg(i + 1),
                       QString(), 1, QStringLiteral("Conjunto"));
        }
    }
    almacen->CreaOutlineArticulo(QStringLiteral("N0"), QString(), QStringLiteral("Normal"), arbol);
    // The root is part of the count, so the cut tree has exactly the maximum and not one more.
    EXPECT_EQ(arbol.Cantidad(), TMDAlmacen::MaximoNodosArbol);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("El árbol de ésta referencia tiene más de "
                                                   "50000 elementos: se muestran sólo los "
                                                   "primeros.")});
    // Every node kept hangs from a node kept.
    for (int i = 1; i < arbol.Cantidad(); ++i)
        ASSERT_EQ(arbol.Nivel(arbol.Padre(i)), arbol.Nivel(i) - 1) << i;
}

// Past 20 levels the user is asked once whether to stop; past 100 the tree stops with a warning.
TEST_P(ArbolesAlmacenDb, ArbolesProfundos)
{
    // With 103 levels available the chain is longer than both limits, so each expected depth comes
    // from a stop and not from the end of the data.
    cadena(103);
    struct Caso
    {
        bool abortar;
        int niveles;
        int avisos;
    };
    // Answering yes stops with the 21 levels already made and no warning. Answering no goes on to
    // 101 levels, where the warning about excessive depth ends it.
    for (const Caso &caso : {Caso{true, 21, 0}, Caso{false, 101, 1}}) {
        presentador->clear();
        presentador->answerQuestion(caso.abortar);
        ArbolAlmacen arbol;
        almacen->CreaOutlineArticulo(QStringLiteral("C0"), QString(), QStringLiteral("Normal"),
                                     arbol);
        EXPECT_EQ(nivelMaximo(arbol), caso.niveles);
        // One question is expected in both cases: after a no, the eighty further levels must not
        // ask again.
        EXPECT_EQ(preguntas(),
                  QStringList{QStringLiteral("El árbol de ésta referencia podría tener un "
                                             "desarrollo infinito. ¿Desea abortar la "
                                             "construcción del mismo?")});
        ASSERT_EQ(avisos().size(), caso.avisos);
        if (caso.avisos) {
            EXPECT_EQ(avisos().front(),
                      QStringLiteral("¡El árbol de ésta referencia tiene un desarrollo excesivo!"));
        }
    }
}

// The components of a production order, and the orders that hang from an order.
TEST_P(ArbolesAlmacenDb, ArbolesDeOrdenes)
{
    // The data sets traps for both trees. Operation 10 puts S before C1 although C1 sorts first by
    // code, the row of order 8 must stay out of order 7, order 3 is written before 2, and orders 5
    // and 6 are each other's parent.
    ejecutar({QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo) VALUES (7, 'K')"),
              QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, "
                             "NumeroOperacion, Cantidad) VALUES (7, 'K', 'S', 10, 1)"),
              QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, "
                             "NumeroOperacion, Cantidad) VALUES (7, 'K', 'C1', 20, 1)"),
              QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, "
                             "NumeroOperacion, Cantidad) VALUES (7, 'S', 'C2', 10, 1)"),
              QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente, "
                             "NumeroOperacion, Cantidad) VALUES (8, 'S', 'C3', 10, 1)"),
              QStringLiteral("INSERT INTO ORDEN (Numero, OrdenPadre) VALUES (1, 0)"),
              QStringLiteral("INSERT INTO ORDEN (Numero, OrdenPadre) VALUES (3, 1)"),
              QStringLiteral("INSERT INTO ORDEN (Numero, OrdenPadre) VALUES (2, 1)"),
              QStringLiteral("INSERT INTO ORDEN (Numero, OrdenPadre) VALUES (4, 2)"),
              QStringLiteral("INSERT INTO ORDEN (Numero, OrdenPadre) VALUES (5, 6)"),
              QStringLiteral("INSERT INTO ORDEN (Numero, OrdenPadre) VALUES (6, 5)")});
    ArbolAlmacen arbol;
    almacen->CreaOutlineArticuloOF(7, arbol);
    // C2 stands below S, before C1, because a node's descendants come ahead of its next sibling;
    // C3 is missing as it belongs to order 8.
    EXPECT_EQ(nodos(arbol), (QStringList{"1:K", "2:S", "3:C2", "2:C1"}));
    // An order that does not exist empties the tree, which still held order 7, and shows no
    // message; the check for no texts further down covers this.
    almacen->CreaOutlineArticuloOF(99, arbol);
    EXPECT_TRUE(nodos(arbol).isEmpty());

    almacen->CreaOutlineOF(1, arbol);
    // The children 2 and 3 come by number, and 4 follows its parent 2 directly.
    EXPECT_EQ(nodos(arbol), (QStringList{"1:1", "2:2", "3:4", "2:3"}));
    almacen->CreaOutlineOF(0, arbol);
    // Order 1 has OrdenPadre 0, yet it must not appear below 0.
    EXPECT_EQ(nodos(arbol), QStringList{"1:0"});
    EXPECT_TRUE(presentador->texts().isEmpty());
    // Two orders that hang from each other.
    almacen->CreaOutlineOF(5, arbol);
    // The second 5 is kept as a leaf, so the user sees where the circle closes.
    EXPECT_EQ(nodos(arbol), (QStringList{"1:5", "2:6", "3:5"}));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("La orden 5 depende de sí misma: no se "
                                                   "desarrolla de nuevo.")});
}

// Quantities per unit of the root, types and operations, without and with the variants of an
// order line.
TEST_P(ArbolesAlmacenDb, EstructuraDeComponentesConVariantes)
{
    // One K takes 3 S and 4 P1, and one S takes 2 P2 and 1 P3. These numbers are multiplied along
    // the path in the expected data.
    componente(QStringLiteral("K"), QString(), 1, QStringLiteral("S"), QString(), 3,
               QStringLiteral("Conjunto"), 10);
    componente(QStringLiteral("K"), QString(), 2, QStringLiteral("P1"), QString(), 4,
               QStringLiteral("Pieza"), 20);
    componente(QStringLiteral("S"), QString(), 1, QStringLiteral("P2"), QString(), 2,
               QStringLiteral("Pieza"), 30);
    componente(QStringLiteral("S"), QString(), 2, QStringLiteral("P3"), QString(), 1,
               QStringLiteral("Pieza"));
    // Nothing in K refers to S2; it enters the tree only when a variant replaces P1 with it, and
    // then through route R.
    componente(QStringLiteral("S2"), QStringLiteral("R"), 1, QStringLiteral("Q1"), QString(), 5,
               QStringLiteral("Pieza"), 40);

    ArbolAlmacen arbol;
    QStringList datos;
    almacen->ConstruyeEstructuraComponentes(QStringLiteral("K"), QString(), QString(),
                                            QStringLiteral("Normal"), true, arbol, datos);
    // One entry per node in display order, as quantity, type and operation, with the root as a
    // bare "1". P2 gives 3 x 2 = 6 and P3 gives 3 x 1 = 3 per unit of K.
    EXPECT_EQ(datos, (QStringList{"1", "3|Conjunto|10", "6|Pieza|30", "3|Pieza|0", "4|Pieza|20"}));

    struct Caso
    {
        const char *nombre;
        std::function<void()> preparar;
        QStringList arbol;
        QStringList datos;
    };
    // Each case writes its own variant rows and gives the tree and data expected with them. In the
    // tree a replaced node shows just the new code, with the route when there is one, while its
    // quantity, type and operation are found in the data.
    const Caso casos[] = {
        {"una pieza por otra, con su cantidad y operación",
         [&] {
             variante(QStringLiteral("K"), QStringLiteral("P1"), QStringLiteral("Q"), QString(),
                      QStringLiteral("Pieza"), 5, 50);
         },
         {"1:K;", "2:S;;1;3;Conjunto", "3:P2;;1;2;Pieza", "3:P3;;2;1;Pieza", "2:Q"},
         {"1", "3|Conjunto|10", "6|Pieza|30", "3|Pieza|0", "5|Pieza|50"}},
        {"una pieza que pasa a ser un conjunto",
         [&] {
             // The new sub-assembly brings its own components: 2 S2 per K with 5 Q1 each give 10
             // Q1, and operation 40 comes from the row of S2.
             variante(QStringLiteral("K"), QStringLiteral("P1"), QStringLiteral("S2"),
                      QStringLiteral("R"), QStringLiteral("Conjunto"), 2, 0);
         },
         {"1:K;", "2:S;;1;3;Conjunto", "3:P2;;1;2;Pieza", "3:P3;;2;1;Pieza", "2:S2;R",
          "3:Q1;;1;5;Pieza"},
         {"1", "3|Conjunto|10", "6|Pieza|30", "3|Pieza|0", "2|Conjunto|0", "10|Pieza|40"}},
        // Below the first level the row is found by the sub-assembly and its route.
        {"un componente de un subconjunto cambia de cantidad",
         [&] {
             // The new quantity 7 is per S, so the data show 3 x 7 = 21 per K. The node's text
             // still has the 2 of COMPONEN, so quantities must be taken from the data and not from
             // the tree.
             variante(QStringLiteral("S"), QStringLiteral("P2"), QStringLiteral("P2"), QString(),
                      QStringLiteral("Pieza"), 7, 0);
         },
         {"1:K;", "2:S;;1;3;Conjunto", "3:P2;;1;2;Pieza", "3:P3;;2;1;Pieza", "2:P1;;2;4;Pieza"},
         {"1", "3|Conjunto|10", "21|Pieza|0", "3|Pieza|0", "4|Pieza|20"}},
    };
    for (const Caso &caso : casos) {
        // Every case starts with no variants; rows left from the previous one would mix into its
        // result.
        empresaActual().execute(QStringLiteral("DELETE FROM COMPOPED"));
        caso.preparar();
        almacen->ConstruyeEstructuraComponentes(QStringLiteral("K"), QString(),
                                                QStringLiteral("100/1"), QStringLiteral("Normal"),
                                                true, arbol, datos);
        EXPECT_EQ(nodos(arbol), caso.arbol) << caso.nombre;
        EXPECT_EQ(datos, caso.datos) << caso.nombre;
        // Without the variants, the structure as it stands.
        almacen->ConstruyeEstructuraComponentes(QStringLiteral("K"), QString(),
                                                QStringLiteral("100/1"), QStringLiteral("Normal"),
                                                false, arbol, datos);
        // Entry 4 is P1, after K, S, P2 and P3. With variants switched off it must be the original
        // 4 and operation 20, although the variant rows are still in the table.
        EXPECT_EQ(datos.value(4), QStringLiteral("4|Pieza|20")) << caso.nombre;
    }
    EXPECT_TRUE(presentador->texts().isEmpty());

    // Replacements in a circle end with a message.
    empresaActual().execute(QStringLiteral("DELETE FROM COMPOPED"));
    // P1 becomes Q and Q becomes P1, so following the replacements one after another would have no
    // end.
    variante(QStringLiteral("K"), QStringLiteral("P1"), QStringLiteral("Q"), QString(),
             QStringLiteral("Pieza"), 1, 0);
    variante(QStringLiteral("K"), QStringLiteral("Q"), QStringLiteral("P1"), QString(),
             QStringLiteral("Pieza"), 1, 0);
    almacen->ConstruyeEstructuraComponentes(QStringLiteral("K"), QString(), QStringLiteral("100/1"),
                                            QStringLiteral("Normal"), true, arbol, datos);
    // The usual five nodes remain: the circle changes at most which code stands in the place of
    // P1, not the size of the tree.
    EXPECT_EQ(arbol.Cantidad(), 5);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().front().startsWith(
        QStringLiteral("La estructura variable de la línea de pedido 100/1 no termina")));

    // A bad order line is said; an article without components is its root alone.
    presentador->clear();
    // "x" is no order number; one message is expected for it.
    almacen->ConstruyeEstructuraComponentes(QStringLiteral("K"), QString(), QStringLiteral("x/1"),
                                            QStringLiteral("Normal"), true, arbol, datos);
    EXPECT_EQ(avisos().size(), 1);
    almacen->ConstruyeEstructuraComponentes(QStringLiteral("P1"), QString(), QString(),
                                            QStringLiteral("Normal"), false, arbol, datos);
    // The root's own entry is there even without components, so the list is never empty for a
    // valid article.
    EXPECT_EQ(datos, QStringList{"1"});
}

// A variant row equal to the tree changes nothing.
TEST_P(ArbolesAlmacenDb, VarianteIgualAlArbolNoCambiaNada)
{
    componente(QStringLiteral("K"), QString(), 1, QStringLiteral("P1"), QString(), 4,
               QStringLiteral("Pieza"), 20);
    // The variant names the same component with a null quantity and operation 0. The expected data
    // keep the tree's quantity 4, but the operation is the variant's 0 and not the component's 20.
    variante(QStringLiteral("K"), QStringLiteral("P1"), QStringLiteral("P1"), QString(),
             QStringLiteral("Pieza"), QVariant(), 0);
    ArbolAlmacen arbol;
    QStringList datos;
    almacen->ConstruyeEstructuraComponentes(QStringLiteral("K"), QString(), QStringLiteral("100/1"),
                                            QStringLiteral("Normal"), true, arbol, datos);
    EXPECT_EQ(nodos(arbol), (QStringList{"1:K;", "2:P1;;1;4;Pieza"}));
    EXPECT_EQ(datos, (QStringList{"1", "4|Pieza|0"}));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// The leaves of the structure against stock and pending quantities; a short component is listed
// once per branch.
TEST_P(ArbolesAlmacenDb, MaterialesDisponibles)
{
    // One K needs 2 P1 through S, and P2 twice: 1 through S and 1 directly. P2 on two branches is
    // what tells a check per branch from a check on totals.
    componente(QStringLiteral("K"), QString(), 1, QStringLiteral("S"), QString(), 1,
               QStringLiteral("Conjunto"));
    componente(QStringLiteral("K"), QString(), 2, QStringLiteral("P2"), QString(), 1,
               QStringLiteral("Pieza"));
    componente(QStringLiteral("S"), QString(), 1, QStringLiteral("P1"), QString(), 2,
               QStringLiteral("Pieza"));
    componente(QStringLiteral("S"), QString(), 2, QStringLiteral("P2"), QString(), 1,
               QStringLiteral("Pieza"));
    // Naming CodigoArticulo among the columns keeps mov from adding its default article A1.
    const QString cols = QStringLiteral("CodigoArticulo, CodigoAlmacen, StockArticulo, "
                                        "StockAlmacen");
    // The running columns are written by hand: 10 in GEN, then 4 in OTRO, which bring P1 to 14
    // over all warehouses.
    mov(1, "EC", "2026-03-01", "08:00", 10, cols, QStringLiteral("'P1', 'GEN', 10, 10"));
    mov(2, "EC", "2026-03-01", "09:00", 4, cols, QStringLiteral("'P1', 'OTRO', 14, 4"));
    // P2 has no stock: 8 are pending from the purchase line and 2 are owed on a pending order
    // line, which leaves 6. The line of 50 is "Servida" and must not count.
    ejecutar({QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, "
                             "Cantidad, Estado) VALUES (1, 1, 'P2', 8, 'Pendiente')"),
              QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, "
                             "Cantidad, Estado) VALUES (1, 1, 'P2', 2, 'Pendiente')"),
              QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, "
                             "Cantidad, Estado) VALUES (1, 2, 'P2', 50, 'Servida')")});
    struct Caso
    {
        const char *almacen;
        double cantidad;
        bool hay;
        QString lista;
    };
    // For 6 units in GEN, P1 needs 12 of 10 and is short, while P2 needs 6 on each branch and is
    // not listed. Each branch is thus measured alone against the 6 available; a total of 12 would
    // be short. The listed quantities are per unit of K, not multiplied by the amount asked for.
    const Caso casos[] = {
        // P1 needs 3 x 2 of 14, P2 3 of 8 - 2 (twice).
        {"", 3, true, QString()},
        {"", 7, false, "1|Pieza|0\r\n1|Pieza|0\r\n"},
        // In GEN, P1 has 10.
        {"GEN", 6, false, "2|Pieza|0\r\n"},
        {"GEN", 7, false, "2|Pieza|0\r\n1|Pieza|0\r\n1|Pieza|0\r\n"},
        {"", 2, true, QString()},
    };
    for (const Caso &caso : casos) {
        // The starting text shows whether the call replaces the list: it must be gone in every
        // case, also when nothing is short.
        QString lista = QStringLiteral("previa");
        EXPECT_EQ(almacen->HayMaterialesDisponibles(QStringLiteral("K"), QString(),
                                                    QString::fromUtf8(caso.almacen), caso.cantidad,
                                                    lista),
                  caso.hay)
            << caso.almacen << caso.cantidad << presentador->texts().join(u'\n').toStdString();
        EXPECT_EQ(lista, caso.lista) << caso.almacen << caso.cantidad;
    }
    // Without components the article itself is tested.
    QString lista;
    // Exactly the stock of 14 is enough and 15 is not. The article then stands for itself, so the
    // list gets the root's entry "1".
    EXPECT_TRUE(
        almacen->HayMaterialesDisponibles(QStringLiteral("P1"), QString(), QString(), 14, lista));
    EXPECT_FALSE(
        almacen->HayMaterialesDisponibles(QStringLiteral("P1"), QString(), QString(), 15, lista));
    EXPECT_EQ(lista, QStringLiteral("1\r\n"));
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// The company database's explosion: every level, quantities multiplied along the path, waste
// rows kept, a looping structure ended.
TEST_P(ArbolesAlmacenDb, FuncionDeExplosion)
{
    // K asks for S through route R1. S also has a component NO under the empty route, which must
    // not appear in the explosion.
    componente(QStringLiteral("K"), QString(), 1, QStringLiteral("S"), QStringLiteral("R1"), 2,
               QStringLiteral("Conjunto"));
    componente(QStringLiteral("K"), QString(), 2, QStringLiteral("W"), QString(), 0.5,
               QStringLiteral("Desperdicio"));
    componente(QStringLiteral("S"), QStringLiteral("R1"), 1, QStringLiteral("P"), QString(), 3,
               QStringLiteral("Pieza"));
    componente(QStringLiteral("S"), QString(), 1, QStringLiteral("NO"), QString(), 3,
               QStringLiteral("Pieza"));
    // A loop below L.
    componente(QStringLiteral("L"), QString(), 1, QStringLiteral("M"), QString(), 1,
               QStringLiteral("Conjunto"));
    componente(QStringLiteral("M"), QString(), 1, QStringLiteral("L"), QString(), 1,
               QStringLiteral("Conjunto"));
    // Rows come as column values joined by "|", ordered by article, as the function's own order is
    // not relied on.
    const auto explotar = [&](const QString &Articulo, const QString &Condicion) {
        return filas(empresaActual(),
                     QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Cantidad, Tipo FROM "
                                    "fnBrelto_ExplosionComponentes('%1', '') %2 ORDER BY "
                                    "CodigoArticulo")
                         .arg(Articulo, Condicion));
    };
    // P is 2 x 3 = 6 per K, and the waste row W keeps its 0.5. The decimal point here comes from
    // the query helper, unlike the comma in the tree texts.
    EXPECT_EQ(explotar(QStringLiteral("K"), QString()),
              (QStringList{"P||6|Pieza", "S|R1|2|Conjunto", "W||0.5|Desperdicio"}));
    EXPECT_EQ(explotar(QStringLiteral("K"), QStringLiteral("WHERE Tipo <> 'Conjunto'")),
              (QStringList{"P||6|Pieza", "W||0.5|Desperdicio"}));
    // L comes back once as a component of M, and the function stops there instead of going round
    // again.
    EXPECT_EQ(explotar(QStringLiteral("L"), QString()),
              (QStringList{"L||1|Conjunto", "M||1|Conjunto"}));
    EXPECT_TRUE(explotar(QStringLiteral("NADA"), QString()).isEmpty());
    // Bound, with an alias and a join.
    EXPECT_EQ(
        filas(empresaActual(),
              QStringLiteral("SELECT E.CodigoArticulo FROM fnBrelto_ExplosionComponentes('K', "
                             "'') E WHERE E.CodigoArticulo = 'q'")),
        QStringList());
    // The article is a bound parameter of the function here, while the earlier queries write it
    // into the statement.
    const plat::sql::Result r = empresaActual().execute(
        QStringLiteral("SELECT E.CodigoArticulo FROM fnBrelto_ExplosionComponentes(?, '') E WHERE "
                       "E.Tipo = 'Pieza'"),
        {QStringLiteral("K")});
    // A fatal check, because the next line reads row 0 and needs it to exist.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("P"));
}

// Article tree views: routes before versions as the first children, refilled without
// duplicates, only under the first node of a repeated article.
TEST_P(ArbolesAlmacenDb, VistasDeArticulos)
{
    // A1 already exists from the base fixture and is only updated, while B is new. The routes of
    // A1 are written out of order, with the empty one in the middle, to show that the view sorts
    // them.
    ejecutar({QStringLiteral("UPDATE ARTICULO SET Version = 'V2', OtrasVersiones = 'V1' WHERE "
                             "Codigo = 'A1'"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo) VALUES ('B')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta) VALUES ('A1', 'R2')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta) VALUES ('A1', '')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta) VALUES ('A1', 'R1')"),
              QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta) VALUES ('B', '')")});
    ArbolAlmacen arbol;
    // A1 is listed twice and the text ends with a line break: the first must give two nodes and
    // the second no extra empty one.
    const QString lista = QStringLiteral("A1\r\nB\r\nA1\r\n");
    almacen->GetTreeViewArticulo(lista, arbol, QStringLiteral("ConRutas ConVersiones"));
    // The empty route comes first as "Ruta: ", the other routes follow by code, and then V1 and
    // V2. The children belong to the first A1, and the second, at index 8, has none.
    const QStringList esperado{"1:A1",       "2:Ruta: ",      "2:Ruta: R1",
                               "2:Ruta: R2", "2:Versión: V1", "2:Versión: V2",
                               "1:B",        "2:Ruta: ",      "1:A1"};
    EXPECT_EQ(nodos(arbol), esperado);
    // Filling the same tree again, with a comma between the options this time, returns true
    // because nodes were inserted, yet the tree looks the same since the old children were removed
    // first.
    EXPECT_TRUE(almacen->FillTreeViewUd(lista, arbol, QStringLiteral("ConRutas,ConVersiones")));
    EXPECT_EQ(nodos(arbol), esperado);

    struct Caso
    {
        int nodo;
        bool ruta, version, articulo, hijoDeArticulo, articuloConHijos;
    };
    // The indexes are those of the tree above: 0 the A1 with children, 1 its empty route, 4
    // version V1, 8 the A1 without children. With -1 each of the five tests must say no.
    const Caso casos[] = {
        {0, false, false, true, false, true},    {1, true, false, false, true, false},
        {4, false, true, false, true, false},    {8, false, false, true, false, false},
        {-1, false, false, false, false, false},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TMDAlmacen::EsNodoRuta(arbol, c.nodo), c.ruta) << c.nodo;
        EXPECT_EQ(TMDAlmacen::EsNodoVersion(arbol, c.nodo), c.version) << c.nodo;
        EXPECT_EQ(TMDAlmacen::EsNodoArticulo(arbol, c.nodo), c.articulo) << c.nodo;
        EXPECT_EQ(TMDAlmacen::EsNodoDeHijosDeArticulo(arbol, c.nodo), c.hijoDeArticulo) << c.nodo;
        EXPECT_EQ(TMDAlmacen::EsNodoArticuloConHijos(arbol, c.nodo), c.articuloConHijos) << c.nodo;
    }

    // Options that name neither word take the routes and versions away.
    EXPECT_FALSE(almacen->FillTreeViewUd(lista, arbol, QString()));
    // The articles stay; only their route and version nodes are taken away, and the call returned
    // false because nothing was inserted.
    EXPECT_EQ(nodos(arbol), (QStringList{"1:A1", "1:B", "1:A1"}));
    EXPECT_TRUE(presentador->texts().isEmpty());

    // 3000 articles are shown; one more is refused after clearing.
    QStringList muchos;
    // Joined with a plain line feed and no final break, so the number of lines is exactly the
    // number of articles. With empty options no route or version is read for them.
    for (int i = 0; i < 3000; ++i)
        muchos << QStringLiteral("X%1").arg(i);
    almacen->GetTreeViewArticulo(muchos.join(u'\n'), arbol, QString());
    EXPECT_EQ(arbol.Cantidad(), 3000);
    muchos << QStringLiteral("Y");
    almacen->GetTreeViewArticulo(muchos.join(u'\n'), arbol, QString());
    // The 3000 nodes of the previous call must be gone: a refused list does not leave the old
    // articles on show.
    EXPECT_EQ(arbol.Cantidad(), 0);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("El número de registros es excesivo. Filtre "
                                                   "los datos con la preselección por favor.")});
}
