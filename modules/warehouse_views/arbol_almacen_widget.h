#pragma once

#include "warehouse/arbol_almacen.h"

class QTreeWidget;
class QTreeWidgetItem;

// Shows a warehouse tree in a tree widget: the widget's items are replaced by one item per
// node, in the tree's order and shape, each with the node's text.
void MostrarArbolAlmacen(const ArbolAlmacen &Arbol, QTreeWidget &Vista);
// The index of the node an item of MostrarArbolAlmacen stands for; -1 for none.
int NodoDeElemento(const QTreeWidgetItem *Elemento);
