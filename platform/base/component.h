#pragma once

#include <QString>

#include <vector>

class QObject;

namespace plat {

// The framework's ownership model. Every framework object may have an owner; an owner keeps the
// ordered list of what it owns, finds it by name without regard to case, and frees it when it is
// freed itself. This is apart from Qt's parent, which only says where a widget is drawn: a control
// drawn on a panel is still owned by its form.
//
// A form is a QWidget and a Component at once; deleting an owned widget also takes it off its Qt
// parent, so the two trees never free the same object twice.
class Component
{
public:
    explicit Component(Component *owner = nullptr);
    virtual ~Component();

    Component(const Component &) = delete;
    Component &operator=(const Component &) = delete;

    Component *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    // Names are unique among the components of one owner, without regard to case; an empty name
    // may repeat. Throws plat::Error on a clash. A component that is a QObject takes the name as
    // its objectName too.
    void SetName(const QString &name);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    int ComponentCount() const { return int(m_components.size()); }
    Component *Components(int index) const { return m_components.at(size_t(index)); }
    int ComponentIndex() const;
    Component *FindComponent(const QString &name) const;
    template <class T> T *FindComponentOf(const QString &name) const
    {
        return dynamic_cast<T *>(FindComponent(name));
    }

    // Frees every owned component now (the application does this before Qt shuts down).
    void DestroyComponents();

    // Moves this component to another owner (or to none).
    void SetOwner(Component *owner);

    // Called once the owner has built all its components, as a form resource would after loading.
    virtual void Loaded() {}
    // Calls Loaded on every owned component, in order, then on this one.
    void LoadedAll();

    // The QObject side of this component when it has one (forms, widgets, data modules), for
    // properties and methods found by name.
    QObject *AsQObject();

    // The application object: the root owner of the services form and of every form.
    static Component &Application();

private:
    void insert(Component *component);
    void remove(Component *component);

    Component *m_owner = nullptr;
    QString m_name;
    int m_tag = 0;
    std::vector<Component *> m_components;
    bool m_destroying = false;
};

} // namespace plat
