#include "marco_principal.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(MainFrame, OpensTitledAndClosesCleanly)
{
    auto *menu = new TfZULTMENU(&plat::Component::Application());
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Terminal del Diario de Marcajes"));
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("FZULTMENU")), menu);
    EXPECT_TRUE(menu->close());
    delete menu;
    EXPECT_EQ(plat::Component::Application().FindComponent(QStringLiteral("fZULTMENU")), nullptr);
}
