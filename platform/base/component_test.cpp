/*
 * Checks the ownership rules on plain components and on classes that are a QWidget and a Component
 * at once. Counted raises an outside counter as it dies and QPointer watches the widgets, so the
 * tests learn what was freed without touching freed memory. The widget test builds both trees,
 * deletes one node and looks at what is left in each.
 */
#include "base/component.h"
#include "base/errors.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using plat::Component;

namespace {

struct Counted : Component
{
    explicit Counted(Component *owner, int *freed)
        : Component(owner)
        , m_freed(freed)
    {}
    ~Counted() override { ++*m_freed; }
    int *m_freed;
};

// QWidget comes first among the bases, so ~Component runs before ~QWidget: owned controls are
// deleted while the form is still a working Qt parent they can leave.
struct Form : QWidget, Component
{
    explicit Form(Component *owner)
        : Component(owner)
    {}
};

struct Control : QWidget, Component
{
    Control(Component *owner, QWidget *drawnOn)
        : QWidget(drawnOn)
        , Component(owner)
    {}
};

} // namespace

TEST(Component, OwnerKeepsOrderAndFindsByNameWithoutCase)
{
    Component owner;
    auto *a = new Component(&owner);
    a->SetName(QStringLiteral("Database"));
    auto *b = new Component(&owner);
    b->SetName(QStringLiteral("DatabaseGeneral"));
    auto *c = new Component(&owner);

    ASSERT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(2), c);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("DATABASEGENERAL")), b);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("database")), a);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("DatabaseAlt")), nullptr);
    EXPECT_EQ(owner.FindComponent(QString()), nullptr); // unnamed components are not found

    // The clash throws before the name is stored, so c stays unnamed.
    EXPECT_THROW(c->SetName(QStringLiteral("DATABASE")), plat::Error);
    EXPECT_NO_THROW(a->SetName(QStringLiteral("DATABASE"))); // its own name in another case
}

TEST(Component, FreeingTheOwnerFreesWhatItOwnsAndAChildLeavesItsOwner)
{
    int freed = 0;
    auto owner = std::make_unique<Component>();
    new Counted(owner.get(), &freed);
    auto *second = new Counted(owner.get(), &freed);
    // The child takes itself off the list here, so the later reset frees just the first one and
    // the count ends at 2, not 3.
    delete second;
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset();
    EXPECT_EQ(freed, 2);
}

TEST(Component, OwnerIsApartFromWhereAWidgetIsDrawn)
{
    auto *form = new Form(&Component::Application());
    form->SetName(QStringLiteral("fPrueba"));
    auto *panel = new Control(form, form);
    auto *button = new Control(form, panel); // drawn on the panel, owned by the form
    button->SetName(QStringLiteral("btAceptar"));

    EXPECT_EQ(button->Owner(), form);
    EXPECT_EQ(button->parentWidget(), panel);
    EXPECT_EQ(form->FindComponent(QStringLiteral("BTACEPTAR")), button);
    EXPECT_EQ(Component::Application().FindComponent(QStringLiteral("fprueba")), form);
    EXPECT_EQ(button->AsQObject(), static_cast<QObject *>(button));

    QPointer<QWidget> watchButton(button);
    delete panel; // Qt frees the button with its panel; the form forgets both
    EXPECT_TRUE(watchButton.isNull());
    // Panel and button each left the form's list in their own ~Component, taking the count from 2
    // to 0.
    EXPECT_EQ(form->ComponentCount(), 0);

    auto *label = new Control(form, form);
    QPointer<QWidget> watchLabel(label);
    delete form; // no double free between the two trees
    EXPECT_TRUE(watchLabel.isNull());
    // The application object outlives this test, so the form must have taken itself off its list.
    EXPECT_EQ(Component::Application().FindComponent(QStringLiteral("fPrueba")), nullptr);
}
