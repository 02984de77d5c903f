#pragma once

#include <QObject>

namespace plat {

// A window's own destructor runs before ~QWidget destroys its children, and those children may
// still send events and signals as they go (a viewport hidden, a selection model cleared, a
// sub-window deactivated). By then the window is no longer of its own class: an event filter or
// a slot of that class must not run on it. A window that filters its children's events or
// connects their signals to itself calls this from its destructor: nothing of its children
// reaches it afterwards.
inline void detachFromChildren(QObject &window)
{
    const QList<QObject *> children = window.findChildren<QObject *>();
    for (QObject *child : children) {
        child->removeEventFilter(&window);
        child->disconnect(&window);
    }
}

} // namespace plat
