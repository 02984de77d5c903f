#pragma once

// Test support for the stand-in servers that speak TLS: a private authority and a server
// certificate signed by it, made for the test by the openssl tool. Header only: the test programs
// that include it link Qt6::Network, which the shared test main does not need.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A private authority, another one that signs nothing, and a certificate for "localhost" and
// 127.0.0.1 signed by the first, in a temporary folder that lives as long as the object.
// ok() is false (and error() says why) when openssl cannot make them: tests skip then.
class TestCertificates
{
public:
    TestCertificates()
    {
        if (!m_folder.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QString ext = path("ext.cnf");
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write ext.cnf");
            return;
        }
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                "basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n");
        f.close();
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Autoridad de pruebas", "-keyout", path("ca.key"), "-out", path("ca.pem")},
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Otra autoridad", "-keyout", path("otra.key"), "-out", path("otra.pem")},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
             path("servidor.key"), "-out", path("servidor.csr")},
            {"x509", "-req", "-in", path("servidor.csr"), "-CA", path("ca.pem"), "-CAkey",
             path("ca.key"), "-set_serial", "0x010AFF", "-days", "2", "-extfile", ext, "-out",
             path("servidor.pem")},
        };
        for (const QStringList &arguments : steps) {
            QProcess openssl;
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start(QStringLiteral("openssl"), arguments);
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
                m_error = QStringLiteral("openssl ") + arguments.join(u' ') + u'\n' +
                          QString::fromLocal8Bit(openssl.readAll());
                return;
            }
        }
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // The authority that signs the server's certificate (PEM), and one that does not.
    QString authority() const { return path("ca.pem"); }
    QString otherAuthority() const { return path("otra.pem"); }
    QString serverCertificate() const { return path("servidor.pem"); }

    // What a stand-in server presents: the certificate and its key; clients are not asked for one.
    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate::fromPath(path("servidor.pem")).value(0));
        QFile key(path("servidor.key"));
        key.open(QIODevice::ReadOnly);
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

private:
    QString path(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
    bool m_ok = false;
    QString m_error;
};

} // namespace testsupport
