/*
 * Shared helpers for the test programs: the choice of application object, the environment switches
 * for PostgreSQL and CI, a simulated tap and a held loopback port. A factory stored by
 * setApplicationFactory() takes effect only if it is there before makeApplication() runs.
 */
#include "test_support.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace test_support {

ApplicationFactory &installedFactory()
{
    // Local to the function, so it is built on first use and a static initialiser in another
    // source file can store a factory before main.
    static ApplicationFactory factory;
    return factory;
}

} // namespace test_support

void tap(QWidget *Control)
{
    ASSERT_NE(Control, nullptr);
    QWidget *ventana = Control->window();
    ASSERT_NE(ventana->windowHandle(), nullptr);
    QTest::mouseClick(ventana->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Control->mapTo(ventana, Control->rect().center()));
}

bool setApplicationFactory(ApplicationFactory factory)
{
    test_support::installedFactory() = std::move(factory);
    return true;
}

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    if (const ApplicationFactory &factory = test_support::installedFactory())
        return factory(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

QString postgresConnInfo()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

bool insideCi()
{
    // Case is ignored, so TRUE counts, but a value such as 1 does not.
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

LoopbackPort::LoopbackPort(bool answers)
    : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
{
    // The port stays 0, which lets the system pick a free one; getsockname() then reads back
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        (answers && ::listen(m_socket, 4) != 0) ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        return;
    }
    m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

} // namespace testsupport
