#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// An e-mail message as it goes out over SMTP (RFC 5322 with MIME): the addresses checked, the
// header values kept on one line, the text in a plain part and an HTML part, the attachments
// in base64. Nothing here touches the network.

// A message that cannot be sent as asked (an address that is no address, an attachment that
// cannot be read, a server that refuses): a plat::Error whose text is for the user.
class ErrorCorreo : public plat::Error
{
public:
    using plat::Error::Error;
};

// The addresses of a recipient text: entries separated by ";", each trimmed, empty ones dropped.
QStringList DireccionesCorreo(const QString &Texto);
// An address that SMTP can carry: a local part of the characters RFC 5322 allows unquoted (no
// leading, trailing or double dot) and "@", and a domain of labels of letters, digits and
// inner "-" joined by dots (an international domain is written in its ASCII form first). No
// blank, angle bracket, comma or control character anywhere.
bool EsDireccionCorreoValida(const QString &Direccion);
// The address as it travels: its domain in ASCII form. Throws ErrorCorreo naming it when it is
// not valid.
QString DireccionCorreoComprobada(const QString &Direccion);
// A header value on one line: every CR, LF and other control character becomes a blank, so a
// value can never add a header of its own.
QString ValorCabecera(const QString &Valor);
// The text as the inside of an HTML body: "&", "<", ">", '"' and "'" escaped, and each line
// break (CR LF, CR or LF) a "<br/>".
QString TextoEnHTML(const QString &Texto);

struct MensajeCorreo
{
    QString NombreRemitente;
    QString Remitente;
    QStringList Para;
    QStringList Copia;
    // Blind copies travel in the envelope only, never in a header.
    QStringList CopiaOculta;
    QString Asunto;
    QString Texto;
    // Paths of the files to attach; each is attached under its own file name.
    QStringList Adjuntos;
    // Asks the reader's program for a read receipt to the sender.
    bool ConfirmacionLectura = false;
};

// The message's bytes, lines ended by CR LF: headers (Date, From, To, Cc, Subject,
// Message-ID, MIME-Version and, when asked, Disposition-Notification-To), then a mixed
// multipart of an alternative part (the text, and the same text escaped into HTML; both UTF-8
// in base64) and one part per attachment. Every address is checked first and every attachment
// read before anything is built: the first fault throws ErrorCorreo and nothing is made.
QByteArray ComponerMensaje(const MensajeCorreo &Mensaje,
                           const QDateTime &Fecha = QDateTime::currentDateTime());
// The envelope's recipients: To, Cc and blind copies, checked, each once.
QStringList DestinatariosSobre(const MensajeCorreo &Mensaje);
