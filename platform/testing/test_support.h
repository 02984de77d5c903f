#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace testsupport {

// The libpq connection string of the throwaway PostgreSQL server that the test scripts start
// (DUVUROV_TEST_PG), or empty when there is none.
QString postgresConnInfo();
// True inside CI (CI=true), where a missing server is a failure rather than a skip.
bool insideCi();

// The application object that the test main creates: a plain QApplication unless the test
// program names another, for tests of the program's own application class. Called from a
// static initialiser of that program (before main); returns true so that it can initialise a
// constant.
using ApplicationFactory = std::function<std::unique_ptr<QApplication>(int &argc, char **argv)>;
bool setApplicationFactory(ApplicationFactory factory);
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv);

// A TCP port on the loopback address that a test holds for as long as it lives: bound, so that
// no one else takes it; listened to only when `answers` is set, and then the system completes
// connections to it but no one ever speaks. Without it, connecting is refused at once: a server
// that is not there. port() is 0 when the socket could not be made.
class LoopbackPort
{
public:
    explicit LoopbackPort(bool answers);
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort &) = delete;
    LoopbackPort &operator=(const LoopbackPort &) = delete;
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A tap on the screen at the centre of Control: the press and the release go through the window
// system, which keeps them from a window that a modal one blocks (as a finger would find it).
void tap(QWidget *Control);

} // namespace testsupport

// Skips the current test when no PostgreSQL server is named, or fails it inside CI.
#define REQUIRE_POSTGRES()                                                                         \
    do {                                                                                           \
        if (testsupport::postgresConnInfo().isEmpty()) {                                           \
            if (testsupport::insideCi())                                                           \
                FAIL() << "DUVUROV_TEST_PG no está definido y CI=true";                            \
            GTEST_SKIP() << "sin servidor PostgreSQL de pruebas (DUVUROV_TEST_PG)";                \
        }                                                                                          \
    } while (false)
