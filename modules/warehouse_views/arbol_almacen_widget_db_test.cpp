// A bill of materials filled by the warehouse module and shown in a tree widget, offscreen, on
// each engine.
#include "arbol_almacen_widget.h"

#include "warehouse/almacen_db_test_support.h"

#include "testing/test_support.h"

#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

// Adds nothing to its base; it gives these tests a name of their own to instantiate for the
// engines.
class ArbolAlmacenWidgetDb : public AlmacenDbTest
{
};
INSTANTIATE_FOR_ENGINES(ArbolAlmacenWidgetDb);

// Follows a two-level bill of materials from the table to the widget's items and back to the node
// index.
TEST_P(ArbolAlmacenWidgetDb, ElArbolDeUnArticuloLlenaLaVista)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("COMPONEN"), QStringLiteral("Database"),
                                          QString()));
    // Article, sequence, component, quantity and type. TABLERO is both a component of MESA and an
    // article with its own component, which produces the second level.
    const char *filas[][5] = {{"MESA", "1", "TABLERO", "1", "Conjunto"},
                              {"MESA", "2", "PATA", "4", "Pieza"},
                              {"TABLERO", "1", "TORNILLO", "8", "Pieza"}};
    for (const auto &f : filas) {
        empresaActual().execute(
            QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                           "CodigoComponente, CodigoRutaComponente, Cantidad, Tipo) VALUES (?, "
                           "'', ?, ?, '', ?, ?)"),
            {QString::fromLatin1(f[0]), QString::fromLatin1(f[1]).toInt(),
             QString::fromLatin1(f[2]), QString::fromLatin1(f[3]).toDouble(),
             QString::fromLatin1(f[4])});
    }
    ArbolAlmacen arbol;
    almacen->CreaOutlineArticulo(QStringLiteral("MESA"), QString(), QStringLiteral("Normal"),
                                 arbol);
    QTreeWidget vista;
    vista.setHeaderLabel(QStringLiteral("Estructura del artículo"));
    vista.resize(420, 200);
    // An item from before, which the fill must remove; the single top-level item checked below
    // proves it.
    vista.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("anterior")}));
    MostrarArbolAlmacen(arbol, vista);

    // The counts are asserted, not just expected, because the lines after them dereference the
    // items.
    ASSERT_EQ(vista.topLevelItemCount(), 1);
    QTreeWidgetItem *raiz = vista.topLevelItem(0);
    EXPECT_EQ(raiz->text(0), QStringLiteral("MESA;"));
    ASSERT_EQ(raiz->childCount(), 2);
    EXPECT_EQ(raiz->child(0)->text(0), QStringLiteral("TABLERO;;1;1;Conjunto"));
    EXPECT_EQ(raiz->child(1)->text(0), QStringLiteral("PATA;;2;4;Pieza"));
    ASSERT_EQ(raiz->child(0)->childCount(), 1);
    EXPECT_EQ(raiz->child(0)->child(0)->text(0), QStringLiteral("TORNILLO;;1;8;Pieza"));
    // Nodes are numbered depth first: MESA 0, TABLERO 1, TORNILLO 2, PATA 3. The second child of
    // the root is therefore node 3, not 2.
    EXPECT_EQ(NodoDeElemento(raiz->child(1)), 3);
    EXPECT_EQ(NodoDeElemento(nullptr), -1);

    vista.expandAll();
    vista.show();
    // Draws the expanded tree into a picture; no check depends on the saved file.
    vista.grab().save(QStringLiteral("/tmp/arbol_almacen_widget.png"));
}
