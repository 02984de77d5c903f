#pragma once

// Test support: an HTTP/1.1 server on 127.0.0.1 for one test, plain or with TLS, that keeps the
// requests it receives and answers each as the test's handler says. It runs on the test's
// thread: the client must run while that thread turns its events, as Transfer::run does.
// Requests carry their body by Content-Length (as libcurl sends them), after a 100 Continue when
// the client asks for one; every answer closes its connection.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace testsupport {

class HttpTestServer : public QObject
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // the path and the query, as sent
        Headers headers;
        QByteArray body;
        bool encrypted = false;

        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[headerName, value] : headers) {
                if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return QByteArray();
        }
        bool hasHeader(const QByteArray &name) const
        {
            for (const auto &header : headers) {
                if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        }
    };

    struct Reply
    {
        int status = 200;
        QByteArray reason = "OK";
        Headers headers;
        QByteArray body;
        // Without Content-Length the body ends where the connection closes.
        bool declareLength = true;
    };

    // A JSON answer with that status ("OK" below 300, else "Error").
    static Reply json(const QByteArray &body, int status = 200)
    {
        Reply reply;
        reply.status = status;
        reply.reason = status < 300 ? "OK" : "Error";
        reply.headers = {{"Content-Type", "application/json"}};
        reply.body = body;
        return reply;
    }

    // The answer to a request; none: the request is never answered (a server that stalls).
    std::function<std::optional<Reply>(const Request &)> handler = [](const Request &) {
        return std::optional<Reply>(Reply());
    };
    QList<Request> requests;
    int connections = 0;

    // Plain HTTP without a configuration; with one, TLS from the first byte.
    explicit HttpTestServer(std::optional<QSslConfiguration> tls = std::nullopt)
        : m_tls(std::move(tls))
    {
        m_server.onConnection = [this](qintptr descriptor) { connect(descriptor); };
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }

    // The address of a path on this server: by number when plain, by the name its certificate
    // holds when TLS.
    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(
            (m_tls ? QStringLiteral("https://localhost:") : QStringLiteral("http://127.0.0.1:")) +
            QString::number(port()) + path);
    }

private:
    class Listener : public QTcpServer
    {
    public:
        std::function<void(qintptr)> onConnection;

    protected:
        void incomingConnection(qintptr descriptor) override { onConnection(descriptor); }
    };

    struct Session
    {
        QSslSocket *socket = nullptr;
        QByteArray input;
        bool answered = false;
        bool continued = false;
    };

    void connect(qintptr descriptor)
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections;
        auto session = std::make_shared<Session>();
        session->socket = socket;
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, session] { read(*session); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (m_tls) {
            socket->setSslConfiguration(*m_tls);
            QObject::connect(socket, &QSslSocket::sslErrors, socket,
                             [socket](const QList<QSslError> &) { socket->ignoreSslErrors(); });
            socket->startServerEncryption();
        }
    }

    void read(Session &s)
    {
        s.input += s.socket->readAll();
        if (s.answered)
            return;
        const qsizetype end = s.input.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = s.input.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (request.headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = request.headers.last().second.toLongLong();
        }
        if (s.input.size() < end + 4 + length) {
            // A client that waits for leave to send its body gets it.
            if (!s.continued && request.header("Expect").toLower() == "100-continue") {
                s.continued = true;
                s.socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        request.body = s.input.mid(end + 4, length);
        request.encrypted = s.socket->isEncrypted();
        s.answered = true;
        requests.append(request);
        const std::optional<Reply> reply = handler(request);
        if (!reply)
            return;
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(reply->status) + ' ' + reply->reason + "\r\n";
        for (const auto &[name, value] : reply->headers)
            out += name + ": " + value + "\r\n";
        if (reply->declareLength)
            out += "Content-Length: " + QByteArray::number(reply->body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n" + reply->body;
        s.socket->write(out);
        s.socket->disconnectFromHost();
    }

    std::optional<QSslConfiguration> m_tls;
    Listener m_server;
};

} // namespace testsupport
