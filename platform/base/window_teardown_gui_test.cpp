#include "base/window_teardown.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// What the test watches, kept outside the window: the slot must not read the window's own
// members once its destructor has begun (that read is itself the fault being shown).
struct Registro
{
    bool destruyendo = false;
    int tardias = 0;
};

// A window whose slot takes a child's signal; its destructor may detach it from its children.
class Ventana : public QWidget
{
public:
    Ventana(bool separar, Registro &registro)
        : m_separar(separar)
        , m_registro(registro)
    {
        auto *hijo = new QWidget(this);
        // The slot runs on this window: once its destructor has begun it must not run any more.
        connect(hijo, &QObject::destroyed, this, [&registro] {
            if (registro.destruyendo)
                ++registro.tardias;
        });
        hijo->installEventFilter(this);
    }
    ~Ventana() override
    {
        m_registro.destruyendo = true;
        if (m_separar)
            plat::detachFromChildren(*this);
    }

private:
    bool m_separar;
    Registro &m_registro;
};

} // namespace

// ~QWidget destroys the children after the window's own destructor: a child's last signal
// reaches the window's slot then, unless the window detached itself from its children.
TEST(WindowTeardown, ChildrenNoLongerReachAWindowBeingDestroyed)
{
    Registro sinSeparar;
    delete new Ventana(false, sinSeparar);
    EXPECT_EQ(sinSeparar.tardias, 1); // what happens without the detachment
    Registro separada;
    delete new Ventana(true, separada);
    EXPECT_EQ(separada.tardias, 0);
}
