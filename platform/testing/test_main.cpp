// The one main of every test program: a QApplication on the offscreen platform, so that widget
// tests run without a display, then GoogleTest.
#include "base/component.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    plat::Component::Application().DestroyComponents();
    return result;
}
