#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// True inside CI (test_support.h), where a server that cannot be made fails the test.
bool insideCi();

// A PostgreSQL server of one test's own, on a Unix socket in a temporary folder, for tests that
// stop and start the server (an outage) and so must not touch the shared one. It is made and
// started on construction (about 1.5 s) and stopped and removed on destruction; as root it runs
// as the user postgres, as the test scripts' server does. Databases survive stop() and start().
class OwnPostgresServer
{
public:
    OwnPostgresServer();
    ~OwnPostgresServer();
    OwnPostgresServer(const OwnPostgresServer &) = delete;
    OwnPostgresServer &operator=(const OwnPostgresServer &) = delete;

    // Whether the server was made and started; error() says why not.
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // The libpq connection string of the server, as DUVUROV_TEST_PG holds the shared one's.
    QString connInfo() const;

    // A fast shutdown, as an administrator's restart does: sessions are ended with
    // "terminating connection due to administrator command" and the socket goes away.
    bool stop();
    // Starts it again on the same socket with the same databases.
    bool start();

private:
    bool run(const QStringList &command, QString *output = nullptr);

    QString m_binaries;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_error;
};

} // namespace testsupport

// Skips the current test when PostgreSQL is not installed here, or fails it inside CI.
#define REQUIRE_OWN_POSTGRES(server)                                                               \
    do {                                                                                           \
        if (!(server).ok()) {                                                                      \
            if (testsupport::insideCi())                                                           \
                FAIL() << qPrintable((server).error());                                            \
            GTEST_SKIP() << qPrintable((server).error());                                          \
        }                                                                                          \
    } while (false)
