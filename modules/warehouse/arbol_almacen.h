#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A tree of text nodes as the warehouse module fills it (bills of materials, orders, article
// lists): plain data, shown by a widget adapter elsewhere (modules/warehouse_views).
//
// The nodes are kept in display order: a node comes right before its descendants, and each
// subtree is contiguous. A node has its text, its level (1 for a root) and the index of its
// parent (-1 for a root). Indexes count from 0. A node's text carries its key values separated
// by ";" (Valor reads them by position).
struct NodoArbol
{
    QString Texto;
    int Nivel = 1;
    int Padre = -1;
};

class ArbolAlmacen
{
public:
    std::vector<NodoArbol> Nodos;

    int Cantidad() const { return int(Nodos.size()); }
    void Limpiar() { Nodos.clear(); }
    const QString &Texto(int Indice) const { return Nodos[size_t(Indice)].Texto; }
    int Nivel(int Indice) const { return Nodos[size_t(Indice)].Nivel; }
    int Padre(int Indice) const { return Nodos[size_t(Indice)].Padre; }
    // Element Elemento (from 0) of the node's text split at ";"; empty past the last.
    QString Valor(int Indice, int Elemento) const;

    // A new root after every node; its index.
    int AgregarRaiz(const QString &Texto);
    // A new last child of Padre; its index (nodes behind it move one place on).
    int AgregarHijo(int Padre, const QString &Texto);
    // A new first child of Padre; its index (Padre + 1).
    int InsertarPrimerHijo(int Padre, const QString &Texto);
    // Removes the node and its descendants.
    void Eliminar(int Indice);
    // The node and its descendants give way to one node of the same level with Texto, at the
    // same index.
    void Reemplazar(int Indice, const QString &Texto);

    bool TieneHijos(int Indice) const;
    // -1 when it has none.
    int PrimerHijo(int Indice) const;
    // The index right after the node's last descendant.
    int FinSubarbol(int Indice) const;
    // The direct children, in order.
    std::vector<int> Hijos(int Indice) const;
    // The first node, in display order, whose text is Texto; -1 when none.
    int BuscarTexto(const QString &Texto) const;

private:
    void recalcularPadres();
};

// A code as the database compares it (without regard to case, accents or trailing blanks), for
// keys of codes read into memory.
QString ClaveCodigoAlmacen(const QString &Codigo);
