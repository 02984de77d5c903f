/*
 * Keeps both sides of each ownership link in step: the owner's ordered list and the child's
 * m_owner. insert and remove change the two together, and a child that is deleted on its own takes
 * itself off its owner's list. Name clashes are checked before a name or an owner changes, so a
 * throw leaves things as they were.
 */
#include "component.h"

#include "errors.h"

#include <QObject>

#include <algorithm>

namespace plat {

Component::Component(Component *owner)
{
    if (owner)
        owner->insert(this);
}

Component::~Component()
{
    m_destroying = true;
    DestroyComponents();
    if (m_owner)
        m_owner->remove(this);
}

void Component::DestroyComponents()
{
    // Last-first, as they were built first-last.
    while (!m_components.empty()) {
        Component *child = m_components.back();
        m_components.pop_back();
        // With no owner set, the child's destructor does not call back into remove for an entry
        // already popped.
        child->m_owner = nullptr;
        delete child;
    }
}

void Component::SetName(const QString &name)
{
    // A change of case alone skips the search, which would find this very component and report a
    // clash.
    if (name.compare(m_name, Qt::CaseInsensitive) != 0 && m_owner && !name.isEmpty() &&
        m_owner->FindComponent(name)) {
        throw Error(QStringLiteral("Ya existe un componente llamado %1").arg(name));
    }
    m_name = name;
    // The Qt side carries the same name, so that Qt's own look-ups and style sheets see it.
    if (QObject *object = AsQObject())
        object->setObjectName(name);
}

int Component::ComponentIndex() const
{
    if (!m_owner)
        return -1;
    const auto &list = m_owner->m_components;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

Component *Component::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (Component *c : m_components) {
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void Component::SetOwner(Component *owner)
{
    if (owner == m_owner)
        return;
    if (owner && !m_name.isEmpty() && owner->FindComponent(m_name))
        throw Error(QStringLiteral("Ya existe un componente llamado %1").arg(m_name));
    if (m_owner)
        m_owner->remove(this);
    if (owner)
        owner->insert(this);
}

void Component::LoadedAll()
{
    // Direct children get Loaded, not LoadedAll, so what they own in turn is not reached from
    // here.
    for (Component *c : m_components)
        c->Loaded();
    Loaded();
}

QObject *Component::AsQObject()
{
    // A cast across to a sibling base: it succeeds when the complete object derives from QObject
    // too, and gives null otherwise.
    return dynamic_cast<QObject *>(this);
}

Component &Component::Application()
{
    static Component application;
    return application;
}

void Component::insert(Component *component)
{
    m_components.push_back(component);
    component->m_owner = this;
}

void Component::remove(Component *component)
{
    component->m_owner = nullptr;
    if (m_destroying)
        return;
    const auto it = std::find(m_components.begin(), m_components.end(), component);
    if (it != m_components.end())
        m_components.erase(it);
}

} // namespace plat
