// The one main of every test program: a QApplication on the offscreen platform, so that widget
// tests run without a display, then GoogleTest. A test program may name the application class
// to create (testsupport::setApplicationFactory). Each test program keeps the user's data files
// (caches and the like, under XDG_DATA_HOME) in a folder of its own that goes when it ends, so no
// test reads what another left or writes into the real home. It sees one known set of fonts,
// whatever else the machine has (testing/test_fonts.h).
#include "base/component.h"
#include "testing/test_fonts.h"
#include "testing/test_support.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir datosUsuario;
    if (datosUsuario.isValid()) {
        qputenv("XDG_DATA_HOME", datosUsuario.path().toLocal8Bit());
        testsupport::useTestFonts(datosUsuario.path());
    }
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QApplication> app = testsupport::makeApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    plat::Component::Application().DestroyComponents();
    return result;
}
