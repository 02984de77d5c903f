#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The SMTP transport, through libcurl. Credentials are never sent over a plain connection: a
// connection that logs in is secured first, by STARTTLS or from the start (implicit TLS), with
// TLS 1.2 or later and the server's certificate and name checked; a server that cannot be
// secured gets neither the credentials nor the message.

struct CuentaSMTP
{
    enum class Seguridad {
        // Plain, for a relay that takes mail without logging in; refused with credentials.
        Ninguna,
        // STARTTLS, required: a server that does not offer it gets nothing more than EHLO.
        STARTTLS,
        // TLS from the first byte (the "smtps" port).
        TLSImplicito,
    };
    QString Servidor;
    int Puerto = 25;
    Seguridad Nivel = Seguridad::STARTTLS;
    QString Usuario;
    // In clear, only for the time of the sending; wiped by the caller.
    QString Clave;
    // A file of the authorities (PEM) that sign the server's certificate; empty: the system's.
    QString CertificadosCA;
    // Seconds to connect; a transfer that stalls this long is given up as well.
    int TiempoEsperaSegundos = 60;
};

enum class ResultadoEnvioSMTP { Enviado, Cancelado };

// Sends Mensaje (ComponerMensaje's bytes) from Remitente to Destinatarios. Runs the transfer on
// a thread of its own while the caller's thread keeps its events turning (a nested event
// loop), so the program repaints and the sending can be cancelled. Returns Cancelado when
// CancelarEnvioCorreo was called before the server accepted the message (then nothing counts as
// sent); throws ErrorCorreo with a message for the user on any failure (connection, TLS,
// certificate, log-in, refused address or message).
ResultadoEnvioSMTP EnviarMensajeSMTP(const CuentaSMTP &Cuenta, const QString &Remitente,
                                     const QStringList &Destinatarios, const QByteArray &Mensaje);

// Cancels the sending in progress, if any (the progress window's button calls it).
void CancelarEnvioCorreo();
// Whether a sending is in progress.
bool EnvioCorreoEnCurso();
