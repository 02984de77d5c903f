#pragma once

// Test support: a certificate authority and server certificates made for the test by the
// openssl tool (testing/test_certificates.h), and an SMTP server on loopback that speaks the real
// protocol (EHLO, STARTTLS, AUTH PLAIN, MAIL, RCPT, DATA, QUIT) in plain text, with STARTTLS or
// with TLS from the first byte, and keeps what it receives.

#include "testing/test_certificates.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

// A message read back as a mail program reads it: its headers (folded lines joined, encoded
// words decoded) and its leaf parts (each with its headers and its content, base64 decoded).
struct MensajeLeido
{
    struct Parte
    {
        QList<std::pair<QString, QString>> cabeceras;
        QByteArray contenido;
        QString Cabecera(const QString &Nombre) const
        {
            for (const auto &[nombre, valor] : cabeceras) {
                if (nombre.compare(Nombre, Qt::CaseInsensitive) == 0)
                    return valor;
            }
            return QString();
        }
    };
    Parte principal;
    QList<Parte> partes;

    static QString Decodificar(const QString &Valor)
    {
        QString resultado = Valor;
        static const QRegularExpression palabra(
            QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=(\\s+(?==\\?UTF-8\\?B\\?))?"));
        QRegularExpressionMatch m;
        while ((m = palabra.match(resultado)).hasMatch())
            resultado.replace(m.capturedStart(), m.capturedLength(),
                              QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1())));
        return resultado;
    }

    static Parte LeerParte(const QByteArray &Datos, QList<Parte> &Hojas)
    {
        Parte parte;
        const qsizetype fin = Datos.indexOf("\r\n\r\n");
        const QByteArray cabeceras = fin < 0 ? Datos : Datos.left(fin);
        const QByteArray cuerpo = fin < 0 ? QByteArray() : Datos.mid(fin + 4);
        for (const QByteArray &linea : cabeceras.split('\n')) {
            const QString texto = QString::fromUtf8(linea).remove(u'\r');
            if ((texto.startsWith(u' ') || texto.startsWith(u'\t')) && !parte.cabeceras.isEmpty())
                parte.cabeceras.last().second += texto.mid(1);
            else if (texto.contains(u':'))
                parte.cabeceras.append(
                    {texto.section(u':', 0, 0), texto.section(u':', 1).trimmed()});
        }
        for (auto &cabecera : parte.cabeceras)
            cabecera.second = Decodificar(cabecera.second);
        const QString tipo = parte.Cabecera(QStringLiteral("Content-Type"));
        if (tipo.startsWith(QLatin1String("multipart/"))) {
            static const QRegularExpression limite(QStringLiteral("boundary=\"([^\"]+)\""));
            const QByteArray separador = "--" + limite.match(tipo).captured(1).toLatin1();
            const QList<QByteArray> trozos = ("\r\n" + cuerpo).split('\n');
            QByteArray actual;
            bool dentro = false;
            for (const QByteArray &linea : trozos) {
                const QByteArray limpia = QByteArray(linea).replace("\r", "");
                if (limpia == separador || limpia == separador + "--") {
                    if (dentro)
                        LeerParte(actual.chopped(2), Hojas);
                    actual.clear();
                    dentro = limpia == separador;
                    continue;
                }
                if (dentro)
                    actual += linea + '\n';
            }
        } else {
            parte.contenido = parte.Cabecera(QStringLiteral("Content-Transfer-Encoding")) ==
                                      QLatin1String("base64")
                                  ? QByteArray::fromBase64(cuerpo)
                                  : cuerpo;
            Hojas.append(parte);
        }
        return parte;
    }

    explicit MensajeLeido(const QByteArray &Datos) { principal = LeerParte(Datos, partes); }

    QString Cabecera(const QString &Nombre) const { return principal.Cabecera(Nombre); }
    QStringList NombresCabeceras() const
    {
        QStringList nombres;
        for (const auto &cabecera : principal.cabeceras)
            nombres.append(cabecera.first);
        return nombres;
    }
};

// The test's authority and server certificate (made by testing/test_certificates.h), under the
// names the mail tests use. Ok() is false (and Error() says why) when openssl cannot make them.
class CertificadosPrueba
{
public:
    bool Ok() const { return m_certificados.ok(); }
    QString Error() const { return m_certificados.error(); }
    // The authority that signs the server's certificate (PEM), and one that does not.
    QString Autoridad() const { return m_certificados.authority(); }
    QString OtraAutoridad() const { return m_certificados.otherAuthority(); }
    QString CertificadoServidor() const { return m_certificados.serverCertificate(); }
    QSslConfiguration ConfiguracionServidor() const { return m_certificados.serverConfiguration(); }

private:
    testsupport::TestCertificates m_certificados;
};

// A TCP server that hands each new connection's descriptor to a function.
class ServidorTCPDescriptores : public QTcpServer
{
public:
    std::function<void(qintptr)> AlConectar;

protected:
    void incomingConnection(qintptr descriptor) override { AlConectar(descriptor); }
};

// An SMTP server on 127.0.0.1 for one test. It answers on the test's thread, so the client
// must run while that thread turns its events (the sending does: it waits in an event loop).
class ServidorSMTPPrueba : public QObject
{
public:
    enum class Modo {
        Plano,     // no TLS at all: STARTTLS is not offered and is refused
        STARTTLS,  // plain first, STARTTLS offered
        Implicito, // TLS from the first byte
    };

    // A command as it arrived, and whether the connection was encrypted then.
    struct Orden
    {
        QString texto;
        bool cifrada = false;
    };
    struct Mensaje
    {
        QString remitente;
        QStringList destinatarios;
        QByteArray datos;
    };

    ServidorSMTPPrueba(Modo modo, const CertificadosPrueba &certificados)
        : m_modo(modo)
        , m_ssl(certificados.ConfiguracionServidor())
    {
        m_servidor.AlConectar = [this](qintptr descriptor) { conectar(descriptor); };
        m_servidor.listen(QHostAddress::LocalHost);
    }

    quint16 Puerto() const { return m_servidor.serverPort(); }

    // The user and password of the accepted AUTH PLAIN; empty when none came.
    QString Usuario;
    QString Clave;
    QList<Orden> Ordenes;
    QList<Mensaje> Mensajes;
    // While set, the answer to the end of DATA is never given (to cancel a sending in flight).
    bool RetenerFinDatos = false;
    // Called when the end of DATA arrived.
    std::function<void()> AlRecibirDatos;

    bool HuboOrden(const QString &Inicio) const
    {
        for (const Orden &orden : Ordenes) {
            if (orden.texto.startsWith(Inicio, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    struct Sesion
    {
        QSslSocket *socket = nullptr;
        QByteArray entrada;
        bool enDatos = false;
        // How much of entrada has been searched for the end of DATA already: a large message
        // arrives in many pieces, and each is searched once.
        qsizetype buscado = 0;
        bool esperandoAuth = false;
        Mensaje actual;
    };

    void conectar(qintptr descriptor)
    {
        auto *socket = new QSslSocket(this);
        socket->setSslConfiguration(m_ssl);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto sesion = std::make_shared<Sesion>();
        sesion->socket = socket;
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, sesion] { leer(*sesion); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::sslErrors, socket,
                         [socket](const QList<QSslError> &) { socket->ignoreSslErrors(); });
        if (m_modo == Modo::Implicito) {
            QObject::connect(socket, &QSslSocket::encrypted, this,
                             [socket] { socket->write("220 localhost ESMTP de pruebas\r\n"); });
            socket->startServerEncryption();
        } else {
            socket->write("220 localhost ESMTP de pruebas\r\n");
        }
    }

    void responder(Sesion &s, const QByteArray &linea) { s.socket->write(linea + "\r\n"); }

    void leer(Sesion &s)
    {
        s.entrada += s.socket->readAll();
        for (;;) {
            if (s.enDatos) {
                const qsizetype fin =
                    s.entrada.indexOf("\r\n.\r\n", std::max<qsizetype>(0, s.buscado - 4));
                if (fin < 0) {
                    s.buscado = s.entrada.size();
                    return;
                }
                s.buscado = 0;
                QByteArray datos = s.entrada.left(fin + 2);
                s.entrada.remove(0, fin + 5);
                s.enDatos = false;
                datos.replace("\r\n..", "\r\n.");
                if (datos.startsWith(".."))
                    datos.remove(0, 1);
                s.actual.datos = datos;
                if (AlRecibirDatos)
                    AlRecibirDatos();
                if (RetenerFinDatos)
                    return;
                Mensajes.append(s.actual);
                s.actual = Mensaje();
                responder(s, "250 2.0.0 Aceptado");
                continue;
            }
            const qsizetype fin = s.entrada.indexOf("\r\n");
            if (fin < 0)
                return;
            const QString linea = QString::fromUtf8(s.entrada.left(fin));
            s.entrada.remove(0, fin + 2);
            Ordenes.append({linea, s.socket->isEncrypted()});
            orden(s, linea);
        }
    }

    void orden(Sesion &s, const QString &linea)
    {
        const QString verbo = linea.section(u' ', 0, 0).toUpper();
        if (s.esperandoAuth) {
            s.esperandoAuth = false;
            autenticar(s, linea.toLatin1());
            return;
        }
        if (verbo == QLatin1String("EHLO") || verbo == QLatin1String("HELO")) {
            QByteArray respuesta = "250-localhost\r\n250-8BITMIME\r\n";
            if (m_modo == Modo::STARTTLS && !s.socket->isEncrypted())
                respuesta += "250-STARTTLS\r\n";
            respuesta += "250 AUTH PLAIN";
            responder(s, respuesta);
        } else if (verbo == QLatin1String("STARTTLS")) {
            if (m_modo != Modo::STARTTLS || s.socket->isEncrypted()) {
                responder(s, "502 5.5.1 Orden no reconocida");
                return;
            }
            responder(s, "220 2.0.0 Preparado para TLS");
            s.socket->flush();
            s.socket->startServerEncryption();
        } else if (verbo == QLatin1String("AUTH")) {
            const QString resto = linea.section(u' ', 2);
            if (linea.section(u' ', 1, 1).toUpper() != QLatin1String("PLAIN")) {
                responder(s, "504 5.5.4 Mecanismo no admitido");
            } else if (resto.isEmpty()) {
                s.esperandoAuth = true;
                responder(s, "334 ");
            } else {
                autenticar(s, resto.toLatin1());
            }
        } else if (verbo == QLatin1String("MAIL")) {
            s.actual = Mensaje();
            s.actual.remitente = linea.section(u':', 1).trimmed();
            responder(s, "250 2.1.0 Remitente aceptado");
        } else if (verbo == QLatin1String("RCPT")) {
            s.actual.destinatarios.append(linea.section(u':', 1).trimmed());
            responder(s, "250 2.1.5 Destinatario aceptado");
        } else if (verbo == QLatin1String("DATA")) {
            s.enDatos = true;
            responder(s, "354 Termine con <CRLF>.<CRLF>");
        } else if (verbo == QLatin1String("QUIT")) {
            responder(s, "221 2.0.0 Adiós");
            s.socket->disconnectFromHost();
        } else if (verbo == QLatin1String("RSET") || verbo == QLatin1String("NOOP")) {
            responder(s, "250 2.0.0 Hecho");
        } else {
            responder(s, "502 5.5.1 Orden no reconocida");
        }
    }

    void autenticar(Sesion &s, const QByteArray &base64)
    {
        const QList<QByteArray> partes = QByteArray::fromBase64(base64).split('\0');
        if (partes.size() == 3) {
            Usuario = QString::fromUtf8(partes.at(1));
            Clave = QString::fromUtf8(partes.at(2));
            responder(s, "235 2.7.0 Autenticado");
        } else {
            responder(s, "535 5.7.8 Credenciales incorrectas");
        }
    }

    Modo m_modo;
    QSslConfiguration m_ssl;
    ServidorTCPDescriptores m_servidor;
};
