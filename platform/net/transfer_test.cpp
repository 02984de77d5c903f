#include "net/http_test_server.h"
#include "net/transfer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <stdexcept>

using plat::net::Transfer;
using plat::net::TransferError;
using testsupport::HttpTestServer;

// An address that is malformed, has no host, or uses a protocol the caller did not name is
// refused before anything connects.
TEST(Transfer, RefusesAddressesItDoesNotAllow)
{
    HttpTestServer server;
    const QString port = QString::number(server.port());
    const struct
    {
        QString url;
        const char *protocols;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:") + port + u'/', "https"},
        {QStringLiteral("HTTP://127.0.0.1:") + port + u'/', "smtp,smtps"},
        {QStringLiteral("ftp://127.0.0.1:") + port + u'/', "http,https"},
        {QStringLiteral("http:///sin-servidor"), "http"},
        {QStringLiteral("http://127.0.0.1:99999/"), "http"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString() + " " + c.protocols);
        Transfer transfer(QUrl(c.url), QString::fromLatin1(c.protocols));
        try {
            transfer.run();
            ADD_FAILURE() << "ran";
        } catch (const TransferError &error) {
            EXPECT_EQ(error.kind(), TransferError::Kind::Address) << error.what();
        }
        EXPECT_EQ(transfer.state(), Transfer::State::Failed);
    }
    EXPECT_EQ(server.connections, 0);
}

// The upload goes as the body (a PUT over HTTP) while the caller's events keep turning; the
// transfer ends Done with the server's answer, a late cancel changes nothing, and it runs once.
TEST(Transfer, UploadRunsOnceWhileEventsTurn)
{
    HttpTestServer server;
    Transfer transfer(server.url(QStringLiteral("/subida")), QStringLiteral("http"));
    const QByteArray data(100000, 'z');
    transfer.setUpload(data);
    curl_easy_setopt(
        transfer.handle(), CURLOPT_WRITEFUNCTION,
        +[](char *, size_t size, size_t count, void *) { return size * count; });
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });

    EXPECT_EQ(transfer.run(), Transfer::Outcome::Done);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(transfer.state(), Transfer::State::Done);
    EXPECT_EQ(transfer.responseCode(), 200);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.constFirst().method, "PUT");
    EXPECT_EQ(server.requests.constFirst().body, data);

    transfer.cancel();
    EXPECT_EQ(transfer.state(), Transfer::State::Done);
    EXPECT_THROW(transfer.run(), std::logic_error);
    EXPECT_EQ(server.requests.size(), 1);
}
