#include "base/window_teardown.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window whose slot takes a child's signal; its destructor may detach it from its children.
class Ventana : public QWidget
{
public:
    Ventana(bool separar, int &tardias)
        : m_separar(separar)
    {
        auto *hijo = new QWidget(this);
        // The slot runs on this window: once its destructor has begun it must not run any more.
        connect(hijo, &QObject::destroyed, this, [this, &tardias] {
            if (m_destruyendo)
                ++tardias;
        });
        hijo->installEventFilter(this);
    }
    ~Ventana() override
    {
        m_destruyendo = true;
        if (m_separar)
            plat::detachFromChildren(*this);
    }

private:
    bool m_separar;
    bool m_destruyendo = false;
};

} // namespace

// ~QWidget destroys the children after the window's own destructor: a child's last signal
// reaches the window's slot then, unless the window detached itself from its children.
TEST(WindowTeardown, ChildrenNoLongerReachAWindowBeingDestroyed)
{
    int tardias = 0;
    delete new Ventana(false, tardias);
    EXPECT_EQ(tardias, 1); // what happens without the detachment
    tardias = 0;
    delete new Ventana(true, tardias);
    EXPECT_EQ(tardias, 0);
}
