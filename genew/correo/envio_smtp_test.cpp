/*
 * Exercises the mail routines from the account's text to the far end, and checks both what the
 * caller is told and what arrived there. SetUp prepares a folder with an attachment and a
 * configuration file, and cuenta writes an account that points to the port of a local SMTP server.
 * The tests then send, mostly through EnviarEMail, and look at the commands and messages that
 * server recorded; the desktop route is checked with a script that records its arguments. The
 * configuration file's path and PATH are process-wide, so they have to be set before the sending
 * they are meant to affect.
 */
#include "correo/correo_electronico.h"
#include "correo/envio_smtp.h"
#include "correo/mensaje_correo.h"
#include "correo/servidor_smtp_prueba.h"

#include "common/clave_almacenada.h"
#include "common/valores_servicios.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>

namespace envio_smtp_test {
// The spaces and the "ñ" show that the password survives the scramble, its reversal and the log-in
// without loss.
const QString kClave = QStringLiteral("Clave secreta ñ");
} // namespace envio_smtp_test
using envio_smtp_test::kClave;

// A test of the SMTP client against the stand-in server: certificates made for the test, the
// configuration file naming the test's authority, an attachment on disk.
class EnvioSMTP : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without certificates no TLS case can run, so the test is skipped and not failed; its
        // body is not executed after a skip in SetUp.
        if (!certificados.Ok())
            GTEST_SKIP() << "openssl no ha podido hacer los certificados: "
                         << certificados.Error().toStdString();
        ASSERT_TRUE(carpeta.isValid());
        autoridad(certificados.Autoridad());
        // The space and the accented letter force the attachment's name to be encoded in the
        // header.
        adjunto = carpeta.filePath(QStringLiteral("Albarán 12.txt"));
        QFile archivo(adjunto);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        // The values 0 to 250 come eleven times and then 0 to 238, so the content includes zero
        // bytes, CR, LF, dots and bytes above 127, which would be damaged if it were sent as text.
        for (int i = 0; i < 3000; ++i)
            bytesAdjunto.append(char(i % 251));
        // The destructor of archivo closes the file at the end of SetUp, so the bytes are on disk
        // before a test attaches it.
        archivo.write(bytesAdjunto);
    }

    // The configuration file's authority for the mail server's certificate.
    void autoridad(const QString &ruta)
    {
        const QString ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        QFile archivo(ini);
        // Truncated because a test may call this again, as CertificadoNoReconocido does, and the
        // new authority must replace the earlier one.
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(("[Correo]\r\nCertificadosCACorreo=" + ruta + "\r\n").toUtf8());
        // Goes to the global services, so it holds for the sendings that follow until the next
        // call.
        Servicios().ArchivoINI = ini;
    }

    // An account of the SMTP client on the stand-in's port.
    static QString cuenta(const ServidorSMTPPrueba &servidor, const QString &nivel,
                          bool conCredenciales = true)
    {
        // The server's name is checked against its certificate, so the certificate has to be valid
        // for "localhost". The copies account adds a blind recipient to the sendings that name
        // none, which the envelope checks count on.
        QStringList lineas = {
            QStringLiteral("ClienteSMTP=Indy"),
            QStringLiteral("ServidorSMTP=localhost"),
            QStringLiteral("PuertoSSL=") + QString::number(servidor.Puerto()),
            QStringLiteral("NivelSeguridad=") + nivel,
            QStringLiteral("CuentaSMTPCopiasDocumentos=archivo@planta.es"),
            QStringLiteral("SolicitarConfirmacionLectura=NO"),
            QStringLiteral("CuentaFromSMTP=envios@planta.es"),
        };
        // Leaving out both lines makes the account that of a relay. The password is stored
        // scrambled, as a real account holds it, so the client has to recover it before logging
        // in.
        if (conCredenciales) {
            lineas.append(QStringLiteral("CodigoUsuarioSMTP=envios@planta.es"));
            lineas.append(QStringLiteral("ClaveAccesoSMTP=") + EncriptarTexto(kClave, QString()));
        }
        return lineas.join(QStringLiteral("\r\n"));
    }

    GuardaValoresServicios guarda;
    CertificadosPrueba certificados;
    QTemporaryDir carpeta;
    QString adjunto;
    // Kept in memory to compare with what the server receives.
    QByteArray bytesAdjunto;

    // Every AUTH the server saw came over an encrypted connection.
    static void esperarAuthCifrado(const ServidorSMTPPrueba &servidor);
};

void EnvioSMTP::esperarAuthCifrado(const ServidorSMTPPrueba &servidor)
{
    // Without this the check would pass when the server saw no AUTH at all, because the loop would
    // have nothing to test.
    bool hubo = false;
    for (const auto &orden : servidor.Ordenes) {
        if (orden.texto.startsWith(QLatin1String("AUTH"))) {
            hubo = true;
            EXPECT_TRUE(orden.cifrada) << orden.texto.toStdString();
        }
    }
    EXPECT_TRUE(hubo);
}

// A mail with an attachment, over STARTTLS and over TLS from the start: the log-in arrives
// only encrypted, with the password in clear for the server alone; the envelope holds the
// blind copy; the message read back has its headers, text and attachment bytes.
TEST_F(EnvioSMTP, MensajeConAdjuntoPorSTARTTLSYPorTLSImplicito)
{
    // The level is recognised by the text it holds: "TLSv1.1" contains "TLS" and asks for
    // STARTTLS, "SSLv2.3" contains "SSL" and asks for TLS from the start. "Auto" depends on the
    // port, and means STARTTLS on one other than 465.
    const struct
    {
        ServidorSMTPPrueba::Modo modo;
        const char *nivel;
    } casos[] = {
        {ServidorSMTPPrueba::Modo::STARTTLS, "TLSv1.2"},
        {ServidorSMTPPrueba::Modo::STARTTLS, "TLSv1.1"}, // still TLS 1.2 or later
        {ServidorSMTPPrueba::Modo::STARTTLS, "Auto"},
        {ServidorSMTPPrueba::Modo::Implicito, "SSLv2.3"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nivel);
        // A new server for each case, so that the count of messages and the commands seen belong
        // to that case alone.
        ServidorSMTPPrueba servidor(caso.modo, certificados);
        QString error;
        // The blank entry between the semicolons must be dropped: the first address goes to To and
        // the next real one to Cc.
        const bool enviado =
            EnviarEMail(cuenta(servidor, QString::fromLatin1(caso.nivel)),
                        QStringLiteral("cliente@fuera.es; ; otro@fuera.es"),
                        QStringLiteral("Nuestro Albarán N.12"),
                        QStringLiteral("Adjunto le remitimos el albarán.\r\n<Atentamente>"),
                        adjunto, error, QString(), QString());
        // Stops here on failure, since the checks below read the first message.
        ASSERT_TRUE(enviado) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        esperarAuthCifrado(servidor);
        EXPECT_EQ(servidor.Usuario, QStringLiteral("envios@planta.es"));
        EXPECT_EQ(servidor.Clave, kClave);
        ASSERT_EQ(servidor.Mensajes.size(), 1);
        const auto &recibido = servidor.Mensajes.constFirst();
        EXPECT_EQ(recibido.remitente, QStringLiteral("<envios@planta.es>"));
        // The third recipient is the account's CuentaSMTPCopiasDocumentos, used because OtrosDatos
        // names no blind copy.
        EXPECT_EQ(recibido.destinatarios,
                  QStringList({"<cliente@fuera.es>", "<otro@fuera.es>", "<archivo@planta.es>"}));
        const MensajeLeido leido(recibido.datos);
        EXPECT_EQ(leido.Cabecera(QStringLiteral("From")), QStringLiteral("<envios@planta.es>"));
        EXPECT_EQ(leido.Cabecera(QStringLiteral("To")), QStringLiteral("<cliente@fuera.es>"));
        EXPECT_EQ(leido.Cabecera(QStringLiteral("Cc")), QStringLiteral("<otro@fuera.es>"));
        EXPECT_EQ(leido.Cabecera(QStringLiteral("Subject")),
                  QStringLiteral("Nuestro Albarán N.12"));
        // The blind copy was in the envelope just checked, but a header would reveal it to the
        // other recipients.
        EXPECT_FALSE(leido.NombresCabeceras().contains(QStringLiteral("Bcc")));
        EXPECT_FALSE(
            leido.NombresCabeceras().contains(QStringLiteral("Disposition-Notification-To")));
        // The parts are the plain text, its HTML version and the attachment, in that order.
        ASSERT_EQ(leido.partes.size(), 3);
        EXPECT_EQ(QString::fromUtf8(leido.partes.at(0).contenido),
                  QStringLiteral("Adjunto le remitimos el albarán.\r\n<Atentamente>"));
        // In the HTML part the angle brackets have to be escaped, or a mail program would take
        // "<Atentamente>" for a tag and not show it.
        EXPECT_TRUE(QString::fromUtf8(leido.partes.at(1).contenido)
                        .contains(QLatin1String("&lt;Atentamente&gt;")));
        EXPECT_EQ(leido.partes.at(2).contenido, bytesAdjunto);
        // The name travels as percent-encoded UTF-8: "á" is the two bytes C3 A1 and the space is
        // 20.
        EXPECT_TRUE(leido.partes.at(2)
                        .Cabecera(QStringLiteral("Content-Disposition"))
                        .contains(QLatin1String("Albar%C3%A1n%2012.txt")));
    }
}

// A server that cannot secure the connection gets no credentials and no message, and the user
// a clear message; a plain account that logs in is refused before any connection. Without
// credentials a plain level still sends in plain text, to a relay.
TEST_F(EnvioSMTP, SinCifradoNoSeEnvianCredenciales)
{
    // conecta tells whether the server should be reached: a level that asks for STARTTLS finds out
    // from the server's answer that there is none, while a plain level is refused from the account
    // alone.
    const struct
    {
        const char *nivel;
        bool conecta;
        const char *texto;
    } casos[] = {
        {"TLSv1.2", true, "no ofrece una conexión cifrada (STARTTLS)"},
        {"TLS", true, "no ofrece una conexión cifrada (STARTTLS)"},
        {"Auto", true, "no ofrece una conexión cifrada (STARTTLS)"},
        {"", false, "las credenciales no se envían nunca sin cifrar"},
        {"Ninguno", false, "las credenciales no se envían nunca sin cifrar"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nivel);
        ServidorSMTPPrueba servidor(ServidorSMTPPrueba::Modo::Plano, certificados);
        try {
            EnviarEMail(cuenta(servidor, QString::fromLatin1(caso.nivel)),
                        QStringLiteral("cliente@fuera.es"), QStringLiteral("Asunto"),
                        QStringLiteral("Texto"), adjunto, QString(), QString());
            // Reached only when the call did not throw, which already fails the case, whatever it
            // returned.
            ADD_FAILURE() << "sent";
        } catch (const ErrorCorreo &error) {
            const QString texto = QString::fromUtf8(error.what());
            EXPECT_TRUE(texto.contains(QString::fromUtf8(caso.texto))) << error.what();
            // The text is shown to the user, so it must not carry the password.
            EXPECT_FALSE(texto.contains(kClave));
        }
        EXPECT_FALSE(servidor.HuboOrden(QStringLiteral("AUTH")));
        EXPECT_FALSE(servidor.HuboOrden(QStringLiteral("MAIL")));
        EXPECT_TRUE(servidor.Mensajes.isEmpty());
        // With "TLS" the server saw the opening commands, so its list is not empty; with "Ninguno"
        // nothing connected and the list must be empty.
        EXPECT_EQ(servidor.Ordenes.isEmpty(), !caso.conecta);
    }

    // The same plain server accepts the message once the account has no credentials: the refusal
    // above depends on the log-in and not on the plain level itself.
    ServidorSMTPPrueba relevo(ServidorSMTPPrueba::Modo::Plano, certificados);
    EXPECT_TRUE(EnviarEMail(cuenta(relevo, QString(), false), QStringLiteral("cliente@fuera.es"),
                            QStringLiteral("Asunto"), QStringLiteral("Texto"), QString(), QString(),
                            QString()));
    EXPECT_FALSE(relevo.HuboOrden(QStringLiteral("AUTH")));
    EXPECT_EQ(relevo.Mensajes.size(), 1);
}

// The server's certificate is checked: one signed by an authority the client does not trust
// (the test's authority not given, or another one given) ends the sending before the log-in.
TEST_F(EnvioSMTP, CertificadoNoReconocido)
{
    for (const QString &ca : {QString(), certificados.OtraAutoridad()}) {
        for (const auto modo :
             {ServidorSMTPPrueba::Modo::STARTTLS, ServidorSMTPPrueba::Modo::Implicito}) {
            SCOPED_TRACE(ca.toStdString() +
                         (modo == ServidorSMTPPrueba::Modo::STARTTLS ? " STARTTLS" : " implícito"));
            // Replaces the authority that SetUp wrote. It must come before the sending, which
            // would otherwise trust the server and succeed.
            autoridad(ca);
            ServidorSMTPPrueba servidor(modo, certificados);
            // The level has to match the server's mode; if it did not, the sending would fail for
            // another reason and the certificate would not be tested.
            const QString nivel = modo == ServidorSMTPPrueba::Modo::STARTTLS
                                      ? QStringLiteral("TLSv1.2")
                                      : QStringLiteral("SSL");
            try {
                EnviarEMail(cuenta(servidor, nivel), QStringLiteral("cliente@fuera.es"),
                            QStringLiteral("Asunto"), QStringLiteral("Texto"), QString(), QString(),
                            QString());
                ADD_FAILURE() << "sent";
            } catch (const ErrorCorreo &error) {
                EXPECT_TRUE(QString::fromUtf8(error.what())
                                .contains(QLatin1String("No se ha podido comprobar el "
                                                        "certificado del servidor de correo")))
                    << error.what();
            }
            // AUTH is looked for and not an empty list of commands, because under STARTTLS the
            // client greets the server before it gets to see the certificate.
            EXPECT_FALSE(servidor.HuboOrden(QStringLiteral("AUTH")));
            EXPECT_TRUE(servidor.Mensajes.isEmpty());
        }
    }
}

// A subject, a sender's name or a copy address with CR LF adds no header and no recipient.
TEST_F(EnvioSMTP, CabeceraConSaltoDeLineaNoAnadeCabeceras)
{
    ServidorSMTPPrueba servidor(ServidorSMTPPrueba::Modo::STARTTLS, certificados);
    ASSERT_TRUE(EnviarEMail(cuenta(servidor, QStringLiteral("TLS")),
                            QStringLiteral("cliente@fuera.es"),
                            QStringLiteral("Factura 7\r\nBcc: intruso@fuera.es\r\nX-Otra: 1"),
                            QStringLiteral("Texto"), QString(), QString(), QString()));
    ASSERT_EQ(servidor.Mensajes.size(), 1);
    const auto &recibido = servidor.Mensajes.constFirst();
    EXPECT_FALSE(recibido.destinatarios.join(u' ').contains(QLatin1String("intruso")));
    const MensajeLeido leido(recibido.datos);
    // The whole list is compared, so an extra "Bcc" or "X-Otra" would fail it. There is no "Cc"
    // because the message has one visible recipient.
    EXPECT_EQ(leido.NombresCabeceras(), QStringList({"Date", "From", "To", "Subject", "Message-ID",
                                                     "MIME-Version", "Content-Type"}));
    // CR and LF become one space each, hence the two spaces after "7": the injected lines stay as
    // harmless words of the subject.
    EXPECT_EQ(leido.Cabecera(QStringLiteral("Subject")),
              QStringLiteral("Factura 7  Bcc: intruso@fuera.es  X-Otra: 1"));

    // A copy address that tries the same is no address: nothing goes out.
    ServidorSMTPPrueba otro(ServidorSMTPPrueba::Modo::STARTTLS, certificados);
    // Called directly because this parameter is the blind copy itself. An address is refused when
    // it holds a line break, whereas a subject is cleaned and sent.
    EXPECT_THROW(EnviarEMailIndy(cuenta(otro, QStringLiteral("TLS")),
                                 QStringLiteral("cliente@fuera.es"), QStringLiteral("Asunto"),
                                 QStringLiteral("Texto"), QString(),
                                 QStringLiteral("a@b.es\r\nBcc: intruso@fuera.es")),
                 ErrorCorreo);
    EXPECT_TRUE(otro.Ordenes.isEmpty());
}

// A malformed address or an attachment that does not exist: a clear message, and the server
// is not even reached.
TEST_F(EnvioSMTP, DireccionMalformadaOAdjuntoInexistente)
{
    // A null texto marks the case that must be accepted; in the others it is a piece of the
    // expected error.
    const struct
    {
        const char *destinatario;
        QString adjuntos;
        const char *texto;
    } casos[] = {
        {"cliente@fuera", QString(), nullptr},
        {"cliente.fuera.es", QString(), "\"cliente.fuera.es\" no es válida"},
        {"cliente@fuera.es;otro@@fuera.es", QString(), "\"otro@@fuera.es\" no es válida"},
        {"cliente@fuera.es", QStringLiteral("/no/existe.pdf"),
         "No existe el archivo adjunto \"/no/existe.pdf\""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.destinatario);
        ServidorSMTPPrueba servidor(ServidorSMTPPrueba::Modo::STARTTLS, certificados);
        // The attachment that exists goes first, so the case shows that one missing file stops the
        // message even after another was found.
        const QString adjuntos =
            caso.adjuntos.isNull() ? QString() : adjunto + u'|' + caso.adjuntos;
        if (!caso.texto) {
            // A domain without a dot is a host name of the local network: it is accepted.
            EXPECT_TRUE(EnviarEMail(cuenta(servidor, QStringLiteral("TLS")),
                                    QString::fromLatin1(caso.destinatario), QStringLiteral("A"),
                                    QStringLiteral("T"), adjuntos, QString(), QString()));
            continue;
        }
        try {
            EnviarEMail(cuenta(servidor, QStringLiteral("TLS")),
                        QString::fromLatin1(caso.destinatario), QStringLiteral("Asunto"),
                        QStringLiteral("Texto"), adjuntos, QString(), QString());
            ADD_FAILURE() << "sent";
        } catch (const ErrorCorreo &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(caso.texto)))
                << error.what();
        }
        EXPECT_TRUE(servidor.Ordenes.isEmpty());
    }
}

// The user cancels while the server has not yet accepted the message: the answer is false,
// the reason says the message was not sent, and the server kept nothing.
TEST_F(EnvioSMTP, EnvioCanceladoNoCuentaComoEnviado)
{
    ServidorSMTPPrueba servidor(ServidorSMTPPrueba::Modo::STARTTLS, certificados);
    // Keeps the sending unfinished, so that the cancel arrives before the message is accepted.
    servidor.RetenerFinDatos = true;
    bool ventana = false;
    servidor.AlRecibirDatos = [&ventana] {
        // The window is a local of the sending code, so it is searched for by its object name.
        // allWidgets includes hidden widgets, so it is found even if its minimum duration has not
        // passed yet.
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *progreso = qobject_cast<QProgressDialog *>(w);
                progreso && progreso->objectName() == QLatin1String("ProgresoEnvioCorreo")) {
                // The user's click on "Cancelar".
                if (auto *boton = progreso->findChild<QPushButton *>()) {
                    // Noted before the click, and checked at the end: a false answer proves
                    // nothing about cancelling unless the button was really there.
                    ventana = true;
                    boton->click();
                }
            }
        }
    };
    QString error;
    EXPECT_FALSE(EnviarEMail(cuenta(servidor, QStringLiteral("TLS")),
                             QStringLiteral("cliente@fuera.es"), QStringLiteral("Asunto"),
                             QStringLiteral("Texto"), adjunto, error, QString(), QString()));
    EXPECT_TRUE(ventana);
    EXPECT_TRUE(error.contains(QLatin1String("se ha cancelado"))) << error.toStdString();
    EXPECT_TRUE(servidor.Mensajes.isEmpty());
    // The flag must be released after a cancel too, or later sendings would be refused as if this
    // one were still running.
    EXPECT_FALSE(EnvioCorreoEnCurso());
}

// The clients this platform lacks say so; an empty account or address sends nothing.
TEST_F(EnvioSMTP, ClientesNoDisponiblesYDatosVacios)
{
    QString error;
    // "(Masivo)" is removed before the client is read, so this account becomes
    // "ClienteSMTP=Outlook" and reaches the route that throws.
    EXPECT_THROW(EnviarEMail(QStringLiteral("ClienteSMTP(Masivo)=Outlook"),
                             QStringLiteral("cliente@fuera.es"), QStringLiteral("A"),
                             QStringLiteral("T"), QString(), error, QString(), QString()),
                 ErrorCorreo);
    // An account that names no client, or one unknown, is told how to name one.
    for (const char *cuenta : {"ServidorSMTP=correo.planta.es", "ClienteSMTP=Thunderbird"}) {
        // A client that is missing or unknown is answered with false and a text, unlike Outlook,
        // which throws.
        EXPECT_FALSE(EnviarEMail(QString::fromLatin1(cuenta), QStringLiteral("cliente@fuera.es"),
                                 QStringLiteral("A"), QStringLiteral("T"), QString(), error,
                                 QString(), QString()));
        EXPECT_TRUE(error.contains(QStringLiteral("configure ClienteSMTP=Indy")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("ClienteSMTP=MAPI"))) << error.toStdString();
    }

    ServidorSMTPPrueba servidor(ServidorSMTPPrueba::Modo::STARTTLS, certificados);
    // Splitting " ; " leaves two blank entries and no address, which counts as an empty address
    // and not as a malformed one.
    EXPECT_FALSE(EnviarEMail(cuenta(servidor, QStringLiteral("TLS")), QStringLiteral(" ; "),
                             QStringLiteral("A"), QStringLiteral("T"), QString(), error, QString(),
                             QString()));
    EXPECT_FALSE(EnviarEMailIndy(QString(), QStringLiteral("cliente@fuera.es"), QStringLiteral("A"),
                                 QStringLiteral("T"), QString(), QString()));
    EXPECT_TRUE(servidor.Ordenes.isEmpty());
}

// The desktop mail route: xdg-email, found on PATH, gets the message as an argument list (a
// stand-in that records its arguments stands first on PATH); the mail program's answers become
// Simple MAPI's numbers with their reasons, and nothing is started for a message that cannot go.
TEST_F(EnvioSMTP, ProgramaDeCorreoDelEscritorio)
{
    const QString carpetaPrograma = carpeta.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(carpetaPrograma));
    const QString registro = carpeta.filePath(QStringLiteral("argumentos"));
    const QString salida = carpeta.filePath(QStringLiteral("salida"));
    QFile guion(QDir(carpetaPrograma).filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    // The script ends each argument with a zero byte, so spaces, semicolons and line breaks inside
    // one are recorded as they came. Its exit code is read from the file salida, or is 0 while
    // that file does not exist.
    guion.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > '" +
                 registro.toUtf8() + "'\nexit $(cat '" + salida.toUtf8() +
                 "' 2>/dev/null || echo 0)\n"));
    // Closed before use: the script must be complete on disk, and Linux does not execute a file
    // that is still open for writing.
    guion.close();
    // A new file is not executable, and the search along PATH would pass over it.
    guion.setPermissions(guion.permissions() | QFileDevice::ExeOwner);
    const QByteArray pathAnterior = qgetenv("PATH");
    // Put in front, so that this xdg-email is found before an installed one; the rest of PATH
    // stays because the script needs cat.
    qputenv("PATH", carpetaPrograma.toLocal8Bit() + ':' + pathAnterior);
    // Puts PATH back even when an ASSERT leaves the test early, so that later tests in the process
    // do not inherit the change.
    struct Restaurar
    {
        QByteArray path;
        ~Restaurar() { qputenv("PATH", path); }
    } restaurar{pathAnterior};
    // Reads the record and deletes it, so a call tells what was started since the previous call;
    // an empty list means that xdg-email did not run.
    const auto argumentos = [&] {
        QFile f(registro);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lista = QString::fromUtf8(f.readAll()).split(QChar(0));
        // The zero byte after the last argument leaves an empty piece when splitting: "a", "b" are
        // recorded as a, zero, b, zero, and split into "a", "b" and "".
        lista.removeLast();
        f.close();
        f.remove();
        return lista;
    };

    QString error;
    const QString cuenta =
        QStringLiteral("ClienteSMTP=MAPI\r\nCuentaSMTPCopiasDocumentos=archivo@planta.es");
    // The subject and the text hold shell syntax, which must arrive literally: it would be run or
    // cut if the command went through a shell.
    EXPECT_TRUE(EnviarEMail(cuenta, QStringLiteral("cliente@fuera.es; ; otro@fuera.es"),
                            QStringLiteral("Albarán 12; rm -rf ~"),
                            QStringLiteral("Línea uno·Línea dos $(id)"), adjunto, error,
                            QStringLiteral("NombreDestinatario=Cliente"), QString()));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The order is compared as well. "·" has become CR LF, the blind copy comes from the account,
    // and NombreDestinatario appears nowhere because the mail program is not given names.
    EXPECT_EQ(argumentos(),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--to"),
                           QStringLiteral("cliente@fuera.es"), QStringLiteral("--cc"),
                           QStringLiteral("otro@fuera.es"), QStringLiteral("--bcc"),
                           QStringLiteral("archivo@planta.es"), QStringLiteral("--subject"),
                           QStringLiteral("Albarán 12; rm -rf ~"), QStringLiteral("--body"),
                           QStringLiteral("Línea uno\r\nLínea dos $(id)"),
                           QStringLiteral("--attach"), QFileInfo(adjunto).absoluteFilePath()}));

    // Failures found before: nothing is started.
    EXPECT_EQ(EnviarEMailMAPI(QStringLiteral("A"), QString(),
                              carpeta.filePath(QStringLiteral("falta.pdf")), QString(), QString(),
                              QString(), QStringLiteral("cliente@fuera.es"), QString(), QString(),
                              QString()),
              11);
    EXPECT_TRUE(MotivoErrorMAPI().contains(QStringLiteral("falta.pdf")));
    // A recipient that looks like an option must be refused as an address, or xdg-email would take
    // it for one of its own switches.
    EXPECT_EQ(EnviarEMailMAPI(QStringLiteral("A"), QString(), QString(), QString(), QString(),
                              QString(), QStringLiteral("--help"), QString(), QString(), QString()),
              14);
    // Covers both failures above: the earlier call to argumentos deleted the record, so a start by
    // either would have left a new one.
    EXPECT_TRUE(argumentos().isEmpty());

    // The desktop has no mail program; another failure.
    const auto respuesta = [&](const char *codigo) {
        // Opening for writing discards the previous code, and the file is closed when the lambda
        // ends, before the next sending reads it.
        QFile f(salida);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(codigo);
    };
    // xdg-email exits with 3 when it finds no tool to do the job, which becomes -1.
    respuesta("3");
    EXPECT_FALSE(EnviarEMail(cuenta, QStringLiteral("cliente@fuera.es"), QStringLiteral("A"),
                             QStringLiteral("T"), QString(), error, QString(), QString()));
    // The part before the first full stop ends with the number, so the comparison is exact.
    EXPECT_EQ(error.left(error.indexOf(u'.')), QStringLiteral("Error en el envío (MAPI): -1"));
    EXPECT_TRUE(error.contains(QStringLiteral("No hay ningún programa de correo")))
        << error.toStdString();
    // Exit code 4 says that the action failed although a mail program was found, so it must give 2
    // and a different reason.
    respuesta("4");
    EXPECT_FALSE(EnviarEMail(cuenta, QStringLiteral("cliente@fuera.es"), QStringLiteral("A"),
                             QStringLiteral("T"), QString(), error, QString(), QString()));
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Error en el envío (MAPI): 2. El programa de correo")))
        << error.toStdString();

    // No xdg-email at all.
    qputenv("PATH", carpeta.filePath(QStringLiteral("vacia")).toLocal8Bit());
    // PATH now names a folder that was not created, so not even the script is found: the failure
    // is that of a program that cannot be started, not that of an exit code.
    EXPECT_FALSE(EnviarEMail(cuenta, QStringLiteral("cliente@fuera.es"), QStringLiteral("A"),
                             QStringLiteral("T"), QString(), error, QString(), QString()));
    // The reason has to name the package that provides xdg-email, so that the user knows what to
    // install.
    EXPECT_TRUE(error.contains(QStringLiteral("xdg-utils"))) << error.toStdString();
}
