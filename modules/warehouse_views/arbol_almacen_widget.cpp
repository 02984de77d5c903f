/*
 * Fills a tree widget from a warehouse tree and leads from a widget item back to its node through
 * the index stored in the item.
 */
#include "arbol_almacen_widget.h"

#include <QTreeWidget>

#include <vector>

namespace arbol_almacen_widget {

// The node's index travels with its item, for the form's event handlers.
constexpr int kRolNodo = Qt::UserRole + 1;

} // namespace arbol_almacen_widget

void MostrarArbolAlmacen(const ArbolAlmacen &Arbol, QTreeWidget &Vista)
{
    using namespace arbol_almacen_widget;
    Vista.clear();
    std::vector<QTreeWidgetItem *> elementos(size_t(Arbol.Cantidad()), nullptr);
    for (int i = 0; i < Arbol.Cantidad(); ++i) {
        const int padre = Arbol.Padre(i);
        // The parent's item is found only if the parent has a lower index than its child;
        // otherwise the node lands at the top level, as one without a parent does.
        QTreeWidgetItem *e = padre >= 0 && elementos[size_t(padre)]
                                 ? new QTreeWidgetItem(elementos[size_t(padre)])
                                 : new QTreeWidgetItem(&Vista);
        e->setText(0, Arbol.Texto(i));
        e->setData(0, kRolNodo, i);
        elementos[size_t(i)] = e;
    }
}

int NodoDeElemento(const QTreeWidgetItem *Elemento)
{
    if (!Elemento)
        return -1;
    bool ok = false;
    const int nodo = Elemento->data(0, arbol_almacen_widget::kRolNodo).toInt(&ok);
    // An item without a stored index gives -1, not node 0.
    return ok ? nodo : -1;
}
