// The one main of every test program: a QApplication on the offscreen platform, so that widget
// tests run without a display, then GoogleTest. A test program may name the application class
// to create (testsupport::setApplicationFactory).
#include "base/component.h"
#include "testing/test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QApplication> app = testsupport::makeApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    plat::Component::Application().DestroyComponents();
    return result;
}
